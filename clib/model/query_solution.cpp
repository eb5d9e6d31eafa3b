// The solution queries: the continuous solution's vectors, statuses and basis, the solution
// vectors by kind, the integer solution with the duals, reduced costs and basis of its fixed
// LP (computed on first request and kept), the infeasible and unbounded sets and the block
// structure.
//
// Every getter checks its arguments, then that the result exists and may be read now, and only
// then copies into the caller's buffers, sized by the model's dimensions. Row vectors hold the
// model's rows; while a MIP search has its cut rows appended to the model's solution, the cut
// rows follow them. Copies never read past what the solution record holds. While a user's routine
// runs with the model's handle for a copy of it that solves in its place, the records read are
// the copy's, the running solve's (routine_handle.h).
#include "model/query_solution.h"

#include <algorithm>
#include <cstdlib>

#include "core/alloc.h"
#include "core/error_path.h"
#include "core/param_blocks.h"
#include "model/cut_pool.h"
#include "model/handle_check.h"
#include "model/info_items.h"
#include "model/routine_handle.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "zunka.h"

namespace {

constexpr int kNA = ZKERR_INFO_NOT_AVAILABLE;

// Solution vectors by kind.
enum SolutionKind {
  kBasicPrimal = 11,
  kBasicDual = 12,
  kBasicSlack = 13,
  kBasicReducedCost = 14,
  kIpmPrimal = 15,
  kIpmDual = 16,
  kIpmSlack = 17,
  kIpmReducedCost = 18,
};

// Rows of the continuous solution's row vectors as the caller sizes them: the model's rows,
// plus the cut rows while a MIP search has them appended.
int32_t solution_rows(const SolverModel *model) {
  int32_t rows = model->num_rows;
  bool cuts_in_solution = model->mip_active && model->cut_pool && model->cuts_appended;
  if (cuts_in_solution) rows += model->cut_pool->count;
  return rows;
}

template <typename T>
void copy_held(const T *from, int32_t count, int32_t held, T *to) {
  if (from && count > 0) std::copy(from, from + std::min(count, held), to);
}

// The checks shared by the vector getters after the argument check, with the array they copy.
int check_lp_vector(const SolverModel *model, const void *array) {
  const LpSolution *lp = routine_record_model(model)->lp_solution;
  if (!lp || lp->model_status == kSolStatusInfeasibleOrUnbounded || !array ||
      model->status == kModelStatusNoData || lp->primal_status == kSolStatusNone ||
      model->query_state < 0)
    return kNA;
  return 0;
}

// Of the model holding the records.
bool uses_main_values_for_ipm(const SolverModel *records) {
  return records->qc_nz > 0 || records->lp_params->solver_ipmsol != 0;
}

bool basic_solution_available(const SolverModel *records) {
  return records->lp_params->solver_ipmsol == 0 &&
         records->lp_solution->basis_status != kSolStatusNone;
}

bool ipm_solution_available(const SolverModel *records) {
  return uses_main_values_for_ipm(records) || records->lp_solution->ipm_status != kSolStatusNone;
}

// The source array and length of a solution kind, or NULL for an unknown kind.
const double *kind_source(const SolverModel *model, int kind, int32_t *count, int32_t *held) {
  const SolverModel *records = routine_record_model(model);
  const LpSolution *lp = records->lp_solution;
  bool main = uses_main_values_for_ipm(records);
  bool row_vector =
      kind == kBasicDual || kind == kBasicSlack || kind == kIpmDual || kind == kIpmSlack;
  *count = row_vector ? solution_rows(model) : model->num_cols;
  *held = row_vector ? lp->row_capacity : lp->col_capacity;
  switch (kind) {
    case kBasicPrimal:
      return lp->x;
    case kBasicDual:
      return lp->y;
    case kBasicSlack:
      return lp->slacks;
    case kBasicReducedCost:
      return lp->dj;
    case kIpmPrimal:
      return main ? lp->x : lp->ipm_x;
    case kIpmDual:
      return main ? lp->y : lp->ipm_y;
    case kIpmSlack:
      return main ? lp->slacks : lp->ipm_slacks;
    case kIpmReducedCost:
      return main ? lp->dj : lp->ipm_dj;
    default:
      return nullptr;
  }
}

int check_mip_primal(const SolverModel *model) {
  const MipSolution *mip = routine_record_model(model)->mip_solution;
  if (!mip || !mip->x || model->query_state < 0 || !query_readable_status(mip->status)) return kNA;
  return 0;
}

}  // namespace

bool query_readable_status(int32_t status) {
  return status == kSolStatusOptimal || status == kSolStatusBasicOptimal ||
         status == kSolStatusFeasible || status == kSolStatusLocalOptimum;
}

int query_primal_solution(SolverModel *model, double *x) {
  if (!x) return ZKERR_NULL_POINTER;
  const LpSolution *lp = routine_record_model(model)->lp_solution;
  if (!lp || lp->model_status == kSolStatusInfeasibleOrUnbounded ||
      model->status == kModelStatusNoData || (!lp->x && model->num_cols != 0) ||
      lp->primal_status == kSolStatusNone || model->query_state < 0)
    return kNA;
  copy_held(lp->x, model->num_cols, lp->col_capacity, x);
  return 0;
}

int query_objective(SolverModel *model, double *value) {
  if (!value) return ZKERR_NULL_POINTER;
  const LpSolution *lp = routine_record_model(model)->lp_solution;
  if (model->status == kModelStatusNoData || model->query_state < 0 || !lp ||
      lp->model_status == kSolStatusInfeasibleOrUnbounded)
    return kNA;
  *value = lp->pobj;
  return 0;
}

extern "C" ZK_API int ZKgetPrimalSolution(SolverModel *model, double *x) {
  return zk_boundary([&]() -> int {
    if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
    return query_primal_solution(model, x);
  });
}

extern "C" ZK_API int ZKgetObjective(SolverModel *model, double *value) {
  return zk_boundary([&]() -> int {
    if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
    return query_objective(model, value);
  });
}

int query_dual_solution(SolverModel *model, double *y) {
  if (!y) return ZKERR_NULL_POINTER;
  const LpSolution *lp = routine_record_model(model)->lp_solution;
  ZK_CALL(check_lp_vector(model, lp ? lp->y : nullptr));
  copy_held(lp->y, solution_rows(model), lp->row_capacity, y);
  return 0;
}

extern "C" ZK_API int ZKgetDualSolution(SolverModel *model, double *y) {
  return zk_boundary([&]() -> int {
    if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
    return query_dual_solution(model, y);
  });
}

int query_slacks(SolverModel *model, double *s) {
  if (!s) return ZKERR_NULL_POINTER;
  const LpSolution *lp = routine_record_model(model)->lp_solution;
  ZK_CALL(check_lp_vector(model, lp ? lp->slacks : nullptr));
  copy_held(lp->slacks, model->num_rows, lp->row_capacity, s);
  return 0;
}

extern "C" ZK_API int ZKgetSlacks(SolverModel *model, double *s) {
  return zk_boundary([&]() -> int {
    if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
    return query_slacks(model, s);
  });
}

int query_reduced_costs(SolverModel *model, double *d) {
  if (!d) return ZKERR_NULL_POINTER;
  const LpSolution *lp = routine_record_model(model)->lp_solution;
  ZK_CALL(check_lp_vector(model, lp ? lp->dj : nullptr));
  copy_held(lp->dj, model->num_cols, lp->col_capacity, d);
  return 0;
}

extern "C" ZK_API int ZKgetReducedCosts(SolverModel *model, double *d) {
  return zk_boundary([&]() -> int {
    if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
    return query_reduced_costs(model, d);
  });
}

extern "C" ZK_API int ZKgetReducedCostsCone(SolverModel *model, double *d) {
  return zk_boundary([&]() -> int {
    if (!model_is_valid(model) || !d) return ZKERR_NULL_POINTER;
    const LpSolution *lp = routine_record_model(model)->lp_solution;
    ZK_CALL(check_lp_vector(model, lp ? lp->dj : nullptr));
    if (model->num_cones > 0 && lp->cone_values)
      copy_held(lp->cone_values, model->num_cols, lp->col_capacity, d);
    else
      std::fill(d, d + model->num_cols, 0.0);
    return 0;
  });
}

extern "C" ZK_API int ZKgetSolutionStatus(SolverModel *model, int *status) {
  return zk_boundary([&]() -> int {
    if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
    const LpSolution *lp = routine_record_model(model)->lp_solution;
    if (model->query_state < 0 || !lp) return kNA;
    if (status) *status = lp->primal_status;
    return 0;
  });
}

extern "C" ZK_API int ZKgetErrorRowIndex(SolverModel *model, int *row) {
  return zk_boundary([&]() -> int {
    if (!model_is_valid(model) || !row) return ZKERR_NULL_POINTER;
    const LpSolution *lp = routine_record_model(model)->lp_solution;
    if (model->query_state < 0 || !lp || lp->model_status != kSolStatusNumericalError ||
        lp->error_row < kErrorRowObjective)
      return kNA;
    *row = lp->error_row;
    return 0;
  });
}

namespace {

int copy_basis(SolverModel *model, int32_t r, int *col_status, int *row_status) {
  const LpSolution *lp = routine_record_model(model)->lp_solution;
  if (model->status == kModelStatusNoData || !lp) return kNA;
  const int32_t n = model->num_cols;
  if ((n > 0 && !lp->col_basis && col_status) || (r > 0 && !lp->row_basis && row_status) ||
      lp->basis_status == kSolStatusNone || model->query_state < 0)
    return kNA;
  if (col_status) copy_held(lp->col_basis, n, lp->col_capacity, col_status);
  if (row_status) copy_held(lp->row_basis, r, lp->row_capacity, row_status);
  return 0;
}

}  // namespace

int query_basis(SolverModel *model, int *col_status, int *row_status) {
  return copy_basis(model, solution_rows(model), col_status, row_status);
}

int query_basis_with_cut_rows(SolverModel *model, int *col_status, int *row_status) {
  return copy_basis(model, lpsolution_row_count(model), col_status, row_status);
}

extern "C" ZK_API int ZKgetBasis(SolverModel *model, int *col_status, int *row_status) {
  return zk_boundary([&]() -> int {
    if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
    return query_basis(model, col_status, row_status);
  });
}

int query_solution(SolverModel *model, int kind, double *values) {
  if (!values) return ZKERR_NULL_POINTER;
  const SolverModel *records = routine_record_model(model);
  const LpSolution *lp = records->lp_solution;
  if (!lp || lp->model_status == kSolStatusInfeasibleOrUnbounded ||
      model->status == kModelStatusNoData || lp->primal_status == kSolStatusNone ||
      model->query_state < 0)
    return kNA;
  bool basic_kind = kind >= kBasicPrimal && kind <= kBasicReducedCost;
  bool ipm_kind = kind >= kIpmPrimal && kind <= kIpmReducedCost;
  if ((basic_kind && !basic_solution_available(records)) ||
      (ipm_kind && !ipm_solution_available(records)))
    return kNA;
  int32_t count = 0, held = 0;
  const double *source = kind_source(model, kind, &count, &held);
  copy_held(source, count, held, values);
  return 0;
}

extern "C" ZK_API int ZKgetSolution(SolverModel *model, int kind, double *values) {
  return zk_boundary([&]() -> int {
    if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
    return query_solution(model, kind, values);
  });
}

extern "C" ZK_API int ZKgetMIPSolutionStatus(SolverModel *model, int *status) {
  return zk_boundary([&]() -> int {
    if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
    const MipSolution *mip = routine_record_model(model)->mip_solution;
    if (!mip) return kNA;
    if (!status) return 0;
    if (mip->alt_flag)
      *status = mip->alt_status;
    else if (mip->status != kSolStatusFeasible && mip->num_solutions > 1)
      *status = kSolStatusFeasible;
    else
      *status = mip->status;
    return 0;
  });
}

int query_mip_primal_solution(SolverModel *model, double *x) {
  if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
  int rc = check_mip_primal(model);
  const MipSolution *mip = routine_record_model(model)->mip_solution;
  if (rc == 0 && x) copy_held(mip->x, model->num_cols, mip->cols_held, x);
  return rc;
}

extern "C" ZK_API int ZKgetMIPPrimalSolution(SolverModel *model, double *x) {
  return zk_boundary([&]() -> int { return query_mip_primal_solution(model, x); });
}

int query_mip_solution(SolverModel *model, double *objective, double *x) {
  if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
  ZK_CALL(check_mip_primal(model));
  const MipSolution *mip = routine_record_model(model)->mip_solution;
  if (objective) *objective = mip->obj;
  if (x) copy_held(mip->x, model->num_cols, mip->cols_held, x);
  return 0;
}

extern "C" ZK_API int ZKgetMIPSolution(SolverModel *model, double *objective, double *x) {
  return zk_boundary([&]() -> int { return query_mip_solution(model, objective, x); });
}

extern "C" ZK_API int ZKgetIIS(SolverModel *model, int *suf_rows, int *nec_rows, int *rows,
                               int *suf_cols, int *nec_cols, int *cols, int *bound_types) {
  return zk_boundary([&]() -> int {
    if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
    const IisResult *iis = model->iis_result;
    if (model->status == kModelStatusNoData || model->query_state < 0 || !iis) return kNA;
    if (nec_rows) *nec_rows = iis->num_iis_rows;
    if (suf_rows) *suf_rows = iis->num_suf_rows;
    if (nec_cols) *nec_cols = iis->num_iis_bnds;
    if (suf_cols) *suf_cols = iis->num_suf_bnds;
    if (rows) copy_held(iis->rows, iis->num_iis_rows, iis->num_iis_rows, rows);
    if (cols) copy_held(iis->bnd_cols, iis->num_iis_bnds, iis->num_iis_bnds, cols);
    if (bound_types) copy_held(iis->bnd_types, iis->num_iis_bnds, iis->num_iis_bnds, bound_types);
    return 0;
  });
}

extern "C" ZK_API int ZKgetIUS(SolverModel *model, int *suf_cols, int *nec_cols, int *cols) {
  return zk_boundary([&]() -> int {
    if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
    const IusResult *ius = model->ius_result;
    if (model->status == kModelStatusNoData || model->query_state < 0 || !ius) return kNA;
    if (suf_cols) *suf_cols = ius->num_suf_cols;
    if (nec_cols) *nec_cols = ius->num_ius_cols;
    if (cols) copy_held(ius->cols, ius->num_ius_cols, ius->num_ius_cols, cols);
    return 0;
  });
}

int query_block_structure(SolverModel *model, int *num_blocks, int *row_block, int *col_block,
                          int *type) {
  if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
  const BlockStructure *block = model->block_structure;
  if (model->status == kModelStatusNoData || model->query_state < 0 || !block) return kNA;
  if (col_block) copy_held(block->col_block, model->num_cols, model->num_cols, col_block);
  if (row_block) copy_held(block->row_block, model->num_rows, model->num_rows, row_block);
  if (num_blocks) *num_blocks = block->num_blocks;
  if (type) *type = block->type;
  return 0;
}

extern "C" ZK_API int ZKgetBlockStructure(SolverModel *model, int *num_blocks, int *row_block,
                                          int *col_block, int *type) {
  return zk_boundary([&]() -> int {
    return query_block_structure(model, num_blocks, row_block, col_block, type);
  });
}

int query_get_mip_objective(SolverModel *model, double *objective) {
  return query_mip_solution(model, objective, nullptr);
}

int query_lp_iterations(SolverModel *model, int *sim_iters, int *bar_iters, int *nlp_iters) {
  return model_get_solution_info(model, nullptr, nullptr, sim_iters, bar_iters, nlp_iters, nullptr,
                                 nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}

int query_mip_best_bound(SolverModel *model, double *best_bound) {
  return model_get_mip_solution_info(model, nullptr, nullptr, best_bound, nullptr, nullptr, nullptr,
                                     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                     nullptr, nullptr, nullptr, nullptr, nullptr);
}

int query_mip_iterations(SolverModel *model, double *sim_iters, double *bar_iters,
                         double *nlp_iters) {
  return model_get_mip_solution_info(model, nullptr, nullptr, nullptr, sim_iters, bar_iters,
                                     nlp_iters, nullptr, nullptr, nullptr, nullptr, nullptr,
                                     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}

int query_mip_branch_count(SolverModel *model, int *branch_count) {
  return model_get_mip_solution_info(model, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                     nullptr, branch_count, nullptr, nullptr, nullptr, nullptr,
                                     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}

int query_mip_lp_count(SolverModel *model, int *lp_count) {
  return model_get_mip_solution_info(model, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                     lp_count, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                     nullptr, nullptr, nullptr, nullptr, nullptr);
}
