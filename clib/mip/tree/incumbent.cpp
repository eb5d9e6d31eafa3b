// The incumbent update and the pruning of open nodes against it.
#include "mip/tree/incumbent.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "core/timestamp.h"
#include "mip/blocks/independent_blocks.h"
#include "mip/context/bnb_context.h"
#include "mip/context/debug_solution.h"
#include "mip/context/gap_test.h"
#include "mip/context/progress_log.h"
#include "mip/heuristics/integer_completion.h"
#include "mip/nodes/tree_bounds.h"
#include "mip/nodes/tree_path.h"
#include "mip/propagation/propagator_family.h"
#include "mip/tree/tree_search_support.h"
#include "mipdata/bbipdata.h"
#include "mippresolve/point_checks.h"
#include "model/callback_dispatch.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "nlp/nlp_eval.h"

namespace {

constexpr double kLarge = 1e8;  // objectives this large get no tolerances
constexpr int kStatusFeasible = 5;
constexpr int kBlockCheckOffset = 100;

bool is_root(const MipBnbContext *ctx, int node) {
  return node == ctx->tree.root_node;
}

// The bound published with a solution: the parent's for a sub-MIP in mode 1, the larger of
// both from mode 2 on.
double bound_to_publish(const MipBnbContext *ctx) {
  if (ctx->settings.submip_mode == 1) return ctx->bounds.parent_bound;
  if (ctx->settings.submip_mode >= 2)
    return std::max(ctx->bounds.best_bound, ctx->bounds.parent_bound);
  return ctx->bounds.best_bound;
}

// The new incumbent in the search's record and, through the driver's hook, in the caller's
// before presolve, so that no routine reads an older state than it is told of.
void publish_solution(MipBnbContext *ctx, const double *x, double objective, int code,
                      const PointCheck &check) {
  MipSolution *mip = ctx->model->mip_solution;
  const double s = ctx->lpdata.obj_sign;
  const int n = std::min(ctx->lpdata.col_count, mip->cols_held);
  if (mip->x && n > 0) std::memcpy(mip->x, x, sizeof(double) * static_cast<size_t>(n));
  mip->obj = objective;
  mip->status = kStatusFeasible;
  mip->pfeas = check.infeasibility;
  mip->int_pfeas = check.int_infeasibility;
  double gap = 0, seconds_left = -1;
  bandb_gap_test(ctx, &gap, &seconds_left);
  bandb_publish_counters(ctx, ctx->model, seconds_left);
  const double m = bound_to_publish(ctx);
  if (ctx->settings.submip_mode == 0) mip->best_bound = s * std::min(ctx->bounds.bound_limit, m);
  if (ctx->settings.submip_mode >= 2) mip->best_bound = s * m;
  mip->ltype = code;
  if (ctx->hooks.carry_incumbent)
    ctx->hooks.carry_incumbent(ctx->hooks.carry_data, x, objective, code);
}

// Hands the new incumbent to the user's routine and to the progress callback; 2023 when
// either asks to stop, 2017 when the time limit ran out.
int run_callbacks(MipBnbContext *ctx, double time_limit) {
  SolverModel *model = ctx->model;
  MipSolution *mip = model->mip_solution;
  int stop = 0;
  if (ctx->incumbent.mip_callback)
    stop = reinterpret_cast<MipCallback>(ctx->incumbent.mip_callback)(
        model, ctx->incumbent.mip_callback_data, ctx->incumbent.incumbent_user_obj, mip->x);
  mip->new_ip_sol = 1;
  const int answer = callback_dispatch(model, ctx->stats.start_time, time_limit, kLocMip, 1);
  mip->new_ip_sol = 0;
  if (answer < 0 || stop != 0) return ZKERR_USER_INTERRUPT;
  return answer > 0 ? ZKERR_TIME_LIMIT : 0;
}

int held_node_count(const MipBnbContext *ctx) {
  int count = ctx->tree.open_heap.count + std::max(ctx->tree.open_heap.ovf_count, 0);
  for (const NodeHeap &h : ctx->tree.block_heaps) count += h.count + std::max(h.ovf_count, 0);
  return count;
}

// The integer distance between the previous incumbent and x, for the local-branching order.
void add_change_distance(MipBnbContext *ctx, const double *x) {
  const MipSolution *mip = ctx->model->mip_solution;
  if (ctx->blocks.block_count > 0 || ctx->tree.open_heap.ovf_count <= 0 || !mip->x) return;
  double sum = 0;
  for (int p = 0; p < ctx->ipdata.int_col_count; ++p) {
    const int j = ctx->ipdata.int_col_list[p];
    sum += std::trunc(std::fabs(mip->x[j] - x[j]) + 0.5);
  }
  ctx->incumbent.incumbent_change_sum =
      static_cast<int>(std::min(ctx->incumbent.incumbent_change_sum + sum, 2147483647.0));
}

bool reaches_cutoff(const MipBnbContext *ctx, double bound) {
  if (bound >= bandb_block_cutoff(ctx)) return true;
  return ctx->incumbent.usecutoffobj != 0 &&
         ctx->lpdata.obj_sign * ctx->incumbent.cutoffobj < bound;
}

// Whether x may give the independent blocks their parts: the blocks test their own columns'
// integrality, but a point that breaks a row or a bound would hand a block a part it cannot
// have (and a cutoff that prunes its optimum).
bool holds_rows_and_bounds(const MipBnbContext *ctx, const double *x) {
  if (ctx->blocks.block_count == 0) return false;
  PointCheck check;
  if (!bandb_measure_candidate(ctx->model, x, &check)) return true;
  const double tol = ctx->settings.feas_tol;
  return check.failures == 0 && check.bound_infeasibility <= tol && check.row_infeasibility <= tol;
}

// The objective of x by the search's objective list (model sense); false when the list is not
// the whole objective (nonlinear terms, a dense objective in its place).
bool list_objective(const BbLpData &lp, const double *x, double *value) {
  if (lp.obj_nonlinear_terms > 0 || !lp.obj_dense.empty()) return false;
  double z = lp.obj_constant;
  for (int k = 0; k < lp.obj_count; ++k) z += lp.obj_value[k] * x[lp.obj_index[k]];
  *value = z;
  return true;
}

// How close a column flagged for strict integrality must lie to its integer to be moved there.
constexpr double kStrictSnap = 1e-12;

// x with its integer columns at the integers they lie within the integrality tolerance or the
// precision of their value of (a column flagged for strict integrality only within 1e-12 or
// that precision, else it stays), and the objective
// there, so that a relaxation's noise reaches neither the incumbent nor its objective. False when
// nothing moves, a column lies farther, `objective` is not x's objective by the search's
// objective list (the caller measured another objective), or the objective there is worse by
// 1e-10 relative or more (the point rounding's rule).
bool snap_integers(const MipBnbContext *ctx, const double *x, double objective,
                   std::vector<double> *snapped, double *snapped_objective) {
  const BbIpData &ip = ctx->ipdata;
  const BbLpData &lp = ctx->lpdata;
  const double tol = ctx->settings.inttol;
  const auto snaps = [&](int j) {
    const double d = std::fabs(x[j] - std::round(x[j]));
    const bool strict = !lp.col_flags.empty() && (lp.col_flags[j] & kColStrictIntTol);
    return d > 0 && d <= std::max(strict ? kStrictSnap : tol, bbipdata_value_precision(x[j]));
  };
  bool moved = false;
  for (int p = 0; p < ip.int_col_count; ++p) {
    const int j = ip.int_col_list[p];
    if (bandb_integer_excess(x[j]) > tol) return false;
    moved = moved || snaps(j);
  }
  double own = 0;
  if (!moved || !list_objective(lp, x, &own) ||
      std::fabs(own - objective) > 1e-9 * (1 + std::fabs(objective)))
    return false;
  try {
    snapped->assign(x, x + ctx->model->num_cols);
  } catch (const std::bad_alloc &) {
    return false;
  }
  for (int p = 0; p < ip.int_col_count; ++p) {
    const int j = ip.int_col_list[p];
    if (snaps(j)) (*snapped)[j] = std::round(x[j]);
  }
  return list_objective(lp, snapped->data(), snapped_objective) &&
         lp.obj_sign * (*snapped_objective - objective) < 1e-10 * (1 + std::fabs(objective));
}

// x completed at its integers (integer_completion.h) when an integer column lies off its integer,
// with the objective there: what the relaxation's noise on them let the continuous columns reach
// is no solution, and a fixed column's noise beyond the integrality tolerance is no fraction.
// kUnavailable when every integer is whole (x is its own completion), a column its bounds leave
// free lies beyond the integrality tolerance of its integer or a fixed one beyond the feasibility
// tolerance (the relaxation holds a bound to that tolerance: x is then no integer point to
// complete), or the offered objective is not x's by the search's objective list (the caller
// measured another objective).
CompletionOutcome complete_off_integers(MipBnbContext *ctx, const double *x, double offered,
                                        std::vector<double> *completed, double *objective) {
  const BbIpData &ip = ctx->ipdata;
  const SolverModel *m = ctx->model;
  bool whole = true;
  for (int p = 0; p < ip.int_col_count; ++p) {
    const int j = ip.int_col_list[p];
    const double d = std::fabs(x[j] - mippre_round_nearest(x[j]));
    whole = whole && d == 0;
    if (!(d <= (m->lower[j] == m->upper[j] ? ctx->settings.feas_tol : ctx->settings.inttol)))
      return CompletionOutcome::kUnavailable;
  }
  double own = 0;
  if (whole || !list_objective(ctx->lpdata, x, &own) ||
      std::fabs(own - offered) > 1e-9 * (1 + std::fabs(offered)))
    return CompletionOutcome::kUnavailable;
  const CompletionOutcome outcome = bandb_complete_at_integers(ctx, x, completed);
  if (outcome == CompletionOutcome::kCompleted &&
      !list_objective(ctx->lpdata, completed->data(), objective))
    return CompletionOutcome::kUnavailable;
  return outcome;
}

// Whether a node closes on the judgement of its relaxation point when that point was judged at
// other integer values than its own (its completion), or refused by the candidate check: only
// when every integer column is fixed by the node's bounds (the search's integer bounds or the
// working model's), so that the point judged was the best of its box (a refused one was solved
// again unscaled before it came here), or when the node's bound reaches the cutoff. Else a point
// with other integers may lie below the node and beat the one judged, or hold where the refused
// one did not; a branch on a column that both leave open always narrows the box.
bool judgement_settles_node(const MipBnbContext *ctx, int node) {
  if (reaches_cutoff(ctx, ctx->tree.pool.nodes[node].bound)) return true;
  const BbIpData &ip = ctx->ipdata;
  const SolverModel *m = ctx->model;
  for (int p = 0; p < ip.int_col_count; ++p) {
    const int j = ip.int_col_list[p];
    if (ip.int_lower[p] != ip.int_upper[p] && m->lower[j] < m->upper[j]) return false;
  }
  return true;
}

}  // namespace

int bandb_inexact_integer_columns(MipBnbContext *ctx, const double *x, int *list, int count) {
  if (bandb_search_verdict(ctx, x) != CandidateVerdict::kFailsAtIntegers) return 0;
  const auto inexact = [x](int j) { return x[j] != mippre_round_nearest(x[j]); };
  return static_cast<int>(std::stable_partition(list, list + count, inexact) - list);
}

double bandb_cutoff_after(const MipBnbContext *ctx, double cutoff, double w) {
  const double u = std::fabs(w);
  if (u >= kLarge) return std::min(cutoff, w);
  const double c1 = w + 1e-5 * u - ctx->bounds.obj_step;
  const double c2 = w - (std::min(std::fabs(ctx->bounds.best_bound), u) + 1) *
                            std::min(ctx->settings.relopttol, 1e-10);
  cutoff = std::min({cutoff, c1, c2});
  if (ctx->settings.min_abs_obj_step > ctx->bounds.obj_step)
    cutoff = std::max(cutoff, w - 0.9999 * ctx->settings.min_abs_obj_step);
  const double g = ctx->bounds.obj_grid;
  if (ctx->bounds.obj_step > 0 && g > 0) {
    // Objective values lie on constant + k g: a value off the lattice stands for its nearest
    // lattice value. The rounding stays in floating point, so large multiples keep their
    // value, and the lattice cutoff only ever lowers the cutoff.
    const double s = ctx->lpdata.obj_sign;
    const double c = ctx->lpdata.obj_constant;
    const double f = (s * w - c) / g;
    const double k = f > 0 ? std::trunc(f + 0.5) : std::trunc(f - ctx->settings.inttol);
    if (k != f) {
      const double lattice = 1e-5 * u - ctx->bounds.obj_step + s * (c + g * k);
      cutoff = std::min(cutoff, std::min(lattice, w - (u + 1) * ctx->settings.relopttol));
    }
  }
  return cutoff;
}

int bandb_prune_open_nodes(MipBnbContext *ctx) {
  if (ctx->blocks.block_count > 0 && ctx->blocks.cur_block >= 0 && !ctx->tree.block_heaps.empty())
    return bandb_prune_open_nodes_block(ctx, ctx->blocks.cur_block);
  std::vector<int> doomed;
  try {
    const NodeHeap &heap = ctx->tree.open_heap;
    for (int p = 0; p < heap.count; ++p)
      if (reaches_cutoff(ctx, ctx->tree.pool.nodes[heap.items[p]].bound))
        doomed.push_back(heap.items[p]);
    for (int p = 0; p < heap.ovf_count; ++p)
      if (reaches_cutoff(ctx, ctx->tree.pool.nodes[heap.ovf[p].node].bound))
        doomed.push_back(heap.ovf[p].node);
    for (int list = 0; list < 2; ++list)
      for (int k = 0; k < ctx->tree.dive_count[list]; ++k)
        if (reaches_cutoff(ctx, ctx->tree.pool.nodes[ctx->tree.dive_list[list][k]].bound))
          doomed.push_back(ctx->tree.dive_list[list][k]);
  } catch (const std::bad_alloc &) {
    return ZKERR_OUT_OF_MEMORY;
  }
  for (const int node : doomed) {
    if (is_root(ctx, node)) continue;
    const int rc = node_prune_path(node, ctx);
    if (rc) return rc;
  }
  return 0;
}

int bandb_new_incumbent(MipBnbContext *ctx, const double *x, double objective, int node,
                        int log_progress, int fix_after, int fix_arg, double time_limit, int *error,
                        int location, bool *node_closed) {
  *error = 0;
  if (node_closed) *node_closed = node >= 0;
  // Independent blocks keep the best part of every point first; a location carrying the offset
  // comes from that offer itself.
  if (std::abs(location) < kBlockCheckOffset && holds_rows_and_bounds(ctx, x)) {
    bandb_offer_block_solution(ctx, x, location, 1, error, time_limit, log_progress);
    if (*error != 0) return 0;
  }
  const double s = ctx->lpdata.obj_sign;
  const auto improves = [&](double value) {
    const bool better =
        ctx->outcome.mip_status == 0 || s * ctx->incumbent.incumbent_user_obj > s * value;
    const bool within_cutoff =
        ctx->incumbent.usecutoffobj == 0 ||
        s * value <= std::min(ctx->incumbent.incumbent_obj, s * ctx->incumbent.cutoffobj);
    return better && within_cutoff;
  };
  const CandidateTolerances tolerances = bandb_candidate_tolerances(ctx);
  PointCheck check;
  std::vector<double> snapped;
  double snapped_objective = objective;
  bool taken = false, completed = false, refused = false;
  if (improves(objective)) {
    // The point at its integers when its rows still hold there, judged by its objective there.
    if (snap_integers(ctx, x, objective, &snapped, &snapped_objective) &&
        bandb_verdict_takes(
            bandb_check_candidate(ctx->model, snapped.data(), tolerances, &check))) {
      x = snapped.data();
      objective = snapped_objective;
      taken = improves(objective);
    } else {
      switch (complete_off_integers(ctx, x, objective, &snapped, &snapped_objective)) {
        case CompletionOutcome::kCompleted:
          x = snapped.data();
          objective = snapped_objective;
          taken = improves(objective) &&
                  bandb_verdict_takes(bandb_check_candidate(ctx->model, x, tolerances, &check));
          completed = true;
          break;
        case CompletionOutcome::kInfeasible:
          completed = true;
          break;
        case CompletionOutcome::kUnavailable:
          taken = bandb_verdict_takes(bandb_check_candidate(ctx->model, x, tolerances, &check));
          refused = !taken;
          break;
      }
    }
  }
  // A node whose point was judged at its completion, or refused, stays open when that does not
  // settle it: the caller branches on it.
  const bool keeps_node = node >= 0 && (completed || refused) && !judgement_settles_node(ctx, node);
  if (keeps_node && node_closed) *node_closed = false;
  if (!taken) {
    if (node >= 0 && !keeps_node) {
      // The node's relaxation point was its best: with it refused, the node closes on it.
      if (node == ctx->tree.cur_node)
        mipdebug_check_prune(ctx, "node closed after its point was refused");
      *error = node_prune_path(node, ctx);
      if (*error == 0) *error = bandb_prune_open_nodes(ctx);
    }
    ctx->incumbent.lp_at_incumbent = ctx->stats.lp_count;
    ctx->incumbent.heap_at_incumbent = held_node_count(ctx);
    return 0;
  }
  int code = location;
  if (location >= kBlockCheckOffset) code = location - kBlockCheckOffset;
  if (location < -kBlockCheckOffset) code = location + kBlockCheckOffset;
  if (ctx->settings.submip_mode == 1) code = -code;
  ctx->outcome.stop_cause = 1;
  ctx->incumbent.last_incumbent_time = tstamp_now();
  ctx->incumbent.incumbent_user_obj = objective;
  double w = s * objective;
  if (ctx->incumbent.usecutoffobj) w = std::min(w, s * ctx->incumbent.cutoffobj);
  ctx->incumbent.incumbent_obj = bandb_cutoff_after(ctx, ctx->incumbent.incumbent_obj, w);
  add_change_distance(ctx, x);
  const int n = ctx->lpdata.col_count;
  try {
    ctx->incumbent.incumbent_x.assign(x, x + n);
  } catch (const std::bad_alloc &) {
    return *error = ZKERR_OUT_OF_MEMORY, 0;
  }
  if (ctx->outcome.mip_status == 0) ctx->outcome.mip_status = 3;
  publish_solution(ctx, x, objective, code, check);
  *error = run_callbacks(ctx, time_limit);
  if (log_progress && *error == 0)
    *error = bandb_progress_log(ctx, kProgressIncumbent, time_limit, std::abs(code));
  if (keeps_node) {
    const int rc = bandb_prune_open_nodes(ctx);
    if (*error == 0) *error = rc;
  } else if (node >= 0) {
    // The node closes at its point, taken at its integers: no point of its box may beat it.
    if (node == ctx->tree.cur_node) mipdebug_check_prune(ctx, "node closed at its point");
    const int rc = node_prune_path(node, ctx);
    const int rc2 = rc ? rc : bandb_prune_open_nodes(ctx);
    if (*error == 0) *error = rc2;
  } else {
    ++ctx->incumbent.new_incumbent_pending;
  }
  ctx->incumbent.lp_at_incumbent = ctx->stats.lp_count;
  ctx->incumbent.heap_at_incumbent = held_node_count(ctx);
  if (!fix_after || ctx->ipdata.int_col_count <= 0) return 0;
  int fix_error = 0;
  const int fixed = propagator_run_mode(ctx, PropagatorId::kNodeFixing, MipCallPlace::kNewIncumbent,
                                        fix_arg, &fix_error);
  if (*error == 0) *error = fix_error;
  return fix_error ? 0 : fixed;
}
