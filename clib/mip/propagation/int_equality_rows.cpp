// Lifting and divisibility on integer equality rows (see int_equality_rows.h).
#include "mip/propagation/int_equality_rows.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numeric>

#include "core/sparse_matrix.h"
#include "mipdata/bblpdata_activity.h"

namespace {

constexpr int kMostDirectTerms = 10;  // the largest side whose range is summed term by term
constexpr int kCodeFixed = 0, kCodeFirst = 1, kCodeSecond = 2;

struct RowView {
  const int *index;
  const double *value;
  int count;
};

RowView row_view(const BbLpData &lp, int i) {
  const SparseMatrix *rows = lp.row_matrix;
  const int s = rows->start[i];
  return RowView{rows->index + s, rows->value + s, rows->start[i + 1] - s};
}

bool fixed_globally(const MipBnbContext *ctx, int j) {
  return ctx->node.col_lower[j] == ctx->node.col_upper[j];
}

bool in_block(const MipBnbContext *ctx, int j) {
  const BnbBlockState &b = ctx->blocks;
  return b.block_count == 0 || b.cur_block < 0 || b.col_block.empty() ||
         b.col_block[j] == b.cur_block + 1;
}

bool row_takes_part(const MipBnbContext *ctx, int i) {
  const BbLpData &lp = ctx->lpdata;
  if ((lp.row_flags[i] & (kRowIgnored | kRowNonlinear)) || lp.row_sense[i] != kSenseEqual ||
      lp.row_class.empty() || static_cast<unsigned char>(lp.row_class[i]) != kRowInteger)
    return false;
  const RowView r = row_view(lp, i);
  for (int e = 0; e < r.count; ++e)
    if (!in_block(ctx, lmatrix_plain_index(r.index[e]))) return false;
  return true;
}

// One side of a row's free integer columns: how many, how many with a finite upper bound, the
// smallest |coefficient| and the range sum |a| (upper - lower).
struct Side {
  int count = 0, finite = 0;
  double min_coef = 1e300, range = 0;
};

// The scan of the lifting: t, the right-hand side with every free column at its lower bound, and
// the two sides. False when a free continuous column or an infinite lower bound stops it.
bool scan_sides(const MipBnbContext *ctx, const RowView &r, double rhs, double *t, Side *pos,
                Side *neg) {
  const BbIpData &ip = ctx->ipdata;
  *t = rhs;
  for (int e = 0; e < r.count; ++e) {
    const int j = lmatrix_plain_index(r.index[e]);
    const double a = r.value[e];
    if (a == 0) continue;
    if (fixed_globally(ctx, j)) {
      *t -= a * ctx->node.col_lower[j];
      continue;
    }
    const int p = bnb_int_index(ctx, j);
    if (p < 0 || ip.int_lower[p] <= kIntLowerInfinite) return false;
    *t -= a * ip.int_lower[p];
    if (ip.int_lower[p] == ip.int_upper[p]) continue;
    Side &s = a > 0 ? *pos : *neg;
    ++s.count;
    s.min_coef = std::min(s.min_coef, std::fabs(a));
    if (ip.int_upper[p] < kIntUpperInfinite) {
      ++s.finite;
      s.range += std::fabs(a) * (double(ip.int_upper[p]) - ip.int_lower[p]);
    }
  }
  return true;
}

bool side_summable(const Side &s) {
  return s.count <= kMostDirectTerms && s.finite == s.count;
}

// Raises the lower bounds of the free columns of one sign (sign of a = `sign`) so that they
// supply at least *need; each rise takes a*k off *need and the side's range. Returns -1 when a
// column's bounds cross, else the columns fixed.
int lift_side(MipBnbContext *ctx, const RowView &r, double sign, Side *side, double *need,
              const IntRecordTarget &t, int *result, int *error) {
  const BbIpData &ip = ctx->ipdata;
  const double tol_a = std::max(1e-5, ctx->settings.inttol);
  const double tol_b = std::max(10 * ctx->settings.inttol, 1e-4);
  int fixed = 0;
  for (int e = 0; e < r.count && *need >= tol_a; ++e) {
    const int j = lmatrix_plain_index(r.index[e]);
    const double a = std::fabs(r.value[e]);
    const int p = bnb_int_index(ctx, j);
    if (r.value[e] * sign <= 0 || fixed_globally(ctx, j) || p < 0 ||
        ip.int_lower[p] == ip.int_upper[p])
      continue;
    const int lo = ip.int_lower[p], up = ip.int_upper[p];
    const double v = std::max(0.0, (*need - side->range + (double(up) - lo) * a) / a);
    int k = static_cast<int>(v + 0.5);
    if (k < v - tol_b) ++k;
    const long long nl = static_cast<long long>(lo) + k;
    if (nl > up) return -1;
    if (k <= 0) continue;
    const IntBoundRequest lower{1, true, double(lo), lo + v, lo, static_cast<int>(nl)};
    if ((*error = bandb_record_int_tightening(ctx, p, j, lower, {}, t, result))) return fixed;
    *need -= a * k;
    side->range -= a * k;
    if (ip.int_lower[p] == ip.int_upper[p]) ++fixed;
  }
  return fixed;
}

// Cases A and B of one row. Returns -1 when bounds cross, else 0.
int lift_row(MipBnbContext *ctx, const RowView &r, double rhs, const IntRecordTarget &t,
             int *result, int *error) {
  double rest = 0;
  Side pos, neg;
  if (!scan_sides(ctx, r, rhs, &rest, &pos, &neg) || pos.count == 0 || neg.count == 0) return 0;
  const bool direct =
      side_summable(pos) || side_summable(neg);  // the other side's range follows from the row
  if (!direct) return 0;
  const double tol_a = std::max(1e-5, ctx->settings.inttol);
  int fixed = 0;
  double need = neg.min_coef + rest;
  if (rest < -(std::fabs(rest) + 1) * tol_a && need > tol_a && pos.finite == pos.count) {
    fixed = lift_side(ctx, r, 1.0, &pos, &need, t, result, error);
    if (fixed < 0 || *error) return fixed < 0 ? -1 : 0;
  }
  need = pos.min_coef - rest;
  if (fixed == 0 && rest > (std::fabs(rest) + 1) * tol_a && need > tol_a &&
      neg.finite == neg.count) {
    if (lift_side(ctx, r, -1.0, &neg, &need, t, result, error) < 0) return -1;
  }
  return 0;
}

// The divisor groups of a row: the entries' codes, the groups' gcds and sizes, and K, the
// right-hand side less the fixed columns' terms. False when the row cannot take part.
struct Groups {
  int g1 = 0, g2 = 0, s1 = 0, s2 = 0;
  double k = 0;
};

bool integral(double v, double tol) {
  return std::fabs(v - std::round(v)) <= tol && std::fabs(v) < 2147483645.0;
}

bool scan_groups(const MipBnbContext *ctx, const RowView &r, double rhs, int *codes, Groups *g) {
  const BbIpData &ip = ctx->ipdata;
  const double zt = std::max(ctx->settings.zero_tol, 1e-12);
  g->k = rhs;
  for (int e = 0; e < r.count; ++e) {
    codes[e] = kCodeFixed;
    const int j = lmatrix_plain_index(r.index[e]);
    const double a = r.value[e];
    if (a == 0) continue;
    const int p = bnb_int_index(ctx, j);
    if (fixed_globally(ctx, j)) {
      g->k -= a * ctx->node.col_lower[j];
      continue;
    }
    if (p < 0) return false;
    if (ip.int_lower[p] == ip.int_upper[p]) {
      g->k -= a * ip.int_lower[p];
      continue;
    }
    if (!integral(a, zt)) return false;
    const int c = static_cast<int>(std::fabs(a) + zt);
    const int j1 = g->s1 ? std::gcd(g->g1, c) : c;
    if (j1 >= 2 || g->s1 == 0) {
      g->g1 = j1, ++g->s1, codes[e] = kCodeFirst;
      continue;
    }
    const int j2 = g->s2 ? std::gcd(g->g2, c) : c;
    if (j2 < 2 && g->s2 > 0) return false;
    g->g2 = j2, ++g->s2, codes[e] = kCodeSecond;
  }
  return integral(g->k, 1e-9 * std::max(1.0, std::fabs(g->k)));
}

// Stores the rule "coef * x_j divisible by d" at the root when rules can be kept.
void store_rule(const MipBnbContext *ctx, const IntRecordTarget &t, MultipleRules *rules, int j,
                int coef, int d) {
  const bool at_root = t.node < 0 || t.node == ctx->tree.root_node;
  if (!rules || !at_root) return;
  if (rules->mult_found && rules->mult_coef.empty()) return;  // the arrays could not be made
  rules->mult_found = 1;
  if (rules->mult_coef.empty()) {
    try {
      rules->mult_coef.assign(static_cast<size_t>(ctx->lpdata.col_count), 0);
      rules->mult_div.assign(static_cast<size_t>(ctx->lpdata.col_count), 0);
    } catch (const std::bad_alloc &) {
      rules->mult_coef.clear(), rules->mult_div.clear();
      return;
    }
  }
  rules->mult_coef[j] = coef, rules->mult_div[j] = d;
}

// The one column of the row outside the other group's divisor `other`: its term is divisible by
// gcd(other, |K|). Returns -1 when its bounds cross, 1 when a bound was rounded, else 0.
int divide_column(MipBnbContext *ctx, const IntPassInput &in, const IntRecordTarget &t, int j,
                  int coef, int other, const Groups &g, int *result, int *error) {
  const int r = static_cast<int>(std::fabs(g.k) + 0.5);
  const int d = r > 0 ? std::gcd(other, r) : other;
  if (d < 2) return 0;
  store_rule(ctx, t, in.rules, j, coef, d);
  const int p = bnb_int_index(ctx, j);
  const int lo = ctx->ipdata.int_lower[p], up = ctx->ipdata.int_upper[p];
  int nl = lo, nu = up;
  bandb_round_column_to_multiple(ctx, j, coef, d, &nl, &nu);
  if (nl > up || nu < lo || nl > nu) return -1;
  const bool lo_finite = lo > kIntLowerInfinite, up_finite = up < kIntUpperInfinite;
  const IntBoundRequest lower{nl > lo, lo_finite, double(lo), double(lo), lo, nl};
  const IntBoundRequest upper{nu < up, up_finite, double(up), double(up), up, nu};
  if (!lower.found && !upper.found) return 0;
  *error = bandb_record_int_tightening(ctx, p, j, lower, upper, t, result);
  return 1;
}

// The entry of the row with the given code (the group has one member).
int member(const RowView &r, const int *codes, int code) {
  for (int e = 0; e < r.count; ++e)
    if (codes[e] == code) return e;
  return -1;
}

// The divisibility step of one row. Returns -1 when bounds cross, else 0.
int divide_row(MipBnbContext *ctx, const IntPassInput &in, const IntRecordTarget &t,
               const RowView &r, double rhs, int *result, int *error) {
  Groups g;
  if (!scan_groups(ctx, r, rhs, in.entry_codes, &g) || g.s1 + g.s2 <= 1) return 0;
  bool changed = false;
  if (g.s2 == 1) {
    const int e = member(r, in.entry_codes, kCodeSecond);
    const int c =
        divide_column(ctx, in, t, lmatrix_plain_index(r.index[e]), g.g2, g.g1, g, result, error);
    if (c < 0) return -1;
    if (*error) return 0;
    changed |= c > 0;
  }
  if (g.s1 == 1 && g.s2 >= 1) {
    const int e = member(r, in.entry_codes, kCodeFirst);
    const int c =
        divide_column(ctx, in, t, lmatrix_plain_index(r.index[e]), g.g1, g.g2, g, result, error);
    if (c < 0) return -1;
    if (*error) return 0;
    changed |= c > 0;
  }
  if (!changed) return 0;
  return bandb_retighten_row_columns(ctx, in, t, r.count, r.index, result, error);
}

}  // namespace

void bandb_equality_row_divisibility(MipBnbContext *ctx, const IntPassInput &in,
                                     const IntRecordTarget &t, int *result, int *error) {
  *error = 0;
  BbLpData &lp = ctx->lpdata;
  if (in.strict || !lp.row_matrix) return;
  const double *rhs = in.rhs ? in.rhs : ctx->node.row_rhs.data();
  for (int i = 0; i < lp.row_count; ++i) {
    if (!row_takes_part(ctx, i)) continue;
    if (lp.row_flags[i] & kRowStale)
      bblpdata_recompute_row(&lp, rhs, in.lower, in.upper, ctx->ipdata.int_map.data(),
                             ctx->ipdata.int_lower.data(), ctx->ipdata.int_upper.data(), i,
                             nullptr);
    const RowView r = row_view(lp, i);
    if (lift_row(ctx, r, rhs[i], t, result, error) < 0) {
      *result = -1;
      return;
    }
    if (*error) return;
    if (in.entry_codes && divide_row(ctx, in, t, r, rhs[i], result, error) < 0) {
      *result = -1;
      return;
    }
    if (*error) return;
  }
}
