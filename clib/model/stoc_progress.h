// What the stochastic solvers tell the progress-summary queries about a solve they run on a
// model's derived stochastic data.
#ifndef MODEL_STOC_PROGRESS_H
#define MODEL_STOC_PROGRESS_H

// The progress queries ask the information query (spex_get_info) for the state of a solve.
#include "model/stoc_info.h"

struct SolverModel;
struct StocData;

// Answers the progress-summary item `item` (ZK_DINFO_SUB_OBJ ... 1712) of the stochastic solve
// that `data` holds, reported on `model` at `location`. Returns 0 or an error code.
int spex_progress_summary(StocData *data, SolverModel *model, int location, int item, void *result);

#endif
