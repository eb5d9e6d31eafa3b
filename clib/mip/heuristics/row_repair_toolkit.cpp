// The row repair toolkit of the rounding heuristics (see row_repair_toolkit.h).
#include "mip/heuristics/row_repair_toolkit.h"

#include <algorithm>
#include <cmath>

#include "mip/context/bnb_context.h"
#include "mip/heuristics/rounding_passes.h"
#include "mipdata/column_classes.h"

namespace {

constexpr double kLeastMove = 1e-5;      // a repair move must exceed this
constexpr double kRoomUnlimited = 1e30;  // a room that no row limits
constexpr int kDirUp = 1, kDirDown = 2;  // allowed directions of a column

double lower(const MipBnbContext *ctx, int k) {
  return ctx->node.col_lower[k];
}
double upper(const MipBnbContext *ctx, int k) {
  return ctx->node.col_upper[k];
}
bool is_integer(const MipBnbContext *ctx, int k) {
  return bnb_int_index(ctx, k) >= 0;
}

bool is_nonlinear(const MipBnbContext *ctx, int k) {
  return (bnbround_col_flags(ctx, k) & kColNonlinear) != 0;
}

bool is_absorbing(const MipBnbContext *ctx, int k) {
  return bnbround_column(ctx, k).count == 1 || (bnbround_col_flags(ctx, k) & kColPartnerEquality);
}

// The sense-adjusted cost of k (lower is better).
double signed_cost(const MipBnbContext *ctx, int k) {
  return ctx->lpdata.obj_sign * bnbround_cost(ctx, k);
}

// Rounding with the integer tolerance: down to the largest integer not above x + int_tol, less 1
// when x lies below it; up is the mirror image.
double round_down_tol(const MipBnbContext *ctx, double x) {
  const double n = std::floor(x + ctx->settings.inttol);
  return x < n ? n - 1 : n;
}
double round_up_tol(const MipBnbContext *ctx, double x) {
  const double n = std::ceil(x - ctx->settings.inttol);
  return x > n ? n + 1 : n;
}

// The rows of k that block its moves, counted once while the rows stand: a repair asks for them
// for every entry of each row it plans, so walking the column each time made the planning
// quadratic in the rows' lengths.
const HeuristicsSeam::RepairBlocks &count_repair_blocks(const MipBnbContext *ctx, int k) {
  const HeuristicsSeam &h = ctx->heuristics;
  const size_t n = static_cast<size_t>(ctx->lpdata.col_count);
  if (h.repair_stamp.size() != n) {
    h.repair_stamp.assign(n, 0);
    h.repair_blocks.resize(n);
  }
  HeuristicsSeam::RepairBlocks &b = h.repair_blocks[k];
  if (h.repair_stamp[k] == h.repair_call) return b;
  h.repair_stamp[k] = h.repair_call;
  b = {};
  const BbLpData &lp = ctx->lpdata;
  const RoundColumn col = bnbround_column(ctx, k);
  for (int e = 0; e < col.count; ++e) {
    const int g = lp.row_sense[col.row(e)];
    if (g == kSenseFree) continue;
    ++b.rows;
    if (g == kSenseEqual) {
      ++b.equal;
      continue;
    }
    const double ga = g * col.values[e];
    if (ga >= 0) ++b.up;
    if (ga <= 0) ++b.down;
  }
  return b;
}

// The counts kept, read without a call when they are there.
inline const HeuristicsSeam::RepairBlocks &repair_blocks(const MipBnbContext *ctx, int k) {
  const HeuristicsSeam &h = ctx->heuristics;
  if (h.repair_stamp.size() == static_cast<size_t>(ctx->lpdata.col_count) &&
      h.repair_stamp[k] == h.repair_call)
    return h.repair_blocks[k];
  return count_repair_blocks(ctx, k);
}

// The directions in which k (coefficient a in row r) may move without breaking any of its rows
// other than r.
int allowed_directions(const MipBnbContext *ctx, int k, int r, double a) {
  HeuristicsSeam::RepairBlocks b = repair_blocks(ctx, k);
  const int g = ctx->lpdata.row_sense[r];
  if (g == kSenseEqual) {
    --b.equal;
  } else if (g != kSenseFree) {
    if (g * a >= 0) --b.up;
    if (g * a <= 0) --b.down;
  }
  if (b.equal > 0) return 0;
  return (b.up == 0 ? kDirUp : 0) | (b.down == 0 ? kDirDown : 0);
}

// Row q's cache of movable entries, as kept by bnbround_begin_repairs.
HeuristicsSeam::RepairRow &repair_row(const MipBnbContext *ctx, int q) {
  const HeuristicsSeam &h = ctx->heuristics;
  const size_t m = static_cast<size_t>(ctx->lpdata.row_count);
  if (h.repair_row_entries.size() != m) h.repair_row_entries.assign(m, {});
  HeuristicsSeam::RepairRow &r = h.repair_row_entries[q];
  if (r.stamp != h.repair_call) {
    r.stamp = h.repair_call;
    r.next = r.one_sided_next = ctx->lpdata.row_matrix->start[q];
    r.movable.clear();
    r.one_sided.clear();
    r.sole_read = false;
    r.sole.clear();
  }
  return r;
}

// The entry at position `at` of row q's movable entries (r is the row's cache): an entry of
// non-zero coefficient whose column is linear, absorbing when q is an equation, and free to move
// with respect to its other rows the way that makes up q's change (either way for an equation,
// the way that reduces a shortfall for an inequality); the others never move for q.
// The row is read only as far as needed. Null past the last one.
const HeuristicsSeam::RepairEntry *movable_entry(const MipBnbContext *ctx, int q,
                                                 HeuristicsSeam::RepairRow &r, size_t at) {
  const SparseMatrix *rm = ctx->lpdata.row_matrix;
  const int g = ctx->lpdata.row_sense[q];
  const bool equality = g == kSenseEqual;
  const int end = rm->start[q + 1];
  while (r.movable.size() <= at && r.next < end) {
    const int p = r.next++;
    const int k = lmatrix_plain_index(rm->index[p]);
    const double a = rm->value[p];
    if (a == 0 || is_nonlinear(ctx, k) || (equality && !is_absorbing(ctx, k))) continue;
    const int dirs = allowed_directions(ctx, k, q, a);
    // An inequality is only ever compensated against a shortfall, which k makes up by one move.
    const int needed = equality ? kDirUp | kDirDown : g * a < 0 ? kDirUp : kDirDown;
    if (dirs & needed) r.movable.push_back({k, dirs, a});
  }
  return at < r.movable.size() ? &r.movable[at] : nullptr;
}

bool excluded_col(const int *excluded, int k) {
  return excluded && excluded[k];
}

// The move of a compensator k that would bring a row slack l to zero (k's coefficient a, its
// allowed directions dirs): the new value, or w_k when k cannot move that way. Integer
// compensators are rounded toward their current value when `toward`, else away from it.
double compensator_value(const MipBnbContext *ctx, int k, int dirs, double a, double l,
                         const double *w, bool toward) {
  const double d = l / a;
  const double lb = lower(ctx, k), ub = upper(ctx, k);
  if (d > 0 && !(w[k] < ub - kLeastMove && (dirs & kDirUp))) return w[k];
  if (d < 0 && !(w[k] > lb + kLeastMove && (dirs & kDirDown))) return w[k];
  double x = std::clamp(w[k] + d, lb, ub);
  if (is_integer(ctx, k)) {
    const bool up = d > 0;
    x = up == toward ? round_down_tol(ctx, x) : round_up_tol(ctx, x);
    x = std::clamp(x, lb, ub);
  }
  return (x - w[k]) * d > 0 ? x : w[k];
}

// Whether the inequality row q of sign g with slack v is violated beyond t.
bool ineq_broken(int g, double v, double t) {
  return g * v < -t;
}

// Compensations for row q with slack l after the move (coefficient of the moving column f);
// returns false when the plan is full.
bool plan_row(MipBnbContext *ctx, int j, int q, const int *excluded, const double *w,
              RepairPlan *plan, double *l) {
  const double feas = ctx->settings.feas_tol;
  const int g = ctx->lpdata.row_sense[q];
  const bool equality = g == kSenseEqual;
  HeuristicsSeam::RepairRow &row = repair_row(ctx, q);
  for (size_t p = 0;; ++p) {
    if (equality ? std::fabs(*l) < feas : g * *l >= -feas) return true;
    const HeuristicsSeam::RepairEntry *c = movable_entry(ctx, q, row, p);
    if (!c) break;
    const int k = c->col;
    const double a = c->value;
    if (k == j || excluded_col(excluded, k)) continue;
    const double x = compensator_value(ctx, k, c->dirs, a, *l, w, equality);
    if (x == w[k]) continue;
    if (plan->count == kRepairPlanCapacity) return false;
    plan->cols[plan->count] = k;
    plan->values[plan->count++] = x;
    *l -= a * (x - w[k]);
  }
  return true;
}

bool has_equality_row(const MipBnbContext *ctx, int k) {
  const RoundColumn col = bnbround_column(ctx, k);
  for (int e = 0; e < col.count; ++e)
    if (ctx->lpdata.row_sense[col.row(e)] == kSenseEqual) return true;
  return false;
}

// Whether a row of k other than r is violated beyond t in the direction k moved (dir +1 or -1).
bool other_row_broken(const MipBnbContext *ctx, int k, int r, double dir, const double *s,
                      double t) {
  const BbLpData &lp = ctx->lpdata;
  const RoundColumn col = bnbround_column(ctx, k);
  for (int e = 0; e < col.count; ++e) {
    const int q = col.row(e);
    const int g = lp.row_sense[q];
    if (q == r || g == kSenseFree) continue;
    if (g == kSenseEqual ? std::fabs(s[q]) > t : g * col.values[e] * dir > 0 && g * s[q] < -t)
      return true;
  }
  return false;
}

// First round of an inequality repair: one-sided columns move toward the row's tight value.
bool repair_by_one_sided(MipBnbContext *ctx, int r, const int *excluded, double *w, double *s,
                         double *z, double t) {
  const BbLpData &lp = ctx->lpdata;
  const SparseMatrix *rm = lp.row_matrix;
  const int e = lp.row_sense[r];
  for (int p = rm->start[r]; p < rm->start[r + 1]; ++p) {
    const int k = lmatrix_plain_index(rm->index[p]);
    const double a = rm->value[p];
    if (a == 0 || excluded_col(excluded, k)) continue;
    const int cls = bnbround_class_of(ctx, k);
    const double tight = w[k] + s[r] / a;
    if (cls == kColLockedUp && a * s[r] < 0 && w[k] > lower(ctx, k) + kLeastMove) {
      double x = std::max(lower(ctx, k), tight);
      if (is_integer(ctx, k)) x = std::max(lower(ctx, k), round_down_tol(ctx, x));
      if (!(x < w[k] - kLeastMove)) continue;
      bnbround_shift_column(k, x, ctx, w, s, z);
    } else if (cls == kColLockedDown && a * s[r] > 0 && w[k] < upper(ctx, k) - kLeastMove) {
      double x = std::min(upper(ctx, k), tight);
      if (is_integer(ctx, k)) x = std::min(upper(ctx, k), round_up_tol(ctx, x));
      if (!(x > w[k] + kLeastMove)) continue;
      bnbround_shift_column(k, x, ctx, w, s, z);
    } else {
      continue;
    }
    if (e * s[r] >= -t) return true;
  }
  return false;
}

// The wanted value of k in the second round: the row's tight value in the direction the class
// allows, integer-rounded and bounded; w_k when k may not move that way.
double second_round_value(const MipBnbContext *ctx, int k, int r, double a, const double *w,
                          const double *s) {
  const int cls = bnbround_class_of(ctx, k);
  const bool up = a * s[r] > 0;
  if ((cls == kColLockedUp && !up) || (cls == kColLockedDown && up) || a * s[r] == 0) return w[k];
  double x = w[k] + s[r] / a;
  if (is_integer(ctx, k)) x = up ? std::ceil(x) : std::floor(x);
  return std::clamp(x, lower(ctx, k), upper(ctx, k));
}

int repair_inequality(MipBnbContext *ctx, int r, const int *excluded, double *w, double *s,
                      double *z, double t) {
  if (repair_by_one_sided(ctx, r, excluded, w, s, z, t)) return 1;
  const SparseMatrix *rm = ctx->lpdata.row_matrix;
  const int e = ctx->lpdata.row_sense[r];
  for (int p = rm->start[r]; p < rm->start[r + 1]; ++p) {
    const int k = lmatrix_plain_index(rm->index[p]);
    const double a = rm->value[p];
    if (a == 0 || excluded_col(excluded, k)) continue;
    const double wanted = second_round_value(ctx, k, r, a, w, s);
    if (!(std::fabs(wanted - w[k]) > kLeastMove)) continue;
    const double dir = wanted > w[k] ? 1 : -1;
    double target = wanted;
    RepairPlan plan;
    if (!bnbround_plan_compensations(ctx, k, excluded, &target, r, w, s, &plan)) continue;
    if (target != wanted && is_integer(ctx, k)) {
      const double nearest = std::round(target);
      if (std::fabs(target - nearest) > ctx->settings.zero_tol)
        target = dir > 0 ? std::floor(target) : std::ceil(target);
      target = std::clamp(target, lower(ctx, k), upper(ctx, k));
    }
    if (!((target - w[k]) * dir > 0)) continue;
    bnbround_shift_column(k, target, ctx, w, s, z);
    bnbround_apply_moves(ctx, w, s, z, plan, t);
    if (other_row_broken(ctx, k, r, dir, s, t)) return -1;
    if (e * s[r] > -t) return 1;
  }
  return -1;
}

int repair_equality(MipBnbContext *ctx, int r, const int *excluded, double *w, double *s, double *z,
                    double t) {
  const SparseMatrix *rm = ctx->lpdata.row_matrix;
  const bool unit_integers = (bnbround_row_flags(ctx, r) & kRowIntegralCoefs) != 0;
  for (int p = rm->start[r]; p < rm->start[r + 1]; ++p) {
    if (std::fabs(s[r]) <= t) return 1;
    const int k = lmatrix_plain_index(rm->index[p]);
    const double a = rm->value[p];
    if (a == 0 || excluded_col(excluded, k)) continue;
    const bool integer = is_integer(ctx, k);
    if (integer && !(unit_integers && std::fabs(a) == 1)) continue;
    const RepairColumnCounts c = bnbround_repair_counts(ctx, k);
    const double tight = w[k] + s[r] / a;
    double x = w[k];
    if (c.rows == c.down_free + 1 && a * s[r] < 0) {
      x = std::max(lower(ctx, k), integer ? round_down_tol(ctx, tight) : tight);
      if (!(x < w[k] - kLeastMove)) continue;
    } else if (c.rows == c.up_free + 1 && a * s[r] > 0) {
      x = std::min(upper(ctx, k), integer ? round_up_tol(ctx, tight) : tight);
      if (!(x > w[k] + kLeastMove)) continue;
    } else {
      continue;
    }
    bnbround_shift_column(k, x, ctx, w, s, z);
  }
  return std::fabs(s[r]) <= t ? 1 : -1;
}

// The room of k toward one side, cut to what its bound allows and, for an integer column, to
// whole units; 0 when the room is unlimited and the bound infinite.
double usable_room(const MipBnbContext *ctx, int k, double room, double wk, bool up) {
  double limit = up ? std::min(upper(ctx, k), wk + room) : std::max(lower(ctx, k), wk - room);
  if (std::fabs(limit) >= kActivityInfinity) return 0;
  if (is_integer(ctx, k)) limit = up ? std::floor(limit) : std::ceil(limit);
  return std::max(0.0, up ? limit - wk : wk - limit);
}

// Applies the trial compensations of one row to the trial slacks of the moves still possible;
// the move slacks become impossible when the row stays broken.
void compensate_trial(const MipBnbContext *ctx, int j, int q, bool inequality_ok, const double *w,
                      double *trial, bool *possible) {
  const double feas = ctx->settings.feas_tol;
  const int g = ctx->lpdata.row_sense[q];
  const bool equality = g == kSenseEqual;
  auto needs = [&](double v, double limit) {
    return equality ? std::fabs(v) > limit : g * v < -limit;
  };
  HeuristicsSeam::RepairRow &row = repair_row(ctx, q);
  for (size_t p = 0; equality || inequality_ok; ++p) {
    if (!(possible[0] && needs(trial[0], feas)) && !(possible[1] && needs(trial[1], feas))) break;
    const HeuristicsSeam::RepairEntry *c = movable_entry(ctx, q, row, p);
    if (!c) break;
    const int k = c->col;
    const double a = c->value;
    if (k == j || is_integer(ctx, k)) continue;
    const int dirs = c->dirs;
    for (int m = 0; m < 2; ++m) {
      if (!possible[m] || !needs(trial[m], feas / 100)) continue;
      const double e = trial[m] / a;
      double change = 0;
      if (e > 0 && w[k] < upper(ctx, k) - kLeastMove && (dirs & kDirUp))
        change = std::min(e, upper(ctx, k) - w[k]);
      if (e < 0 && w[k] > lower(ctx, k) + kLeastMove && (dirs & kDirDown))
        change = std::max(e, lower(ctx, k) - w[k]);
      trial[m] -= a * change;
    }
  }
  for (int m = 0; m < 2; ++m)
    if (needs(trial[m], feas)) possible[m] = false;
}

}  // namespace

void bnbround_begin_repairs(MipBnbContext *ctx) {
  HeuristicsSeam &h = ctx->heuristics;
  const BbLpData &lp = ctx->lpdata;
  const size_t n = static_cast<size_t>(lp.col_count);
  if (h.repair_stamp.size() != n) {
    h.repair_stamp.assign(n, 0);
    h.repair_blocks.resize(n);
  }
  // The counts and row lists read only the rows, the column flags and the classes, never the
  // point or the bounds: while none of those changed, the last call's are this call's.
  const bool rows_stand = h.repair_kept && h.repair_revision == lp.row_revision;
  h.repair_kept = lp.col_matrix != nullptr;
  h.repair_revision = lp.row_revision;
  if (rows_stand && h.repair_kept) return;
  if (++h.repair_call == 0) {
    std::fill(h.repair_stamp.begin(), h.repair_stamp.end(), 0u);
    for (HeuristicsSeam::RepairRow &r : h.repair_row_entries) r.stamp = 0;
    h.repair_call = 1;
  }
}

void bnbround_forget_repairs(MipBnbContext *ctx) {
  ctx->heuristics.repair_kept = false;
}

RepairColumnCounts bnbround_column_counts(const MipBnbContext *ctx, int j) {
  const BbLpData &lp = ctx->lpdata;
  const RoundColumn col = bnbround_column(ctx, j);
  RepairColumnCounts c;
  for (int e = 0; e < col.count; ++e) {
    const int g = lp.row_sense[col.row(e)];
    if (g == kSenseFree) continue;
    ++c.rows;
    if (g == kSenseEqual) continue;
    const double ga = g * col.values[e];
    if (ga < 0) ++c.up_free;
    if (ga > 0) ++c.down_free;
  }
  return c;
}

RepairColumnCounts bnbround_repair_counts(const MipBnbContext *ctx, int j) {
  const HeuristicsSeam::RepairBlocks &b = repair_blocks(ctx, j);
  const int inequalities = b.rows - b.equal;
  return {b.rows, inequalities - b.up, inequalities - b.down};
}

const HeuristicsSeam::RepairEntry *bnbround_one_sided_entry(const MipBnbContext *ctx, int i,
                                                            size_t at) {
  HeuristicsSeam::RepairRow &r = repair_row(ctx, i);
  const SparseMatrix *rm = ctx->lpdata.row_matrix;
  const int end = rm->start[i + 1];
  while (r.one_sided.size() <= at && r.one_sided_next < end) {
    const int p = r.one_sided_next++;
    const int k = lmatrix_plain_index(rm->index[p]);
    const double a = rm->value[p];
    const int cls = bnbround_class_of(ctx, k);
    if (a != 0 && (cls == kColLockedUp || cls == kColLockedDown)) r.one_sided.push_back({k, cls, a});
  }
  return at < r.one_sided.size() ? &r.one_sided[at] : nullptr;
}

const std::vector<HeuristicsSeam::RepairEntry> &bnbround_sole_blocker_entries(
    const MipBnbContext *ctx, int i) {
  HeuristicsSeam::RepairRow &r = repair_row(ctx, i);
  if (r.sole_read) return r.sole;
  r.sole_read = true;
  const SparseMatrix *rm = ctx->lpdata.row_matrix;
  const int e = ctx->lpdata.row_sense[i];
  if (e == kSenseEqual || e == kSenseFree) return r.sole;
  for (int p = rm->start[i]; p < rm->start[i + 1]; ++p) {
    const int k = lmatrix_plain_index(rm->index[p]);
    const int cls = bnbround_class_of(ctx, k);
    if (!is_integer(ctx, k) || cls == kColLockedUp || cls == kColLockedDown) continue;
    const double u = rm->value[p] * e;
    const RepairColumnCounts c = bnbround_repair_counts(ctx, k);
    if ((u > 0 && c.down_free == 1 && c.up_free + 1 == c.rows) ||
        (u < 0 && c.up_free == 1 && c.down_free + 1 == c.rows))
      r.sole.push_back({k, u > 0 ? 1 : -1, rm->value[p]});
  }
  return r.sole;
}

int bnbround_repair_row(MipBnbContext *ctx, int r, const int *excluded, double *w, double *s,
                        double *z, double t) {
  const int e = ctx->lpdata.row_sense[r];
  if (e == kSenseFree) return 1;
  if (e == kSenseEqual) return repair_equality(ctx, r, excluded, w, s, z, t);
  if (e * s[r] >= -t) return 1;
  return repair_inequality(ctx, r, excluded, w, s, z, t);
}

int bnbround_plan_compensations(MipBnbContext *ctx, int j, const int *excluded, double *target,
                                int r, const double *w, const double *s, RepairPlan *plan) {
  const BbLpData &lp = ctx->lpdata;
  const double feas = ctx->settings.feas_tol;
  const double v = w[j];
  const RepairColumnCounts counts = bnbround_repair_counts(ctx, j);
  const bool all_inequalities = counts.rows == counts.up_free + counts.down_free;
  const RoundColumn col = bnbround_column(ctx, j);
  double h = *target;
  plan->count = 0;
  for (int e = 0; e < col.count; ++e) {
    const int q = col.row(e);
    const int g = lp.row_sense[q];
    const double f = col.values[e];
    if (q == r || g == kSenseFree || f == 0) continue;
    double l = s[q] - (h - v) * f;
    bool kept;
    if (g == kSenseEqual) {
      if (std::fabs(l) > feas && !(bnbround_row_flags(ctx, q) & kRowHasAbsorbingColumn)) return 0;
      if (std::fabs(l) > feas && !plan_row(ctx, j, q, excluded, w, plan, &l)) return 0;
      kept = std::fabs(l) <= feas;
    } else {
      if (g * l < -feas / 100 && all_inequalities && !plan_row(ctx, j, q, excluded, w, plan, &l))
        return 0;
      kept = !ineq_broken(g, l, feas);
    }
    if (kept) continue;
    const double reduced = h + l / f;
    const bool between = (reduced - v) * (h - v) > 0 && std::fabs(reduced - v) < std::fabs(h - v);
    if (!between) return 0;
    h = reduced;
  }
  *target = h;
  return 1;
}

void bnbround_apply_moves(MipBnbContext *ctx, double *w, double *s, double *z,
                          const RepairPlan &plan, double t) {
  const BbLpData &lp = ctx->lpdata;
  for (int m = 0; m < plan.count; ++m) {
    const int k = plan.cols[m];
    const double d = plan.values[m] - w[k];
    if (has_equality_row(ctx, k)) continue;
    const RoundColumn col = bnbround_column(ctx, k);
    bool refused = false;
    for (int e = 0; e < col.count && !refused; ++e) {
      const int q = col.row(e);
      const int g = lp.row_sense[q];
      if (g == kSenseFree) continue;
      const double before = g * s[q], after = g * (s[q] - col.values[e] * d);
      refused = after < -t && !(before < -t && after > before);
    }
    if (!refused) bnbround_shift_column(k, plan.values[m], ctx, w, s, z);
  }
}

void bnbround_push_column(MipBnbContext *ctx, int k, double *w, double *s, double *z, double t,
                          int prefer_up) {
  const BbLpData &lp = ctx->lpdata;
  const RoundColumn col = bnbround_column(ctx, k);
  double up = kRoomUnlimited, down = kRoomUnlimited;
  for (int e = 0; e < col.count; ++e) {
    const int q = col.row(e);
    const int g = lp.row_sense[q];
    const double a = col.values[e];
    if (g == kSenseFree || a == 0) continue;
    if (g == kSenseEqual) {
      // Any move changes the row's activity: a holding equality row leaves no room either way.
      if (std::fabs(s[q]) > t) return;
      up = down = 0;
      continue;
    }
    const double os = g * s[q], ga = g * a;
    if (os < -t) return;
    double &room = ga > 0 ? up : down;
    room = std::min(room, os <= t ? 0.0 : os / std::fabs(ga));
  }
  const double zt = ctx->settings.zero_tol;
  const double g = signed_cost(ctx, k);
  if (is_integer(ctx, k) && std::fabs(g) <= zt) up /= 2, down /= 2;
  up = usable_room(ctx, k, up, w[k], true);
  down = usable_room(ctx, k, down, w[k], false);
  const bool zero = std::fabs(g) <= zt;
  if (up > 0 && (g < -zt || (prefer_up && zero))) {
    const double x = std::min(upper(ctx, k), w[k] + up);
    if (x > w[k] + t) bnbround_shift_column(k, x, ctx, w, s, z);
  } else if (down > 0 && (g > zt || (!prefer_up && zero))) {
    const double x = std::max(lower(ctx, k), w[k] - down);
    if (x < w[k] - t) bnbround_shift_column(k, x, ctx, w, s, z);
  }
}

int bnbround_move_directions(const MipBnbContext *ctx, int j, const double *w, const double *s) {
  const BbLpData &lp = ctx->lpdata;
  const RoundColumn col = bnbround_column(ctx, j);
  const double v = w[j], lb = lower(ctx, j), ub = upper(ctx, j);
  const double b = std::max(lb, std::trunc(v));
  const double up_target = std::min(ub, b + 1);
  const double down_target = ub < b + 1 ? ub - 1 : b;
  const RepairColumnCounts counts = bnbround_repair_counts(ctx, j);
  const bool all_inequalities = counts.rows == counts.up_free + counts.down_free;
  bool possible[2] = {true, true};
  for (int e = 0; e < col.count; ++e) {
    const int q = col.row(e);
    const int g = lp.row_sense[q];
    const double a = col.values[e];
    if (g == kSenseFree) continue;
    if (g == kSenseEqual && !(bnbround_row_flags(ctx, q) & kRowHasAbsorbingColumn)) return 0;
    double trial[2] = {s[q] - a * (up_target - v), s[q] - a * (down_target - v)};
    compensate_trial(ctx, j, q, all_inequalities, w, trial, possible);
  }
  return (possible[0] ? kMoveUpHolds : 0) | (possible[1] ? kMoveDownHolds : 0);
}

int bnbround_col_flags(const MipBnbContext *ctx, int k) {
  const auto &f = ctx->lpdata.col_flags;
  return f.empty() ? 0 : f[k];
}

int bnbround_row_flags(const MipBnbContext *ctx, int i) {
  const auto &f = ctx->lpdata.row_flags;
  return f.empty() ? 0 : f[i];
}
