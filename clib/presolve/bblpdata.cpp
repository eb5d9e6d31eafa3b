// The presolve's working copy of the LP data and its exact row sums.
#include "presolve/bblpdata.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/alloc.h"
#include "model/query_model.h"
#include "model/solver_model.h"
#include "model/sparse_matrix_model.h"
#include "zunka.h"

namespace {

// Sets up, refreshes and frees the LP copy that presolve edits. Creation loads the matrix by
// columns, transposes it into the row copy, then allocates zeroed per-row and per-column arrays
// with room for the extra rows and columns. The activity sums are not filled at creation:
// bblpdata_reset_rows or bblpdata_recompute_row must run before they are read. Both derive them
// from the row copy, the right-hand sides and the bounds passed in.
template <typename T>
int new_zeroed(T **p, int64_t count) {
  return mem_detail::new_block(p, static_cast<uint64_t>(count > 0 ? count : 1), MemInit::kZeroed);
}

int8_t sense_of(char type) {
  switch (type) {
    case 'L':
      return 1;
    case 'G':
      return -1;
    case 'E':
      return 0;
    default:
      return -2;
  }
}

}  // namespace

int bblpdata_create(const SolverModel *model, BbLpData *lp, int extra_rows, int extra_cols,
                    int spare_nz, double coef_tol) {
  // Zeroed first, so that bblpdata_free after a partial build meets null pointers for whatever was
  // not allocated.
  std::memset(lp, 0, sizeof *lp);
  if (query_data_readable(model) != 0) return ZKERR_INTERNAL_ERROR;
  const int n = model->num_cols, m = model->num_rows;
  int dropped = 0;
  if (n > 0) {
    lp->colwise = lmatrix_load_model_columns(model, extra_cols, 0.0, spare_nz, 0, 0, &dropped);
  } else {
    lp->colwise = lmatrix_create(0, extra_cols, spare_nz);
  }
  if (!lp->colwise) return ZKERR_OUT_OF_MEMORY;
  const int rows_cap = m + extra_rows;
  // Takes the column copy's entry capacity, so the row copy has the same spare room.
  lp->rowwise = lmatrix_create(m, rows_cap, lp->colwise->nz_capacity);
  lp->ncols = n;
  lp->nrows = m;
  lp->slack_capacity = extra_cols;
  int rc = 0;
  if (!lp->rowwise || !lmatrix_transpose(lp->colwise, lp->rowwise)) rc = ZKERR_OUT_OF_MEMORY;
  const int64_t cols_cap = static_cast<int64_t>(n) + extra_cols;
  // Each step runs only while rc is 0, so the first failure skips the rest and one cleanup below
  // serves them all.
  if (rc == 0) rc = new_zeroed(&lp->row_sense, rows_cap);
  if (rc == 0) rc = new_zeroed(&lp->row_class, rows_cap);
  if (rc == 0) rc = new_zeroed(&lp->row_flags, rows_cap);
  if (rc == 0) rc = new_zeroed(&lp->row_nterms, rows_cap);
  if (rc == 0) rc = new_zeroed(&lp->row_min_nfinite, rows_cap);
  if (rc == 0) rc = new_zeroed(&lp->row_max_nfinite, rows_cap);
  if (rc == 0) rc = new_zeroed(&lp->row_min_resid, rows_cap);
  if (rc == 0) rc = new_zeroed(&lp->row_max_resid, rows_cap);
  if (rc == 0) rc = new_zeroed(&lp->row_nupdates, rows_cap);
  if (rc == 0) rc = new_zeroed(&lp->col_flags, cols_cap);
  if (rc == 0) rc = new_zeroed(&lp->col_class, cols_cap);
  if (rc != 0) {
    bblpdata_free(lp);
    return rc;
  }
  for (int i = 0; i < m; ++i) lp->row_sense[i] = sense_of(model->con_types[i]);
  lp->obj_sense = model->obj_sense < 0 ? -1.0 : 1.0;
  lp->obj_constant = model->obj_const;
  // Written so that a NaN tolerance also falls back to 1e-10.
  lp->coef_tol = coef_tol > 1e-10 ? coef_tol : 1e-10;
  return 0;
}

void bblpdata_free(BbLpData *lp) {
  lmatrix_free(&lp->colwise);
  lmatrix_free(&lp->rowwise);
  std::free(lp->row_sense);
  std::free(lp->row_class);
  std::free(lp->row_flags);
  std::free(lp->row_nterms);
  std::free(lp->row_min_nfinite);
  std::free(lp->row_max_nfinite);
  std::free(lp->row_min_resid);
  std::free(lp->row_max_resid);
  std::free(lp->row_nupdates);
  std::free(lp->row_bnb_values);
  std::free(lp->row_model_flags);
  std::free(lp->col_flags);
  std::free(lp->col_class);
  std::memset(lp, 0, sizeof *lp);
}

// A residual is the right-hand side minus the finite contributions to the row's minimum or maximum
// activity; that activity is finite only when its count equals nterms. For 2x - 3y <= 10 with x in
// [0, 4] and y >= 1, nterms is 3 with the slack. The minimum side counts 2 and keeps residual 10;
// the maximum side counts 2 and leaves 10 - 8 + 3 = 5.
void bblpdata_recompute_row(BbLpData *lp, const double *rhs, const double *lower,
                            const double *upper, int row, const int32_t *col_status) {
  const int sense = lp->row_sense[row];
  int nterms = 0, nmin = 0, nmax = 0;
  if (sense == 1) nterms = nmin = 1;   // slack in [0, inf): finite on the minimum side
  if (sense == -1) nterms = nmax = 1;  // slack in (-inf, 0]: finite on the maximum side
  double min_resid = rhs[row], max_resid = rhs[row];
  const SparseMatrix *rw = lp->rowwise;
  for (int p = rw->start[row]; p < rw->start[row + 1]; ++p) {
    const double a = rw->value[p];
    const int j = rw->index[p];
    if (a == 0.0 || (col_status && col_status[j] < 0)) continue;
    ++nterms;
    const bool lo = lower[j] > -kPresolveInfinity, up = upper[j] < kPresolveInfinity;
    if (a > 0) {
      if (lo) ++nmin, min_resid -= a * lower[j];
      if (up) ++nmax, max_resid -= a * upper[j];
    } else {
      // A negative coefficient swaps the roles: the upper bound gives the smallest contribution.
      if (up) ++nmin, min_resid -= a * upper[j];
      if (lo) ++nmax, max_resid -= a * lower[j];
    }
  }
  lp->row_nterms[row] = nterms;
  lp->row_min_nfinite[row] = nmin;
  lp->row_max_nfinite[row] = nmax;
  lp->row_min_resid[row] = min_resid;
  lp->row_max_resid[row] = max_resid;
  lp->row_nupdates[row] = 0;
  // Tested before the flag is cleared, so stale_count drops once per stale row and not for a row
  // that was current.
  if (lp->row_flags[row] & kRowStale) --lp->stale_count;
  lp->row_flags[row] &= ~(kRowStale | kRowInexact);
  if (lp->row_model_flags)
    lp->row_flags[row] =
        (lp->row_flags[row] & ~kRowExcluded) | (lp->row_model_flags[row] & kRowExcluded);
}

int bblpdata_reset_rows(BbLpData *lp, const double *rhs, const double *lower, const double *upper,
                        const int32_t *col_status) {
  for (int i = 0; i < lp->nrows; ++i) {
    bblpdata_recompute_row(lp, rhs, lower, upper, i, col_status);
    // Stops at the first such row, for example one with a NaN right-hand side, and leaves the
    // later rows with their previous sums.
    if (std::isnan(lp->row_min_resid[i]) || std::isnan(lp->row_max_resid[i])) return 0;
  }
  return 1;
}
