// The Find and Replace windows of the model editor (Ctrl+F, Ctrl+H): modeless windows titled
// "Find" and "Replace" that search the text of the active model window for the typed text taken
// literally (no pattern), with the usual choices: whole words only, matching case, the direction
// and wrapping around the ends. Replace changes the found text and finds the next; Replace All
// changes every match and says how many. A replacement is an edit outside the editor's own steps,
// so it empties the editor's history (Undo is then disabled).
#ifndef GUI_FIND_REPLACE_H
#define GUI_FIND_REPLACE_H

#include <QDialog>
#include <QTextCursor>

class CMainFrame;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTextDocument;

struct FindOptions {
  bool wholeWord = false;
  bool matchCase = false;
  bool backward = false;
  bool wrap = true;
};

// The next match of `text` after the selection of `from` (before it, backward), past the end
// again from the other end when wrapping; a null cursor when there is none.
QTextCursor FindText(const QTextDocument *document, const QTextCursor &from, const QString &text,
                     const FindOptions &options);

class CFindReplaceDlg : public QDialog {
  Q_OBJECT

 public:
  CFindReplaceDlg(CMainFrame *frame, bool replace);

  bool isReplace() const { return replace_; }
  FindOptions options() const;
  // Find Next: the match is selected in the editor; "Cannot find ..." when there is none.
  bool FindNext();
  // Replaces the selected match, then finds the next.
  void ReplaceCurrent();
  // Replaces every match of the whole text; the count replaced.
  int ReplaceAll();

 private:
  class CTextView *editor() const;

  CMainFrame *frame_;
  bool replace_;
  QLineEdit *findWhat_;
  QLineEdit *replaceWith_ = nullptr;
  QCheckBox *wholeWord_;
  QCheckBox *matchCase_;
  QCheckBox *wrap_;
  QRadioButton *up_;
};

// Opens the Find (or Replace) window of the frame, or brings it back to the top.
void OpenFindReplace(CMainFrame *frame, bool replace);
// The frame's Find and Replace commands open them.
void RegisterFindReplaceCommands(CMainFrame *frame);

#endif
