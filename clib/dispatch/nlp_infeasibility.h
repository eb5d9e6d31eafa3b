// The iterative half of the nonlinear start-point procedure (nlp_start_point.h): with the elastic
// columns in the model, a trial point is improved until its rows are violated little enough for
// the nonlinear library to start from it, or until the budget is spent. Its means: a merit
// function (objective plus penalised violation), a repair of points at which the model cannot
// be evaluated, a coordinate search that removes large violations row by row, and up to seven
// linear programs linearized at the current point inside a box that widens between solves.
//
// Points hold all n columns of the model, the nA elastic columns last. Evaluations, the repair
// and the coordinate search read and move only the model columns: the elastic columns count as
// 0 wherever the model is evaluated (an instruction-list model carries their terms in its code)
// and get their values from the linear programs. Residual arrays q hold m + 1 values: q[0] the
// objective, q[1 + i] the value of row i minus its right-hand side.
#ifndef DISPATCH_NLP_INFEASIBILITY_H
#define DISPATCH_NLP_INFEASIBILITY_H

#include "dispatch/lp_subsolve.h"
#include "dispatch/nlp_start_point.h"

struct SolverModel;

// Kinds of ctrylle_eval_rows: go on after failed evaluations and count them, stop at the first
// one, or stop and count the linear rows' violation twice when it exceeds the threshold.
constexpr int kEvalCounting = 1;
constexpr int kEvalStopping = 0;
constexpr int kEvalStoppingLinearTwice = 3;

// The violation of a row of type `type` whose value exceeds its right-hand side by r: |r| for an
// E row, r above 0 for L, -r above 0 for G; a free (N) row is never violated.
double ctrylle_row_violation(char type, double r);

// Evaluates the point x into q. F (m + 1 values, may be NULL) receives per entry 0 when it was
// evaluated, |v| + 1e-6 when its evaluation failed (v the value the routine left). Counting kind:
// *errors counts failures and *failure_sum adds their |v|; stopping kinds set *errors to the
// failing index + 1 and stop there. *viol adds the violations of the evaluated rows.
void ctrylle_eval_rows(SolverModel *model, int nA, double *q, double threshold, double *viol,
                       int *errors, double *failure_sum, double *F, int kind, const double *x);

// Writes the bounds of all columns into the model where they differ from its own. With clamp, a
// bound is also rewritten where the model's lies beyond +-1e11, and a value beyond +-1e16 is
// written as +-1e30, one beyond +-1e11 as +-1e11. Returns 0 or the first modification's error.
int ctrylle_set_bounds(SolverModel *model, const double *lower, const double *upper, int clamp);
// Lowers the right-hand side of every linear L and G row by d. Returns 0 or the error of the
// modification.
int ctrylle_shift_rhs(SolverModel *model, double d);
// Sets the costs of the last nA columns to |penalty| (negated for a maximisation). Returns 0 or
// the error of the modification.
int ctrylle_set_elastic_costs(SolverModel *model, int nA, double penalty);

// Repairs x where the model cannot be evaluated: up to max_tries passes over the open nonlinear
// model columns touching a failed entry of F, each moving its column in growing steps while
// that lowers the failure measures (kept in F). *failures receives the entries of F still above
// 0.
void ctrylle_get_start_point(SolverModel *model, int nA, double *x, const double *lo,
                             const double *up, int max_tries, int *failures, double *F,
                             const NlpMarks &marks);

// Coordinate search over the rows violated by more than 1000 times the feasibility tolerance
// (rows with nonlinear entries; every row on a repeated attempt), largest first: the row's
// columns are moved one by one while that lowers the violation of their nonlinear rows without
// raising the total. r (m residuals) follows x; *viol gives the total violation on entry and
// receives it on return. Does nothing with ZK_IPARAM_NLP_USE_ZUNKA_CRASH 2. Returns 0, 2001,
// 2017 (time limit) or 2023 (stopped by the progress callback).
int ctrylle_kill_infeas(SolverModel *model, int nA, double *x, const double *lo, const double *up,
                        double *r, double *viol, const NlpMarks &marks, int attempt);

// The linear steps of the reduction on the point z: for a model whose rows are all nonlinear (or
// that has none), spread points tried from 1.2345678 upward; otherwise linear programs in a box
// around the model bounds that widens with the step T = 0.25, 0.0025, ... 2.5e-11, then one
// within the model bounds. *eval_errors, *viol and *merit describe the last evaluation of z;
// *penalty may be raised (with the elastic costs). *status receives a procedure status. The
// linear programs run through `optimize` (lp_subsolve.h). Returns 0 or the error of a sub-solve
// or model change (bounds and right-hand sides put back).
int ctrylle_lp_steps(SolverModel *model, int nA, double *z, const double *lo, const double *up,
                     int *status, int *eval_errors, double *q, double *viol, double *merit,
                     double *penalty, double bigm, const NlpMarks &marks, int attempt, int *retry,
                     LpOptimizer optimize = dispatch_solve);

// The reduction: improves x (all columns; lo and up their bounds), given y, the solution of the
// elastic linear program. mode 2 accepts a good enough point at once; *done nonzero returns
// before any search. *status receives a procedure status; the result is left in x.
// Returns 0 or an error of the steps (2001 when the elastic costs could not be set).
int ctrylle_reduce_infeasibility(SolverModel *model, int nA, int mode, int *status, const int *done,
                                 double penalty, double bigm, double *q, double *x,
                                 const double *lo, const double *up, double *y,
                                 const NlpMarks &marks, int attempt, int *retry);

#endif
