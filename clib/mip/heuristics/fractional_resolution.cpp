// The resolution of the columns the rounding passes leave fractional (see
// fractional_resolution.h).
#include "mip/heuristics/fractional_resolution.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/context/bnb_context.h"
#include "mip/heuristics/paired_rounding.h"
#include "mip/heuristics/rounding_passes.h"
#include "mip/heuristics/row_repair_maps.h"
#include "mip/heuristics/row_repair_toolkit.h"
#include "mipdata/column_classes.h"

namespace {

constexpr int kRowSearchMin = 3;   // fewer listed columns never use the row search
constexpr int kRowSearchMax = 20;  // listed columns at most, once node cuts ran
constexpr int kRowSearchMaxBeforeCuts = 100;
constexpr int kRowSizeLimit = 100;  // row entries the repairs may walk, once node cuts ran
constexpr int kCutEntryLimit = 49;  // listed columns' entries at most, once node cuts ran
constexpr int kCutFillLimit = 19;   // (row entries - count) x count at most
constexpr int kBlockedLimit = 10;   // more blocking rows, or remaining columns, end a sweep
// A value within this distance of an integer is not treated as fractional by the sole-blocker
// step, and a value just below zero is taken as it is, not by magnitude, in the row search score.
constexpr double kFracTol = 1e-5;

bool is_nonlinear(const MipBnbContext *ctx, int k) {
  return (bnbround_col_flags(ctx, k) & kColNonlinear) != 0;
}

double lower(const MipBnbContext *ctx, int k) {
  return ctx->node.col_lower[k];
}
double upper(const MipBnbContext *ctx, int k) {
  return ctx->node.col_upper[k];
}

// The slack of an inequality counts as one more entry: a row with 7 stored coefficients has size
// 8, or 7 when it is an equality.
int row_entries(const MipBnbContext *ctx, int i) {
  const SparseMatrix *rm = ctx->lpdata.row_matrix;
  return rm->start[i + 1] - rm->start[i] + (ctx->lpdata.row_sense[i] != kSenseEqual);
}

// Scans the column's entries in turn. A result of 0 also stands for "no entry in this row", which
// fits_row relies on to turn a column away from an inequality.
double entry_in_row(const MipBnbContext *ctx, int k, int i) {
  const RoundColumn col = bnbround_column(ctx, k);
  for (int e = 0; e < col.count; ++e)
    if (col.row(e) == i) return col.values[e];
  return 0;
}

// The integer floor of a unit move: b = max(lb, integer part of v).
double unit_base(const MipBnbContext *ctx, int j, double v) {
  return std::max(lower(ctx, j), std::trunc(v));
}

// The flag is only ever raised here, so one nonlinear column among many moves is enough to keep it
// at 1 for the whole walk.
void shift(MipBnbContext *ctx, int k, double value, double *w, double *s, double *z, int *changed) {
  bnbround_shift_column(k, value, ctx, w, s, z);
  if (changed && is_nonlinear(ctx, k)) *changed = 1;
}

// Whether column k fits row i (sign M, coefficient a) for the row search.
bool fits_row(const MipBnbContext *ctx, int k, int i, int M, double a) {
  const int cls = static_cast<unsigned char>(ctx->lpdata.row_class[i]);
  // Rows of these four classes accept the column without a look at its other rows; elsewhere the
  // repair counts decide.
  if (cls == kRowUnitBinary || cls == kRowSetPacking || cls == kRowSetPackingReversed ||
      cls == kRowUnitInteger)
    return true;
  const RepairColumnCounts n = bnbround_repair_counts(ctx, k);
  if (ctx->lpdata.row_sense[i] == kSenseEqual)
    return n.rows == n.down_free + 1 || n.rows == n.up_free + 1;
  // With a * M > 0 raising k uses up room in row i. The counts then ask that exactly one row be
  // free downward and all but one be free upward: for a column in 4 rows, down_free 1 and up_free
  // 3. The next test is the mirror image, and a coefficient of 0 passes neither.
  if (a * M > 0) return n.down_free == 1 && n.up_free == n.rows - 1;
  if (a * M < 0) return n.up_free == 1 && n.down_free == n.rows - 1;
  return false;
}

bool usable_row(const MipBnbContext *ctx, int i, const int *list, int count) {
  const int sign = ctx->lpdata.row_sense[i];
  const int M = sign == kSenseEqual ? 1 : sign;
  int entries = 0;
  for (int p = 0; p < count; ++p) {
    if (!fits_row(ctx, list[p], i, M, entry_in_row(ctx, list[p], i))) return false;
    entries += bnbround_column(ctx, list[p]).count;
  }
  if (ctx->node.node_cut_depth == 0) return true;
  const int cls = static_cast<unsigned char>(ctx->lpdata.row_class[i]);
  if (cls == kRowSetPacking || cls == kRowSetPackingReversed) return true;
  // The product bounds the row's other entries times the listed columns. With 4 listed columns, a
  // row of size 8 gives (8 - 4) * 4 = 16 and passes, while size 9 gives 20 and fails.
  return entries <= kCutEntryLimit && (row_entries(ctx, i) - count) * count <= kCutFillLimit;
}

float row_search_score(const MipBnbContext *ctx, int k, int i, const double *w) {
  const int sign = ctx->lpdata.row_sense[i];
  const int M = sign == kSenseEqual ? 1 : sign;
  const double x = lower(ctx, k) >= 0 || w[k] > -kFracTol ? w[k] : std::fabs(w[k]);
  const double f = std::max(0.0, x - std::trunc(x));
  return static_cast<float>(entry_in_row(ctx, k, i) * M > 0 ? f : 1 - f);
}

struct Walk {
  MipBnbContext *ctx;
  double *w, *s, *z;
  const RepairColumnMap *map;
  int *changed;

  bool flagged_equality(int i) const {
    return (bnbround_row_flags(ctx, i) & kRowHasAbsorbingColumn) ||
           bnbround_repair_map_entry(map, i) != 0;
  }

  // A floor for the tolerance: with a feas_tol of 1e-9 the repairs still accept residuals up to
  // 1e-6.
  double accept_tol() const { return std::max(ctx->settings.feas_tol, 1e-6); }

  // The single-row repair: j moves to t and the first one-sided column of r whose full move
  // brings r back makes it tight. False when no column qualifies (nothing moves).
  bool single_row_repair(int j, int r, double c, double t) {
    const BbLpData &lp = ctx->lpdata;
    const SparseMatrix *rm = lp.row_matrix;
    const int e = lp.row_sense[r];
    const double feas = ctx->settings.feas_tol, edge = accept_tol();
    if (e == kSenseEqual) return false;
    // Slack is right-hand side minus activity, so moving j from w[j] to t changes it by c * (w[j]
    // - t). With s = 0.2, c = 1, w[j] = 2.7 and t = 3 it becomes -0.1.
    const double after = s[r] + c * (w[j] - t);
    for (int p = rm->start[r]; p < rm->start[r + 1]; ++p) {
      const int k = lmatrix_plain_index(rm->index[p]);
      const double a = rm->value[p];
      const int cls = bnbround_class_of(ctx, k);
      if (k == j || a == 0) continue;
      // Each one-sided class is tried toward a single bound, and a column already within the
      // tolerance of that bound has nothing left to give.
      double bound;
      if (cls == kColLockedDown && w[k] < upper(ctx, k) - edge)
        bound = upper(ctx, k);
      else if (cls == kColLockedUp && w[k] > lower(ctx, k) + edge)
        bound = lower(ctx, k);
      else
        continue;
      // Tests the whole move to the bound first: if even that leaves r violated, no smaller move
      // can help. Nothing is shifted before a partner passes, so a false return leaves w, s and z
      // as they were.
      const double full = after - a * (bound - w[k]);
      if (!(e > 0 ? full > -feas : full < feas)) continue;
      const bool up = bound > w[k];
      // The step after / a brings the slack to exactly zero. With after = -0.1, a = -1 and w[k] =
      // 0 it gives x = 0.1; an integer partner is then rounded on toward its bound, to 1, because
      // rounding back would violate r again.
      double x = w[k] + after / a;
      x = up ? std::clamp(x, w[k], bound) : std::clamp(x, bound, w[k]);
      if (bnb_int_index(ctx, k) >= 0) x = up ? std::ceil(x) : std::floor(x);
      shift(ctx, j, t, w, s, z, changed);
      shift(ctx, k, x, w, s, z, changed);
      return true;
    }
    return false;
  }

  // The toolkit move of j; returns 1 when j was rounded, 0 when left, -1 when a repair failed.
  int toolkit_move(int j) {
    const int dirs = bnbround_move_directions(ctx, j, w, s);
    if (!dirs) return 0;
    const double ub = upper(ctx, j);
    const double b = unit_base(ctx, j, w[j]);
    // The downward target must leave the column at least one unit below its upper bound. With ub =
    // 3, a value of 2.7 goes down to 2, and a value already at 3 has b = 3 and ub < 4, so it also
    // goes to 2.
    const double target = (dirs & kMoveUpHolds) ? std::min(ub, b + 1) : (ub < b + 1 ? ub - 1 : b);
    shift(ctx, j, target, w, s, z, changed);
    const double t = accept_tol();
    const RoundColumn col = bnbround_column(ctx, j);
    // The slacks are read afresh for each row, since the repair of an earlier row may have changed
    // them. On -1 the column has already moved; column_walk then keeps it in the list and ends.
    for (int e = 0; e < col.count; ++e) {
      const int i = col.row(e);
      const int g = ctx->lpdata.row_sense[i];
      if (g == kSenseFree) continue;
      const bool violated = g == kSenseEqual ? std::fabs(s[i]) >= t : g * s[i] < -t;
      if (violated && bnbround_repair_row(ctx, i, nullptr, w, s, z, t) < 0) return -1;
    }
    return 1;
  }
};

// kLeft passes on to the next column, kEndSweep gives up the current sweep but allows another if
// something was resolved in it, and kEndWalk ends the walk at once.
enum class Step { kResolved, kLeft, kEndSweep, kEndWalk };

Step resolve_column(Walk &walk, int j, int remaining) {
  MipBnbContext *ctx = walk.ctx;
  const BbLpData &lp = ctx->lpdata;
  const double *s = walk.s;
  const double feas = ctx->settings.feas_tol;
  const double v = walk.w[j];
  double a = std::max(lower(ctx, j), std::trunc(v));
  // Truncation goes toward zero, so a negative value needs one more step down: -2.3 truncates to
  // -2 and becomes -3, which makes a and a + 1 the two neighbours. A value that is integral within
  // the tolerance, or a base at the lower bound, stays.
  if (a > v + ctx->settings.inttol && a > lower(ctx, j)) a -= 1;
  int l = 0, flagged = 0, u = 0, d = 0, up_row = -1, down_row = -1;
  double up_coef = 0, down_coef = 0;
  const RoundColumn col = bnbround_column(ctx, j);
  for (int k = 0; k < col.count; ++k) {
    const int i = col.row(k);
    const int e = lp.row_sense[i];
    const double c = col.values[k];
    if (e == kSenseFree) continue;
    if (e == kSenseEqual) {
      ++l;
      if (walk.flagged_equality(i)) ++flagged;
      continue;
    }
    // u counts the inequalities that a + 1 would violate and d those that a would. With e = 1, c =
    // 2, v = 2.7, a = 2 and s = 0.5, moving up leaves 2 * -0.3 + 0.5 = -0.1, so the row blocks up.
    // The remembered row is the last one found and is used only when its count is 1.
    if (c * e > 0 && (c * (v - a - 1) + s[i]) * e < -feas) ++u, up_row = i, up_coef = c;
    if (c * e < 0 && (c * (v - a) + s[i]) * e < -feas) ++d, down_row = i, down_coef = c;
  }
  if (l == 0) {
    if (u == 0 || d == 0) {
      // A blocked side decides the direction; with both sides open the cost does, and a zero cost
      // rounds down.
      const bool up = d > 0 || (u == 0 && lp.obj_sign * bnbround_cost(ctx, j) < 0);
      shift(ctx, j, up ? a + 1 : a, walk.w, walk.s, walk.z, walk.changed);
      return Step::kResolved;
    }
    if (d == 1)
      return walk.single_row_repair(j, down_row, down_coef, a) ? Step::kResolved : Step::kLeft;
    if (u == 1)
      return walk.single_row_repair(j, up_row, up_coef, a + 1) ? Step::kResolved : Step::kLeft;
  } else if (flagged < l) {
    if (l == 1 && (u == 0 || d == 0)) return Step::kLeft;
    if (l > 1 && l - flagged != 1) return Step::kEndSweep;
    if ((u > kBlockedLimit && d > kBlockedLimit) || remaining > kBlockedLimit)
      return Step::kEndSweep;
    return Step::kLeft;
  }
  const int moved = walk.toolkit_move(j);
  if (moved < 0) return Step::kEndWalk;
  return moved ? Step::kResolved : Step::kLeft;
}

// The column walk over the list; returns the number left.
int column_walk(Walk &walk, int *list, int count) {
  bool progress = true;
  // Moves and repairs change the slacks, so a column left in one sweep may go through in the next.
  // Another sweep needs progress, and progress shortens the list, so the loop ends.
  while (progress && count > 0) {
    progress = false;
    for (int p = 0; p < count;) {
      const Step step = resolve_column(walk, list[p], count);
      if (step == Step::kEndWalk) return count;
      if (step == Step::kEndSweep) break;
      if (step == Step::kLeft) {
        ++p;
        continue;
      }
      // The last column fills the gap and p stays, so that column is examined next. The unresolved
      // columns thus remain a prefix: resolving the first of 4, 9, 7 leaves 7, 9.
      list[p] = list[--count];
      progress = true;
    }
  }
  return count;
}

// The row search on the first usable collected row: -1 failure, 1 resolved, 0 go on.
int row_search(MipBnbContext *ctx, double *w, double *s, double *z, int *list, int count,
               const int *rows, int row_count, const int *row_mark, int *work_tail, int tail_size,
               const RepairColumnMap *map) {
  for (int r = 0; r < row_count; ++r) {
    const int i = rows[r];
    // row_mark holds the number of listed columns with an entry in the row, so equality with count
    // means that the row holds them all.
    if (row_mark[i] != count || bnbround_repair_map_entry(map, i) != 0) continue;
    if (!usable_row(ctx, i, list, count)) continue;
    std::vector<PricedColumn> scored(count);
    for (int p = 0; p < count; ++p) scored[p] = {list[p], row_search_score(ctx, list[p], i, w)};
    std::stable_sort(
        scored.begin(), scored.end(),
        [](const PricedColumn &a, const PricedColumn &b) { return a.price > b.price; });
    std::vector<int> &marks = ctx->work.col_mark;
    for (int p = 0; p < count; ++p) list[p] = scored[p].col, marks[list[p]] = p + 1;
    int n = count;
    const int limit = ctx->node.node_cut_depth != 0 ? kRowSizeLimit : -1;
    const int rc = bnbround_round_within_row(ctx, i, &n, list, marks.data(), w, s, z, work_tail,
                                             tail_size, limit);
    // Clears through scored, not list, because the rounding compacts the list in place and may
    // have overwritten some of its entries.
    for (int p = 0; p < count; ++p) marks[scored[p].col] = 0;
    if (rc < 0) return -1;
    // Only the first usable row is tried. A 0 comes back for an equality before anything has
    // moved, so the column walk can continue from the same point, with the list merely reordered
    // by score.
    return rc == 2 ? 1 : 0;
  }
  return 0;
}

// Growing row_mark resets it entirely, while growing col_mark zeroes just the new tail, so its old
// entries must already be zero.
void ensure_marks(MipBnbContext *ctx) {
  BnbWorkArrays &work = ctx->work;
  if (static_cast<int>(work.row_mark.size()) < ctx->lpdata.row_count)
    work.row_mark.assign(ctx->lpdata.row_count, 0);
  if (static_cast<int>(work.col_mark.size()) < ctx->lpdata.col_count)
    work.col_mark.resize(ctx->lpdata.col_count, 0);
}

}  // namespace

int bnbround_round_within_row(MipBnbContext *ctx, int r, int *count, int *listed, int *marks,
                              double *w, double *s, double *z, int *moves, int move_capacity,
                              int row_limit) {
  const BbLpData &lp = ctx->lpdata;
  const int e = lp.row_sense[r];
  if (e == kSenseEqual || e == kSenseFree) return 0;
  const double c = std::min(1e-6, ctx->settings.feas_tol / 10);
  const int n = *count;
  for (int p = 0; p < n; ++p) {
    const int j = listed[p];
    const double b0 = unit_base(ctx, j, w[j]);
    // Keeps b + 1 within the upper bound, so that the unit move back across stays possible.
    const double b = upper(ctx, j) < b0 + 1 ? upper(ctx, j) - 1 : b0;
    const double a = entry_in_row(ctx, j, r);
    bnbround_shift_column(j, a * e > 0 ? b : std::min(upper(ctx, j), b + 1), ctx, w, s, z);
  }
  // The fractional integers whose only blocking row is r go the way that eases r.
  for (const HeuristicsSeam::RepairEntry &entry : bnbround_sole_blocker_entries(ctx, r)) {
    const int k = entry.col;
    if (marks[k] || std::fabs(w[k] - std::round(w[k])) <= kFracTol) continue;
    const double x = entry.dirs > 0 ? std::min(upper(ctx, k), std::ceil(w[k]))
                                    : std::max(lower(ctx, k), std::floor(w[k]));
    // Unlike the listed columns these are moved only if r still holds afterwards, and they are not
    // marked, so later repairs may use them.
    if (e * (s[r] - entry.value * (x - w[k])) >= -c) bnbround_shift_column(k, x, ctx, w, s, z);
  }
  const SparseMatrix *rm = lp.row_matrix;
  for (int p = 0; p < n; ++p) {
    const int j = listed[p];
    const double a = entry_in_row(ctx, j, r);
    const double x = a * e > 0 ? w[j] + 1 : w[j] - 1;
    if (x > upper(ctx, j) || x < lower(ctx, j)) continue;
    // A move back costs r exactly |a| of its room, and earlier columns use it first. With e = 1, s
    // = 1.5 and two coefficients of 1, the first crosses and leaves 0.5, and the second stays.
    if (e * s[r] - std::fabs(a) >= -c) bnbround_shift_column(j, x, ctx, w, s, z);
  }
  if (e * s[r] < -c) return -1;
  int kept = 0, recorded = 0;
  for (int p = 0; p < n; ++p) {
    const int j = listed[p];
    const RoundColumn col = bnbround_column(ctx, j);
    bool violated = false;
    for (int q = 0; q < col.count; ++q) {
      const int i = col.row(q);
      const int g = lp.row_sense[i];
      // Inequalities can be repaired in the next pass, but equalities are not repaired here, so a
      // residual at one ends the attempt.
      if (g == kSenseEqual && std::fabs(s[i]) > c) return -1;
      if (g != kSenseEqual && g != kSenseFree && g * s[i] < -c) violated = true;
    }
    if (violated) {
      listed[kept++] = j;
      continue;
    }
    // A column whose rows all hold leaves the list and loses its mark, which makes it available to
    // the repairs below.
    marks[j] = 0;
    for (int q = 0; q < col.count; ++q) {
      const int i = col.row(q);
      const int g = lp.row_sense[i];
      if (g == kSenseEqual || g == kSenseFree || !(g * s[i] > 10 * c)) continue;
      for (int t = rm->start[i]; t < rm->start[i + 1] && recorded < move_capacity; ++t) {
        const int k = lmatrix_plain_index(rm->index[t]);
        const double oriented = g * rm->value[t];
        if (k == j || marks[k]) continue;
        // The sign is the direction and the offset of one lets column 0 carry a sign: 5 downward
        // is stored as -6. The two tests exclude each other, so one pass of the loop adds at most
        // one record and the capacity check holds.
        if (oriented > 0 && w[k] < upper(ctx, k) - c) moves[recorded++] = k + 1;
        if (oriented < 0 && w[k] > lower(ctx, k) + c) moves[recorded++] = -(k + 1);
      }
    }
  }
  *count = kept;
  int total = 0;
  for (int p = 0; p < kept; ++p) {
    const RoundColumn col = bnbround_column(ctx, listed[p]);
    for (int q = 0; q < col.count; ++q) {
      const int i = col.row(q);
      const int g = lp.row_sense[i];
      if (g == kSenseEqual && std::fabs(s[i]) > c) return -1;
      if (g == kSenseEqual || g == kSenseFree || g * s[i] >= -c) continue;
      // The sum runs over all repaired rows and is tested before the repair: with a limit of 100,
      // rows of 60 and 50 entries fail at the second.
      total += row_entries(ctx, i);
      if (row_limit > 0 && total > row_limit) return -1;
      if (bnbround_repair_row(ctx, i, marks, w, s, z, c) < 0) return -1;
    }
  }
  // The pushes come last, so that room is spent only once the violated rows have been repaired.
  for (int m = 0; m < recorded; ++m) {
    const int k = moves[m] > 0 ? moves[m] - 1 : -moves[m] - 1;
    bnbround_push_column(ctx, k, w, s, z, c, moves[m] > 0);
  }
  return 2;
}

int bnbround_fix_remaining_fractionals(MipBnbContext *ctx, double *w, double *s, double *z,
                                       int *int_work, int *count, int work_size,
                                       const RepairColumnMap *repair_map, int *changed) {
  *changed = 0;
  const int m = ctx->lpdata.row_count;
  int n = *count;
  // The work array is laid out as n listed columns, up to m touched rows, then a tail for the
  // recorded moves.
  if (work_size < m + n) return 0;
  ensure_marks(ctx);
  std::vector<int> &row_mark = ctx->work.row_mark;
  int *rows = int_work + n;
  int row_count = 0;
  bool nonlinear = false;
  for (int p = 0; p < n; ++p) {
    const int j = int_work[p];
    nonlinear = nonlinear || is_nonlinear(ctx, j);
    const RoundColumn col = bnbround_column(ctx, j);
    for (int e = 0; e < col.count; ++e) {
      const int i = col.row(e);
      if (row_mark[i]++ == 0) rows[row_count++] = i;
    }
  }
  const int max_list = ctx->node.node_cut_depth == 0 ? kRowSearchMaxBeforeCuts : kRowSearchMax;
  int result = 0;
  // Nonlinear columns go straight to the walk, which reports their moves through changed;
  // bnbround_round_within_row has no such argument. The size test leaves a tail of more than 2 * n
  // ints.
  if (n >= kRowSearchMin && m + 3 * n < work_size && !nonlinear && n <= max_list) {
    result = row_search(ctx, w, s, z, int_work, n, rows, row_count, row_mark.data(),
                        int_work + m + n, work_size - m - n, repair_map);
    if (result == 1) n = 0;
  }
  if (result >= 0 && n > 0) {
    Walk walk{ctx, w, s, z, repair_map, changed};
    n = column_walk(walk, int_work, n);
  }
  // Must run before the failure return as well: the next call counts up from zero in these marks.
  for (int r = 0; r < row_count; ++r) row_mark[rows[r]] = 0;
  if (result < 0) return -1;
  *count = n;
  return n == 0 ? 1 : 0;
}
