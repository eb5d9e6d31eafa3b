// PREPMODEL, GENMODEL and CHKDUPNAM (see generation_driver.h).
#include "engine/generator/generation_driver.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "engine/core/data_input.h"
#include "engine/core/host_unit.h"
#include "engine/core/line_output.h"
#include "engine/core/message_routine.h"
#include "engine/core/model_blocks.h"
#include "engine/core/model_release.h"
#include "engine/core/model_tables.h"
#include "engine/core/names.h"
#include "engine/core/solver_calls.h"
#include "engine/core/solver_model.h"
#include "engine/core/tpotype.h"
#include "engine/core/workmem.h"
#include "engine/generator/compile_driver.h"
#include "engine/generator/generation_snapshot.h"
#include "engine/generator/model_stats.h"
#include "engine/generator/scalar_dump.h"
#include "engine/generator/scalar_model.h"
#include "engine/generator/scalarize.h"
#include "engine/generator/set_dump.h"
#include "engine/generator/sos_data.h"
#include "engine/generator/squeeze.h"
#include "engine/generator/stochastic_handover.h"
#include "engine/generator/stochastic_listings.h"
#include "engine/generator/stochastic_records.h"
#include "engine/generator/stop_requests.h"
#include "engine/generator/structural_analyzer.h"
#include "engine/interpreter/user_function.h"
#include "engine/language/ilist.h"
#include "engine/language/ilist_listing.h"
#include "engine/language/text_snapshot.h"
#include "engine/language/value_storage.h"
#include "zunka.h"

namespace {

// Turns the compiled model into a model loaded in the solver library. PREPMODEL decides from the
// saved text whether there is work to do, compiles unless told to skip that, and calls GENMODEL,
// which takes one Generation object through run and then finish. run is a chain of stages in a
// fixed order, and a stage that returns false ends it. The stages share the state record and the
// object's own counts: fixed_ splits the row and column orders into a solved front part and the
// rest, and explicit_ counts the columns of that rest which are not mere data.
constexpr int32_t kOutOfMemory = 0;
constexpr int32_t kInterruptMessage = 73;
constexpr int32_t kNoHeapMessage = 175;
constexpr int32_t kSolverFailedMessage = 191;
constexpr int32_t kInternalError = 172;
constexpr int32_t kDataValueList = 1;

// The status-window counters (STATUPD codes; negative: the final value of a phase).
enum Counter : int32_t { kVariablesCounter = 1 };

// The state of one generation. GENMODEL makes a new object for each call, so the counts start at
// 0. There is no destructor that gives back work_list_, so finish must follow run whatever its
// result.
class Generation {
 public:
  Generation(WORKAREA *work, TPOTYPE *tpo) : work_(work), tpo_(tpo) {}
  bool run(int32_t count, const int32_t *submodels);
  void finish(bool done);

 private:
  void trace(int32_t level, const std::string &text) {
    if (tpo_->TRACELVL >= level) outputLine(tpo_, tpo_->OUTUNIT, text);
  }
  // The result is false in every case, so that a stage can show its message and leave in one
  // statement.
  bool fail(int32_t message) {
    showMessage(tpo_, message);
    return false;
  }
  // The message arguments, routine name and code, must be in place before fail shows the message.
  bool solverFailed(int32_t code, const char *routine) {
    setFailedRoutine(tpo_, routine);
    setMessageText(tpo_->MSGTEXT, routine);
    tpo_->MSGINT[1] = code;
    return fail(kSolverFailedMessage);
  }
  bool stopped() {
    const int32_t message = stopMessage(CHKINT(tpo_));
    // fail returns false, so the negation makes this true exactly when a stop message was due and
    // has been shown; with message 0 the right side is not evaluated.
    return message != 0 && !fail(message);
  }
  // Both arguments come by value because STATUPD takes addresses, which lets callers pass plain
  // expressions.
  void post(int32_t code, int32_t value) { STATUPD(&tpo_->HOSTCTX, &code, &value); }
  const int32_t *ints(int32_t blk) const {
    return reinterpret_cast<const int32_t *>(blkBytes(work_, tpo_, blk));
  }

  // The expression whose code holds instruction-list position `position` (0 none).
  int32_t expressionAt(int32_t position) const {
    // Expression k covers the positions from its own start up to the one before the start of k +
    // 1, so the start after the last expression must be stored too, as an end mark. With starts 1
    // and 8 and end mark 15, position 9 gives 2 and position 15 gives 0.
    for (int32_t k = 1; k <= tpo_->NUMEXP; ++k) {
      if (position >= expressionStart(work_, tpo_, k) &&
          position < expressionStart(work_, tpo_, k + 1)) {
        return k;
      }
    }
    return 0;
  }
  bool reset();
  bool variableVectors();
  bool runTimeValues();
  bool analyse(int32_t count, const int32_t *submodels);
  bool analysisContinues(int32_t status);
  bool separateFixed();
  bool moveParameters();
  bool matrix();
  bool loadScalarModel();
  bool loadFailed(int32_t code);
  bool sets();
  bool counters();
  bool names();
  bool rowMap();
  bool semicontinuous();
  void postCounters();

  WORKAREA *work_;
  TPOTYPE *tpo_;
  int32_t fixed_ = 0;     // F
  int32_t explicit_ = 0;  // N
  int32_t columns_ = 0;   // n of the loaded model
  int32_t rows_ = 0;      // m + 1 of the loaded model
  int32_t nonzeros_ = 0;
  int32_t integers_ = 0;
  int32_t linearized_integers_ = 0;  // integer columns the load's linearization added
  int32_t nl_nonzeros_ = 0;
  int32_t qc_nonzeros_ = 0;
  int32_t nl_rows_ = 0;
  int32_t nl_columns_ = 0;
  int32_t model_class_ = 0;
  int32_t work_list_ = 0;
  std::vector<double> start_;
};

bool Generation::reset() {
  // The stop request is polled before the old solver model is released, so a stop found here
  // leaves that model alone.
  if (stopped()) return false;
  RLSMOD(tpo_);
  if (const int32_t code = CRTMODEL(tpo_); code > 0) {
    tpo_->MSGINT[1] = code;
    setMessageText(tpo_->MSGTEXT, "ZKcreateModel");
    return fail(kSolverFailedMessage);
  }
  SQZVAR(work_, tpo_);
  return true;
}

// Every variable starts without bounds of its own: [0, +inf) under NONNEG, else free (the lower
// bound 0 with the upper bound -inf is the free mark of the matrix generator), not integer.
bool Generation::variableVectors() {
  const int32_t top = std::max(tpo_->NVARS, tpo_->VARCAP);
  // At least one element is asked for, so the three blocks exist even for a model without
  // variables.
  const int32_t count = std::max(top, 1);
  if (setBlock(work_, tpo_, kTypeDouble, count, &tpo_->GENLOBLK) != kBlkGranted ||
      setBlock(work_, tpo_, kTypeDouble, count, &tpo_->GENUPBLK) != kBlkGranted ||
      setBlock(work_, tpo_, kTypeInt, count, &tpo_->GENINTBLK) != kBlkGranted) {
    return fail(kOutOfMemory);
  }
  const double upper = tpo_->NONNEG == 1 ? tpo_->BIGNUM : -tpo_->BIGNUM;
  for (int32_t j = 1; j <= count; ++j) {
    putBlkDbl(work_, tpo_, tpo_->GENLOBLK, j, 0.0);
    putBlkDbl(work_, tpo_, tpo_->GENUPBLK, j, upper);
    putBlkInt(work_, tpo_, tpo_->GENINTBLK, j, 0);
  }
  return true;
}

// Values marked "?" in the data are asked once per compiled model.
bool Generation::runTimeValues() {
  if (tpo_->NRTDATA <= 0) return true;
  int32_t status = 0;
  ASKVALUES(work_, tpo_, &kDataValueList, &status);
  // The list is released and its count zeroed together; the test at the top then returns at once
  // when the same compilation is generated again.
  RLSBLK(tpo_, &tpo_->RTDATABLK);
  tpo_->NRTDATA = 0;
  return status == 0 || fail(kInterruptMessage);
}

// Runs the structural analyzer over the listed submodels and takes over its count of fixed
// variables. The dumps and the name check stand before the call, so they show the model as it is
// when the analyzer receives it.
bool Generation::analyse(int32_t count, const int32_t *submodels) {
  if (tpo_->TRACELVL >= 1) {
    SETDUMP(work_, tpo_);
    LISTMODEL(work_, tpo_);
    outputBlankLine(tpo_, tpo_->OUTUNIT);
  }
  if (tpo_->CHKDUP == 1) {
    trace(2, "CHECK FOR DUPE NAMES...");
    CHKDUPNAM(work_, tpo_);
  }
  trace(2, "CALL STRUCTURAL ANALYZER...");
  int32_t status = 0;
  STRANL(work_, tpo_, &count, submodels, &status);
  fixed_ = tpo_->GENOFFSET;
  trace(2, "BACK FROM STRUCTURAL ANALYZER, NERR: " + std::to_string(status));
  trace(2, "FIXED VARIABLE COUNT: " + std::to_string(fixed_));
  // An approximate result counts as good enough to go on; even then a stop request that came up
  // during the analysis still ends the run.
  if (status != kAnalysisDone && !analysisContinues(status)) return false;
  return !stopped();
}

bool Generation::analysisContinues(int32_t status) {
  const int32_t message = analysisMessage(status);
  if (status == kAnalysisApproximate) {
    // An approximate analysis is only a warning, and it is shown only when the model has an
    // objective row; the generation goes on either way.
    if (tpo_->OBJROW > 0) {
      showMessage(tpo_, message);
    }
    return true;
  }
  showMessage(tpo_, message);
  if (status == kAnalysisSolveFailed && tpo_->MSGINT[3] > 0) showMessage(tpo_, 86);
  return false;
}

// The orders and positions of the analyzer become the generated model's: variable positions in
// GENPOSBLK, row positions in the per-row family, and each variable's status after the analysis
// its class (4 or more: its value is known); the fixed variables' reduced costs are 0.
bool Generation::separateFixed() {
  tpo_->STMTLINE = 0;
  trace(2, "FREEING UP UNUSED CONSTRAINT SPACE...");
  int32_t status = 0;
  const int32_t rows = tpo_->NROWS + 1;
  ROWBLK(work_, tpo_, &rows, &status);
  if (status != 0) return fail(kOutOfMemory);
  trace(2, "SEPARATING EXP & FIXED COL LISTS...");
  // The analyzer's position block changes owner instead of being copied. The old block is released
  // first, and the analyzer's slot is set to 0 afterwards; otherwise two fields would name one
  // block and releasing either would leave the other pointing at nothing valid.
  RLSBLK(tpo_, &tpo_->GENPOSBLK);
  tpo_->GENPOSBLK = tpo_->ANABLK[kColPos];
  tpo_->ANABLK[kColPos] = 0;
  tpo_->ANACNT[kColPos] = 0;
  // Turns the row order around: the row at position p is given the number p. If row 5 stands at
  // position 2, its entry 5 becomes 2.
  for (int32_t p = 1; p <= tpo_->NROWS; ++p) {
    putBlkInt(work_, tpo_, tpo_->ROWIBLK[kRowGenPos], rowAtPosition(work_, tpo_, p), p);
  }
  RLSBLK(tpo_, &tpo_->ANABLK[kRowPos]);
  tpo_->ANACNT[kRowPos] = 0;
  const int32_t top = std::max(tpo_->NVARS, tpo_->VARCAP);
  if (setBlock(work_, tpo_, kTypeInt, std::max(top, 1), &tpo_->GENCLSBLK) != kBlkGranted) {
    return fail(kOutOfMemory);
  }
  // The status is copied for every variable up to the capacity, not just up to NVARS, so the class
  // block can be read over the same range as the bound vectors.
  for (int32_t j = 1; j <= top; ++j) {
    putBlkInt(work_, tpo_, tpo_->GENCLSBLK, j,
              blockIntAt(work_, tpo_, tpo_->VARIBLK[kVarStatus], j));
  }
  for (int32_t p = 1; p <= fixed_; ++p) {
    putBlkDbl(work_, tpo_, tpo_->VARREDCOST, variableAtPosition(work_, tpo_, p), 0.0);
  }
  return true;
}

// Variables that are really data go behind the explicit ones, the last found first.
bool Generation::moveParameters() {
  trace(2, "PERMUTING PARAMS TO END OF VAR LISTS...");
  const int32_t n = tpo_->NVARS;
  // Only the positions behind the fixed variables are rearranged; the first fixed_ positions stay
  // as they are.
  const int32_t span = n - fixed_;
  if (span > 0 && setBlock(work_, tpo_, kTypeInt, span, &work_list_) != kBlkGranted) {
    return fail(kOutOfMemory);
  }
  int32_t parameters = 0;
  explicit_ = 0;
  for (int32_t p = fixed_ + 1; p <= n; ++p) {
    const int32_t j = variableAtPosition(work_, tpo_, p);
    const int32_t status = blockIntAt(work_, tpo_, tpo_->VARIBLK[kVarStatus], j);
    // The work list fills from both ends: explicit variables from the front, data variables from
    // the back. For the order A, P, B, Q, C with P and Q as data, the list of 5 becomes A, B, C,
    // Q, P. Each variable takes one entry, so the two ends meet without overwriting each other.
    if (status == kStatusAsked || status == kStatusData) {
      putBlkInt(work_, tpo_, work_list_, span - parameters, j);
      ++parameters;
      post(kVariablesCounter, span - parameters);
    } else {
      putBlkInt(work_, tpo_, work_list_, ++explicit_, j);
    }
  }
  // The new order goes back only after the scan has finished, because the scan still reads
  // variables by position. Order and position are written in the same step, which keeps each the
  // inverse of the other.
  for (int32_t k = 1; k <= span; ++k) {
    const int32_t j = getBlkInt(work_, tpo_, work_list_, k);
    putBlkInt(work_, tpo_, tpo_->ANABLK[kColOrder], fixed_ + k, j);
    putBlkInt(work_, tpo_, tpo_->GENPOSBLK, j, fixed_ + k);
  }
  tpo_->NGENCOLS = explicit_;
  // The negative codes post the final column and row counts, replacing the running value that the
  // loop above has shown.
  post(-1, explicit_);
  post(-2, tpo_->NROWS - fixed_);
  return !stopped();
}

// Prepares the solver model (parameters, progress callback, load type) and then fills it by one of
// two routes. The settings come before the load, so that they are already in force while the
// library takes the model in.
bool Generation::matrix() {
  trace(2, "FINAL EXPLICIT VAR COUNT: " + std::to_string(explicit_));
  trace(2, "FINAL EXPLICIT ROW COUNT: " + std::to_string(tpo_->NROWS - fixed_));
  trace(2, "CALL MATRIX GENERATOR...");
  WINDOZ();
  if (stopped()) return false;
  const EngineServices &services = tpo_->SERVICES;
  // Both services are optional; a null pointer simply leaves the step out.
  if (services.load_solver_parameters != nullptr) services.load_solver_parameters(work_, tpo_);
  if (services.install_generation_progress != nullptr) {
    if (const int32_t code = services.install_generation_progress(tpo_); code != 0) {
      return solverFailed(code, "ZKsetCallback");
    }
  }
  WINDOZ();
  const int32_t load_type_id = ZK_IPARAM_INSTRUCT_LOADTYPE;
  ZKsetModelIntParameterZ(&tpo_->SOLVMODEL, &load_type_id, &tpo_->LOADTYPE);
  // When the analysis has solved every row there is nothing to load, and that is a success. run
  // uses the same test to pass over the sets, the counters and the names.
  if (tpo_->NROWS - fixed_ <= 0) return true;
  int32_t status = 0;
  if (tpo_->LINEAR >= 1) {
    status = GENLPROW(work_, tpo_);
  } else {
    status = SCALARIZEMODEL(work_, tpo_);
    trace(1, "BACK FROM SCALARIZEMODEL, NERR= " + std::to_string(status));
    if (tpo_->TRACELVL >= 1 && status == 0) DMPSCLR(work_, tpo_);
    // loadScalarModel shows its own message, so its failure leaves here directly and must not
    // reach the status translation below, which would find status 0.
    if (status == 0 && !loadScalarModel()) return false;
  }
  // A status with message arguments sets them before the message is shown; the others go straight
  // to routeMessage.
  if (status != 0) {
    if (status == kRouteSolverFailed) {
      tpo_->MSGINT[1] = tpo_->SCLSOLVERR;
      setMessageText(tpo_->MSGTEXT, tpo_->SCLFAILTXT);
    } else if (status == kRouteNotLinear) {
      setMessageText(tpo_->MSGTEXT, tpo_->SCLFAILTXT);
    } else if (status == kXlatUnknownVariable) {
      // Shown as the analysis shows an ill-defined expression: by its number.
      tpo_->MSGINT[1] = expressionAt(tpo_->SCLERRPOS);
      tpo_->MSGINT[2] = 0;
    }
    return fail(routeMessage(status));
  }
  return true;
}

// The scalarizing route's store goes to the library in one call, the variables' values as the
// start point.
bool Generation::loadScalarModel() {
  // Dummy columns are ones the scalarizing route added behind the explicit variables. They have no
  // model variable to take a value from, so their start values stay 0.
  const int32_t dummy = tpo_->SCLDUMMY;
  try {
    start_.assign(static_cast<size_t>(explicit_ + dummy), 0.0);
  } catch (const std::bad_alloc &) {
    return fail(kNoHeapMessage);
  }
  // Column j of the solver model is the variable at position fixed_ + j, while the start vector
  // counts from 0. With fixed_ = 2, column 1 is the variable at position 3 and its value goes to
  // start_[0].
  for (int32_t j = 1; j <= explicit_; ++j) {
    start_[static_cast<size_t>(j - 1)] =
        blockDblAt(work_, tpo_, tpo_->VARPRIMAL, variableAtPosition(work_, tpo_, fixed_ + j));
  }
  const int32_t range = 100;
  const std::string bar = " Generating nonzero matrix ...";
  const auto length = static_cast<int32_t>(bar.size());
  TSBPOST(tpo_, &range, bar.c_str(), &length);
  auto *model = static_cast<SolverModel *>(tpo_->SOLVMODEL);
  if (const int32_t code = SETUSERCALC(model, tpo_); code != 0) {
    return solverFailed(code, "ZKsetUsercalc");
  }
  const int32_t constraints = tpo_->LPDATCNT[kSclRowBegin];
  const int32_t objectives = 1;
  // Random variables are not announced as columns, although the start vector has room for them.
  // With 10 explicit, 2 dummy and 3 random variables the library is told 9, and the vector holds
  // 12 values.
  const int32_t variables = explicit_ + dummy - tpo_->NRANDOM;
  const int32_t numbers = tpo_->LPDATCNT[kSclNumbers];
  const int32_t code_length = tpo_->LPDATCNT[kSclCode];
  const int32_t no_map = 0, with_start = 1;
  // The arrays are passed as direct pointers into the store's blocks, so the store must stay in
  // place until this call returns.
  const int32_t code = ZKloadNLPCodeZ(
      &tpo_->SOLVMODEL, &constraints, &objectives, &variables, &numbers, &tpo_->SCLOBJSENSE,
      static_cast<const char *>(scalarArray(work_, tpo_, kSclRowType)),
      static_cast<const char *>(scalarArray(work_, tpo_, kSclVarType)),
      static_cast<const int32_t *>(scalarArray(work_, tpo_, kSclCode)), &code_length, &no_map,
      nullptr, static_cast<const double *>(scalarArray(work_, tpo_, kSclNumbers)), &with_start,
      start_.data(), &tpo_->SCLOBJBEG, &tpo_->SCLOBJLEN,
      static_cast<const int32_t *>(scalarArray(work_, tpo_, kSclRowBegin)),
      static_cast<const int32_t *>(scalarArray(work_, tpo_, kSclRowLength)),
      static_cast<const double *>(scalarArray(work_, tpo_, kSclLower)),
      static_cast<const double *>(scalarArray(work_, tpo_, kSclUpper)));
  // A model whose operators the load linearized into integer rows is solved as an integer
  // model.
  if (code == 0 &&
      ZKgetLinearizationCountsZ(&tpo_->SOLVMODEL, nullptr, nullptr, &linearized_integers_) != 0)
    linearized_integers_ = 0;
  // The library holds its own copy now; the displays read the code back from it.
  tpo_->SCLNUMLOADED = code == 0 ? numbers : 0;
  // The start point and the store are dropped after a failed load as well, since nothing below
  // reads them.
  start_.clear();
  RLSLPDAT(tpo_);
  // A pending stop is reported ahead of the load's own code, so loadFailed speaks only when no
  // stop was found.
  if (stopped()) return false;
  return code == 0 || loadFailed(code);
}

// Sorts a failed load into three cases: an interruption, which is latched as a stop; an ordinary
// error, shown with its code; and numeric trouble, for which the library is asked which row caused
// it.
bool Generation::loadFailed(int32_t code) {
  setFailedRoutine(tpo_, "ZKloadNLPCode");
  if (code == ZKERR_USER_INTERRUPT) {
    LATCHSTOP(tpo_, &code);
    return fail(kInterruptMessage);
  }
  if (code != ZKERR_NUMERIC_INSTABILITY) {
    tpo_->MSGINT[1] = code;
    setMessageText(tpo_->MSGTEXT, "ZKloadNLPCode");
    return fail(kSolverFailedMessage);
  }
  int32_t row = 0;
  if (const int32_t error = ZKgetErrorRowIndexZ(&tpo_->SOLVMODEL, &row); error != 0) {
    return solverFailed(error, "ZKgetErrorRowIndex");
  }
  // The library counts constraints from 0 and gives -1 for the objective. The objective row, when
  // there is one, is the first behind the fixed rows and must be stepped over: with fixed_ = 3 and
  // an objective, library row 0 is at position 5, without one at position 4.
  tpo_->MSGINT[1] = row == -1
                        ? tpo_->OBJROW
                        : rowAtPosition(work_, tpo_, fixed_ + (tpo_->OBJROW > 0 ? 1 : 0) + row + 1);
  tpo_->STMTLINE = -1;
  return fail(86);
}

// The SOS and cardinality sets; their members count as integer variables.
bool Generation::sets() {
  if (tpo_->EXTABCNT[kSosSetTable] <= 0) return true;
  int32_t status = 0;
  BLDSOSDATA(work_, tpo_, &status);
  // A status other than the named ones is reported as an internal error, so a new status of
  // BLDSOSDATA needs a case of its own here.
  switch (status) {
    case kSosBuilt:
      break;
    case kSosNoMemory:
      return fail(kOutOfMemory);
    case kSosFixedMember:
      return fail(270);
    case kSosNoCardinality:
      return fail(271);
    case kSosBadMemberBounds:
      return fail(277);
    default:
      return fail(kInternalError);
  }
  const int32_t count = tpo_->EXTABCNT[kSosSetTable];
  const int32_t code =
      ZKloadSETSDataZ(&tpo_->SOLVMODEL, &count, blkBytes(work_, tpo_, tpo_->SOSTYPEBLK),
                      ints(tpo_->SOSCARDBLK), ints(tpo_->SOSBEGBLK), ints(tpo_->SOSCOLBLK));
  // The entry behind the last set's start is the total number of members: sets of 3 and 4 members
  // have the starts 0, 3 and 7. It must be read before the set data is released on the next line.
  const int32_t members = getBlkInt(work_, tpo_, tpo_->SOSBEGBLK, count + 1);
  RLSSOSDATA(tpo_);
  if (code != 0) return solverFailed(code, "ZKloadSetsData");
  // The members are added, not assigned, because counters later adds the binary and general
  // integer columns to the same total.
  integers_ += members;
  return true;
}

// Reads the size of the model back from the library instead of from the generator, so the counts
// cover what was really loaded, sets included.
bool Generation::counters() {
  int32_t n = 0, m = 0, nz = 0, qc = 0, cone = 0, nl = 0, nl_objective = 0;
  int32_t code = ZKgetDimensionsZ(&tpo_->SOLVMODEL, &n, &m, &nz, &qc, &cone, &nl, &nl_objective,
                                  nullptr, nullptr, nullptr);
  if (code != 0) return solverFailed(code, "ZKgetDimensions");
  columns_ = n;
  // One more than the constraints, for the objective row, which the library does not count among
  // them.
  rows_ = m + 1;
  post(-1, n - tpo_->SCLDUMMY);
  post(-2, rows_ - tpo_->SCLDUMMY);
  // The width is the number of digits of m + 2, plus 2: m = 97 gives 4 and m = 98 gives 5. The
  // column width below works the same way on n, where the lower limit of 1 keeps the logarithm
  // away from 0.
  tpo_->ROWNAMEW = static_cast<int32_t>(std::floor(std::log10(static_cast<float>(m + 2)))) + 3;
  tpo_->VARNAMEW =
      static_cast<int32_t>(std::floor(std::log10(static_cast<float>(std::max(n, 1))))) + 3;
  qc_nonzeros_ = qc;
  // The nonlinear count contains the quadratic entries; they are also kept on their own because
  // modelClass and the quadratic flag need them separately.
  nl_nonzeros_ = nl + nl_objective + qc;
  int32_t item = ZK_IINFO_NUM_NONZ;
  if ((code = ZKgetInfoZ(&tpo_->SOLVMODEL, &item, &nonzeros_)) != 0) {
    return solverFailed(code, "ZKgetInfo");
  }
  int32_t objective = 0;
  if ((code = CNTOBJVARS(&tpo_->SOLVMODEL, &objective)) != 0) {
    return solverFailed(code, "ZKgetObjectiveNZCount");
  }
  // The objective's entries come from a separate call and are added, so the total covers the
  // objective row too.
  nonzeros_ += objective;
  int32_t binaries = 0, general = 0;
  item = ZK_IINFO_NUM_BIN;
  code = ZKgetInfoZ(&tpo_->SOLVMODEL, &item, &binaries);
  item = ZK_IINFO_NUM_INT;
  if (code == 0) code = ZKgetInfoZ(&tpo_->SOLVMODEL, &item, &general);
  if (code != 0) return solverFailed(code, "ZKgetInfoI");
  integers_ += binaries + general;
  int32_t rows = 0, qc_rows = 0, vars = 0, qc_vars = 0;
  if ((code = CNTNLROWS(&tpo_->SOLVMODEL, &rows)) != 0) {
    return solverFailed(code, "ZKgetNLPConstraintCount");
  }
  if ((code = CNTQCROWS(&tpo_->SOLVMODEL, &qc_rows)) != 0) {
    return solverFailed(code, "ZKgetQCExpressionCount");
  }
  if ((code = CNTNLVARS(&tpo_->SOLVMODEL, &vars)) != 0) {
    return solverFailed(code, "ZKgetNLPVarCount");
  }
  if ((code = CNTQCVARS(&tpo_->SOLVMODEL, &qc_vars)) != 0) {
    return solverFailed(code, "ZKgetQCVarCount");
  }
  // A nonlinear objective counts as one more nonlinear row.
  nl_rows_ = (nl_objective > 0 ? 1 : 0) + rows + qc_rows;
  nl_columns_ = vars + qc_vars;
  return true;
}

// The stochastic hand-over loads the names itself, among its stages.
bool Generation::names() {
  const int32_t generic = 0;
  switch (LDNAMES(work_, tpo_, &generic)) {
    case 0:
      return true;
    case kNamesNoMemory:
      return fail(kOutOfMemory);
    default:
      // The library's code was left in the state record by LDNAMES, whose own result only tells
      // the kind of failure.
      return solverFailed(tpo_->SCLSOLVERR, "ZKloadNames");
  }
}

// Gives the class number shown for the model. The base is 1 without nonlinear entries, 4 with
// quadratic ones and 7 otherwise; integer variables move it up by 1 when all columns are integer
// and by 2 when only some are. With 5 integers among 12 columns, a linear model gets 3 and a
// quadratic one 6; with 12 of 12 they get 2 and 5.
int32_t modelClass(int32_t integers, int32_t columns, int32_t nl_nonzeros, int32_t qc_nonzeros) {
  const int32_t base = nl_nonzeros <= 0 ? 1 : (qc_nonzeros > 0 ? 4 : 7);
  if (integers <= 0) return base;
  if (base == 1) return integers == columns ? 2 : 3;
  return integers < columns ? base + 2 : base + 1;
}

// Each model row's number among the solver's constraints (0 for the objective and fixed rows).
bool Generation::rowMap() {
  if (setBlock(work_, tpo_, kTypeInt, std::max(tpo_->NROWS, 1), &tpo_->GENROWNOBLK) !=
      kBlkGranted) {
    return fail(kOutOfMemory);
  }
  int32_t constraint = 0;
  for (int32_t p = 1; p <= tpo_->NROWS; ++p) {
    const int32_t r = rowAtPosition(work_, tpo_, p);
    // The number advances only for counted rows, which keeps it free of gaps. With 2 fixed rows, 5
    // rows in all and the objective at position 3, the rows at positions 4 and 5 become
    // constraints 1 and 2.
    const bool counted = p > fixed_ && r != tpo_->OBJROW;
    putBlkInt(work_, tpo_, tpo_->GENROWNOBLK, r, counted ? ++constraint : 0);
  }
  WINDOZ();
  return true;
}

bool Generation::semicontinuous() {
  const int32_t count = tpo_->EXTABCNT[kSemicontinuousList];
  if (count <= 0) return true;
  const int32_t table = tpo_->EXTABBLK[kSemicontinuousList];
  std::vector<int32_t> columns;
  std::vector<double> lower, upper;
  const double tolerance = tpo_->FLFTOL;
  for (int32_t k = 0; k < count; ++k) {
    // Each entry is a run of three doubles: variable number, lower and upper limit. The number is
    // stored as a double too, hence the cast.
    const auto j = static_cast<int32_t>(getBlkDbl(work_, tpo_, table, 3 * k + 1));
    const double lo = getBlkDbl(work_, tpo_, table, 3 * k + 2);
    const double up = getBlkDbl(work_, tpo_, table, 3 * k + 3);
    const int32_t p = variablePosition(work_, tpo_, j);
    // A variable that is fixed or was moved behind the explicit ones has no solver column, so its
    // known value is checked here instead. It must be 0 or lie within the limits, give or take the
    // tolerance: for limits 10 and 50, the values 0 and 30 pass and 5 fails.
    if (p <= fixed_ || p > fixed_ + explicit_) {
      const double value = blockDblAt(work_, tpo_, tpo_->VARPRIMAL, j);
      if (std::fabs(value) > tolerance && (value < lo - tolerance || value > up + tolerance)) {
        tpo_->MSGINT[1] = j;
        tpo_->MSGDBL[1] = value;
        tpo_->MSGDBL[2] = lo;
        tpo_->MSGDBL[3] = up;
        return fail(135);
      }
      continue;
    }
    // Column numbers start at 0 here, so position fixed_ + 1 becomes column 0.
    columns.push_back(p - fixed_ - 1);
    lower.push_back(lo);
    upper.push_back(up);
    ++integers_;
  }
  // When all listed variables were already known there is nothing to load, and the library is not
  // called.
  if (columns.empty()) return true;
  const auto loaded = static_cast<int32_t>(columns.size());
  const int32_t code =
      ZKloadSemiContDataZ(&tpo_->SOLVMODEL, &loaded, columns.data(), lower.data(), upper.data());
  if (code == ZKERR_INDEX_DUPLICATE) return fail(265);
  if (code == ZKERR_INPUT_OUT_OF_RANGE) return fail(266);
  return code == 0 || solverFailed(code, "ZKloadSemicontData");
}

void Generation::postCounters() {
  // The order of this array must follow the numbering of the kStat codes, as code k takes the
  // value at k - 1; a new counter has to be added in both places.
  const int32_t values[] = {columns_ - tpo_->SCLDUMMY,
                            rows_ - tpo_->SCLDUMMY,
                            nonzeros_,
                            integers_,
                            nl_nonzeros_,
                            nl_rows_,
                            nl_columns_,
                            model_class_};
  for (int32_t k = kStatVariables; k <= kStatClass; ++k) {
    tpo_->MODSTAT[k] = values[k - 1];
    post(-k, values[k - 1]);
  }
  tpo_->GENNLFLAG = nl_nonzeros_ > 0 ? 1 : 0;
  tpo_->GENQPFLAG = qc_nonzeros_ > 0 ? 1 : 0;
  // Integer columns added by linearization count for the solve, but they are left out of the
  // integer count posted to the window.
  tpo_->NGENINT = integers_ + linearized_integers_;
  // The size the solve reads: an empty model (every row solved by the structural analyzer) is
  // settled without the solver.
  tpo_->NGENVARS = tpo_->MODSTAT[kStatVariables];
  tpo_->NGENROWS = tpo_->MODSTAT[kStatConstraints];
  // rows_ is still 0 when no rows were left and counters did not run; the limit keeps the result
  // from becoming -1.
  tpo_->NGENCONS = std::max(rows_ - 1, 0);
  tpo_->NGENNLROWS = nl_rows_;
  tpo_->NGENNLVARS = nl_columns_;
  // The model's counts that the graphical program's result commands and the row classes read.
  tpo_->NMODROWS = tpo_->NGENROWS;
  tpo_->NMODVARS = tpo_->NGENVARS;
}

bool Generation::run(int32_t count, const int32_t *submodels) {
  // The stages depend on each other from left to right, and the first failure keeps the later ones
  // from running.
  if (!reset() || !variableVectors() || !runTimeValues() || !analyse(count, submodels)) {
    return false;
  }
  // An empty listed submodel leaves the analyzer nothing to order (the orders of an earlier
  // generation are not this one's): the generated model is empty.
  if (tpo_->ANABLK[kColPos] == 0) {
    RLSBLK(tpo_, &tpo_->GENPOSBLK);
    tpo_->NGENCOLS = 0;
    // No stage has filled the counts yet, so this posts zeros and clears the figures of an earlier
    // generation.
    postCounters();
    SAVTXT(work_, tpo_, &tpo_->TXTSNAPBLK[kSnapGenerate], &tpo_->TXTSNAPLEN[kSnapGenerate]);
    return !stopped();
  }
  if (!separateFixed()) return false;
  // A model without stages gets -1; the tests below and in finish take 0 or more to mean a
  // stochastic model.
  tpo_->STOCIND = tpo_->SPSTAGES - 1;
  if (!moveParameters() || !matrix()) return false;
  if (tpo_->NROWS - fixed_ > 0) {
    if (!sets() || !counters()) return false;
    if (tpo_->STOCIND < 0 && !names()) return false;
    // The class needs the integer total from both sets and counters, so it can be worked out only
    // after them.
    model_class_ = modelClass(integers_, columns_, nl_nonzeros_, qc_nonzeros_);
    if (tpo_->STOCIND >= 0 && (STOCHANDOVER(work_, tpo_) & 1) == 0) return false;
    if (tpo_->STOCIND >= 0 && tpo_->TRACELVL >= 2) SPDATALIST(work_, tpo_);
    if (!rowMap()) return false;
  }
  // This runs even when no rows are left, because known values must still be checked against their
  // semicontinuous limits.
  if (!semicontinuous()) return false;
  if (tpo_->NROWS - fixed_ > 0 && tpo_->SERVICES.model_loaded != nullptr &&
      !tpo_->SERVICES.model_loaded(work_, tpo_)) {
    return false;
  }
  postCounters();
  // The text is saved only at the end. A stage that fails earlier leaves no copy, and
  // NEEDTOGENERATE then asks for a new generation.
  SAVTXT(work_, tpo_, &tpo_->TXTSNAPBLK[kSnapGenerate], &tpo_->TXTSNAPLEN[kSnapGenerate]);
  return !stopped();
}

// Clears up after success and failure alike: the work block, the progress bar and the line marks
// that messages use. Only the closing notice depends on the result.
void Generation::finish(bool done) {
  RLSBLK(tpo_, &work_list_);
  start_.clear();
  TSBREMV();
  WINDOZ();
  tpo_->STMTLINE = 0;
  tpo_->SHOWLINE = 0;
  if (done && tpo_->LNRISE > 1 && tpo_->STOCIND >= 0) showMessage(tpo_, 308);
}

}  // namespace

// Translates an analyzer status into a message number. The named cases are matched first, so they
// take precedence over the ranges below.
int32_t analysisMessage(int32_t status) {
  switch (status) {
    case kAnalysisNoMemory:
      return 62;
    case kAnalysisIllDefined:
      return 63;
    case kAnalysisSolveFailed:
      return 72;
    case kAnalysisIntegerInfeasible:
      return 337;
    case kAnalysisRoundAgain:
      return 268;
    case kAnalysisApproximate:
      return 66;
    default:
      break;
  }
  // The remaining statuses carry run error codes in two shifted ranges: status 3 is run error 1
  // and 38 is 36, then 42 is 37. The unnamed ones between, 39 to 41, fall through to the internal
  // error.
  if (status >= 3 && status <= 38) return runErrorMessage(status - 2);
  if (status >= 42) return runErrorMessage(status - 5);
  return kInternalError;
}

// Translates a status of either matrix route. The result 0 is a real message, out of memory, and
// must not be read as no message.
int32_t routeMessage(int32_t status) {
  switch (status) {
    case kXlatNoWorkMemory:
      return kOutOfMemory;
    case kXlatStackFull:
    case kXlatTooManyLoops:
    case kXlatTooManyIndices:
      return 85;
    case kXlatFoldFailed:
      return 77;
    case kXlatNoHeap:
      return kNoHeapMessage;
    case kRouteSolverFailed:
      return kSolverFailedMessage;
    case kRouteNotLinear:
      return 235;
    case kRouteInterrupted:
      return kInterruptMessage;
    case kRouteTimeLimit:
      return 90;
    case kRouteIterationLimit:
      return 109;
    case kXlatEmptyMaxMin:
      return 197;
    case kXlatBadList:
      return 76;
    case kXlatUnknownVariable:
      return 63;
    default:
      return kInternalError;
  }
}

int32_t GENMODEL(WORKAREA *work, TPOTYPE *tpo, const int32_t *count, const int32_t *submodels) {
  Generation generation(work, tpo);
  // While the model is generated, its messages show the model line they arose on.
  tpo->SHOWLINE = 1;
  const bool done = generation.run(*count, submodels);
  // finish comes after a failed run too, as the work block and the progress bar may still be
  // there.
  generation.finish(done);
  return done ? kTrue : kFalse;
}

int32_t PREPMODEL(WORKAREA *work, TPOTYPE *tpo, const int32_t *count, const int32_t *submodels,
                  const int32_t *skip_compile, int32_t *skipped, const int32_t *outline) {
  *skipped = kFalse;
  // A model action without a model has nothing to act on: it fails after the message.
  if (tpo->NLINES < 1) {
    // skipped has already been set to false, so the caller finds a defined value after this
    // failure as well.
    showMessage(tpo, 5);
    return kFalse;
  }
  // Logical results are -1 and 0, and bit 0 tells them apart.
  if ((NEEDTOGENERATE(work, tpo) & 1) == 0) {
    if (tpo->TRACELVL >= 2) {
      outputLine(tpo, tpo->OUTUNIT, "MODELS COMPARE ... SKIPPING MODEL GENERATION...");
    }
    *skipped = kTrue;
    return kTrue;
  }
  if (tpo->TRACELVL >= 2) outputLine(tpo, tpo->OUTUNIT, "BEGIN MODEL GENERATION...");
  // The old copy goes before any work starts, so a failure further down cannot leave a text that
  // looks like a finished generation.
  RLSBLK(tpo, &tpo->TXTSNAPBLK[kSnapGenerate]);
  tpo->TXTSNAPLEN[kSnapGenerate] = 0;
  PARSNAP(tpo);
  // A failed compile returns here, so the generator never runs on a model that was not compiled.
  if ((*skip_compile & 1) == 0 && (COMPILE(work, tpo, outline) & 1) == 0) return kFalse;
  if (tpo->GENCOUNTER <= 0 && (GENMODEL(work, tpo, count, submodels) & 1) == 0) return kFalse;
  if (tpo->TRACELVL >= 1) {
    outputBlankLine(tpo, tpo->OUTUNIT);
    outputLine(tpo, tpo->OUTUNIT, "   STAGE DETERMINATION AFTER COMPILATION:");
    SQZVAR(work, tpo);
    SPSTAGELIST(work, tpo);
  }
  return kTrue;
}

// Looks for set members whose name is also known as another symbol. It gives a warning only:
// nothing is returned, and analyse goes on regardless.
void CHKDUPNAM(WORKAREA *work, TPOTYPE *tpo) {
  int32_t found = 0;
  for (int32_t k = 1; k <= tpo->MEMBNAMES.COUNT && found < 3; ++k) {
    const std::string name = nameTableEntry(work, tpo, tpo->MEMBNAMES, k);
    int32_t kind = 0, entry = 0;
    FNDSYM(work, tpo, name.c_str(), &kind, &entry);
    // The count is raised before it is used as an index, so the hits fill arguments 1 to 3, and
    // the loop ends at the third.
    if (kind != kSymNone) tpo->MSGINT[++found] = k;
  }
  if (found == 0) return;
  // Unused arguments are zeroed so that the message does not show numbers left by an earlier one.
  for (int32_t k = found + 1; k <= 3; ++k) tpo->MSGINT[k] = 0;
  showMessage(tpo, 146);
}
