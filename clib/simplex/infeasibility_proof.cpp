// The certificates of infeasibility (the interval form of Farkas' lemma over boxed rows and
// columns) and of unboundedness (a feasible point and an improving ray of recession).
#include "simplex/infeasibility_proof.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double kCancelled = 1e-12;
// The rounding of terms moved into the rows' sides, relative to their size.
constexpr double kMovedRounding = 1e-12;

// The range of the sum of c * v over v in [lower, upper] for the terms added, infinite ends
// counted apart, with the size of the finite terms for the tolerance.
struct Range {
  double low = 0.0, high = 0.0, size = 0.0;
  bool low_infinite = false, high_infinite = false;
  void add(double c, double lower, double upper, double infinity) {
    if (c == 0.0) return;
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
  }
  // Whether this range lies above `other` by more than the tolerance, and by more than
  // `rounding` besides.
  bool above(const Range &other, double tolerance, double rounding) const {
    if (low_infinite || other.high_infinite) return false;
    return low - other.high > tolerance * (1.0 + std::max(size, other.size)) + rounding;
  }
};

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
    // What is left of cancelling terms is rounding, not a multiple of the column.
    if (std::fabs(t) <= kCancelled * terms) t = 0.0;
    if (!fixed) columns.add(t, lp.col_lower[j], lp.col_upper[j], lp.infinity);
  }
  double rounding = 0.0;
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
