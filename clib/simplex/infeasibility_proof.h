// The certificates of an LP's verdicts, checked on its data: multipliers of the rows that prove it
// has no feasible point, and a feasible point with a ray that proves it unbounded. A claim of
// infeasibility or unboundedness must pass its check before it is reported.
#ifndef SIMPLEX_INFEASIBILITY_PROOF_H
#define SIMPLEX_INFEASIBILITY_PROOF_H

#include <cstdint>

// An LP's rows r = A x with lower <= r <= upper and columns lower <= x <= upper; the matrix by
// columns (starts and lengths). Bounds at or beyond `infinity` in size are absent.
struct BoxedRows {
  int32_t num_rows = 0, num_cols = 0;
  const int32_t *col_start = nullptr;
  const int32_t *col_length = nullptr;
  const int32_t *row_index = nullptr;
  const double *value = nullptr;
  const double *col_lower = nullptr, *col_upper = nullptr;
  const double *row_lower = nullptr, *row_upper = nullptr;
  double infinity = 1e30;
};

// Multipliers y give y'A x = y'r for every x and its rows, so when the range of (A'y)'x over the
// column bounds and the range of y'r over the row bounds lie apart by more than the rounding of
// their sums and `tolerance` times the weight of the multipliers (|y| and |A'y| summed; the size
// of the terms where that is smaller), no x meets every row, nor comes within the tolerance of
// doing so. Either sign of y serves. The terms of a fixed column are moved into the row sides
// first and count only with their rounding.
bool rows_prove_infeasible(const BoxedRows &lp, const double *y, double tolerance);

// The largest amount by which x (num_cols values) breaks a column bound or a row, each relative
// to 1 plus the size of the bound and, for a row, of its terms a_ij x_j.
double point_violation(const BoxedRows &lp, const double *x);

// Whether `ray` (num_cols values) is a direction along which every point of the LP stays within
// its rows and bounds while `cost` (minimised) falls without limit: each column moves only towards
// a bound it lacks, each row's activity only towards a side it lacks (both within `tolerance`
// of the ray's largest entry, and of a row's terms), and cost'ray is below minus `tolerance`
// times the size of its terms. From a feasible point such a ray proves the LP unbounded.
bool ray_proves_unbounded(const BoxedRows &lp, const double *cost, const double *ray,
                          double tolerance);

#endif
