/*
 * Builds the tabbed options dialog and moves values between its pages, the engine and the
 * configuration file. Pages signal changes of state, and UpdateButtons combines their flags to
 * enable or disable Apply, Save and Default. OK, Apply and Save share StoreAllPages, which must
 * succeed before WriteConfiguration may run. The snapshot in savedOptions stands for the file's
 * contents: it is refilled after a successful write, and OK compares the memory limit with it.
 */
#include "gui/options_sheet.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "gui/help_service.h"
#include "gui/options_pages.h"
#include "tarpf.h"

namespace {

// PUTCONFIG scans each folder text up to this length, as GETCONFIG did at start-up.
constexpr int32_t kFolderLength = 260;
constexpr int32_t kConfigNotWrittenMessage = 131;
// The bottom row: six buttons share the sheet's width less 63 units; 9 units apart.
constexpr int kButtonCount = 6;
constexpr int kButtonGap = 9;

// Tab positions.
enum Page {
  // These values index pages_, so they must follow the order in which the constructor fills it.
  kInterface,
  kGeneral,
  kLinear,
  kNonlinear,
  kPresolve,
  kInteger,
  kGlobal,
  kGenerate,
  kSp
};

constexpr Page kStoringOrder[] = {kSp,      kInterface, kGeneral,  kGenerate, kLinear,
                                  kInteger, kNonlinear, kPresolve, kGlobal};
// Differs from kStoringOrder only in that the Nonlinear page comes before the Integer page.
constexpr Page kDefaultOrder[] = {kSp,        kInterface, kGeneral,  kGenerate, kLinear,
                                  kNonlinear, kInteger,   kPresolve, kGlobal};

}  // namespace

COptionsPropertySheet::COptionsPropertySheet(const OptionsSheetContext &context, QWidget *parent)
    : QDialog(parent), context_(context), tabs_(new QTabWidget) {
  setObjectName(QStringLiteral("optionsSheet"));
  setWindowTitle(QStringLiteral("Tarpo Options"));
  tabs_->setObjectName(QStringLiteral("pages"));
  tabs_->setUsesScrollButtons(true);
  pages_ = {
      new COptInterfaceDlg(context_), new COptGeneralDlg(context_),  new COptLinearDlg(context_),
      new COptionsNlDlg(context_),    new COptPresolveDlg(context_), new COptIntegerDlg(context_),
      new COptGlobalDlg(context_),    new COptGenerateDlg(context_), new COptSpDlg(context_)};
  for (COptionsPage *page : pages_) {
    tabs_->addTab(page, QLatin1String(page->info().caption));
    connect(page, &COptionsPage::statesChanged, this, &COptionsPropertySheet::UpdateButtons);
  }
  // buildButtons adds its row to this layout through layout(), so the layout must be installed
  // first.
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(kButtonGap, kButtonGap, kButtonGap, kButtonGap);
  layout->addWidget(tabs_, 1);
  buildButtons();
  addPageKeys();
  const int count = static_cast<int>(pages_.size());
  // A remembered index outside the tabs is pulled back into range: with nine pages, 12 becomes 8.
  // Without a place to remember it, the first page opens.
  const int remembered = context_.lastPage ? std::clamp(*context_.lastPage, 0, count - 1) : 0;
  for (int i = 0; i < count; ++i) {
    if (i != remembered) pages_[static_cast<size_t>(i)]->OnInitDialog();
  }
  pages_[static_cast<size_t>(remembered)]->OnInitDialog();
  tabs_->setCurrentIndex(remembered);
  UpdateButtons();
  // Taken after the pages are initialised, because the width depends on their minimum size hints.
  const int width = fittedWidth();
  fitButtons(width);
  setFixedSize(width, kHeight);
}

int COptionsPropertySheet::fittedWidth() const {
  const QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr;
  if (!owner || owner->width() >= kWidth) return kWidth;
  int needed = 0;
  for (const COptionsPage *page : pages_)
    needed = std::max(needed, page->minimumSizeHint().width());
  // The four gaps add 36 units to the widest page. If that page needs 700, an owner 800 wide gives
  // 800 and one 600 wide gives 736. std::clamp needs its lower bound not to exceed kWidth, so a
  // page may need at most 944.
  return std::clamp(owner->width(), needed + 4 * kButtonGap, kWidth);
}

void COptionsPropertySheet::fitButtons(int width) {
  // At the full width of 980 this is (980 - 63) / 6 - 1 = 151 units. Six such buttons, five gaps
  // and the two margins take 969, and the row's stretch absorbs the rest.
  const int share = (width - 63) / kButtonCount - 1;
  for (QPushButton *button : buttons_) button->setFixedWidth(share);
}

// From right to left: OK, Apply, Save, Default, Cancel, Help.
void COptionsPropertySheet::buildButtons() {
  auto *row = new QHBoxLayout;
  row->setSpacing(kButtonGap);
  row->addStretch(1);
  // Each button is appended to the right of the one before, so the calls below run from Help to
  // OK. buttons_ collects them for fitButtons.
  auto button = [&](const char *text, const char *name) {
    auto *pushButton = new QPushButton(QLatin1String(text));
    pushButton->setObjectName(QLatin1String(name));
    buttons_.push_back(pushButton);
    row->addWidget(pushButton);
    return pushButton;
  };
  QPushButton *help = button("&Help", "help");
  QPushButton *cancel = button("&Cancel", "cancel");
  default_ = button("&Default", "default");
  save_ = button("&Save", "save");
  apply_ = button("&Apply", "apply");
  QPushButton *ok = button("&OK", "ok");
  ok->setDefault(true);
  static_cast<QVBoxLayout *>(layout())->addLayout(row);
  connect(ok, &QPushButton::clicked, this, &COptionsPropertySheet::OnOK);
  connect(apply_, &QPushButton::clicked, this, &COptionsPropertySheet::OnApplyNow);
  connect(save_, &QPushButton::clicked, this, &COptionsPropertySheet::OnSave);
  connect(default_, &QPushButton::clicked, this, &COptionsPropertySheet::OnDefault);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(help, &QPushButton::clicked, this, [this] {
    auto *page = static_cast<COptionsPage *>(tabs_->currentWidget());
    if (context_.help) context_.help->showTopic(page->info().helpTopic);
  });
}

std::vector<COptionsPage *> COptionsPropertySheet::inStoringOrder() const {
  std::vector<COptionsPage *> pages;
  for (Page page : kStoringOrder) pages.push_back(pages_[page]);
  return pages;
}

std::vector<COptionsPage *> COptionsPropertySheet::inDefaultOrder() const {
  std::vector<COptionsPage *> pages;
  for (Page page : kDefaultOrder) pages.push_back(pages_[page]);
  return pages;
}

// One page with a difference is enough to enable a button. The null checks let this run before
// buildButtons has made the buttons.
void COptionsPropertySheet::UpdateButtons() {
  bool modified = false;
  bool saved = false;
  bool defaults = false;
  for (const COptionsPage *page : pages_) {
    modified = modified || page->isModified();
    saved = saved || page->savedDifference();
    defaults = defaults || page->defaultDifference();
  }
  if (apply_) apply_->setEnabled(modified);
  if (save_) save_->setEnabled(saved);
  if (default_) default_->setEnabled(defaults);
}

bool COptionsPropertySheet::StoreAllPages() {
  // Pages stored before an invalid field is met keep their new values in the engine; nothing is
  // rolled back, even if the user then cancels.
  for (COptionsPage *page : inStoringOrder()) {
    if (QLineEdit *invalid = page->StoreToEngine()) {
      ShowInvalidField(page, invalid);
      return false;
    }
  }
  return true;
}

void COptionsPropertySheet::ShowInvalidField(COptionsPage *page, QLineEdit *field) {
  // The page is brought to the front before its field takes the focus, and both happen before the
  // message box blocks the sheet.
  tabs_->setCurrentWidget(page);
  field->selectAll();
  field->setFocus();
  QMessageBox::warning(this, QStringLiteral("Tarpo"), QLatin1String(kInvalidFieldText));
}

// A failed Save after the memory question keeps the sheet open: closing it would leave the
// user to restart with the old limit after being told to restart for the new one.
void COptionsPropertySheet::OnOK() {
  if (!StoreAllPages()) return;
  // Read after the store, so it holds the limit just entered. With 32 saved and 64 entered, the
  // user is asked to save; No closes the sheet with 64 in the engine but not in the file.
  const CTARPOTolerances engine(context_.state);
  const int saved = context_.savedOptions->integer(kMXMEMB);
  if (engine.integer(kMXMEMB) != saved) {
    const auto answer = QMessageBox::question(
        this, QStringLiteral("Tarpo"), QLatin1String(kSaveForMemoryText),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    if (answer == QMessageBox::Cancel) return;
    if (answer == QMessageBox::Yes) {
      if (!OnSave()) return;
      QMessageBox::information(this, QStringLiteral("Tarpo"), QLatin1String(kRestartText));
    }
  } else if (context_.memoryLimitInForce > 0 && saved != context_.memoryLimitInForce) {
    // Reached when the limit equals the saved one but not the one in force, as after a Save
    // earlier in this sheet: only the reminder to restart is due.
    QMessageBox::information(this, QStringLiteral("Tarpo"), QLatin1String(kRestartText));
  }
  accept();
}

void COptionsPropertySheet::OnApplyNow() {
  StoreAllPages();
}

bool COptionsPropertySheet::OnSave() {
  const bool stored = StoreAllPages() && WriteConfiguration();
  // Runs after a failure too, since some pages may have been stored before it.
  UpdateButtons();
  return stored;
}

bool COptionsPropertySheet::WriteConfiguration() {
  // The cut is made in bytes, after the conversion, and leaves room for the terminating zero: at
  // most 259 bytes of text. The named arrays keep both pointers valid during the call.
  const QByteArray config = context_.configFolder.toLocal8Bit().left(kFolderLength - 1);
  const QByteArray working = context_.workingFolder.toLocal8Bit().left(kFolderLength - 1);
  const auto configLength = static_cast<int32_t>(config.size());
  const auto workingLength = static_cast<int32_t>(working.size());
  int32_t status = 0;
  PUTCONFIG(context_.state, config.constData(), &configLength, working.constData(), &workingLength,
            &kFolderLength, &status);
  // On failure the snapshot and the pages' saved differences stay as they were, so the unsaved
  // state still shows.
  if (status != kConfigWritten) {
    ERRMSH(ATTACHEDWORKMEM(context_.state), context_.state, &kConfigNotWrittenMessage);
    return false;
  }
  context_.savedOptions->FillFromEngine(context_.state);
  for (COptionsPage *page : pages_) page->clearSavedDifference();
  return true;
}

// The pages show the defaults while the engine keeps its values: nothing is stored until OK,
// Apply or Save, and each page counts as changed where a default differs from the engine.
void COptionsPropertySheet::OnDefault() {
  CTARPOTolerances defaults(context_.state);
  defaults.ResetToDefaults();
  for (COptionsPage *page : inDefaultOrder()) page->LoadFrom(defaults);
  // A second pass, so that states are compared only once all pages show their defaults.
  for (COptionsPage *page : inDefaultOrder()) {
    page->UpdateSaveState();
    page->UpdateDefaultState();
    page->UpdateApplyState();
  }
}

// Accepting and rejecting both end here, so the current tab is remembered after Cancel as well.
void COptionsPropertySheet::done(int result) {
  if (context_.lastPage) *context_.lastPage = tabs_->currentIndex();
  QDialog::done(result);
}

// Ctrl+Tab and Ctrl+Shift+Tab turn the pages from anywhere in the sheet: as shortcuts they come
// before the keys of the focused control, which a list box would take for a search.
void COptionsPropertySheet::addPageKeys() {
  const auto turn = [this](int step) {
    const int count = tabs_->count();
    // Adding count keeps the sum from going negative: back from page 0 of nine gives (0 - 1 + 9) %
    // 9 = 8, and forward from page 8 gives 0.
    tabs_->setCurrentIndex((tabs_->currentIndex() + step + count) % count);
  };
  auto *next = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), this);
  connect(next, &QShortcut::activated, this, [turn] { turn(1); });
  // Qt reports Shift+Tab as Backtab, with or without the Shift modifier, so both forms are
  // registered.
  for (QKeySequence keys : {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
                            QKeySequence(Qt::CTRL | Qt::Key_Backtab)}) {
    auto *previous = new QShortcut(keys, this);
    connect(previous, &QShortcut::activated, this, [turn] { turn(-1); });
  }
}

int RunOptionsSheet(QWidget *parent, const OptionsSheetContext &context) {
  // The sheet uses both pointers without further checks, so it is not built unless both are set.
  if (!context.state || !context.savedOptions) return QDialog::Rejected;
  COptionsPropertySheet sheet(context, parent);
  return sheet.exec();
}
