// Whether multipliers of the rows prove that an LP has no feasible point: the check that a claim
// of infeasibility must pass before it is reported.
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
// column bounds and the range of y'r over the row bounds lie apart by more than `tolerance`
// times the size of their terms, no x meets every row. Either sign of y serves.
bool rows_prove_infeasible(const BoxedRows &lp, const double *y, double tolerance);

#endif
