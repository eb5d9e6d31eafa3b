// A sub-MIP's own problem (see submip_problem.h).
#include "mip/submip_problem.h"

#include <algorithm>
#include <numeric>
#include <vector>

#include "core/error_path.h"
#include "dispatch/model_copy.h"
#include "mip/submip_lent_rows.h"
#include "mip/submip_shape.h"
#include "mip/submip_solve.h"
#include "model/cut_pool.h"
#include "model/load_parts.h"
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

// The sub-MIP's own objective, its constant 0.
int take_objective(const double *costs, SolverModel *copy) {
  std::vector<int> cols(static_cast<size_t>(copy->num_cols));
  std::iota(cols.begin(), cols.end(), 0);
  ZK_CALL(modify_objective(copy, copy->num_cols, cols.data(), costs));
  return modify_objective_constant(copy, 0);
}

// The marks of the rewriting of sets and semicontinuous columns. They come before the current
// data: while the rewriting holds, the search changes a semicontinuous column's bounds (its
// binary switches it), and without the marks the copy refuses those bounds, so that a sub-MIP
// of such a model never started.
void take_rewriting_marks(const SolverModel *model, SolverModel *copy) {
  copy->sets_rewritten = model->sets_rewritten;
  copy->sc_loading = model->sc_loading;
  copy->inserted_rows = model->inserted_rows;
  copy->inserted_columns = model->inserted_columns;
}

// What the copy routine leaves to its caller: the marks of a model the MIP solve has worked on,
// the priorities, the time limit and the callback clock, the relaxation's last solution.
int take_search_state(SolverModel *model, SolverModel *copy) {
  copy->parent_model = model;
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

// The entries of `want` that differ from the copy's `have`, as one modify call.
template <typename T, typename Modify>
int take_differing(const T *have, const std::vector<T> &want, SolverModel *copy, Modify modify) {
  std::vector<int> index;
  std::vector<T> values;
  for (int k = 0; k < static_cast<int>(want.size()); ++k) {
    if (have[k] == want[k]) continue;
    index.push_back(k);
    values.push_back(want[k]);
  }
  if (index.empty()) return 0;
  return modify(copy, static_cast<int>(index.size()), index.data(), values.data());
}

// The sub-MIP's shape: its bounds, then its column types and its row senses. Taken after the
// relaxation's solution, whose statuses then follow the bounds as they would in the model.
int take_shape(const SubMipShape &shape, SolverModel *copy) {
  if (shape.lower.size() != static_cast<size_t>(copy->num_cols) ||
      shape.upper.size() != shape.lower.size() ||
      shape.row_types.size() > static_cast<size_t>(copy->num_rows))
    return ZKERR_INTERNAL_ERROR;
  ZK_CALL(take_differing(copy->lower, shape.lower, copy, modify_lower_bounds));
  ZK_CALL(take_differing(copy->upper, shape.upper, copy, modify_upper_bounds));
  if (copy->var_types && shape.col_types.size() == shape.lower.size())
    ZK_CALL(take_differing(copy->var_types, shape.col_types, copy, modify_variable_types));
  return take_differing(copy->con_types, shape.row_types, copy, modify_constraint_types);
}

// `from`'s record into `to`'s, whose arrays stay its own: the values of `from`'s point as far as
// both hold columns.
void take_record(const MipSolution &from, MipSolution *to) {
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

}  // namespace

SubMipProblem::~SubMipProblem() {
  if (copy_) model_copy_discard(&copy_);
}

int SubMipProblem::open(SolverModel *model, const SubMipSettings &s) {
  model_ = model;
  if (!model->mip_solution) return ZKERR_INTERNAL_ERROR;
  int error = 0;
  copy_ = model_copy_leading_rows(model, submip_own_row_count(model), &error);
  if (!copy_) return error != 0 ? error : ZKERR_OUT_OF_MEMORY;
  take_rewriting_marks(model, copy_);
  ZK_CALL(take_current_data(model, copy_));
  if (s.costs) ZK_CALL(take_objective(s.costs, copy_));
  ZK_CALL(take_search_state(model, copy_));
  if (s.shape) ZK_CALL(take_shape(*s.shape, copy_));
  copy_->mip_cb = reinterpret_cast<ModelRoutine>(s.callback);
  copy_->mip_cb_data = s.callback_data;
  // The sub-MIP starts without a pool and builds its own after the rows it is lent.
  cutpool_free(&copy_->cut_pool);
  copy_->cut_rows_flag = 0;
  ZK_CALL(submip_lend_rows(copy_, s.lent_rows));
  ZK_CALL(model_alloc_mipsolution(copy_));
  take_record(*model->mip_solution, copy_->mip_solution);
  copy_->mip_solution->submip_depth = model->mip_solution->submip_depth + 1;
  return 0;
}

void SubMipProblem::hand_back() const {
  MipSolution *mip = model_->mip_solution;
  const int depth = mip->submip_depth;
  take_record(*copy_->mip_solution, mip);
  mip->submip_depth = depth;
}
