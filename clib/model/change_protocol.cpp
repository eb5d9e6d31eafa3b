// The steps of the change protocol (see change_protocol.h).
#include "model/change_protocol.h"

#include "model/model_free.h"
#include "model/model_stats.h"
#include "model/solution_records.h"
#include "zunka.h"

// Marks solve state stale or frees it once a model's data has changed, one kind of state per
// routine, with the order left to the caller. The predicates decide whether a step applies: a set
// mip_active turns the two MIP steps into no-ops, so a running search keeps its result. No routine
// here reports an error. Two steps treat the external task in opposite ways:
// change_release_solver_memory carries it across the free, while change_delete_task ends it.
bool change_inside_mip_solve(const SolverModel *model) {
  return model->mip_active != 0;
}

bool change_is_global_work_model(const SolverModel *model) {
  return model->relax_active || model->global_work;
}

bool change_mirrors_instruction_lists(const SolverModel *model) {
  if (!model->instr_loaded || !model->nlp_code) return false;
  if (model->mip_active || model->nlp_active) return false;
  return !change_is_global_work_model(model);
}

void change_mark_data_keep_basis(SolverModel *model) {
  model->status = kModelStatusLoaded;
  LpSolution *sol = model->lp_solution;
  if (!sol) return;
  sol->model_status = kSolStatusDataChanged;
  // A solution without primal values keeps kSolStatusNone; setting it to unknown would suggest
  // that there are values to doubt.
  if (sol->primal_status != kSolStatusNone) sol->primal_status = kSolStatusUnknown;
  sol->method = 0;
}

void change_mark_data(SolverModel *model) {
  change_mark_data_keep_basis(model);
  LpSolution *sol = model->lp_solution;
  // As with the primal status, an absent basis stays absent. Callers whose change leaves the basis
  // usable stop at change_mark_data_keep_basis.
  if (sol && sol->basis_status != kSolStatusNone) sol->basis_status = kSolStatusDataChanged;
}

void change_reset_mip_status(SolverModel *model) {
  if (model->mip_solution && !change_inside_mip_solve(model))
    model->mip_solution->status = kSolStatusUnknown;
}

void change_drop_mip_result(SolverModel *model) {
  if (!change_inside_mip_solve(model)) model_free_mipsolution(&model->mip_solution);
}

void change_drop_derived_models(SolverModel *model) {
  if (model->child_model || model->presolve_stack) model_free_child_and_presolve(model);
}

void change_release_solver_memory(SolverModel *model) {
  // A task that was told of the change survives; model_free_solver_memory would delete it.
  void *task = model->ext_solver_task;
  model->ext_solver_task = nullptr;
  model_free_solver_memory(model);
  model->ext_solver_task = task;
}

void change_drop_rowwise_copies(SolverModel *model) {
  model_free_rowwise_matrices(model);
}

void change_drop_analysis_records(SolverModel *model) {
  model_free_blockstruct(&model->block_structure);
  model_free_iis(&model->iis_result);
  model_free_ius(&model->ius_result);
}

// The two sets are tested separately, so an idle one goes even while the other is busy. Freeing a
// busy one would take the record away from the search still filling it.
void change_drop_idle_iis_ius(SolverModel *model) {
  if (model->iis_result && !model->iis_result->busy) model_free_iis(&model->iis_result);
  if (model->ius_result && !model->ius_result->busy) model_free_ius(&model->ius_result);
}

// With only_with_pool false the flag is cleared even on a model that has no pool.
void change_cut_pool_out_of_sync(SolverModel *model, bool only_with_pool) {
  if (!only_with_pool || model->cut_pool) model->cut_pool_in_sync = 0;
}

void change_statistics_stale(SolverModel *model) {
  if (model->model_stats && !model_is_working_copy(model)) model->model_stats->complete = 0;
}

void change_delete_task(SolverModel *model) {
  if (!model->ext_solver_task) return;
  ExternalSolverTable *table = model->env ? model->env->ext_solver : nullptr;
  // The table's routine gets the address of the field, not just the task, so it can empty the
  // field itself.
  if (table && table->delete_task)
    table->delete_task(&model->ext_solver_task, table);
  else
    model->ext_solver_task = nullptr;  // nobody can delete it; the model must not keep using it
}
