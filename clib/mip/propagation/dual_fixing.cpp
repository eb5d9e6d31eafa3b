// Dual fixing direction of a column (see dual_fixing.h).
#include "mip/propagation/dual_fixing.h"

#include <cmath>

#include "core/sparse_matrix.h"
#include "mipdata/bblpdata_activity.h"

namespace {

bool is_active(const int *redundant_rows, int r) {
  return !redundant_rows || redundant_rows[r] <= 0;
}

// The direction a zero-cost column takes from its first active row with a sense, 0 without one.
int direction_from_rows(const BbLpData &ld, const BbColumnEntries &col, const int *redundant_rows) {
  // Only the first active row with a sense proposes a direction; a later row that disagrees is
  // left for the caller's loop to reject.
  for (int k = 0; k < col.count; ++k) {
    const int r = lmatrix_plain_index(col.rows[k]);
    if (!is_active(redundant_rows, r) || ld.row_sense[r] == kSenseFree) continue;
    return col.values[k] > 0 ? ld.row_sense[r] : -ld.row_sense[r];
  }
  return 0;
}

bool literal_has_edge(const ConflictGraph *graph, int literal) {
  if (!graph || literal >= 2 * graph->n) return false;
  int count = 0;
  return bnbgraph_neighbors(graph, literal, &count, nullptr) > 0;
}

}  // namespace

int bandb_dual_fix_direction(const MipBnbContext *ctx, int x, const int *redundant_rows,
                             const ConflictGraph *graph) {
  const BbLpData &ld = ctx->lpdata;
  if (!ld.col_flags.empty() && (ld.col_flags[x] & kColNonlinear)) return 0;
  const BbColumnEntries col = bblpdata_column_entries(&ld, x);
  const double c = bblpdata_objective_coef(&ld, x);
  int d;
  if (std::fabs(c) > ctx->settings.zero_tol) {
    // The sign is taken in the minimising sense: obj_sign -1 with c = 4 gives -4, so d is -1 and
    // the column goes to its upper bound.
    d = ld.obj_sign * c < 0 ? -1 : 1;
  } else {
    d = direction_from_rows(ld, col, redundant_rows);
    if (d == 0) return 0;
    // Fixing low makes the complement literal true, fixing high the column's own: with 10 columns,
    // x = 3 is looked up as 13 for d = 1 and as 3 for d = -1.
    if (literal_has_edge(graph, d > 0 ? x + ld.col_count : x)) return 0;
  }
  for (int k = 0; k < col.count; ++k) {
    const int r = lmatrix_plain_index(col.rows[k]);
    if (!is_active(redundant_rows, r) || ld.row_sense[r] < kSenseGreater) continue;
    // A product of 0 blocks the fixing too, so a single disagreeing active row is enough to leave
    // the column alone.
    if (col.values[k] * d * ld.row_sense[r] <= 0 || (ld.row_flags[r] & (kRowNonlinear | kRowTight)))
      return 0;
  }
  return d;
}
