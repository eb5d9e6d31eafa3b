// The lifted cover cut: the knapsack of the row, the cover and the sequential lifting.
#include "mip/cuts/lifted_cover_cut.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "mip/context/bnb_context.h"
#include "mip/context/cut_arith.h"
#include "mip/cuts/rounding_cut_measures.h"

namespace {

constexpr double kInfinite = 1e30;
// A range at or beyond this makes the knapsack's capacity unbounded.
constexpr double kHugeRange = 1e8;
// A cover is offered only when violated by at least this much.
constexpr double kLeastViolation = 0.05;
// The table's room beyond twice the number of 0/1 entries, and the least spare room.
constexpr int kTableSlack = 20;
constexpr int kSpareRoom = 11;

// The knapsack sum a_k y_k <= b over the listed 0/1 entries (positions in the row).
struct Knapsack {
  double *a;            // the row's coefficients, complemented entries negated
  const double *value;  // v_k, the entries' values in the knapsack's sense
  int *list;
  int c;
  double b;
};

bool is_zero_one(MipBnbContext *ctx, const int *cols, const double *ranges, const double *lower,
                 int ncols, int k) {
  if (ranges[k] != 1) return false;
  const int j = cols[k];
  const std::vector<int> &map = ctx->ipdata.int_map;
  if (j < static_cast<int>(map.size()) && map[j] >= 0) return true;
  return j < ncols && cut_integral_valued_usable(ctx->lpdata.col_flags, j, lower[j], lower[j] + 1,
                                                 ctx->settings.zero_tol);
}

// The least-weight table: A[m] is the least weight of the 0/1 variables that gives the lifted
// inequality's left-hand side the value m, for m up to h.
struct LiftTable {
  double *A;
  int cap;
  int h = 0;
};

// The largest m <= top with A[m] <= limit, or -1.
int largest_within(const LiftTable &t, int top, double limit) {
  for (int m = top; m >= 0; --m) {
    if (t.A[m] <= limit) return m;
  }
  return -1;
}

// Takes a variable of weight a with the coefficient alpha into the table; with `grow` the table
// also reaches alpha beyond its end. False when it would not fit.
bool add_to_table(LiftTable *t, double a, int alpha, bool grow, int top) {
  if (alpha <= 0) return true;
  if (grow) {
    if (t->h + alpha >= t->cap) return false;
    for (int m = t->h + alpha; m > t->h; --m) t->A[m] = a + t->A[m - alpha];
  }
  for (int m = top; m >= alpha; --m) t->A[m] = std::min(t->A[m], a + t->A[m - alpha]);
  if (grow) t->h += alpha;
  return true;
}

// Cover and lifting over the sorted list; the cut (over the knapsack's variables) in cut and
// *K, its violation in the return value (0: no cut).
double lift_cover(Knapsack *ks, LiftTable *t, int *in_cover, double *cut, double *K_out, double eps,
                  double min_violation) {
  const int c = ks->c;
  const double *v = ks->value;
  int pos = 0;
  double used = 0;
  for (; pos < c && v[ks->list[pos]] >= 1 - eps; ++pos) used += ks->a[ks->list[pos]];
  const int ones_end = pos;
  double f = ks->b - used, E = used - ks->b;
  const double g = (std::fabs(ks->b) + 1) * eps / 10;
  int cover_end = pos;
  for (; cover_end < c && v[ks->list[cover_end]] >= eps && E <= g; ++cover_end) {
    E += ks->a[ks->list[cover_end]];
    in_cover[cover_end] = 1;
  }
  if (!(E > g)) return 0;
  int cover_size = cover_end - ones_end;
  for (int p = cover_end - 2; p >= ones_end; --p) {
    const double a = ks->a[ks->list[p]];
    if (E - a > (std::fabs(a) + 1) * eps / 10) {
      E -= a;
      in_cover[p] = 0;
      --cover_size;
    }
  }
  int K = cover_size - 1;
  if (K + 2 > t->cap) return 0;
  // The cover weights in ascending order, as prefix sums.
  t->A[0] = 0;
  int filled = 0;
  for (int p = ones_end; p < cover_end; ++p) {
    if (!in_cover[p]) continue;
    cut[ks->list[p]] = 1;
    const double a = ks->a[ks->list[p]];
    int m = ++filled;
    while (m > 1 && t->A[m - 1] > a) {
      t->A[m] = t->A[m - 1];
      --m;
    }
    t->A[m] = a;
  }
  for (int m = 1; m <= filled; ++m) t->A[m] += t->A[m - 1];
  t->h = K + 1;
  double V = -K;
  for (int p = ones_end; p < cover_end; ++p) V += cut[ks->list[p]] * v[ks->list[p]];
  int p = cover_end;
  for (; p < c && v[ks->list[p]] >= eps; ++p) {
    const int k = ks->list[p];
    const int m = largest_within(*t, K, f - ks->a[k] + eps);
    const int alpha = m < 0 ? K : K - m;
    if (!add_to_table(t, ks->a[k], alpha, true, t->h)) return 0;
    cut[k] = alpha;
    V += alpha * v[k];
  }
  if (V < std::max(kLeastViolation, min_violation)) return 0;
  for (int q = 0; q < ones_end; ++q) {
    const int k = ks->list[q];
    f += ks->a[k];
    const int u = largest_within(*t, t->h, f + eps);
    const int alpha = u < 0 ? 0 : u - K;
    K += alpha;
    if (!add_to_table(t, ks->a[k], alpha, true, t->h)) return 0;
    cut[k] = alpha;
  }
  for (; p < c; ++p) {
    const int k = ks->list[p];
    const int m = largest_within(*t, K, f - ks->a[k] + eps);
    const int alpha = m < 0 ? K : K - m;
    add_to_table(t, ks->a[k], alpha, false, K);
    cut[k] = alpha;
  }
  *K_out = K;
  return V;
}

void negate(double *v, int n) {
  for (int k = 0; k < n; ++k) v[k] = -v[k];
}

}  // namespace

int divbandb_lifted_cover_cut(MipBnbContext *ctx, double rhs, int count, const int *cols,
                              double *coefs, double *cut, double *cut_rhs, int *sense,
                              const double *x, const double *slacks, const double *lower,
                              const double *ranges, double *score, int *list, double *work,
                              int room, int work_room, int direction, int n, double eps,
                              double min_violation) {
  *score = 0;
  *sense = 0;
  if (direction == 0 || count == 0 || room < count) return 0;
  const int ncols = n < 0 ? ctx->lpdata.col_count : n;
  const int R = room - count;
  const bool greater = direction < 0;
  double b = greater ? -rhs : rhs;
  if (greater) negate(coefs, count);
  int c = 0;
  double P = 0;
  for (int k = 0; k < count; ++k) {
    cut[k] = 0;
    const double a = coefs[k];
    if (is_zero_one(ctx, cols, ranges, lower, ncols, k)) {
      list[c++] = k;
      if (a >= 0) P += a;
    } else if (a < 0 && std::fabs(b) < kInfinite) {
      b = ranges[k] >= kHugeRange ? kInfinite : b - a * ranges[k];
    }
  }
  if (b == kInfinite || !(b - P < 0)) c = 0;
  const int cap = std::min(2 * c + kTableSlack, R);
  if (c <= 0 || c + kSpareRoom >= R || work_room < 2 * count + cap) {
    if (greater) negate(coefs, count);
    return 0;
  }
  // The double scratch holds the values (in the knapsack's sense), the ratios and then the
  // complement marks, and the table; the int scratch the list and then the cover marks.
  double *value = work, *ratio = work + count;
  for (int t = 0; t < c; ++t) {
    const int k = list[t];
    const int j = cols[k];
    const double y = j < ncols ? x[j] - lower[j] : slacks ? std::fabs(slacks[j - ncols]) : 0.0;
    const double a = coefs[k];
    ratio[k] = a > 0 ? (1 - y) / a : a < 0 ? -y / a : kInfinite;
    value[k] = a < 0 ? 1 - y : y;
  }
  divbandb_sort_by_key(c, list, ratio);
  double *complemented = ratio;
  Knapsack ks{coefs, value, list, c, b};
  for (int t = 0; t < c; ++t) {
    const int k = list[t];
    complemented[k] = coefs[k] < 0;
    if (coefs[k] < 0) {
      ks.b -= coefs[k];
      coefs[k] = -coefs[k];
    }
  }
  for (int i = 0; i < c; ++i) {
    for (int j = i + 1; j < c; ++j) {
      if (value[list[j]] > value[list[i]]) std::swap(list[i], list[j]);
    }
  }
  int *in_cover = list + count;
  std::fill(in_cover, in_cover + c, 0);
  LiftTable table{work + 2 * count, cap};
  double K = 0;
  const double V = lift_cover(&ks, &table, in_cover, cut, &K, eps, min_violation);
  for (int t = 0; t < c; ++t) {
    const int k = list[t];
    if (complemented[k] == 0) continue;
    coefs[k] = -coefs[k];
    K -= cut[k];
    cut[k] = -cut[k];
  }
  if (greater) negate(coefs, count);
  if (V == 0) {
    std::fill(cut, cut + count, 0.0);
    return 1;
  }
  *score = V;
  *cut_rhs = K;
  *sense = 1;
  if (greater) {
    negate(cut, count);
    *cut_rhs = -K;
    *sense = -1;
  }
  return 1;
}
