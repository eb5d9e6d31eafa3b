// The dual bound pass (mippresolve/mip_dual_bounds.h). Thresholds are read from the rows'
// incremental sums with the column's own contribution taken out: a row holds whatever the other
// columns do from the threshold on exactly when every other term has a finite contribution on
// the side that makes the row worst.
#include "mippresolve/mip_dual_bounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "mippresolve/mip_divisibility_step.h"
#include "mippresolve/mip_reduction_support.h"
#include "mippresolve/mip_removal.h"
#include "mippresolve/mip_row_tests.h"
#include "mippresolve/mip_singleton_columns.h"
#include "mippresolve/mip_two_row_integers.h"
#include "presolve/presolve_matrix.h"

namespace {

// Bounds beyond these are never imposed: the thresholds come from sums that lose digits there.
constexpr double kOneSidedLimit = 1e5;
constexpr double kTwoSidedBelow = -1000;  // the upper bound drops only to values above this
constexpr double kTwoSidedAbove = 1000;   // the lower bound rises only to values below this
constexpr double kUpperDropLimit = 1e6;
constexpr double kIntThresholdLimit = 1e8;
constexpr double kNoThreshold = 1e30;
// Kept bounds of an implied-free candidate's neighbours: moderate bounds only, for a column of
// few rows whose equation is short enough to be worth eliminating.
constexpr double kKeptBoundLimit = 1e4;
constexpr int kImpliedFreeRows = 4;
constexpr int kImpliedFreeFill = 100;

bool final_result(int r) {
  return r < 0 || r > 2;
}

struct DualPass {
  MipPresolveContext *ctx;
  PresolveStack *stack;
  PresolveCounters *counters;
  MipPresolveTolerances tol;
  const MipDualBoundsRequest &request;
  double eps, delta;
  bool bounds_changed = false, rows_deleted = false;
  std::vector<int> listed;         // rows a one-sided column satisfies over its whole range
  std::vector<int> marks;          // per column, zero between uses (the two-row reduction)
  std::vector<uint8_t> kept_rows;  // per row: its columns' bounds are kept (implied-free step)
};

// A column's active rows as they lock it.
struct Locks {
  int up = 0, down = 0, equations = 0;
  bool excluded = false;  // a nonlinear row: no dual argument holds
};

Locks locks_of(const MipPresolveContext *ctx, int j) {
  const BbLpData *lp = ctx->lp;
  const SparseMatrix *cw = lp->col_matrix;
  Locks l;
  for (int p = cw->start[j]; p < cw->start[j + 1]; ++p) {
    const int i = cw->index[p];
    if (cw->value[p] == 0.0 || mippresl_row_deleted(lp, i)) continue;
    if (mippresl_row_excluded(lp, i)) l.excluded = true;
    const int sense = lp->row_sense[i];
    if (sense == kSenseEqual)
      ++l.equations;
    else if (sense != kSenseFree)
      (cw->value[p] * sense > 0 ? l.up : l.down) += 1;
  }
  return l;
}

// The sums of row i without column j's term (bounds b): the other terms' count, finite counts and
// residuals, the slack counted as a term.
struct Without {
  int others, min_finite, max_finite;
  double min_residual, max_residual;
};

Without without_column(const BbLpData *lp, int i, double a, const BbColumnBounds &b) {
  Without w{lp->term_count[i] - 1, lp->min_finite[i], lp->max_finite[i], lp->min_residual[i],
            lp->max_residual[i]};
  const bool min_at_lower = a > 0;
  const bool min_finite = min_at_lower ? b.lo_finite : b.up_finite;
  const bool max_finite = min_at_lower ? b.up_finite : b.lo_finite;
  if (min_finite) {
    --w.min_finite;
    w.min_residual += a * (min_at_lower ? b.lo : b.up);
  }
  if (max_finite) {
    --w.max_finite;
    w.max_residual += a * (min_at_lower ? b.up : b.lo);
  }
  return w;
}

// The threshold of row i for column j (coefficient a): raising j up to it (an up-locking row) or
// from it on (a down-locking row) the row holds whatever the others do. False when some other
// term is infinite on the row's worst side. The slack of an inequality is infinite on exactly
// that side, so it is left out of the count.
bool row_threshold(const BbLpData *lp, int i, double a, const BbColumnBounds &b, double *t) {
  const Without w = without_column(lp, i, a, b);
  const int others = w.others - 1;  // the slack is one of the terms
  if (lp->row_sense[i] == kSenseLess) {
    if (w.max_finite != others) return false;
    *t = w.max_residual / a;
  } else {
    if (w.min_finite != others) return false;
    *t = w.min_residual / a;
  }
  return true;
}

// Every live term of row i has a finite bound on the side that makes the row's activity worst.
bool worst_side_finite(const MipPresolveContext *ctx, int i) {
  const SparseMatrix *rw = ctx->lp->row_matrix;
  const int sense = ctx->lp->row_sense[i];
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) {
    const int k = rw->index[p];
    if (rw->value[p] == 0.0 || ctx->col_status[k] < 0) continue;
    const BbColumnBounds b = mippresl_column_bounds(ctx, k);
    if (!(rw->value[p] * sense > 0 ? b.up_finite : b.lo_finite)) return false;
  }
  return true;
}

// Raises the kept bounds to the worst-side bounds of row i's columns, which its deletion relies
// on.
void keep_row_bounds(DualPass &P, int i) {
  const MipDualBoundsRequest &rq = P.request;
  if (!rq.kept_lower || !rq.kept_upper) return;
  const MipPresolveContext *ctx = P.ctx;
  const SparseMatrix *rw = ctx->lp->row_matrix;
  const int sense = ctx->lp->row_sense[i];
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) {
    const int k = rw->index[p];
    if (rw->value[p] == 0.0 || ctx->col_status[k] < 0) continue;
    if (rw->value[p] * sense > 0)
      rq.kept_upper[k] = std::min(rq.kept_upper[k], ctx->upper[k]);
    else
      rq.kept_lower[k] = std::max(rq.kept_lower[k], ctx->lower[k]);
  }
}

// Deletes the satisfied inequality row i when every worst-side bound it relies on is finite.
void delete_satisfied_row(DualPass &P, int i) {
  const BbLpData *lp = P.ctx->lp;
  if (mippresl_row_deleted(lp, i) || lp->row_sense[i] == kSenseEqual) return;
  if (!worst_side_finite(P.ctx, i)) return;
  keep_row_bounds(P, i);
  mippresl_delete_row(i, P.ctx, P.counters, 0, 0, nullptr, nullptr, nullptr, 0);
  P.bounds_changed = P.rows_deleted = true;
}

// Removes column j once its bounds met. False when the stack cannot grow.
bool remove_if_fixed(DualPass &P, int j) {
  MipPresolveContext *ctx = P.ctx;
  const int k = mippresl_integer_index(ctx, j);
  if (k >= 0) {
    if (ctx->ip->int_lower[k] != ctx->ip->int_upper[k]) return true;
    mippresl_touch_row_columns(ctx, j);
    return mippresl_remove_fixed_column(ctx, P.stack, j, P.counters, 1, 19) != 0;
  }
  if (std::fabs(ctx->lower[j] - ctx->upper[j]) > P.tol.zero_tol) return true;
  mippresl_set_upper(ctx, j, ctx->lower[j]);
  mippresl_touch_row_columns(ctx, j);
  return mippresl_remove_column_at_value(ctx, P.stack, j, P.counters) != 0;
}

// Moves column j's lower (upper) bound to v, an integer column's integer bound with it.
void raise_lower(DualPass &P, int j, double v) {
  mippresl_declare_dual_move(P.ctx, j);
  const int k = mippresl_integer_index(P.ctx, j);
  if (k >= 0)
    mippresl_set_int_lower(P.ctx, j, k, static_cast<int>(v));
  else
    mippresl_set_lower(P.ctx, j, v);
  P.bounds_changed = true;
}
void drop_upper(DualPass &P, int j, double v) {
  mippresl_declare_dual_move(P.ctx, j);
  const int k = mippresl_integer_index(P.ctx, j);
  if (k >= 0)
    mippresl_set_int_upper(P.ctx, j, k, static_cast<int>(v));
  else
    mippresl_set_upper(P.ctx, j, v);
  P.bounds_changed = true;
}

// A column locked one way only (up: only raising it can violate its rows) whose objective does
// not penalise that move: it moves as far as every row holds whatever the others do. When it
// cannot move, the rows its whole range satisfies go. False when the stack cannot grow.
bool one_sided(DualPass &P, int j, bool up) {
  MipPresolveContext *ctx = P.ctx;
  BbLpData *lp = ctx->lp;
  const SparseMatrix *cw = lp->col_matrix;
  const BbColumnBounds b = mippresl_column_bounds(ctx, j);
  const bool integer = mippresl_integer_index(ctx, j) >= 0;
  double y = up ? kNoThreshold : -kNoThreshold;
  bool complete = true;
  P.listed.clear();
  for (int p = cw->start[j]; p < cw->start[j + 1] && complete; ++p) {
    const int i = cw->index[p];
    if (cw->value[p] == 0.0 || mippresl_row_deleted(lp, i)) continue;
    mippresl_refresh_row(ctx, i);
    double t = 0;
    complete = row_threshold(lp, i, cw->value[p], b, &t);
    if (!complete) break;
    y = up ? std::min(y, t) : std::max(y, t);
    if (up ? (b.up_finite && t >= b.up) : (b.lo_finite && t <= b.lo)) P.listed.push_back(i);
  }
  if (integer && std::fabs(y) < kOneSidedLimit) y = up ? std::floor(y) : std::ceil(y);
  const bool moves = up ? y > b.lo + P.eps : y < b.up - P.eps;
  if (complete && moves && std::fabs(y) < kOneSidedLimit) {
    if (up)
      raise_lower(P, j, std::min(b.up, y));
    else
      drop_upper(P, j, std::max(b.lo, y));
    return remove_if_fixed(P, j);
  }
  for (int i : P.listed) delete_satisfied_row(P, i);
  return true;
}

// The thresholds of a column locked both ways: from `down` on every down-locking row holds,
// up to `up` every up-locking row; kNoThreshold where some row has no finite threshold.
struct Thresholds {
  double down, up;
};

Thresholds two_sided_thresholds(DualPass &P, int j, const BbColumnBounds &b) {
  MipPresolveContext *ctx = P.ctx;
  BbLpData *lp = ctx->lp;
  const SparseMatrix *cw = lp->col_matrix;
  Thresholds th{b.lo_finite ? b.lo : -kNoThreshold, b.up_finite ? b.up : kNoThreshold};
  bool down_open = true, up_open = true;
  for (int p = cw->start[j]; p < cw->start[j + 1]; ++p) {
    const int i = cw->index[p];
    const double a = cw->value[p];
    if (a == 0.0 || mippresl_row_deleted(lp, i)) continue;
    mippresl_refresh_row(ctx, i);
    const bool up_lock = a * lp->row_sense[i] > 0;
    double t = 0;
    const bool found = row_threshold(lp, i, a, b, &t);
    if (up_lock) {
      up_open = up_open && found;
      if (found) th.up = std::min(th.up, t);
    } else {
      down_open = down_open && found;
      if (found) th.down = std::max(th.down, t);
    }
  }
  if (!down_open) th.down = kNoThreshold;
  if (!up_open) th.up = -kNoThreshold;
  return th;
}

// An integer threshold rounded up (down), noise within the zero tolerance past a whole number not
// costing a unit.
double round_up(const DualPass &P, double t) {
  return std::ceil(t - P.tol.zero_tol);
}
double round_down(const DualPass &P, double t) {
  return std::floor(t + P.tol.zero_tol);
}

// The objective prefers column j low (s >= 0): the upper bound drops to the down threshold.
void upper_down(DualPass &P, int j, double t) {
  const MipPresolveContext *ctx = P.ctx;
  const bool integer = mippresl_integer_index(ctx, j) >= 0;
  const double l = ctx->lower[j], u = ctx->upper[j];
  if (!(t > kTwoSidedBelow && t < u - P.eps)) return;
  if (integer) {
    if (t >= kIntThresholdLimit) return;
    t = round_up(P, t);
  } else if (t < u - P.delta && std::fabs(l - t) <= (std::fabs(t) + 1) * P.delta &&
             std::fabs(l - t) > P.tol.zero_tol) {
    // Not left almost fixed: a column fixed within a tolerance invites a wrong fixing later.
    t += t < kTwoSidedAbove ? 1 : t / 1000;
  }
  if (t < u - P.eps && t < kUpperDropLimit) drop_upper(P, j, t);
}

// The objective prefers column j high (s <= 0): the lower bound rises to the up threshold.
bool lower_up(DualPass &P, int j, double t) {
  const MipPresolveContext *ctx = P.ctx;
  const bool integer = mippresl_integer_index(ctx, j) >= 0;
  const double l = ctx->lower[j], u = ctx->upper[j];
  if (!integer && t < kTwoSidedAbove && t > l + P.delta &&
      std::fabs(u - t) <= (std::fabs(t) + 1) * P.delta && std::fabs(u - t) > P.tol.zero_tol) {
    t -= t > kTwoSidedBelow ? 1 : std::fabs(t) / 1000;
    t = std::min(u, t);
  }
  if (!(t < kTwoSidedAbove && t > l + P.eps && t > -kUpperDropLimit)) return true;
  if (integer) t = round_down(P, t);
  if (t <= l) return true;
  raise_lower(P, j, std::min(t, u));
  return remove_if_fixed(P, j);
}

// An integer column with one row of each lock kind and finite bounds, through the two-row
// reduction.
bool two_row_integer(DualPass &P, int j, const Locks &l, double s) {
  MipPresolveContext *ctx = P.ctx;
  const int k = mippresl_integer_index(ctx, j);
  if (k < 0 || l.up != 1 || l.down != 1 || ctx->col_status[j] != 2) return true;
  const BbColumnBounds b = mippresl_column_bounds(ctx, j);
  if (!b.lo_finite || !b.up_finite || b.up - b.lo <= 1) return true;
  if (P.marks.empty()) P.marks.assign(static_cast<size_t>(ctx->lp->col_count), 0);
  if (!mippre_two_row_integer_bounds(ctx, j, s, &P.marks)) return true;
  P.bounds_changed = true;
  return remove_if_fixed(P, j);
}

// Whether inequality row i alone keeps continuous column j within its bounds (within tau) for
// every value of the row's other columns, were the row an equation: then j can always make it
// tight.
bool row_implies_bounds(DualPass &P, int j, int i, double a) {
  MipPresolveContext *ctx = P.ctx;
  const BbLpData *lp = ctx->lp;
  if (mippresl_row_deleted(lp, i) || mippresl_row_excluded(lp, i)) return false;
  mippresl_refresh_row(ctx, i);
  const BbColumnBounds b = mippresl_column_bounds(ctx, j);
  const Without w = without_column(lp, i, a, b);
  // The slack is finite on one side only: every other column must be finite on both.
  const int slack_side = lp->row_sense[i] == kSenseLess ? w.min_finite : w.max_finite;
  const int other_side = lp->row_sense[i] == kSenseLess ? w.max_finite : w.min_finite;
  if (slack_side != w.others || other_side != w.others - 1) return false;
  const double lambda = (a > 0 ? w.max_residual : w.min_residual) / a;
  const double mu = (a > 0 ? w.min_residual : w.max_residual) / a;
  const double tau = std::max(P.tol.zero_tol, std::min(P.tol.feas_tol, 1e-8));
  return b.lo_finite && b.up_finite && b.lo <= lambda + tau && b.up >= mu - tau;
}

// A continuous column of one up-locking and one down-locking row: when the objective prefers it
// towards the limit of one of them and that row keeps it within its bounds, some optimum has the
// row tight, and the row becomes an equation.
void row_to_equation(DualPass &P, int j, const Locks &l, double s) {
  MipPresolveContext *ctx = P.ctx;
  BbLpData *lp = ctx->lp;
  if (mippresl_integer_index(ctx, j) >= 0 || l.up != 1 || l.down != 1 || ctx->col_status[j] != 2)
    return;
  const SparseMatrix *cw = lp->col_matrix;
  for (int p = cw->start[j]; p < cw->start[j + 1]; ++p) {
    const int i = cw->index[p];
    const double a = cw->value[p];
    if (a == 0.0 || mippresl_row_deleted(lp, i)) continue;
    const bool up_lock = a * lp->row_sense[i] > 0;
    if (!(up_lock ? s <= 0 : s >= 0) || !row_implies_bounds(P, j, i, a)) continue;
    mippresl_declare_dual_move(ctx, j);
    lp->row_sense[i] = kSenseEqual;
    bblpdata_mark_stale(lp, i);
    mippresl_refresh_row(ctx, i);
    P.bounds_changed = true;
    return;
  }
}

// Whether column k (normalised coefficient d in the <= form of j's single up-locking row r1,
// where j has a1 > 0) can take over r1's room from j: moving k the way that uses room (up for
// d > 0, down for d < 0) violates none of its other rows, and per unit of room it is at least as
// profitable as j. An integer k stands in unit for unit, so only for an integer j, using no more
// room per unit and gaining no less.
bool takes_over(const DualPass &P, int k, double d, double a1, double s, bool j_integer) {
  const MipPresolveContext *ctx = P.ctx;
  if (mippresl_column_nonlinear(ctx->lp, k)) return false;
  const Locks lk = locks_of(ctx, k);
  if (lk.excluded || lk.equations > 0 || (d > 0 ? lk.up : lk.down) != 1) return false;
  const double sk = ctx->lp->obj_sense * ctx->costs[k];
  if (mippresl_integer_index(ctx, k) < 0) return s >= sk * a1 / d;
  if (!j_integer) return false;
  return d > 0 ? s >= sk && a1 >= d : s >= -sk && a1 >= -d;
}

// The objective prefers column j high (s < 0) but its single up-locking row r1 holds it: above
// the down threshold t, j only takes room in r1 that the columns taking over from it leave, so
// its upper bound drops to where their whole ranges would leave r1 full, or to t when they can
// take everything.
void dominated_upper(DualPass &P, int j, const Locks &l, double s, double t) {
  MipPresolveContext *ctx = P.ctx;
  BbLpData *lp = ctx->lp;
  const bool integer = mippresl_integer_index(ctx, j) >= 0;
  const double u = ctx->upper[j];
  if (s >= 0 || l.up != 1 || !(t > kTwoSidedBelow && t < u - P.eps && t < kUpperDropLimit)) return;
  const SparseMatrix *cw = lp->col_matrix;
  int r1 = -1;
  double a = 0;
  for (int p = cw->start[j]; p < cw->start[j + 1] && r1 < 0; ++p)
    if (cw->value[p] != 0.0 && !mippresl_row_deleted(lp, cw->index[p]) &&
        cw->value[p] * lp->row_sense[cw->index[p]] > 0)
      r1 = cw->index[p], a = cw->value[p];
  if (r1 < 0) return;
  mippresl_refresh_row(ctx, r1);
  const double g = lp->row_sense[r1], a1 = g * a;
  const Without w = without_column(lp, r1, a, mippresl_column_bounds(ctx, j));
  if ((g > 0 ? w.min_finite : w.max_finite) != w.others) return;
  double room = (g > 0 ? w.min_residual : -w.max_residual) - t * a1;
  bool early = false;
  const SparseMatrix *rw = lp->row_matrix;
  for (int p = rw->start[r1]; p < rw->start[r1 + 1] && !early; ++p) {
    const int k = rw->index[p];
    const double d = g * rw->value[p];
    if (k == j || d == 0.0 || ctx->col_status[k] < 0) continue;
    if (!takes_over(P, k, d, a1, s, integer)) continue;
    const BbColumnBounds kb = mippresl_column_bounds(ctx, k);
    if (d > 0 ? !kb.up_finite : !kb.lo_finite) {
      early = true;
      break;
    }
    room -= std::fabs(d) * (kb.up - kb.lo);
    early = room <= P.tol.zero_tol;
  }
  double v = early ? t : t + room / a1;
  if (integer) {
    v = round_up(P, v);
    if (v < ctx->ip->int_upper[mippresl_integer_index(ctx, j)]) drop_upper(P, j, v);
  } else if (v < u - P.tol.feas_tol) {
    drop_upper(P, j, v);
  }
}

// A column locked both ways without an equation among its rows. False when the stack cannot
// grow.
bool two_sided(DualPass &P, int j, const Locks &l, double s) {
  const BbColumnBounds b = mippresl_column_bounds(P.ctx, j);
  const Thresholds th = two_sided_thresholds(P, j, b);
  if (s >= 0) upper_down(P, j, th.down);
  if (s < 0) dominated_upper(P, j, l, s, th.down);
  if (s <= 0 && P.ctx->col_status[j] >= 0 && !lower_up(P, j, th.up)) return false;
  if (P.ctx->col_status[j] < 0) return true;
  row_to_equation(P, j, l, s);
  if (!two_row_integer(P, j, l, s)) return false;
  if (P.ctx->col_status[j] < 0) return true;
  const int divided = mippre_divisibility_step(P.ctx, P.stack, P.counters, P.tol, j, s);
  if (divided == 1 || divided == 2) P.bounds_changed = true;
  if (divided == 2) P.rows_deleted = true;
  return divided != 3;
}

// The class step of column j. 0, or a final result.
int visit_column(DualPass &P, int j) {
  MipPresolveContext *ctx = P.ctx;
  const BbLpData *lp = ctx->lp;
  if (ctx->col_status[j] < 1 || ctx->lower[j] == ctx->upper[j]) return 0;
  if (mippresl_column_nonlinear(lp, j)) return 0;
  const Locks l = locks_of(ctx, j);
  if (l.excluded || l.equations > 0) return 0;
  // The sign of the cost decides exactly: a move within a tolerance of zero cost may still cost
  // more than the optimum allows.
  const double s = lp->obj_sense * ctx->costs[j];
  bool ok = true;
  if (l.up > 0 && l.down == 0 && s <= 0) ok = one_sided(P, j, true);
  if (l.down > 0 && l.up == 0 && s >= 0) ok = one_sided(P, j, false);
  if (l.up > 0 && l.down > 0 && ctx->col_status[j] >= 2) {
    const int k = mippresl_integer_index(ctx, j);
    if (k < 0 || static_cast<double>(ctx->ip->int_upper[k]) - ctx->ip->int_lower[k] > 1)
      ok = two_sided(P, j, l, s);
  }
  return ok ? 0 : 3;
}

// What the rows of continuous column j imply for it: the shortest equation of well-scaled
// coefficients (g), the rows giving the implied lower (C) and upper (B) bounds, and whether j is
// a cheap implied-free candidate (its finite bounds implied, some room between them).
struct ImpliedFree {
  bool candidate = false, variable_bound_row = false;
  int g = -1, C = -1, B = -1;
  double lower = -kNoThreshold, upper = kNoThreshold;
};

// Takes row i's bound on j (coefficient a) when it is at least as tight as the one held, of a
// magnitude the sums keep digits for, and for the first one within the zero tolerance of j's own.
void take_implied_bounds(const DualPass &P, int j, int i, double a, ImpliedFree *f) {
  const MipPresolveContext *ctx = P.ctx;
  const BbLpData *lp = ctx->lp;
  const BbColumnBounds b = mippresl_column_bounds(ctx, j);
  const Without w = without_column(lp, i, a, b);
  const double ztol = P.tol.zero_tol;
  // j's term is a (rhs - rest); its upper bound comes from the rest's minimum when a > 0.
  const bool min_side_finite = w.min_finite == w.others, max_side_finite = w.max_finite == w.others;
  const bool upper_found = a > 0 ? min_side_finite : max_side_finite;
  const bool lower_found = a > 0 ? max_side_finite : min_side_finite;
  if (upper_found) {
    const double v = (a > 0 ? w.min_residual : w.max_residual) / a;
    const bool first = f->B < 0;
    if (std::fabs(v) <= kIntThresholdLimit && v <= f->upper &&
        (!first || v <= ctx->upper[j] + ztol))
      f->upper = v, f->B = i;
  }
  if (lower_found) {
    const double v = (a > 0 ? w.max_residual : w.min_residual) / a;
    const bool first = f->C < 0;
    if (std::fabs(v) <= kIntThresholdLimit && v >= f->lower &&
        (!first || v >= ctx->lower[j] - ztol))
      f->lower = v, f->C = i;
  }
}

// Scans the rows of continuous column j. A nonlinear row ends the scan with no candidate.
ImpliedFree implied_free_candidate(DualPass &P, int j) {
  MipPresolveContext *ctx = P.ctx;
  BbLpData *lp = ctx->lp;
  const SparseMatrix *cw = lp->col_matrix;
  ImpliedFree f;
  double smallest = kNoThreshold, largest = 0;
  for (int p = cw->start[j]; p < cw->start[j + 1]; ++p) {
    const int i = cw->index[p];
    const double a = cw->value[p], size = std::fabs(a);
    if (a == 0.0 || mippresl_row_deleted(lp, i)) continue;
    if (mippresl_row_excluded(lp, i)) return ImpliedFree{};
    if (size > 1e-10) smallest = std::min(smallest, size);
    largest = std::max(largest, size);
    if (lp->row_sense[i] == kSenseEqual && std::fabs(ctx->rhs[i]) < 1e8 && smallest > 1e-8 * size &&
        largest < 1e8 * size && (f.g < 0 || lp->term_count[i] < lp->term_count[f.g]))
      f.g = i;
    if (static_cast<unsigned char>(lp->row_class[i]) == kRowVariableBound)
      f.variable_bound_row = true;
    if ((lp->row_flags[i] & kRowStale) || size <= 1e-4) continue;
    take_implied_bounds(P, j, i, a, &f);
  }
  const double l = ctx->lower[j], u = ctx->upper[j];
  const double room = std::max(1e-5, P.tol.feas_tol);
  if (std::fabs(f.lower - f.upper) <= P.tol.zero_tol) return f;
  const bool lower_free = l <= -kNoThreshold || f.lower >= l - P.tol.zero_tol;
  const bool upper_free = u >= kNoThreshold || f.upper <= u + P.tol.zero_tol;
  const bool both_finite = l > -kNoThreshold && u < kNoThreshold;
  f.candidate =
      (l <= -kNoThreshold && u >= kNoThreshold) ||
      (lower_free && upper_free && f.upper > f.lower + room && (!both_finite || u - l > room));
  return f;
}

// Raises column k's kept bounds to its current ones where those are moderate and tighter by more
// than delta. Returns whether a kept bound moved.
bool keep_bounds_of(DualPass &P, int k) {
  const MipDualBoundsRequest &rq = P.request;
  const double l = P.ctx->lower[k], u = P.ctx->upper[k];
  bool kept = false;
  if (l > -kKeptBoundLimit && l > rq.kept_lower[k] + P.delta) rq.kept_lower[k] = l, kept = true;
  if (u < kKeptBoundLimit && rq.kept_upper[k] > u + P.delta) rq.kept_upper[k] = u, kept = true;
  return kept;
}

// A continuous column whose bounds its rows imply, defined by a short equation, may later be
// eliminated as free: the bounds of the continuous columns of the rows that imply its bounds
// are kept, so that the caller's relaxation of tightened bounds leaves it implied free.
void keep_implied_free_bounds(DualPass &P, int j) {
  MipPresolveContext *ctx = P.ctx;
  BbLpData *lp = ctx->lp;
  const MipDualBoundsRequest &rq = P.request;
  const int rows = ctx->col_status[j];
  if (!rq.kept_lower || !rq.kept_upper || !rq.build_model || mippresl_integer_index(ctx, j) >= 0 ||
      ctx->lower[j] == ctx->upper[j] || rows < 2 || rows > kImpliedFreeRows)
    return;
  const ImpliedFree f = implied_free_candidate(P, j);
  if (!f.candidate || f.g < 0 || (f.B < 0 && f.C < 0)) return;
  if (P.kept_rows.empty()) P.kept_rows.assign(static_cast<size_t>(lp->row_count), 0);
  if (rows != 2 && P.kept_rows[f.g]) return;
  const bool cheap = rows <= 2 ? !f.variable_bound_row
                               : (rows - 1) * (lp->term_count[f.g] - 1) <= kImpliedFreeFill;
  if (!cheap) return;
  const SparseMatrix *cw = lp->col_matrix, *rw = lp->row_matrix;
  for (int p = cw->start[j]; p < cw->start[j + 1]; ++p) {
    const int i = cw->index[p];
    if (cw->value[p] == 0.0 || mippresl_row_deleted(lp, i) || P.kept_rows[i]) continue;
    if (rows != 2 && i != f.B && i != f.C) continue;
    P.kept_rows[i] = 1;
    for (int q = rw->start[i]; q < rw->start[i + 1]; ++q) {
      const int k = rw->index[q];
      if (rw->value[q] == 0.0 || ctx->col_status[k] < 0 || (k == j && rows <= 2)) continue;
      if (mippresl_integer_index(ctx, k) >= 0 || mippresl_column_nonlinear(lp, k)) continue;
      if (keep_bounds_of(P, k)) P.bounds_changed = true;
    }
  }
}

// The singleton-column reduction for column j when it is left with one active row.
int single_row(DualPass &P, int j) {
  MipPresolveContext *ctx = P.ctx;
  if (ctx->col_status[j] != 1 || ctx->lower[j] == ctx->upper[j]) return 0;
  const MipDualBoundsRequest &rq = P.request;
  const int r = mippresl_singleton_column(ctx, P.stack, &P.tol, P.counters, 0, j, 0, rq.work_length,
                                          rq.work, rq.kept_lower, rq.kept_upper);
  if (final_result(r)) return r;
  if (r > 0) P.bounds_changed = true;
  return 0;
}

// Every row: one that cannot hold is reported, a redundant inequality goes. The test reads only the
// rows' sums, so the sweep costs the row count plus the rows it recomputes. 0, or -1 when a row
// cannot hold even on fresh sums.
int sweep_rows(DualPass &P) {
  MipPresolveContext *ctx = P.ctx;
  BbLpData *lp = ctx->lp;
  for (int i = 0; i < lp->row_count; ++i) {
    if (mippresl_row_deleted(lp, i) || mippresl_row_excluded(lp, i) ||
        lp->row_sense[i] == kSenseFree)
      continue;
    mippresl_refresh_row(ctx, i);
    int verdict = mippresl_row_redundancy_test(lp, i, P.tol.feas_tol, P.tol.zero_tol);
    if (verdict != 0) {
      bblpdata_mark_stale(lp, i);
      mippresl_refresh_row(ctx, i);
      verdict = mippresl_row_redundancy_test(lp, i, P.tol.feas_tol, P.tol.zero_tol);
    }
    if (verdict < 0) return -1;
    if (verdict > 0) delete_satisfied_row(P, i);
  }
  return 0;
}

}  // namespace

int mippre_dual_bounds(MipPresolveContext *ctx, PresolveStack *stack,
                       const MipPresolveTolerances *settings, PresolveCounters *counters,
                       const MipDualBoundsRequest &request) {
  const MipPresolveTolerances tol = settings ? *settings : MipPresolveTolerances{};
  DualPass P{ctx,
             stack,
             counters,
             tol,
             request,
             std::max(tol.feas_tol, 1e-7),
             std::max(1e-5, 10 * tol.feas_tol),
             false,
             false,
             {},
             {},
             {}};
  const int n = ctx->lp->col_count;
  for (int step = 0; step < n; ++step) {
    const int j = request.backward ? n - 1 - step : step;
    int r = visit_column(P, j);
    if (r == 0) r = single_row(P, j);
    if (r != 0) return r;
    keep_implied_free_bounds(P, j);
  }
  const int swept = sweep_rows(P);
  if (swept != 0) return swept;
  return (P.bounds_changed ? 1 : 0) + (P.rows_deleted ? 1 : 0);
}
