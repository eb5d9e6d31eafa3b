// Appending marked literals of one row to a set packing row.
#include "mippresolve/mip_packing_append.h"

#include "core/sparse_matrix.h"
#include "mippresolve/mip_clique_fixing.h"
#include "mippresolve/mip_clique_rows.h"

namespace {

// The marked literals of row q, in its stored order: c for x_c, ~c for 1 - x_c.
int collect_marked_literals(const MipPresolveContext *ctx, int q, const int *marks, int threshold,
                            int *literals) {
  const SparseMatrix *rw = ctx->lp->row_matrix;
  const int begin = rw->start[q], end = rw->start[q + 1];
  const int above = end - begin + threshold;
  const int sign = mipgub_row_orientation(ctx->lp, q);
  int count = 0;
  for (int e = begin; e < end; ++e) {
    const int c = rw->index[e];
    const double a = rw->value[e];
    if (a == 0.0 || ctx->col_status[c] < 0 || !marks || marks[c] <= above) continue;
    literals[count++] = a * sign > 0 ? c : ~c;
  }
  return count;
}

void clear_row_marks(const MipPresolveContext *ctx, int q, int *marks) {
  const SparseMatrix *rw = ctx->lp->row_matrix;
  for (int e = rw->start[q]; e < rw->start[q + 1]; ++e) marks[rw->index[e]] = 0;
}

// Making room compacts row p, dropping the entries of removed columns: their marks could no
// longer be cleared by walking p.
void clear_removed_marks(const MipPresolveContext *ctx, int p, int *marks) {
  const SparseMatrix *rw = ctx->lp->row_matrix;
  for (int e = rw->start[p]; e < rw->start[p + 1]; ++e)
    if (ctx->col_status[rw->index[e]] < 0) marks[rw->index[e]] = 0;
}

}  // namespace

int mipgub_append_row_literals(MipPresolveContext *ctx, int p, int q, int *marks, int *literals,
                               PresolveCounters *counters, int *changed, int threshold,
                               int *requests) {
  const int count = collect_marked_literals(ctx, q, marks, threshold, literals);
  if (marks) clear_removed_marks(ctx, p, marks);
  if (count > 0 &&
      mipgub_extend_clique_row(ctx, p, nullptr, literals, count, counters, requests) != 1)
    return 0;
  *changed = 1;
  if (marks) clear_row_marks(ctx, q, marks);
  return 1;
}
