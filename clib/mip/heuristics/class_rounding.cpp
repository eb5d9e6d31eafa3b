// The class-12 and one-sided rounding passes (see class_rounding.h).
#include "mip/heuristics/class_rounding.h"

#include <algorithm>
#include <cmath>

#include "mip/context/bnb_context.h"
#include "mip/heuristics/rounding_passes.h"
#include "mipdata/column_classes.h"
#include "model/solver_model.h"

namespace {

constexpr double kInfinity = 1e30;
// The classes of later refinements that round by their cost as class 6 does.
constexpr int kColOneSidedByCostA = 21;
constexpr int kColOneSidedByCostB = 22;

// The entries of row i.
struct RoundRow {
  const int *cols = nullptr;
  const double *values = nullptr;
  int count = 0;
  int col(int k) const { return lmatrix_plain_index(cols[k]); }
};

RoundRow row_entries(const MipBnbContext *ctx, int i) {
  const SparseMatrix *rm = ctx->lpdata.row_matrix;
  RoundRow row;
  if (!rm) return row;
  row.cols = rm->index + rm->start[i];
  row.values = rm->value + rm->start[i];
  row.count = rm->start[i + 1] - rm->start[i];
  return row;
}

bool is_free_row(const BbLpData &lp, int i) {
  return lp.row_sense[i] == kSenseFree;
}

// Whether the slack v breaks a row read with sign t at tolerance tol (t = 0 never breaks).
bool breaks(int t, double v, double tol) {
  return (t > 0 && v < -tol) || (t < 0 && v > tol);
}

// Whether moving column j from w_j to `value` breaks one of its rows.
bool value_breaks_row(const MipBnbContext *ctx, int j, double value, const double *w,
                      const double *s, double tol) {
  const BbLpData &lp = ctx->lpdata;
  const RoundColumn col = bnbround_column(ctx, j);
  for (int e = 0; e < col.count; ++e) {
    const int i = col.row(e);
    if (is_free_row(lp, i)) continue;
    if (breaks(bnbround_move_sense(lp, i), s[i] + col.values[e] * (w[j] - value), tol)) return true;
  }
  return false;
}

double model_lower(const MipBnbContext *ctx, int k) {
  return ctx->model->lower[k];
}

double model_upper(const MipBnbContext *ctx, int k) {
  return ctx->model->upper[k];
}

// Whether column j supports row i with coefficient a: lowering j takes room from the row.
bool supports(const BbLpData &lp, int i, double a) {
  return !is_free_row(lp, i) && bnbround_move_sense(lp, i) * a < 0;
}

// Calls visit(k) for every other column k of the rows that column j's rounding down presses
// (the rows that support it); stops and answers false when a visit answers false.
template <typename Visit>
bool each_forced_partner(const MipBnbContext *ctx, int j, Visit visit) {
  const BbLpData &lp = ctx->lpdata;
  const RoundColumn col = bnbround_column(ctx, j);
  for (int e = 0; e < col.count; ++e) {
    const int i = col.row(e);
    if (!supports(lp, i, col.values[e])) continue;
    const RoundRow row = row_entries(ctx, i);
    for (int q = 0; q < row.count; ++q) {
      const int k = row.col(q);
      if (k != j && !visit(k)) return false;
    }
  }
  return true;
}

// What rounding class-12 column j down from v costs with the forced moves of its partners; false
// when a partner cannot be forced to a finite bound of its safe side.
bool price_down(const MipBnbContext *ctx, int j, double v, const double *w, double *price) {
  *price = -bnbround_cost(ctx, j) * (v - std::trunc(v));
  return each_forced_partner(ctx, j, [&](int k) {
    const int cls = bnbround_class_of(ctx, k);
    const double c = bnbround_cost(ctx, k);
    if (cls == kColLockedUp && model_lower(ctx, k) > -kInfinity)
      *price += c * (model_lower(ctx, k) - w[k]);
    else if (cls == kColLockedDown && model_upper(ctx, k) < kInfinity)
      *price += c * (model_upper(ctx, k) - w[k]);
    else
      return false;
    return true;
  });
}

// The integer below v that class-12 column j rounds down to.
double class12_down(const MipBnbContext *ctx, int j, double v) {
  const double t = std::trunc(v);
  return t > v || t == model_upper(ctx, j) ? t - 1 : t;
}

bool up_breaks(const MipBnbContext *ctx, int j, const double *w, const double *s) {
  const double up = class12_down(ctx, j, w[j]) + 1;
  return value_breaks_row(ctx, j, up, w, s, ctx->settings.feas_tol);
}

void class12_up(MipBnbContext *ctx, int j, double *w, double *s, double *z) {
  bnbround_class12_move(ctx, w, s, z, j, class12_down(ctx, j, w[j]) + 1);
}

// The first and second value of a one-sided candidate, or false when it is already integral.
bool one_sided_values(const MipBnbContext *ctx, int j, int cls, double v, double *first,
                      double *second) {
  const int p = bnb_int_index(ctx, j);
  if (p < 0) return false;
  const double lo = ctx->ipdata.int_lower[p], hi = ctx->ipdata.int_upper[p];
  const double sc = ctx->lpdata.obj_sign * bnbround_cost(ctx, j);
  const bool by_cost =
      cls == kColLockedBoth || cls == kColOneSidedByCostA || cls == kColOneSidedByCostB;
  if (cls == kColVbDownLock || (by_cost && sc > 0)) {
    const double d = std::max(lo, std::floor(v));
    if (d == v) return false;
    *first = d < hi ? d + 1 : d;
    *second = d;
    return true;
  }
  if (cls == kColVbUpLock || by_cost) {
    const double u = std::min(hi, std::ceil(v));
    if (u == v) return false;
    *first = u > lo ? u - 1 : u;
    *second = u;
    return true;
  }
  return false;
}

// A two-entry inequality row of the short-column move: its right-hand side, sign and the
// coefficients of x and of y.
struct PairRow {
  int row = -1;
  double rhs = 0, cx = 0, cy = 0;
  int sign = 0;
};

// The range [lower, upper] that the two rows leave y when x takes the value `xv`.
void y_range(const PairRow *rows, double xv, double *lower, double *upper) {
  *lower = -kInfinity;
  *upper = kInfinity;
  for (int r = 0; r < 2; ++r) {
    const double limit = (rows[r].rhs - rows[r].cx * xv) / rows[r].cy;
    if (rows[r].sign * rows[r].cy < 0)
      *lower = std::max(*lower, limit);
    else
      *upper = std::min(*upper, limit);
  }
}

// The two rows of x and their other column y; false unless x's non-free entries are two
// two-entry inequality rows over the same y.
bool short_column_rows(const MipBnbContext *ctx, int x, PairRow *rows, int *y) {
  const BbLpData &lp = ctx->lpdata;
  const RoundColumn col = bnbround_column(ctx, x);
  if (col.count < 1 || col.count > 2) return false;
  int found = 0;
  *y = -1;
  for (int e = 0; e < col.count; ++e) {
    const int i = col.row(e);
    const RoundRow row = row_entries(ctx, i);
    if (row.count != 2) return false;
    if (is_free_row(lp, i)) continue;
    if (lp.row_sense[i] == kSenseEqual || found == 2) return false;
    const int q = row.col(0) == x ? 1 : 0;
    if (*y >= 0 && row.col(q) != *y) return false;
    *y = row.col(q);
    PairRow &pr = rows[found++];
    pr.row = i;
    pr.rhs = ctx->model->rhs[i];
    pr.cx = col.values[e];
    pr.cy = row.values[q];
    pr.sign = lp.row_sense[i];
  }
  return found == 2 && *y >= 0 && rows[0].cy != 0 && rows[1].cy != 0;
}

// The cone column of row i from work.cone_row_map, -1 when none.
int cone_column(const MipBnbContext *ctx, int i) {
  const std::vector<int> &map = ctx->work.cone_row_map;
  if (i >= static_cast<int>(map.size()) || map[i] == 0) return -1;
  return map[i] > 0 ? map[i] - 1 : ~map[i];
}

double entry_in_row(const MipBnbContext *ctx, int k, int i) {
  const RoundColumn col = bnbround_column(ctx, k);
  for (int e = 0; e < col.count; ++e)
    if (col.row(e) == i) return col.values[e];
  return 0;
}

// Whether every equality row of y can absorb y's move by `delta` through its cone column.
bool cone_rows_absorb(const MipBnbContext *ctx, int y, double delta, const double *w) {
  const BbLpData &lp = ctx->lpdata;
  const RoundColumn col = bnbround_column(ctx, y);
  for (int e = 0; e < col.count; ++e) {
    const int i = col.row(e);
    if (lp.row_sense[i] != kSenseEqual) continue;
    const int k = cone_column(ctx, i);
    if (k < 0) return false;
    const RoundColumn kc = bnbround_column(ctx, k);
    if (kc.count != 1 && (kc.count == 0 || kc.row(0) != i)) return false;
    const double b = col.values[e], sb = b > 0 ? 1.0 : -1.0;
    if (sb * b * delta > sb * entry_in_row(ctx, k, i) * w[k]) return false;
  }
  return true;
}

// Whether y's rows other than the pair allow its move up to `target` (up) or down to it.
bool other_rows_allow(const MipBnbContext *ctx, int y, const PairRow *rows, bool up, double target,
                      const double *w, const double *s, double tol) {
  const BbLpData &lp = ctx->lpdata;
  const RoundColumn col = bnbround_column(ctx, y);
  for (int e = 0; e < col.count; ++e) {
    const int i = col.row(e);
    if (i == rows[0].row || i == rows[1].row || is_free_row(lp, i)) continue;
    const int sigma = lp.row_sense[i];
    const double b = col.values[e];
    if (sigma == kSenseEqual) {
      if (cone_column(ctx, i) < 0) return false;
      continue;
    }
    const bool hurt_by_raising = sigma * b > 0;
    if (hurt_by_raising != up) continue;
    if ((s[i] - b * (target - w[y])) * sigma < -tol) return false;
  }
  return true;
}

// Moves y to `target` and lets each of its equality rows' cone columns take the row back to 0,
// never across 0.
void move_with_cone_columns(MipBnbContext *ctx, int y, double target, double *w, double *s,
                            double *z) {
  bnbround_shift_column(y, target, ctx, w, s, z);
  const RoundColumn col = bnbround_column(ctx, y);
  for (int e = 0; e < col.count; ++e) {
    const int i = col.row(e);
    if (ctx->lpdata.row_sense[i] != kSenseEqual) continue;
    const int k = cone_column(ctx, i);
    const double a = k < 0 ? 0 : entry_in_row(ctx, k, i);
    if (a == 0) continue;
    double v = (s[i] + w[k] * a) / a;
    if (v * w[k] < 0) v = 0;
    v = w[k] >= 0 ? std::clamp(v, 0.0, w[k]) : std::clamp(v, w[k], 0.0);
    bnbround_shift_column(k, v, ctx, w, s, z);
  }
}

}  // namespace

double bnbround_class12_move(MipBnbContext *ctx, double *w, double *s, double *z, int j,
                             double target) {
  if (target < w[j]) {
    each_forced_partner(ctx, j, [&](int k) {
      const double bound =
          bnbround_class_of(ctx, k) == kColLockedUp ? model_lower(ctx, k) : model_upper(ctx, k);
      if (std::fabs(bound) < kInfinity) bnbround_shift_column(k, bound, ctx, w, s, z);
      return true;
    });
  }
  bnbround_shift_column(j, target, ctx, w, s, z);
  return *z;
}

int bnbround_round_class12_columns(MipBnbContext *ctx, int num_candidates, const int *candidates,
                                   PricedColumn *records, int record_capacity, double *w, double *s,
                                   double *z) {
  const BbLpData &lp = ctx->lpdata;
  const int most = std::min((lp.col_count - 1) / 2, record_capacity);
  const double skip_tol = ctx->settings.feas_tol / 1000;
  int count = 0;
  for (int q = 0; q < num_candidates; ++q) {
    const int j = candidates[q];
    if (bnbround_class_of(ctx, j) != kColDominatedDown || !bnbround_in_selected_block(ctx, j))
      continue;
    const double v = w[j], f = std::trunc(v);
    const double nearest = v > f + 0.5 ? f + 1 : f;
    if (std::fabs(v - nearest) <= skip_tol) continue;
    double price = 0;
    if (!price_down(ctx, j, v, w, &price)) return 0;
    if (count >= most) return 0;
    records[count++] = PricedColumn{j, static_cast<float>(price * lp.obj_sign)};
  }
  std::sort(records, records + count,
            [](const PricedColumn &a, const PricedColumn &b) { return a.price < b.price; });
  int front = 0, back = count - 1;
  while (front <= back) {
    const int b = records[front].col;
    if (up_breaks(ctx, b, w, s)) {
      bnbround_class12_move(ctx, w, s, z, b, class12_down(ctx, b, w[b]));
      ++front;
      continue;
    }
    bool moved_back = false;
    while (back > front && !up_breaks(ctx, records[back].col, w, s)) {
      class12_up(ctx, records[back].col, w, s, z);
      --back;
      moved_back = true;
    }
    if (!moved_back) {
      class12_up(ctx, b, w, s, z);
      ++front;
    }
  }
  return 1;
}

int bnbround_round_one_sided_columns(MipBnbContext *ctx, int num_candidates, int num_tail,
                                     const int *candidates, double *w, double *s, double *z,
                                     double tol, int *list_len, int *list) {
  for (int q = 0; q < num_candidates - num_tail; ++q) {
    const int j = candidates[q];
    if (!bnbround_in_selected_block(ctx, j)) continue;
    double first = 0, second = 0;
    if (!one_sided_values(ctx, j, bnbround_class_of(ctx, j), w[j], &first, &second))
      continue;
    if (!value_breaks_row(ctx, j, first, w, s, tol)) {
      bnbround_shift_column(j, first, ctx, w, s, z);
    } else if (!value_breaks_row(ctx, j, second, w, s, tol)) {
      bnbround_shift_column(j, second, ctx, w, s, z);
    } else if (bnbround_round_short_column(ctx, j, w, s, z, tol) == 0) {
      if (!list) return 0;
      list[(*list_len)++] = j;
    }
  }
  return 1;
}

int bnbround_round_short_column(MipBnbContext *ctx, int x, double *w, double *s, double *z,
                                double tol) {
  PairRow rows[2];
  int y = -1;
  if (!short_column_rows(ctx, x, rows, &y)) return 0;
  const double v = w[x];
  double lo = 0, hi = 0;
  if (v >= 0 || ctx->node.col_lower[x] >= 0) {
    lo = std::max(0.0, std::trunc(v));
    hi = lo + 1;
  } else {
    hi = std::min(0.0, std::trunc(v));
    lo = hi - 1;
  }
  double l_lo = 0, u_lo = 0, l_hi = 0, u_hi = 0;
  y_range(rows, lo, &l_lo, &u_lo);
  y_range(rows, hi, &l_hi, &u_hi);
  const double a = std::min(u_lo, l_lo), b = std::min(u_hi, l_hi);
  const double wy = w[y];
  if (!(std::min(a, b) < wy && wy < std::max(a, b))) return 0;
  const double up_target = std::min(ctx->node.col_upper[y], std::max(a, b));
  const double down_target = std::max(ctx->node.col_lower[y], std::min(a, b));
  const bool up_ok = up_target < kInfinity &&
                     other_rows_allow(ctx, y, rows, true, up_target, w, s, tol) &&
                     cone_rows_absorb(ctx, y, up_target - wy, w);
  const bool down_ok = !up_ok && down_target > -kInfinity &&
                       other_rows_allow(ctx, y, rows, false, down_target, w, s, tol) &&
                       cone_rows_absorb(ctx, y, down_target - wy, w);
  if (!up_ok && !down_ok) return 0;
  move_with_cone_columns(ctx, y, up_ok ? up_target : down_target, w, s, z);
  const double xv = up_ok ? (l_lo > b ? lo : hi) : (l_lo < b ? lo : hi);
  bnbround_shift_column(x, xv, ctx, w, s, z);
  for (const PairRow &r : rows)
    if (r.sign * s[r.row] < -tol) return 0;
  return 1;
}
