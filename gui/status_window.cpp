/*
 * Shows the progress of the generator and the solvers in a grid of labels and passes the user's
 * interrupt request back to the engine. Callbacks store a value in a field and write its label
 * only if it changed; Reset and RefreshAll rewrite the labels from the fields. UpdateCounter and
 * UpdateProgress share one throttle, lastRefresh_, while ShowMemory keeps its own. Both of them
 * run pending window events first, so clicks are handled while the engine works. The labels are
 * made by buildControls, which must run before anything that shows a value.
 */
#include "gui/status_window.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "gui/app_clock.h"
#include "gui/gui_helpers.h"
#include "gui/shared_texts.h"
#include "tarpf.h"

namespace {

// Serves both as the limit from which a value counts as unknown and as the start value of the best
// objective and the bound, so that a reset shows them as unknown.
constexpr double kNotKnown = 1e200;
// LINKTOTARP codes of the memory in use: whole giga-words and the words beyond them.
constexpr int32_t kMemoryLowCode = 10;
constexpr int32_t kMemoryHighCode = 80;
constexpr int64_t kWordsPerGiga = int64_t{1} << 30;
// The state code a reset shows ("Unknown").
constexpr int32_t kResetState = 12;

constexpr std::array<const char *, 13> kModelClassTexts = {
    ". . .", "LP",    "PILP",  "MILP", "QP",     "PIQP",  "MIQP",
    "NLP",   "PINLP", "MINLP", "SOCP", "PISOCP", "MISOCP"};
constexpr std::array<const char *, 6> kSolverTypeTexts = {". . .",   "Global", "Multistart",
                                                          "B-and-B", ". . .",  "Debugger"};
// Twelve entries, 0 to 11: kResetState is one past the end, so textAt falls back to entry 0,
// "Unknown".
constexpr std::array<const char *, 12> kStateTexts = {
    "Unknown",    "Global Opt", "Global Opt", "Infeasible", "Unbounded", "Feasible",
    "Inf or Unb", "Near Opt",   "Local Opt",  "Local Inf",  "Feas/Cut",  "Numeric Err"};

// The range is tested before the cast, so a negative index gives entry 0 and is never turned into
// a huge size_t.
template <size_t N>
QString textAt(const std::array<const char *, N> &table, int32_t index) {
  return QString::fromLatin1(
      table[index >= 0 && index < static_cast<int32_t>(N) ? static_cast<size_t>(index) : 0]);
}

// Updates use this to ignore a class outside 0 to 12 and keep the one shown; textAt alone would
// replace it with dots.
bool isModelClass(int32_t index) {
  return index >= 0 && index < static_cast<int32_t>(kModelClassTexts.size());
}

// The solver types that report best objective, bound, steps and active count.
bool hasExtendedStatus(int32_t solverType) {
  // Type 4 is not among them; its entry in kSolverTypeTexts is ". . .", like that of 0.
  return solverType == 1 || solverType == 2 || solverType == 3 || solverType == 5;
}

// %g keeps six significant digits: 1234567 shows as 1.23457e+06. Infinities of either sign count
// as not known.
QString doubleText(double value) {
  return std::fabs(value) >= kNotKnown ? QString::fromLatin1(kNotKnownText)
                                       : QString::asprintf("%g", value);
}

// The label is made without a parent; adding it to the group box's grid gives it one.
QLabel *valueLabel(const char *name, const char *initial, Qt::Alignment alignment) {
  auto *label = new QLabel(QString::fromLatin1(initial));
  label->setObjectName(QString::fromLatin1(name));
  label->setAlignment(alignment | Qt::AlignVCenter);
  SetFixedFont(label);
  return label;
}

}  // namespace

CStatDlg::CStatDlg(Services services, QWidget *parent)
    : QDialog(parent), services_(std::move(services)) {
  setObjectName(QStringLiteral("statusWindow"));
  setWindowTitle(QStringLiteral("Tarpo Solver Status"));
  setModal(false);
  buildControls();
  // Needs the labels of buildControls, since it ends in RefreshAll. It also replaces the window
  // title set above.
  Reset(true);
  interruptButton_->setEnabled(false);
  RefreshAll();
}

void CStatDlg::buildControls() {
  struct Row {
    const char *label;
    Value value;
    const char *name;
    const char *initial;
  };
  const auto group = [this](const char *title, std::initializer_list<Row> rows) {
    auto *box = new QGroupBox(QString::fromLatin1(title));
    auto *grid = new QGridLayout(box);
    int line = 0;
    for (const Row &row : rows) {
      QLabel *value = valueLabel(row.name, row.initial, Qt::AlignRight);
      // showText uses these pointers without a test, so each Value before kValueCount needs a row
      // in one of the groups below.
      values_[row.value] = value;
      if (row.label) grid->addWidget(new QLabel(QString::fromLatin1(row.label)), line, 0);
      // A row without a label text puts its value across both columns, as the memory and elapsed
      // time groups do.
      grid->addWidget(value, line, row.label ? 1 : 0, 1, row.label ? 1 : 2);
      ++line;
    }
    grid->setColumnStretch(1, 1);
    return box;
  };
  auto *left = new QVBoxLayout;
  left->addWidget(
      group("Solver Status", {{"Model Class:", kModelClass, "modelClass", ". . ."},
                              {"State:", kState, "state", ". . ."},
                              {"Objective:", kObjective, "objective", ". . ."},
                              {"Infeasibility:", kInfeasibility, "infeasibility", ". . ."},
                              {"Iterations:", kIterations, "iterations", ". . ."}}));
  left->addWidget(
      group("Extended Solver Status", {{"Solver Type:", kSolverType, "solverType", ". . ."},
                                       {"Best Obj:", kBestObjective, "bestObjective", ". . ."},
                                       {"Obj Bound:", kBound, "bound", ". . ."},
                                       {"Steps:", kSteps, "steps", ". . ."},
                                       {"Active:", kActive, "active", ". . ."}}));
  auto *right = new QVBoxLayout;
  right->addWidget(
      group("Variables", {{"Total:", kVariables, "variables", "0"},
                          {"Nonlinear:", kNonlinearVariables, "nonlinearVariables", "0"},
                          {"Integers:", kIntegers, "integers", "0"}}));
  right->addWidget(
      group("Constraints", {{"Total:", kConstraints, "constraints", "0"},
                            {"Nonlinear:", kNonlinearConstraints, "nonlinearConstraints", "0"}}));
  right->addWidget(
      group("Nonzeros", {{"Total:", kNonzeros, "nonzeros", "0"},
                         {"Nonlinear:", kNonlinearNonzeros, "nonlinearNonzeros", "0"}}));
  right->addWidget(group("Generator Memory Used (K)", {{nullptr, kMemory, "memory", "0"}}));
  right->addWidget(
      group("Elapsed Runtime (hh:mm:ss)", {{nullptr, kElapsed, "elapsed", "00:00:00"}}));
  values_[kElapsed]->setAlignment(Qt::AlignCenter);
  right->addStretch(1);

  intervalEdit_ = new QLineEdit(QString::number(interval_));
  intervalEdit_->setObjectName(QStringLiteral("updateInterval"));
  intervalEdit_->setValidator(new QIntValidator(0, kMaxInterval, intervalEdit_));
  // Connected after the first text is set, so building the window does not call readInterval.
  connect(intervalEdit_, &QLineEdit::textChanged, this, &CStatDlg::readInterval);
  auto *intervalLabel = new QLabel(QStringLiteral("&Update Interval:"));
  intervalLabel->setBuddy(intervalEdit_);
  interruptButton_ = new QPushButton(QStringLiteral("&Interrupt Solver"));
  interruptButton_->setObjectName(QStringLiteral("interrupt"));
  // Keeps Enter on the default button, Close, even when this button has the focus; a dialog's push
  // buttons are auto-default otherwise.
  interruptButton_->setAutoDefault(false);
  connect(interruptButton_, &QPushButton::clicked, this, &CStatDlg::askInterrupt);
  auto *close = new QPushButton(QStringLiteral("&Close"));
  close->setObjectName(QStringLiteral("close"));
  close->setDefault(true);
  connect(close, &QPushButton::clicked, this, &QDialog::hide);
  auto *buttons = new QHBoxLayout;
  buttons->addWidget(intervalLabel);
  buttons->addWidget(intervalEdit_);
  buttons->addStretch(1);
  buttons->addWidget(interruptButton_);
  buttons->addWidget(close);

  auto *columns = new QHBoxLayout;
  columns->addLayout(left, 1);
  columns->addLayout(right, 1);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(columns);
  layout->addLayout(buttons);
}

QString CStatDlg::ModelClassText(int32_t index) {
  return textAt(kModelClassTexts, index);
}

QString CStatDlg::SolverTypeText(int32_t index) {
  return textAt(kSolverTypeTexts, index);
}

QString CStatDlg::StateText(int32_t code) {
  return textAt(kStateTexts, code);
}

QString CStatDlg::ElapsedText(int64_t seconds) {
  // A negative time, possible when the clock is set back, shows as 00:00:00. 3725 seconds give
  // 01:02:05.
  const int64_t s = std::max<int64_t>(seconds, 0);
  return QString::asprintf("%02lld:%02lld:%02lld", static_cast<long long>(s / 3600),
                           static_cast<long long>(s % 3600 / 60), static_cast<long long>(s % 60));
}

int64_t CStatDlg::now() const {
  return services_.clock ? services_.clock->now().toSecsSinceEpoch()
                         : QDateTime::currentSecsSinceEpoch();
}

void CStatDlg::showText(Value value, const QString &text) {
  values_[value]->setText(text);
}

void CStatDlg::showDouble(Value value, double number) {
  showText(value, doubleText(number));
}

void CStatDlg::showCount(Value value, int32_t number) {
  // Reset sets steps and active to -1 to have them shown as not known.
  showText(value, number < 0 ? QString::fromLatin1(kNotKnownText) : QString::number(number));
}

// The code must be 1 to kCounterCount; it is not checked here. The table follows the order of
// counters_, which differs from that of Value: code 4 is the integers, counters_[3]. Keep the two
// orders in step.
QLabel *CStatDlg::counterLabel(int code) const {
  static constexpr std::array<Value, kCounterCount> kByCode = {
      kVariables,         kConstraints,          kNonzeros,          kIntegers,
      kNonlinearNonzeros, kNonlinearConstraints, kNonlinearVariables};
  return values_[kByCode[static_cast<size_t>(code - 1)]];
}

void CStatDlg::showElapsed() {
  // lastElapsed_ holds the clock time of the last display, not a duration, so the label is written
  // at most once for the same second.
  if (current_ == lastElapsed_) return;
  lastElapsed_ = current_;
  showText(kElapsed, ElapsedText(current_ - clockStart_));
}

// Starts a new throttle interval. Forced updates come through here too, so they also delay the
// next ordinary one.
void CStatDlg::acceptRefresh(int64_t time) {
  lastRefresh_ = time;
  current_ = time;
  showElapsed();
}

// Puts the solver's values back to their start. The interrupt request and the clock are left
// alone: UpdateCounter with code 0 clears the one, RestartClock restarts the other.
void CStatDlg::Reset(bool zeroCounters) {
  state_ = kResetState;
  steps_ = -1;
  active_ = -1;
  modelClass_ = 0;
  solverType_ = 0;
  iterations_ = 0;
  infeasibility_ = 0.0;
  objective_ = 0.0;
  bestObjective_ = kNotKnown;
  bound_ = kNotKnown;
  QString caption = QStringLiteral("Tarpo 12.0 Solver Status");
  // The name is read only here, so a changed or cleared name reaches the caption with the next
  // Reset.
  if (!name_.isEmpty()) caption += QStringLiteral(" [") + name_ + u']';
  setWindowTitle(caption);
  // Lets the next update through at once: for any clock time from 0 on, time + interval_ is not
  // below interval_.
  lastRefresh_ = -interval_;
  lastElapsed_ = -interval_;
  // When false, the counts of the generated model stay on display while the solver values start
  // afresh.
  if (zeroCounters) counters_.fill(0);
  RefreshAll();
}

void CStatDlg::RefreshAll() {
  for (int code = 1; code <= kCounterCount; ++code) {
    counterLabel(code)->setText(QString::number(counters_[static_cast<size_t>(code - 1)]));
  }
  showInt(kIterations, iterations_);
  showDouble(kInfeasibility, infeasibility_);
  showDouble(kObjective, objective_);
  showDouble(kBestObjective, bestObjective_);
  showDouble(kBound, bound_);
  showCount(kSteps, steps_);
  showCount(kActive, active_);
  showText(kState, StateText(state_));
  showText(kModelClass, ModelClassText(modelClass_));
  showText(kSolverType, SolverTypeText(solverType_));
  if (services_.engineValue) {
    // Widened to 64 bits before the multiplication, which would overflow 32 bits from 2 giga-words
    // on. High 1 and low 512 give 1,073,742,336 words, shown as 4,194,306 K.
    const int64_t words = int64_t{services_.engineValue(kMemoryHighCode)} * kWordsPerGiga +
                          services_.engineValue(kMemoryLowCode);
    memoryShown_ = static_cast<int32_t>(words / kMemoryUnit);
  } else {
    memoryShown_ = 0;
  }
  showInt(kMemory, memoryShown_);
  showElapsed();
  // Discards text that was not accepted as an interval. If the text changes, readInterval runs and
  // reads the same number back.
  intervalEdit_->setText(QString::number(interval_));
}

void CStatDlg::ShowStatus(bool showWindow) {
  RefreshAll();
  // With false the window is only refreshed; one that is open stays open.
  if (showWindow) QDialog::show();
}

void CStatDlg::UpdateCounter(int32_t code, int32_t value) {
  // Runs before the request is cleared below, so an interrupt confirmed during this call with code
  // 0 is dropped.
  QCoreApplication::processEvents();
  // Code 0 carries no count: value 0 enables the interrupt button, any other value shows the final
  // figures and disables it. Both clear the interrupt request.
  if (code == 0) {
    interrupt_ = 0;
    if (value == 0) {
      interruptButton_->setEnabled(true);
    } else {
      RefreshAll();
      interruptButton_->setEnabled(false);
    }
    return;
  }
  const int64_t time = now();
  // A negative code passes the throttle: -3 sets the nonzeros at once, 3 only when the interval is
  // over. A value held back is not stored either, so counters_ keeps the older one.
  if (code > 0 && isHeldBack(time)) return;
  acceptRefresh(time);
  // Widened first, because the magnitude of the smallest 32-bit integer does not fit in 32 bits.
  const int64_t field = std::abs(int64_t{code});
  if (field <= kCounterCount) {
    counters_[static_cast<size_t>(field - 1)] = value;
    counterLabel(static_cast<int>(field))->setText(QString::number(value));
  } else if (field == kCounterCount + 1 && isModelClass(value)) {
    // Code 8, one past the counters, carries the model class.
    modelClass_ = value;
    showText(kModelClass, ModelClassText(value));
  }
}

void CStatDlg::UpdateProgress(int32_t *progressInt, const double *progressDouble) {
  QCoreApplication::processEvents();
  int32_t *in = progressInt;
  const double *dn = progressDouble;
  // Written before the early returns, so the engine learns of a request even when the display is
  // not refreshed.
  in[kProgInterrupt] = interrupt_ ? 1 : 0;
  if (in[kProgSkip] > 0) return;
  const int64_t time = now();
  // A pending interrupt also forces the refresh, so the figures keep up while the solver is
  // stopping.
  const bool forced = in[kProgForceRefresh] != 0 || interrupt_ != 0 || in[kProgRefreshKind] == 3;
  if (isHeldBack(time) && !forced) return;
  acceptRefresh(time);

  const double objective = dn[kProgObjective];
  // An unknown objective is ignored and the last known one stays. The infeasibility below has no
  // such test, so an unknown value there does replace the number.
  if (objective != objective_ && std::fabs(objective) < kNotKnown) {
    objective_ = objective;
    showDouble(kObjective, objective);
  }
  if (dn[kProgInfeasibility] != infeasibility_) {
    infeasibility_ = dn[kProgInfeasibility];
    showDouble(kInfeasibility, infeasibility_);
  }
  const auto follow = [this](int32_t *field, int32_t value, QLabel *label) {
    if (*field == value) return;
    *field = value;
    label->setText(QString::number(value));
  };
  follow(&iterations_, in[kProgIterations], values_[kIterations]);
  // The indexes follow counters_: nonzeros, then the three nonlinear counts. Variables,
  // constraints and integers (0, 1 and 3) are not taken from this record but come through
  // UpdateCounter.
  follow(&counters_[2], in[kProgNonzeros], values_[kNonzeros]);
  follow(&counters_[4], in[kProgNlNonzeros], values_[kNonlinearNonzeros]);
  follow(&counters_[5], in[kProgNlConstraints], values_[kNonlinearConstraints]);
  follow(&counters_[6], in[kProgNlVariables], values_[kNonlinearVariables]);
  const int32_t modelClass = in[kProgModelClass];
  if (modelClass != modelClass_ && isModelClass(modelClass)) {
    modelClass_ = modelClass;
    showText(kModelClass, ModelClassText(modelClass));
  }
  const int32_t solverType = in[kProgSolverKind];
  // For other solver types the whole extended group keeps what it shows, the type included.
  if (hasExtendedStatus(solverType)) {
    if (solverType != solverType_) {
      solverType_ = solverType;
      showText(kSolverType, SolverTypeText(solverType));
    }
    const auto followDouble = [this](double *field, double value, Value shown) {
      // Unknown values are skipped, so the last known bound stays until the next Reset.
      if (std::fabs(value) >= kNotKnown || value == *field) return;
      *field = value;
      showDouble(shown, value);
    };
    followDouble(&bestObjective_, dn[kProgBestObjective], kBestObjective);
    followDouble(&bound_, dn[kProgBound], kBound);
    follow(&steps_, in[kProgSteps], values_[kSteps]);
    follow(&active_, in[kProgActive], values_[kActive]);
  }
  // Outside the block above, so the state follows the solver whatever its type.
  SetStateText(in[kProgStatus]);
}

void CStatDlg::ShowMemory(int64_t used, int64_t total) {
  // The sign selects the throttling: a positive value waits for the interval, zero or a negative
  // one is handled at once. Only the magnitude enters the sum below.
  if (used > 0) {
    const int64_t time = now();
    if (time - lastMemoryRefresh_ < interval_) return;
    lastMemoryRefresh_ = time;
  }
  // What is shown is total less the magnitude of used: 1,000,000 and -488,000 leave 512,000 words,
  // or 2,000 K.
  const int64_t k = (total - (used < 0 ? -used : used)) / kMemoryUnit;
  const auto shown = static_cast<int32_t>(std::clamp<int64_t>(k, INT32_MIN, INT32_MAX));
  if (shown == memoryShown_) return;
  memoryShown_ = shown;
  showInt(kMemory, shown);
}

// The restart may fall in the second whose elapsed time is shown already (from the old start):
// the new one is shown all the same.
void CStatDlg::RestartClock() {
  clockStart_ = current_ = now();
  // Any value other than current_ gets past the same-second test in showElapsed, which then shows
  // 00:00:00.
  lastElapsed_ = current_ - 1;
  showElapsed();
}

// Not throttled itself. A code outside the table is stored as it is and shows as "Unknown".
void CStatDlg::SetStateText(int32_t code) {
  if (code == state_) return;
  state_ = code;
  showText(kState, StateText(code));
}

// The caller must provide room for kCounterCount values; the array parameter is really a pointer,
// so the compiler does not check its size.
void CStatDlg::CopyCounters(int32_t out[kCounterCount]) const {
  std::copy(counters_.begin(), counters_.end(), out);
}

void CStatDlg::ClearName() {
  name_.clear();
  intervalEdit_->setText(QString::number(interval_));
}

void CStatDlg::setInterruptEnabled(bool enabled) {
  interruptButton_->setEnabled(enabled);
}

void CStatDlg::askInterrupt() {
  // Answering No leaves an earlier request standing. The engine sees the request in the next
  // UpdateProgress.
  if (AskYesNo(this, QStringLiteral("Interrupt the Solver?"))) interrupt_ = 1;
  emit solveButtonsUpdate(+1);
  emit solveButtonsUpdate(-1);
}

// Runs on every change of the text. Empty or unreadable text and numbers above kMaxInterval leave
// the interval as it was, so the throttle has a valid value while the user types. An interval of 0
// turns the throttling off, as long as the clock does not go back.
void CStatDlg::readInterval(const QString &text) {
  bool ok = false;
  const uint value = text.trimmed().toUInt(&ok);
  if (ok && value <= static_cast<uint>(kMaxInterval)) interval_ = static_cast<int>(value);
}
