// The item codes of the running simplex's values, shared by every solver that answers progress
// queries while a simplex runs inside it.
#include "model/callback_info.h"

#include "zunka.h"

int running_simplex_item(int item) {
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
