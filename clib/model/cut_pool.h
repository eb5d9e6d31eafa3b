// The cut pool a model keeps beside its rows. So far the record holds what the model and its
// continuous solution read of it (how many cuts it holds and how many it has room for); the cut
// manager adds the cut matrix and the per-cut arrays.
#ifndef MODEL_CUT_POOL_H
#define MODEL_CUT_POOL_H

#include <cstdint>

struct SolverModel;

struct CutPool {
  int32_t num_cuts;
  int32_t cut_capacity;
};

// A new zero-filled pool, or NULL when out of memory.
CutPool *cutpool_alloc();
// Frees a pool record and empties the pointer; nothing else of the model is touched, so a model
// being cleared does not pay for compacting arrays it is about to free.
void cutpool_free(CutPool **pool);
// Frees the model's cut pool, empties its field and compacts the model, giving back the room the
// cut rows took. Does nothing when there is no pool.
void ZKfreeCutpool(SolverModel *model);

// Attaching and detaching the pool's cuts as rows of the model around a solve. Stand-ins until
// the cut manager keeps the cut matrix: the pool has no cut rows to lend yet, so the attach
// returns 0 and leaves the model's cuts_appended at 0 (it took no effect), and the detach has
// nothing to hide.
int cutpool_attach_rows(SolverModel *model);
void cutpool_detach_rows(SolverModel *model);

#endif
