// The copy an integer search works on (see problem_copy.h).
#include "mip/problem_copy.h"

#include <algorithm>
#include <numeric>
#include <vector>

#include "core/error_path.h"
#include "dispatch/model_copy.h"
#include "mip/linked_blocks.h"
#include "mip/sets_rewrite.h"
#include "model/load_parts.h"
#include "model/model_stats.h"
#include "model/modify.h"
#include "model/solution_records.h"
#include "model/solver_model.h"

namespace {

// The costs, bounds, right-hand sides and types as the model holds them now: a copy rebuilt from
// instruction lists starts from the data the lists were loaded with, which the search may have
// changed since (its node bounds, rows made equations).
int take_current_data(const SolverModel *model, SolverModel *copy) {
  if (copy->obj_const != model->obj_const)
    ZK_CALL(modify_objective_constant(copy, model->obj_const));
  for (int j = 0; j < model->num_cols; ++j) {
    if (copy->obj_coef[j] != model->obj_coef[j])
      ZK_CALL(modify_objective(copy, 1, &j, &model->obj_coef[j]));
    if (copy->lower[j] != model->lower[j])
      ZK_CALL(modify_lower_bounds(copy, 1, &j, &model->lower[j]));
    if (copy->upper[j] != model->upper[j])
      ZK_CALL(modify_upper_bounds(copy, 1, &j, &model->upper[j]));
    if (model->var_types && copy->var_types && copy->var_types[j] != model->var_types[j])
      ZK_CALL(modify_variable_types(copy, 1, &j, &model->var_types[j]));
  }
  for (int i = 0; i < copy->num_rows; ++i) {
    if (copy->rhs[i] != model->rhs[i]) ZK_CALL(modify_rhs(copy, 1, &i, &model->rhs[i]));
    if (copy->con_types[i] != model->con_types[i])
      ZK_CALL(modify_constraint_types(copy, 1, &i, &model->con_types[i]));
  }
  return 0;
}

// The model's rows from the copy's row count up to `rows`, appended to the copy as the model holds
// them (types, right-hand sides, entries, names): a copy rebuilt from instruction lists has the
// rows the lists were loaded with, not the rows added to the model since. A copy whose columns
// differ is left as it is (the search then works on the model itself).
int take_added_rows(SolverModel *model, int rows, SolverModel *copy, const MipModelEdits &edits) {
  if (rows <= copy->num_rows || copy->num_cols != model->num_cols) return 0;
  std::vector<int> added(static_cast<size_t>(rows - copy->num_rows));
  std::iota(added.begin(), added.end(), copy->num_rows);
  std::vector<char *> names;
  if (model->conname_text && model->conname_offsets)
    for (int i : added) names.push_back(model->conname_text + model->conname_offsets[i]);
  return bnbdec_copy_rows(copy, model, added.data(), static_cast<int>(added.size()),
                          names.empty() ? nullptr : names.data(), edits);
}

// The marks of the rewriting of sets and semicontinuous columns. They come before the current
// data: while the rewriting holds, the search changes a semicontinuous column's bounds (its
// binary switches it), and without the marks the copy refuses those bounds.
void take_rewriting_marks(const SolverModel *model, SolverModel *copy) {
  copy->sets_rewritten = model->sets_rewritten;
  copy->sc_loading = model->sc_loading;
  copy->inserted_rows = model->inserted_rows;
  copy->inserted_columns = model->inserted_columns;
}

// What the copy routine leaves to its caller: the marks of a model the MIP solve has worked on,
// the priorities, the time limit and the callback clock, the relaxation's last solution; the
// user's routines the copy calls get the model's handle, whose solution records are the copy's
// while they run.
int take_search_state(SolverModel *model, SolverModel *copy) {
  copy->parent_model = model;
  copy->hands_parent_handle = 1;
  copy->holds_parent_columns = 1;
  copy->obj_print_mul = model->obj_print_mul;
  *copy->time_limit = *model->time_limit;
  copy->last_callback_stamp = model->last_callback_stamp;
  copy->last_callback_mono_ms = model->last_callback_mono_ms;
  if (model->var_priorities) ZK_CALL(load_var_priorities(copy, model->var_priorities));
  if (model->lp_solution) {
    model_free_lpsolution(&copy->lp_solution);
    ZK_CALL(lpsolution_clone(*model->lp_solution, &copy->lp_solution));
  }
  return 0;
}

int fill(SolverModel *model, SolverModel *copy) {
  take_rewriting_marks(model, copy);
  ZK_CALL(take_current_data(model, copy));
  return take_search_state(model, copy);
}

}  // namespace

MipProblemCopy::~MipProblemCopy() {
  close();
}

void MipProblemCopy::close() {
  if (copy_) model_copy_discard(&copy_);
}

int MipProblemCopy::open(SolverModel *model, int rows, const MipModelEdits *edits) {
  close();
  int error = 0;
  copy_ = model_copy_leading_rows(model, rows, &error);
  if (!copy_) return error != 0 ? error : ZKERR_OUT_OF_MEMORY;
  if (edits && edits->add_rows) error = take_added_rows(model, rows, copy_, *edits);
  if (error == 0) error = fill(model, copy_);
  if (error != 0) close();
  return error;
}

bool mipcopy_is_callers_model(const SolverModel *model) {
  return !model_is_working_copy(model) && !model->parent_model;
}

bool mipcopy_holds_entries(const SolverModel *model, const SolverModel *copy) {
  if (copy->num_rows != model->num_rows || copy->num_cols != model->num_cols ||
      copy->num_nz != model->num_nz)
    return false;
  for (int j = 0; j < model->num_cols; ++j) {
    const int len = model->col_len[j];
    if (copy->col_len[j] != len) return false;
    const int a = model->col_begin[j], b = copy->col_begin[j];
    if (!std::equal(model->a_rows + a, model->a_rows + a + len, copy->a_rows + b) ||
        !std::equal(model->a_values + a, model->a_values + a + len, copy->a_values + b))
      return false;
  }
  return true;
}

void mipcopy_take_record(const MipSolution &from, MipSolution *to) {
  const MipSolution kept = *to;
  *to = from;
  to->x = kept.x;
  to->y = kept.y;
  to->dj = kept.dj;
  to->row_basis = kept.row_basis;
  to->col_basis = kept.col_basis;
  to->alt_record = kept.alt_record;
  to->cols_held = kept.cols_held;
  if (from.x && to->x) std::copy(from.x, from.x + std::min(from.cols_held, to->cols_held), to->x);
}
