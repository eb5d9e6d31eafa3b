// Evaluators of a model at a point that every nonlinear solver shares: the row slacks, the
// objective value, the largest row violation and the dual objective at a point
// (nlp_point_eval.cpp), and the finite-difference gradient of one row of a model whose rows come
// from the caller's function routine (ZKsetFuncalc).
#ifndef NLP_NLP_EVAL_H
#define NLP_NLP_EVAL_H

#include "zunka.h"

// The slack of every constraint row at x (n values): right-hand side minus the row's activity,
// the linear part plus 1/2 x'Q_i x of its quadratic terms; a row with nonlinear parts takes its
// activity from the model's evaluation routine instead, unless `skip_nonlinear` is set (its
// linear part is used then). Only the routine's first call of one evaluation is told that the
// point is new. *failures (when given) receives the number of evaluations that failed; a failed
// row takes the value the routine left (0 when it wrote none), and a nonlinear row of a model
// without evaluation routine counts as failed with its linear part standing in. `reserved` is
// not used.
void nlpeval_row_slacks(SolverModel *model, const double *x, double *slacks, int *failures,
                        int reserved, int skip_nonlinear);
// The objective value at x: constant + c'x + 1/2 x'Qx, or constant + the evaluation routine's
// value when the objective has nonlinear parts. *failures as above.
double nlpeval_objective(SolverModel *model, const double *x, int *failures);
// The same with the value of a nonlinear objective from `routine` called with `data` as its
// user data, in place of the model's evaluation routine.
double nlpeval_objective_by(SolverModel *model, FdeRoutine routine, void *data, const double *x,
                            int *failures);
// The work of ZKcalcObjFunc without the exported boundary, with its checks: the objective at x
// into *value (0 first), 2010 for a missing argument, 2019 when an evaluation failed.
int nlpeval_calc_objective(SolverModel *model, const double *x, double *value);
// The largest violation of the rows' sides given their slacks (right-hand side minus activity):
// |s| for an E row, -s for L, s for G; N rows are skipped. At least 0. *count (when given)
// receives the number of rows violated by more than ZK_DPARAM_NLP_FEASTOL.
double nlpeval_max_violation(const SolverModel *model, const double *slacks, int *count);
// The dual objective of the point x with row duals y and reduced costs dj: constant + b'y, the
// bound each reduced cost is priced at (the lower bound for a cost that favours raising the
// variable, the upper one for the opposite, an infinite bound adding nothing), and the
// quadratic terms (-1/2 x'Q_0 x of the objective, y_i/2 x'Q_i x of row i). 0 for a model whose
// objective comes from its evaluation routine. *failures (when given) is set to 0.
double nlpeval_dual_objective(SolverModel *model, const double *x, const double *y,
                              const double *dj, int *failures);

// Finite-difference derivatives of one row of `model` (the objective for row -1) with respect
// to the `count` variables listed in `columns`, computed from the caller's function routine.
// Columns are numbered from `row_base`, and the row is row_plus_one - 1 - row_base. For a
// listed column j (zero-based) in which the row is nonlinear, gradient[j] receives the
// derivative: 0 for a fixed variable (lower >= upper) or a linear row; otherwise a forward
// difference (ZK_IPARAM_NLP_DERIV_DIFFTYPE 0 to 2, stepping backwards when the step would pass
// the upper bound, and no further than the bounds allow) or a central one (3, one-sided at a
// bound), with the step taken from ZK_DPARAM_NLP_PSTEP_FINITEDIFF and |x[j]|. A listed column in
// which the row is not nonlinear keeps its gradient entry. x (zero-based) is moved one variable at
// a time and restored. *failures grows by one for each function evaluation that failed; a failed
// step leaves that entry as it was. The row pattern of the nonlinear entries is built on first use
// and kept in the model (rowwise_matrix1); when it cannot be built the column lists of nonlinear
// entries stand in, and the derivatives found are also stored as those entries' coefficients.
void nlpeval_fd_gradient(SolverModel *model, int new_point, int row_base, double *x,
                         const double *lower, const double *upper, double *gradient, int count,
                         const int *columns, int row_plus_one, int *failures);

#endif
