// Bound and auxiliary-variable services of the global search on a relaxation model: the bounds
// and start values of auxiliary variables from their defining rows, auxiliary values at a point,
// clamping an interval into the finite range, normalizing and intersecting column bounds, and
// which integer columns keep their type in a relaxation copy.
#ifndef GLOBAL_GOP_MODEL_BOUNDS_H
#define GLOBAL_GOP_MODEL_BOUNDS_H

struct SolverModel;

// Bounds and start values of the auxiliary variables (from variable n on) by interval
// evaluation of their defining rows among the relaxation rows, each once every variable its
// expression reads is known (variant 1 evaluates in mode -3, others in mode 3). The passes end
// when one makes no progress: an auxiliary without such a row keeps the bounds it was made with.
// Unless the search's mode is -2, every bound is then clamped into [-1e30, 1e30]; the model's
// column bounds and start point take the variable table's. The model's start stamp is left
// alone: a caller with a time limit passes what remains of it to the runs it starts. Returns 0,
// 2017 when an evaluation hits the time limit.
int gopbbman_init_aux_bounds(SolverModel *model, int n, int variant);
// For each constraint row from `first_row` that defines a variable v: x[v] := the value of the
// row's expression at x; a failed evaluation leaves x[v]. Returns 0.
int gopbbman_eval_aux_values(SolverModel *model, int first_row, double *x);
// [lo, hi] with both ends clamped into [-1e30, 1e30].
void gopbbman_clamp_infinite(double lo, double hi, double *out_lo, double *out_hi);
// Variable j's bounds in the variable table and, for a column, in the column bounds as well.
void gopbbman_set_var_bounds(SolverModel *model, int j, double lo, double hi);
// Binary variables of the variable table get bounds inside [0, 1], there and in the columns.
int gopbbman_clamp_binary_bounds(SolverModel *model);
// Column bounds that are huge on one side and moderate on the other become infinite (1e30).
int gopbbman_huge_bounds_infinite(SolverModel *model);
// Column bounds := the intersection of the column's and the variable table's.
int gopbbman_intersect_vartable_bounds(SolverModel *model);
// 1 when an integer column keeps its type in a relaxation copy: it has linear entries, its cost
// is 0, or the nonlinear objective uses it; else 0.
int gopbbman_keeps_integer(const SolverModel *model, int col);

#endif
