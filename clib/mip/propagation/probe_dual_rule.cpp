// The dual rule of a probe's propagation (see probe_dual_rule.h).
#include "mip/propagation/probe_dual_rule.h"

#include <algorithm>
#include <cmath>

#include "core/sparse_matrix.h"
#include "mip/context/bnb_context.h"
#include "mipdata/bblpdata_activity.h"
#include "model/solver_model.h"

namespace {

constexpr double kInsideMargin = 1e-5;     // h must lie this far inside l's bound to move it
constexpr double kContinuousReach = 1000;  // a continuous l moves only to |h| below this
constexpr double kLargestIntBound = 2e9;
constexpr int kBlockingRowFlags = kRowIgnored | kRowNonlinear | kRowTight;

// The one row of j that locks the step the cost wants, with j's coefficient in it.
struct LockingRow {
  int row = -1;
  double a = 0;
};

// The row that alone locks j in direction dir (+1 up, -1 down) while another row locks it the
// other way; row -1 when there is none or a row of j blocks the rule.
LockingRow single_locking_row(const MipBnbContext *ctx, int j, int dir) {
  const BbLpData &lp = ctx->lpdata;
  const BbColumnEntries col = bblpdata_column_entries(&lp, j);
  LockingRow lock;
  int same = 0, other = 0;
  for (int t = 0; t < col.count; ++t) {
    const int r = lmatrix_plain_index(col.rows[t]);
    const double a = col.values[t];
    if (a == 0) continue;
    if (r >= lp.row_count) return {};
    const int s = lp.row_sense[r];
    if (s == kSenseFree) continue;
    if (s == kSenseEqual || (lp.row_flags[r] & kBlockingRowFlags)) return {};
    if (s * a * dir > 0)
      ++same, lock = {r, a};
    else
      ++other;
  }
  return same == 1 && other >= 1 ? lock : LockingRow{};
}

// The other column of two-entry row r besides j, -1 when the row holds anything else.
int other_column(const BbLpData &lp, int r, int j, double *coef) {
  const SparseMatrix *rows = lp.row_matrix;
  if (rows->start[r + 1] - rows->start[r] != 2) return -1;
  for (int e = rows->start[r]; e < rows->start[r + 1]; ++e) {
    const int k = lmatrix_plain_index(rows->index[e]);
    if (k != j && rows->value[e] != 0) {
      *coef = rows->value[e];
      return k;
    }
  }
  return -1;
}

struct DualMove {
  MipBnbContext *ctx;
  double *lower, *upper;  // the caller's tentative continuous bounds (may be null)

  BbLpData &lp() const { return ctx->lpdata; }
  BbIpData &ip() const { return ctx->ipdata; }

  // l's lower bound rises above h (m > 0) or its upper bound falls below h (m < 0).
  int move(int l, double h, bool raise) const {
    const int q = bnb_int_index(ctx, l);
    return q >= 0 ? move_integer(l, q, h, raise) : move_continuous(l, h, raise);
  }

  int move_integer(int l, int q, double h, bool raise) const {
    if (std::fabs(h) >= kLargestIntBound) return kDualRuleNothing;
    const int lo = ip().int_lower[q], up = ip().int_upper[q];
    const double e = std::max(1e-4, ctx->settings.inttol), zt = ctx->settings.zero_tol;
    const double f = std::floor(h);
    if (raise) {
      int v;
      if (std::fabs(h - lo) <= zt)
        v = lo + 1;
      else if (h > lo + kInsideMargin)
        v = static_cast<int>(h == f || h - f > e ? f + 1 : f);
      else
        return kDualRuleNothing;
      if (v > up) return kDualRuleCrossed;
      if (v <= lo) return kDualRuleNothing;
      bblpdata_int_lower_changed(&lp(), l, lo, v);
      ip().int_lower[q] = v;
      return kDualRuleMoved;
    }
    int v;
    if (std::fabs(h - up) <= zt)
      v = up - 1;
    else if (h < up - kInsideMargin)
      v = static_cast<int>(h == f ? f - 1 : f + 1 < e + h ? f + 1 : f);
    else
      return kDualRuleNothing;
    if (v < lo) return kDualRuleCrossed;
    if (v >= up) return kDualRuleNothing;
    bblpdata_int_upper_changed(&lp(), l, up, v);
    ip().int_upper[q] = v;
    return kDualRuleMoved;
  }

  int move_continuous(int l, double h, bool raise) const {
    if (!lower || !upper) return kDualRuleNothing;
    double &p = lower[l], &o = upper[l];
    const double ft = ctx->settings.feas_tol;
    if (raise) {
      if (h <= -kContinuousReach || !(h > p + kInsideMargin)) return kDualRuleNothing;
      if (h > o + (std::fabs(o) + 1) * ft) return kDualRuleCrossed;
      const double v = std::min(h, o);
      bblpdata_lower_bound_changed(&lp(), l, p, v);
      p = v;
      return kDualRuleMoved;
    }
    if (h >= kContinuousReach || !(h < o - kInsideMargin)) return kDualRuleNothing;
    if (h < p - (std::fabs(p) + 1) * ft) return kDualRuleCrossed;
    const double v = std::max(h, p);
    bblpdata_upper_bound_changed(&lp(), l, o, v);
    o = v;
    return kDualRuleMoved;
  }
};

}  // namespace

bool bandb_dual_rule_allowed(const MipBnbContext *ctx, int j) {
  const BbLpData &lp = ctx->lpdata;
  const SolverModel *m = ctx->model;
  if (lp.has_nonlinear || lp.cone_count > 0 || m->num_cones > 0) return false;
  if (m->num_sets > 0 && !m->sets_rewritten) return false;
  if (m->num_semicont > 0 && !m->sc_loading) return false;
  return lp.col_flags.empty() || !(lp.col_flags[j] & kColNonlinear);
}

int bandb_dual_single_row_bound(int j, int side, MipBnbContext *ctx, double *tentative_lower,
                                double *tentative_upper) {
  const BbLpData &lp = ctx->lpdata;
  const int q = bnb_int_index(ctx, j);
  const SolverModel *m = ctx->model;
  if (q < 0 || !lp.row_matrix || m->lower[j] != 0 || m->upper[j] != 1) return kDualRuleNothing;
  if (!bandb_dual_rule_allowed(ctx, j)) return kDualRuleNothing;
  const double c = lp.obj_sign * bblpdata_objective_coef(&lp, j), zt = ctx->settings.zero_tol;
  // The step j would take: up from a trial at 0, down from a trial at 1, inside the node's
  // bounds of j.
  int dir = 0;
  if (c < -zt && side != 0 && ctx->ipdata.int_upper[q] < m->upper[j])
    dir = 1;
  else if (c > zt && side == 0 && ctx->ipdata.int_lower[q] > m->lower[j])
    dir = -1;
  if (dir == 0) return kDualRuleNothing;
  const LockingRow lock = single_locking_row(ctx, j, dir);
  if (lock.row < 0) return kDualRuleNothing;
  double a_l = 0;
  const int l = other_column(lp, lock.row, j, &a_l);
  if (l < 0) return kDualRuleNothing;
  const int s = lp.row_sense[lock.row];
  const double e = s * lock.a, mc = s * a_l;
  const double stepped = dir > 0 ? ctx->ipdata.int_upper[q] + 1.0 : ctx->ipdata.int_lower[q] - 1.0;
  // The step fits the row exactly while mc x_l <= s rhs - e stepped, that is x_l on h's side.
  const double h = (m->rhs[lock.row] * s - e * stepped) / mc;
  return DualMove{ctx, tentative_lower, tentative_upper}.move(l, h, mc > 0);
}
