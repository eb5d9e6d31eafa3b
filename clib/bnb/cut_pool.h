// The cut pool a model keeps beside its rows. So far the record holds what the model and its
// continuous solution read of it (how many cuts it holds and how many it has room for); the cut
// manager adds the cut matrix and the per-cut arrays.
#ifndef BNB_CUT_POOL_H
#define BNB_CUT_POOL_H

#include <cstdint>

struct SolverModel;

struct CutPool {
  int32_t num_cuts;
  int32_t cut_capacity;
};

// A new zero-filled pool, or NULL when out of memory.
CutPool *cutpool_alloc();
// Frees the model's cut pool and empties its field. Does nothing when there is none.
void ZKfreeCutpool(SolverModel *model);

#endif
