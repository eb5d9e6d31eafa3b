// How far a point is from satisfying a model, and the rounding of its integer columns: the
// measures the integer solve, its start-point and held-solution checks, the decomposition solve
// and the rounding query share.
//
// A row's violation follows from its residual r (right-hand side minus activity): |r| for an
// equation, -r for a <= row, r for a >= row; a free row never counts. A largest violation starts
// at 0. Integer values below 1e8 in magnitude round to the nearest integer with halves up
// (2.5 to 3, -2.5 to -2); larger ones stay as they are.
#ifndef MIP_POINT_CHECKS_H
#define MIP_POINT_CHECKS_H

struct MipSolution;
struct SolverModel;
struct BbLpData;

// The nearest integer of v, halves up.
double mippre_round_nearest(double v);

// Largest row violation by the row senses of `lp`.
double mippre_max_row_violation(const double *residuals, const BbLpData &lp);
// The largest violation of the model's cones at x: by how much the squares of a cone's tail
// exceed its head term, as a root; 0 without cones.
double mippre_max_cone_violation(SolverModel *model, const double *x);

// Largest row violation by the model's row types.
double mippre_max_row_violation_typed(const double *residuals, const SolverModel *model);
// The same, each row's violation less the precision of its arithmetic at x: the precision of a
// double at the largest of its right-hand side and its linear terms |a_ij x_j|. A row whose terms
// reach 1e10 cannot be held closer than some 1e-5, whatever the feasibility tolerance asks, and
// a whole point there would read as broken; below about 1e8 nothing is taken off.
double mippre_max_row_violation_at_precision(const double *residuals, const SolverModel *model,
                                             const double *x);
// Largest row violation by the row senses of `lp`; *relative_norm receives the Euclidean norm of
// the violations (a one-sided row counting only when violated) over the norm of the model's
// right-hand sides plus 1. Both 0 without rows.
double mippre_row_violation_norms(const SolverModel *model, const double *residuals,
                                  const BbLpData &lp, double *relative_norm);

// Measures the primal values of the model's MipSolution: *max_violation the largest bound, row
// or cone violation, *int_violation the largest distance of an integer column from its nearest
// integer; the objective there goes into the MipSolution. With `repair` an integer column is
// rounded into its bounds and any column moved into its bounds, and the repaired point
// replaces the MipSolution's when its largest row violation does not grow and its objective
// does not get worse by more than |objective| x 1e-10. Returns 1 when the measures hold, 0 when
// no check was made (memory, a failed evaluation: *failures, when given, counts them; the
// measures are then not to be used).
int mippre_check_point(SolverModel *model, double *max_violation, double *int_violation,
                       int *failures, int repair);

// Writes x with every integer column at its nearest integer, moved one unit inward when that
// passes a bound, into `rounded` (may be null or x itself); *max_violation (the largest row and
// cone violation there), *objective and *failures are written when given. Returns 1, 0 when an
// evaluation failed, -1 when memory ran out.
int mippre_round_point(SolverModel *model, const double *x, double *rounded, double *max_violation,
                       double *objective, int *failures);

// Whether the integer solution exists with a status that holds values: optimal, feasible or
// locally optimal.
bool bnbsolve_holds_solution(const MipSolution *mip);

#endif
