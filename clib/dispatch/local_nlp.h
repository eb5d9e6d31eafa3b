// The local nonlinear solver: the driver that solves a continuous nonlinear model to local
// optimality with the nonlinear solver library (ext/nlpsolver) and the callbacks through which
// the library reads the model and hands back its results. It lives in the dispatch because it
// runs both the model's evaluation (nlp) and the library; see LOCAL_NLP.md.
#ifndef DISPATCH_LOCAL_NLP_H
#define DISPATCH_LOCAL_NLP_H

struct SolverModel;

// Solves `model` in up to N attempts (the nonlinear parameter block's attempt count), keeping
// the best point an attempt reached. reserved1 and reserved2 are 0. *status, *done and
// *bad_row are the start-point procedure's outputs (status 100: no procedure ran or the start
// point is ready; done the attempt number during the solve; bad_row a failing row + 1, 0 none);
// callers pass them set to 0. Leaves statuses, values and counters in the model's continuous
// solution. Returns 0, 2001, 2015 (the library refused the problem), 2016 (iteration limit),
// 2017 (time limit) or 2023 (user interrupt).
int local_nlp_solve(SolverModel *model, int reserved1, int reserved2, int *status, int *done,
                    int *bad_row);

// The library's iteration limit: ZK_IPARAM_NLP_ITRLMT less the iterations of the solve's
// earlier attempts, within 0 to INT_MAX. A model without a limit (negative, or INT_MAX) gets
// 3000 iterations for the solve, so that every solve ends.
int local_nlp_iteration_limit(const SolverModel *model);
// The superbasics limit handed to the library: with L the model's limit (-1 automatic) and
// d = (columns - rows) / 10, max(500, d) for L < 0, else min(L, d); never below 1, and L itself
// when d is 0 or less (the plain rule would stop every move there).
int local_nlp_superbasics_limit(const SolverModel *model);
// The final check of a solution reported feasible or optimal, by ZK_IPARAM_NLP_FEASCHK: the
// slacks and violation p are recomputed at the primal values; 0 checks nothing; 1 makes the
// status unknown (12) when p > max(1e-8, 10 tol), else feasible (5) when the reported violation
// exceeds max(1e-8, tol); 2 unknown when p > tol; any other value unknown.
void local_nlp_check_feasibility(SolverModel *model);

#endif
