// Pairs of two-term rows over one column pair: parallel pairs by their senses and right-hand
// sides, other pairs of inequalities by dominance over the columns shifted to their lower bounds.
#include "mippresolve/mip_two_term_rows.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/sparse_matrix.h"
#include "mippresolve/mip_gub_support.h"
#include "mippresolve/mip_reduction_support.h"
#include "mippresolve/mip_removal.h"
#include "presolve/lp_presolve.h"

namespace {

// The list needs room beyond the counters; below it the routine does nothing.
constexpr int kListRoom = 1000;
// An inequality pair made one equation needs this ratio both ways: a tolerance on one row's
// side would be scaled out of proportion on the other's.
constexpr double kEquationRatioLimit = 1e-4;
// Shifted right-hand sides of one sign are compared through their ratio only above this.
constexpr double kShiftedRhsLimit = 1e-4;

// One listed two-term row of x: the row, its other column (-1 once the row went) and the two
// coefficients.
struct TermRow {
  int row;
  int y;
  double of_x;
  double of_y;
};

struct PairTolerances {
  double eps;
  double btol;
};

// The list of (row, other column) pairs and the per-column counters, in the caller's arrays.
struct PairList {
  int *pairs;    // two ints per listed row
  int *counts;   // per column
  int *row_pos;  // per row, position + 1, or null
  int capacity;  // in pairs
  int size = 0;
  int row(int m) const { return pairs[2 * m]; }
  int &y(int m) { return pairs[2 * m + 1]; }
};

// The coefficient of column j in row i, from the row-wise copy.
double row_coefficient(const BbLpData *lp, int i, int j) {
  const SparseMatrix *rw = lp->row_matrix;
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p)
    if (lmatrix_plain_index(rw->index[p]) == j) return rw->value[p];
  return 0.0;
}

// Row i's other live column than x when i holds exactly two live terms, else -1.
int other_column(MipPresolveContext *ctx, int i, int x) {
  const BbLpData *lp = ctx->lp;
  if (mippresl_row_deleted(lp, i) || mippresl_row_excluded(lp, i) || lp->row_sense[i] == kSenseFree)
    return -1;
  mippresl_refresh_row(ctx, i);
  if (mipgub_live_count(lp, i) != 2) return -1;
  const SparseMatrix *rw = lp->row_matrix;
  int y = -1, live = 0;
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) {
    const int j = lmatrix_plain_index(rw->index[p]);
    if (rw->value[p] == 0.0 || ctx->col_status[j] < 0) continue;
    ++live;
    if (j != x && y < 0) y = j;
  }
  return live == 2 ? y : -1;
}

// Lists x's two-term rows and counts them per other column.
void collect_pairs(MipPresolveContext *ctx, int x, PairList *list) {
  const SparseMatrix *cw = ctx->lp->col_matrix;
  for (int p = cw->start[x]; p < cw->start[x + 1]; ++p) {
    const int i = cw->index[p];
    if (cw->value[p] == 0.0) continue;
    const int y = other_column(ctx, i, x);
    if (y < 0) continue;
    if (list->size == list->capacity) break;
    list->pairs[2 * list->size] = i;
    list->pairs[2 * list->size + 1] = y;
    if (list->row_pos) list->row_pos[i] = list->size + 1;
    ++list->size;
  }
  // The counters are cleared over the listed columns first, so that scratch the caller left
  // behind cannot count.
  for (int m = 0; m < list->size; ++m) list->counts[list->y(m)] = 0;
  for (int m = 0; m < list->size; ++m) ++list->counts[list->y(m)];
}

void clear_list(PairList *list) {
  for (int m = 0; m < list->size; ++m) {
    const int y = list->pairs[2 * m + 1];
    if (y >= 0) list->counts[y] = 0;
    if (list->row_pos) list->row_pos[list->row(m)] = 0;
  }
}

// Whether (h, g t) is parallel to (o, g): each coefficient within 10 eps of the multiple,
// relative to the largest coefficient of its own row, so that rows of tiny coefficients are not
// parallel whatever their ratio.
bool parallel(const TermRow &r1, const TermRow &r2, double eps) {
  const double z = r1.of_x / r2.of_x;
  const double tol1 = 10 * eps * std::max(std::fabs(r1.of_x), std::fabs(r1.of_y));
  const double tol2 = 10 * eps * std::max(std::fabs(r2.of_x), std::fabs(r2.of_y));
  return std::fabs(r1.of_y - r2.of_y * z) <= tol1 && std::fabs(r1.of_y / z - r2.of_y) <= tol2;
}

enum class Outcome { kNone, kDeleteFirst, kDeleteSecond, kEquationFirst, kInfeasible };

// Two parallel rows, r1 = z r2 in their coefficients: by table.
Outcome parallel_outcome(const MipPresolveContext *ctx, const TermRow &r1, const TermRow &r2,
                         const PairTolerances &tol) {
  const int s1 = ctx->lp->row_sense[r1.row], s2 = ctx->lp->row_sense[r2.row];
  const double b1 = ctx->rhs[r1.row], b2 = ctx->rhs[r2.row];
  const double z = r1.of_x / r2.of_x;
  const double t = b2 - b1 / z, w = -z * t;
  const double t1 = (std::fabs(b1) + 1) * tol.btol, t2 = (std::fabs(b2) + 1) * tol.btol;
  if (s1 == kSenseEqual) {
    if (s2 == kSenseEqual) {
      if (std::fabs(t) > t2) return Outcome::kInfeasible;
      return std::fabs(b1) < std::fabs(b2) ? Outcome::kDeleteFirst : Outcome::kDeleteSecond;
    }
    if (s2 == kSenseGreater ? t > t2 : t < -t2) return Outcome::kInfeasible;
    return Outcome::kDeleteSecond;
  }
  if (s2 == kSenseEqual) {
    if (s1 == kSenseGreater ? w > t1 : w < -t1) return Outcome::kInfeasible;
    return Outcome::kDeleteFirst;
  }
  // r1 bounds r2's expression by b1 / z from the side d.
  const int d = z > 0 ? s1 : -s1;
  if (d == s2) {
    const bool second_redundant = d == kSenseLess ? t >= 0 : t <= 0;
    return second_redundant ? Outcome::kDeleteSecond : Outcome::kDeleteFirst;
  }
  // Opposite sides: t is how far r2's bound lies inside r1's (positive: they cross).
  const double inside = d == kSenseLess ? t : -t;
  if (inside > t2) return Outcome::kInfeasible;
  if (inside >= -tol.btol / 100 && std::min(z, 1 / z) > kEquationRatioLimit)
    return Outcome::kEquationFirst;
  return Outcome::kNone;
}

// A row's right-hand side in its <= form with both columns shifted to their lower bounds (an
// infinite bound is not shifted; the caller compares only when both are finite).
double shifted_rhs(const MipPresolveContext *ctx, const TermRow &r, int x) {
  const int s = ctx->lp->row_sense[r.row];
  double a = s * ctx->rhs[r.row];
  if (ctx->lower[x] > -kActivityInfinity) a -= s * r.of_x * ctx->lower[x];
  if (ctx->lower[r.y] > -kActivityInfinity) a -= s * r.of_y * ctx->lower[r.y];
  return a;
}

// Two inequalities that are not parallel, both columns bounded below: in the shifted columns
// v >= 0 they read c1 v <= a1 and c2 v <= a2; with rho > 0 chosen by the signs of a1 and a2,
// rho c2 <= c1 entry by entry makes r2 hold wherever r1 does (codes 1 to 3), and rho c2 >= c1
// the other way round (codes 1, 2 and 4).
Outcome dominance_outcome(const MipPresolveContext *ctx, const TermRow &r1, const TermRow &r2,
                          int x, double eps) {
  const BbLpData *lp = ctx->lp;
  const int s1 = lp->row_sense[r1.row], s2 = lp->row_sense[r2.row];
  if (ctx->lower[x] <= -kActivityInfinity || ctx->lower[r1.y] <= -kActivityInfinity)
    return Outcome::kNone;
  const double a1 = shifted_rhs(ctx, r1, x), a2 = shifted_rhs(ctx, r2, x);
  const double z = std::fabs(r1.of_x / r2.of_x);
  int code = 0;
  double rho = 0;
  if (a1 == 0 && a2 == 0) {
    code = 1, rho = z * s2;
  } else if (a1 == 0 && a2 > 0) {
    code = 3, rho = z * s2;
  } else if (a1 != 0 && std::fabs(a1) > kShiftedRhsLimit && std::fabs(a2) > kShiftedRhsLimit &&
             a1 * a2 > 0) {
    code = 2, rho = a1 * s2 / a2;
  } else if (a2 == 0 && a1 > 0) {
    code = 4, rho = z * s2;
  } else {
    return Outcome::kNone;
  }
  int up = 0, down = 0;
  const double scaled[2] = {rho * r2.of_x, rho * r2.of_y}, own[2] = {s1 * r1.of_x, s1 * r1.of_y};
  for (int k = 0; k < 2; ++k) {
    up += scaled[k] > own[k] + eps;
    down += own[k] > scaled[k] + eps;
  }
  if (up == 0 && code <= 3) return Outcome::kDeleteSecond;
  if (up > 0 && down == 0 && code != 3) return Outcome::kDeleteFirst;
  return Outcome::kNone;
}

Outcome pair_outcome(const MipPresolveContext *ctx, const TermRow &r1, const TermRow &r2, int x,
                     const PairTolerances &tol) {
  if (parallel(r1, r2, tol.eps)) return parallel_outcome(ctx, r1, r2, tol);
  const BbLpData *lp = ctx->lp;
  if (lp->row_sense[r1.row] == kSenseEqual || lp->row_sense[r2.row] == kSenseEqual)
    return Outcome::kNone;
  return dominance_outcome(ctx, r1, r2, x, tol.eps);
}

TermRow term_row(const MipPresolveContext *ctx, int x, int row, int y) {
  return {row, y, row_coefficient(ctx->lp, row, x), row_coefficient(ctx->lp, row, y)};
}

void delete_row(MipPresolveContext *ctx, PresolveCounters *counters, int i) {
  mippresl_delete_row(i, ctx, counters, 0, 0, nullptr, nullptr, nullptr, 0);
}

// The partners of list position m: the later positions of the same other column, found by
// walking y's column when the caller keeps row positions and that column is the shorter walk.
template <typename Visit>
void for_each_partner(const MipPresolveContext *ctx, PairList *list, int m, Visit visit) {
  const int y = list->y(m), r1 = list->row(m);
  const SparseMatrix *cw = ctx->lp->col_matrix;
  const int column_length = cw->start[y + 1] - cw->start[y];
  if (list->row_pos && column_length < list->size - m - 1) {
    for (int p = cw->start[y]; p < cw->start[y + 1]; ++p) {
      const int r2 = cw->index[p];
      if (r2 == r1 || cw->value[p] == 0.0 || mippresl_row_deleted(ctx->lp, r2)) continue;
      const int k = list->row_pos[r2] - 1;
      if (k > m && list->y(k) == y && !visit(k)) return;
    }
    return;
  }
  for (int k = m + 1; k < list->size; ++k)
    if (list->y(k) == y && !visit(k)) return;
}

// Compares list position m with its partners; false when a pair is infeasible (*bad row set).
bool reduce_position(MipPresolveContext *ctx, PresolveCounters *counters, int x, PairList *list,
                     int m, const PairTolerances &tol, bool *changed, int *bad) {
  const int y = list->y(m);
  const TermRow r1 = term_row(ctx, x, list->row(m), y);
  if (r1.of_x == 0.0 || r1.of_y == 0.0) return true;
  bool feasible = true;
  for_each_partner(ctx, list, m, [&](int k) {
    const TermRow r2 = term_row(ctx, x, list->row(k), y);
    if (r2.of_x == 0.0 || r2.of_y == 0.0) return true;
    switch (pair_outcome(ctx, r1, r2, x, tol)) {
      case Outcome::kNone:
        return true;
      case Outcome::kInfeasible:
        *bad = r2.row;
        feasible = false;
        return false;
      case Outcome::kDeleteFirst:
        delete_row(ctx, counters, r1.row);
        *changed = true;
        return false;
      case Outcome::kEquationFirst:
        mipgub_make_equation(ctx, r1.row);
        [[fallthrough]];
      case Outcome::kDeleteSecond:
        delete_row(ctx, counters, r2.row);
        --list->counts[y];
        list->y(k) = -1;
        *changed = true;
        return true;
    }
    return true;
  });
  return feasible;
}

}  // namespace

int mipdup_duplicate_doubleton_rows(MipPresolveContext *ctx, int x,
                                    const MipPresolveTolerances *settings,
                                    PresolveCounters *counters, int *work, int len, int *row_pos,
                                    int *marks) {
  const BbLpData *lp = ctx->lp;
  if (!work || ctx->col_status[x] <= 1 || len < lp->col_count + kListRoom) return 0;
  const MipPresolveTolerances s = settings ? *settings : MipPresolveTolerances{};
  const PairTolerances tol{s.zero_tol, s.feas_tol};
  PairList list{marks ? work : work + lp->col_count, marks ? marks : work, row_pos,
                marks ? len / 2 : (len - lp->col_count) / 2};
  collect_pairs(ctx, x, &list);
  bool changed = false;
  int bad = -1;
  for (int m = 0; m + 1 < list.size && bad < 0; ++m) {
    const int y = list.y(m);
    if (y < 0 || list.counts[y] < 2 || mippresl_row_deleted(lp, list.row(m))) continue;
    reduce_position(ctx, counters, x, &list, m, tol, &changed, &bad);
    if (mippresl_row_deleted(lp, list.row(m))) {
      --list.counts[y];
      list.y(m) = -1;
    }
  }
  clear_list(&list);
  if (bad >= 0) return ~bad;
  return changed ? 1 : 0;
}

int mipdup_merge_doubleton_rows(MipPresolveContext *ctx, PresolveStack *,
                                const MipPresolveTolerances *settings, PresolveCounters *counters,
                                int x, double *, double *, int *work, int work_length) {
  const int r = mipdup_duplicate_doubleton_rows(ctx, x, settings, counters, work, work_length,
                                                nullptr, nullptr);
  return r < 0 ? kPassInfeasible : r;
}
