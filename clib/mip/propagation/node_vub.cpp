// Variable-bound rows at a tree node (see node_vub.h).
#include "mip/propagation/node_vub.h"

#include <algorithm>
#include <cmath>

#include "core/sparse_matrix.h"
#include "mip/analysis/bound_links.h"
#include "mip/context/bnb_context.h"
#include "mip/context/node_pool.h"
#include "mip/nodes/node_changes.h"
#include "mip/nodes/tree_path.h"
#include "mip/propagation/redcost_gap.h"
#include "mipdata/bblpdata_activity.h"
#include "model/solver_model.h"

namespace {

constexpr int kNoRecord = -1;
constexpr int kModelRefused = -2;
constexpr double kImpliedMargin = 1e-4;
constexpr double kDualFloor = 0.001;
constexpr double kRaiseMargin = 0.001;
// A new coefficient is made a little weaker than the bound it stands for, so that rounding in
// the division never cuts off a point the bound allows.
constexpr double kCoefSlack = 1e-9;

bool is_top(const MipBnbContext *ctx, int node) {
  return node < 0 || node == ctx->tree.root_node;
}

double lower_now(const MipBnbContext *ctx, int j) {
  const int p = bnb_int_index(ctx, j);
  if (p < 0) return ctx->model->lower[j];
  const int v = ctx->ipdata.int_lower[p];
  return v <= kIntLowerInfinite ? -1e30 : v;
}

double upper_now(const MipBnbContext *ctx, int j) {
  const int p = bnb_int_index(ctx, j);
  if (p < 0) return ctx->model->upper[j];
  const int v = ctx->ipdata.int_upper[p];
  return v >= kIntUpperInfinite ? 1e30 : v;
}

int row_class(const MipBnbContext *ctx, int i) {
  return static_cast<unsigned char>(ctx->lpdata.row_class[i]);
}

bool infinite(double v) {
  return std::fabs(v) >= kActivityInfinity;
}

// A binary of the model (global bounds 0 and 1) whose integer bounds are still 0 and 1.
bool free_binary(const MipBnbContext *ctx, int y) {
  const int p = bnb_int_index(ctx, y);
  return p >= 0 && ctx->node.col_lower[y] == 0 && ctx->node.col_upper[y] == 1 &&
         ctx->ipdata.int_lower[p] == 0 && ctx->ipdata.int_upper[p] == 1;
}

// The literal is on at the node: its binary is fixed at the literal's value.
bool literal_on(const MipBnbContext *ctx, int literal) {
  const int n = ctx->lpdata.col_count;
  const int y = literal < n ? literal : literal - n;
  const int p = bnb_int_index(ctx, y);
  if (p < 0) return false;
  return literal < n ? ctx->ipdata.int_lower[p] == 1 : ctx->ipdata.int_upper[p] == 0;
}

// The upper bound equality row i (coefficient a of column j) implies for j over the other
// columns' current bounds; 1e30 when one of them is unbounded on the side it needs.
double equality_row_bound(const MipBnbContext *ctx, int i, int j, double a) {
  const SparseMatrix *rows = ctx->lpdata.row_matrix;
  double rest = ctx->model->rhs[i];
  for (int e = rows->start[i]; e < rows->start[i + 1]; ++e) {
    const int k = lmatrix_plain_index(rows->index[e]);
    if (k == j) continue;
    const double c = rows->value[e];
    // With a > 0 the others take their least activity, with a < 0 their largest.
    const double b = (c > 0) == (a > 0) ? lower_now(ctx, k) : upper_now(ctx, k);
    if (infinite(b)) return 1e30;
    rest -= c * b;
  }
  return rest / a;
}

// The link of column j: its primary literal, -1 none (no links, no link, or a ratio link to a
// general integer).
int primary_literal(const MipBnbContext *ctx, int j) {
  const BnbBranchState &br = ctx->branch;
  if (static_cast<int>(br.col_partner.size()) <= j || br.col_partner[j] == 0) return -1;
  if (static_cast<int>(br.col_partner_coef.size()) > j && br.col_partner_coef[j] != 0) return -1;
  return std::abs(br.col_partner[j]) - 1;
}

// A change-only node holding `change`, inserted above the current node `node`, and the change
// applied to the working model. 0, kNoRecord or kModelRefused.
int record_at_node(MipBnbContext *ctx, int node, const BnbChangeRecord &change) {
  int n = -1;
  if (node_pool_alloc(&ctx->tree.pool, &n)) return kNoRecord;
  node_init(&ctx->tree.pool, n, -1, ctx->tree.pool.nodes[node].depth);
  BnbNode &made = ctx->tree.pool.nodes[n];
  made.flags = kNodeAuxiliary;
  made.change = change;
  node_insert_parent(node, n, ctx, 0);
  int infeasible = 0;
  return node_apply_change(&ctx->tree.pool.nodes[n].change, ctx, 0, 1, &infeasible) ? kModelRefused
                                                                                    : 0;
}

// The node's own change already moves the bound `change` moves: it takes the new value and keeps
// its old word, so that leaving the node still puts back what its parent holds (a node inserted
// above it would learn the node's own value as its old one and leave that behind). 0 or
// kModelRefused; false in *rewritten when the node's change is another one.
int rewrite_own_change(MipBnbContext *ctx, int node, const BnbChangeRecord &change,
                       bool *rewritten) {
  BnbChangeRecord &own = ctx->tree.pool.nodes[node].change;
  *rewritten = own.index == change.index && own.kind == change.kind;
  if (!*rewritten) return 0;
  const double old = own.old;
  own.old = change.old;
  own.value = change.value;
  int infeasible = 0;
  const int rc = node_apply_change(&own, ctx, 0, 0, &infeasible);
  own.old = old;
  return rc ? kModelRefused : 0;
}

// A bound change of column j to `value` (lower or upper): recorded at the node, or at the top
// node made for the whole solve. 0, kNoRecord or kModelRefused.
int change_bound(MipBnbContext *ctx, int node, int j, bool is_lower, double value) {
  const int p = bnb_int_index(ctx, j);
  BnbChangeRecord change{};
  change.index = j;
  if (p >= 0) {
    change.kind = is_lower ? kChangeIntLower : kChangeIntUpper;
    change.old = is_lower ? ctx->ipdata.int_lower[p] : ctx->ipdata.int_upper[p];
  } else {
    change.kind = is_lower ? kChangeLower : kChangeUpper;
    change.old = is_lower ? ctx->model->lower[j] : ctx->model->upper[j];
  }
  change.value = value;
  if (!is_top(ctx, node)) {
    bool rewritten = false;
    const int rc = rewrite_own_change(ctx, node, change, &rewritten);
    return rewritten ? rc : record_at_node(ctx, node, change);
  }
  (is_lower ? ctx->node.col_lower : ctx->node.col_upper)[j] = value;
  int infeasible = 0;
  return node_apply_change(&change, ctx, 0, 1, &infeasible) ? kModelRefused : 0;
}

// Column j's coefficient in row i set to `value` at the node (kind 15 when it rises, 16 when it
// falls); the row's duals in the snapshot are no longer those of the row the model holds.
int change_coefficient(MipBnbContext *ctx, int node, int i, int j, double old, double value) {
  BnbChangeRecord change{};
  change.kind = value > old ? kChangeRaiseCoef : kChangeLowerCoef;
  change.index = j;
  change.aux = i;
  change.old = old;
  change.value = value;
  if (const int rc = record_at_node(ctx, node, change)) return rc;
  ++ctx->node.node_local_rows;
  RelaxationSnapshot &s = ctx->relax.snapshot;
  if (i < static_cast<int>(s.dual.size())) s.dual[i] = 0;
  if (i < static_cast<int>(s.ipm_dual.size())) s.ipm_dual[i] = 0;
  return 0;
}

// The strengthening of column j's variable-bound row at the point x: 1 when a change was made,
// 0 none, or a negative code.
int strengthen_column(MipBnbContext *ctx, const double *x, double threshold, int node, int j) {
  const int n = ctx->lpdata.col_count;
  const int literal = primary_literal(ctx, j);
  if (literal < 0 || lower_now(ctx, j) != 0 || !(upper_now(ctx, j) > 0) || !(x[j] > threshold))
    return 0;
  const int y = literal < n ? literal : literal - n;
  int i = -1;
  double a_x = 0, a_y = 0;
  if (!free_binary(ctx, y) || !bandb_vub_row_coefficient(ctx, j, literal, &i, &a_x, &a_y)) return 0;
  const double l = bandb_vub_implied_bound(ctx, j);
  if (l <= 0) {
    const int rc = change_bound(ctx, node, j, false, 0);
    return rc ? rc : 1;
  }
  const double on = literal < n ? x[y] : 1 - x[y];
  const double u = std::fabs(a_y) / a_x;
  if (!(std::max(l, 1.0) * threshold < x[j] - on * l) || !(l < u) || is_top(ctx, node)) return 0;
  const int sense = ctx->lpdata.row_sense[i];
  const double loose = l * (1 + kCoefSlack) + kCoefSlack;
  const int rc = change_coefficient(ctx, node, i, j, sense * a_x, sense * (std::fabs(a_y) / loose));
  return rc ? rc : 1;
}

// The lower bound row i (dual `dual`) gives its switched column at gap `gap`: 1 when raised, 0
// not, or a negative code.
int tighten_row(MipBnbContext *ctx, int i, double dual, double gap, double factor, int node) {
  const int sense = ctx->lpdata.row_sense[i];
  int y = -1, o = -1;
  double a_y = 0, a_o = 0, rest = 0;
  if (std::abs(sense) != 1 || (ctx->lpdata.row_flags[i] & kRowCoefChanged) ||
      !bandb_link_row_columns(ctx, i, &y, &o, &a_y, &a_o, &rest))
    return 0;
  const double l = sense * a_y, h = sense * a_o, r = sense * rest, z = ctx->settings.zero_tol;
  const int n = ctx->lpdata.col_count;
  int literal = -1;
  if (l < 0 && std::fabs(r) <= z) literal = y;
  if (l > 0 && std::fabs(r - l) <= z) literal = n + y;
  if (literal < 0 || !(h > 0) || !literal_on(ctx, literal)) return 0;
  double u = (std::fabs(l) - gap / (std::fabs(dual) * factor)) / h;
  const double lower = lower_now(ctx, o);
  if (bnb_int_index(ctx, o) >= 0 && u > 0) u = std::ceil(u - kRaiseMargin);
  if (!(u > lower + kRaiseMargin) || u > upper_now(ctx, o)) return 0;
  const int rc = change_bound(ctx, node, o, true, u);
  return rc ? rc : 1;
}

}  // namespace

double bandb_vub_implied_bound(const MipBnbContext *ctx, int j) {
  const double upper = upper_now(ctx, j);
  double best = upper;
  const BbColumnEntries e = bblpdata_column_entries(&ctx->lpdata, j);
  const int m = ctx->lpdata.row_count;
  for (int k = 0; k < e.count; ++k) {
    const int i = lmatrix_plain_index(e.rows[k]);
    if (i >= m || ctx->lpdata.row_sense[i] != kSenseEqual || e.values[k] == 0 ||
        (ctx->lpdata.row_flags[i] & kRowCoefChanged))
      continue;
    double b = equality_row_bound(ctx, i, j, e.values[k]);
    if (bnb_int_index(ctx, j) >= 0 && b < 1e30) b = std::floor(b + kImpliedMargin);
    if (b < upper - kImpliedMargin) best = std::min(best, b);
  }
  return best;
}

bool bandb_vub_row_coefficient(const MipBnbContext *ctx, int j, int literal, int *row, double *a_x,
                               double *a_y) {
  const int n = ctx->lpdata.col_count;
  const int want = literal < n ? literal : literal - n;
  const BbColumnEntries e = bblpdata_column_entries(&ctx->lpdata, j);
  const double z = ctx->settings.zero_tol;
  for (int k = 0; k < e.count; ++k) {
    const int i = lmatrix_plain_index(e.rows[k]);
    if (i >= ctx->lpdata.row_count || row_class(ctx, i) != kRowVariableBound) continue;
    const int sense = ctx->lpdata.row_sense[i];
    int y = -1, x = -1;
    double ay = 0, ax = 0, rest = 0;
    if (std::abs(sense) != 1 || (ctx->lpdata.row_flags[i] & kRowCoefChanged) ||
        !bandb_link_row_columns(ctx, i, &y, &x, &ay, &ax, &rest) || y != want || x != j)
      continue;
    const double sy = sense * ay, sx = sense * ax, sr = sense * rest;
    const bool fits =
        literal < n ? sy < 0 && std::fabs(sr) <= z : sy > 0 && std::fabs(sr - sy) <= z;
    if (!fits || !(sx > 0)) continue;
    *row = i;
    *a_x = sx;
    *a_y = sy;
    return true;
  }
  return false;
}

int bandb_node_vub_strengthening(MipBnbContext *ctx, const double *x, double threshold, int node) {
  if (ctx->branch.col_partner.empty() || !ctx->lpdata.row_matrix || ctx->blocks.block_count > 0)
    return 0;
  int changes = 0;
  for (int j = 0; j < ctx->lpdata.col_count; ++j) {
    const int r = strengthen_column(ctx, x, threshold, node, j);
    if (r < 0) return r;
    changes += r;
  }
  return changes;
}

int bandb_node_vub_tightening(MipBnbContext *ctx, const double *row_duals, double gap, int node,
                              int *error) {
  *error = 0;
  const double c = ctx->settings.redcost_fix_cutoff_tree;
  if (c <= 0 || !row_duals || !ctx->lpdata.row_matrix || ctx->blocks.block_count > 0 || !(gap >= 0))
    return 0;
  const double d = gap / (std::fabs(ctx->incumbent.incumbent_obj) + 1);
  const double factor = bandb_tree_redcost_factor(ctx, d);
  int raised = 0;
  for (int i = 0; i < ctx->lpdata.row_count; ++i) {
    if (!(std::fabs(row_duals[i]) > kDualFloor) || row_class(ctx, i) != kRowVariableBound) continue;
    const int r = tighten_row(ctx, i, row_duals[i], gap, factor, node);
    if (r < 0) {
      *error = r == kNoRecord ? ZKERR_OUT_OF_MEMORY : ZKERR_INTERNAL_ERROR;
      return raised;
    }
    raised |= r;
  }
  return raised;
}

int bandb_node_bound_change(MipBnbContext *ctx, int node, int j, bool is_lower, double value) {
  return change_bound(ctx, node, j, is_lower, value);
}
