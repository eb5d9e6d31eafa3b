// Row processing after a column change and the forcing-row rule of the MIP presolve.
#include "mippresolve/mip_row_processing.h"

#include <algorithm>
#include <cmath>

#include "mipdata/bbipdata.h"
#include "mippresolve/mip_doubleton.h"
#include "mippresolve/mip_reduction_support.h"
#include "mippresolve/mip_removal.h"
#include "mippresolve/mip_row_tests.h"

namespace {

// A single entry below this magnitude is read with a margin of a tenth of mu on its right-hand
// side, so that a nearly empty row does not pin its column to one value.
constexpr double kTinySingleCoef = 1e-5;
// A bound from a single-entry inequality beyond this magnitude is not applied.
constexpr double kFarBound = 1e8;
// Entries of the bound tightening below this magnitude are skipped.
constexpr double kTinyEntry = 1e-8;
// A continuous column takes a row's implied bound only within this magnitude, unless the bound
// fixes it.
constexpr double kContinuousBoundLimit = 1e5;
constexpr int kSingleRowFixTag = 505;
constexpr int kTightenLowerTag = 506;
constexpr int kTightenUpperTag = 507;
constexpr int kForcingMinTag = 503;
constexpr int kForcingMaxTag = 504;

// What one call of the row processing carries through its rows.
struct RowPass {
  MipPresolveContext *ctx;
  PresolveStack *stack;
  const MipPresolveTolerances *settings;
  MipPresolveTolerances tol;
  PresolveCounters *counters;
  int kept;  // the column whose bounds stay
  double *lower_out, *upper_out;
  int *count, *queue, *work;
  int work_length, once, length_limit, direction;
  bool changed = false;

  // eps: the slack of integer rounding; mu: the margin of a single entry's right-hand side.
  double eps() const { return std::max(tol.rounding_slack, 1e-5); }
  double mu() const { return std::max(1e-5, tol.feas_tol); }
};

bool final_result(int r) {
  return r < 0 || r > 2;
}

// The column terms of row i (its slack left out).
int column_terms(const BbLpData *lp, int i) {
  return lp->term_count[i] - (lp->row_sense[i] == kSenseEqual ? 0 : 1);
}

// Takes column j out once its bounds met: a continuous one at its lower bound (kind 3), an
// integer one through the fixed-column removal; the column is queued. false when the stack
// cannot grow.
bool remove_met_column(MipPresolveContext *ctx, PresolveStack *stack, PresolveCounters *counters,
                       int j, int tag, int *count, int *queue, int once) {
  if (ctx->col_status[j] < 0) return true;
  const int k = mippresl_integer_index(ctx, j);
  if (k < 0) {
    if (ctx->upper[j] != ctx->lower[j]) mippresl_set_upper(ctx, j, ctx->lower[j]);
    if (!mippresl_remove_column_at_value(ctx, stack, j, counters)) return false;
  } else if (!mippresl_remove_fixed_column(ctx, stack, j, counters, 1, tag)) {
    return false;
  }
  mippresl_queue_column(ctx, queue, count, j, once);
  return true;
}

bool remove_met_column(RowPass &P, int j, int tag) {
  return remove_met_column(P.ctx, P.stack, P.counters, j, tag, P.count, P.queue, P.once);
}

// Deletes row i, handing its single-row columns on when the caller gave no bound outputs.
int delete_processed(RowPass &P, int i) {
  return mippresl_delete_row(i, P.ctx, P.counters, P.lower_out ? 0 : 1, P.work_length, P.work,
                             P.count, P.queue, P.once);
}

bool active_entry(const MipPresolveContext *ctx, int i, int *h, double *coef) {
  const SparseMatrix *rw = ctx->lp->row_matrix;
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) {
    if (rw->value[p] == 0.0 || ctx->col_status[rw->index[p]] < 0) continue;
    *h = rw->index[p];
    *coef = rw->value[p];
    return true;
  }
  return false;
}

// What a single-entry rule did with its row.
enum class SingleOutcome { kKept, kRedundant, kDeleted, kInfeasible };

// The equation Y x_h = rhs.
SingleOutcome single_equation(RowPass &P, int i, int h, double Y) {
  MipPresolveContext *ctx = P.ctx;
  const double rhs = ctx->rhs[i], mu = P.mu();
  const BbColumnBounds b = mippresl_held_bounds(ctx, h);
  const double meet = std::min(P.tol.feas_tol / 10, 1e-7);
  if (b.lo_finite && b.up_finite && std::fabs(Y * b.lo - rhs) <= meet &&
      std::fabs(Y * b.up - rhs) <= meet) {
    mippresl_delete_row(i, ctx, P.counters, 0, 0, nullptr, nullptr, nullptr, 0);
    return SingleOutcome::kDeleted;
  }
  double lo = (rhs - mu / 10) / Y, hi = (rhs + mu / 10) / Y;
  if (lo > hi) std::swap(lo, hi);
  const int k = mippresl_integer_index(ctx, h);
  if (std::fabs(Y) < mu && hi - lo > 10 * mu) {
    if (k < 0) {
      if (hi < ctx->upper[h]) mippresl_set_upper(ctx, h, hi);
      if (lo > ctx->lower[h]) mippresl_set_lower(ctx, h, lo);
    } else {
      // The whole values inside [lo, hi]: rounded inward, whatever the signs of the ends.
      const double r = P.tol.rounding_slack;
      mippresl_lower_whole_upper(ctx, h, k, std::floor(hi + r));
      mippresl_raise_whole_lower(ctx, h, k, std::ceil(lo - r));
    }
    mippresl_delete_row(i, ctx, P.counters, 0, 0, nullptr, nullptr, nullptr, 0);
    return SingleOutcome::kDeleted;
  }
  const double v = rhs / Y;
  if (v > b.up + P.tol.feas_tol || v < b.lo - P.tol.feas_tol) return SingleOutcome::kInfeasible;
  const double w = std::clamp(v, b.lo, b.up);
  if (k < 0) {
    if (w != ctx->upper[h]) mippresl_set_upper(ctx, h, w);
    if (w != ctx->lower[h]) mippresl_set_lower(ctx, h, w);
    return SingleOutcome::kRedundant;
  }
  const double e = P.eps();
  const double kv = std::trunc(w >= 0 ? w + e : w - e);
  if (std::fabs(kv - w) > P.tol.rounding_slack || std::fabs(rhs - Y * kv) > P.tol.feas_tol ||
      kv < b.lo || kv > b.up)
    return SingleOutcome::kInfeasible;
  mippresl_lower_whole_upper(ctx, h, k, kv);
  mippresl_raise_whole_lower(ctx, h, k, kv);
  return SingleOutcome::kRedundant;
}

// The inequality sense s (Y x_h <= rhs when s = 1, >= when s = -1) bounding x_h from above
// (Y s > 0).
SingleOutcome single_upper(RowPass &P, int i, int h, double Y, int s) {
  MipPresolveContext *ctx = P.ctx;
  const double rhs = ctx->rhs[i], lower = ctx->lower[h], upper = ctx->upper[h];
  double v = rhs / Y;
  if (std::fabs(Y) <= kTinySingleCoef) v = std::min((rhs + s * P.mu() / 10) / Y, upper);
  if (lower <= v && v < upper && std::fabs(v) > kFarBound) return SingleOutcome::kKept;
  if (v < lower - P.tol.feas_tol) return SingleOutcome::kInfeasible;
  if (v >= upper - P.tol.zero_tol) return SingleOutcome::kRedundant;
  const double value = std::max(v, lower);
  const int k = mippresl_integer_index(ctx, h);
  if (k < 0) {
    mippresl_set_upper(ctx, h, value);
    return SingleOutcome::kRedundant;
  }
  double kv = std::floor(value);
  if (kv + 1 - value <= P.eps() && s * (Y * (kv + 1) - rhs) < P.mu()) kv += 1;
  const bool redundant = s * (Y * kv - rhs) <= P.tol.feas_tol;
  mippresl_lower_whole_upper(ctx, h, k, kv);
  return redundant ? SingleOutcome::kRedundant : SingleOutcome::kKept;
}

// The same bounding x_h from below (Y s < 0).
SingleOutcome single_lower(RowPass &P, int i, int h, double Y, int s) {
  MipPresolveContext *ctx = P.ctx;
  const double rhs = ctx->rhs[i], lower = ctx->lower[h], upper = ctx->upper[h];
  double v = rhs / Y;
  if (std::fabs(Y) <= kTinySingleCoef) v = std::max((rhs + s * P.mu() / 10) / Y, lower);
  if (lower < v && v <= upper && std::fabs(v) > kFarBound) return SingleOutcome::kKept;
  if (v > upper + P.tol.feas_tol) return SingleOutcome::kInfeasible;
  if (v <= lower + P.tol.zero_tol) return SingleOutcome::kRedundant;
  const double value = std::min(upper, v);
  const int k = mippresl_integer_index(ctx, h);
  if (k < 0) {
    mippresl_set_lower(ctx, h, value);
    return SingleOutcome::kRedundant;
  }
  double kv = std::ceil(value - P.eps());
  if (s * (Y * kv - rhs) > P.mu()) kv += 1;
  const bool redundant = s * (Y * kv - rhs) <= P.tol.feas_tol;
  mippresl_raise_whole_lower(ctx, h, k, kv);
  return redundant ? SingleOutcome::kRedundant : SingleOutcome::kKept;
}

// Row i of one active entry becomes a bound on its column. 0 or 1 (changed), or a final result.
int single_entry_row(RowPass &P, int i) {
  MipPresolveContext *ctx = P.ctx;
  int h;
  double Y;
  if (!active_entry(ctx, i, &h, &Y)) return 0;
  const int s = ctx->lp->row_sense[i];
  SingleOutcome outcome;
  if (s == kSenseEqual)
    outcome = single_equation(P, i, h, Y);
  else if (Y * s > 0)
    outcome = single_upper(P, i, h, Y, s);
  else
    outcome = single_lower(P, i, h, Y, s);
  if (outcome == SingleOutcome::kInfeasible) return -1;
  if (outcome == SingleOutcome::kKept) return 0;
  if (std::fabs(ctx->lower[h] - ctx->upper[h]) < P.tol.zero_tol &&
      !remove_met_column(P, h, kSingleRowFixTag))
    return 3;
  mippresl_write_bounds(ctx, h, P.lower_out, P.upper_out);
  if (outcome == SingleOutcome::kRedundant) {
    const int result = delete_processed(P, i);
    if (final_result(result)) return result;
  }
  return 1;
}

// The row's live columns whose bounds differ, by kind.
struct RowKinds {
  int continuous = 0, integer = 0, binary = 0;
};

RowKinds row_kinds(const MipPresolveContext *ctx, int i) {
  const SparseMatrix *rw = ctx->lp->row_matrix;
  RowKinds kinds;
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) {
    const int k = rw->index[p];
    if (rw->value[p] == 0.0 || ctx->col_status[k] < 0 || ctx->lower[k] == ctx->upper[k]) continue;
    if (mippresl_integer_index(ctx, k) < 0) {
      ++kinds.continuous;
    } else {
      ++kinds.integer;
      if (mippresl_unit_binary(ctx, k)) ++kinds.binary;
    }
  }
  return kinds;
}

// The bounds row i implies for column q (coefficient a) from the rest of its sums.
struct RowImplied {
  bool has_lower = false, has_upper = false;
  double lower = 0, upper = 0;
};

RowImplied implied_by_row(const BbLpData *lp, int i, double a, const BbColumnBounds &b) {
  int cmin = lp->min_finite[i], cmax = lp->max_finite[i];
  double rmin = lp->min_residual[i], rmax = lp->max_residual[i];
  const int rest = lp->term_count[i] - 1;
  const bool min_lo = a > 0;  // q's minimal contribution comes from its lower bound
  if (min_lo ? b.lo_finite : b.up_finite) {
    --cmin;
    rmin += a * (min_lo ? b.lo : b.up);
  }
  if (min_lo ? b.up_finite : b.lo_finite) {
    --cmax;
    rmax += a * (min_lo ? b.up : b.lo);
  }
  // a x_q = rhs - rest: at most rmin and at least rmax once the sides are complete without q.
  RowImplied r;
  const bool min_side = cmin == rest, max_side = cmax == rest;
  if (a > 0) {
    r = {max_side, min_side, rmax / a, rmin / a};
  } else {
    r = {min_side, max_side, rmin / a, rmax / a};
  }
  if (r.has_lower) r.has_lower = b.lo_finite ? b.lo <= r.lower : r.lower > -kFarBound;
  if (r.has_upper) r.has_upper = b.up_finite ? b.up >= r.upper : r.upper < kFarBound;
  return r;
}

// The outcome of one column of the bound tightening.
enum class Tightened { kGoOn, kEndRow, kInfeasible, kNoMemory };

Tightened tighten_lower(RowPass &P, int q, double o, const RowKinds &kinds) {
  MipPresolveContext *ctx = P.ctx;
  const double l = ctx->lower[q], u = ctx->upper[q];
  const int k = mippresl_integer_index(ctx, q);
  if (o > u + P.tol.feas_tol) return Tightened::kInfeasible;
  if (k < 0) {
    const bool fixes = l > -kActivityInfinity && std::fabs(o - u) < P.tol.feas_tol;
    const bool small =
        o > -kContinuousBoundLimit && ((kinds.continuous == 1 && ctx->col_status[q] == 1) ||
                                       (kinds.integer == 1 && kinds.binary == 1));
    if (!fixes && !small) return Tightened::kGoOn;
    mippresl_set_lower(ctx, q, std::min(o, u));
    if (P.lower_out) P.lower_out[q] = ctx->lower[q];
    P.changed = true;
    if (u - ctx->lower[q] < P.tol.feas_tol && !remove_met_column(P, q, kTightenLowerTag))
      return Tightened::kNoMemory;
    return Tightened::kEndRow;
  }
  const double v = std::ceil(o - P.eps());
  if (v <= ctx->ip->int_lower[k] || !bbipdata_int_holds(v)) return Tightened::kGoOn;
  if (v > ctx->ip->int_upper[k]) return Tightened::kInfeasible;
  mippresl_set_int_lower(ctx, q, k, static_cast<int>(v));
  P.changed = true;
  if (ctx->ip->int_lower[k] == ctx->ip->int_upper[k] && !remove_met_column(P, q, kTightenLowerTag))
    return Tightened::kNoMemory;
  return Tightened::kGoOn;
}

Tightened tighten_upper(RowPass &P, int q, double o, const RowKinds &kinds) {
  MipPresolveContext *ctx = P.ctx;
  const double l = ctx->lower[q];
  const int k = mippresl_integer_index(ctx, q);
  if (o < l - P.tol.feas_tol) return Tightened::kInfeasible;
  if (k < 0) {
    const bool fixes = l > -kActivityInfinity && std::fabs(o - l) < P.tol.feas_tol;
    const bool small =
        o < kContinuousBoundLimit && ((kinds.integer == 1 && kinds.binary == 1) ||
                                      (ctx->col_status[q] == 1 && kinds.continuous == 1));
    if (!fixes && !small) return Tightened::kGoOn;
    mippresl_set_upper(ctx, q, std::max(o, l));
    if (P.upper_out) P.upper_out[q] = ctx->upper[q];
    P.changed = true;
    if (std::fabs(ctx->upper[q] - l) < P.tol.zero_tol && !remove_met_column(P, q, kTightenUpperTag))
      return Tightened::kNoMemory;
    return Tightened::kGoOn;
  }
  const double v = std::floor(o + P.eps());
  if (v >= ctx->ip->int_upper[k] || !bbipdata_int_holds(v)) return Tightened::kGoOn;
  if (v < ctx->ip->int_lower[k]) return Tightened::kInfeasible;
  mippresl_set_int_upper(ctx, q, k, static_cast<int>(v));
  P.changed = true;
  if (ctx->ip->int_lower[k] == ctx->ip->int_upper[k] && !remove_met_column(P, q, kTightenUpperTag))
    return Tightened::kNoMemory;
  return Tightened::kGoOn;
}

// Whether row i's sums can give bounds: at most one infinite term on a side it bounds with.
bool usable_sides(const BbLpData *lp, int i) {
  const int n = lp->term_count[i], s = lp->row_sense[i];
  const bool min_side = lp->min_finite[i] >= n - 1, max_side = lp->max_finite[i] >= n - 1;
  if (s == kSenseLess) return min_side;
  if (s == kSenseGreater) return max_side;
  return min_side || max_side;
}

bool direction_allows(const RowPass &P, int sense, double coef) {
  if ((P.direction & kProcessSameSense) && sense * coef < 0) return false;
  if ((P.direction & kProcessOppositeSense) && sense * coef > 0) return false;
  return true;
}

// Bound tightening of the columns of a short row from its activity bounds. 0 or a final result.
int tighten_short_row(RowPass &P, int i, double coef) {
  MipPresolveContext *ctx = P.ctx;
  BbLpData *lp = ctx->lp;
  const int terms = column_terms(lp, i);
  if (terms <= 1 || terms > P.length_limit || !direction_allows(P, lp->row_sense[i], coef))
    return 0;
  mippresl_refresh_row(ctx, i);
  if (!usable_sides(lp, i)) return 0;
  const RowKinds kinds = row_kinds(ctx, i);
  const SparseMatrix *rw = lp->row_matrix;
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) {
    const int q = rw->index[p];
    const double a = rw->value[p];
    if (q == P.kept || ctx->col_status[q] <= 0 || std::fabs(a) <= kTinyEntry) continue;
    if (ctx->lower[q] == ctx->upper[q]) continue;
    // A bound moved for an earlier column may have left the sums stale.
    mippresl_refresh_row(ctx, i);
    const RowImplied r = implied_by_row(lp, i, a, mippresl_column_bounds(ctx, q));
    Tightened t = Tightened::kGoOn;
    if (r.has_lower && r.lower > ctx->lower[q] + P.tol.feas_tol)
      t = tighten_lower(P, q, r.lower, kinds);
    if (t == Tightened::kGoOn && ctx->col_status[q] >= 0 && r.has_upper &&
        r.upper < ctx->upper[q] - P.tol.feas_tol)
      t = tighten_upper(P, q, r.upper, kinds);
    if (t == Tightened::kInfeasible) return -1;
    if (t == Tightened::kNoMemory) return 3;
    if (t == Tightened::kEndRow) return 0;
  }
  return 0;
}

// The redundancy test on row i (recomputed first when stale, and again before a verdict on sums
// that were not recomputed now). 0 or a final result.
int test_redundancy(RowPass &P, int i) {
  MipPresolveContext *ctx = P.ctx;
  BbLpData *lp = ctx->lp;
  const bool stale = (lp->row_flags[i] & kRowStale) != 0;
  mippresl_refresh_row(ctx, i);
  int verdict = mippresl_row_redundancy_test(lp, i, P.tol.feas_tol, P.tol.zero_tol);
  if (verdict != 0 && !stale) {
    bblpdata_mark_stale(lp, i);
    mippresl_refresh_row(ctx, i);
    verdict = mippresl_row_redundancy_test(lp, i, P.tol.feas_tol, P.tol.zero_tol);
  }
  if (verdict < 0) return -1;
  if (verdict == 0) return 0;
  P.changed = true;
  const int result = delete_processed(P, i);
  return final_result(result) ? result : 0;
}

// One listed row through the rules in order. 0, or a final result.
int process_row(RowPass &P, int i, double coef) {
  MipPresolveContext *ctx = P.ctx;
  BbLpData *lp = ctx->lp;
  if (column_terms(lp, i) == 1) {
    const int result = single_entry_row(P, i);
    if (final_result(result)) return result;
    if (result > 0) P.changed = true;
  } else {
    const int forced =
        mippresl_forcing_row(ctx, P.stack, P.settings, P.counters, i, P.count, P.queue, P.once);
    if (forced == 3) return 3;
    if (forced > 0) P.changed = true;
    bool paired = false;
    if (forced == 0 && lp->row_sense[i] == kSenseEqual && lp->term_count[i] == 2) {
      int *work = P.work_length >= lp->col_count ? P.work : nullptr;
      const int result = mippresl_doubleton_equation(ctx, P.stack, P.settings, P.counters, i,
                                                     P.lower_out, P.upper_out, work, P.work_length);
      if (final_result(result)) return result;
      paired = result != 0;
      if (paired) P.changed = true;
    }
    if (!paired && !mippresl_row_deleted(lp, i)) {
      const int result = tighten_short_row(P, i, coef);
      if (result != 0) return result;
    }
  }
  if (mippresl_row_deleted(lp, i)) return 0;
  return test_redundancy(P, i);
}

// Fixes every live column of row i at the bound of its minimal contribution (at_min) or of its
// maximal one, removing each and queueing it. 1, or 3 when the stack cannot grow.
int force_row(MipPresolveContext *ctx, PresolveStack *stack, PresolveCounters *counters, int i,
              bool at_min, int *count, int *queue, int once) {
  const SparseMatrix *rw = ctx->lp->row_matrix;
  const int tag = at_min ? kForcingMinTag : kForcingMaxTag;
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) {
    const int j = rw->index[p];
    const double a = rw->value[p];
    if (a == 0.0 || ctx->col_status[j] < 0) continue;
    const bool to_lower = (a > 0) == at_min;
    const int k = mippresl_integer_index(ctx, j);
    if (k < 0) {
      if (to_lower)
        mippresl_set_upper(ctx, j, ctx->lower[j]);
      else
        mippresl_set_lower(ctx, j, ctx->upper[j]);
    } else if (to_lower) {
      mippresl_set_int_upper(ctx, j, k, ctx->ip->int_lower[k]);
    } else {
      mippresl_set_int_lower(ctx, j, k, ctx->ip->int_upper[k]);
    }
    if (!remove_met_column(ctx, stack, counters, j, tag, count, queue, once)) return 3;
  }
  return 1;
}

}  // namespace

int mippresl_forcing_row(MipPresolveContext *ctx, PresolveStack *stack,
                         const MipPresolveTolerances *settings, PresolveCounters *counters, int i,
                         int *count, int *queue, int once) {
  BbLpData *lp = ctx->lp;
  int h;
  double coef;
  if (mippresl_row_deleted(lp, i) || mippresl_row_excluded(lp, i) ||
      !active_entry(ctx, i, &h, &coef))
    return 0;
  mippresl_refresh_row(ctx, i);
  const MipPresolveTolerances tol = settings ? *settings : MipPresolveTolerances{};
  const double tau =
      std::min({tol.feas_tol, 1e-6, 10 * tol.zero_tol * (std::fabs(ctx->rhs[i]) + 1)});
  const int s = lp->row_sense[i], n = lp->term_count[i];
  if (s == kSenseLess || s == kSenseEqual) {
    if (lp->min_finite[i] == n && std::fabs(lp->min_residual[i]) < tau)
      return force_row(ctx, stack, counters, i, true, count, queue, once);
  }
  if (s == kSenseGreater || s == kSenseEqual) {
    if (lp->max_finite[i] == n && std::fabs(lp->max_residual[i]) < tau)
      return force_row(ctx, stack, counters, i, false, count, queue, once);
  }
  return 0;
}

int mippresl_process_rows(MipPresolveContext *ctx, PresolveStack *stack,
                          const MipPresolveTolerances *settings, PresolveCounters *counters, int s,
                          int m, const int *rows, const double *coefs, double *lower_out,
                          double *upper_out, int *count, int *queue, int *work, int work_length,
                          int once, int length_limit, int direction) {
  RowPass P{ctx,       stack,
            settings,  settings ? *settings : MipPresolveTolerances{},
            counters,  s,
            lower_out, upper_out,
            count,     queue,
            work,      work_length,
            once,      length_limit,
            direction};
  const BbLpData *lp = ctx->lp;
  for (int t = 0; t < m; ++t) {
    const int i = rows[t];
    if (coefs[t] == 0.0 || mippresl_row_deleted(lp, i) || mippresl_row_excluded(lp, i)) continue;
    const int result = process_row(P, i, coefs[t]);
    if (result != 0) return result;
  }
  return P.changed ? 1 : 0;
}
