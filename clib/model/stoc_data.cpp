// Release of a model's stochastic data and its name tables.
#include "model/stoc_data.h"

#include "model/model_free.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "model/stoc_correlation.h"
#include "model/stoc_names.h"

void ZKfreeStocHashMemory(SolverModel *model) {
  if (!model->stoc_data) return;
  model_release_name_table(&model->stage_hash, nullptr);
}

void ZKfreeStocMemory(SolverModel *model) {
  ZKfreeStocHashMemory(model);
  spex_free_stoc_par_names(model);
  spex_free_target_correlation(model);
  mem_free_and_null(&model->stoc_derived);
  mem_free_and_null(&model->stoc_data);
}
