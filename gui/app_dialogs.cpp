/*
 * Builds three modal dialogs in code: the choice of a new document's type, the range of rows to
 * view, and a pause with a single button. The first two share the button column made by
 * okCancelHelp, whose OK and Cancel lead to each dialog's own accept and reject. Results stay in
 * the dialog object after it closes, and the caller reads them there. The row dialog also takes
 * its starting values from those members, so it reopens with what was last accepted.
 */
#include "gui/app_dialogs.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>

#include "gui/gui_helpers.h"
#include "gui/help_service.h"

namespace {

struct NewChoice {
  const char *line;
  int kind;
};

// The position in this table is the row in the list: row 0 gives kind 1 and row 2 gives kind 9.
// Reordering changes what KindOfChoice returns and which row the constructor preselects, and the
// numbers in the texts must follow.
constexpr NewChoice kNewChoices[CFileNewDlg::kChoiceCount] = {
    {"1. Tarpo Model (*.qx4)", 1},  {"2. Tarpo Model (Text Only) (*.tpo)", 11},
    {"3. Tarpo Data (*.tdt)", 9},   {"4. Tarpo Command Script (*.tsx)", 10},
    {"5. Zunka Model (*.ztx)", 16},
};

QPushButton *columnButton(QVBoxLayout *column, const QString &text, const char *name) {
  auto *button = new QPushButton(text);
  button->setObjectName(QString::fromLatin1(name));
  // Without this, a button with the focus would become the default one; now Enter in the dialog
  // goes to OK, the only button set as default.
  button->setAutoDefault(false);
  column->addWidget(button);
  return button;
}

void connectHelp(QPushButton *button, HelpService *help, int topic) {
  QObject::connect(button, &QPushButton::clicked, button, [help, topic] {
    // With no help service the button stays visible and does nothing. The pointer is kept in the
    // connection, so a service that is given must outlive the dialog.
    if (help) help->showTopic(topic);
  });
}

// OK, Cancel and Help in a column of their own, in this order.
QVBoxLayout *okCancelHelp(QDialog *dialog, HelpService *help, int topic) {
  auto *column = new QVBoxLayout;
  QPushButton *ok = columnButton(column, QStringLiteral("OK"), "ok");
  ok->setDefault(true);
  QPushButton *cancel = columnButton(column, QStringLiteral("&Cancel"), "cancel");
  connectHelp(columnButton(column, QStringLiteral("&Help"), "help"), help, topic);
  column->addStretch();
  QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  return column;
}

}  // namespace

// ---- File New -------------------------------------------------------------------------------

CFileNewDlg::CFileNewDlg(int fileFormat, HelpService *help, QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("fileNewDialog"));
  setWindowTitle(QStringLiteral("File New"));
  list_ = new QListWidget;
  list_->setObjectName(QStringLiteral("documentTypes"));
  for (const NewChoice &choice : kNewChoices) list_->addItem(QString::fromLatin1(choice.line));
  // Format 1 preselects row 0, the .qx4 model, and format 0 preselects row 1, the text-only model.
  list_->setCurrentRow(std::abs(1 - fileFormat));
  // A double click first selects the row, then takes the same way as OK.
  connect(list_, &QListWidget::itemDoubleClicked, this, &CFileNewDlg::accept);
  auto *label = new QLabel(QStringLiteral("Open a new &file of type:"));
  label->setBuddy(list_);
  auto *fields = new QVBoxLayout;
  fields->addWidget(label);
  fields->addWidget(list_);
  auto *layout = new QHBoxLayout(this);
  layout->addLayout(fields);
  layout->addLayout(okCancelHelp(this, help, kHelpTopic));
}

void CFileNewDlg::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  // The list gets the focus at each showing, so the arrow keys change the type at once.
  list_->setFocus();
}

int CFileNewDlg::KindOfChoice(int index) {
  // Any index outside the table, including the -1 of a cancelled dialog, gives -1 and never reads
  // past the end.
  return index >= 0 && index < kChoiceCount ? kNewChoices[index].kind : -1;
}

void CFileNewDlg::accept() {
  const QList<QListWidgetItem *> selected = list_->selectedItems();
  // OK with nothing selected still accepts the dialog, so callers must test for -1 as well as the
  // dialog's result.
  choice_ = selected.isEmpty() ? -1 : list_->row(selected.front());
  QDialog::accept();
}

void CFileNewDlg::reject() {
  // Clears what an earlier accept may have stored, so a cancelled dialog never reports an old
  // choice.
  choice_ = -1;
  QDialog::reject();
}

// ---- View Formulation -----------------------------------------------------------------------

CLOOKDlg::CLOOKDlg(HelpService *help, QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("lookDialog"));
  setWindowTitle(QStringLiteral("View Formulation"));
  auto *rows = new QGroupBox(QStringLiteral("&Rows to View"));
  all_ = new QRadioButton(QStringLiteral("&All"));
  all_->setObjectName(QStringLiteral("allRows"));
  selected_ = new QRadioButton(QStringLiteral("&Selected"));
  selected_->setObjectName(QStringLiteral("selectedRows"));
  auto *choice = new QVBoxLayout(rows);
  choice->addWidget(all_);
  choice->addWidget(selected_);
  range_ = new QGroupBox(QStringLiteral("Selected Rows"));
  range_->setObjectName(QStringLiteral("rowRange"));
  begin_ = new QLineEdit;
  begin_->setObjectName(QStringLiteral("beginRow"));
  end_ = new QLineEdit;
  end_->setObjectName(QStringLiteral("endRow"));
  auto *beginLabel = new QLabel(QStringLiteral("&Beginning Row:"));
  beginLabel->setBuddy(begin_);
  auto *endLabel = new QLabel(QStringLiteral("&Ending Row:"));
  endLabel->setBuddy(end_);
  auto *grid = new QGridLayout(range_);
  grid->addWidget(beginLabel, 0, 0);
  grid->addWidget(begin_, 0, 1);
  grid->addWidget(endLabel, 1, 0);
  grid->addWidget(end_, 1, 1);
  // Both row fields send their key presses through eventFilter, which does the stepping.
  for (QLineEdit *edit : {begin_, end_}) edit->installEventFilter(this);
  connect(all_, &QRadioButton::clicked, this, &CLOOKDlg::applyRowsChoice);
  connect(selected_, &QRadioButton::clicked, this, &CLOOKDlg::applyRowsChoice);
  auto *fields = new QVBoxLayout;
  fields->addWidget(rows);
  fields->addWidget(range_);
  fields->addStretch();
  auto *layout = new QHBoxLayout(this);
  layout->addLayout(fields);
  layout->addLayout(okCancelHelp(this, help, kHelpTopic));
}

int CLOOKDlg::Run(int lineCount) {
  // Kept at 1 or more because eventFilter clamps to the range 1 to lineCount_, and std::clamp is
  // undefined when the upper bound lies below the lower one.
  lineCount_ = std::max(lineCount, 1);
  begin_->setText(QString::number(beginRow));
  end_->setText(QString::number(endRow));
  (rowsChoice == 0 ? all_ : selected_)->setChecked(true);
  // Called directly because setChecked does not emit clicked, the signal that applyRowsChoice is
  // connected to; otherwise the range group could open in the wrong state.
  applyRowsChoice();
  return exec();
}

// The range group and everything in it take input only while "Selected" is chosen.
void CLOOKDlg::applyRowsChoice() {
  range_->setEnabled(!all_->isChecked());
}

bool CLOOKDlg::readRow(QLineEdit *edit, int *row) {
  bool none = false;
  bool error = false;
  const int value = ParseIntText(edit->text(), &none, &error);
  // The upper bound is kLargestRow, not the model's line count, which limits only the arrow keys.
  // The caller's row is written only when the text passes.
  if (!none && !error && value >= 1 && value <= kLargestRow) {
    *row = value;
    return true;
  }
  QMessageBox::warning(
      this, QStringLiteral("Tarpo"),
      QStringLiteral("Please enter an integer between 1 and %1.").arg(kLargestRow));
  // The faulty text is left selected, so typing replaces it.
  edit->setFocus();
  edit->selectAll();
  return false;
}

void CLOOKDlg::accept() {
  int begin = 0;
  int end = 0;
  // Both fields are read into locals before any member changes, so a bad second field leaves the
  // previous range whole. If the first one fails, the second is not read, and only one warning
  // appears.
  if (!readRow(begin_, &begin) || !readRow(end_, &end)) return;
  beginRow = begin;
  endRow = end;
  rowsChoice = selected_->isChecked() ? 1 : 0;
  QDialog::accept();
}

// Up and Down step a row field within the model's lines, as its spin arrows do.
bool CLOOKDlg::eventFilter(QObject *watched, QEvent *event) {
  auto *edit = qobject_cast<QLineEdit *>(watched);
  if (edit && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
      bool none = false;
      bool error = false;
      const int value = ParseIntText(edit->text(), &none, &error);
      const int step = key == Qt::Key_Up ? 1 : -1;
      // With 20 lines, Up on 20 stays at 20, Down on 50 gives 20, and Down on 1 stays at 1. Empty
      // or unreadable text becomes 1 with either key.
      const int next = error || none ? 1 : std::clamp(value + step, 1, lineCount_);
      edit->setText(QString::number(next));
      edit->selectAll();
      // The key counts as handled and does not reach the field.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// ---- More -----------------------------------------------------------------------------------

CMoreDlg::CMoreDlg(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("moreDialog"));
  setWindowTitle(QStringLiteral("Tarpo"));
  auto *more = new QPushButton(QStringLiteral("...&More..."));
  more->setObjectName(QStringLiteral("more"));
  more->setDefault(true);
  connect(more, &QPushButton::clicked, this, &QDialog::accept);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(more);
}

void CMoreDlg::Pause() {
  // The first pause leaves the placement to Qt; later ones return to where the user last pressed
  // the button. The result of exec is not used, so closing the dialog in any way ends the pause.
  if (placementSaved_) move(placement_);
  exec();
}

void CMoreDlg::accept() {
  // The position is taken while the dialog is still shown. Escape goes through reject, which
  // stores nothing, so the earlier position stays in force.
  placement_ = pos();
  placementSaved_ = true;
  QDialog::accept();
}
