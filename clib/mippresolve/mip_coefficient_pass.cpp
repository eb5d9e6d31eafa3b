// The coefficient pass (mippresolve/mip_coefficient_pass.h): the row sweep, the normal form, the
// knapsack-row and the covering-row rules.
#include "mippresolve/mip_coefficient_pass.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "mippresolve/mip_coefficient_pass_work.h"
#include "mippresolve/mip_reduction_support.h"
#include "mippresolve/mip_removal.h"
#include "presolve/presolve_matrix.h"

namespace {

// The normal form stores 1e30 for a missing bound, so a test against the lower 1e28 catches it
// together with very large explicit bounds.
constexpr double kBoundLimit = 1e28;
constexpr double kNoRange = 1e30;
constexpr double kLarge = 1e8;
constexpr int kFixTag = 133;
constexpr int kSortedSmallLimit = 10;  // after the first pass, rows of more small weights wait
constexpr int kSortedLargest = 199;

// The sweep reads 3 as a failure, so a count of changes must stop at 2.
int cap(int r) {
  return std::min(2, r);
}

// coef_write_back sets kRowMixed, which is not listed here, so a rewritten row stays open to
// further passes until it is classified again.
bool skipped_class(int c) {
  switch (c) {
    case kRowUnitBinary:
    case kRowSetPacking:
    case kRowSetCovering:
    case kRowOddBinaryForcing:
    case kRowImplication:
    case kRowSetPackingReversed:
    case kRowContinuous:
    case kRowSetCoveringReversed:
    case kRowContinuousUniform:
    case kRowUnitInteger:
      return true;
    default:
      return false;
  }
}

// Reads v[0], so the row must have an entry. The callers have checked the size before.
struct Extremes {
  double vmin, vmax;
};

Extremes extremes(const CoefRow &r) {
  Extremes e{r.v[0], r.v[0]};
  for (double v : r.v) e.vmin = std::min(e.vmin, v), e.vmax = std::max(e.vmax, v);
  return e;
}

// Compares in absolute terms, while moved scales the tolerance with the weight.
bool unchanged(const CoefRow &r, const std::vector<double> &w, double tol) {
  for (int k = 0; k < r.size(); ++k)
    if (std::fabs(w[k] - r.v[k]) > tol) return false;
  return true;
}

// ---- Knapsack rows -------------------------------------------------------------------------

// Weights no larger than the room, and the weights within a smallest weight of filling it made
// fill it. Columns whose weight alone exceeds the room are fixed. 0, 1, 2 or 3.
int knapsack_clip(CoefPass &P, const CoefRow &r, double vmin) {
  const double g = r.g, tol1 = P.tol.tol1;
  std::vector<double> w = r.v;
  int fixed = 0;
  for (int k = 0; k < r.size(); ++k) {
    const double v = r.v[k];
    if (v > g + tol1) {
      if (coef_fix_at_zero(P, r, k) != 0) return 3;
      fixed = 1;
      continue;
    }
    if (v <= g - 2 * vmin + tol1 || v >= g || v <= vmin + tol1 || v + vmin <= g)
      w[k] = v;
    else
      w[k] = v <= g - vmin + tol1 ? g - vmin : g;
  }
  const bool changed = !unchanged(r, w, tol1);
  // Once a column has been fixed, r no longer matches the row, so the computed weights are not
  // written and the remaining entries keep theirs.
  if (changed && !fixed) coef_write_back(P, r, w, g, 1);
  return cap((changed ? 1 : 0) + fixed);
}

// The levels 1, q - 1 and q of the most items that fit (q of the smallest). Returns -1 when the
// rule does not apply (the clip rule follows), else the routine's result.
int knapsack_levels(CoefPass &P, const CoefRow &r, Extremes e) {
  const double g = r.g, tol1 = P.tol.tol1, vmin = e.vmin;
  double q = std::trunc(g / vmin + P.tol.itol);
  // Rounding in the division can leave q one too small, which would forbid a choice of q + 1
  // smallest items that fits.
  if ((q + 1) * vmin <= g) q += 1;
  // Even the smallest weight is above the room. The clip rule deals with that by fixing the
  // columns.
  if (q < 1) return -1;
  bool changed = g - q > P.tol.tol5 * (std::fabs(g) + 1);
  std::vector<double> w(r.v.size());
  std::vector<int> fix;
  for (int k = 0; k < r.size(); ++k) {
    const double v = r.v[k];
    if (v > g / q && v > g * (q - 1) / q) {
      if (v <= (g - vmin) + (std::fabs(g - vmin) + 1) * tol1) return -1;
      if (v <= g + tol1)
        w[k] = q;
      else
        w[k] = 0, fix.push_back(k);
    } else if (v > g / q) {
      const double h = std::max(g - 2 * vmin, g / 2);
      if (v <= h + (std::fabs(h) + 1) * tol1) return -1;
      w[k] = q - 1;
    } else {
      const double p = g / (q + 1);
      if (v <= p + (std::fabs(p) + 1) * tol1) return -1;
      w[k] = 1;
    }
    changed = changed || std::fabs(w[k] - v) > tol1;
  }
  // The fixings make r outdated, so the new levels are not written in this visit.
  if (!fix.empty()) {
    for (int k : fix)
      if (coef_fix_at_zero(P, r, k) != 0) return 3;
    return cap((changed ? 1 : 0) + 1);
  }
  if (!changed) return -1;
  coef_write_back(P, r, w, q, 1);
  return 1;
}

int knapsack_less(CoefPass &P, const CoefRow &r, Extremes e) {
  if (r.g < P.tol.tol1) return 0;
  // The ratio test keeps the number of items q within about 10000, so the integer levels stay
  // moderate next to the tolerances.
  if (e.vmin > 1e-4 * r.g && e.vmax * r.g > 1e-6) {
    const int levels = knapsack_levels(P, r, e);
    if (levels >= 0) return levels;
  }
  return knapsack_clip(P, r, e.vmin);
}

// The clip rule of a >= row: weights above the room become the room, those within a smallest
// weight of it the room less that weight.
int knapsack_greater_clip(CoefPass &P, const CoefRow &r, double vmin) {
  const double g = r.g, tol1 = P.tol.tol1;
  if (g <= tol1) return 0;
  std::vector<double> w = r.v;
  for (int k = 0; k < r.size(); ++k) {
    const double v = r.v[k];
    if (v >= g)
      w[k] = g;
    else if (v > g - vmin && v < g - tol1)
      w[k] = g - vmin;
  }
  if (unchanged(r, w, tol1)) return 0;
  coef_write_back(P, r, w, g, 1);
  return 1;
}

bool moved(const CoefRow &r, const std::vector<double> &w, double tol1) {
  for (int k = 0; k < r.size(); ++k)
    if (std::fabs(w[k] - r.v[k]) > (std::fabs(r.v[k]) + 1) * tol1) return true;
  return false;
}

// The cardinality rule: weights 1, Q - 1 and Q with Q the fewest smallest items that reach g.
// -1 when it does not apply.
int knapsack_cardinality(CoefPass &P, const CoefRow &r, double Q, bool changed) {
  const double g = r.g, tol1 = P.tol.tol1;
  // With Q = 1 every item covers the row alone, and the infinite L keeps the middle level empty.
  const double L = Q < 2 ? kNoRange : g / (Q - 1);
  std::vector<double> w(r.v.size());
  for (int k = 0; k < r.size(); ++k) {
    const double v = r.v[k];
    if (v >= L - tol1 && v < g * (Q - 1) / Q) return -1;
    if (v >= g - tol1)
      w[k] = Q;
    else if (v >= L - tol1)
      w[k] = Q - 1;
    else
      w[k] = 1;
  }
  if (!(changed || moved(r, w, tol1))) return -1;
  coef_write_back(P, r, w, Q, 1);
  return 1;
}

// The 0-1 split of a >= row: weights below g - vmin are small.
struct Split {
  double sum = -1;  // total of the small weights, -1 without a split
  int count = 0;
  bool best = false;  // a weight lies in [g - vmin, g - tol1)
};

// A weight within tol1 below g - vmin could fall on either side of the border, so it cancels the
// split, and the caller sees the negative sum.
Split split_row(const CoefRow &r, double vmin, double tol1) {
  Split s;
  const double g = r.g;
  if (!r.all_unit01_bounds() || vmin > g - tol1 - vmin) return s;
  s.sum = 0;
  for (double v : r.v) {
    if (v < g - vmin) {
      if (v >= g - tol1 - vmin) return Split{};
      s.sum += v;
      ++s.count;
    } else if (v < g - tol1) {
      s.best = true;
    }
  }
  return s;
}

// Here the small weights together do not exceed the room. Weights 2, 3, 8, 12 with room 10 have
// two small ones summing to 5, so m is 3 and the row becomes 1, 1, 2, 3 with room 3: 2 + 3 still
// fails, 8 + 2 still covers and 12 covers alone.
int knapsack_split(CoefPass &P, const CoefRow &r, const Split &split, Extremes e, double Q,
                   bool changed) {
  const double g = r.g, tol1 = P.tol.tol1;
  std::vector<double> w(r.v.size());
  // The single small weight can neither cover the row nor complete another entry, since each other
  // one covers alone. It leaves the row: 3, 12, 15 with room 10 become 0, 1, 1 with room 1.
  if (split.count == 1 && !split.best) {
    int zeroed = 0;
    for (int k = 0; k < r.size(); ++k) {
      w[k] = r.v[k] == e.vmin ? 0.0 : 1.0;
      zeroed += w[k] == 0.0;
    }
    if (!moved(r, w, tol1)) return knapsack_greater_clip(P, r, e.vmin);
    coef_write_back(P, r, w, 1, 1);
    return cap(1 + (zeroed > 0 ? 1 : 0));
  }
  double m = split.count;
  // If all small items together miss the room, m must be one above their number. If they just
  // reach it, their number is the room.
  if (split.sum < g - (g + 1) * tol1) m += 1;
  for (int k = 0; k < r.size(); ++k) {
    const double v = r.v[k];
    w[k] = v >= g - tol1 ? m : v >= g - tol1 - e.vmin ? m - 1 : 1;
  }
  if (!moved(r, w, tol1)) {
    const int card = knapsack_cardinality(P, r, Q, changed);
    return card >= 0 ? card : knapsack_greater_clip(P, r, e.vmin);
  }
  coef_write_back(P, r, w, m, 1);
  return 1;
}

// Weights and shifted variables are nonnegative, so a >= row whose room has shrunk to nothing
// holds at every point. The success code 0 of the deletion turns into 1, because 0 means no change
// to the sweep.
int delete_redundant_row(CoefPass &P, int i) {
  std::vector<int> work(static_cast<size_t>(P.ctx->lp->col_count) + 1);
  int count = 0;
  const int r = mippresl_delete_row(i, P.ctx, P.counters, 1, static_cast<int>(work.size()),
                                    work.data(), &count, nullptr, 0);
  return r == 0 ? 1 : r;
}

int knapsack_greater(CoefPass &P, const CoefRow &r, Extremes e) {
  const double g = r.g, tol1 = P.tol.tol1;
  if (g < std::min(P.tol.t, 1e-7)) return delete_redundant_row(P, r.row);
  if (e.vmin <= 1e-4 * g || e.vmax * g <= 1e-6) return knapsack_greater_clip(P, r, e.vmin);
  const Split split = split_row(r, e.vmin, tol1);
  double Q = std::trunc(g / e.vmin + P.tol.itol);
  const bool changed = std::fabs(g - Q) > P.tol.tol5 * (std::fabs(g) + 1);
  if (Q * e.vmin < g) Q += 1;
  // Small weights that exceed the room together can cover the row among themselves, so counting
  // them all as one group says nothing, and the cardinality rule takes over.
  if (split.sum > g || split.sum <= 0) {
    const int card = knapsack_cardinality(P, r, Q, changed);
    return card >= 0 ? card : knapsack_greater_clip(P, r, e.vmin);
  }
  return knapsack_split(P, r, split, e, Q, changed);
}

// Tries one orientation of the row, for rows of integer columns only. Weights 2 and 5 with room 10
// are left alone, as each divides the room evenly and none exceeds it, while a 3 leaves a
// remainder that rounding can use.
int mippre_coef_knapsack_row(CoefPass &P, int i, double s) {
  CoefRow r;
  if (!coef_normal_form(P, i, s, &r) || !r.all_integer() || r.size() < 2 || !(r.g > 0)) return 0;
  const Extremes e = extremes(r);
  bool gain = false;
  for (double v : r.v) {
    const double ratio = r.g / v;
    if (v > r.g || (ratio < 1e8 && std::fabs(std::trunc(P.tol.f + ratio) - ratio) > P.tol.itol))
      gain = true;
  }
  if (!gain || r.rel == kCoefEqual) return 0;
  return r.rel == kCoefLess ? knapsack_less(P, r, e) : knapsack_greater(P, r, e);
}

// ---- Covering rows -------------------------------------------------------------------------

struct CoverMeasures {
  double vmin, vmax, smax = 0, S = 0;
  int small = 0, big = 0;
  int cmin = 0, cmax = 0;
  double vs, Vs, vb;
};

// The measures of a covering row; false when a small entry has an infinite bound or a big one is
// continuous.
bool cover_measures(const CoefRow &r, CoverMeasures *m) {
  const double g = r.g;
  const Extremes e = extremes(r);
  m->vmin = e.vmin;
  m->vmax = e.vmax;
  for (int k = 0; k < r.size(); ++k) {
    if (r.v[k] < g) {
      if (r.range[k] >= kBoundLimit) return false;
      ++m->small;
      m->S += r.v[k] * r.range[k];
      m->smax = std::max(m->smax, r.v[k]);
    } else {
      if (!r.integer[k]) return false;
      ++m->big;
    }
  }
  return true;
}

// The tie counts and the neighbours of the extreme weights, for an all-integer covering row.
void cover_neighbours(const CoefRow &r, double f, double t, double tol1, CoverMeasures *m) {
  const auto tau = [&](double v) {
    // The tolerance shrinks with weights below 1 but stays at least f, so small weights that
    // differ are not taken for ties.
    return std::max(f, std::min(std::fabs(v), 1.0) * std::min(1e-8, t));
  };
  m->cmin = m->cmax = 0;
  double vs = kNoRange, Vs = -kNoRange;
  for (double v : r.v) {
    if (std::fabs(v - m->vmin) <= tau(m->vmin))
      ++m->cmin;
    else
      vs = std::min(vs, v);
    if (std::fabs(v - m->vmax) <= tau(m->vmax))
      ++m->cmax;
    else
      Vs = std::max(Vs, v);
  }
  m->vs = (m->cmin > 1 || vs == kNoRange) ? m->vmin : vs;
  m->Vs = (m->cmax > 1 || Vs == -kNoRange) ? m->vmax : Vs;
  m->vb = m->vmax;
  bool found = false;
  for (double v : r.v)
    if (m->vmin + v > r.g + tol1 && v < r.g - 1 - tol1) m->vb = v, found = true;
  if (!found) m->vb = m->vmax;
}

// With unit ranges, weights 2, 5, 6, 12 and room 10 become 2, 5, 7, 10. The 12 is cut to the room.
// The 6 already covers with any entry but the 2, and at 7 it still misses the room by 1 beside the
// 2, so the same choices cover the row.
int cover_clip(CoefPass &P, const CoefRow &r, const CoverMeasures &m) {
  const double g = r.g, tol1 = P.tol.tol1, c = g - 1 - m.vmin;
  const bool units = r.all_unit();
  std::vector<double> w = r.v;
  for (int k = 0; k < r.size(); ++k) {
    const double v = r.v[k];
    if (m.vmin + v <= (1 + tol1) * g + 1) {
      if (m.vs + v > g + tol1 && v < c && units && g < 1e6 && g - 1 > m.vmin + v) w[k] = c;
    } else if (v > g) {
      w[k] = g;
    }
  }
  bool change = false;
  for (int k = 0; k < r.size(); ++k)
    if (std::fabs(w[k] - r.v[k]) > (std::fabs(r.v[k]) + 1) * 1e-5) change = true;
  if (!change) return 0;
  coef_write_back(P, r, w, g, 1);
  return 1;
}

// Weights below g - tol1 become 1, the others 2, with room 2. 0 when the rule does not apply.
int cover_two_levels(CoefPass &P, const CoefRow &r, const CoverMeasures &m) {
  const double g = r.g, tol1 = P.tol.tol1;
  const bool shape = (g <= m.vmin + m.vs && m.vs < g - tol1) || (m.cmin > 1 && g <= 2 * m.vmin);
  if (!(g <= 1e5 && shape && !(m.vmin == 1 && g == 2) && m.vmin < g - tol1)) return 0;
  int below = 0;
  for (double v : r.v) {
    // A weight this close to the room cannot be told from one that covers alone, so the rule gives
    // up.
    if (v >= 0.9999 * g && v < g - tol1) return 0;
    below += v < g - tol1;
  }
  if (below < 2 || !(r.all_unit() || g <= 2 * m.vmin)) return 0;
  std::vector<double> w(r.v.size());
  for (int k = 0; k < r.size(); ++k) w[k] = r.v[k] < g - tol1 ? 1 : 2;
  if (unchanged(r, w, tol1) && std::fabs(g - 2) <= tol1) return 0;
  coef_write_back(P, r, w, 2, 1);
  return 1;
}

// The rules of an all-integer covering row before the sorted ones; -1 when none wrote the row.
int cover_integer_rules(CoefPass &P, const CoefRow &r, CoverMeasures &m) {
  const double g = r.g, tol1 = P.tol.tol1;
  cover_neighbours(r, P.tol.f, P.tol.t, tol1, &m);
  if (g < std::min(m.vmin, 1.0) * tol1) return delete_redundant_row(P, r.row);
  // Equal weights of tiny size are divided by that size: weights 0.005 with room 0.02 become
  // weights 1 with room 4.
  if (m.cmin == r.size() && m.vmin >= 1e-4 && m.vmin < 0.01) {
    coef_write_back(P, r, r.v, g, m.vmin);
    return 1;
  }
  const bool first = m.vmin + m.vb <= g + tol1 + 1 || g <= m.vb;
  const bool second =
      m.vs == m.vmin || m.Vs == m.vmax || m.Vs + m.vs <= g || g - 1 - m.vmin <= m.vs;
  int result = 0;
  if (first && second) {
    // Each entry alone just covers the row, so it becomes a plain covering row of ones.
    if (r.all_unit() && m.cmin == r.size() && std::fabs(m.vmax - g) < std::min(1e-8, P.tol.t) &&
        m.vmax != 1) {
      coef_write_back(P, r, std::vector<double>(r.v.size(), 1.0), 1, 1);
      return 1;
    }
    result = cover_two_levels(P, r, m);
  } else if (first) {
    result = r.all_unit() ? cover_clip(P, r, m) : cover_two_levels(P, r, m);
  } else {
    result = cover_clip(P, r, m);
  }
  return result != 0 ? result : -1;
}

// Writes weight `all` for every entry and `small[q]` for record q, with room G.
int cover_write_levels(CoefPass &P, const CoefRow &r, const std::vector<CoefRecord> &rec,
                       const std::vector<double> &small, double all, double G, int result) {
  std::vector<double> w(r.v.size(), all);
  for (size_t q = 0; q < rec.size(); ++q) w[rec[q].pos] = small[q];
  coef_write_back(P, r, w, G, 1);
  return result;
}

// The sorted rules over the small entries of a 0-1 covering row.
int cover_sorted_rules(CoefPass &P, const CoefRow &r, const CoverMeasures &m) {
  const double g = r.g, tol1 = P.tol.tol1;
  if (!r.all_integer() || !r.all_unit() || !(m.S > g + tol1) || !(g > 0.001)) return 0;
  const double gt = g - tol1 * (std::fabs(g) + 1);
  // After the first pass, rows whose measures promise little are left out before the cost of
  // sorting.
  if (gt <= m.S - m.smax && (g <= m.vmin + m.vs || 2 * m.vs < g) && P.pass_count != 0) return 0;
  std::vector<CoefRecord> rec;
  double T = 0;
  for (int k = 0; k < r.size(); ++k)
    if (r.v[k] < g) rec.push_back({k, r.nrows[k], r.v[k]}), T += r.v[k];
  const int n = static_cast<int>(rec.size());
  if (n < 2 || (n >= kSortedSmallLimit && P.pass_count != 0) || n > kSortedLargest) return 0;
  coef_sort_records(&rec);
  const auto wt = [&](int q) { return rec[q].weight; };
  int c = -1;
  double sum = 0;
  for (int q = n - 1; q >= 0; --q) {
    sum += wt(q);
    if (sum >= g) {
      c = q;
      break;
    }
  }
  std::vector<double> small(n, 0.0);
  // The items from c up cover the row, and without even the lightest of them all the others fall
  // short, so every one of them is needed and the lighter ones never matter. Weights 1, 6, 7 with
  // room 12 become 0, 1, 1 with room 2.
  if (c >= 1 && T - wt(c) < gt) {
    for (int q = c; q < n; ++q) small[q] = 1;
    return cover_write_levels(P, r, rec, small, n - c, n - c, 2);
  }
  const auto last_rule = [&]() {
    // If the row fails without its lightest small item, it fails without any of them, so all n are
    // needed unless a big entry covers it: weights 5 and 6 with room 10 become 1 and 1 with room
    // 2.
    if (wt(0) == 1 || gt <= T - wt(0)) return 0;
    std::fill(small.begin(), small.end(), 1.0);
    return cover_write_levels(P, r, rec, small, n, n, 1);
  };
  if (n == 2) return last_rule();
  int u = 0;
  while (u < n && wt(u) + wt(n - 1) < g) ++u;
  if (u < n - 1 && (u > 0 || wt(u) != 1) && T - wt(u) < gt && T - wt(n - 1) < gt) {
    for (int q = u; q < n - 1; ++q) small[q] = 1;
    small[n - 1] = n - u - 1;
    return cover_write_levels(P, r, rec, small, n - u, n - u, 2);
  }
  u = 0;
  double A = 0;
  while (u < n - 1 && wt(u) + wt(u + 1) < g) A += wt(u++);
  // From u on, any two items cover the row, while the items before u fall short even together with
  // the heaviest one, so they drop out. Weights 1, 6, 7, 8 with room 10 become 0, 1, 1, 1 with
  // room 2.
  if (u < n - 1 && A + wt(n - 1) < gt) {
    if (u == 0) return last_rule();
    for (int q = u; q < n; ++q) small[q] = 1;
    return cover_write_levels(P, r, rec, small, 2, 2, 2);
  }
  // Only the lightest item cannot pair with every other. Level 3 marks those it completes and
  // level 2 those it does not: weights 3, 6, 8 with room 10 become 1, 2, 3 with room 4, so 3 + 6
  // still fails while 3 + 8 and 6 + 8 still cover.
  if (u == 1) {
    if (wt(0) == 1) return 0;
    small[0] = 1;
    for (int q = 1; q < n; ++q) small[q] = wt(q) + wt(0) < gt ? 2 : 3;
    return cover_write_levels(P, r, rec, small, 4, 4, 1);
  }
  return last_rule();
}

int mippre_coef_cover_row(CoefPass &P, int i, double s) {
  CoefRow r;
  if (!coef_normal_form(P, i, s, &r) || r.size() < 1 || !(r.g > 0) || r.rel != kCoefGreater)
    return 0;
  CoverMeasures m;
  if (!cover_measures(r, &m)) return 0;
  const double g = r.g, tol1 = P.tol.tol1;
  // The small entries miss the room even at their full ranges, so at least one unit of a big entry
  // is needed, and that unit covers the row alone. With ranges of 1, weights 2, 3, 12 and room 10
  // become 0, 0, 12. Without a big entry nothing would be left to cover the row, and it stays as
  // it is.
  if (m.small > 0 && m.S <= g - (std::fabs(g) + 1) * tol1) {
    if (std::fabs(g) >= kLarge || m.big == 0) return 0;
    std::vector<double> w(r.v.size());
    for (int k = 0; k < r.size(); ++k) w[k] = r.v[k] < g ? 0.0 : r.v[k];
    coef_write_back(P, r, w, g, 1);
    return 2;
  }
  if (r.all_integer()) {
    const int result = cover_integer_rules(P, r, m);
    if (result >= 0) return result;
  }
  return cover_sorted_rules(P, r, m);
}

// ---- The sweep -----------------------------------------------------------------------------

int visit_row(CoefPass &P, int i) {
  const BbLpData *lp = P.ctx->lp;
  const int sense = lp->row_sense[i];
  const double s0 = P.ctx->rhs[i] >= 0 ? 1 : -1;
  if (sense == kSenseEqual) return mippre_coef_integer_row(P, i, s0);
  if (sense != kSenseLess && sense != kSenseGreater) return 0;
  int r = mippre_coef_knapsack_row(P, i, s0);
  if (r == 0) r = mippre_coef_knapsack_row(P, i, -s0);
  if (r == 0) r = mippre_coef_cover_row(P, i, -sense);
  if (r == 0) r = mippre_coef_integer_row(P, i, sense);
  return r;
}

}  // namespace

bool CoefRow::all_integer() const {
  return std::all_of(integer.begin(), integer.end(), [](char c) { return c != 0; });
}

bool CoefRow::all_unit() const {
  return std::all_of(unit.begin(), unit.end(), [](char c) { return c != 0; });
}

bool CoefRow::all_unit01_bounds() const {
  return std::all_of(unit01.begin(), unit01.end(), [](char c) { return c != 0; });
}

// Equal weights are ordered by their columns' active-row counts, and full ties keep their row
// order, so the result is repeatable.
void coef_sort_records(std::vector<CoefRecord> *records) {
  std::stable_sort(records->begin(), records->end(), [](const CoefRecord &a, const CoefRecord &b) {
    if (a.weight != b.weight) return a.weight < b.weight;
    return a.nrows < b.nrows;
  });
}

// Rewrites row i, multiplied by s, over variables that start at 0 with positive weights. For 3x -
// 2y <= 4 with both in [0, 1] and s = 1, y becomes 1 - y', so the weights are 3 and 2 and the room
// is 4 + 2 = 6. The result is a snapshot: after a write or a fixing it no longer describes the
// row.
bool coef_normal_form(const CoefPass &P, int i, double s, CoefRow *out) {
  const MipPresolveContext *ctx = P.ctx;
  const BbLpData *lp = ctx->lp;
  const SparseMatrix *rw = lp->row_matrix;
  CoefRow &r = *out;
  r = CoefRow{};
  r.row = i;
  r.s = s;
  const int sense = lp->row_sense[i];
  // Multiplying by a negative s turns <= into >= and back, while an equation stays one.
  r.rel = sense == kSenseEqual               ? kCoefEqual
          : (sense == kSenseLess) == (s > 0) ? kCoefLess
                                             : kCoefGreater;
  r.g = s * ctx->rhs[i];
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) {
    const int j = rw->index[p];
    const double a = s * rw->value[p];
    if (a == 0.0 || ctx->col_status[j] < 0) continue;
    const BbColumnBounds b = mippresl_column_bounds(ctx, j);
    const double lo = b.lo_finite ? b.lo : -kNoRange, up = b.up_finite ? b.up : kNoRange;
    const bool comp = a < 0;
    // The shift needs the bound the variable is measured from. If it is infinite the row has no
    // normal form, and out is left half filled. The opposite bound may be missing, which gives an
    // open range.
    if (comp ? up >= kBoundLimit : lo <= -kBoundLimit) return false;
    const double bound = comp ? up : lo;
    const double range = lo > -kBoundLimit && up < kBoundLimit ? up - lo : kNoRange;
    r.cols.push_back(j);
    r.comp.push_back(comp);
    r.v.push_back(std::fabs(a));
    r.bound.push_back(bound);
    r.range.push_back(range);
    r.g -= a * bound;
    const bool integer = mippresl_integer_index(ctx, j) >= 0;
    r.integer.push_back(integer);
    r.unit01.push_back(lo == 0 && up == 1);
    r.unit.push_back(range == 1);
    r.nrows.push_back(ctx->col_status[j]);
  }
  return true;
}

// Undoes the shift of the normal form: complemented entries get their minus sign back, the bounds
// return to the right-hand side, s restores the orientation and D divides the whole row. With
// weights 3 and 2 and room 6, the row 3x - 2y <= 4 comes back as it was.
void coef_write_back(CoefPass &P, const CoefRow &r, const std::vector<double> &w, double G,
                     double D) {
  MipPresolveContext *ctx = P.ctx;
  BbLpData *lp = ctx->lp;
  SparseMatrix *rw = lp->row_matrix, *cw = lp->col_matrix;
  const int i = r.row;
  double rhs = G;
  for (int k = 0; k < r.size(); ++k) {
    const int j = r.cols[k];
    const double c = r.comp[k] ? -w[k] : w[k];
    rhs += c * r.bound[k];
    const double value = r.s * c / D;
    // Only nonzero slots are written, so a cleared slot that still names this column does not come
    // back to life. Both copies must receive the same value.
    for (int p = rw->start[i]; p < rw->start[i + 1]; ++p)
      if (rw->index[p] == j && rw->value[p] != 0.0) rw->value[p] = value;
    for (int p = cw->start[j]; p < cw->start[j + 1]; ++p)
      if (cw->index[p] == i && cw->value[p] != 0.0) cw->value[p] = value;
    // A zero weight removes the entry, so the column's active-row count and the nonzero counter
    // must follow.
    if (value != 0.0) continue;
    --ctx->col_status[j];
    if (P.counters) --P.counters->nnz;
  }
  ctx->rhs[i] = r.s * rhs / D;
  // The old class and activity data described the former coefficients.
  lp->row_class[i] = kRowMixed;
  bblpdata_mark_stale(lp, i);
}

// Zero in the normal form is the lower bound of a plain entry and the upper bound of a
// complemented one. The bounds are made to meet first, and then the column is removed at that
// value. A column already gone counts as done, and 3 reports a failed removal.
int coef_fix_at_zero(CoefPass &P, const CoefRow &r, int k) {
  MipPresolveContext *ctx = P.ctx;
  const int j = r.cols[k];
  if (ctx->col_status[j] < 0) return 0;
  const int q = mippresl_integer_index(ctx, j);
  if (q >= 0) {
    BbIpData *ip = ctx->ip;
    if (r.comp[k])
      mippresl_set_int_lower(ctx, j, q, ip->int_upper[q]);
    else
      mippresl_set_int_upper(ctx, j, q, ip->int_lower[q]);
  } else if (r.comp[k]) {
    mippresl_set_lower(ctx, j, ctx->upper[j]);
  } else {
    mippresl_set_upper(ctx, j, ctx->lower[j]);
  }
  mippresl_touch_row_columns(ctx, j);
  if (q < 0) return mippresl_remove_column_at_value(ctx, P.stack, j, P.counters) ? 0 : 3;
  return mippresl_remove_fixed_column(ctx, P.stack, j, P.counters, 1, kFixTag) ? 0 : 3;
}

// Sweeps the rows once and returns the strongest result. An early return, with a negative result
// or 3, leaves rows already rewritten as they are and does not count the pass. The state must be
// given, while missing settings fall back to the defaults.
int mippre_coefficient_pass(MipPresolveContext *ctx, PresolveStack *stack,
                            const MipPresolveTolerances *settings, PresolveCounters *counters,
                            MipCoefficientPassState *state) {
  const MipPresolveTolerances tol = settings ? *settings : MipPresolveTolerances{};
  const double t = tol.feas_tol;
  CoefPass P{ctx,
             stack,
             counters,
             {t, tol.zero_tol, tol.rounding_slack, std::max(1e-6, t), std::max(1e-5, t)},
             state->passes};
  const BbLpData *lp = ctx->lp;
  int result = 0;
  for (int i = 0; i < lp->row_count; ++i) {
    if (mippresl_row_deleted(lp, i) || mippresl_row_excluded(lp, i) ||
        skipped_class(lp->row_class[i]))
      continue;
    const int r = visit_row(P, i);
    if (r < 0 || r == 3) return r;
    result = std::max(result, r);
  }
  // P keeps the count from the start of the sweep, so all rows of a pass face the same limits.
  // From the next call on, the sorted rules pass over rows with many small weights.
  ++state->passes;
  return result;
}
