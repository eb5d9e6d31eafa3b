// The linear part of the quadratic sub-problem's sub-model: column bounds implied by rows of one
// entry, and the sub-model's column-wise matrix from its list of (row, column, value) triplets.
#ifndef GLOBAL_GOPQSUB_LINEAR_H
#define GLOBAL_GOPQSUB_LINEAR_H

#include <cstdint>

#include "core/work_array.h"

// Tightens the bounds of each column that is the only entry (coefficient a != 0) of a linear
// row r (rows with quadratic terms, marked non-zero in `row_has_quad`, are left alone) by v =
// rhs_r / a: a lower bound for a > 0 in a `G` row or a < 0 in an `L` row, an upper bound in the
// opposite cases, both for an `E` row. The bound is intersected with the column's own, so it
// never loosens it; a row whose bound would leave the column no value changes nothing (the row
// stays in the sub-model, whose solver then finds it infeasible). The rows are given row-wise
// (row r at row_beg[r] .. row_beg[r + 1] - 1).
void gopqsub_singleton_bounds(int m, const int32_t *row_beg, const int32_t *row_col,
                              const double *row_val, const double *rhs, const char *types,
                              const char *row_has_quad, double *lower, double *upper);

// A column-wise matrix with begins and lengths: column j at begin[j] .. begin[j] + len[j] - 1.
struct SubMatrix {
  WorkArray<int32_t> begin;  // n + 1 entries
  WorkArray<int32_t> len;
  WorkArray<int32_t> rows;
  WorkArray<double> values;
  int32_t nnz = 0;  // the sum of the lengths
};

// Lays the triplets out by column in triplet order and merges, within each column, the entries
// of one row into the first of them (their values added; zero values are kept). Returns 0 or
// 2001.
int gopqsub_triplets_to_columns(int m, int n, int count, const int32_t *rows, const int32_t *cols,
                                const double *values, SubMatrix *out);

#endif  // GLOBAL_GOPQSUB_LINEAR_H
