/*
 * Classifies a loaded model and sends it down one of several routes, cheapest first: linear,
 * linearized copy, quadratic, and last the branch and bound. gop_solve_entry splits linear from
 * nonlinear models, and nonlinear_route tries the remaining routes in order, falling through while
 * none has solved the model. Copies built on the way are owned by WorkingModel, so an answer must
 * be moved into the caller's model before the copy goes out of scope. Each route reports itself
 * through the Route value, which EntryLog uses for the closing lines of the debug file.
 */
#include "global/gop_entry.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "core/error_path.h"
#include "core/param_blocks.h"
#include "dispatch/optimize.h"
#include "global/global_params.h"
#include "global/gop_debug_files.h"
#include "global/gop_linear_route.h"
#include "global/gop_quad_route.h"
#include "global/gop_relax_copy.h"
#include "global/gop_route_answer.h"
#include "global/gop_search.h"
#include "global/gop_solutions.h"
#include "global/gopqsub.h"
#include "mip/context/mip_params.h"
#include "mip/context/sets_rewrite.h"
#include "model/model_stats.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "nlp/data_to_instruct.h"
#include "nlp/linearz_predicates.h"
#include "nlp/nlp_params.h"
#include "zunka.h"

namespace {

constexpr int kLinearizeEverything = 3;  // ZK_IPARAM_NLP_LINEARZ
// These are bits of gop_printlevel. Level 0x4001 opens the debug file, while 0x14001 does not,
// because the third bit overrules the second.
constexpr int32_t kPrintToLog = 0x2;
constexpr int32_t kPrintDebugFile = 0x4000;
constexpr int32_t kPrintNoDebugFile = 0x10000;

// The route a solve took, for the end line of the debug file.
enum class Route { kMilp, kLp, kLinearizedMilp, kLinearizedLp, kQuadratic, kSearch };

// The entry's texts for the model's log routine and the lines of the debug file "gopopt.log".
// Every line of the file begins with the place in the code that wrote it.
class EntryLog {
 public:
  explicit EntryLog(SolverModel *model) : model_(model), print_(model->gop_params->gop_printlevel) {
    // Any positive level on a user's model turns on log output: level 1 becomes 3. A working copy
    // gets no such addition, so at level 1 it stays silent.
    if (!model_is_working_copy(model) && print_ > 0) print_ |= kPrintToLog;
  }
  ~EntryLog() {
    if (file_) std::fclose(file_);
  }
  EntryLog(const EntryLog &) = delete;
  EntryLog &operator=(const EntryLog &) = delete;

  bool to_log() const { return model_->log_cb && (print_ & kPrintToLog) != 0; }
  SolverModel *announce_to() const { return to_log() ? model_ : nullptr; }
  void open_file() {
    // The result may be NULL, for instance when the file already exists; line and end then do
    // nothing and the solve goes on without a debug file.
    if ((print_ & kPrintDebugFile) != 0 && (print_ & kPrintNoDebugFile) == 0)
      file_ = gopdebug_create("gopopt.log");
  }
  void say(const char *text) const {
    if (to_log()) model_->log_cb(model_, text, model_->log_cb_data);
  }
  // The format attribute counts the implicit object pointer as argument 1, so the format string is
  // argument 3 and the values start at 4. Flushing after each line keeps what was written if the
  // process dies during a solve.
  void line(int place, const char *format, ...) const __attribute__((format(printf, 3, 4))) {
    if (!file_) return;
    std::fprintf(file_, "%6d: ", place);
    va_list args;
    va_start(args, format);
    std::vfprintf(file_, format, args);
    va_end(args);
    std::fflush(file_);
  }
  void end(Route route) const;

 private:
  SolverModel *model_;
  int32_t print_;
  FILE *file_ = nullptr;
};

void EntryLog::end(Route route) const {
  if (!file_) return;
  switch (route) {
    case Route::kMilp:
      line(__LINE__, "End Solving MILP \n");
      break;
    case Route::kLp:
      line(__LINE__, "End Solving LP \n");
      break;
    case Route::kLinearizedMilp:
      line(__LINE__, "End Solving linearizable MILP \n");
      break;
    case Route::kLinearizedLp:
      line(__LINE__, "End Solving linearizable LP \n");
      break;
    case Route::kQuadratic:
      // The wording depends on the class_preset of the caller's model, so a quadratic route that
      // ran on a copy has to carry that value over first.
      switch (model_->class_preset) {
        case kGopClassMiqp:
          line(__LINE__, "End Solving convex MIQP \n");
          break;
        case kGopClassQp:
          line(__LINE__, "End Solving convex QP \n");
          break;
        case kGopClassMisocp:
          line(__LINE__, "End Solving MISOCP \n");
          break;
        default:
          line(__LINE__, "End Solving SOCP \n");
          break;
      }
      break;
    case Route::kSearch:
    default:
      line(__LINE__, "End Solving NLP \n");
      break;
  }
  if (const GopSolution *g = model_->gop_solution)
    line(__LINE__, "objective = %12.8f, status = %d \n", g->obj, g->status);
  else
    line(__LINE__, "Fail to find solution\n");
}

// Deletes a working model of the entry on every path unless it was handed on.
class WorkingModel {
 public:
  WorkingModel() = default;
  explicit WorkingModel(SolverModel *model) : model_(model) {}
  ~WorkingModel() {
    if (model_) model_delete(&model_);
  }
  WorkingModel(const WorkingModel &) = delete;
  WorkingModel &operator=(const WorkingModel &) = delete;
  // Lets a builder store its new model directly into the owner. A model already held would not be
  // deleted by such a store, so fill the slot only while it is empty.
  SolverModel **slot() { return &model_; }
  SolverModel *get() const { return model_; }

 private:
  SolverModel *model_ = nullptr;
};

// A setting of the nonlinear block that a copy takes from the model when it is built: set for
// the build, the caller's value again afterwards.
class NlpSettingScope {
 public:
  // The old value is saved in the initializer list, before the body overwrites the field; the two
  // must not be swapped.
  NlpSettingScope(int32_t *field, int32_t value) : field_(field), saved_(*field) { *field = value; }
  ~NlpSettingScope() { *field_ = saved_; }
  NlpSettingScope(const NlpSettingScope &) = delete;
  NlpSettingScope &operator=(const NlpSettingScope &) = delete;

 private:
  int32_t *field_;
  int32_t saved_;
};

// The continuous record of the model made from its integer answer.
int lp_record_from_mip(SolverModel *model) {
  // Without an integer answer there is nothing to convert, and an existing continuous record is
  // left as it is.
  if (!model->mip_solution) return 0;
  model_free_lpsolution(&model->lp_solution);
  ZK_CALL(model_alloc_lpsolution(model));
  return gopbbman_lpsol_from_mip(model->mip_solution, model->lp_solution,
                                 model->mip_solution->cols_held, model->num_cols, model->num_rows);
}

int linear_route(SolverModel *model, bool mip_mode, int *status, const MipModelEdits &edits,
                 const EntryLog &log, Route *route) {
  // The route is recorded before the solve, so the closing debug line names it even when the
  // solver returns an error.
  if (mip_mode) {
    *route = Route::kMilp;
    log.say("\nThe problem is a MILP\n");
    log.line(__LINE__, "The problem is a MILP\n");
  } else {
    *route = Route::kLp;
    log.say("\nThe problem is LP\n");
    log.line(__LINE__, "The problem is a LP\n");
  }
  return gop_solve_linear_model(model, mip_mode, model->gop_params->gop_timlim, status, edits);
}

// A product passes this test although it need not be linearizable; the final word is
// model_is_linear on the copy that nonlinear_route builds. One other operator without a linear
// form is enough to answer false.
bool is_totally_linearizable(const SolverModel *model) {
  for (int k = 0; k < model->num_used_opcodes; ++k) {
    const int32_t op = model->used_opcodes[k];
    if (op != EP_MULTIPLY && !linearz_is_linearizable_op(op)) return false;
  }
  return true;
}

bool is_quadratic_op(int32_t op) {
  return op == EP_MULTIPLY || op == EP_POWER || op == EP_SUMPROD || op == EP_SQR;
}

bool uses_only_quadratic_ops(const SolverModel *model) {
  for (int k = 0; k < model->num_used_opcodes; ++k)
    if (!is_quadratic_op(model->used_opcodes[k])) return false;
  return true;
}

// The linearized copy, linear now, solved as a MIP or an LP; its answer becomes the model's,
// sized to the model's columns and rows.
int solve_linearized(SolverModel *model, SolverModel *copy, int *status, const MipModelEdits &edits,
                     const EntryLog &log, Route *route) {
  // The copy is asked, not the original model, since the reformulation decides what has to be
  // solved: a model with only continuous variables can become a MILP here.
  if (gop_has_integer_structure(copy)) {
    *route = Route::kLinearizedMilp;
    log.say("\n\nThe problem is linearized and reformulated as a MILP\n");
    log.line(__LINE__, "The problem is linearized and reformulated as a MILP\n");
    gop_set_integer_limits(copy);
    // The user's global callback reaches the integer solve as the copy's MIP callback, because no
    // global search runs on this route.
    if (model->gop_cb) {
      copy->mip_cb = reinterpret_cast<ModelRoutine>(model->gop_cb);
      copy->mip_cb_data = model->gop_cb_data;
    }
    model_free_mipsolution(&copy->mip_solution);
    // The solver's code is held back until the answer has been moved, so a solve stopped by a
    // limit still hands over what it found. An error while moving the answer takes precedence over
    // that code.
    const int rc = edits.solve_mip(copy, status);
    ZK_CALL(gop_take_over_answer(model, copy, true));
    ZK_CALL(lp_record_from_mip(model));
    return rc;
  }
  *route = Route::kLinearizedLp;
  log.say("\n\nThe problem be linearized as a LP\n");
  log.line(__LINE__, "The problem is linearized and reformulated as a LP\n");
  const int rc = gop_solve_continuous(copy, copy->gop_params->gop_timlim, status);
  ZK_CALL(gop_take_over_answer(model, copy, false));
  return rc;
}

// The branch and bound on a working model; its answer is copied back into the model whatever
// the search answered (a limit keeps the best point found), and its code is the model's.
int solve_by_search(SolverModel *model, SolverModel *working, int *status,
                    const MipModelEdits &edits, const EntryLog &log) {
  log.line(__LINE__, "Continue ZKsolvGOP_main()\n");
  if (model->gop_cb) {
    working->gop_cb = model->gop_cb;
    working->gop_cb_data = model->gop_cb_data;
  }
  const int rc = ZKsolvGOP_main(working, status, edits);
  const bool mip = gop_has_integer_structure(working);
  // The vector must cover all of the model's columns before it is passed on. This step comes
  // before the global record is copied below, so that the copy includes whatever it restores.
  if (GopSolution *g = working->gop_solution; g && g->x && g->cols_held >= model->num_cols)
    ZK_CALL(gopqsub_restore_eliminated(model, g->x));
  if (working->lp_solution || working->mip_solution)
    ZK_CALL(gopbbman_copy_back_solution(working, model, mip ? 1 : 0, -1));
  // Relies on the copy-back just above, because the continuous record is made from the model's own
  // integer record and not from the working model's.
  if (!working->lp_solution && working->mip_solution) ZK_CALL(lp_record_from_mip(model));
  if (working->gop_solution) {
    // The record is made anew to fit the model; the working model may have more columns, and only
    // the first num_cols are taken.
    model_free_gopsolution(&model->gop_solution);
    ZK_CALL(model_alloc_gopsolution(model));
    ZK_CALL(gopbbman_gopsol_copy(working->gop_solution, model->gop_solution, model->num_cols));
  }
  model->last_solve_error = rc;
  return rc;
}

// A model without quadratic terms whose operators are all products and powers: the copy that
// reads its quadratic terms from the instruction lists goes through the quadratic route. A
// solved copy's answer becomes the model's; otherwise *search receives the route's sub-model
// for the branch and bound, if any.
int quadratic_origin_route(SolverModel *model, bool mip_mode, int *status,
                           const MipModelEdits &edits, const EntryLog &log, bool *solved,
                           WorkingModel *search) {
  WorkingModel origin;
  int rc = 0;
  {
    const NlpSettingScope quadratic_check(&model->nlp_params->nlp_quadchk, 1);
    rc = convexr_build_relax_model(origin.slot(), model, -6);
  }
  ZK_CALL(rc);
  // With no quadratic terms in the copy this returns 0 with *solved still false and no search
  // model, and the caller goes on to build an ordinary working copy.
  if (origin.get()->qc_nz <= 0) return 0;
  log.say("\nPre-solve a QP problem\n");
  GopQuadRouteOutcome outcome;
  rc = gop_quad_route(origin.get(), edits, status, &outcome, log.announce_to());
  *search->slot() = outcome.search_model;
  // The search model has already been handed to its owner here, so it is released even if the
  // caller stops on rc.
  if (!outcome.solved) return rc;
  *solved = true;
  // EntryLog::end reads the preset from the caller's model, and the copy that holds it is deleted
  // on return.
  model->class_preset = origin.get()->class_preset;
  ZK_CALL(gop_take_over_answer(model, origin.get(), mip_mode));
  return rc;
}

int nonlinear_route(SolverModel *model, bool mip_mode, int *status, const MipModelEdits &edits,
                    const EntryLog &log, Route *route) {
  if (!model->instr_loaded) ZK_CALL(nlp_load_data_to_instruct(model));
  if (!model->instr_loaded || !model->nlp_code) return ZKERR_INSTRUCT_NOT_LOADED;
  if (is_totally_linearizable(model)) {
    log.line(__LINE__, "Check if total linearizable\n");
    WorkingModel copy;
    int rc = 0;
    {
      const NlpSettingScope linearize(&model->nlp_params->nlp_linearz, kLinearizeEverything);
      rc = convexr_build_relax_model(copy.slot(), model, 0);
    }
    ZK_CALL(rc);
    // A copy that still has nonlinear parts is dropped at the end of this block, and the quadratic
    // check continues with the original model.
    if (model_is_linear(copy.get()))
      return solve_linearized(model, copy.get(), status, edits, log, route);
  }
  log.line(__LINE__, "Check QP if convex or SOC\n");
  WorkingModel search;
  if (gop_quad_route_wanted(model)) {
    bool solved = false;
    int rc = 0;
    // Quadratic terms already stored in the model are used directly; otherwise they are first
    // drawn from the instruction lists, and only if every operator could yield such terms.
    if (model->qc_nz > 0) {
      log.say("\nPre-solving a QP problem\n");
      log.line(__LINE__, "Pre-solving a QP problem\n");
      GopQuadRouteOutcome outcome;
      rc = gop_quad_route(model, edits, status, &outcome, log.announce_to());
      *search.slot() = outcome.search_model;
      solved = outcome.solved;
    } else if (uses_only_quadratic_ops(model)) {
      rc = quadratic_origin_route(model, mip_mode, status, edits, log, &solved, &search);
    }
    // Tested before rc, since a solved model can come with a nonzero code, such as an infeasible
    // verdict, and still belongs to the quadratic route. An unsolved model with a nonzero code
    // ends at the check that follows.
    if (solved) {
      *route = Route::kQuadratic;
      return rc;
    }
    ZK_CALL(rc);
  }
  *route = Route::kSearch;
  // A sub-model handed over by the quadratic route is searched as it is; a new copy is built only
  // when there is none.
  if (!search.get()) ZK_CALL(convexr_build_relax_model(search.slot(), model, 0));
  return solve_by_search(model, search.get(), status, edits, log);
}

}  // namespace

int gop_solve_entry(SolverModel *model, int *status, const MipModelEdits &edits) {
  EntryLog log(model);
  // Checked before the debug file is opened, so a call on an empty model leaves no file behind.
  if (model->status == kModelStatusNoData) {
    char text[64];
    std::snprintf(text, sizeof text, "\nModel not loaded, errorcode = %d\n",
                  ZKERR_MODEL_NOT_LOADED);
    log.say(text);
    return ZKERR_MODEL_NOT_LOADED;
  }
  const bool mip_mode = gop_has_integer_structure(model);
  log.open_file();
  log.line(__LINE__, "Start ZKsolveGOP\n");
  log.line(__LINE__, "om_mip_mode = %d\n", mip_mode ? 1 : 0);
  Route route = Route::kSearch;
  const int rc = model_is_linear(model)
                     ? linear_route(model, mip_mode, status, edits, log, &route)
                     : nonlinear_route(model, mip_mode, status, edits, log, &route);
  // The global record's status replaces whatever the route's solver wrote; without a record the
  // solver's value stays.
  if (status && model->gop_solution) *status = model->gop_solution->status;
  log.end(route);
  return rc;
}
