/*
 * Computes the values of eliminated columns from the rows they were eliminated through, once the
 * other columns have theirs. It builds a row-wise copy of the matrix, then walks the elimination
 * records from last to first and solves each recorded row for its column, writing the result into
 * x, where the records handled next read it.
 */
#include <cstdint>

#include "core/error_path.h"
#include "core/molecule.h"
#include "core/work_array.h"
#include "global/gopqsub.h"
#include "model/solver_model.h"
#include "zunka.h"

namespace {

// The model's matrix by rows.
struct RowCopy {
  WorkArray<int32_t> begin;
  WorkArray<int32_t> cols;
  WorkArray<double> vals;
};

int make_row_copy(const SolverModel *model, RowCopy *rows) {
  int64_t entries = 0;
  if (model->col_len)
    for (int j = 0; j < model->num_cols; ++j) entries += model->col_len[j];
  ZK_CALL(rows->begin.allocate(static_cast<uint64_t>(model->num_rows) + 1));
  ZK_CALL(rows->cols.allocate(static_cast<uint64_t>(entries) + 1));
  ZK_CALL(rows->vals.allocate(static_cast<uint64_t>(entries) + 1));
  return molecule_transpose_lengths_values(model->num_rows, model->num_cols, model->col_begin,
                                           model->col_len, model->a_rows, model->a_values,
                                           rows->begin.get(), rows->cols.get(), rows->vals.get());
}

// The quadratic part of row r at x: v/2 x_i^2 per diagonal term, v x_i x_j per other term.
double quadratic_part(const SolverModel *model, int r, const double *x) {
  if (model->qc_nz <= 0 || !model->qc_row_block) return 0.0;
  // The table is indexed by r + 1 and holds the block number plus one, so a stored 0 gives -1: no
  // quadratic terms.
  const int32_t block = model->qc_row_block[r + 1] - 1;
  if (block < 0) return 0.0;
  double sum = 0.0;
  const int32_t first = model->qc_block_start[block];
  for (int32_t e = first; e < first + model->qc_block_len[block]; ++e) {
    const int32_t i = model->qc_term_col1[e];
    const int32_t j = model->qc_term_col2[e];
    const double v = model->qc_term_coef[e];
    sum += i == j ? v * 0.5 * x[i] * x[j] : v * x[i] * x[j];
  }
  return sum;
}

// Solves row r for column c at x; x[c] stays when c has no non-zero coefficient in r.
void solve_row_for(const SolverModel *model, const RowCopy &rows, int r, int c, double *x) {
  // Treats the row as an equality, whatever its type, in which c enters linearly: the quadratic
  // part is taken at the current x. For 2c + 3y = 12 with y = 2, b becomes 6, the divisor is 2 and
  // c gets 3.
  double b = model->rhs[r] - quadratic_part(model, r, x);
  double divisor = 0.0;
  for (int32_t p = rows.begin[r]; p < rows.begin[r + 1]; ++p) {
    if (rows.cols[p] == c)
      divisor += rows.vals[p];
    else
      b -= rows.vals[p] * x[rows.cols[p]];
  }
  if (divisor != 0.0) x[c] = b / divisor;
}

}  // namespace

int gopqsub_restore_eliminated(const SolverModel *model, double *x) {
  if (!x) return ZKERR_NULL_POINTER;
  const EliminationStore &store = model->elimination_store;
  if (store.count <= 0) return 0;
  RowCopy rows;
  ZK_CALL(make_row_copy(model, &rows));
  // Backwards, because the row of an earlier record may hold columns eliminated later, whose
  // values must be in x before that row is solved.
  for (int k = store.count - 1; k >= 0; --k) {
    const int r = store.rows[k];
    const int c = store.cols[k];
    if (r < 0 || r >= model->num_rows || c < 0 || c >= model->num_cols) continue;
    solve_row_for(model, rows, r, c, x);
  }
  return 0;
}
