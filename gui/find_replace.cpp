/*
 * Searches and replaces in the editor of the frame's active child window, through a Find and a
 * Replace dialog built by one class. The dialogs stay open while the user works, so the editor and
 * the options are read afresh at each action. The editor's selection carries the state between
 * steps: a search starts from it and a hit becomes the new one. Single and full replacement both
 * rest on FindText, with direction and wrapping forced to suit them.
 */
#include "gui/find_replace.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTextDocument>
#include <QVBoxLayout>

#include "gui/command_ids.h"
#include "gui/main_frame.h"
#include "gui/model_window.h"
#include "gui/text_document.h"
#include "gui/text_view.h"

namespace {

// Wrapping has no flag in Qt; FindText does it with a second search.
QTextDocument::FindFlags flagsOf(const FindOptions &options) {
  QTextDocument::FindFlags flags;
  if (options.wholeWord) flags |= QTextDocument::FindWholeWords;
  if (options.matchCase) flags |= QTextDocument::FindCaseSensitively;
  if (options.backward) flags |= QTextDocument::FindBackward;
  return flags;
}

QPushButton *button(const char *text, const char *name) {
  auto *pushButton = new QPushButton(QLatin1String(text));
  pushButton->setObjectName(QLatin1String(name));
  // Enter is meant for Find Next, so the other buttons must not become the default when they have
  // the focus.
  pushButton->setAutoDefault(false);
  return pushButton;
}

QLineEdit *field(const char *name) {
  auto *edit = new QLineEdit;
  edit->setObjectName(QLatin1String(name));
  edit->setMinimumWidth(220);
  return edit;
}

QCheckBox *choice(const char *text, const char *name, bool on) {
  auto *box = new QCheckBox(QLatin1String(text));
  box->setObjectName(QLatin1String(name));
  box->setChecked(on);
  return box;
}

}  // namespace

// QTextDocument::find takes the text literally; a search that starts inside a match of a backward
// search must not find that match again, so it starts at the selection's start.
QTextCursor FindText(const QTextDocument *document, const QTextCursor &from, const QString &text,
                     const FindOptions &options) {
  // A null cursor is the sign for "not found", and an empty text counts as that.
  if (text.isEmpty()) return QTextCursor();
  const QTextDocument::FindFlags flags = flagsOf(options);
  // With the first "abc" of "abcabc" selected (0 to 3), a forward search starts at 3 and finds 3
  // to 6. A backward one starts at 0, finds nothing and, when wrapping, starts again from the end
  // and finds 3 to 6 too.
  const int start = options.backward ? from.selectionStart() : from.selectionEnd();
  QTextCursor found = document->find(text, start, flags);
  if (found.isNull() && options.wrap) {
    // The second search covers the whole text, so a sole match that is already selected is found
    // again and counts as a hit.
    found = document->find(text, options.backward ? document->characterCount() : 0, flags);
  }
  return found;
}

CFindReplaceDlg::CFindReplaceDlg(CMainFrame *frame, bool replace)
    : QDialog(frame), frame_(frame), replace_(replace) {
  // OpenFindReplace finds an existing dialog by these names; the two places must agree.
  setObjectName(replace ? QStringLiteral("replaceDialog") : QStringLiteral("findDialog"));
  setWindowTitle(replace ? QStringLiteral("Replace") : QStringLiteral("Find"));
  // Not modal, so that the user can edit the text or change to another window between two
  // searches.
  setModal(false);
  findWhat_ = field("findWhat");
  auto *fields = new QGridLayout;
  auto *findLabel = new QLabel(QStringLiteral("Fi&nd what:"));
  findLabel->setBuddy(findWhat_);
  fields->addWidget(findLabel, 0, 0);
  fields->addWidget(findWhat_, 0, 1);
  // The Find dialog has no replacement field, and both replace methods return early without one.
  if (replace_) {
    replaceWith_ = field("replaceWith");
    auto *replaceLabel = new QLabel(QStringLiteral("Re&place with:"));
    replaceLabel->setBuddy(replaceWith_);
    fields->addWidget(replaceLabel, 1, 0);
    fields->addWidget(replaceWith_, 1, 1);
  }
  wholeWord_ = choice("Match &whole word only", "wholeWord", false);
  matchCase_ = choice("Match &case", "matchCase", false);
  wrap_ = choice("Wrap ar&ound", "wrap", true);
  auto *direction = new QGroupBox(QStringLiteral("Direction"));
  up_ = new QRadioButton(QStringLiteral("&Up"));
  up_->setObjectName(QStringLiteral("up"));
  auto *down = new QRadioButton(QStringLiteral("&Down"));
  down->setObjectName(QStringLiteral("down"));
  down->setChecked(true);
  auto *directions = new QHBoxLayout(direction);
  directions->addWidget(up_);
  directions->addWidget(down);
  auto *choices = new QVBoxLayout;
  choices->addWidget(wholeWord_);
  choices->addWidget(matchCase_);
  choices->addWidget(wrap_);
  auto *left = new QVBoxLayout;
  left->addLayout(fields);
  auto *lower = new QHBoxLayout;
  lower->addLayout(choices);
  lower->addWidget(direction);
  left->addLayout(lower);
  left->addStretch(1);

  auto *buttons = new QVBoxLayout;
  QPushButton *findNext = button("&Find Next", "findNext");
  findNext->setDefault(true);
  findNext->setAutoDefault(true);
  connect(findNext, &QPushButton::clicked, this, [this] { FindNext(); });
  buttons->addWidget(findNext);
  if (replace_) {
    QPushButton *replaceOne = button("&Replace", "replace");
    QPushButton *replaceAll = button("Replace &All", "replaceAll");
    connect(replaceOne, &QPushButton::clicked, this, &CFindReplaceDlg::ReplaceCurrent);
    connect(replaceAll, &QPushButton::clicked, this, [this] {
      // The count is shown even when it is 0, which is also what a missing editor or an empty
      // search text gives.
      const int count = ReplaceAll();
      QMessageBox::information(this, windowTitle(),
                               QStringLiteral("%1 occurrence(s) replaced.").arg(count));
    });
    buttons->addWidget(replaceOne);
    buttons->addWidget(replaceAll);
  }
  QPushButton *cancel = button("Cancel", "cancel");
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  buttons->addWidget(cancel);
  buttons->addStretch(1);
  // The widgets were made without a parent; installing this layout and its sub-layouts makes the
  // dialog their owner.
  auto *layout = new QHBoxLayout(this);
  layout->addLayout(left, 1);
  layout->addLayout(buttons);
}

FindOptions CFindReplaceDlg::options() const {
  FindOptions options;
  options.wholeWord = wholeWord_->isChecked();
  options.matchCase = matchCase_->isChecked();
  options.backward = up_->isChecked();
  options.wrap = wrap_->isChecked();
  return options;
}

// Looked up at each use and not kept, because the active child can change or close while the
// dialog is open. Null when there is no active document.
CTextView *CFindReplaceDlg::editor() const {
  CTextDoc *document = GetActiveChildDocument(frame_);
  return document ? document->GetEditorView() : nullptr;
}

// Starts at the present selection, so that repeated calls go from match to match. A failed search
// leaves the selection alone and tells the user.
bool CFindReplaceDlg::FindNext() {
  CTextView *view = editor();
  if (!view) return false;
  const QTextCursor found =
      FindText(view->document(), view->textCursor(), findWhat_->text(), options());
  if (found.isNull()) {
    QMessageBox::information(this, windowTitle(),
                             QStringLiteral("Cannot find \"%1\".").arg(findWhat_->text()));
    return false;
  }
  view->setTextCursor(found);
  return true;
}

// The selection is replaced only when it is a match, so that Replace first finds one.
void CFindReplaceDlg::ReplaceCurrent() {
  CTextView *view = editor();
  if (!view || !replaceWith_) return;
  const QTextCursor selected = view->textCursor();
  // Whether the selection is a match is settled by searching again from its start with the same
  // word and case options, forward and without wrapping even if Up is chosen. Both ends must
  // agree: in "cat concat" a selected "cat" (0 to 3) is replaced, but a selected "cat " (0 to 4)
  // is not, as the match ends at 3.
  QTextCursor here(view->document());
  here.setPosition(selected.selectionStart());
  FindOptions forward = options();
  forward.backward = false;
  forward.wrap = false;
  const QTextCursor match = FindText(view->document(), here, findWhat_->text(), forward);
  if (selected.hasSelection() && !match.isNull() &&
      match.selectionStart() == selected.selectionStart() &&
      match.selectionEnd() == selected.selectionEnd()) {
    QTextCursor replaced = selected;
    replaced.insertText(replaceWith_->text());
    // After the insertion the cursor stands behind the new text with nothing selected; the view
    // must get it, since FindNext starts from the view's cursor.
    view->setTextCursor(replaced);
  }
  FindNext();
}

// From the start of the text forward, each replacement's end the start of the next search, so
// that a replacement holding the searched text is not searched again.
int CFindReplaceDlg::ReplaceAll() {
  CTextView *view = editor();
  if (!view || !replaceWith_ || findWhat_->text().isEmpty()) return 0;
  // Wrapping has to be off whatever the box says: with a replacement that holds the searched text,
  // the loop would otherwise never end.
  FindOptions forward = options();
  forward.backward = false;
  forward.wrap = false;
  // A new cursor stands at position 0, so the user's own cursor and selection play no part.
  const QTextCursor at(view->document());
  int count = 0;
  for (QTextCursor found = FindText(view->document(), at, findWhat_->text(), forward);
       !found.isNull(); found = FindText(view->document(), found, findWhat_->text(), forward)) {
    // The insertion moves the cursor behind the new text, where the next search starts. Replacing
    // "a" by "aa" in "aba" gives "aaba" with the cursor at 2, then "aabaa" with the cursor at 5,
    // and stops with a count of 2.
    found.insertText(replaceWith_->text());
    ++count;
  }
  return count;
}

void RegisterFindReplaceCommands(CMainFrame *frame) {
  frame->setCommandHandler(command::kFind, [frame] { OpenFindReplace(frame, false); });
  frame->setCommandHandler(command::kReplace, [frame] { OpenFindReplace(frame, true); });
}

// Each of the two dialogs is made once, at its first use, and belongs to the frame. Cancel only
// hides it, so its texts and choices are still there when it is opened again.
void OpenFindReplace(CMainFrame *frame, bool replace) {
  const QString name = replace ? QStringLiteral("replaceDialog") : QStringLiteral("findDialog");
  auto *dialog = frame->findChild<CFindReplaceDlg *>(name, Qt::FindDirectChildrenOnly);
  if (!dialog) dialog = new CFindReplaceDlg(frame, replace);
  dialog->show();
  dialog->raise();
  dialog->activateWindow();
  if (CTextDoc *document = GetActiveChildDocument(frame)) {
    const QString selected = document->GetEditorView()->textCursor().selectedText();
    // selectedText marks a line end with a paragraph separator. A selection over several lines is
    // not taken as search text, and the field then keeps what it held.
    if (!selected.isEmpty() && !selected.contains(QChar::ParagraphSeparator)) {
      dialog->findChild<QLineEdit *>(QStringLiteral("findWhat"))->setText(selected);
    }
  }
  // An open dialog may have its focus on a button or box, so typing is led back to the search text
  // each time.
  dialog->findChild<QLineEdit *>(QStringLiteral("findWhat"))->setFocus();
}
