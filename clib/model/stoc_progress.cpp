// The stochastic solvers' answers to progress queries. Until the stochastic solvers exist, no
// stochastic solve can be under way, so there is nothing to answer.
#include "model/stoc_progress.h"

#include "model/handle_check.h"
#include "zunka.h"

int spex_progress_summary(StocData *data, SolverModel *model, int location, int item,
                          void *result) {
  (void)location;
  (void)item;
  if (!data || !model_is_valid(model) || !result) return ZKERR_NULL_POINTER;
  return ZKERR_INFO_NOT_AVAILABLE;
}
