// SOLVER (see model_actions.h).
#include "engine/solve/model_actions.h"

#include "engine/core/engine_clock.h"
#include "engine/core/engine_init.h"
#include "engine/core/file_table.h"
#include "engine/core/host_unit.h"
#include "engine/core/message_routine.h"
#include "engine/core/model_outline.h"
#include "engine/core/model_release.h"
#include "engine/core/workmem.h"
#include "engine/datalinks/output_operations.h"
#include "engine/generator/generation_driver.h"
#include "engine/generator/squeeze.h"
#include "engine/generator/stop_requests.h"
#include "engine/language/db_connection.h"
#include "engine/language/text_snapshot.h"
#include "engine/solve/display_requests.h"
#include "engine/solve/kbest_run.h"
#include "engine/solve/request_settings.h"
#include "engine/solve/result_summary.h"
#include "engine/solve/solution_report.h"
#include "engine/solve/solve_driver.h"
#include "engine/solve/solve_progress.h"
#include "engine/solve/solve_status.h"
#include "ext/sheetlink/sheetlink.h"

namespace {

constexpr int32_t kNoModelMessage = 5;
constexpr int32_t kSeriousErrorMessage = 9999;
constexpr int32_t kStatusInfeasibleOrUnbounded = 6;
constexpr int32_t kStatusNumericalError = 11;
// The instruction-list load type (LOADTYPE) of a model generated for an MPI file.
constexpr int32_t kMpiLoad = 1;

// The data links' sessions last one outermost model request.
void endLinkSessions(TPOTYPE *tpo) {
  CLOSEODBC(tpo);
  XLXEXIT(&tpo->XLSESSION);
}

// Only the lowest bit decides, so -1 and 1 both count as true and 0 as false, while 2 would be
// false. SOLVER's own results, -1 and 0, follow the same convention.
bool isTrue(int32_t logical) {
  return (logical & 1) != 0;
}

// One count above zero is enough: a model with rows but no variables still counts as generated.
bool hasGeneratedModel(const TPOTYPE *tpo) {
  return tpo->NGENROWS > 0 || tpo->NGENVARS > 0;
}

// Requests that bring the whole model up to date before their action.
bool preparesWholeModel(int32_t request) {
  // The range test takes in whatever request is numbered between these two constants, so the
  // numbering matters: a new request placed inside the range is prepared as well.
  return (request >= kRequestSolve && request <= kRequestMpiFile) || request == kRequestDual ||
         request == kRequestGenerateUncompiled || request == kRequestVector ||
         request == kRequestDeterministic || request == kRequestScenario ||
         request == kRequestNonlinearRows;
}

// Requests that show or write the model: without a trace they do not print the linearization
// components.
bool showsModel(int32_t request) {
  switch (request) {
    case kRequestFormulation:
    case kRequestMpsFile:
    case kRequestPicture:
    case kRequestMpiFile:
    case kRequestCalcFormulation:
    case kRequestCalcPicture:
    case kRequestCalcMpiFile:
    case kRequestDual:
    case kRequestVector:
    case kRequestCalcDeterministic:
    case kRequestDeterministic:
    case kRequestCalcDual:
    case kRequestCalcMpsFile:
    case kRequestScenario:
    case kRequestCalcScenario:
    case kRequestNonlinearRows:
      return true;
    // The statistics requests land here too, although they also go through
    // carryOutDisplayRequest(), so they leave LNRISE as it is.
    default:
      return false;
  }
}

class ModelAction {
 public:
  // The submodel list and the file name are kept as pointers, not copied, so the caller's storage
  // must last until leave() has returned.
  ModelAction(WORKAREA *work, TPOTYPE *tpo, int32_t request, int32_t count,
              const int32_t *submodels, int32_t outline, int32_t scenario, const char *file,
              int32_t length)
      : work_(work),
        tpo_(tpo),
        request_(request),
        count_(count),
        submodels_(submodels),
        outline_(outline),
        scenario_(scenario),
        file_(file),
        length_(length) {}

  bool validSubmodels() const;
  void enter();
  bool act();
  void leave();

 private:
  bool prepareWholeModel(bool *finished);
  bool generateSubmodels();
  void solveAndReport();
  void resolve();
  void runOutput() { RUNOUTPUT(work_, tpo_); }

  WORKAREA *work_;
  TPOTYPE *tpo_;
  int32_t request_;
  int32_t count_;
  const int32_t *submodels_;
  int32_t outline_;
  int32_t scenario_;
  const char *file_;
  int32_t length_;
  // Starts as true so that a request that skips prepareWholeModel() leaves the outline alone,
  // unless leave() finds GENCOUNTER above 0.
  bool no_outline_rebuild_ = true;
};

// Submodel numbers are one-based: with NUMSUBM 3, the list 1, 3 passes, while a 0 or a 4 refuses
// the whole call. A count of 0 passes without reading the list.
bool ModelAction::validSubmodels() const {
  for (int32_t k = 0; k < count_; ++k) {
    if (submodels_[k] < 1 || submodels_[k] > tpo_->NUMSUBM) return false;
  }
  return true;
}

// The set-up of every call, and of the outermost call of a nest.
void ModelAction::enter() {
  // Paired with the decrement in leave(). The depth must rise before the test for 1 below, which
  // picks out the outermost call.
  ++tpo_->SOLVDEPTH;
  releaseKBestSolutions(tpo_);
  for (int32_t k : {kSolObjective, kSolInfeasibility, kSolBound}) tpo_->SOLOBJ[k] = -tpo_->BIGNUM;
  if (tpo_->SOLVDEPTH == 1) {
    MARKRUNSTART(tpo_);
    clearStopLatch(tpo_);
    tpo_->MSGONCE = 0;
    saveRequestSettings(work_, tpo_);
    INITFILES(tpo_);
  }
  // A model already generated may have been loaded with another LOADTYPE, so it is released first;
  // the generation with kMpiLoad follows in prepareWholeModel() or generateSubmodels().
  if (request_ == kRequestMpiFile || request_ == kRequestCalcMpiFile) RLSMOD(tpo_);
  resetProgressLines(tpo_);
}

// The action, once the call is set up; the request's logical result as a truth value.
bool ModelAction::act() {
  if (tpo_->NLINES < 1) {
    showMessage(tpo_, kNoModelMessage);
    return false;
  }
  const int32_t zero = 0, running = 1;
  CLRSTS(&zero);
  CLRSOLVETIME();
  UPDATESOLVEBUTTONS(&running);
  if (showsModel(request_) && tpo_->TRACELVL == 0) tpo_->LNRISE = 1;
  if (preparesWholeModel(request_)) {
    bool finished = false;
    const bool prepared = prepareWholeModel(&finished);
    // One return serves both endings: false when the preparation failed, true when it succeeded
    // and nothing is left to do.
    if (!prepared || finished) return prepared;
  }
  // The rest of the command line belongs to the action.
  tpo_->CMDPOS = 1;
  tpo_->CMDLEN = 0;
  switch (request_) {
    case kRequestResolve:
      resolve();
      // A re-solve answers false even when it succeeds. Its caller has to look at the solve status
      // instead, as the debugger does after its own re-solve.
      return false;
    case kRequestSolve:
      solveAndReport();
      return true;
    case kRequestCalcSolve:
      // Counted before the generation, so even a failed attempt counts. When this call is nested
      // in another request's PREPMODEL, the count tells the outer prepareWholeModel() that a CALC
      // section has acted: two such solves leave 2 there, and the outer request ends without
      // solving again.
      ++tpo_->GENCOUNTER;
      if (!generateSubmodels()) return false;
      solveAndReport();
      return true;
    case kRequestFormulation:
    case kRequestNonlinearRows:
      // With nothing generated there is nothing to show, and the request still succeeds.
      if (hasGeneratedModel(tpo_)) carryOutDisplayRequest(work_, tpo_, request_, 0, file_, length_);
      return true;
    case kRequestMpsFile:
      carryOutDisplayRequest(work_, tpo_, request_, 0, file_, length_);
      if (tpo_->LOWMEM > 0) RLSLPDAT(tpo_);
      return true;
    case kRequestMpiFile:
    case kRequestStatistics:
    case kRequestPicture:
    case kRequestDual:
    case kRequestDeterministic:
    case kRequestScenario:
      carryOutDisplayRequest(work_, tpo_, request_, scenario_, file_, length_);
      return true;
    case kRequestVector:
      // Here the display routine's own result becomes the request's result, unlike the cases
      // above, which answer true whatever it returns.
      return isTrue(carryOutDisplayRequest(work_, tpo_, request_, 0, file_, length_));
    case kRequestCalcFormulation:
    case kRequestCalcPicture:
    case kRequestCalcMpiFile:
    case kRequestCalcDeterministic:
    case kRequestCalcDual:
    case kRequestCalcMpsFile:
    case kRequestCalcScenario:
    case kRequestCalcStatistics:
      if (!generateSubmodels()) return false;
      if (hasGeneratedModel(tpo_)) {
        carryOutDisplayRequest(work_, tpo_, request_, scenario_, file_, length_);
        // Unlike a CALC solve, a display request is counted only after a model was generated and
        // shown, so an empty one does not end the outer request early.
        ++tpo_->GENCOUNTER;
      }
      return true;
    // kRequestGenerateUncompiled ends up here: its work was done in prepareWholeModel(), which
    // sets *finished for kRequestGenerate but not for it.
    default:
      return true;
  }
}

// Compiles and generates the whole model when it is out of date. *finished when the request
// ends here: a CALC section did the work, or the request only asked for the generation.
bool ModelAction::prepareWholeModel(bool *finished) {
  // Cleared just before PREPMODEL, so that a count above 0 afterwards comes from calls nested in
  // the preparation.
  tpo_->GENCOUNTER = 0;
  const int32_t whole = 0;
  const int32_t skip_compile = request_ == kRequestGenerateUncompiled ? -1 : 0;
  int32_t skipped = -1;
  tpo_->LOADTYPE = request_ == kRequestMpiFile ? kMpiLoad : 0;
  const bool prepared =
      isTrue(PREPMODEL(work_, tpo_, &whole, submodels_, &skip_compile, &skipped, &outline_));
  // Put back before the result is looked at, so a failed preparation does not leave the MPI load
  // type set for a later generation.
  tpo_->LOADTYPE = 0;
  no_outline_rebuild_ = isTrue(skipped);
  if (tpo_->LOWMEM > 0 && request_ != kRequestFormulation && request_ != kRequestNonlinearRows) {
    RLSLPDAT(tpo_);
  }
  if (!prepared) {
    int32_t status = 0;
    NEWMOD(work_, tpo_, &status);
    RECOVR(work_, tpo_);
    return false;
  }
  if (tpo_->GENCOUNTER > 0) {
    // generateSubmodels() makes the two counts equal, so the output runs here only if they have
    // since come apart, as with NOUTOPS 5 and OUTOPSDONE 3.
    if (tpo_->NOUTOPS != tpo_->OUTOPSDONE) runOutput();
    *finished = true;
  } else {
    *finished = request_ == kRequestGenerate;
  }
  return true;
}

bool ModelAction::generateSubmodels() {
  tpo_->LOADTYPE = request_ == kRequestCalcMpiFile ? kMpiLoad : 0;
  const bool generated = isTrue(GENMODEL(work_, tpo_, &count_, submodels_));
  tpo_->LOADTYPE = 0;
  if (!generated) return false;
  // Marks the output operations known so far as done; this is the count prepareWholeModel()
  // compares with NOUTOPS later.
  tpo_->OUTOPSDONE = tpo_->NOUTOPS;
  return true;
}

void ModelAction::solveAndReport() {
  // A CALC solve does not take the K-best path, whatever the settings say.
  if (request_ == kRequestSolve && wantsKBestRun(tpo_)) {
    KBESTRUN(work_, tpo_);
    // A run that saved no solution (the first solve found none) ends as a single solve does,
    // with its verdict reported; otherwise the selection of a saved solution reports.
    if (tpo_->KBESTCNT > 0) return;
  } else {
    SOLVEIT(work_, tpo_);
  }
  RESULTSUMMARY(work_, tpo_);
  runOutput();
  const int32_t s = tpo_->SOLVSTAT;
  // The summary and the output operations have already run; only the solution listing is held
  // back, for these three verdicts or any nonzero TERSEO. A plain infeasible status is not among
  // them, so it still reaches OUTSOL.
  if (s == kStatusUnknown || s == kStatusInfeasibleOrUnbounded || s == kStatusNumericalError ||
      tpo_->TERSEO != 0) {
    return;
  }
  const int32_t all_values = 1, none = 0, messages = -1;
  OUTSOL(work_, tpo_, &all_values, " ", &none, " ", &none, &messages);
}

// The re-solve runs silently, without presolve, by the primal simplex on one core.
void ModelAction::resolve() {
  // These five settings are saved here because leave() restores the request settings only for the
  // outermost call; a nested re-solve would otherwise pass its silent, single-core set-up on to
  // the request around it.
  const int32_t terse = tpo_->TERSEO, reduce = tpo_->REDUCE, regenerate = tpo_->MREGEN,
                method = tpo_->SOLVEL, cores = tpo_->LCORES;
  tpo_->TERSEO = 3;
  tpo_->REDUCE = 0;
  tpo_->MREGEN = 0;
  tpo_->SOLVEL = 1;
  tpo_->LCORES = 1;
  SOLVEIT(work_, tpo_);
  tpo_->TERSEO = terse;
  tpo_->REDUCE = reduce;
  tpo_->MREGEN = regenerate;
  tpo_->SOLVEL = method;
  tpo_->LCORES = cores;
}

// The clean-up of every call, and of the outermost call of a nest.
void ModelAction::leave() {
  // Runs for every call that went through enter(), also when the submodel list was refused or the
  // action failed.
  SQZVAR(work_, tpo_);
  const int64_t free_words = -tpo_->BLK.MEMFREE;
  STSMEM(&free_words, &tpo_->BLK.MEMTOTAL);
  const int32_t code = 0, done = 1, idle = -1;
  STATUPD(&tpo_->HOSTCTX, &code, &done);
  UPDATESOLVEBUTTONS(&idle);
  DISPLAYSTATUSBAR(&tpo_->STABAR);
  if (tpo_->KBESTCNT > 0) {
    RLSMOD(tpo_);
    SAVTXT(work_, tpo_, &tpo_->TXTSNAPBLK[kSnapSolve], &tpo_->TXTSNAPLEN[kSnapSolve]);
  }
  --tpo_->SOLVDEPTH;
  // An inner call stops here: going from depth 2 to 1, it leaves the files, link sessions and
  // changed settings to the request that is still running.
  if (tpo_->SOLVDEPTH > 0) return;
  endLinkSessions(tpo_);
  const int32_t all = 0;
  CLSFILES(tpo_, &all);
  restoreRequestSettings(work_, tpo_);
  tpo_->MSGONCE = 0;
  // Generation by CALC statements overrides a skipped preparation, so this has to come before the
  // test below. With skipped at -1 and GENCOUNTER at 2, the outline is still rebuilt if one was
  // asked for.
  if (tpo_->GENCOUNTER > 0) no_outline_rebuild_ = false;
  if (outline_ > 0 && !no_outline_rebuild_) {
    TRIMOUTLINE(work_, tpo_);
    int32_t status = 0;
    BLDOBJVIEW(work_, tpo_, &status);
    TRIMOBJVIEW(work_, tpo_);
    if (tpo_->ROWSYNTAX != 1) NEWOUTLINESREADY();
  }
}

}  // namespace

// Every path after enter() must reach leave(), or SOLVDEPTH stays raised and later calls are taken
// for nested ones. That is why a refused submodel list shows its message and carries on instead of
// returning.
int32_t SOLVER(WORKAREA *work, TPOTYPE *tpo, const int32_t *request, const int32_t *count,
               const int32_t *submodels, const int32_t *outline, const int32_t *scenario,
               const char *file, const int32_t *length) {
  const int32_t code = 0, started = 0;
  STATUPD(&tpo->HOSTCTX, &code, &started);
  tpo->APIPARSHOWN = 0;
  ModelAction action(work, tpo, *request, *count, submodels, *outline, *scenario, file, *length);
  action.enter();
  bool result = false;
  if (action.validSubmodels()) {
    result = action.act();
  } else {
    showMessage(tpo, kSeriousErrorMessage);
  }
  action.leave();
  const int32_t idle = -1;
  UPDATESOLVEBUTTONS(&idle);
  return result ? -1 : 0;
}
