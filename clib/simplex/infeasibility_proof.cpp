// The interval form of Farkas' lemma over boxed rows and columns.
#include "simplex/infeasibility_proof.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kCancelled = 1e-12;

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
  // Whether this range lies above `other` by more than the tolerance.
  bool above(const Range &other, double tolerance) const {
    if (low_infinite || other.high_infinite) return false;
    return low - other.high > tolerance * (1.0 + std::max(size, other.size));
  }
};

}  // namespace

bool rows_prove_infeasible(const BoxedRows &lp, const double *y, double tolerance) {
  Range columns, rows;
  for (int32_t j = 0; j < lp.num_cols; ++j) {
    double t = 0.0, terms = 0.0;
    const int32_t begin = lp.col_start[j];
    for (int32_t k = begin; k < begin + lp.col_length[j]; ++k) {
      const double term = lp.value[k] * y[lp.row_index[k]];
      t += term;
      terms += std::fabs(term);
    }
    // What is left of cancelling terms is rounding, not a multiple of the column.
    if (std::fabs(t) <= kCancelled * terms) t = 0.0;
    columns.add(t, lp.col_lower[j], lp.col_upper[j], lp.infinity);
  }
  for (int32_t i = 0; i < lp.num_rows; ++i)
    rows.add(y[i], lp.row_lower[i], lp.row_upper[i], lp.infinity);
  return columns.above(rows, tolerance) || rows.above(columns, tolerance);
}
