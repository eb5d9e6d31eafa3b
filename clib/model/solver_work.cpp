/*
 * Ties solver-owned records to a model and forwards data changes to them through function
 * pointers. Attaching releases the previous record first, and releasing clears both the record and
 * its callbacks, so a repeated release does nothing. The patch routines take the record pointer,
 * not the hook table, as the sign that there is something to patch.
 */
#include "model/solver_work.h"

#include "model/solver_model.h"

void model_attach_simplex_work(SolverModel *model, SimplexWork *work,
                               const SimplexWorkHooks *hooks) {
  // Runs before the stores so that the old record is released through its own hooks; `work` must
  // therefore not be the record already held.
  model_release_simplex_work(model);
  model->simplex_work = work;
  model->simplex_hooks = hooks;
}

void model_release_simplex_work(SolverModel *model) {
  // A held record needs a non-null hook table, as only the record is tested.
  if (model->simplex_work) model->simplex_hooks->release(model->simplex_work);
  model->simplex_work = nullptr;
  model->simplex_hooks = nullptr;
}

bool model_simplex_progress(const SolverModel *model, SimplexProgress *out) {
  // `out` stays unwritten here, so callers must check the result before reading it.
  if (!model->simplex_work) return false;
  model->simplex_hooks->progress(model->simplex_work, out);
  return true;
}

namespace {

const SimplexWorkHooks *held_hooks(const SolverModel *model) {
  return model->simplex_work ? model->simplex_hooks : nullptr;
}

}  // namespace

void work_patch_lower(SolverModel *model, int32_t j, double old_value, int32_t code) {
  if (const SimplexWorkHooks *h = held_hooks(model)) h->patch_lower(model, j, old_value, code);
}

bool work_patch_upper(SolverModel *model, int32_t j, double old_value, int32_t code) {
  const SimplexWorkHooks *h = held_hooks(model);
  // With no record the answer is true, so false comes only from the hook itself.
  return !h || h->patch_upper(model, j, old_value, code);
}

void work_patch_data_done(SolverModel *model) {
  if (const SimplexWorkHooks *h = held_hooks(model)) h->patch_data_done(model);
}

void work_patch_rows_done(SolverModel *model) {
  if (const SimplexWorkHooks *h = held_hooks(model)) h->patch_rows_done(model);
}

void work_patch_row_type(SolverModel *model, int32_t i) {
  if (const SimplexWorkHooks *h = held_hooks(model)) h->patch_row_type(model, i);
}

bool work_patch_entries(SolverModel *model, int32_t j, int32_t count, const int32_t *rows,
                        const double *old_values) {
  const SimplexWorkHooks *h = held_hooks(model);
  return !h || h->patch_entries(model, j, count, rows, old_values);
}

void model_attach_presolve_stack(SolverModel *model, PresolveStack *stack,
                                 void (*release)(PresolveStack *stack)) {
  model_release_presolve_stack(model);
  model->presolve_stack = stack;
  model->release_presolve_stack = release;
}

void model_release_presolve_stack(SolverModel *model) {
  // A stack attached with a null release routine is just detached, and its memory stays with
  // whoever owns it.
  if (model->presolve_stack && model->release_presolve_stack)
    model->release_presolve_stack(model->presolve_stack);
  model->presolve_stack = nullptr;
  model->release_presolve_stack = nullptr;
}
