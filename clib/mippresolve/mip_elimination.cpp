// The elimination pass: its preparation, the work store, the order of the candidate columns,
// the adaptive schedule of its limits and the final merge of the matrices.
#include "mippresolve/mip_elimination.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <new>

#include "mipdata/bblpdata_activity.h"
#include "mippresolve/mip_elimination_work.h"
#include "presolve/presolve_matrix.h"

namespace {

// Rows longer than this are not searched for cancellations that reset their columns.
constexpr int kResetRowLength = 10;
// Saved fill up to this lets a column of a cancelled row be tried again.
constexpr int kResetSavedFill = 10;
// Sums beyond this magnitude are recomputed at the end even after few substitutions.
constexpr double kLargeResidual = 1e8;

}  // namespace

// Without settings the default tolerances apply, while the integrality tolerance comes from the
// arguments in either case. Rows and columns are counted once here, so m and n stay the sizes of
// every work array even as rows and columns die during the pass.
EliminationWork::EliminationWork(MipPresolveContext *c, PresolveStack *s, PresolveCounters *k,
                                 const MipEliminationArgs &a)
    : ctx(c), stack(s), counters(k), args(a) {
  const MipPresolveTolerances tol = a.settings ? *a.settings : MipPresolveTolerances{};
  ztol = tol.zero_tol;
  ftol = tol.feas_tol;
  itol = a.int_tol;
  m = c->lp->row_count;
  n = c->lp->col_count;
}

// Collects column j from its two homes, the surviving slots of the column-wise copy and then its
// chain in the fill store. where[i] gives the place of row i in the buffer, or -1. There is one
// shared buffer, so gathering a second column discards the first.
void mipeli_gather_column(EliminationWork *w, int j) {
  ColumnBuffer &a = w->column;
  mipeli_release_column(w);
  const SparseMatrix *cw = w->ctx->lp->col_matrix;
  for (int p = cw->start[j]; p < cw->start[j + 1]; ++p) {
    const int i = cw->index[p];
    // mipeli_remove_slot keeps surviving entries at the front of the slice and writes -1 behind
    // them, so the first negative index ends the column.
    if (i < 0) break;
    if (!row_live(*w, i) || cw->value[p] == 0.0) continue;
    a.where[i] = a.size();
    a.rows.push_back(i);
    a.values.push_back(cw->value[p]);
  }
  const FillStore &f = w->fill;
  for (int e = f.col_head[j]; e >= 0; e = f.next_in_col[e]) {
    const int i = f.row[e];
    if (!row_live(*w, i) || f.value[e] == 0.0) continue;
    a.where[i] = a.size();
    a.rows.push_back(i);
    a.values.push_back(f.value[e]);
  }
}

// Only the rows that were gathered are reset, which costs the length of the column and not m. It
// must run before rows is cleared, since rows is the only record of which places in where are set.
void mipeli_release_column(EliminationWork *w) {
  ColumnBuffer &a = w->column;
  for (int i : a.rows) a.where[i] = -1;
  a.rows.clear();
  a.values.clear();
}

// Takes only the pattern of row i from the row-wise copy. The values come from the column-wise
// copy through the position map, because the row-wise values are not kept up to date during the
// pass. As a side effect rowmax[i] is refreshed to the largest magnitude found, or 0 for an empty
// row.
void mipeli_gather_row(EliminationWork *w, int i, RowBuffer *out) {
  out->cols.clear();
  out->values.clear();
  const BbLpData &lp = lp_of(*w);
  const SparseMatrix *rw = lp.row_matrix, *cw = lp.col_matrix;
  double largest = 0;
  for (int q = rw->start[i]; q < rw->start[i + 1]; ++q) {
    const int k = rw->index[q];
    // A position of -1 marks an entry whose slot mipeli_remove_slot has taken out of the column.
    if (w->ctx->col_status[k] < 0 || w->fill.position[q] < 0) continue;
    const double v = cw->value[cw->start[k] + w->fill.position[q]];
    if (v == 0.0) continue;
    out->cols.push_back(k);
    out->values.push_back(v);
    largest = std::max(largest, std::fabs(v));
  }
  const FillStore &f = w->fill;
  for (int e = f.row_head[i]; e >= 0; e = f.next_in_row[e]) {
    const int k = f.col[e];
    if (w->ctx->col_status[k] < 0 || f.value[e] == 0.0) continue;
    out->cols.push_back(k);
    out->values.push_back(f.value[e]);
    largest = std::max(largest, std::fabs(f.value[e]));
  }
  w->rowmax[i] = largest;
}

namespace {

// The row-wise entry of column k in row i, or -1.
int pattern_entry(const SparseMatrix *rw, int i, int k) {
  // The binary search relies on each row listing its columns in increasing order. The row-wise
  // pattern is left untouched until the final merge, so this holds throughout the pass.
  const int *begin = rw->index + rw->start[i], *end = rw->index + rw->start[i + 1];
  const int *at = std::lower_bound(begin, end, k);
  return at != end && *at == k ? static_cast<int>(at - rw->index) : -1;
}

}  // namespace

// Deletes slot p, an absolute index into the column-wise copy, by moving the last surviving slot
// of column k into it. With slots 10, 11, 12 holding rows 2, 5, 7, deleting slot 10 moves row 7
// there, sets the position of its row-wise entry to 0 and leaves -1 in slot 12. Entry counts and
// row activities are not adjusted here. The order of rows within the column is lost until the
// merge.
void mipeli_remove_slot(EliminationWork *w, int k, int p) {
  BbLpData &lp = lp_of(*w);
  SparseMatrix *cw = lp.col_matrix;
  const SparseMatrix *rw = lp.row_matrix;
  const int begin = cw->start[k];
  int last = cw->start[k + 1] - 1;
  while (last > p && cw->index[last] < 0) --last;
  // This lookup needs the row of the deleted entry, so it has to come before the move overwrites
  // index[p].
  const int q = pattern_entry(rw, cw->index[p], k);
  if (q >= 0) w->fill.position[q] = -1;
  if (last != p) {
    cw->index[p] = cw->index[last];
    cw->value[p] = cw->value[last];
    // The moved entry has a new ordinal in its column. Without this update mipeli_gather_row would
    // read its value from the emptied slot.
    const int moved = pattern_entry(rw, cw->index[p], k);
    if (moved >= 0) w->fill.position[moved] = p - begin;
  }
  cw->index[last] = -1;
  cw->value[last] = 0.0;
}

// Puts the new entry at the head of both its row chain and its column chain, so the newest fill is
// met first. There is no search for an existing entry at (i, k); a second one would be gathered as
// a separate entry. Only the assert guards the capacity, so callers have to make sure of room
// beforehand, and used entries are not recycled.
void mipeli_add_fill(EliminationWork *w, int i, int k, double v) {
  FillStore &f = w->fill;
  assert(f.used < f.capacity);
  const int e = f.used++;
  f.row[e] = i;
  f.col[e] = k;
  f.value[e] = v;
  f.next_in_row[e] = f.row_head[i];
  f.row_head[i] = e;
  f.next_in_col[e] = f.col_head[k];
  f.col_head[k] = e;
}

void mipeli_move_contributions(EliminationWork *w, int j, const BbColumnBounds &from,
                               const BbColumnBounds &to, int skip) {
  BbLpData &lp = lp_of(*w);
  // Row skip and dead rows get neither call. Both calls use the same coefficient, so a row's sums
  // change only by the difference between the two sets of bounds.
  auto move = [&](int i, double v) {
    if (i == skip || !row_live(*w, i) || v == 0.0) return;
    mippresl_activity_add_bounds(&lp, i, v, from.lo, from.up, from.lo_finite, from.up_finite);
    mippresl_activity_remove_bounds(&lp, i, v, to.lo, to.up, to.lo_finite, to.up_finite);
  };
  const SparseMatrix *cw = lp.col_matrix;
  for (int p = cw->start[j]; p < cw->start[j + 1] && cw->index[p] >= 0; ++p)
    move(cw->index[p], cw->value[p]);
  const FillStore &f = w->fill;
  for (int e = f.col_head[j]; e >= 0; e = f.next_in_col[e]) move(f.row[e], f.value[e]);
  // The objective is not among the rows visited above, so its own sums are flagged stale instead.
  lp.obj_flags |= kRowStale;
}

namespace {

// ---- Preparation ----------------------------------------------------------------------------

bool doubleton_equation(const EliminationWork &w, int i) {
  return row_live(w, i) && !mippresl_row_excluded(w.ctx->lp, i) && row_sense(w, i) == kSenseEqual &&
         row_entries(w, i) == 2;
}

// Live columns in one or two rows that are not nonlinear, and two-entry equations.
int count_candidates(const EliminationWork &w) {
  // An equation and its columns can each add to the total, so the result is useful as a test
  // against zero and not as an exact number of candidates.
  int count = 0;
  for (int i = 0; i < w.m; ++i) count += doubleton_equation(w, i);
  for (int j = 0; j < w.n; ++j) {
    const int c = w.ctx->col_status[j];
    count += (c == 1 || c == 2) && !mippresl_column_nonlinear(w.ctx->lp, j);
  }
  return count;
}

void recompute_row(EliminationWork *w, int i) {
  MipPresolveContext *ctx = w->ctx;
  const BbIpData *ip = ctx->ip;
  bblpdata_recompute_row(ctx->lp, ctx->rhs, ctx->lower, ctx->upper,
                         ip ? ip->int_map.data() : nullptr, ip ? ip->int_lower.data() : nullptr,
                         ip ? ip->int_upper.data() : nullptr, i, ctx->col_status);
}

// The free room of both copies, which bounds the fill.
int free_room(const BbLpData &lp) {
  // All fill has to fit into both copies at the merge, so the smaller capacity decides: capacities
  // of 1000 and 900 with 700 entries in use leave room for 200. Entries that cancel during the
  // pass do not enlarge this bound.
  const SparseMatrix *cw = lp.col_matrix, *rw = lp.row_matrix;
  const int used = cw->start[cw->num_vectors];
  return std::max(0, std::min(cw->nz_capacity, rw->nz_capacity) - used);
}

// Sizes every work array for the whole pass. -1 ends a chain or means that there is no place, and
// 0 means no flag or mark. An allocation failure leaves as an exception, which mipeli_prepare
// catches.
void allocate(EliminationWork *w, int room) {
  FillStore &f = w->fill;
  f.capacity = room;
  for (auto *v : {&f.row, &f.col, &f.next_in_row, &f.next_in_col}) v->assign(room, -1);
  f.value.assign(room, 0.0);
  f.row_head.assign(w->m, -1);
  f.col_head.assign(w->n, -1);
  const SparseMatrix *rw = w->ctx->lp->row_matrix;
  f.position.assign(rw->start[w->m], -1);
  f.cand.assign(w->n, 0);
  f.saved_fill.assign(w->n, 0);
  f.row_mark.assign(w->m, 0);
  f.row_state.assign(w->m, 0);
  w->rowmax.assign(w->m, 0.0);
  w->col_mark.assign(w->n, 0);
  w->visited.assign(w->m, 0);
  w->column.where.assign(w->m, -1);
}

// Rowmax and the doubleton list over every row.
void survey_rows(EliminationWork *w) {
  // The row-wise values can be read directly here because nothing has been eliminated yet. Later
  // refreshes of rowmax go through mipeli_gather_row.
  const BbLpData &lp = lp_of(*w);
  const SparseMatrix *rw = lp.row_matrix;
  for (int i = 0; i < w->m; ++i) {
    double largest = 0;
    for (int q = rw->start[i]; q < rw->start[i + 1]; ++q)
      if (w->ctx->col_status[rw->index[q]] >= 0)
        largest = std::max(largest, std::fabs(rw->value[q]));
    w->rowmax[i] = largest;
    if (doubleton_equation(*w, i)) {
      w->doubletons.push_back(i);
      // The flag records that the row is already in the list.
      w->fill.row_state[i] |= kRowInDoubletonList;
    }
  }
}

// Per row-wise entry, its ordinal within its column's slice: both copies hold the same entries
// and columns list theirs by increasing row.
void build_position_map(EliminationWork *w) {
  // Borrows col_mark as a counter per column and zeroes it again afterwards. A column in rows 1, 3
  // and 8 gives its three row-wise entries the ordinals 0, 1 and 2, which is right only while the
  // column lists its rows in that same order.
  const SparseMatrix *rw = w->ctx->lp->row_matrix;
  std::vector<int> &seen = w->col_mark;
  for (int i = 0; i < w->m; ++i)
    for (int q = rw->start[i]; q < rw->start[i + 1]; ++q)
      w->fill.position[q] = seen[rw->index[q]]++;
  std::fill(seen.begin(), seen.end(), 0);
}

// ---- Row marks: variable-bound structures of binary columns ----------------------------------

bool free_binary(const EliminationWork &w, int j) {
  return mippresl_unit_binary(w.ctx, j) && w.ctx->lower[j] != w.ctx->upper[j];
}

bool unfixed(const EliminationWork &w, int j) {
  return w.ctx->lower[j] != w.ctx->upper[j];
}

bool switch_class(int c) {
  return c == kRowBinarySwitch || c == kRowBinarySwitchTight || c == kRowOneBinaryTight ||
         c == kRowBinarySwitchWeak;
}

// Step 1 of the marks: counts per column the variable-bound rows that tie it to a binary.
bool count_bound_rows(EliminationWork *w, std::vector<int> *v) {
  // Two kinds of inequality count. A switch row with exactly one free binary counts its other
  // unfixed columns but not the binary; a variable-bound row counts both its binary and its other
  // column. Hence the count of a free binary comes from variable-bound rows alone, which
  // mark_binary_bound_rows relies on.
  bool any = false;
  const int *status = w->ctx->col_status;
  for (int i = 0; i < w->m; ++i) {
    if (!row_live(*w, i) || mippresl_row_excluded(w->ctx->lp, i) || row_sense(*w, i) == kSenseEqual)
      continue;
    mipeli_gather_row(w, i, &w->other_row);
    const RowBuffer &c = w->other_row;
    const int cls = row_class(*w, i);
    if (switch_class(cls)) {
      int binaries = 0;
      for (int e = 0; e < c.size(); ++e)
        binaries += status[c.cols[e]] > 0 && free_binary(*w, c.cols[e]);
      if (binaries != 1) continue;
      for (int e = 0; e < c.size(); ++e) {
        const int k = c.cols[e];
        if (free_binary(*w, k) || !unfixed(*w, k)) continue;
        ++(*v)[k];
        any = true;
      }
    } else if (cls == kRowVariableBound) {
      int b = -1, o = -1;
      double sb = 0, so = 0;
      const double sense = row_sense(*w, i);
      for (int e = 0; e < c.size(); ++e) {
        const int k = c.cols[e];
        // Fixed columns are passed over, so a longer row can still act as a bound between the two
        // columns left.
        if (status[k] <= 0 || !unfixed(*w, k)) continue;
        if (free_binary(*w, k)) {
          b = k;
          sb = sense * c.values[e];
        } else {
          o = k;
          so = sense * c.values[e];
        }
      }
      if (b < 0 || o < 0 || so <= 0) continue;
      const double rhs = w->ctx->rhs[i];
      if ((sb < 0 && std::fabs(rhs) < w->ztol) || (sb > 0 && std::fabs(rhs - sb) < w->ztol)) {
        ++(*v)[b];
        ++(*v)[o];
        any = true;
      }
    }
  }
  return any;
}

bool unmarkable_class(int c) {
  switch (c) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 13:
    case 15:
    case 22:
    case 23:
    case 26:
      return true;
    default:
      return false;
  }
}

// Step 3: equations of 3 to 10 entries that mix counted and other columns on both sides.
void mark_mixed_equations(EliminationWork *w, const std::vector<int> &v) {
  const int *status = w->ctx->col_status;
  for (int i = 0; i < w->m; ++i) {
    if (!row_live(*w, i) || mippresl_row_excluded(w->ctx->lp, i) ||
        row_sense(*w, i) != kSenseEqual || row_entries(*w, i) < 3 || row_entries(*w, i) > 10 ||
        unmarkable_class(row_class(*w, i)))
      continue;
    mipeli_gather_row(w, i, &w->other_row);
    const RowBuffer &c = w->other_row;
    int singles = 0, p1 = 0, q1 = 0, p2 = 0, q2 = 0;
    for (int e = 0; e < c.size(); ++e) {
      const int k = c.cols[e];
      if (status[k] <= 0 || !unfixed(*w, k)) continue;
      // One single-row column is enough to keep the row unmarked, whatever the signs of the
      // others.
      if (status[k] == 1) {
        ++singles;
        continue;
      }
      // A free binary integer column goes with the uncounted columns even when its count is
      // positive.
      const bool counted = v[k] > 0 && (!column_integer(*w, k) || !free_binary(*w, k));
      const bool positive = c.values[e] > 0;
      (counted ? (positive ? p1 : q1) : (positive ? p2 : q2)) += 1;
    }
    // p and q count positive and negative coefficients, 1 the counted and 2 the other columns. The
    // row is marked when one sign has both kinds and the opposite sign has at least one column.
    // With x counted, x + y - z gives p1 = p2 = q2 = 1 and is marked; x - y - z gives p1 = 1 and
    // q2 = 2 and is not.
    if (singles == 0 && ((p1 > 0 && q1 + q2 > 0 && p2 > 0) || (q1 > 0 && p1 + p2 > 0 && q2 > 0)))
      w->fill.row_mark[i] = 1;
  }
}

// Step 4: the variable-bound rows of a binary that every one of its rows counted.
void mark_binary_bound_rows(EliminationWork *w, const std::vector<int> &v) {
  for (int j = 0; j < w->n; ++j) {
    const int c = w->ctx->col_status[j];
    // Equality with the number of live rows means that every row of the binary is a counted
    // variable bound. Those are inequalities while mark 1 goes to equations, so the two marking
    // steps do not overwrite each other.
    if (c <= 1 || !free_binary(*w, j) || v[j] != c) continue;
    mipeli_gather_column(w, j);
    for (int e = 0; e < w->column.size(); ++e) {
      const int i = w->column.rows[e];
      if (row_class(*w, i) == kRowVariableBound) w->fill.row_mark[i] = 2;
    }
  }
  mipeli_release_column(w);
}

}  // namespace

// Marks rows that must not be pivot rows (unless the column lies in exactly two rows), so that
// an elimination does not break the variable-bound structures of binary columns.
void mipeli_mark_rows(EliminationWork *w) {
  std::vector<int> v(w->n, 0);
  // With all counts at zero neither of the two steps below could mark a row, so leaving early
  // changes no result.
  if (!count_bound_rows(w, &v)) return;
  mark_mixed_equations(w, v);
  mark_binary_bound_rows(w, v);
}

namespace {

// ---- Candidate order --------------------------------------------------------------------------

// Columns of a row in which a coefficient cancelled may be tried again.
void reset_cancelled_rows(EliminationWork *w) {
  for (int i = 0; i < w->m; ++i) {
    if ((w->fill.row_state[i] & kRowCancelled) == 0) continue;
    // The flag is cleared before the length test, so a row that is too long is not looked at again
    // until another cancellation flags it.
    w->fill.row_state[i] &= static_cast<uint8_t>(~kRowCancelled);
    if (row_entries(*w, i) > kResetRowLength) continue;
    mipeli_gather_row(w, i, &w->other_row);
    for (int k : w->other_row.cols)
      if (w->fill.saved_fill[k] <= kResetSavedFill) mipeli_reset_candidate(w, k);
  }
}

// The fewest entries among the live, non-excluded rows of column j.
int shortest_row(const EliminationWork &w, int j) {
  // Stays at m when the column has no live row that may be used.
  int t = w.m;
  const BbLpData &lp = lp_of(w);
  auto visit = [&](int i, double v) {
    if (v != 0.0 && row_live(w, i) && !mippresl_row_excluded(&lp, i))
      t = std::min(t, row_entries(w, i));
  };
  const SparseMatrix *cw = lp.col_matrix;
  for (int p = cw->start[j]; p < cw->start[j + 1] && cw->index[p] >= 0; ++p)
    visit(cw->index[p], cw->value[p]);
  const FillStore &f = w.fill;
  for (int e = f.col_head[j]; e >= 0; e = f.next_in_col[e]) visit(f.row[e], f.value[e]);
  return t;
}

// With a shortest row of t entries the estimate is (c - 1)(t - 1), so 4 rows and t = 5 give 12,
// capped at m; for t up to 3 it is t itself. The product is formed in 64 bits because it can
// exceed an int. At least 1 is returned, since 0 would mean no candidate.
int computed_estimate(const EliminationWork &w, int j, int c) {
  const int t = shortest_row(w, j);
  const int e = t <= 3 ? std::min(t, w.m)
                       : static_cast<int>(std::min<int64_t>(int64_t{c - 1} * (t - 1), w.m));
  return std::max(e, 1);
}

// The fill estimate of candidate j in c rows, or 0 when it is no candidate.
int fill_estimate(const EliminationWork &w, int j, int c, int limit_fill) {
  // A column blocked by its fill returns once the fill limit reaches the amount saved for it, with
  // an estimate of at least saved + 1 that sorts it behind cheaper columns. Take a tested,
  // eligible and blocked column in 5 rows with saved fill 25: a limit of 10 gives 0, a limit of 40
  // gives 26 if m allows. Columns in one or two rows remain candidates whatever their flags.
  const uint8_t flags = w.fill.cand[j];
  const bool blocked = flags & kCandFillBlocked;
  const int saved = w.fill.saved_fill[j];
  const bool retry = blocked && saved <= limit_fill;
  const int retry_estimate = std::min(std::max(c, saved + 1), w.m);
  if (c <= 2) return retry ? retry_estimate : c;
  if ((flags & kCandTested) == 0) {
    if (retry) return retry_estimate;
    return c <= 3 ? c : computed_estimate(w, j, c);
  }
  if ((flags & kCandEligible) == 0) return 0;
  if (c <= 3) return retry ? retry_estimate : c;
  // A rejection for a reason other than fill does not depend on the limit, so raising the limit
  // does not bring the column back.
  if ((flags & kCandRejected) && !blocked) return 0;
  if (blocked && saved > limit_fill) return 0;
  return retry ? retry_estimate : computed_estimate(w, j, c);
}

bool candidate_column(const EliminationWork &w, int j, int c, int limit_rows,
                      int limit_continuous) {
  const uint8_t *info = w.args.col_info;
  if (c > 2 && info && (info[j] & kEliminationNoRetry)) return false;
  const bool continuous = !column_integer(w, j);
  // A continuous column may pass under either limit, an integer one only under limit_rows.
  if (c > limit_rows && !(continuous && c <= limit_continuous)) return false;
  if (w.ctx->lower[j] == w.ctx->upper[j] || mippresl_column_nonlinear(w.ctx->lp, j)) return false;
  return w.args.mode < 2 || (continuous && !column_integral(w, j));
}

}  // namespace

// The candidate columns under the row limits S (all) and U (continuous) and the fill limit V,
// by increasing fill estimate, ties by increasing column.
std::vector<int> mipeli_order_candidates(EliminationWork *w, int limit_rows, int limit_continuous,
                                         int limit_fill) {
  // Must precede the estimates, since it can make columns candidates again.
  reset_cancelled_rows(w);
  std::vector<int> estimate(w->n, 0), count(w->m + 2, 0);
  for (int j = 0; j < w->n; ++j) {
    const int c = w->ctx->col_status[j];
    if (c <= 0 || !candidate_column(*w, j, c, limit_rows, limit_continuous)) continue;
    // The cap at m keeps the estimate a valid index into count.
    estimate[j] = std::min(fill_estimate(*w, j, c, limit_fill), w->m);
    if (estimate[j] > 0) ++count[estimate[j]];
  }
  // Counting sort. The running sums are shifted up by one so that count[e] becomes the first place
  // for estimate e. Estimates 1, 1, 2 give sums 2 and 3 for e = 1 and 2, and after the shift the
  // starts 0 and 2. The list is sized from the last sum before the shift, and the shift runs
  // downwards so that no sum is overwritten before it is copied.
  for (int e = 1; e <= w->m + 1; ++e) count[e] += count[e - 1];
  std::vector<int> list(count[w->m + 1]);
  for (int e = w->m; e >= 1; --e) count[e] = count[e - 1];
  count[0] = 0;
  // Scanning columns in increasing order is what settles ties by column.
  for (int j = 0; j < w->n; ++j)
    if (estimate[j] > 0) list[count[estimate[j]]++] = j;
  return list;
}

// From 10 the limits run 10, 40, 100 and then stay at 100, unless the ceiling is lower: with a
// ceiling of 30 the step from 10 gives 30. Limits above 100 arise only where a rule sets V to the
// ceiling itself.
int mipeli_next_fill_limit(int limit, int ceiling) {
  limit *= 4;
  if (limit > 99) limit = 100;
  return std::min(limit, ceiling);
}

namespace {

// ---- Schedule -------------------------------------------------------------------------------

struct Schedule {
  // S and U are the row limits for all and for continuous columns, V is the fill limit, and W is
  // the length of the doubleton list when the row driver last started. No rule ever clears stop,
  // so limits changed after it is set have no effect.
  int S = 2, U = 2, V = 10, rounds = 0, W = 0;
  bool stop = false;
  int E, E100, Q, Q32;
  // N0 is the number of substitutions before the latest column run, from which the rules see how
  // much that run achieved. H is the latest driver's return code.
  int N0 = 0;
  int H = 0;
};

void grow_fill(Schedule *s) {
  s->V = mipeli_next_fill_limit(s->V, s->E);
}

// "continue": the next round unless ten rounds of rules M and O have passed.
void go_on(Schedule *s) {
  if (s->rounds >= 10) s->stop = true;
}

// The first test amounts to rows < 19 N: with 1900 rows, 100 substitutions do not satisfy it and
// 101 do. The second can hold only when the fill ceiling is above 100.
bool dense_substitution(const EliminationWork &w, const Schedule &s) {
  const int64_t N = w.substitutions;
  return N + w.counters->rows < 20 * N && s.V > 100;
}

void rule_K(Schedule *s) {
  // Starting from U = 2, U goes to 8 and then 32; V grows only while U is above 8.
  if (s->V < s->E100 && s->U > 8)
    grow_fill(s);
  else
    s->U *= 4;
}

void rule_G(Schedule *s) {
  // The caller comes here only with U of at least 16, so this step applies to 16 through 19, for
  // instance taking 16 to 32.
  if (s->H == 0 && s->U < 20) {
    s->U *= 2;
    s->V = s->E;
  }
}

void rule_I(Schedule *s) {
  // Successive calls from the starting limits take S through 2, 8 and 32, then V through 40 and
  // 100 if the ceiling allows, and only then S to 128.
  if (s->V < s->E100 && s->S > 8)
    grow_fill(s);
  else
    s->S *= 4;
  go_on(s);
}

void rule_O(const EliminationWork &w, Schedule *s) {
  // The first call raises V to the ceiling and leaves S alone; a later call that finds V there
  // lifts S to a quarter of the rows. With m = 1000 and S = 128, the second call sets S to 250.
  if (s->V == s->E && s->S <= s->Q) s->S = s->Q;
  s->V = s->E;
  ++s->rounds;
  if (dense_substitution(w, *s)) s->stop = true;
  go_on(s);
}

void rule_N(const EliminationWork &w, Schedule *s) {
  if (s->S > s->Q32) {
    rule_O(w, s);
  } else if (s->H == 1 && s->S == 1) {
    s->S = 4;
    go_on(s);
  } else if (s->H == 1 && w.substitutions - s->N0 > 50) {
    go_on(s);
  } else {
    rule_I(s);
  }
}

void rule_M(const EliminationWork &w, Schedule *s) {
  // In mode 2 and above the call can go on through rule_N to rule_O, which counts a round too, so
  // one column run may use up two of the ten.
  ++s->rounds;
  if (dense_substitution(w, *s)) s->stop = true;
  if (w.args.mode >= 2) {
    rule_N(w, s);
  } else if (s->H == 1 || (s->H == 0 && w.args.few_integers && s->U <= 2)) {
    go_on(s);
  } else {
    s->stop = true;
  }
}

// The limits after a column-driver run.
void after_column_run(const EliminationWork &w, Schedule *s) {
  const int mode = w.args.mode;
  if (s->H == 0) {
    // A run without effect at the full fill ceiling and with S at 17 or more ends the schedule,
    // except in mode 1, where S is held at 1.
    if (s->S >= 17 && s->V == s->E && mode != 1) s->stop = true;
    if (mode == 0) {
      if (s->S <= s->Q32)
        rule_I(s);
      else
        rule_O(w, s);
      return;
    }
    if (s->U < 16)
      rule_K(s);
    else
      rule_G(s);
    rule_M(w, s);
    return;
  }
  if (mode == 0) {
    rule_N(w, s);
    return;
  }
  if (s->U < 16) {
    if (s->U == 1)
      s->U = 4;
    else if (w.substitutions - s->N0 <= 50)
      rule_K(s);
  }
  rule_M(w, s);
}

// The rounds of the two drivers; returns the pass result.
int run_schedule(EliminationWork *w) {
  Schedule s;
  s.E = w->args.fill_ceiling;
  s.E100 = std::min(s.E, 100);
  s.Q = w->m / 4;
  s.Q32 = std::min(s.Q, 32);
  int result = kEliminateNothing;
  while (!s.stop) {
    const int X = static_cast<int>(w->doubletons.size());
    // The row driver goes first and runs again only when the list length differs from the one at
    // its last start. The length is taken before the run, so equations appended during it lead to
    // another run.
    if (X >= 1 && X != s.W) {
      s.W = X;
      s.H = mipeli_row_driver(w, s.V);
      if (w->infeasible) break;
      if (s.H < 0) return kEliminateNoMemory;
      if (s.H == kDriverFullAfterChanges) return kEliminateChanged;
      // The store is full but this run changed nothing, so the result still reflects what earlier
      // runs did.
      if (s.H == kDriverFull) break;
      if (s.H == kDriverChanged) result = kEliminateChanged;
      continue;
    }
    if (w->args.mode == 1) s.S = 1;
    // Unless few_integers is set, U is tied to S in every round, and whatever the rules did to U
    // alone is dropped.
    if (!w->args.few_integers || s.U < s.S) s.U = s.S;
    s.N0 = w->substitutions;
    const std::vector<int> list = mipeli_order_candidates(w, s.S, s.U, s.V);
    if (list.empty()) {
      // In mode 0 an empty list before any counted round is treated as a run without effect, so
      // that the limits widen and more columns qualify.
      if (s.rounds > 0 || w->args.mode != 0 || w->infeasible) break;
      s.H = kDriverNothing;
    } else {
      s.H = mipeli_column_driver(w, list, s.V, s.S, s.U);
      if (w->infeasible) break;
      if (s.H < 0) return kEliminateNoMemory;
      if (s.H == kDriverFullAfterChanges) return kEliminateChanged;
      if (s.H == kDriverFull) break;
      if (s.H == kDriverChanged) result = kEliminateChanged;
    }
    after_column_run(*w, &s);
  }
  return result;
}

// ---- End of the pass ------------------------------------------------------------------------

bool live_slot(const EliminationWork &w, int i, double v) {
  return i >= 0 && row_live(w, i) && v != 0.0;
}

// Lays the column-wise copy out anew with every live column's surviving entries and its fill,
// then makes both copies each other's transpose (columns by increasing row again). false when a
// copy has no room.
bool merge_fill(EliminationWork *w) {
  BbLpData &lp = lp_of(*w);
  SparseMatrix *cw = lp.col_matrix;
  const FillStore &f = w->fill;
  // The new layout is built in separate arrays, because a column with fill can be longer than its
  // old slice and would overwrite its neighbour.
  std::vector<int> rows;
  std::vector<double> values;
  rows.reserve(cw->start[w->n] + f.used);
  values.reserve(cw->start[w->n] + f.used);
  std::vector<int> start(w->n + 1, 0);
  for (int j = 0; j < w->n; ++j) {
    start[j] = static_cast<int>(rows.size());
    // A dead column gets an empty slice, with its start equal to the next one.
    if (w->ctx->col_status[j] < 0) continue;
    for (int p = cw->start[j]; p < cw->start[j + 1] && cw->index[p] >= 0; ++p) {
      if (!live_slot(*w, cw->index[p], cw->value[p])) continue;
      rows.push_back(cw->index[p]);
      values.push_back(cw->value[p]);
    }
    for (int e = f.col_head[j]; e >= 0; e = f.next_in_col[e]) {
      if (!live_slot(*w, f.row[e], f.value[e])) continue;
      rows.push_back(f.row[e]);
      values.push_back(f.value[e]);
    }
    const int count = static_cast<int>(rows.size()) - start[j];
    assert(count == w->ctx->col_status[j]);
    w->ctx->col_status[j] = count;
  }
  start[w->n] = static_cast<int>(rows.size());
  // Tested before anything is copied, so on failure the column-wise copy is still as it was.
  if (start[w->n] > cw->nz_capacity) return false;
  std::copy(start.begin(), start.end(), cw->start);
  std::copy(rows.begin(), rows.end(), cw->index);
  std::copy(values.begin(), values.end(), cw->value);
  if (w->counters) w->counters->nnz = start[w->n];
  // Fill was appended in no particular row order. Rebuilding the rows from the columns and then
  // the columns from the rows sorts both.
  return presolve_rebuild_rowwise(&lp) && presolve_rebuild_colwise(&lp);
}

// Columns still blocked at the full ceiling are flagged in the caller's array. candidate_column
// then refuses them while they lie in more than two rows.
void mark_no_retry(EliminationWork *w) {
  uint8_t *info = w->args.col_info;
  if (!info) return;
  for (int j = 0; j < w->n; ++j)
    if (w->ctx->col_status[j] >= 0 && (w->fill.cand[j] & kCandFillBlocked) &&
        w->fill.saved_fill[j] >= w->args.fill_ceiling)
      info[j] |= kEliminationNoRetry;
}

// After few substitutions only the rows whose sums grew large; else every live row.
void recompute_rows(EliminationWork *w) {
  const int cols = w->counters ? w->counters->cols : w->n;
  // With 500 columns up to 51 substitutions count as few, with 5000 columns up to 101. Rows
  // flagged stale are recomputed in any case.
  const bool few = w->args.mode == 1 || w->substitutions <= std::min(cols / 10, 100) + 1;
  const BbLpData &lp = lp_of(*w);
  for (int i = 0; i < w->m; ++i) {
    if (!row_live(*w, i) || mippresl_row_excluded(&lp, i)) continue;
    if (few && std::fabs(lp.max_residual[i]) <= kLargeResidual &&
        std::fabs(lp.min_residual[i]) <= kLargeResidual && !row_stale(*w, i))
      continue;
    recompute_row(w, i);
  }
}

}  // namespace

// Returns false when there is nothing to do or no room to work; mipeli_eliminate reports both as
// no change, and so also a failed allocation. Compaction comes first because it moves entries,
// which would invalidate the position map.
bool mipeli_prepare(EliminationWork *w) {
  BbLpData &lp = lp_of(*w);
  if (w->args.compact &&
      (!mippresl_compact_columns(&lp, w->ctx->col_status, 1) || !presolve_rebuild_colwise(&lp)))
    return false;
  for (int i = 0; i < w->m; ++i)
    if (row_live(*w, i) && row_stale(*w, i)) recompute_row(w, i);
  if (count_candidates(*w) == 0 && w->args.mode == 1 && !w->args.few_integers) return false;
  const int room = free_room(lp);
  if (room == 0) return false;
  try {
    allocate(w, room);
  } catch (const std::bad_alloc &) {
    return false;
  }
  // The map has to exist before rows are marked: mipeli_gather_row skips entries with position -1
  // and would find every row empty.
  build_position_map(w);
  mipeli_mark_rows(w);
  survey_rows(w);
  return true;
}

// The merge runs even when nothing was substituted. It must come before the recomputation so that
// the sums are taken from the merged matrix, and after it the fill store is no longer needed.
int mipeli_finish(EliminationWork *w, int result) {
  mark_no_retry(w);
  if (!merge_fill(w)) return kEliminateNoMemory;
  if (result != kEliminateNothing) recompute_rows(w);
  return result;
}

int mipeli_eliminate(MipPresolveContext *ctx, PresolveStack *stack, PresolveCounters *counters,
                     const MipEliminationArgs &args, int *infeasible) {
  *infeasible = 0;
  if (ctx->lp->row_count == 0 || ctx->lp->col_count == 0) return kEliminateNothing;
  EliminationWork w(ctx, stack, counters, args);
  if (!mipeli_prepare(&w)) return kEliminateNothing;
  // A memory failure in a driver still goes through mipeli_finish, because substitutions already
  // made are partly held in the fill store.
  const int result = run_schedule(&w);
  // The matrices are left unmerged here, so the caller has to look at *infeasible before using the
  // model or the return value.
  if (w.infeasible) {
    *infeasible = 1;
    return result;
  }
  return mipeli_finish(&w, result);
}
