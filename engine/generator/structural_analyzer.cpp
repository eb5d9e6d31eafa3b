// STRANL (see structural_analyzer.h): the passes over the model's expressions, the search for
// fixed variables after each pass, and the orders left for the generator.
//
// The rows live in the row tables that the statement executor fills (NROWS rows; per row its
// relation in ROWIBLK(kRowSense), its first variable in ROWIBLK(kRowInt6) of the variable list
// EXRUNBLK(kRowVariableList), whose next row's start or used length ends it). The work arrays of
// one analysis are vectors released on every exit; what stays for the generator lives in work
// memory.
//
// Variables are numbered as the per-variable family holds them: the scalar variables from 1 up,
// the NVARTOP attribute variables at the top of its VARCAP entries (the squeeze of the generator
// closes the gap between them; the analyzer works either way).
#include "engine/generator/structural_analyzer.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "engine/core/host_unit.h"
#include "engine/core/message_values.h"
#include "engine/core/model_blocks.h"
#include "engine/core/model_release.h"
#include "engine/core/model_tables.h"
#include "engine/core/numtext.h"
#include "engine/core/tpotype.h"
#include "engine/core/workmem.h"
#include "engine/generator/compile_driver.h"
#include "engine/generator/stochastic_records.h"
#include "engine/generator/stop_requests.h"
#include "engine/generator/strong_components.h"
#include "engine/interpreter/fixed_variable_solver.h"
#include "engine/interpreter/scalar_row.h"
#include "engine/language/ilist.h"

namespace {

constexpr int32_t kFixedStatus = 4;
constexpr int32_t kUnassignedStage = MAXINT;
constexpr int32_t kListCapacity = 512;
constexpr int32_t kCountVariables = 1;
constexpr int32_t kCountRows = 2;
constexpr int32_t kRefreshVariables = -1;
constexpr int32_t kRefreshRows = -2;

std::string number(int64_t v) {
  return std::to_string(v);
}

std::string real(double v) {
  char field[24];
  int32_t length = 0;
  FMTREAL(&v, field, &length);
  return (v < 0 ? "-" : "") + std::string(field + 24 - length, static_cast<size_t>(length));
}

std::string padded(std::string text, size_t width) {
  text.resize(std::max(text.size(), width), ' ');
  return text;
}

std::string rightAligned(int64_t v, size_t width) {
  std::string text = number(v);
  return std::string(width > text.size() ? width - text.size() : 0, ' ') + text;
}

// The analyzer's status for a run error s of the statement executor.
int32_t runFailure(int32_t s) {
  if (s < 1) return kAnalysisInternal;
  return s <= 36 ? s + 2 : s + 5;
}

// The analyzer's status for a stop reason of CHKINT (0 for none). A reason it does not know
// stops the analysis as an interrupt.
int32_t stopStatus(int32_t reason) {
  switch (reason) {
    case kStopNone:
      return kAnalysisDone;
    case kStopTimeLimit:
      return kAnalysisTimeLimit;
    case kStopIterationLimit:
      return kAnalysisIterationLimit;
    default:
      return kAnalysisInterrupted;
  }
}

// A new block of n integers, zeroed; false when the work memory refuses it.
bool newIntBlock(WORKAREA *work, TPOTYPE *tpo, int32_t n, int32_t *blk) {
  const int32_t count = std::max(n, 1);
  if (setBlock(work, tpo, kTypeInt, count, blk) != kBlkGranted) return false;
  std::memset(blkBytes(work, tpo, *blk), 0, static_cast<size_t>(blkWords(tpo, *blk)) * 4);
  return true;
}

// Block *blk made (or resized) to n elements of the type; false when refused.
bool sizeBlock(WORKAREA *work, TPOTYPE *tpo, int32_t type, int32_t n, int32_t *blk) {
  return setBlock(work, tpo, type, std::max(n, 1), blk) == kBlkGranted;
}

// One matched pair: the node of the dependency graph.
struct Pair {
  int32_t row;
  int32_t variable;
};

class Analysis {
 public:
  Analysis(WORKAREA *work, TPOTYPE *tpo)
      : work_(work),
        tpo_(tpo),
        names_(work, tpo),
        top_(std::max(tpo->NVARS, tpo->VARCAP)),
        first_attribute_(std::max(tpo->VARCAP, tpo->NVARS) - tpo->NVARTOP + 1) {}

  int32_t run(int32_t count, const int32_t *submodels);
  // Releases the work blocks, trims the index-tuple list and takes the progress bar down.
  void finish();

 private:
  void trace(int32_t level, const std::string &text) {
    if (tpo_->TRACELVL < level) return;
    const auto length = static_cast<int32_t>(text.size());
    OUTLIN(tpo_, &tpo_->OUTUNIT, text.data(), &length);
  }
  void report(int32_t code, int32_t value) { STATUPD(&tpo_->HOSTCTX, &code, &value); }
  // Polls for a stop request; true (with the status set) when one is set.
  bool stopped() {
    status_ = stopStatus(CHKINT(tpo_));
    return status_ != kAnalysisDone;
  }
  int32_t fail(int32_t status, int32_t first = 0, int32_t second = 0, int32_t third = 0) {
    tpo_->MSGINT[1] = first;
    tpo_->MSGINT[2] = second;
    tpo_->MSGINT[3] = third;
    return status_ = status;
  }

  bool start();
  bool markExpressions(int32_t count, const int32_t *submodels);
  void setDone(int32_t k, bool done) {
    const int32_t start = expressionStart(work_, tpo_, k);
    putBlkInt(work_, tpo_, tpo_->EXPBLK, k, done ? start : -start);
  }
  bool isDone(int32_t k) const { return getBlkInt(work_, tpo_, tpo_->EXPBLK, k) > 0; }
  bool runExpressions(int32_t pass);
  void classifyNewRows(int32_t first);
  bool findFixed(int32_t pass);
  bool matchPairs(std::vector<Pair> *pairs);
  bool orderPairs(const std::vector<Pair> &pairs, std::vector<int32_t> *order);
  void acceptPairs(const std::vector<Pair> &pairs, const std::vector<int32_t> &order);
  bool solveFixed(int32_t pass);
  void traceValues();
  bool writeOrders();

  // The row's variables in the variable list.
  int32_t columnStart(int32_t r) const {
    return blockIntAt(work_, tpo_, tpo_->ROWIBLK[kRowInt6], r);
  }
  int32_t columnEnd(int32_t r) const {
    return r < tpo_->NROWS ? columnStart(r + 1) - 1 : tpo_->EXRUNCNT[kRowVariableList];
  }
  // The variable at entry k of the variable list; 0 for a number outside the family, which the
  // consumers skip.
  int32_t columnAt(int32_t k) const {
    const int32_t j = blockIntAt(work_, tpo_, tpo_->EXRUNBLK[kRowVariableList], k);
    return j >= 1 && j <= top_ ? j : 0;
  }
  int32_t rowVariables(int32_t r) const {
    return blockIntAt(work_, tpo_, tpo_->ROWIBLK[kRowEqualityVars], r);
  }
  bool isVariable(int32_t j) const {
    return (j >= 1 && j <= tpo_->SCLNAMES.COUNT) || (j >= first_attribute_ && j <= top_);
  }
  int32_t variableStatus(int32_t j) const {
    return blockIntAt(work_, tpo_, tpo_->VARIBLK[kVarStatus], j);
  }

  WORKAREA *work_;
  TPOTYPE *tpo_;
  StateMessageValues names_;
  int32_t top_;              // the highest variable number
  int32_t first_attribute_;  // the first attribute variable
  int32_t status_ = kAnalysisDone;
  int32_t marks_ = 0;  // SYMXEC's variable marks and list
  int32_t list_ = 0;
  std::vector<char> another_;  // per expression: it asked for another round
  bool final_round_ = false;
  bool decided_once_ = false;
  // The counts of the rows defined so far, by kind.
  int32_t singletons_ = 0;
  int32_t others_ = 0;
  int32_t inequalities_ = 0;
  // What the last pass left.
  bool unfinished_ = false;
  int32_t unfinished_expression_ = 0;  // the last expression left unfinished, with its row name
  int32_t unfinished_name_ = 0;        // and the position where it stopped
  int32_t unfinished_position_ = 0;
  bool undecided_ = false;
  int32_t last_fixed_ = 0;
  std::vector<Pair> fixed_;  // the fixed pairs in the order they were fixed
};

bool Analysis::start() {
  trace(1, "ENTER STRUCTURAL ANALYZER...");
  tpo_->NROWS = 0;
  tpo_->GENOFFSET = 0;
  tpo_->NRANDOM = 0;
  tpo_->NROWTUP = 0;
  tpo_->EXRUNCNT[kRowVariableList] = 0;
  tpo_->OBJROW = 0;
  tpo_->NNONUNIQ = 0;
  // The stochastic declarations are statements of the model: this analysis records them again.
  RLSSTOCDECL(tpo_);
  // A variable that an earlier analysis of this compiled model fixed is unknown again: its rows
  // and conditions must be found anew, as they were the first time.
  for (int32_t j = 1; j <= top_; ++j) {
    if (!isVariable(j) || variableStatus(j) != kFixedStatus) continue;
    putBlkInt(work_, tpo_, tpo_->VARIBLK[kVarStatus], j, 0);
    putBlkInt(work_, tpo_, tpo_->VARIBLK[kVarInt1], j, MAXINT);
  }
  if (!newIntBlock(work_, tpo_, top_, &marks_) || !newIntBlock(work_, tpo_, top_, &list_) ||
      !sizeBlock(work_, tpo_, kTypeInt, kListCapacity, &tpo_->ROWTUPBLK) ||
      !sizeBlock(work_, tpo_, kTypeInt, kListCapacity, &tpo_->EXRUNBLK[kRowVariableList])) {
    fail(kAnalysisNoMemory);
    return false;
  }
  another_.assign(static_cast<size_t>(tpo_->NUMEXP) + 1, 0);
  return true;
}

// Marks the expressions to run (false when a listed submodel is empty, nothing to analyse, or is
// not a submodel of the model, an internal error).
bool Analysis::markExpressions(int32_t count, const int32_t *submodels) {
  const auto bound = [this](int32_t s, int32_t which) {
    return blockIntAt(work_, tpo_, tpo_->SUBMPTR, 2 * s - 1 + which);
  };
  for (int32_t k = 1; k <= tpo_->NUMEXP; ++k) setDone(k, count >= 1);
  if (count < 1) {
    for (int32_t s = 1; s <= tpo_->NUMSUBM; ++s) {
      for (int32_t k = bound(s, 0); k <= bound(s, 1); ++k) setDone(k, true);
    }
    return true;
  }
  for (int32_t c = 0; c < count; ++c) {
    const int32_t s = submodels[c];
    if (s < 1 || s > tpo_->NUMSUBM) {
      fail(kAnalysisInternal, s);
      return false;
    }
    if (bound(s, 1) < bound(s, 0)) return false;
    for (int32_t k = bound(s, 0); k <= bound(s, 1); ++k) setDone(k, false);
  }
  return true;
}

// Runs every expression still to run; false when the analysis ends.
bool Analysis::runExpressions(int32_t pass) {
  const int32_t analysis = kFalse;
  for (int32_t k = 1; k <= tpo_->NUMEXP; ++k) {
    trace(1, "PERFORM SYM EXEC FOR EXP: " + number(k));
    if (isDone(k)) {
      trace(1, "THIS EXPRESSION IS ALREADY DONE. SKIPPING...");
      continue;
    }
    int32_t unfinished = 0, objective = 0, another = 0, row_name = 0, listed = 0, run_status = 0;
    SYMXEC(work_, tpo_, &k, &analysis, &pass, &unfinished, &objective, &another, &row_name, &marks_,
           &list_, &listed, &run_status);
    trace(1, "BACK FROM SYMXEC, NERR= " + number(run_status));
    TSBUPDT(&k);
    if (stopped()) return false;
    if (run_status != 0) {
      status_ = runFailure(run_status);
      return false;
    }
    if (unfinished != 0) {
      trace(1, "EXPRESSION NOT FINISHED, REQUIRES ANOTHER PASS...");
      unfinished_ = true;
      unfinished_expression_ = k;
      unfinished_name_ = row_name;
      unfinished_position_ = tpo_->MSGINT[3];
    } else {
      trace(1, "MARKING EXPRESSION AS DONE...");
      setDone(k, true);
    }
    if (another != 0) {
      if (final_round_) {
        status_ = kAnalysisRoundAgain;
        return false;
      }
      another_[static_cast<size_t>(k)] = 1;
    }
    if (objective != 0 && tpo_->OBJROW == 0) tpo_->OBJROW = objective;
  }
  return true;
}

// Counts the variables of the rows defined in this pass (first..NROWS).
void Analysis::classifyNewRows(int32_t first) {
  for (int32_t r = first; r <= tpo_->NROWS; ++r) {
    const int32_t relation = blockIntAt(work_, tpo_, tpo_->ROWIBLK[kRowSense], r);
    const int32_t n = relation == kRowEqual ? columnEnd(r) - columnStart(r) + 1 : 0;
    putBlkInt(work_, tpo_, tpo_->ROWIBLK[kRowEqualityVars], r, n);
    trace(2, "   I, NRTYPE( I): " + number(r) + " " + number(relation));
    trace(2, "   NUMBER OF VARS IN THE ROW: " + number(n));
    if (n == 0) {
      trace(2, "   INEQUALITY: " + number(++inequalities_));
    } else if (n == 1) {
      trace(2, "   SINGLETON EQUALITY: " + number(++singletons_));
    } else {
      trace(2, "   NON-SINGLETON EQUALITY: " + number(++others_));
    }
  }
}

int32_t Analysis::run(int32_t count, const int32_t *submodels) {
  if (!start()) return status_;
  if (!markExpressions(count, submodels)) return status_;
  for (int32_t pass = 1;; ++pass) {
    TSBREMV();
    const std::string bar = "Structural analysis, pass " + number(pass) + " ...";
    const auto length = static_cast<int32_t>(bar.size());
    TSBPOST(tpo_, &tpo_->NUMEXP, bar.data(), &length);
    trace(1, std::string(78, '-'));
    trace(1, "BEGIN S.A. PASS: " + number(pass));
    trace(1, std::string(78, '-'));
    const int32_t before = tpo_->NROWS;
    unfinished_ = false;
    if (!runExpressions(pass)) return status_;
    trace(1, "EXIT FROM SYM EXEC LOOP...");
    report(kRefreshRows, tpo_->NROWS);
    trace(1, " NUMBER OF NEW ROWS DEFINED: " + number(tpo_->NROWS - before) +
                 "   TOTAL ROWS DEFINED: " + number(tpo_->NROWS));
    trace(1, " INDEX OF OBJECTIVE (0 IF NONE) = " + number(tpo_->OBJROW));
    if (tpo_->NROWS != before) {
      trace(1, "BUILDING COLUMN LISTS FOR NEWLY DEFINED ROWS...");
      trace(1, "NDFSAV, NUMCON= " + number(before) + " " + number(tpo_->NROWS));
      classifyNewRows(before + 1);
    } else if (unfinished_) {
      trace(1, "MODEL IS ILL-DEFINED.  EXITING...");
      return fail(kAnalysisIllDefined, unfinished_expression_, unfinished_name_,
                  unfinished_position_);
    }
    trace(1, "EQUALITIES, SNF EQ, INEQUALITIES: " + number(singletons_ + others_) + " " +
                 number(singletons_) + " " + number(inequalities_));
    undecided_ = false;
    if (singletons_ + others_ > 0 && !findFixed(pass)) return status_;
    if (unfinished_) {
      trace(1, "UNDEFINED EXPRESSIONS REMAIN.  TRY AGAIN...");
      if (stopped()) return status_;
      continue;
    }
    if (undecided_ && tpo_->GENOFFSET > last_fixed_) {
      last_fixed_ = tpo_->GENOFFSET;
      trace(1, "ADDITIONAL FIXED VARS FOUND IN LINEAR RED MODE...TRY AGAIN...");
      continue;
    }
    last_fixed_ = tpo_->GENOFFSET;
    const bool first_decision = !decided_once_;
    decided_once_ = true;
    if (!first_decision || std::find(another_.begin(), another_.end(), 1) == another_.end()) break;
    for (int32_t k = 1; k <= tpo_->NUMEXP; ++k) setDone(k, another_[static_cast<size_t>(k)] == 0);
    final_round_ = true;
  }
  trace(1, "ALL EXPRESSIONS NOW DEFINED...RE-PERMUTING...");
  if (!writeOrders()) return status_;
  if (tpo_->NNONUNIQ > 0) status_ = kAnalysisApproximate;
  return status_;
}

bool Analysis::findFixed(int32_t pass) {
  trace(1, "MODEL HAS EQUALITIES, SOLVE FOR FIXED VARS...");
  std::vector<Pair> pairs;
  if (!matchPairs(&pairs)) return false;
  fixed_.clear();
  tpo_->GENOFFSET = 0;
  if (pairs.empty()) return true;
  if (tpo_->SUBOUT == 0) {
    trace(1, "SKIPPING REDUCTION DUE TO SUBOUT OPTION...");
  } else {
    std::vector<int32_t> order;
    if (!orderPairs(pairs, &order)) return false;
    acceptPairs(pairs, order);
    if (status_ != kAnalysisDone) return false;
  }
  report(kRefreshVariables, tpo_->NVARS - tpo_->GENOFFSET);
  report(kRefreshRows, tpo_->NROWS - tpo_->GENOFFSET);
  if (stopped()) return false;
  trace(2, " NO. OF FIXED VARS FOUND: " + number(tpo_->GENOFFSET));
  if (!solveFixed(pass)) return false;
  if (stopped()) return false;
  traceValues();
  return true;
}

// The matched pairs, one per matched variable in variable order.
bool Analysis::matchPairs(std::vector<Pair> *pairs) {
  try {
    trace(1, "PERMUTING ROWS, SNG 1ST, EQ 2ND, THEN INEQS...");
    std::vector<int32_t> rows(1), starts(1), lengths(1), columns(1);
    for (int32_t want : {1, 2}) {
      for (int32_t r = 1; r <= tpo_->NROWS; ++r) {
        const int32_t n = rowVariables(r);
        if (n < 1 || (want == 1) != (n == 1)) continue;
        const auto start = static_cast<int32_t>(columns.size());
        for (int32_t k = columnStart(r); k <= columnEnd(r); ++k) {
          if (columnAt(k) != 0) columns.push_back(columnAt(k));
        }
        if (static_cast<int32_t>(columns.size()) == start) continue;
        rows.push_back(r);
        starts.push_back(start);
        lengths.push_back(static_cast<int32_t>(columns.size()) - start);
      }
    }
    const auto m = static_cast<int32_t>(rows.size()) - 1;
    const int32_t n = top_;
    std::vector<int32_t> assignment(static_cast<size_t>(n) + 1), visits(assignment);
    std::vector<int32_t> links(static_cast<size_t>(m) + 1), lookahead(links), scans(links);
    trace(1, "CALL TRNREC TO ASSIGN VARS TO ROWS...");
    int32_t matched = 0, undecided = 0, interrupted = 0;
    TRNREC(work_, tpo_, &n, &m, rows.data(), columns.data(), starts.data(), lengths.data(),
           assignment.data(), &matched, links.data(), lookahead.data(), visits.data(), scans.data(),
           &undecided, &interrupted);
    undecided_ = undecided != 0;
    if (stopped()) return false;
    trace(1, "NO. OF VARS ASSIGNED IN TRNREC: " + number(matched));
    if (matched > 0) trace(1, "TRNREC ASSIGNMENTS:");
    for (int32_t j = 1; j <= n && matched > 0; ++j) {
      const int32_t i = assignment[static_cast<size_t>(j)];
      if (i == 0) continue;
      const int32_t row = rows[static_cast<size_t>(i)];
      pairs->push_back({row, j});
      trace(1, "    VARIABLE: " + padded(names_.variableName(j), 20) +
                   " ASSIGNED TO ROW: " + names_.rowName(row));
    }
  } catch (const std::bad_alloc &) {
    fail(kAnalysisNoMemory, kMemoryLists);
    return false;
  }
  return true;
}

// The order in which the pairs are walked: BTFORD's blocks of the dependency graph (pair k
// depends on pair p when k's row holds p's variable), moved by SNGMOV.
bool Analysis::orderPairs(const std::vector<Pair> &pairs, std::vector<int32_t> *order) {
  const auto n = static_cast<int32_t>(pairs.size());
  std::vector<int32_t> first(static_cast<size_t>(n) + 1), last(first), arcs;
  try {
    std::vector<int32_t> position(static_cast<size_t>(top_) + 1);
    for (int32_t k = 1; k <= n; ++k) position[static_cast<size_t>(pairs[k - 1].variable)] = k;
    arcs.reserve(kListCapacity);
    arcs.push_back(0);
    for (int32_t k = 1; k <= n; ++k) {
      const int32_t row = pairs[static_cast<size_t>(k - 1)].row;
      first[static_cast<size_t>(k)] = static_cast<int32_t>(arcs.size());
      for (int32_t c = columnStart(row); c <= columnEnd(row); ++c) {
        const int32_t p = position[static_cast<size_t>(columnAt(c))];
        if (p != 0 && p != k) arcs.push_back(p);
      }
      last[static_cast<size_t>(k)] = static_cast<int32_t>(arcs.size()) - 1;
    }
  } catch (const std::bad_alloc &) {
    fail(kAnalysisNoMemory, kMemoryGraph);
    return false;
  }
  try {
    trace(1, "CALLING BTFORD AND SNGMOV TO TRIANGULARIZE...");
    order->assign(static_cast<size_t>(n) + 1, 0);
    std::vector<int32_t> starts(static_cast<size_t>(n) + 1), w1(starts), w2(starts), w3(starts);
    const auto entries = static_cast<int32_t>(arcs.size()) - 1;
    int32_t blocks = 0;
    BTFORD(&n, &entries, first.data(), last.data(), arcs.data(), order->data(), starts.data(),
           w1.data(), w2.data(), w3.data(), &blocks);
    if (blocks < 0) {
      fail(kAnalysisInternal);
      return false;
    }
    if (stopped()) return false;
    SNGMOV(&n, arcs.data(), first.data(), last.data(), &blocks, order->data(), starts.data(),
           w1.data(), w2.data(), w3.data());
    if (stopped()) return false;
  } catch (const std::bad_alloc &) {
    fail(kAnalysisNoMemory, kMemoryOrdering);
    return false;
  }
  return true;
}

// Walks the pairs in order: a pair is fixed when every other variable of its row was fixed
// before it.
void Analysis::acceptPairs(const std::vector<Pair> &pairs, const std::vector<int32_t> &order) {
  std::vector<char> fixed(static_cast<size_t>(top_) + 1, 0);
  for (size_t p = 1; p < order.size(); ++p) {
    const Pair &pair = pairs[static_cast<size_t>(order[p] - 1)];
    bool known = true;
    for (int32_t c = columnStart(pair.row); c <= columnEnd(pair.row) && known; ++c) {
      const int32_t j = columnAt(c);
      known = j != 0 && (j == pair.variable || fixed[static_cast<size_t>(j)] != 0);
    }
    if (!known) continue;
    fixed_.push_back(pair);
    tpo_->GENOFFSET = static_cast<int32_t>(fixed_.size());
    report(kCountVariables, tpo_->NVARS - tpo_->GENOFFSET);
    report(kCountRows, tpo_->NROWS - tpo_->GENOFFSET);
    if (stopped()) return;
    fixed[static_cast<size_t>(pair.variable)] = 1;
  }
}

// Solves every fixed pair in order and marks its variable fixed in this pass.
bool Analysis::solveFixed(int32_t pass) {
  tpo_->NNONUNIQ = 0;
  if (fixed_.empty()) return true;
  if (!sizeBlock(work_, tpo_, kTypeInt, 2 * tpo_->GENOFFSET, &tpo_->NONUNIQBLK)) {
    fail(kAnalysisNoMemory, kMemoryLists);
    return false;
  }
  const std::vector<int32_t> code = copyInstructionList(work_, tpo_);
  std::vector<int32_t> tuple;
  for (const Pair &pair : fixed_) {
    ScalarRowCode row;
    double residual = 0.0;
    int32_t evaluations = 0;
    int32_t solved = kSolveFailed;
    if (loadScalarRow(work_, tpo_, pair.row, &tuple, &row)) {
      SECSLV(work_, tpo_, &row, code.data(), &pair.variable, &residual, &evaluations, &solved);
    }
    if (solved == kSolveNotIntegral) {
      fail(kAnalysisIntegerInfeasible, pair.row, pair.variable);
      return false;
    }
    if (solved != kSolveDone && solved != kSolveNotIsolated) {
      fail(kAnalysisSolveFailed, pair.row, pair.variable, evaluations);
      return false;
    }
    if (solved == kSolveNotIsolated) {
      putBlkInt(work_, tpo_, tpo_->NONUNIQBLK, 2 * tpo_->NNONUNIQ + 1, pair.row);
      putBlkInt(work_, tpo_, tpo_->NONUNIQBLK, 2 * tpo_->NNONUNIQ + 2, pair.variable);
      ++tpo_->NNONUNIQ;
    }
    const int32_t j = pair.variable;
    const int32_t fixing = blockIntAt(work_, tpo_, tpo_->VARIBLK[kVarInt1], j);
    putBlkInt(work_, tpo_, tpo_->VARIBLK[kVarInt1], j, std::min(fixing, pass));
    putBlkInt(work_, tpo_, tpo_->VARIBLK[kVarStatus], j, kFixedStatus);
    if (tpo_->SPSTAGES > 0) {
      putBlkInt(work_, tpo_, tpo_->VARSTGBLK, j, kUnassignedStage);
      putBlkInt(work_, tpo_, tpo_->VARSTGMARK, j, 0);
    }
  }
  return true;
}

void Analysis::traceValues() {
  if (tpo_->TRACELVL < 1) return;
  trace(1, " VARIABLE VALUES:");
  for (int32_t j = 1; j <= top_; ++j) {
    if (!isVariable(j)) continue;
    const int32_t status = variableStatus(j);
    const char *mark = status == kFixedStatus ? "F" : (status > kFixedStatus ? "P" : " ");
    const double value = blockDblAt(work_, tpo_, tpo_->VARPRIMAL, j);
    const int32_t pass = blockIntAt(work_, tpo_, tpo_->VARIBLK[kVarInt1], j);
    trace(1, mark + rightAligned(j, 7) + ". " + padded(names_.variableName(j), 20) + " " +
                 real(value) + " " + number(pass));
  }
}

// COLORDER/COLPOS and ROWORDER/ROWPOS: the fixed pairs first, then every other variable and row
// in number order; in a stochastic model the variables of no stage go behind the others.
bool Analysis::writeOrders() {
  const int32_t n = tpo_->NVARS;
  const int32_t m = tpo_->NROWS;
  const int32_t sizes[] = {0, n, top_};
  for (int32_t k : {kColOrder, kColPos}) {
    if (!sizeBlock(work_, tpo_, kTypeInt, sizes[k], &tpo_->ANABLK[k])) {
      fail(kAnalysisNoMemory, kMemoryOrdering);
      return false;
    }
    tpo_->ANACNT[k] = sizes[k];
  }
  for (int32_t k : {kRowOrder, kRowPos}) {
    if (!sizeBlock(work_, tpo_, kTypeInt, m, &tpo_->ANABLK[k])) {
      fail(kAnalysisNoMemory, kMemoryOrdering);
      return false;
    }
    tpo_->ANACNT[k] = m;
  }
  std::vector<int32_t> columns, rows;
  std::vector<char> variable_fixed(static_cast<size_t>(top_) + 1, 0);
  std::vector<char> row_fixed(static_cast<size_t>(m) + 1, 0);
  for (const Pair &pair : fixed_) {
    columns.push_back(pair.variable);
    rows.push_back(pair.row);
    variable_fixed[static_cast<size_t>(pair.variable)] = 1;
    row_fixed[static_cast<size_t>(pair.row)] = 1;
  }
  const auto is_random = [this](int32_t j) { return isRandomStage(variableStage(work_, tpo_, j)); };
  std::vector<int32_t> random;
  for (int32_t j = 1; j <= top_; ++j) {
    if (!isVariable(j) || variable_fixed[static_cast<size_t>(j)] != 0) continue;
    (is_random(j) ? random : columns).push_back(j);
  }
  columns.insert(columns.end(), random.begin(), random.end());
  tpo_->NRANDOM = static_cast<int32_t>(random.size());
  for (int32_t r = 1; r <= m; ++r) {
    if (row_fixed[static_cast<size_t>(r)] == 0) rows.push_back(r);
  }
  for (int32_t p = 1; p <= std::min(n, static_cast<int32_t>(columns.size())); ++p) {
    const int32_t j = columns[static_cast<size_t>(p - 1)];
    putBlkInt(work_, tpo_, tpo_->ANABLK[kColOrder], p, j);
    putBlkInt(work_, tpo_, tpo_->ANABLK[kColPos], j, p);
  }
  for (int32_t p = 1; p <= m; ++p) {
    const int32_t r = rows[static_cast<size_t>(p - 1)];
    putBlkInt(work_, tpo_, tpo_->ANABLK[kRowOrder], p, r);
    putBlkInt(work_, tpo_, tpo_->ANABLK[kRowPos], r, p);
  }
  return true;
}

void Analysis::finish() {
  RLSBLK(tpo_, &marks_);
  RLSBLK(tpo_, &list_);
  if (isLiveBlock(tpo_, tpo_->ROWTUPBLK)) {
    sizeBlock(work_, tpo_, kTypeInt, tpo_->NROWTUP + 1, &tpo_->ROWTUPBLK);
  }
  TSBREMV();
  trace(1, "EXIT SYMBOLIC EXECUTOR");
}

}  // namespace

void STRANL(WORKAREA *work, TPOTYPE *tpo, const int32_t *count, const int32_t *submodels,
            int32_t *status) {
  Analysis analysis(work, tpo);
  try {
    *status = analysis.run(*count, submodels);
  } catch (const std::bad_alloc &) {
    *status = kAnalysisNoMemory;
  }
  analysis.finish();
}
