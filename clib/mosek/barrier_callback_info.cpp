// The barrier route's answers to progress queries. No barrier route runs a solve yet, so there
// is never a running solve to report on; the route fills this in when it reports progress.
#include "mosek/barrier_callback_info.h"

#include "zunka.h"

int mosek6_get_callback_info(SolverModel *model, int location, int item, double *result) {
  (void)location;
  (void)item;
  if (!model || !result) return ZKERR_NULL_POINTER;
  return ZKERR_INFO_NOT_AVAILABLE;
}
