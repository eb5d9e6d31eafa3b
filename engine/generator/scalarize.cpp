// The scalarizing and the linear route (see scalarize.h).
#include "engine/generator/scalarize.h"

#include <string>
#include <utility>

#include "engine/core/host_unit.h"
#include "engine/core/line_output.h"
#include "engine/core/model_release.h"
#include "engine/core/model_tables.h"
#include "engine/core/names.h"
#include "engine/core/solver_calls.h"
#include "engine/core/solver_model.h"
#include "engine/core/workmem.h"
#include "engine/generator/scalar_model.h"
#include "engine/generator/stop_requests.h"
#include "engine/language/ilist.h"
#include "zunka.h"

namespace {

// The linear route cuts its code array back to this after a larger row.
constexpr int32_t kCodeKeep = 1000000;
// The row-wise builder's answer to a row that is not linear.
constexpr int32_t kNotAffine = 2054;
constexpr int32_t kNameBuffer = 1024;

// The store and the routes number heap exhaustion separately, so that one code is translated.
// Success and exhausted work memory pass through unchanged.
int32_t heapStatus(int32_t status) {
  return status == kSclNoHeap ? kXlatNoHeap : status;
}

// Any sense other than greater or less is treated as an equality.
char rowType(int32_t nrtype) {
  if (nrtype == kRowGreater) return 'G';
  if (nrtype == kRowLess) return 'L';
  return 'E';
}

// Every sense but minimize yields -1, so this is meant for objective rows. The dummy objectives
// pass 1 directly, which is minimize.
int32_t objectiveSense(int32_t nrtype) {
  return nrtype == kRowMinimize ? 1 : -1;
}

int32_t nrtype(const WORKAREA *work, const TPOTYPE *tpo, int32_t r) {
  return blockIntAt(work, tpo, tpo->ROWIBLK[kRowSense], r);
}

// The objective takes position F + 1 of the row order, the row there its place.
void putObjectiveFirst(WORKAREA *work, TPOTYPE *tpo) {
  if (tpo->OBJROW <= 0) return;
  const int32_t first = tpo->GENOFFSET + 1;
  const int32_t p = rowPosition(work, tpo, tpo->OBJROW);
  if (p <= first) return;
  // The displaced row is read before its place is overwritten. With F = 2, the objective at
  // position 5 and row 9 at position 3, the swap leaves the objective at 3 and row 9 at 5. The
  // order array and the per-row position array are both updated, because each must remain the
  // inverse of the other.
  const int32_t other = rowAtPosition(work, tpo, first);
  putBlkInt(work, tpo, tpo->ANABLK[kRowOrder], first, tpo->OBJROW);
  putBlkInt(work, tpo, tpo->ANABLK[kRowOrder], p, other);
  putBlkInt(work, tpo, tpo->ROWIBLK[kRowGenPos], tpo->OBJROW, first);
  putBlkInt(work, tpo, tpo->ROWIBLK[kRowGenPos], other, p);
}

// Progress of position i, the status window refreshed, and the stop reason as a route status.
int32_t progress(TPOTYPE *tpo, int32_t done) {
  // Both row loops call this before translating a row, so a stop takes effect between rows and no
  // half-translated row is recorded or handed over. Any answer of CHKINT not listed below lets the
  // loop go on.
  TSBUPDT(&done);
  NWATSUPC(&tpo->HOSTCTX, tpo->SOLVPROGI, tpo->SOLVPROGD);
  switch (CHKINT(tpo)) {
    case kStopInterrupt:
      return kRouteInterrupted;
    case kStopTimeLimit:
      return kRouteTimeLimit;
    case kStopIterationLimit:
      return kRouteIterationLimit;
    default:
      return 0;
  }
}

// The total is the number of rows in the run, the same scale as the i - F that the row loops
// report through progress.
void postProgress(TPOTYPE *tpo, int32_t total, const std::string &text) {
  const auto length = static_cast<int32_t>(text.size());
  TSBPOST(tpo, &total, text.c_str(), &length);
}

int32_t codeCount(const TPOTYPE *tpo) {
  return tpo->LPDATCNT[kSclCode];
}

// Shrinks array k to exactly `count` elements (none: released).
int32_t trimArray(WORKAREA *work, TPOTYPE *tpo, int32_t k, int32_t type, int32_t count,
                  int32_t *capacity) {
  const int32_t status = resizeScalarArray(work, tpo, k, type, count);
  // The recorded capacity has to follow the array, since RSVCODE and PUTNUM decide from it whether
  // there is room.
  if (status == 0) *capacity = count > 0 ? count : 0;
  return heapStatus(status);
}

// The dummy constraint over the dummy variable N: EP_PUSH_VAR N, appended to the code.
int32_t appendDummyRow(WORKAREA *work, TPOTYPE *tpo) {
  // Room for both words is reserved at once, because PUTCODE does not check the capacity.
  const int32_t two = 2;
  const int32_t status = RSVCODE(work, tpo, &two);
  if (status != 0) return heapStatus(status);
  // Code numbers variables from zero, so the dummy, stored after the real variables, has index
  // NGENCOLS: with 4 variables it is the fifth and its index is 4.
  const int32_t code[2] = {EP_PUSH_VAR, tpo->NGENCOLS};
  PUTCODE(work, tpo, &code[0]);
  PUTCODE(work, tpo, &code[1]);
  return 0;
}

// The dummy objective: minimize the constant 0.
int32_t appendDummyObjective(WORKAREA *work, TPOTYPE *tpo) {
  // The objective needs two words, the push and the number's index, so a capacity of 0 or 1 is too
  // small. PUTNUM below writes the second word without reserving room for it.
  if (tpo->SCLCODECAP <= 1) {
    const int32_t status = resizeScalarArray(work, tpo, kSclCode, kTypeInt, 256);
    if (status != 0) return heapStatus(status);
    tpo->SCLCODECAP = 256;
  }
  const int32_t push = EP_PUSH_NUM;
  PUTCODE(work, tpo, &push);
  const double zero = 0.0;
  return heapStatus(PUTNUM(work, tpo, &zero));
}

int32_t allocateRowTables(WORKAREA *work, TPOTYPE *tpo, int32_t m) {
  for (const auto &[k, type] :
       {std::pair{kSclRowBegin, kTypeInt}, std::pair{kSclRowLength, kTypeInt},
        std::pair{kSclRowType, kTypeChar}}) {
    // One entry more than the rows leaves space for the dummy constraint even when no row is an
    // objective: 4 rows get 5 entries. If an allocation fails, the tables already granted are left
    // for SCALARIZEMODEL to release.
    const int32_t status = resizeScalarArray(work, tpo, k, type, m + 1);
    if (status != 0) return heapStatus(status);
  }
  return 0;
}

int32_t scalarizeRows(WORKAREA *work, TPOTYPE *tpo) {
  const int32_t f = tpo->GENOFFSET;
  int32_t constraints = 0;
  for (int32_t i = f + 1; i <= tpo->NROWS; ++i) {
    if (const int32_t stop = progress(tpo, i - f); stop != 0) return stop;
    // The word count before translation is the zero-based offset of the row's code. If it goes
    // from 10 to 17, the row begins at 10 and has 7 words.
    const int32_t c0 = codeCount(tpo);
    const int32_t r = rowAtPosition(work, tpo, i);
    const int32_t status = GENROW(work, tpo, &r);
    // Positive values alone are errors here; zero or a negative status lets the row be recorded.
    if (status > 0) return status;
    const int32_t length = codeCount(tpo) - c0;
    // The objective's place is kept in its own fields and it takes no constraint number, so the
    // constraints stay numbered from 1 without a gap.
    if (r == tpo->OBJROW) {
      tpo->SCLOBJBEG = c0;
      tpo->SCLOBJLEN = length;
      tpo->SCLOBJSENSE = objectiveSense(nrtype(work, tpo, r));
      continue;
    }
    ++constraints;
    putScalarInt(work, tpo, kSclRowBegin, constraints, c0);
    putScalarInt(work, tpo, kSclRowLength, constraints, length);
    putScalarChar(work, tpo, kSclRowType, constraints, rowType(nrtype(work, tpo, r)));
  }
  // The count is stored once all rows are through, and finishScalarModel takes it from there.
  tpo->LPDATCNT[kSclRowBegin] = constraints;
  return 0;
}

int32_t finishScalarModel(WORKAREA *work, TPOTYPE *tpo) {
  const int32_t constraints = tpo->LPDATCNT[kSclRowBegin];
  tpo->SCLDUMMY = tpo->NGENCOLS < 1 || constraints < 1 ? 1 : 0;
  if (tpo->SCLDUMMY == 1) {
    const int32_t k = constraints + 1;
    // The offset must be taken before appendDummyRow extends the code, otherwise it would point
    // past the dummy's two words.
    putScalarInt(work, tpo, kSclRowBegin, k, codeCount(tpo));
    putScalarInt(work, tpo, kSclRowLength, k, 2);
    putScalarChar(work, tpo, kSclRowType, k, 'E');
    if (const int32_t status = appendDummyRow(work, tpo); status != 0) return status;
    tpo->LPDATCNT[kSclRowBegin] = k;
  }
  // Trimming comes last because it removes all spare room, which the dummy row above may still
  // need.
  const int32_t status =
      trimArray(work, tpo, kSclNumbers, kTypeDouble, tpo->LPDATCNT[kSclNumbers], &tpo->SCLNUMCAP);
  if (status != 0) return status;
  return trimArray(work, tpo, kSclCode, kTypeInt, codeCount(tpo), &tpo->SCLCODECAP);
}

// ---- The linear route ----

int32_t solverFailed(TPOTYPE *tpo, int32_t code, const char *routine) {
  tpo->SCLSOLVERR = code;
  setFailedRoutine(tpo, routine);
  return kRouteSolverFailed;
}

// The builder's answer to row r: 2054 names the row, any other failure the routine.
int32_t rowRefused(WORKAREA *work, TPOTYPE *tpo, int32_t code, int32_t r, const char *routine) {
  if (code != kNotAffine) return solverFailed(tpo, code, routine);
  tpo->SCLSOLVERR = code;
  char name[kNameBuffer];
  // ROWNAME receives the buffer size in this variable and leaves the name's length in it, so the
  // string is built from the length and not from a terminator.
  int32_t length = kNameBuffer;
  ROWNAME(work, tpo, &r, name, &length);
  setFailedRoutine(tpo, std::string(name, static_cast<size_t>(length)));
  return kRouteNotLinear;
}

// The counts include the dummy row and the dummy column when they are needed. BLDVARS has stored
// the dummy's type and bounds after the real variables in either case, so the arrays are long
// enough for the larger column count.
int32_t openBuilder(WORKAREA *work, TPOTYPE *tpo, int32_t constraints, int32_t dummy) {
  const int32_t rows = constraints + dummy;
  const int32_t objectives = 1;
  const int32_t columns = tpo->NGENCOLS + dummy;
  const int32_t code =
      ZKloadLPInstRowWiseZ(&tpo->SOLVMODEL, &rows, &objectives, &columns,
                           static_cast<const char *>(scalarArray(work, tpo, kSclVarType)),
                           static_cast<const double *>(scalarArray(work, tpo, kSclLower)),
                           static_cast<const double *>(scalarArray(work, tpo, kSclUpper)));
  return code != 0 ? solverFailed(tpo, code, "ZKloadLPInstRowWise") : 0;
}

int32_t addDummyObjective(TPOTYPE *tpo) {
  const int32_t one = 1;
  const double zero = 0.0;
  int32_t code = ZKaddLRWNumbersZ(&tpo->SOLVMODEL, &one, &zero);
  if (code != 0) return solverFailed(tpo, code, "ZKaddLRWNumbers");
  const int32_t length = 2;
  // The zero was the first number given to the builder, so the code refers to it by index 0.
  const int32_t words[2] = {EP_PUSH_NUM, 0};
  int32_t output = 0;
  code = ZKaddLRWobjectiveZ(&tpo->SOLVMODEL, &one, &length, words, &output);
  if (code != 0) return solverFailed(tpo, code, "ZKaddLRWobjective");
  // The builder now holds one number, so the first number of the first row must get index 1.
  tpo->SCLNUMBASE = 1;
  return 0;
}

// Hands the translated row r to the builder: its numbers, then its code.
int32_t passRow(WORKAREA *work, TPOTYPE *tpo, int32_t r, bool objective) {
  const int32_t numbers = tpo->LPDATCNT[kSclNumbers];
  // Numbers go to the builder before the code that refers to them by index. A row without numbers
  // skips the call, as the table may not even exist then.
  if (numbers > 0) {
    const int32_t code =
        ZKaddLRWNumbersZ(&tpo->SOLVMODEL, &numbers,
                         static_cast<const double *>(scalarArray(work, tpo, kSclNumbers)));
    if (code != 0) return solverFailed(tpo, code, "ZKaddLRWNumbers");
  }
  const int32_t length = codeCount(tpo);
  const auto *words = static_cast<const int32_t *>(scalarArray(work, tpo, kSclCode));
  int32_t output = 0;
  if (objective) {
    const int32_t sense = objectiveSense(nrtype(work, tpo, r));
    const int32_t code = ZKaddLRWobjectiveZ(&tpo->SOLVMODEL, &sense, &length, words, &output);
    return code != 0 ? rowRefused(work, tpo, code, r, "ZKaddLRWobjective") : 0;
  }
  const char type = rowType(nrtype(work, tpo, r));
  const int32_t code = ZKaddLRWconstraintZ(&tpo->SOLVMODEL, &type, &length, words, &output);
  return code != 0 ? rowRefused(work, tpo, code, r, "ZKaddLRWconstraint") : 0;
}

// A large row leaves the code array as large as it was: cut it back.
int32_t trimCode(WORKAREA *work, TPOTYPE *tpo) {
  if (tpo->SCLCODECAP <= kCodeKeep) return 0;
  const int32_t from = tpo->SCLCODECAP;
  // The words lost by shrinking are no longer needed: the row has been passed on, and generateRows
  // sets the count to 0 before the next one. A row that drove the capacity to 3,000,000 words is
  // thus cut back to 1,000,000, while smaller arrays are left alone.
  const int32_t status = resizeScalarArray(work, tpo, kSclCode, kTypeInt, kCodeKeep);
  if (status != 0) return heapStatus(status);
  tpo->SCLCODECAP = kCodeKeep;
  if (tpo->TRACELVL >= 1) {
    outputLine(
        tpo, tpo->OUTUNIT,
        " TRIM BACK MAX INS FROM: " + std::to_string(from) + " TO: " + std::to_string(kCodeKeep));
  }
  return 0;
}

int32_t generateRows(WORKAREA *work, TPOTYPE *tpo) {
  const int32_t f = tpo->GENOFFSET;
  for (int32_t i = f + 1; i <= tpo->NROWS; ++i) {
    if (const int32_t stop = progress(tpo, i - f); stop != 0) return stop;
    // The base moves past the previous row's numbers before their count is cleared; in the other
    // order, indices would repeat. With a base of 1 and 3 numbers in the last row, the next row's
    // numbers start at index 4.
    tpo->SCLNUMBASE += tpo->LPDATCNT[kSclNumbers];
    tpo->LPDATCNT[kSclNumbers] = 0;
    tpo->LPDATCNT[kSclCode] = 0;
    const int32_t r = rowAtPosition(work, tpo, i);
    // The row number stands here during translation; a solver failure in passRow replaces it with
    // the library's code.
    tpo->SCLSOLVERR = r;
    if (const int32_t status = GENROW(work, tpo, &r); status > 0) return status;
    // The position alone identifies the objective, which holds because buildLinearModel calls
    // putObjectiveFirst before this loop.
    const bool objective = i == f + 1 && tpo->OBJROW > 0;
    if (const int32_t status = passRow(work, tpo, r, objective); status != 0) return status;
    // The array may be cut back only after passRow, which reads the row's words from it.
    if (const int32_t status = trimCode(work, tpo); status != 0) return status;
  }
  return 0;
}

int32_t buildLinearModel(WORKAREA *work, TPOTYPE *tpo) {
  // The variable arrays come first because openBuilder passes them to the library.
  if (const int32_t status = heapStatus(BLDVARS(work, tpo)); status != 0) return status;
  // The builder must be told its size when it is opened, before any row is translated, so the
  // constraints are counted from positions. With NROWS = 12, F = 2 and an objective, that gives 9.
  const int32_t constraints = tpo->NROWS - tpo->GENOFFSET - (tpo->OBJROW > 0 ? 1 : 0);
  const int32_t dummy = constraints < 1 || tpo->NGENCOLS < 1 ? 1 : 0;
  tpo->SCLDUMMY = dummy;
  if (const int32_t status = openBuilder(work, tpo, constraints, dummy); status != 0) {
    return status;
  }
  // The builder gets an objective before any constraint: either the model's own, moved to the
  // first position, or the dummy added at once.
  if (tpo->OBJROW > 0) {
    putObjectiveFirst(work, tpo);
  } else if (const int32_t status = addDummyObjective(tpo); status != 0) {
    return status;
  }
  postProgress(tpo, tpo->NROWS - tpo->GENOFFSET, " Generating linear program ...");
  if (const int32_t status = generateRows(work, tpo); status != 0) return status;
  // The dummy row was already counted in openBuilder and has to be delivered before the model is
  // built. It needs no numbers, so its words go straight to the builder without using the store.
  if (dummy == 1) {
    const char type = 'E';
    const int32_t length = 2;
    const int32_t words[2] = {EP_PUSH_VAR, tpo->NGENCOLS};
    int32_t output = 0;
    const int32_t code = ZKaddLRWconstraintZ(&tpo->SOLVMODEL, &type, &length, words, &output);
    if (code != 0) return solverFailed(tpo, code, "ZKaddLRWconstraint");
  }
  const int32_t code = ZKbuildLRWModelZ(&tpo->SOLVMODEL);
  return code != 0 ? solverFailed(tpo, code, "ZKbuildLRWModel") : 0;
}

int32_t buildScalarModel(WORKAREA *work, TPOTYPE *tpo) {
  putObjectiveFirst(work, tpo);
  const int32_t m = tpo->NROWS - tpo->GENOFFSET;
  if (const int32_t status = heapStatus(BLDVARS(work, tpo)); status != 0) return status;
  if (const int32_t status = allocateRowTables(work, tpo, m); status != 0) return status;
  tpo->SCLOBJBEG = 0;
  tpo->SCLOBJLEN = 0;
  tpo->SCLOBJSENSE = 0;
  // The dummy objective is written before any row, so its code starts at offset 0 with length 2,
  // and the first row's code begins after it.
  if (tpo->OBJROW <= 0) {
    tpo->SCLOBJSENSE = 1;
    tpo->SCLOBJLEN = 2;
    if (const int32_t status = appendDummyObjective(work, tpo); status != 0) return status;
  }
  postProgress(tpo, m, " Scalarizing model ...");
  if (const int32_t status = scalarizeRows(work, tpo); status != 0) return status;
  return finishScalarModel(work, tpo);
}

}  // namespace

// The store's own status codes are returned here, so both routes pass the result through
// heapStatus.
int32_t BLDVARS(WORKAREA *work, TPOTYPE *tpo) {
  const int32_t n = tpo->NGENCOLS;
  for (const auto &[k, type] :
       {std::pair{kSclVarType, kTypeChar}, std::pair{kSclLower, kTypeDouble},
        std::pair{kSclUpper, kTypeDouble}}) {
    const int32_t status = resizeScalarArray(work, tpo, k, type, n + 1);
    if (status != 0) return status;
  }
  tpo->SCLNINT = 0;
  tpo->SCLNBIN = 0;
  const double big = tpo->BIGNUM;
  for (int32_t j = 1; j <= n; ++j) {
    const int32_t v = variableAtPosition(work, tpo, tpo->GENOFFSET + j);
    double lower = blockDblAt(work, tpo, tpo->GENLOBLK, v);
    double upper = blockDblAt(work, tpo, tpo->GENUPBLK, v);
    // A lower bound of 0 with an upper bound of -BIGNUM is an encoding for a free variable, not an
    // empty range, and becomes -BIGNUM to BIGNUM. The exact comparisons leave every other pair as
    // it is.
    if (lower == 0.0 && upper == -big) {
      lower = -big;
      upper = big;
    }
    char type = 'C';
    if (blockIntAt(work, tpo, tpo->GENINTBLK, v) != 0) {
      // SCLNINT counts the binaries too, so SCLNBIN is a part of it. An integer variable in [0, 1]
      // becomes 'B', one in [0, 5] stays 'I'.
      ++tpo->SCLNINT;
      type = lower == 0.0 && upper == 1.0 ? 'B' : 'I';
      if (type == 'B') ++tpo->SCLNBIN;
    }
    putScalarChar(work, tpo, kSclVarType, j, type);
    putScalarDbl(work, tpo, kSclLower, j, lower);
    putScalarDbl(work, tpo, kSclUpper, j, upper);
  }
  // The dummy's entry is written whether or not it will be used, since at this point it is not
  // settled here whether the model needs one.
  putScalarChar(work, tpo, kSclVarType, n + 1, 'C');
  putScalarDbl(work, tpo, kSclLower, n + 1, 0.0);
  putScalarDbl(work, tpo, kSclUpper, n + 1, big);
  return 0;
}

int32_t GENROW(WORKAREA *work, TPOTYPE *tpo, const int32_t *row) {
  // The row's tuple record: its length n, its n index sets, then the n member numbers.
  const int32_t t = blockIntAt(work, tpo, tpo->ROWIBLK[kRowTuple], *row);
  const int32_t n = t > 0 ? blockIntAt(work, tpo, tpo->ROWTUPBLK, t) : 0;
  // This test guards the fixed-size tuple array, so it has to precede the copy. A row without a
  // tuple record has n = 0 and goes through with an all-zero tuple.
  if (n > kXlatIndexMax) return kXlatTooManyIndices;
  int32_t tuple[kXlatIndexMax] = {};
  for (int32_t k = 1; k <= n; ++k) {
    // With the record at t = 10 and n = 2, the length is at 10, the index sets at 11 and 12, and
    // the members at 13 and 14.
    tuple[k - 1] = blockIntAt(work, tpo, tpo->ROWTUPBLK, int64_t{t} + n + k);
  }
  const int32_t start = rowCodeStart(work, tpo, *row);
  return XLATROW(work, tpo, &start, tuple, &n);
}

int32_t SCALARIZEMODEL(WORKAREA *work, TPOTYPE *tpo) {
  // The store is emptied first, because the counts and capacities it keeps are appended to and
  // would otherwise carry over from an earlier generation.
  RLSLPDAT(tpo);
  const int32_t status = buildScalarModel(work, tpo);
  // The status window is taken down on failure as well as success, which is why the building is a
  // separate function with many early returns and the cleanup sits here.
  TSBREMV();
  if (status != 0) RLSLPDAT(tpo);
  return status;
}

int32_t GENLPROW(WORKAREA *work, TPOTYPE *tpo) {
  RLSLPDAT(tpo);
  const int32_t status = buildLinearModel(work, tpo);
  TSBREMV();
  // The store goes even on success: the builder was given each row as it was made, and the solver
  // model is complete or abandoned by now.
  RLSLPDAT(tpo);
  return status;
}
