// Equation solving in the global branch and bound: a model whose objective is (near) zero over
// the whole box is a system of equations written as a model, and the search then looks for any
// point that satisfies the rows instead of an optimum.
#ifndef GLOBAL_GOP_EQUATIONS_H
#define GLOBAL_GOP_EQUATIONS_H

struct SolverModel;

// [*lo, *hi] encloses the objective row over the variable table's bounds (interval mode of the
// interpreter at the table's start point). Returns 0, or the interpreter's code (11 for a
// domain fault on the way) with the outputs not to be used.
int gopbbman_objective_interval(SolverModel *model, double *lo, double *hi);

// 1 when [lo, hi] counts as a zero objective: its ends agree within `flttol` (the relative
// difference of mode 2 with that floor) and neither is farther than `boxtol` from 0.
int gopbbman_objective_is_zero(double lo, double hi, double flttol, double boxtol);

// The constant-objective test: 1 when the model's objective is zero over its box by the two
// rules above, 0 otherwise, also when the interval cannot be evaluated.
int gopbbman_objective_is_constant_zero(SolverModel *model, double flttol, double boxtol);

#endif
