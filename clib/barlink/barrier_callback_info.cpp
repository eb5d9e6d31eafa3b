// The barrier route's answers to progress queries: the interior-point values that the running
// solve last reported (location 2), and the crossover simplex's running values (location 3).
// During the closing reports of a solve the stored solution answers.
#include "barlink/barrier_callback_info.h"

#include "base/callback_dispatch.h"
#include "base/callback_info.h"
#include "base/solution_records.h"
#include "base/solver_model.h"
#include "zunka.h"

namespace {

constexpr int32_t kBarrierRunning = -1;

int interior_value(const LpSolution *sol, int item, double *result) {
  switch (item) {
    case ZK_DINFO_POBJ:
      *result = sol->ipm_pobj;
      return 0;
    case ZK_DINFO_DOBJ:
      *result = sol->ipm_dobj;
      return 0;
    case ZK_DINFO_PINFEAS:
      *result = sol->ipm_pinfeas;
      return 0;
    case ZK_DINFO_DINFEAS:
      *result = sol->ipm_dinfeas;
      return 0;
    case ZK_IINFO_BAR_ITER:
      *result = sol->bar_iters;
      return 0;
    default:
      return ZKERR_INFO_NOT_AVAILABLE;
  }
}

int closing_value(const LpSolution *sol, int item, double *result) {
  switch (item) {
    case ZK_DINFO_POBJ:
      *result = sol->pobj;
      return 0;
    case ZK_DINFO_DOBJ:
      *result = sol->dobj;
      return 0;
    case ZK_DINFO_PINFEAS:
      *result = sol->pinfeas;
      return 0;
    case ZK_DINFO_DINFEAS:
      *result = sol->dinfeas;
      return 0;
    case ZK_IINFO_BAR_ITER:
      *result = sol->bar_iters;
      return 0;
    case ZK_IINFO_SIM_ITER:
      *result = sol->sim_iters;
      return 0;
    default:
      return ZKERR_INFO_NOT_AVAILABLE;
  }
}

int running_simplex_code(int item) {
  switch (item) {
    case ZK_DINFO_POBJ:
      return kInfoRunningPobj;
    case ZK_DINFO_DOBJ:
      return kInfoRunningDobj;
    case ZK_DINFO_PINFEAS:
      return kInfoRunningPinfeas;
    case ZK_DINFO_DINFEAS:
      return kInfoRunningDinfeas;
    case ZK_IINFO_SIM_ITER:
      return kInfoRunningSimplexIters;
    default:
      return 0;
  }
}

// The crossover simplex's running value; its iteration count comes as an int.
int crossover_value(SolverModel *model, int item, double *result) {
  const int code = running_simplex_code(item);
  if (code == 0) return ZKERR_INFO_NOT_AVAILABLE;
  if (item != ZK_IINFO_SIM_ITER) return ZKgetInfo(model, code, result);
  int32_t count = 0;
  const int rc = ZKgetInfo(model, code, &count);
  *result = count;
  return rc;
}

}  // namespace

int barlink_get_callback_info(SolverModel *model, int location, int item, double *result) {
  if (!model || !result) return ZKERR_NULL_POINTER;
  const LpSolution *sol = model->lp_solution;
  if (!sol) return ZKERR_INFO_NOT_AVAILABLE;
  if (sol->final_report) return closing_value(sol, item, result);
  if (sol->barrier_state != kBarrierRunning) return ZKERR_INFO_NOT_AVAILABLE;
  if (location == kLocBarrier) return interior_value(sol, item, result);
  if (location == kLocBarrierOther) return crossover_value(model, item, result);
  return ZKERR_INFO_NOT_AVAILABLE;
}
