// Child presolve (see child_presolve.h).
#include "mip/branching/child_presolve.h"

#include <algorithm>

#include "mip/branching/branching_family.h"
#include "mip/branching/tentative_child.h"
#include "mip/context/bnb_context.h"
#include "mip/nodes/tree_path.h"
#include "mip/propagation/int_tightening_records.h"
#include "mip/propagation/node_bound_propagation.h"
#include "mip/propagation/redcost_tightening.h"
#include "mipdata/bb_records.h"
#include "mipdata/bblpdata_activity.h"

namespace {

// The four blocks of the caller's work area, one int per integer position each: the child's
// bounds at entry, the bounds after the first pass, and the bounds at the end.
struct PresolveBlocks {
  // The area is cut into six bound blocks of n ints, with record_work behind them.
  // node_record_tightenings zeroes 2 n ints there, so the caller's area must hold 8 n.
  int *entry_lower, *entry_upper, *first_lower, *first_upper, *end_lower, *end_upper;
  int *record_work;
};

PresolveBlocks carve(int *work, int n) {
  return {work, work + n, work + 2 * n, work + 3 * n, work + 4 * n, work + 5 * n, work + 6 * n};
}

// The child's bounds put back into the integer arrays and the activity sums (the working model
// never saw the presolve's bounds).
void restore_entry_bounds(MipBnbContext *ctx, const PresolveBlocks &b) {
  bandb_apply_int_bounds(ctx, b.entry_lower, b.entry_upper, nullptr, nullptr, 0);
}

}  // namespace

// Records at `node` the bounds that are tighter in the after arrays than in the before arrays.
// Returns the number of bounds recorded, where a column tightened on both sides counts twice, or
// -2 when a record fails. `work` needs 2 n ints that overlap none of the bound arrays.
int node_record_tightenings(MipBnbContext *ctx, int node, const int *lo_before,
                            const int *up_before, const int *lo_after, const int *up_after,
                            int *work) {
  BbIpData &ip = ctx->ipdata;
  const int n = ip.int_col_count;
  int *lower_node_of = work, *upper_node_of = work + n;
  std::fill_n(work, 2 * n, 0);
  IntRecordTarget target;
  target.node = node;
  target.lower_node_of = lower_node_of;
  target.upper_node_of = upper_node_of;
  target.lower = ctx->node.col_lower.data();
  target.upper = ctx->node.col_upper.data();
  int count = 0;
  for (int p = 0; p < n; ++p) {
    const int j = ip.int_col_list[p];
    IntBoundRequest lower, upper;
    if (lo_before[p] < lo_after[p]) {
      // The clamp keeps a new lower bound from passing the current upper one: with current bounds
      // 0 and 2 and lo_after 3, the request raises 0 to 2. A bound that already holds gives no
      // request.
      const int v = std::min(ip.int_upper[p], lo_after[p]);
      if (v != ip.int_lower[p]) lower = {1, true, double(ip.int_lower[p]), double(v), ip.int_lower[p], v};
    }
    if (up_after[p] < up_before[p]) {
      const int v = std::max(ip.int_lower[p], up_after[p]);
      if (v != ip.int_upper[p]) upper = {1, true, double(ip.int_upper[p]), double(v), ip.int_upper[p], v};
    }
    if (!lower.found && !upper.found) continue;
    int result = 0;
    if (bandb_record_int_tightening(ctx, p, j, lower, upper, target, &result)) return -2;
    count += lower.found + upper.found;
  }
  return count;
}

// Returns the number of bounds recorded at the child, 0 when there are none, -1 when the child
// proves infeasible and -2 on an error.
int node_child_presolve(MipBnbContext *ctx, int child, int passes, int *work) {
  const int start = ctx->tree.cur_node;
  if (child != start) {
    int infeasible_at = -1;
    if (node_switch_path(start, child, ctx, &infeasible_at)) return -2;
    // An infeasible change met on the way gives 0, not -1. cur_node has not moved yet, so only the
    // path is walked back.
    if (infeasible_at != -1) return node_switch_path(child, start, ctx, nullptr) ? -2 : 0;
    ctx->tree.cur_node = child;
  }
  BbIpData &ip = ctx->ipdata;
  const int n = ip.int_col_count;
  const PresolveBlocks b = carve(work, n);
  std::copy_n(ip.int_lower.begin(), n, b.entry_lower);
  std::copy_n(ip.int_upper.begin(), n, b.entry_upper);
  const int column = ctx->tree.pool.nodes[child].change.index;
  const BnbBranchState &br = ctx->branch;
  const bool saved = br.saved_redcost_valid &&
                     static_cast<int>(br.saved_redcost.size()) >= ctx->lpdata.col_count;
  const bool root_costs = ctx->relax.root_reduced_costs_valid &&
                          static_cast<int>(ctx->relax.root_reduced_costs.size()) >=
                              ctx->lpdata.col_count;
  const int limit = std::max(passes, 1);
  int productive = 0;
  bool infeasible = false;
  for (int pass = 0; !infeasible; ++pass) {
    // Only the first pass names the branching column; later ones pass -1 and go on from the bounds
    // tightened so far.
    const int r = node_tentative_propagate(ctx, pass == 0 ? column : -1, b.entry_lower, b.entry_upper);
    if (r < 0) {
      infeasible = true;
      break;
    }
    if (root_costs && (r > 0 || pass > 0) &&
        bandb_reduced_cost_tighten(ctx, ctx->relax.root_objective_for_fixing,
                                   ctx->relax.root_reduced_costs.data()) < 0) {
      infeasible = true;
      break;
    }
    if (pass == 0) {
      // This snapshot is the baseline for recording: what propagation and the root reduced costs
      // gave in pass 0 is not recorded, only what comes after it.
      std::copy_n(ip.int_lower.begin(), n, b.first_lower);
      std::copy_n(ip.int_upper.begin(), n, b.first_upper);
    }
    if (!saved) break;
    const int r3 = bandb_reduced_cost_tighten(ctx, br.saved_redcost_obj, br.saved_redcost.data());
    if (r3 < 0) infeasible = true;
    // With passes = 2, two productive rounds end the loop without another propagation; a round
    // that tightens nothing ends it earlier.
    if (r3 <= 0 || ++productive >= limit) break;
  }
  // Catches crossed bounds that no pass reported.
  for (int p = 0; p < n && !infeasible; ++p) infeasible = ip.int_lower[p] > ip.int_upper[p];
  int result = 0;
  if (infeasible) {
    result = -1;
  } else if (productive > 0) {
    std::copy_n(ip.int_lower.begin(), n, b.end_lower);
    std::copy_n(ip.int_upper.begin(), n, b.end_upper);
  }
  // Must come before the recording, which compares with the current integer bounds: against the
  // tightened ones, each request would look already satisfied and be dropped.
  restore_entry_bounds(ctx, b);
  if (!infeasible && productive > 0)
    result = node_record_tightenings(ctx, child, b.first_lower, b.first_upper, b.end_lower,
                                     b.end_upper, b.record_work);
  if (child != start) {
    ctx->tree.cur_node = start;
    if (node_switch_path(child, start, ctx, nullptr)) return -2;
  }
  return result;
}

int childpre_presolve_run(const MipView &view, BranchingCall &call) {
  const int r = node_child_presolve(view.records, call.node, call.passes, call.work);
  // Infeasibility counts as a find too; on 0 or -2 the call's flags stay as they were.
  if (r > 0 || r == -1) call.found = call.used = 1;
  return r;
}
