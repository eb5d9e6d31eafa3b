// The sub-MIP solve (see submip_solve.h).
#include "mip/entry/submip_solve.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "core/timestamp.h"
#include "dispatch/solve_request.h"
#include "mip/context/bnb_context.h"
#include "mip/context/debug_solution.h"
#include "mip/context/mip_params.h"
#include "mip/context/search_outcome.h"
#include "mip/context/work_clock.h"
#include "mip/entry/caller_callback.h"
#include "mip/entry/mip_view_services.h"
#include "mip/heuristics/submip_problem.h"
#include "mip/tree/bnb_setup.h"
#include "mip/tree/bnb_solve.h"
#include "mip/tree/context_release.h"
#include "mipdata/bbipdata.h"
#include "mippresolve/mip_presolve_seam.h"
#include "mippresolve/point_checks.h"
#include "model/callback_dispatch.h"
#include "model/cut_pool.h"
#include "model/model_free.h"
#include "model/query_model.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "nlp/nlp_eval.h"

namespace {

constexpr int kStatusOptimal = 1;
constexpr int kStatusInfeasible = 3;
constexpr int kStatusFeasible = 5;
constexpr int kNodeSelBestFirst = 4;
constexpr int kNodeSelSwitched = 6;
constexpr int kCutBitsOffInHeuristics = 0x800 | 0x4000;
constexpr int kTreeCutBitOffInHeuristics = 0x800;
// The pseudo-cost weight of a sub-MIP that starts without a reference objective.
constexpr double kSubMipPseudoCostWeight = 6.25;
constexpr double kBoundOpen = 1e30;
// A known solution carries into the presolved model when its objective there is the caller's
// to this relative tolerance (the mapping only reorders the sums), and, with nonlinear rows,
// when they hold to the nonlinear feasibility tolerance but no looser than this.
constexpr double kCarriedObjectiveTol = 1e-8;
constexpr double kCarriedNonlinearRowTol = 1e-3;

// The MIP presolve's data, released on every path once taken.
class PresolveScope {
 public:
  PresolveScope() = default;
  PresolveScope(const PresolveScope &) = delete;
  PresolveScope &operator=(const PresolveScope &) = delete;
  ~PresolveScope() { release(); }
  int release() {
    const int rc = data ? kMipPresolve.release(data) : 0;
    data = nullptr;
    reduced = nullptr;
    return rc;
  }
  void *data = nullptr;
  SolverModel *reduced = nullptr;
};

int objective_sense(SolverModel *model) {
  int sense = 1;
  query_lp_data(model, &sense, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                nullptr, nullptr, nullptr);
  return sense < 0 ? -1 : 1;
}

bool nonlinear(SolverModel *model) {
  int qnz = 0, cone_nz = 0, nlp_nz = 0, nlp_obj_nz = 0;
  query_dimensions(model, nullptr, nullptr, nullptr, nullptr, &qnz, &cone_nz, &nlp_nz, &nlp_obj_nz,
                   nullptr, nullptr, nullptr);
  return qnz + cone_nz + nlp_nz + nlp_obj_nz > 0;
}

// The settings the sub-MIP's context takes from its record once set up.
void take_record(MipBnbContext *ctx, const SubMipSettings &s, const SubMipCounters &c,
                 int cuts_in_heuristics, bool is_nonlinear) {
  if (s.submip_mode < 2) {
    bnbsolve_submip_lower_effort(&ctx->settings, cuts_in_heuristics, is_nonlinear);
    bnbsolve_submip_branching_rule(&ctx->settings, &ctx->branch.pseudocost_rule, s.cutoff_flag);
  }
  if (s.solution_mode != 0) {
    ctx->incumbent.usecutoffobj = s.cutoff_flag;
    ctx->incumbent.cutoffobj = s.cutoff_objective;
    ctx->progress.log_mode = s.solution_mode;
    ctx->progress.log_best_ip = s.target_objective;
  }
  ctx->settings.aopt_time_limit2 = s.aopt_time_limit2;
  ctx->settings.aopt_gap = s.aopt_gap;
  if (s.aopt_time_limit > -1) ctx->settings.aopt_time_limit = s.aopt_time_limit;
  ctx->outcome.stop_cause = c.stop_cause;
  ctx->incumbent.last_incumbent_time = c.last_incumbent_time;
  ctx->settings.submip_node_limit = s.node_limit;
  ctx->settings.has_time_limit = s.time_limit > -1 ? 1 : 0;
  ctx->settings.timlim = s.time_limit;
  ctx->settings.time_limit_copy = s.time_limit_copy;
  ctx->settings.submip_mode = s.submip_mode;
  ctx->settings.in_fixing_driver = s.in_fixing_driver > 0 ? 1 : 0;
  if (s.submip_mode != 0) {
    ctx->stats.lp_count = c.lp_count;
    ctx->stats.branch_count = c.branch_count;
    ctx->stats.sim_iters = c.sim_iters;
    ctx->stats.bar_iters = c.bar_iters;
    ctx->stats.nlp_iters = c.nlp_iters;
    ctx->stats.start_iterations = c.sim_iters + c.bar_iters + c.nlp_iters;
    ctx->stats.work_units = ctx->stats.start_work_units = c.work_units;
    ctx->stats.sb_children = c.sb_children;
    ctx->stats.sb_child_iters = c.sb_child_iters;
    ctx->stats.sb_child_seconds = c.sb_child_seconds;
    ctx->bounds.parent_bound = c.parent_bound;
  } else {
    ctx->settings.max_sol_storage = 0;
  }
  ctx->incumbent.incumbent_obj = std::min(ctx->incumbent.incumbent_obj, s.parent_cutoff);
  if (s.mode == 2) {
    ctx->settings.branch_limit = s.branch_limit;
    ctx->settings.itr_limit = s.itr_limit;
  }
}

// The work limit of the record as an iteration limit of the search, below the record's own
// iteration limit when it gives one. True when the work limit is the lower one, so that the
// search's iteration stop is a stop at the sub-MIP's time budget. The limit is a whole count:
// with a fraction left the relaxations would get no iteration while the search, short of its
// limit, went on branching.
bool take_work_limit(MipBnbContext *ctx, const SubMipSettings &s) {
  ctx->settings.work_limit = s.work_limit;
  if (s.work_limit < 0) return false;
  const double cap =
      std::floor(ctx->stats.start_iterations + bnbwork_iterations_of(ctx, s.work_limit));
  const double own = ctx->settings.itr_limit;
  if (own > -1 && own <= cap) return false;
  ctx->settings.itr_limit = cap;
  return true;
}

// The record's time limit is the whole sub-MIP's, its presolve's seconds included, while the
// search's clock starts once the presolve is done: the search gets what the presolve left, so
// that a slow presolve cannot stretch the sub-MIP to nearly twice its budget.
void take_time_left(MipBnbContext *ctx, const SubMipSettings &s) {
  ctx->settings.timlim = std::max(0.0, s.time_limit - tstamp_seconds(ctx->stats.presolve_time));
}

void hand_back_counters(const MipBnbContext &ctx, const SubMipSettings &s, SubMipCounters *c) {
  c->lp_count = ctx.stats.lp_count;
  c->branch_count = ctx.stats.branch_count;
  c->sim_iters = ctx.stats.sim_iters;
  c->bar_iters = ctx.stats.bar_iters;
  c->nlp_iters = ctx.stats.nlp_iters;
  c->work_units = ctx.stats.work_units;
  c->sb_children = ctx.stats.sb_children;
  c->sb_child_iters = ctx.stats.sb_child_iters;
  c->sb_child_seconds = ctx.stats.sb_child_seconds;
  c->stop_cause = ctx.outcome.stop_cause;
  c->last_incumbent_time = ctx.incumbent.last_incumbent_time;
  if (s.submip_mode > 1) c->parent_bound = std::max(ctx.bounds.best_bound, c->parent_bound);
}

// The bound of a sub-MIP its presolve settled with a point, for a caller that takes the handed
// bound (mode 2 on): the point's objective, as the search hands back its closed bound. The
// parent's bound alone would leave a caller that resolved its whole problem here short of
// closing its gap.
void hand_back_settled_bound(const SubMipSettings &s, const MipSolution &mip, int sense,
                             SubMipCounters *c) {
  if (s.submip_mode > 1) c->parent_bound = std::max(c->parent_bound, sense * mip.obj);
}

// The status the search's outcome gives the MipSolution; `known` a solution known before the
// search, which stands when the search found nothing better.
void publish_status(const MipBnbContext &ctx, MipSolution *mip, bool known) {
  mip->status = mip_solution_status(ctx.outcome.mip_status, mip->status, known);
}

// The model the presolve settled: the full point from its records alone.
int take_presolve_solution(SolverModel *model, void *data, bool known, int submip_mode) {
  MipSolution *mip = model->mip_solution;
  const int n = model->num_cols;
  if (!mip->x || mip->cols_held < n) return ZKERR_INTERNAL_ERROR;
  std::vector<double> x(static_cast<size_t>(n), 0.0);
  if (const int rc = kMipPresolve.postsolve(data, nullptr, x.data())) return rc;
  double f = model->obj_const;
  for (int j = 0; j < n; ++j) f += model->obj_coef[j] * x[j];
  const int s = objective_sense(model);
  mip->status = kStatusOptimal;
  if (!(known && s * f > s * mip->obj)) {
    std::copy(x.begin(), x.end(), mip->x);
    mip->obj = f;
  }
  if (submip_mode > 1) mip->best_bound = mip->obj;
  return 0;
}

// The point the presolve's own search found, when it beats what is known: the known solution
// and the cutoff of the sub-MIP.
void take_presolve_point(SolverModel *model, void *data, SubMipSettings *s, MipParamBlock *p) {
  double objective = 0;
  const double *x = kMipPresolve.found_point(data, &objective);
  MipSolution *mip = model->mip_solution;
  const int n = model->num_cols;
  if (!x || !mip->x || mip->cols_held < n) return;
  const int sense = objective_sense(model);
  if (mip->status == kStatusFeasible && sense * objective >= sense * mip->obj) return;
  std::copy(x, x + n, mip->x);
  mip->obj = objective;
  mip->status = kStatusFeasible;
  s->cutoff_flag = 2;
  s->cutoff_objective = objective;
  p->mip_usecutoffobj = 2;
  p->mip_cutoffobj = objective;
}

// The caller's known solution as a solution of the presolved model: mapped into its columns and
// taken (status 5) only when its objective there is the caller's and it holds the presolved
// model's rows, bounds and integrality, so that the search may start from it. A point that does
// not carry over keeps its values but not its status: the search then knows only its cutoff.
// Returns 0 or 2001.
int carry_known_solution(SolverModel *model, SolverModel *reduced, void *data,
                         const SolveRequest &request, double int_tol) {
  const MipSolution *known = model->mip_solution;
  MipSolution *mip = reduced->mip_solution;
  if (!known->x || !mip->x || mip->cols_held < reduced->num_cols) return 0;
  std::vector<double> x;
  try {
    x.assign(static_cast<size_t>(reduced->num_cols), 0.0);
  } catch (const std::bad_alloc &) {
    return ZKERR_OUT_OF_MEMORY;
  }
  if (kMipPresolve.forward(data, known->x, x.data()) != 0) return 0;
  std::copy(x.begin(), x.end(), mip->x);
  int failures = 0;
  mip->obj = nlpeval_objective(reduced, mip->x, &failures);
  if (failures != 0 || !(std::fabs(mip->obj - known->obj) < kCarriedObjectiveTol *
                                                              std::max(1.0, std::fabs(known->obj))))
    return 0;
  double violation = 0, int_violation = 0;
  if (!mippre_check_point(reduced, &violation, &int_violation, &failures, 0) || failures != 0)
    return 0;
  const double feas_tol = reduced->nlp_nz > 0
                              ? std::min(request.nlp_feas_tol, kCarriedNonlinearRowTol)
                              : request.feas_tol;
  if (violation < feas_tol && int_violation < int_tol) mip->status = kStatusFeasible;
  return 0;
}

// A search on the presolved model whose record holds the carried solution starts with it as
// its incumbent: its cutoff, its outcome and its point, as though the search had found it.
void start_from_carried(MipBnbContext *ctx, const SolverModel *working, int sense) {
  const MipSolution *mip = working->mip_solution;
  if (mip->status != kStatusFeasible) return;
  const int n = std::min(ctx->lpdata.col_count, mip->cols_held);
  try {
    ctx->incumbent.incumbent_x.assign(mip->x, mip->x + n);
  } catch (const std::bad_alloc &) {
    return;
  }
  ctx->incumbent.incumbent_obj = std::min(ctx->incumbent.incumbent_obj, sense * mip->obj);
  ctx->incumbent.incumbent_user_obj = mip->obj;
  ctx->outcome.mip_status = kMipOutcomeIncumbent;
}

// The search's point and outcome carried from the presolved model to the caller's.
int carry_back(SolverModel *model, SolverModel *reduced, void *data, const MipBnbContext &ctx,
               int submip_mode) {
  const MipSolution *work = reduced->mip_solution;
  MipSolution *mip = model->mip_solution;
  mip->status = work->status;
  mip->best_bound =
      submip_mode > 1 ? std::max(mip->best_bound, work->best_bound) : work->best_bound;
  if (!mip_outcome_has_point(ctx.outcome.mip_status)) return 0;
  if (!mip->x || mip->cols_held < model->num_cols) return ZKERR_INTERNAL_ERROR;
  if (const int rc = kMipPresolve.postsolve(data, work->x, mip->x)) return rc;
  mip->obj = work->obj;
  mip->ltype = work->ltype;
  return 0;
}

}  // namespace

MipParamBlock bnbsolve_submip_params(const MipParamBlock &model_params, const SubMipSettings &s,
                                     double parent_bound, int sense) {
  MipParamBlock p = model_params;
  if (s.heu_level >= 0) p.mip_heulevel = s.heu_level;
  // Best-first node selection becomes rule 6 when the cutoff is far from the parent's bound.
  if (p.mip_nodeselrule == kNodeSelBestFirst && s.node_sel_switch != 0 &&
      (s.cutoff_flag <= 0 || std::fabs(sense * s.cutoff_objective - parent_bound) >
                                 0.01 * (std::fabs(s.cutoff_objective) + 1)))
    p.mip_nodeselrule = kNodeSelSwitched;
  if (s.cutoff_flag != 0) {
    p.mip_usecutoffobj = s.cutoff_flag;
    p.mip_cutoffobj = s.cutoff_objective;
  }
  p.mip_timlim = s.time_limit;
  return p;
}

int bnbsolve_submip_heuristic_level(int h, int n0, int k0, int n1, int k1, bool same_model) {
  if (h <= 1) return h;
  int d = 1;
  if (h > 4 && (n1 < 10 * k1 || (n1 + 50 < n0 && 10 * n1 < n0)))
    d = 2;
  else if (k1 > k0)
    d = 2;
  return h - (same_model ? 2 * d : d);
}

void bnbsolve_submip_lower_effort(BnbSettings *s, int cuts_in_heuristics, bool is_nonlinear) {
  s->seven_const = std::min(s->seven_const, 4);
  if (is_nonlinear) {
    s->strong_branch_level = std::min(s->strong_branch_level, 1);
  } else {
    const int d = std::min(s->strong_branch_do_num, 10);
    s->strong_branch_level = std::min(s->strong_branch_level / 3 + 1, 10);
    s->strong_branch_do_num = s->strong_branch_level > 4 ? d : std::max(d / 3 - 1, 0);
  }
  s->tree_reorder_level = std::min(s->tree_reorder_level, 1);
  s->max_cut_pass_top = std::min(s->max_cut_pass_top, 20);
  s->max_nonimp_cut_pass = std::min(s->max_nonimp_cut_pass, 2);
  if (cuts_in_heuristics == 0) {
    s->cut_level_top = s->cut_level_tree = 0;
  } else if (cuts_in_heuristics == -1) {
    s->cut_level_top &= ~kCutBitsOffInHeuristics;
    s->cut_level_tree &= ~kTreeCutBitOffInHeuristics;
  }
  s->relopttol = std::min(s->relopttol, 1e-8);
  s->abs_opt_tol = 0;
}

void bnbsolve_submip_branching_rule(BnbSettings *s, int *pseudocost_rule, int cutoff_flag) {
  // Without a reference objective there is no gap to weigh the two sides' degradations by.
  if (*pseudocost_rule != 0 || cutoff_flag != 0) return;
  *pseudocost_rule = 1;
  s->pseudo_cost_down = 0;
  s->pseudo_cost_up = kSubMipPseudoCostWeight;
}

namespace {

// The search of the sub-MIP's own problem `model`, whose record it writes.
int search_own_problem(SolverModel *model, SubMipSettings *s, SubMipCounters *c,
                       SubMipReport *report, char *message_buffer) {
  std::unique_ptr<MipBnbContext> ctx(new (std::nothrow) MipBnbContext());
  if (!ctx) return ZKERR_OUT_OF_MEMORY;
  const int sense = objective_sense(model);
  const bool is_nonlinear = nonlinear(model);
  const MipParamBlock &handed = s->params ? *s->params : *model->mip_params;
  MipParamBlock params = bnbsolve_submip_params(handed, *s, c->parent_bound, sense);
  const PackedTimeStamp t0 = tstamp_now();
  const int n0 = model->num_cols, k0 = bbipdata_count_integers(model);
  MipSolution *mip = model->mip_solution;
  bool known = mip->status == kStatusFeasible;
  MipSubDebug debug(s->debug, model, "sub-MIP of the remaining problem");
  PresolveScope presolve;
  if (s->presolve_level > 0) {
    MipPresolveRequest request;
    request.level = s->presolve_level;
    request.time_limit = s->time_limit > 0 ? 0.9 * s->time_limit : s->time_limit;
    request.use_cutoff = s->solution_mode != 0 ? s->cutoff_flag : params.mip_usecutoffobj;
    request.cutoff = s->solution_mode != 0 ? s->cutoff_objective : params.mip_cutoffobj;
    request.parent_graph = s->parent_graph;
    if (debug.get()) request.watch = mipdebug_presolve_watch(debug.get(), model);
    MipPresolveOutcome outcome = MipPresolveOutcome::kUnchanged;
    if (const int rc =
            kMipPresolve.presolve(model, request, &outcome, &presolve.reduced, &presolve.data))
      return rc;
    take_presolve_point(model, presolve.data, s, &params);
    known = mip->status == kStatusFeasible;
    if (debug.get() &&
        !mipdebug_check_presolve(debug.get(), outcome, presolve.data, model, presolve.reduced,
                                 params.mip_usecutoffobj != 0, params.mip_cutoffobj))
      debug.reset();
    if (outcome == MipPresolveOutcome::kSolved) {
      report->solved_in_presolve = 1;
      const int rc = take_presolve_solution(model, presolve.data, known, s->submip_mode);
      if (rc == 0) hand_back_settled_bound(*s, *mip, sense, c);
      if (rc == 0 && debug.get()) mipdebug_check_settled_optimum(debug.get(), mip->obj, sense);
      const int release_rc = presolve.release();
      return rc ? rc : release_rc;
    }
    if (outcome == MipPresolveOutcome::kInfeasible) {
      mip->status = known ? kStatusOptimal : kStatusInfeasible;
      if (known && s->submip_mode > 1) mip->best_bound = mip->obj;
      if (known) hand_back_settled_bound(*s, *mip, sense, c);
      return presolve.release();
    }
    // An unbounded or troubled verdict rests on a dual argument that cannot tell an unbounded
    // model from an infeasible one: the search on the model itself decides.
    if (outcome != MipPresolveOutcome::kReduced) presolve.reduced = nullptr;
    if (presolve.reduced && !presolve.reduced->mip_solution &&
        model_alloc_mipsolution(presolve.reduced) != 0)
      return ZKERR_OUT_OF_MEMORY;
    if (presolve.reduced && known) {
      if (const int rc = carry_known_solution(model, presolve.reduced, presolve.data,
                                              solve_request_of(presolve.reduced, 0),
                                              params.mip_inttol))
        return rc;
    }
    SolverModel *working = presolve.reduced ? presolve.reduced : model;
    params.mip_heulevel =
        bnbsolve_submip_heuristic_level(params.mip_heulevel, n0, k0, working->num_cols,
                                        bbipdata_count_integers(working), working == model);
  }
  if (s->cutoff_flag == 0 && s->solution_mode == 0 && params.mip_usecutoffobj != 0) {
    s->cutoff_flag = params.mip_usecutoffobj;
    s->cutoff_objective = params.mip_cutoffobj;
  }
  SolverModel *working = presolve.reduced ? presolve.reduced : model;
  const bool presolved = working != model;
  if (s->cutoff_flag <= 1) params.mip_addcutper = std::min(params.mip_addcutper, 1.0);
  SolveRequest request = solve_request_of(working, 0);
  BnbSetupArgs args;
  args.settings = &params;
  args.search_params = &handed;
  args.services = &mip_search_services();
  args.feas_tol =
      is_nonlinear ? std::max(request.feas_tol, request.nlp_feas_tol) : request.feas_tol;
  args.start_time = tstamp_now();
  args.presolve_time = tstamp_diff(&args.start_time, &t0);
  args.print_level = s->print_level;
  args.is_submip = 1;
  args.msg_buf = message_buffer;
  if (presolve.data) args.conflict_graph = kMipPresolve.take_graph(presolve.data);
  // A presolved model is as deep as the problem it came from and lives no longer than the search.
  if (presolved) working->mip_solution->submip_depth = mip->submip_depth;
  int rc = bandb_setup(ctx.get(), working, presolved ? model : nullptr, args);
  if (rc == 0) mipdebug_attach(ctx.get(), debug.get());
  bool work_limited = false;
  // The record's callback sees points of the model it was given, not of the presolved one.
  CallerCallback caller_callback;
  if (rc == 0 && presolved)
    bnbsolve_install_caller_callback(ctx.get(), model, s->callback, s->callback_data, presolve.data,
                                     model->num_cols, &caller_callback);
  if (rc == 0) {
    take_record(ctx.get(), *s, *c, params.mip_use_cuts_heu, is_nonlinear);
    work_limited = take_work_limit(ctx.get(), *s);
    if (presolved) start_from_carried(ctx.get(), working, sense);
    if (s->submip_mode != 0) working->mip_solution->best_bound = c->parent_bound * sense;
    if (ctx->settings.has_time_limit) {
      const int answer = callback_dispatch(working, t0, s->time_limit, kLocMip, 1);
      if (answer != 0) rc = answer > 0 ? ZKERR_TIME_LIMIT : ZKERR_USER_INTERRUPT;
      take_time_left(ctx.get(), *s);
    }
  }
  if (rc == 0) {
    rc = bandb_solve(ctx.get(), 0);
    if (rc == ZKERR_ITERATION_LIMIT && (work_limited || bnbwork_limit_spent(ctx.get())))
      rc = ZKERR_TIME_LIMIT;
    if (rc == 0 && ctx->bounds.best_bound <= -1e30 && s->cutoff_flag != 0)
      ctx->bounds.best_bound = s->cutoff_objective * sense;
    hand_back_counters(*ctx, *s, c);
    const int o = ctx->outcome.mip_status;
    // Nodes ended by the tolerance leave a search that proves the parent's bound short of a
    // proof even when it finished.
    const bool bound_held = s->submip_mode > 1 && ctx->bounds.bound_limit < kBoundOpen;
    report->tolerance_stop =
        o == kMipOutcomeApproxOptimal || o == kMipOutcomeToleranceMet || bound_held ? 1 : 0;
    publish_status(*ctx, working->mip_solution, known && !presolved);
    if (presolved) {
      const int back = carry_back(model, working, presolve.data, *ctx, s->submip_mode);
      publish_status(*ctx, mip, known);
      if (rc == 0) rc = back;
    }
  }
  bandb_free_context(ctx.get());
  const int release_rc = presolve.release();
  return rc ? rc : release_rc;
}

}  // namespace

int bnbsolve_solve_submip(SolverModel *model, SubMipSettings *s, SubMipCounters *c,
                          SubMipReport *report, char *message_buffer) {
  *report = SubMipReport{};
  SubMipProblem problem;
  if (const int rc = problem.open(model, *s)) return rc;
  const int rc = search_own_problem(problem.get(), s, c, report, message_buffer);
  problem.hand_back();
  return rc;
}
