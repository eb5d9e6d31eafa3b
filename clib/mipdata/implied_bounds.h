// The column bounds that bound propagation over a model's rows implies, read without changing the
// model: the ordinary and the integer tightening passes over a fresh BbLpData/BbIpData pair.
#ifndef PRESOLVE_IMPLIED_BOUNDS_H
#define PRESOLVE_IMPLIED_BOUNDS_H

struct SolverModel;

// Tolerances of one propagation: zero_tol is the coefficient magnitude that counts as zero,
// feas_tol the row feasibility tolerance, int_tol the integrality tolerance of the integer pass.
struct ImpliedBoundsTols {
  double zero_tol;
  double feas_tol;
  double int_tol;
};

// Writes the implied bounds of every column into lower and upper (each may be NULL; n doubles):
// one ordinary and one integer pass, repeated while the integer pass changes a bound, at most
// ten more rounds. Returns 0, 2001, 2015 or the code of a failed model query.
int presolve_implied_bounds(SolverModel *model, const ImpliedBoundsTols &tols, double *lower,
                            double *upper);

#endif
