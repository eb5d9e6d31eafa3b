// A sub-MIP's own problem (see submip_problem.h).
#include "mip/heuristics/submip_problem.h"

#include <numeric>
#include <vector>

#include "core/error_path.h"
#include "mip/context/problem_copy.h"
#include "mip/context/submip_lent_rows.h"
#include "mip/context/submip_request.h"
#include "mip/heuristics/submip_shape.h"
#include "model/cut_pool.h"
#include "model/modify.h"
#include "model/solution_records.h"
#include "model/solver_model.h"

namespace {

// The sub-MIP's own objective, its constant 0.
int take_objective(const double *costs, SolverModel *copy) {
  std::vector<int> cols(static_cast<size_t>(copy->num_cols));
  std::iota(cols.begin(), cols.end(), 0);
  ZK_CALL(modify_objective(copy, copy->num_cols, cols.data(), costs));
  return modify_objective_constant(copy, 0);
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

}  // namespace

int SubMipProblem::open(SolverModel *model, const SubMipSettings &s) {
  model_ = model;
  if (!model->mip_solution) return ZKERR_INTERNAL_ERROR;
  ZK_CALL(problem_.open(model, submip_own_row_count(model)));
  SolverModel *copy = problem_.get();
  if (s.costs) ZK_CALL(take_objective(s.costs, copy));
  if (s.shape) ZK_CALL(take_shape(*s.shape, copy));
  copy->mip_cb = reinterpret_cast<ModelRoutine>(s.callback);
  copy->mip_cb_data = s.callback_data;
  // The sub-MIP starts without a pool and builds its own after the rows it is lent.
  cutpool_free(&copy->cut_pool);
  copy->cut_rows_flag = 0;
  ZK_CALL(submip_lend_rows(copy, s.lent_rows));
  ZK_CALL(model_alloc_mipsolution(copy));
  mipcopy_take_record(*model->mip_solution, copy->mip_solution);
  copy->mip_solution->submip_depth = model->mip_solution->submip_depth + 1;
  return 0;
}

void SubMipProblem::hand_back() const {
  MipSolution *mip = model_->mip_solution;
  const int depth = mip->submip_depth;
  mipcopy_take_record(*problem_.get()->mip_solution, mip);
  mip->submip_depth = depth;
}
