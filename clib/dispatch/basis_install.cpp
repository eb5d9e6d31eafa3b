// Installing a caller's starting basis: into the simplex work record kept for warm starts (its
// heading, basic list and marks, read by the next run) and into the model's continuous
// solution, where the queries, the basis writers and a newly built work record find it.
#include "dispatch/basis_install.h"

#include <cstdlib>
#include <utility>
#include <vector>

#include "core/error_path.h"
#include "core/param_blocks.h"
#include "model/cut_pool.h"
#include "model/external_solver.h"
#include "model/handle_check.h"
#include "model/model_free.h"
#include "model/nlp_code.h"
#include "model/solution_records.h"
#include "model/solver_env.h"
#include "model/solver_model.h"
#include "nlp/nlp_params.h"
#include "simplex/simplex_work.h"
#include "zunka.h"

namespace {

constexpr double kInfiniteBound = 1e30;

// Statuses of the caller's scale.
constexpr int32_t kAtLower = -1;
constexpr int32_t kAtUpper = -2;
constexpr int32_t kFree = -3;
constexpr int32_t kSuperbasic = -4;

double column_lower(const SolverModel *model, int32_t j) {
  return model->lower ? model->lower[j] : 0.0;
}
double column_upper(const SolverModel *model, int32_t j) {
  return model->upper ? model->upper[j] : kInfiniteBound;
}

// Drops whatever basis the model was given: the solver work goes, and an optimal solution no
// longer comes with a basis.
void discard_basis(SolverModel *model) {
  LpSolution *sol = model->lp_solution;
  if (!sol) return;
  model_free_solver_memory(model);
  sol->basis_status = kSolStatusNone;
  if (sol->primal_status == kSolStatusBasicOptimal) {
    sol->primal_status = kSolStatusOptimal;
    sol->model_status = kSolStatusOptimal;
  }
}

// Refuses the basis as a whole: no work record may start from it and the solution holds none.
int refuse_basis(SolverModel *model) {
  model_free_solver_memory(model);
  if (model->lp_solution) model->lp_solution->basis_status = kSolStatusNone;
  return ZKERR_BAD_BASIS;
}

// A work record sized for another model (the data changed since it was made) cannot take the
// statuses; the next run builds a new one from the continuous solution instead.
bool work_fits(const SimplexWork *w, const SolverModel *model, int32_t rows) {
  return w->num_cols == model->num_cols && w->num_rows == rows;
}

// The heading code of a nonbasic column status, or 0 for a status no column takes.
int32_t work_column_code(const SimplexWork *w, int32_t j, int32_t status) {
  const bool negated = w->negated[j] != 0;
  switch (status) {
    case kAtLower:
      return negated ? kWorkAtUpper : kWorkAtLower;
    case kAtUpper:
      return negated ? kWorkAtLower : kWorkAtUpper;
    case kFree:
    case kSuperbasic:
      return kWorkFree;
    default:
      return 0;
  }
}

int32_t work_row_code(int32_t status) {
  if (status == kAtLower) return kWorkAtLower;
  if (status == kFree || status == kSuperbasic) return kWorkFree;
  return 0;
}

// Writes the statuses into the work as its starting basis (heading and basic list, both kept
// only when every status is accepted). Returns 0, 2043, 2045 or (with the solver work freed)
// 2044.
int install_into_work(SolverModel *model, SimplexWork *w, const int32_t *cstat,
                      const int32_t *rstat) {
  const int32_t n = w->num_cols, rows = w->num_rows;
  std::vector<int32_t> heading(w->num_vars), basic(rows);
  int32_t position = 0;
  auto take_basic = [&](int32_t v) {
    if (position < rows) {
      heading[v] = position;
      basic[position] = v;
    }
    ++position;
  };
  for (int32_t j = 0; j < n; ++j) {
    if (cstat[j] >= 0) {
      take_basic(j);
      continue;
    }
    int32_t code = work_column_code(w, j, cstat[j]);
    if (code == 0) return ZKERR_BAD_COLUMN_BASIS_STATUS;
    heading[j] = code;
  }
  for (int32_t i = 0; i < rows; ++i) {
    if (rstat[i] >= 0) {
      take_basic(n + i);
      continue;
    }
    int32_t code = work_row_code(rstat[i]);
    if (code == 0) return ZKERR_BAD_ROW_BASIS_STATUS;
    heading[n + i] = code;
  }
  if (position != rows) return refuse_basis(model);
  w->heading = std::move(heading);
  w->basic = std::move(basic);
  w->basis_state = kWorkBasisNotFactored;
  w->basis_invalid = 0;
  w->supplied_basis = 1;
  return 0;
}

int prepare_work(SolverModel *model, const int32_t *cstat, const int32_t *rstat, int32_t rows) {
  SimplexWork *w = model->simplex_work;
  if (!w) return 0;
  const CutPool *pool = model->cut_pool;
  const bool cuts_out_of_sync = pool && pool->count > 0 && !model->cut_pool_in_sync;
  if (w->no_reuse || cuts_out_of_sync || !work_fits(w, model, rows)) {
    model_free_solver_memory(model);
    return 0;
  }
  return install_into_work(model, w, cstat, rstat);
}

// The continuous solution, made when missing and fitted to the model's sizes.
int prepare_solution(SolverModel *model, int32_t rows) {
  const LpSolution *sol = model->lp_solution;
  if (sol && sol->cols_held == model->num_cols && sol->rows_held == rows) return 0;
  return sol ? model_resize_lpsolution(model) : model_alloc_lpsolution(model);
}

// 0 when column j may rest as `status` within its bounds; 2042 or 2015 otherwise.
int check_column_status(const SolverModel *model, int32_t j, int32_t status) {
  const double lower = column_lower(model, j), upper = column_upper(model, j);
  switch (status) {
    case kAtLower:
      return lower > -kInfiniteBound ? 0 : ZKERR_BASIC_BOUND_MISMATCH;
    case kAtUpper:
      return upper < kInfiniteBound ? 0 : ZKERR_BASIC_BOUND_MISMATCH;
    case kFree:
      return lower <= -kInfiniteBound && upper >= kInfiniteBound ? 0 : ZKERR_BASIC_BOUND_MISMATCH;
    case kSuperbasic:
      return 0;
    default:
      return status >= 0 ? 0 : ZKERR_INTERNAL_ERROR;
  }
}

int check_row_status(int32_t status) {
  return status >= 0 || status == kAtLower || status == kFree || status == kSuperbasic
             ? 0
             : ZKERR_INTERNAL_ERROR;
}

bool accepts_any_basic_count(const SolverModel *model) {
  const bool nonlinear = model->qc_nz > 0 || model->nlp_nz > 0 || model->nlp_obj_nz > 0 ||
                         model_has_nonlinear_code(model);
  return nonlinear && model->nlp_params && model->nlp_params->nlp_solve_as_lp == 0;
}

// Copies and tests the statuses in the continuous solution.
int copy_into_solution(SolverModel *model, const int32_t *cstat, const int32_t *rstat,
                       int32_t rows) {
  LpSolution *sol = model->lp_solution;
  int32_t basics = 0;
  int rc = 0;
  for (int32_t j = 0; j < model->num_cols && rc == 0; ++j) {
    sol->col_basis[j] = cstat[j];
    rc = check_column_status(model, j, cstat[j]);
    basics += cstat[j] >= 0;
  }
  for (int32_t i = 0; i < rows && rc == 0; ++i) {
    sol->row_basis[i] = rstat[i];
    rc = check_row_status(rstat[i]);
    basics += rstat[i] >= 0;
  }
  if (rc != 0) {
    sol->basis_status = kSolStatusNone;
    return rc;
  }
  if (basics != rows && !accepts_any_basic_count(model)) return refuse_basis(model);
  sol->basis_status = kSolStatusDataChanged;  // 14: a basis was loaded
  return 0;
}

// Hands the accepted basis to the external solver's task, which sees the basis rows.
int load_into_external_task(SolverModel *model, int32_t rows) {
  ExternalSolverTable *table = model->env ? model->env->ext_solver : nullptr;
  if (!model->ext_solver_task || !table || !table->load_basis) return 0;
  const int32_t saved_rows = model->num_rows;
  model->num_rows = rows;
  int rc = table->load_basis(model, model->ext_solver_task, model->lp_solution->col_basis,
                             model->lp_solution->row_basis);
  model->num_rows = saved_rows;
  return rc;
}

int install_basis(SolverModel *model, const int32_t *cstat, const int32_t *rstat, int32_t rows) {
  model_free_child_and_presolve(model);
  int rc = prepare_work(model, cstat, rstat, rows);
  if (rc == 0) rc = prepare_solution(model, rows);
  if (rc == 0) rc = copy_into_solution(model, cstat, rstat, rows);
  if (rc == 0) rc = load_into_external_task(model, rows);
  return rc;
}

}  // namespace

int32_t basis_row_count(const SolverModel *model) {
  return lpsolution_row_count(model);
}

int load_install_basis(SolverModel *model, const int32_t *col_status, const int32_t *row_status) {
  const int32_t rows = basis_row_count(model);
  if ((!col_status && model->num_cols != 0) || (!row_status && rows != 0)) {
    discard_basis(model);
    return 0;
  }
  int rc = install_basis(model, col_status, row_status, rows);
  if (rc != 0 && model->simplex_work) model->simplex_work->basis_invalid = 1;
  return rc;
}

extern "C" ZK_API int ZKloadBasis(SolverModel *model, int *col_status, int *row_status) {
  return zk_boundary([&]() -> int {
    if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
    return load_install_basis(model, col_status, row_status);
  });
}
