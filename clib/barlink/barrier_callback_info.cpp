// The barrier route's answers to progress queries: the interior-point values that the running
// solve last reported (location 2), and the crossover simplex's running values (location 3).
// During the closing reports of a solve the stored solution answers.
#include "barlink/barrier_callback_info.h"

#include "barlink/barrier_optimize.h"
#include "model/callback_dispatch.h"
#include "model/callback_info.h"
#include "model/handle_check.h"
#include "model/info_items.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "zunka.h"

namespace {

// The value of `item` the solution record holds: from its interior-point half while the solve
// runs (`interior`), from its main half in the closing reports, which also answer the simplex
// iterations.
int stored_value(const LpSolution *sol, bool interior, int item, double *result) {
  switch (item) {
    case ZK_DINFO_POBJ:
      *result = interior ? sol->ipm_pobj : sol->pobj;
      return 0;
    case ZK_DINFO_DOBJ:
      *result = interior ? sol->ipm_dobj : sol->dobj;
      return 0;
    case ZK_DINFO_PINFEAS:
      *result = interior ? sol->ipm_pinfeas : sol->pinfeas;
      return 0;
    case ZK_DINFO_DINFEAS:
      *result = interior ? sol->ipm_dinfeas : sol->dinfeas;
      return 0;
    case ZK_IINFO_BAR_ITER:
      *result = sol->bar_iters;
      return 0;
    case ZK_IINFO_SIM_ITER:
      if (interior) return ZKERR_INFO_NOT_AVAILABLE;
      *result = sol->sim_iters;
      return 0;
    default:
      return ZKERR_INFO_NOT_AVAILABLE;
  }
}

// The crossover simplex's running value; its iteration count comes as an int.
int crossover_value(SolverModel *model, int item, double *result) {
  const int code = running_simplex_item(item);
  if (code == 0) return ZKERR_INFO_NOT_AVAILABLE;
  if (item != ZK_IINFO_SIM_ITER) return model_get_info(model, code, result);
  int32_t count = 0;
  const int rc = model_get_info(model, code, &count);
  *result = count;
  return rc;
}

}  // namespace

int barlink_get_callback_info(SolverModel *model, int location, int item, double *result) {
  if (!model_is_valid(model) || !result) return ZKERR_NULL_POINTER;
  const LpSolution *sol = model->lp_solution;
  if (!sol) return ZKERR_INFO_NOT_AVAILABLE;
  if (sol->final_report) return stored_value(sol, false, item, result);
  if (sol->barrier_state != kBarrierRunning) return ZKERR_INFO_NOT_AVAILABLE;
  if (location == kLocBarrier) return stored_value(sol, true, item, result);
  if (location == kLocBarrierOther) return crossover_value(model, item, result);
  return ZKERR_INFO_NOT_AVAILABLE;
}
