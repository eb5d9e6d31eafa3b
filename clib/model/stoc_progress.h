// What the stochastic solvers tell the progress-summary queries about a solve they run: a
// progress callback on a model the stochastic code built (a deterministic equivalent, a
// benchmark or scenario model) sees the figures of the whole stochastic solve.
#ifndef MODEL_STOC_PROGRESS_H
#define MODEL_STOC_PROGRESS_H

// The progress queries ask the information query (spex_get_info) for the state of a solve.
#include "model/stoc_info.h"

struct SolverModel;
struct StocData;

// The progress-summary query of the solver that runs on a model (ZKgetQuickbackInfo's work).
using QuickbackQuery = int (*)(SolverModel *model, int location, int item, void *result);

// Answers the progress-summary item `item` (ZK_DINFO_SUB_OBJ ... 1712) asked on `model`, a
// model built by the record `data`, at `location`: the model's own solver answers (asked through
// `ask` while the model is taken off the record, so that the query does not come back here),
// and the record adds what its earlier sub-solves did: their iterations to ZK_IINFO_CUR_ITER,
// the stochastic status to ZK_IINFO_CUR_STATUS before an equivalent exists, and as
// ZK_DINFO_CUR_BEST_BOUND the wait-and-see objective while a continuous equivalent is solved
// (else the record's lower bound, 0 when it has none). 2010 for a null record or model; 2009
// when the record has built no model yet.
int spex_progress_summary(StocData *data, SolverModel *model, int location, int item, void *result,
                          QuickbackQuery ask);
// The record whose built model `model` is (or whose parent model is), when no progress query of
// it is under way; null otherwise.
StocData *spex_running_record(const SolverModel *model);

#endif
