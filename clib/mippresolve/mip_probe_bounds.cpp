// The bounds a column's rows imply during a probe side, and their check against exact sums.
#include <algorithm>
#include <cmath>

#include "core/sparse_matrix.h"
#include "mipdata/bblpdata_activity.h"
#include "mippresolve/mip_probe_steps.h"

namespace {

// Derives the bounds that column j's rows imply from running row sums kept as residuals
// (right-hand side minus smallest or largest activity), and later checks them against exact sums.
// `mipprobe_implied_bounds` walks the column once: each usable row is refreshed, set aside when
// redundant, or offered as a source of bounds with j's own share taken out. The counts of
// redundant and locking rows then decide whether the cost can push j to one end, or whether
// `dual_bounds` can cap an open side. `mipprobe_verify_implied_bounds` works on that result and
// needs the row numbers stored in it; it can replace or withdraw a bound and marks drifted row
// sums stale.
int row_class(const BbLpData &lp, int r) {
  return static_cast<unsigned char>(lp.row_class[r]);
}

bool class_in(int cls, std::initializer_list<int> set) {
  return std::find(set.begin(), set.end(), cls) != set.end();
}

// The sums of a row without column j (bounds lo, up), from the running sums.
struct Without {
  // `t` counts an inequality's slack as a term, so a row of two columns has t = 3; the slack is
  // unbounded on one side, which is why that side reaches at most t - 1 finite terms.
  int t, nmin, nmax;
  double smin, smax;
};

// An infinite bound of j was never in the sums, so nothing is taken out for it. The residuals are
// right-hand side minus activity, hence removing j's share adds v times its bound back. For 2x +
// 3y <= 12 with x in [0,10], y in [0,2], the maximum residual -14 becomes 6 and the minimum
// residual stays 12.
Without take_out(const BbLpData &lp, int r, double v, double lo, double up, bool lo_finite,
                 bool up_finite) {
  Without s{lp.term_count[r], lp.min_finite[r], lp.max_finite[r], lp.min_residual[r],
            lp.max_residual[r]};
  // v > 0: the upper bound sits on the maximum side, the lower on the minimum side.
  const bool max_up = v > 0;
  if (max_up ? up_finite : lo_finite) {
    s.nmax -= 1;
    s.smax += v * (max_up ? up : lo);
  }
  if (max_up ? lo_finite : up_finite) {
    s.nmin -= 1;
    s.smin += v * (max_up ? lo : up);
  }
  return s;
}

// An inequality is redundant when its worst activity, finite in all but the slack, still satisfies
// it within 1e-10, or when both activities coincide and the row is constant. Equations return
// false.
bool redundant(const BbLpData &lp, int r) {
  const int t = lp.term_count[r];
  const int sense = lp.row_sense[r];
  const double smin = lp.min_residual[r], smax = lp.max_residual[r];
  const bool equal = std::fabs(smin - smax) < 1e-10;
  if (sense == kSenseLess)
    return lp.max_finite[r] == t - 1 && (smax > -1e-10 || (lp.min_finite[r] == t && equal));
  if (sense == kSenseGreater)
    return lp.min_finite[r] == t - 1 && (smin < 1e-10 || (lp.max_finite[r] == t && equal));
  return false;
}

// Whether row r, with probe mark m, may give bounds to column j of `entries` entries.
bool gives_bounds(const BbLpData &lp, int r, int m, int entries) {
  // The order of the tests matters: class 12 gives bounds even with a mark of -2 or less, while an
  // unmarked row (0) must pass the limits on column length, class and integral coefficients.
  const int cls = row_class(lp, r);
  if (m >= 1 || m == -1) return true;
  if (cls == 12) return true;
  if (m <= -2) return false;
  return entries < 50 && !class_in(cls, {1, 3, 4, 6, 15, 22, 24, 26}) &&
         (lp.row_flags[r] & kRowIntegralCoefs) == 0;
}

// Offers a candidate bound from a row; it counts only when it is tighter and well conditioned.
void offer_lower(double cand, double v, int r, const double *rhs, ProbeImpliedBounds *b) {
  // The negated comparison also turns away a NaN candidate.
  if (!(cand > b->new_lower)) return;
  // A tiny coefficient is accepted only if its product with the bound is noticeable: v = 2e-7
  // passes for a candidate of 10 (2e-6) but not for 3 (6e-7).
  if (!(cand == 0 || std::fabs(v) >= 1e-6 || std::fabs(v * cand) >= 1e-6)) return;
  // A right-hand side huge beside the result means the candidate is a small difference of large
  // numbers: 5e8 giving a bound of 2 is refused.
  if (!(std::fabs(rhs[r]) < 1e8 * std::max(std::fabs(cand), 1.0))) return;
  b->new_lower = cand;
  b->has_lower = 1;
  b->row_lower = r;
  b->coef_lower = v;
}

void offer_upper(double cand, double v, int r, const double *rhs, ProbeImpliedBounds *b) {
  if (!(cand < b->new_upper)) return;
  if (!(cand == 0 || std::fabs(v) >= 1e-6 || std::fabs(v * cand) >= 1e-6)) return;
  if (!(std::fabs(rhs[r]) < 1e8 * std::max(std::fabs(cand), 1.0))) return;
  b->new_upper = cand;
  b->has_upper = 1;
  b->row_upper = r;
  b->coef_upper = v;
}

// The dual bounds of an integer column locked one way: with a positive cost its value never
// needs to exceed what its locking rows ask at the least (E), with a negative cost never to fall
// below what they allow at the most (F).
void dual_bounds(MipPresolveContext *ctx, int j, double cost, double lo, double up, bool lo_f,
                 bool up_f, double o, double zero_tol, ProbeImpliedBounds *b) {
  BbLpData &lp = *ctx->lp;
  const BbColumnEntries col = bblpdata_column_entries(&lp, j);
  int ups = 0, downs = 0;
  for (int p = 0; p < col.count; ++p) {
    const int r = lmatrix_plain_index(col.rows[p]);
    const double v = col.values[p];
    if ((lp.row_flags[r] & kRowIgnored) || v == 0) continue;
    // One equation, free row or nonlinear row ends the attempt, since j's locks can then not be
    // read from the sign of sense times coefficient.
    if (lp.row_sense[r] == kSenseEqual || lp.row_sense[r] == kSenseFree ||
        (lp.row_flags[r] & kRowNonlinear))
      return;
    if (lp.row_sense[r] * v > 0)
      ++ups;
    else
      ++downs;
  }
  if (ups == 0 && downs == 0) return;
  // These start values fail the range tests below, so a column without a row of the wanted kind
  // gets no bound.
  double e = -1e30, f = 1e30;
  for (int p = 0; p < col.count; ++p) {
    const int r = lmatrix_plain_index(col.rows[p]);
    const double v = col.values[p];
    if ((lp.row_flags[r] & kRowIgnored) || v == 0) continue;
    mipprobe_refresh_row(ctx, r);
    const double sv = lp.row_sense[r] * v;
    const int t = lp.term_count[r];
    if (cost > 1e-10 && sv < 0) {
      // The side that j's lower bound sits on: the maximum side for v < 0.
      const bool max_side = v < 0;
      int count = max_side ? lp.max_finite[r] : lp.min_finite[r];
      double slack = max_side ? lp.max_residual[r] : lp.min_residual[r];
      if (lo_f) {
        count -= 1;
        slack += v * lo;
      }
      // From this value on the row holds whatever the other columns do. For y - 2x <= 0 with y in
      // [0,5] and x >= 0, the slack without x is -5, so x = 2.5 is enough.
      const double h = std::max(lo, slack / v);
      // Two terms are missing from a complete count, j and the row's slack. If another one is
      // infinite, e becomes 1e30 and later maxima keep it there, so no bound results.
      e = count == t - 2 ? std::max(e, h) : 1e30;
    } else if (cost < -1e-10 && sv > 0) {
      const bool max_side = v > 0;
      int count = max_side ? lp.max_finite[r] : lp.min_finite[r];
      double slack = max_side ? lp.max_residual[r] : lp.min_residual[r];
      if (up_f) {
        count -= 1;
        slack += v * up;
      }
      const double h = std::min(up, slack / v);
      f = count == t - 2 ? std::min(f, h) : -1e30;
    }
  }
  // Only a side still without a finite bound is capped here; the range test also keeps out the
  // 1e30 markers.
  if (!b->has_upper && e > -1000 && e < 1e6 && e < up - o) {
    // Rounds up with a tolerance: 2.5 gives 3, and 2.99995 gives 3 as well.
    double g = std::trunc(e + 1e-4);
    if (e - zero_tol > g) g += 1;
    g = std::max(g, b->new_lower);
    if (g < b->new_upper) {
      b->new_upper = g;
      b->has_upper = 1;
    }
  }
  if (!b->has_lower && f > -1e6 && f < 1000 && f > lo + o) {
    // Truncation goes towards zero, so the step below turns it into rounding down: -2.3 truncates
    // to -2 and is then lowered to -3.
    double g = std::trunc(f + 1e-4);
    if (g > f + zero_tol) g -= 1;
    g = std::min(g, b->new_upper);
    if (g > b->new_lower) {
      b->new_lower = g;
      b->has_lower = 1;
    }
  }
}

// The exact candidates of row r for column j.
struct Exact {
  bool lower_counts = false, upper_counts = false;
  double lower = 0, upper = 0;
};

Exact exact_candidates(MipPresolveContext *ctx, int r, int j) {
  const BbLpData &lp = *ctx->lp;
  const BbIpData &ip = *ctx->ip;
  const int *map = ip.int_map.empty() ? nullptr : ip.int_map.data();
  double w = 0;
  const BbActivity act = bblpdata_row_bounds_without(
      &lp, ctx->rhs, ctx->lower, ctx->upper, map, map ? ip.int_lower.data() : nullptr,
      map ? ip.int_upper.data() : nullptr, r, ctx->col_status, j, &w);
  Exact x;
  // A zero coefficient means row r says nothing about j; both flags stay false, and the division
  // below is avoided.
  if (w == 0) return x;
  const int T = act.terms;
  const bool max_ok = act.max_finite == T, min_ok = act.min_finite == T;
  if (w > 0) {
    x.lower_counts = max_ok;
    x.lower = act.max_residual / w;
    x.upper_counts = min_ok;
    x.upper = act.min_residual / w;
  } else {
    x.lower_counts = min_ok;
    x.lower = act.min_residual / w;
    x.upper_counts = max_ok;
    x.upper = act.max_residual / w;
  }
  return x;
}

// Marks the running sums of r exact or stale by how far they lie from the exact value.
void judge_sums(BbLpData *lp, int r, double exact, double running) {
  // The gap is measured between two bounds of j, so the row's error is already divided by its
  // coefficient. Between 1e-14 and 1e-9 the flags stay as they are.
  const double gap = std::fabs(exact - running);
  if (gap < 1e-14) lp->row_flags[r] &= ~kRowInexact;
  if (gap > 1e-9) bblpdata_mark_stale(lp, r);
}

// Negative row numbers stand for a bound without a source row. Inexact sums are recomputed only
// where the row is flagged, is short, or the bounds have crossed, which keeps long rows cheap.
bool verified_row(const BbLpData &lp, int r, const ProbeImpliedBounds &b) {
  if (r < 0 || bblpdata_row_sums_exact(lp, r)) return false;
  const int entries = lp.row_matrix->start[r + 1] - lp.row_matrix->start[r];
  return (lp.row_flags[r] & kRowInexact) || entries < 50 || b.new_lower > b.new_upper;
}

}  // namespace

ProbeImpliedBounds mipprobe_implied_bounds(MipPresolveContext *ctx, const int *row_marks, int j,
                                           const MipPresolveTolerances &tol) {
  BbLpData &lp = *ctx->lp;
  const double lo = ctx->lower[j], up = ctx->upper[j];
  const bool lo_f = lo > -kActivityInfinity, up_f = up < kActivityInfinity;
  const double o = 10 * std::max(1e-8, std::min(1e-6, tol.feas_tol));
  ProbeImpliedBounds b;
  // Until the closing tests these flags mean that a finite bound is known; on return they mean
  // that the bound was tightened.
  b.has_lower = lo_f;
  b.has_upper = up_f;
  b.new_lower = lo;
  b.new_upper = up;
  int redundant_rows = 0, ups = 0, downs = 0;
  const BbColumnEntries col = bblpdata_column_entries(&lp, j);
  for (int p = 0; p < col.count; ++p) {
    const int r = lmatrix_plain_index(col.rows[p]);
    const double v = col.values[p];
    if (v == 0 || (lp.row_flags[r] & (kRowIgnored | kRowNonlinear))) continue;
    const int sense = lp.row_sense[r];
    const bool inequality = sense == kSenseLess || sense == kSenseGreater;
    auto count_side = [&] {
      if (sense * v > 0)
        ++ups;
      else
        ++downs;
    };
    // A negligible coefficient is not divided by, yet its row still counts as a lock on j.
    if (std::fabs(v) <= o) {
      if (inequality) count_side();
      continue;
    }
    mipprobe_refresh_row(ctx, r);
    if (inequality && redundant(lp, r)) {
      // Redundancy judged from inexact sums is not relied on: the row then counts as a lock
      // instead.
      if ((lp.row_flags[r] & kRowInexact) == 0 || bblpdata_row_sums_exact(lp, r))
        ++redundant_rows;
      else
        count_side();
      continue;
    }
    if (gives_bounds(lp, r, row_marks ? row_marks[r] : 0, col.count)) {
      const Without s = take_out(lp, r, v, lo, up, lo_f, up_f);
      // All other terms must be finite, the slack included, so an inequality yields a bound on one
      // side only. In 2x + 3y <= 12 the minimum side is complete (2 of 2) and gives x <= 12 / 2 =
      // 6, while the maximum side has 1 of 2.
      const int need = s.t - 1;
      const double cand_lower = (v > 0 ? s.smax : s.smin) / v;
      const double cand_upper = (v > 0 ? s.smin : s.smax) / v;
      if ((v > 0 ? s.nmax : s.nmin) == need) offer_lower(cand_lower, v, r, ctx->rhs, &b);
      if ((v > 0 ? s.nmin : s.nmax) == need) offer_upper(cand_upper, v, r, ctx->rhs, &b);
    }
    if (inequality) count_side();
  }
  bool tie = false;
  const bool is_int = mipprobe_int_index(ctx, j) >= 0;
  // Multiplying by the objective sign lets the tests below treat a positive cost as a wish for
  // small values.
  const double cost = ctx->costs[j] * lp.obj_sign;
  if ((lp.col_flags[j] & kColNonlinear) == 0) {
    // Every row of j lies on one side of it: j goes where the objective wants it.
    const int rows = ctx->col_status[j];
    const bool all_redundant = redundant_rows == rows;
    // Equations enter none of the three counts, so a column in one falls short of the total and is
    // not moved.
    const bool one_way = redundant_rows + ups + downs == rows;
    auto to_lower = [&] {
      if (cost > 1e-10 || !is_int) {
        b.new_upper = b.new_lower;
        b.has_upper = 1;
      } else {
        // An integer column with a cost of practically zero is left unfixed, and the tie also
        // keeps `dual_bounds` from running.
        tie = true;
      }
    };
    auto to_upper = [&] {
      if (cost < -1e-10 || !is_int) {
        b.new_lower = b.new_upper;
        b.has_lower = 1;
      } else {
        tie = true;
      }
    };
    if (all_redundant) {
      if (cost >= 0 && b.has_lower)
        to_lower();
      else if (cost <= 0 && b.has_upper)
        to_upper();
    } else if (one_way) {
      if (downs == 0 && cost >= 0 && b.has_lower)
        to_lower();
      else if (ups == 0 && cost <= 0 && b.has_upper)
        to_upper();
    }
    const int cls = std::abs(lp.col_class[j]);
    if (is_int && (cls == 3 || cls == 4 || cls == 6) && b.new_upper - b.new_lower > 1.99 && !tie)
      dual_bounds(ctx, j, cost, lo, up, lo_f, up_f, o, tol.zero_tol, &b);
  }
  // Gains of less than 1e-6 are dropped and the caller's bound is restored exactly, so rounding
  // noise does not pass for a tightening.
  if (b.has_upper && b.new_upper > up - 1e-6) {
    b.new_upper = up;
    b.has_upper = 0;
    b.row_upper = -2;
  }
  if (b.has_lower && b.new_lower < lo + 1e-6) {
    b.new_lower = lo;
    b.has_lower = 0;
    b.row_lower = -2;
  }
  return b;
}

void mipprobe_verify_implied_bounds(MipPresolveContext *ctx, int j, ProbeImpliedBounds *b) {
  BbLpData &lp = *ctx->lp;
  const double lo = ctx->lower[j], up = ctx->upper[j];
  bool upper_settled = false;
  if (b->has_lower && b->new_lower > lo && verified_row(lp, b->row_lower, *b)) {
    const int r = b->row_lower;
    const Exact x = exact_candidates(ctx, r, j);
    // One exact pass yields both sides, so the upper bound is settled here too when it came from
    // the same row or the exact value is clearly tighter.
    if (b->row_upper == r || (x.upper_counts && x.upper < b->new_upper - 1e-6)) {
      upper_settled = true;
      if (x.upper_counts && x.upper < up - 1e-6) {
        if (b->has_upper) judge_sums(&lp, r, x.upper, b->new_upper);
        b->new_upper = b->has_upper ? std::min(b->new_upper, x.upper) : x.upper;
        // A bound that came from this very row takes the exact value even when that is looser; the
        // minimum above serves bounds from other sources.
        if (b->row_upper == r) b->new_upper = x.upper;
        b->has_upper = 1;
      } else if (b->row_upper == r) {
        b->has_upper = 0;
        b->new_upper = up;
      }
      // Cleared because the upper bound has now been dealt with and needs no second check.
      b->row_upper = -2;
    }
    if (x.lower_counts) judge_sums(&lp, r, x.lower, b->new_lower);
    if (x.lower_counts && x.lower > lo + 1e-6) {
      b->new_lower = x.lower;
    } else {
      // The exact sums do not support a real gain, so the lower bound is withdrawn.
      b->has_lower = 0;
      b->new_lower = lo;
      b->row_lower = -2;
    }
  }
  if (!upper_settled && b->has_upper && b->new_upper < up && verified_row(lp, b->row_upper, *b)) {
    const int r = b->row_upper;
    const Exact x = exact_candidates(ctx, r, j);
    if (x.upper_counts) judge_sums(&lp, r, x.upper, b->new_upper);
    if (x.upper_counts && x.upper < up - 1e-6) {
      b->new_upper = x.upper;
    } else {
      b->has_upper = 0;
      b->new_upper = up;
      b->row_upper = -2;
    }
    // The row's exact lower value may only raise a lower bound that is still in force.
    if (x.lower_counts && b->has_lower) b->new_lower = std::max(b->new_lower, x.lower);
  }
}
