// Reserving and inserting the entries of the probing pass's strengthening steps.
#include "mippresolve/mip_probe_insert.h"

#include "core/sparse_matrix.h"
#include "mipdata/bblpdata_activity.h"
#include "mippresolve/mip_reduction_support.h"
#include "presolve/presolve_matrix.h"

// Adds entries to a matrix held both by rows and by columns, whose two copies must agree.
// Reserving comes first because an insertion needs a slot waiting in each vector; it then packs
// the live entries together and places the new one in order. Adding literals runs both steps for a
// batch and also adjusts the right-hand side and the counts, which a bare insertion leaves alone.
int mipprobe_free_slots(const SparseMatrix *m) {
  return m->nz_capacity - m->start[m->num_vectors];
}

bool mipprobe_reserve_entries(MipPresolveContext *ctx, int k, const int *rows, int count) {
  BbLpData *lp = ctx->lp;
  if (!mippresl_column_reserve(lp, ctx->col_status, k, count, count)) return false;
  for (int q = 0; q < count; ++q)
    if (!mippresl_row_reserve(lp, ctx->col_status, rows[q], 1)) return false;
  return true;
}

void mipprobe_insert_entry(MipPresolveContext *ctx, int k, int r, double a) {
  BbLpData *lp = ctx->lp;
  SparseMatrix *rw = lp->row_matrix, *cw = lp->col_matrix;
  const int rb = rw->start[r];
  // Zeros and columns of negative status are dropped; the number kept tells the sorted insertion
  // where the live part ends.
  const int rused = mippresl_compact_vector(rw, rb, rw->start[r + 1], [&](int p) {
    return rw->value[p] != 0.0 && ctx->col_status[lmatrix_plain_index(rw->index[p])] >= 0;
  });
  mippresl_insert_sorted(rw, rb, rused, k, a);
  const int cb = cw->start[k];
  const int cused = mippresl_compact_vector(cw, cb, cw->start[k + 1], [&](int p) {
    return cw->value[p] != 0.0 && !mippresl_row_deleted(lp, lmatrix_plain_index(cw->index[p]));
  });
  mippresl_insert_sorted(cw, cb, cused, r, a);
}

bool mipprobe_add_literals(MipPresolveContext *ctx, PresolveCounters *counters, int r, double sign,
                           const std::vector<ProbeLiteral> &add) {
  BbLpData *lp = ctx->lp;
  const int q = static_cast<int>(add.size());
  if (mipprobe_free_slots(lp->row_matrix) < q || mipprobe_free_slots(lp->col_matrix) < q ||
      !mippresl_row_reserve(lp, ctx->col_status, r, q))
    return false;
  // Every slot is made before the first write, so a refusal cannot leave the row with half the
  // batch.
  for (const ProbeLiteral &l : add)
    if (!mippresl_column_reserve(lp, ctx->col_status, l.column, 1, 1)) return false;
  for (const ProbeLiteral &l : add) {
    mipprobe_insert_entry(ctx, l.column, r, l.positive ? sign : -sign);
    // The constant of 1 - x_c moves across: x_1 + x_2 <= 1 with 1 - x_3 added becomes x_1 + x_2 -
    // x_3 <= 0.
    if (!l.positive) ctx->rhs[r] -= sign;
    // A non-negative status doubles as the column's entry count.
    ++ctx->col_status[l.column];
  }
  counters->nnz += q;
  // Comes after the loop, since the refresh must see the final coefficients and right-hand side.
  bblpdata_mark_stale(lp, r);
  mippresl_refresh_row(ctx, r);
  return true;
}
