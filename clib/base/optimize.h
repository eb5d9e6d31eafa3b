// The routes of the optimization dispatch (ZKoptimize, declared in zunka.h) that the dispatcher
// chooses among, and the predicates it shares with them.
#ifndef BASE_OPTIMIZE_H
#define BASE_OPTIMIZE_H

struct SolverModel;

// Solves a model without rows or without columns by the bound rule: every column rests at the
// bound its cost prefers (unbounded when that bound is infinite), rows are checked at zero
// activity. Fills the model's LpSolution (which must exist) like a simplex run and returns 0.
int optimize_bound_rule(SolverModel *model);

// Solves a linear model by the interior-point method (ZKoptimize's method 3); with
// ZK_IPARAM_SOLVER_IPMSOL 0 the simplex then turns the optimum into a basic one. Fills the
// model's LpSolution (which must exist) and returns 0 or the run's error code.
int optimize_barrier(SolverModel *model);

#endif
