// Block labelling by breadth-first search over rows (see row_blocks.h).
#include "mip/blocks/row_blocks.h"

#include <algorithm>

#include "core/sparse_matrix.h"
#include "mip/context/bnb_context.h"
#include "mipdata/bblpdata_activity.h"

// Numbers the connected groups of unfixed columns by growing each one from its lowest unlabelled
// column, alternating between the rows of a column and the columns of a row. The scratch array is
// the queue of rows still to be expanded, and the labels double as visited marks, so nothing is
// entered twice. A column that no participating row touches forms a block of its own with a row
// count of 0.
int knapsolve_find_blocks(MipBnbContext *ctx, int *labels, int *scratch, int scratch_len,
                          const double *lower, const double *upper, const int *excluded_rows) {
  const BbLpData &lp = ctx->lpdata;
  const int n = lp.col_count, m = lp.row_count;
  if (scratch_len < 2 * m || lp.has_nonlinear || lp.nonlinear_rows > 0 || !lp.row_matrix) return 0;
  int *col_label = labels, *row_label = labels + n, *row_total = labels + n + m;
  std::fill(labels, labels + n + m, 0);
  for (int j = 0; j < n; ++j)
    if (!(lower[j] < upper[j])) col_label[j] = -1;
  auto takes_part = [&](int i) {
    return lp.row_sense[i] != kSenseFree && !(excluded_rows && excluded_rows[i]);
  };
  const SparseMatrix *rm = lp.row_matrix;
  int blocks = 0;
  for (int start = 0; start < n; ++start) {
    if (col_label[start] != 0) continue;
    const int b = ++blocks;
    row_total[b - 1] = 0;
    col_label[start] = b;
    int head = 0, tail = 0;
    auto visit_column = [&](int j) {
      const BbColumnEntries e = bblpdata_column_entries(&lp, j);
      for (int k = 0; k < e.count; ++k) {
        const int i = lmatrix_plain_index(e.rows[k]);
        if (row_label[i] != 0 || !takes_part(i) || e.values[k] == 0) continue;
        // Labelling on entry rather than on removal queues a row at most once, so the queue never
        // needs more than m slots.
        row_label[i] = b;
        row_total[b - 1] += 1;
        scratch[tail++] = i;
      }
    };
    visit_column(start);
    while (head < tail) {
      const int i = scratch[head++];
      for (int k = rm->start[i]; k < rm->start[i + 1]; ++k) {
        const int j = lmatrix_plain_index(rm->index[k]);
        // Fixed columns carry -1 and are passed over here, so they never join two blocks.
        if (col_label[j] != 0 || rm->value[k] == 0) continue;
        col_label[j] = b;
        visit_column(j);
      }
    }
  }
  return blocks;
}
