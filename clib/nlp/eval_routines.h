// The evaluation routines a caller installs on a model whose nonlinear rows it computes itself,
// and the adaptor through which the nonlinear solvers reach them.
//
// The solvers know one way to evaluate a model: the evaluation routine in the model's funcalc_cb
// slot, with the FdeRoutine interface (value and gradient of one row at a point). A caller
// either puts its own routine there (ZKsetFDECallback) or gives a plain function routine
// (ZKsetFuncalc), which puts funcalc_adaptor in the slot: the adaptor calls the function routine
// for values, the caller's gradient routines for the rows they serve, and finite differences of
// the function routine for all other rows.
#ifndef NLP_EVAL_ROUTINES_H
#define NLP_EVAL_ROUTINES_H

#include "model/solver_model.h"
#include "zunka.h"

// The routine the solvers call to evaluate `model`, or NULL when the model has none.
inline FdeRoutine model_fde_routine(const SolverModel *model) {
  return reinterpret_cast<FdeRoutine>(model->funcalc_cb);
}

// The evaluation routine that ZKsetFuncalc installs (`data` is the function routine's user
// data). Mode 1 and 3 call the caller's function routine for the value; modes 2 and 3 take the
// gradient from the full/partial gradient routine, else the gradient routine, for a row they
// serve, else from finite differences (which call the function routine themselves). Failures
// are counted in *failed; the result is always 0. Allocates only when a call lists more
// variables than the scratch holds.
int funcalc_adaptor(SolverModel *model, void *data, int base, int row, int mode, const double *x,
                    int new_point, const int *vars, int count, double *value, double *gradient,
                    int *failed);

// Frees the adaptor's scratch (it is made again on the next evaluation).
// Frees the gradient routines' row list, so that they serve every row.

// The work of ZKsetFuncalc, ZKsetGradcalc and ZKsetHessdccalc without the exported boundary, with
// their handle checks and codes, for the library's own callers that install routines of theirs.
int eval_set_funcalc(SolverModel *model, FuncalcRoutine routine, void *user_data);
int eval_set_gradcalc(SolverModel *model, GradcalcRoutine routine, void *user_data, int count,
                      int *rows);
int eval_set_hessdccalc(SolverModel *model, HessdccalcRoutine routine, void *user_data);

#endif
