// The fixed-LP arrays kept with an integer solution (ZKgetDualMIPsolution makes their contents).
#ifndef MIP_MIP_DUAL_H
#define MIP_MIP_DUAL_H

struct MipSolution;
struct SolverModel;

// The work of ZKgetDualMIPsolution without the exported boundary, with its handle check, for the
// library's own callers: the duals, reduced costs and basis of the LP with the integer solution's
// integers fixed. Each output may be NULL; codes as the export answers.
int mip_dual_solution(SolverModel *model, double *primal, double *duals, double *reduced_costs,
                      int *col_status, int *row_status);

// Frees the four fixed-LP arrays kept with the integer solution (made again on the next query).
void drop_fixed_lp_arrays(MipSolution *mip);

#endif
