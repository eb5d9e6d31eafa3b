// Making and freeing a model's cut pool.
#include "bnb/cut_pool.h"

#include "base/solution_records.h"
#include "base/solver_model.h"

CutPool *cutpool_alloc() {
  CutPool *pool = nullptr;
  mem_calloc_record(&pool);
  return pool;
}

void ZKfreeCutpool(SolverModel *model) {
  mem_free_and_null(&model->cut_pool);
}
