// The certificates of infeasibility (the interval form of Farkas' lemma over boxed rows and
// columns) and of unboundedness (a feasible point and an improving ray of recession).
#include "simplex/infeasibility_proof.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double kCancelled = 1e-12;
// The rounding of a sum or of a product moved or computed in doubles, relative to the size of
// its terms (far above the unit roundoff, which it must cover for sums of some thousand terms).
constexpr double kMovedRounding = 1e-12;

// The range of the sum of c * v over v in [lower, upper] for the terms added, infinite ends
// counted apart, with the size of the finite terms and the weight of the multipliers c.
struct Range {
  double low = 0.0, high = 0.0, size = 0.0, weight = 0.0, sum = 0.0;
  bool low_infinite = false, high_infinite = false;
  void add(double c, double lower, double upper, double infinity) {
    if (c == 0.0) return;
    weight += std::fabs(c);
    const bool lower_absent = lower <= -infinity, upper_absent = upper >= infinity;
    // c * v is smallest at the lower bound when c > 0, at the upper bound when c < 0.
    const bool low_at_lower = c > 0.0;
    add_end(c, low_at_lower ? lower : upper, low_at_lower ? lower_absent : upper_absent, &low,
            &low_infinite);
    add_end(c, low_at_lower ? upper : lower, low_at_lower ? upper_absent : lower_absent, &high,
            &high_infinite);
  }
  void add_end(double c, double bound, bool absent, double *end, bool *infinite) {
    if (absent) {
      *infinite = true;
      return;
    }
    *end += c * bound;
    size = std::max(size, std::fabs(c * bound));
    sum += std::fabs(c * bound);
  }
  // Whether this range lies above `other` by more than `rounding`, the rounding of the sums, and
  // the tolerance times what a point within the tolerance of every bound and row could make up
  // of the gap: the weight of the multipliers (a point off its rows by t moves y'r by at most t
  // times the sum of |y_i|), or the size of the terms where that is smaller. Measured by the
  // terms alone, a gap of 1 between terms of 3e10 (integer data beyond the int range) would read
  // as noise although doubles hold it exactly.
  bool above(const Range &other, double tolerance, double rounding) const {
    if (low_infinite || other.high_infinite) return false;
    const double scale = std::min(std::max(size, other.size), weight + other.weight);
    const double arithmetic = kMovedRounding * (sum + other.sum);
    return low - other.high > tolerance * (1.0 + scale) + rounding + arithmetic;
  }
};

// The largest finite bound of column j in size, 0 when it has none.
double finite_bound_size(const BoxedRows &lp, int32_t j) {
  double size = 0.0;
  if (lp.col_lower[j] > -lp.infinity) size = std::fabs(lp.col_lower[j]);
  if (lp.col_upper[j] < lp.infinity) size = std::max(size, std::fabs(lp.col_upper[j]));
  return size;
}

bool is_fixed(const BoxedRows &lp, int32_t j) {
  return lp.col_lower[j] == lp.col_upper[j] && std::fabs(lp.col_lower[j]) < lp.infinity;
}

// A row side less the terms moved into it; an absent side stays absent.
double moved_side(double side, double moved, double infinity) {
  return std::fabs(side) >= infinity ? side : side - moved;
}

}  // namespace

bool rows_prove_infeasible(const BoxedRows &lp, const double *y, double tolerance) {
  // A fixed column is a constant of its rows: its terms move into the rows' sides, as its
  // substitution would, so that the tolerance scales with the terms that can move and the
  // sides that are left, and the moved terms count only with their rounding. A column fixed at
  // -1e6 in a row whose side is -3 once it is moved made a gap of 1/3 look like noise.
  std::vector<double> moved(static_cast<size_t>(lp.num_rows), 0.0),
      moved_size(static_cast<size_t>(lp.num_rows), 0.0);
  Range columns, rows;
  double column_rounding = 0.0;
  for (int32_t j = 0; j < lp.num_cols; ++j) {
    double t = 0.0, terms = 0.0;
    const int32_t begin = lp.col_start[j];
    const bool fixed = is_fixed(lp, j);
    for (int32_t k = begin; k < begin + lp.col_length[j]; ++k) {
      const int32_t i = lp.row_index[k];
      if (fixed) {
        const double term = lp.value[k] * lp.col_lower[j];
        moved[i] += term;
        moved_size[i] += std::fabs(term);
        continue;
      }
      const double term = lp.value[k] * y[i];
      t += term;
      terms += std::fabs(term);
    }
    if (fixed) continue;
    // The multiple t of the column is rounded by the size of its terms, and that rounding counts
    // at the column's bounds; what is left of cancelling terms is rounding, not a multiple of the
    // column, and is taken as 0 with its share of the bounds counted as rounding too.
    const double bound = finite_bound_size(lp, j);
    column_rounding += kMovedRounding * terms * bound;
    if (std::fabs(t) <= kCancelled * terms) {
      column_rounding += std::fabs(t) * bound;
      t = 0.0;
    }
    columns.add(t, lp.col_lower[j], lp.col_upper[j], lp.infinity);
  }
  double rounding = column_rounding;
  for (int32_t i = 0; i < lp.num_rows; ++i) {
    rows.add(y[i], moved_side(lp.row_lower[i], moved[i], lp.infinity),
             moved_side(lp.row_upper[i], moved[i], lp.infinity), lp.infinity);
    rounding += kMovedRounding * std::fabs(y[i]) * moved_size[i];
  }
  return columns.above(rows, tolerance, rounding) || rows.above(columns, tolerance, rounding);
}

namespace {

// How far `value` lies outside [lower, upper] (bounds at or beyond `infinity` absent), relative
// to 1 plus `size`.
double relative_excess(double value, double lower, double upper, double infinity, double size) {
  double excess = 0.0;
  if (lower > -infinity) excess = std::max(excess, lower - value);
  if (upper < infinity) excess = std::max(excess, value - upper);
  return excess / (1.0 + size);
}

// The larger of `size` and the finite bounds' magnitudes.
double finite_size(double lower, double upper, double infinity, double size) {
  if (lower > -infinity) size = std::max(size, std::fabs(lower));
  if (upper < infinity) size = std::max(size, std::fabs(upper));
  return size;
}

// The row activities of x with the sizes of their terms.
void row_activities(const BoxedRows &lp, const double *x, std::vector<double> *activity,
                    std::vector<double> *terms) {
  activity->assign(static_cast<size_t>(lp.num_rows), 0.0);
  terms->assign(static_cast<size_t>(lp.num_rows), 0.0);
  for (int32_t j = 0; j < lp.num_cols; ++j) {
    const int32_t begin = lp.col_start[j];
    for (int32_t k = begin; k < begin + lp.col_length[j]; ++k) {
      const double term = lp.value[k] * x[j];
      (*activity)[lp.row_index[k]] += term;
      (*terms)[lp.row_index[k]] += std::fabs(term);
    }
  }
}

}  // namespace

double point_violation(const BoxedRows &lp, const double *x) {
  double worst = 0.0;
  for (int32_t j = 0; j < lp.num_cols; ++j) {
    const double lower = lp.col_lower[j], upper = lp.col_upper[j];
    const double size = finite_size(lower, upper, lp.infinity, 0.0);
    worst = std::max(worst, relative_excess(x[j], lower, upper, lp.infinity, size));
  }
  std::vector<double> activity, terms;
  row_activities(lp, x, &activity, &terms);
  for (int32_t i = 0; i < lp.num_rows; ++i) {
    const double lower = lp.row_lower[i], upper = lp.row_upper[i];
    const double size = finite_size(lower, upper, lp.infinity, terms[i]);
    worst = std::max(worst, relative_excess(activity[i], lower, upper, lp.infinity, size));
  }
  return worst;
}

bool ray_proves_unbounded(const BoxedRows &lp, const double *cost, const double *ray,
                          double tolerance) {
  double largest = 0.0;
  for (int32_t j = 0; j < lp.num_cols; ++j) largest = std::max(largest, std::fabs(ray[j]));
  if (!(largest > 0.0) || !std::isfinite(largest)) return false;
  // The ray's recession: a finite bound (or row side) may be approached by no more than
  // rounding, so it is measured as a point of the cone {0 within every finite bound}.
  std::vector<double> d(ray, ray + lp.num_cols);
  double slope = 0.0, slope_terms = 0.0;
  for (int32_t j = 0; j < lp.num_cols; ++j) {
    d[j] /= largest;
    if (lp.col_lower[j] > -lp.infinity && d[j] < -tolerance) return false;
    if (lp.col_upper[j] < lp.infinity && d[j] > tolerance) return false;
    slope += cost[j] * d[j];
    slope_terms += std::fabs(cost[j] * d[j]);
  }
  if (!(slope < -tolerance * std::max(slope_terms, 1.0))) return false;
  std::vector<double> activity, terms;
  row_activities(lp, d.data(), &activity, &terms);
  for (int32_t i = 0; i < lp.num_rows; ++i) {
    const double allowed = tolerance * (1.0 + terms[i]);
    if (lp.row_lower[i] > -lp.infinity && activity[i] < -allowed) return false;
    if (lp.row_upper[i] < lp.infinity && activity[i] > allowed) return false;
  }
  return true;
}
