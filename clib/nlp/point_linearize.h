// The linearization of a nonlinear model at a point: the derivatives of its nonlinear rows and
// objective, written where the model keeps the coefficients that stand for them (the matrix
// entries at the nonlinear positions and the costs of the nonlinear objective columns), so that
// the model read as a linear program is its linearization at the point.
#ifndef NLP_POINT_LINEARIZE_H
#define NLP_POINT_LINEARIZE_H

#include "zunka.h"

struct LpSolution;

// Linearizes `model` at x (n values) through its evaluation routine. deriv_work holds n doubles
// and index_work n ints of scratch; when `work_from` is given, its primal values and column
// statuses serve as that scratch instead (their contents are overwritten). *eval_errors
// receives the failures of the objective's evaluation, which then leaves the costs as they
// were; a row whose evaluation fails keeps its coefficients. *max_abs (when given) receives the
// largest magnitude of a stored derivative and *count_large (when given) the number above 1e-4.
// A model with quadratic terms is left alone, and so is the matrix of a model whose nonlinear
// pattern cannot be built. The stored solution's status words are kept; the simplex work is
// dropped, its factorization no longer matching the matrix. Returns 0 or the error of the
// cost update.
int ctrylle_linearize(SolverModel *model, const double *x, LpSolution *work_from, int *eval_errors,
                      double *deriv_work, int *index_work, double *max_abs, int *count_large);
// The same with the derivatives from `routine` called with `data` as its user data, in place of
// the model's evaluation routine: a caller that already holds derivatives at x serves them.
int ctrylle_linearize_by(SolverModel *model, FdeRoutine routine, void *data, const double *x,
                         LpSolution *work_from, int *eval_errors, double *deriv_work,
                         int *index_work, double *max_abs, int *count_large);

#endif
