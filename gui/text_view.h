// CTextView, the editor of every text window. It keeps its own undo history (Qt's is off): at
// most five steps, consecutive typing at one place forming one step of up to 1000 characters;
// an edit it does not record itself empties the history. It colours model text by setting
// character formats directly (keywords blue, comments green up to their ";"), never changing the
// text or the modified mark, once the user has paused typing; and it paints the parenthesis pair
// beside the caret red.
#ifndef GUI_TEXT_VIEW_H
#define GUI_TEXT_VIEW_H

#include <QColor>
#include <QString>
#include <QTextEdit>
#include <deque>
#include <functional>

#include "gui/document_kinds.h"

class CTextDoc;

// One step of the view's history: undoing it puts `text` back in place of start..end.
struct EditUndoRecord {
  QString text;
  int start = 0;
  int end = 0;    // exclusive, after the step
  int caret = 0;  // after the last character typed into this step
};

// The engine's settings the editor follows.
struct EditorSettings {
  int lineLimit = 0;        // SCLRLM: texts of more lines are not coloured
  bool braceMatch = false;  // PRNCLR above 0
  int windowLines = 0;      // WNLINE: a command window of more lines is trimmed
  int windowTrim = 0;       // WNTRIM: to this many last lines
};

class CTextView : public QTextEdit {
  Q_OBJECT

 public:
  static constexpr int kMaxUndoRecords = 5;
  static constexpr int kUndoStepLimit = 1000;
  static constexpr int kNoParenthesisError = 1001;
  static constexpr int kNothingChangedStart = 2147483647;
  static constexpr int kNothingChangedEnd = -2147483647;
  // Ranges longer than this show the colouring's progress.
  static constexpr int kProgressLength = 10000;
  static constexpr int kLineScanLimit = 8000;
  // The longest command line the engine reads; a longer one is refused whole.
  static constexpr int kCommandLineWidth = 800;
  static constexpr int kTrimmedLineLength = 400;
  static inline const QColor kPlainColour{0, 0, 0};
  static inline const QColor kKeywordColour{0, 0, 255};
  static inline const QColor kCommentColour{0, 175, 0};
  static inline const QColor kBraceColour{255, 0, 0};

  explicit CTextView(QWidget *parent = nullptr);

  void setTextDocument(CTextDoc *document) { document_ = document; }
  CTextDoc *textDocument() const { return document_; }
  // The kind of the document shown (document_kinds.h), kOtherKind while there is none: Paste in
  // a graph, the command window's line capture, the colouring and the parenthesis pair follow it.
  void setDocumentKind(int kind) { documentKind_ = kind; }

  // The default format (Courier New, 10 points, automatic colour, no effects) for all text, the
  // caret at 0, the history emptied and the modified mark cleared.
  void ResetTextFormat();
  // A file was read into the view: the next idle colouring knows it.
  void MarkOpened();
  // Colours the text at the next pause, as after a change at the caret.
  void RequestColouring() { onContentsChange(textCursor().position(), 0, 0); }
  // The caret to the start of line n (1-based, kept within the lines).
  void GoToLine(int n);

  void Undo();
  void Redo();
  bool canUndo() const { return !undo_.empty(); }
  const std::deque<EditUndoRecord> &undoRecords() const { return undo_; }
  void Cut();
  void Paste();
  // Select Font: the font dialog, then the colour dialog, started from the selection's format;
  // the choice applies to the selection. Nothing without a selection.
  void ApplyFontChoice();
  // Selects the partner of the selected parenthesis, or the nearest parenthesis; comments and
  // quoted texts are skipped. Front-end error 1001 when there is none.
  void MatchParenthesis();

  // Command window: appends output at the end of the text and trims the text to its last
  // WNTRIM lines when it holds more than WNLINE.
  void AppendOutputText(const QString &text);
  // Command window: the line that Enter ended, waiting for the engine. True and the line when
  // one waits; the next Enter stores a line again.
  bool TakeCommandLine(QString *line);

  // Where the view reads the engine's settings, each time it needs them.
  void setSettingsSource(std::function<EditorSettings()> source) { settings_ = std::move(source); }
  // Colouring. IdleRecolour is what the idle sweep calls for a view whose recolouring is pending.
  void IdleRecolour();
  void ColourRange(int start, int end);
  void RecolourChangedStatements();
  void RemoveColouring();
  bool FindBracePair(int *open, int *close) const;
  void HighlightBraces();
  void ClearBraceHighlight();
  bool isRecolourPending() const { return recolourPending_; }
  int colouredLength() const { return colouredLength_; }

 signals:
  // The user or the program changed the text (not its formats): the engine no longer holds it.
  void textEdited();

 protected:
  bool event(QEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  // The editor's own menu: Cut, Copy, Paste, Select All, Undo and Solve, each enabled by its
  // rule.
  void contextMenuEvent(QContextMenuEvent *event) override;

 private:
  void onContentsChange(int position, int removed, int added);
  EditUndoRecord &PushUndoRecord();
  void ClearEditHistory();
  void typeCharacter(QKeyEvent *event);
  bool RecordBackspace();
  bool RecordDelete();
  void step(std::deque<EditUndoRecord> *from, std::deque<EditUndoRecord> *to);
  void replaceRange(int start, int end, const QString &text);
  int FindStatementBreak(bool forward) const;
  void setColour(int start, int end, const QColor &colour, bool clearEffects);
  QColor colourAt(int position) const;
  void rehighlightAtCaret();
  void captureCommandLine();
  int textLength() const;

  CTextDoc *document_ = nullptr;
  int documentKind_ = kOtherKind;
  std::deque<EditUndoRecord> undo_;  // newest first
  std::deque<EditUndoRecord> redo_;
  bool recolourPending_ = true;
  bool justOpened_ = false;
  int changedStart_ = kNothingChangedStart;
  int changedEnd_ = kNothingChangedEnd;
  int colouredLength_ = 0;
  int pasteReplacedLength_ = 0;
  int formatting_ = 0;
  int ownEdit_ = 0;
  std::function<EditorSettings()> settings_ = [] { return EditorSettings{}; };
  bool braceShown_ = false;
  int braceOpen_ = -1;
  int braceClose_ = -1;
  QString pendingLine_;
  bool linePending_ = false;
};

// The last `count` lines of the text (all when it has fewer), each cut at 400 characters,
// without a line end after the last.
QString LastLines(const QString &text, int count);

// The text with comments ("!" up to and with the next ";") and quoted texts (to the next quote
// of the same kind) blanked out, positions unchanged.
QString MaskCommentsAndQuotes(const QString &text);

#endif
