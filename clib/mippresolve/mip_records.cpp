// The MIP record pushers of the shared presolve layer.
#include "mippresolve/mip_records.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "core/sparse_matrix.h"
#include "mipdata/bblpdata_activity.h"
#include "presolve/lp_presolve_context.h"

namespace {

// Above this magnitude a fixed value does not fit the integer record (kind 4).
constexpr double kIntRecordLimit = 2147483645.0;

void mark_recorded(PresolveStack *stack, int j) {
  if (stack->col_marks) stack->col_marks[j] |= kColRecorded;
}

// Pushes a record of one column and one value (a shift or a fixing): j, the kind, the value.
bool push_column_value(PresolveStack *stack, int j, int kind, double value) {
  int32_t *ints;
  double *doubles;
  if (!presolve_push_record(stack, 2, 1, &ints, &doubles)) return false;
  ints[0] = j;
  ints[1] = kind;
  doubles[0] = value;
  return true;
}

int integer_index(const MipPresolveContext *ctx, int j) {
  const BbIpData *ip = ctx->ip;
  return ip && j < static_cast<int>(ip->int_map.size()) ? ip->int_map[j] : -1;
}

bool live_entry(const MipPresolveContext *ctx, int k, double a) {
  return a != 0.0 && ctx->col_status[k] >= 0;
}

// Rounds toward zero after moving the value 1e-6 away from zero, as the integer bounds of a
// transformed column are computed.
int whole_part(double v) {
  return static_cast<int>(v < 0 ? v - 1e-6 : v + 1e-6);
}

// The double bounds of x' for x = a + b x'; an infinite bound changes sign when b < 0 swaps them.
void transform_bounds(double *lower, double *upper, double a, double b) {
  const bool lf = *lower > -kActivityInfinity, uf = *upper < kActivityInfinity;
  const double l = lf ? (*lower - a) / b : -kStoredInfinity;
  const double u = uf ? (*upper - a) / b : kStoredInfinity;
  if (b > 0) {
    *lower = l;
    *upper = u;
  } else {
    *lower = uf ? u : -kStoredInfinity;
    *upper = lf ? l : kStoredInfinity;
  }
}

// (v - a) / b for whole a and b != 0, rounded inward: up for a lower bound, down for an upper
// one (integer division alone rounds toward zero, which loosens a bound that is no multiple).
int inward_quotient(int v, int a, int b, bool is_lower) {
  const int64_t n = int64_t{v} - a;
  int64_t q = n / b;
  if (q * b != n) {
    const bool positive = (n < 0) == (b < 0);
    if (is_lower && positive) ++q;
    if (!is_lower && !positive) --q;
  }
  return static_cast<int>(std::clamp<int64_t>(q, INT32_MIN, INT32_MAX));
}

// The integer bounds of x' likewise; infinite ones are left alone (negated when they swap).
// That rounding needs a whole multiplier: for |b| < 1 the bounds are rounded inward from
// the new double bounds instead, so that no division by zero can arise.
void transform_int_bounds(int *lo, int *up, double a, double b, double new_lower,
                          double new_upper) {
  const bool lf = *lo > kIntLowerInfinite, uf = *up < kIntUpperInfinite;
  const int ia = whole_part(a), ib = whole_part(b);
  auto scaled = [&](int v, double bound, bool is_lower) {
    if (ib != 0) return inward_quotient(v, ia, ib, is_lower);
    return static_cast<int>(is_lower ? std::ceil(bound - 1e-6) : std::floor(bound + 1e-6));
  };
  if (b > 0) {
    if (lf) *lo = scaled(*lo, new_lower, true);
    if (uf) *up = scaled(*up, new_upper, false);
    return;
  }
  const int old_lo = *lo, old_up = *up;
  *lo = uf ? scaled(old_up, new_lower, true) : -old_up;
  *up = lf ? scaled(old_lo, new_upper, false) : -old_lo;
}

// The coefficient of column j in row r of the row-wise copy becomes v.
void set_row_entry(SparseMatrix *rw, int r, int j, double v) {
  for (int p = rw->start[r]; p < rw->start[r + 1]; ++p) {
    if (rw->index[p] != j) continue;
    rw->value[p] = v;
    return;
  }
}

}  // namespace

int mippresl_record_shift(MipPresolveContext *ctx, PresolveStack *stack, int j, double delta) {
  if (!push_column_value(stack, j, kMipRecShift, delta)) return 0;
  ctx->changed = 1;
  mark_recorded(stack, j);
  return 1;
}

void mippresl_elim_drop_column_at_value(MipPresolveContext *ctx, PresolveStack *stack, int j,
                                        double x, PresolveCounters *counters,
                                        const SparseVectorView &column) {
  mippresl_drop_graph_node(ctx, j);
  const ColumnDrop drop{ctx->lp,  ctx->rhs, ctx->col_status, stack,
                        counters, nullptr,  nullptr,         ctx->lp->coef_tol};
  presolve_drop_column(drop, j, x, ctx->costs[j], column.count, column.index, column.value, -1);
}

int mippresl_elim_remove_column_at_value(MipPresolveContext *ctx, PresolveStack *stack, int j,
                                         PresolveCounters *counters,
                                         const SparseVectorView &column) {
  const double x = ctx->lower[j];
  if (!push_column_value(stack, j, kMipRecFixed, x)) return 0;
  if (counters) --counters->cols;
  mippresl_elim_drop_column_at_value(ctx, stack, j, x, counters, column);
  return 1;
}

int mippresl_elim_remove_fixed_column(MipPresolveContext *ctx, PresolveStack *stack, int j,
                                      PresolveCounters *counters, const SparseVectorView &column) {
  if (ctx->col_status[j] < 0) return 1;
  const double x = ctx->lower[j];
  const int k = integer_index(ctx, j);
  if (k < 0 || std::fabs(x) > kIntRecordLimit) {
    if (!push_column_value(stack, j, kMipRecFixed, x)) return 0;
  } else {
    int32_t *ints;
    double *doubles;
    if (!presolve_push_record(stack, 3, 0, &ints, &doubles)) return 0;
    ints[0] = ctx->ip->int_lower[k];
    ints[1] = j;
    ints[2] = kMipRecFixedInteger;
  }
  if (counters) {
    if (k >= 0) --counters->int_cols;
    if (ctx->binary_marks && ctx->binary_marks[j]) --counters->bin_cols;
    --counters->cols;
  }
  if (ctx->binary_marks) ctx->binary_marks[j] = 0;
  mippresl_elim_drop_column_at_value(ctx, stack, j, x, counters, column);
  return 1;
}

int mippresl_record_substitution(MipPresolveContext *ctx, PresolveStack *stack, double lower,
                                 double upper, double rhs, const SparseVectorView &equation, int j,
                                 double a_j) {
  int m = 0;
  for (int e = 0; e < equation.count; ++e)
    if (equation.index[e] != j && equation.value[e] != 0.0) ++m;
  int32_t *ints;
  double *doubles;
  if (!presolve_push_record(stack, m + 4, m + 4, &ints, &doubles)) return 0;
  int at = 0;
  for (int e = 0; e < equation.count; ++e) {
    mark_recorded(stack, equation.index[e]);
    if (equation.index[e] == j || equation.value[e] == 0.0) continue;
    ints[at] = equation.index[e];
    doubles[at++] = equation.value[e];
  }
  ints[m] = m;
  ints[m + 1] = 0;
  ints[m + 2] = j;
  ints[m + 3] = kMipRecSubstitution;
  doubles[m] = a_j;
  doubles[m + 1] = rhs;
  doubles[m + 2] = lower;
  doubles[m + 3] = upper;
  mark_recorded(stack, j);
  mippresl_drop_graph_node(ctx, j);
  return 1;
}

int mippresl_record_column_from_row(MipPresolveContext *ctx, PresolveStack *stack, double *costs,
                                    int adjust, int i, int j, double a_ij,
                                    PresolveCounters *counters, int int_flag) {
  const SparseMatrix *rw = ctx->lp->row_matrix;
  const int begin = rw->start[i], end = rw->start[i + 1];
  auto listed = [&](int p) {
    return rw->index[p] != j && live_entry(ctx, rw->index[p], rw->value[p]);
  };
  int m = 0;
  for (int p = begin; p < end; ++p)
    if (listed(p)) ++m;
  int32_t *ints;
  double *doubles;
  if (!presolve_push_record(stack, m + 4, m + 4, &ints, &doubles)) return 0;
  const double ratio = costs ? costs[j] / a_ij : 0.0;
  int at = 0;
  for (int p = begin; p < end; ++p) {
    const int k = rw->index[p];
    mark_recorded(stack, k);
    if (!listed(p)) continue;
    ints[at] = k;
    doubles[at++] = rw->value[p];
    if (costs) costs[k] -= rw->value[p] * ratio;
    if (adjust) {
      --ctx->col_status[k];
      if (counters) --counters->nnz;
    }
  }
  ints[m] = m;
  ints[m + 1] = int_flag;
  ints[m + 2] = j;
  ints[m + 3] = kMipRecSubstitution;
  doubles[m] = a_ij;
  doubles[m + 1] = ctx->rhs[i];
  doubles[m + 2] = ctx->lower[j];
  doubles[m + 3] = ctx->upper[j];
  mark_recorded(stack, j);
  mippresl_drop_graph_node(ctx, j);
  return 1;
}

int mippresl_transform_column(MipPresolveContext *ctx, PresolveStack *stack, int j, double a,
                              double b) {
  int32_t *ints;
  double *doubles;
  if (!presolve_push_record(stack, 2, 2, &ints, &doubles)) return 3;
  ints[0] = j;
  ints[1] = kMipRecTransform;
  doubles[0] = a;
  doubles[1] = b;
  mark_recorded(stack, j);
  ctx->changed = 1;
  mippresl_drop_graph_node(ctx, j);
  BbLpData *lp = ctx->lp;
  SparseMatrix *cw = lp->col_matrix;
  for (int p = cw->start[j]; p < cw->start[j + 1]; ++p) {
    const int r = cw->index[p];
    const double t = cw->value[p];
    if (t == 0.0 || (lp->row_flags[r] & kRowIgnored)) continue;
    ctx->rhs[r] -= a * t;
    cw->value[p] = t * b;
    set_row_entry(lp->row_matrix, r, j, t * b);
    bblpdata_mark_stale(lp, r);
    lp->row_class[r] = kRowMixed;
  }
  transform_bounds(&ctx->lower[j], &ctx->upper[j], a, b);
  const int k = integer_index(ctx, j);
  if (k >= 0) {
    int &lo = ctx->ip->int_lower[k], &up = ctx->ip->int_upper[k];
    transform_int_bounds(&lo, &up, a, b, ctx->lower[j], ctx->upper[j]);
    if (lo > kIntLowerInfinite) ctx->lower[j] = lo;
    if (up < kIntUpperInfinite) ctx->upper[j] = up;
  }
  lp->obj_constant += a * ctx->costs[j];
  ctx->costs[j] *= b;
  // The objective row's sums held the old cost and bounds of the column.
  lp->obj_flags |= kRowStale;
  return 0;
}
