/*
 * Solves for one row of the basis inverse in sparse form, then below the root zeroes in place the
 * multipliers of rows that hold only at the current node.
 */
#include "mip/cuts/tableau_row_multipliers.h"

#include "mip/context/bnb_context.h"
#include "model/cut_pool.h"
#include "simplex/simplex_basis.h"
#include "zunka.h"

namespace {

// Whether the row (model row below m, else cut row - m) holds only at the current node.
bool row_is_node_local(MipBnbContext *ctx, int32_t row) {
  const int32_t m = ctx->lpdata.row_count;
  if (row < m) return (ctx->lpdata.row_flags[row] & kRowCoefChanged) != 0;
  // With m = 10, row 12 is pool cut 2.
  const int cut = row - m;
  int8_t status = 0;
  cutpool_get_cut(ctx->model, cut, &status, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  uint8_t flags = 0;
  cutpool_get_flags(ctx->model, 1, &cut, &flags);
  // The flag alone is not enough: a flagged cut with status 0 keeps its multiplier.
  return status != 0 && (flags & kCutFlagExcluded) != 0;
}

}  // namespace

int divbandb_tableau_row_multipliers(MipBnbContext *ctx, int32_t position, int32_t *count,
                                     int32_t *rows, double *values) {
  int in_count = 1, in_index = position;
  double in_value = 1.0;
  if (int rc =
          simplex_sparse_btran(ctx->model, &in_count, &in_index, &in_value, count, rows, values))
    return rc;
  if (ctx->cuts.cut_node_depth <= 0) return 0;
  // A dropped row stays listed with multiplier 0, so *count and the order of rows do not change.
  for (int32_t k = 0; k < *count; ++k)
    if (row_is_node_local(ctx, rows[k])) values[k] = 0;
  return 0;
}
