/*
 * Shows the solutions a run kept and lets the user report on some or settle on one. Each showing
 * reads the engine afresh: the variable box is filled first, then the list, whose trade-off column
 * depends on the box's text. Changing the variable refills the list through the same step. Row
 * order links the list to the engine, row 0 being solution 1, so the list must not be sorted. View
 * hands rows to a callback and then puts a fixed solution back, while Select restores the chosen
 * one and ends the run if that succeeds.
 */
#include "gui/next_best_window.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/front_end_errors.h"
#include "gui/gui_helpers.h"
#include "gui/help_service.h"
#include "gui/tarpo_app.h"
#include "gui/text_document.h"
#include "tarpf.h"

namespace {

// LINKTOTARP: the number of solutions the run kept.
constexpr int32_t kSolutionCountCode = 79;
// RESTOREMULTISOL's error for a solution that does not fit the engine's arrays.
constexpr int32_t kRestoreNoRoom = 1;
// Engine messages: out of work memory, and no current model (the document went away).
constexpr int32_t kOutOfMemoryMessage = 0;
constexpr int32_t kNoModelMessage = 5;

EngineState &engine() {
  return CTARPOApp::instance()->engine();
}

// The count starts at 0, which FillSolutionList takes as nothing to list.
int32_t solutionCount() {
  const int32_t get = 0;
  int32_t code = kSolutionCountCode;
  double unused = 0.0;
  int32_t count = 0;
  LINKTOTARP(engine().work(), engine().state(), &get, &code, &unused, &count);
  return count;
}

void showEngineMessage(int32_t number) {
  ERRMSH(engine().work(), engine().state(), &number);
}

}  // namespace

CNextBestDlg::CNextBestDlg(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("nextBestWindow"));
  setWindowTitle(QStringLiteral("K-Best Solution Selection"));
  setModal(false);
  tradeoff_ = new QComboBox;
  tradeoff_->setObjectName(QStringLiteral("tradeoffVariable"));
  tradeoff_->setEditable(true);
  // Typed names still reach OnTradeoffChanged, but pressing Enter does not add them to the
  // drop-down list.
  tradeoff_->setInsertPolicy(QComboBox::NoInsert);
  auto *tradeoffGroup = new QGroupBox(QStringLiteral("Tradeoff Variable:"));
  (new QVBoxLayout(tradeoffGroup))->addWidget(tradeoff_);
  list_ = new QListWidget;
  list_->setObjectName(QStringLiteral("candidateSolutions"));
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  auto *heads = new QHBoxLayout;
  for (const char *head : {"Solution", "Objective", "Tradeoff"}) {
    heads->addWidget(new QLabel(QString::fromLatin1(head)));
  }
  auto *candidates = new QGroupBox(QStringLiteral("Candidate Solutions:"));
  auto *candidateLayout = new QVBoxLayout(candidates);
  candidateLayout->addLayout(heads);
  candidateLayout->addWidget(list_);
  auto *buttons = new QHBoxLayout;
  auto button = [this, buttons](const char *text, const char *name) {
    auto *b = new QPushButton(QString::fromLatin1(text), this);
    b->setObjectName(QString::fromLatin1(name));
    // Push buttons in a QDialog are auto-default, so a focused one would take the Enter key from
    // Select, the default button set below.
    b->setAutoDefault(false);
    buttons->addWidget(b);
    return b;
  };
  QPushButton *help = button("Help", "help");
  QPushButton *cancel = button("Cancel", "cancel");
  view_ = button("View", "view");
  select_ = button("Select", "select");
  select_->setDefault(true);
  connect(help, &QPushButton::clicked, this,
          [] { CTARPOApp::instance()->help()->showTopic(kHelpTopic); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(view_, &QPushButton::clicked, this, &CNextBestDlg::OnView);
  connect(select_, &QPushButton::clicked, this, &CNextBestDlg::OnSelect);
  connect(list_, &QListWidget::itemSelectionChanged, this, &CNextBestDlg::UpdateButtons);
  connect(tradeoff_, &QComboBox::editTextChanged, this, &CNextBestDlg::OnTradeoffChanged);
  // Widgets created without a parent are reparented to the dialog through the layouts, which makes
  // the dialog their owner.
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(tradeoffGroup);
  layout->addWidget(candidates);
  layout->addLayout(buttons);
}

void CNextBestDlg::setDocument(CTextDoc *document) {
  // The QPointer becomes null when the document is destroyed, and documentStillOpen relies on
  // that.
  document_ = document;
}

CTextDoc *CNextBestDlg::document() const {
  return document_.data();
}

QString CNextBestDlg::SolutionLine(int number, double objective, const double *tradeoff) {
  // Columns line up only in a fixed-pitch font, which Initialise sets. Solution 3 is padded to
  // four characters, and "N/A" ends in the column where a 13-character number would end.
  return tradeoff ? QString::asprintf(" %-4d  %13.7g %13.7g", number, objective, *tradeoff)
                  : QString::asprintf(" %-4d  %13.7g           N/A", number, objective);
}

// Every showing rebuilds the contents first.
void CNextBestDlg::showEvent(QShowEvent *event) {
  Initialise();
  QDialog::showEvent(event);
}

void CNextBestDlg::Initialise() {
  if (!engine().state()) return;
  // Clearing and filling the box emits editTextChanged. Without the flag, OnTradeoffChanged would
  // refill the list halfway and overwrite lastTradeoff_ before it is looked up below.
  filling_ = true;
  restoreAfterView_ = 1;
  tradeoff_->clear();
  tradeoff_->clearEditText();
  list_->clear();
  SetFixedFont(list_);
  SetFixedFont(tradeoff_);
  FillScalarNameList(tradeoff_, engine().work(), engine().state(), true);
  // findText gives -1 for a name that the new list lacks, so both that case and an empty name fall
  // back to the first entry.
  const int last = lastTradeoff_.isEmpty() ? -1 : tradeoff_->findText(lastTradeoff_);
  if (tradeoff_->count() > 0) tradeoff_->setCurrentIndex(last >= 0 ? last : 0);
  lastTradeoff_ = tradeoff_->currentText();
  filling_ = false;
  // Must come after the variable is chosen, since it reads the box's current text.
  FillSolutionList();
  if (list_->count() > 0) list_->setCurrentRow(0);
  // Called directly as well as by the selection signal, so that the buttons are also right when
  // the list is empty and no row gets selected.
  UpdateButtons();
}

// The lists are left empty when the engine kept nothing or the arrays cannot be had.
void CNextBestDlg::FillSolutionList() {
  const int32_t count = solutionCount();
  if (count <= 0) return;
  try {
    // Solutions are numbered from 1, so each array has one extra element: for 3 solutions it holds
    // 4, the loop reads 1 to 3, and element 0 is not shown.
    objectives_.assign(static_cast<size_t>(count) + 1, 0.0);
    tradeoffs_.assign(static_cast<size_t>(count) + 1, 0.0);
  } catch (const std::bad_alloc &) {
    return;
  }
  GETMULTIMIPOBJVALS(engine().work(), engine().state(), objectives_.data());
  bool tradeoffsValid = false;
  // The engine gets the name in upper case with an explicit length: "cost" goes as "COST" with
  // length 4. When the engine returns 0, or the name is empty, the whole column shows "N/A".
  const QByteArray name = tradeoff_->currentText().toUpper().toLatin1();
  if (!name.isEmpty()) {
    const auto length = static_cast<int32_t>(name.size());
    tradeoffsValid = GETMULTIMIPTRADEOFFS(engine().work(), engine().state(), name.constData(),
                                          &length, tradeoffs_.data()) != 0;
  }
  for (int32_t j = 1; j <= count; ++j) {
    const auto k = static_cast<size_t>(j);
    list_->addItem(SolutionLine(j, objectives_[k], tradeoffsValid ? &tradeoffs_[k] : nullptr));
  }
}

void CNextBestDlg::OnTradeoffChanged() {
  if (filling_) return;
  // Clearing the list drops the selection and the refill selects nothing, so both buttons stay
  // disabled until the user picks a row.
  list_->clear();
  FillSolutionList();
  lastTradeoff_ = tradeoff_->currentText();
  UpdateButtons();
}

void CNextBestDlg::UpdateButtons() {
  const qsizetype selected = list_->selectedItems().size();
  view_->setEnabled(selected >= 1);
  select_->setEnabled(selected == 1);
}

bool CNextBestDlg::documentStillOpen() {
  if (document_) return true;
  showEngineMessage(kNoModelMessage);
  reject();
  return false;
}

void CNextBestDlg::OnView() {
  if (!documentStillOpen()) return;
  lastTradeoff_ = tradeoff_->currentText();
  std::vector<int> numbers;
  // Walks the rows instead of using selectedItems(), which promises no row order; picking row 3
  // and then row 1 still gives the viewer 1, 3.
  for (int row = 0; row < list_->count(); ++row) {
    if (list_->item(row)->isSelected()) numbers.push_back(row);
  }
  if (numbers.empty() || !viewer_) return;
  viewer_(document_, numbers);
  int32_t status = 0;
  const int32_t restore = restoreAfterView_;
  // The viewer makes each chosen solution current in turn, so the engine is left on the last one.
  // This call asks for solution 1 again, the number Initialise puts in restoreAfterView_.
  RESTOREMULTISOL(engine().work(), engine().state(), &restore, &status);
}

void CNextBestDlg::OnSelect() {
  lastTradeoff_ = tradeoff_->currentText();
  const QList<QListWidgetItem *> selected = list_->selectedItems();
  // The selection is tested first, so a closed document is reported only when there is exactly one
  // solution to select.
  if (selected.size() != 1 || !documentStillOpen()) return;
  if (auto *window = qobject_cast<QMdiSubWindow *>(document_->parent())) {
    if (QMdiArea *area = window->mdiArea()) area->setActiveSubWindow(window);
  }
  // Rows count from 0 and the engine's solutions from 1: row 2 restores solution 3.
  const int32_t number = list_->row(selected.front()) + 1;
  int32_t error = 0;
  RESTOREMULTISOL(engine().work(), engine().state(), &number, &error);
  // After either kind of error the run is not ended and the window stays open, so another solution
  // can be tried.
  if (error == kRestoreNoRoom) {
    showEngineMessage(kOutOfMemoryMessage);
  } else if (error != 0) {
    ReportFrontEndError(0);
  } else {
    ENDRUN(engine().work(), engine().state());
    accept();
  }
}
