// The barrier route of ZKoptimize (method 3): the binding of the interior-point solver, under
// the model's print and presolve levels.
#include "base/optimize.h"
#include "base/param_blocks.h"
#include "base/solver_model.h"
#include "mosek/barrier_optimize.h"

int optimize_barrier(SolverModel *model) {
  const LpParamBlock *lp = model->lp_params;
  return mosek6_optimize(model, lp->lp_printlevel, lp->lp_prelevel);
}
