// Helpers that the cut pool's source files share.
#ifndef MODEL_CUT_POOL_INTERNAL_H
#define MODEL_CUT_POOL_INTERNAL_H

#include "model/cut_pool.h"

// Whether the model's pool may have its cuts or coefficients changed: it exists and its rows are
// not lent to the model (asserted in debug builds).
bool cutpool_is_editable(const SolverModel *model);
// Whether i is the index of a cut of the pool (false without a pool).
bool cutpool_holds(const CutPool *pool, int i);
// column_cut_counts for the model's current number of columns, zeroed. 0 or 2001.
int cutpool_size_column_counts(SolverModel *model);

#endif
