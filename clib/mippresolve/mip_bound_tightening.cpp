// The bound tightening pass (mippresolve/mip_bound_tightening.h).
#include "mippresolve/mip_bound_tightening.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "mipdata/bb_tighten.h"
#include "mippresolve/mip_dual_bounds.h"
#include "mippresolve/mip_reduction_support.h"
#include "mippresolve/mip_removal.h"
#include "mippresolve/mip_row_processing.h"
#include "presolve/presolve_matrix.h"

namespace {

constexpr int kMaxRounds = 11;
constexpr int kMaxDualRuns = 3;
constexpr int kRowLengthLimit = 11;  // rows of more column terms tighten no bounds in the row step
constexpr int kFixedTag = 101;       // names the removal of a column the integer bounds fixed
// An implied bound of a special column is applied only within these magnitudes: beyond them the
// sums that gave it have lost digits.
constexpr double kImpliedUpperLimit = 1e5;
constexpr double kImpliedLowerLimit = -1e8;
constexpr double kMinRelativeGain = 1e-5;
constexpr double kNoObjectiveLimit = 1e30;

bool final_result(int r) {
  return r < 0 || r > 2;
}

struct TighteningPass {
  MipPresolveContext *ctx;
  PresolveStack *stack;
  PresolveCounters *counters;
  MipPresolveTolerances tol;
  const MipBoundTighteningRequest &request;
  std::vector<int> removed;  // columns removed, whose rows the row step visits
  std::vector<int> rows;
  std::vector<double> coefs;
};

// The rows of every column removed since `from`, columns the row step removes in turn included,
// through the row step. 0, or a final result.
int follow_removed(TighteningPass &P, size_t from) {
  const BbLpData *lp = P.ctx->lp;
  const SparseMatrix *cw = lp->col_matrix;
  const MipBoundTighteningRequest &rq = P.request;
  int count = static_cast<int>(P.removed.size());
  P.removed.resize(static_cast<size_t>(lp->col_count) + P.removed.size());
  for (size_t q = from; q < static_cast<size_t>(count); ++q) {
    const int j = P.removed[q];
    P.rows.clear();
    P.coefs.clear();
    for (int p = cw->start[j]; p < cw->start[j + 1]; ++p) {
      if (cw->value[p] == 0.0 || mippresl_row_deleted(lp, cw->index[p])) continue;
      P.rows.push_back(cw->index[p]);
      P.coefs.push_back(cw->value[p]);
    }
    if (P.rows.empty()) continue;
    const int r = mippresl_process_rows(P.ctx, P.stack, &P.tol, P.counters, -1,
                                        static_cast<int>(P.rows.size()), P.rows.data(),
                                        P.coefs.data(), nullptr, nullptr, &count, P.removed.data(),
                                        rq.work, rq.work_length, 0, kRowLengthLimit, 0);
    if (r < 0 || r >= 3) {
      P.removed.resize(static_cast<size_t>(count));
      return r;
    }
  }
  P.removed.resize(static_cast<size_t>(count));
  return 0;
}

// The B&B data's integer tightening over the integer list. Under a cutoff the objective row takes
// part: the B&B data reads the model's costs, which the presolve's transformations leave behind,
// so the context's costs stand in for them during the call and the objective's sums, kept over
// them, are recomputed before and after.
int tighten_integers(TighteningPass &P) {
  MipPresolveContext *ctx = P.ctx;
  BbLpData *lp = ctx->lp;
  BbIpData *ip = ctx->ip;
  const BbIntTarget target{nullptr, 1, 0};
  const int use_cutoff = P.request.use_cutoff != 0;
  const BbObjectiveLimits limits{use_cutoff, -lp->obj_sign * kNoObjectiveLimit, P.request.cutoff};
  if (use_cutoff) {
    lp->obj_dense.assign(ctx->costs, ctx->costs + lp->col_count);
    lp->obj_flags |= kRowStale;
  }
  int fixed = 0;
  const int r = bblpdata_tighten_int_bounds(
      lp, target, ip->int_col_count, P.tol.rounding_slack, limits, ip->int_col_list.data(),
      ip->int_map.data(), ip->int_lower.data(), ip->int_upper.data(), ctx->rhs, ctx->lower,
      ctx->upper, nullptr, ctx->col_status, nullptr, &fixed);
  if (use_cutoff) {
    lp->obj_dense.clear();
    lp->obj_flags |= kRowStale;
  }
  return r;
}

// The integer columns' bounds from their rows (and the cutoff); the columns fixed go. Returns 0
// nothing moved, 1 bounds moved, or a final result.
int integer_round(TighteningPass &P) {
  MipPresolveContext *ctx = P.ctx;
  BbIpData *ip = ctx->ip;
  if (!ip || ip->int_col_count == 0) return 0;
  const int r = tighten_integers(P);
  if (r < 0) return -1;
  if (r == 0) return 0;
  const size_t from = P.removed.size();
  for (int q = 0; q < ip->int_col_count; ++q) {
    const int j = ip->int_col_list[q];
    if (ctx->col_status[j] < 0 || ip->int_lower[q] != ip->int_upper[q]) continue;
    mippresl_touch_row_columns(ctx, j);
    if (!mippresl_remove_fixed_column(ctx, P.stack, j, P.counters, 1, kFixedTag)) return 3;
    P.removed.push_back(j);
  }
  const int followed = follow_removed(P, from);
  return followed != 0 ? followed : 1;
}

// Column j removed at value v.
bool fix_continuous(TighteningPass &P, int j, double v) {
  MipPresolveContext *ctx = P.ctx;
  mippresl_set_lower(ctx, j, v);
  mippresl_set_upper(ctx, j, v);
  mippresl_touch_row_columns(ctx, j);
  if (!mippresl_remove_column_at_value(ctx, P.stack, j, P.counters)) return false;
  P.removed.push_back(j);
  return true;
}

// What one continuous column's step did.
struct ColumnStep {
  int result = 0;        // 0, or a final result
  bool changed = false;  // a bound moved or the column went
  bool again = false;    // asks for another round
  bool left = false;     // an implied bound was left unapplied
};

// The implied bounds of a special column applied where they gain enough and stay in range.
void apply_special(TighteningPass &P, int j, int has_lower, int has_upper, double il, double iu,
                   ColumnStep *out) {
  MipPresolveContext *ctx = P.ctx;
  const double l = ctx->lower[j], u = ctx->upper[j];
  const double gain = std::max(P.tol.feas_tol, kMinRelativeGain);
  bool applied = false;
  if (has_upper && ((u >= kActivityInfinity && iu < kImpliedUpperLimit) ||
                    (u < kActivityInfinity && iu < u - (std::fabs(u) + 1) * gain &&
                     iu > 100 * P.tol.feas_tol))) {
    mippresl_set_upper(ctx, j, iu);
    applied = true;
    if (l >= 0) out->again = true;
  }
  if (has_lower && ((l <= -kActivityInfinity && il > kImpliedLowerLimit) ||
                    (l > -kActivityInfinity && il > l + (std::fabs(l) + 1) * gain))) {
    mippresl_set_lower(ctx, j, il);
    applied = true;
  }
  if (!applied) return;
  out->changed = true;
  mippresl_touch_row_columns(ctx, j);
}

ColumnStep continuous_column(TighteningPass &P, int j) {
  MipPresolveContext *ctx = P.ctx;
  const double ztol = P.tol.zero_tol, ftol = P.tol.feas_tol;
  ColumnStep out;
  const double l = ctx->lower[j], u = ctx->upper[j];
  if (std::fabs(l - u) < ztol) {
    out.changed = true;
    if (!fix_continuous(P, j, l)) out.result = 3;
    return out;
  }
  int has_lower = 0, has_upper = 0, special = 0, only_continuous = 0;
  double il = l, iu = u;
  mippresl_implied_free_bounds(ctx, j, 0, 0, &has_lower, &has_upper, &il, &iu, &special,
                               &only_continuous);
  if (!has_lower || il < l) il = l, has_lower = 0;
  if (!has_upper || iu > u) iu = u, has_upper = 0;
  const double scale = std::fabs(iu) + 1;
  const bool finite = (has_lower || l > -kActivityInfinity) && (has_upper || u < kActivityInfinity);
  if (finite && il > iu + ftol * scale) {
    out.result = -1;
    return out;
  }
  // A range within the zero tolerance relative to the column's size is fixed at its middle, but
  // never one wider than the feasibility tolerance: at 1e10 the relative width is a whole unit,
  // and the middle of [9999999999, 1e10] broke the rows that hold at 1e10 alone, so a feasible
  // model was called infeasible.
  if (finite && std::fabs(iu - il) < std::min(ztol * scale, ftol)) {
    out.changed = out.again = true;
    if (!fix_continuous(P, j, (il + iu) / 2)) out.result = 3;
    return out;
  }
  if (il - ztol * scale > iu) return out;
  if (special) {
    apply_special(P, j, has_lower, has_upper, il, iu, &out);
  } else if (!only_continuous) {
    out.left = (has_upper && iu < u - std::max(1.0, std::fabs(u)) * ftol) ||
               (has_lower && il > l + std::max(1.0, std::fabs(l)) * ftol);
  }
  return out;
}

// The continuous columns in index order. Returns 0 nothing asks for another round, 1 one does,
// or a final result; *changed tells whether anything moved, *left whether a bound was left.
int continuous_round(TighteningPass &P, bool *changed, bool *left) {
  MipPresolveContext *ctx = P.ctx;
  bool again = false;
  for (int j = 0; j < ctx->lp->col_count; ++j) {
    if (ctx->col_status[j] < 0 || mippresl_integer_index(ctx, j) >= 0) continue;
    if (mippresl_column_nonlinear(ctx->lp, j)) continue;
    const size_t from = P.removed.size();
    const ColumnStep step = continuous_column(P, j);
    if (step.result != 0) return step.result;
    *changed = *changed || step.changed;
    *left = *left || step.left;
    again = again || step.again;
    if (ctx->col_status[j] < 0) {
      const int r = follow_removed(P, from);
      if (r != 0) return r;
    }
  }
  return again ? 1 : 0;
}

bool has_continuous(const MipPresolveContext *ctx) {
  return !ctx->ip || ctx->ip->int_col_count < ctx->lp->col_count;
}

// The dual bound pass up to three times, forward, backward and forward, while it finds
// something. 0 nothing, 1 or 2 something, or a final result.
int dual_runs(TighteningPass &P) {
  int found = 0;
  for (int run = 0; run < kMaxDualRuns; ++run) {
    MipDualBoundsRequest dual;
    dual.backward = run % 2;
    dual.work = P.request.work;
    dual.work_length = P.request.work_length;
    const int r = mippre_dual_bounds(P.ctx, P.stack, &P.tol, P.counters, dual);
    if (final_result(r)) return r;
    if (r == 0) break;
    found = 1;
  }
  return found;
}

}  // namespace

int mippre_tighten_bounds(MipPresolveContext *ctx, PresolveStack *stack,
                          const MipPresolveTolerances *settings, PresolveCounters *counters,
                          const MipBoundTighteningRequest &request) {
  TighteningPass P{ctx,     stack, counters, settings ? *settings : MipPresolveTolerances{},
                   request, {},    {},       {}};
  bool changed = false, round_again = true;
  for (int round = 0; round < kMaxRounds && round_again; ++round) {
    bool left = false;
    const int integers = integer_round(P);
    if (final_result(integers)) return integers;
    changed = changed || integers > 0;
    round_again = integers > 0;
    if (has_continuous(ctx)) {
      const int r = continuous_round(P, &changed, &left);
      if (final_result(r)) return r;
      round_again = round_again || r > 0;
    }
    if (request.tightening_left) *request.tightening_left = left ? 1 : 0;
  }
  if (request.cleanup_pending || changed) {
    const int dual = dual_runs(P);
    if (final_result(dual)) return dual;
    changed = changed || dual > 0;
  }
  return changed ? 1 : 0;
}
