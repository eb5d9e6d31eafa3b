// The fixing heuristics' bookkeeping (see fixing_bookkeeping.h).
#include "mip/heuristics/fixing_bookkeeping.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "core/sparse_matrix.h"
#include "mip/context/bnb_context.h"
#include "mip/heuristics/submip_shape.h"
#include "mip/nodes/node_changes.h"
#include "mip/nodes/tree_bounds.h"
#include "mip/propagation/probe_closure.h"
#include "mipdata/bb_tighten.h"
#include "mipdata/bblpdata_activity.h"
#include "model/query_solution.h"
#include "model/solver_model.h"
#include "zunka.h"

namespace {

constexpr double kBigCoef = 1.5;

// The row's class and the sign s its rules read it with; 0 for a row no rule reads.
struct RowRule {
  int kind = 0;  // 1 packing, 2 forcing, 3 covering
  int sign = 1;
};

RowRule rule_of(const BbLpData &lp, int r) {
  const int cls = static_cast<unsigned char>(lp.row_class[r]);
  switch (cls) {
    case kRowSetPacking:
      return {1, 1};
    case kRowSetPackingReversed:
      return {1, -1};
    case kRowOddBinaryForcing:
    case kRowOddBinaryForcingReversed:
      return {2, lp.row_sense[r] < 0 || cls == kRowOddBinaryForcingReversed ? -1 : 1};
    case kRowSetCovering:
      return {3, 1};
    case kRowSetCoveringReversed:
      return {3, -1};
    default:
      return {};
  }
}

bool takes_side(int value, double sa) {
  return (value == 1 && sa > 0) || (value == 0 && sa < 0);
}

bool is_fixed(const BbIpData &ip, int p) {
  return ip.int_lower[p] == ip.int_upper[p];
}

bool saved_binary(const int *saved_lb, const int *saved_ub, int p) {
  return !saved_lb || (saved_lb[p] == 0 && saved_ub[p] == 1);
}

// The columns that the fixing of `column` implies through the heuristics' graph, fixed in the
// integer data: their count, -1 on a conflict; 0 while no graph is held.
int follow_implications(MipBnbContext *ctx, int column) {
  HeuristicsSeam &h = ctx->heuristics;
  if (h.fixing_graph.clique_sides == 0) return 0;
  int count = 0;
  bandb_collect_implications(ctx, h.fixing_graph, column, h.fixing_walk.data(), &count);
  return count;
}

// Fixes free integer position p at its upper bound (at_upper) or at its lower bound, with what
// that implies: 1 plus the columns implied, or -1 on a conflict.
int fix_at_side(MipBnbContext *ctx, int p, bool at_upper) {
  const int v = at_upper ? ctx->ipdata.int_upper[p] : ctx->ipdata.int_lower[p];
  bandb_set_int_bounds(ctx, p, v, v);
  const int implied = follow_implications(ctx, ctx->ipdata.int_col_list[p]);
  return implied < 0 ? -1 : 1 + implied;
}

// Whether a fixed partner of coefficient b contradicts the rule (value 1 with s*b > 0, or value
// 0 with s*b < 0).
bool contradicts(const BbIpData &ip, int p, double sb) {
  return takes_side(ip.int_lower[p], sb);
}

void recompute_if_stale(MipBnbContext *ctx, int r) {
  BbLpData &lp = ctx->lpdata;
  if (!(lp.row_flags[r] & kRowStale)) return;
  const BbIpData &ip = ctx->ipdata;
  bblpdata_recompute_row_model(ctx->model, &lp, ctx->node.col_lower.data(),
                               ctx->node.col_upper.data(), ctx->node.row_rhs.data(),
                               ip.int_map.data(), ip.int_lower.data(), ip.int_upper.data(), r);
}

// The packing rule over the other integer columns of row r (also the big-coefficient forcing
// rule): the count fixed, or -1 on a conflict.
int fix_row_partners(MipBnbContext *ctx, int c, int r, int s) {
  const SparseMatrix *rows = ctx->lpdata.row_matrix;
  const BbIpData &ip = ctx->ipdata;
  int count = 0;
  for (int e = rows->start[r]; e < rows->start[r + 1]; ++e) {
    const int j = lmatrix_plain_index(rows->index[e]);
    const int p = bnb_int_index(ctx, j);
    if (j == c || p < 0) continue;
    const double sb = s * rows->value[e];
    if (is_fixed(ip, p)) {
      if (contradicts(ip, p, sb)) return -1;
      continue;
    }
    const int fixed = fix_at_side(ctx, p, sb < 0);
    if (fixed < 0) return -1;
    count += fixed;
  }
  return count;
}

// The first other column of row r with a big coefficient, -1 when there is none.
int first_big_partner(const MipBnbContext *ctx, int c, int r, double *b) {
  const SparseMatrix *rows = ctx->lpdata.row_matrix;
  for (int e = rows->start[r]; e < rows->start[r + 1]; ++e) {
    const int j = lmatrix_plain_index(rows->index[e]);
    if (j == c || std::fabs(rows->value[e]) <= kBigCoef) continue;
    *b = rows->value[e];
    return j;
  }
  return -1;
}

// The small-coefficient forcing rule: the first big partner is forced.
int force_big_partner(MipBnbContext *ctx, int c, int r, int s) {
  double b = 0;
  const int j = first_big_partner(ctx, c, r, &b);
  const int p = j < 0 ? -1 : bnb_int_index(ctx, j);
  if (p < 0) return 0;
  const double sb = s * b;
  if (is_fixed(ctx->ipdata, p)) return contradicts(ctx->ipdata, p, sb) ? -1 : 0;
  return fix_at_side(ctx, p, sb < 0);
}

// Whether the columns of row r have finite least and largest activities. An inequality carries
// its slack in the sums: finite on the least side of a "<=" row and on the largest side of a
// ">=" row, infinite on the other side.
bool columns_min_finite(const BbLpData &lp, int r) {
  return lp.min_finite[r] == lp.term_count[r] - (lp.row_sense[r] == kSenseGreater ? 1 : 0);
}

bool columns_max_finite(const BbLpData &lp, int r) {
  return lp.max_finite[r] == lp.term_count[r] - (lp.row_sense[r] == kSenseLess ? 1 : 0);
}

// The covering rule: with an activity range of exactly 1, the first free integer column of the
// row is fixed (at its upper bound when s*b > 0).
int fix_covering_column(MipBnbContext *ctx, int r, int s) {
  recompute_if_stale(ctx, r);
  const BbLpData &lp = ctx->lpdata;
  if (!columns_min_finite(lp, r) || !columns_max_finite(lp, r)) return 0;
  if (lp.min_residual[r] - lp.max_residual[r] != 1) return 0;
  const SparseMatrix *rows = lp.row_matrix;
  for (int e = rows->start[r]; e < rows->start[r + 1]; ++e) {
    const int j = lmatrix_plain_index(rows->index[e]);
    const int p = bnb_int_index(ctx, j);
    if (p < 0 || is_fixed(ctx->ipdata, p)) continue;
    return fix_at_side(ctx, p, s * rows->value[e] > 0);
  }
  return 0;
}

// Whether row r cannot meet its sense within tol from its activity bounds. Residuals are the
// rhs less an activity bound: the least activity exceeds the rhs when the minimum residual is
// negative, the largest falls short when the maximum residual is positive, and the bounds cross
// when the maximum residual exceeds the minimum one.
bool row_violated(const BbLpData &lp, int r, double tol) {
  const bool all_min = lp.min_finite[r] == lp.term_count[r];
  const bool all_max = lp.max_finite[r] == lp.term_count[r];
  const double below = lp.min_residual[r], above = lp.max_residual[r];
  const bool crossed = above - below > tol;
  switch (lp.row_sense[r]) {
    case kSenseEqual:
      return all_min && all_max && (below < -tol || above > tol || crossed);
    case kSenseLess:
      return all_min && (below < -tol || (crossed && columns_max_finite(lp, r)));
    case kSenseGreater:
      return all_max && (above > tol || (crossed && columns_min_finite(lp, r)));
    default:
      return false;
  }
}

bool conflicts_with_point(const BbIpData &ip, int p, double v, double tol, const int *saved_lb,
                          const int *saved_ub) {
  if (saved_lb[p] == saved_ub[p]) return false;
  if (v < saved_lb[p] - tol || v > saved_ub[p] + tol) return false;
  return v < ip.int_lower[p] - tol || v > ip.int_upper[p] + tol;
}

void sort_by_key(FixingCandidate *first, int n) {
  if (n < 2) return;
  std::stable_sort(first, first + n, [](const FixingCandidate &a, const FixingCandidate &b) {
    return a.key > b.key;
  });
}

}  // namespace

int bnbheu_propagate_fixing(MipBnbContext *ctx, int column, const int *saved_lb,
                            const int *saved_ub) {
  const int p = bnb_int_index(ctx, column);
  if (p < 0 || !is_fixed(ctx->ipdata, p) || !saved_binary(saved_lb, saved_ub, p)) return 0;
  if (!ctx->lpdata.row_matrix) return 0;
  const int v = ctx->ipdata.int_lower[p];
  int count = follow_implications(ctx, column);
  if (count < 0) return -1;
  const BbColumnEntries entries = bblpdata_column_entries(&ctx->lpdata, column);
  for (int k = 0; k < entries.count; ++k) {
    const int r = lmatrix_plain_index(entries.rows[k]);
    if (r >= ctx->lpdata.row_count) continue;
    const double a = entries.values[k];
    const RowRule rule = rule_of(ctx->lpdata, r);
    int n = 0;
    if (rule.kind == 3) {
      n = fix_covering_column(ctx, r, rule.sign);
    } else if (rule.kind != 0 && takes_side(v, rule.sign * a)) {
      const bool packing = rule.kind == 1 || std::fabs(a) > kBigCoef;
      n = packing ? fix_row_partners(ctx, column, r, rule.sign)
                  : force_big_partner(ctx, column, r, rule.sign);
    }
    if (n < 0) return -1;
    count += n;
  }
  return count;
}

int bnbheu_undo_row_implications(MipBnbContext *ctx, int column, int value, const int *saved_lb,
                                 const int *saved_ub) {
  const int p = bnb_int_index(ctx, column);
  if (p < 0 || is_fixed(ctx->ipdata, p) || !saved_binary(saved_lb, saved_ub, p)) return 0;
  if (!ctx->lpdata.row_matrix) return 0;
  const SparseMatrix *rows = ctx->lpdata.row_matrix;
  int count = follow_implications(ctx, column);
  if (count < 0) return -1;
  const BbColumnEntries entries = bblpdata_column_entries(&ctx->lpdata, column);
  auto restore = [&](int q) {
    bandb_set_int_bounds(ctx, q, saved_lb[q], saved_ub[q]);
    ++count;
  };
  for (int k = 0; k < entries.count; ++k) {
    const int r = lmatrix_plain_index(entries.rows[k]);
    if (r >= ctx->lpdata.row_count) continue;
    const double a = entries.values[k];
    const RowRule rule = rule_of(ctx->lpdata, r);
    if ((rule.kind != 1 && rule.kind != 2) || !takes_side(value, rule.sign * a)) continue;
    if (rule.kind == 1 || std::fabs(a) > kBigCoef) {
      for (int e = rows->start[r]; e < rows->start[r + 1]; ++e) {
        const int j = lmatrix_plain_index(rows->index[e]);
        const int q = bnb_int_index(ctx, j);
        if (j == column || q < 0) continue;
        if (is_fixed(ctx->ipdata, q) && saved_lb[q] != saved_ub[q]) restore(q);
      }
      continue;
    }
    double b = 0;
    const int j = first_big_partner(ctx, column, r, &b);
    const int q = j < 0 ? -1 : bnb_int_index(ctx, j);
    if (q < 0 || saved_lb[q] == saved_ub[q]) continue;
    if (is_fixed(ctx->ipdata, q)) restore(q);
  }
  return count;
}

int bnbheu_find_violated_row(MipBnbContext *ctx, int column) {
  const BbColumnEntries entries = bblpdata_column_entries(&ctx->lpdata, column);
  for (int k = 0; k < entries.count; ++k) {
    const int r = lmatrix_plain_index(entries.rows[k]);
    if (r >= ctx->lpdata.row_count || entries.values[k] == 0) continue;
    if (ctx->lpdata.row_flags[r] & (kRowNonlinear | kRowIgnored)) continue;
    recompute_if_stale(ctx, r);
    const double tol = (std::fabs(ctx->node.row_rhs[r]) + 1) * ctx->settings.feas_tol;
    if (row_violated(ctx->lpdata, r, tol)) return ~r;
  }
  return 0;
}

int bnbheu_count_fixed(const MipBnbContext *ctx, const int *saved_lb, const int *saved_ub) {
  const BbIpData &ip = ctx->ipdata;
  int n = 0;
  for (int p = 0; p < ip.int_col_count; ++p)
    if (is_fixed(ip, p) && (!saved_lb || saved_lb[p] != saved_ub[p])) ++n;
  return n;
}

int bnbheu_count_point_conflicts(const MipBnbContext *ctx, const double *point, double tol,
                                 const int *saved_lb, const int *saved_ub) {
  if (!point) return 0;
  const BbIpData &ip = ctx->ipdata;
  int n = 0;
  for (int p = 0; p < ip.int_col_count; ++p)
    if (conflicts_with_point(ip, p, point[ip.int_col_list[p]], tol, saved_lb, saved_ub)) ++n;
  return n;
}

int bnbheu_release_point_conflicts(MipBnbContext *ctx, const double *point, double tol,
                                   const int *saved_lb, const int *saved_ub) {
  if (!point) return 0;
  const BbIpData &ip = ctx->ipdata;
  int n = 0;
  for (int p = 0; p < ip.int_col_count; ++p) {
    int j = ip.int_col_list[p];
    if (!conflicts_with_point(ip, p, point[j], tol, saved_lb, saved_ub)) continue;
    bandb_set_int_bounds(ctx, p, saved_lb[p], saved_ub[p]);
    const double lo = node_model_lower(ctx, j, saved_lb[p]),
                 up = node_model_upper(ctx, j, saved_ub[p]);
    if (bandb_modify_lower_bounds(ctx, 1, &j, &lo) || bandb_modify_upper_bounds(ctx, 1, &j, &up))
      return -1;
    ++n;
  }
  return n;
}

int *bnbheu_order_candidates(int num_cols, const int *int_index, const double *scores,
                             const double *point, int *order_out, FixingCandidate *records,
                             int by_basis, const int *statuses, int *front_count) {
  auto in_front = [&](int k) { return by_basis ? statuses[k] >= 0 : std::fabs(scores[k]) < 1e-6; };
  int total = 0, front = 0;
  for (int k = 0; k < num_cols; ++k) {
    if (int_index[k] < 0) continue;
    ++total;
    if (in_front(k)) ++front;
  }
  // Front records fill the room from its start in column order, back records follow them.
  int next_front = 0, next_back = front;
  for (int k = 0; k < num_cols; ++k) {
    if (int_index[k] < 0) continue;
    const bool to_front = in_front(k);
    float key = static_cast<float>(std::fabs(scores[k]));
    if (to_front && point) {
      const double f = std::fabs(point[k] - std::trunc(point[k]));
      key = static_cast<float>(std::min(f, 1 - f));
    }
    records[to_front ? next_front++ : next_back++] = FixingCandidate{int_index[k], key};
  }
  sort_by_key(records, front);
  sort_by_key(records + front, total - front);
  for (int i = 0; i < total; ++i) order_out[i] = records[i].index;
  *front_count = front;
  return order_out;
}

int bnbheu_get_basis(MipBnbContext *ctx, SolverModel *model, int *col_status, int *row_status) {
  if (ctx->lpdata.quad_terms != 0 && ctx->lpdata.convex != 0) return 0;
  const int rc = query_basis(model, col_status, row_status);
  if (rc == 0 || !ctx->lpdata.has_nonlinear) return rc;
  const std::vector<double> &x = ctx->relax.snapshot.x;
  const double tol = ctx->settings.feas_tol;
  int basic = 0;
  for (int j = 0; j < model->num_cols; ++j) {
    const double l = model->lower[j], u = model->upper[j];
    const double v = j < static_cast<int>(x.size()) ? x[j] : 0;
    if (l < -1e28 && u > 1e28)
      col_status[j] = -3;
    else if (l == u)
      col_status[j] = -1;
    else if (v > l + 10 * tol && v < u - 10 * tol)
      col_status[j] = basic++;
    else
      col_status[j] = u > 1e28 || (l > -1e28 && v <= l + tol) ? -1 : -2;
  }
  return 0;
}

int bnbheu_tighten_int_data(MipBnbContext *ctx, const BbObjectiveLimits &objective, int *fixed) {
  BbIpData &ip = ctx->ipdata;
  return bblpdata_tighten_int_bounds(&ctx->lpdata, BbIntTarget{nullptr, 0, 0}, ip.int_col_count,
                                     ctx->settings.inttol, objective, ip.int_col_list.data(),
                                     ip.int_map.data(), ip.int_lower.data(), ip.int_upper.data(),
                                     ctx->node.row_rhs.data(), ctx->node.col_lower.data(),
                                     ctx->node.col_upper.data(), nullptr, nullptr, nullptr, fixed);
}

namespace {

// Visits (j, lo, up) for every integer column, lo and up its bounds of lb / ub in the model's
// terms, with whether the whole part of the `lower` / `upper` it has differs from each.
template <typename Visit>
int for_each_int_bound_push(const MipBnbContext *ctx, const int *lb, const int *ub,
                            const double *lower, const double *upper, Visit visit) {
  const BbIpData &ip = ctx->ipdata;
  for (int p = 0; p < ip.int_col_count; ++p) {
    const int j = ip.int_col_list[p];
    // An int bound that counts as infinite leaves the column's own bound, which may lie beyond
    // the int range: written as infinite, x in [-1e12, 0] lost its lower bound in the sub-MIP.
    const double lo = node_model_lower(ctx, j, lb[p]), up = node_model_upper(ctx, j, ub[p]);
    // Compared as integers: a model bound with a fraction counts as its integer part.
    if (const int rc = visit(j, lo, up, std::trunc(lower[j]) != lo, std::trunc(upper[j]) != up))
      return rc;
  }
  return 0;
}

}  // namespace

int bnbheu_push_int_bounds(MipBnbContext *ctx, const int *lb, const int *ub) {
  const SolverModel *model = ctx->model;
  return for_each_int_bound_push(ctx, lb, ub, model->lower, model->upper,
                                 [&](int j, double lo, double up, bool l, bool u) {
                                   if (l && bandb_modify_lower_bounds(ctx, 1, &j, &lo))
                                     return ZKERR_INTERNAL_ERROR;
                                   if (u && bandb_modify_upper_bounds(ctx, 1, &j, &up))
                                     return ZKERR_INTERNAL_ERROR;
                                   return 0;
                                 });
}

bool bnbheu_shape_with_int_bounds(const MipBnbContext *ctx, const int *lb, const int *ub,
                                  SubMipShape *shape) {
  if (!shape->take(ctx->model)) return false;
  for_each_int_bound_push(ctx, lb, ub, shape->lower.data(), shape->upper.data(),
                          [&](int j, double lo, double up, bool l, bool u) {
                            if (l) shape->lower[j] = lo;
                            if (u) shape->upper[j] = up;
                            return 0;
                          });
  return true;
}

FixingImplicationsScope::FixingImplicationsScope(MipBnbContext *ctx) : ctx_(ctx) {
  HeuristicsSeam &h = ctx->heuristics;
  h.fixing_graph.clique_sides = 0;
  if (!ctx->settings.fixing_implications) return;
  const BbLpData &lp = ctx->lpdata;
  if (!lp.col_matrix || !lp.row_matrix || static_cast<int>(lp.row_class.size()) < lp.row_count)
    return;
  if (bandb_size_set_row_graph(ctx, &h.fixing_graph) != 0) return;
  try {
    h.fixing_walk.resize(lp.col_count);
  } catch (const std::bad_alloc &) {
    return;
  }
  bandb_build_set_row_graph(ctx, ctx->model->lower, ctx->model->upper, &h.fixing_graph);
}

FixingImplicationsScope::~FixingImplicationsScope() {
  ctx_->heuristics.fixing_graph.clique_sides = 0;
}
