// The matrix service of the optimization routes: a column-wise sparse matrix turned row-wise.
#ifndef DISPATCH_OPTIMIZE_MATRIX_H
#define DISPATCH_OPTIMIZE_MATRIX_H

// Converts the column-wise matrix of `rows` x `cols` (column j holds the entries col_start[j] ..
// col_start[j+1] - 1 of row_index and values) into row-wise form by one counting pass:
// row_start (rows + 1 entries) and, per entry, col_index and row_values, each row's entries in
// increasing column order. `values` and `row_values` may be NULL (the pattern only). Row indices
// must lie in 0 .. rows - 1.
void optimize_transpose_matrix(int rows, int cols, const int *col_start, const int *row_index,
                               const double *values, int *row_start, int *col_index,
                               double *row_values);

#endif
