// The dual fixing of binaries of one row against their partners.
#include "mippresolve/mip_sign_dual_fixing.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/sparse_matrix.h"
#include "mippresolve/mip_clique_fixing.h"
#include "mippresolve/mip_gub_rows.h"
#include "mippresolve/mip_gub_support.h"
#include "mippresolve/mip_odd_binary_links.h"
#include "mippresolve/mip_pass_loop.h"
#include "mippresolve/mip_reduction_support.h"
#include "mippresolve/mip_two_row_dual_fixing.h"
#include "presolve/lp_presolve.h"

namespace {

// The tolerance of a unit coefficient.
constexpr double kUnitTol = 1e-9;

double feas_tol(const MipPresolveTolerances *settings) {
  return settings ? settings->feas_tol : MipPresolveTolerances{}.feas_tol;
}

double zero_tol(const MipPresolveTolerances *settings) {
  return settings ? settings->zero_tol : MipPresolveTolerances{}.zero_tol;
}

bool live_entry(const MipPresolveContext *ctx, const SparseMatrix *cw, int p) {
  return cw->value[p] != 0.0 && !mippresl_row_deleted(ctx->lp, cw->index[p]);
}

// Row i's sign in its less-or-equal form, or 0 for a row this pass does not read.
int inequality_sign(const MipPresolveContext *ctx, int i) {
  const BbLpData *lp = ctx->lp;
  if (mippresl_row_deleted(lp, i) || mippresl_row_excluded(lp, i)) return 0;
  const int s = lp->row_sense[i];
  return s == kSenseLess || s == kSenseGreater ? s : 0;
}

// The only live row of column j, or -1.
int only_row(const MipPresolveContext *ctx, int j) {
  const SparseMatrix *cw = ctx->lp->col_matrix;
  int row = -1;
  for (int p = cw->start[j]; p < cw->start[j + 1]; ++p) {
    if (!live_entry(ctx, cw, p)) continue;
    if (row >= 0) return -1;
    row = cw->index[p];
  }
  return row;
}

// The objective's cost of turning on the literal of binary j that a coefficient `a` of a
// less-or-equal row names (x_j for a > 0, 1 - x_j otherwise).
double literal_cost(const MipPresolveContext *ctx, int j, double a) {
  const double c = ctx->lp->obj_sense * ctx->costs[j];
  return a > 0 ? c : -c;
}

// Whether column k of an inequality row (coefficient a_k in its less-or-equal form) is a
// partner of binary x (coefficient a_x, literal cost c_x): turning k's literal off (lowering k
// for a_k > 0, raising it otherwise) loosens that row and may violate no other.
bool partner(const MipPresolveContext *ctx, const ColumnLocks &locks, int k, double a_k, double a_x,
             double c_x, double tol) {
  if (!mippresl_unit_binary(ctx, k) || mippresl_column_nonlinear(ctx->lp, k)) return false;
  if (std::fabs(a_k) < std::fabs(a_x) - tol || literal_cost(ctx, k, a_k) < c_x - tol) return false;
  return (a_k > 0 ? locks.down[k] : locks.up[k]) == 0;
}

// The largest activity of row i (sign s) with x's literal on, its partners' off and every other
// column anywhere within its bounds; false when it is not finite.
bool activity_with_literal_on(const MipPresolveContext *ctx, const ColumnLocks &locks, int i, int s,
                              int x, double a_x, double tol, double *activity) {
  const SparseMatrix *rw = ctx->lp->row_matrix;
  const double c_x = literal_cost(ctx, x, a_x);
  double sum = a_x > 0 ? a_x : 0;
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) {
    const int k = rw->index[p];
    if (k == x || rw->value[p] == 0.0 || ctx->col_status[k] < 0) continue;
    const double a = s * rw->value[p];
    if (partner(ctx, locks, k, a, a_x, c_x, tol)) {
      if (a < 0) sum += a;
      continue;
    }
    const BbColumnBounds b = mippresl_column_bounds(ctx, k);
    if (a > 0 ? !b.up_finite : !b.lo_finite) return false;
    sum += a > 0 ? a * b.up : a * b.lo;
  }
  *activity = sum;
  return true;
}

// The value at which binary x of the packing equation i (its only row) is fixed, or -1: every
// point has exactly one literal of i on, and when x's literal costs no more than any other and
// the others may violate no other row when turned off, that literal can hand its place to x's.
int equation_fixed_value(const MipPresolveContext *ctx, double tol, const ColumnLocks &locks, int i,
                         int x, std::vector<GubLiteral> *literals) {
  if (!mipgub_row_literals(ctx, i, false, literals)) return -1;
  const double c = ctx->lp->obj_sense;
  int x_sign = 0;
  for (const GubLiteral &l : *literals)
    if (l.col == x) x_sign = l.sign;
  if (x_sign == 0) return -1;
  const double c_x = x_sign * c * ctx->costs[x];
  for (const GubLiteral &l : *literals) {
    if (l.col == x) continue;
    // Row i locks each of its columns both ways; no other row may lock the literal's way off.
    const int off_locks = l.sign > 0 ? locks.down[l.col] : locks.up[l.col];
    if (off_locks != 1 || mippresl_column_nonlinear(ctx->lp, l.col) ||
        l.sign * c * ctx->costs[l.col] < c_x - tol)
      return -1;
  }
  return x_sign > 0 ? 1 : 0;
}

// Whether x's literal (coefficient a_x in inequality row i of sign s, its only row) may turn on
// at every point of a row whose other columns are unit binaries free to turn their literals off:
// beside it fit r of them, and from any point with x's off, the unit literals on beyond the r
// most profitable turn off and x's turns on. That loses at most the gains of the profitable
// units beyond the r best of them, which x's own gain must cover.
bool units_make_way(const MipPresolveContext *ctx, const MipPresolveTolerances *settings,
                    const ColumnLocks &locks, int i, int s, int x, double a_x) {
  const SparseMatrix *rw = ctx->lp->row_matrix;
  const double tol = zero_tol(settings);
  double room = s * ctx->rhs[i] - std::fabs(a_x) + (a_x < 0 ? std::fabs(a_x) : 0);
  std::vector<double> gains;
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) {
    const int k = rw->index[p];
    if (k == x || rw->value[p] == 0.0 || ctx->col_status[k] < 0) continue;
    const double a = s * rw->value[p];
    if (!mippresl_unit_binary(ctx, k) || mippresl_column_nonlinear(ctx->lp, k) ||
        std::fabs(std::fabs(a) - 1) > kUnitTol)
      return false;
    if ((a > 0 ? locks.down[k] : locks.up[k]) != 0) return false;
    if (a < 0) room += 1;
    const double c = literal_cost(ctx, k, a);
    if (c < 0) gains.push_back(c);
  }
  if (room < -feas_tol(settings)) return false;
  const size_t fit = static_cast<size_t>(std::floor(room + feas_tol(settings)));
  std::sort(gains.begin(), gains.end());
  double lost = 0;
  for (size_t t = std::min(fit, gains.size()); t < gains.size(); ++t) lost += gains[t];
  return literal_cost(ctx, x, a_x) <= lost + tol;
}

// The value at which binary x is fixed, or -1 when it is not.
int fixed_value(const MipPresolveContext *ctx, const MipPresolveTolerances *settings,
                const ColumnLocks &locks, int x, std::vector<GubLiteral> *literals) {
  if (ctx->col_status[x] != 1 || !mippresl_unit_binary(ctx, x) ||
      mippresl_column_nonlinear(ctx->lp, x))
    return -1;
  const int i = only_row(ctx, x);
  if (i < 0) return -1;
  if (ctx->lp->row_sense[i] == kSenseEqual && !mippresl_row_excluded(ctx->lp, i))
    return equation_fixed_value(ctx, zero_tol(settings), locks, i, x, literals);
  const int s = inequality_sign(ctx, i);
  if (s == 0) return -1;
  // The live entry: a removed entry keeps its place with the value 0 and may name any row.
  const double a_x = s * mipgub_row_coefficient(ctx, i, x);
  const double tol = zero_tol(settings);
  if (std::fabs(a_x) <= tol || literal_cost(ctx, x, a_x) > 0) return -1;
  const int on = a_x > 0 ? 1 : 0;
  double activity = 0;
  const double b = s * ctx->rhs[i];
  // The row must hold at every such point, so the room is the absolute tolerance: one relative
  // to a right-hand side of 2.6e8 let a row pass that every such point misses by 6.
  if (activity_with_literal_on(ctx, locks, i, s, x, a_x, tol, &activity) &&
      activity <= b + feas_tol(settings))
    return on;
  return units_make_way(ctx, settings, locks, i, s, x, a_x) ? on : -1;
}

}  // namespace

int mipdup_pass_dual_fixing(MipPresolveContext *ctx, PresolveStack *stack,
                            const MipPresolveTolerances *settings, PresolveCounters *counters,
                            const MipRepairClasses *repairs) {
  const BbIpData *ip = ctx->ip;
  if (!ip) return kPassNoChange;
  int outcome =
      repairs ? mipdup_fix_by_repairs(ctx, stack, settings, counters, *repairs) : kPassNoChange;
  if (outcome == kPassNoMemory) return outcome;
  const ColumnLocks locks = mipdup_count_locks(ctx);
  std::vector<GubLiteral> literals;
  for (int q = 0; q < ip->int_col_count; ++q) {
    if (const int stop = mippre_stop_check(counters->model, counters->start, counters->time_limit))
      return stop;
    const int x = ip->int_col_list[q];
    const int value = fixed_value(ctx, settings, locks, x, &literals);
    if (value < 0) continue;
    mippresl_declare_dual_move(ctx, x);
    if (!mipgub_fix_binary(ctx, stack, counters, x, value, 0, kSignDualFixingTag))
      return kPassNoMemory;
    outcome = kPassChanged;
  }
  const int covered = mipdup_fix_two_row_binaries(ctx, stack, settings, counters, locks);
  if (covered == kPassNoMemory || covered == kPassStopped || covered == kPassTimeLimit)
    return covered;
  if (covered == kPassChanged) outcome = kPassChanged;
  const int linked = mipdup_link_odd_binary_units(ctx, stack, settings, counters, locks);
  return linked == kPassNoChange ? outcome : linked;
}
