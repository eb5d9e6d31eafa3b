// The kept relaxation basis of the fixing heuristics (see heuristic_basis.h).
#include "mip/heuristics/heuristic_basis.h"

#include "dispatch/basis_install.h"
#include "mip/context/bnb_context.h"
#include "model/query_solution.h"
#include "model/solution_records.h"
#include "model/solver_model.h"

// Every early return leaves `saved` false and `rows` 0, so bnbheu_put_basis_back can be called on
// the result without a check.
KeptBasis bnbheu_keep_basis(MipBnbContext *ctx, int *col_status, int *row_status, int row_room) {
  KeptBasis b;
  b.col_status = col_status;
  b.row_status = row_status;
  SolverModel *model = ctx->model;
  const int rows = lpsolution_row_count(model);
  // The room is checked before the query, because the query fills row_status with one entry per
  // row.
  if (ctx->lpdata.has_nonlinear || rows > row_room) return b;
  if (query_basis_with_cut_rows(model, col_status, row_status) != 0) return b;
  b.rows = rows;
  b.saved = true;
  return b;
}

int bnbheu_put_basis_back(MipBnbContext *ctx, KeptBasis *basis) {
  if (!basis->saved) return 0;
  // Cleared before the row check and the load, so one kept basis is tried at most once, even when
  // the rows changed or the load fails.
  basis->saved = false;
  SolverModel *model = ctx->model;
  if (lpsolution_row_count(model) != basis->rows) return 0;
  return load_install_basis(model, basis->col_status, basis->row_status);
}
