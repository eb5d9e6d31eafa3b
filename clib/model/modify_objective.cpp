// ZKmodifyObjective, ZKmodifyObjConstant and ZKmodifyVariableType: objective coefficients
// (patched into the simplex work's costs, so that the next run restarts from the old basis),
// the objective constant (which only shifts the objective values of the stored solutions) and
// the variable types (binary columns get bounds within [0, 1] through the bound modifiers).
#include <algorithm>
#include <cmath>

#include "core/error_path.h"
#include "model/change_protocol.h"
#include "model/handle_check.h"
#include "model/model_free.h"
#include "model/modify.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "model/solver_work.h"
#include "zunka.h"

namespace {

int check_cost_entries(const SolverModel *model, int count, const int *cols, const double *values) {
  for (int k = 0; k < count; ++k) {
    if (cols[k] < 0 || cols[k] >= model->num_cols) return ZKERR_INDEX_OUT_OF_RANGE;
    // A NaN cost would make the objective and every later check of it meaningless.
    if (std::isnan(values[k])) return ZKERR_INPUT_OUT_OF_RANGE;
  }
  return 0;
}

void mark_objective_changed(SolverModel *model) {
  LpSolution *sol = model->lp_solution;
  if (!sol) return;
  if (sol->basis_status != kSolStatusNone) sol->basis_status = kSolStatusDataChanged;
  if (sol->primal_status != kSolStatusNone) sol->primal_status = kSolStatusUnknown;
  sol->model_status = kSolStatusUnknown;
  sol->method = 0;
}

// The objective values of the stored solutions that are still valid move by `shift`.
void shift_objective_values(SolverModel *model, double shift) {
  LpSolution *sol = model->lp_solution;
  if (sol) {
    const int32_t s = sol->primal_status;
    if (s == 1 || s == 2 || s == 7 || s == 8 || s == kSolStatusUnknown) {
      sol->pobj += shift;
      // The dual objective of the same solution includes the constant as well.
      sol->dobj += shift;
    }
  }
  MipSolution *mip = model->mip_solution;
  if (mip && !change_inside_mip_solve(model)) {
    const int32_t s = mip->status;
    if (s == 1 || s == 2 || s == kSolStatusFeasible || s == 8) mip->obj += shift;
  }
}

// Whether the bounds of a column made binary are tested and forced into [0, 1]: a MIP search
// working on the model keeps its own bounds.
bool forces_binary_bounds(const SolverModel *model) {
  return model->lower && model->upper && !change_inside_mip_solve(model);
}

int check_type_entries(const SolverModel *model, int count, const int *cols, const char *types) {
  for (int k = 0; k < count; ++k) {
    const int j = cols[k];
    if (j < 0 || j >= model->num_cols) return ZKERR_INDEX_OUT_OF_RANGE;
    const char type = types[k];
    if (type != 'B' && type != 'C' && type != 'I') return ZKERR_PARAMETER_OUT_OF_RANGE;
    if (type == 'B' && forces_binary_bounds(model) &&
        (model->upper[j] < 1.0 || model->lower[j] > 0.0))
      return ZKERR_INPUT_OUT_OF_RANGE;
  }
  return 0;
}

// Moves the bounds of column j into [0, 1]. Returns 0 or the error that stopped the change; the
// first answer of the external solver goes to *task_rc, which a call that changed the bounds
// completely does not stop on.
int force_binary_bounds(SolverModel *model, int j, int *task_rc) {
  const double one = 1.0, zero = 0.0;
  int rc = 0, answer = 0;
  if (model->upper[j] > 1.0) rc = modify_column_bounds(model, false, 1, &j, &one, &answer);
  if (*task_rc == 0) *task_rc = answer;
  if (rc == 0 && model->lower[j] < 0.0)
    rc = modify_column_bounds(model, true, 1, &j, &zero, &answer);
  if (*task_rc == 0) *task_rc = answer;
  return rc;
}

}  // namespace

int modify_objective(SolverModel *model, int count, const int *cols, const double *values) {
  if (!model_is_valid(model) || !model->obj_coef) return ZKERR_NULL_POINTER;
  count = std::max(count, 0);
  if (count > 0 && (!cols || !values)) return ZKERR_NULL_POINTER;
  ZK_CALL(check_cost_entries(model, count, cols, values));
  for (int k = 0; k < count; ++k) model->obj_coef[cols[k]] = values[k];
  model->status = kModelStatusLoaded;
  if (count > 0) change_drop_derived_models(model);
  int rc = change_inform_task(model, &ExternalSolverTable::modify_objective, count, cols, values);
  if (count > 0) work_patch_data_done(model);
  mark_objective_changed(model);
  change_drop_mip_result(model);
  return rc;
}

extern "C" ZK_API int ZKmodifyObjective(SolverModel *model, int count, const int *cols,
                                        const double *values) {
  return zk_boundary([&]() -> int { return modify_objective(model, count, cols, values); });
}

int modify_objective_constant(SolverModel *model, double constant) {
  if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
  if (!std::isfinite(constant)) return ZKERR_INPUT_OUT_OF_RANGE;
  shift_objective_values(model, constant - model->obj_const);
  model->obj_const = constant;
  change_drop_derived_models(model);
  if (!model->ext_solver_task) {
    model_free_solver_memory(model);
    return 0;
  }
  return change_inform_task(model, &ExternalSolverTable::modify_obj_constant, constant);
}

extern "C" ZK_API int ZKmodifyObjConstant(SolverModel *model, double constant) {
  return zk_boundary([&]() -> int { return modify_objective_constant(model, constant); });
}

int modify_variable_types(SolverModel *model, int count, const int *cols, const char *types) {
  if (count <= 0) return 0;
  if (!model_is_valid(model) || !cols || !types) return ZKERR_NULL_POINTER;
  if (modify_make_type_array(model) != 0) return ZKERR_OUT_OF_MEMORY;
  int rc = check_type_entries(model, count, cols, types);
  if (rc != 0) return rc;
  bool changed = false;
  int task_rc = 0;
  for (int k = 0; k < count && rc == 0; ++k) {
    const int j = cols[k];
    if (types[k] == 'B' && forces_binary_bounds(model))
      rc = force_binary_bounds(model, j, &task_rc);
    if (rc != 0) break;
    changed = changed || model->var_types[j] != types[k];
    model->var_types[j] = types[k];
  }
  if (changed) {
    change_drop_derived_models(model);
    change_drop_mip_result(model);
  }
  return rc != 0 ? rc : task_rc;
}

extern "C" ZK_API int ZKmodifyVariableType(SolverModel *model, int count, const int *cols,
                                           const char *types) {
  return zk_boundary([&]() -> int { return modify_variable_types(model, count, cols, types); });
}
