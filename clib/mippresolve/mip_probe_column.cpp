// The probe of one column: its two sides, their propagation, the restore and what both sides
// agree on.
#include "mippresolve/mip_probe_column.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/sparse_matrix.h"
#include "mipdata/bblpdata_activity.h"
#include "mippresolve/mip_probe_cliques.h"
#include "mippresolve/mip_probe_coefficients.h"
#include "mippresolve/mip_probe_rows.h"
#include "mippresolve/mip_probe_side_bounds.h"
#include "mippresolve/mip_probe_steps.h"
#include "mippresolve/mip_records.h"
#include "mippresolve/mip_removal.h"

namespace {

// Columns whose lists of rows grow past this in a side's first iteration stop the propagation.
constexpr int kFirstIterationColumns = 200;

struct Probe {
  MipPresolveContext *ctx;
  MipProbeState *state;
  const MipPresolveTolerances &tol;
  PresolveCounters *counters;
  const MipProbeCall &call;
  MipProbeWork *w;
  int lo, hi;
  int infeasible[2] = {0, 0};  // indexed by side
  int changed[2] = {0, 0};
  int start_failed_up = 0;
  int equation_flag = 0;
  int code = 0;
  int matrix_changed = 0;
  int failure = 0;   // a strengthening step's code of 3 or more
  int partner = -1;  // a column a row of j holds at 0 while x_j = 0, for the up side's tightening
};

bool live(const MipPresolveContext *ctx, int k) {
  return ctx->col_status[k] >= 0;
}

int plain(int code) {
  return code < 0 ? ~code : code;
}

bool is_integer(const MipPresolveContext *ctx, int k) {
  return mipprobe_int_index(ctx, k) >= 0;
}

// ---- The strengthening steps ------------------------------------------------------------

// The side of j for the row steps.
ProbeSideRows side_rows(const Probe &p, int side) {
  ProbeSideRows rows;
  rows.k = p.call.j;
  rows.side = side;
  rows.lo = p.lo;
  rows.hi = p.hi;
  rows.lower_work = p.w->lower_work;
  rows.upper_work = p.w->upper_work;
  rows.row_probe_bits = p.state->row_probe_bits.data();
  rows.tightening_mode = p.call.tightening_mode;
  return rows;
}

// Coefficients of j tightened in the rows the side left slack; the down side's only while the
// up side is feasible. A tightening already pending waits for an aggressive pass.
int mipprobe_tighten_coefficients(Probe *p, int side) {
  const int j = p->call.j;
  if (p->call.aggressiveness == 0 && (p->state->info[j].flags & kProbeTightenLater)) return 0;
  if (side == kProbeDownSide && p->infeasible[kProbeUpSide]) return 0;
  ProbeTightening t;
  t.j = j;
  t.lo = p->lo;
  t.hi = p->hi;
  t.split = side == kProbeUpSide ? p->call.up : p->call.down;
  t.aggressiveness = p->call.aggressiveness;
  if (side == kProbeUpSide) t.partner = p->partner;
  int *flags = &p->w->request_flags;
  return side == kProbeUpSide
             ? mipprobe_tighten_coefficients_up(p->ctx, p->state, p->tol, p->counters, t, flags)
             : mipprobe_tighten_coefficients_down(p->ctx, p->state, p->tol, p->counters, t, flags);
}

// The rows the side touched, strengthened with respect to j when the side is j's neighbouring
// value (a tight side) and moved something; a column whose tightening waits for a later pass is
// looked at only while it has not been counted.
int mipprobe_strengthen_rows(Probe *p, int side) {
  MipPresolveContext *ctx = p->ctx;
  const int j = p->call.j, q = mipprobe_int_index(ctx, j);
  const ColumnProbeInfo &info = p->state->info[j];
  const bool tight = side == kProbeUpSide
                         ? p->lo + 1 == p->call.up && ctx->ip->int_lower[q] == p->call.up
                         : p->hi - 1 == p->call.down && ctx->ip->int_upper[q] == p->call.down;
  if (!tight || !p->changed[side] || p->lo <= kIntLowerInfinite || p->hi >= kIntUpperInfinite ||
      !(p->call.tightening_mode != 0 || (info.flags & kProbeTightenLater) == 0 ||
        info.pending_count == 0))
    return 0;
  return mipprobe_strengthen_rows(ctx, p->state, p->tol, p->counters, side_rows(*p, side),
                                  p->w->row_list, p->w->row_count, p->call.reserve_cap,
                                  &p->w->request_flags);
}

// The columns a binary's side fixed for good through the set packing rows and the rows their
// free columns strengthen by implication (with the marks cleared, the row and column marks serve
// as its scratch); a fixing counts as a bound tightened for good, a strengthening as a changed
// matrix.
int mipprobe_clique_consequences(Probe *p, int side) {
  if (p->lo != 0 || p->hi != 1 || !p->changed[side]) return 0;
  MipProbeWork *w = p->w;
  ProbeCliqueCall call;
  call.cols = w->col_list;
  call.col_count = w->col_count;
  call.row_marks = w->row_marks;
  call.col_marks = w->col_marks;
  call.list_capacity = p->ctx->lp->col_count - w->implied_count;
  call.request_flags = &w->request_flags;
  const int r = mipprobe_clique_consequences(p->ctx, p->state, p->tol, p->counters,
                                             side_rows(*p, side), &call);
  if (call.fixed) p->code = std::max(p->code, 1);
  return r == 1 ? 0 : r;
}

// The bounds one side gave column k (fixed there), read against k's rows over the snapshot; 1
// when k was removed. The scan of k's rows marks and lists rows in the probe's row arrays.
int mipprobe_apply_side_bounds(Probe *p, int k, int side, double side_lower, double side_upper,
                               bool *complemented) {
  ProbeSideRows rows = side_rows(*p, side);
  rows.row_marks = p->w->row_marks;
  rows.row_list = p->w->row_list;
  rows.row_count = &p->w->row_count;
  rows.implication_bits = p->w->implication_bits;
  return mipprobe_apply_side_bounds(p->ctx, p->counters, p->tol, rows, k, side_lower, side_upper,
                                    p->call.pass_flags, complemented);
}

// Keeps the largest result of a strengthening step; a failure code ends the probe.
void strengthening_result(Probe *p, int r) {
  if (r > 2 && p->failure == 0) p->failure = r;
  if (r > 0 && r <= 2) p->matrix_changed = std::max(p->matrix_changed, r);
}

// ---- The bound rule -------------------------------------------------------------------------

// Applies the implied bounds of k; returns 1 when a bound moved, -1 when they prove the side
// infeasible, 0 otherwise.
int apply_bounds(Probe *p, int k, ProbeImpliedBounds b, double theta) {
  MipPresolveContext *ctx = p->ctx;
  const MipPresolveTolerances &tol = p->tol;
  int moved = 0;
  if (!is_integer(ctx, k)) {
    bool hl = b.has_lower, hu = b.has_upper;
    double lb = b.new_lower, ub = b.new_upper;
    if (hl && hu && std::fabs(ub - lb) <= tol.zero_tol) {
      if (lb == 0 || ub == 0)
        lb = ub = 0;
      else if (lb != ub)
        lb = ub = (lb + ub) / 2;
    }
    // A new bound alone can cross the other, current one: taken as a bound, y >= 5 over y <= 3
    // left the side feasible with crossed bounds.
    if (!hl) lb = ctx->lower[k];
    if (!hu) ub = ctx->upper[k];
    const double gap = std::fabs(ub - lb);
    if (lb > ub + (std::fabs(ub) + 1) * tol.feas_tol &&
        (b.coef_lower == 0 || tol.feas_tol < gap * std::fabs(b.coef_lower)) &&
        (b.coef_upper == 0 || tol.feas_tol < gap * std::fabs(b.coef_upper)))
      return -1;
    if (lb > ub) return 0;
    const double lb1 = std::min(lb, 1e8), ub1 = std::max(ub, -1e8);
    if (hl && lb1 > ctx->lower[k] + theta && lb1 > -1000) {
      mipprobe_set_lower(ctx, k, lb1);
      moved = 1;
    }
    if (hu && ub1 < ctx->upper[k] - theta && ub1 < 1000) {
      mipprobe_set_upper(ctx, k, ub1);
      moved = 1;
    }
    return moved;
  }
  const double eps = std::max(1e-4, tol.rounding_slack);
  const bool hl = b.has_lower && std::fabs(b.new_lower) <= 1e8;
  const bool hu = b.has_upper && std::fabs(b.new_upper) <= 1e8;
  const double lo = ctx->lower[k], up = ctx->upper[k];
  double ub_int = up, lb_int = lo;
  if (hu && up > b.new_upper) {
    const double f = std::floor(b.new_upper);
    ub_int = f + 1 < b.new_upper + eps ? f + 1 : f;
  }
  if (hl && b.new_lower > lo) {
    const double f = std::floor(b.new_lower);
    lb_int = b.new_lower - eps > f ? f + 1 : f;
  }
  if (lb_int > ub_int) return -1;
  if (hl && lb_int > lo) {
    mipprobe_set_lower(ctx, k, lb_int);
    moved = 1;
  }
  if (hu && ub_int < up) {
    mipprobe_set_upper(ctx, k, ub_int);
    moved = 1;
  }
  return moved;
}

// The implied bounds of k, checked and applied. 1 moved, -1 infeasible, 0 nothing.
int tighten(Probe *p, int k, double theta) {
  ProbeImpliedBounds b = mipprobe_implied_bounds(p->ctx, p->w->row_marks, k, p->tol);
  if (!b.has_lower && !b.has_upper) return 0;
  mipprobe_verify_implied_bounds(p->ctx, k, &b);
  return apply_bounds(p, k, b, theta);
}

// ---- One side -------------------------------------------------------------------------------

// Applies the seeds at the front of the column queue; false when one made a row infeasible.
bool apply_seeds(Probe *p, int e, int limit, int *applied) {
  MipPresolveContext *ctx = p->ctx;
  MipProbeWork *w = p->w;
  bool ok = true;
  int q = 0;
  for (; q < e && ok; ++q) {
    const int code = w->col_list[q], k = plain(code);
    if (code < 0)
      mipprobe_set_lower(ctx, k, ctx->upper[k]);
    else
      mipprobe_set_upper(ctx, k, ctx->lower[k]);
    if (mipprobe_check_column_rows(ctx, p->state->row_max_coef.data(), p->tol, k) < 0)
      ok = false;
    else
      mipprobe_queue_rows(ctx, k, p->call.j, limit, e, w);
  }
  for (int t = 0; t < e; ++t) w->col_list[t] = plain(w->col_list[t]);
  *applied = q;
  return ok;
}

// The columns the up side fixed that the down side has not fixed yet join the down side's list.
void list_saved_fixings(Probe *p) {
  MipProbeWork *w = p->w;
  for (int s = 0; s < w->saved_count; ++s) {
    const int k = w->saved_cols[s];
    const double ul = w->saved_bounds[2 * s], uu = w->saved_bounds[2 * s + 1];
    if (!live(p->ctx, k) || p->ctx->lower[k] == p->ctx->upper[k] || ul != uu ||
        w->col_marks[k] != 0)
      continue;
    w->col_list[w->col_count++] = k;
    w->col_marks[k] = w->col_count;
  }
}

bool stop_iterations(const Probe &p, int r, int e, int g) {
  const MipProbeWork &w = *p.w;
  const int L = w.col_count;
  const int64_t range = int64_t{p.hi} - p.lo;
  if (range != 1 && std::max(e, g) < 1 && L > 19 && (range > 9 || L > 99) &&
      (p.call.pass_flags & 0x400) == 0)
    return true;
  if (p.call.level != 0 && g > 49) return true;
  if (L >= (e - g) / 10 + 100 && (L - e > 49 || e > 299) &&
      (p.call.exhaustive == 0 || L - e / 10 > 199))
    return true;
  // The first iteration always runs: it also looks at j itself and at the objective.
  if (r > 0 && L == 0) return true;
  return r > 5;
}

// The iterations of a side whose start applied j's bound.
void propagate_side(Probe *p, int side, int limit, int e, int g) {
  MipPresolveContext *ctx = p->ctx;
  MipProbeWork *w = p->w;
  const int j = p->call.j;
  double theta = 1e-4;
  int *inf = p->infeasible;
  for (int r = 0;; ++r) {
    if (stop_iterations(*p, r, e, g)) {
      if (r == 0)
        for (int t = 0; t < w->col_count; ++t) w->col_list[t] = plain(w->col_list[t]);
      return;
    }
    if (p->call.level != 0) theta = std::max(2 * theta, 0.5);
    bool progress = false;
    int pos = 0;
    if (r == 0) {
      if (mipprobe_check_column_rows(ctx, p->state->row_max_coef.data(), p->tol, j) < 0 ||
          !apply_seeds(p, e, limit, &pos)) {
        inf[side] = 1;
        return;
      }
      if (pos > 0) p->changed[side] = 1;  // a seed moved a bound
      e = 0;
      if (side == kProbeDownSide) list_saved_fixings(p);
      if (w->col_count > kFirstIterationColumns && p->call.exhaustive == 0) return;
    }
    const int ip = mipprobe_int_index(ctx, j);
    if (ctx->ip->int_lower[ip] < ctx->ip->int_upper[ip]) {
      const int t = tighten(p, j, theta);
      if (t < 0) {
        inf[side] = 1;
        return;
      }
      if (t > 0) progress = true;
    }
    if (std::fabs(ctx->costs[j]) > p->tol.zero_tol &&
        mipprobe_objective_step(ctx, p->tol, j, side, e, limit, w, inf) != 0)
      progress = true;
    if (inf[side]) return;
    for (int q = pos; q < w->col_count; ++q) {
      const int k = w->col_list[q];
      if (w->col_marks[k] == 0 || !live(ctx, k) || ctx->lower[k] == ctx->upper[k]) continue;
      const int t = tighten(p, k, theta);
      if (t < 0) {
        inf[side] = 1;
        return;
      }
      if (t == 0) continue;
      progress = true;
      if (w->col_count < kFirstIterationColumns) mipprobe_queue_rows(ctx, k, j, limit, e, w);
      if (is_integer(ctx, k) &&
          mipprobe_check_column_rows(ctx, p->state->row_max_coef.data(), p->tol, k) < 0) {
        inf[side] = 1;
        return;
      }
    }
    if (progress) p->changed[side] = 1;
    if (!progress) return;
  }
}

void propagate_conflicts(Probe *p, int side) {
  MipProbeWork *w = p->w;
  MipPresolveContext *ctx = p->ctx;
  for (int q = 0; q < w->col_count; ++q) {
    const int k = w->col_list[q];
    if (!is_integer(ctx, k) || ctx->lower[k] != ctx->upper[k] || w->lower_work[k] != 0 ||
        w->upper_work[k] != 1)
      continue;
    if (mipprobe_propagate_conflicts(ctx, p->state->row_max_coef.data(), k, w, p->tol) < 0) {
      p->infeasible[side] = 1;
      return;
    }
  }
}

void clear_marks(Probe *p) {
  MipProbeWork *w = p->w;
  for (int q = 0; q < w->col_count; ++q) w->col_marks[plain(w->col_list[q])] = 0;
  for (int q = 0; q < w->row_count; ++q) w->row_marks[w->row_list[q]] = 0;
  const BbColumnEntries col = bblpdata_column_entries(p->ctx->lp, p->call.j);
  for (int q = 0; q < col.count; ++q) w->row_marks[lmatrix_plain_index(col.rows[q])] = 0;
  w->row_count = 0;
}

// Sets column k back to the snapshot, bounds and sums.
void restore_column(MipPresolveContext *ctx, const MipProbeWork &w, int k) {
  if (ctx->lower[k] != w.lower_work[k]) mipprobe_set_lower(ctx, k, w.lower_work[k]);
  if (ctx->upper[k] != w.upper_work[k]) mipprobe_set_upper(ctx, k, w.upper_work[k]);
}

// Puts j and the listed columns back; the up side saves what it changed.
void restore_side(Probe *p, int side) {
  MipPresolveContext *ctx = p->ctx;
  MipProbeWork *w = p->w;
  restore_column(ctx, *w, p->call.j);
  for (int q = 0; q < w->col_count; ++q) {
    const int k = plain(w->col_list[q]);
    w->col_list[q] = k;
    if (!live(ctx, k) || (ctx->lower[k] == w->lower_work[k] && ctx->upper[k] == w->upper_work[k]))
      continue;
    if (side == kProbeUpSide) {
      if (!p->infeasible[kProbeUpSide]) {
        w->saved_cols[w->saved_count] = k;
        w->saved_bounds[2 * w->saved_count] = ctx->lower[k];
        w->saved_bounds[2 * w->saved_count + 1] = ctx->upper[k];
        ++w->saved_count;
      }
      restore_column(ctx, *w, k);
    }
  }
}

// The down side's bounds of k (its current ones), then k's sums and bounds back at the snapshot.
void take_down_bounds(Probe *p, int k, double *dl, double *du) {
  *dl = p->ctx->lower[k];
  *du = p->ctx->upper[k];
  restore_column(p->ctx, *p->w, k);
}

// One side of the probe: 0 done, 3 out of memory is impossible here (no removal).
void run_side(Probe *p, int side) {
  MipPresolveContext *ctx = p->ctx;
  MipProbeWork *w = p->w;
  const int j = p->call.j;
  const int flags = p->state->info[j].flags;
  const int limit = (side == kProbeUpSide && (flags & kProbeUpFixed)) ||
                            (side == kProbeDownSide && (flags & kProbeDownFixed))
                        ? 500
                        : p->call.probe_limit;
  w->col_count = w->row_count = 0;
  int e = 0, g = 0;
  const int c = side == kProbeUpSide ? p->call.up : p->call.down;
  const int s = mipprobe_start_side(ctx, p->state->row_probe_bits.data(), j, -1, side, p->lo, p->hi,
                                    c, w, p->tol, p->call.exhaustive, &e, &g);
  if (s < 0) {
    p->infeasible[side] = 1;
    if (side == kProbeUpSide) p->start_failed_up = 1;
    return;
  }
  if (s > 0) {
    propagate_side(p, side, limit, e, g);
    if (!p->infeasible[side]) {
      const int t = tighten(p, j, 1e-4);
      if (t < 0) p->infeasible[side] = 1;
      if (t > 0) p->changed[side] = 1;
    }
    if (!p->infeasible[side]) propagate_conflicts(p, side);
    if (!p->infeasible[side]) {
      strengthening_result(p, mipprobe_tighten_coefficients(p, side));
      strengthening_result(p, mipprobe_strengthen_rows(p, side));
    }
    if (p->changed[side] && !p->infeasible[side]) {
      // j's own bound on this side, together with the other side's bound, holds for good.
      const int q = mipprobe_int_index(ctx, j);
      if (side == kProbeUpSide && ctx->upper[j] < w->upper_work[j]) {
        w->upper_work[j] = ctx->upper[j];
        p->hi = ctx->ip->int_upper[q];
      } else if (side == kProbeDownSide && ctx->lower[j] > w->lower_work[j]) {
        w->lower_work[j] = ctx->lower[j];
        p->lo = ctx->ip->int_lower[q];
      }
    }
  }
  clear_marks(p);
  if (s > 0 && !p->infeasible[side]) strengthening_result(p, mipprobe_clique_consequences(p, side));
  restore_side(p, side);
}

// ---- What both sides agree on ------------------------------------------------------------

bool zero_one(const MipProbeWork &w, int k) {
  return w.lower_work[k] == 0 && w.upper_work[k] == 1;
}

void record_implication(Probe *p, int k, uint8_t bit, int info_flag, bool count_work) {
  MipProbeWork *w = p->w;
  if (w->implication_bits[k] == 0) w->implied_cols[w->implied_count++] = k;
  w->implication_bits[k] |= bit;
  if (count_work) ++w->work_count;
  p->state->info[k].flags |= info_flag;
}

// The pending equations over column k after k became s + t x'_k: the substitution at the end of
// the pass reads them over the columns as they are then, so each is rewritten in x'_k.
void follow_transform(MipProbeWork *w, int k, double s, double t) {
  for (int e = 0; e < w->equation_count; ++e) {
    ProbeEquation &eq = w->equations[e];
    if (eq.a == k) {
      eq.c -= eq.p * s;
      eq.p *= t;
    }
    if (eq.b == k) {
      eq.c -= eq.q * s;
      eq.q *= t;
    }
  }
}

// The permanent bound changes of a saved column; false when a removal failed.
bool reconcile_column(Probe *p, int k, double ul, double uu, int *removed) {
  MipPresolveContext *ctx = p->ctx;
  MipProbeWork *w = p->w;
  const double zt = p->tol.zero_tol;
  double dl = 0, du = 0;
  take_down_bounds(p, k, &dl, &du);
  double &sl = w->lower_work[k], &su = w->upper_work[k];
  const int j = p->call.j;
  const bool any_infeasible = p->infeasible[0] || p->infeasible[1];
  const bool fixed_down = std::fabs(du - dl) < zt, fixed_up = std::fabs(uu - ul) < zt;
  const bool split = p->lo == p->hi - 1;
  const bool two_valued = (du < kActivityInfinity || dl > -kActivityInfinity) && fixed_down &&
                          fixed_up && std::fabs(dl - ul) > zt && split && !(sl == 0 && su == 1);
  const bool integer = is_integer(ctx, k);
  const double margin = two_valued ? 0 : std::max(1e-6, p->tol.feas_tol);
  const bool continuous_kept =
      !integer && (ctx->lp->col_flags[k] & (kColConeHead | kColConeMember));
  if (!any_infeasible) {
    const double wu = std::max(du, uu);
    if (wu < su - margin && !continuous_kept) {
      mipprobe_set_upper(ctx, k, wu);
      su = wu;
      p->code = 1;
    }
    const double wl = std::min(dl, ul);
    if (wl > sl + margin && !continuous_kept) {
      mipprobe_set_lower(ctx, k, wl);
      sl = wl;
      p->code = 1;
    }
  }
  const bool affine = !any_infeasible && fixed_down && fixed_up && std::fabs(dl - ul) > zt &&
                      split && (ctx->lp->col_flags[k] & kColNonlinear) == 0;
  if (affine && two_valued && std::fabs(sl - std::min(dl, ul)) < zt &&
      std::fabs(su - std::max(du, uu)) < zt) {
    // k takes only its two bounds: it becomes a 0/1 column of its own.
    if (mippresl_transform_column(ctx, ctx->stack, k, sl, su - sl) != 0) return false;
    follow_transform(w, k, sl, su - sl);
    sl = ctx->lower[k];
    su = ctx->upper[k];
  } else if (affine && w->equation_count < kProbeEquationCapacity &&
             (ctx->lp->col_flags[j] & kColNonlinear) == 0) {
    const double d = ul - dl;
    ProbeEquation &eq = w->equations[w->equation_count];
    eq = {j, k, d, -1.0, p->lo * d - dl};
    p->state->info[k].flags |= kProbeExpressed;
    if (std::fabs(d) > 1000 * zt) {
      ++w->equation_count;
      p->equation_flag = 1;
    }
  }
  if (std::fabs(su - sl) < zt) {
    if (ctx->lower[k] != sl) mipprobe_set_lower(ctx, k, sl);
    if (ctx->upper[k] != sl) mipprobe_set_upper(ctx, k, sl);
    su = sl;
    const int ok = integer ? mippresl_remove_fixed_column(ctx, ctx->stack, k, p->counters, 0, 304)
                           : mippresl_remove_column_at_value(ctx, ctx->stack, k, p->counters);
    if (!ok) return false;
    w->saved_cols[(*removed)++] = k;
    return true;
  }
  if (!any_infeasible && !p->equation_flag) {
    const double bounds[2][2] = {{dl, du}, {ul, uu}};  // indexed by side
    for (int side : {kProbeUpSide, kProbeDownSide}) {
      bool complemented = false;
      const int r =
          mipprobe_apply_side_bounds(p, k, side, bounds[side][0], bounds[side][1], &complemented);
      if (r == 1) {
        w->saved_cols[(*removed)++] = k;
        p->code = 1;
        return true;
      }
      strengthening_result(p, r);
      // The sides' bounds of k are in its old terms.
      if (complemented) return true;
    }
  }
  if (!p->equation_flag && zero_one(*w, j) && integer && sl == 0 && su == 1 && !any_infeasible &&
      !two_valued) {
    if (fixed_up)
      record_implication(p, k, ul >= zt ? kImplUpAtOne : kImplUpAtZero,
                         ul >= zt ? kProbeUpFixed : kProbeDownFixed, true);
    if (fixed_down)
      record_implication(p, k, du >= zt ? kImplDownAtOne : kImplDownAtZero,
                         du >= zt ? kProbeUpFixed : kProbeDownFixed, true);
  }
  return true;
}

// What both sides agree on; false when a removal or a transformation failed.
bool reconcile(Probe *p) {
  MipPresolveContext *ctx = p->ctx;
  MipProbeWork *w = p->w;
  const bool any_infeasible = p->infeasible[0] || p->infeasible[1];
  int removed = 0;
  bool ok = true;
  for (int s = 0; s < w->saved_count && ok; ++s) {
    const int k = w->saved_cols[s];
    if (!live(ctx, k)) continue;
    ok = reconcile_column(p, k, w->saved_bounds[2 * s], w->saved_bounds[2 * s + 1], &removed);
  }
  // The down side's fixings of binaries the up side left alone.
  for (int q = 0; q < w->col_count; ++q) {
    const int k = w->col_list[q];
    if (!live(ctx, k)) continue;
    double dl = 0, du = 0;
    take_down_bounds(p, k, &dl, &du);
    if (ok && !p->equation_flag && zero_one(*w, p->call.j) && zero_one(*w, k) &&
        is_integer(ctx, k) && !any_infeasible && std::fabs(du - dl) < p->tol.zero_tol &&
        (w->implication_bits[k] & (kImplDownAtOne | kImplDownAtZero)) == 0)
      record_implication(p, k, du >= p->tol.zero_tol ? kImplDownAtOne : kImplDownAtZero, 0, false);
  }
  w->saved_count = removed;
  for (int q = 0; q < w->row_count; ++q) w->row_marks[w->row_list[q]] = 0;
  w->row_count = 0;
  return ok;
}

int side_code(const Probe &p) {
  const bool up = p.infeasible[kProbeUpSide], down = p.infeasible[kProbeDownSide];
  if (up && down) return kProbeBothInfeasible;
  if (up) return kProbeUpInfeasible;
  if (down) return kProbeDownInfeasible;
  return 0;
}

void clear_probe_bits(Probe *p) {
  const BbColumnEntries col = bblpdata_column_entries(p->ctx->lp, p->call.j);
  for (int q = 0; q < col.count; ++q)
    p->state->row_probe_bits[lmatrix_plain_index(col.rows[q])] = 0;
}

}  // namespace

int mipprobe_probe_column(MipPresolveContext *ctx, MipProbeState *state,
                          const MipPresolveTolerances &tol, PresolveCounters *counters,
                          const MipProbeCall &call, MipProbeWork *work, int *matrix_changed) {
  *matrix_changed = 0;
  work->implied_count = 0;
  work->saved_count = 0;
  Probe p{ctx, state, tol, counters, call, work, call.lo, call.hi};
  if (call.lo == 0 && call.hi == 1) p.partner = mipprobe_linked_partner(ctx, call.j);
  run_side(&p, kProbeUpSide);
  if (!p.infeasible[kProbeUpSide] || p.start_failed_up) run_side(&p, kProbeDownSide);
  const bool ok = reconcile(&p);
  clear_probe_bits(&p);
  *matrix_changed = p.matrix_changed;
  if (!ok) return 3;
  if (p.failure) return p.failure;
  const int code = side_code(p);
  if (code < 0) return code;
  return p.code;
}
