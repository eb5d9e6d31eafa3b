// The evaluation routines of the MIP presolve's reduced model of a nonlinear model. The reduced
// model's nonlinear rows and objective are the caller's: each call expands the reduced point into
// the caller's columns by the replay of the record stack (mippresolve/mip_postsolve.h) and asks
// the caller's own routine there, with the presolved bounds standing in for the caller's bounds
// and the caller's LP solution link detached while it runs; the caller's model is put back as it
// was on every path, and an error code the caller's routine left on it (an interrupt noticed
// during the evaluation) moves to the reduced model, whose solver must see it. Rows without
// nonlinear entries in the reduced model are evaluated from its own linear data.
//
// The routines' state lives in the stack's eval_work and back_maps blocks (freed with the stack):
// the row and column maps to the caller, the translated variable list, the expanded point and
// direction, the presolved bounds, the point and direction last seen (repeated calls at one point
// skip the replay), the reduced rows' linear residuals and the shifts of right-hand sides and
// costs. They run on the thread of the reduced model's solver; the caller's model must not be
// used by anyone else meanwhile.
#ifndef PRESOLVE_MIP_REDUCED_EVAL_H
#define PRESOLVE_MIP_REDUCED_EVAL_H

#include <vector>

struct SolverModel;
struct PresolveStack;

// Gives `reduced` the nonlinear structure of the caller's model (stack->model) over its kept rows
// and columns (reduced row r is the caller's row row_orig[r], reduced column k the stack's column
// col_orig[k]; row_new the inverse of row_orig, -1 for a removed row) and, when any nonlinear part
// remains, installs the routines below with `stack` as their user data (the second-derivative
// routine only when the caller has one). `lower` and `upper` hold the presolved bounds of every
// caller column. Returns 0, 2001, or the code of a failed load.
int mippre_install_reduced_evaluation(SolverModel *reduced, PresolveStack *stack,
                                      const std::vector<int> &row_new,
                                      const std::vector<int> &row_orig,
                                      const std::vector<int> &col_orig, const double *lower,
                                      const double *upper);

// The evaluation routine of the reduced model (the FdeRoutine shape of zunka.h; `data` is the
// stack). A nonlinear row's value is the caller's less the shift of its right-hand side, the
// objective's value carries the difference of the two objective constants and its derivatives
// the shift of the costs, so that the reduced model's data add up to the caller's functions.
// Gradient entries land at gradient[v - base] for a listed variable v. A point the replay cannot
// expand counts as a failed evaluation. Returns what the caller's routine returns.
int mippre_reduced_funcalc(SolverModel *model, void *data, int base, int row, int mode,
                           const double *x, int new_point, const int *vars, int count,
                           double *value, double *gradient, int *failed);

// The second-derivative routine of the reduced model (the HessdccalcRoutine shape; `data` is the
// stack; the bounds given are not used: the presolved bounds of the caller's columns are passed
// on): the caller's routine at the expanded point along the direction scattered into the
// caller's columns, zero in every column the presolve added. Returns the caller's routine's
// result, or 1 when the point cannot be expanded.
int mippre_reduced_hesscalc(SolverModel *model, void *data, int row, const double *x,
                            const double *direction, const double *lower, const double *upper,
                            int new_point, int count, const int *index, double *values);

#endif
