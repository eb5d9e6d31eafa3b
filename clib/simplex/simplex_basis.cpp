// Basis algebra on a model's factorized simplex basis (simplex_basis.h) and its exports.
#include "simplex/simplex_basis.h"

#include <cmath>
#include <new>
#include <vector>

#include "core/error_path.h"
#include "model/handle_check.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "simplex/lp_interface.h"
#include "simplex/simplex_sync.h"
#include "simplex/simplex_work.h"
#include "zunka.h"

namespace {

// Entries of a sparse result at or below this magnitude are rounding noise and left out.
constexpr double kDropTolerance = 1e-14;
// A slack whose entry in the row of B^-1 is at or below this cannot replace the leaving column.
constexpr double kPivotTolerance = 1e-9;

using DenseSolve = int (*)(SolverModel *, double *);

// The sparse form of a dense solve: ZKdoFTRAN's (BTRAN has a sparse form of its own).
int sparse_solve(SolverModel *model, const int *in_count, const int *in_index,
                 const double *in_value, int *out_count, int *out_index, double *out_value,
                 DenseSolve solve) {
  if (!model_is_valid(model) || !in_count || !out_count || !out_index || !out_value)
    return ZKERR_NULL_POINTER;
  const int32_t size = simplex_basis_size(model);
  if (size == 0) return ZKERR_INFO_NOT_AVAILABLE;
  const int count = *in_count;
  if (count < 0 || count > size) return ZKERR_INDEX_OUT_OF_RANGE;
  if (count > 0 && (!in_index || !in_value)) return ZKERR_NULL_POINTER;
  std::vector<double> dense(size, 0.0);
  for (int k = 0; k < count; ++k) {
    if (in_index[k] < 0 || in_index[k] >= size) return ZKERR_INDEX_OUT_OF_RANGE;
    dense[in_index[k]] += in_value[k];
  }
  int rc = solve(model, dense.data());
  if (rc != 0) return rc;
  int found = 0;
  for (int32_t i = 0; i < size; ++i) {
    if (std::fabs(dense[i]) <= kDropTolerance) continue;
    out_index[found] = i;
    out_value[found++] = dense[i];
  }
  *out_count = found;
  return 0;
}

// Where a column that leaves the basis rests (work orientation).
int32_t leaving_status(const SimplexWork *w, int32_t j) {
  double lower, upper;
  simplex_var_bounds(w, j, &lower, &upper);
  return simplex_resting_status(lower, upper, w->infinity);
}

// The nonbasic slack with the largest entry of `rho` (a row of B^-1), or -1.
int32_t entering_slack(const SimplexWork *w, const std::vector<double> &rho) {
  int32_t best = -1;
  double largest = kPivotTolerance;
  for (int32_t i = 0; i < w->num_rows; ++i) {
    if (w->status[w->num_cols + i] >= 0 || std::fabs(rho[i]) <= largest) continue;
    largest = std::fabs(rho[i]);
    best = i;
  }
  return best;
}

// Exchanges basic column j for a slack and factorizes the new basis. Returns 0 (also when no
// slack qualifies and nothing changed), 2009, 2001 or 2015; *changed tells whether it pivoted.
int pivot_column_out(SolverModel *model, int32_t j, bool *changed) {
  *changed = false;
  SimplexWork *w = model->simplex_work;
  const int32_t position = w->status[j];
  std::vector<double> rho(w->num_rows, 0.0);
  rho[position] = 1.0;
  int rc = lpi_btran(w->lpi, rho.data());
  if (rc != 0) return rc;
  const int32_t i = entering_slack(w, rho);
  if (i < 0) return 0;
  const int32_t slack = w->num_cols + i;
  w->status[j] = leaving_status(w, j);
  w->status[slack] = position;
  w->basic[position] = slack;
  rc = simplex_sync_engine(w, model);
  if (rc == 0) rc = lpi_refactor(w->lpi);
  if (rc != 0) return rc;
  simplex_read_back(w);
  *changed = true;
  return 0;
}

// The continuous solution after a change of basis: the new basis and its basic solution.
void store_new_basis(SolverModel *model) {
  LpSolution *sol = model->lp_solution;
  const SimplexWork *w = model->simplex_work;
  if (!sol || sol->cols_held != w->num_cols || sol->rows_held < w->num_rows) return;
  putsolution(model);
  double objective = model->obj_const;
  for (int32_t j = 0; j < model->num_cols; ++j)
    objective += (model->obj_coef ? model->obj_coef[j] : 0.0) * sol->x[j];
  sol->pobj = sol->dobj = objective;
  sol->model_status = sol->primal_status = sol->dual_status = kSolStatusUnknown;
  sol->basis_status = kSolStatusDataChanged;
}

int do_pivot_out(SolverModel *model, const int *columns, int count) {
  if (!model_is_valid(model) || (count > 0 && !columns)) return ZKERR_NULL_POINTER;
  if (count < 0) return ZKERR_INDEX_OUT_OF_RANGE;
  if (simplex_basis_size(model) == 0) return ZKERR_INFO_NOT_AVAILABLE;
  for (int k = 0; k < count; ++k)
    if (columns[k] < 0 || columns[k] >= model->simplex_work->num_cols)
      return ZKERR_INDEX_OUT_OF_RANGE;
  return simplex_pivot_out(model, columns, count);
}

// Whether the continuous solution holds the work's factorized basis: each basic position's
// variable reads that position there. A later route may have replaced the solution (the
// barrier's interior point holds no basis, a loader may have put another basis in place); the
// factorization then belongs to a basis the model no longer has, and answers from it would be
// wrong.
bool solution_holds_work_basis(const SolverModel *model) {
  const LpSolution *sol = model->lp_solution;
  const SimplexWork *w = model->simplex_work;
  if (!sol || sol->basis_status == kSolStatusNone || !sol->col_basis || !sol->row_basis ||
      sol->cols_held < w->num_cols || sol->rows_held < w->num_rows)
    return false;
  for (int32_t p = 0; p < w->num_rows; ++p) {
    const int32_t v = w->basic[p];
    if (v < 0 || v >= w->num_cols + w->num_rows) return false;
    const int32_t code = v < w->num_cols ? sol->col_basis[v] : sol->row_basis[v - w->num_cols];
    if (code != p) return false;
  }
  return true;
}

}  // namespace

int32_t simplex_basis_size(SolverModel *model) {
  if (!model || model->query_state < 0 || !advanced_basis_is_factored(model) ||
      !solution_holds_work_basis(model))
    return 0;
  return model->simplex_work->num_rows;
}

int advanced_dense_btran(SolverModel *model, double *vector) {
  if (simplex_basis_size(model) == 0) return ZKERR_INFO_NOT_AVAILABLE;
  return lpi_btran(model->simplex_work->lpi, vector);
}

int simplex_dense_ftran(SolverModel *model, double *vector) {
  if (simplex_basis_size(model) == 0) return ZKERR_INFO_NOT_AVAILABLE;
  return lpi_ftran(model->simplex_work->lpi, vector);
}

int simplex_pivot_out(SolverModel *model, const int32_t *columns, int32_t count) {
  SimplexWork *w = model->simplex_work;
  bool any = false;
  int rc = 0;
  for (int32_t k = 0; k < count && rc == 0; ++k) {
    if (w->status[columns[k]] < 0) continue;
    bool changed = false;
    rc = pivot_column_out(model, columns[k], &changed);
    any = any || changed;
  }
  if (any && advanced_basis_is_factored(model)) store_new_basis(model);
  return rc;
}

int simplex_sparse_btran(SolverModel *model, const int *in_count, const int *in_index,
                         const double *in_value, int *out_count, int *out_index,
                         double *out_value) {
  if (!model_is_valid(model) || !in_count || !out_count || !out_index || !out_value)
    return ZKERR_NULL_POINTER;
  const int32_t size = simplex_basis_size(model);
  if (size == 0) return ZKERR_INFO_NOT_AVAILABLE;
  return simplex_sparse_btran_in_basis(model, size, in_count, in_index, in_value, out_count,
                                       out_index, out_value);
}

int simplex_sparse_btran_in_basis(SolverModel *model, int32_t size, const int *in_count,
                                  const int *in_index, const double *in_value, int *out_count,
                                  int *out_index, double *out_value) {
  const int count = *in_count;
  if (count < 0 || count > size) return ZKERR_INDEX_OUT_OF_RANGE;
  if (count > 0 && (!in_index || !in_value)) return ZKERR_NULL_POINTER;
  for (int k = 0; k < count; ++k)
    if (in_index[k] < 0 || in_index[k] >= size) return ZKERR_INDEX_OUT_OF_RANGE;
  // The engine's own sparse form: the search's tableau rows come one at a time (a ratio test per
  // branching candidate), and a dense vector over every row, cuts held out of the engine
  // included, cost several times the solve itself.
  const LpiSparse r{count, in_index, in_value};
  LpiSparseOut y{out_count, out_index, out_value};
  return lpi_sparse_btran(model->simplex_work->lpi, &r, kDropTolerance, &y);
}

extern "C" ZK_API int ZKdoBTRAN(SolverModel *model, int *inCount, int *inIndex, double *inValue,
                                int *outCount, int *outIndex, double *outValue) {
  return zk_boundary([&] {
    return simplex_sparse_btran(model, inCount, inIndex, inValue, outCount, outIndex, outValue);
  });
}

extern "C" ZK_API int ZKdoFTRAN(SolverModel *model, int *inCount, int *inIndex, double *inValue,
                                int *outCount, int *outIndex, double *outValue) {
  return zk_boundary([&] {
    return sparse_solve(model, inCount, inIndex, inValue, outCount, outIndex, outValue,
                        simplex_dense_ftran);
  });
}

extern "C" ZK_API int ZKdoPivotOut(SolverModel *model, int *columns, int count) {
  return zk_boundary([&] { return do_pivot_out(model, columns, count); });
}
