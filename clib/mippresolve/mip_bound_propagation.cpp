// The bound propagation pass (mippresolve/mip_bound_propagation.h).
#include "mippresolve/mip_bound_propagation.h"

#include <algorithm>
#include <cmath>

#include "mipdata/bb_tighten.h"
#include "mippresolve/mip_coefficient_pass.h"
#include "mippresolve/mip_coefficient_tightening.h"
#include "mippresolve/mip_dual_bounds.h"
#include "mippresolve/mip_reduction_support.h"
#include "mippresolve/mip_removal.h"
#include "presolve/presolve_matrix.h"

namespace {

constexpr int kShortInnerRounds = 3;
constexpr int kLongInnerRounds = 11;
constexpr int kOuterRounds = 2;
constexpr double kNoLimit = 1e30;
constexpr double kModerate = 1e8;     // a kept bound beyond this may give way to a moderate one
constexpr double kAcceptLimit = 1e5;  // the bounds of tied and implied-integer columns kept
constexpr int kFurtherSweeps = 6;
constexpr double kIntLowerLimit = -2147483646;
constexpr double kIntUpperLimit = 2147483645;
constexpr int kFixedTag = 130;  // names the removal of a column whose integer bounds met

bool final_result(int r) {
  return r < 0 || r > 2;
}

bool continuous(const MipPresolveContext *ctx, int j) {
  return mippresl_integer_index(ctx, j) < 0;
}

// Nonlinear columns keep the bounds they have: their rows are evaluated elsewhere.
bool protected_column(const MipPresolveContext *ctx, int j) {
  return mippresl_column_nonlinear(ctx->lp, j);
}

bool implied_integer(const MipPresolveContext *ctx, int j) {
  return ctx->implied_int && ctx->implied_int[j] != 0 && continuous(ctx, j);
}

// The bounds at entry, which a continuous column returns to unless a bound is accepted.
struct KeptBounds {
  std::vector<double> lower, upper;
};

struct Propagation {
  MipPresolveContext *ctx;
  PresolveStack *stack;
  PresolveCounters *counters;
  MipPresolveTolerances tol;
  MipBoundPropagationState *state;
  const MipBoundPropagationRequest &request;
  KeptBounds kept;
  bool changed = false;
};

void accept_lower(Propagation &P, int j) {
  P.kept.lower[j] = P.ctx->lower[j];
  P.changed = true;
}
void accept_upper(Propagation &P, int j) {
  P.kept.upper[j] = P.ctx->upper[j];
  P.changed = true;
}

bool at_kept(const Propagation &P, int j) {
  return P.ctx->lower[j] == P.kept.lower[j] && P.ctx->upper[j] == P.kept.upper[j];
}

// The continuous and the integer tightening under the objective row when a cutoff is on: the
// B&B data reads the objective's sums over its own copy of the costs, which the presolve's
// transformations leave behind, so the context's costs stand in during the rounds.
struct ObjectiveCosts {
  ObjectiveCosts(MipPresolveContext *ctx, bool on) : lp(ctx->lp), on(on) {
    if (!on) return;
    lp->obj_dense.assign(ctx->costs, ctx->costs + lp->col_count);
    lp->obj_flags |= kRowStale;
  }
  ~ObjectiveCosts() {
    if (!on) return;
    lp->obj_dense.clear();
    lp->obj_flags |= kRowStale;
  }
  ObjectiveCosts(const ObjectiveCosts &) = delete;
  ObjectiveCosts &operator=(const ObjectiveCosts &) = delete;
  BbLpData *lp;
  bool on;
};

BbObjectiveLimits objective_limits(const Propagation &P) {
  return {P.request.use_cutoff != 0, -P.ctx->lp->obj_sign * kNoLimit, P.request.cutoff};
}

int tighten_continuous(Propagation &P, double y) {
  MipPresolveContext *ctx = P.ctx;
  const BbIpData *ip = ctx->ip;
  int count = 0;
  return bblpdata_tighten_bounds(
      ctx->lp, ctx->lower, ctx->upper, ctx->rhs, objective_limits(P),
      ip ? ip->int_map.data() : nullptr, ip ? ip->int_lower.data() : nullptr,
      ip ? ip->int_upper.data() : nullptr, y, P.tol.zero_tol, ctx->col_status, nullptr, 0, &count);
}

int tighten_integers(Propagation &P) {
  MipPresolveContext *ctx = P.ctx;
  BbIpData *ip = ctx->ip;
  const BbIntTarget target{nullptr, 1, 0};
  int fixed = 0;
  return bblpdata_tighten_int_bounds(
      ctx->lp, target, ip->int_col_count, P.tol.rounding_slack, objective_limits(P),
      ip->int_col_list.data(), ip->int_map.data(), ip->int_lower.data(), ip->int_upper.data(),
      ctx->rhs, ctx->lower, ctx->upper, nullptr, ctx->col_status, nullptr, &fixed);
}

// One outer iteration's inner rounds. Returns -1 or the number of rounds run; *still tells
// whether the last round changed a bound.
int inner_rounds(Propagation &P, double *y, bool *still) {
  const PresolveCounters &c = *P.counters;
  const int e = P.request.iteration;
  *still = false;
  for (int k = 0;; ++k) {
    int r = 0, q = 0;
    if (c.int_cols < c.cols) {
      r = tighten_continuous(P, *y);
      if (r < 0) return -1;
      if (r != 0 && k >= kShortInnerRounds && *y < 1e-5) *y *= 10;
    }
    if (c.int_cols > 0 && P.ctx->ip) {
      q = tighten_integers(P);
      if (q < 0) return -1;
      if (q > 0) r = 1;
    }
    if (r == 0) return k + 1;
    const bool more = k + 1 < kShortInnerRounds || (k + 1 < kLongInnerRounds && (e == 0 || q > 0));
    if (!more) {
      *still = true;
      return k + 1;
    }
  }
}

// The dual bound pass with the kept bounds, in alternating column order.
int dual_pass(Propagation &P) {
  MipDualBoundsRequest dual;
  dual.backward = P.state->dual_calls++ % 2;
  dual.kept_lower = P.kept.lower.data();
  dual.kept_upper = P.kept.upper.data();
  dual.build_model = P.request.build_model;
  dual.work = P.request.work;
  dual.work_length = P.request.work_length;
  return mippre_dual_bounds(P.ctx, P.stack, &P.tol, P.counters, dual);
}

// Steps of propagation and dual bound passes. Returns 0, or -1 and the final results; *dual
// tells whether a dual bound pass changed something.
int propagate(Propagation &P, bool *dual) {
  const ObjectiveCosts costs(P.ctx, P.request.use_cutoff != 0);
  double y = P.tol.feas_tol;
  bool cleanup = P.request.cleanup_pending != 0;
  *dual = false;
  for (int outer = 0; outer < kOuterRounds; ++outer) {
    bool still = false;
    const int rounds = inner_rounds(P, &y, &still);
    if (rounds < 0) return -1;
    P.changed = still;
    if (P.request.coefficient_mode || !(outer == 0 || rounds >= 2 || cleanup)) break;
    cleanup = false;
    const int r = dual_pass(P);
    if (r < 0) return -1;
    if (final_result(r)) return r;
    // Any change of the dual pass counts: one that only removed a single-row column (result 1)
    // changed the model as well.
    if (r == 0) break;
    *dual = true;
  }
  return 0;
}

// ---- The coefficient mode ------------------------------------------------------------------

bool some_column_fixed(const MipPresolveContext *ctx, double zero_tol) {
  for (int j = 0; j < ctx->lp->col_count; ++j)
    if (ctx->col_status[j] >= 0 && std::fabs(ctx->upper[j] - ctx->lower[j]) < zero_tol) return true;
  return false;
}

// The coefficient tightening and, while no live column is fixed, the coefficient pass, each
// followed by a compaction when it changed the matrix. Returns the result of the last step run,
// or a final one.
int coefficient_steps(Propagation &P, MipBoundPropagationOutcome *outcome) {
  MipPresolveContext *ctx = P.ctx;
  int r = mippre_tighten_integer_coefficients(ctx, &P.tol, P.counters);
  if (r != kCoefficientsUnchanged && !mippresl_compact_columns(ctx->lp, ctx->col_status, 1))
    return 3;
  if (some_column_fixed(ctx, P.tol.zero_tol)) return r;
  MipCoefficientPassState unshared;
  MipCoefficientPassState *state = P.request.coefficients ? P.request.coefficients : &unshared;
  r = mippre_coefficient_pass(ctx, P.stack, &P.tol, P.counters, state);
  if (final_result(r)) return r;
  outcome->coefficients_ran = 1;
  if (r != 0 && !mippresl_compact_rows(ctx->lp, ctx->col_status, 1)) return 3;
  return r;
}

// ---- The accept rules ------------------------------------------------------------------------

bool live_unfixed(const MipPresolveContext *ctx, int j) {
  return ctx->col_status[j] >= 0 && ctx->lower[j] != ctx->upper[j];
}

void touch(Propagation &P, int j) {
  mippresl_touch_row_columns(P.ctx, j);
  P.changed = true;
}

// A row that ties one continuous column to one binary or integer: the first such column keeps
// its moderate bounds.
void accept_tied_column(Propagation &P, int i) {
  MipPresolveContext *ctx = P.ctx;
  const SparseMatrix *rw = ctx->lp->row_matrix;
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) {
    const int j = rw->index[p];
    if (rw->value[p] == 0.0 || !live_unfixed(ctx, j) || !continuous(ctx, j)) continue;
    if (protected_column(ctx, j)) return;
    bool accepted = false;
    if (ctx->lower[j] > -kModerate && ctx->lower[j] != P.kept.lower[j]) {
      accept_lower(P, j);
      accepted = true;
    }
    if (ctx->upper[j] < kModerate && ctx->upper[j] != P.kept.upper[j] &&
        ctx->upper[j] > 100 * P.tol.feas_tol) {
      accept_upper(P, j);
      accepted = true;
    }
    if (accepted) touch(P, j);
    return;
  }
}

// A row with a single live integer column, binary or within [0, 10000]: its continuous columns
// keep their bounds below 1e5 in magnitude.
void accept_switched_columns(Propagation &P, int i) {
  MipPresolveContext *ctx = P.ctx;
  const SparseMatrix *rw = ctx->lp->row_matrix;
  int integers = 0, binaries = 0, last = -1;
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) {
    const int j = rw->index[p];
    if (rw->value[p] == 0.0 || !live_unfixed(ctx, j) || continuous(ctx, j)) continue;
    ++integers;
    binaries += ctx->lower[j] == 0 && ctx->upper[j] == 1;
    last = j;
  }
  if (integers != 1 || !(binaries == 1 || (ctx->lower[last] >= 0 && ctx->upper[last] <= 10000)))
    return;
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) {
    const int j = rw->index[p];
    if (rw->value[p] == 0.0 || !live_unfixed(ctx, j) || !continuous(ctx, j)) continue;
    // The bounds are kept and their rows looked at again; only one that moved since the call
    // began is a change.
    if (ctx->lower[j] > -kAcceptLimit) {
      P.changed = P.changed || ctx->lower[j] != P.kept.lower[j];
      P.kept.lower[j] = ctx->lower[j];
      mippresl_touch_row_columns(ctx, j);
    }
    if (ctx->upper[j] < kAcceptLimit && !protected_column(ctx, j)) {
      P.changed = P.changed || ctx->upper[j] != P.kept.upper[j];
      P.kept.upper[j] = ctx->upper[j];
      mippresl_touch_row_columns(ctx, j);
    }
  }
}

void row_scan(Propagation &P) {
  MipPresolveContext *ctx = P.ctx;
  const BbLpData *lp = ctx->lp;
  for (int i = 0; i < lp->row_count; ++i) {
    if (mippresl_row_deleted(lp, i)) continue;
    mippresl_refresh_row(ctx, i);
    switch (lp->row_class[i]) {
      case kRowVariableBound:
      case kRowIntegerContinuous:
        accept_tied_column(P, i);
        break;
      case kRowBinarySwitch:
      case kRowOneBinaryMixed:
      case kRowBinarySwitchTight:
      case kRowOneBinaryTight:
      case 21:
      case kRowBinarySwitchWeak:
        accept_switched_columns(P, i);
        break;
      default:
        break;
    }
  }
}

// A single-row column alone among the continuous columns of its row keeps both bounds.
bool alone_in_its_row(const MipPresolveContext *ctx, int j) {
  const BbLpData *lp = ctx->lp;
  const SparseMatrix *cw = lp->col_matrix, *rw = lp->row_matrix;
  int row = -1;
  for (int p = cw->start[j]; p < cw->start[j + 1] && row < 0; ++p)
    if (cw->value[p] != 0.0 && !mippresl_row_deleted(lp, cw->index[p])) row = cw->index[p];
  if (row < 0) return false;
  for (int p = rw->start[row]; p < rw->start[row + 1]; ++p) {
    const int k = rw->index[p];
    if (k != j && rw->value[p] != 0.0 && ctx->col_status[k] > 0 && continuous(ctx, k)) return false;
  }
  return true;
}

void accept_moderate(Propagation &P, int j) {
  bool accepted = false;
  if (P.ctx->lower[j] > -kAcceptLimit) accept_lower(P, j), accepted = true;
  if (P.ctx->upper[j] < kAcceptLimit) accept_upper(P, j), accepted = true;
  if (accepted) touch(P, j);
}

// The accept rules of a live continuous column before the hand-back.
void accept_column(Propagation &P, int j) {
  MipPresolveContext *ctx = P.ctx;
  if (protected_column(ctx, j) || ctx->lower[j] == ctx->upper[j] || at_kept(P, j)) return;
  if (ctx->col_status[j] > 0 && implied_integer(ctx, j)) accept_moderate(P, j);
  if (!at_kept(P, j) && ctx->col_status[j] == 1 && alone_in_its_row(ctx, j)) {
    accept_lower(P, j);
    accept_upper(P, j);
    touch(P, j);
  }
}

// ---- The column scan -------------------------------------------------------------------------

int integer_column(Propagation &P, int j) {
  MipPresolveContext *ctx = P.ctx;
  if (!at_kept(P, j)) P.changed = true;
  if (std::fabs(ctx->lower[j] - ctx->upper[j]) > P.tol.zero_tol) return 0;
  mippresl_touch_row_columns(ctx, j);
  P.changed = true;
  return mippresl_remove_fixed_column(ctx, P.stack, j, P.counters, 1, kFixedTag) ? 0 : 3;
}

// A huge kept bound gives way to a moderate tightened one.
void accept_moderate_for_huge(Propagation &P, int j) {
  MipPresolveContext *ctx = P.ctx;
  if (protected_column(ctx, j)) return;
  const double ku = P.kept.upper[j], kl = P.kept.lower[j];
  if (ku != ctx->upper[j] && ku < kNoLimit && ku > kModerate && ctx->upper[j] < kModerate)
    accept_upper(P, j);
  if (kl != ctx->lower[j] && kl > -kNoLimit && kl < -kModerate && ctx->lower[j] > -kModerate)
    accept_lower(P, j);
}

// A column free at entry keeps the sign its tightened range shows.
void keep_sign(Propagation &P, int j) {
  MipPresolveContext *ctx = P.ctx;
  if (P.kept.upper[j] < kNoLimit || P.kept.lower[j] > -kNoLimit || protected_column(ctx, j)) return;
  if (ctx->lower[j] >= 0) {
    if (ctx->lower[j] != 0) mippresl_set_lower(ctx, j, 0.0);
    accept_lower(P, j);
  } else if (ctx->upper[j] <= 0) {
    if (ctx->upper[j] != 0) mippresl_set_upper(ctx, j, 0.0);
    accept_upper(P, j);
  } else {
    return;
  }
  touch(P, j);
}

void set_bound(MipPresolveContext *ctx, int j, bool upper, double v) {
  double &bound = upper ? ctx->upper[j] : ctx->lower[j];
  if (std::fabs(bound) >= kActivityInfinity) {
    bound = v;
    return;
  }
  if (upper)
    mippresl_set_upper(ctx, j, v);
  else
    mippresl_set_lower(ctx, j, v);
}

void hand_back(Propagation &P, int j) {
  MipPresolveContext *ctx = P.ctx;
  if (ctx->upper[j] != P.kept.upper[j] && ctx->upper[j] < kNoLimit) {
    set_bound(ctx, j, true, P.kept.upper[j]);
    P.state->relaxed[j] = 1;
  }
  const double l = ctx->lower[j];
  if (l != P.kept.lower[j] && l > -kNoLimit && (l != 0 || protected_column(ctx, j))) {
    set_bound(ctx, j, false, P.kept.lower[j]);
    P.state->relaxed[j] = 1;
  }
}

int continuous_column(Propagation &P, int j, MipBoundPropagationOutcome *outcome) {
  MipPresolveContext *ctx = P.ctx;
  accept_moderate_for_huge(P, j);
  if (std::fabs(ctx->upper[j] - ctx->lower[j]) <= P.tol.zero_tol) {
    if (ctx->upper[j] != ctx->lower[j]) mippresl_set_upper(ctx, j, ctx->lower[j]);
    mippresl_touch_row_columns(ctx, j);
    P.changed = true;
    return mippresl_remove_column_at_value(ctx, P.stack, j, P.counters) ? 0 : 3;
  }
  if (at_kept(P, j)) return 0;
  outcome->relaxed = 1;
  keep_sign(P, j);
  hand_back(P, j);
  return 0;
}

int column_scan(Propagation &P, MipBoundPropagationOutcome *outcome) {
  MipPresolveContext *ctx = P.ctx;
  for (int j = 0; j < ctx->lp->col_count; ++j) {
    if (ctx->col_status[j] < 0) continue;
    if (continuous(ctx, j)) accept_column(P, j);
    P.state->relaxed[j] = 0;
    const int r = continuous(ctx, j) ? continuous_column(P, j, outcome) : integer_column(P, j);
    if (r != 0) return r;
  }
  return 0;
}

// ---- The re-tightening of handed-back columns -------------------------------------------------

// Column j's implied bounds applied where they gain; 1 moved, 0 not, -1 crossing.
int retighten_column(MipPresolveContext *ctx, int j, int use_cutoff, double cutoff) {
  int has_lower = 0, has_upper = 0, special = 0, only_continuous = 0;
  double il = ctx->lower[j], iu = ctx->upper[j];
  mippresl_implied_free_bounds(ctx, j, use_cutoff, cutoff, &has_lower, &has_upper, &il, &iu,
                               &special, &only_continuous);
  if (has_upper && iu > ctx->upper[j]) has_upper = 0, iu = ctx->upper[j];
  if (has_lower && il < ctx->lower[j]) has_lower = 0, il = ctx->lower[j];
  if (!has_upper) iu = ctx->upper[j];
  if (!has_lower) il = ctx->lower[j];
  if ((has_upper || ctx->upper[j] < kActivityInfinity) &&
      (has_lower || ctx->lower[j] > -kActivityInfinity) && il > iu + (std::fabs(iu) + 1) * 1e-6)
    return -1;
  int moved = 0;
  if (has_upper && iu < ctx->upper[j] - 1e-6) mippresl_set_upper(ctx, j, iu), moved = 1;
  if (has_lower && il > ctx->lower[j] + 1e-6) mippresl_set_lower(ctx, j, il), moved = 1;
  return moved;
}

// ---- The rounding of implied-integer bounds --------------------------------------------------

double rounded_lower(double l, double d, double w) {
  double f = l >= 0 ? std::floor(l) : std::floor(l + d);
  if (l - f >= w) f += 1;
  return f;
}

double rounded_upper(double u, double d, double w) {
  double h = u >= 0 ? std::floor(u) : std::floor(u + d);
  if (u - h >= 1 - w) h += 1;
  return h;
}

// Removes column j once its bounds met, writing them into the kept arrays. 0, or 3.
int remove_met(MipPresolveContext *ctx, PresolveStack *stack, PresolveCounters *counters, int j,
               double *kept_lower, double *kept_upper) {
  if (kept_lower) kept_lower[j] = ctx->lower[j];
  if (kept_upper) kept_upper[j] = ctx->upper[j];
  if (ctx->upper[j] != ctx->lower[j]) mippresl_set_upper(ctx, j, ctx->lower[j]);
  return mippresl_remove_column_at_value(ctx, stack, j, counters) ? 0 : 3;
}

}  // namespace

int mippre_retighten_relaxed_columns(MipPresolveContext *ctx, const MipBoundPropagationState &state,
                                     int use_cutoff, double cutoff) {
  const double zero_tol =
      ctx->tolerances ? ctx->tolerances->zero_tol : MipPresolveTolerances{}.zero_tol;
  std::vector<int> list;
  for (int j = 0; j < ctx->lp->col_count && j < static_cast<int>(state.relaxed.size()); ++j)
    if (ctx->col_status[j] >= 0 && continuous(ctx, j) && state.relaxed[j] != 0) list.push_back(j);
  if (list.empty()) return 0;
  // One sweep over the candidates; with `drop` a candidate that gains nothing leaves the list
  // (the last one takes its place). -1 crossing, else whether a bound moved.
  const auto sweep = [&](bool drop) {
    int any = 0;
    for (size_t q = 0; q < list.size();) {
      const int j = list[q];
      if (std::fabs(ctx->lower[j] - ctx->upper[j]) <= zero_tol) {
        ++q;
        continue;
      }
      const int r = retighten_column(ctx, j, use_cutoff, cutoff);
      if (r < 0) return -1;
      any = any || r > 0;
      if (drop && r == 0) {
        list[q] = list.back();
        list.pop_back();
      } else {
        ++q;
      }
    }
    return any;
  };
  int moved = 0;
  if (2 * static_cast<int>(list.size()) < ctx->lp->col_count) {
    moved = sweep(false);
    if (moved <= 0) return moved;
  }
  for (int s = 0; s < kFurtherSweeps; ++s) {
    const int r = sweep(true);
    if (r < 0) return -1;
    if (r == 0) break;
    moved = 1;
  }
  return moved;
}

int mippre_round_implied_integer_bounds(MipPresolveContext *ctx, PresolveStack *stack,
                                        const MipPresolveTolerances *settings,
                                        PresolveCounters *counters, double *kept_lower,
                                        double *kept_upper) {
  const MipPresolveTolerances tol = settings ? *settings : MipPresolveTolerances{};
  if (!ctx->implied_int) return 0;
  const double d = std::max(1e-6, tol.rounding_slack), w = std::max(1e-5, tol.feas_tol);
  int changed = 0;
  for (int j = 0; j < ctx->lp->col_count; ++j) {
    if (ctx->col_status[j] < 0 || !implied_integer(ctx, j)) continue;
    const double l = ctx->lower[j];
    if ((!kept_lower || l != kept_lower[j]) && l > kIntLowerLimit) {
      const double f = rounded_lower(l, d, w);
      if (f > l) {
        mippresl_set_lower(ctx, j, f);
        if (f > ctx->upper[j] + 0.5) return -1;
        changed = 1;
        if (std::fabs(f - ctx->upper[j]) < tol.zero_tol &&
            remove_met(ctx, stack, counters, j, kept_lower, kept_upper) != 0)
          return 3;
      }
    }
    if (ctx->col_status[j] < 0) continue;
    const double u = ctx->upper[j];
    if ((!kept_upper || u != kept_upper[j]) && u < kIntUpperLimit) {
      const double h = rounded_upper(u, d, w);
      if (h < u) {
        mippresl_set_upper(ctx, j, h);
        if (ctx->lower[j] > h + 0.5) return -1;
        changed = 1;
        if (std::fabs(ctx->lower[j] - h) < tol.zero_tol &&
            remove_met(ctx, stack, counters, j, kept_lower, kept_upper) != 0)
          return 3;
      }
    }
  }
  return changed;
}

int mippre_pass_bound_propagation(MipPresolveContext *ctx, PresolveStack *stack,
                                  const MipPresolveTolerances *settings, PresolveCounters *counters,
                                  MipBoundPropagationState *state,
                                  const MipBoundPropagationRequest &request,
                                  MipBoundPropagationOutcome *outcome) {
  const int n = ctx->lp->col_count;
  Propagation P{ctx,   stack,   counters, settings ? *settings : MipPresolveTolerances{},
                state, request, {},       false};
  state->relaxed.resize(static_cast<size_t>(n), 0);
  *outcome = MipBoundPropagationOutcome{};
  P.kept.lower.assign(ctx->lower, ctx->lower + n);
  P.kept.upper.assign(ctx->upper, ctx->upper + n);
  ctx->lp->obj_flags |= kRowStale;
  if (state->seen &&
      mippre_retighten_relaxed_columns(ctx, *state, request.use_cutoff, request.cutoff) < 0)
    return -1;
  bool dual = false;
  int r = propagate(P, &dual);
  if (r != 0) return r;
  r = mippre_round_implied_integer_bounds(ctx, stack, &P.tol, counters, P.kept.lower.data(),
                                          P.kept.upper.data());
  if (final_result(r)) return r;
  if (r != 0) P.changed = true;
  int coefficients = 0;
  if (request.coefficient_mode) {
    coefficients = coefficient_steps(P, outcome);
    if (final_result(coefficients)) return coefficients;
  }
  row_scan(P);
  r = column_scan(P, outcome);
  if (r != 0) return r;
  state->seen = 1;
  return std::min(2, coefficients + std::max(dual ? 1 : 0, P.changed ? 1 : 0));
}
