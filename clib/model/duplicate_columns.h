// Search for duplicate columns: columns with the same sparsity pattern and, when values are
// checked, parallel columns (one a nonzero multiple of the other). Presolve, branch and bound and
// the duplicate-column export group the columns of a column-wise matrix into classes this way.
//
// The considered part of column k is its entries in stored order minus the last skip[k] of them
// (skip may be null: 0 for every column). Indices must be plain row numbers below the row count.
//
// The result is a link array with one int per column. A class of two or more columns is a chain:
// its head has link -(next + 1), every further member next + 1, the last member 0. A column alone
// in its class has link -(k + 1), its own complement. Readers find the heads as the columns whose
// link is negative and not their own complement, and follow each chain to its 0. Columns whose
// considered part is empty are chained together with the highest of them as head, running
// downward; readers that list duplicates leave them out.
#ifndef MODEL_DUPLICATE_COLUMNS_H
#define MODEL_DUPLICATE_COLUMNS_H

struct SparseMatrix;
struct SolverModel;

// Ints of work array the searches need for m rows and n columns.
inline long lmatrix_duplicate_work_size(int m, int n) {
  return 2L * m + 5L * n;
}

// Groups the columns of the column-wise matrix `a` (nrow rows) into classes and writes them into
// link. Without check_values two columns share a class exactly when their considered parts have
// the same length and the same row at every position; with it, each such class is further split
// into classes of columns whose values are proportional within tol (runs of 1000 or more columns
// of three or more entries whose leading ratios agree are left as lone columns, unexamined).
// `work` holds at least lmatrix_duplicate_work_size(nrow, n) ints.
// Returns a positive count: without the value check the number of classes of non-empty columns
// (at least 1); with it 1 + n - (the number of classes examined and of columns left alone). Returns
// 0 when memory for the value check runs out, when values are to be checked on a matrix without
// values, or when a considered index is not a row below nrow; link must not be read then.
int lmatrix_find_duplicate_columns(const SparseMatrix *a, int nrow, int *work, int *link,
                                   const int *skip, int check_values, double tol);

// The same search on the model's own column storage (column j: col_len[j] entries from
// col_begin[j]). Returns 0 at once when the model's columns have not been sorted by the row-wise
// builder (or there is no model).
int lmatrix_model_duplicate_columns(const SolverModel *model, int nrow, int *work, int *link,
                                    const int *skip, int check_values, double tol);

#endif
