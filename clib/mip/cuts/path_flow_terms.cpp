// The literals, marks and row edits of the path worker's flow cuts.
#include "mip/cuts/path_flow_terms.h"

#include "mip/context/bnb_context.h"
#include "mip/context/separation_workspace.h"
#include "mip/cuts/aggregated_row_cuts.h"
#include "mip/cuts/flow_cover_common.h"

// Decodes a column's upper link into the literal that switches its flow, and edits the worker's
// row through the position map. Dropping a term keeps its slot and complements the position, so a
// later add finds the same slot again instead of appending a duplicate column.
PathLiteral path_flow_literal(const MipBnbContext *ctx, const SeparationWorkspace *ws, int j,
                              bool allow_scaled) {
  PathLiteral lit;
  const int n = ctx->lpdata.col_count;
  const int code = ws->vub_link[j];
  if (code <= 0) return lit;
  lit.scaled = (ws->col_marks[j] & kColMarkScaledBound) != 0;
  if (lit.scaled) {
    const int z = code - 1;
    if (allow_scaled && z < n && bnb_int_index(ctx, z) >= 0 && ws->lower[z] == 0) lit.b = z;
    return lit;
  }
  lit.complemented = code > n;
  const int b = lit.complemented ? code - n - 1 : code - 1;
  if (b < n && flow_is_binary(ctx, ws, b)) lit.b = b;
  return lit;
}

int path_row_entry(const AggregatedRow &row, const int *pos, int j) {
  const int p = pos[j];
  if (p == kAggregationAbsent) return -1;
  const int k = p >= 0 ? p : ~p;
  // The map alone is not trusted: the slot must lie inside the row and still name j.
  return k < row.nnz && row.cols[k] == j ? k : -1;
}

void path_row_drop(AggregatedRow *row, int *pos, int k, int n) {
  row->coefs[k] = 0;
  const int j = row->cols[k];
  // A position of 4 becomes ~4 = -5, and path_row_entry() turns it back into 4.
  if (j < n && pos[j] == k) pos[j] = ~k;
}

void path_row_add(AggregatedRow *row, int *pos, int j, double delta) {
  int k = path_row_entry(*row, pos, j);
  if (k < 0) {
    k = row->nnz++;
    row->cols[k] = j;
    row->coefs[k] = 0;
  }
  row->coefs[k] += delta;
  pos[j] = k;
}
