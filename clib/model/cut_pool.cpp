// Making and freeing a model's cut pool, and (stand-ins for now) lending its cuts as rows.
#include "model/cut_pool.h"

#include "model/solution_records.h"
#include "model/solver_model.h"
#include "zunka.h"

CutPool *cutpool_alloc() {
  CutPool *pool = nullptr;
  mem_calloc_record(&pool);
  return pool;
}

void cutpool_free(CutPool **pool) {
  mem_free_and_null(pool);
}

void ZKfreeCutpool(SolverModel *model) {
  if (!model->cut_pool) return;
  cutpool_free(&model->cut_pool);
  ZKcompressModel(model);
}

int cutpool_attach_rows(SolverModel *) {
  return 0;
}

void cutpool_detach_rows(SolverModel *) {}
