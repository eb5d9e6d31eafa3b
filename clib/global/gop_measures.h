// Measures of the global branch and bound on points and values: the improvement test of two
// objective values, distances of two vectors, how far a point is from integral, how far it
// violates the model's rows, and the rigorous check that a small box around an integral point
// may hold feasible points.
#ifndef GLOBAL_GOP_MEASURES_H
#define GLOBAL_GOP_MEASURES_H

struct SolverModel;

// Where a candidate point is read from.
enum GopPointSource { kFromLp = 0, kFromMip = 1, kFromGop = 2 };

// 1 when a improves on b: a - b and its measure by ZK_IPARAM_GOP_OPTCHKMD both exceed half of
// ZK_DPARAM_GOP_OPTTOL.
int gopbbman_is_better(const SolverModel *model, double a, double b);
// Largest and smallest |v_i| (0 and 1e30 when n <= 0); either output may be NULL.
int gopbbman_abs_range(int n, const double *v, double *maxabs, double *minabs);
// Root mean square of the per-entry differences, each the smaller in magnitude of the absolute
// and the relative one; 0 when n <= 0.
double gopbbman_rms_reldiff(int n, const double *a, const double *b);
// Root mean square and largest absolute difference of two vectors (both 0 when n <= 0); either
// output may be NULL.
void gopbbman_vector_distance(const double *a, const double *b, int n, double *rms, double *maxabs);
// Largest distance of a non-'C' column of the model from its nearest integer and its column
// (0 and -1 when none); either output may be NULL.
void gopbbman_int_violation(const SolverModel *model, const double *x, double *max, int *index);
// Violations of the model's constraint rows at x: their average over the rows, the largest and
// its row (-1 when none). Row obj_con defines the objective variable obj_var: it is evaluated
// with x[obj_var] at 0 and its value is the sub-objective, never a violation. Rows whose
// evaluation fails are skipped. Every output may be NULL.
void gopbbman_point_infeasibility(SolverModel *model, int obj_var, int obj_con, double *x,
                                  double *avg_inf, double *max_infeas, int *max_ndx,
                                  double *sub_obj);
// 1 when the point of `source` is integral (LP points are not tested for it) and every
// constraint row's enclosure over a small box around it admits the row's side; 0 when not, and
// also when the check could not be run for want of memory.
int gopbbman_check_integrality(SolverModel *model, int source);
// 1 when the point of `source` is feasible within tolerances derived from the model: bounds
// (within ZK_DPARAM_GOP_BOXTOL) and integrality (ZK_DPARAM_MIP_INTTOL, ZK_DPARAM_MIP_RELINTTOL)
// of a nonlinear model, and every constraint row within a row tolerance that is infinite for a
// model without nonlinear terms. At the first failure *index is the variable or row and
// *violation its measure (negative for a variable, 1e30 for a row that cannot be evaluated);
// on success they give the largest row violation and its row (-1 and 0 when none). A model
// without instruction lists or without the point is not verified (0). Either pointer may be
// NULL.
int gopbbman_check_feasibility(SolverModel *model, int source, int *index, double *violation);
// *ok = 1 when no bound in lo or hi of a variable with nonlinear row entries (every variable
// when the model counts none), other than `skip`, exceeds 1e6 in magnitude. Returns 0.
int gopbbman_bounds_moderate(const SolverModel *model, int skip, const double *lo, const double *hi,
                             int *ok);

#endif
