// Making and freeing a model's cut pool.
#include "bnb/cut_pool.h"

#include "base/solution_records.h"
#include "base/solver_model.h"
#include "zunka.h"

CutPool *cutpool_alloc() {
  CutPool *pool = nullptr;
  mem_calloc_record(&pool);
  return pool;
}

void ZKfreeCutpool(SolverModel *model) {
  mem_free_and_null(&model->cut_pool);
  // The room the cut rows took in the model's arrays goes back as well.
  ZKcompressModel(model);
}
