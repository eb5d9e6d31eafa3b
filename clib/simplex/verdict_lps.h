// Two LPs that always have an optimum and together decide whether an LP is infeasible, unbounded
// or neither, for the optimizer to settle a verdict whose certificate failed its check. Both are
// solved by the primal simplex without scaling on an engine instance of their own, from scratch.
//
// Phase one: minimise the sum of e+ and e- over the rows with a side, subject to
// row_lower <= A x + e+ - e- <= row_upper, the column bounds, e+, e- >= 0. Its optimal row duals
// are Farkas multipliers when its optimum is positive; at an optimum of 0 its x is feasible.
//
// Recession: minimise cost'd subject to A d in the recession cone of the rows (0 within every
// finite side), d in that of the column bounds, -1 <= d <= 1. Its optimum is below 0 exactly when
// the LP, once feasible, is unbounded, and d is then the ray.
#ifndef SIMPLEX_VERDICT_LPS_H
#define SIMPLEX_VERDICT_LPS_H

#include "simplex/infeasibility_proof.h"

// Solves phase one of `lp` (whose column bounds must not cross): x (num_cols values) and y
// (num_rows) receive its optimal point and row duals, *infeasibility its optimum. Returns 0,
// 2019 when the run ends without an optimum, 2001 or 2015.
int simplex_phase_one(const BoxedRows &lp, double *x, double *y, double *infeasibility);

// Solves the recession LP of `lp` for `cost` (num_cols values, minimised): `ray` (num_cols)
// receives its optimal d. Returns as simplex_phase_one.
int simplex_recession(const BoxedRows &lp, const double *cost, double *ray);

#endif
