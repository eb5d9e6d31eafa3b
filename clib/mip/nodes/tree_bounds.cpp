// Bound wrappers, objective-bound rounding and the propagation of node bounds up the tree.
#include "mip/nodes/tree_bounds.h"

#include <algorithm>
#include <cmath>

#include "mip/context/bnb_context.h"
#include "mip/nodes/node_changes.h"
#include "model/modify.h"
#include "model/solver_model.h"
#include "zunka.h"

namespace {

constexpr double kRoundLimit = 1e8;
constexpr double kInfinity = 1e30;

// 1000 * step is a positive whole number: only such grids are trusted for rounding, as a grid
// read off noisy coefficients would round bounds past valid objective values.
bool is_whole_grid(double step) {
  const double v = 1000.0 * step;
  return step > 0 && std::fabs(v - std::nearbyint(v)) <= 1e-9 * std::max(1.0, v);
}

double grid_round(double x, double base, double d, double step, double tol) {
  const double ratio = d / step;
  if (std::fabs(ratio) > 2e9) return x;
  const double r = ratio - tol;
  const int q = d >= 0 ? static_cast<int>(ratio) : static_cast<int>(r);
  const int k = r > q ? q + 1 : q;
  return std::max(x, base + k * step);
}

double round_tol(const MipBnbContext *ctx) {
  return std::max(1e-4, ctx->settings.inttol);
}

double objective_base(const MipBnbContext *ctx) {
  return ctx->lpdata.obj_constant * ctx->lpdata.obj_sign;
}

// The smallest i * a + j * b >= y over whole i, j >= 0 (a, b > 0); y when the search would be
// too long, so that the caller leaves the bound as it is.
double combo_ceil(double a, double b, double y) {
  if (a < b) std::swap(a, b);
  if (!(a > 0) || !(b > 0) || y / a > 1e6) return y;
  double best = std::ceil(y / b) * b;
  const int steps = static_cast<int>(std::ceil(y / a));
  for (int i = 1; i <= steps; ++i) {
    const double rest = y - i * a;
    const double v = i * a + (rest > 0 ? std::ceil(rest / b) * b : 0.0);
    best = std::min(best, v);
  }
  return best;
}

double min_child_bound(const BnbNodePool &pool, const BnbNode &q, double x) {
  if (q.flags & kNodeChild0) x = std::min(x, pool.nodes[q.child0].bound);
  if (q.flags & kNodeChild1) x = std::min(x, pool.nodes[q.child1].bound);
  return x;
}

// The bound reached past the root: the best bound, or the active block's bound.
int raise_global_bound(MipBnbContext *ctx, double x) {
  if (ctx->blocks.block_count == 0) {
    if (x <= ctx->bounds.best_bound) return 0;
    bandb_update_best_bound(ctx, x);
    return 1;
  }
  const int b = ctx->blocks.cur_block;
  if (x <= ctx->blocks.block_best_bound[b]) return 0;
  double v = x;
  if (ctx->blocks.block_status[b] == 3 || ctx->blocks.block_status[b] == 4)
    v = std::min(v, ctx->lpdata.obj_sign * ctx->blocks.block_inc_obj[b]);
  ctx->blocks.block_best_bound[b] = v;
  return 1;
}

// Visits (i, own, held) for the rows the search holds otherwise than their senses say: made
// equations (kRowTight) or taken out of the model at the root (kRowDroppedAtNode; the search is
// back at the root when this runs, so no node's drop is applied), with their own type and the one
// the search holds.
template <typename Visit>
int for_each_held_row(const MipBnbContext *ctx, Visit visit) {
  const BbLpData &lp = ctx->lpdata;
  for (int i = 0; i < lp.row_count; ++i) {
    const int sign = lp.row_sense[i];
    const int flags = lp.row_flags[i];
    if (!(flags & (kRowTight | kRowDroppedAtNode)) || (sign != kSenseLess && sign != kSenseGreater))
      continue;
    if (const int rc = visit(i, sign == kSenseGreater ? 'G' : 'L', flags & kRowTight ? 'E' : 'N'))
      return rc;
  }
  return 0;
}

// to_equality gives the held rows the search's types, else their own.
int set_row_types(MipBnbContext *ctx, bool to_equality, int *changed) {
  return for_each_held_row(ctx, [&](int i, char own, char held) {
    const char type = to_equality ? held : own;
    const int rc = modify_constraint_types(ctx->model, 1, &i, &type);
    if (rc == 0 && changed) *changed = 1;
    return rc;
  });
}

}  // namespace

int bandb_modify_lower_bounds(MipBnbContext *ctx, int n, const int *columns, const double *values) {
  return modify_lower_bounds(ctx->model, n, columns, values);
}

int bandb_modify_upper_bounds(MipBnbContext *ctx, int n, const int *columns, const double *values) {
  return modify_upper_bounds(ctx->model, n, columns, values);
}

int bandb_rows_to_equality(MipBnbContext *ctx) {
  return set_row_types(ctx, true, nullptr);
}

int bandb_rows_from_equality(MipBnbContext *ctx, int *changed) {
  *changed = 0;
  return set_row_types(ctx, false, changed);
}

void bandb_own_row_types(const MipBnbContext *ctx, char *types, int count) {
  for_each_held_row(ctx, [&](int i, char own, char) {
    if (i < count) types[i] = own;
    return 0;
  });
}

double node_round_objective_bound(const MipBnbContext *ctx, double x) {
  const double base = objective_base(ctx);
  if (std::fabs(x) > kRoundLimit || std::fabs(x - base) > kRoundLimit) return x;
  double result = x;
  if (ctx->bounds.obj_step > 0 && is_whole_grid(ctx->bounds.obj_grid)) {
    const double d = (x - base) - (std::fabs(x - base) + 1) * 1e-6;
    result = grid_round(x, base, d, ctx->bounds.obj_grid, round_tol(ctx));
  }
  if (ctx->bounds.obj_lattice) {
    const double origin =
        (ctx->lpdata.obj_constant + ctx->bounds.obj_lattice_const) * ctx->lpdata.obj_sign;
    // Measured a hair low, as on the grid: a relaxation value a rounding error above an
    // attainable value is that value, not a reason to step up to the next one.
    const double y = x - origin;
    const double low = y - (std::fabs(y) + 1) * 1e-6;
    if (low > 0) {
      const double v =
          combo_ceil(ctx->bounds.obj_lattice_steps[0], ctx->bounds.obj_lattice_steps[1], low);
      if (v > y) result = std::max(result, origin + v);
    }
  }
  return result;
}

double node_round_to_granularity(const MipBnbContext *ctx, double x, double step) {
  const double base = objective_base(ctx);
  if (std::fabs(x) > kRoundLimit || std::fabs(x - base) > kRoundLimit || !is_whole_grid(step))
    return x;
  return grid_round(x, base, x - base, step, round_tol(ctx));
}

double node_round_objective_bound_plain(const MipBnbContext *ctx, double x) {
  if (!(ctx->bounds.obj_step > 0) || !is_whole_grid(ctx->bounds.obj_grid)) return x;
  const double base = objective_base(ctx);
  return grid_round(x, base, x - base, ctx->bounds.obj_grid, round_tol(ctx));
}

double bandb_block_cutoff(const MipBnbContext *ctx) {
  if (ctx->blocks.block_count > 0 && ctx->blocks.cur_block >= 0 &&
      ctx->blocks.cur_block < static_cast<int>(ctx->blocks.block_cutoff.size()))
    return ctx->blocks.block_cutoff[ctx->blocks.cur_block];
  return ctx->incumbent.incumbent_obj;
}

void bandb_hold_best_bound(MipBnbContext *ctx, double v) {
  ctx->bounds.bound_limit = std::min(ctx->bounds.bound_limit, v);
}

void bandb_update_best_bound(MipBnbContext *ctx, double bound) {
  const double v = std::min(bound, ctx->bounds.bound_limit);
  if (v > ctx->bounds.best_bound) ctx->bounds.best_bound = v;
}

int bandb_propagate_bound_up(MipBnbContext *ctx, int node, double x, int *prunable) {
  *prunable = -1;
  BnbNodePool &pool = ctx->tree.pool;
  const double cut = bandb_block_cutoff(ctx) * (1 - ctx->settings.relopttol);
  for (int q = pool.nodes[node].parent; q >= 0; q = pool.nodes[q].parent) {
    BnbNode &n = pool.nodes[q];
    x = min_child_bound(pool, n, x);
    if (x <= n.bound) return 0;
    if (x >= cut) *prunable = q;
    n.bound = std::clamp(x, -kInfinity, kInfinity);
  }
  return raise_global_bound(ctx, x);
}

int bandb_propagate_bound_after_removal(MipBnbContext *ctx, int node, int *prunable) {
  *prunable = -1;
  BnbNodePool &pool = ctx->tree.pool;
  int q = node;
  for (;;) {
    const int p = pool.nodes[q].parent;
    if (p < 0) break;
    const BnbNode &pn = pool.nodes[p];
    const bool other0 = (pn.flags & kNodeChild0) && pn.child0 != q;
    const bool other1 = (pn.flags & kNodeChild1) && pn.child1 != q;
    if (other0 || other1) break;
    q = p;
  }
  if (q != node) *prunable = q;
  const int p = pool.nodes[q].parent;
  if (p < 0) return 0;
  BnbNode &pn = pool.nodes[p];
  const bool first_is_q = (pn.flags & kNodeChild0) && pn.child0 == q;
  double d = pool.nodes[first_is_q ? pn.child1 : pn.child0].bound;
  pn.bound = d;
  const double cut = bandb_block_cutoff(ctx) * (1 - ctx->settings.relopttol);
  for (int s = pn.parent; s >= 0; s = pool.nodes[s].parent) {
    BnbNode &sn = pool.nodes[s];
    d = min_child_bound(pool, sn, d);
    if (d <= sn.bound) return 0;
    if (d >= cut) *prunable = s;
    sn.bound = d;
  }
  return raise_global_bound(ctx, d);
}
