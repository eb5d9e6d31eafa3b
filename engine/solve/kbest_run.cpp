// The K-best run, its saved solutions and the queries of the selection window (see kbest_run.h).
#include "engine/solve/kbest_run.h"

#include <cctype>
#include <new>
#include <string>
#include <vector>

#include "engine/core/host_unit.h"
#include "engine/core/message_routine.h"
#include "engine/core/model_tables.h"
#include "engine/core/names.h"
#include "engine/core/progress_fields.h"
#include "engine/core/solver_calls.h"
#include "engine/core/workmem.h"
#include "engine/datalinks/output_operations.h"
#include "engine/solve/result_summary.h"
#include "engine/solve/solution_report.h"
#include "engine/solve/solve_driver.h"

namespace {

constexpr int32_t kOutOfMemoryMessage = 0;
constexpr int32_t kStatusBasicOptimal = 2;
constexpr int32_t kStatusLocalOptimum = 8;
constexpr int32_t kStatusInfeasibleOrUnbounded = 6;
constexpr int32_t kStatusNumericalError = 11;
constexpr int32_t kRestoreDone = 0;
constexpr int32_t kRestoreNoRoom = 1;
constexpr int32_t kRestoreOutOfRange = 2;
// STATUPD codes of the status window's constraint and nonzero counters, forced.
constexpr int32_t kConstraintsForced = -2;
constexpr int32_t kNonzerosForced = -3;
constexpr int kGenerateCounters = 7;

// One saved solution.
struct SavedSolution {
  int32_t status = 0, dualco = 0, steps = 0, iterations = 0;
  double objective = 0, bound = 0, infeasibility = 0;
  std::vector<double> primal, reduced;  // per variable 1 .. V at 0 .. V - 1
  std::vector<double> slacks, duals;    // per row 1 .. R at 0 .. R - 1
};

struct SavedSolutions {
  std::vector<SavedSolution> solutions;
};

SavedSolutions *savedOf(const TPOTYPE *tpo) {
  return static_cast<SavedSolutions *>(tpo->KBESTSAVED);
}

// The saved solution k (1-based), or null outside 1 .. KBESTCNT.
const SavedSolution *savedSolution(const TPOTYPE *tpo, int32_t k) {
  const SavedSolutions *saved = savedOf(tpo);
  if (!saved || k < 1 || k > tpo->KBESTCNT || static_cast<size_t>(k) > saved->solutions.size()) {
    return nullptr;
  }
  return &saved->solutions[static_cast<size_t>(k) - 1];
}

bool isOptimalStatus(int32_t status) {
  return status == kStatusOptimal || status == kStatusBasicOptimal || status == kStatusLocalOptimum;
}

// The values of a block of the engine's arrays, entries 1 .. count; zeros where none exist.
std::vector<double> blockValues(const WORKAREA *work, const TPOTYPE *tpo, int32_t blk,
                                int32_t count) {
  std::vector<double> values(static_cast<size_t>(count), 0.0);
  if (!isLiveBlock(tpo, blk) || blkWords(tpo, blk) / 2 < count) return values;
  for (int32_t i = 1; i <= count; ++i)
    values[static_cast<size_t>(i) - 1] = getBlkDbl(work, tpo, blk, i);
  return values;
}

bool holds(const TPOTYPE *tpo, int32_t blk, size_t count) {
  return count == 0 ||
         (isLiveBlock(tpo, blk) && static_cast<size_t>(blkWords(tpo, blk) / 2) >= count);
}

void putValues(WORKAREA *work, const TPOTYPE *tpo, int32_t blk, const std::vector<double> &values) {
  for (size_t i = 0; i < values.size(); ++i)
    putBlkDbl(work, tpo, blk, static_cast<int64_t>(i) + 1, values[i]);
}

void setPane(TPOTYPE *tpo, const std::string &text) {
  const auto length = static_cast<int32_t>(text.size());
  SETPANE0LOCK2(tpo, text.c_str(), &length);
}

void printSolutionReport(WORKAREA *work, TPOTYPE *tpo) {
  const int32_t all_values = 1, none = 0, messages = -1;
  OUTSOL(work, tpo, &all_values, " ", &none, " ", &none, &messages);
}

// The summary of a solution found, sent to the command window for the call.
void summarizeFound(WORKAREA *work, TPOTYPE *tpo) {
  const int32_t route = tpo->OROUTE;
  tpo->OROUTE = 1;
  RESULTSUMMARY(work, tpo);
  tpo->OROUTE = route;
  PRINTB();
}

// The solver model's constraints and nonzeros; false when they cannot be read.
bool readCounts(TPOTYPE *tpo, int32_t *rows, int32_t *nonzeros) {
  int32_t n = 0;
  return ZKgetDimensionsZ(&tpo->SOLVMODEL, &n, rows, nonzeros, nullptr, nullptr, nullptr, nullptr,
                          nullptr, nullptr, nullptr) == 0;
}

// The host's status window learns of the rows and nonzeros the exclusion row added.
void tellGrownModel(TPOTYPE *tpo, int32_t row_growth, int32_t nonzero_growth) {
  int32_t counters[kGenerateCounters] = {};
  GETGENERATESTATUS(counters);
  const int32_t rows = counters[1] + row_growth, nonzeros = counters[2] + nonzero_growth;
  STATUPD(&tpo->HOSTCTX, &kConstraintsForced, &rows);
  STATUPD(&tpo->HOSTCTX, &kNonzerosForced, &nonzeros);
  tpo->SOLVPROGI[kProgNonzeros] = nonzeros;
}

enum class Turn { kGoOn, kDone, kNoMemory };

// One turn of the loop for the solution just found: it is summarised and saved, and the next
// best one solved for while fewer than KBESTS are saved. kDone when no other solution can follow
// (the next-best step added no row: the model has no binary column left to cut off).
Turn saveAndSolveNext(WORKAREA *work, TPOTYPE *tpo) {
  summarizeFound(work, tpo);
  ++tpo->KBESTCNT;
  if (tpo->TRACELVL > 0) printSolutionReport(work, tpo);
  int32_t status = 0;
  KBSAVE(work, tpo, &status);
  if (status != 0) {
    --tpo->KBESTCNT;
    return Turn::kNoMemory;
  }
  int32_t rows = 0, nonzeros = 0, rows_after = 0, nonzeros_after = 0;
  const bool counted = readCounts(tpo, &rows, &nonzeros);
  if (tpo->KBESTCNT >= tpo->KBESTS) return Turn::kDone;
  // Named only for a solve that follows: after the last solution wanted none does.
  setPane(tpo, " Solving for next best " + std::to_string(tpo->KBESTCNT + 1) + " ...");
  SOLVEIT(work, tpo);
  if (!counted || !readCounts(tpo, &rows_after, &nonzeros_after)) return Turn::kDone;
  tellGrownModel(tpo, rows_after - rows, nonzeros_after - nonzeros);
  return rows_after > rows ? Turn::kGoOn : Turn::kDone;
}

}  // namespace

bool wantsKBestRun(const TPOTYPE *tpo) {
  return tpo->KBESTS > 1 && tpo->SCLNBIN > 0 && tpo->NGENINT > 0;
}

void releaseKBestSolutions(TPOTYPE *tpo) {
  delete savedOf(tpo);
  tpo->KBESTSAVED = nullptr;
  tpo->KBESTCNT = 0;
}

void KBSAVE(WORKAREA *work, TPOTYPE *tpo, int32_t *status) {
  *status = 1;
  try {
    if (!tpo->KBESTSAVED) tpo->KBESTSAVED = new SavedSolutions;
    SavedSolutions *saved = savedOf(tpo);
    SavedSolution s;
    s.status = tpo->SOLVSTAT;
    s.dualco = tpo->DUALCO;
    s.steps = tpo->SOLVPROGI[kProgSteps];
    s.iterations = tpo->SOLVPROGI[kProgIterations];
    s.objective = tpo->SOLOBJ[kSolObjective];
    s.bound = tpo->SOLOBJ[kSolBound];
    s.infeasibility = tpo->SOLOBJ[kSolInfeasibility];
    s.primal = blockValues(work, tpo, tpo->VARPRIMAL, tpo->NVARS);
    s.reduced = blockValues(work, tpo, tpo->VARREDCOST, tpo->NVARS);
    s.slacks = blockValues(work, tpo, tpo->ROWSLACK, tpo->NROWS);
    s.duals = blockValues(work, tpo, tpo->ROWDUAL, tpo->NROWS);
    saved->solutions.resize(static_cast<size_t>(tpo->KBESTCNT) - 1);
    saved->solutions.push_back(std::move(s));
  } catch (const std::bad_alloc &) {
    return;
  }
  *status = 0;
}

void KBESTRUN(WORKAREA *work, TPOTYPE *tpo) {
  const int32_t dualco = tpo->DUALCO;
  tpo->DUALCO = 0;
  SOLVEIT(work, tpo);
  Turn turn = Turn::kGoOn;
  while (turn == Turn::kGoOn && tpo->KBESTCNT < tpo->KBESTS && isOptimalStatus(tpo->SOLVSTAT)) {
    turn = saveAndSolveNext(work, tpo);
  }
  tpo->DUALCO = dualco;
  if (turn == Turn::kNoMemory) {
    showMessage(tpo, kOutOfMemoryMessage);
    return;
  }
  // Solution 1 is made current whenever one was saved: the solve after the last saved one has
  // overwritten the engine's values with its own outcome.
  if (tpo->KBESTCNT > 0) {
    int32_t status = 0;
    const int32_t first = 1;
    RESTOREMULTISOL(work, tpo, &first, &status);
    if (status != kRestoreDone) {
      showMessage(tpo, kOutOfMemoryMessage);
      return;
    }
  }
  // Without a saved solution there is nothing to select from; the caller reports the verdict.
  if (tpo->KBESTCNT == 0) return;
  tpo->NEXTBEST = tpo->KBESTCNT;
  SELECTMULTIMIPSOLUTION();
}

void RESTOREMULTISOL(WORKAREA *work, TPOTYPE *tpo, const int32_t *k, int32_t *status) {
  const SavedSolution *s = savedSolution(tpo, *k);
  if (!s) {
    *status = kRestoreOutOfRange;
    return;
  }
  if (!holds(tpo, tpo->VARPRIMAL, s->primal.size()) ||
      !holds(tpo, tpo->VARREDCOST, s->reduced.size()) ||
      !holds(tpo, tpo->ROWSLACK, s->slacks.size()) || !holds(tpo, tpo->ROWDUAL, s->duals.size())) {
    *status = kRestoreNoRoom;
    return;
  }
  tpo->SOLVSTAT = s->status;
  tpo->SOLVPROGI[kProgStatus] = s->status;
  tpo->SOLOBJ[kSolObjective] = s->objective;
  tpo->SOLOBJ[kSolBound] = s->bound;
  tpo->SOLOBJ[kSolInfeasibility] = s->infeasibility;
  tpo->SOLVPROGI[kProgSteps] = s->steps;
  tpo->SOLVPROGI[kProgIterations] = s->iterations;
  tpo->SOLVPROGD[kProgInfeasibility] = s->infeasibility;
  tpo->SOLVPROGD[kProgObjective] = s->objective;
  tpo->SOLVPROGD[kProgBound] = s->bound;
  putValues(work, tpo, tpo->VARPRIMAL, s->primal);
  putValues(work, tpo, tpo->VARREDCOST, s->reduced);
  putValues(work, tpo, tpo->ROWSLACK, s->slacks);
  putValues(work, tpo, tpo->ROWDUAL, s->duals);
  tpo->NSOLVARS = static_cast<int32_t>(s->primal.size());
  tpo->NSOLROWS = static_cast<int32_t>(s->slacks.size());
  *status = kRestoreDone;
}

int32_t ENDRUN(WORKAREA *work, TPOTYPE *tpo) {
  const int32_t terse = tpo->TERSEO;
  tpo->TERSEO = 0;
  RESULTSUMMARY(work, tpo);
  const int32_t s = tpo->SOLVSTAT;
  if (s != kStatusUnknown && s != kStatusInfeasibleOrUnbounded && s != kStatusNumericalError) {
    printSolutionReport(work, tpo);
  }
  RUNOUTPUT(work, tpo);
  tpo->TERSEO = terse;
  return PRINTB();
}

int32_t GETMULTIMIPOBJVALS(WORKAREA *, TPOTYPE *tpo, double *values) {
  for (int32_t k = 1; k <= tpo->KBESTCNT; ++k) {
    if (const SavedSolution *s = savedSolution(tpo, k)) values[k] = s->objective;
  }
  return tpo->KBESTCNT + 1;
}

int32_t GETMULTIMIPTRADEOFFS(WORKAREA *work, TPOTYPE *tpo, const char *name, const int32_t *length,
                             double *values) {
  std::string key(name, static_cast<size_t>(*length > 0 ? *length : 0));
  for (char &c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  int32_t kind = 0, entry = 0;
  FNDSYM(work, tpo, key.c_str(), &kind, &entry);
  if (kind != kSymScalar || entry < 1) return 0;
  for (int32_t k = 1; k <= tpo->KBESTCNT; ++k) {
    const SavedSolution *s = savedSolution(tpo, k);
    if (s && static_cast<size_t>(entry) <= s->primal.size()) {
      values[k] = s->primal[static_cast<size_t>(entry) - 1];
    }
  }
  return -1;
}
