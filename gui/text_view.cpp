/*
 * Runs a text editor widget whose undo history, syntax colours and parenthesis marking are kept
 * outside Qt's own undo. Keys enter through keyPressEvent, which records an undo step before the
 * document changes. The document's change signal then lands in onContentsChange, which widens a
 * pending range and drops the history unless the edit was announced. Later, IdleRecolour turns
 * that range into statement bounds and has it scanned and painted. Two counters tie this together:
 * formatting_ makes the change handler ignore a change, while ownEdit_ merely spares the history.
 * Both must be raised before the document is touched and lowered after.
 */
#include "gui/text_view.h"

#include <QAction>
#include <QColorDialog>
#include <QContextMenuEvent>
#include <QFontDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <string>

#include "gui/command_ids.h"
#include "gui/document_kinds.h"
#include "gui/gui_helpers.h"
#include "gui/keyword_table.h"
#include "gui/main_frame.h"
#include "gui/tarpo_app.h"

namespace {

constexpr int kDefaultPointSize = 10;
constexpr char kDefaultFace[] = "Courier New";
constexpr char kNoParenthesisText[] = "No matching parenthesis was found.";
constexpr char kTooLargeToColour[] =
    "Your document has exceeded the maximum size for syntax coloring. \n\nClick OK to continue "
    "with sytax coloring turned off.\nClick Cancel to adjust the limit in the options dialog box.";
constexpr char kTooLargeWhenOpened[] =
    "The file you are opening is too large for syntax coloring.\nYou may increase the size limit "
    "with the TARPO|Options\ncommand.\n\nShow this message in the future?";
constexpr int kProgressStep = 100;

bool isColouredKind(int kind) {
  return kind == kRichModelKind || kind == kGeneratedModelKind || kind == kTextModelKind ||
         kind == kNonlinearRowKind;
}

// Decides where the parenthesis pair is painted, and differs from isColouredKind on purpose of
// use: kZunkaModelKind gets the pair without keyword colours, while kGeneratedModelKind and
// kNonlinearRowKind get colours without the pair.
bool isModelKind(int kind) {
  return kind == kRichModelKind || kind == kTextModelKind || kind == kZunkaModelKind;
}

bool isParenthesis(QChar c) {
  return c == u'(' || c == u')';
}

bool isAsciiLetter(QChar c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

bool isWordChar(QChar c) {
  return isAsciiLetter(c) || (c >= u'0' && c <= u'9') || c == u'_';
}

// The selection's text with line ends as '\n'.
QString selectedTextOf(const QTextCursor &cursor) {
  QString text = cursor.selectedText();
  // Qt hands back U+2029 between paragraphs. Replacing it one for one keeps the string's length
  // equal to the span in the document, which step() relies on to compute a record's end.
  text.replace(QChar::ParagraphSeparator, u'\n');
  return text;
}

// The characters the colouring's scan sees: 7-bit, every other character a "?".
QString sanitiseText(QString text) {
  for (QChar &c : text) {
    // Substituting rather than removing keeps each index valid, so a scan offset plus the range's
    // start is still a document position.
    if (c.unicode() == 0 || c.unicode() > 127) c = u'?';
  }
  return text;
}

// The partner of the parenthesis at `position` in the masked text, -1 when it has none.
int partnerOf(const QString &text, int position) {
  // The caller must pass the position of a parenthesis, since anything but "(" is taken as ")".
  // The scan walks away from it counting nesting: in "(a(b))" from 0 the count goes to 2 at index
  // 2, to 1 at 4 and to 0 at 5, so 5 is returned.
  const bool forward = text[position] == u'(';
  const QChar up = forward ? u'(' : u')';
  const QChar down = forward ? u')' : u'(';
  int count = 1;
  for (int i = position + (forward ? 1 : -1); i >= 0 && i < text.size(); i += forward ? 1 : -1) {
    if (text[i] == up) ++count;
    if (text[i] == down && --count == 0) return i;
  }
  return -1;
}

// Null when the top-level window is not a CMainFrame, for instance a view shown on its own, so
// callers test the result.
CMainFrame *frameOf(const QWidget *view) {
  return qobject_cast<CMainFrame *>(view->window());
}

void showFrontEndError(int number, const char *text) {
  if (CTARPOApp *app = CTARPOApp::instance()) app->ShowErrorBox(number, QLatin1String(text));
}

double secondsNow() {
  CTARPOApp *app = CTARPOApp::instance();
  return app ? app->clock().now().toMSecsSinceEpoch() / 1000.0 : 0.0;
}

bool isUndoKey(const QKeyEvent *event) {
  // Modifiers are compared for equality, so Ctrl+Shift+Z is not an undo key.
  return (event->key() == Qt::Key_Z && event->modifiers() == Qt::ControlModifier) ||
         (event->key() == Qt::Key_Backspace && event->modifiers() == Qt::AltModifier);
}
bool isRedoKey(const QKeyEvent *event) {
  return event->key() == Qt::Key_Y && event->modifiers() == Qt::ControlModifier;
}
bool isCutKey(const QKeyEvent *event) {
  return (event->key() == Qt::Key_X && event->modifiers() == Qt::ControlModifier) ||
         (event->key() == Qt::Key_Delete && event->modifiers() == Qt::ShiftModifier);
}
bool isPasteKey(const QKeyEvent *event) {
  return (event->key() == Qt::Key_V && event->modifiers() == Qt::ControlModifier) ||
         (event->key() == Qt::Key_Insert && event->modifiers() == Qt::ShiftModifier);
}

// A key that types a character into the text (Return and Tab included).
bool typesCharacter(const QKeyEvent *event) {
  // Keys held with Ctrl fall through to QTextEdit. Of the control characters, the last test lets
  // just carriage return and tab pass, so Escape and Backspace do not count as typing.
  if (event->text().isEmpty() || (event->modifiers() & Qt::ControlModifier)) return false;
  const QChar c = event->text().front();
  return c.isPrint() || c == u'\r' || c == u'\t';
}

bool movesCaret(int key) {
  return key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down ||
         key == Qt::Key_Backspace;
}

}  // namespace

QString MaskCommentsAndQuotes(const QString &text) {
  QString masked = text;
  // Null while outside a comment or quote, otherwise the character that ends the current one. A
  // quote inside a comment therefore opens nothing, nor does "!" inside a quote.
  QChar closing;
  for (QChar &c : masked) {
    if (closing.isNull()) {
      if (c == u'!') closing = u';';
      if (c == u'\'' || c == u'"') closing = c;
      // The opening character is blanked too: "a!b;(c" becomes "a", three spaces and "(c". A
      // region left open blanks the rest of the text, line ends included.
      if (!closing.isNull()) c = u' ';
    } else {
      if (c == closing) closing = QChar();
      c = u' ';
    }
  }
  return masked;
}

CTextView::CTextView(QWidget *parent) : QTextEdit(parent) {
  setUndoRedoEnabled(false);
  setLineWrapMode(QTextEdit::NoWrap);
  QFont font{QString::fromLatin1(kDefaultFace)};
  font.setPointSize(kDefaultPointSize);
  document()->setDefaultFont(font);
  // This signal also fires for format changes, which is why the colouring code raises formatting_
  // around its work.
  connect(document(), &QTextDocument::contentsChange, this, &CTextView::onContentsChange);
  // The view's own key for Match Parenthesis, which the frame's menu does not carry.
  auto *match = new QAction(this);
  match->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
  // Limits the key to the view that has the focus, so several open views can each hold this
  // shortcut without it becoming ambiguous.
  match->setShortcutContext(Qt::WidgetShortcut);
  connect(match, &QAction::triggered, this, &CTextView::MatchParenthesis);
  addAction(match);
}

int CTextView::textLength() const {
  // Qt counts the final paragraph separator as a character, so an empty document reports 1. The
  // result is also the largest valid cursor position.
  return document()->characterCount() - 1;
}

void CTextView::ResetTextFormat() {
  ++formatting_;
  QTextCharFormat plain;
  plain.setFontFamilies({QLatin1String(kDefaultFace)});
  plain.setFontPointSize(kDefaultPointSize);
  plain.setFontWeight(QFont::Normal);
  plain.setFontItalic(false);
  plain.setFontUnderline(false);
  plain.setFontStrikeOut(false);
  QTextCursor all(document());
  all.select(QTextCursor::Document);
  all.setCharFormat(plain);
  all.setPosition(0);
  setCurrentCharFormat(plain);
  setTextCursor(all);
  // Has to be called explicitly: with formatting_ raised, onContentsChange returns before it would
  // empty the history.
  ClearEditHistory();
  document()->setModified(false);
  --formatting_;
}

void CTextView::MarkOpened() {
  justOpened_ = true;
  // Goes through the ordinary change handler although no text changes here, so it also emits
  // textEdited, empties the history and makes recolouring pending.
  onContentsChange(0, 0, 0);
}

void CTextView::GoToLine(int n) {
  const int line = std::clamp(n, 1, document()->blockCount());
  setTextCursor(QTextCursor(document()->findBlockByNumber(line - 1)));
}

// ---- Undo history ---------------------------------------------------------------------------

EditUndoRecord &CTextView::PushUndoRecord() {
  // Redo steps hold positions in the text as it was before this edit, so a new step makes them
  // useless. The sixth step pushes out the oldest. The returned reference is good until undo_
  // changes again.
  redo_.clear();
  undo_.emplace_front();
  if (undo_.size() > static_cast<size_t>(kMaxUndoRecords)) undo_.pop_back();
  return undo_.front();
}

void CTextView::ClearEditHistory() {
  undo_.clear();
  redo_.clear();
}

void CTextView::replaceRange(int start, int end, const QString &text) {
  QTextCursor cursor(document());
  cursor.setPosition(start);
  cursor.setPosition(end, QTextCursor::KeepAnchor);
  // Without this the change signal would empty the very history that is being stepped through. The
  // handler still reports the edit and marks it for colouring.
  ++ownEdit_;
  cursor.insertText(text);
  --ownEdit_;
}

// Undo and redo are the same swap between two stacks. After "abc" is typed at 0 the record is ""
// for 0..3; undoing it removes that range and leaves "abc" for 0..0 on the other stack, which puts
// the text back when stepped the other way.
void CTextView::step(std::deque<EditUndoRecord> *from, std::deque<EditUndoRecord> *to) {
  if (from->empty()) return;
  EditUndoRecord record = std::move(from->front());
  from->pop_front();
  // The stored parenthesis positions do not follow an edit, so the paint comes off while they
  // still point at the painted characters.
  if (braceShown_) ClearBraceHighlight();
  QTextCursor cursor(document());
  cursor.setPosition(std::min(record.start, textLength()));
  cursor.setPosition(std::min(record.end, textLength()), QTextCursor::KeepAnchor);
  // Must be read before the replacement, because this is the text the opposite step will need.
  const QString kept = selectedTextOf(cursor);
  replaceRange(cursor.selectionStart(), cursor.selectionEnd(), record.text);
  record.end = record.start + static_cast<int>(record.text.size());
  QTextCursor caret(document());
  caret.setPosition(record.end);
  setTextCursor(caret);
  record.text = kept;
  to->push_front(std::move(record));
}

void CTextView::Undo() {
  step(&undo_, &redo_);
}

void CTextView::Redo() {
  step(&redo_, &undo_);
}

void CTextView::Cut() {
  const QTextCursor cursor = textCursor();
  // A selection of 1000 characters or more is not recorded. Its cut runs with ownEdit_ down, so
  // onContentsChange empties the history.
  if (cursor.selectionEnd() - cursor.selectionStart() >= kUndoStepLimit) {
    cut();
    return;
  }
  EditUndoRecord &record = PushUndoRecord();
  // The text is taken before cut() removes it. Start and end coincide because nothing is left in
  // the range afterwards; undoing inserts at that point.
  record.text = selectedTextOf(cursor);
  record.start = record.end = cursor.selectionStart();
  ++ownEdit_;
  cut();
  --ownEdit_;
}

void CTextView::Paste() {
  const QTextCursor cursor = textCursor();
  const int replaced = cursor.selectionEnd() - cursor.selectionStart();
  // The limit applies to the text being replaced, not to the text pasted in.
  if (replaced >= kUndoStepLimit) {
    paste();
    return;
  }
  EditUndoRecord &record = PushUndoRecord();
  record.text = selectedTextOf(cursor);
  record.start = cursor.selectionStart();
  pasteReplacedLength_ = replaced;
  ++ownEdit_;
  paste();
  --ownEdit_;
  // The length of the pasted text is known only now, from the caret standing after it.
  undo_.front().end = textCursor().position();
  pasteReplacedLength_ = 0;
}

// Typing at the newest step's caret goes on with that step until it spans 1000 characters.
void CTextView::typeCharacter(QKeyEvent *event) {
  // Typed text takes on the format of its surroundings, so a red parenthesis beside the caret
  // would pass its colour on to the new character.
  if (braceShown_) ClearBraceHighlight();
  const QTextCursor cursor = textCursor();
  const int start = cursor.selectionStart();
  if (cursor.selectionEnd() - start >= kUndoStepLimit) {
    QTextEdit::keyPressEvent(event);
    return;
  }
  // Typing "ab" at 10 opens a step with start 10, and "a" leaves end and caret at 11. "b" begins
  // at 11, so the step goes on and ends at 12; undoing removes 10..12 at once. Typing elsewhere
  // opens a new step.
  if (undo_.empty() || start != undo_.front().caret ||
      undo_.front().end - undo_.front().start >= kUndoStepLimit) {
    EditUndoRecord &record = PushUndoRecord();
    record.text = selectedTextOf(cursor);
    record.start = start;
  }
  ++ownEdit_;
  QTextEdit::keyPressEvent(event);
  --ownEdit_;
  undo_.front().end = undo_.front().caret = textCursor().position();
  HighlightBraces();
}

// Backspace with nothing before the caret deletes nothing, so nothing is recorded.
bool CTextView::RecordBackspace() {
  // Runs before the key reaches QTextEdit, while the doomed character can still be read. On false
  // the caller leaves ownEdit_ down, so a large deletion empties the history.
  const QTextCursor cursor = textCursor();
  const int start = cursor.selectionStart();
  const bool empty = !cursor.hasSelection();
  if (cursor.selectionEnd() - start >= kUndoStepLimit || (empty && start == 0)) return false;
  // Repeated Backspace moves the caret left along with the record's start. In "abc" from 3, the
  // first press stores "c" at 2 and the second goes on to "bc" at 1, so one undo restores both.
  if (undo_.empty() || start != undo_.front().start || !empty ||
      undo_.front().end - undo_.front().start >= kUndoStepLimit) {
    EditUndoRecord &record = PushUndoRecord();
    record.text = selectedTextOf(cursor);
    record.start = record.end = start;
  }
  if (empty) {
    EditUndoRecord &record = undo_.front();
    record.text.prepend(document()->characterAt(start - 1));
    // Keeps the stored line end in the form selectedTextOf gives.
    if (record.text.front() == QChar::ParagraphSeparator) record.text.front() = u'\n';
    record.start = record.end = start - 1;
  }
  return true;
}

// Delete with nothing after the caret deletes nothing, so nothing is recorded.
bool CTextView::RecordDelete() {
  const QTextCursor cursor = textCursor();
  const int start = cursor.selectionStart();
  const bool empty = !cursor.hasSelection();
  // The separator that closes the document cannot be deleted, so the end of the text counts as
  // having nothing after it.
  if (cursor.selectionEnd() - start >= kUndoStepLimit || (empty && start >= textLength())) {
    return false;
  }
  // Delete leaves the caret in place, so repeated presses find the same start and the deleted
  // characters are appended in reading order: from 0 in "abc", first "a", then "ab".
  if (undo_.empty() || start != undo_.front().start || !empty ||
      undo_.front().end - undo_.front().start >= kUndoStepLimit) {
    EditUndoRecord &record = PushUndoRecord();
    record.text = selectedTextOf(cursor);
    record.start = record.end = start;
  }
  if (empty) {
    EditUndoRecord &record = undo_.front();
    QChar next = document()->characterAt(start);
    record.text.append(next == QChar::ParagraphSeparator ? QChar(u'\n') : next);
  }
  return true;
}

// The view's own editing keys reach the view, not the frame's shortcuts, wherever the focus is.
bool CTextView::event(QEvent *event) {
  // Qt asks with this event before it fires a shortcut. Accepting it makes the key arrive as a
  // normal press, so that keyPressEvent handles it and can record the step.
  if (event->type() == QEvent::ShortcutOverride) {
    const auto *key = static_cast<QKeyEvent *>(event);
    if (isUndoKey(key) || isRedoKey(key) || isCutKey(key) || isPasteKey(key)) {
      event->accept();
      return true;
    }
  }
  return QTextEdit::event(event);
}

void CTextView::keyPressEvent(QKeyEvent *event) {
  // The order of the tests matters: Alt+Backspace is undo and Shift+Delete is cut, so both must be
  // caught before the plain Delete and Backspace branch. With Ctrl those two keys reach the last
  // branch, where nothing is recorded and a deletion empties the history.
  const int key = event->key();
  if (isUndoKey(event)) {
    Undo();
  } else if (isRedoKey(event)) {
    Redo();
  } else if (isCutKey(event)) {
    Cut();
  } else if (isPasteKey(event)) {
    Paste();
  } else if ((key == Qt::Key_Delete || key == Qt::Key_Backspace) &&
             !(event->modifiers() & Qt::ControlModifier)) {
    const bool recorded = key == Qt::Key_Delete ? RecordDelete() : RecordBackspace();
    if (recorded) ++ownEdit_;
    QTextEdit::keyPressEvent(event);
    if (recorded) --ownEdit_;
  } else if (IsContextMenuKey(event)) {
    const QPoint at = cursorRect().bottomLeft();
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, viewport()->mapToGlobal(at));
    contextMenuEvent(&menu);
  } else if (key == Qt::Key_Insert && event->modifiers() == Qt::NoModifier) {
    setOverwriteMode(!overwriteMode());
  } else if (typesCharacter(event)) {
    typeCharacter(event);
    // Comes after the key has been processed, since captureCommandLine expects the caret to be on
    // the new line already.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) captureCommandLine();
  } else {
    QTextEdit::keyPressEvent(event);
  }
  if (movesCaret(key)) rehighlightAtCaret();
  // No branch above returns early, so arrow keys and undo also count as activity here.
  editorSession().lastEditTime = secondsNow();
}

void CTextView::mousePressEvent(QMouseEvent *event) {
  // The base class moves the caret first; the pair is then looked up at the clicked place.
  QTextEdit::mousePressEvent(event);
  rehighlightAtCaret();
}

void CTextView::contextMenuEvent(QContextMenuEvent *event) {
  // popup() returns at once, so the menu must outlive this function. It lives on the heap and
  // deletes itself when closed.
  auto *menu = new QMenu(this);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  const bool selection = textCursor().hasSelection();
  const auto add = [menu](const char *text, bool enabled, auto action) {
    QAction *item = menu->addAction(QLatin1String(text), action);
    item->setEnabled(enabled);
  };
  add("Cut", selection, [this] { Cut(); });
  add("Copy", selection, [this] { copy(); });
  add("Paste", documentKind_ != kGraphKind, [this] { Paste(); });
  menu->addSeparator();
  add("Select All", !document()->isEmpty(), [this] { selectAll(); });
  menu->addSeparator();
  add("Undo", canUndo(), [this] { Undo(); });
  menu->addSeparator();
  CMainFrame *frame = frameOf(this);
  // Brings the frame's commands up to date before the state of Solve is read from them. Without a
  // frame the item is disabled, so its handler is not reached with a null pointer.
  if (frame) frame->UpdateCommandUI();
  add("Solve", frame && frame->action(command::kSolve)->isEnabled(),
      [frame] { frame->OnCommand(command::kSolve); });
  menu->popup(event->globalPos());
}

void CTextView::rehighlightAtCaret() {
  if (braceShown_) ClearBraceHighlight();
  HighlightBraces();
}

void CTextView::onContentsChange(int position, int /*removed*/, int added) {
  if (formatting_) return;
  emit textEdited();
  recolourPending_ = true;
  const QTextCursor cursor = textCursor();
  // Grows one range over the edits since the last colouring. Three characters inserted at 40 give
  // 40..43, and one more at 10 widens it to 10..43. The starting values are extremes, so the first
  // change replaces them.
  changedStart_ = std::min({changedStart_, position, cursor.selectionStart()});
  changedEnd_ = std::max({changedEnd_, position + added, cursor.selectionEnd()});
  // An edit nobody recorded shifts the text under the stored positions, and undoing would then hit
  // the wrong characters.
  if (!ownEdit_) ClearEditHistory();
}

// ---- Command window -----------------------------------------------------------------------

QString LastLines(const QString &text, int count) {
  const QStringList lines = text.split(u'\n');
  QStringList kept;
  // The floor of 0 covers a count larger than the number of lines. A trailing line end makes an
  // empty last line that counts: the last two lines of "a\nb\n" are "b" and an empty one.
  for (qsizetype i = std::max<qsizetype>(0, lines.size() - count); i < lines.size(); ++i) {
    kept.append(lines[i].section(u'\r', 0, 0).left(CTextView::kTrimmedLineLength));
  }
  return kept.join(u'\n');
}

void CTextView::AppendOutputText(const QString &text) {
  // A separate cursor puts the output at the end wherever the user's caret stands.
  QTextCursor end(document());
  end.movePosition(QTextCursor::End);
  end.insertText(text);
  setTextCursor(end);
  const EditorSettings settings = settings_();
  // Two limits keep trimming rare. With windowLines 800 and windowTrim 400, the 801st line cuts
  // the text to 400, and the next cut comes some 400 lines later.
  if (document()->blockCount() > settings.windowLines) {
    setPlainText(LastLines(toPlainText(), settings.windowTrim));
    // setPlainText puts the caret back at the start.
    moveCursor(QTextCursor::End);
  }
}

// The line Enter just ended is the engine's next command, whole: a line longer than the engine
// reads is refused rather than cut, so no fragment of it runs.
void CTextView::captureCommandLine() {
  // A line that still waits is not overwritten; lines entered meanwhile are not stored.
  if (documentKind_ != kCommandWindowKind || linePending_) return;
  // Enter has already opened a new block, so the finished line is the one before the caret's.
  const QString line = textCursor().block().previous().text();
  if (line.size() > kCommandLineWidth) {
    QMessageBox::warning(this, QStringLiteral("Tarpo"),
                         QStringLiteral("The command line is longer than %1 characters and was "
                                        "not run.")
                             .arg(kCommandLineWidth));
    return;
  }
  pendingLine_ = line;
  // A separate flag is needed because an empty line is stored as well.
  linePending_ = true;
}

bool CTextView::TakeCommandLine(QString *line) {
  if (!linePending_) return false;
  *line = pendingLine_;
  pendingLine_.clear();
  linePending_ = false;
  return true;
}

// ---- Select Font ----------------------------------------------------------------------------

void CTextView::ApplyFontChoice() {
  QTextCursor selection = textCursor();
  if (!selection.hasSelection()) return;
  const QTextCharFormat current = selection.charFormat();
  QFontDialog fonts(current.font(), this);
  if (fonts.exec() != QDialog::Accepted) return;
  const QColor startColour = current.hasProperty(QTextFormat::ForegroundBrush)
                                 ? current.foreground().color()
                                 : kPlainColour;
  QColorDialog colours(startColour, this);
  // Cancelling the colour dialog keeps the font choice and the old colour, whereas cancelling the
  // font dialog above drops the whole action.
  const QColor colour = colours.exec() == QDialog::Accepted ? colours.selectedColor() : startColour;
  const QFont font = fonts.selectedFont();
  QTextCharFormat chosen;
  chosen.setFontFamilies({font.family()});
  chosen.setFontPointSize(font.pointSizeF());
  chosen.setForeground(colour);
  // Weights are reduced to two, so a semi-bold choice is applied as normal.
  chosen.setFontWeight(font.weight() == QFont::Bold ? QFont::Bold : QFont::Normal);
  chosen.setFontItalic(font.italic());
  chosen.setFontUnderline(font.underline());
  chosen.setFontStrikeOut(font.strikeOut());
  selection.mergeCharFormat(chosen);
}

// ---- Match Parenthesis ----------------------------------------------------------------------

void CTextView::MatchParenthesis() {
  const QString text = MaskCommentsAndQuotes(toPlainText());
  const QTextCursor cursor = textCursor();
  const int start = cursor.selectionStart();
  int match = -1;
  // One selected parenthesis jumps to its partner. As the result is selected in turn, calling this
  // again jumps back. A parenthesis inside a comment is blank in the masked text and takes the
  // other branch.
  if (cursor.selectionEnd() - start == 1 && start < text.size() && isParenthesis(text[start])) {
    match = partnerOf(text, start);
  } else {
    int forward = start;
    while (forward < text.size() && !isParenthesis(text[forward])) ++forward;
    int backward = std::min(start, static_cast<int>(text.size())) - 1;
    while (backward >= 0 && !isParenthesis(text[backward])) --backward;
    const bool forwardFound = forward < text.size();
    // A tie goes forward. From 10 with parentheses at 8 and 12 the distances are equal and 12 is
    // chosen; with 8 and 13 it is 8.
    if (forwardFound && (backward < 0 || forward - start <= start - backward)) {
      match = forward;
    } else {
      match = backward;
    }
  }
  if (match < 0) {
    showFrontEndError(kNoParenthesisError, kNoParenthesisText);
    return;
  }
  QTextCursor selection(document());
  selection.setPosition(match);
  selection.setPosition(match + 1, QTextCursor::KeepAnchor);
  setTextCursor(selection);
}

// ---- Colouring ------------------------------------------------------------------------------

void CTextView::setColour(int start, int end, const QColor &colour, bool clearEffects) {
  QTextCursor cursor(document());
  cursor.setPosition(start);
  cursor.setPosition(end, QTextCursor::KeepAnchor);
  QTextCharFormat format;
  format.setForeground(colour);
  // Merging touches just the properties set here, so font and size survive. The parenthesis paint
  // passes false to leave bold, italic and the like alone.
  if (clearEffects) {
    format.setFontWeight(QFont::Normal);
    format.setFontItalic(false);
    format.setFontUnderline(false);
    format.setFontStrikeOut(false);
  }
  cursor.mergeCharFormat(format);
}

// The colour of the character at `position`; the automatic colour reads as black.
QColor CTextView::colourAt(int position) const {
  QTextCursor cursor(document());
  // A cursor reports the format of the character before it, hence the step to the right.
  cursor.setPosition(position + 1);
  const QTextCharFormat format = cursor.charFormat();
  return format.hasProperty(QTextFormat::ForegroundBrush) ? format.foreground().color()
                                                          : kPlainColour;
}

// The scan starts in the normal state, so start must lie outside comments and quotes. A negative
// end means the end of the text.
void CTextView::ColourRange(int start, int end) {
  ++formatting_;
  const QTextCursor kept = textCursor();
  const int firstVisible = verticalScrollBar()->value();
  const bool modified = document()->isModified();
  const int length = textLength();
  start = std::clamp(start, 0, length);
  if (end < 0 || end > length) end = length;
  end = std::max(start, end);
  // Wipes old colours first, so a word that is no longer a keyword, or a comment that was opened
  // up, does not keep its paint.
  setColour(start, end, kPlainColour, true);

  const QString text = sanitiseText(toPlainText().mid(start, end - start));
  const int n = static_cast<int>(text.size());
  CMainFrame *frame = frameOf(this);
  const bool progress =
      n > kProgressLength && frame &&
      frame->StartProgress(n / kProgressStep, QStringLiteral("Syntax Coloring..."));
  enum class State { kNormal, kComment, kSingleQuoted, kDoubleQuoted };
  State state = State::kNormal;
  int commentStart = 0;
  for (int i = 0; i < n; ++i) {
    // Words are skipped in one go, so some multiples of 100 may be missed. The bar is given an
    // absolute step and catches up at the next one.
    if (progress && i % kProgressStep == 0) frame->StepProgress(i / kProgressStep);
    const QChar c = text[i];
    switch (state) {
      case State::kNormal:
        if (c == u'!') {
          state = State::kComment;
          commentStart = i;
        } else if (c == u'"') {
          state = State::kDoubleQuoted;
        } else if (c == u'\'') {
          state = State::kSingleQuoted;
        } else if (isWordChar(c) || c == u'@') {
          int last = i + 1;
          while (last < n && isWordChar(text[last])) ++last;
          std::string word = text.mid(i, last - i).toStdString();
          if (word.size() < KeywordTable::kWidth && CTARPOApp::instance()->IsKeyword(word.data())) {
            setColour(start + i, start + last, kKeywordColour, true);
          }
          // The loop's own increment then lands on the first character after the word.
          i = last - 1;
        }
        break;
      case State::kComment:
        if (c == u';') {
          setColour(start + commentStart, start + i + 1, kCommentColour, true);
          state = State::kNormal;
        }
        break;
      case State::kSingleQuoted:
        // A line end closes a quote, so a stray one affects the rest of its own line and no more.
        // Comments do run across lines.
        if (c == u'\'' || c == u'\n') state = State::kNormal;
        break;
      case State::kDoubleQuoted:
        if (c == u'"' || c == u'\n') state = State::kNormal;
        break;
    }
  }
  // An open comment runs to the end of the whole text, beyond the range.
  if (state == State::kComment) setColour(start + commentStart, length, kCommentColour, true);
  if (progress) {
    frame->StepProgress(n / kProgressStep);
    frame->EndProgress();
  }
  document()->setModified(modified);
  verticalScrollBar()->setValue(firstVisible);
  setTextCursor(kept);
  --formatting_;
}

int CTextView::FindStatementBreak(bool forward) const {
  const int length = textLength();
  int from = changedStart_ == kNothingChangedStart ? 0 : changedStart_;
  const int to = changedEnd_ == kNothingChangedEnd ? 0 : changedEnd_;
  if (length > colouredLength_ || pasteReplacedLength_ != 0) {
    from = std::max(0, from + colouredLength_ - pasteReplacedLength_ - length - 1);
  }
  // The text may have become shorter since the positions were noted.
  const int position = std::clamp(forward ? to : from, 0, length);
  QTextBlock block = document()->findBlock(position);
  const int offset = position - block.position();
  QString line = block.text().left(kLineScanLimit);
  // Forward takes in a ";" at the position itself, backward does not. In "A=1;B=2;C=3;" from 5 the
  // results are 7 and 3. If the line has none, the search moves on line by line and gives -1 at
  // the edge of the document.
  int found = forward ? line.indexOf(u';', offset) : line.left(offset).lastIndexOf(u';');
  while (found < 0) {
    block = forward ? block.next() : block.previous();
    if (!block.isValid()) return -1;
    line = block.text().left(kLineScanLimit);
    found = forward ? line.indexOf(u';') : line.lastIndexOf(u';');
  }
  return block.position() + found;
}

void CTextView::RecolourChangedStatements() {
  const int before = FindStatementBreak(false);
  const int after = FindStatementBreak(true);
  // Starts just past the previous ";" and includes the next one, so 3 and 7 colour 4..8. A missing
  // break before gives -1 + 1 = 0, the start of the text; one missing after is passed on as -1,
  // the end.
  ColourRange(before + 1, after < 0 ? -1 : after + 1);
}

void CTextView::RemoveColouring() {
  ++formatting_;
  const bool modified = document()->isModified();
  const QTextCursor kept = textCursor();
  QTextCharFormat plain;
  plain.setFontFamilies(kept.charFormat().fontFamilies().toStringList());
  plain.setForeground(kPlainColour);
  plain.setFontWeight(QFont::Normal);
  plain.setFontItalic(false);
  plain.setFontUnderline(false);
  plain.setFontStrikeOut(false);
  setUpdatesEnabled(false);
  QTextCursor all(document());
  all.select(QTextCursor::Document);
  all.mergeCharFormat(plain);
  setUpdatesEnabled(true);
  setTextCursor(kept);
  document()->setModified(modified);
  --formatting_;
}

void CTextView::IdleRecolour() {
  const int kind = documentKind_;
  // A view whose kind is not coloured loses colours left from earlier. A colouredLength_ of 0
  // stands for no colouring done.
  if (!isColouredKind(kind)) {
    if (colouredLength_ != 0) RemoveColouring();
    colouredLength_ = 0;
    justOpened_ = false;
    recolourPending_ = false;
    return;
  }
  const EditorSettings settings = settings_();
  if (document()->blockCount() <= settings.lineLimit) {
    setUpdatesEnabled(false);
    if (colouredLength_ == 0) {
      ColourRange(0, -1);
    } else {
      RecolourChangedStatements();
    }
    setUpdatesEnabled(true);
    colouredLength_ = textLength();
    // ColourRange paints plain over the red pair, so the pair is renewed after it.
    rehighlightAtCaret();
    changedStart_ = kNothingChangedStart;
    changedEnd_ = kNothingChangedEnd;
    recolourPending_ = false;
  } else if (colouredLength_ != 0) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Tarpo"), QLatin1String(kTooLargeToColour),
                    QMessageBox::Ok | QMessageBox::Cancel, this);
    // Cancel leaves recolourPending_ set, so the next idle call checks again against the limit
    // chosen in the options. OK resets colouredLength_ to 0, which keeps this box from coming
    // back.
    if (box.exec() == QMessageBox::Cancel) {
      if (CMainFrame *frame = frameOf(this)) frame->OnCommand(command::kOptions);
    } else {
      RemoveColouring();
      colouredLength_ = 0;
      recolourPending_ = false;
    }
  } else if (justOpened_ && editorSession().largeFileWarning && settings.lineLimit != 0) {
    if (QMessageBox::question(this, QStringLiteral("Tarpo"), QLatin1String(kTooLargeWhenOpened),
                              QMessageBox::Yes | QMessageBox::No) == QMessageBox::No) {
      editorSession().largeFileWarning = false;
    }
  }
  // Cleared whatever happened above, so the question about a large file comes at most once per
  // opening.
  justOpened_ = false;
}

// ---- Parenthesis highlighting ---------------------------------------------------------------

bool CTextView::FindBracePair(int *open, int *close) const {
  const QTextCursor cursor = textCursor();
  const int caret = cursor.position();
  if (cursor.hasSelection() || caret == 0) return false;
  const QString text = MaskCommentsAndQuotes(toPlainText());
  // The character before the caret counts, not the one after. In "f(x)" with the caret at 4, p is
  // 3 and the pair is 1 and 3. The outputs are written only on success.
  const int p = caret - 1;
  if (p >= text.size() || !isParenthesis(text[p])) return false;
  const int partner = partnerOf(text, p);
  if (partner < 0) return false;
  *open = std::min(p, partner);
  *close = std::max(p, partner);
  return true;
}

void CTextView::HighlightBraces() {
  if (braceShown_) ClearBraceHighlight();
  if (!settings_().braceMatch || !isModelKind(documentKind_)) return;
  const int caret = textCursor().position();
  // A keyword or comment colour before the caret means there is no pair to look for. The old red
  // was cleared above, so it cannot be mistaken for one.
  if (caret > 0 && colourAt(caret - 1) != kPlainColour) return;
  const bool modified = document()->isModified();
  ++formatting_;
  int open = -1;
  int close = -1;
  if (FindBracePair(&open, &close)) {
    braceShown_ = true;
    braceOpen_ = open;
    braceClose_ = close;
    for (const int position : {open, close}) {
      if (colourAt(position) == kPlainColour) {
        setColour(position, position + 1, kBraceColour, false);
      }
    }
  }
  document()->setModified(modified);
  --formatting_;
}

void CTextView::ClearBraceHighlight() {
  ++formatting_;
  ++ownEdit_;
  const bool modified = document()->isModified();
  const int firstVisible = verticalScrollBar()->value();
  for (const int position : {braceOpen_, braceClose_}) {
    // Guards against positions that lie beyond a text that has shrunk since the pair was painted.
    if (position >= 0 && position < textLength()) {
      setColour(position, position + 1, kPlainColour, false);
    }
  }
  verticalScrollBar()->setValue(firstVisible);
  document()->setModified(modified);
  braceShown_ = false;
  braceOpen_ = braceClose_ = -1;
  --ownEdit_;
  --formatting_;
}
