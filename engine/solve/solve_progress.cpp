// The progress callbacks and the progress records (see solve_progress.h).
#include "engine/solve/solve_progress.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/engine_clock.h"
#include "engine/core/host_unit.h"
#include "engine/core/line_output.h"
#include "engine/core/list_form.h"
#include "engine/core/progress_fields.h"
#include "engine/core/solver_calls.h"
#include "engine/generator/model_stats.h"
#include "engine/solve/solve_status.h"
#include "engine/solve/solver_choice.h"
#include "zunka.h"

namespace {

// Interface modes of a graphical host with a status window.
constexpr int32_t kPlatform32 = 13;
constexpr int32_t kPlatform64 = 14;
// Callback locations of the generation of a stochastic program's deterministic equivalent.
constexpr int kStocGenerationStart = 17;
constexpr int kStocGenerationStep = 18;
constexpr int kStocGenerationEnd = 19;
// The progress line: at most one every 10 seconds, a header after 21 lines.
constexpr int32_t kLineInterval = 1000;
// A header sets PRTLINES to 1 and each line adds 1, so the count reaches 22 after 21 lines and the
// next line gets a new header.
constexpr int32_t kLinesPerHeader = 22;
// Half the engine's largest count: far enough from the counters' limits that the first line of a
// request is neither held back nor printed without a header.
constexpr int32_t kFarAway = MAXINT / 2;

TPOTYPE *stateOf(void *state) {
  return static_cast<TPOTYPE *>(state);
}

bool hasStatusWindow(const TPOTYPE *tpo) {
  return tpo->PLATCODE == kPlatform32 || tpo->PLATCODE == kPlatform64;
}

// Solver kind 1 to 5; any other prints and reads as the continuous solver's.
int32_t progressKind(int32_t kind) {
  // Kinds 0 and 6, for example, both become the continuous kind. Callers rely on this to pick
  // columns and queries without a case for unknown kinds.
  return kind >= kSolverGlobal && kind <= kSolverInfeasibility ? kind : kSolverContinuous;
}

bool isBranchingKind(int32_t kind) {
  return kind >= kSolverGlobal && kind <= kSolverInteger;
}

// One progress item of the running solve into an integer or a double field; a failed read leaves
// the field as it was.
void quickInt(SolverModel *model, int location, int32_t item, int32_t *field) {
  // The library takes the model by the address of a handle, so a local copy is passed and the
  // caller's pointer stays untouched.
  void *handle = model;
  int32_t value = 0;
  if (ZKgetQuickbackInfoZ(&handle, &location, &item, &value) == 0) *field = value;
}

void quickDouble(SolverModel *model, int location, int32_t item, double *field) {
  void *handle = model;
  double value = 0.0;
  if (ZKgetQuickbackInfoZ(&handle, &location, &item, &value) == 0) *field = value;
}

void infoInt(void *const *model, int32_t item, int32_t *field) {
  int32_t value = 0;
  if (ZKgetInfoZ(model, &item, &value) == 0) *field = value;
}

void callbackInt(SolverModel *model, int location, int32_t item, int32_t *field) {
  void *handle = model;
  int32_t value = 0;
  if (ZKgetCallbackInfoZ(&handle, &location, &item, &value) == 0) *field = value;
}

void terminalLine(TPOTYPE *tpo, std::string_view text) {
  outputLine(tpo, tpo->TERMUNIT, text);
  PRINTB();
}

// The progress bar of the deterministic equivalent's generation: scenarios times variables,
// capped at the engine's largest count.
int32_t generationMaximum(SolverModel *model) {
  void *handle = model;
  int32_t item = ZK_DINFO_STOC_NUM_SCENARIOS;
  double scenarios = 0.0;
  int32_t variables = 0;
  // When a count can't be read, the bar gets the largest maximum instead of a wrong small one.
  if (ZKgetInfoZ(&handle, &item, &scenarios) != 0) return MAXINT;
  item = ZK_IINFO_NUM_VARS;
  if (ZKgetInfoZ(&handle, &item, &variables) != 0) return MAXINT;
  const double product = scenarios * variables;
  // The test runs on the double before the cast, because converting an out-of-range double to an
  // integer is undefined. The negated comparison also catches a NaN, which fails every ordinary
  // comparison. With 200 scenarios and 50 variables the maximum is 10000.
  return product > MAXINT || !(product >= 0.0) ? MAXINT : static_cast<int32_t>(product);
}

void updateVariableCount(SolverModel *model) {
  void *handle = model;
  int32_t item = ZK_IINFO_NUM_VARS;
  int32_t variables = 0;
  if (ZKgetInfoZ(&handle, &item, &variables) == 0) TSBUPDT(&variables);
}

// The status bar while the library generates a stochastic program's deterministic equivalent;
// at its end the solve's pane text comes back when `solving` is true.
void followStochasticGeneration(TPOTYPE *tpo, SolverModel *model, int location, bool solving) {
  if (location == kStocGenerationStart) {
    if (tpo->TRACELVL > 0) terminalLine(tpo, " SP GENERATION START");
    const std::string_view text = " Generating deterministic equivalent ...";
    const int32_t maximum = generationMaximum(model);
    const auto length = static_cast<int32_t>(text.size());
    TSBPOST(tpo, &maximum, text.data(), &length);
  } else if (location == kStocGenerationStep) {
    updateVariableCount(model);
  } else if (location == kStocGenerationEnd) {
    if (tpo->TRACELVL > 0) terminalLine(tpo, " SP GENERATION END");
    TSBREMV();
    // The solve callback passes true and the generation callback false, so the pane text changes
    // only when a solve is really continuing.
    if (solving) {
      const std::string_view text = "Solving ...";
      const auto length = static_cast<int32_t>(text.size());
      SETPANE0LOCK2(tpo, text.data(), &length);
    }
  }
}

void readKindProgress(TPOTYPE *tpo, SolverModel *model, int location, int32_t kind) {
  int32_t *progress = tpo->SOLVPROGI;
  double *values = tpo->SOLVPROGD;
  // The LP count and the active node come from the general query, not the callback query. The best
  // objective and bound are then read below, as for the branching kinds.
  if (kind == kSolverInfeasibility) {
    void *handle = model;
    infoInt(&handle, ZK_IINFO_IIS_LPCOUNT, &progress[kProgSteps]);
    infoInt(&tpo->SOLVMODEL, ZK_IINFO_IIS_ACT_NODE, &progress[kProgActive]);
  } else if (isBranchingKind(kind)) {
    quickInt(model, location, ZK_IINFO_CUR_BRANCH_COUNT, &progress[kProgSteps]);
  } else {
    // This kind has no branches and no bound. The fields are overwritten with infinity and -1 so
    // that values from an earlier branching solve don't stay in the records, and the return skips
    // the queries below.
    values[kProgBound] = tpo->BIGNUM;
    values[kProgBestObjective] = tpo->BIGNUM;
    progress[kProgSteps] = -1;
    progress[kProgActive] = -1;
    return;
  }
  quickDouble(model, location, ZK_DINFO_CUR_OBJ, &values[kProgBestObjective]);
  quickDouble(model, location, ZK_DINFO_CUR_BEST_BOUND, &values[kProgBound]);
  if (kind == kSolverGlobal || kind == kSolverInteger) {
    quickInt(model, location, ZK_IINFO_CUR_ACTIVE_COUNT, &progress[kProgActive]);
  }
}

// Hands the records to the host: its status window, or a progress line.
void reportSolveProgress(TPOTYPE *tpo, int32_t force) {
  if (hasStatusWindow(tpo)) {
    // The force argument matters only to the progress line; a status window gets the records on
    // every call.
    NWATSUPC(&tpo->HOSTCTX, tpo->SOLVPROGI, tpo->SOLVPROGD);
  } else {
    PRTPROG(tpo, &force);
  }
}

// G12.3 as the progress line writes it: fixed point for rounded magnitudes from 0.1 to below
// 1000, every other value (zero included) in exponent form.
void appendProgressValue(std::string &line, double value) {
  line += "  ";
  if (value == 0.0) {
    // The literal is 12 characters wide, like the field written for other values, so the columns
    // stay aligned.
    line += "   0.000E+00";
  } else {
    appendGeneralField(line, value, 12, 3);
  }
}

void printHeader(TPOTYPE *tpo, int32_t kind) {
  outputBlankLine(tpo, tpo->TERMUNIT);
  if (isBranchingKind(kind)) {
    outputLine(tpo, tpo->TERMUNIT,
               "      Iters   Steps  Active     Status     Objective         Bound");
  } else if (kind == kSolverContinuous) {
    outputLine(tpo, tpo->TERMUNIT, "      Iters     Status     Objective        Suminf");
  } else {
    outputLine(tpo, tpo->TERMUNIT, "      Iters     Objective        Suminf");
  }
}

std::string progressLine(const TPOTYPE *tpo, int32_t kind) {
  const int32_t *progress = tpo->SOLVPROGI;
  const double *values = tpo->SOLVPROGD;
  std::string line = " ";
  // The widths here match the headers in printHeader: 1 + 10 for the iterations, 8 each for steps
  // and active nodes, 1 + 10 for the status and 2 + 12 for each value. Change both together.
  appendFixedInteger(line, progress[kProgIterations], 10);
  if (isBranchingKind(kind)) {
    appendFixedInteger(line, progress[kProgSteps], 8);
    appendFixedInteger(line, progress[kProgActive], 8);
  }
  if (kind != kSolverInfeasibility) {
    line += ' ';
    line += solverStatusName(progress[kProgStatus]);
  }
  if (isBranchingKind(kind)) {
    appendProgressValue(line, values[kProgBestObjective]);
    appendProgressValue(line, values[kProgBound]);
  } else {
    appendProgressValue(line, values[kProgObjective]);
    appendProgressValue(line, values[kProgInfeasibility]);
  }
  return line;
}

}  // namespace

int SOLVCBK(SolverModel *model, int location, void *state) {
  TPOTYPE *tpo = stateOf(state);
  int32_t *progress = tpo->SOLVPROGI;
  double *values = tpo->SOLVPROGD;
  // The records keep the raw solver kind, while the queries below use the normalized one.
  const int32_t kind = progressKind(tpo->SOLVKIND);
  progress[kProgSolverKind] = tpo->SOLVKIND;
  progress[kProgModelClass] = tpo->MODSTAT[kStatClass];
  quickInt(model, location, ZK_IINFO_CUR_STATUS, &progress[kProgStatus]);
  quickInt(model, location, ZK_IINFO_CUR_ITER, &progress[kProgIterations]);
  quickDouble(model, location, ZK_DINFO_SUB_PINF, &values[kProgInfeasibility]);
  // Without an objective row the objective field keeps its previous value.
  if (tpo->OBJROW > 0) quickDouble(model, location, ZK_DINFO_SUB_OBJ, &values[kProgObjective]);
  readKindProgress(tpo, model, location, kind);
  if (progress[kProgForceRefresh] == 1 && tpo->MODSTAT[kStatClass] > 0) {
    values[kProgObjective] = values[kProgBestObjective];
  }
  if (isStochasticProgram(tpo)) followStochasticGeneration(tpo, model, location, true);
  // This must come before the status is copied to SOLVSTAT and reported, so that both see a number
  // from 1 to 14. A raw 0 becomes 12, for example.
  if (progress[kProgStatus] < 1 || progress[kProgStatus] > 14) progress[kProgStatus] = 12;
  tpo->SOLVSTAT = progress[kProgStatus];
  reportSolveProgress(tpo, 0);
  // The interrupt field is read after the report, so a request the host writes while it handles
  // the report stops the solver in this same call. A field of 1 gives -1, and 0 lets the solve go
  // on.
  return concurrentStopRequested(tpo) ? -1 : -progress[kProgInterrupt];
}

int GENCBK(SolverModel *model, int location, void *state) {
  TPOTYPE *tpo = stateOf(state);
  int32_t *progress = tpo->SOLVPROGI;
  // A stochastic program is exempt from this test, so its calls are followed whichever model they
  // come from.
  if (model != tpo->SOLVMODEL && !isStochasticProgram(tpo)) {
    WINDOZ();
    return -progress[kProgInterrupt];
  }
  // The library's count includes SCLDUMMY, which the record leaves out. Adding it first makes a
  // failed query harmless: with 100 recorded and SCLDUMMY 1, the value 101 goes back to 100. A
  // successful read of 51 records 50, and the result never drops below 0.
  int32_t nonzeros = progress[kProgNonzeros] + tpo->SCLDUMMY;
  callbackInt(model, location, ZK_IINFO_GEN_NONZ_TTL, &nonzeros);
  progress[kProgNonzeros] = std::max(nonzeros - tpo->SCLDUMMY, 0);
  callbackInt(model, location, ZK_IINFO_GEN_NONZ_NL, &progress[kProgNlNonzeros]);
  callbackInt(model, location, ZK_IINFO_GEN_ROW_NL, &progress[kProgNlConstraints]);
  callbackInt(model, location, ZK_IINFO_GEN_VAR_NL, &progress[kProgNlVariables]);
  {
    void *handle = model;
    int32_t item = ZK_DINFO_GEN_PERCENT;
    double percent = 0.0;
    if (ZKgetCallbackInfoZ(&handle, &location, &item, &percent) == 0) {
      tpo->SOLVPROGD[kProgGenPercent] = percent;
    }
    // The bar moves in whole percents, cut off and not rounded: 42.9 shows as 42. After a failed
    // query it repeats the last position.
    const auto position = static_cast<int32_t>(tpo->SOLVPROGD[kProgGenPercent]);
    TSBUPDT(&position);
  }
  if (isStochasticProgram(tpo)) {
    progress[kProgRefreshKind] = 2;
  } else {
    // Locations 7, 8 and 9 give refresh kinds 1, 2 and 3; any other location gives 0.
    progress[kProgRefreshKind] = location >= 7 && location <= 9 ? location - 6 : 0;
  }
  WATSUPGEN(&tpo->HOSTCTX, tpo->SOLVPROGI, tpo->SOLVPROGD);
  if (isStochasticProgram(tpo)) followStochasticGeneration(tpo, model, location, false);
  // The refresh kind applies only to the host call above, so it is cleared before the solver
  // continues.
  progress[kProgRefreshKind] = 0;
  return -progress[kProgInterrupt];
}

int COPYCBK(SolverModel *, int, void *state) {
  WINDOZ();
  // A copy doesn't write the progress records, and it ends on the shared flag alone, not on the
  // host's interrupt field.
  return concurrentStopRequested(stateOf(state)) ? -1 : 0;
}

int PUMPCBK(SolverModel *, int, void *) {
  WINDOZ();
  return 0;
}

void CONCSTOP(TPOTYPE *tpo) {
  const int32_t stop = 1;
  SETFEINTFLAG(&stop);
  // The status is written before the flag. The atomic store then guarantees that a thread which
  // sees the flag also sees this status.
  tpo->SOLVPROGI[kProgStatus] = 1;
  setConcurrentStop(tpo, true);
}

// The flag is written by the thread of the copy that wins and read by the callbacks of the
// copies on every other thread.
void setConcurrentStop(TPOTYPE *tpo, bool stop) {
  // SOLVESTOP is a plain integer in the state record, so while several threads run, each access
  // has to go through this function or the one below.
  std::atomic_ref<int32_t>(tpo->SOLVESTOP).store(stop ? 1 : 0);
}

bool concurrentStopRequested(TPOTYPE *tpo) {
  return std::atomic_ref<int32_t>(tpo->SOLVESTOP).load() != 0;
}

void VALREFRESH(TPOTYPE *tpo) {
  // The status and SOLOBJ must be refreshed first, since the records below are filled from them. A
  // failed status read needs no check here: it has already become the unknown status.
  STATREFRESH(tpo);
  readSolveValues(tpo);
  double *values = tpo->SOLVPROGD;
  values[kProgInfeasibility] = tpo->SOLOBJ[kSolInfeasibility];
  values[kProgBound] = tpo->SOLOBJ[kSolBound];
  // For the branching kinds the best objective in the records is kept, as the last callback left
  // it.
  values[kProgObjective] =
      isBranchingKind(tpo->SOLVKIND) ? values[kProgBestObjective] : tpo->SOLOBJ[kSolObjective];
  tpo->PROGSTEPS = tpo->SOLVPROGI[kProgSteps];
  tpo->SOLVPROGI[kProgForceRefresh] = 1;
  // The value -1 has its lowest bit set, which is what PRTPROG tests for a forced line.
  reportSolveProgress(tpo, -1);
  tpo->SOLVPROGI[kProgForceRefresh] = 0;
}

void PRTPROG(TPOTYPE *tpo, const int32_t *force) {
  if (tpo->TERSEO >= 2) return;
  int32_t now = 0;
  TIMEHS(&now);
  const bool forced = (*force & 1) != 0 && tpo->PRTFORCED == 0;
  // If the clock reads less than at the last line, the difference is negative and would hold lines
  // back for a long time, so a line is printed at once.
  const bool wrapped = now < tpo->PRTLASTHS;
  if (!forced && !wrapped && now - tpo->PRTLASTHS < kLineInterval) return;
  // Forced lines also restart the interval, so an ordinary line that follows waits its full time.
  tpo->PRTLASTHS = now;
  // The kind comes from the record, which the solve callback fills, and not from SOLVKIND.
  const int32_t kind = progressKind(tpo->SOLVPROGI[kProgSolverKind]);
  if (tpo->PRTLINES >= kLinesPerHeader) {
    printHeader(tpo, kind);
    tpo->PRTLINES = 1;
  }
  outputLine(tpo, tpo->TERMUNIT, progressLine(tpo, kind));
  ++tpo->PRTLINES;
  if ((*force & 1) != 0) {
    outputBlankLine(tpo, tpo->TERMUNIT);
    // This is set even if the line was due by time anyway. Later forced calls in the same request
    // then obey the interval like ordinary ones.
    tpo->PRTFORCED = 1;
  }
}

void resetProgressLines(TPOTYPE *tpo) {
  tpo->PRTFORCED = 0;
  // Any count of 22 or more brings a header, after which PRTLINES restarts at 1.
  tpo->PRTLINES = kFarAway;
  // A time far in the past makes the next line due at once. Half the range is used so that the
  // subtraction in PRTPROG doesn't overflow.
  tpo->PRTLASTHS = -kFarAway;
}
