// ZKsolveMIP: the entry of the integer solve. It prepares the model (the caller's continuous
// solution is set aside and always put back; the caller's settings are only read: the run works
// on copies of them, so that a callback reads them as the caller set them and a setting it makes
// stays), sizes the problem,
// sets up the branch-and-bound context on it, runs the search and reports the outcome in the
// model's MipSolution and its log.
//
// Every step works on the run's own problem, a copy of the caller's model (problem_copy.h), never
// on the caller's model: the rewriting's rows and binaries, the bounds, types, rows and cuts of
// the presolve and the search stay there, and the run's record is handed to the caller's at the
// end.
//
// Sets and semicontinuous columns are rewritten as rows and binaries in that problem
// (sets_rewrite.h); a model worked on in place has them taken back on every path.
//
// An integer solution the model already holds, and then a start point, are checked
// (fixed_resolve.h); a feasible one becomes the first incumbent and the cutoff.
//
// With ZK_IPARAM_DECOMPOSITION_TYPE 2 a model that splits into independent blocks is solved
// block by block (block_decomposition.h), with 3 as blocks joined by linking columns
// (linked_blocks.h), in that problem too, and the search is skipped.
//
// Above presolve level 0 the MIP presolve (mip_presolve_seam.h) runs first, on that copy: the
// search then works on the presolved model, its points (the incumbents the MIP callback sees, the
// solution it ends with) are carried back to the caller's columns, and the presolve is released
// on every path.
//
// Unlike a run-time-global switch, nothing here changes process-wide state: the number texts
// always carry two-digit exponents, and randomness belongs to the solve that uses it.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "barlink/barrier_params.h"
#include "core/error_path.h"
#include "core/param_blocks.h"
#include "core/timestamp.h"
#include "mip/blocks/block_decomposition.h"
#include "mip/context/bnb_context.h"
#include "mip/context/debug_solution.h"
#include "mip/context/log_format.h"
#include "mip/context/mip_component_report.h"
#include "mip/context/mip_params.h"
#include "mip/context/mip_search_rows.h"
#include "mip/context/problem_copy.h"
#include "mip/context/search_outcome.h"
#include "mip/context/sets_rewrite.h"
#include "mip/entry/caller_callback.h"
#include "mip/entry/mip_dual.h"
#include "mip/entry/mip_solve.h"
#include "mip/entry/mip_view_services.h"
#include "mip/relaxation/fixed_resolve.h"
#include "mip/tree/bnb_setup.h"
#include "mip/tree/bnb_solve.h"
#include "mip/tree/context_release.h"
#include "mipdata/bbipdata.h"
#include "mippresolve/mip_presolve_seam.h"
#include "mippresolve/point_checks.h"
#include "model/callback_dispatch.h"
#include "model/error_messages.h"
#include "model/handle_check.h"
#include "model/log_callbacks.h"
#include "model/model_free.h"
#include "model/model_stats.h"
#include "model/param_access.h"
#include "model/query_model.h"
#include "model/routine_handle.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "nlp/nlp_params.h"
#include "simplex/simplex_params.h"
#include "zunka.h"

namespace {

constexpr int kStatusUnknown = 12;
constexpr int kStatusNumericalTrouble = 11;
constexpr int kStatusOptimal = 1;
constexpr int kStatusFeasible = 5;
constexpr int kStatusInfeasible = 3;
constexpr int kNoDataPrintLevel = 2;  // print level of a solve that could not start
constexpr int kSolverTypeEnumeration = 2;
// The least violation at which a point the presolve hands back is taken as broken (see
// presolve_point_breaks_model).
constexpr double kDistrustedViolation = 1e-4;

// End reasons the search leaves in the context.
constexpr int kEndTimeLimit = 1;
constexpr int kEndSolving = 3;
constexpr int kEndNumerical = 5;
constexpr int kEndNotConvex = 6;
constexpr int kEndIterationLimit = 7;
constexpr int kEndMethodUnusable = 8;
constexpr int kStopLastSolutionTime = 2;

// The continuous solution and the MIP mark of a model searched in place (a working model of the
// library's own), set aside for the solve and put back on every return once taken, with the
// solver memory the search leaves released; a solve that ends before taking them restores nothing.
// A caller's model is searched in its run's problem, which holds the run's own solution and mark.
class InPlaceState {
 public:
  explicit InPlaceState(SolverModel *model) : model_(model) {}
  InPlaceState(const InPlaceState &) = delete;
  InPlaceState &operator=(const InPlaceState &) = delete;
  ~InPlaceState() { restore(); }

  int take() {
    model_free_solver_memory(model_);
    mip_active_ = model_->mip_active;
    lp_solution_ = model_->lp_solution;
    model_->lp_solution = nullptr;
    taken_ = true;
    return model_alloc_lpsolution(model_);
  }

  void restore() {
    if (!taken_) return;
    taken_ = false;
    model_->mip_active = mip_active_;
    model_free_solver_memory(model_);
    model_free_lpsolution(&model_->lp_solution);
    model_->lp_solution = lp_solution_;
  }

 private:
  SolverModel *model_;
  bool taken_ = false;
  int32_t mip_active_ = 0;
  LpSolution *lp_solution_ = nullptr;
};

// The counters the statistics lines show, taken before the context is released.
struct SearchStats {
  int branch_count = 0, lp_count = 0, cutoff_node_count = 0;
  double sim_iters = 0, bar_iters = 0, nlp_iters = 0;
  PackedTimeStamp total_time = {};
  // The strong-branching children: how many, their simplex iterations and their seconds, so
  // that the run shows what share of its time strong branching took.
  long sb_children = 0;
  double sb_child_iters = 0, sb_child_seconds = 0;
};

// The print level from which the statistics show the table of the presolve's passes and the
// search's components.
constexpr int kComponentStatsPrintLevel = 5;

// What one call keeps besides the context.
struct SolveRun {
  SolverModel *model = nullptr;
  // The run's own problem: a copy of the caller's model, in which the sets are rewritten, the
  // known points checked, which the presolve reads and the search solves when the presolve
  // reduces nothing, and which holds the run's record, so that neither the rewriting nor the
  // re-solve's fixings, the presolve's tightened bounds or the search's node bounds, retyped
  // columns, rows and cuts ever reach the caller's model: a callback reading it while the solve
  // runs finds the caller's data. A working model of the library's own is worked on in place: the
  // problem then stays empty.
  MipProblemCopy problem;
  // The model the search solves: the run's problem (or the caller's model) or the presolved one.
  SolverModel *working = nullptr;
  void *presolve_data = nullptr;  // the presolve's data while it lives
  bool solved_in_presolve = false;
  bool presolve_point = false;  // the presolve's search gave the incumbent the search starts from
  bool search_wanted = true;
  // The point the presolve handed back broke the caller's model: the model is searched whole.
  bool presolve_distrusted = false;
  int sense = 1;  // +1 minimise, -1 maximise
  int print_level = 0;
  int int_count = 0;
  bool nonlinear = false;
  bool search_ran = false;
  bool statistics_allowed = false;
  double print_mul = 1;
  PackedTimeStamp start = {};
  SearchStats stats;
  // The presolve's passes and the last search's components, for the record at the end.
  MipComponentReport report;
  // The settings every solve of the run starts from. Its MIP block is the run's MIP settings: the
  // caller's as the solve took them, with the cutoff of an accepted solution. The search and its
  // presolve read them here; the caller's block is never written.
  SolveRequest request;
  // The known point of the run (debug_solution.h), or null: the final verdict is checked against
  // it, and its steps while `debug` points to it (null once a step may remove the point).
  std::unique_ptr<MipDebugSolution> debug_point;
  MipDebugSolution *debug = nullptr;

  // The model is a caller's own, which the run copies into its problem.
  bool callers_model = false;
  // The model the presolve reads and the search solves unless the presolve reduces it.
  SolverModel *own() const { return problem.get() ? problem.get() : model; }
  // The model holding the run's records now: the presolved one while it is searched.
  SolverModel *running() const { return working ? working : own(); }
  bool logging() const { return print_level > 0 && model->log_cb; }
  // The caller's MIP callback told of a point of the run's problem, whose first columns are the
  // caller's (the problem answers the routine's queries about the solve): its answer, 0 without a
  // callback.
  int tell_caller(double objective, const double *x) const {
    if (!model->mip_cb) return 0;
    const RoutineHandleScope handle(model, own());
    return reinterpret_cast<MipCallback>(model->mip_cb)(model, model->mip_cb_data, objective, x);
  }
  // A line of the run's own to the caller's log routine, which reads the running model through
  // the caller's handle.
  void log(const std::string &text) const {
    if (!logging()) return;
    const RoutineHandleScope handle(model, running());
    model_forward_log_line(model, text.c_str());
  }
};

struct Dimensions {
  int n = 0, m = 0, cones = 0, nz = 0, qnz = 0, cone_nz = 0, nlp_nz = 0, nlp_obj_nz = 0;
};

int read_dimensions(SolverModel *model, Dimensions *d) {
  return query_dimensions(model, &d->n, &d->m, &d->cones, &d->nz, &d->qnz, &d->cone_nz, &d->nlp_nz,
                          &d->nlp_obj_nz, nullptr, nullptr, nullptr);
}

// The settings every solve of the run must run under, in the run's request (its MIP block too),
// and the MIP feasibility tolerance derived from the model's class.
double prepare_settings(SolverModel *model, const Dimensions &d, SolveRun *run) {
  SolveRequest *request = &run->request;
  *request = solve_request_of(model, 0);
  request->nlp_feas_check = 0;
  request->ipm_solution = 0;
  request->ius_solution = 0;
  request->time_limit = -1;
  double feas_tol = request->feas_tol;
  const bool nonlinear = d.qnz + d.cone_nz + d.nlp_nz + d.nlp_obj_nz > 0;
  if (nonlinear) feas_tol = std::max(feas_tol, request->nlp_feas_tol);
  return feas_tol;
}

// The size line before presolve; its form follows the model's class.
void log_original_size(SolveRun *run, const Dimensions &d, int presolve_level) {
  const std::string nip = log_int(run->int_count, 6) + "\n";
  if (presolve_level > 0 && d.cones > 0) {
    run->log("\nOri. size (m, n, c, nz,  nip): " + log_int(d.m, 6) + ", " + log_int(d.n, 6) +
             ", , " + log_int(d.cones, 6) + ", " + log_int(d.nz, 8) + ",  " + nip);
  } else if (presolve_level > 0 && d.nlp_nz + d.qnz + d.nlp_obj_nz > 0) {
    run->log("\nOri. size (m, n, nz, nlpnz,  nip): " + log_int(d.m, 6) + ", " + log_int(d.n, 6) +
             ", " + log_int(d.nz, 8) + ", " + log_int(d.nlp_nz + d.qnz + d.nlp_obj_nz, 6) + ",  " +
             nip);
  } else {
    run->log("\nOri. size (m, n, nz,  nip): " + log_int(d.m, 6) + ", " + log_int(d.n, 6) + ", " +
             log_int(d.nz, 8) + ",  " + nip);
  }
}

// The presolve's request: the presolve print level, half the MIP time limit when there is one,
// the caller's cutoff.
MipPresolveRequest presolve_request(const SolveRun &run, int level) {
  const MipParamBlock &p = run.request.mip;
  const SolverModel *model = run.model;
  MipPresolveRequest request;
  request.level = level;
  request.print_level = model->log_cb ? p.mip_preprintlevel : 0;
  request.time_limit = p.mip_timlim > 0 ? p.mip_timlim / 2 : p.mip_timlim;
  request.use_cutoff = p.mip_usecutoffobj;
  request.cutoff = p.mip_cutoffobj;
  return request;
}

double seconds_since(const PackedTimeStamp &start) {
  const PackedTimeStamp now = tstamp_now();
  const PackedTimeStamp spent = tstamp_diff(&now, &start);
  return tstamp_seconds(spent);
}

void log_reduced_size(const SolveRun &run, const SolverModel &reduced) {
  const int nip = bbipdata_count_integers(const_cast<SolverModel *>(&reduced));
  run.log("New  size (m, n, nz,  nip): " + log_int(reduced.num_rows, 6) + ", " +
          log_int(reduced.num_cols, 6) + ", " + log_int(reduced.num_nz, 8) + ",  " +
          log_int(nip, 6) + "\n");
}

// What the caller's MipSolution held before a point of the presolve replaced it.
struct HeldPoint {
  std::vector<double> x;
  double obj = 0, best_bound = 0;
  int status = 0, ltype = 0;
};

HeldPoint hold_point(const MipSolution &mip, int n) {
  return HeldPoint{std::vector<double>(mip.x, mip.x + n), mip.obj, mip.best_bound, mip.status,
                   mip.ltype};
}

void put_back_point(const HeldPoint &held, MipSolution *mip) {
  std::copy(held.x.begin(), held.x.end(), mip->x);
  mip->obj = held.obj;
  mip->best_bound = held.best_bound;
  mip->status = held.status;
  mip->ltype = held.ltype;
}

// Whether the point the presolve handed back (now the caller's MipSolution) clearly breaks the
// caller's model: a row or bound, or an integer column, off by far more than the tolerances of
// the search allow. Postsolve noise stays far below this; a point past it comes from a faulty
// reduction, and reporting it as a solution would report a failure as success. Logs the point's
// measures either way.
bool presolve_point_breaks_model(SolveRun *run, double feas_tol) {
  SolverModel *model = run->own();
  double violation = 0, int_violation = 0;
  if (!mippre_check_point(model, &violation, &int_violation, nullptr, 0)) return false;
  MipSolution *mip = model->mip_solution;
  mip->pfeas = violation;
  mip->int_pfeas = int_violation;
  run->log("\nInfeasibility of solution: " + log_short_e(violation));
  run->log("\nInteger infeasibility of solution: " + log_short_e(int_violation) + "\n\n");
  const double int_tol = run->request.mip.mip_inttol;
  const bool breaks = !(violation <= std::max(kDistrustedViolation, 100 * feas_tol)) ||
                      !(int_violation <= std::max(kDistrustedViolation, 100 * int_tol));
  if (breaks) {
    run->log(
        "The point of the MIP presolve breaks the model: the model is searched without "
        "presolve.\n\n");
    run->presolve_distrusted = true;
  }
  return breaks;
}

// The model the presolve settled: every column has its value from the records; the solution
// is optimal, unless the point breaks the model (the model is then searched whole).
int take_presolve_solution(SolveRun *run, double feas_tol) {
  SolverModel *model = run->own();
  MipSolution *mip = model->mip_solution;
  const int n = model->num_cols;
  if (!mip->x || mip->cols_held < n) return ZKERR_INTERNAL_ERROR;
  std::vector<double> x(static_cast<size_t>(n), 0.0);
  const int rc = kMipPresolve.postsolve(run->presolve_data, nullptr, x.data());
  if (rc != 0) return rc;
  const HeldPoint held = hold_point(*mip, n);
  std::copy(x.begin(), x.end(), mip->x);
  double objective = model->obj_const;
  for (int j = 0; j < n; ++j) objective += model->obj_coef[j] * x[j];
  mip->obj = objective;
  mip->best_bound = objective;
  mip->status = kStatusOptimal;
  if (presolve_point_breaks_model(run, feas_tol)) {
    put_back_point(held, mip);
    return 0;
  }
  mip->presolved_rows = mip->presolved_cols = mip->presolved_nz = mip->presolved_int = 0;
  run->tell_caller(mip->obj, mip->x);
  run->log("Optimal obj value found in MIP presolve=" + log_fixed(mip->obj * run->print_mul) +
           " \n\n");
  return 0;
}

// The point the presolve's search found becomes the incumbent the search starts from, as an
// accepted start point does: status 5 in the caller's record (its objective becomes the cutoff of
// the working model's settings once the outcome is read; the caller's are given back when the
// solve ends), and the MIP callback is told. Returns 0, or 2023 when the callback asks to stop.
int take_presolve_point(SolveRun *run) {
  double objective = 0;
  const double *x = kMipPresolve.found_point(run->presolve_data, &objective);
  if (!x) return 0;
  MipSolution *mip = run->own()->mip_solution;
  const int n = run->own()->num_cols;
  if (!mip->x || mip->cols_held < n) return ZKERR_INTERNAL_ERROR;
  std::copy(x, x + n, mip->x);
  mip->obj = objective;
  mip->status = kStatusFeasible;
  run->presolve_point = true;
  return run->tell_caller(objective, mip->x) != 0 ? ZKERR_USER_INTERRUPT : 0;
}

// What the presolve's outcome leaves to the solve; false when the search is not to run. The
// text is the presolve's line of the log.
bool take_outcome(SolveRun *run, MipPresolveOutcome outcome, SolverModel *reduced, bool known,
                  std::string *text) {
  MipSolution *mip = run->own()->mip_solution;
  switch (outcome) {
    case MipPresolveOutcome::kReduced:
      // The presolved model answers information queries and parameter calls from the caller's
      // model, not from the run's problem it was made from.
      reduced->parent_model = run->model;
      run->working = reduced;
      return true;
    case MipPresolveOutcome::kSolved:
      *text = "Model solved to optimality in MIP presolve.\n";
      run->solved_in_presolve = true;
      return false;
    case MipPresolveOutcome::kInfeasible:
      if (known) {
        *text = "Model solved to optimality in MIP presolve.\n";
        mip->status = kStatusOptimal;
        mip->best_bound = mip->obj;
      } else {
        *text = "Problem found infeasible in MIP presolving.\n";
        mip->status = kStatusInfeasible;
      }
      return false;
    case MipPresolveOutcome::kNumericalTrouble:
      *text = "Problem found to have numerical errors.\n";
      mip->status = kStatusNumericalTrouble;
      return false;
    default:
      // An unbounded verdict rests on a dual argument about one column, which cannot tell an
      // unbounded model from an infeasible one: the search on the caller's model decides.
      *text = "Model not changed.\n";
      return true;
  }
}

// The presolve's outcome against the debug point. The presolve may remove the point once it
// knows one as good: the held solution or start point, its own search's point, the cutoff.
void check_presolve_on_debug_point(SolveRun *run, MipPresolveOutcome outcome) {
  const MipSolution &mip = *run->own()->mip_solution;
  const MipParamBlock &p = run->request.mip;
  bool has_cutoff = mip.status == kStatusFeasible || mip.status == kStatusOptimal;
  double cutoff = mip.obj;
  if (p.mip_usecutoffobj && (!has_cutoff || run->sense * (p.mip_cutoffobj - cutoff) < 0))
    cutoff = p.mip_cutoffobj, has_cutoff = true;
  if (!mipdebug_check_presolve(run->debug, outcome, run->presolve_data, run->own(), run->working,
                               has_cutoff, cutoff))
    run->debug = nullptr;
}

// The run's problem, made from the caller's model as the caller handed it (an instruction-list
// model with its edits since its loading), with the caller's record when it holds one (a held
// solution the run examines); then the model the run works on, the problem or the model searched
// in place, carries the MIP mark.
int open_problem(SolveRun *run) {
  SolverModel *model = run->model;
  if (!run->callers_model) return 0;
  ZK_CALL(run->problem.open(model, model->num_rows));
  SolverModel *problem = run->problem.get();
  // The run starts from no continuous solution of its own, whatever the caller's last solve left.
  model_free_lpsolution(&problem->lp_solution);
  ZK_CALL(model_alloc_lpsolution(problem));
  if (!model->mip_solution) return 0;
  ZK_CALL(model_alloc_mipsolution(problem));
  mipcopy_take_record(*model->mip_solution, problem->mip_solution);
  return 0;
}

// Sets and semicontinuous columns rewritten as rows and binaries in the model the run works on,
// with the debug point following them; *d the dimensions after the rewriting.
int rewrite_sets(SolveRun *run, const MipModelEdits &edits, Dimensions *d) {
  SolverModel *own = run->own();
  const int n = d->n;
  ZK_CALL(bnbsolve_insert_sets_sc(own, nullptr, edits));
  if (run->debug && own->inserted_columns > 0 && !mipdebug_follow_rewriting(run->debug, own, n)) {
    run->debug_point.reset();
    run->debug = nullptr;
  }
  ZK_CALL(read_dimensions(own, d));
  run->nonlinear = d->qnz + d->cone_nz + d->nlp_nz + d->nlp_obj_nz > 0;
  run->int_count = bbipdata_count_integers(own);
  return 0;
}

// The held solution, then the start point, checked in the model the run works on (the start
// point's fixed re-solve changes only its bounds); one accepted reaches the search as status 5
// and as the cutoff (*accepted 1), and the caller's MIP callback with the caller's model.
int check_known_points(SolveRun *run, const MipModelEdits &edits, int *accepted) {
  SolverModel *own = run->own();
  CallerCallback callback;
  if (own != run->model) bnbsolve_lend_caller_callback(own, run->model, &callback);
  MipParamBlock *settings = &run->request.mip;
  int rc = own->mip_solution
               ? bnbsolve_check_current_solution(own, settings, accepted, run->print_level)
               : model_alloc_mipsolution(own);
  if (rc == 0 && own->start_point)
    rc = bnbsolve_check_startpoint(own, settings, accepted, run->print_level, edits);
  if (own != run->model) bnbsolve_take_back_caller_callback(own);
  return rc;
}

// The caller's record, made when it holds none, for a step that writes it.
int caller_record(SolveRun *run) {
  return run->model->mip_solution ? 0 : model_alloc_mipsolution(run->model);
}

// The decomposition routes on the run's problem (the caller's model is only read: the routes
// store the block structure they find in the model they split). The blocks' points are not the
// caller's, so the caller's MIP routine hears of the solution put together from them.
void try_decomposition(SolveRun *run, const MipModelEdits &edits, int *decomposed) {
  *decomposed = 0;
  if (!bnbsolve_asks_decomposition(run->model)) return;
  SolverModel *own = run->own();
  bnbsolve_try_decomposition(own, edits, decomposed);
  const MipSolution *mip = own->mip_solution;
  if (*decomposed && (mip->status == kStatusOptimal || mip->status == kStatusFeasible))
    run->tell_caller(mip->obj, mip->x);
}

// The presolve stage: with level 0 the size line and a blank line; above 0 the presolve, whose
// outcome decides the model the search solves (run->working) and whether it runs at all.
// Returns 0 or the presolve's error.
int presolve_stage(SolveRun *run, const Dimensions &d, bool known, double feas_tol) {
  run->working = run->own();
  int level = 0;
  model_get_int_param(run->model, ZK_IPARAM_MIP_PRELEVEL, &level);
  log_original_size(run, d, level);
  if (level <= 0) {
    run->log("\n");
    return 0;
  }
  MipPresolveOutcome outcome = MipPresolveOutcome::kUnchanged;
  SolverModel *reduced = nullptr;
  MipPresolveRequest request = presolve_request(*run, level);
  if (run->debug) request.watch = mipdebug_presolve_watch(run->debug, run->own());
  int rc = kMipPresolve.presolve(run->own(), request, &outcome, &reduced, &run->presolve_data);
  if (rc != 0) return rc;
  mip_report_take_passes(kMipPresolve.pass_counts(run->presolve_data), &run->report);
  rc = take_presolve_point(run);
  if (rc != 0) return rc;
  std::string text;
  run->search_wanted = take_outcome(run, outcome, reduced, known || run->presolve_point, &text);
  if (run->debug) check_presolve_on_debug_point(run, outcome);
  if (run->presolve_point) {
    run->request.mip.mip_usecutoffobj = 2;
    run->request.mip.mip_cutoffobj = run->own()->mip_solution->obj;
  }
  if (run->working != run->own()) {
    log_reduced_size(*run, *run->working);
  } else {
    run->log("\n");
    run->log(text);
  }
  run->log("\nTime Consumed in probing: " + log_fixed(seconds_since(run->start), 2) + " (sec.)\n");
  run->log("\n");
  if (run->solved_in_presolve) {
    rc = take_presolve_solution(run, feas_tol);
    if (rc == 0 && run->debug && !run->presolve_distrusted)
      mipdebug_check_settled_optimum(run->debug, run->own()->mip_solution->obj, run->sense);
  }
  return rc;
}

// Releases the presolve at the end of the block that holds it, whichever way the block ends;
// the error of a bound that could not be put back is kept for the solve's result.
class PresolveRelease {
 public:
  explicit PresolveRelease(SolveRun *run) : run_(run) {}
  PresolveRelease(const PresolveRelease &) = delete;
  PresolveRelease &operator=(const PresolveRelease &) = delete;
  ~PresolveRelease() {
    if (run_->presolve_data) rc_ = kMipPresolve.release(run_->presolve_data);
    run_->presolve_data = nullptr;
    run_->working = run_->own();
    if (result_) *result_ = rc_;
  }
  // Where the release's error goes once the block ends.
  void report_to(int *result) { result_ = result; }

 private:
  SolveRun *run_;
  int rc_ = 0;
  int *result_ = nullptr;
};

void publish_problem_size(const MipBnbContext &ctx, MipSolution *mip, int sense) {
  mip->presolved_rows = ctx.lpdata.row_count;
  mip->presolved_cols = ctx.lpdata.col_count;
  mip->presolved_nz = ctx.structure.row_matrix_nnz;
  mip->presolved_int = ctx.ipdata.int_col_count;
  mip->best_bound = ctx.bounds.best_bound * sense;
}

// Print levels of the continuous solvers inside the search: quiet with integer columns or a
// quiet MIP log, else level 1 so that a continuous model solved here still reports.
void set_relaxation_print_levels(SolveRun *run, SolveRequest *request) {
  const bool quiet = run->int_count > 0 || run->print_level == 0;
  request->nlp_print_level = quiet ? 0 : 1;
  if (!quiet && !run->nonlinear) request->lp_print_level = 1;
  const int heu_level = 2 * run->request.mip.mip_heulevel;
  run->own()->mip_solution->heu_level = heu_level;
  run->working->mip_solution->heu_level = heu_level;
}

// The result of the search mapped through its end reason.
int result_of_search(MipBnbContext *ctx, MipSolution *mip, int rc, SolveRun *run) {
  if (rc == ZKERR_ITERATION_LIMIT) ctx->outcome.end_reason = kEndIterationLimit;
  run->statistics_allowed = true;
  switch (ctx->outcome.end_reason) {
    case kEndMethodUnusable:
      run->statistics_allowed = false;
      return ZKERR_UNKNOWN_SOLVER;
    case kEndNotConvex:
    case kEndNumerical: {
      const int code =
          ctx->outcome.end_reason == kEndNotConvex ? ZKERR_NOT_CONVEX : ZKERR_NUMERIC_INSTABILITY;
      ctx->outcome.end_reason = kEndSolving;
      mip->status = kStatusUnknown;
      return code;
    }
    case kEndTimeLimit:
      return ZKERR_TIME_LIMIT;
    case kEndIterationLimit:
      return ZKERR_ITERATION_LIMIT;
    default:
      return rc;
  }
}

std::string bound_line(const MipBnbContext &ctx, const SolveRun &run) {
  if (ctx.bounds.best_bound <= -1e30)
    return std::string("\nGlobal bound = ") + (run.sense < 0 ? "Infinity" : "-Infinity") + "\n";
  return "\nGlobal bound = " + log_fixed(ctx.bounds.best_bound * run.sense * run.print_mul) + "\n";
}

// The closing lines for the outcome; a maximising model's values appear in its own sense.
void log_outcome(const MipBnbContext &ctx, const SolveRun &run, int solver_type) {
  const double inc = ctx.incumbent.incumbent_user_obj;
  const double mul = run.print_mul;
  if (run.int_count == 0) {
    if (ctx.outcome.mip_status == kMipOutcomeUnbounded) run.log("\nThe Problem is unbounded.\n");
    if (ctx.outcome.mip_status == kMipOutcomeInfeasible) run.log("\nThe Problem is infeasible.\n");
    return;
  }
  switch (ctx.outcome.mip_status) {
    case kMipOutcomeNone:
      if (solver_type == kSolverTypeEnumeration) return;
      run.log("\nCould not solve the problem to completion. ");
      if (run.sense > 0 && inc < 1e30) run.log("\nBest IP = " + log_fixed(inc * mul));
      run.log(bound_line(ctx, run));
      return;
    case kMipOutcomeUnbounded:
      run.log("\nRoot node LP is unbounded. MIP is likely unbounded.\n");
      return;
    case kMipOutcomeInfeasible:
      run.log("\nThe MIP is infeasible.\n");
      return;
    case kMipOutcomeIncumbent:
      run.log("\nBest IP = " + log_fixed(inc * mul));
      break;
    case kMipOutcomeOptimal:
      run.log("\nSolved the MIP to optimality.\n");
      run.log("Optimum value= " + log_fixed(inc * mul));
      break;
    case kMipOutcomeApproxOptimal:
      run.log("\nSolved the MIP to approximate optimality.\n");
      run.log("Optimum value= " + log_fixed(inc * mul));
      break;
    default:
      return;
  }
  if (ctx.bounds.best_bound <= -1e30) {
    run.log(bound_line(ctx, run));
    return;
  }
  const double b = ctx.bounds.best_bound;
  const double abs_gap = std::fabs(run.sense * b - inc);
  run.log("\nGlobal bound = " + log_fixed(b * run.sense * mul));
  run.log("\nRel. MIP gap = " +
          log_short_e(abs_gap / std::max({1.0, std::fabs(inc), std::fabs(b)})));
  run.log("\nAbs. MIP gap = " + log_fixed(abs_gap) + "\n");
}

void publish_outcome(const MipBnbContext &ctx, MipSolution *mip) {
  mip->status = mip_solution_status(ctx.outcome.mip_status, mip->status, false);
  mip->active_nodes = ctx.tree.open_count;
  mip->lp_count = ctx.stats.lp_count;
  mip->sim_iters = ctx.stats.sim_iters;
  mip->bar_iters = ctx.stats.bar_iters;
  mip->nlp_iters = ctx.stats.nlp_iters;
  mip->branch_count = ctx.stats.branch_count;
  mip->heu_time = ctx.stats.heuristic_time;
}

void log_statistics(const SearchStats &ctx, const SolveRun &run) {
  run.log("\nNumber of Branch's solved : " + log_int(ctx.branch_count) + " \n");
  run.log((run.nonlinear ? "Number of NLPs solved     : " : "Number of LPs solved      : ") +
          log_int(ctx.lp_count) + "\n");
  run.log("Number of simplex iter    : " + log_general(ctx.sim_iters) + "\n");
  run.log("Number of ipm     iter    : " + log_general(ctx.bar_iters) + "\n");
  if (run.nonlinear || ctx.nlp_iters != 0)
    run.log("Number of nlp     iter    : " + log_general(ctx.nlp_iters) + "\n");
  if (ctx.cutoff_node_count != 0)
    run.log("Number of nodes cutoff of cutoff obj: " + log_int(ctx.cutoff_node_count) + "\n");
  if (ctx.sb_children != 0)
    run.log("Strong branching children : " + log_int(ctx.sb_children) + ", " +
            log_general(ctx.sb_child_iters) + " simplex iter, " +
            log_fixed(ctx.sb_child_seconds, 2) + " seconds\n");
  run.log("Total time(seconds) used in BB : " +
          log_fixed(tstamp_centiseconds(ctx.total_time) / 100.0, 2) + "\n");
  if (run.print_level >= kComponentStatsPrintLevel && run.model->mip_solution)
    for (const std::string &line : mip_report_lines(*run.model->mip_solution)) run.log(line);
}

// Whether the caller's record (before presolve) holds points of all its columns.
bool holds_callers_points(const SolveRun &run) {
  const MipSolution *mip = run.own()->mip_solution;
  return mip && mip->x && mip->cols_held >= run.own()->num_cols;
}

// The presolved search's new incumbent in the caller's columns, in the caller's record (the
// driver's carry hook, data: the run). A point the presolve cannot carry back leaves the record.
void carry_incumbent(void *data, const double *x, double objective, int code) {
  auto *run = static_cast<SolveRun *>(data);
  MipSolution *mip = run->own()->mip_solution;
  std::vector<double> back;
  try {
    back.assign(static_cast<size_t>(run->own()->num_cols), 0.0);
  } catch (const std::bad_alloc &) {
    return;
  }
  if (kMipPresolve.postsolve(run->presolve_data, x, back.data()) != 0) return;
  std::copy(back.begin(), back.end(), mip->x);
  mip->obj = objective;
  mip->status = kStatusFeasible;
  mip->ltype = code;
}

// The search's outcome on the presolved model, in the caller's record: its status, bound and
// counters, and, when the search found a solution, the solution in the caller's columns with its
// measures there. A solution that breaks the caller's model leaves the record as it was before
// the search (`held`) and the model to be searched whole.
int carry_back(SolveRun *run, const MipBnbContext &ctx, bool found, double feas_tol,
               const HeldPoint &held) {
  const MipSolution *work = run->working->mip_solution;
  MipSolution *mip = run->own()->mip_solution;
  if (found && !holds_callers_points(*run)) return ZKERR_INTERNAL_ERROR;
  publish_outcome(ctx, mip);
  mip->best_bound = work->best_bound;
  if (!found) return 0;
  const int rc = kMipPresolve.postsolve(run->presolve_data, work->x, mip->x);
  if (rc != 0) return rc;
  mip->obj = work->obj;
  mip->ltype = work->ltype;
  if (presolve_point_breaks_model(run, feas_tol)) {
    put_back_point(held, mip);
    mip->best_bound = work->best_bound;
  }
  return 0;
}

// The record of the run's problem into the caller's, whose nesting depth stays. Returns 0 or
// 2001.
int hand_back_record(SolveRun *run) {
  const SolverModel *problem = run->problem.get();
  if (!problem || !problem->mip_solution) return 0;
  ZK_CALL(caller_record(run));
  MipSolution *mip = run->model->mip_solution;
  const int depth = mip->submip_depth;
  mipcopy_take_record(*problem->mip_solution, mip);
  mip->submip_depth = depth;
  return 0;
}

// Set-up, the search and the reading of its outcome, on the run's working model. Returns the
// result of the solve.
int search(SolveRun *run, MipBnbContext *ctx, double feas_tol, bool known_solution,
           const MipModelEdits &edits) {
  SolverModel *model = run->working;
  SolverModel *caller = run->model;
  const bool presolved = model != run->own();
  const bool own_problem = model != caller;
  BnbSetupArgs args;
  args.settings = &run->request.mip;
  args.feas_tol = feas_tol;
  args.start_time = run->start;
  args.print_level = run->print_level;
  args.request = &run->request;
  args.services = &mip_search_services();
  // Over the columns of the model searched, whichever the presolve left.
  if (run->presolve_data) args.conflict_graph = kMipPresolve.take_graph(run->presolve_data);
  // The search's time, which its component rows add up to, runs from its set-up to its end.
  const auto search_start = std::chrono::steady_clock::now();
  int rc = bandb_setup(ctx, model, presolved ? run->own() : nullptr, args);
  if (rc) return rc;
  mipdebug_attach(ctx, run->debug);
  ctx->hooks.model_edits = &edits;
  MipSolution *mip = model->mip_solution;
  publish_problem_size(*ctx, mip, run->sense);
  if (presolved) publish_problem_size(*ctx, run->own()->mip_solution, run->sense);
  // The caller's record before the search, and every incumbent carried into it as it comes: the
  // run's problem tells the caller's progress routine of new bounds.
  HeldPoint held;
  if (presolved && holds_callers_points(*run)) {
    held = hold_point(*run->own()->mip_solution, run->own()->num_cols);
    ctx->hooks.carry_incumbent = &carry_incumbent;
    ctx->hooks.carry_data = run;
  }
  CallerCallback callback;
  if (own_problem)
    bnbsolve_install_caller_callback(ctx, caller, reinterpret_cast<MipCallback>(caller->mip_cb),
                                     caller->mip_cb_data, presolved ? run->presolve_data : nullptr,
                                     run->own()->num_cols, &callback);
  if (ctx->settings.has_time_limit) {
    const int answer = callback_dispatch(model, run->start, ctx->settings.timlim, kLocMip, 1);
    if (answer < 0) return ZKERR_USER_INTERRUPT;
    if (answer > 0) return ZKERR_TIME_LIMIT;
  }
  set_relaxation_print_levels(run, &ctx->relax.request);
  run->search_ran = true;
  const double known_objective = run->own()->mip_solution->obj;
  {
    // One console-break handler for the whole search: the relaxations' own scopes nest in it
    // instead of installing and removing the handler around every solve.
    const BreakScope breaks(model);
    rc = result_of_search(ctx, mip, bandb_solve(ctx, 1), run);
  }
  mip_search_rows_close(
      ctx->components,
      std::chrono::duration<double>(std::chrono::steady_clock::now() - search_start).count());
  run->report.components = ctx->components.rows();
  const bool found = mip_outcome_has_point(ctx->outcome.mip_status);
  // A search that found nothing better than the solution known before it stands on that one.
  if (known_solution && !found) {
    int &outcome = ctx->outcome.mip_status;
    if (outcome == kMipOutcomeToleranceMet) outcome = kMipOutcomeApproxOptimal;
    if (outcome == kMipOutcomeNone) outcome = kMipOutcomeIncumbent;
    if (outcome == kMipOutcomeInfeasible) outcome = kMipOutcomeOptimal;
    ctx->incumbent.incumbent_user_obj = known_objective;
  }
  const PackedTimeStamp now = tstamp_now();
  ctx->stats.total_time = tstamp_diff(&now, &run->start);
  run->stats =
      SearchStats{ctx->stats.branch_count,    ctx->stats.lp_count,    ctx->stats.cutoff_node_count,
                  ctx->stats.sim_iters,       ctx->stats.bar_iters,   ctx->stats.nlp_iters,
                  ctx->stats.total_time,      ctx->stats.sb_children, ctx->stats.sb_child_iters,
                  ctx->stats.sb_child_seconds};
  if (run->logging()) log_outcome(*ctx, *run, ctx->settings.solver_type);
  publish_outcome(*ctx, mip);
  if (presolved) {
    const int back = carry_back(run, *ctx, found, feas_tol, held);
    if (rc == 0) rc = back;
  }
  return rc;
}

// A step removed the debug point and the stop setting asks for a loud failure.
bool debug_stop(const SolveRun &run) {
  const MipDebugSolution *debug = run.debug_point.get();
  return debug && debug->has_violation && debug->stop_on_violation;
}

// The verdict the solve ends with, against the debug point: a search can drop the point where no
// step is checked and still end "optimal" at a worse objective, or "infeasible".
void check_verdict_on_debug_point(const SolveRun &run) {
  const MipSolution *mip = run.model->mip_solution;
  if (!run.debug_point || !mip) return;
  const MipParamBlock &p = run.request.mip;
  MipDebugVerdict verdict;
  verdict.status = mip->status;
  verdict.objective = mip->obj;
  verdict.has_cutoff = p.mip_usecutoffobj != 0;
  verdict.cutoff = p.mip_cutoffobj;
  verdict.abs_tol = p.mip_absopttol;
  verdict.rel_tol = std::max(p.mip_relopttol, p.mip_peropttol);
  mipdebug_check_verdict(run.debug_point.get(), verdict);
}

void log_closing_lines(const SolveRun &run, const MipBnbContext *ctx, int rc) {
  if (rc != 0) {
    char text[256] = {};
    model_error_message(nullptr, rc, text);
    run.log("\nError " + log_int(rc) + ": " + text + "\n");
  }
  if (rc == ZKERR_TIME_LIMIT && ctx && ctx->outcome.stop_cause == kStopLastSolutionTime)
    run.log("Stopped due to time limit from last MIP sol.\n");
  if (rc == ZKERR_INTERNAL_ERROR && (!ctx || ctx->settings.solver_type == kSolverTypeEnumeration)) {
    run.log("Enumeration solver error. \n");
    run.log("\n");
  }
}

}  // namespace

int bnbsolve_solve_mip(SolverModel *model, int *status, const MipModelEdits &edits) {
  if (model->status == kModelStatusNoData) return ZKERR_MODEL_NOT_LOADED;
  SolveRun run;
  run.model = model;
  if (query_lp_data(model, &run.sense, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                    nullptr, nullptr, nullptr, nullptr))
    return ZKERR_INTERNAL_ERROR;
  run.sense = run.sense < 0 ? -1 : 1;
  const bool driven_by_other_solver = model_is_working_copy(model);
  // A working model of the library's own (a sub-MIP's problem, a presolved or relaxed model) is
  // no caller's: it is searched in place, without a copy per solve.
  run.callers_model = mipcopy_is_callers_model(model);
  run.start = tstamp_now();
  if (status) *status = kStatusUnknown;
  std::unique_ptr<MipBnbContext> ctx(new (std::nothrow) MipBnbContext());
  int rc = ctx ? 0 : ZKERR_OUT_OF_MEMORY;
  InPlaceState in_place(model);
  if (rc) {
    run.print_level = kNoDataPrintLevel;
  } else {
    if (model->mip_solution) drop_fixed_lp_arrays(model->mip_solution);
    model_get_int_param(model, ZK_IPARAM_MIP_PRINTLEVEL, &run.print_level);
    model_get_double_param(model, ZK_DPARAM_OBJPRINTMUL, &run.print_mul);
    if (!run.callers_model) rc = in_place.take();
  }
  Dimensions d;
  if (rc == 0) rc = read_dimensions(model, &d);
  // The debug point names the caller's columns: it is read before sets add their own.
  if (rc == 0 && !driven_by_other_solver) {
    run.debug_point = mipdebug_from_environment(model, d.n);
    run.debug = run.debug_point.get();
  }
  double feas_tol = 0;
  if (rc == 0) feas_tol = prepare_settings(model, d, &run);
  int release_rc = 0;
  if (rc == 0) {
    // The model's blocks carry the run's request while the run works on the model; the caller's
    // blocks are not written. The run's problem is made under them and keeps them.
    const SolveRequestScope settings(model, run.request);
    rc = open_problem(&run);
    if (rc == 0) run.own()->mip_active = 1;
    if (rc == 0) rc = rewrite_sets(&run, edits, &d);
    int accepted = 0;
    if (rc == 0) rc = check_known_points(&run, edits, &accepted);
    int decomposed = 0;
    // A decomposition route that fails leaves the model to the ordinary search.
    if (rc == 0 && edits.solve_mip) try_decomposition(&run, edits, &decomposed);
    if (rc == 0 && !decomposed) {
      PresolveRelease presolve(&run);
      presolve.report_to(&release_rc);
      rc = presolve_stage(&run, d, accepted != 0, feas_tol);
      if (rc == 0 && debug_stop(run)) rc = ZKERR_INTERNAL_ERROR;
      if (rc == 0 && run.search_wanted)
        rc = search(&run, ctx.get(), feas_tol, accepted != 0 || run.presolve_point, edits);
      if (ctx->model) bandb_free_context(ctx.get());
    }
    if (rc == 0 && run.presolve_distrusted) {
      // The debug point now lies in the presolved model's columns.
      run.debug = nullptr;
      rc = search(&run, ctx.get(), feas_tol, accepted != 0 || run.presolve_point, edits);
      if (ctx->model) bandb_free_context(ctx.get());
    }
  }
  if (MipSolution *own_record = run.own()->mip_solution) mip_report_store(run.report, own_record);
  const int record_rc = hand_back_record(&run);
  if (rc == 0) rc = record_rc;
  if (rc == 0) check_verdict_on_debug_point(run);
  if (rc == 0 && debug_stop(run)) rc = ZKERR_INTERNAL_ERROR;
  if (rc == 0) rc = release_rc;
  // The run's problem goes with the run, rewriting and all; only a model worked on in place
  // holds rows and columns of the rewriting.
  const int removal_rc = run.problem.get() ? 0 : bnbsolve_remove_added_rows_columns(model, edits);
  if (rc == 0) rc = removal_rc;
  MipSolution *mip = model->mip_solution;
  if (mip) {
    const PackedTimeStamp now = tstamp_now();
    mip->tot_time = tstamp_diff(&now, &run.start);
  }
  if (run.search_ran && run.statistics_allowed) log_statistics(run.stats, run);
  if (mip && model->progress_cb) {
    // The closing call reads the run's counts and record, which its problem holds.
    const RoutineHandleScope handle(model, run.own());
    callback_dispatch(model, run.start, -1, kLocMip, 1);
  }
  in_place.restore();
  log_closing_lines(run, ctx.get(), rc);
  if (status && mip) *status = mip->status;
  if (!driven_by_other_solver) callback_dispatch(model, run.start, -1, kLocSolveEnd, 1);
  model->last_solve_error = rc;
  return rc;
}
