// Coefficient tightening after a probe side: the candidate coefficient of each inequality row of
// j, its significance and its application to both copies.
#include "mippresolve/mip_probe_coefficients.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/sparse_matrix.h"
#include "mipdata/bblpdata_activity.h"
#include "mippresolve/mip_reduction_support.h"
#include "mippresolve/mip_row_tests.h"

namespace {

// Rows of fewer terms are recomputed before they are read; longer ones are read from their
// running sums with a margin and recomputed only before a change.
constexpr int kShortRow = 20;

// Row r's sums with j's term (coefficient q, at j's current bounds) taken out.
struct SumsWithout {
  int t, nmin, nmax;
  double smin, smax;
};

SumsWithout sums_without(const MipPresolveContext *ctx, int r, int j, double q) {
  const BbLpData &lp = *ctx->lp;
  SumsWithout s{lp.term_count[r], lp.min_finite[r], lp.max_finite[r], lp.min_residual[r],
                lp.max_residual[r]};
  const BbColumnBounds b = mippresl_column_bounds(ctx, j);
  const bool min_finite = q > 0 ? b.lo_finite : b.up_finite;
  const bool max_finite = q > 0 ? b.up_finite : b.lo_finite;
  if (min_finite) {
    --s.nmin;
    s.smin += q * (q > 0 ? b.lo : b.up);
  }
  if (max_finite) {
    --s.nmax;
    s.smax += q * (q > 0 ? b.up : b.lo);
  }
  return s;
}

struct Tightening {
  MipPresolveContext *ctx;
  MipProbeState *state;
  const MipPresolveTolerances &tol;
  PresolveCounters *counters;
  const ProbeTightening &call;
  int *request_flags;
  bool up;
  double o;  // the significance unit
};

// The candidate coefficient of j in row r of sense `sense` after the down side (j in
// [lo, hi - 1]): the row keeps its slack there. False when the row offers none.
bool down_candidate(const SumsWithout &s, int sense, double q, int hi, double eps, double *p) {
  if (sense == kSenseLess && q > 0) {
    const double g = q * hi - s.smax - eps;
    if (s.nmax == s.t - 2 && (s.nmin != s.t - 1 || s.smin >= 0 || s.smax <= s.smin) && g < q) {
      *p = std::max(g, 0.0);
      return true;
    }
  } else if (sense == kSenseGreater && q < 0) {
    const double g = q * hi - s.smin - eps;
    if (s.nmin == s.t - 2 && (s.nmax != s.t - 1 || s.smax <= 0 || s.smax <= s.smin) && g > q) {
      *p = std::min(g, 0.0);
      return true;
    }
  }
  return false;
}

// The same after the up side (j in [lo + 1, hi]). A coefficient grows in magnitude only for a
// two-valued j and over exact sums.
bool up_candidate(const SumsWithout &s, int sense, double q, int lo, int hi, double eps, bool exact,
                  double *p) {
  const bool two_valued = int64_t{hi} - lo == 1;
  if (sense == kSenseLess) {
    const double sigma = s.smax - eps;
    if (s.nmax != s.t - 2 || !(q * lo - sigma < -q)) return false;
    if (q >= 0) {
      if (!two_valued || !exact) return false;
      *p = std::max(q, sigma - q * lo);
    } else {
      *p = std::min(sigma - q * lo, 0.0);
    }
    return true;
  }
  if (sense == kSenseGreater) {
    const double sigma = s.smin + eps;
    if (s.nmin != s.t - 2 || !(sigma - q * lo < q)) return false;
    if (q <= 0) {
      if (!two_valued || !exact) return false;
      *p = std::min(sigma - q * lo, q);
    } else {
      *p = std::max(sigma - q * lo, 0.0);
    }
    return true;
  }
  return false;
}

// The candidate for row r as it reads now.
bool candidate(const Tightening &t, int r, double q, bool exact, double *p) {
  const SumsWithout s = sums_without(t.ctx, r, t.call.j, q);
  const int sense = t.ctx->lp->row_sense[r];
  const double eps = exact ? 0.0 : std::max(1.0, std::fabs(q)) * 1e-8;
  return t.up ? up_candidate(s, sense, q, t.call.lo, t.call.hi, eps, exact, p)
              : down_candidate(s, sense, q, t.call.hi, eps, p);
}

// P after the significance rules, or false when the change is not worth making.
bool significant(const Tightening &t, double q, double *p) {
  double v = *p;
  if (!(std::fabs(std::fabs(v) - std::fabs(q)) > (std::fabs(q) + 1) * 100 * t.o)) return false;
  // A huge coefficient is brought down in one bounded step, which keeps the row well scaled.
  if (q * v >= 0 && std::fabs(v - q) > 1e6 && std::fabs(v) < 1000 && std::fabs(v) < std::fabs(q))
    v = q <= 0 ? std::max(q + 1e6, 50 * std::min(v, -1.0))
               : std::min(q - 1e6, 50 * std::max(v, 1.0));
  if (std::fabs(v) < t.tol.zero_tol) v = 0;
  const double smallest = t.up ? 10 * t.o : 1000 * t.tol.zero_tol;
  if (v != 0 && std::fabs(v) < smallest) return false;
  *p = v;
  return true;
}

int row_class(const BbLpData &lp, int r) {
  return static_cast<unsigned char>(lp.row_class[r]);
}

// The class of row r once j's coefficient q became p: classes that promise unit coefficients,
// set rows or a switch whose coefficient matches its group no longer hold.
int class_after(const BbLpData &lp, int r, double q, double p, bool rhs_moved) {
  const int cls = row_class(lp, r);
  switch (cls) {
    case kRowSetPacking:
    case kRowOddBinaryForcing:
    case kRowSetPackingReversed: {
      if (p != 0) return kRowBinaryKnapsack;
      const int m = cls == kRowSetPackingReversed || lp.row_sense[r] < 0 ? -1 : 1;
      return (q * m > 0) == rhs_moved ? kRowUnitBinary : cls;
    }
    case kRowUnitBinary:
    case kRowUnitInteger:
      return p == 0 ? cls : (cls == kRowUnitBinary ? kRowBinaryKnapsack : kRowInteger);
    case kRowSetCovering:
    case kRowImplication:
    case kRowSetCoveringReversed:
    case kRowOddBinary:
    case kRowOddBinaryForcingReversed:
      return kRowBinaryKnapsack;
    case kRowBinarySwitchTight:
    case kRowOneBinaryTight:
    case kRowBinarySwitchWeak:
      return kRowMixed;
    default:
      return cls;
  }
}

// The position of j's entry in row r of the row-wise copy, or -1.
int row_entry(const SparseMatrix *rw, int r, int j) {
  for (int p = rw->start[r]; p < rw->start[r + 1]; ++p)
    if (lmatrix_plain_index(rw->index[p]) == j && rw->value[p] != 0) return p;
  return -1;
}

// Writes coefficient p of column c (q before) into row r, at position e of c's column, with the
// right-hand side moved by `shift`.
void apply(Tightening *t, int r, int c, int e, double q, double p, double shift) {
  MipPresolveContext *ctx = t->ctx;
  BbLpData *lp = ctx->lp;
  ctx->rhs[r] += shift;
  const int pr = row_entry(lp->row_matrix, r, c);
  if (pr >= 0) lp->row_matrix->value[pr] = p;
  lp->col_matrix->value[e] = p;
  lp->row_class[r] = static_cast<char>(class_after(*lp, r, q, p, shift != 0));
  if (p != std::round(p)) lp->row_flags[r] &= ~kRowIntegralCoefs;
  if (p == 0) {
    --t->counters->nnz;
    if (ctx->col_status[c] < 3) *t->request_flags |= kProbeWantsSingletons;
    --ctx->col_status[c];
  }
  std::vector<double> &max_coef = t->state->row_max_coef;
  if (r < static_cast<int>(max_coef.size())) max_coef[r] = std::max(max_coef[r], std::fabs(p));
  bblpdata_mark_stale(lp, r);
  mippresl_refresh_row(ctx, r);
  if (lp->term_count[r] - std::abs(lp->row_sense[r]) <= 1) *t->request_flags |= kProbeWantsRowPass;
}

void recompute(MipPresolveContext *ctx, int r) {
  bblpdata_mark_stale(ctx->lp, r);
  mippresl_refresh_row(ctx, r);
}

// 0 nothing, 2 changed, -1 a change was found with aggressiveness 0 (j flagged).
int tighten_row(Tightening *t, int r, int e, double q) {
  MipPresolveContext *ctx = t->ctx;
  const BbLpData &lp = *ctx->lp;
  bool exact = false;
  if ((lp.row_flags[r] & kRowStale) ||
      (lp.term_count[r] < kShortRow && !bblpdata_row_sums_exact(lp, r))) {
    recompute(ctx, r);
    exact = true;
  }
  exact = exact || (lp.row_flags[r] & kRowIntegralCoefs);
  double p = 0;
  if (!candidate(*t, r, q, exact, &p) || !significant(*t, q, &p)) return 0;
  if (t->call.aggressiveness == 0) {
    t->state->info[t->call.j].flags |= kProbeTightenLater;
    return -1;
  }
  if (!exact) {
    // Running sums may have drifted: the change is made only on what a recompute confirms.
    recompute(ctx, r);
    if (!candidate(*t, r, q, true, &p) || !significant(*t, q, &p)) return 0;
  }
  const double b = t->up ? t->call.lo : t->call.hi;
  apply(t, r, t->call.j, e, q, p, (p - q) * b);
  return 2;
}

// ---- The rounding over a row's common divisor ------------------------------------------------

// Rows of fewer entries are rounded; the up version wants at most this many fixed columns.
constexpr int kDivisorRowLength = 100;
constexpr int kUpFixedColumns = 19;

// The rounded coefficient of j (a now) in row r with j's two-valued range [lo, lo + 1], and the
// right-hand side shift that keeps the row at j's other value. The side's fixed columns count
// as their values: where j takes the side's value the other free columns form a multiple of G,
// so the side's right-hand side U rounds to k G. False when there is nothing to round.
bool divisor_rounding(const Tightening &t, int r, double a, double *p, double *shift) {
  const MipPresolveContext *ctx = t.ctx;
  const BbLpData &lp = *ctx->lp;
  const int j = t.call.j;
  const SparseMatrix *rw = lp.row_matrix;
  int fixed = 0;
  double fixed_sum = 0;
  for (int q = rw->start[r]; q < rw->start[r + 1]; ++q) {
    const int c = lmatrix_plain_index(rw->index[q]);
    if (c == j || rw->value[q] == 0 || ctx->col_status[c] < 0) continue;
    if (ctx->lower[c] != ctx->upper[c]) continue;
    ++fixed;
    fixed_sum += rw->value[q] * ctx->lower[c];
  }
  if (fixed < 1 || (t.up && fixed > kUpFixedColumns)) return false;
  int g = 0, continuous = 0;
  double rg = 0;
  const int whole = mippresl_row_gcd_scaled(&lp, ctx->ip, ctx->col_status, &g, &rg, 1.0, r,
                                            t.tol.zero_tol, t.tol.rounding_slack, &continuous,
                                            nullptr, ctx->lower, ctx->upper, j);
  if (whole != 1 || continuous != 0 || g < 1) return false;
  const double G = g, lo = t.call.lo;
  const double U = ctx->rhs[r] - fixed_sum - a * ctx->lower[j];
  const double X = std::fabs(U / G);
  if (!(X < 1e8) || std::fabs(std::floor(X + 1e-5) - X) <= 1e-5) return false;
  const bool less = lp.row_sense[r] == kSenseLess;
  const double k = less ? std::floor(U / G) : std::ceil(U / G);
  if (t.up) {
    // At j = lo + 1 the free columns then ask for k G: j's coefficient grows by U - k G.
    double v = a + U - k * G;
    if (less && a < 0) v = std::min(v, 0.0);
    if (!less && a > 0) v = std::max(v, 0.0);
    *p = v;
    *shift = lo * (v - a);
  } else {
    // At j = lo the right-hand side falls by U - k G, which j's coefficient gives back at
    // lo + 1.
    const double n = k * G - U;
    *p = a + n;
    *shift = n * (lo + 1);
  }
  return true;
}

// 0 nothing, 1 rounded, 2 rounded and j's entry went.
int round_over_divisor(Tightening *t, int r, int e) {
  MipPresolveContext *ctx = t->ctx;
  BbLpData *lp = ctx->lp;
  const double a = lp->col_matrix->value[e];
  const int cls = row_class(*lp, r);
  if (a == 0 || t->call.aggressiveness == 0 || int64_t{t->call.hi} - t->call.lo != 1 ||
      lp->term_count[r] >= kDivisorRowLength || (cls != kRowBinaryKnapsack && cls != kRowInteger))
    return 0;
  double p = 0, shift = 0;
  if (!divisor_rounding(*t, r, a, &p, &shift)) return 0;
  if (!(std::fabs(p - a) > 1e-5) ||
      !(std::fabs(std::fabs(p) - std::fabs(a)) > (std::fabs(a) + 1) * 100 * t->o))
    return 0;
  if (std::fabs(p) < t->tol.zero_tol) p = 0;
  if (p != 0 && std::fabs(p) < 10 * t->o) return 0;
  if (a * p < 0) bblpdata_mark_stale(lp, r);
  apply(t, r, t->call.j, e, a, p, shift);
  return p == 0 ? 2 : 1;
}

// ---- The partner column ------------------------------------------------------------------------

// Whether row r of j is a two-column row that holds column c at 0 while x_j = 0 (c's lower
// bound being 0): s a_c x_c <= s rhs - s a_j x_j with s a_c > 0, s a_j < 0 and s rhs <= 0.
bool holds_at_zero(const MipPresolveContext *ctx, int r, int j, int *c) {
  const BbLpData &lp = *ctx->lp;
  const int s = lp.row_sense[r];
  if ((s != kSenseLess && s != kSenseGreater) || lp.term_count[r] - std::abs(s) != 2 ||
      (lp.row_flags[r] & (kRowIgnored | kRowNonlinear)) || s * ctx->rhs[r] > 0)
    return false;
  const SparseMatrix *rw = lp.row_matrix;
  double aj = 0, ac = 0;
  int other = -1;
  for (int q = rw->start[r]; q < rw->start[r + 1]; ++q) {
    const int col = lmatrix_plain_index(rw->index[q]);
    if (rw->value[q] == 0 || ctx->col_status[col] < 0) continue;
    if (col == j) {
      aj = rw->value[q];
    } else {
      other = col;
      ac = rw->value[q];
    }
  }
  if (other < 0 || s * aj >= 0 || s * ac <= 0 || ctx->lower[other] != 0) return false;
  *c = other;
  return true;
}

// The partner's coefficient L in row r (M now) over the side's bounds, w the partner's lower
// bound there. False when the row offers none.
bool partner_candidate(const Tightening &t, int r, int c, double m, double w, double *l) {
  const SumsWithout s = sums_without(t.ctx, r, c, m);
  const int sense = t.ctx->lp->row_sense[r];
  if (sense == kSenseLess && s.nmax == s.t - 2 && m < 0 && s.smax <= 0 && m < s.smax / w) {
    *l = std::min(s.smax / w, 0.0);
    return true;
  }
  if (sense == kSenseGreater && s.nmin == s.t - 2 && m > 0 && s.smin >= 0 && m > s.smin / w) {
    *l = std::max(s.smin / w, 0.0);
    return true;
  }
  return false;
}

// 0 nothing, 2 changed, -1 a change was found with aggressiveness 0 (j flagged).
int tighten_partner_row(Tightening *t, int r, int e, double m) {
  MipPresolveContext *ctx = t->ctx;
  const BbLpData &lp = *ctx->lp;
  const int c = t->call.partner;
  const double w = ctx->lower[c];
  bool exact = false;
  if ((lp.row_flags[r] & kRowStale) || !bblpdata_row_sums_exact(lp, r)) {
    recompute(ctx, r);
    exact = true;
  }
  double l = 0;
  if (!partner_candidate(*t, r, c, m, w, &l) || !significant(*t, m, &l)) return 0;
  if (t->call.aggressiveness == 0) {
    t->state->info[t->call.j].flags |= kProbeTightenLater;
    return -1;
  }
  if (!exact) {
    recompute(ctx, r);
    if (!partner_candidate(*t, r, c, m, w, &l) || !significant(*t, m, &l)) return 0;
  }
  apply(t, r, c, e, m, l, 0);
  return 2;
}

// The partner's rows other than those that tie it to j. 0 nothing, 2 changed, -1 flagged.
int tighten_partner(Tightening *t) {
  MipPresolveContext *ctx = t->ctx;
  BbLpData *lp = ctx->lp;
  const int c = t->call.partner, j = t->call.j;
  if (c < 0 || ctx->col_status[c] <= 0 || !(ctx->lower[c] > t->tol.zero_tol)) return 0;
  const SparseMatrix *cw = lp->col_matrix;
  int result = 0;
  for (int e = cw->start[c]; e < cw->start[c + 1]; ++e) {
    const double m = cw->value[e];
    const int r = lmatrix_plain_index(cw->index[e]);
    const int s = lp->row_sense[r];
    if (m == 0 || (lp->row_flags[r] & (kRowIgnored | kRowNonlinear)) ||
        (s != kSenseLess && s != kSenseGreater) || row_entry(lp->row_matrix, r, j) >= 0)
      continue;
    const int o = tighten_partner_row(t, r, e, m);
    if (o < 0) return o;
    result = std::max(result, o);
  }
  return result;
}

int tighten(Tightening *t) {
  MipPresolveContext *ctx = t->ctx;
  BbLpData *lp = ctx->lp;
  const int j = t->call.j;
  const bool split_adjacent =
      t->up ? t->call.split == t->call.lo + 1 : t->call.split == t->call.hi - 1;
  if (!split_adjacent || ctx->col_status[j] <= 0 || t->call.lo >= t->call.hi) return 0;
  int result = 0;
  if (t->up) {
    result = tighten_partner(t);
    if (result < 0) return 0;
  }
  const SparseMatrix *cw = lp->col_matrix;
  for (int e = cw->start[j]; e < cw->start[j + 1]; ++e) {
    const double q = cw->value[e];
    const int r = lmatrix_plain_index(cw->index[e]);
    if (q == 0 || (lp->row_flags[r] & (kRowIgnored | kRowNonlinear))) continue;
    const int s = lp->row_sense[r];
    if (s != kSenseLess && s != kSenseGreater) continue;
    const int o = tighten_row(t, r, e, q);
    if (o < 0) return 0;
    result = std::max({result, o, round_over_divisor(t, r, e)});
  }
  return result;
}

}  // namespace

int mipprobe_linked_partner(const MipPresolveContext *ctx, int j) {
  const SparseMatrix *cw = ctx->lp->col_matrix;
  for (int e = cw->start[j]; e < cw->start[j + 1]; ++e) {
    int c = -1;
    if (cw->value[e] != 0 && holds_at_zero(ctx, lmatrix_plain_index(cw->index[e]), j, &c)) return c;
  }
  return -1;
}

namespace {

int run(MipPresolveContext *ctx, MipProbeState *state, const MipPresolveTolerances &tol,
        PresolveCounters *counters, const ProbeTightening &call, int *request_flags, bool up) {
  Tightening t{ctx, state, tol, counters, call, request_flags, up, std::max(1e-7, tol.feas_tol)};
  return tighten(&t);
}

}  // namespace

int mipprobe_tighten_coefficients_up(MipPresolveContext *ctx, MipProbeState *state,
                                     const MipPresolveTolerances &tol, PresolveCounters *counters,
                                     const ProbeTightening &call, int *request_flags) {
  return run(ctx, state, tol, counters, call, request_flags, true);
}

int mipprobe_tighten_coefficients_down(MipPresolveContext *ctx, MipProbeState *state,
                                       const MipPresolveTolerances &tol, PresolveCounters *counters,
                                       const ProbeTightening &call, int *request_flags) {
  return run(ctx, state, tol, counters, call, request_flags, false);
}
