// The complemented mixed-integer rounding cut: complementing, the single-entry cut, the cut
// coefficients, the link caps and the rounding of all-integer cuts.
#include "mip/cuts/mir_cut.h"

#include <algorithm>
#include <cmath>

#include "mip/context/bnb_context.h"
#include "mip/context/cut_arith.h"
#include "mip/context/separation_workspace.h"
#include "mip/cuts/rounding_cut_measures.h"

namespace {

constexpr double kHuge = 1e8;
constexpr double kSmallFraction = 1e-4;
constexpr double kGain = 1.01;
constexpr int kMaxCandidates = 100;
// The complementing by candidates stops once the right-hand side is this far from integral.
constexpr double kEnoughDistance = 0.1;

struct MirRow {
  RoundingRow row;
  double beta;
  double e, delta;
  int ncols;
};

double frac_of(const MirRow &r, double w) {
  return std::max(0.0, w - std::floor(w + r.e / 2));
}

double dist_of(const MirRow &r, double w) {
  const double f = frac_of(r, w);
  return std::min(f, 1 - f);
}

bool is_structural(const MirRow &r, int k) {
  return rounding_entry_var(r.row, k) < r.ncols;
}

// The multiplier of a linked entry (0: not linked); only uncomplemented structural entries can
// be.
double link_of(const MirRow &r, int k) {
  if (rounding_is_complemented(r.row, k) || !is_structural(r, k)) return 0;
  return divbandb_column_link(r.row.ws, r.row.idx[k]);
}

// The entry's distance from the end it is measured from.
double measured_value(const MirRow &r, int k) {
  return rounding_shifted_value(r.row, k);
}

bool is_significant(const MirRow &r, int k, double floor_tol) {
  return std::fabs(r.row.a[k]) > std::min(floor_tol, (1 + r.row.u[k]) * r.e);
}

void flip(MirRow *r, int k) {
  rounding_flip_entry(&r->row, k, &r->beta);
}

// Undoes every complementing; with a cut, carries it into the cut and its right-hand side.
void uncomplement(MirRow *r, double *cut, double *rhs, bool with_cut) {
  for (int k = 0; k < r->row.n; ++k) {
    if (!rounding_is_complemented(r->row, k)) continue;
    if (with_cut) {
      *rhs -= r->row.u[k] * cut[k];
      cut[k] = -cut[k];
    }
    flip(r, k);
  }
}

struct Greedy {
  int integers = 0, inside = 0, first_inside = -1;
};

// Step of the greedy complementing over the entries in order. With `closest_bound` every entry in
// the upper half of its range is measured from its upper end whatever the right-hand side gains
// (the bound substitution of the tableau rows' cuts).
Greedy complement_greedily(MirRow *r, double *cut, bool closest_bound) {
  Greedy g;
  double o = dist_of(*r, r->beta);
  for (int k = 0; k < r->row.n; ++k) {
    cut[k] = 0;
    const double a = r->row.a[k], range = r->row.u[k];
    if (!(std::fabs(a) > r->e) || !(range > 0)) continue;
    if (rounding_is_integer_like(r->row, k)) ++g.integers;
    const double u = rounding_plain_value(r->row, k);
    const double tau = (std::fabs(u) + 1) * r->delta;
    if (u > tau && u < range - tau) {
      if (g.inside++ == 0) g.first_inside = k;
    }
    const double w = link_of(*r, k);
    const bool may = 2 * u >= range && (w == 0 || u >= w);
    if (may && (closest_bound || dist_of(*r, r->beta - range * a) >= kGain * o)) {
      flip(r, k);
      o = dist_of(*r, r->beta);
    }
  }
  return g;
}

// The cut of a row with one entry p strictly inside its range on a linked column; false when the
// row does not qualify.
bool single_inside_cut(MirRow *r, const Greedy &g, double *cut, double *rhs) {
  if (g.inside != 1) return false;
  const int p = g.first_inside;
  const double w = link_of(*r, p);
  if (w == 0) return false;
  const double ap = std::fabs(r->row.a[p]);
  const double f0 = frac_of(*r, r->beta);
  const bool unit = ap == 1;
  const bool pattern =
      (!unit && g.integers == 0) ||
      (unit && (g.integers == 0 || 10 * f0 <= kSmallFraction || 10 * (1 - f0) < kSmallFraction));
  const double xp = rounding_plain_value(r->row, p);
  if (!pattern || !(xp > kSmallFraction && xp < w - (w + 1) * kSmallFraction)) return false;
  const double s = g.integers > 0 ? -1 : 1;
  // The other entries take s beta or s beta - s a_p w: the second is at most -(w - s beta) only
  // when s a_p is negative or at least 1.
  const double sap = s * r->row.a[p];
  if (sap > 0 && sap < 1) return false;
  for (int m = 0; m < r->row.n; ++m) {
    if (m == p || !is_significant(*r, m, 1e-6) || !(r->row.u[m] > 0)) continue;
    if (r->row.u[m] <= 2 * measured_value(*r, m)) flip(r, m);
  }
  const double G = s * r->beta, T = w - G;
  if (!(G > kSmallFraction && T > kSmallFraction)) return false;
  const double H = divbandb_real_gcd(G, T, 1e-7);
  const double dg = H > 1 ? G / H : G, dt = H > 1 ? T / H : T, v = H > 1 ? H : 1;
  for (int m = 0; m < r->row.n; ++m) {
    cut[m] = 0;
    if (m == p || !is_significant(*r, m, 1e-6) || !(r->row.u[m] > 0)) continue;
    const double d = s * r->row.a[m];
    double c = d > 0 ? d / dg : -d / dt;
    const double C = link_of(*r, m);
    if (C > 0 && c * C > v) c = (v + r->delta) / C;
    if (bnb_int_index(r->row.ctx, rounding_entry_var(r->row, m)) >= 0 && is_structural(*r, m))
      c = std::min(c, v);
    cut[m] = c;
  }
  *rhs = 1;
  return true;
}

// Complements further entries whose complement moves a nearly integral right-hand side away.
void complement_near_integral(MirRow *r) {
  const double f0 = frac_of(*r, r->beta);
  if (!(f0 > kSmallFraction && 1 - f0 < kSmallFraction)) return;
  for (int k = 0; k < r->row.n; ++k) {
    const double range = r->row.u[k];
    if (rounding_is_complemented(r->row, k) || !is_significant(*r, k, 1e-6)) continue;
    if (!(range > 0 && range < kHuge && range <= 2 * rounding_plain_value(r->row, k))) continue;
    if (dist_of(*r, r->beta - range * r->row.a[k]) >= dist_of(*r, r->beta)) flip(r, k);
  }
}

// Complements, best gain first, entries that move a right-hand side still nearly integral.
void complement_candidates(MirRow *r, double *key, int *list, int work_room) {
  const double f0 = frac_of(*r, r->beta);
  if (!(f0 < kSmallFraction || 1 - f0 < kSmallFraction) || work_room < 2 * r->row.n) return;
  const double o = dist_of(*r, r->beta);
  int listed = 0;
  for (int k = 0; k < r->row.n && listed < kMaxCandidates; ++k) {
    const double a = r->row.a[k], range = r->row.u[k];
    if (rounding_is_complemented(r->row, k) || !(a > std::min(1e-5, (1 + range) * r->e))) continue;
    if (!(range > 0 && range < kHuge)) continue;
    const double d = dist_of(*r, r->beta - range * a);
    if (!(d > kGain * o)) continue;
    key[k] = -d;
    list[listed++] = k;
  }
  divbandb_sort_by_key(listed, list, key);
  for (int t = 0; t < listed; ++t) {
    const int k = list[t];
    const double cur = dist_of(*r, r->beta);
    if (cur > kEnoughDistance) break;
    if (is_significant(*r, k, 1e-6) &&
        dist_of(*r, r->beta - r->row.u[k] * r->row.a[k]) > kGain * cur)
      flip(r, k);
  }
}

// The rounding coefficient of an integer entry.
double integer_coef(const MirRow &r, int k, double d, double g, double v) {
  const double E = std::fabs(d) > kHuge ? 0 : frac_of(r, d);
  double F = 0;
  const int j = rounding_entry_var(r.row, k);
  const double Y = link_of(r, k);
  const double V = r.row.ws && is_structural(r, k) ? sepwork_vub_capacity(*r.row.ws, j) : kHuge;
  if (Y > 1 && V < kHuge && std::fabs(d) * Y < kHuge) {
    const double H = frac_of(r, Y * d);
    const double Hp = g <= H ? (1 - H) / v : H / g;
    const double Gv = g <= E ? (1 - E) / v : Y * E / g;
    if (Hp < Gv) F = (Hp - Gv) / V * (g <= E ? v : g);
  }
  if (std::fabs(E - g) < r.e) return std::max(0.0, g + F) / g;
  if (E < g) return std::max(0.0, E + F) / g;
  return std::max(0.0, 1 - E + F) / v;
}

// The rounding coefficient of a continuous entry.
double continuous_coef(const MirRow &r, int k, double d, double g, double v) {
  const double Y = link_of(r, k);
  const int j = rounding_entry_var(r.row, k);
  const double V = Y > 0 ? sepwork_vub_capacity(*r.row.ws, j) : kHuge;
  const bool linked = Y > 0 && V < kHuge;
  if (d > 0) {
    double A = 0;
    if (linked && Y * d > 1) {
      const double Ep = Y * d > kHuge ? 0 : frac_of(r, Y * d);
      A = g < Ep ? (((1 - Ep) * g) / v - Y * d) / V : (Ep - Y * d) / V;
    }
    return std::max(0.0, d + std::min(A, 0.0)) / g;
  }
  double A = 0;
  if (linked && Y * d < -1) {
    const double Ep = frac_of(r, Y * d);
    A = g < Ep ? ((1 - Y * d) - Ep) / V : (Y * d + Ep * v / g) / V;
  }
  return std::max(0.0, std::min(A, 0.0) - d) / v;
}

// Rounds an all-integer cut sum c y >= 1 to integer coefficients where its smallest fractional
// coefficient is small.
void round_integer_cut(const MirRow &r, double *cut, double *rhs) {
  const int n = r.row.n;
  for (int k = 0; k < n; ++k) {
    if (cut[k] >= 0.9999) cut[k] = 1;
  }
  const auto fractional_range = [&](double *lo, double *hi) {
    *lo = 0, *hi = 0;
    bool any = false;
    for (int k = 0; k < n; ++k) {
      if (cut[k] == 0 || cut[k] == 1) continue;
      *lo = any ? std::min(*lo, cut[k]) : cut[k];
      *hi = any ? std::max(*hi, cut[k]) : cut[k];
      any = true;
    }
  };
  double m = 0, R = 0;
  fractional_range(&m, &R);
  if (!(m > 0)) return;
  const double keep_tol = 1 - r.delta;
  double S = 0;
  for (int k = 0; k < n; ++k) {
    if (cut[k] != 0 && cut[k] <= 1e-5 && R + cut[k] < keep_tol) S += cut[k] * r.row.u[k];
  }
  if (R + S < 1 - std::max(1e-6, r.delta) && S > 0) {
    for (int k = 0; k < n; ++k) {
      if (cut[k] == 0) continue;
      if (cut[k] <= 1e-5 && R + cut[k] < keep_tol) {
        cut[k] = 0;
        continue;
      }
      cut[k] /= 1 - S;
      if (cut[k] >= keep_tol) cut[k] = 1;
    }
    fractional_range(&m, &R);
  }
  if (!(m >= std::max(r.delta, 1e-5) && m <= 0.01)) return;
  const double K = std::max(1.0, std::floor(1 / m + 0.999));
  for (int k = 0; k < n; ++k) {
    const double c = cut[k];
    if (c == 0) continue;
    if (c == 1) {
      cut[k] = K;
    } else if (c + m >= keep_tol) {
      cut[k] = K - 1;
    } else {
      const double whole = std::floor(c * K + r.e);
      cut[k] = c * K - r.delta > whole ? whole + 1 : whole;
    }
  }
  *rhs = K;
}

// The Gomory mixed-integer cut of the complemented row; the sense (0: none).
int general_cut(MirRow *r, const Greedy &gr, double *cut, double *rhs) {
  for (int k = 0; k < r->row.n; ++k) {
    if (rounding_is_integer_like(r->row, k) && std::fabs(r->row.a[k]) > kHuge) return 0;
  }
  const double f0 = frac_of(*r, r->beta);
  if (f0 < kSmallFraction || 1 - f0 < kSmallFraction) return 0;
  const double g = f0, v = 1 - f0;
  int P = 0, Z = 0, Q = 0;
  for (int k = 0; k < r->row.n; ++k) {
    const double d = r->row.a[k];
    cut[k] = 0;
    if (!(std::fabs(d) >= r->e) || !(r->row.u[k] > 0)) continue;
    const bool integer = rounding_is_integer_like(r->row, k);
    double c = integer ? integer_coef(*r, k, d, g, v) : continuous_coef(*r, k, d, g, v);
    if (!(std::fabs(c) > r->e)) c = 0;
    const double C = link_of(*r, k);
    if (c != 0 && C > 0 && c * C > 1) {
      c = (r->delta + 1) / C;
      ++P;
    }
    cut[k] = c;
    Z += c != 0;
    Q += c != 0 && integer;
  }
  *rhs = 1;
  if (Q == Z && Z > 0) round_integer_cut(*r, cut, rhs);
  return gr.integers >= 1 || P >= 1 ? -1 : 0;
}

}  // namespace

double divbandb_column_link(const SeparationWorkspace *ws, int j) {
  if (!ws || !ws->lower || ws->lower[j] != 0 || !ws->vub_link || !ws->vlb_link || !ws->vub_coef ||
      !ws->vlb_coef)
    return 0;
  if (ws->vub_link[j] < 1 || ws->vub_link[j] != ws->vlb_link[j]) return 0;
  if (ws->col_marks && (ws->col_marks[j] & kColMarkScaledBound)) return 0;
  const double w = ws->vub_coef[j];
  return w > 0 && ws->vlb_coef[j] >= w ? w : 0;
}

void divbandb_mir_cut(int count, double beta, int *cols, double *coefs, double *cut,
                      const double *x, const double *slacks, const double *lower,
                      const double *ranges, double *cut_rhs, int *sense, double *work,
                      int work_room, int *marks, int int_room, int n, double e, double delta,
                      MipBnbContext *ctx, SeparationWorkspace *ws) {
  *sense = 0;
  if (count < 1 || int_room < count || std::fabs(beta) > kHuge) return;
  MirRow r{rounding_row(ctx, ws, count, cols, coefs, ranges, x, slacks, lower), beta, e, delta,
           n < 0 ? ctx->lpdata.col_count : n};
  r.row.ncols = r.ncols;
  const Greedy g = complement_greedily(&r, cut, false);
  double rhs = 0;
  int s = 0;
  if (single_inside_cut(&r, g, cut, &rhs)) {
    uncomplement(&r, cut, &rhs, true);
    *cut_rhs = rhs;
    *sense = -1;
    return;
  }
  complement_near_integral(&r);
  complement_candidates(&r, work, marks, work_room);
  s = general_cut(&r, g, cut, &rhs);
  uncomplement(&r, cut, &rhs, s != 0);
  // The complementing that moves the right-hand side's fraction toward 1/2 leaves an entry at its
  // upper end uncomplemented when complementing it does not move the fraction; on a row whose
  // entries sit at their bounds (a row of the simplex tableau) each such entry lifts the cut's
  // left side at the point by its whole range, and the cut is often not violated at all. The cut
  // with every entry measured from its nearer end is formed as well (given the scratch for it),
  // and the more violated of the two is kept.
  if (work_room >= 3 * count) {
    double *other = work + 2 * count, other_rhs = 0;
    const Greedy h = complement_greedily(&r, other, true);
    complement_near_integral(&r);
    complement_candidates(&r, work, marks, 2 * count);
    const int t = general_cut(&r, h, other, &other_rhs);
    uncomplement(&r, other, &other_rhs, t != 0);
    if (t != 0 && (s == 0 || divbandb_rounding_violation(r.row, t, other, other_rhs) >
                                 divbandb_rounding_violation(r.row, s, cut, rhs))) {
      std::copy(other, other + count, cut);
      rhs = other_rhs;
      s = t;
    }
  }
  if (s == 0) return;
  *cut_rhs = rhs;
  *sense = s;
}
