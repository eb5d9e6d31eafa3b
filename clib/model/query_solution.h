// The solution queries (exports in zunka.h) and the shorthands other parts of the library use
// to read single values of the continuous and integer solutions.
#ifndef MODEL_QUERY_SOLUTION_H
#define MODEL_QUERY_SOLUTION_H

#include <cstdint>

struct SolverModel;

// Statuses whose solution values can be read: optimal, basic optimal, feasible, local optimum.
bool query_readable_status(int32_t status);

// The work of ZKgetPrimalSolution and ZKgetObjective without the exported boundary and the
// handle check, for the library's own callers on a model they know to be valid.
int query_primal_solution(SolverModel *model, double *x);
int query_objective(SolverModel *model, double *value);
// The same for ZKgetBasis, ZKgetDualSolution, ZKgetSlacks, ZKgetReducedCosts and ZKgetSolution.
int query_basis(SolverModel *model, int *col_status, int *row_status);
// The basis over the rows of the continuous solution with the cut pool's rows after the model's
// (basis_row_count rows, lpsolution_row_count), also between solves, when the cut rows are not
// appended to the model: the statuses a later load_install_basis takes. ZKgetBasis reads the cut
// rows only while they are appended.
int query_basis_with_cut_rows(SolverModel *model, int *col_status, int *row_status);
int query_dual_solution(SolverModel *model, double *y);
int query_slacks(SolverModel *model, double *s);
int query_reduced_costs(SolverModel *model, double *d);
int query_solution(SolverModel *model, int kind, double *values);

// The objective of a readable integer solution (the checks of ZKgetMIPSolution).
int query_get_mip_objective(SolverModel *model, double *objective);
// The simplex, barrier and nonlinear iterations of the last continuous solve.
int query_lp_iterations(SolverModel *model, int *sim_iters, int *bar_iters, int *nlp_iters);
// The best bound, iterations, branch count and LP count of the current integer solution.
int query_mip_best_bound(SolverModel *model, double *best_bound);
int query_mip_iterations(SolverModel *model, double *sim_iters, double *bar_iters,
                         double *nlp_iters);
int query_mip_branch_count(SolverModel *model, int *branch_count);
int query_mip_lp_count(SolverModel *model, int *lp_count);

// The work of ZKgetMIPPrimalSolution, ZKgetMIPSolution and ZKgetBlockStructure without the
// exported boundary, with the handle check, for the library's own callers.
int query_mip_primal_solution(SolverModel *model, double *x);
int query_mip_solution(SolverModel *model, double *objective, double *x);
int query_block_structure(SolverModel *model, int *num_blocks, int *row_block, int *col_block,
                          int *type);

#endif
