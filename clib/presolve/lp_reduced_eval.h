// The evaluation routines of a reduced model whose original has nonlinear rows or a nonlinear
// objective: the reduced model's functions are the original's, over the original's columns, so
// each call expands the reduced point through the presolve's records, asks the original's
// routine and maps the answer back. Rows and an objective without nonlinear entries are
// evaluated from the reduced model's own linear data.
//
// The routines' state lives in the stack (installed as their user data): the row and column
// back-maps, the translated index list, the expanded point with the replay's work, and the point
// caches that let repeated calls at one point skip the replay. They run on the thread of the
// solver of the reduced model and must not share a stack with another solve.
#ifndef PRESOLVE_LP_REDUCED_EVAL_H
#define PRESOLVE_LP_REDUCED_EVAL_H

#include <vector>

struct SolverModel;
struct PresolveStack;

// Gives the reduced model the nonlinear structure of its kept rows and columns (rows and
// columns numbered by `row_new` and `col_orig`, `row_orig` the reverse of `row_new`) and installs
// the routines below with `stack` as their user data; the second-derivative routine only when
// the original has one. Returns 0, 2001, or the code of a failed load.
int genpre_install_evaluation(SolverModel *reduced, SolverModel *original, PresolveStack *stack,
                              const std::vector<int> &row_new, const std::vector<int> &row_orig,
                              const std::vector<int> &col_orig);

// Loads into the reduced model the original's nonlinear entries of the kept columns (reduced
// column k is column col_orig[k], one at orig_ncols or beyond an appended one) in the kept rows
// (renumbered by row_new, -1 for a removed row), and its kept nonlinear objective columns; the
// original's convexity flag goes with them. Nothing is loaded when none remains. Returns 0 or the
// code of a failed query or load.
int genpre_load_nonlinear_structure(SolverModel *reduced, SolverModel *original,
                                    const PresolveStack *stack, const std::vector<int> &row_new,
                                    const std::vector<int> &col_orig);

// Whether the original's nonlinear part can be evaluated for a reduced model: it has an
// evaluation routine.
bool genpre_can_evaluate(const SolverModel *original);

// When the original's objective is nonlinear and none of its nonlinear columns is kept
// (`col_new` -1 for each), its function of the removed columns is a constant: the original's
// routine gives it at the point where those columns take their `removed_values` and every other
// column 0, and *constant grows by it. False when that evaluation failed.
bool genpre_fold_nonlinear_objective(SolverModel *original, const double *removed_values,
                                     const std::vector<int> &col_new, double *constant);

// Writes into `x` (orig_ncols values) the original point of the reduced point `reduced_x`, whose
// rows have the slacks `reduced_s`, by replaying the stack's records from the top down. Returns
// 1 when the whole stack was replayed, 0 when a record it cannot read stopped the replay (the
// values written so far stay).
int genpre_expand_point(const PresolveStack *stack, const SolverModel *original, double *x,
                        const double *reduced_x, const double *reduced_s);

// The function-evaluation routine of the reduced model (the FdeRoutine shape of zunka.h; `data`
// is the stack). The objective's value carries the difference of the two objective constants,
// a nonlinear row's value the difference of the two right-hand sides, so that the reduced
// model's values add up as its own data say. Gradient entries land at gradient[v - base] for a
// listed variable v. A point that cannot be expanded counts as a failed evaluation.
int genpre_eval_callback(SolverModel *model, void *data, int base, int row, int mode,
                         const double *x, int new_point, const int *vars, int count, double *value,
                         double *gradient, int *failed);

// The second-derivative routine of the reduced model (the HessdccalcRoutine shape; `data` is
// the stack; the bounds are not used): the original's routine along the direction expanded by
// the column back-map, zero in every removed column. Returns the original routine's result, or
// 1 when the point cannot be expanded.
int genpre_hessian_callback(SolverModel *model, void *data, int row, const double *x,
                            const double *direction, const double *lower, const double *upper,
                            int new_point, int count, const int *index, double *values);

// What the original's routine last answered the reduced model's evaluations for its objective,
// when x (the original's columns) is the point they expanded last, bit for bit: its value as the
// routine gave it (without the constant), or its derivatives for the `count` columns `cols` into
// gradient[cols[k]] when each of them was asked at that point. False, with nothing written,
// otherwise (and for a stack whose reduced model has no such evaluations).
bool genpre_answered_objective(const PresolveStack *stack, const double *x, double *value);
bool genpre_answered_objective_gradient(const PresolveStack *stack, const double *x,
                                        const int *cols, int count, double *gradient);

// What a solver of a reduced model needs to take the original's second derivatives whole rather
// than along directions: the original, and the back-maps of the reduced rows and columns to the
// original's (a column at orig_ncols or beyond is an appended slack). All null for a model whose
// functions are not evaluated through an original.
struct ReducedEvaluation {
  SolverModel *original = nullptr;
  const int *row_back = nullptr;
  const int *col_back = nullptr;
  int orig_cols = 0;
};
ReducedEvaluation genpre_reduced_evaluation(const SolverModel *reduced);

// While `vouched` holds, a call of the function routine that says its point is not new is
// believed without comparing the point with the cache: the local solver's layer keeps a point
// cache of its own and flags a new point exactly, and the comparison over every reduced column
// in each row's call made a pass over the rows cost rows times columns (a model of 30,000
// columns and 20,000 rows spent three quarters of its solve there). No effect on a model whose
// routines are not these. Returns whether the flags were vouched for before (false for such a
// model), so that a caller can hand the state back as it found it.
bool genpre_vouch_point_flags(SolverModel *reduced, bool vouched);

// The original point of the reduced model's point `x`, by the cache the routines above share, or
// null when the point cannot be expanded whole.
const double *genpre_original_point(SolverModel *reduced, const double *x);

#endif
