// The invariants every matrix edit of the MIP presolve keeps: the two sparse copies agree on the
// live entries, each column's active-row count and the nonzero counter match them, and every row
// that is not flagged stale holds the activity data a fresh computation gives.
#ifndef TESTS_PRESOLVE_MIP_COPY_CONSISTENCY_H
#define TESTS_PRESOLVE_MIP_COPY_CONSISTENCY_H

#include <cmath>
#include <map>
#include <string>
#include <utility>

#include "core/sparse_matrix.h"
#include "mipdata/bblpdata_activity.h"
#include "mippresolve/mip_reduction_support.h"
#include "presolve/lp_presolve_context.h"

// Row i's live entries as (column, value).
inline std::map<int, double> live_row(const MipPresolveContext &ctx, int i) {
  std::map<int, double> out;
  const SparseMatrix *rw = ctx.lp->row_matrix;
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p)
    if (rw->value[p] != 0.0 && ctx.col_status[rw->index[p]] >= 0) out[rw->index[p]] += rw->value[p];
  return out;
}

// "" when the invariants hold, else the first one broken.
inline std::string copy_consistency(MipPresolveContext &ctx, const PresolveCounters &counters) {
  BbLpData &d = *ctx.lp;
  std::map<std::pair<int, int>, double> by_rows, by_cols;
  int live = 0;
  for (int i = 0; i < d.row_count; ++i) {
    if (d.row_flags[i] & kRowIgnored) continue;
    for (auto [j, v] : live_row(ctx, i)) {
      by_rows[{i, j}] = v;
      ++live;
    }
  }
  const SparseMatrix *cw = d.col_matrix;
  for (int j = 0; j < d.col_count; ++j) {
    if (ctx.col_status[j] < 0) continue;
    int active = 0;
    for (int p = cw->start[j]; p < cw->start[j + 1]; ++p) {
      if (cw->value[p] == 0.0 || (d.row_flags[cw->index[p]] & kRowIgnored)) continue;
      by_cols[{cw->index[p], j}] += cw->value[p];
      ++active;
    }
    if (active != ctx.col_status[j]) return "active rows of column " + std::to_string(j);
  }
  if (by_rows != by_cols) return "the copies disagree";
  if (live != counters.nnz) return "nonzero counter " + std::to_string(counters.nnz);
  for (int i = 0; i < d.row_count; ++i) {
    if (d.row_flags[i] & (kRowIgnored | kRowStale)) continue;
    const double lo = d.min_residual[i], hi = d.max_residual[i];
    const int nl = d.min_finite[i], nh = d.max_finite[i], t = d.term_count[i];
    bblpdata_mark_stale(&d, i);
    mippresl_refresh_row(&ctx, i);
    if (std::fabs(lo - d.min_residual[i]) > 1e-9 || std::fabs(hi - d.max_residual[i]) > 1e-9 ||
        nl != d.min_finite[i] || nh != d.max_finite[i] || t != d.term_count[i])
      return "activity data of row " + std::to_string(i);
  }
  return "";
}

#endif
