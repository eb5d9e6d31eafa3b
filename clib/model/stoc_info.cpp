// The stochastic information query. The stochastic core answers its items here as it keeps
// their data in the model; today that is the number of stochastic parameters (those of the
// instruction lists, while events do not exist), and every other item is unavailable.
#include "model/stoc_info.h"

#include "model/handle_check.h"
#include "model/stoc_correlation.h"
#include "zunka.h"

int ZKgetStocInfo(SolverModel *model, int item, int index, void *result) {
  if (!model_is_valid(model) || !result) return ZKERR_NULL_POINTER;
  // The per-stage counts need the parameters' stages, which nothing loads yet.
  if (item == ZK_IINFO_NUM_SPARS && index == -1) {
    *static_cast<int *>(result) = spex_num_stoc_pars(model);
    return 0;
  }
  return ZKERR_INFO_NOT_AVAILABLE;
}
