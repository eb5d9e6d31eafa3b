// Strong-branching child evaluation (see strong_child_eval.h).
#include "mip/branching/strong_child_eval.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "core/sparse_matrix.h"
#include "core/timestamp.h"
#include "mip/analysis/semicont_levels.h"
#include "mip/branching/child_implication_learning.h"
#include "mip/branching/child_implied_bound_cuts.h"
#include "mip/branching/tentative_child.h"
#include "mip/context/bnb_context.h"
#include "mip/context/node_pool.h"
#include "mip/context/search_stop.h"
#include "mip/cuts/quick_node_cuts.h"
#include "mip/nodes/node_changes.h"
#include "mip/nodes/tree_bounds.h"
#include "mip/propagation/bound_change_nodes.h"
#include "mip/propagation/node_bound_propagation.h"
#include "mip/propagation/node_propagation_data.h"
#include "mip/propagation/probe_dual_rule.h"
#include "mip/propagation/redcost_gap.h"
#include "mip/relaxation/relax_solve.h"
#include "mipdata/bb_records.h"
#include "mipdata/bbipdata.h"
#include "mipdata/bblpdata_activity.h"
#include "mipdata/column_classes.h"
#include "model/cut_pool.h"
#include "model/query_solution.h"
#include "model/solver_model.h"
#include "zunka.h"

namespace {

constexpr int kOutOfMemory = 2001;
constexpr int kModelRefused = 2015;
constexpr int kIncumbentFound = 3;  // mip_status once an incumbent exists
constexpr int kIterationLimit = 2016;
constexpr int kTimeLimit = 2017;
constexpr int kUserInterrupt = 2023;
// Cut re-solves only after a cheap first solve.
constexpr double kCheapSolveIterations = 1000;
// A pool cut comes back into a child's relaxation when violated by this many feasibility
// tolerances.
constexpr double kPoolCutViolation = 100;
constexpr double kLeastChildTime = 0.1;  // seconds
constexpr int kPropagationRounds = 6;
constexpr double kLeastReducedCost = 1e-6;  // a tightening needs at least this reduced cost
constexpr int kPropagationBit = 0x2;        // prelevel_tree: bounds propagate through the rows

// The child's deadline: the solve's time limit while learning or when an iteration allowance
// bounds the child, else the tentative child's budget (node_child_deadline). An allowance is a
// bound that does not depend on the machine's load: with a clock budget as well, a loaded machine
// would stop children that an idle one solves, and the search would take another path.
double child_deadline(const MipBnbContext *ctx, const SbChildCall &call) {
  return node_child_deadline(ctx, call.learn || call.iter_allowance >= 0);
}

int row_test(MipBnbContext *ctx) {
  return bandb_check_row_activities(ctx, &ctx->lpdata, ctx->settings.feas_tol,
                                    ctx->settings.zero_tol, nullptr, ctx->node.col_lower.data(),
                                    ctx->node.col_upper.data());
}

// The temporary nodes of the child, applied to the working model.
struct TempNodes {
  int lower = -1, upper = -1;
};

int make_temp_nodes(MipBnbContext *ctx, const SbChildCall &call, TempNodes *t) {
  const int k = bnb_int_index(ctx, call.col);
  if ((call.side == 0 || call.side == 2) && call.value != ctx->ipdata.int_lower[k])
    if (int rc = node_new_bound_change(ctx, -1, 0, call.col, call.value, &t->lower, 0, 0, 1, 0,
                                       -1e30))
      return rc;
  if ((call.side == 1 || call.side == 2) && call.value != ctx->ipdata.int_upper[k])
    if (int rc = node_new_bound_change(ctx, -1, 1, call.col, call.value, &t->upper, 0, 0, 1, 0,
                                       -1e30))
      return rc;
  return 0;
}

// Undoes and frees the temporary nodes, the upper one first. Returns 0 or 2015.
int release_temp_nodes(MipBnbContext *ctx, TempNodes *t) {
  int rc = 0;
  for (int *n : {&t->upper, &t->lower}) {
    if (*n < 0) continue;
    if (int r = node_undo(*n, ctx, 0, 0, 1)) rc = r;
    node_pool_release(&ctx->tree.pool, *n);
    *n = -1;
  }
  return rc;
}

// The working model gets the integer bounds propagation left in the arrays (the arrays hold the
// saved bounds in between, so that only the changed columns reach the model).
int write_found_bounds(MipBnbContext *ctx, SbChildScratch *s) {
  const BbIpData &ip = ctx->ipdata;
  const int n = ip.int_col_count;
  std::copy_n(ip.int_lower.begin(), n, s->found_lower.begin());
  std::copy_n(ip.int_upper.begin(), n, s->found_upper.begin());
  if (int rc = bandb_apply_int_bounds(ctx, s->save_lower.data(), s->save_upper.data(), nullptr,
                                      nullptr, 0))
    return rc;
  return bandb_apply_int_bounds(ctx, s->found_lower.data(), s->found_upper.data(),
                                s->int_buffer.data(), s->double_buffer.data(), 1);
}

// The integer bounds reduced costs dj at objective bound `bound` (internal sense) allow under
// the cutoff, written to the integer arrays and the activity sums only; the columns moved are
// appended to s->moved. Returns how many moved, -1 when a column is left no value.
int tighten_by_reduced_costs(MipBnbContext *ctx, double bound, const double *dj,
                             SbChildScratch *s, int *moved) {
  const double cutoff = bandb_redcost_cutoff(ctx);
  if (!dj || ctx->settings.redcost_fix_cutoff <= 0 || cutoff >= 1e30 || bound <= -1e30) return 0;
  const double gap = std::max(0.0, cutoff - bound);
  const double f = bandb_redcost_gap_factor(ctx, gap, cutoff, 0);
  if (f <= 0) return 0;
  const double t = std::max(1.0, gap) * bandb_redcost_margin_scale(ctx) + gap;
  BbIpData &ip = ctx->ipdata;
  int count = 0;
  for (int p = 0; p < ip.int_col_count; ++p) {
    const int j = ip.int_col_list[p];
    const int lo = ip.int_lower[p], up = ip.int_upper[p];
    const double r = std::fabs(dj[j]);
    if (!(r > kLeastReducedCost) || lo >= up || lo <= kIntLowerInfinite || up >= kIntUpperInfinite)
      continue;
    const long long range = static_cast<long long>(up) - lo;
    if (r * double(range) * f <= t) continue;
    const long long m = bandb_redcost_allowed_steps(t, f, r, range);
    if (m >= range) continue;
    if (dj[j] * ctx->lpdata.obj_sign > 0) {
      bblpdata_int_upper_changed(&ctx->lpdata, j, up, static_cast<int>(lo + m));
      ip.int_upper[p] = static_cast<int>(lo + m);
    } else {
      bblpdata_int_lower_changed(&ctx->lpdata, j, lo, static_cast<int>(up - m));
      ip.int_lower[p] = static_cast<int>(up - m);
    }
    s->moved[(*moved)++] = j;
    ++count;
  }
  return count;
}

// The reduced-cost sets a child's bounds are tightened by: the root's (`with_root`) and the
// caller's node set. Returns the columns moved.
int tighten_by_cost_sets(MipBnbContext *ctx, const SbChildCall &call, bool with_root,
                         int *moved) {
  int count = 0;
  const BnbRelaxState &r = ctx->relax;
  if (with_root && r.root_reduced_costs_valid && !r.root_reduced_costs.empty())
    count += tighten_by_reduced_costs(ctx, r.root_objective_for_fixing, r.root_reduced_costs.data(),
                                      call.scratch, moved);
  if (call.extra_rc && call.extra_rc->valid && !call.learn)
    count += tighten_by_reduced_costs(ctx, call.extra_rc->bound, call.extra_rc->rc, call.scratch,
                                      moved);
  return count;
}

// The propagation of a child's bounds through the rows: the rules (none when the rows do not
// propagate) and the input over copies of the column bounds the sums hold, with the saved
// integer bounds as the bounds before the child's changes.
struct RowPropagation {
  NodePropagationData *d = nullptr;
  BoundPropagationInput in;
};

// Returns 0 or an error.
int start_row_propagation(MipBnbContext *ctx, SbChildScratch *s, RowPropagation *p) {
  if ((ctx->settings.prelevel_tree & kPropagationBit) && ctx->lpdata.row_matrix &&
      !ctx->lpdata.min_finite.empty()) {
    int error = 0;
    p->d = bandb_node_propagation_data(ctx, &error);
    if (!p->d && error) return error;
  }
  const int cols = ctx->lpdata.col_count;
  std::copy_n(ctx->node.col_lower.begin(), cols, s->copy_lower.begin());
  std::copy_n(ctx->node.col_upper.begin(), cols, s->copy_upper.begin());
  p->in.prev_lower = s->save_lower.data();
  p->in.prev_upper = s->save_upper.data();
  p->in.lower = s->copy_lower.data();
  p->in.upper = s->copy_upper.data();
  if (p->d) p->in.rules = &p->d->rules;
  return 0;
}

// The rows hold under the bounds the integer arrays hold now, which then go into the working
// model: 1, -1 when a row cannot hold, or an error code above 1.
int settle_found_bounds(MipBnbContext *ctx, SbChildScratch *s) {
  if (row_test(ctx) < 0) return -1;
  const int rc = write_found_bounds(ctx, s);
  return rc ? rc : 1;
}

// Propagation of the new bound through the rows and the reduced costs, in rounds: 1 when bounds
// changed (they are in the working model then), 0 when nothing did, -1 when the child is
// infeasible, or an error code above 1. *by_costs: the reduced costs moved a bound.
int propagate_child(MipBnbContext *ctx, SbChildCall *call, bool *by_costs) {
  *by_costs = false;
  SbChildScratch *s = call->scratch;
  if (ctx->lpdata.has_nonlinear) return 0;
  RowPropagation p;
  if (int rc = start_row_propagation(ctx, s, &p)) return rc;
  BoundPropagationInput &in = p.in;
  in.seed_cols = &call->col;
  in.seed_count = 1;
  bool changed = false;
  for (int round = 0; round < kPropagationRounds; ++round) {
    int changes = 0;
    const int r =
        p.d && in.seed_count > 0 ? bandb_propagate_bounds(ctx, in, &p.d->work, &changes) : 0;
    if (r < 0) return -1;
    int moved = 0;
    const int tightened = tighten_by_cost_sets(ctx, *call, round > 0 || r > 0, &moved);
    if (tightened > 0 || (round == 0 && r > 0)) ++call->rc_rounds;
    changed = changed || r > 0 || tightened > 0;
    *by_costs = *by_costs || tightened > 0;
    if (tightened == 0) break;
    in.seed_cols = s->moved.data();
    in.seed_count = moved;
  }
  if (!changed) return 0;
  return settle_found_bounds(ctx, s);
}

// After the implication learning fixed columns: one more pass of the rows over every integer
// column and of the root's reduced costs, when the child propagates through the rows. 0, -1
// when the child is infeasible, or an error code above 1.
int propagate_learned(MipBnbContext *ctx, SbChildCall *call) {
  if (!call->propagate || !(ctx->settings.prelevel_tree & kPropagationBit) ||
      ctx->lpdata.has_nonlinear)
    return 0;
  RowPropagation p;
  if (int rc = start_row_propagation(ctx, call->scratch, &p)) return rc;
  p.in.seed_count = -1;
  int changes = 0;
  if (p.d && bandb_propagate_bounds(ctx, p.in, &p.d->work, &changes) < 0) return -1;
  int moved = 0;
  tighten_by_cost_sets(ctx, *call, true, &moved);
  return 0;
}

// Whether the rows' propagation also holds the objective below a cutoff: its fixings then keep
// only the points that beat it, and make no edge of the conflict graph.
bool cutoff_in_force(const MipBnbContext *ctx) {
  return ctx->outcome.mip_status == kIncumbentFound || ctx->incumbent.usecutoffobj;
}

bool is_binary(const MipBnbContext *ctx, int j) {
  return ctx->node.col_lower[j] == 0 && ctx->node.col_upper[j] == 1;
}

// The implication learning of a root child that fixes a binary, after its solve: 1 when it fixed
// columns (the child's bounds, propagated once more, are in the working model then), 0 when not,
// -1 when the child became infeasible, or an error code above 1. The edges it learns go into the
// search's conflict graph (created on first need), the rows it would disaggregate into the
// walk's collection (the walk applies them once its solves from the node's basis are over).
int learn_in_child(MipBnbContext *ctx, SbChildCall *call, int status, bool changed,
                   bool from_rows) {
  const bool optimal = status == kRelaxOptimal || status == kRelaxBasicOptimal;
  if (!call->learn || status == kRelaxInfeasible || status == kRelaxCutOff ||
      !(changed || optimal) || !is_binary(ctx, call->col))
    return 0;
  SbChildScratch *s = call->scratch;
  ChildLearningCall lc;
  lc.column = call->col;
  lc.value = call->value;
  lc.status = status;
  double objective = 0;
  if (optimal && query_objective(ctx->model, &objective) == 0)
    lc.objective = ctx->lpdata.obj_sign * objective;
  // The learning reads the bounds the child started from before it fixed its column: the saved
  // bounds hold the column's fixing already, and a binary candidate was free at the parent.
  const int p = bnb_int_index(ctx, call->col);
  const int saved_lower = s->save_lower[p], saved_upper = s->save_upper[p];
  s->save_lower[p] = 0, s->save_upper[p] = 1;
  lc.start_lower = s->save_lower.data();
  lc.start_upper = s->save_upper.data();
  lc.fixings_from_rows = from_rows && !cutoff_in_force(ctx) ? 1 : 0;
  lc.row_marks = s->learn_row_marks.data();
  lc.col_marks = s->learn_col_marks.data();
  lc.graph = &ctx->conflict_graph;
  lc.disagg = call->disagg;
  ChildLearningOutcome out;
  const int fixed = node_learn_implications(ctx, lc, &out);
  s->save_lower[p] = saved_lower, s->save_upper[p] = saved_upper;
  ctx->stats.sb_child_edges += out.edges;
  if (fixed == 0) return 0;
  ++call->learned;
  ++ctx->stats.sb_child_learnings;
  const int r = propagate_learned(ctx, call);
  return r != 0 ? r : settle_found_bounds(ctx, s);
}

bool column_in_one_row(const MipBnbContext *ctx, int j) {
  const SparseMatrix *cols = ctx->lpdata.col_matrix;
  return cols && cols->start[j + 1] - cols->start[j] == 1;
}

// The implied-bound cuts of the child's point: the number added.
int add_child_cuts(MipBnbContext *ctx, const SbChildCall &call, double iterations) {
  SbChildScratch *s = call.scratch;
  int added = 0;
  if (call.iter_allowance == -1 && iterations <= kCheapSolveIterations)
    added += node_ibou_cut_pair(ctx, call.col);
  added += node_ibou_cuts_by_links(ctx, call.col, s->cut_coefs.data(), s->cut_index.data(),
                                   static_cast<int>(s->cut_coefs.size()),
                                   static_cast<int>(s->cut_index.size()));
  return added;
}

bool has_solution(int status) {
  return status == kRelaxOptimal || status == kRelaxBasicOptimal || status == kRelaxUnreliable;
}

// The pool cuts the child's point violates come back into the relaxation: 1 when any did, 0
// when none, or the pool's error. The child's bounds hold for the child only, so the pool must
// not fold its fixed columns into the cuts (divbandb_activate_violated_cuts never does).
int activate_pool_cuts(MipBnbContext *ctx, SbChildScratch *s) {
  if (query_primal_solution(ctx->model, s->x.data()) != 0) return 0;
  int error = 0;
  const int activated = divbandb_activate_violated_cuts(
      ctx, s->x.data(), &error, s->cut_index.data(), static_cast<int>(s->cut_index.size()),
      kPoolCutViolation * ctx->settings.feas_tol);
  return error ? error : activated;
}

// The child's solve, with one more solve after a cheap first one when it added implied-bound
// cuts or brought violated pool cuts back. Returns the relaxation status; *err the pool's error.
int solve_child(MipBnbContext *ctx, const SbChildCall &call, double deadline, int *err) {
  const double sim0 = ctx->stats.sim_iters, bar0 = ctx->stats.bar_iters;
  int status = 0, below = 0;
  const auto solve = [&]() {
    bandb_solve_relaxation(ctx, &status, deadline, call.iter_allowance, kRelaxCallTree,
                           call.scratch->relax_work.data(), 1, &below, 0, -1e30, 1);
  };
  solve();
  const bool plain =
      ctx->stats.bar_iters == bar0 && !ctx->settings.light_submip() && !ctx->lpdata.has_nonlinear;
  if (!plain) return status;
  const double spent = ctx->stats.sim_iters - sim0;
  int added = 0;
  if ((status == kRelaxOptimal || status == kRelaxBasicOptimal) && column_in_one_row(ctx, call.col))
    added = add_child_cuts(ctx, call, spent);
  if (call.iter_allowance != -1 || spent > kCheapSolveIterations || !has_solution(status))
    return status;
  if (added == 0) {
    const int activated = activate_pool_cuts(ctx, call.scratch);
    if (activated > 1) *err = activated;
    if (activated != 1) return status;
  }
  solve();
  return status;
}

// The first child lists the integer positions whose bounds it tightened beyond the saved ones;
// the second keeps the hull of both children where it is still tighter than the saved bounds.
// A candidate both children fix while their hull stays the saved range gets its id negated.
void keep_implied_bounds(MipBnbContext *ctx, SbChildCall *call) {
  if (!call->list_count) return;
  const BbIpData &ip = ctx->ipdata;
  const SbChildScratch &s = *call->scratch;
  const int skip = bnb_int_index(ctx, call->col);
  if (call->first_child) {
    int n = 0;
    for (int p = 0; p < ip.int_col_count; ++p) {
      if (p == skip || (ip.int_lower[p] <= s.save_lower[p] && ip.int_upper[p] >= s.save_upper[p]))
        continue;
      call->list_pos[n] = p;
      call->list_bounds[2 * n] = ip.int_lower[p];
      call->list_bounds[2 * n + 1] = ip.int_upper[p];
      ++n;
    }
    *call->list_count = n;
    return;
  }
  int n = 0;
  for (int e = 0; e < *call->list_count; ++e) {
    const int p = call->list_pos[e];
    const int lo = std::min(ip.int_lower[p], call->list_bounds[2 * e]);
    const int up = std::max(ip.int_upper[p], call->list_bounds[2 * e + 1]);
    if (lo > s.save_lower[p] || up < s.save_upper[p]) {
      call->list_pos[n] = p;
      call->list_bounds[2 * n] = lo;
      call->list_bounds[2 * n + 1] = up;
      ++n;
      continue;
    }
    const bool fixed_here = ip.int_lower[p] == ip.int_upper[p];
    const bool fixed_first = call->list_bounds[2 * e] == call->list_bounds[2 * e + 1];
    if (fixed_here && fixed_first && !call->learn && call->cand_id && call->cand_id[p] > 0)
      call->cand_id[p] = -call->cand_id[p];
  }
  *call->list_count = n;
}

void count_fixed_candidates(MipBnbContext *ctx, SbChildCall *call) {
  const BbIpData &ip = ctx->ipdata;
  const SbChildScratch &s = *call->scratch;
  const int skip = bnb_int_index(ctx, call->col);
  for (int p = 0; p < ip.int_col_count; ++p)
    if (p != skip && call->cand_id[p] != 0 && s.save_lower[p] != s.save_upper[p] &&
        ip.int_lower[p] == ip.int_upper[p])
      ++call->stats.fixed_candidates;
}

// The candidates integral in the child's point, with their share of the integrality score.
void score_integral_candidates(MipBnbContext *ctx, SbChildCall *call) {
  const BbIpData &ip = ctx->ipdata;
  const double *x = call->scratch->x.data();
  const double tol = ctx->settings.inttol;
  for (int p = 0; p < ip.int_col_count; ++p) {
    const int id = call->cand_id[p];
    if (id <= 0 || ip.int_lower[p] == ip.int_upper[p]) continue;
    const double v = x[ip.int_col_list[p]];
    if (std::fabs(v - std::round(v)) > tol) continue;
    ++call->stats.integral_candidates;
    const double f = call->cand_frac[id - 1];
    const int floor = call->cand_floor[id - 1];
    if (f > 0)
      call->stats.integrality_score += v > floor ? 1 - f : f;
    else
      call->stats.integrality_score += v <= floor ? 1 - std::fabs(f) : -f;
  }
}

// The verdict of a child with a solution (status 1, 2 or 50), its point read into the scratch.
int solved_verdict(MipBnbContext *ctx, SbChildCall *call, int status) {
  SbChildScratch *s = call->scratch;
  if (query_objective(ctx->model, &call->child_obj) != 0 ||
      query_primal_solution(ctx->model, s->x.data()) != 0)
    return kChildUnreliable;
  const int frac = bbipdata_count_fractional(&ctx->ipdata, s->x.data(), ctx->settings.inttol,
                                             ctx->settings.rel_int_tol);
  call->stats.frac_count = frac;
  const bool trusted = ctx->relax.relax_violation <= ctx->settings.feas_tol;
  if (frac == 0 && trusted && status != kRelaxUnreliable) return kChildIntegral;
  if (call->cand_id) score_integral_candidates(ctx, call);
  if (const int error = node_round_trial_point(ctx, s->x.data(), call->child_obj,
                                               s->frac_list.data()))
    call->err = error;
  return status == kRelaxUnreliable ? kChildBound : kChildFractional;
}

// The rows of column j that hold it up (an inequality it raises the activity of against its
// sense, or an equality acting as one through a singleton slack) and down: their number and the
// last of each. False when a row ends the attempt (a row to become an equality, a plain equality).
struct LockRows {
  int up_count = 0, down_count = 0, up_row = -1, down_row = -1;
};

bool lock_rows(const BbLpData &lp, int j, LockRows *l) {
  const BbColumnEntries e = bblpdata_column_entries(&lp, j);
  for (int q = 0; q < e.count; ++q) {
    const int i = lmatrix_plain_index(e.rows[q]);
    const int flags = lp.row_flags[i], sense = lp.row_sense[i];
    if (flags & kRowTight) return false;
    if (sense == kSenseFree) continue;
    const int acts = flags & (kRowActsGreater | kRowActsLess);
    if (sense == kSenseEqual && !acts) return false;
    const int g = (flags & kRowActsGreater) ? -1 : (flags & kRowActsLess) ? 1 : sense;
    if (e.values[q] * g > 0)
      ++l->up_count, l->up_row = i;
    else
      ++l->down_count, l->down_row = i;
  }
  return true;
}

// The first singleton slack of row i and its coefficient there; -1 when none.
int row_slack(const BbLpData &lp, int i, double *coef) {
  const SparseMatrix *rows = lp.row_matrix;
  for (int e = rows->start[i]; e < rows->start[i + 1]; ++e) {
    const int k = lmatrix_plain_index(rows->index[e]);
    if (lp.col_flags[k] & kColSingletonSlack) {
      *coef = rows->value[e];
      return k;
    }
  }
  return -1;
}

// v rounded away from zero to an integer, unless within tol of its integer part.
double round_outward(double v, double tol) {
  const double t = std::trunc(v);
  if (v > 0) return v - tol > t ? t + 1 : t;
  return v < t - tol ? t - 1 : t;
}

constexpr double kLargestPartnerBound = 1e8;

}  // namespace

int node_temp_partner_bound(MipBnbContext *ctx, int col, int value, int raise,
                            TempPartnerBound *out) {
  *out = TempPartnerBound{};
  const BbLpData &lp = ctx->lpdata;
  const int p = bnb_int_index(ctx, col);
  if (p < 0 || lp.col_flags.empty() || lp.row_flags.empty() || !lp.row_matrix) return 0;
  const int flags = lp.col_flags[col];
  if (!(flags & kColSingleFlagLock) || !bandb_dual_rule_allowed(ctx, col) ||
      bandb_semicont_level(ctx, p) > 0 ||
      ctx->ipdata.int_lower[p] <= kIntLowerInfinite ||
      ctx->ipdata.int_upper[p] >= kIntUpperInfinite)
    return 0;
  // The column's move toward its preferred side must stay within its global bounds.
  if (raise ? value - 1 < ctx->node.col_lower[col] : value + 1 > ctx->node.col_upper[col]) return 0;
  LockRows l;
  if (!lock_rows(lp, col, &l)) return 0;
  const double a = lp.obj_sign * bblpdata_objective_coef(&lp, col);
  const double tol = ctx->settings.feas_tol;
  int r = -1;
  if (raise && l.down_count == 1 && a >= tol) r = l.down_row;
  if (!raise && l.up_count == 1 && a <= -tol) r = l.up_row;
  if (r < 0) return 0;
  const int acts = lp.row_flags[r] & (kRowActsGreater | kRowActsLess);
  if (!acts) return 0;
  double t = 0;
  const int k = row_slack(lp, r, &t);
  if (k < 0 || t == 0) return 0;
  double c = 0;
  const SparseMatrix *rows = lp.row_matrix;
  for (int e = rows->start[r]; e < rows->start[r + 1]; ++e)
    if (lmatrix_plain_index(rows->index[e]) == col) c = rows->value[e];
  const double f = std::fabs(c / t);
  const double lo = ctx->model->lower[k], up = ctx->model->upper[k];
  // Which way the slack moves when the column takes its step: down by f (it keeps an upper
  // bound of f above its lower one) or up by f.
  const bool slack_falls = (t < 0) == ((acts & kRowActsGreater) != 0);
  const double itol = ctx->settings.inttol;
  double bound = 0;
  if (slack_falls) {
    if (up < kActivityInfinity || lo <= -kActivityInfinity) return 0;
    const double u = std::max(0.0, f + lo);
    if (u >= kLargestPartnerBound) return 0;
    bound = round_outward(u, itol);
    if (bandb_modify_upper_bounds(ctx, 1, &k, &bound)) return 0;
    *out = TempPartnerBound{k, 1, up};
  } else {
    if (lo > -kActivityInfinity || up >= kActivityInfinity) return 0;
    const double v = std::min(0.0, up - f);
    if (v <= -kLargestPartnerBound) return 0;
    bound = round_outward(v, itol);
    if (bandb_modify_lower_bounds(ctx, 1, &k, &bound)) return 0;
    *out = TempPartnerBound{k, 0, lo};
  }
  return 1;
}

int node_release_partner_bound(MipBnbContext *ctx, TempPartnerBound *out) {
  if (out->column < 0) return 0;
  const int k = out->column;
  const int rc = out->side == 1 ? bandb_modify_upper_bounds(ctx, 1, &k, &out->old_bound)
                                : bandb_modify_lower_bounds(ctx, 1, &k, &out->old_bound);
  *out = TempPartnerBound{};
  return rc;
}

double node_child_deadline(const MipBnbContext *ctx, int learn) {
  const double limit = ctx->settings.timlim;
  if (learn) return limit;
  const double t = tstamp_seconds(ctx->relax.root_relax_time);
  if (ctx->lpdata.has_nonlinear)
    return bandb_time_budget(ctx, limit, std::max(kLeastChildTime, 3 * t));
  const double d = bandb_time_budget(ctx, limit, std::max(kLeastChildTime, 2 * t));
  const int m = ctx->lpdata.row_count;
  if (t < 5 && m > 0) {
    int cuts = 0;
    cutpool_get_status(ctx->model, &cuts, nullptr);
    // The pool's rows make the child's relaxation larger than the one timed: its budget widens.
    // Only the budget does: widened as a whole, the deadline would grow with the time the solve
    // has run, and a tentative child late in a long solve would have minutes for one relaxation.
    if (cuts > m) {
      const double now = bandb_time_budget(ctx, -1, 0);
      return now + (d - now) * (d > 10 ? 2 : std::min(4.0, double(m) * double(m + cuts)));
    }
  }
  return d;
}

int node_sb_size_scratch(const MipBnbContext *ctx, SbChildScratch *s) {
  const size_t n = static_cast<size_t>(ctx->ipdata.int_col_count);
  const size_t cols = static_cast<size_t>(ctx->lpdata.col_count);
  const size_t rows = static_cast<size_t>(ctx->lpdata.row_count);
  try {
    for (auto *v : {&s->save_lower, &s->save_upper, &s->found_lower, &s->found_upper})
      v->assign(n, 0);
    s->copy_lower.assign(cols, 0);
    s->copy_upper.assign(cols, 0);
    s->int_buffer.assign(cols, 0);
    s->double_buffer.assign(cols, 0);
    s->x.assign(cols, 0);
    s->moved.assign(2 * n, 0);
    s->cut_coefs.assign(cols + rows + 2, 0);
    s->cut_index.assign(cols + rows + 2, 0);
    s->relax_work.assign(2 * cols + 2, 0);
    s->frac_list.assign(n, 0);
    s->learn_row_marks.assign(rows, 0);
    s->learn_col_marks.assign(3 * cols, 0);
  } catch (const std::bad_alloc &) {
    return kOutOfMemory;
  }
  return 0;
}

int node_sb_stopped_verdict(const MipBnbContext *ctx, int status, double dual_infeas,
                            double dual_bound, int budget_before_limit, SbChildCall *call) {
  switch (status) {
    case kRelaxInfeasible:
      return kChildPruned;
    case kRelaxCutOff:
      call->cut_off = 1;
      return kChildPruned;
    case kRelaxUnbounded:
    case kRelaxFailed:
      return kChildUnreliable;
    case kOutOfMemory:
      call->err = kOutOfMemory;
      return kChildStop;
    case kIterationLimit:
      // A dual simplex stopped with a dual-feasible basis still bounds the child from below.
      if (dual_infeas < std::min(ctx->settings.relopttol, 1e-6) && std::fabs(dual_bound) < 1e30) {
        call->child_obj = dual_bound;
        return kChildBound;
      }
      if (call->iter_allowance < 0) {
        call->err = kIterationLimit;
        return kChildFractional;
      }
      return kChildBudget;
    case kTimeLimit:
      return budget_before_limit ? kChildBudget : kChildStop;
    case kUserInterrupt:
      call->err = kUserInterrupt;
      return kChildFractional;
    default:
      return kChildFractional;
  }
}

int node_eval_sb_child(MipBnbContext *ctx, SbChildCall *call) {
  call->stats = ChildEvalStats{};
  call->solved = call->restored = call->cut_off = call->rc_rounds = call->rows_ok = 0;
  call->learned = call->partner_bound = 0;
  call->status = 0;
  if (call->list_count && call->first_child) *call->list_count = 0;
  if (int rc = node_flush_int_bounds(ctx)) {
    call->err = rc;
    return kChildStop;
  }
  TempNodes temp;
  if (make_temp_nodes(ctx, *call, &temp) != 0) {
    release_temp_nodes(ctx, &temp);
    call->err = kOutOfMemory;
    return kChildStop;
  }
  TempPartnerBound partner;
  if (call->side != 2)
    call->partner_bound =
        node_temp_partner_bound(ctx, call->col, call->value, call->side == 0, &partner);
  ctx->stats.sb_partner_bounds += call->partner_bound;
  SbChildScratch *s = call->scratch;
  int status = 0;
  bool changed = false, infeasible = row_test(ctx) < 0;
  const double deadline = child_deadline(ctx, *call);
  const double limit = ctx->settings.timlim;
  const int before_limit = deadline >= 0 && (limit < 0 || deadline < limit);
  const int n = ctx->ipdata.int_col_count;
  std::copy_n(ctx->ipdata.int_lower.begin(), n, s->save_lower.begin());
  std::copy_n(ctx->ipdata.int_upper.begin(), n, s->save_upper.begin());
  bool by_costs = false;
  if (!infeasible) {
    call->rows_ok = 1;
    const int p = call->propagate ? propagate_child(ctx, call, &by_costs) : 0;
    if (p > 1) call->err = p;
    infeasible = p == -1;
    changed = p != 0;
  }
  if (!infeasible && !call->err) {
    status = solve_child(ctx, *call, deadline, &call->err);
    call->solved = 1;
    const int learnt = call->err ? 0 : learn_in_child(ctx, call, status, changed, !by_costs);
    if (learnt > 1) call->err = learnt;
    infeasible = learnt == -1;
    changed = changed || learnt != 0;
    if (learnt == 1) status = solve_child(ctx, *call, deadline, &call->err);
  }
  if (infeasible) status = kRelaxInfeasible;
  call->status = status;
  if (changed && !infeasible) {
    keep_implied_bounds(ctx, call);
    if (call->cand_id && has_solution(status)) count_fixed_candidates(ctx, call);
  } else if (call->list_count) {
    *call->list_count = 0;
  }
  if (changed) {
    call->restored = 1;
    if (int rc = bandb_apply_int_bounds(ctx, s->save_lower.data(), s->save_upper.data(),
                                        s->int_buffer.data(), s->double_buffer.data(), 1))
      call->err = rc;
  }
  if (int rc = release_temp_nodes(ctx, &temp)) call->err = rc;
  if (node_release_partner_bound(ctx, &partner)) call->err = kModelRefused;
  if (call->err == kModelRefused || call->err == kOutOfMemory) return kChildStop;
  if (has_solution(status)) return solved_verdict(ctx, call, status);
  const double s_obj = ctx->lpdata.obj_sign;
  // The weaker of the solver's dual objective and the bound its duals give (model sense).
  const double bound =
      s_obj * std::min(s_obj * ctx->relax.relax_dual_objective,
                       ctx->relax.relax_dual_bound_invalid ? -1e30
                                                           : s_obj * ctx->relax.relax_dual_bound);
  return node_sb_stopped_verdict(ctx, status, ctx->relax.relax_dual_infeas, bound, before_limit,
                                 call);
}
