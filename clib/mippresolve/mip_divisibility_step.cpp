// The divisibility step (mippresolve/mip_divisibility_step.h).
#include "mippresolve/mip_divisibility_step.h"

#include <algorithm>
#include <cmath>

#include "mippresolve/mip_records.h"
#include "mippresolve/mip_reduction_support.h"
#include "mippresolve/mip_row_tests.h"
#include "presolve/lp_presolve_context.h"

namespace {

// Rows looked at: at least two and at most twenty, of few entries on average.
constexpr int kMinRows = 2;
constexpr int kMaxRows = 20;
constexpr int kMeanEntries = 10;
constexpr double kMinStep = 1.5;
// The opposite row is tightened only when short (its slack counted as an entry) and over
// columns of small nonnegative ranges.
constexpr int kMaxOppositeTerms = 50;
constexpr double kMaxOppositeBound = 1000;

bool near_integer(double v, double tol) {
  return std::fabs(v - std::round(v)) <= tol;
}

// An inequality that locks a column of coefficient a (equations are the caller's to rule out,
// free rows lock nothing).
bool locking_row(const BbLpData *lp, int i, double a) {
  return a != 0.0 && !mippresl_row_deleted(lp, i) &&
         (lp->row_sense[i] == kSenseLess || lp->row_sense[i] == kSenseGreater);
}

bool locks_up(const BbLpData *lp, int i, double a) {
  return a * lp->row_sense[i] > 0;
}

// The step of row i for column j (coefficient a) read at j's bound v, or 0 when the row does not
// hold j to whole steps away from v.
double row_step(const MipPresolveContext *ctx, const MipPresolveTolerances &tol, int i, int j,
                double a, double v) {
  const BbLpData *lp = ctx->lp;
  int g = 0, continuous = 0;
  double rg = 0;
  const int whole = mippresl_row_gcd_scaled(lp, ctx->ip, ctx->col_status, &g, &rg, 1.0, i,
                                            tol.zero_tol, tol.rounding_slack, &continuous,
                                            ctx->implied_int, ctx->lower, ctx->upper, j);
  if (whole != 1 || rg <= 1) return 0;
  // The fixed columns, which the divisor leaves out, move their share into the right-hand side.
  double rest = ctx->rhs[i] - a * v;
  const SparseMatrix *rw = lp->row_matrix;
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) {
    const int k = rw->index[p];
    if (k != j && rw->value[p] != 0.0 && ctx->col_status[k] >= 0 && ctx->lower[k] == ctx->upper[k])
      rest -= rw->value[p] * ctx->lower[k];
  }
  if (std::fabs(rest) > tol.zero_tol && !near_integer(rest / rg, tol.zero_tol)) return 0;
  return rg / std::fabs(a);
}

// Column j's live rows split by the way they lock it: the stepping kind (down-locking rows when
// `down`) with the sum of their entry counts less one each, and the opposite kind.
struct LockRows {
  int stepping = 0, entries = 0;
  int opposite = 0, opposite_row = -1;
  double opposite_coef = 0;
};

LockRows lock_rows(const BbLpData *lp, int j, bool down) {
  const SparseMatrix *cw = lp->col_matrix;
  LockRows rows;
  for (int p = cw->start[j]; p < cw->start[j + 1]; ++p) {
    const int i = cw->index[p];
    const double a = cw->value[p];
    if (!locking_row(lp, i, a)) continue;
    if (locks_up(lp, i, a) != down) {
      ++rows.stepping;
      rows.entries += lp->term_count[i] - 1;
    } else {
      ++rows.opposite;
      rows.opposite_row = i;
      rows.opposite_coef = a;
    }
  }
  return rows;
}

bool enough_short_rows(const LockRows &rows) {
  return rows.stepping >= kMinRows && rows.stepping <= kMaxRows &&
         rows.entries < kMeanEntries * rows.stepping;
}

// The step that every stepping row gives j read at its bound v, or 0 when some row gives none or
// two rows differ: two different steps leave values between.
double common_step(const MipPresolveContext *ctx, const MipPresolveTolerances &tol, int j,
                   bool down, double v) {
  const BbLpData *lp = ctx->lp;
  const SparseMatrix *cw = lp->col_matrix;
  double step = 0;
  for (int p = cw->start[j]; p < cw->start[j + 1]; ++p) {
    const int i = cw->index[p];
    const double a = cw->value[p];
    if (!locking_row(lp, i, a) || locks_up(lp, i, a) == down) continue;
    const double d = row_step(ctx, tol, i, j, a, v);
    if (d <= kMinStep || (step != 0 && std::fabs(d - step) > tol.zero_tol)) return 0;
    step = d;
  }
  return step;
}

// Sets the coefficient of column k in row i to v in both copies (entry p of the row-wise copy).
void set_entry(BbLpData *lp, int i, int p, int k, double v) {
  lp->row_matrix->value[p] = v;
  SparseMatrix *cw = lp->col_matrix;
  for (int q = cw->start[k]; q < cw->start[k + 1]; ++q)
    if (cw->index[q] == i) cw->value[q] = v;
}

// Row r read as p (a.x) <= p b with j at its loose value v (the end of its range where r is
// widest), for the opposite row's tightening.
struct OppositeRow {
  int r, j;
  double a_j, v;
  double D;      // the distance j's term moves between its two values
  double slack;  // p (b - a_j v) less every other term at its worst
};

// The worst-case slack of r with j at v; false when some other live column lies outside
// [0, kMaxOppositeBound], or r is long.
bool read_opposite_row(MipPresolveContext *ctx, OppositeRow *o) {
  BbLpData *lp = ctx->lp;
  mippresl_refresh_row(ctx, o->r);
  if (lp->term_count[o->r] >= kMaxOppositeTerms) return false;
  const double p = lp->row_sense[o->r];
  o->slack = p * (ctx->rhs[o->r] - o->a_j * o->v);
  const SparseMatrix *rw = lp->row_matrix;
  for (int q = rw->start[o->r]; q < rw->start[o->r + 1]; ++q) {
    const int k = rw->index[q];
    const double a = p * rw->value[q];
    if (k == o->j || a == 0.0 || ctx->col_status[k] < 0) continue;
    const BbColumnBounds b = mippresl_column_bounds(ctx, k);
    if (!b.lo_finite || !b.up_finite || b.lo < 0 || b.up > kMaxOppositeBound) return false;
    o->slack -= std::max(a * b.lo, a * b.up);
  }
  return true;
}

// A column of r too small to matter: with j at its far value r leaves it less room than a unit
// of every other column takes.
bool small_column(const OppositeRow &o, double a, const MipPresolveTolerances &tol) {
  return std::fabs(a) + o.slack < o.D - tol.zero_tol;
}

// Whether r may lose its small columns. With j at v, r must hold whatever the others do (slack
// >= 0): else a point that needs a small column away from its worst bound is cut off. With j at
// its far value, the small columns' whole ranges and the slack together fall short of D: r
// then needs some other column a unit below its worst bound, which frees at least D - slack, as
// much as the small columns could take; that unit exists only when every column left is integer
// with integral bounds.
bool small_columns_go(const MipPresolveContext *ctx, const OppositeRow &o,
                      const MipPresolveTolerances &tol, double delta) {
  if (o.slack < -tol.zero_tol) return false;
  const SparseMatrix *rw = ctx->lp->row_matrix;
  double small_room = 0;
  int small = 0;
  for (int q = rw->start[o.r]; q < rw->start[o.r + 1]; ++q) {
    const int k = rw->index[q];
    const double a = rw->value[q];
    if (k == o.j || a == 0.0 || ctx->col_status[k] < 0) continue;
    const BbColumnBounds b = mippresl_column_bounds(ctx, k);
    if (b.lo == b.up) continue;
    if (!small_column(o, a, tol)) {
      if (mippresl_integer_index(ctx, k) < 0) return false;
      continue;
    }
    small_room += std::fabs(a) * (b.up - b.lo);
    ++small;
  }
  return small > 0 && o.slack + small_room < o.D - (o.D + 1) * delta;
}

// Takes the small columns out of r at their worst bounds, which keeps r's slack. Returns how
// many went.
int take_out_small_columns(MipPresolveContext *ctx, PresolveCounters *counters,
                           const OppositeRow &o, const MipPresolveTolerances &tol) {
  BbLpData *lp = ctx->lp;
  const double p = lp->row_sense[o.r];
  const SparseMatrix *rw = lp->row_matrix;
  int taken = 0;
  for (int q = rw->start[o.r]; q < rw->start[o.r + 1]; ++q) {
    const int k = rw->index[q];
    const double a = rw->value[q];
    if (k == o.j || a == 0.0 || ctx->col_status[k] < 0) continue;
    const BbColumnBounds b = mippresl_column_bounds(ctx, k);
    if (b.lo == b.up || !small_column(o, a, tol)) continue;
    ctx->rhs[o.r] -= a * (p * a > 0 ? b.up : b.lo);
    set_entry(lp, o.r, q, k, 0.0);
    --ctx->col_status[k];
    if (counters) --counters->nnz;
    ++taken;
  }
  bblpdata_mark_stale(lp, o.r);
  return taken;
}

// The single other live entry of r besides j (its position in the row-wise copy), or -1 when
// r holds none or more.
int single_other_entry(const MipPresolveContext *ctx, const OppositeRow &o) {
  const SparseMatrix *rw = ctx->lp->row_matrix;
  int found = -1;
  for (int q = rw->start[o.r]; q < rw->start[o.r + 1]; ++q) {
    const int k = rw->index[q];
    if (k == o.j || rw->value[q] == 0.0 || ctx->col_status[k] < 0) continue;
    if (found >= 0) return -1;
    found = q;
  }
  return found;
}

// r left with j and one 0-1 column k, tight at j's loose value with k at its worst: at most one
// of j at its far value and k at its worst fits, so k's coefficient past D is cut to D (the
// right-hand side following at k's worst bound). When j costs nothing (s = 0), a point with
// neither can move j to its far value for free, violating no row (r was its only row locking
// that way), so r becomes the equation "exactly one".
void exactly_one_of_two(MipPresolveContext *ctx, const MipPresolveTolerances &tol,
                        const OppositeRow &o, double s) {
  BbLpData *lp = ctx->lp;
  const int q = single_other_entry(ctx, o);
  if (s != 0 || q < 0 || std::fabs(o.slack) >= tol.zero_tol) return;
  const int k = lp->row_matrix->index[q];
  if (!mippresl_unit_binary(ctx, k)) return;
  const double a = lp->row_matrix->value[q], p = lp->row_sense[o.r];
  double cut = a;
  if (std::fabs(a) > o.D + tol.zero_tol) {
    cut = std::copysign(o.D, a);
    const double worst = p * a > 0 ? 1 : 0;
    ctx->rhs[o.r] -= (a - cut) * worst;
    set_entry(lp, o.r, q, k, cut);
  }
  if (std::fabs(o.slack - (o.D - std::fabs(cut))) > tol.zero_tol) return;
  lp->row_sense[o.r] = kSenseEqual;
  bblpdata_mark_stale(lp, o.r);
  mippresl_refresh_row(ctx, o.r);
}

// The coefficient tightening of j's single opposite row r with j's range one step (two values
// in some optimum). Returns whether columns went.
bool tighten_opposite_row(MipPresolveContext *ctx, PresolveCounters *counters,
                          const MipPresolveTolerances &tol, OppositeRow o, double s) {
  if (!read_opposite_row(ctx, &o)) return false;
  const double delta = std::max(1e-5, 10 * tol.feas_tol);
  if (!small_columns_go(ctx, o, tol, delta)) return false;
  if (take_out_small_columns(ctx, counters, o, tol) == 0) return false;
  exactly_one_of_two(ctx, tol, o, s);
  return true;
}

}  // namespace

int mippre_divisibility_step(MipPresolveContext *ctx, PresolveStack *stack,
                             PresolveCounters *counters, const MipPresolveTolerances &tol, int j,
                             double s) {
  const BbLpData *lp = ctx->lp;
  const int q = mippresl_integer_index(ctx, j);
  if (q < 0) return 0;
  const double l = ctx->ip->int_lower[q], u = ctx->ip->int_upper[q];
  if (l <= -1e8 || u - l <= kMinStep || ctx->ip->int_upper[q] >= kIntUpperInfinite) return 0;
  // The objective prefers j low (s >= 0): the down-locking rows hold it to whole steps above l.
  LockRows rows = lock_rows(lp, j, true);
  const bool down = s >= 0 && enough_short_rows(rows);
  if (!down) {
    rows = lock_rows(lp, j, false);
    if (s > 0 || !enough_short_rows(rows)) return 0;
  }
  const double step = common_step(ctx, tol, j, down, down ? l : u);
  if (step <= kMinStep || std::fabs(u - l - step) > tol.zero_tol) return 0;
  if (rows.opposite == 1) {
    const double a = rows.opposite_coef;
    const OppositeRow o{rows.opposite_row, j, a, down ? l : u, step * std::fabs(a), 0};
    if (tighten_opposite_row(ctx, counters, tol, o, s)) return 2;
  }
  if (down) return 0;
  return mippresl_transform_column(ctx, stack, j, l, step) != 0 ? 3 : 1;
}
