// The duals, reduced costs and basis of the LP with the integer columns fixed at the model's
// integer solution, as the solution queries ask for them.
#ifndef MIP_MIP_DUAL_H
#define MIP_MIP_DUAL_H

struct MipSolution;
struct SolverModel;

// Fixes the integer columns at the values of the integer solution, re-solves the remaining LP
// and writes each array given: primal values (n), duals (m), reduced costs (n), column and row
// basis statuses; the bounds it changes are restored. Returns 0 or an error code.
int ZKgetDualMIPsolution(SolverModel *model, double *primal, double *duals, double *reduced_costs,
                         int *col_status, int *row_status);

// Frees the four fixed-LP arrays kept with the integer solution (made again on the next query).
void drop_fixed_lp_arrays(MipSolution *mip);

#endif
