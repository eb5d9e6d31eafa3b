// The integer solution's fixed LP: its duals, reduced costs and basis, made by one solve of the
// LP with the integer columns fixed at the first query and kept with the integer solution; and
// the integer solution's row slacks, which need no solve.
#include <algorithm>
#include <vector>

#include "core/alloc.h"
#include "core/error_path.h"
#include "mip/entry/mip_dual.h"
#include "model/handle_check.h"
#include "model/query_solution.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "nlp/nlp_eval.h"
#include "zunka.h"

namespace {

constexpr int kNA = ZKERR_INFO_NOT_AVAILABLE;

int check_mip_fixed_lp(const SolverModel *model) {
  const MipSolution *mip = model->mip_solution;
  return mip && query_readable_status(mip->status) ? 0 : kNA;
}

// Makes the four fixed-LP arrays by one solve of the fixed LP. Returns 0, 2001 or the solve's
// error (the arrays are then dropped).
int make_fixed_lp_arrays(SolverModel *model) {
  MipSolution *mip = model->mip_solution;
  int32_t m = model->num_rows, n = model->num_cols;
  if ((!mip->row_basis && mem_calloc_ints(&mip->row_basis, m, __FILE__, __LINE__) != 0) ||
      (!mip->col_basis && mem_calloc_ints(&mip->col_basis, n, __FILE__, __LINE__) != 0) ||
      (!mip->y && mem_calloc_doubles(&mip->y, m, __FILE__, __LINE__) != 0) ||
      (!mip->dj && mem_calloc_doubles(&mip->dj, n, __FILE__, __LINE__) != 0))
    return ZKERR_OUT_OF_MEMORY;
  int rc = mip_dual_solution(model, nullptr, mip->y, mip->dj, mip->col_basis, mip->row_basis);
  if (rc != 0) drop_fixed_lp_arrays(mip);
  return rc;
}

}  // namespace

void drop_fixed_lp_arrays(MipSolution *mip) {
  mem_free_and_null(&mip->row_basis);
  mem_free_and_null(&mip->col_basis);
  mem_free_and_null(&mip->y);
  mem_free_and_null(&mip->dj);
}

extern "C" ZK_API int ZKgetMIPDualSolution(SolverModel *model, double *y) {
  return zk_boundary([&]() -> int {
    if (!model_is_valid(model) || !y) return ZKERR_NULL_POINTER;
    int rc = check_mip_fixed_lp(model);
    if (rc == 0 && !model->mip_solution->y) rc = make_fixed_lp_arrays(model);
    if (rc == 0) std::copy(model->mip_solution->y, model->mip_solution->y + model->num_rows, y);
    return rc;
  });
}

extern "C" ZK_API int ZKgetMIPReducedCosts(SolverModel *model, double *d) {
  return zk_boundary([&]() -> int {
    if (!model_is_valid(model) || !d) return ZKERR_NULL_POINTER;
    int rc = check_mip_fixed_lp(model);
    if (rc == 0 && !model->mip_solution->dj) rc = make_fixed_lp_arrays(model);
    if (rc == 0) std::copy(model->mip_solution->dj, model->mip_solution->dj + model->num_cols, d);
    return rc;
  });
}

extern "C" ZK_API int ZKgetMIPBasis(SolverModel *model, int *col_status, int *row_status) {
  return zk_boundary([&]() -> int {
    if (!model_is_valid(model) || (!col_status && !row_status)) return ZKERR_NULL_POINTER;
    int rc = check_mip_fixed_lp(model);
    MipSolution *mip = model->mip_solution;
    if (rc == 0 && (!mip->col_basis || !mip->row_basis)) rc = make_fixed_lp_arrays(model);
    if (rc != 0) return rc;
    if (col_status) std::copy(mip->col_basis, mip->col_basis + model->num_cols, col_status);
    if (row_status) std::copy(mip->row_basis, mip->row_basis + model->num_rows, row_status);
    return 0;
  });
}

extern "C" ZK_API int ZKgetMIPSlacks(SolverModel *model, double *slacks) {
  return zk_boundary([&]() -> int {
    if (!model_is_valid(model) || !slacks) return ZKERR_NULL_POINTER;
    std::vector<double> x(static_cast<size_t>(std::max(model->num_cols, 1)));
    ZK_CALL(query_mip_primal_solution(model, x.data()));
    nlpeval_row_slacks(model, x.data(), slacks, nullptr, 0, 0);
    return 0;
  });
}
