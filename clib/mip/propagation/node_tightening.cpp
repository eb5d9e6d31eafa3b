// Node tightening (see node_tightening.h).
#include "mip/propagation/node_tightening.h"

#include <algorithm>
#include <cmath>

#include "mip/context/bnb_context.h"
#include "mip/context/debug_solution.h"
#include "mip/propagation/int_tightening_records.h"
#include "mip/propagation/node_bound_propagation.h"
#include "mip/propagation/propagator_family.h"
#include "mip/propagation/redcost_gap.h"
#include "mip/propagation/reduced_cost_data.h"
#include "mipdata/column_classes.h"
#include "model/solver_model.h"

namespace {

constexpr int kTighteningBits = 0x2 | 0x20 | 0x80;  // bits of prelevel_tree that enable the pass
constexpr int kImplicationBit = 0x80;
constexpr int kMostRounds = 11;
constexpr int kShallowDepth = 10;  // nodes above this depth always get the full pass

bool is_top(const MipBnbContext *ctx, int node) {
  return node < 0 || node == ctx->tree.root_node;
}

bool is_nonlinear(const MipBnbContext *ctx) {
  return ctx->lpdata.has_nonlinear || ctx->structure.nonlinear;
}

bool bounds_crossed(const MipBnbContext *ctx) {
  const BbIpData &ip = ctx->ipdata;
  for (int p = 0; p < ip.int_col_count; ++p)
    if (ip.int_lower[p] > ip.int_upper[p]) return true;
  return false;
}

// The factor on the reduced costs at gap `gap` below `cutoff` (lowered by 0.2 with nonlinear
// parts), at most the tree's reduced-cost fixing setting.
double gap_factor(const MipBnbContext *ctx, double gap, double cutoff) {
  const double lowering = is_nonlinear(ctx) ? 0.2 : 0;
  return std::min(ctx->settings.redcost_fix_cutoff_tree,
                  bandb_redcost_gap_factor(ctx, gap, cutoff, lowering));
}

// Fixes integer column j (position p) at its upper bound (to_upper) or its lower bound, at the
// node or globally. *fixed rises when it was recorded. Returns 0 or 2015.
int fix_column(MipBnbContext *ctx, int p, int j, bool to_upper, int node, int *lower_count,
               int *upper_count, int *fixed) {
  const BbIpData &ip = ctx->ipdata;
  const int lo = ip.int_lower[p], up = ip.int_upper[p];
  IntBoundRequest lower, upper;
  if (to_upper)
    lower = {1, true, double(lo), double(up), lo, up};
  else
    upper = {1, true, double(up), double(lo), up, lo};
  IntRecordTarget target;
  target.node = is_top(ctx, node) ? -1 : node;
  target.lower = ctx->node.col_lower.data(), target.upper = ctx->node.col_upper.data();
  int result = 0;
  if (const int rc = bandb_record_int_tightening(ctx, p, j, lower, upper, target, &result))
    return rc;
  if (result <= 0) return 0;
  ++*fixed;
  ++*(to_upper ? lower_count : upper_count);
  return 0;
}

// The fixing rule of one reduced-cost fixing call: the gap to the cutoff widened by the margin,
// the safety factor, and where the fixings are kept.
struct FixingRule {
  double margin;
  double factor;
  int node;
  bool top;
};

// The pair rule: a free binary whose value at 0 (at 1) keeps the partner of one of its
// variable-bound rows off the bound the partner's reduced cost points at costs that much over
// the Lagrangian value; when that passes the gap, the binary takes the other value.
int pair_fixing(MipBnbContext *ctx, const FixingRule &rule, const double *reduced_costs,
                int *lower_count, int *upper_count, int *fixed) {
  const BnbReducedCostData &d = ctx->rcdata;
  for (int q = 0; q < d.rc_pair_count; ++q) {
    const BinaryPairCosts c = bandb_pair_row_costs(ctx, d.rc_pair_rows[q], reduced_costs);
    const bool to_one = rule.margin < rule.factor * c.at_zero;
    const bool to_zero = rule.margin < rule.factor * c.at_one;
    if (c.binary < 0 || to_one == to_zero) continue;
    if (!rule.top && bandb_node_pool_nearly_full(ctx)) return 0;
    const int p = bnb_int_index(ctx, c.binary);
    if (const int rc =
            fix_column(ctx, p, c.binary, to_one, rule.node, lower_count, upper_count, fixed))
      return rc;
  }
  return 0;
}

}  // namespace

int bandb_node_reduced_cost_fixing(MipBnbContext *ctx, double dual_value,
                                   const double *reduced_costs, int node, int *lower_record_count,
                                   int *upper_record_count, int *error) {
  *error = 0;
  const double tree_factor = ctx->settings.redcost_fix_cutoff_tree;
  if (!reduced_costs || tree_factor <= 0 || ctx->blocks.block_count > 0) return 0;
  if (is_nonlinear(ctx) && !ctx->lpdata.convex) return 0;
  const double cutoff = bandb_redcost_cutoff(ctx);
  double x = 0;
  if (cutoff >= 1e30 || !bandb_box_lagrangian_value(ctx, reduced_costs, dual_value,
                                                    ctx->model->lower, ctx->model->upper, &x))
    return 0;
  const double gap = cutoff - x;
  if (gap < 0) return 0;
  const double factor = gap_factor(ctx, gap, cutoff);
  const double margin = gap + bandb_redcost_margin_scale(ctx) * std::max(1.0, gap);
  const double s = ctx->lpdata.obj_sign, step = ctx->bounds.obj_step;
  const bool top = is_top(ctx, node);
  BbIpData &ip = ctx->ipdata;
  int fixed = 0;
  *error = pair_fixing(ctx, FixingRule{margin, factor, node, top}, reduced_costs,
                       lower_record_count, upper_record_count, &fixed);
  if (*error) return 0;
  for (int p = 0; p < ip.int_col_count; ++p) {
    const int j = ip.int_col_list[p];
    const double v = std::fabs(s * reduced_costs[j]);
    if (v == 0 || ip.int_lower[p] >= ip.int_upper[p]) continue;
    if (!(margin < factor * v || (step > 0 && tree_factor * v > step + margin))) continue;
    if (!top && bandb_node_pool_nearly_full(ctx)) break;
    *error = fix_column(ctx, p, j, s * reduced_costs[j] < 0, node, lower_record_count,
                        upper_record_count, &fixed);
    if (*error) return 0;
  }
  return bounds_crossed(ctx) ? -1 : fixed;
}

namespace {

struct PassState {
  int node;
  int *error;
  int fixings = 0;
};

// The root's reduced costs against the node's bounds; negative when a fixing crossed bounds.
int reduced_cost_step(MipBnbContext *ctx, PassState *st) {
  const BnbReducedCostData &d = ctx->rcdata;
  if (!d.rc_data_valid) return 0;
  int lower = 0, upper = 0;
  const int r = bandb_node_reduced_cost_fixing(ctx, d.root_dual_value, d.root_rc.data(), st->node,
                                               &lower, &upper, st->error);
  if (r > 0) st->fixings += r;
  return r;
}

// A stale row is summed again over the node's continuous bounds.
int row_test(MipBnbContext *ctx) {
  return bandb_check_row_activities(ctx, &ctx->lpdata, ctx->settings.feas_tol,
                                    ctx->settings.zero_tol, nullptr, ctx->node.col_lower.data(),
                                    ctx->node.col_upper.data());
}

// The node's branching through its set rows and, with bit 0x80, the conflict-graph walk: the
// other binaries of the set rows the branching column now makes binding are fixed. Negative when
// the node is infeasible.
int implication_step(MipBnbContext *ctx, PassState *st) {
  if (st->node < 0 || !(ctx->settings.prelevel_tree & kImplicationBit)) return 0;
  const BnbChangeRecord &change = ctx->tree.pool.nodes[st->node].change;
  if (change.kind != kChangeIntUpper && change.kind != kChangeIntLower) return 0;
  const int j = change.index;
  if (j < 0 || j >= ctx->lpdata.col_count || !(ctx->lpdata.col_flags[j] & kColInPackingRow) ||
      ctx->work.work_i.empty())
    return 0;
  const int r =
      bandb_fix_gub_partners(j, ctx, ctx->work.work_i.data(), nullptr, nullptr, st->error);
  if (r > 0) st->fixings += r;
  return r;
}

// The rounds of the full pass: the node's bound propagation, then the row test, until a round
// fixes nothing; none while the node store holds more than pool_node_limit records (a negative
// limit: no limit). Negative when the node is infeasible.
int propagation_rounds(MipBnbContext *ctx, PassState *st, int pool_node_limit) {
  if (pool_node_limit >= 0 && ctx->tree.pool.used > pool_node_limit) return 0;
  const int many = std::max(50, ctx->lpdata.row_count / 10);
  for (int round = 0; round < kMostRounds; ++round) {
    PropagatorCall call;
    call.node = st->node;
    const int r =
        propagator_run(ctx, PropagatorId::kNodePropagation, MipCallPlace::kNodeStart, call);
    *st->error = call.error;
    if (r < 0 || *st->error) return r;
    if (r == 0) return 0;
    st->fixings += r;
    if (r > many) ctx->relax.relax_valid = 0;
    if (const int t = row_test(ctx); t < 0) return t;
  }
  return 0;
}

// Whether the node store has grown so far past the open nodes that the full pass is skipped.
bool store_crowded(const MipBnbContext *ctx) {
  const BnbNodePool &pool = ctx->tree.pool;
  const long long open = ctx->tree.open_count + 1LL;
  return (pool.used >= 500000 && pool.used / open >= 50) ||
         (pool.bin_used >= 1000000 && pool.bin_used / open >= 100);
}

int tightening_passes(MipBnbContext *ctx, int pool_node_limit, int frequency, int node, int force,
                      int *error, int *full_pass) {
  *full_pass = 0;
  if (bounds_crossed(ctx)) return -1;
  if (!(ctx->settings.prelevel_tree & kTighteningBits)) return 0;
  PassState st{is_top(ctx, node) ? -1 : node, error};
  const int depth = node >= 0 ? ctx->tree.pool.nodes[node].depth : 0;
  const bool periodic = frequency > 0 && ctx->stats.branch_count % frequency == 0;
  if (node >= 0 && (force || depth < kShallowDepth || periodic) && !store_crowded(ctx)) {
    const int r = implication_step(ctx, &st);
    if (*error) return 0;
    if (r < 0) return r;
  }
  const bool full = force || st.fixings > 0 || depth < kShallowDepth || periodic;
  if (full && !store_crowded(ctx)) {
    *full_pass = 1;
    if (const int t = row_test(ctx); t < 0) return t;
    if (const int r = reduced_cost_step(ctx, &st); r < 0 || *error) return *error ? 0 : r;
    if (const int r = propagation_rounds(ctx, &st, pool_node_limit); r < 0 || *error)
      return *error ? 0 : r;
  }
  const int t = row_test(ctx);
  return t < 0 ? t : st.fixings;
}

}  // namespace

int bandb_node_tightening(MipBnbContext *ctx, int pool_node_limit, int frequency, int node,
                          int force, int *error, int *full_pass) {
  *error = 0;
  const MipDebugBox before = mipdebug_box_now(ctx);
  const int r = tightening_passes(ctx, pool_node_limit, frequency, node, force, error, full_pass);
  if (*error == 0 && r < 0) mipdebug_check_infeasible(ctx, before, "node tightening");
  mipdebug_box_after(ctx, before, "node tightening");
  return r;
}

int bandb_node_tightening_run(const MipView &view, PropagatorCall &call) {
  return propagator_counted(
      call, bandb_node_tightening(view.records, call.node_limit, call.frequency, call.node,
                                  call.force, &call.error, &call.full_pass));
}
