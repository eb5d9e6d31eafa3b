// The refresh of the working copy before the set packing and clique passes.
#include "mippresolve/gub_refresh.h"

#include "core/sparse_matrix.h"
#include "mipdata/bblpdata_activity.h"
#include "mipdata/row_classes.h"
#include "presolve/presolve_matrix.h"
#include "zunka.h"

namespace {

bool removed_column_holds_entries(const MipPresolveContext *ctx) {
  const SparseMatrix *cw = ctx->lp->col_matrix;
  for (int j = 0; j < ctx->lp->col_count; ++j)
    if (ctx->col_status[j] < 0 && cw->start[j] < cw->start[j + 1]) return true;
  return false;
}

// The row-wise copy can still hold a removed column's entries after a column-wise compaction
// that did not rebuild it; their values already sit in the right-hand sides.
bool removed_column_in_rows(const MipPresolveContext *ctx) {
  const SparseMatrix *rw = ctx->lp->row_matrix;
  for (int i = 0; i < ctx->lp->row_count; ++i)
    for (int p = rw->start[i]; p < rw->start[i + 1]; ++p)
      if (rw->value[p] != 0.0 && ctx->col_status[rw->index[p]] < 0) return true;
  return false;
}

// Both copies without the entries of removed columns, as the row classification needs them.
bool drop_removed_columns(MipPresolveContext *ctx) {
  if (removed_column_holds_entries(ctx))
    return mippresl_compact_columns(ctx->lp, ctx->col_status, 1);
  if (removed_column_in_rows(ctx)) return mippresl_compact_rows(ctx->lp, ctx->col_status, 1);
  return true;
}

int classify(MipPresolveContext *ctx, const MipPresolveTolerances &tol, int *col_work,
             int *status) {
  BbIpData *ip = ctx->ip;
  BbRowClassInput in;
  in.feas_tol = tol.feas_tol;
  in.match_tol = tol.zero_tol;
  in.int_map = ip->int_map.data();
  in.int_lower = ip->int_lower.data();
  in.int_upper = ip->int_upper.data();
  in.lower = ctx->lower;
  in.upper = ctx->upper;
  in.rhs = ctx->rhs;
  in.col_mark = col_work;
  BbRowClassResult out;
  const int rc = bblpdata_classify_rows(ctx->lp, ctx->lp->row_class.data(), in, &out);
  *status = out.infeasible_row;
  return rc;
}

// Multiplies the class-26 rows by -1; true when one was.
bool negate_reversed_rows(MipPresolveContext *ctx) {
  BbLpData *lp = ctx->lp;
  SparseMatrix *rw = lp->row_matrix;
  bool any = false;
  for (int i = 0; i < lp->row_count; ++i) {
    if (lp->row_class[i] != kRowOddBinaryForcingReversed) continue;
    // A zero entry is a free slot and stays +0.
    for (int p = rw->start[i]; p < rw->start[i + 1]; ++p)
      if (rw->value[p] != 0.0) rw->value[p] = -rw->value[p];
    ctx->rhs[i] = -ctx->rhs[i];
    lp->row_class[i] = kRowOddBinaryForcing;
    bblpdata_mark_stale(lp, i);
    any = true;
  }
  return any;
}

}  // namespace

int mipgub_refresh_lp_data(MipPresolveContext *ctx, const MipPresolveTolerances *settings,
                           int *col_work, int *status) {
  const MipPresolveTolerances tol = settings ? *settings : MipPresolveTolerances{};
  *status = 0;
  if (!drop_removed_columns(ctx)) return ZKERR_OUT_OF_MEMORY;
  const int rc = classify(ctx, tol, col_work, status);
  if (rc != 0 || *status < 0) return rc;
  if (negate_reversed_rows(ctx) && !presolve_rebuild_colwise(ctx->lp)) return ZKERR_OUT_OF_MEMORY;
  return 0;
}
