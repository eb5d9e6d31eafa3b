// The linear sub-solve of the nonlinear solvers' crash procedure: the model read as a linear
// program (the coefficients at its nonlinear positions standing for derivatives), solved by the
// optimization dispatch on a request chosen for the purpose, within the time left of the
// surrounding solve. It lives above the engines because it runs the whole optimization dispatch.
#ifndef DISPATCH_LP_SUBSOLVE_H
#define DISPATCH_LP_SUBSOLVE_H

#include "dispatch/optimize.h"
#include "zunka.h"

// The optimization a sub-solve runs: dispatch_solve, or a stand-in of the caller's.
using LpOptimizer = int (*)(SolverModel *model, const SolveRequest &request, SolveOutcome *outcome);

// Solves `model` as a linear program. mode 0 prepares nothing; mode -1 cleans the coefficients
// at nonlinear positions (magnitudes below 1e-10 become 0, above 1e11 are clamped) and clamps
// nonlinear costs to +-1e11; a positive mode first linearizes at x (when deriv_work holds n + m
// doubles and index_work n ints, deriv_room and index_room giving their sizes), then drops the
// coefficients below 1e-10 that move their row by less than 1e-6 at x and clamps as mode -1
// does. The last `elastic_count` columns are left alone by the preparation and by
// `zero_objective`, which solves with the other costs set to 0 and puts them back afterwards.
// The method is ZK_IPARAM_NLP_SUBSOLVER, 0 choosing the barrier method (dual simplex while the
// surrounding solve's request has barrier_off set); a barrier solve ending without a solution is
// retried, with the primal simplex while barrier_off is set, else with tolerances 1e5 times looser
// when ZK_IPARAM_NLP_USE_ZUNKA_CRASH is 2. The time limit is what ZK_DPARAM_SOLVER_TIMLMT leaves
// after the surrounding solve's start (the stored solution's start stamp): none left gives 2017
// without solving. *status receives the model status (14 when no solve ended), a feasible one as
// 5; x receives the primal solution when the status carries one. The solve's settings (no
// cut-off, the nonlinear feasibility tolerance, quiet, a warm start, the model as its linear
// part) are the request's: the model's parameters are not written. The iteration counters add
// the sub-solve's iterations. Returns the error of the optimization, 2019 and 2021 counting as
// success.
int ctrylle_solve_lp(SolverModel *model, int *status, int mode, int elastic_count, double *x,
                     int *index_work, double *deriv_work, int index_room, int deriv_room,
                     int zero_objective, LpOptimizer optimize = dispatch_solve);

#endif
