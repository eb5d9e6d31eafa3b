// Equations of two active entries, e x_d + f x_c = rhs. The doubleton reduction writes x_c
// through x_d: x_c's bounds move onto x_d, x_c leaves with its row (a substitution record), and
// when x_c had one more row x_d takes its place there. An integer pair is eliminated only when
// x_c stays whole for whole x_d; otherwise x_d's bounds are tightened to values where the
// equation can hold. Two-entry equations over binaries that no column of which can leave this
// way (set packing rows of class 3 or 15) go to the binary pair rule, which fixes columns or
// cancels the pair out of the other rows that hold both. Result codes, the counters and the
// records follow mippresolve/mip_removal.h.
#ifndef PRESOLVE_MIP_DOUBLETON_H
#define PRESOLVE_MIP_DOUBLETON_H

#include "mipdata/mip_presolve_context.h"
#include "presolve/lp_presolve_context.h"
#include "presolve/presolve_stack.h"

// The doubleton reduction on row i. `settings` (null: the defaults) gives the tolerances; the
// bound outputs (per column, or null) receive the bounds of the columns whose bounds changed or
// that left; the work list of work_length entries (or null) lets the reduction go on with the
// rows merged by the context's hook and with x_d once it is left in one row. Returns 0 not
// applicable or refused (nothing changed), 1 only x_d's bounds were tightened, 2 x_c was
// eliminated, -1 the equation cannot hold, 3 out of memory, or a final result of the
// reductions it calls (a result of the binary pair rule when it took the row).
int mippresl_doubleton_equation(MipPresolveContext *ctx, PresolveStack *stack,
                                const MipPresolveTolerances *settings, PresolveCounters *counters,
                                int i, double *lower_out, double *upper_out, int *work,
                                int work_length);

// The binary pair rule on row i, a two-entry equation of unit binaries with unit coefficients
// of class 3 or 15: when the pair's literals sum to 0 both are fixed and the row goes; when they
// sum to 1 the rows of the pair's columns are compared with it (the work list, at least the row
// count long, is the map of x_c's rows). Returns 0 nothing changed, 1 something changed, -1 the
// row cannot hold, 3 out of memory, or a final result of a row deletion.
int mippresl_binary_pair_row(MipPresolveContext *ctx, PresolveStack *stack,
                             const MipPresolveTolerances *settings, PresolveCounters *counters,
                             int i, double *lower_out, double *upper_out, int *work,
                             int work_length);

#endif
