// Integer reformulations of the MIP presolve: a continuous column that every solution holds at
// whole values becomes an integer column, so that branch and bound, cuts and the later passes
// read it as one.
#ifndef PRESOLVE_MIP_INTEGER_REFORMULATIONS_H
#define PRESOLVE_MIP_INTEGER_REFORMULATIONS_H

#include "mipdata/mip_presolve_context.h"
#include "presolve/lp_presolve_context.h"
#include "presolve/presolve_stack.h"

// Over the continuous columns the implied-integer detection marked (ctx->implied_int; nothing
// without marks): their bounds are rounded inward to whole values (within max(1e-5, feas_tol)
// of a whole value a bound stays), a column whose bounds then meet is removed at its value, and
// a column of lower bound >= 0 and range below 1.5 becomes an integer column when an equation
// forces it whole at every point: the column is the only non-integer term of the equation and
// the equation's other coefficients and right-hand side (its fixed terms folded in) are whole
// multiples of the column's coefficient. A column the marks call integral only at the vertices
// an optimum may take is not converted. The converted column takes its place in the integer
// list by column among the binaries (bounds [0, 1] once shifted) or the general integers, and
// needs a free slot of the list; a lower bound other than 0 is shifted to 0 (kind 10). Returns 0
// nothing changed, 1 changed, -1 a column has no whole value within its bounds, 3 a record could
// not be pushed (changes made before stay).
int mippre_implied_integer_pass(MipPresolveContext *ctx, PresolveStack *stack,
                                const MipPresolveTolerances *settings, PresolveCounters *counters);

// Every live integer column of integer bounds [k, k + 1] with k not 0 (and no nonlinear term)
// becomes a binary column by the shift x = x' + k (kind 9): its rows' right-hand sides and the
// objective constant take k's share, it gets its binary mark and loses its conflict graph edges.
// Returns 1 when a column was shifted, 0 when none, 3 when a record could not be pushed.
int mippre_shift_unit_range_integers(MipPresolveContext *ctx, PresolveStack *stack,
                                     PresolveCounters *counters);

#endif
