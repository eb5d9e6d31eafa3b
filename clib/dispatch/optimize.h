// The routes of the optimization dispatch (ZKoptimize, declared in zunka.h) that the dispatcher
// chooses among, and the predicates it shares with them.
#ifndef DISPATCH_OPTIMIZE_H
#define DISPATCH_OPTIMIZE_H

#include "dispatch/solve_request.h"

struct SolverModel;

// What a solve gives its caller besides its result code.
struct SolveOutcome {
  int status = 0;  // the continuous solution's model status (12, unknown, without a solution)
};

// The solve behind ZKoptimize, for the library's own solves: solves `model` as `request` asks
// (the model's blocks carry the request while it runs, and the caller's blocks are never
// written), makes the closing reports and keeps the model's last-solve error. No exception
// leaves it. Returns 0 or the solve's error code; `outcome` may be NULL.
int dispatch_solve(SolverModel *model, const SolveRequest &request, SolveOutcome *outcome);

// Solves a model without rows or without columns by the bound rule: every column rests at the
// bound its cost prefers (unbounded when that bound is infinite), rows are checked at zero
// activity. Fills the model's LpSolution (which must exist) like a simplex run and returns 0.
int optimize_bound_rule(SolverModel *model);

// Solves a model by the interior-point method (ZKoptimize's method 3); with
// ZK_IPARAM_SOLVER_IPMSOL 0 crossover turns the interior optimum into a basic one. Fills the
// model's LpSolution (which must exist) and returns 0 or the run's error code.
int optimize_barrier(SolverModel *model, const SolveRequest &request);
// The clean-up of an interior point that fails the optimality check, or of one where the barrier
// stopped making progress: the crossover from it to an optimal basis, which takes a few pivots
// where a simplex from nothing takes thousands. The point is the main half of the model's
// LpSolution (a postsolved one included), copied into the barrier half; the log says that the
// crossover runs. Returns as the crossover does.
int optimize_crossover_from_point(SolverModel *model);
// 0 when the barrier route solves the model's class (linear, convex quadratic and second-order
// cone models, and models solved as their linear part through ZK_IPARAM_NLP_SOLVE_AS_LP), else
// the error it answers: 2029 for a model with general nonlinear parts.
int optimize_barrier_refusal(const SolverModel *model);

// The explicit-dual route (ZK_IPARAM_PROB_TO_SOLVE 2) for a linear model with rows and columns:
// solves the model's explicit dual (dual_model.h), a working model of the same environment, by
// the request's method and takes the solution back. From the dual's optimal basis the complementary
// basis of the model is formed and confirmed by a primal simplex run from it (normally without an
// iteration), so that the model ends with its own optimal basis, factorized. Otherwise the
// model's values are read from the dual's: an unbounded dual makes the model infeasible (3), an
// infeasible dual leaves it infeasible or unbounded (6). Raises the model's dual_route_active
// marker while it works. Fills the model's LpSolution (which must exist) like a simplex run and
// returns as simplex_solve does.
int optimize_via_dual(SolverModel *model, const SolveRequest &request);

// True when the model holds no quadratic, conic or nonlinear parts.
bool model_is_linear(const SolverModel *model);

#endif
