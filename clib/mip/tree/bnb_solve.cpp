// The branch-and-bound driver (see bnb_solve.h).
#include "mip/tree/bnb_solve.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/error_path.h"
#include "core/timestamp.h"
#include "mip/blocks/block_structure.h"
#include "mip/blocks/independent_blocks.h"
#include "mip/branching/branching_family.h"
#include "mip/context/bnb_context.h"
#include "mip/context/debug_solution.h"
#include "mip/context/gap_test.h"
#include "mip/context/progress_log.h"
#include "mip/heuristics/heuristic_family.h"
#include "mip/nodes/node_changes.h"
#include "mip/nodes/tree_bounds.h"
#include "mip/propagation/propagator_family.h"
#include "mip/propagation/reduced_cost_data.h"
#include "mip/relaxation/relax_solve.h"
#include "mip/tree/incumbent.h"
#include "mip/tree/root_bookkeeping.h"
#include "mip/tree/root_cut_rounds.h"
#include "mip/tree/root_steps.h"
#include "mip/tree/tree_search.h"
#include "mip/tree/tree_search_support.h"
#include "mip/tree/tree_setup.h"
#include "mip/tree/unbounded_relaxation.h"
#include "mipdata/bbipdata.h"
#include "mipdata/bblpdata.h"
#include "model/cut_pool.h"
#include "model/log_callbacks.h"
#include "model/solution_records.h"
#include "model/solver_model.h"

namespace {

constexpr int kStatusOptimal = 1;
constexpr int kStatusInfeasible = 3;
constexpr int kStatusUnbounded = 4;
constexpr int kSolverTypeBranchAndBound = 1;
constexpr int kSolverTypeEnumeration = 2;

const char *const kBeginRoot =
    "\n-------------------------BEGIN ROOT OPTIMIZATION----------------------\n";
const char *const kEndRoot =
    "\n-------------------------END   ROOT OPTIMIZATION----------------------\n";

MipSolution *solution(MipBnbContext *ctx) {
  return ctx->model->mip_solution;
}

double sign(const MipBnbContext *ctx) {
  return ctx->lpdata.obj_sign;
}

void settle_optimal(MipBnbContext *ctx) {
  ctx->outcome.mip_status = 4;
  solution(ctx)->status = kStatusOptimal;
}

void settle_infeasible(MipBnbContext *ctx) {
  ctx->outcome.mip_status = 2;
  solution(ctx)->status = kStatusInfeasible;
}

// A search under the cutoff of a point it does not hold (usecutoffobj 2: the presolve's point or
// the caller's) that ends with no better point proves that none beats the cutoff: the bound is
// the cutoff, short of the nodes the tolerance ended. The search's own solution record holds no
// point then, so its objective is no bound.
void close_bound_at_cutoff(MipBnbContext *ctx) {
  ctx->bounds.best_bound = std::min(sign(ctx) * ctx->incumbent.cutoffobj, ctx->bounds.bound_limit);
  bandb_publish_best_bound(ctx, sign(ctx) * ctx->bounds.best_bound);
}

bool root_logging(const MipBnbContext *ctx) {
  return ctx->model->log_cb && ctx->settings.print_level > 2;
}

void set_relaxation_print_levels(MipBnbContext *ctx, int level) {
  ctx->relax.request.lp_print_level = ctx->relax.request.nlp_print_level = level;
}

// The root relaxation, framed by its log lines when the search log is verbose.
void solve_root(MipBnbContext *ctx, int *status) {
  const bool framed = !ctx->settings.is_submip && root_logging(ctx);
  if (framed) {
    set_relaxation_print_levels(ctx, 1);
    model_forward_log_line(ctx->model, kBeginRoot);
  }
  int below = 0;
  const int kind = ctx->settings.is_submip ? kRelaxCallTree : kRelaxCallRoot;
  bandb_solve_relaxation(ctx, status, ctx->settings.timlim, -1, kind, ctx->work.work_i.data(), 0,
                         &below, 0, bandb_current_bound(ctx), 1);
  if (framed) {
    model_forward_log_line(ctx->model, kEndRoot);
    set_relaxation_print_levels(ctx, 0);
  }
}

bool relaxation_integral(const MipBnbContext *ctx) {
  return ctx->ipdata.int_col_count == 0 ||
         (ctx->settings.feas_tol > ctx->relax.relax_violation &&
          bbipdata_is_integral(&ctx->ipdata, ctx->relax.snapshot.x.data(), ctx->settings.inttol,
                               ctx->settings.rel_int_tol, nullptr));
}

// Whether the candidate check takes the relaxation point: a point it refuses (its integers within
// the tolerance break a row, or a row breaks by more than the tolerance) proves nothing about the
// model, and the root goes on for the tree to branch on it or solve it again.
bool relaxation_point_acceptable(MipBnbContext *ctx) {
  return bandb_verdict_takes(bandb_search_verdict(ctx, ctx->relax.snapshot.x.data()));
}

// Offers the relaxation point as the solution; settles optimal when it was taken.
int take_relaxation_point(MipBnbContext *ctx) {
  int error = 0;
  bandb_new_incumbent(ctx, ctx->relax.snapshot.x.data(), ctx->relax.snapshot.obj, -1, 0, 0, 0,
                      ctx->settings.timlim, &error, kFoundAtRoot);
  ctx->outcome.end_reason = kEndFinished;
  if (ctx->outcome.mip_status == 3) {
    settle_optimal(ctx);
    bandb_publish_best_bound(ctx, solution(ctx)->obj);
    ctx->bounds.best_bound = sign(ctx) * solution(ctx)->obj;
  }
  return error;
}

// The bound b' that closes the gap against the incumbent (and the user cutoff from mode `min`).
bool gap_closed(MipBnbContext *ctx, int min_cutoff_mode) {
  double b = ctx->bounds.best_bound;
  if (ctx->settings.submip_mode != 0) b = std::max(b, ctx->bounds.parent_bound);
  const double b1 = b + (std::fabs(b) + 1) * ctx->settings.relopttol;
  const double s = sign(ctx);
  return (ctx->incumbent.usecutoffobj >= min_cutoff_mode && b1 > ctx->incumbent.cutoffobj * s) ||
         b1 > ctx->incumbent.incumbent_user_obj * s;
}

// The rounding of the root relaxation: true when its incumbent meets the user's tolerance, or when
// the incumbent update reported an error (*rc set).
bool rounding_settled(MipBnbContext *ctx, int status, int *rc) {
  if (!heuristic_wanted(ctx, HeuristicId::kRounding, MipCallPlace::kRootRelaxation)) return false;
  if (status != kRelaxOptimal && status != kRelaxBasicOptimal) return false;
  BbIpData &ip = ctx->ipdata;
  if (static_cast<int>(ip.int_fractional_list.size()) < ip.int_col_count) return false;
  int fixed_fractional = 0;
  const int fractional = bbipdata_collect_fractional(
      &ip, ctx->relax.snapshot.x.data(), ip.int_fractional_list.data(), nullptr, &fixed_fractional,
      ctx->settings.inttol, ctx->settings.rel_int_tol);
  if (fractional == 0) return false;
  HeuristicCall call;
  call.num_candidates = fractional;
  call.max_hard = kRoundingEffortRoot;
  *rc = heuristic_run(ctx, HeuristicId::kRounding, MipCallPlace::kRootRelaxation, call);
  if (*rc) return true;
  if (!call.result || !bandb_user_tolerance_met(ctx)) return false;
  settle_optimal(ctx);
  return true;
}

// The root cut phase runs with a root cut level unless a cutoff already lies below the bound.
bool root_cuts_wanted(const MipBnbContext *ctx) {
  return ctx->settings.cut_level_top != 0 &&
         (ctx->incumbent.usecutoffobj == 0 ||
          ctx->incumbent.cutoffobj * sign(ctx) >= ctx->bounds.best_bound);
}

int pool_cut_count(MipBnbContext *ctx) {
  int count = 0;
  cutpool_get_status(ctx->model, &count, nullptr);
  return count;
}

// The root cut rounds with the cut room left for the solve; true when they settled the solve.
bool root_cuts_settled(MipBnbContext *ctx, int *rc) {
  if (!root_cuts_wanted(ctx)) return false;
  RootCutCall call;
  call.room = ctx->settings.root_cut_limit - pool_cut_count(ctx);
  call.reserve = ctx->settings.extra_cut_room;
  call.max_passes = ctx->settings.max_cut_pass_top;
  call.cut_level = ctx->settings.cut_level_top;
  call.heu_level = ctx->settings.heu_level;
  divbandb_root_cut_rounds(ctx, &call);
  // The tree sizes its node bases and relaxations by the cuts the pool now holds.
  ctx->cuts.cut_count = ctx->cuts.root_pool_count = pool_cut_count(ctx);
  if (call.err == ZKERR_USER_INTERRUPT) {
    ctx->outcome.end_reason = kEndInterrupt;
    *rc = call.err;
    return true;
  }
  if (call.stop == 0 || call.err != 0) return false;
  ctx->outcome.end_reason = kEndFinished;
  if (call.stop >= 2 && ctx->bounds.best_bound <= ctx->incumbent.incumbent_obj) return true;
  if (ctx->outcome.mip_status == 3)
    *rc = bandb_update_best_bound(ctx, ctx->incumbent.incumbent_user_obj * sign(ctx), nullptr, -1,
                                  0, 0);
  else if (ctx->incumbent.usecutoffobj > 0)
    *rc = bandb_update_best_bound(
        ctx, std::max(ctx->bounds.best_bound, ctx->incumbent.cutoffobj * sign(ctx)), nullptr, -1, 0,
        0);
  return true;
}

// The root's bound meets the user's tolerances: optimal with the incumbent or a known solution
// (which stands); with neither, against a plain cutoff or a sub-MIP's target, no point is
// claimed: the tolerance was met without an incumbent.
void settle_on_tolerance(MipBnbContext *ctx) {
  if (ctx->outcome.mip_status == 3 || ctx->incumbent.usecutoffobj == 2) {
    settle_optimal(ctx);
    return;
  }
  ctx->outcome.mip_status = -5;
  ctx->outcome.end_reason = kEndFinished;
}

// The root heuristics run outside sub-MIPs on linear models with more than five integer columns,
// while the model is inside an integer solve: their objective and row changes would otherwise
// drop the model's solution record, which the search publishes to.
bool root_pump_wanted(const MipBnbContext *ctx) {
  return !ctx->settings.is_submip && ctx->settings.fp_mode > 0 && ctx->ipdata.int_col_count > 5 &&
         !ctx->lpdata.has_nonlinear && ctx->model->mip_active;
}

// The pump's deadline: its own limit, and at most half the search's when the search has one.
double root_pump_time_limit(const MipBnbContext *ctx) {
  const double own = ctx->settings.fp_time_limit;
  if (!ctx->settings.has_time_limit) return own;
  const double half = ctx->settings.timlim / 2;
  return own < 0 ? half : std::min(own, half);
}

// Far more columns than integers and rows.
bool many_columns(const MipBnbContext *ctx) {
  const int n = ctx->lpdata.col_count;
  return 10LL * ctx->ipdata.int_col_count < n && 3LL * ctx->lpdata.row_count < n;
}

// The incumbent is not within ten objective steps of the bound (always, on an objective without
// steps).
bool away_from_bound(const MipBnbContext *ctx) {
  const double grid = ctx->bounds.obj_grid;
  return grid <= 0 || std::fabs(ctx->incumbent.incumbent_obj - ctx->bounds.best_bound) >= 10 * grid;
}

// The objective pump after the root heuristics runs while the search may go on and the root
// asks for it: no incumbent yet, one far from the bound, a model with cones or a wide model.
// Columns easy to move do not ask for it by themselves: when every column is, the root pump has
// run on its fractional-part objective, which the objective pump's rounds would only repeat
// (on set-covering models some hundred relaxations for one small improvement).
bool objective_pump_wanted(MipBnbContext *ctx) {
  const double b = ctx->bounds.best_bound;
  const bool asked = ctx->outcome.mip_status != 3 ||
                     std::fabs(ctx->incumbent.incumbent_obj - b) > 0.1 * (std::fabs(b) + 1) ||
                     ctx->lpdata.cone_count > 0 || many_columns(ctx);
  double gap = 0, seconds_left = 0;
  return asked && bandb_gap_test(ctx, &gap, &seconds_left) == kGapContinue;
}

// The root relaxation solved again after heuristics: their rounds solve the working model under
// other objectives or rows, so it is solved from the basis they gave back; the steps after them
// read the model's relaxation solution.
void resolve_after_heuristics(MipBnbContext *ctx) {
  int status = 0, below = 0;
  bandb_solve_relaxation(ctx, &status, ctx->settings.timlim, -1, kRelaxCallRoot,
                         ctx->work.work_i.data(), 0, &below, 0, 0, 0);
}

// What the first root heuristics reported, and the pumps' soft budget, set from the root
// relaxation's time before any heuristic re-solved it.
struct FirstHeuristics {
  bool ran = false, bigm = false, pump = false, found = false;
  double soft_limit = 1;
};

// The first root heuristics after the root relaxation: the big-M pump, then the root pump when
// the model does not suit the big-M pump. Returns 0 or the heuristics' error.
int run_first_root_heuristics(MipBnbContext *ctx, FirstHeuristics *out) {
  if (!root_pump_wanted(ctx)) return 0;
  out->ran = true;
  out->soft_limit = std::max(1.0, 200 * tstamp_seconds(ctx->relax.root_relax_time));
  const int status_before = ctx->outcome.mip_status;
  const double incumbent_before = ctx->incumbent.incumbent_obj;
  HeuristicCall bigm;
  bigm.time_limit = root_pump_time_limit(ctx);
  ZK_CALL(heuristic_run(ctx, HeuristicId::kBigM, MipCallPlace::kRootRelaxation, bigm));
  out->bigm = bigm.result != 0;
  if (!out->bigm) {
    HeuristicCall pump;
    pump.time_limit = root_pump_time_limit(ctx);
    pump.soft_limit = out->soft_limit;
    ZK_CALL(heuristic_run(ctx, HeuristicId::kRootPump, MipCallPlace::kRootRelaxation, pump));
    out->pump = pump.result != 0;
  }
  out->found = ctx->outcome.mip_status == 3 &&
               (status_before != 3 || ctx->incumbent.incumbent_obj < incumbent_before);
  resolve_after_heuristics(ctx);
  return 0;
}

// The objective pump from the relaxation's point after the first root heuristics, unless the
// big-M pump ran (with fp_mode 3 also then). Returns 0 or its error.
int run_objective_pump(MipBnbContext *ctx, const FirstHeuristics &first) {
  if (!first.ran || (first.bigm && ctx->settings.fp_mode != 3) || !objective_pump_wanted(ctx))
    return 0;
  HeuristicCall objective;
  objective.time_limit = root_pump_time_limit(ctx);
  objective.soft_limit = first.soft_limit;
  objective.wide_model = (first.bigm || first.pump) && many_columns(ctx);
  objective.after_success = first.pump && !first.bigm && away_from_bound(ctx);
  ZK_CALL(
      heuristic_run(ctx, HeuristicId::kObjectivePump, MipCallPlace::kRootRelaxation, objective));
  resolve_after_heuristics(ctx);
  return 0;
}

// The root after its heuristics: the incumbent may meet the user's tolerance; otherwise the root
// is re-solved when its point left the bounds and the root node loop runs against the cutoff
// (once, with no extra passes, after the first heuristics' point; before the cut rounds with
// its extra passes). True when that settled the solve (or failed, with *rc set).
bool settled_after_root_heuristics(MipBnbContext *ctx, int extra_passes, int first_time,
                                   int changed, int *rc) {
  if (bandb_user_tolerance_met(ctx)) {
    settle_on_tolerance(ctx);
    return true;
  }
  if (bandb_point_outside_bounds(ctx, ctx->settings.feas_tol) && bandb_root_resolve_step(ctx, rc))
    return true;
  return bandb_root_node_loop(ctx, extra_passes, first_time, changed, rc) != 0;
}

double search_time_limit(const MipBnbContext *ctx) {
  return ctx->settings.has_time_limit ? ctx->settings.timlim : -1;
}

// The block solve over the linking columns the few-row path found, after the root relaxation:
// with the split flag within the search's time limit, else within a budget of 600 s. True when
// its enumeration settled every assignment (the bound is then the incumbent's, or the cutoff's),
// or when it failed, with *rc set.
bool linking_settled(MipBnbContext *ctx, int *rc) {
  const BnbRelaxState &r = ctx->relax;
  if (!heuristic_wanted(ctx, HeuristicId::kLinkingSolve, MipCallPlace::kRootRelaxation))
    return false;
  const double limit = search_time_limit(ctx);
  const RelaxationSnapshot &snap = r.snapshot;
  const int n = ctx->lpdata.col_count;
  const double *point = static_cast<int>(snap.x.size()) >= n ? snap.x.data() : nullptr;
  HeuristicCall call;
  call.time_limit = r.link_bin_split ? limit : bandb_time_budget(ctx, limit, 600);
  call.costs = point && static_cast<int>(snap.dj.size()) >= n ? snap.dj.data() : nullptr;
  if ((*rc = heuristic_run(ctx, HeuristicId::kLinkingSolve, MipCallPlace::kRootRelaxation, call,
                           point)) != 0)
    return true;
  if (!call.result) return false;
  if (ctx->outcome.mip_status == 3)
    *rc = bandb_update_best_bound(ctx, ctx->incumbent.incumbent_user_obj * sign(ctx), nullptr, -1,
                                  0, 0);
  else if (ctx->incumbent.usecutoffobj > 0)
    *rc = bandb_update_best_bound(
        ctx, std::max(ctx->bounds.best_bound, ctx->incumbent.cutoffobj * sign(ctx)), nullptr, -1, 0,
        0);
  ctx->outcome.end_reason = kEndFinished;
  return true;
}

// A model whose integer columns all went in the presolve has nothing to branch on: its relaxation
// settles it. A point the candidate check refuses is solved once more unscaled from a fresh solver
// state, as a tree node's is, and the point of that solve is offered. Returns 0 or an error.
int settle_continuous_root(MipBnbContext *ctx) {
  int rc = 0;
  if (!relaxation_point_acceptable(ctx)) {
    int status = 0;
    {
      const UnscaledRelaxation unscaled(ctx->relax);
      solve_root(ctx, &status);
    }
    if (bandb_relaxation_outcome(ctx, status, 1, &rc) != kOutcomeUsable) return rc;
  }
  return take_relaxation_point(ctx);
}

// The root after its relaxation; returns true when the solve is settled there (or failed, with
// *rc set).
bool root_settled(MipBnbContext *ctx, int *rc) {
  int status = 0;
  solve_root(ctx, &status);
  if ((*rc = bandb_load_row_matrix(ctx)) != 0) {
    bandb_restore_model(ctx);
    return true;
  }
  ctx->relax.root_rows = ctx->lpdata.row_count;
  const int outcome = bandb_relaxation_outcome(ctx, status, 1, rc);
  if (outcome != kOutcomeUsable) return true;
  if (ctx->ipdata.int_col_count == 0) {
    *rc = settle_continuous_root(ctx);
    return true;
  }
  if (relaxation_integral(ctx) && relaxation_point_acceptable(ctx)) {
    *rc = take_relaxation_point(ctx);
    return true;
  }
  if (rounding_settled(ctx, status, rc)) return true;
  if (linking_settled(ctx, rc)) return true;
  const PackedTimeStamp root_time = ctx->relax.root_relax_time;
  const int root_sim = ctx->relax.root_simplex_iterations,
            root_bar = ctx->relax.root_barrier_iterations;
  const int changed = bandb_relax_linked_bounds(ctx, 0);
  FirstHeuristics first;
  if ((*rc = run_first_root_heuristics(ctx, &first)) != 0) return true;
  if (first.found && settled_after_root_heuristics(ctx, 0, 0, changed, rc)) return true;
  if ((*rc = run_objective_pump(ctx, first)) != 0) return true;
  if (settled_after_root_heuristics(ctx, 3, 1, changed, rc)) return true;
  ctx->relax.root_relax_time = root_time;
  ctx->relax.root_simplex_iterations = root_sim;
  ctx->relax.root_barrier_iterations = root_bar;
  if (relaxation_integral(ctx) && relaxation_point_acceptable(ctx)) {
    *rc = take_relaxation_point(ctx);
    return true;
  }
  if ((*rc = bandb_settle_columns_outside_blocks(ctx, ctx->relax.snapshot.x.data())) != 0)
    return true;
  int block_error = 0;
  bandb_offer_block_solution(ctx, ctx->relax.snapshot.x.data(), kFoundAtRoot, 1, &block_error,
                             ctx->settings.timlim, 1);
  if ((*rc = block_error) != 0) return true;
  const double b = ctx->settings.submip_mode != 0
                       ? std::max(ctx->bounds.best_bound, ctx->bounds.parent_bound)
                       : ctx->bounds.best_bound;
  if (ctx->incumbent.usecutoffobj > 0 &&
      b + (std::fabs(b) + 0.01) * ctx->settings.relopttol > ctx->incumbent.cutoffobj * sign(ctx)) {
    if (ctx->outcome.mip_status != 3) settle_infeasible(ctx);
    ctx->outcome.end_reason = kEndFinished;
    return true;
  }
  if (bandb_root_enumeration(ctx, rc)) return true;
  if (bandb_root_cut_heuristic_pass(ctx, rc)) return true;
  if (root_cuts_settled(ctx, rc)) return true;
  const RelaxationSnapshot &snap = ctx->relax.snapshot;
  if (snap.pinf < std::min(1e-6, ctx->settings.feas_tol) && !snap.dj.empty() &&
      ctx->relax.root_reduced_costs.size() >= snap.dj.size()) {
    std::copy(snap.dj.begin(), snap.dj.end(), ctx->relax.root_reduced_costs.begin());
    ctx->relax.root_objective_for_fixing = snap.obj * sign(ctx);
    ctx->relax.root_reduced_costs_valid = 1;
    if ((*rc = bandb_reduced_cost_data(ctx, 0)) != 0) return true;
  }
  return false;
}

// The outcome of a direct path that settled the solve: optimal with the incumbent it left, else
// infeasible.
void settle_direct(MipBnbContext *ctx) {
  ctx->outcome.end_reason = kEndFinished;
  if (ctx->outcome.mip_status == 3) {
    settle_optimal(ctx);
    ctx->bounds.best_bound = sign(ctx) * solution(ctx)->obj;
    bandb_publish_best_bound(ctx, solution(ctx)->obj);
    return;
  }
  settle_infeasible(ctx);
  if (ctx->incumbent.usecutoffobj > 1) close_bound_at_cutoff(ctx);
}

// The few-row solve of a linear model, then the scan for linking columns when the search goes
// on. True when the solve is settled (or failed, with *rc set).
bool few_row_settled(MipBnbContext *ctx, int *rc) {
  if (ctx->settings.solver_type == kSolverTypeBranchAndBound) return false;
  // The root relaxation starts without the row-wise copy, as it would without these paths.
  const bool had_rows = ctx->lpdata.row_matrix != nullptr;
  if ((*rc = bandb_load_row_matrix(ctx)) != 0) return true;
  if (!ctx->lpdata.has_nonlinear) {
    const bool held = mipdebug_region_holds(ctx, nullptr);
    HeuristicCall call;
    call.time_limit = search_time_limit(ctx);
    if ((*rc = heuristic_run(ctx, HeuristicId::kFewRow, MipCallPlace::kBeforeRoot, call)) != 0)
      return true;
    if (call.result) {
      // The solver claims that no point beats the one it offered, or that the model has none.
      const double best = ctx->outcome.mip_status == 3 ? sign(ctx) * solution(ctx)->obj : 1e30;
      mipdebug_check_region_claim(ctx, held, best, "few-row solver");
      settle_direct(ctx);
      return true;
    }
  }
  if (ctx->blocks.block_count == 0) {
    HeuristicCall call;
    heuristic_run(ctx, HeuristicId::kLinkingColumns, MipCallPlace::kBeforeRoot, call);
  }
  if (!had_rows) bblpdata_free_rowwise(&ctx->lpdata);
  return false;
}

// The enumeration solver over the unit-range integer columns. True when it settled the solve (or
// failed, with *rc set); a model whose shape leaves it nothing to search fails with 2029: the
// caller asked for this solver, not for branch and bound.
bool enumeration_settled(MipBnbContext *ctx, int *rc) {
  BbLpData &lp = ctx->lpdata;
  BbIpData &ip = ctx->ipdata;
  if ((*rc = bandb_load_row_matrix(ctx)) != 0) return true;
  std::vector<double> rhs_work(lp.row_count + 1);
  if (bblpdata_reset_rows(&lp, ctx->model, rhs_work.data(), 0, ctx->node.col_lower.data(),
                          ctx->node.col_upper.data(), ip.int_map.data(), ip.int_lower.data(),
                          ip.int_upper.data()) != 1) {
    *rc = ZKERR_INTERNAL_ERROR;
    return true;
  }
  const bool held = mipdebug_region_holds(ctx, nullptr);
  HeuristicCall call;
  *rc = heuristic_run(ctx, HeuristicId::kEnumeration, MipCallPlace::kBeforeRoot, call);
  if (*rc != 0) return true;
  if (!call.result) {
    *rc = ZKERR_NOT_SUPPORTED;
    return true;
  }
  // The search ran to its end: no point beats the one it offered, or the model has none.
  const double best = ctx->outcome.mip_status == 3 ? sign(ctx) * solution(ctx)->obj : 1e30;
  mipdebug_check_region_claim(ctx, held, best, "enumeration solver");
  settle_direct(ctx);
  return true;
}

// A search that a limit stopped with open nodes left: the incumbent is rounded once more for a
// better one. Returns the incumbent update's error, or 0.
int round_after_limited_search(MipBnbContext *ctx) {
  const MipSolution *mip = solution(ctx);
  if (ctx->tree.open_count <= 0 || ctx->outcome.mip_status != 3 || !mip->x) return 0;
  HeuristicCall call;
  return heuristic_run(ctx, HeuristicId::kIncumbentRounding, MipCallPlace::kTreeSearch, call,
                       mip->x, mip->obj);
}

bool limit_code(int rc) {
  return rc == ZKERR_TIME_LIMIT || rc == ZKERR_BRANCH_LIMIT || rc == ZKERR_ITERATION_LIMIT;
}

// After the root: the stops that need no tree, then the tree itself.
int search_tree(MipBnbContext *ctx, int tree_flag) {
  if (ctx->settings.branch_limit == 0) return ZKERR_BRANCH_LIMIT;
  const int status = solution(ctx)->status;
  if (status == kStatusInfeasible || status == kStatusOptimal) {
    ctx->outcome.end_reason = kEndFinished;
    return 0;
  }
  bool stop = false;
  if (const int rc = bandb_settle_gap_stop(ctx, &stop); rc != 0 || stop) return rc;
  bandb_mark_linked_rows(ctx);
  if (ctx->outcome.mip_status == 3 || ctx->incumbent.usecutoffobj != 0) {
    int error = 0;
    const int fixed =
        propagator_run_mode(ctx, PropagatorId::kNodeFixing, MipCallPlace::kRootEnd, 0, &error);
    if (error) return error;
    if (fixed < 0) {
      int rc = 0;
      if (ctx->outcome.mip_status == 3)
        rc = bandb_update_best_bound(ctx, ctx->incumbent.incumbent_user_obj * sign(ctx), nullptr,
                                     -1, 0, 0);
      else if (ctx->incumbent.usecutoffobj > 0)
        rc = bandb_update_best_bound(
            ctx, std::max(ctx->bounds.best_bound, ctx->incumbent.cutoffobj * sign(ctx)), nullptr,
            -1, 0, 0);
      ctx->outcome.end_reason = kEndFinished;
      return rc;
    }
  }
  int error = 0;
  if (bandb_root_passes(ctx, &error)) return error;
  if (const int rc = bandb_tree_setup(ctx, 1)) return rc;
  if (ctx->outcome.mip_status == 3 && gap_closed(ctx, 2)) {
    ctx->outcome.end_reason = kEndFinished;
    return 0;
  }
  // The tree searches the blocks one at a time, from the first.
  if (ctx->blocks.block_count > 0) {
    ctx->blocks.cur_block = 0;
    cutpool_get_status(ctx->model, &ctx->blocks.first_block_cut, nullptr);
  }
  bandb_refresh_block_cutoffs(ctx);
  BranchingCall start;
  branching_run(ctx, BranchingId::kPseudoCostStart, MipCallPlace::kRootEnd, start);
  const double limit = ctx->settings.has_time_limit ? ctx->settings.timlim : -1;
  // The tree's relaxations take the tree's rules of the method choice (ZK_IPARAM_MIP_REOPT).
  ctx->relax.solve_phase = kSolvePhaseTree;
  int rc = 0;
  if (bandb_restart_wanted(ctx) || ctx->outcome.resolve_request) {
    HeuristicCall call;
    rc = heuristic_run(ctx, HeuristicId::kSubmipResolve, MipCallPlace::kTreeSearch, call);
  } else {
    rc = bandb_tree_search(ctx, limit, tree_flag);
    if (rc == 0 || limit_code(rc)) {
      const int round_rc = round_after_limited_search(ctx);
      if (rc == 0) rc = round_rc;
    }
  }
  if (ctx->outcome.mip_status == 3 && gap_closed(ctx, 1)) {
    ctx->outcome.end_reason = kEndFinished;
    rc = 0;
  }
  return rc;
}

// A limit that stopped the search does not count when the gap test is already satisfied.
int limit_within_tolerance(MipBnbContext *ctx, int rc) {
  if (rc != ZKERR_ITERATION_LIMIT && rc != ZKERR_TIME_LIMIT && rc != ZKERR_BRANCH_LIMIT) return rc;
  double gap = 0, seconds_left = -1;
  const int answer = bandb_gap_test(ctx, &gap, &seconds_left);
  solution(ctx)->time_to_stop = seconds_left;
  if (answer != kGapOptimal && answer != kGapApproximate) return rc;
  ctx->outcome.end_reason = kEndFinished;
  if (!bandb_user_tolerance_met(ctx))
    ctx->outcome.mip_status = ctx->outcome.mip_status == 3 ? 5 : -5;
  return 0;
}

// The outcome settled from what the search left; false when the bound is not to be closed.
bool settle_outcome(MipBnbContext *ctx, int k) {
  if (ctx->outcome.end_reason != kEndFinished) return true;
  if (k == 0 || ctx->outcome.mip_status == 4 || ctx->outcome.mip_status == 5) return true;
  switch (ctx->outcome.mip_status) {
    case 3:
      settle_optimal(ctx);
      return true;
    case 1:
      solution(ctx)->status = kStatusUnbounded;
      return false;
    case -5:
      return false;
    default:
      settle_infeasible(ctx);
      return true;
  }
}

// The published bound at the end: the incumbent's once the bound, raised to the next value an
// integer-feasible objective can take, reaches it (no such value lies between them). A bound
// only a step short of that, as a search stopped by the user's tolerance leaves it, still admits
// a point one grid value below the incumbent and stays as it is.
void close_bound(MipBnbContext *ctx, int k) {
  if (k <= 0) return;
  const double s = sign(ctx);
  MipSolution *mip = solution(ctx);
  if (ctx->outcome.mip_status >= 3 && ctx->outcome.mip_status <= 5) {
    bandb_publish_best_bound(ctx, ctx->bounds.best_bound * s);
    if (node_round_objective_bound_plain(ctx, ctx->bounds.best_bound) >=
        ctx->incumbent.incumbent_user_obj * s) {
      bandb_publish_best_bound(ctx, mip->obj);
      ctx->bounds.best_bound = mip->obj * s;
    }
  } else if (ctx->outcome.mip_status == 2 && ctx->incumbent.usecutoffobj > 1) {
    close_bound_at_cutoff(ctx);
  }
}

}  // namespace

int bandb_solve(MipBnbContext *ctx, int tree_flag) {
  const int k = ctx->ipdata.int_col_count;
  const int cut_rows_flag = ctx->model->cut_rows_flag;
  int rc = 0;
  if (k > 0) {
    if ((rc = bandb_refresh_row_data(ctx)) != 0) return rc;
    if ((rc = heuristic_prepare(ctx)) != 0) return rc;
    bandb_relax_linked_bounds(ctx, 1);
  }
  ctx->outcome.end_reason = kEndUnfinished;
  bool settled = k > 0 && few_row_settled(ctx, &rc);
  if (!settled && k > 0 && ctx->settings.solver_type == kSolverTypeEnumeration)
    settled = enumeration_settled(ctx, &rc);
  if (settled) {
    if (rc == 0 && !ctx->settings.light_submip())
      rc = bandb_progress_log(ctx, kProgressPlain, -1, 0);
  } else {
    ctx->relax.relax_valid = 0;
    if (!root_settled(ctx, &rc)) rc = search_tree(ctx, tree_flag);
    if (rc == 0 && !ctx->settings.light_submip())
      rc = bandb_progress_log(ctx, kProgressPlain, -1, 0);
    rc = limit_within_tolerance(ctx, rc);
    if (rc == 0 && settle_outcome(ctx, k)) close_bound(ctx, k);
  }
  // A step removed the debug point: with the stop setting the search fails loudly.
  if (rc == 0 && mipdebug_stop_requested(ctx)) rc = ZKERR_INTERNAL_ERROR;
  const PackedTimeStamp now = tstamp_now();
  ctx->stats.total_time = tstamp_diff(&now, &ctx->stats.start_time);
  if (ctx->model->cut_pool) divbandb_free_cutpool(ctx);
  ctx->model->cut_rows_flag = cut_rows_flag;
  node_flush_int_bounds(ctx);
  bandb_restore_model(ctx);
  if (rc == 0 && k > 0 && ctx->outcome.mip_status == 1) rc = bandb_settle_unbounded_relaxation(ctx);
  MipSolution *mip = solution(ctx);
  mip->active_nodes = ctx->tree.open_count;
  mip->lp_count = ctx->stats.lp_count;
  mip->branch_count = ctx->stats.branch_count;
  return rc;
}
