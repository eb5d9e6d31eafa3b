// The presolve's matrix layer: compaction, room for new entries, activity bookkeeping and
// implied bounds over the working copy.
#include "presolve/presolve_matrix.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "presolve/lp_presolve_context.h"

namespace {

// Entries lie back to back, so the only free slots outside the vectors are those between the end
// of the last one and the capacity.
int free_space(const SparseMatrix *m) {
  return m->nz_capacity - m->start[m->num_vectors];
}

// A value of 0.0 marks a slot as unused. The index is set to 0 as well because some loops use it
// to look up row flags before they test the value, so it has to stay in range.
void zero_slots(SparseMatrix *m, int from, int count) {
  std::fill(m->index + from, m->index + from + count, 0);
  std::fill(m->value + from, m->value + from + count, 0.0);
}

// Moves vectors first..n-1 up by e positions (last entries first) and raises their starts;
// the e slots that open up end vector first - 1 and are zeroed.
void shift_vectors_up(SparseMatrix *m, int first, int e) {
  // The caller must have checked that e slots are free. With starts 0, 2, 5, first = 1 and e = 3,
  // entries 2..4 move to 5..7, the starts become 0, 5, 8, and slots 2..4 now belong to vector 0.
  const int n = m->num_vectors;
  const int from = m->start[first], to = m->start[n];
  std::memmove(m->index + from + e, m->index + from, sizeof(int) * (to - from));
  std::memmove(m->value + from + e, m->value + from, sizeof(double) * (to - from));
  for (int k = first; k <= n; ++k) m->start[k] += e;
  zero_slots(m, from, e);
}

// Keeps, in order, the entries of vector k that `keep` accepts, writing them from `pos` on;
// returns the position after the last kept entry.
template <typename Keep>
int keep_entries(SparseMatrix *m, int begin, int end, int pos, Keep keep) {
  // Writing in place works because pos starts no later than begin and never overtakes p, so a slot
  // is overwritten only after it has been read.
  for (int p = begin; p < end; ++p) {
    if (!keep(m->index[p], m->value[p])) continue;
    m->index[pos] = m->index[p];
    m->value[pos++] = m->value[p];
  }
  return pos;
}

// The first vector from which a compaction changes the copy: one that starts out of place,
// is dropped with entries or holds an entry that goes (num_vectors when none).
template <typename Keep, typename Dropped>
int first_changed_vector(const SparseMatrix *m, Dropped vector_dropped, Keep keep) {
  if (m->start[0] != 0) return 0;
  for (int k = 0; k < m->num_vectors; ++k) {
    const int begin = m->start[k], end = m->start[k + 1];
    // An empty vector has nothing to lose, so a dropped one that is already empty does not trigger
    // a compaction.
    if (begin == end) continue;
    if (vector_dropped(k)) return k;
    for (int p = begin; p < end; ++p)
      if (!keep(m->index[p], m->value[p])) return k;
  }
  return m->num_vectors;
}

// Copies that hold nothing to drop are only read: compactions that find nothing are the common
// case on a model the presolve cannot reduce.
template <typename Keep, typename Dropped>
void compact(SparseMatrix *m, Dropped vector_dropped, Keep keep) {
  const int first = first_changed_vector(m, vector_dropped, keep);
  // The test of start[0] matters for a copy without vectors: first and num_vectors are then both
  // 0, yet a nonzero start still has to be reset below.
  if (first == m->num_vectors && m->start[0] == 0) return;
  // start[k] is overwritten inside the loop, so the old beginning of each vector is carried along
  // in begin.
  int pos = first == 0 ? 0 : m->start[first], begin = m->start[first];
  for (int k = first; k < m->num_vectors; ++k) {
    const int end = m->start[k + 1];
    m->start[k] = pos;
    // A dropped vector keeps its number and becomes an empty range, since the next start gets the
    // same pos.
    if (!vector_dropped(k)) pos = keep_entries(m, begin, end, pos, keep);
    begin = end;
  }
  m->start[m->num_vectors] = pos;
}

// Compacts vector k within its own range, zeroing the slots after the kept entries.
template <typename Keep>
void compact_in_place(SparseMatrix *m, int k, Keep keep) {
  // The starts do not move, so other vectors are unaffected. A range holding 4, 0, 7 becomes 4, 7,
  // 0, with the unused slot at the end.
  const int begin = m->start[k], end = m->start[k + 1];
  const int pos = keep_entries(m, begin, end, begin, keep);
  zero_slots(m, pos, end - pos);
}

// Once a huge term has passed through a residual, its low digits are lost and the row can no
// longer be relied on. The early return keeps stale_count at one per stale row. The residual
// passed in is the one after the update.
void stale_test(BbLpData *lp, int row, double delta, double bound, double resid) {
  if (lp->row_flags[row] & kRowStale) return;
  const double d = std::fabs(delta);
  // A change of 2e8 from a bound of 10 marks the row when the residual is 5e9, as 2e10 exceeds it,
  // but not when the residual is 1e11.
  if ((d > 1e8 && std::fabs(bound) <= 1e5 && 100 * d > std::fabs(resid)) ||
      d > 1e11 * std::max(std::fabs(resid), 1.0)) {
    lp->row_flags[row] |= kRowStale;
    ++lp->stale_count;
  }
}

// Applies one term's finite contributions to row i with sign s (+1: the term leaves, -1: it
// joins) and count change dn.
void apply_term(BbLpData *lp, int i, double a, double l, double u, int lf, int uf, int dn,
                double s) {
  // A residual is the right-hand side minus the finite contributions on its side, so a leaving
  // term adds its product back. For 2x + 3y with right-hand side 10, x in [1, 4] and y in [0, 2],
  // the residuals are 8 and -4; taking x out gives 10 and 4.
  int *min_n = &lp->min_finite[i], *max_n = &lp->max_finite[i];
  double *min_r = &lp->min_residual[i], *max_r = &lp->max_residual[i];
  if (a < 0) {
    std::swap(min_n, max_n);
    std::swap(min_r, max_r);
  }
  // For a > 0 the lower bound acts on the minimum side; for a < 0 on the maximum side.
  if (lf) {
    *min_n += dn;
    *min_r += s * a * l;
    stale_test(lp, i, s * a * l, l, *min_r);
  }
  if (uf) {
    *max_n += dn;
    *max_r += s * a * u;
    stale_test(lp, i, s * a * u, u, *max_r);
  }
}

}  // namespace

// The column-wise copy is the source and must be current; whatever the row-wise copy held is
// replaced. Returns 0 when the transpose fails.
int presolve_rebuild_rowwise(BbLpData *lp) {
  lp->row_matrix->num_vectors = lp->row_count;
  return lmatrix_transpose(lp->col_matrix, lp->row_matrix) ? 1 : 0;
}

int presolve_rebuild_colwise(BbLpData *lp) {
  lp->col_matrix->num_vectors = lp->col_count;
  return lmatrix_transpose(lp->row_matrix, lp->col_matrix) ? 1 : 0;
}

// Drops deleted columns, zero values and entries in ignored rows without renumbering anything.
// With rebuild 0 the row-wise copy is left alone, the two copies may then differ, and the result
// is 1.
int mippresl_compact_columns(BbLpData *lp, const int32_t *col_status, int rebuild) {
  const int *flags = lp->row_flags.data();
  compact(
      lp->col_matrix, [&](int k) { return col_status[k] < 0; },
      [&](int r, double v) { return v != 0.0 && !(flags[r] & kRowIgnored); });
  return rebuild ? presolve_rebuild_rowwise(lp) : 1;
}

int mippresl_compact_rows(BbLpData *lp, const int32_t *col_status, int rebuild) {
  const int *flags = lp->row_flags.data();
  compact(
      lp->row_matrix, [&](int k) { return (flags[k] & kRowIgnored) != 0; },
      [&](int j, double v) { return v != 0.0 && col_status[j] >= 0; });
  return rebuild ? presolve_rebuild_colwise(lp) : 1;
}

// Makes room for at least `needed` unused slots at the end of column j. Slots inside the column
// that hold nothing live are used first, then a deleted neighbour's range, then the free tail.
// Returns 0 with nothing changed when the tail is smaller than the shortfall, even if a neighbour
// could have supplied it.
int mippresl_column_reserve(BbLpData *lp, const int32_t *col_status, int j, int needed,
                            int wanted) {
  SparseMatrix *m = lp->col_matrix;
  const int *flags = lp->row_flags.data();
  auto live = [&](int r, double v) { return v != 0.0 && !(flags[r] & kRowIgnored); };
  const int w = std::max(wanted, needed);
  int reusable = 0;
  for (int p = m->start[j]; p < m->start[j + 1]; ++p)
    if (!live(m->index[p], m->value[p])) ++reusable;
  // With 3 slots needed and 1 reusable, only 2 have to come from outside the column.
  const int reuse = std::min(needed, reusable);
  const int shortfall = needed - reuse;
  const int space = free_space(m);
  if (space < shortfall) return 0;
  const int n = m->num_vectors;
  auto length = [&](int k) { return m->start[k + 1] - m->start[k]; };
  if (shortfall > 0) {
    if (j >= 1 && col_status[j - 1] < 0 && length(j - 1) >= shortfall) {
      // The slots gained lie in front of the column's entries; the compaction at the end moves the
      // live entries down over them, so the room ends up behind. They are zeroed first because the
      // neighbour's old values could pass for live ones.
      m->start[j] -= shortfall;
      zero_slots(m, m->start[j], shortfall);
    } else if (j < n - 1 && col_status[j + 1] < 0 && length(j + 1) >= shortfall) {
      // Zeroing has to come before the start is raised, as it is the old start that locates the
      // slots.
      zero_slots(m, m->start[j + 1], shortfall);
      m->start[j + 1] += shortfall;
    } else if (j == n - 1) {
      zero_slots(m, m->start[n], shortfall);
      m->start[n] += shortfall;
    } else {
      // Shifting is the costly case, so the larger wanted amount is opened when it fits. With
      // needed 2, wanted 10 and 1 slot reused, a tail of 50 gives 9 new slots, while a tail of 8
      // gives just 1.
      shift_vectors_up(m, j + 1, w < space ? w - reuse : shortfall);
    }
  }
  compact_in_place(m, j, live);
  return 1;
}

// The row-wise counterpart of mippresl_column_reserve, without a wanted amount. It leaves the row
// untouched when enough zero slots already close it.
int mippresl_row_reserve(BbLpData *lp, const int32_t *col_status, int i, int needed) {
  SparseMatrix *m = lp->row_matrix;
  const int *flags = lp->row_flags.data();
  auto live = [&](int j, double v) { return v != 0.0 && col_status[j] >= 0; };
  auto trailing_zeros = [&]() {
    int z = 0;
    // Only zero values count here; an entry of a deleted column still has its value and becomes a
    // free slot through the compaction below.
    for (int p = m->start[i + 1] - 1; p >= m->start[i] && m->value[p] == 0.0; --p) ++z;
    return z;
  };
  if (trailing_zeros() >= needed) return 1;
  int reusable = 0;
  for (int p = m->start[i]; p < m->start[i + 1]; ++p)
    if (!live(m->index[p], m->value[p])) ++reusable;
  const int reuse = std::min(reusable, needed);
  const int shortfall = needed - reuse;
  if (free_space(m) < shortfall) return 0;
  const int n = m->num_vectors;
  auto length = [&](int k) { return m->start[k + 1] - m->start[k]; };
  if (shortfall > 0) {
    if (i >= 1 && (flags[i - 1] & kRowIgnored) && length(i - 1) >= shortfall) {
      m->start[i] -= shortfall;
      zero_slots(m, m->start[i], shortfall);
    } else if (i < n - 1 && (flags[i + 1] & kRowIgnored) && length(i + 1) >= shortfall) {
      zero_slots(m, m->start[i + 1], shortfall);
      m->start[i + 1] += shortfall;
    } else if (i == n - 1) {
      zero_slots(m, m->start[n], shortfall);
      m->start[n] += shortfall;
    } else {
      shift_vectors_up(m, i + 1, shortfall);
    }
  }
  // Slots gained behind the row may already complete the run of zeros, and then the entries keep
  // their positions. Slots gained in front, or reusable ones in the middle, need the compaction.
  if (trailing_zeros() >= needed) return 1;
  compact_in_place(m, i, live);
  return 1;
}

// Lengthens column j by k slots whatever unused ones it already holds, compacting all columns
// first if the tail is too short. Positions remembered in the column-wise copy are invalid
// afterwards, and a compaction stays done even when 0 is returned.
int mippresl_ensure_column_space(BbLpData *lp, const int32_t *col_status, int j, int k) {
  SparseMatrix *m = lp->col_matrix;
  if (free_space(m) < k) mippresl_compact_columns(lp, col_status, 0);
  if (free_space(m) < k) return 0;
  if (j == m->num_vectors - 1) {
    zero_slots(m, m->start[j + 1], k);
    m->start[j + 1] += k;
  } else {
    shift_vectors_up(m, j + 1, k);
  }
  return 1;
}

// Takes the term a out of row i: its finite contributions go back into the residuals and the
// counts fall by one. A zero coefficient was never counted as a term.
void mippresl_activity_add_bounds(BbLpData *lp, int i, double a, double l, double u,
                                  int lower_finite, int upper_finite) {
  if (a == 0.0) return;
  --lp->term_count[i];
  apply_term(lp, i, a, l, u, lower_finite, upper_finite, -1, 1.0);
}

// The inverse of mippresl_activity_add_bounds: the term joins the row, and its contributions are
// subtracted from the residuals.
void mippresl_activity_remove_bounds(BbLpData *lp, int i, double a, double l, double u,
                                     int lower_finite, int upper_finite) {
  if (a == 0.0) return;
  ++lp->term_count[i];
  apply_term(lp, i, a, l, u, lower_finite, upper_finite, 1, -1.0);
}

void mippresl_activity_change_coef(BbLpData *lp, int i, double a, double b, double l, double u,
                                   int lower_finite, int upper_finite) {
  // When the sign flips, each bound changes from the minimum to the maximum side or back, so the
  // old term leaves and the new one joins.
  if (a * b < 0) {
    mippresl_activity_add_bounds(lp, i, a, l, u, lower_finite, upper_finite);
    mippresl_activity_remove_bounds(lp, i, b, l, u, lower_finite, upper_finite);
    return;
  }
  // +1 when the entry is new, -1 when it vanishes, 0 when only its size changes. Going from 2 to 5
  // with lower bound 3 changes that side's residual by (2 - 5) * 3 = -9.
  const int dn = (b != 0.0) - (a != 0.0);
  lp->term_count[i] += dn;
  if (a == 0.0 && b == 0.0) return;
  // Both bounds act on the sides of the common sign of a and b; each residual gains (a - b)
  // times its bound.
  const bool positive = a > 0 || b > 0;
  if (lower_finite) {
    int &count = positive ? lp->min_finite[i] : lp->max_finite[i];
    double &resid = positive ? lp->min_residual[i] : lp->max_residual[i];
    count += dn;
    resid += (a - b) * l;
    stale_test(lp, i, (a - b) * l, l, resid);
  }
  if (upper_finite) {
    int &count = positive ? lp->max_finite[i] : lp->min_finite[i];
    double &resid = positive ? lp->max_residual[i] : lp->min_residual[i];
    count += dn;
    resid += (a - b) * u;
    stale_test(lp, i, (a - b) * u, u, resid);
  }
}

// Derives bounds on column j from the residuals of its rows. Nothing in the working copy is
// written; the outcome goes to new_lower and new_upper, with bits telling which one was tightened.
int mippresl_implied_column_bounds(const BbLpData *lp, const BbIpData *ip, const double *lower,
                                   const double *upper, const double *rhs, int j,
                                   const int32_t *skip_rows, double *new_lower, double *new_upper) {
  const double lj = lower[j], uj = upper[j];
  bool lf = lj > -kActivityInfinity, uf = uj < kActivityInfinity;
  // For an integer column the integer bounds can also declare a side infinite. These flags must
  // match the ones used when the row sums were built, or the column's own share is taken out
  // wrongly below.
  if (ip && !ip->int_map.empty() && ip->int_map[j] >= 0) {
    const int k = ip->int_map[j];
    if (ip->int_lower[k] <= kIntLowerInfinite) lf = false;
    if (ip->int_upper[k] >= kIntUpperInfinite) uf = false;
  }
  double best_lower = lj, best_upper = uj;
  const SparseMatrix *cw = lp->col_matrix;
  for (int p = cw->start[j]; p < cw->start[j + 1]; ++p) {
    const int r = cw->index[p];
    const double c = cw->value[p];
    // The residuals of a stale row cannot be used. The negated comparison also skips a right-hand
    // side that is NaN.
    if ((lp->row_flags[r] & (kRowIgnored | kRowNonlinear | kRowStale)) || c == 0.0 ||
        (skip_rows && skip_rows[r] != 0) || !(std::fabs(rhs[r]) < 1e8))
      continue;
    double min_r = lp->min_residual[r], max_r = lp->max_residual[r];
    int min_n = lp->min_finite[r], max_n = lp->max_finite[r];
    // Take column j's own contributions out of the sums.
    if (c > 0) {
      if (uf) max_r += c * uj, --max_n;
      if (lf) min_r += c * lj, --min_n;
    } else {
      if (uf) min_r += c * uj, --min_n;
      if (lf) max_r += c * lj, --max_n;
    }
    const int others = lp->term_count[r] - 1;
    // A side gives a bound only if every other term of the row is finite there; a single infinite
    // one leaves the sum open.
    const bool min_ok = min_n == others, max_ok = max_n == others;
    const bool upper_ok = c > 0 ? min_ok : max_ok, lower_ok = c > 0 ? max_ok : min_ok;
    // For 2x + 3y = 10 with x in [0, 10] and y in [1, 2], the residuals without x are 7 and 4, so
    // x lies between 4 / 2 = 2 and 7 / 2 = 3.5. A negative c swaps the sides.
    const double upper_cand = (c > 0 ? min_r : max_r) / c;
    const double lower_cand = (c > 0 ? max_r : min_r) / c;
    if (upper_ok && upper_cand <= best_upper) best_upper = upper_cand;
    if (lower_ok && lower_cand >= best_lower) best_lower = lower_cand;
  }
  int bits = 0;
  *new_upper = uj;
  *new_lower = lj;
  // Gains of 1e-6 or less are not reported, and the old bound is returned: 10 to 3.5 counts, 10 to
  // 9.9999999 does not.
  if (uj > best_upper + 1e-6) *new_upper = best_upper, bits |= kImpliedUpper;
  if (best_lower - 1e-6 > lj) *new_lower = best_lower, bits |= kImpliedLower;
  return bits;
}

void mippresl_touch_row_columns(MipPresolveContext *ctx, int j) {
  BbLpData *lp = ctx->lp;
  const SparseMatrix *cw = lp->col_matrix;
  for (int p = cw->start[j]; p < cw->start[j + 1]; ++p)
    if (cw->value[p] != 0.0) lp->row_flags[cw->index[p]] |= kRowTouched;
}

namespace {

// Moves entry `from` of a per-row vector to `to`, when the vector is there.
template <typename T>
void move_row_item(std::vector<T> &v, int from, int to) {
  // Vectors that are empty or too short for this row are skipped; as to is below from, the target
  // exists whenever the source does.
  if (static_cast<int>(v.size()) > from) v[to] = v[from];
}

// Row `from` becomes row `to` (to < from) with everything kept per row.
void move_row(MipPresolveContext *ctx, int from, int to) {
  BbLpData *lp = ctx->lp;
  move_row_item(lp->row_flags, from, to);
  move_row_item(lp->term_count, from, to);
  move_row_item(lp->max_finite, from, to);
  move_row_item(lp->min_finite, from, to);
  move_row_item(lp->max_residual, from, to);
  move_row_item(lp->min_residual, from, to);
  move_row_item(lp->update_count, from, to);
  move_row_item(lp->row_scale, from, to);
  move_row_item(lp->row_sense, from, to);
  move_row_item(lp->row_class, from, to);
  move_row_item(lp->row_nonlinear, from, to);
  move_row_item(lp->row_type, from, to);
  move_row_item(lp->rhs, from, to);
  ctx->rhs[to] = ctx->rhs[from];
  // Only the start moves, not the entries. This relies on ignored rows being empty by now, so that
  // the next surviving row starts where this one ends.
  lp->row_matrix->start[to] = lp->row_matrix->start[from];
}

// The integer columns' row pairs (one-based, 0 none) in the new numbering.
void renumber_row_pairs(MipPresolveContext *ctx, const int32_t *work, int old_rows) {
  if (!ctx->int_row_pairs || !ctx->ip) return;
  // work maps old zero-based rows to new ones, -1 for those removed. With work 0, -1, 1 the pair
  // (1, 3) becomes (1, 2), while (1, 2) loses a member and becomes (0, 0).
  auto mapped = [&](int32_t r) { return r >= 1 && r <= old_rows ? work[r - 1] : -1; };
  for (int k = 0; k < ctx->ip->int_col_count; ++k) {
    int32_t *pair = ctx->int_row_pairs + 2 * k;
    const int a = mapped(pair[0]), b = mapped(pair[1]);
    const bool kept = a >= 0 && b >= 0;
    pair[0] = kept ? a + 1 : 0;
    pair[1] = kept ? b + 1 : 0;
  }
}

}  // namespace

// Renumbers the surviving rows without gaps in both copies, the per-row data and the row pairs.
// work needs one slot per row. With nonlinear parts present nothing happens, and work is not
// touched either.
void mippresl_purge_deleted_rows(MipPresolveContext *ctx, int32_t *work, int force) {
  BbLpData *lp = ctx->lp;
  if (lp->has_nonlinear) return;
  SparseMatrix *rw = lp->row_matrix;
  const int m = lp->row_count;
  bool holds_entries = false;
  for (int i = 0; i < m && !holds_entries; ++i)
    holds_entries = (lp->row_flags[i] & kRowIgnored) && rw->start[i + 1] > rw->start[i];
  // This has to precede the renumbering, because it reads the flags under the old row numbers and
  // empties the ignored rows.
  if (holds_entries || force) mippresl_compact_rows(lp, ctx->col_status, 0);
  std::fill(work, work + m, -1);
  int live = 0;
  // Going upward, each row lands on a place whose own row was already moved or dropped. With rows
  // 1 and 3 of five ignored, work becomes 0, -1, 1, -1, 2 and live ends at 3.
  for (int i = 0; i < m; ++i) {
    if (lp->row_flags[i] & kRowIgnored) continue;
    if (live != i) move_row(ctx, i, live);
    work[i] = live++;
  }
  if (live != m) {
    // The closing start moves down too, so that the last surviving row keeps its end and the free
    // space is still computed correctly.
    rw->start[live] = rw->start[m];
    lp->row_count = rw->num_vectors = live;
  }
  renumber_row_pairs(ctx, work, m);
  SparseMatrix *cw = lp->col_matrix;
  for (int j = 0; j < lp->col_count; ++j) {
    // Deleted columns are passed over, so their entries keep old row numbers and must not be read
    // as rows any more.
    if (ctx->col_status[j] < 0) continue;
    for (int p = cw->start[j]; p < cw->start[j + 1]; ++p) {
      // Entries of removed rows turn into unused slots rather than being squeezed out; the column
      // starts stay as they are.
      const int to = cw->value[p] == 0.0 ? -1 : work[cw->index[p]];
      if (to >= 0) {
        cw->index[p] = to;
      } else {
        cw->index[p] = 0;
        cw->value[p] = 0.0;
      }
    }
  }
  // The work array is handed back zeroed over the old row count.
  std::fill(work, work + m, 0);
}
