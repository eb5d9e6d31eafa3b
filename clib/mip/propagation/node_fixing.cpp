// Reduced-cost fixing (see node_fixing.h).
#include "mip/propagation/node_fixing.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/analysis/semicont_levels.h"
#include "mip/context/bnb_context.h"
#include "mip/nodes/node_changes.h"
#include "mip/nodes/tree_path.h"
#include "mip/propagation/dual_link_bounds.h"
#include "mip/propagation/implied_int_bounds.h"
#include "mip/propagation/int_compaction.h"
#include "mip/propagation/int_tightening_records.h"
#include "mip/propagation/propagator_family.h"
#include "mip/propagation/redcost_gap.h"
#include "mip/propagation/saved_relaxation.h"
#include "mipdata/bblpdata_activity.h"
#include "model/solver_model.h"

namespace {

constexpr double kLeastReducedCost = 1e-6;  // a shortening needs at least this reduced cost
constexpr int kImpliedRangeEnabled = 0x2;   // bit of settings.prelevel_tree

// The safety factor on the reduced costs: the setting (below 1), lowered further for small
// relative gaps, where the cutoff is most likely to lie inside the reduced costs' error.
double safety_factor(const MipBnbContext *ctx, double gap, double cutoff) {
  double f = std::min(ctx->settings.redcost_fix_cutoff, 0.99999);
  const double rel = gap / (std::fabs(cutoff) + 1);
  const bool on_grid = ctx->bounds.obj_step > 0;
  if (rel < 1e-4)
    f = std::min(f, on_grid ? 0.99 : 0.9);
  else if (rel < 1e-3)
    f = std::min(f, on_grid ? 0.999 : 0.99);
  else if (rel < 1e-2)
    f = std::min(f, on_grid ? 0.9999 : 0.999);
  return f;
}

// Whether the working model stands at the root, where the root's reduced costs give fixings for
// the whole solve.
bool at_root_state(const MipBnbContext *ctx) {
  const int node = ctx->tree.cur_node;
  return node < 0 || node == ctx->tree.root_node || ctx->tree.pool.nodes[node].parent == -1;
}

// Records the integer bounds [lo, up] of column j (position p) where they tighten the current
// ones; *changed rises when one was recorded. A column left fixed in the global bounds is flagged
// as fixed by the reduced costs, which takes it out of the node store's tracking; one fixed in a
// node's record only is not, so the search still undoes its fixing outside the node's subtree.
// Returns 0 or 2015 as the recording.
int record_range(MipBnbContext *ctx, int p, int j, int lo, int up, const IntRecordTarget &target,
                 int *changed) {
  const BbIpData &ip = ctx->ipdata;
  const int old_lo = ip.int_lower[p], old_up = ip.int_upper[p];
  IntBoundRequest lower, upper;
  if (lo > old_lo) lower = {1, true, double(old_lo), double(lo), old_lo, lo};
  if (up < old_up) upper = {1, true, double(old_up), double(up), old_up, up};
  int result = 0;
  if (int rc = bandb_record_int_tightening(ctx, p, j, lower, upper, target, &result)) return rc;
  if (result <= 0) return 0;
  ++*changed;
  if (lo == up && ctx->node.col_lower[j] == ctx->node.col_upper[j] &&
      p < static_cast<int>(ctx->ipdata.int_stat_flags.size()))
    ctx->ipdata.int_stat_flags[p] |= kIntFixedByRedcost;
  return 0;
}

// The implied-range step after a column's reduced-cost fixing: the range the column's rows and
// the objective under the cutoff imply for it, recorded where it is narrower. A semicontinuous
// column (level s) that must leave 0 takes at least s, and one that cannot reach s stays at 0.
// An empty implied range is left alone. Returns 0 or 2015 as the recording.
int tighten_to_implied_range(MipBnbContext *ctx, int p, int j, const IntRecordTarget &target,
                             int *changed) {
  const int lo = ctx->ipdata.int_lower[p], up = ctx->ipdata.int_upper[p];
  int new_lo = lo, new_up = up;
  const int found = bandb_implied_int_bounds(ctx, j, &new_lo, &new_up);
  if (found <= 0) return 0;
  new_lo = found & 1 ? std::max(lo, new_lo) : lo;
  new_up = found & 2 ? std::min(up, new_up) : up;
  bandb_apply_semicont_level(ctx, p, found & 1, found & 2, &new_lo, &new_up);
  if (new_up < new_lo || (new_lo == lo && new_up == up)) return 0;
  return record_range(ctx, p, j, new_lo, new_up, target, changed);
}

// The fixings of reduced costs dj at objective bound `bound`; *error receives 2015 when the
// working model refuses one (the pass stops there). With implied_range, each column the reduced
// costs let move but do not fix then takes the implied-range step (the working model must hold
// the bounds the changes are recorded for: the activity sums the step reads are the model's).
// The reduced costs go first: their reach counts from the column's current bound, so a bound the
// rows moved first would widen it.
int fix_from_reduced_costs(MipBnbContext *ctx, double bound, const double *dj, bool implied_range,
                           int *error) {
  if (!dj || ctx->settings.redcost_fix_cutoff <= 0 || ctx->lpdata.has_nonlinear) return 0;
  const double cutoff = bandb_redcost_cutoff(ctx);
  if (cutoff >= 1e30 || bound <= -1e30) return 0;
  const double gap = std::max(0.0, cutoff - bound);
  const double f = safety_factor(ctx, gap, cutoff);
  if (f <= 0) return 0;
  const double t = std::max(1.0, gap) * bandb_redcost_margin_scale(ctx) + gap;
  IntRecordTarget target;
  target.node = ctx->tree.cur_node;
  target.lower = ctx->node.col_lower.data(), target.upper = ctx->node.col_upper.data();
  BbIpData &ip = ctx->ipdata;
  int changed = 0;
  for (int p = 0; p < ip.int_col_count; ++p) {
    const int j = ip.int_col_list[p];
    const int lo = ip.int_lower[p], up = ip.int_upper[p];
    const double r = dj[j] * ctx->lpdata.obj_sign;
    if (r == 0 || lo == up || lo <= kIntLowerInfinite || up >= kIntUpperInfinite) continue;
    const long long range = static_cast<long long>(up) - lo;
    if (gap >= std::fabs(r) * double(range)) continue;
    if (std::fabs(r) * double(range) * f > t) {
      const long long m = std::fabs(r) * f > t ? 0
                          : std::fabs(r) > kLeastReducedCost
                              ? bandb_redcost_allowed_steps(t, f, std::fabs(r), range)
                              : range;
      const int v = static_cast<int>(r > 0 ? lo + m : up - m);
      if (m < range &&
          (*error = record_range(ctx, p, j, r > 0 ? lo : v, r > 0 ? v : up, target, &changed)))
        break;
    }
    if (implied_range && ip.int_lower[p] < ip.int_upper[p] &&
        (*error = tighten_to_implied_range(ctx, p, j, target, &changed)))
      break;
  }
  return changed;
}

// The fixings from the reduced costs the last branched node saved, over the global bounds
// (saved_relaxation.h). A bound at or past the cutoff fixes nothing: it would say that no point
// beats the cutoff, which the search proves on its own.
int fix_from_saved_relaxation(MipBnbContext *ctx, int *error) {
  double bound = 0;
  if (!bandb_saved_relaxation_bound(ctx, &bound) || bound >= bandb_redcost_cutoff(ctx)) return 0;
  return fix_from_reduced_costs(ctx, bound, ctx->branch.saved_redcost.data(), false, error);
}

// Whether the working model holds the global bounds. A root node that took over the change of
// its single child holds that change too: the root tightening, which writes the global bounds
// into the model, would lose it, and the implied ranges, read from the model's activity sums,
// would hold only below that change. With `looser_continuous` a continuous bound of the model
// may lie outside the global one: the root tightening and the dual link bounds narrow those in
// the global bounds only (the relaxation keeps the weaker bound), which is no change of the
// root node that a write-back could lose.
bool model_holds_global_bounds(const MipBnbContext *ctx, bool looser_continuous) {
  const auto same = [](double a, double b) {
    return a == b ||
           (std::fabs(a) >= kActivityInfinity && std::fabs(b) >= kActivityInfinity && a * b > 0);
  };
  const SolverModel *m = ctx->model;
  for (int j = 0; j < ctx->lpdata.col_count; ++j) {
    const double lo = ctx->node.col_lower[j], up = ctx->node.col_upper[j];
    if (looser_continuous && bnb_int_index(ctx, j) < 0) {
      if (m->lower[j] > lo && !same(m->lower[j], lo)) return false;
      if (m->upper[j] < up && !same(m->upper[j], up)) return false;
    } else if (!same(m->lower[j], lo) || !same(m->upper[j], up)) {
      return false;
    }
  }
  return true;
}

// The root's fixings and, in the tree's mode with the root tightening on, the lower link rows
// and the upper bounds the root's row duals give the partners of binaries (dual_link_bounds.h),
// the root bound tightening on the new global bounds and the fixings from the last branched
// node's reduced costs, with the model at the root. -1 when the tightening proves the remaining
// problem infeasible, else the bounds the fixings and the dual link bounds changed, the link
// rows rewritten, plus one for a tightening that changed bounds.
int fix_at_root(MipBnbContext *ctx, int mode, int *error) {
  const bool implied_range = ctx->settings.root_tightening &&
                             (ctx->settings.prelevel_tree & kImpliedRangeEnabled) &&
                             model_holds_global_bounds(ctx, false);
  int changed = fix_from_reduced_costs(ctx, ctx->relax.root_objective_for_fixing,
                                       ctx->relax.root_reduced_costs.data(), implied_range, error);
  if (*error || mode != 1 || !ctx->settings.root_tightening ||
      !model_holds_global_bounds(ctx, true))
    return changed;
  changed += bandb_dual_link_coefficients(ctx, error);
  if (*error) return changed;
  changed += bandb_dual_link_bounds(ctx, ctx->node.col_lower.data(), ctx->node.col_upper.data());
  const int tightened =
      propagator_run_mode(ctx, PropagatorId::kRootTightening, MipCallPlace::kNodeStart, 0, error);
  if (tightened < 0) return -1;
  if (*error) return changed;
  return changed + tightened + fix_from_saved_relaxation(ctx, error);
}

// The fixings of block b from its own gap: the objective of its stored part less its share of
// the recorded relaxation's bound (reduced_cost_state.h), at the factor and margin of the
// fixings against the cutoff. A column whose reduced cost exceeds that gap cannot leave the
// bound its cost points at in a part that beats the stored one; the stored part itself lies at
// that bound (its objective would otherwise exceed its own value), so the fixing keeps it.
// *changed rises with every change; returns 0 or 2015 as record_range.
int fix_block(MipBnbContext *ctx, int b, const IntRecordTarget &target, int *changed) {
  const BnbBlockState &bl = ctx->blocks;
  const BnbReducedCostData &d = ctx->rcdata;
  const double part = ctx->lpdata.obj_sign * bl.block_inc_obj[b];
  const double gap = part - d.block_relax_share[b];
  if (!(gap >= 0) || d.block_relax_share[b] <= -1e30) return 0;
  const double f = bandb_redcost_gap_factor(ctx, gap, part, 0);
  if (f <= 0) return 0;
  const double t = std::max(1.0, gap) * bandb_redcost_margin_scale(ctx) + gap;
  const BbIpData &ip = ctx->ipdata;
  const int begin = b == 0 ? 0 : bl.block_column_end[b - 1];
  for (int q = begin; q < bl.block_column_end[b]; ++q) {
    const int j = bl.block_columns[q], p = bnb_int_index(ctx, j);
    if (p < 0) continue;
    const int lo = ip.int_lower[p], up = ip.int_upper[p];
    const double r = d.block_oriented_rc[j];
    if (r == 0 || lo == up || lo <= kIntLowerInfinite || up >= kIntUpperInfinite) continue;
    if (std::fabs(r) * (double(up) - lo) <= gap || std::fabs(r) * f <= t) continue;
    const int at = r > 0 ? lo : up;
    if (const int rc = record_range(ctx, p, j, at, at, target, changed)) return rc;
  }
  return 0;
}

// The block pass of node fixing, at the root (every block) or at the active block's root (that
// block only), over the blocks that hold a part and that the recorded relaxation separates.
// Returns the bounds changed; *error as record_range.
int fix_blocks_at_root(MipBnbContext *ctx, int, int *error) {
  const BnbBlockState &bl = ctx->blocks;
  const BnbReducedCostData &d = ctx->rcdata;
  const size_t count = static_cast<size_t>(bl.block_count);
  if (!d.rc_data_valid || ctx->settings.redcost_fix_cutoff <= 0 || ctx->lpdata.has_nonlinear ||
      d.block_relax_share.size() != count || d.block_separate.size() != count ||
      d.block_oriented_rc.size() != static_cast<size_t>(ctx->lpdata.col_count) ||
      bl.block_status.size() < count || bl.block_column_end.size() < count)
    return 0;
  IntRecordTarget target;
  target.node = ctx->tree.cur_node;
  target.lower = ctx->node.col_lower.data(), target.upper = ctx->node.col_upper.data();
  int changed = 0;
  for (int b = 0; b < bl.block_count && *error == 0; ++b)
    if ((bl.cur_block < 0 || b == bl.cur_block) && bl.block_status[b] == kBlockHasPart &&
        d.block_separate[b])
      *error = fix_block(ctx, b, target, &changed);
  return changed;
}

// In the tree's mode the path back from the root may no longer fit the new bounds from node
// `cut_off` down: that node's subtree, which holds the current node, is deleted at once rather
// than each of its open nodes when the search reaches it. The working model ends at the node's
// parent. Returns 0, 2001 or 2015.
int delete_cut_off_path(MipBnbContext *ctx, int cut_off) {
  if (const int rc = node_delete_subtree(cut_off, ctx)) return rc;
  return node_flush_int_bounds(ctx);
}

// Between tree nodes the working model stands at the last node: it moves to the root, takes the
// fixings there for the whole tree and moves back (the nodes on the way keep the new bounds as
// their saved values). A failed move leaves the model in neither state, so it ends the pass with
// its error.
using RootPass = int (*)(MipBnbContext *, int, int *);

int fix_between_nodes(MipBnbContext *ctx, int mode, RootPass pass, int root, int *error) {
  const int here = ctx->tree.cur_node;
  if (root < 0) return 0;
  if ((*error = node_switch_path(here, root, ctx, nullptr))) return 0;
  ctx->tree.cur_node = root;
  const int changed = pass(ctx, mode, error);
  ctx->tree.cur_node = here;
  int cut_off = -1;
  const int back = node_switch_path(root, here, ctx, mode != 0 ? &cut_off : nullptr);
  if (*error == 0) *error = back;
  if (*error == 0 && cut_off >= 0) *error = delete_cut_off_path(ctx, cut_off);
  return changed;
}

// The root node the fixings move the model to from a tree node: the active block's root in block
// mode (-1 without an active block), else the tree's root.
int fixing_root(const MipBnbContext *ctx) {
  const BnbBlockState &bl = ctx->blocks;
  if (bl.block_count == 0) return ctx->tree.root_node;
  const bool active = bl.cur_block >= 0 && bl.cur_block < static_cast<int>(bl.block_root.size());
  return active ? bl.block_root[bl.cur_block] : -1;
}

// Moves continuous bound `bound` of column j to v, telling the row data.
void move_continuous_bound(MipBnbContext *ctx, int j, bool is_lower, double v, double *bound) {
  if (is_lower)
    bblpdata_lower_bound_changed(&ctx->lpdata, j, *bound, v);
  else
    bblpdata_upper_bound_changed(&ctx->lpdata, j, *bound, v);
  *bound = v;
}

}  // namespace

int bandb_redcost_tighten_continuous(MipBnbContext *ctx, double *lower, double *upper) {
  if (!ctx->relax.root_reduced_costs_valid || ctx->settings.redcost_fix_cutoff <= 0 ||
      ctx->lpdata.has_nonlinear)
    return 0;
  const double cutoff = bandb_redcost_cutoff(ctx);
  const double bound = ctx->relax.root_objective_for_fixing;
  if (cutoff >= 1e30 || bound <= -1e30) return 0;
  const double gap = std::max(0.0, cutoff - bound);
  const double g = bandb_redcost_gap_factor(ctx, gap, cutoff, 0);
  if (g <= 0) return 0;
  const double reach = std::max(1.0, gap) * bandb_redcost_margin_scale(ctx) + gap;
  const double least = std::max(ctx->settings.feas_tol, 1e-5);
  const double *dj = ctx->relax.root_reduced_costs.data();
  int changed = 0;
  for (int j = 0; j < ctx->lpdata.col_count; ++j) {
    const double lo = lower[j], up = upper[j];
    if (bnb_int_index(ctx, j) >= 0 || lo >= up) continue;
    const double d = dj[j] * ctx->lpdata.obj_sign;
    const bool from_lower = d > 0;
    if (std::fabs(d) <= least || std::fabs(from_lower ? lo : up) >= kActivityInfinity) continue;
    const double range = up - lo;  // infinite ranges pass the tests below
    if (gap >= std::fabs(d) * range || reach >= std::fabs(d) * g * range) continue;
    const double c = reach / (0.99 * d);
    const double v = from_lower ? lo + c : up + c;
    if (std::fabs(v) >= 1e8) continue;
    move_continuous_bound(ctx, j, !from_lower, v, from_lower ? &upper[j] : &lower[j]);
    ++changed;
  }
  return changed;
}

int bandb_reduced_cost_fixing(MipBnbContext *ctx, double bound, const double *dj, int *error) {
  *error = 0;
  const int changed = fix_from_reduced_costs(ctx, bound, dj, false, error);
  return *error ? 0 : changed;
}

int bandb_node_fixing(MipBnbContext *ctx, int mode, int *error) {
  *error = 0;
  if (!ctx->relax.root_reduced_costs_valid) return 0;
  const bool blocks = ctx->blocks.block_count > 0;
  const RootPass pass = blocks ? fix_blocks_at_root : fix_at_root;
  const int changed = at_root_state(ctx)
                          ? pass(ctx, mode, error)
                          : fix_between_nodes(ctx, mode, pass, fixing_root(ctx), error);
  if (*error == 0 && changed >= 0 && mode != 0 && !blocks && ctx->settings.compact_int_columns)
    *error = bandb_compact_int_columns(ctx, nullptr);
  return *error ? 0 : changed;
}

int bandb_node_fixing_run(const MipView &view, PropagatorCall &call) {
  return propagator_counted(call, bandb_node_fixing(view.records, call.mode, &call.error));
}

int bandb_reduced_cost_fixing_run(const MipView &view, PropagatorCall &call) {
  return propagator_counted(
      call, bandb_reduced_cost_fixing(view.records, call.bound, call.dj, &call.error));
}
