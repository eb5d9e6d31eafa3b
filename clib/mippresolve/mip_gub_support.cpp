// The shared pieces of the GUB list pass.
#include "mippresolve/mip_gub_support.h"

#include <vector>

#include "core/sparse_matrix.h"
#include "mipdata/bblpdata_activity.h"
#include "mippresolve/mip_row_processing.h"
#include "presolve/lp_presolve.h"

namespace {

// The position of `index` in vector v of m, or -1.
int find_entry(const SparseMatrix *m, int v, int index) {
  // An entry that was taken out keeps its slot with value 0, so such a slot counts as no entry.
  for (int p = m->start[v]; p < m->start[v + 1]; ++p)
    if (m->index[p] == index && m->value[p] != 0.0) return p;
  return -1;
}

}  // namespace

void mipgub_set_entry(MipPresolveContext *ctx, PresolveCounters *counters, int i, int j,
                      double value) {
  BbLpData *lp = ctx->lp;
  // Both positions are looked up before either value is written, since find_entry would miss an
  // entry already set to 0.
  const int pr = find_entry(lp->row_matrix, i, j);
  const int pc = find_entry(lp->col_matrix, j, i);
  if (pr >= 0) lp->row_matrix->value[pr] = value;
  if (pc >= 0) lp->col_matrix->value[pc] = value;
  bblpdata_mark_stale(lp, i);
  // The counts follow the row-wise copy, so taking the same entry out twice lowers them once.
  if (value != 0.0 || pr < 0) return;
  --lp->term_count[i];
  // Without the guard a count of 0 would drop to -1, which mipgub_column_live reads as not live.
  if (ctx->col_status[j] > 0) --ctx->col_status[j];
  if (counters) --counters->nnz;
}

double mipgub_row_coefficient(const MipPresolveContext *ctx, int i, int j) {
  const SparseMatrix *rw = ctx->lp->row_matrix;
  const int p = find_entry(rw, i, j);
  return p < 0 ? 0.0 : rw->value[p];
}

void mipgub_make_equation(MipPresolveContext *ctx, int i) {
  BbLpData *lp = ctx->lp;
  if (lp->row_sense[i] == kSenseEqual) return;
  lp->row_sense[i] = kSenseEqual;
  bblpdata_mark_stale(lp, i);
  mippresl_refresh_row(ctx, i);
}

int mipgub_follow_fixings(MipPresolveContext *ctx, PresolveStack *stack,
                          const MipPresolveTolerances *settings, PresolveCounters *counters,
                          MipFixedColumns *fixed, int from, int *work, int work_length) {
  const SparseMatrix *cw = ctx->lp->col_matrix;
  std::vector<int> rows;
  std::vector<double> coefs;
  int outcome = kPassNoChange;
  // The row step appends to the list through &fixed->count, so the bound is read anew each turn.
  for (int t = from; t < fixed->count; ++t) {
    const int j = fixed->list[t];
    // The row step reads copies, which stay as they are if it changes the column's entries.
    rows.assign(cw->index + cw->start[j], cw->index + cw->start[j + 1]);
    coefs.assign(cw->value + cw->start[j], cw->value + cw->start[j + 1]);
    const int r = mippresl_process_rows(
        ctx, stack, settings, counters, -1, static_cast<int>(rows.size()), rows.data(),
        coefs.data(), nullptr, nullptr, &fixed->count, fixed->list, work, work_length, 0, 1, 0);
    // A final result ends the walk at once, leaving later columns unfollowed.
    if (r < 0 || r > 2) return r;
    if (r != kPassNoChange) outcome = kPassChanged;
  }
  return outcome;
}
