#include "model/solver_work.h"

#include "model/solver_model.h"

void model_attach_simplex_work(SolverModel *model, SimplexWork *work,
                               const SimplexWorkHooks *hooks) {
  model_release_simplex_work(model);
  model->simplex_work = work;
  model->simplex_hooks = hooks;
}

void model_release_simplex_work(SolverModel *model) {
  if (model->simplex_work) model->simplex_hooks->release(model->simplex_work);
  model->simplex_work = nullptr;
  model->simplex_hooks = nullptr;
}

bool model_simplex_progress(const SolverModel *model, SimplexProgress *out) {
  if (!model->simplex_work) return false;
  model->simplex_hooks->progress(model->simplex_work, out);
  return true;
}

namespace {

const SimplexWorkHooks *held_hooks(const SolverModel *model) {
  return model->simplex_work ? model->simplex_hooks : nullptr;
}

}  // namespace

void work_patch_lower(SolverModel *model, int32_t j, double value, int32_t code) {
  if (const SimplexWorkHooks *h = held_hooks(model)) h->patch_lower(model, j, value, code);
}

bool work_patch_upper(SolverModel *model, int32_t j, double value, int32_t code) {
  const SimplexWorkHooks *h = held_hooks(model);
  return !h || h->patch_upper(model, j, value, code);
}

void work_patch_bounds_done(SolverModel *model) {
  if (const SimplexWorkHooks *h = held_hooks(model)) h->patch_bounds_done(model);
}

void work_patch_rhs(SolverModel *model, int32_t i, double value) {
  if (const SimplexWorkHooks *h = held_hooks(model)) h->patch_rhs(model, i, value);
}

void work_patch_cost(SolverModel *model, int32_t j, double value) {
  if (const SimplexWorkHooks *h = held_hooks(model)) h->patch_cost(model, j, value);
}

void work_patch_rows_done(SolverModel *model) {
  if (const SimplexWorkHooks *h = held_hooks(model)) h->patch_rows_done(model);
}

void work_patch_row_type(SolverModel *model, int32_t i, char old_type, char new_type) {
  if (const SimplexWorkHooks *h = held_hooks(model))
    h->patch_row_type(model, i, old_type, new_type);
}

void model_attach_presolve_stack(SolverModel *model, PresolveStack *stack,
                                 void (*release)(PresolveStack *stack)) {
  model_release_presolve_stack(model);
  model->presolve_stack = stack;
  model->release_presolve_stack = release;
}

void model_release_presolve_stack(SolverModel *model) {
  if (model->presolve_stack && model->release_presolve_stack)
    model->release_presolve_stack(model->presolve_stack);
  model->presolve_stack = nullptr;
  model->release_presolve_stack = nullptr;
}
