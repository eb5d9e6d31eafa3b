// The probing driver's set-up steps: chain keys, row reserves and matrix room.
#include "mippresolve/mip_probe_setup.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "core/sparse_matrix.h"
#include "mipdata/bblpdata_activity.h"
#include "mippresolve/mip_probe_steps.h"

namespace {

int row_class(const BbLpData &lp, int r) {
  return static_cast<unsigned char>(lp.row_class[r]);
}

bool packing_row(const BbLpData &lp, int r) {
  const int cls = row_class(lp, r);
  return cls == kRowSetPacking || cls == kRowSetPackingReversed;
}

// The other column of a two-term row r of column c, or -1.
int other_column(const MipPresolveContext *ctx, int r, int c, double *b) {
  const SparseMatrix *rm = ctx->lp->row_matrix;
  // Zeroed entries and columns with a negative status still occupy positions in the row, so they
  // are stepped over. *b is written only when a column is found.
  for (int p = rm->start[r]; p < rm->start[r + 1]; ++p) {
    const int q = lmatrix_plain_index(rm->index[p]);
    if (rm->value[p] != 0 && q != c && ctx->col_status[q] >= 0) {
      *b = rm->value[p];
      return q;
    }
  }
  return -1;
}

// Walks the chain from slot d, numbering its slots by their distance.
void walk_chain(const int *link, int *result, int d) {
  // Needs link[d] != 0. At the end d holds the length counted by this walk, a terminal slot holds
  // it too, and slots passed on the way hold -1: d -> t -> u with no link from u gives 3, -1, 3.
  result[d] = 1;
  int length = 1, s = d;
  for (;;) {
    const int t = link[s] - 1;
    // A numbered slot ends the walk, which also stops it on a cycle. The value 1 marks d itself or
    // an earlier start whose first link met a numbered slot; that one is counted, while others
    // become -1 and add nothing to the length.
    if (result[t] != 0) {
      if (result[t] == 1) {
        ++length;
        result[t] = length;
      } else {
        result[t] = -1;
      }
      result[d] = length;
      return;
    }
    ++length;
    if (link[t] == 0) {
      result[t] = length;
      result[d] = length;
      return;
    }
    result[t] = -1;
    s = t;
  }
}

// The bounds of column c as the reserves read them.
struct Range {
  double lo, up;
  // Integer and continuous columns use different limits for infinity, so the test is made once in
  // range_of and carried as flags.
  bool lo_inf, up_inf;
};

Range range_of(const MipPresolveContext *ctx, int c) {
  const int q = mipprobe_int_index(ctx, c);
  if (q >= 0) {
    const int l = ctx->ip->int_lower[q], u = ctx->ip->int_upper[q];
    return {static_cast<double>(l), static_cast<double>(u), l <= kIntLowerInfinite,
            u >= kIntUpperInfinite};
  }
  const double l = ctx->lower[c], u = ctx->upper[c];
  return {l, u, l <= -kActivityInfinity, u >= kActivityInfinity};
}

// Grows the copy by the per-vector requests and keeps at least 1000 free slots.
bool grow(SparseMatrix *m, const int *requests) {
  if (!lmatrix_reserve_per_vector(m, requests)) return false;
  // The requests may use up the spare space at the end; adding 1000 to the capacity restores it
  // for entries that no request foresaw.
  if (m->nz_capacity - m->start[m->num_vectors] < 1000)
    return lmatrix_resize_nnz(m, m->nz_capacity + 1000) != 0;
  return true;
}

}  // namespace

// Builds implications between literals from two-column packing rows, walks them as chains and
// returns how many integer columns have a chain longer than 2. link and result need 2n slots,
// row_marks one per row. Columns not counted keep their walk value (-1 to 2) in result, so only
// values above 2 are keys.
int mipprobe_chain_keys(const MipPresolveContext *ctx, int *link, int *row_marks, int *result) {
  const BbLpData &lp = *ctx->lp;
  const BbIpData &ip = *ctx->ip;
  const int n = ip.int_col_count;
  std::fill(link, link + 2 * n, 0);
  std::fill(row_marks, row_marks + lp.row_count, 0);
  for (int i = 0; i < n; ++i) {
    const int c = ip.int_col_list[i];
    // The difference is taken in 64 bits because infinite integer bounds could overflow an int.
    if (ctx->col_status[c] <= 0 || int64_t{ip.int_upper[i]} - ip.int_lower[i] != 1) continue;
    const BbColumnEntries col = bblpdata_column_entries(&lp, c);
    for (int p = 0; p < col.count; ++p) {
      const int r = lmatrix_plain_index(col.rows[p]);
      const double a = col.values[p];
      if ((lp.row_flags[r] & kRowIgnored) || row_marks[r] || !packing_row(lp, r) ||
          lp.term_count[r] != std::abs(lp.row_sense[r]) + 2)
        continue;
      // Marked before the other column is looked up, so the row is handled once even though both
      // its columns lead to it.
      row_marks[r] = 1;
      const double s = row_class(lp, r) == kRowSetPacking ? 1 : -1;
      double b = 0;
      const int other = other_column(ctx, r, c, &b);
      const int j = other >= 0 ? mipprobe_int_index(ctx, other) : -1;
      if (j < 0) continue;
      // Literal i:1 is slot i, i:0 slot n + i; a link is the target slot plus one.
      const int i1 = i, i0 = n + i, j1 = j, j0 = n + j;
      // With x_i + x_j <= 1, i at 1 forces j to 0 and j at 1 forces i to 0. The other cases
      // complement one or both literals. A slot keeps one link, so a later row overwrites an
      // earlier one.
      if (s * a > 0 && s * b > 0) {
        link[i1] = j0 + 1;
        link[j1] = i0 + 1;
      } else if (s * a > 0) {
        link[i1] = j1 + 1;
        link[j0] = i0 + 1;
      } else if (s * b > 0) {
        link[i0] = j0 + 1;
        link[j1] = i1 + 1;
      } else {
        link[i0] = j1 + 1;
        link[j0] = i1 + 1;
      }
    }
  }
  std::fill(result, result + 2 * n, 0);
  for (int d = 0; d < 2 * n; ++d)
    if (link[d] != 0 && result[d] == 0) walk_chain(link, result, d);
  int count = 0;
  for (int i = 0; i < n; ++i) {
    const int p = result[i], q = result[n + i];
    if (p > 2 || q > 2) {
      result[i] = std::max(p, q);
      ++count;
    }
  }
  return count;
}

// For each row, finds the smallest slack left after one column moves across its whole range,
// separately for the two activity sides. A value of 1e30 means no column gave a figure, and 0
// means a single column can use up the slack.
void mipprobe_row_slack_bounds(MipPresolveContext *ctx, double *max_reserve, double *min_reserve) {
  BbLpData &lp = *ctx->lp;
  const SparseMatrix *rm = lp.row_matrix;
  for (int r = 0; r < lp.row_count; ++r) {
    max_reserve[r] = min_reserve[r] = 1e30;
    if (lp.row_flags[r] & (kRowIgnored | kRowNonlinear)) continue;
    const int T = lp.term_count[r], fmin = lp.min_finite[r], fmax = lp.max_finite[r];
    const double smin = lp.min_residual[r], smax = lp.max_residual[r];
    mipprobe_refresh_row(ctx, r);
    for (int p = rm->start[r]; p < rm->start[r + 1]; ++p) {
      const int c = lmatrix_plain_index(rm->index[p]);
      const double a = rm->value[p];
      if (a == 0 || ctx->col_status[c] < 0 || ctx->lower[c] == ctx->upper[c]) continue;
      const Range b = range_of(ctx, c);
      // A negative coefficient swaps the two sides, not the roles of the bounds.
      const bool near_inf = b.lo_inf, far_inf = b.up_inf;
      // The first side is the activity sum that the column's upper bound enters, the second the
      // one its lower bound enters.
      double &first_side = a > 0 ? max_reserve[r] : min_reserve[r];
      double &second_side = a > 0 ? min_reserve[r] : max_reserve[r];
      const int first_missing = T - (a > 0 ? fmax : fmin);
      const int second_missing = T - (a > 0 ? fmin : fmax);
      // The other terms are finite here, so the row can imply a lower bound where the column has
      // none: no reserve remains.
      if (first_missing == (far_inf ? 1 : 0) && near_inf) {
        first_side = 0;
        continue;
      }
      if (second_missing == (near_inf ? 1 : 0)) {
        // Likewise for a missing upper bound: in x + y <= 4 with y in [0, 1] and x >= 0 unbounded
        // above, the row limits x, so min_reserve becomes 0.
        if (far_inf) {
          second_side = 0;
          continue;
        }
        if (near_inf) continue;
      } else if (near_inf || far_inf) {
        continue;
      }
      const double room = (b.up - b.lo) * std::fabs(a);
      // For 3x + 2y <= 4 over 0/1 columns, smin is 4; x leaves 1 and y leaves 2, so min_reserve is
      // 1. Clamping at 0 keeps an earlier 0 as the minimum.
      if (fmin == T) min_reserve[r] = std::min(min_reserve[r], std::max(smin - room, 0.0));
      if (fmax == T) max_reserve[r] = std::min(max_reserve[r], std::max(-smax - room, 0.0));
    }
  }
}

// Turns the counts gathered by the counting pass into free room, first in the column copy, then in
// the row copy. scratch serves both, so it must hold the larger of col_count and row_count. If the
// second step fails, the column copy stays enlarged.
int mipprobe_reserve_tightening_room(MipPresolveContext *ctx, const MipProbeState &state, int count,
                                     const int *list, int *scratch, int cap) {
  BbLpData &lp = *ctx->lp;
  std::fill(scratch, scratch + lp.col_count, 0);
  long col_total = 0;
  for (int k = 0; k < count; ++k) {
    const int c = ctx->ip->int_col_list[list[k]];
    if (ctx->col_status[c] < 0) continue;
    // pending_count is stored as the need plus one, so both 0 (not counted yet) and 1 (nothing
    // needed) ask for no room.
    const int want = std::min(std::max(state.info[c].pending_count - 1, 0), cap);
    scratch[c] = want;
    col_total += want;
  }
  if (!grow(lp.col_matrix, scratch)) return 0;
  std::fill(scratch, scratch + lp.row_count, 0);
  long row_total = 0;
  for (int r = 0; r < lp.row_count; ++r) {
    if (lp.row_flags[r] & kRowIgnored) continue;
    scratch[r] = std::max<int>(state.row_growth[r], 0);
    row_total += scratch[r];
  }
  if (row_total > 2 * col_total) {
    // Limits a row to the average request plus 3: 1000 requested over 99 rows gives 1000 / 100 + 3
    // = 13.
    const int row_cap = static_cast<int>(row_total / (lp.row_count + 1) + 3);
    for (int r = 0; r < lp.row_count; ++r) scratch[r] = std::min(scratch[r], row_cap);
  }
  return grow(lp.row_matrix, scratch) ? 1 : 0;
}

// Gives each listed 0/1 column room for cap entries and spreads the same total over the live
// packing rows. scratch is shared between the two copies as in the tightening reserve.
int mipprobe_reserve_lifting_room(MipPresolveContext *ctx, int count, const int *list, int *scratch,
                                  int cap) {
  BbLpData &lp = *ctx->lp;
  const BbIpData &ip = *ctx->ip;
  std::fill(scratch, scratch + lp.col_count, 0);
  long col_total = 0;
  int binaries = 0;
  for (int k = 0; k < count; ++k) {
    const int i = list[k], c = ip.int_col_list[i];
    if (ctx->col_status[c] < 0 || ip.int_lower[i] != 0 || ip.int_upper[i] != 1) continue;
    scratch[c] += cap;
    col_total += cap;
    ++binaries;
  }
  if (!grow(lp.col_matrix, scratch)) return 0;
  int m = 0;
  for (int r = 0; r < lp.row_count; ++r)
    if ((lp.row_flags[r] & kRowIgnored) == 0 && packing_row(lp, r)) ++m;
  // The + 1 avoids a division by zero without packing rows. Ten columns with cap 50 and 4 such
  // rows give 500 / 5 = 100 per row; the loop below raises small shares to 20.
  const long e = col_total / (m + 1);
  std::fill(scratch, scratch + lp.row_count, 0);
  long row_total = 0;
  for (int r = 0; r < lp.row_count; ++r) {
    if ((lp.row_flags[r] & kRowIgnored) || !packing_row(lp, r)) continue;
    scratch[r] = static_cast<int>(std::max<long>(e, 20));
    row_total += scratch[r];
  }
  if (row_total > 2 * col_total && (e > 20 || m < 2 * binaries)) {
    const int row_cap = static_cast<int>(row_total / (m + 1) + 3);
    for (int r = 0; r < lp.row_count; ++r) scratch[r] = std::min(scratch[r], row_cap);
  }
  return grow(lp.row_matrix, scratch) ? 1 : 0;
}
