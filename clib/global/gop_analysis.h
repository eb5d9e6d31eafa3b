// The remaining services of the global search's set-up and end: the final choice among the
// boxes that held an incumbent, the analysis of a relaxation model's rows (which row defines
// each auxiliary, by which operator, how often each variable occurs), the variables a nonlinear
// equality can determine, the hull of saved bounds, the refresh of the nonlinear rows'
// derivative structures, and the opcodes the search supports.
#ifndef GLOBAL_GOP_ANALYSIS_H
#define GLOBAL_GOP_ANALYSIS_H

#include "global/gop_boxlist.h"

struct SolverModel;

// Among the first *count boxes of `holder` (the boxes whose point was an incumbent) keeps the
// first whose point value is within floor + 10 tol of `best` (by the difference of `mode`: 0
// absolute, 1 relative with the absolute one below `floor`, 2 the smaller of the two) and is an
// incumbent (kPointBest), and every later incumbent box whose floor is within tol and value
// within 10 tol of best and whose point is not within `dist` (root mean square of the scaled
// differences) of a kept point; of two such duplicates the one of the larger value goes (ties
// keep the earlier). The kept boxes move to the front in their order; *count and box_ndx count
// them. `point` is not read. Returns 0 or 2001 (the holder is then as it was).
int gopbbman_select_incumbent_boxes(GopBoxList *holder, int *count, const double *point,
                                    double best, int mode, double tol, double dist, double floor);

// Fills the analysis arrays of the model's constraint list (aux_uses, def_map, aux_operator,
// var_op_kind; one entry per variable of the variable table): occurrences of every variable in
// the rows (the reformulation's appended copies not counted), for every auxiliary the equality
// among the relaxation rows (from relax_base_rows on) that defines it (expression - v = 0; the
// last one), the operator that row relaxes, and the kind of the variables that EP_POWER, EP_LOGX,
// EP_LNX, EP_IF and EP_PEB take as plain operands. Returns 0 or 2001.
int gopbbman_analyse_relaxation_rows(SolverModel *model);

// Clears flags[i] of every flagged column i that a nonlinear equality row can determine: the
// first such row with a nonzero entry in the column that no earlier column took. Returns 0 or
// 2001.
int gopbbman_unflag_equality_vars(SolverModel *model, int *flags);

// out_lo[i] = min(lo[i], saved_lo[i]) and out_hi[i] = max(saved_hi[i], hi[i]) for i < n; the
// outputs may be the saved arrays.
void gopbbman_widen_saved_bounds(int n, const double *saved_lo, const double *saved_hi,
                                 const double *lo, const double *hi, double *out_lo,
                                 double *out_hi);

// Renews the variable lists and quadratic forms of every nonlinear row, objectives first.
// Returns 0 or the first error of the row-structure services.
int gopbbman_refresh_row_structures(SolverModel *model);

// 0 for the opcodes the global search cannot relax (sampling distributions, inverse
// distributions, random numbers, user functions, EP_NPV), else 1.
int gopbbman_op_supported(int opcode);

#endif
