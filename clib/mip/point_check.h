// How far a point of a model is from being a feasible integer solution, and the rounding of its
// integer columns. These answer for the point services of the MIP presolve until that presolve
// is built; they read the model and never change it.
#ifndef MIP_POINT_CHECK_H
#define MIP_POINT_CHECK_H

struct SolverModel;

struct PointCheck {
  double infeasibility = 0;        // largest row or bound violation
  double row_infeasibility = 0;    // largest row violation
  double bound_infeasibility = 0;  // largest bound violation
  double int_infeasibility = 0;    // largest distance of an integer column from an integer
  int failures = 0;                // evaluations of nonlinear rows that failed
};

// Measures x (one value per column). Returns 1 when the check ran, 0 when the model holds
// second-order cones, whose violation is not measured here.
int mippre_check_point(SolverModel *model, const double *x, PointCheck *check);

// Writes into `rounded` (may be `x` itself) x with every integer column below 1e8 in magnitude
// at the nearest integer (halves up: 2.5 to 3, -2.5 to -2), moved one unit inward when that
// passes a bound; *violation and *objective receive the largest row violation and the
// objective there. Returns 1, 0 when an evaluation failed, -1 when memory ran out.
int mippre_round_point(SolverModel *model, const double *x, double *rounded, double *violation,
                       double *objective);

// The largest row violation of x (row types E, L, G; N rows skipped), or -1 when memory ran out.
// *failures receives the number of failed evaluations.
double mippre_row_violation_at(SolverModel *model, const double *x, int *failures);

#endif
