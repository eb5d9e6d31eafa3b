// Stand-ins of the integer side of the duplicate-column pass: no integer column is merged or
// fixed.
#include "presolve/mip_parallel_integers.h"

#include "presolve/lp_presolve.h"

int mipdup_setpack_dominated_columns(MipPresolveContext *, PresolveStack *,
                                     const MipPresolveTolerances *, PresolveCounters *, int *,
                                     int *) {
  return kPassNoChange;
}

int mipdup_merge_integer_columns(MipPresolveContext *, PresolveStack *,
                                 const MipPresolveTolerances *, PresolveCounters *, int, int *,
                                 int *, int, const MipDuplicateWork &) {
  return kPassNoChange;
}
