// The hot start of the simplex record (see simplex_hot_start.h).
#include "simplex/simplex_hot_start.h"

#include "model/solver_model.h"
#include "simplex/lp_interface.h"
#include "simplex/simplex_sync.h"
#include "simplex/simplex_work.h"

namespace {

// Marking and unmarking both go through the engine of the model's simplex record, and do nothing
// when the model, record, engine or its problem is absent.
LpiSolver *engine_of(const SolverModel *model) {
  const SimplexWork *w = model ? model->simplex_work : nullptr;
  return w && w->lpi && lpi_has_problem(w->lpi) ? w->lpi : nullptr;
}

}  // namespace

bool simplex_mark_hot_start(SolverModel *model) {
  LpiSolver *lpi = engine_of(model);
  return lpi && lpi_mark_hot_start(lpi) == 0;
}

void simplex_unmark_hot_start(SolverModel *model) {
  LpiSolver *lpi = engine_of(model);
  if (!lpi) return;
  // Asked before unmarking ends the mark; the record is read back from the engine only if the mark
  // still held.
  const bool restored = lpi_hot_start_holds(lpi);
  lpi_unmark_hot_start(lpi);
  if (restored) simplex_read_back(model->simplex_work);
}
