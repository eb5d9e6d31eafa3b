// The working records that solvers keep on a model between solves. The model layer knows each
// record only as a handle: the solver that builds one registers, next to it, the hooks that
// patch it when the model's data change and that release it. A change to the model calls the
// hooks through the routines below, which do nothing when no record is held.
#ifndef MODEL_SOLVER_WORK_H
#define MODEL_SOLVER_WORK_H

#include <cstdint>

struct SolverModel;
struct SimplexWork;
struct PresolveStack;

// The values of the simplex run in progress (or last run) on a work record.
struct SimplexProgress {
  double phase1_iters;
  double phase2_iters;
  double pobj;  // primal and dual objective and infeasibility
  double dobj;
  double pinf;
  double dinf;
};

// What the simplex registers for its work record (model->simplex_work). The record reads bounds,
// costs and rows from the model, so every patch runs after the model holds its new data.
struct SimplexWorkHooks {
  void (*release)(SimplexWork *work);
  void (*progress)(const SimplexWork *work, SimplexProgress *out);
  // Column j's lower bound changed from `old_value`; `code` is the column's status in the
  // continuous solution (>= 0 basic, -1 lower, -2 upper, -3 free; anything else is fitted to the
  // bounds).
  void (*patch_lower)(SolverModel *model, int32_t j, double old_value, int32_t code);
  // Column j's upper bound changed from `old_value`. False when the record cannot hold the
  // column any more: the caller then releases the solver memory.
  bool (*patch_upper)(SolverModel *model, int32_t j, double old_value, int32_t code);
  // Costs changed: the next run passes every column to the engine again (a bound change
  // reaches it through patch_lower and patch_upper).
  void (*patch_data_done)(SolverModel *model);
  // Right-hand sides or row types changed.
  void (*patch_rows_done)(SolverModel *model);
  // Row i changed type: its slack's status follows the slack's new bounds.
  void (*patch_row_type)(SolverModel *model, int32_t i);
  // The values of `count` entries of column j changed in place (rows `rows`, from `old_values` to
  // the model's new ones), with no entry added or removed. False when the record cannot take them
  // (an entry it leaves out, or an engine that cannot edit its matrix): the caller then releases
  // the solver memory.
  bool (*patch_entries)(SolverModel *model, int32_t j, int32_t count, const int32_t *rows,
                        const double *old_values);
};

// Stores `work` with its hooks, releasing the record held before.
void model_attach_simplex_work(SolverModel *model, SimplexWork *work,
                               const SimplexWorkHooks *hooks);
// Releases the simplex work record, if any.
void model_release_simplex_work(SolverModel *model);
// The progress values of the model's simplex work. False when the model holds no work.
bool model_simplex_progress(const SolverModel *model, SimplexProgress *out);

// The patches of the simplex work after a change of the model's data (see SimplexWorkHooks).
void work_patch_lower(SolverModel *model, int32_t j, double old_value, int32_t code);
bool work_patch_upper(SolverModel *model, int32_t j, double old_value, int32_t code);
void work_patch_data_done(SolverModel *model);
void work_patch_rows_done(SolverModel *model);
void work_patch_row_type(SolverModel *model, int32_t i);
bool work_patch_entries(SolverModel *model, int32_t j, int32_t count, const int32_t *rows,
                        const double *old_values);

// Stores the presolve's stack with the routine that releases what it holds.
void model_attach_presolve_stack(SolverModel *model, PresolveStack *stack,
                                 void (*release)(PresolveStack *stack));
// Releases the presolve's stack, if any.
void model_release_presolve_stack(SolverModel *model);

#endif
