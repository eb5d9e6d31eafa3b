// DODEBUG, the model debugger (model_debugger.h).
#include "engine/solve/model_debugger.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/host_unit.h"
#include "engine/core/line_output.h"
#include "engine/core/message_routine.h"
#include "engine/core/names.h"
#include "engine/core/numtext.h"
#include "engine/core/progress_fields.h"
#include "engine/core/solver_calls.h"
#include "engine/core/solver_model.h"
#include "engine/core/workmem.h"
#include "engine/display/formulation_rows.h"
#include "engine/generator/squeeze.h"
#include "engine/generator/stochastic_records.h"
#include "engine/solve/model_actions.h"
#include "engine/solve/solve_progress.h"
#include "engine/solve/solve_status.h"
#include "zunka.h"

namespace {

constexpr int32_t kNoWorkMemoryMessage = 0;
constexpr int32_t kNoModelMessage = 5;
constexpr int32_t kFixedVariableMessage = 72;
constexpr int32_t kInterruptMessage = 73;
constexpr int32_t kUndefinedMessage = 88;
constexpr int32_t kNotDebuggableMessage = 123;
constexpr int32_t kUnboundedIntegerMessage = 125;
constexpr int32_t kNoHeapMessage = 175;
constexpr int32_t kLibraryErrorMessage = 191;
constexpr int32_t kIncompleteMessage = 233;
constexpr int32_t kFeasibleMessage = 263;
constexpr int32_t kNoTextMessage = 327;

constexpr int32_t kDebugSolverKind = 5;  // the progress callback reports the analysis
constexpr int32_t kGenerateQuietly = 2;  // MREGEN while the debugger generates and solves

// Engine statuses (solve_status.h) the debugger tells apart.
constexpr int32_t kStatusInfeasible = 3;
constexpr int32_t kStatusUnbounded = 4;

// Bound sides of the set: -1 a lower bound, +1 an upper one.
constexpr int32_t kLowerBound = -1;

// The set the library found, in work blocks (one-based entries of zero-based library indices).
struct FoundSet {
  int32_t suf_rows = 0, all_rows = 0, suf_cols = 0, all_cols = 0;
  int32_t rows = 0, cols = 0, sides = 0;  // blocks
  bool empty() const { return all_rows + all_cols == 0; }
};

class Debugger {
 public:
  Debugger(WORKAREA *work, TPOTYPE *tpo)
      : work_(work), tpo_(tpo), scratch_(work, tpo), saved_level_(tpo->DBGLVL) {}
  Debugger(const Debugger &) = delete;
  Debugger &operator=(const Debugger &) = delete;

  void run(bool solve_first, int32_t count, const int32_t *submodels);
  int32_t finish();

 private:
  bool generate(bool solve_first, int32_t count, const int32_t *submodels);
  bool callGenerator(bool solve_first, int32_t count, const int32_t *submodels);
  bool resolve();
  bool isDebuggable();
  bool search();
  bool findSet();
  void report();
  bool reportRows();
  void reportRow(int32_t q, const FormulationData &data, int32_t *status);
  bool reportColumns();
  std::string boundLine(int32_t q, int32_t side, int32_t lower, int32_t upper) const;

  void libraryFailed(const char *routine, int32_t code);
  bool interrupted() const { return tpo_->SOLVPROGI[kProgInterrupt] != 0; }
  bool integer() const { return tpo_->NGENINT > 0; }
  int32_t engineRow(int32_t q) const;
  int32_t engineVariable(int32_t q) const;
  void line(const std::string &text) { outputLine(tpo_, tpo_->OUTUNIT, text); }
  void blank() { outputBlankLine(tpo_, tpo_->OUTUNIT); }

  WORKAREA *work_;
  TPOTYPE *tpo_;
  ScratchBlocks scratch_;
  int32_t saved_level_;
  bool infeasible_ = false;
  bool busy_ = false;  // the host was told the run is busy
  // The solver kind of the re-solve, which the reports of its solution read after the run, once
  // the search has set the callback's kind.
  std::optional<int32_t> solved_kind_;
  int32_t num_vars_ = 0, num_rows_ = 0;
  FoundSet set_;
};

void Debugger::libraryFailed(const char *routine, int32_t code) {
  setMessageText(tpo_->MSGTEXT, routine);
  tpo_->MSGINT[1] = code;
  showMessage(tpo_, kLibraryErrorMessage);
}

int32_t Debugger::engineRow(int32_t q) const {
  const int32_t objective = tpo_->OBJROW != 0 ? 1 : 0;
  return rowAtPosition(work_, tpo_, q + tpo_->GENOFFSET + objective - tpo_->SCLDUMMY + 1);
}

int32_t Debugger::engineVariable(int32_t q) const {
  return variableAtPosition(work_, tpo_, q + tpo_->GENOFFSET + 1);
}

bool Debugger::callGenerator(bool solve_first, int32_t count, const int32_t *submodels) {
  const int32_t none = 0;
  if (!solve_first) {
    const int32_t request = kRequestGenerate;
    return (SOLVER(work_, tpo_, &request, &none, submodels, &none, &none, " ", &none) & 1) != 0;
  }
  const int32_t terse = tpo_->TERSEO, request = kRequestCalcSolve;
  tpo_->TERSEO = std::max(terse, 1);
  const bool done =
      (SOLVER(work_, tpo_, &request, &count, submodels, &none, &none, " ", &none) & 1) != 0;
  tpo_->TERSEO = terse;
  return done;
}

// Generates the model (and solves the submodels first for the CALC statement), once more without
// the substitution of fixed variables when that substitution is what failed.
bool Debugger::generate(bool solve_first, int32_t count, const int32_t *submodels) {
  const int32_t regenerate = tpo_->MREGEN;
  tpo_->MREGEN = kGenerateQuietly;
  bool done = callGenerator(solve_first, count, submodels);
  if (!done && tpo_->SUBOUT > 0 && tpo_->MSGLAST == kFixedVariableMessage) {
    const int32_t substitution = tpo_->SUBOUT;
    tpo_->SUBOUT = 0;
    done = callGenerator(solve_first, count, submodels);
    tpo_->SUBOUT = substitution;
  }
  tpo_->MREGEN = regenerate;
  if (!done) {
    showMessage(tpo_, kUndefinedMessage);
    return false;
  }
  if (tpo_->NGENROWS <= 0 && tpo_->NGENVARS <= 0) {
    showMessage(tpo_, kNotDebuggableMessage);
    return false;
  }
  if (!tpo_->SOLVMODEL) {
    showMessage(tpo_, kUndefinedMessage);
    return false;
  }
  return true;
}

// Re-solves the generated model, so that the library holds the solution record the search
// starts from.
bool Debugger::resolve() {
  STATREFRESH(tpo_);
  const int32_t request = kRequestResolve, none = 0;
  SOLVER(work_, tpo_, &request, &none, &none, &none, &none, " ", &none);
  const int32_t code = STATREFRESH(tpo_);
  if (interrupted()) {
    showMessage(tpo_, kInterruptMessage);
    return false;
  }
  if (code != 0) {
    libraryFailed("ZKgetInfoI", code);
    return false;
  }
  return true;
}

// Only an infeasible model, or an unbounded one without integer variables, has a set to show.
bool Debugger::isDebuggable() {
  const int32_t status = tpo_->SOLVSTAT;
  if (status == kStatusUnbounded && integer()) {
    showMessage(tpo_, kUnboundedIntegerMessage);
    return false;
  }
  infeasible_ = status == kStatusInfeasible || status == kStatusLocallyInfeasible;
  if (infeasible_ || status == kStatusUnbounded) return true;
  showMessage(tpo_, kNotDebuggableMessage);
  return false;
}

// The library writes the set into arrays of its own first: while it searches, the progress
// callback lets the host handle its events, which may take work memory and move the blocks.
bool Debugger::findSet() {
  const int32_t level = tpo_->DBGLVL;
  std::vector<int32_t> rows(static_cast<size_t>(num_rows_) + 1),
      cols(static_cast<size_t>(num_vars_) + 1), sides(static_cast<size_t>(num_vars_) + 1);
  const int32_t code =
      infeasible_
          ? ZKfindIISZ(&tpo_->SOLVMODEL, &set_.suf_rows, &set_.all_rows, rows.data(),
                       &set_.suf_cols, &set_.all_cols, cols.data(), sides.data(), &level)
          : ZKfindIUSZ(&tpo_->SOLVMODEL, &set_.suf_cols, &set_.all_cols, cols.data(), &level);
  if (code == ZKERR_USER_INTERRUPT) {
    showMessage(tpo_, kInterruptMessage);
    return false;
  }
  if (code != 0) {
    libraryFailed(infeasible_ ? "ZKfindIIS" : "ZKfindIUS", code);
    return false;
  }
  for (int32_t k = 1; k <= set_.all_rows; ++k)
    putBlkInt(work_, tpo_, set_.rows, k, rows[static_cast<size_t>(k - 1)]);
  for (int32_t k = 1; k <= set_.all_cols; ++k) {
    putBlkInt(work_, tpo_, set_.cols, k, cols[static_cast<size_t>(k - 1)]);
    putBlkInt(work_, tpo_, set_.sides, k, sides[static_cast<size_t>(k - 1)]);
  }
  return true;
}

// Reserves the result blocks, installs the progress callback and runs the library's search.
bool Debugger::search() {
  int32_t none = 0;
  const int32_t code = ZKgetDimensionsZ(&tpo_->SOLVMODEL, &num_vars_, &num_rows_, &none, &none,
                                        &none, &none, &none, &none, &none, &none);
  if (code != 0) {
    libraryFailed("ZKgetDimensions", code);
    return false;
  }
  set_.rows = scratch_.take(kTypeInt, num_rows_);
  set_.cols = scratch_.take(kTypeInt, num_vars_);
  set_.sides = scratch_.take(kTypeInt, num_vars_);
  if (set_.rows == 0 || set_.cols == 0 || set_.sides == 0) {
    showMessage(tpo_, kNoWorkMemoryMessage);
    return false;
  }
  void *routine = reinterpret_cast<void *>(&SOLVCBK);
  void *data = tpo_;
  ZKsetCallbackZ(&tpo_->SOLVMODEL, &routine, &data);
  tpo_->SOLVPROGI[kProgInterrupt] = 0;
  const int32_t running = 1;
  UPDATESOLVEBUTTONS(&running);
  busy_ = true;
  SQZVAR(work_, tpo_);
  const std::string bar = " Debugging ...";
  const auto bar_length = static_cast<int32_t>(bar.size());
  TSBPOST(tpo_, &running, bar.c_str(), &bar_length);
  solved_kind_ = tpo_->SOLVKIND;
  tpo_->SOLVKIND = kDebugSolverKind;
  if (!findSet()) return false;
  if (set_.empty()) return true;
  blank();
  line(infeasible_ ? " Constraints and bounds that cause an infeasibility:"
                   : " Variables that cause unboundedness:");
  return true;
}

void Debugger::reportRow(int32_t q, const FormulationData &data, int32_t *status) {
  if (tpo_->TERSEO != 0) {
    const int32_t i = engineRow(q);
    char name[kMsgTextLen];
    int32_t length = sizeof name;
    ROWNAME(work_, tpo_, &i, name, &length);
    line("   " + std::string(name, static_cast<size_t>(std::max(length, 0))));
    return;
  }
  const int32_t r = q + 2;  // the formulation report's row of library constraint q
  SHOWROW(work_, tpo_, &data, &r, status);
}

bool Debugger::reportRows() {
  if (set_.all_rows == 0) return true;
  FormulationData data;
  int32_t status = tpo_->TERSEO != 0 ? kFormDone : LOADFORMDATA(work_, tpo_, &data);
  if (set_.suf_rows > 0) {
    blank();
    line(" Sufficient Rows:");
    line(" (Dropping any sufficient row will make the model feasible.)");
  }
  for (int32_t k = 1; k <= set_.all_rows && status == kFormDone; ++k) {
    if (k == set_.suf_rows + 1) {
      blank();
      line(" Necessary Rows:");
      if (integer()) {
        line(" (If none of the necessary and sufficient rows, or integrality");
        line("  requirements are dropped, then the model remains infeasible.)");
      } else {
        line(" (If none of the necessary and sufficient rows are dropped,");
        line("  then the model remains infeasible.)");
      }
    }
    reportRow(getBlkInt(work_, tpo_, set_.rows, k), data, &status);
  }
  RLSFORMDATA(tpo_, &data);
  const int32_t messages[] = {0, kNoWorkMemoryMessage, kLibraryErrorMessage, kNoHeapMessage,
                              kNoTextMessage};
  if (status == kFormDone) return true;
  if (status >= kFormNoWorkMemory && status <= kFormNoText) showMessage(tpo_, messages[status]);
  return false;
}

// "   X >= -5" or "   X <=  10": the variable, the relation of the bound's side, the sign (a
// blank for a bound that is not negative) and the magnitude to 16 significant digits.
std::string Debugger::boundLine(int32_t q, int32_t side, int32_t lower, int32_t upper) const {
  const int32_t j = engineVariable(q);
  char name[kMsgTextLen];
  int32_t length = sizeof name;
  VARNAME(work_, tpo_, &j, name, &length);
  const double bound = getBlkDbl(work_, tpo_, side == kLowerBound ? lower : upper, q + 1);
  const double magnitude = std::fabs(bound);
  char field[24];
  int32_t digits = 0;
  FMTREAL(&magnitude, field, &digits);
  return "   " + std::string(name, static_cast<size_t>(std::max(length, 0))) +
         (side == kLowerBound ? " >= " : " <= ") + (bound < 0 ? "-" : " ") +
         std::string(field + sizeof field - digits, static_cast<size_t>(digits));
}

bool Debugger::reportColumns() {
  if (set_.all_cols == 0) return true;
  blank();
  int32_t lower = 0, upper = 0;
  if (infeasible_) {
    lower = scratch_.take(kTypeDouble, num_vars_);
    upper = scratch_.take(kTypeDouble, num_vars_);
    if (lower == 0 || upper == 0) {
      showMessage(tpo_, kNoWorkMemoryMessage);
      return false;
    }
    const int32_t code =
        ZKgetLPBoundsZ(&tpo_->SOLVMODEL, reinterpret_cast<double *>(blkBytes(work_, tpo_, lower)),
                       reinterpret_cast<double *>(blkBytes(work_, tpo_, upper)));
    if (code != 0) {
      libraryFailed("ZKgetLPBounds", code);
      return false;
    }
  }
  if (set_.suf_cols > 0) {
    if (infeasible_) {
      line(" Sufficient Variable Bounds:");
      line(" (Dropping any sufficient bound will make the model feasible.)");
    } else {
      line(" Sufficient Variables:");
      line("  (Dropping any sufficient variable will make the model bounded.)");
    }
  }
  for (int32_t k = 1; k <= set_.all_cols; ++k) {
    if (k == set_.suf_cols + 1) {
      blank();
      const char *what = infeasible_ ? "bounds" : "variables";
      line(infeasible_ ? " Necessary Variable Bounds:" : " Necessary Variables:");
      line(std::string(" (If none of the necessary and sufficient ") + what + " are dropped,");
      line(infeasible_ ? "  then the model remains infeasible.)"
                       : "  then the model remains unbounded.)");
    }
    const int32_t q = getBlkInt(work_, tpo_, set_.cols, k);
    if (infeasible_) {
      line(boundLine(q, getBlkInt(work_, tpo_, set_.sides, k), lower, upper));
    } else {
      const int32_t j = engineVariable(q);
      char name[kMsgTextLen];
      int32_t length = sizeof name;
      VARNAME(work_, tpo_, &j, name, &length);
      line("   " + std::string(name, static_cast<size_t>(std::max(length, 0))));
    }
  }
  return true;
}

void Debugger::report() {
  VALREFRESH(tpo_);
  const int32_t empty = 0;
  SETPANE0LOCK2(tpo_, "", &empty);
  if (interrupted()) showMessage(tpo_, kIncompleteMessage);
  if (!reportRows() || !reportColumns()) return;
  if (set_.empty()) {
    showMessage(tpo_, kFeasibleMessage);
  } else {
    blank();
  }
}

void Debugger::run(bool solve_first, int32_t count, const int32_t *submodels) {
  if (tpo_->NLINES < 1) {
    showMessage(tpo_, kNoModelMessage);
    return;
  }
  if (!generate(solve_first, count, submodels) || !resolve() || !isDebuggable() || !search())
    return;
  report();
}

// The way out of every run: the blocks go, the progress display closes, the host hears that the
// run is over (only after it heard that it was busy, so that its busy count stays balanced), the
// callback is removed, and the analysis level and the solver kind of the re-solve come back.
int32_t Debugger::finish() {
  const int32_t zero = 0, done = 1, idle = -1;
  STATUPD(&tpo_->HOSTCTX, &zero, &done);
  if (busy_) UPDATESOLVEBUTTONS(&idle);
  int32_t result = 0;
  if (tpo_->SOLVMODEL) {
    void *none = nullptr;
    result = ZKsetCallbackZ(&tpo_->SOLVMODEL, &none, &none);
  }
  tpo_->DBGLVL = saved_level_;
  if (solved_kind_) tpo_->SOLVKIND = *solved_kind_;
  return result;
}

}  // namespace

int32_t DODEBUG(WORKAREA *work, TPOTYPE *tpo, const int32_t *flags, const int32_t *count,
                const int32_t *submodels) {
  Debugger debugger(work, tpo);
  debugger.run((*flags & 1) != 0, *count, submodels);
  return debugger.finish();
}
