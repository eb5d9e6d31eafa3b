// Loading the linear part of a model: the column-wise matrix with its objective, right-hand
// sides, row types and bounds (ZKloadLPData), the variable types (ZKloadVarType) and the names
// (ZKloadNameData), all declared in zunka.h; and the column sort that the row-wise users of the
// matrix rely on.
//
// After a successful ZKloadLPData the matrix invariants hold: column j owns the slots
// col_begin[j] .. col_begin[j] + col_len[j] - 1 of a_rows and a_values (the slots up to the next
// begin are spare room), every row index of a column is distinct and lies in 0..m-1,
// col_begin[n] equals nz_storage and num_nz is the sum of the column lengths.
#ifndef MODEL_LOAD_LINEAR_H
#define MODEL_LOAD_LINEAR_H

#include <cstdint>

struct SolverModel;

// The column-wise matrix of a loader that hands its arrays to the model instead of having them
// copied: heap blocks (freed by free()) of a column begin per column and one more, a length per
// column, and the row indices and values of the slots. The model resizes them to its own layout
// and owns them from then on: the pointers are set to null when the model takes them (a refusal
// of the sizes or the row data comes before, and leaves the arrays with the loader).
struct LpMatrixHandover {
  int32_t **begins;
  int32_t **lengths;
  int32_t **rows;
  double **values;
};

// The row and column vectors handed over with the matrix, heap blocks (freed by free()) of n
// costs, m right-hand sides, m row types, and n lower and n upper bounds (null: every lower
// bound 0, every upper bound infinite). The model takes them as the matrix is taken: a pointer
// is set to null when the model owns its block, and a refusal before that leaves it with the
// loader. They are resized to the model's room in place, so a loader that has the room already
// pays no copy.
struct LpVectorHandover {
  double **costs;
  double **rhs;
  char **types;
  double **lower;
  double **upper;
};

// ZKloadLPData (model checks and refusals alike) for a model that is valid and empty, with the
// matrix and the vectors handed over instead of copied: a file reader's model is then not held
// twice. The size statistics are left to the reader, which reports them once the rest of its
// model is loaded.
int load_lp_handing_over(SolverModel *model, int m, int n, int sense, double constant, int nnz,
                         LpVectorHandover vectors, LpMatrixHandover matrix);

// The work of ZKloadLPData, ZKloadVarType and ZKloadNameData without the exported boundary, for
// the library's own callers.
int load_lp_data(SolverModel *model, int m, int n, int sense, double constant, const double *costs,
                 const double *rhs, const char *types, int nnz, const int *begins,
                 const int *lengths, const double *values, const int *rows, const double *lower,
                 const double *upper);
int load_var_types(SolverModel *model, const char *types);
int load_name_data(SolverModel *model, const char *title, const char *obj_name,
                   const char *rhs_name, const char *range_name, const char *bound_name,
                   char **row_names, char **col_names, char **cone_names);

// The text blocks (heap blocks, freed by free()) a loader's row and column names lie in. A block
// in which the names lie one after another from its start, each with its NUL, in the order of
// the rows (or columns), becomes the model's own name text and its pointer is set to null; the
// names of any other block, or of a null one, are copied as ZKloadNameData copies them.
struct NameTextHandover {
  char **row_text = nullptr;
  char **col_text = nullptr;
};

// load_name_data with the title and the four section names in `singles` and the blocks of the
// row and column names handed over where they can be taken.
int load_name_data_handing_over(SolverModel *model, const char *const singles[5], char **row_names,
                                char **col_names, char **cone_names, NameTextHandover texts);

// Puts the entries of every column into increasing row order (values move along), in the same
// slots, by one counting pass through a transposed copy; then sets cols_sorted to 1 and marks
// the cut pool out of step with the model. Nothing is done (and cols_sorted left as it is) when
// the model has no rows or no columns. Returns 0, or 2001 with the matrix unchanged.
int load_sort_columns(SolverModel *model);

// Brings binary column j's bounds into [0, 1], as a binary column's values are: a file written
// with the column marked binary reads back with exactly these bounds.
void clip_binary_column(SolverModel *model, int j);

#endif
