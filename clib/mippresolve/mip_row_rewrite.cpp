// Rows of the row-wise copy written anew in place.
#include "mippresolve/mip_row_rewrite.h"

#include <cmath>

#include "core/sparse_matrix.h"
#include "mipdata/bblpdata_activity.h"

// Overwrites the row's existing slots from the front without moving any row's start, then resets
// the mark and class that described the old entries.
void mippresl_rewrite_row(BbLpData *lp, int i, const std::vector<std::pair<int, double>> &entries) {
  SparseMatrix *rw = lp->row_matrix;
  int p = rw->start[i];
  for (const auto &e : entries) {
    rw->index[p] = e.first;
    rw->value[p++] = e.second;
    if (e.second != std::round(e.second)) lp->row_flags[i] &= ~kRowIntegralCoefs;
  }
  // A zero value makes a slot read as absent.
  for (; p < rw->start[i + 1]; ++p) rw->value[p] = 0.0;
  bblpdata_mark_stale(lp, i);
  lp->row_class[i] = kRowMixed;
}
