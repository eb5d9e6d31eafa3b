// ZKmodifyRHS and ZKmodifyConstraintType: new right-hand sides and row types, written into the
// model, the constraint instruction list of a model loaded as one, an external solver's task
// and the simplex work, whose slacks follow a row's new type so that the next simplex run
// restarts from the old basis.
#include <cmath>

#include "core/error_path.h"
#include "model/change_protocol.h"
#include "model/handle_check.h"
#include "model/modify.h"
#include "model/nlp_code.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "model/solver_work.h"
#include "zunka.h"

namespace {

int check_rhs_entries(const SolverModel *model, int count, const int *rows, const double *values) {
  for (int k = 0; k < count; ++k) {
    if (rows[k] < 0 || rows[k] >= model->num_rows) return ZKERR_INDEX_OUT_OF_RANGE;
    // A NaN right-hand side would make the row and every later check of it meaningless.
    if (std::isnan(values[k])) return ZKERR_INPUT_OUT_OF_RANGE;
  }
  return 0;
}

int check_type_entries(const SolverModel *model, int count, const int *rows, const char *types) {
  for (int k = 0; k < count; ++k) {
    if (rows[k] < 0 || rows[k] >= model->num_rows) return ZKERR_INDEX_OUT_OF_RANGE;
    if (!modify_is_row_type(types[k])) return ZKERR_PARAMETER_OUT_OF_RANGE;
  }
  return 0;
}

// The row types of the constraint instruction list, when the model's lists follow its rows:
// loaded as instruction lists and not a working model of the global solver.
char *list_row_types(SolverModel *model, int32_t *rows) {
  if (!model->instr_loaded || !model->nlp_code || change_is_global_work_model(model))
    return nullptr;
  InstructionList *list = model->nlp_code->lists[1];
  if (!list || !list->row_type) return nullptr;
  *rows = list->num_rows;
  return list->row_type;
}

// The status words after a row-type change: the primal status says the point is of data that
// changed since, rather than unknown.
void mark_row_types_changed(SolverModel *model) {
  model->status = kModelStatusLoaded;
  LpSolution *sol = model->lp_solution;
  if (!sol) return;
  sol->model_status = kSolStatusDataChanged;
  if (sol->basis_status != kSolStatusNone) sol->basis_status = kSolStatusDataChanged;
  if (sol->primal_status != kSolStatusNone) sol->primal_status = kSolStatusDataChanged;
}

}  // namespace

int modify_rhs(SolverModel *model, int count, const int *rows, const double *values) {
  if (count <= 0) return 0;
  if (!model_is_valid(model) || !model->rhs || !rows || !values) return ZKERR_NULL_POINTER;
  ZK_CALL(check_rhs_entries(model, count, rows, values));
  change_drop_derived_models(model);
  for (int k = 0; k < count; ++k) model->rhs[rows[k]] = values[k];
  work_patch_rows_done(model);
  int rc = change_inform_task(model, &ExternalSolverTable::modify_rhs, count, rows, values);
  change_mark_data(model);
  change_reset_mip_status(model);
  return rc;
}

extern "C" ZK_API int ZKmodifyRHS(SolverModel *model, int count, const int *rows,
                                  const double *values) {
  return zk_boundary([&]() -> int { return modify_rhs(model, count, rows, values); });
}

int modify_constraint_types(SolverModel *model, int count, const int *rows, const char *types) {
  if (count <= 0) return 0;
  if (!model_is_valid(model) || !model->con_types || !rows || !types) return ZKERR_NULL_POINTER;
  ZK_CALL(check_type_entries(model, count, rows, types));
  int32_t list_rows = 0;
  char *list_types = list_row_types(model, &list_rows);
  for (int k = 0; k < count; ++k) {
    const int32_t i = rows[k];
    const char old_type = model->con_types[i];
    model->con_types[i] = types[k];
    if (list_types && i < list_rows) list_types[i] = types[k];
    if (old_type != types[k]) work_patch_row_type(model, i);
  }
  change_drop_derived_models(model);
  int rc = change_inform_task(model, &ExternalSolverTable::modify_con_types, count, rows, types);
  work_patch_rows_done(model);
  mark_row_types_changed(model);
  change_reset_mip_status(model);
  return rc;
}

extern "C" ZK_API int ZKmodifyConstraintType(SolverModel *model, int count, const int *rows,
                                             const char *types) {
  return zk_boundary([&]() -> int { return modify_constraint_types(model, count, rows, types); });
}
