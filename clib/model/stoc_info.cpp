// The stochastic information query. The stochastic core answers its items here once it keeps
// its data in the model; until then every item is unavailable.
#include "model/stoc_info.h"

#include "model/handle_check.h"
#include "zunka.h"

int ZKgetStocInfo(SolverModel *model, int item, int index, void *result) {
  (void)item;
  (void)index;
  if (!model_is_valid(model) || !result) return ZKERR_NULL_POINTER;
  return ZKERR_INFO_NOT_AVAILABLE;
}
