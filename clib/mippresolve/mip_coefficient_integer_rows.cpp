// The integer-row and equation rules of the coefficient pass (mippresolve/mip_coefficient_pass.h).
#include <algorithm>
#include <cmath>
#include <vector>

#include "mippresolve/mip_coefficient_pass_work.h"
#include "mippresolve/mip_reduction_support.h"
#include "mippresolve/mip_removal.h"
#include "mippresolve/mip_row_tests.h"
#include "presolve/presolve_matrix.h"

namespace {

// A range at or past kBoundLimit counts as infinite. kNoRange is the value an open range carries
// and also the starting point of the searches for a minimum.
constexpr double kBoundLimit = 1e28;
constexpr double kNoRange = 1e30;
constexpr int kSortedSmallLimit = 10;
constexpr int kSortedLargest = 199;
constexpr double kGcdTolerance = 1e-9;

// With weights 3, 5, 8 and room 9, vmin is 3, vmax is 8, and both vs and Vs are 5. When two
// weights tie at an extreme within f, vs or Vs equals that extreme, so a test on vmin + vs still
// speaks of two different entries.
struct RowMeasures {
  double vmin = kNoRange, vmax = 0;
  int cmin = 0, cmax = 0;
  double vs = 0, Vs = 0, vb = 0;
  double rmin = 0;  // the smallest positive room g - v (u - l), 0 when none
};

RowMeasures measure(const CoefRow &r, double f, double tol1) {
  RowMeasures m;
  for (double v : r.v) m.vmin = std::min(m.vmin, v), m.vmax = std::max(m.vmax, v);
  double vs = kNoRange, Vs = -kNoRange;
  for (double v : r.v) {
    if (std::fabs(v - m.vmin) <= f)
      ++m.cmin;
    else
      vs = std::min(vs, v);
    if (std::fabs(v - m.vmax) <= f)
      ++m.cmax;
    else
      Vs = std::max(Vs, v);
  }
  m.vs = (m.cmin > 1 || vs == kNoRange) ? m.vmin : vs;
  m.Vs = (m.cmax > 1 || Vs == -kNoRange) ? m.vmax : Vs;
  m.vb = m.vmax;
  // vb ends as the last weight in row order that is below the room yet leaves too little of it for
  // the smallest weight, and stays vmax when there is none. Weights 3, 5, 8 with room 9 give 8,
  // since 3 + 8 > 9.
  for (double v : r.v)
    if (m.vmin + v > r.g + tol1 && v < r.g - tol1) m.vb = v;
  m.rmin = 0;
  for (int k = 0; k < r.size(); ++k) {
    const double room = r.g - r.v[k] * r.range[k];
    if (room > 0 && (m.rmin == 0 || room < m.rmin)) m.rmin = room;
  }
  return m;
}

// The row qualifies: small weights (below g) have finite bounds, no continuous column, no
// integer weight above g + tol1, and the small weights can fill the room.
bool integer_row_shape(const CoefRow &r, double tol1) {
  const double g = r.g;
  double S = 0;
  bool ranged = false;
  for (int k = 0; k < r.size(); ++k) {
    if (!r.integer[k]) return false;
    if (r.v[k] > g + tol1) return false;
    if (r.v[k] < g) {
      // S is the most the small weights can add up to, which an infinite range would leave without
      // a value.
      if (r.range[k] >= kBoundLimit) return false;
      S += r.v[k] * r.range[k];
      ranged = ranged || r.range[k] > 0;
    }
  }
  return !(ranged && S <= g - (std::fabs(g) + 1) * tol1);
}

// y_k <= bound over the normal form: the column's integer bound moves and a column whose bounds
// meet goes. 1 moved, 0 not, 3 out of memory.
int cap_entry(CoefPass &P, const CoefRow &r, int k, double bound) {
  // Since y_k counts from the lower bound, or down from the upper one for a complemented entry,
  // the cap lands on the opposite bound. For x in [2, 9] and a cap of 3, a plain entry gets upper
  // bound 5 and a complemented one lower bound 6. A cap that would not tighten the bound is
  // ignored.
  MipPresolveContext *ctx = P.ctx;
  const int j = r.cols[k], q = mippresl_integer_index(ctx, j);
  BbIpData *ip = ctx->ip;
  const int steps = static_cast<int>(bound);
  bool moved = false;
  if (!r.comp[k] && ip->int_lower[q] + steps < ip->int_upper[q]) {
    mippresl_set_int_upper(ctx, j, q, ip->int_lower[q] + steps);
    moved = true;
  } else if (r.comp[k] && ip->int_upper[q] - steps > ip->int_lower[q]) {
    mippresl_set_int_lower(ctx, j, q, ip->int_upper[q] - steps);
    moved = true;
  }
  if (!moved) return 0;
  mippresl_touch_row_columns(ctx, j);
  if (ip->int_lower[q] == ip->int_upper[q] &&
      !mippresl_remove_fixed_column(ctx, P.stack, j, P.counters, 1, 153))
    return 3;
  return 1;
}

// The equation's bound rule: an entry whose whole range leaves a room smaller than every weight
// cannot take it; the others must fill what it leaves, at least their smallest weight m1, and
// when m1 alone cannot be what is left, at least the next sum they can make.
int equation_bounds(CoefPass &P, const CoefRow &r, const RowMeasures &m) {
  const double g = r.g, tol1 = P.tol.tol1;
  // No entry can pass the per-entry test below unless the smallest positive room is under the
  // smallest weight, so most work is skipped here.
  if (!(m.rmin > 0 && m.rmin + (std::fabs(m.vmin) + 1) * tol1 < m.vmin)) return 0;
  int result = 0;
  for (int k = 0; k < r.size(); ++k) {
    const double vk = r.v[k];
    const double room = std::max(0.0, g - vk * r.range[k]);
    // An entry that fills g exactly at its full range is passed over, because zero is a remainder
    // the others can leave. The lone smallest weight gets its own case, as its remainder has to be
    // compared with the other weights and not with itself.
    if (!(room > (std::fabs(g) + 1) * tol1 && (room < m.vmin || (vk == m.vmin && m.cmin == 1))))
      continue;
    double m1 = m.vmax, m2 = m.vmax;
    for (int o = 0; o < r.size(); ++o) {
      if (o == k) continue;
      if (r.v[o] < m1)
        m1 = r.v[o];
      else
        m2 = std::min(m2, r.v[o]);
    }
    if (!(room + (std::fabs(m1) + 1) * tol1 < m1)) continue;
    double z = std::max(0.0, (g - m1) / vk);
    const double M = std::min(2 * m1, m2);
    const double steps = (g - m1) / vk;
    const bool m1_whole =
        std::fabs(steps - std::round(steps)) <= (std::fabs(steps) + 1) * P.tol.itol;
    if (!m1_whole && room + (std::fabs(M) + 1) * tol1 < M) z = std::max(0.0, (g - M) / vk);
    // y_k is an integer, so the quotient is cut down, but a value within the tolerance of the next
    // integer counts as that integer: 2.9999999999 gives 3 where itol covers the gap. Plain
    // truncation would cut off a value the equation allows.
    double kz = std::trunc(z);
    if (kz + 1 - (std::fabs(z) + 1) * P.tol.itol < z) kz += 1;
    const int c = cap_entry(P, r, k, kz);
    if (c == 3) return 3;
    result = std::max(result, c);
  }
  return result;
}

// Equal weights just above half the room: the row says two units exactly.
int half_rule(CoefPass &P, const CoefRow &r, const RowMeasures &m) {
  const double g = r.g, tol1 = P.tol.tol1, n = r.size();
  if (!(m.cmin == n && m.cmax == n && n >= 2)) return -1;
  if (!(g <= 2 * m.vmin && 2 * m.vmin <= g + 10 * tol1 && 2 * m.vmin - g > tol1 / 10 && g >= 1e-5))
    return -1;
  coef_write_back(P, r, std::vector<double>(r.v.size(), 1.0), 2, 1);
  return 1;
}

// Raises weights of a <= row without losing an integer point. With unit ranges, weights 3, 5, 8
// and room 9 become 3, 6, 9: the 8 fits with no other entry and takes the whole room, while the 5
// fits only beside the 3 and takes what that leaves. An equation keeps its weights, since raising
// one would change which points meet it exactly. The result is -1 when nothing moves, so the later
// rules still get their turn.
int integer_clip(CoefPass &P, const CoefRow &r, const RowMeasures &m, bool equation) {
  const double g = r.g, tol1 = P.tol.tol1;
  const bool units = r.all_unit();
  const bool first = g + tol1 < m.vmin + m.vb && m.vb < g;
  const bool second =
      m.vs != m.vmin && m.Vs != m.vmax && g + tol1 < m.vs + m.Vs && m.vs < g - m.vmin && units;
  if (!first && !second) return -1;
  const double gg = g + (std::fabs(g) + 10) * tol1, c = g - m.vmin;
  std::vector<double> w = r.v;
  for (int k = 0; k < r.size(); ++k) {
    const double v = r.v[k];
    if (m.vmin + v <= gg) {
      // c is the room left beside the smallest weight. This step needs unit ranges, since a second
      // unit of the same column might otherwise fit and would then be counted too heavily.
      if (m.vs + v > gg && v < c && units && g < 1e6 && !equation && g > m.vmin + v) w[k] = c;
    } else if (!equation) {
      // As v is at least vmin, a second unit of this column does not fit either, so the raise to g
      // holds for wider ranges too.
      w[k] = g;
    }
  }
  for (int k = 0; k < r.size(); ++k) {
    if (std::fabs(w[k] - r.v[k]) <= tol1) continue;
    coef_write_back(P, r, w, g, 1);
    return 1;
  }
  return -1;
}

// The divisor rule: small weights of a common whole divisor D, the room rounded down to its
// multiple. -1 when it does not apply.
int divisor_rule(CoefPass &P, const CoefRow &r, const std::vector<CoefRecord> &small) {
  const double g = r.g;
  double d = small[0].weight;
  for (size_t q = 1; q < small.size(); ++q) {
    d = mippresl_decimal_gcd(d, small[q].weight, kGcdTolerance);
    if (d <= 1) return -1;
  }
  const double D = std::trunc(d + 0.5);
  if (!(d > 1.00001) || std::fabs(d - D) > P.tol.f) return -1;
  const double h = std::trunc(g / D + 1e-5);
  if (!(h < g / D - (g + 1) * P.tol.tol1)) return -1;
  std::vector<double> w(r.v.size(), h);
  for (const CoefRecord &c : small) w[c.pos] = std::trunc(c.weight / D + 1e-5);
  coef_write_back(P, r, w, h, 1);
  return 1;
}

// The pair rule over the sorted small records: a weight raised to what the others can leave.
bool pair_rule(const CoefRow &r, double vmin, double gg, double tol1,
               std::vector<CoefRecord> *rec) {
  const double g = r.g;
  std::vector<CoefRecord> &x = *rec;
  bool changed = false;
  for (int j = static_cast<int>(x.size()) - 1; j >= 1; --j) {
    // The weights ascend, so the sum of neighbours only shrinks as j falls, and once it fits
    // together with vmin no later j can pass.
    if (x[j - 1].weight + vmin + x[j].weight < gg) break;
    double S = 0;
    for (int i = 0; i < j; ++i) {
      if (vmin + x[j].weight + x[i].weight >= gg) {
        if (x[j].weight + x[i].weight <= gg && S <= g - x[i].weight) S = g - x[i].weight;
        break;
      }
      if (r.range[x[i].pos] >= kNoRange) return changed;
      S += x[i].weight * r.range[x[i].pos];
    }
    // S is what is set against x[j] from the lighter entries, and a gap that remains goes to x[j].
    // For unit ranges, weights 1, 6, 8 and room 10, the 8 meets S = 1 and rises to 9.
    if (S < g - tol1 - x[j].weight) {
      x[j].weight = g - S;
      changed = true;
    }
  }
  return changed;
}

// The raise rule over 0-1 small records: the smallest weights raised to the room the largest
// others leave.
bool raise_rule(const CoefRow &r, double gg, double tol1, std::vector<CoefRecord> *rec) {
  std::vector<CoefRecord> &x = *rec;
  const int n = static_cast<int>(x.size());
  int p = 0;
  double run = 0;
  for (; p < n; ++p) {
    run += x[p].weight;
    if (run > gg) break;
  }
  if (p < 1 || p >= n) return false;
  double R = r.g;
  for (int q = 0; q < p - 1; ++q) R -= x[n - 1 - q].weight;
  if (!(R > x[0].weight + tol1)) return false;
  R = std::min(R, x[p].weight);
  bool changed = false;
  for (int i = 0; i < p; ++i)
    if (x[i].weight + tol1 < R) x[i].weight = R, changed = true;
  return changed;
}

// Steps 7 to 9 of an inequality: the small entries sorted, the divisor, pair and raise rules.
int small_weight_rules(CoefPass &P, const CoefRow &r, const RowMeasures &m) {
  const double g = r.g, tol1 = P.tol.tol1;
  std::vector<CoefRecord> rec;
  int unit01 = 0, ones = 0, units = 0;
  for (int k = 0; k < r.size(); ++k) {
    units += r.unit[k] != 0;
    if (r.v[k] >= g) continue;
    rec.push_back({k, r.nrows[k], r.v[k]});
    unit01 += r.unit01[k] != 0;
    ones += r.v[k] == 1;
  }
  if (rec.empty()) return 0;
  // A weight of 1 among the small ones rules out a common divisor above 1, so the divisor rule is
  // not tried.
  if (ones == 0) {
    const int d = divisor_rule(P, r, rec);
    if (d >= 0) return d;
  }
  const int n = static_cast<int>(rec.size());
  if (n < 2) return 0;
  if (m.Vs <= g - m.vmax && units != n) return 0;
  // Long rows are sorted only in the first pass, and rows past the upper limit never, which bounds
  // the cost of the loops over pairs.
  if ((n >= kSortedSmallLimit && P.pass_count != 0) || n > kSortedLargest) return 0;
  coef_sort_records(&rec);
  const double gg = g + (std::fabs(g) + 10) * tol1;
  bool changed = pair_rule(r, m.vmin, gg, tol1, &rec);
  if (!changed && unit01 == n) changed = raise_rule(r, gg, tol1, &rec);
  if (!changed) return 0;
  std::vector<double> w = r.v;
  // Sorting has taken the records out of row order, so each weight goes back through the position
  // it came from.
  for (const CoefRecord &c : rec) w[c.pos] = c.weight;
  coef_write_back(P, r, w, g, 1);
  return 1;
}

// ---- The equation rule -----------------------------------------------------------------------

double round_up(double x, double e) {
  if (std::fabs(x) >= 1e8) return x;
  return x >= 0 ? std::trunc(x + 1 - e) : -std::trunc(std::fabs(x - e));
}

}  // namespace

// Derives a second equation with small integer weights wk and right-hand side qr, then compares it
// with the row. For 5a + 5b + 6c = 10, qr is 2 and each wk is 1, so a + b + c = 2. Five times
// this, taken from the row, leaves c = 0, and c is fixed. It returns 1 when columns were fixed, 0
// when none were, 3 when a fixing failed and -1 when no solution is left.
int mippre_coef_equation_fix(CoefPass &P, const CoefRow &r) {
  const double f = P.tol.f, t = P.tol.t, tol5 = P.tol.tol5, g = r.g;
  double vmn = kNoRange, vmx = 0;
  bool fractional = false;
  for (double v : r.v) {
    vmn = std::min(vmn, v), vmx = std::max(vmx, v);
    if (v < 1 - f || std::fabs(v - std::trunc(v + 0.5)) > (v + 1) * f) fractional = true;
  }
  if (vmn < 1e-5 || g / vmn > 1e8 || vmn == 1) return 0;
  const double q = g / vmn;
  const auto margin = [&](double x) { return std::min(0.001, std::max(1.0, x) * tol5); };
  const double qr = round_up(q, margin(vmx / vmn));
  const double w = std::max(g, vmx) / vmn;
  double tau = 0;
  if (fractional)
    tau = std::min(0.001, std::max(w, 1.0) * tol5);
  else if (w <= 1e6)
    tau = std::min(0.001, std::max(w, 1.0) * tol5 / 100);
  else
    tau = std::min(0.01, std::max(w, 1.0) * tol5 / 10);
  const double d2 = std::max(0.002, 2 * tau);
  const double D1 = g / (qr + 1 - d2), D2 = g / (qr - 1 + d2);
  // A weight below D1 would round down to 0 there while D2 rounds it up to 1, so the two roundings
  // could not agree.
  if (vmn < D1) return 0;
  const double q2 = g / D2, q3 = -g / D1;
  const double q2r = round_up(q2, margin(vmx / D2)), q3r = round_up(q3, margin(vmx / D1));
  const auto inside = [&](double gap) { return gap > tau && gap < 1 - tau; };
  if (q2r != -q3r || !inside(q2r - q2) || !inside(q3r - q3)) return 0;
  const double e = std::min(f, t);
  std::vector<double> wk(r.v.size());
  // Rounding down after dividing by D1 gives a valid <= row, and rounding up after dividing by D2
  // a valid >= row. Both have right-hand side qr, so where all weights agree the two rows together
  // make an equation.
  for (int k = 0; k < r.size(); ++k) {
    const double a = std::trunc(r.v[k] / D1 + e);
    double b = std::trunc(r.v[k] / D2);
    if (r.v[k] / D2 - b > e) b += 1;
    if (std::fabs(a - b) > f) return 0;
    wk[k] = b;
  }
  double rho = kNoRange;
  for (int k = 0; k < r.size(); ++k)
    if (wk[k] > 0) rho = std::min(rho, r.v[k] / wk[k]);
  std::vector<char> fixed(r.v.size(), 0);
  int count = 0;
  const auto fix = [&](int k) {
    fixed[k] = 1;
    ++count;
    return coef_fix_at_zero(P, r, k);
  };
  // Some weight is lighter per unit of wk than g / qr, so the comparison of the two equations
  // decides nothing. An entry with wk of at least qr would have to stand alone, which is
  // impossible when its weight is below g.
  if (rho < g / qr) {
    double A = 0;
    for (int k = 0; k < r.size(); ++k) {
      if (wk[k] < qr - std::min(t, 1e-7))
        A += wk[k] * r.range[k];
      else if (r.v[k] < g - (g + 1) * tol5 && fix(k) != 0)
        return 3;
    }
    // The entries with smaller wk cannot reach qr even together, and one that takes all of qr
    // leaves nothing for them, so they go to zero.
    if (A < qr - tol5 * (qr + 1))
      for (int k = 0; k < r.size(); ++k)
        if (!fixed[k] && wk[k] > 0 && wk[k] < qr - std::min(t, 1e-7) && fix(k) != 0) return 3;
    return count > 0 ? 1 : 0;
  }
  // No weight is below its share wk g / qr here, so the differences are nonnegative and sum to 0
  // over any solution. An entry with a positive difference must therefore be 0.
  for (int k = 0; k < r.size(); ++k)
    if (r.v[k] - wk[k] * g / qr > tol5 && fix(k) != 0) return 3;
  // With every entry at 0 the row would read 0 = g for a positive g, so there is no solution.
  if (count == r.size()) return -1;
  return count > 0 ? 1 : 0;
}

// Runs the rules from the most specific to the most general and stops at the first that changes
// the row, because r describes the row only until then. The equation rules report 0 for no change,
// while the half and clip rules report -1.
int mippre_coef_integer_row(CoefPass &P, int row, double s) {
  CoefRow r;
  if (!coef_normal_form(P, row, s, &r) || r.size() < 1 || !(r.g > 0)) return 0;
  const double tol1 = P.tol.tol1;
  if (!integer_row_shape(r, tol1)) return 0;
  const RowMeasures m = measure(r, P.tol.f, tol1);
  const bool equation = r.rel == kCoefEqual;
  if (equation) {
    if (r.g > tol1 && m.vmin + tol1 < m.vmax) {
      const int fixed = mippre_coef_equation_fix(P, r);
      if (fixed != 0) return fixed;
    }
    const int bounded = equation_bounds(P, r, m);
    if (bounded != 0) return bounded;
  }
  if (r.rel == kCoefGreater) return 0;
  int result = half_rule(P, r, m);
  if (result >= 0) return result;
  result = integer_clip(P, r, m, equation);
  if (result >= 0) return result;
  // The sorted rules raise weights, which suits a <= row only. They also have nothing to find when
  // the two largest weights fit together, unless every range is 1 or vmax equals the room.
  if (equation || (m.Vs <= r.g - m.vmax && m.vmax != r.g && !r.all_unit())) return 0;
  return small_weight_rules(P, r, m);
}
