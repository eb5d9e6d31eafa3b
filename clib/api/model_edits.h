// The row and column changes of this layer and its integer solve, for the library's own callers:
// the work of ZKaddVariables, ZKdeleteConstraints, ZKdeleteVariables, ZKsolveMIP and
// ZKgetQuickbackInfo without the exported boundary, with their handle checks and codes. The edit
// tables that this layer hands the solvers below it (the integer solve, the infeasible-set search,
// the nonlinear start point) name these routines, since those solvers cannot call upward; the row
// addition they name is the model layer's (model/add_rows_cols.h).
#ifndef API_MODEL_EDITS_H
#define API_MODEL_EDITS_H

struct SolverModel;

int api_add_variables(SolverModel *model, int count, const char *types, char **names,
                      const int *col_begins, const int *col_lens, const double *values,
                      const int *rows, const double *costs, const double *lower,
                      const double *upper);
int api_delete_constraints(SolverModel *model, int count, const int *rows);
int api_delete_variables(SolverModel *model, int count, const int *cols);
int api_solve_mip(SolverModel *model, int *status);
int quickback_info_get(SolverModel *model, int location, int item, void *result);
// The global optimizer's bound sub-solve of one variable with this layer's changes for its
// integer solves: the routine the interpreter's interval mode -3 calls (nlp/interval_ops.h).
int api_var_bounds_subsolve(SolverModel *model, int variable, double *lower, double *upper);

#endif
