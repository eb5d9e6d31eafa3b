// Bound and repair: a first integer point of a model whose columns are all locked one way.
#include "mippresolve/mip_solution_search.h"

#include <algorithm>
#include <cmath>

#include "mippresolve/mip_reduction_support.h"
#include "mippresolve/mip_solution_search_work.h"

namespace {

constexpr double kEqualGain = 1e-10;

using Side = MipSearchSide;

Side safe_side(const MipPresolveContext *ctx, int j, double lo, double up) {
  if (lo == up) return Side::kFixed;
  const BbLpData *lp = ctx->lp;
  const SparseMatrix *cw = lp->col_matrix;
  bool up_locked = false, down_locked = false;
  for (int p = cw->start[j]; p < cw->start[j + 1]; ++p) {
    const int i = cw->index[p];
    const int sense = lp->row_sense[i];
    if (cw->value[p] == 0.0 || mippresl_row_deleted(lp, i) || sense == kSenseFree) continue;
    if (sense == kSenseEqual) return Side::kBoth;
    (cw->value[p] * sense > 0 ? up_locked : down_locked) = true;
  }
  if (up_locked && down_locked) return Side::kBoth;
  return down_locked ? Side::kHighSafe : Side::kLowSafe;
}

// Moving up (towards the upper bound) for a column whose lower bound is safe.
bool moves_up(const MipSearchColumn &c) {
  return c.side == Side::kLowSafe;
}

// z in whole steps for an integer column (down when it moves up, up otherwise, so that the rows
// that stopped it still hold), within its bounds.
double whole_value(const MipSearchColumn &c, double z, bool up, double feas_tol) {
  if (c.integer) {
    if (up) {
      z = std::floor(z);
    } else {
      const double t = std::trunc(z);
      z = t < z - feas_tol ? t + 1 : t;
    }
  }
  return std::min(std::max(z, c.lo), c.up);
}

// The value between the column's current one and `target` that its rows allow, in whole steps
// for an integer column and within its bounds.
double allowed_value(const MipSearchPoint &pt, const MipSearchColumn &c, int j, double target,
                     double feas_tol) {
  const SparseMatrix *cw = pt.ctx->lp->col_matrix;
  const bool up = moves_up(c);
  double z = target;
  for (int p = cw->start[j]; p < cw->start[j + 1]; ++p) {
    const int i = cw->index[p];
    const double a = cw->value[p];
    if (a == 0.0 || !pt.blocks(i, a, z - pt.x[j], feas_tol)) continue;
    const double limit = (pt.r[i] + a * pt.x[j]) / a;
    z = up ? std::min(z, limit) : std::max(z, limit);
  }
  return whole_value(c, z, up, feas_tol);
}

// A column without a finite safe bound: as near 0 as its rows allow.
void place_deferred(const MipSearchColumn &c, int j, double feas_tol, MipSearchPoint *pt) {
  double w = std::min(std::max(0.0, c.lo), c.up);
  const SparseMatrix *cw = pt->ctx->lp->col_matrix;
  for (int p = cw->start[j]; p < cw->start[j + 1]; ++p) {
    const int i = cw->index[p];
    const double a = cw->value[p];
    if (a == 0.0 || !pt->blocks(i, a, w - pt->x[j], feas_tol)) continue;
    const double limit = (pt->r[i] + a * pt->x[j]) / a;
    w = moves_up(c) ? std::min(w, limit) : std::max(w, limit);
  }
  if (c.integer) w = moves_up(c) ? std::floor(w) : std::ceil(w);
  pt->move(j, w);
}

struct MoveItem {
  int col;
  int key;
  double value;
};

// Largest gain per unit first; ties: the column in more rows first when it moves up, in fewer
// when it moves down.
bool gain_order(const MoveItem &a, const MoveItem &b) {
  if (std::fabs(a.value - b.value) > kEqualGain) return a.value < b.value;
  if (a.key != b.key) return a.key < b.key;
  return a.col < b.col;
}

MoveItem move_item(const MipPresolveContext *ctx, const MipSearchColumn &c, int j) {
  const int entries = std::max(ctx->col_status[j], 0);
  if (moves_up(c)) return {j, -entries, mippre_search_cost(ctx, j)};
  return {j, entries, -mippre_search_cost(ctx, j)};
}

// Whether a column at its safe bound stays there: its cost does not favour the other bound (with
// `listed`, a column without cost stays too).
bool stays_at_safe_bound(const MipSearchColumn &c, double cost, double zero_tol, bool listed) {
  if (moves_up(c)) return listed ? !(cost < -zero_tol) : cost > zero_tol;
  return listed ? !(cost > zero_tol) : cost < -zero_tol;
}

// A column as bound and repair reads it: one locked both ways counts as upper-bound safe.
MipSearchColumn repair_column(const MipPresolveContext *ctx, int j) {
  MipSearchColumn c = mippre_search_column(ctx, j);
  if (c.side == Side::kBoth) c.side = Side::kHighSafe;
  return c;
}

// ---- The cost-first path of long move lists with a fractional cost --------------------------

constexpr size_t kCostFirstItems = 10000;
constexpr int kRowRepairMoves = 101;

bool fractional_cost(const MipPresolveContext *ctx, const std::vector<MoveItem> &items,
                     double zero_tol) {
  for (const MoveItem &item : items) {
    const double c = std::fabs(ctx->costs[item.col]);
    if (std::fabs(std::trunc(c + 0.5) - c) >= zero_tol) return true;
  }
  return false;
}

double row_violation(const MipSearchPoint &pt, int i) {
  const int s = pt.ctx->lp->row_sense[i];
  if (s == kSenseFree || mippresl_row_deleted(pt.ctx->lp, i)) return 0;
  if (s == kSenseEqual) return std::fabs(pt.r[i]);
  return std::max(0.0, -pt.r[i] * s);
}

// Moves columns of violated row i back towards their safe bounds, the cheapest change first (ties:
// the column in more violated rows), at most kRowRepairMoves times. False when the row stays
// violated.
bool repair_row(const MipPresolveContext *ctx, const MipPresolveTolerances &tol, int i,
                const std::vector<int> &violated_rows, MipSearchPoint *pt) {
  const SparseMatrix *rw = ctx->lp->row_matrix;
  const double t = tol.feas_tol;
  for (int move = 0; move < kRowRepairMoves && row_violation(*pt, i) > t; ++move) {
    int best = -1;
    double best_target = 0, best_delta = 0;
    for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) {
      const int j = rw->index[p];
      const double a = rw->value[p];
      if (a == 0.0 || ctx->col_status[j] < 0) continue;
      const MipSearchColumn c = repair_column(ctx, j);
      const double x = pt->x[j], tight = x + pt->r[i] / a;
      const bool up = moves_up(c);
      if (up ? !(x > c.lo + t) : !(x < c.up - t)) continue;
      const double target = whole_value(
          c, up ? std::max(std::min(x, tight), c.lo) : std::min(std::max(x, tight), c.up), up, t);
      if (!(std::fabs(target - x) > t)) continue;
      const double delta = mippre_search_cost(ctx, j) * (target - x);
      const bool better =
          best < 0 || best_delta > delta + t ||
          (std::fabs(best_delta - delta) <= t && violated_rows[j] > violated_rows[best]);
      if (!better) continue;
      best = j;
      best_target = target;
      best_delta = delta;
    }
    if (best < 0) return false;
    pt->move(best, best_target);
  }
  return row_violation(*pt, i) <= t;
}

struct RowItem {
  int row;
  int key;
  double value;
};

// Smallest violation first, then shorter rows.
bool violation_order(const RowItem &a, const RowItem &b) {
  if (std::fabs(a.value - b.value) > kEqualGain) return a.value < b.value;
  if (a.key != b.key) return a.key < b.key;
  return a.row < b.row;
}

// Every listed column moves to the bound its cost favours, the violated rows are repaired, and
// the columns left at their safe bound whose cost favours the other one move there when no row
// stops them.
bool cost_first(const MipPresolveContext *ctx, const MipPresolveTolerances &tol,
                const std::vector<MoveItem> &items, MipSearchPoint *pt) {
  const BbLpData *lp = ctx->lp;
  for (const MoveItem &item : items) {
    const MipSearchColumn c = repair_column(ctx, item.col);
    const double target = moves_up(c) ? c.up : c.lo;
    if (std::fabs(target) < kSearchInfinity) pt->move(item.col, target);
  }
  std::vector<int> open(static_cast<size_t>(lp->col_count), 0), violated(open.size(), 0);
  for (const MoveItem &item : items) open[item.col] = 1;
  const SparseMatrix *rw = lp->row_matrix;
  std::vector<RowItem> rows;
  for (int i = 0; i < lp->row_count; ++i) {
    const double v = row_violation(*pt, i);
    if (!(v > tol.feas_tol)) continue;
    rows.push_back({i, rw->start[i + 1] - rw->start[i], v});
    for (int p = rw->start[i]; p < rw->start[i + 1]; ++p)
      violated[rw->index[p]] += open[rw->index[p]];
  }
  std::sort(rows.begin(), rows.end(), violation_order);
  for (const RowItem &row : rows) {
    if (lp->row_sense[row.row] == kSenseEqual && row_violation(*pt, row.row) > tol.feas_tol)
      return false;
    if (!repair_row(ctx, tol, row.row, violated, pt)) return false;
    for (int p = rw->start[row.row]; p < rw->start[row.row + 1]; ++p)
      violated[rw->index[p]] -= open[rw->index[p]];
  }
  std::vector<MoveItem> back;
  const SparseMatrix *cw = lp->col_matrix;
  const auto free_to_move = [&](int j, double d) {
    for (int p = cw->start[j]; p < cw->start[j + 1]; ++p)
      if (cw->value[p] != 0.0 && pt->blocks(cw->index[p], cw->value[p], d, tol.feas_tol))
        return false;
    return true;
  };
  const auto target_of = [&](const MipSearchColumn &c) { return moves_up(c) ? c.up : c.lo; };
  for (const MoveItem &item : items) {
    const int j = item.col;
    const MipSearchColumn c = repair_column(ctx, j);
    const double cost = mippre_search_cost(ctx, j), x = pt->x[j];
    const bool favoured =
        moves_up(c) ? x == c.lo && cost < -tol.zero_tol : x == c.up && cost > tol.zero_tol;
    const double target = target_of(c);
    if (favoured && std::fabs(target) < kSearchInfinity && free_to_move(j, target - x))
      back.push_back({j, std::max(ctx->col_status[j], 0), -std::fabs(ctx->costs[j])});
  }
  std::sort(back.begin(), back.end(), gain_order);
  for (const MoveItem &item : back) {
    const int j = item.col;
    const MipSearchColumn c = repair_column(ctx, j);
    const double d = target_of(c) - pt->x[j];
    if (free_to_move(j, d)) pt->move(j, whole_value(c, target_of(c), moves_up(c), tol.feas_tol));
  }
  return true;
}

}  // namespace

MipSearchColumn mippre_search_column(const MipPresolveContext *ctx, int j) {
  const BbColumnBounds b = mippresl_column_bounds(ctx, j);
  MipSearchColumn c;
  c.lo = b.lo_finite ? b.lo : -kSearchInfinity;
  c.up = b.up_finite ? b.up : kSearchInfinity;
  c.integer = mippresl_integer_index(ctx, j) >= 0;
  c.side = safe_side(ctx, j, c.lo, c.up);
  return c;
}

MipSearchPoint::MipSearchPoint(const MipPresolveContext *c)
    : ctx(c),
      x(static_cast<size_t>(c->lp->col_count), 0.0),
      r(c->rhs, c->rhs + c->lp->row_count),
      objective(c->lp->obj_constant) {}

bool MipSearchPoint::blocks(int i, double a, double d, double feas_tol) const {
  const int s = ctx->lp->row_sense[i];
  if (s == kSenseFree || mippresl_row_deleted(ctx->lp, i)) return false;
  const double left = r[i] - a * d;
  if (s == kSenseEqual) return std::fabs(left) > feas_tol;
  return left * s < -feas_tol;
}

void MipSearchPoint::move(int j, double v) {
  const SparseMatrix *cw = ctx->lp->col_matrix;
  const double d = v - x[j];
  for (int p = cw->start[j]; p < cw->start[j + 1]; ++p) r[cw->index[p]] -= cw->value[p] * d;
  objective += ctx->costs[j] * d;
  x[j] = v;
}

double mippre_search_cost(const MipPresolveContext *ctx, int j) {
  return ctx->costs[j] * ctx->lp->obj_sign;
}

bool mippre_bound_and_repair(const MipPresolveContext *ctx, const MipPresolveTolerances &tol,
                             const std::vector<int> &list, bool listed, MipSearchPoint *pt) {
  std::vector<MoveItem> items;
  std::vector<int> deferred;
  for (int j : list) {
    const MipSearchColumn c = repair_column(ctx, j);
    const double cost = mippre_search_cost(ctx, j);
    if (c.side == Side::kFixed) {
      pt->move(j, c.lo);
      continue;
    }
    const double safe = moves_up(c) ? c.lo : c.up;
    if (std::fabs(safe) >= kSearchInfinity) {
      if (moves_up(c) ? cost > tol.zero_tol : cost < -tol.zero_tol) return false;
      deferred.push_back(j);
      if (!listed) items.push_back(move_item(ctx, c, j));
      continue;
    }
    pt->move(j, safe);
    if (!stays_at_safe_bound(c, cost, tol.zero_tol, listed)) items.push_back(move_item(ctx, c, j));
  }
  for (int j : deferred) place_deferred(repair_column(ctx, j), j, tol.feas_tol, pt);
  if (items.size() >= kCostFirstItems && fractional_cost(ctx, items, tol.zero_tol))
    return cost_first(ctx, tol, items, pt);
  std::sort(items.begin(), items.end(), gain_order);
  for (const MoveItem &item : items) {
    const int j = item.col;
    const MipSearchColumn c = repair_column(ctx, j);
    const double v = allowed_value(*pt, c, j, moves_up(c) ? c.up : c.lo, tol.feas_tol);
    if (std::fabs(v) >= kSearchInfinity) return false;
    if (v != pt->x[j]) pt->move(j, v);
  }
  for (int j : deferred)
    if (std::fabs(pt->x[j]) >= kSearchInfinity) return false;
  return true;
}

int mippre_find_solution(const MipPresolveContext *ctx, const MipPresolveTolerances &tol,
                         std::vector<double> *x, double *objective) {
  const BbLpData *lp = ctx->lp;
  if (!ctx->ip || ctx->ip->int_col_count == 0) return 0;
  std::vector<int> list;
  bool one_way = true;
  for (int j = 0; j < lp->col_count; ++j) {
    if (ctx->col_status[j] < 0) continue;
    list.push_back(j);
    if (mippre_search_column(ctx, j).side == Side::kBoth) one_way = false;
  }
  MipSearchPoint pt(ctx);
  const bool built = one_way ? mippre_bound_and_repair(ctx, tol, list, false, &pt)
                             : mippre_partition_search(ctx, tol, &pt) == 1;
  if (!built) return 0;
  *x = std::move(pt.x);
  *objective = pt.objective;
  return 1;
}
