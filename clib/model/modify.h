// Internal entries of the routines that grow, shrink and change a loaded model (the exports are
// declared in zunka.h): the column-room reservation the cut pool and the branch-and-bound code
// use, and the one-coefficient form of ZKmodifyAj.
//
// Column storage: column j owns the slots col_begin[j] .. col_begin[j+1] - 1 of a_rows and
// a_values, its entries being the first col_len[j] of them and the rest free room; nz_storage
// slots are allocated and col_begin[n] are in use by the slot ranges. Free room lets a later
// insertion into a column go without moving the columns after it.
#ifndef MODEL_MODIFY_H
#define MODEL_MODIFY_H

#include <cstdint>

struct SolverModel;

// True for the row type letters 'E', 'G', 'L' and 'N'.
bool modify_is_row_type(char type);
// Slots of the coefficient storage in use by the columns' ranges (col_begin[n]).
int32_t modify_slots_in_use(const SolverModel *model);
// Gives a model without variable types the type 'C' for every column it has or has room for.
// Returns 0 or 2001.
int modify_make_type_array(SolverModel *model);

// ZKaddEmptySpacesAcolumns: makes column j hold at least extra[j] free slots (n entries).
// Returns 0, 2010 or 2001 (the storage may have grown; the model's data are unchanged).
int modify_reserve_column_space(SolverModel *model, const int *extra);

// ZKmodifyAj for one entry: coefficient `value` at (row, col), inserted when the column has no
// entry in the row. Returns 0, 2010, 2012, 2001, or the external solver routine's result.
int modify_set_coefficient(SolverModel *model, int row, int col, double value);

// ZKmodifyAj with the external solver routine's result apart in *task_rc: the result is 0, 2010,
// 2012, 2001 or a sorting error, each leaving the model unchanged, and a caller that goes on
// changing the model after a successful change can still report the routine's result.
// ZKmodifyLowerBounds (`lower`) or ZKmodifyUpperBounds with the external solver routine's result
// apart in *task_rc, as modify_column_coefficients does.
int modify_column_bounds(SolverModel *model, bool lower, int count, const int *cols,
                         const double *values, int *task_rc);
// The work of ZKmodifyRHS, ZKmodifyConstraintType, ZKmodifyObjective and ZKmodifyObjConstant
// without the exported boundary, for the library's own callers.
int modify_rhs(SolverModel *model, int count, const int *rows, const double *values);
int modify_constraint_types(SolverModel *model, int count, const int *rows, const char *types);
int modify_objective(SolverModel *model, int count, const int *cols, const double *values);
int modify_objective_constant(SolverModel *model, double constant);
// The same for ZKmodifyLowerBounds and ZKmodifyUpperBounds: the change's result, else the
// external solver routine's.
int modify_lower_bounds(SolverModel *model, int count, const int *cols, const double *values);
int modify_upper_bounds(SolverModel *model, int count, const int *cols, const double *values);

int modify_column_coefficients(SolverModel *model, int col, int count, const int *rows,
                               const double *values, int *task_rc);

// The work of ZKmodifyAj, ZKmodifyVariableType, ZKsetProbAllocSizes and ZKcompressModel without
// the exported boundary, with the handle check, for the library's own callers.
int modify_column(SolverModel *model, int col, int count, const int *rows, const double *values);
// The work of ZKdeleteAj, for the library's own callers.
int modify_delete_entries(SolverModel *model, int col, int count, const int *rows);
int modify_variable_types(SolverModel *model, int count, const int *cols, const char *types);
int model_set_alloc_sizes(SolverModel *model, int num_cols, int num_rows, int num_qc_blocks,
                          int num_nz, int num_qc_nz, int num_nlp_nz);
int model_compress(SolverModel *model);
// The work of ZKaddQCterms and ZKdeleteQCterms (see zunka.h), for the library's own callers.
int modify_add_qc_terms(SolverModel *model, int count, const int *rows, const int *cols1,
                        const int *cols2, const double *values);
int modify_delete_qc_terms(SolverModel *model, int count, const int *rows);

#endif
