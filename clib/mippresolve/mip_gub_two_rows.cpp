// Binaries in two rows.
#include "mippresolve/mip_gub_two_rows.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/sparse_matrix.h"
#include "mippresolve/mip_clique_rows.h"
#include "mippresolve/mip_doubleton.h"
#include "mippresolve/mip_gub_support.h"
#include "presolve/lp_presolve.h"

namespace {

constexpr short kColLockedBothWays = 6;

// The rows of binary j: the raising and the lowering inequality; `usable` is false when j lies in
// an equation, an excluded row, or not in exactly one of each.
struct TwoRows {
  // When a direction occurs more than once this holds the last row found, so neither index means
  // anything unless usable is true.
  int raising = -1, lowering = -1;
  bool usable = false;
};

TwoRows rows_of(const MipPresolveContext *ctx, int j) {
  const BbLpData *lp = ctx->lp;
  const SparseMatrix *cw = lp->col_matrix;
  TwoRows t;
  int up = 0, down = 0;
  for (int p = cw->start[j]; p < cw->start[j + 1]; ++p) {
    const int r = cw->index[p];
    if (cw->value[p] == 0.0 || mippresl_row_deleted(lp, r)) continue;
    if (mippresl_row_excluded(lp, r) || lp->row_sense[r] == kSenseEqual) return t;
    // A coefficient of -2 in a >= row gives a positive product: raising j lowers the activity
    // towards the right-hand side, so the row counts as raising.
    if (cw->value[p] * lp->row_sense[r] > 0) {
      ++up;
      t.raising = r;
    } else {
      ++down;
      t.lowering = r;
    }
  }
  t.usable = up == 1 && down == 1;
  return t;
}

// Only the magnitude of the class changes and its sign is kept: -3 becomes -6, and 0 or 3 becomes
// 6.
void lock_both_ways(BbLpData *lp, int j) {
  short &cls = lp->col_class[j];
  cls = cls < 0 ? -kColLockedBothWays : kColLockedBothWays;
}

// The term count includes the slack, and rows_of lets only inequalities through, so the limit of 4
// means at most three columns.
bool short_knapsack_or_set_row(const BbLpData *lp, int i) {
  const int cls = lp->row_class[i];
  return (cls == kRowBinaryKnapsack && lp->term_count[i] <= 4) || cls == kRowUnitBinary ||
         cls == kRowSetCovering || cls == kRowSetCoveringReversed;
}

// Row i becomes an equation and goes to the two-entry reduction. 0 nothing, 1, or a final result.
int equation_to_doubleton(MipPresolveContext *ctx, PresolveStack *stack,
                          const MipPresolveTolerances *settings, PresolveCounters *counters, int i,
                          int *work, int work_length) {
  mipgub_make_equation(ctx, i);
  // The scratch array is passed on only when it has a place for each column; otherwise the
  // reduction is called without one.
  const bool fits = work_length >= ctx->lp->col_count;
  const int r = mippresl_doubleton_equation(ctx, stack, settings, counters, i, nullptr, nullptr,
                                            fits ? work : nullptr, fits ? work_length : 0);
  if (r < 0 || r > 2) return r;
  // Even when the reduction did nothing, the row has already become an equation, so the answer is
  // still a change.
  return kPassChanged;
}

// One binary j of two rows. 0, 1 or a final result.
int two_rows_of(MipPresolveContext *ctx, PresolveStack *stack,
                const MipPresolveTolerances *settings, PresolveCounters *counters, int j, int *work,
                int work_length) {
  BbLpData *lp = ctx->lp;
  const TwoRows t = rows_of(ctx, j);
  if (!t.usable) return kPassNoChange;
  const double cost = lp->obj_sense * ctx->costs[j];
  const bool gub_up = mipgub_is_gub_row(lp, t.raising),
             gub_down = mipgub_is_gub_row(lp, t.lowering);
  // A GUB row is needed because one literal fills it. Take x_j + x_k <= 1 as the raising row with
  // a cost <= 0: if both are 0, setting x_j to 1 makes it tight, loosens the lowering row and
  // costs nothing, so some optimum satisfies the equation. In a general knapsack row the same step
  // could stop short of the limit. A cost of 0 takes the raising row.
  if (gub_up && gub_down) {
    mipgub_make_equation(ctx, cost <= 0 ? t.raising : t.lowering);
    lock_both_ways(lp, j);
    return kPassChanged;
  }
  if (gub_up && cost <= 0) {
    // Three terms of an inequality are two columns and the slack, which leaves a two-entry
    // equation.
    if (lp->term_count[t.raising] == 3)
      return equation_to_doubleton(ctx, stack, settings, counters, t.raising, work, work_length);
    if (!short_knapsack_or_set_row(lp, t.lowering)) return kPassNoChange;
    mipgub_make_equation(ctx, t.raising);
    lock_both_ways(lp, j);
    return kPassChanged;
  }
  // This mirrors the case above, with j moving down to 0, but a lowering row of more than two
  // columns is left as it is.
  if (gub_down && cost >= 0 && lp->term_count[t.lowering] == 3)
    return equation_to_doubleton(ctx, stack, settings, counters, t.lowering, work, work_length);
  return kPassNoChange;
}

// The GUB equation E of three columns and the other row O of candidate j.
struct Partner {
  int equation = -1, other = -1;
};

// Relies on j having exactly two active rows, which candidate checks first. If both are GUB
// equations, `other` stays -1 and the pair is refused. An equation has no slack, so three terms
// are three columns.
Partner partner_rows(const MipPresolveContext *ctx, int j) {
  const BbLpData *lp = ctx->lp;
  const SparseMatrix *cw = lp->col_matrix;
  Partner s;
  for (int p = cw->start[j]; p < cw->start[j + 1]; ++p) {
    const int r = cw->index[p];
    if (cw->value[p] == 0.0 || mippresl_row_deleted(lp, r)) continue;
    if (mipgub_is_gub_row(lp, r) && lp->row_sense[r] == kSenseEqual)
      s.equation = r;
    else
      s.other = r;
  }
  if (s.equation < 0 || s.other < 0 || mippresl_row_excluded(lp, s.other) ||
      lp->term_count[s.equation] != 3)
    return Partner{};
  return s;
}

// The two other live columns of E and their coefficients.
struct Others {
  int col[2] = {-1, -1};
  double coef[2] = {0, 0};
  int count = 0;
};

Others others_in(const MipPresolveContext *ctx, int e, int j) {
  const SparseMatrix *rw = ctx->lp->row_matrix;
  Others o;
  for (int p = rw->start[e]; p < rw->start[e + 1]; ++p) {
    const int h = rw->index[p];
    if (rw->value[p] == 0.0 || h == j || !mipgub_column_live(ctx, h)) continue;
    // A third other column voids the result: the count goes back to 0 and candidate refuses j.
    if (o.count == 2) return Others{};
    o.col[o.count] = h;
    o.coef[o.count++] = rw->value[p];
  }
  return o;
}

bool candidate(const MipPresolveContext *ctx, int j) {
  if (ctx->col_status[j] != 2) return false;
  const Partner s = partner_rows(ctx, j);
  if (s.equation < 0) return false;
  const Others o = others_in(ctx, s.equation, j);
  if (o.count != 2) return false;
  // Substitution can cancel an entry of these columns in O, and a count above 2 leaves them in at
  // least two rows even then.
  return ctx->col_status[o.col[0]] > 2 && ctx->col_status[o.col[1]] > 2;
}

// Substitutes E into O for j: O less (A / P) E. 1 when done, 0 when the room was short.
int substitute(MipPresolveContext *ctx, PresolveCounters *counters, int j) {
  const Partner s = partner_rows(ctx, j);
  const Others o = others_in(ctx, s.equation, j);
  const double tol = ctx->tolerances ? ctx->tolerances->zero_tol : MipPresolveTolerances{}.zero_tol;
  const double ratio =
      mipgub_row_coefficient(ctx, s.other, j) / mipgub_row_coefficient(ctx, s.equation, j);
  int add_cols[2];
  double add_values[2];
  int adds = 0;
  for (int k = 0; k < 2; ++k) {
    if (mipgub_row_coefficient(ctx, s.other, o.col[k]) != 0.0) continue;
    add_cols[adds] = o.col[k];
    add_values[adds++] = -ratio * o.coef[k];
  }
  // The insertion comes first because it is the one step that can fail; up to here nothing has
  // been changed, so O stays intact on a return of 0.
  if (adds > 0 && !mipgub_insert_row_entries(ctx, counters, s.other, adds, add_cols, add_values))
    return 0;
  BbLpData *lp = ctx->lp;
  for (int k = 0; k < 2; ++k) {
    bool added = false;
    for (int q = 0; q < adds; ++q) added = added || add_cols[q] == o.col[k];
    // An inserted column already has its final value; in the example, subtracting again would turn
    // -3 into -6.
    if (added) continue;
    double v = mipgub_row_coefficient(ctx, s.other, o.col[k]) - ratio * o.coef[k];
    // A remainder below the tolerance becomes exactly 0, because mipgub_set_entry lowers the
    // counts only for that value.
    if (std::fabs(v) < tol) v = 0.0;
    mipgub_set_entry(ctx, counters, s.other, o.col[k], v);
  }
  mipgub_set_entry(ctx, counters, s.other, j, 0.0);
  ctx->rhs[s.other] -= ctx->rhs[s.equation] * ratio;
  // The old class described coefficients that O no longer has; left in place, it could make O pass
  // for a GUB row.
  lp->row_class[s.other] = kRowMixed;
  bblpdata_mark_stale(lp, s.other);
  mippresl_refresh_row(ctx, s.other);
  return 1;
}

}  // namespace

int mipgub_two_row_equalities(MipPresolveContext *ctx, PresolveStack *stack,
                              const MipPresolveTolerances *settings, PresolveCounters *counters,
                              int *work, int work_length) {
  const BbIpData &ip = *ctx->ip;
  int outcome = kPassNoChange;
  for (int q = 0; q < ip.int_col_count; ++q) {
    const int j = ip.int_col_list[q];
    // The rows are found anew for each binary, so equations made for earlier columns already count
    // against later ones.
    if (ctx->col_status[j] != 2 || ip.int_lower[q] != 0 || ip.int_upper[q] != 1) continue;
    const int r = two_rows_of(ctx, stack, settings, counters, j, work, work_length);
    if (r < 0 || r > 2) return r;
    if (r != kPassNoChange) outcome = kPassChanged;
  }
  return outcome;
}

int mipgub_substitute_by_gub_equality(MipPresolveContext *ctx, PresolveCounters *counters,
                                      int count, int *list) {
  int accepted = 0;
  for (int t = 0; t < count; ++t)
    if (candidate(ctx, list[t])) std::swap(list[accepted++], list[t]);
  if (accepted < 2) return 0;
  int done = 0;
  for (int t = 0; t < accepted; ++t)
    if (candidate(ctx, list[t])) done += substitute(ctx, counters, list[t]);
  return done;
}
