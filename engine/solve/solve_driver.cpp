// SOLVEIT (see solve_driver.h).
#include "engine/solve/solve_driver.h"

#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/data_input.h"
#include "engine/core/host_unit.h"
#include "engine/core/line_output.h"
#include "engine/core/message_routine.h"
#include "engine/core/model_release.h"
#include "engine/core/model_tables.h"
#include "engine/core/progress_fields.h"
#include "engine/core/solver_calls.h"
#include "engine/core/solver_model.h"
#include "engine/core/workmem.h"
#include "engine/generator/model_stats.h"
#include "engine/generator/scalar_model.h"
#include "engine/generator/stochastic_records.h"
#include "engine/generator/stop_requests.h"
#include "engine/language/ilist.h"
#include "engine/language/text_snapshot.h"
#include "engine/solve/concurrent_solve.h"
#include "engine/solve/model_actions.h"
#include "engine/solve/scenario_solutions.h"
#include "engine/solve/solution_store.h"
#include "engine/solve/solve_progress.h"
#include "engine/solve/solve_status.h"
#include "engine/solve/solver_choice.h"
#include "engine/solve/solver_params.h"
#include "engine/solve/start_point.h"
#include "engine/solve/stochastic_solve.h"
#include "engine/solve/trace_models.h"
#include "zunka.h"

namespace {

constexpr int32_t kTrue = -1;
constexpr int32_t kFalse = 0;
constexpr int32_t kOutOfMemoryMessage = 0;
constexpr int32_t kArithmeticMessage = 69;
constexpr int32_t kInterruptMessage = 73;
constexpr int32_t kInternalErrorMessage = 172;
constexpr int32_t kSolverFailedMessage = 191;
constexpr int32_t kNotConvexMessage = 198;
constexpr int32_t kUnsupportedFunctionMessage = 274;
constexpr int32_t kNotConvexCode = 2018;
constexpr int32_t kUnsupportedFunctionCode = 2038;
constexpr int32_t kStartValueList = 2;
constexpr int32_t kStatusInfeasibleOrUnbounded = 6;
constexpr int32_t kStatusNumericalError = 11;
constexpr int32_t kStatusUnloaded = 13;
constexpr int32_t kStatusLocalOptimum = 8;
constexpr int32_t kResolveRequest = -1;
constexpr int32_t kRangeAnalysis = 2;  // DUALCO: prices and ranges

// The library calls its solution callbacks with its own model type; the host's routine takes
// the model as an untyped handle, so it is called from a routine of the library's type.
int newIncumbent(SolverModel *model, void *state, double objective, const double *primal) {
  return INCUMBCBK(model, state, objective, primal);
}

class Solve {
 public:
  Solve(WORKAREA *work, TPOTYPE *tpo) : work_(work), tpo_(tpo) {}
  void run();
  void finish();

 private:
  // The message-191 path: the routine's name and code to the state and the message; status 12.
  void libraryFailed(const char *routine, int32_t code) {
    setFailedRoutine(tpo_, routine);
    setMessageText(tpo_->MSGTEXT, routine);
    tpo_->MSGINT[1] = code;
    showMessage(tpo_, kSolverFailedMessage);
    tpo_->SOLVSTAT = kStatusUnknown;
  }
  // A failure that leaves the generated model unusable: the next request generates it again.
  void modelLost(int32_t message) {
    showMessage(tpo_, message);
    tpo_->SOLVSTAT = kStatusUnknown;
    RLSMOD(tpo_);
  }
  void setPane(const char *text) {
    const auto length = static_cast<int32_t>(std::strlen(text));
    SETPANE0LOCK2(tpo_, text, &length);
  }
  int32_t setCallback(void *routine, void *data) {
    return ZKsetCallbackZ(&tpo_->SOLVMODEL, &routine, &data);
  }
  void removeCallback() { setCallback(nullptr, nullptr); }
  bool integer() const { return tpo_->NGENINT > 0; }
  // The loaded model's columns and constraints; the library's code.
  int32_t readSize(int32_t *n, int32_t *m) {
    return ZKgetDimensionsZ(&tpo_->SOLVMODEL, n, m, nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr, nullptr);
  }
  int32_t rowType(int32_t r) const { return blockIntAt(work_, tpo_, tpo_->ROWIBLK[kRowSense], r); }
  void takeSolveSnapshot() {
    SAVTXT(work_, tpo_, &tpo_->TXTSNAPBLK[kSnapSolve], &tpo_->TXTSNAPLEN[kSnapSolve]);
  }

  bool emptyModel();
  bool prepare();
  bool installCallbacks();
  int32_t solve();
  bool afterSolve(int32_t code);
  bool resolveInfeasibleOrUnbounded();
  bool readObjective();
  bool keepScenarios();
  bool readSolution();
  void readRanges(bool have_duals);
  void scatterColumns(const std::vector<double> &primal, const std::vector<double> &reduced);
  void scatterRows(const std::vector<double> &slacks, const std::vector<double> &duals);
  void finalReports();
  void linearizationReport();

  WORKAREA *work_;
  TPOTYPE *tpo_;
  int32_t objective_type_ = 0;  // the objective row's type code (kRowMaximize, kRowMinimize)
  bool suspended_ = false;
  int32_t saved_limit_ = 0;
  int32_t saved_latch_ = 0;
  bool concurrent_refused_ = false;  // a concurrent solve that could not start (message 276)
  std::string first_returning_;      // the winning method of a concurrent solve, when named
};

void Solve::run() {
  CLRSOLSTAT(tpo_);
  tpo_->SOLVESTOP = 0;
  forgetSolution(tpo_);
  if (emptyModel()) return;
  tpo_->SOLVSTAT = kStatusUnknown;
  tpo_->PRIMALAVAIL = kFalse;
  tpo_->DUALAVAIL = kFalse;
  if (!prepare() || !installCallbacks()) return;
  tpo_->SOLVKIND = chooseSolverKind(tpo_);
  tpo_->SOLVPROGI[kProgSolverKind] = tpo_->SOLVKIND;
  const int32_t code = solve();
  if (concurrent_refused_ || !afterSolve(code)) return;
  if (!integer() && tpo_->SOLVSTAT == kStatusInfeasibleOrUnbounded &&
      !resolveInfeasibleOrUnbounded()) {
    return;
  }
  if (tpo_->STOCIND != -1) {
    // A stochastic program's current values are those of its first scenario.
    if (keepScenarios()) finalReports();
    return;
  }
  if (!readObjective()) return;
  if (!first_returning_.empty()) {
    outputLine(tpo_, tpo_->OUTUNIT, " First returning solver: " + first_returning_);
    PRINTB();
  }
  if (!readSolution()) return;
  finalReports();
}

// A model without rows and variables is feasible as it stands; the solver is not asked.
bool Solve::emptyModel() {
  if (tpo_->NGENROWS > 0 || tpo_->NGENVARS > 0) return false;
  tpo_->PRIMALAVAIL = kTrue;
  tpo_->DUALAVAIL = kTrue;
  tpo_->NSOLVARS = tpo_->NVARS;
  tpo_->NSOLROWS = tpo_->NROWS;
  takeSolveSnapshot();
  const int32_t on = 1;
  CLRSTS(&on);
  VALREFRESH(tpo_);
  // The refresh finds an empty model feasible; a stochastic program without a generated
  // deterministic part is not settled by that.
  if (tpo_->STOCIND > 0) {
    tpo_->SOLVSTAT = kStatusUnknown;
    tpo_->SOLVPROGI[kProgStatus] = kStatusUnknown;
  }
  return true;
}

// Steps before the solve: the size, the interrupt state, the objective sense, the start values
// typed at run time, the parameters, the start point and the priorities.
bool Solve::prepare() {
  int32_t n = 0, m = 0;
  const int32_t code = readSize(&n, &m);
  if (code != 0) {
    libraryFailed("ZKgetDimensions", code);
    return false;
  }
  if (tpo_->NLINES < 1) return false;
  const int32_t off = 0, running = 1;
  CLRSTAT(&off);
  UPDATESOLVEBUTTONS(&running);
  const int32_t stop = stopMessage(CHKINT(tpo_));
  if (stop != 0) {
    showMessage(tpo_, stop);
    return false;
  }
  takeSolveSnapshot();
  setPane(tpo_->STOCIND != -1 ? "Generating deterministic equivalent ..." : "Solving ...");
  objective_type_ = tpo_->OBJROW > 0 ? rowType(tpo_->OBJROW) : 0;
  if (tpo_->NRTSTART > 0) {
    int32_t status = 0;
    ASKVALUES(work_, tpo_, &kStartValueList, &status);
    RLSBLK(tpo_, &tpo_->RTSTARTBLK);
    tpo_->NRTSTART = 0;
    if (status != 0) {
      showMessage(tpo_, kInterruptMessage);
      return false;
    }
  }
  SETAPIPARS(tpo_);
  READAPIPAR(work_, tpo_);
  for (void (*pass)(WORKAREA *, TPOTYPE *, int32_t *) : {PASSSTART, PASSPRIO}) {
    int32_t status = kStartDone;
    pass(work_, tpo_, &status);
    if (status == kStartNoMemory) {
      modelLost(kOutOfMemoryMessage);
      return false;
    }
    if (status == kStartLibraryError) {
      const std::string routine(tpo_->MSGTEXT, strnlen(tpo_->MSGTEXT, sizeof tpo_->MSGTEXT));
      libraryFailed(routine.c_str(), tpo_->MSGINT[1]);
      return false;
    }
  }
  if (tpo_->TRACELVL >= 1) writeTraceModels(tpo_);
  return true;
}

// The host's incumbent callback hears of every new integer or global solution: the callable
// build keeps its values in the engine for the caller, the graphical build does nothing.
bool Solve::installCallbacks() {
  int32_t code = setCallback(reinterpret_cast<void *>(&SOLVCBK), tpo_);
  const char *routine = "ZKsetCallback";
  void *incumbent = reinterpret_cast<void *>(&newIncumbent);
  if (code == 0) {
    code = ZKsetMIPCallbackZ(&tpo_->SOLVMODEL, &incumbent, reinterpret_cast<void *const *>(&tpo_));
    routine = "ZKsetMIPCallback";
  }
  if (code == 0) {
    code = ZKsetGOPCallbackZ(&tpo_->SOLVMODEL, &incumbent, reinterpret_cast<void *const *>(&tpo_));
    routine = "ZKsetGOPCallback";
  }
  if (code != 0) libraryFailed(routine, code);
  return code == 0;
}

// Runs the solver of the kind; the library's code. The status is read afterwards from the
// model's information items.
int32_t Solve::solve() {
  int32_t status = 0;
  if (tpo_->STOCIND != -1) return solveStochasticProgram(tpo_);
  if (tpo_->SOLVKIND == kSolverGlobal) return ZKsolveGOPZ(&tpo_->SOLVMODEL, &status);
  if (integer()) {
    // Inside a K-best run the solution just saved is cut off and the next best one solved for.
    return tpo_->KBESTCNT > 0 ? ZKgetNextBestMIPSolZ(&tpo_->SOLVMODEL, &status)
                              : ZKsolveMIPZ(&tpo_->SOLVMODEL, &status);
  }
  if (wantsConcurrentSolve(tpo_)) {
    ConcurrentOutcome outcome = solveConcurrently(tpo_);
    concurrent_refused_ = outcome.refused;
    first_returning_ = std::move(outcome.first_returning);
    return outcome.code;
  }
  const int32_t method = tpo_->NGENNLVARS > 0 ? 0 : tpo_->SOLVEL;
  return ZKoptimizeZ(&tpo_->SOLVMODEL, &method, &status);
}

const char *solveRoutine(const TPOTYPE *tpo) {
  if (tpo->STOCIND != -1) return "ZKsolveSP";
  if (tpo->SOLVKIND == kSolverGlobal) return "ZKsolveGOP";
  if (tpo->NGENINT > 0) return tpo->KBESTCNT > 0 ? "ZKgetNextBestMIPSol" : "ZKsolveMIP";
  return "ZKoptimize";
}

// The status refresh and the library's code: a stop or a limit is reported and the solution
// kept; a non-convex model or an unsupported function loses the generated model; any other
// code takes the message-191 path. False when the solve ends here.
bool Solve::afterSolve(int32_t code) {
  VALREFRESH(tpo_);
  // A solver stopped by the user or a limit sets the stop reason; otherwise the engine asks.
  if (code != 0) LATCHSTOP(tpo_, &code);
  if (integer() || tpo_->STOPLATCH == kStopNone) CHKINT(tpo_);
  if (code == kNotConvexCode || code == kUnsupportedFunctionCode) {
    modelLost(code == kNotConvexCode ? kNotConvexMessage : kUnsupportedFunctionMessage);
    return false;
  }
  if (integer()) removeCallback();
  if (const int32_t message = stopMessage(tpo_->STOPLATCH); message != 0) {
    showMessage(tpo_, message);
    code = 0;
    if (!integer()) {
      // The rest of this solve (a re-solve, the read-back) must not stop on the same reason.
      suspended_ = true;
      saved_limit_ = tpo_->TIMLIM;
      saved_latch_ = tpo_->STOPLATCH;
      tpo_->TIMLIM = 0;
      clearStopLatch(tpo_);
      const int32_t running = 1;
      UPDATESOLVEBUTTONS(&running);
    }
  }
  if (code != 0) {
    libraryFailed(solveRoutine(tpo_), code);
    return false;
  }
  return true;
}

// "Infeasible or unbounded" is settled by a second solve without presolve by the primal
// simplex (the dispatcher's re-solve request).
bool Solve::resolveInfeasibleOrUnbounded() {
  const int32_t saved = tpo_->MREGEN;
  tpo_->MREGEN = 0;
  const int32_t none = 0;
  SOLVER(work_, tpo_, &kResolveRequest, &none, &none, &none, &none, " ", &none);
  tpo_->MREGEN = saved;
  int32_t raw = 0;
  const int32_t item = ZK_IINFO_MODEL_STATUS;
  const int32_t code = ZKgetInfoZ(&tpo_->SOLVMODEL, &item, &raw);
  if (code != 0) {
    libraryFailed("ZKgetInfoI", code);
    return false;
  }
  if (raw == kStatusUnloaded) {
    showMessage(tpo_, kInternalErrorMessage);
    return false;
  }
  STATREFRESH(tpo_);
  return true;
}

bool Solve::readObjective() {
  if (integer()) {
    int32_t status = 0;
    const int32_t code = ZKgetCurrentMIPSolutionInfoZ(
        &tpo_->SOLVMODEL, &status, &tpo_->SOLOBJ[kSolObjective], &tpo_->SOLOBJ[kSolBound], nullptr,
        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
        nullptr);
    if (code != 0) libraryFailed("ZKgetCurrentMipSolutionInfo", code);
    return code == 0;
  }
  const int32_t objective_item = ZK_DINFO_POBJ;
  ZKgetInfoZ(&tpo_->SOLVMODEL, &objective_item, &tpo_->SOLOBJ[kSolObjective]);
  int32_t raw = 0;
  const int32_t status_item = ZK_IINFO_MODEL_STATUS;
  if (ZKgetInfoZ(&tpo_->SOLVMODEL, &status_item, &raw) != 0 || raw != kStatusNumericalError) {
    return true;
  }
  int32_t row = 0;
  if (ZKgetErrorRowIndexZ(&tpo_->SOLVMODEL, &row) == 0 && row >= -1) {
    tpo_->MSGINT[1] = row + 1;
    showMessage(tpo_, kArithmeticMessage);
  } else {
    showMessage(tpo_, kInternalErrorMessage);
  }
  return false;
}

// The expected-value figures, then every scenario's solution kept and the first one current.
bool Solve::keepScenarios() {
  readExpectedValues(tpo_);
  tpo_->SOLOBJ[kSolObjective] = tpo_->SPRESULT[kSpEv];
  int32_t result = kScenarioDone;
  STORESCENES(work_, tpo_, &result);
  if (result == kScenarioDone) {
    const int32_t first = 1;
    int32_t outcome = 0;
    double probability = 0.0, objective = 0.0;
    LOADSCENE(work_, tpo_, &first, &outcome, &probability, &objective, &result);
  }
  if (result == kScenarioNoMemory) {
    modelLost(kOutOfMemoryMessage);
    return false;
  }
  if (result != kScenarioDone) {
    const std::string routine(tpo_->SCLFAILTXT, strnlen(tpo_->SCLFAILTXT, sizeof tpo_->SCLFAILTXT));
    libraryFailed(routine.c_str(), tpo_->SCLSOLVERR);
    return false;
  }
  tpo_->NSOLVARS = tpo_->NVARS;
  tpo_->NSOLROWS = tpo_->NROWS;
  return true;
}

bool Solve::readSolution() {
  VALREFRESH(tpo_);
  int32_t n = 0, m = 0;
  if (const int32_t code = readSize(&n, &m); code != 0) {
    libraryFailed("ZKgetDimensions", code);
    return false;
  }
  std::vector<double> primal, reduced, slacks, duals;
  try {
    primal.assign(static_cast<size_t>(n) + 1, 0.0);
    reduced.assign(static_cast<size_t>(n) + 1, 0.0);
    slacks.assign(static_cast<size_t>(m) + 1, 0.0);
    duals.assign(static_cast<size_t>(m) + 1, 0.0);
  } catch (const std::bad_alloc &) {
    modelLost(kOutOfMemoryMessage);
    return false;
  }
  setCallback(reinterpret_cast<void *>(&PUMPCBK), tpo_);
  bool have_primal = false;
  if (integer()) {
    double objective = 0.0;
    have_primal = ZKgetMIPSolutionZ(&tpo_->SOLVMODEL, &objective, primal.data()) == 0;
  } else {
    have_primal = ZKgetPrimalSolutionZ(&tpo_->SOLVMODEL, primal.data()) == 0;
  }
  bool have_duals = false;
  if (tpo_->DUALCO > 0) {
    if (integer()) {
      if (have_primal) {
        removeCallback();
        setPane("Running dual solver ...");
        have_duals = ZKgetMIPReducedCostsZ(&tpo_->SOLVMODEL, reduced.data()) == 0;
      }
    } else {
      have_duals = ZKgetReducedCostsZ(&tpo_->SOLVMODEL, reduced.data()) == 0;
    }
  }
  if (!have_primal) primal.assign(primal.size(), 0.0);
  if (!have_duals) reduced.assign(reduced.size(), 0.0);
  scatterColumns(primal, reduced);
  const bool have_slacks = (integer() ? ZKgetMIPSlacksZ(&tpo_->SOLVMODEL, slacks.data())
                                      : ZKgetSlacksZ(&tpo_->SOLVMODEL, slacks.data())) == 0;
  if (!have_slacks) slacks.assign(slacks.size(), 0.0);
  // The library's slack is the right-hand side minus the activity; the reports show a >= row's
  // surplus as a positive amount, which the sign flag tells GETRSOL to do.
  tpo_->SLACKSIGN = have_slacks ? 1 : 0;
  if (have_duals) {
    have_duals = (integer() ? ZKgetMIPDualsZ(&tpo_->SOLVMODEL, duals.data())
                            : ZKgetDualSolutionZ(&tpo_->SOLVMODEL, duals.data())) == 0;
  }
  if (!have_duals) duals.assign(duals.size(), 0.0);
  have_primal = have_primal && have_slacks;
  scatterRows(slacks, duals);
  tpo_->PRIMALAVAIL = have_primal ? kTrue : kFalse;
  tpo_->DUALAVAIL = have_duals ? kTrue : kFalse;
  tpo_->SOLINDIC = have_duals ? 1 : 0;
  if (have_primal) {
    tpo_->NSOLVARS = tpo_->NVARS;
    tpo_->NSOLROWS = tpo_->NROWS;
  }
  readRanges(have_duals);
  return true;
}

// The sensitivity ranges of a continuous model's usable solution, when range analysis is on.
// The ranges are an addition to a solution, not part of it: when they cannot be had, the
// solution and its status stay and the reports find no ranges. A solve without a basis (the
// nonlinear and barrier routes) has none, which is no failure; any other reason is shown.
void Solve::readRanges(bool have_duals) {
  const int32_t s = tpo_->SOLVSTAT;
  if (integer() || tpo_->DUALCO != kRangeAnalysis ||
      (s != kStatusOptimal && s != kStatusFeasible && s != kStatusLocalOptimum)) {
    return;
  }
  int32_t status = 0;
  GETRNGS(work_, tpo_, &status);
  if (status == kRangesNoMemory) {
    showMessage(tpo_, kOutOfMemoryMessage);
  } else if (status == kRangesSolverFailed && tpo_->SCLSOLVERR != ZKERR_INFO_NOT_AVAILABLE) {
    setMessageText(tpo_->MSGTEXT, std::string(tpo_->SCLFAILTXT,
                                              strnlen(tpo_->SCLFAILTXT, sizeof tpo_->SCLFAILTXT)));
    tpo_->MSGINT[1] = tpo_->SCLSOLVERR;
    showMessage(tpo_, kSolverFailedMessage);
  } else if (status == 0 && have_duals) {
    tpo_->SOLINDIC = 2;
  }
}

// Each solver column's values go to its engine variable; variables the structural analyzer
// fixed keep the values it found.
void Solve::scatterColumns(const std::vector<double> &primal, const std::vector<double> &reduced) {
  if (tpo_->VARPRIMAL == 0 || tpo_->VARREDCOST == 0) return;
  const auto columns = static_cast<int32_t>(primal.size()) - 1;
  for (int32_t j = 1; j <= tpo_->NVARS; ++j) {
    const int32_t c = solverColumnOf(work_, tpo_, j);
    if (c < 1 || c > columns) continue;
    putBlkDbl(work_, tpo_, tpo_->VARPRIMAL, j, primal[c - 1]);
    const double d = reduced[c - 1];
    putBlkDbl(work_, tpo_, tpo_->VARREDCOST, j, objective_type_ == kRowMaximize ? -d : d);
  }
}

// Each constraint's slack and dual price go to its engine row; the objective row holds the
// objective value and the price of one unit of objective; rows the structural analyzer solved
// have no price. A solve that gave no objective (an integer model ended infeasible or
// unbounded with no point) leaves the objective row at 0 like the rows it gave no slack for:
// the marker of the unread value is no objective and printed as minus the engine's infinity.
void Solve::scatterRows(const std::vector<double> &slacks, const std::vector<double> &duals) {
  if (tpo_->ROWSLACK == 0 || tpo_->ROWDUAL == 0) return;
  const bool flip = objective_type_ == kRowMinimize;
  const auto constraints = static_cast<int32_t>(slacks.size()) - 1;
  const double objective = tpo_->SOLOBJ[kSolObjective];
  for (int32_t r = 1; r <= tpo_->NROWS; ++r) {
    if (r == tpo_->OBJROW) {
      putBlkDbl(work_, tpo_, tpo_->ROWSLACK, r, objective == -tpo_->BIGNUM ? 0.0 : objective);
      putBlkDbl(work_, tpo_, tpo_->ROWDUAL, r, objective_type_ == kRowMinimize ? -1.0 : 1.0);
      continue;
    }
    const int32_t i = blockIntAt(work_, tpo_, tpo_->GENROWNOBLK, r);
    if (i < 1 || i > constraints) {
      putBlkDbl(work_, tpo_, tpo_->ROWDUAL, r, 0.0);
      continue;
    }
    putBlkDbl(work_, tpo_, tpo_->ROWSLACK, r, slacks[i - 1]);
    putBlkDbl(work_, tpo_, tpo_->ROWDUAL, r, flip ? -duals[i - 1] : duals[i - 1]);
  }
}

// What the load's linearization added to the generated model, when it added anything.
void Solve::linearizationReport() {
  int32_t added[3] = {0, 0, 0};
  if (ZKgetLinearizationCountsZ(&tpo_->SOLVMODEL, &added[0], &added[1], &added[2]) != 0) return;
  if (added[0] <= 0 && added[1] <= 0 && added[2] <= 0) return;
  outputLine(tpo_, tpo_->OUTUNIT, " Linearization components added:");
  const char *labels[3] = {"     Constraints:", "     Variables:  ", "     Integers:   "};
  for (int k = 0; k < 3; ++k) {
    if (added[k] <= 0) continue;
    std::string count = std::to_string(added[k]);
    outputLine(tpo_, tpo_->OUTUNIT,
               labels[k] + std::string(count.size() < 8 ? 8 - count.size() : 0, ' ') + count);
  }
  outputBlankLine(tpo_, tpo_->OUTUNIT);
}

void Solve::finalReports() {
  tpo_->SOLVPROGI[kProgSkip] = 1;
  const int32_t model_class = tpo_->MODSTAT[kStatClass];
  if (tpo_->TERSEO < 2) {
    const char *remark = model_class >= 4 && model_class <= 6     ? " Model is quadratic."
                         : model_class >= 10 && model_class <= 12 ? " Model is a second-order cone."
                                                                  : nullptr;
    if (remark != nullptr) {
      outputLine(tpo_, tpo_->OUTUNIT, remark);
      outputBlankLine(tpo_, tpo_->OUTUNIT);
    }
    int32_t blocks = 0;
    if (ZKgetBlockCountZ(&tpo_->SOLVMODEL, &blocks) == 0 && blocks > 2) {
      outputLine(tpo_, tpo_->OUTUNIT,
                 " Number of decomposition blocks:           " + std::to_string(blocks - 1));
    }
  }
  if (tpo_->TERSEO == 0 && tpo_->LNRISE != 1) linearizationReport();
  VALREFRESH(tpo_);
  NWATSUPC(&tpo_->HOSTCTX, tpo_->SOLVPROGI, tpo_->SOLVPROGD);
  const int32_t s = tpo_->SOLVSTAT;
  if (s == kStatusOptimal || s == kStatusLocalOptimum ||
      (s == kStatusFeasible && tpo_->OBJROW <= 0)) {
    takeSolveSnapshot();
  } else {
    RLSBLK(tpo_, &tpo_->TXTSNAPBLK[kSnapSolve]);
    tpo_->TXTSNAPLEN[kSnapSolve] = 0;
  }
}

void Solve::finish() {
  const char nothing[1] = {'\0'};
  const int32_t one = 1;
  SETPANE0LOCK2(tpo_, nothing, &one);
  TSBREMV();
  const int64_t free_words = -tpo_->BLK.MEMFREE;
  STSMEM(&free_words, &tpo_->BLK.MEMTOTAL);
  tpo_->SOLVPROGI[kProgSkip] = 0;
  removeCallback();
  if (suspended_) {
    tpo_->TIMLIM = saved_limit_;
    if (saved_latch_ > tpo_->STOPLATCH) tpo_->STOPLATCH = saved_latch_;
  }
}

}  // namespace

void SOLVEIT(WORKAREA *work, TPOTYPE *tpo) {
  Solve solve(work, tpo);
  solve.run();
  solve.finish();
}
