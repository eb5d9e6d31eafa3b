// The substitution step of the elimination pass: column j is written through pivot row r in
// every other row that holds it (in the matrix or as new entries of the fill store), the rows'
// right-hand sides and activity sums follow, the costs move onto r's other columns and the
// objective constant, r is deleted and j removed. A two-entry pivot row hands j's bounds to its
// other column, and the rows left with one entry become bounds.
#include <algorithm>
#include <cmath>

#include "mippresolve/mip_elimination_work.h"
#include "mippresolve/mip_postsolve.h"
#include "mippresolve/mip_records.h"
#include "presolve/presolve_matrix.h"

namespace {

// Combined coefficients below this multiple of the zero tolerance cancel.
constexpr double kCancelFactor = 10;
// Parallel singleton columns are merged only among this many candidates.
constexpr int kMergeCandidateLimit = 100;
// Rows collected per substitution to become bounds.
constexpr int kSingletonRowLimit = 100;
constexpr double kHugeBound = 1e8;
constexpr double kIntUpperLimit = 2147483645.0;
constexpr double kIntLowerLimit = -2147483646.0;

struct Combination {
  int r, j, r2;
  double d;
};

void take_out(EliminationWork *w, int i, double v, const BbColumnBounds &b) {
  mippresl_activity_add_bounds(w->ctx->lp, i, v, b.lo, b.up, b.lo_finite, b.up_finite);
}
void put_in(EliminationWork *w, int i, double v, const BbColumnBounds &b) {
  mippresl_activity_remove_bounds(w->ctx->lp, i, v, b.lo, b.up, b.lo_finite, b.up_finite);
}

// Entry v of a column in row i (a row of j with coefficient aij) becomes v - aij wk. Returns the
// new value (0 when it cancelled); *count follows the column's live entries.
double combine_entry(EliminationWork *w, int i, double v, double aij, double wk,
                     const BbColumnBounds &b, int *count) {
  if (v == 0.0) ++*count;
  double nv = v - aij * wk;
  if (std::fabs(nv) < kCancelFactor * w->ztol) {
    w->fill.row_state[i] |= kRowCancelled;
    --*count;
    if (v != 0.0) take_out(w, i, v, b);
    return 0.0;
  }
  w->rowmax[i] = std::max(w->rowmax[i], std::fabs(nv));
  if (v == 0.0)
    put_in(w, i, nv, b);
  else
    mippresl_activity_change_coef(w->ctx->lp, i, v, nv, b.lo, b.up, b.lo_finite, b.up_finite);
  return nv;
}

// Column k's slice: entries of r and of deleted rows go, the rows of j are combined.
void combine_slice(EliminationWork *w, const Combination &c, int k, double wk,
                   const BbColumnBounds &b, int *count) {
  SparseMatrix *cw = w->ctx->lp->col_matrix;
  const ColumnBuffer &a = w->column;
  bool zeros = false;
  for (int p = cw->start[k]; p < cw->start[k + 1] && cw->index[p] >= 0;) {
    const int i = cw->index[p];
    if (i == c.r || !row_live(*w, i)) {
      mipeli_remove_slot(w, k, p);
      continue;
    }
    const int e = a.where[i];
    if (e >= 0) {
      cw->value[p] = combine_entry(w, i, cw->value[p], a.values[e], wk, b, count);
      zeros = zeros || cw->value[p] == 0.0;
      if (c.r2 >= 0) break;
      w->visited[i] = 1;
    }
    ++p;
  }
  if (!zeros) return;
  for (int p = cw->start[k]; p < cw->start[k + 1] && cw->index[p] >= 0;) {
    if (cw->value[p] == 0.0 && cw->index[p] != c.r && row_live(*w, cw->index[p])) {
      mipeli_remove_slot(w, k, p);
      continue;
    }
    ++p;
  }
}

// Column k's fill entries: those of r or deleted rows are unlinked, those of j's rows combined.
void combine_fill(EliminationWork *w, const Combination &c, int k, double wk,
                  const BbColumnBounds &b, int *count) {
  FillStore &f = w->fill;
  const ColumnBuffer &a = w->column;
  int *link = &f.col_head[k];
  while (*link >= 0) {
    const int q = *link;
    const int i = f.row[q];
    if (i < 0 || i == c.r || !row_live(*w, i)) {
      *link = f.next_in_col[q];
      f.value[q] = 0.0;
      continue;
    }
    link = &f.next_in_col[q];
    const int e = a.where[i];
    if (e < 0) continue;
    f.value[q] = combine_entry(w, i, f.value[q], a.values[e], wk, b, count);
    if (c.r2 >= 0) break;
    w->visited[i] = 1;
  }
}

// New entries of k in the rows of j that k did not hold.
void add_new_entries(EliminationWork *w, const Combination &c, int k, double wk,
                     const BbColumnBounds &b, int *count) {
  const ColumnBuffer &a = w->column;
  for (int e = 0; e < a.size(); ++e) {
    const int i = a.rows[e];
    if (i == c.r) continue;
    if (w->visited[i]) {
      w->visited[i] = 0;
      continue;
    }
    const double v = -wk * a.values[e];
    if (std::fabs(v) <= kCancelFactor * w->ztol) continue;
    put_in(w, i, v, b);
    mipeli_add_fill(w, i, k, v);
    w->rowmax[i] = std::max(w->rowmax[i], std::fabs(v));
    ++*count;
  }
}

// Step 3 for column k of the pivot row (coefficient ark).
void combine_column(EliminationWork *w, const Combination &c, int k, double ark) {
  MipPresolveContext *ctx = w->ctx;
  const double wk = ark / c.d;
  mipeli_reset_candidate(w, k);
  ctx->costs[k] -= ctx->costs[c.j] * wk;
  const int cj = ctx->col_status[c.j];
  if (cj <= 1) {
    if (cj == 1) --ctx->col_status[k];
    return;
  }
  const BbColumnBounds b = mippresl_column_bounds(ctx, k);
  int count = ctx->col_status[k] - 1;
  const int mark = w->col_mark[k];
  if (c.r2 < 0 || mark == -1) {
    combine_slice(w, c, k, wk, b, &count);
    combine_fill(w, c, k, wk, b, &count);
  }
  if (c.r2 < 0 || mark > 0) add_new_entries(w, c, k, wk, b, &count);
  ctx->col_status[k] = count;
}

// Step 2: the columns of r that also lie in r2 are marked -1, the others by position.
void mark_shared_columns(EliminationWork *w, const Combination &c) {
  const RowBuffer &b = w->pivot_row;
  for (int e = 0; e < b.size(); ++e)
    if (b.cols[e] != c.j) w->col_mark[b.cols[e]] = e + 1;
  if (c.r2 < 0) return;
  w->fill.row_mark[c.r2] = 0;
  for (int k : w->other_row.cols)
    if (w->col_mark[k] > 0) w->col_mark[k] = -1;
}

bool doubleton_candidate(const EliminationWork &w, int i) {
  return row_entries(w, i) == 2 && row_sense(w, i) == kSenseEqual &&
         (w.fill.row_state[i] & kRowInDoubletonList) == 0 && !mippresl_row_excluded(w.ctx->lp, i);
}

// Step 5: j leaves its other rows, whose right-hand sides shift.
void shift_rows(EliminationWork *w, const Combination &c) {
  MipPresolveContext *ctx = w->ctx;
  BbLpData &lp = *ctx->lp;
  const double rho = ctx->rhs[c.r] / c.d;
  const BbColumnBounds bj = mippresl_column_bounds(ctx, c.j);
  const bool huge = (bj.lo_finite && std::fabs(bj.lo) > kHugeBound) ||
                    (bj.up_finite && std::fabs(bj.up) > kHugeBound);
  const ColumnBuffer &a = w->column;
  for (int e = 0; e < a.size(); ++e) {
    const int i = a.rows[e];
    if (i == c.r) continue;
    const double shift = rho * a.values[e];
    ctx->rhs[i] -= shift;
    lp.min_residual[i] -= shift;
    lp.max_residual[i] -= shift;
    take_out(w, i, a.values[e], bj);
    lp.row_class[i] = kRowMixed;
    if (huge) bblpdata_mark_stale(&lp, i);
    if (doubleton_candidate(*w, i)) {
      w->fill.row_state[i] |= kRowInDoubletonList;
      w->doubletons.push_back(i);
    } else if (row_entries(*w, i) - sense_magnitude(row_sense(*w, i)) == 1 &&
               static_cast<int>(w->singleton_rows.size()) < kSingletonRowLimit) {
      w->singleton_rows.push_back(i);
    }
  }
}

// ---- Bound transfer of a two-entry pivot row ------------------------------------------------

double widened_lower(double v, double lambda) {
  v *= v > 0 ? 1 - lambda / 10 : 1 + lambda / 10;
  if (std::fabs(v) < 1 && v != 0) v -= lambda;
  return v;
}
double widened_upper(double v, double lambda) {
  v *= v > 0 ? 1 + lambda / 10 : 1 - lambda / 10;
  if (std::fabs(v) < 1) v += lambda;
  return v;
}

// j's bounds l_j <= (rhs - g x_h) / d <= u_j carried over to h. false when they cross.
bool transfer_bounds(EliminationWork *w, const Combination &c, int h, double g) {
  MipPresolveContext *ctx = w->ctx;
  const BbColumnBounds bj = mippresl_column_bounds(ctx, c.j);
  const double rhs = ctx->rhs[c.r];
  const bool rising = c.d * g <= 0;
  const bool lo_known = rising ? bj.lo_finite : bj.up_finite;
  const bool up_known = rising ? bj.up_finite : bj.lo_finite;
  double lo = lo_known ? (rhs - c.d * (rising ? bj.lo : bj.up)) / g : -kStoredInfinity;
  double hi = up_known ? (rhs - c.d * (rising ? bj.up : bj.lo)) / g : kStoredInfinity;
  const BbColumnBounds from = mippresl_column_bounds(ctx, h);
  double &lh = ctx->lower[h], &uh = ctx->upper[h];
  const bool tighter_lo = lo_known && lo > lh, tighter_up = up_known && hi < uh;
  const int k = mippresl_integer_index(ctx, h);
  if (k < 0) {
    const double lambda = std::min(w->ftol, 1e-8);
    const bool nonlinear = mippresl_column_nonlinear(ctx->lp, h);
    if (tighter_lo) lh = nonlinear ? widened_lower(lo, lambda) : lo;
    if (tighter_up) uh = nonlinear ? widened_upper(hi, lambda) : hi;
  } else {
    if (tighter_up && hi < kIntUpperLimit) {
      double f = std::floor(hi);
      if (f + 1 < w->itol + hi) f += 1;
      ctx->ip->int_upper[k] = static_cast<int>(f);
      uh = f;
    }
    if (tighter_lo && lo > kIntLowerLimit) {
      double f = std::floor(lo);
      if (f < lo - w->itol) f += 1;
      ctx->ip->int_lower[k] = static_cast<int>(f);
      lh = f;
    }
    if (ctx->binary_marks && !ctx->binary_marks[h] && ctx->ip->int_lower[k] == 0 &&
        ctx->ip->int_upper[k] == 1) {
      ctx->binary_marks[h] = 1;
      if (w->counters) ++w->counters->bin_cols;
    }
  }
  const BbColumnBounds to = mippresl_column_bounds(ctx, h);
  if (from.lo != to.lo || from.up != to.up || from.lo_finite != to.lo_finite ||
      from.up_finite != to.up_finite)
    mipeli_move_contributions(w, h, from, to, c.r);
  if (lh > uh + std::min(std::max(w->ftol, 1e-6), 1e-5) * (1 + std::fabs(uh))) return false;
  const bool met =
      k >= 0 ? ctx->ip->int_lower[k] == ctx->ip->int_upper[k] : std::fabs(lh - uh) < w->ztol;
  if (met) w->bounds_met.push_back(h);
  return true;
}

// The collected rows of one entry become bounds. -1 infeasible, 3 out of memory, else 0 or 1.
int bound_singleton_rows(EliminationWork *w) {
  int any = 0;
  for (int i : w->singleton_rows) {
    if (!row_live(*w, i) || row_entries(*w, i) - sense_magnitude(row_sense(*w, i)) != 1) continue;
    const int r = mipeli_singleton_row_bound(w, i);
    if (r < 0) return -1;
    if (r > 2) return r;
    any = std::max(any, r);
  }
  return any;
}

// ---- Follow-up: free column singletons of the pivot row ---------------------------------------

// The single live entry of column k (row and coefficient); false unless exactly one.
bool single_entry(EliminationWork *w, int k, int *row, double *coef) {
  mipeli_gather_column(w, k);
  if (w->column.size() != 1) return false;
  *row = w->column.rows[0];
  *coef = w->column.values[0];
  return true;
}

// Whether equation s (coefficient d of continuous column k, the only entry of k) implies both of
// k's bounds, or leaves them free.
bool singleton_bounds_implied(const EliminationWork &w, int s, int k, double d) {
  const BbLpData &lp = lp_of(w);
  const BbColumnBounds b = mippresl_column_bounds(w.ctx, k);
  int kmin = lp.min_finite[s], kmax = lp.max_finite[s];
  double rmin = lp.min_residual[s], rmax = lp.max_residual[s];
  if (d > 0) {
    if (b.lo_finite) --kmin, rmin += d * b.lo;
    if (b.up_finite) --kmax, rmax += d * b.up;
  } else {
    if (b.lo_finite) --kmax, rmax += d * b.lo;
    if (b.up_finite) --kmin, rmin += d * b.up;
  }
  const int others = row_entries(w, s) - 1;
  const double l = w.ctx->lower[k], u = w.ctx->upper[k];
  bool lower_ok = l <= -kStoredInfinity, upper_ok = u >= kStoredInfinity;
  const bool max_finite = others == kmax, min_finite = others == kmin;
  if (!lower_ok && ((d > 0 && max_finite) || (d < 0 && min_finite))) {
    const double x = (d > 0 ? rmax : rmin) / d;
    lower_ok = x >= l && (x >= -kHugeBound || x >= l / kHugeBound);
  }
  if (!upper_ok && ((d < 0 && max_finite) || (d > 0 && min_finite))) {
    const double x = (d < 0 ? rmax : rmin) / d;
    upper_ok = x <= u && (x <= kHugeBound || x <= u / kHugeBound);
  }
  return lower_ok && upper_ok;
}

// Continuous column k, free or implied free and alone in equation s (coefficient d), written
// through s. 1 substituted, 0 not (a failed push is noted and ends these substitutions for the
// call).
int substitute_singleton_at(EliminationWork *w, int k, int s, double d) {
  MipPresolveContext *ctx = w->ctx;
  if (row_sense(*w, s) != kSenseEqual || row_stale(*w, s) || mippresl_row_excluded(ctx->lp, s) ||
      !singleton_bounds_implied(*w, s, k, d))
    return 0;
  RowBuffer &row = w->other_row;
  mipeli_gather_row(w, s, &row);
  const SparseVectorView equation{row.size(), row.cols.data(), row.values.data()};
  if (!mippresl_record_substitution(ctx, w->stack, ctx->lower[k], ctx->upper[k], ctx->rhs[s],
                                    equation, k, d)) {
    w->push_failed = true;
    return 0;
  }
  BbLpData &lp = *ctx->lp;
  lp.obj_constant += ctx->costs[k] * ctx->rhs[s] / d;
  lp.obj_flags |= kRowStale;
  for (int e = 0; e < row.size(); ++e) {
    const int p = row.cols[e];
    if (p == k) continue;
    mipeli_reset_candidate(w, p);
    ctx->costs[p] -= ctx->costs[k] * row.values[e] / d;
    --ctx->col_status[p];
  }
  if (w->counters) --w->counters->cols;
  ctx->col_status[k] = -1;
  mippresl_drop_graph_node(ctx, k);
  lp.row_flags[s] |= kRowIgnored;
  lp.row_class[s] = kRowSkipped;
  if (w->counters) --w->counters->rows;
  ++w->substitutions;
  return 1;
}

int substitute_free_singleton(EliminationWork *w, int k) {
  int s = -1;
  double d = 0;
  return single_entry(w, k, &s, &d) ? substitute_singleton_at(w, k, s, d) : 0;
}

// ---- Follow-up: inequalities made tight by a slack-like singleton ----------------------------

// Inequality s in which continuous single-row column k (coefficient d) acts as a slack that its
// cost drives down: k falls until s is tight, and s, tight, keeps k above its lower bound
// whatever its other columns do, so s is an equation at some optimum. true when s became one.
bool tighten_with_singleton(EliminationWork *w, int s, int k, double d) {
  MipPresolveContext *ctx = w->ctx;
  BbLpData &lp = *ctx->lp;
  const int sense = row_sense(*w, s);
  if (sense == kSenseEqual || d * sense >= 0 || column_integral(*w, k) ||
      mippresl_column_nonlinear(ctx->lp, k) || row_stale(*w, s) ||
      mippresl_row_excluded(ctx->lp, s))
    return false;
  const double l = ctx->lower[k], u = ctx->upper[k], cost = lp.obj_sign * ctx->costs[k];
  if (!(l > -kActivityInfinity)) return false;
  if (!(cost > w->ztol || (std::fabs(cost) < w->ztol && u >= kActivityInfinity))) return false;
  const bool up_finite = u < kActivityInfinity;
  if (d < 0) {
    const int kmin = lp.min_finite[s] - (up_finite ? 1 : 0);
    const double rmin = lp.min_residual[s] + (up_finite ? d * u : 0);
    if (row_entries(*w, s) != kmin + 1 || !(rmin / d >= l)) return false;
  } else {
    const int kmax = lp.max_finite[s] - (up_finite ? 1 : 0);
    const double rmax = lp.max_residual[s] + (up_finite ? d * u : 0);
    if (row_entries(*w, s) != kmax + 1 || !(rmax / d >= l)) return false;
  }
  mipeli_make_equation(w, s);
  return true;
}

// Step 2 of the follow-up: j's other inequalities of 3 to 10 entries with such a singleton.
int tighten_rows_of_column(EliminationWork *w, const std::vector<int> &rows, int r) {
  int result = 0;
  RowBuffer row;
  for (int e : rows) {
    if (e == r || !row_live(*w, e) || row_sense(*w, e) == kSenseEqual || row_entries(*w, e) < 3 ||
        row_entries(*w, e) > 10)
      continue;
    mipeli_gather_row(w, e, &row);
    for (int q = 0; q < row.size(); ++q) {
      if (w->ctx->col_status[row.cols[q]] != 1) continue;
      if (tighten_with_singleton(w, e, row.cols[q], row.values[q])) {
        result = 1;
        break;
      }
    }
  }
  return result;
}

// ---- Follow-up: parallel singleton columns of the other row ---------------------------------

struct MergeCandidate {
  int col;
  double coef, ratio;
};

bool merge_column(const EliminationWork &w, int k) {
  return w.ctx->col_status[k] == 1 && !mippresl_column_nonlinear(w.ctx->lp, k);
}

// The merged-column record (kind 8): x_f stands for x_f + h x_d from here on; the postsolve
// splits it within both columns' bounds. false when the push failed.
bool push_merged(EliminationWork *w, int d, int f, double h) {
  int32_t *ints;
  double *doubles;
  if (!presolve_push_record(w->stack, 4, 5, &ints, &doubles)) return false;
  const MipPresolveContext *ctx = w->ctx;
  ints[0] = d;
  ints[1] = f;
  ints[2] = f;
  ints[3] = kMipRecMerged;
  doubles[0] = ctx->lower[d];
  doubles[1] = ctx->upper[d];
  doubles[2] = ctx->lower[f];
  doubles[3] = ctx->upper[f];
  doubles[4] = h;
  if (w->stack->col_marks) {
    w->stack->col_marks[d] |= kColRecorded;
    w->stack->col_marks[f] |= kColRecorded;
  }
  return true;
}

// The bounds of x_f + h x_d.
void merged_bounds(const MipPresolveContext *ctx, int d, int f, double h, double *lo, double *hi) {
  const double ld = ctx->lower[d], ud = ctx->upper[d], lf = ctx->lower[f], uf = ctx->upper[f];
  const bool ldf = ld > -kActivityInfinity, udf = ud < kActivityInfinity;
  const bool lff = lf > -kActivityInfinity, uff = uf < kActivityInfinity;
  if (h < 0) {
    *lo = lff && udf ? lf + h * ud : -kStoredInfinity;
    *hi = ldf && uff ? uf + h * ld : kStoredInfinity;
  } else {
    *lo = lff && ldf ? lf + h * ld : -kStoredInfinity;
    *hi = uff && udf ? uf + h * ud : kStoredInfinity;
  }
}

// Merges d into f in row r2 (coefficients ad, af). false when the push failed.
bool merge_into(EliminationWork *w, int r2, const MergeCandidate &d, const MergeCandidate &f) {
  MipPresolveContext *ctx = w->ctx;
  const double h = d.coef / f.coef;
  double lo, hi;
  merged_bounds(ctx, d.col, f.col, h, &lo, &hi);
  if (!push_merged(w, d.col, f.col, h)) return false;
  const BbColumnBounds bd = mippresl_column_bounds(ctx, d.col);
  const BbColumnBounds bf = mippresl_column_bounds(ctx, f.col);
  take_out(w, r2, d.coef, bd);
  take_out(w, r2, f.coef, bf);
  ctx->lower[f.col] = lo;
  ctx->upper[f.col] = hi;
  put_in(w, r2, f.coef, mippresl_column_bounds(ctx, f.col));
  ctx->col_status[d.col] = -1;
  mippresl_drop_graph_node(ctx, d.col);
  mipeli_reset_candidate(w, f.col);
  if (w->counters) --w->counters->cols;
  return true;
}

// Continuous single-row columns of row r2 whose cost and coefficient are in the same ratio are
// merged into one column; one that ends free in an equation is written through it. 0 nothing,
// 1 merged or substituted, 3 out of memory.
int merge_parallel_singletons(EliminationWork *w, int r2, std::vector<MergeCandidate> *list) {
  if (list->size() > static_cast<size_t>(kMergeCandidateLimit)) return 0;
  // Sorted by the exact ratios: a comparison with a tolerance is no ordering; the scan below
  // takes ratios within the zero tolerance as equal.
  std::stable_sort(
      list->begin(), list->end(),
      [](const MergeCandidate &a, const MergeCandidate &b) { return a.ratio < b.ratio; });
  bool merged = false;
  for (size_t p = 0; p < list->size(); ++p) {
    const MergeCandidate &d = (*list)[p];
    if (!merge_column(*w, d.col)) continue;
    for (size_t q = p + 1; q < list->size(); ++q) {
      const MergeCandidate &f = (*list)[q];
      if (!merge_column(*w, f.col)) continue;
      if (std::fabs(f.ratio - d.ratio) > w->ztol) break;
      if (!merge_into(w, r2, d, f)) return kEliminateNoMemory;
      merged = true;
      const MipPresolveContext *ctx = w->ctx;
      if (ctx->lower[f.col] <= -kStoredInfinity && ctx->upper[f.col] >= kStoredInfinity &&
          row_sense(*w, r2) == kSenseEqual && substitute_free_singleton(w, f.col))
        return 1;
      if (w->push_failed) return kEliminateNoMemory;
      break;
    }
  }
  return merged ? 1 : 0;
}

// Step 4 of the follow-up: the candidates of the other row r2.
int merge_in_other_row(EliminationWork *w, int r2) {
  if (r2 < 0 || !row_live(*w, r2)) return 0;
  RowBuffer &c = w->other_row;
  mipeli_gather_row(w, r2, &c);
  const double sign = row_sense(*w, r2) < 0 ? -1.0 : 1.0;
  const double sigma = lp_of(*w).obj_sign;
  std::vector<MergeCandidate> list;
  for (int e = 0; e < c.size(); ++e) {
    const int k = c.cols[e];
    if (!merge_column(*w, k) || column_integral(*w, k)) continue;
    list.push_back({k, c.values[e], w->ctx->costs[k] * sigma / (c.values[e] * sign)});
  }
  if (list.size() < 2) return 0;
  return merge_parallel_singletons(w, r2, &list);
}

// The cheap reductions a substitution opened: the single-row columns of the pivot row (free in
// an equation: written through it; a slack-like singleton of an inequality: the row becomes an
// equation), j's other inequalities made tight by such a singleton, then the parallel
// single-row columns of j's other row.
int after_substitution(EliminationWork *w, int j, int r, int r2, const std::vector<int> &rows) {
  int result = 0;
  const std::vector<int> cols = w->pivot_row.cols;
  for (int k : cols) {
    if (k == j || w->ctx->col_status[k] != 1 || mippresl_column_nonlinear(w->ctx->lp, k)) continue;
    int s = -1;
    double d = 0;
    if (!single_entry(w, k, &s, &d) || row_stale(*w, s)) continue;
    if (row_sense(*w, s) != kSenseEqual) {
      if (!tighten_with_singleton(w, s, k, d)) continue;
      result = 1;
      break;
    }
    if (!w->push_failed && !column_integer(*w, k))
      result = std::max(result, substitute_singleton_at(w, k, s, d));
  }
  mipeli_release_column(w);
  result = std::max(result, tighten_rows_of_column(w, rows, r));
  const int merged = merge_in_other_row(w, r2);
  mipeli_release_column(w);
  if (merged > 2) return merged;
  return std::max(result, merged);
}

}  // namespace

int mipeli_substitute_column(EliminationWork *w, int r, int j, double d, int r2) {
  MipPresolveContext *ctx = w->ctx;
  BbLpData &lp = *ctx->lp;
  const Combination c{r, j, r2, d};
  const std::vector<int> rows_of_j = w->column.rows;
  lp.obj_constant += ctx->costs[j] * ctx->rhs[r] / d;
  lp.obj_flags |= kRowStale;
  mark_shared_columns(w, c);
  const RowBuffer &b = w->pivot_row;
  for (int e = 0; e < b.size(); ++e)
    if (b.cols[e] != j) combine_column(w, c, b.cols[e], b.values[e]);
  for (int k : b.cols) w->col_mark[k] = 0;
  w->singleton_rows.clear();
  shift_rows(w, c);
  ctx->col_status[j] = -1;
  mippresl_drop_graph_node(ctx, j);
  lp.row_flags[r] |= kRowIgnored;
  lp.row_class[r] = kRowSkipped;
  int result = 1;
  if (b.size() == 2) {
    const int e = b.cols[0] == j ? 1 : 0;
    if (!transfer_bounds(w, c, b.cols[e], b.values[e])) return -1;
  }
  const int rows = bound_singleton_rows(w);
  if (rows < 0 || rows > 2) return rows;
  mipeli_release_column(w);
  return std::max(result, after_substitution(w, j, r, r2, rows_of_j));
}
