// Node work (see node_work.h).
#include "mip/node_work.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "core/sparse_matrix.h"
#include "mip/bnb_context.h"
#include "mip/driver_standins.h"
#include "mip/dual_row_fixing.h"
#include "mip/node_select.h"
#include "mip/relax_solve.h"
#include "mip/rounding_driver.h"
#include "presolve/bbipdata.h"

namespace {

constexpr int kProbingBit = 0x4;
constexpr double kActivateViolation = 0.0055625;
constexpr int kMostPasses = 20;  // changes and solves of the work on one node

bool solved(int status) {
  return status == kRelaxOptimal || status == kRelaxBasicOptimal || status == kRelaxUnreliable;
}

// The node's relaxation solved again after the work changed the model, its snapshot refreshed.
int resolve(MipBnbContext *ctx, double deadline, int *status) {
  const int node = ctx->tree.cur_node;
  const double bound = node >= 0 ? ctx->tree.pool.nodes[node].bound : ctx->bounds.best_bound;
  int below = 0;
  bandb_solve_relaxation(ctx, status, deadline, -1, kRelaxCallTree, ctx->work.work_i.data(), 1,
                         &below, 1, bound, 1);
  if (!solved(*status)) return 0;
  return bnb_snapshot_fill(&ctx->relax.snapshot, ctx, 0, nullptr);
}

// Node preprocessing at the root node of the tree, and below it while settings.node_probing is
// on; a change is followed by a new solve, a proof of infeasibility closes the node.
int preprocess_node(MipBnbContext *ctx, double deadline, int *status) {
  const int node = ctx->tree.cur_node;
  const bool at_root = node == ctx->tree.root_node;
  if (node < 0 || (!at_root && !ctx->settings.node_probing) || ctx->blocks.block_count > 1 ||
      !(ctx->settings.prelevel_tree & kProbingBit) || !ctx->propagation.node_preprocess)
    return 0;
  NodePreprocessOutcome pre;
  if (const int rc = ctx->propagation.node_preprocess(ctx, 0, 1, &pre)) return rc;
  if (pre.changes < 0) {
    *status = kRelaxInfeasible;
    return 0;
  }
  return pre.changes > 0 ? resolve(ctx, deadline, status) : 0;
}

// What a node must stay below to be worth its work: the cutoff, or the incumbent's own value when
// it is higher.
double cutoff_limit(const MipBnbContext *ctx) {
  const BnbIncumbentState &inc = ctx->incumbent;
  return ctx->outcome.mip_status != 0
             ? std::max(inc.incumbent_obj, ctx->lpdata.obj_sign * inc.incumbent_user_obj)
             : inc.incumbent_obj;
}

// The node cannot beat the cutoff, nor the incumbent itself: its relaxation objective lies above
// both. The rounding to the objective's grid and the cutoff's margin below the incumbent are left
// to the node outcome, which offers an integral point before it applies them.
bool cut_off(const MipBnbContext *ctx, int status) {
  if (status == kRelaxUnreliable || ctx->incumbent.incumbent_obj >= 1e30) return false;
  return ctx->lpdata.obj_sign * ctx->relax.snapshot.obj > cutoff_limit(ctx);
}

// The part of the objective (internal sense) that the columns fixed for the objective's divisor
// scan contribute, with the constant: integer columns fixed in their integer bounds, continuous
// columns fixed in the global bounds.
double fixed_objective_part(const MipBnbContext *ctx) {
  const BbLpData &lp = ctx->lpdata;
  double sum = lp.obj_constant;
  for (int k = 0; k < lp.obj_count; ++k) {
    const int j = lp.obj_index[k];
    const int p = bnb_int_index(ctx, j);
    if (p >= 0 && ctx->ipdata.int_lower[p] == ctx->ipdata.int_upper[p])
      sum += lp.obj_value[k] * ctx->ipdata.int_lower[p];
    else if (p < 0 && ctx->node.col_lower[j] == ctx->node.col_upper[j])
      sum += lp.obj_value[k] * ctx->node.col_lower[j];
  }
  return lp.obj_sign * sum;
}

// With an integral objective whose open columns' costs share a divisor g above the objective's
// granularity, every integer point of the node has an objective of the fixed part plus a
// multiple of g: the relaxation's objective rounded up to that grid reaching the incumbent's own
// value (or the cutoff, when higher) cuts the node off.
bool cut_off_on_divisor(MipBnbContext *ctx, int status) {
  const BnbIncumbentState &inc = ctx->incumbent;
  if (status == kRelaxUnreliable || inc.incumbent_obj >= 1e30) return false;
  double g = 0;
  if (!bandb_objective_gcd_test(ctx, &g) || !(g > 0)) return false;
  const double s = ctx->lpdata.obj_sign, base = fixed_objective_part(ctx);
  const double steps = std::ceil((s * ctx->relax.snapshot.obj - base) / g - 1e-6);
  return base + steps * g >= cutoff_limit(ctx) - 1e-9 * (1 + std::fabs(cutoff_limit(ctx)));
}

// The rounding heuristic on the node's relaxation point. Returns 0 or the incumbent update's
// error; a point it finds is offered without a node, so the node outcome prunes against it.
int round_node_relaxation(MipBnbContext *ctx, int frac_count) {
  if (frac_count == 0 || !bnbround_wanted(ctx)) return 0;
  int found = 0;
  return ctx->heuristics.round_relaxation(ctx, frac_count, kRoundingEffortNodes, &found);
}

// Pool cuts the point violates back into the relaxation, solved again when any came back: 1
// when the relaxation changed, else 0; or an error.
int activate_violated_cuts(MipBnbContext *ctx, double deadline, int *status, int *changed) {
  *changed = 0;
  if (!ctx->cuts.separation.activate_violated_cuts) return 0;
  if (ctx->cuts.separation.activate_violated_cuts(ctx, ctx->work.work_i.data(),
                                                  kActivateViolation) <= 0)
    return 0;
  *changed = 1;
  return resolve(ctx, deadline, status);
}

// The cut passes of the node (the cut rounds at the root node): the cuts they added, each pass
// solving the relaxation again itself; an error in *error.
int node_cut_passes(MipBnbContext *ctx, int *status, int *error) {
  const int node = ctx->tree.cur_node;
  if (node >= 0 && node == ctx->tree.root_node) return divbandb_node_cut_rounds(ctx, status, error);
  const int added = divbandb_node_cut_pass(ctx, status, error);
  if (added != 0 || *error) return added;
  return divbandb_node_quick_cuts(ctx, status, error);
}

// Rows the root's duals prove tight against the cutoff become equations, and the relaxation is
// solved again when any did: *changed 1 then. Returns 0 or an error.
int fix_dual_rows(MipBnbContext *ctx, double deadline, int *status, int *changed) {
  int error = 0;
  const std::vector<double> &slack = ctx->relax.snapshot.slack;
  const bool whole = static_cast<int>(slack.size()) >= ctx->lpdata.row_count;
  *changed = bandb_dual_row_fixing(ctx, whole ? slack.data() : nullptr, &error) > 0;
  if (error) return error;
  return *changed ? resolve(ctx, deadline, status) : 0;
}

int collect_candidates(MipBnbContext *ctx, NodeWorkResult *out) {
  BbIpData &ip = ctx->ipdata;
  try {
    if (static_cast<int>(ip.int_fractional_list.size()) < ip.int_col_count)
      ip.int_fractional_list.resize(static_cast<size_t>(ip.int_col_count));
  } catch (const std::bad_alloc &) {
    return ZKERR_OUT_OF_MEMORY;
  }
  const double *x = ctx->relax.snapshot.x.data();
  int weak = 0, integral = 0, fixed_fractional = 0;
  *out = NodeWorkResult{};
  out->frac_count = bbipdata_collect_branch_candidates(
      &ip, nullptr, x, ip.int_fractional_list.data(), &weak, &integral, &fixed_fractional,
      ctx->settings.inttol, ctx->settings.rel_int_tol);
  out->nslight = weak;
  out->nextra = integral;
  const SparseMatrix *cols = ctx->lpdata.col_matrix;
  for (int p = 0; p < ip.int_col_count; ++p) {
    const long long range = static_cast<long long>(ip.int_upper[p]) - ip.int_lower[p];
    if (range == 1) ++out->range_one_count;
  }
  for (int q = 0; q < out->frac_count; ++q) {
    const int j = ip.int_fractional_list[q];
    const int p = bnb_int_index(ctx, j);
    const long long range = static_cast<long long>(ip.int_upper[p]) - ip.int_lower[p];
    if (range > 1 && cols && cols->start[j + 1] - cols->start[j] > 1) ++out->fractional_general;
  }
  return 0;
}

}  // namespace

int bandb_node_work(MipBnbContext *ctx, double deadline, int *status, NodeWorkResult *out) {
  *out = NodeWorkResult{};
  if (const int rc = bnb_snapshot_fill(&ctx->relax.snapshot, ctx, 0, nullptr)) return rc;
  if (const int rc = preprocess_node(ctx, deadline, status)) return rc;
  for (int pass = 0; solved(*status); ++pass) {
    int converted = 0;
    if (const int rc = fix_dual_rows(ctx, deadline, status, &converted)) return rc;
    if (converted) continue;
    if (cut_off(ctx, *status) || cut_off_on_divisor(ctx, *status)) {
      *status = kRelaxCutOff;
      return 0;
    }
    if (const int rc = collect_candidates(ctx, out)) return rc;
    if (const int rc = round_node_relaxation(ctx, out->frac_count)) return rc;
    if (out->frac_count == 0 || pass + 1 >= kMostPasses) return 0;
    int changed = 0;
    if (const int rc = activate_violated_cuts(ctx, deadline, status, &changed)) return rc;
    if (changed) continue;
    int error = 0;
    const int added = node_cut_passes(ctx, status, &error);
    if (error) return error;
    if (added == 0) return 0;
    if (!solved(*status)) return 0;
    if (const int rc = bnb_snapshot_fill(&ctx->relax.snapshot, ctx, 0, nullptr)) return rc;
  }
  return 0;
}
