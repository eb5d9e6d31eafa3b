/*
 * Turns one-entry linear rows into column bounds, and triplets into a column-wise matrix with
 * repeated positions merged. The two routines share no state. Merging can leave gaps between
 * columns, so a column of the result ends where its len says, not at the next begin.
 */
#include "global/gopqsub_linear.h"

#include <algorithm>

#include "core/error_path.h"
#include "zunka.h"

void gopqsub_singleton_bounds(int m, const int32_t *row_beg, const int32_t *row_col,
                              const double *row_val, const double *rhs, const char *types,
                              const char *row_has_quad, double *lower, double *upper) {
  for (int r = 0; r < m; ++r) {
    if (row_beg[r + 1] - row_beg[r] != 1 || row_has_quad[r]) continue;
    const char type = types[r];
    if (type != 'E' && type != 'G' && type != 'L') continue;
    const int32_t c = row_col[row_beg[r]];
    const double a = row_val[row_beg[r]];
    if (a == 0.0) continue;
    const double v = rhs[r] / a;
    // Dividing by a negative coefficient flips the inequality. For -2x <= 6, v is -3 and both
    // comparisons are false, hence equal, so the row gives the lower bound x >= -3.
    const bool gives_lower = type == 'E' || (a > 0) == (type == 'G');
    const bool gives_upper = type == 'E' || !gives_lower;
    const double lo = gives_lower ? std::max(lower[c], v) : lower[c];
    const double up = gives_upper ? std::min(upper[c], v) : upper[c];
    // An empty range stays with the row, which the sub-model keeps: the solver then finds the
    // model infeasible, where crossed bounds would only stall it.
    if (lo > up) continue;
    lower[c] = lo;
    upper[c] = up;
  }
}

int gopqsub_triplets_to_columns(int m, int n, int count, const int32_t *rows, const int32_t *cols,
                                const double *values, SubMatrix *out) {
  ZK_CALL(out->begin.allocate(static_cast<uint64_t>(n) + 1));
  ZK_CALL(out->len.allocate(static_cast<uint64_t>(n)));
  ZK_CALL(out->rows.allocate(static_cast<uint64_t>(count)));
  ZK_CALL(out->values.allocate(static_cast<uint64_t>(count)));
  WorkArray<int32_t> slot_of_row;  // per row, its slot in the column being merged, -1 none
  ZK_CALL(slot_of_row.allocate(static_cast<uint64_t>(m)));
  int32_t *begin = out->begin.get();
  // Counts go one place up so that the running sum turns them into begins: columns 0, 0, 2 with n
  // = 3 give 0, 2, 0, 1 and then 0, 2, 2, 3. The increments here and on len need arrays that start
  // at zero.
  for (int k = 0; k < count; ++k) ++begin[cols[k] + 1];
  for (int j = 0; j < n; ++j) begin[j + 1] += begin[j];
  // Place in triplet order, using len as each column's fill count.
  for (int k = 0; k < count; ++k) {
    const int32_t p = begin[cols[k]] + out->len[cols[k]]++;
    out->rows[p] = rows[k];
    out->values[p] = values[k];
  }
  std::fill(slot_of_row.get(), slot_of_row.get() + m, -1);
  out->nnz = 0;
  for (int j = 0; j < n; ++j) {
    const int32_t first = begin[j];
    int32_t kept = first;
    // kept never passes p, so compacting in place overwrites only entries already read.
    for (int32_t p = first; p < first + out->len[j]; ++p) {
      const int32_t r = out->rows[p];
      if (slot_of_row[r] >= 0) {
        out->values[slot_of_row[r]] += out->values[p];
        continue;
      }
      slot_of_row[r] = kept;
      out->rows[kept] = r;
      out->values[kept++] = out->values[p];
    }
    // Clearing just the rows this column touched leaves the map all -1 for the next column.
    for (int32_t p = first; p < kept; ++p) slot_of_row[out->rows[p]] = -1;
    out->len[j] = kept - first;
    out->nnz += out->len[j];
  }
  return 0;
}
