// The change protocol: the steps by which every export that changes a loaded model's data tells
// the rest of the model that the data moved on. Each step is one routine; every modifying export
// runs the steps its change needs, in its own order, so that whatever solve state stays valid
// (a basis, the simplex work, an external solver's task) is kept and the rest is dropped.
//
//   data-changed marks        status 14; in the continuous solution model status 14, basis
//                             status 14 (unless 13), primal status 12 (unless 13), method 0
//   MIP status reset          the integer solution's status becomes 12
//   MIP result dropped        the integer solution is freed
//   derived models dropped    the child working model and the presolve record go
//   solver memory released    ZKfreeSolverMemory, keeping an external task that was informed
//   external task informed    the external solver's routine for the change is called, or the
//                             task is deleted when the table has no such routine
//   row-wise copies dropped   the three row-wise matrix copies go
//   analysis records dropped  block structure, infeasible and unbounded sets go
//   cut pool out of sync      the cut manager compares its pool with the model again
//   statistics stale          the statistics record is no longer complete
//
// The MIP steps do nothing while a MIP search works on the model (its mip_active flag): the
// branch-and-bound code edits its working model through the modifiers and keeps its incumbent.
#ifndef MODEL_CHANGE_PROTOCOL_H
#define MODEL_CHANGE_PROTOCOL_H

#include "model/external_solver.h"
#include "model/solver_env.h"
#include "model/solver_model.h"

// True while a MIP search works on the model.
bool change_inside_mip_solve(const SolverModel *model);
// True when the model is a working model of the global solver or of multistart (their
// relax_active or global_work marks): the instruction lists are then theirs, not the model's.
bool change_is_global_work_model(const SolverModel *model);
// True when the instruction-list copies of the model's data (variable table, row types) follow
// its changes: the model was loaded as an instruction list, holds one, and no solver uses it as
// a working copy.
bool change_mirrors_instruction_lists(const SolverModel *model);

void change_mark_data(SolverModel *model);
void change_mark_data_keep_basis(SolverModel *model);
void change_reset_mip_status(SolverModel *model);
void change_drop_mip_result(SolverModel *model);
void change_drop_derived_models(SolverModel *model);
void change_release_solver_memory(SolverModel *model);
void change_drop_rowwise_copies(SolverModel *model);
void change_drop_analysis_records(SolverModel *model);
// Drops the infeasible and unbounded sets unless a search is running on them.
void change_drop_idle_iis_ius(SolverModel *model);
// Marks the cut pool out of step with the model; with `only_with_pool` only when there is one.
void change_cut_pool_out_of_sync(SolverModel *model, bool only_with_pool);
void change_statistics_stale(SolverModel *model);

// Deletes the model's external solver task through its table (nothing without a task).
void change_delete_task(SolverModel *model);

// The external task informed: when the model holds a task, the table's routine in `slot` is
// called with (model, task, args...) and its result returned; without that routine the task is
// deleted and 0 returned. Without a task nothing happens and 0 is returned.
template <typename Routine, typename... Args>
int change_inform_task(SolverModel *model, Routine ExternalSolverTable::*slot, Args... args) {
  if (!model->ext_solver_task) return 0;
  ExternalSolverTable *table = model->env ? model->env->ext_solver : nullptr;
  if (table && table->*slot) return (table->*slot)(model, model->ext_solver_task, args...);
  change_delete_task(model);
  return 0;
}

#endif
