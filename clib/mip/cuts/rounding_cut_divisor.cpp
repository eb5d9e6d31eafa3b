// The divisor choice of the rounding cut former and the two divisor adjustments.
#include "mip/cuts/rounding_cut_divisor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "mip/cuts/rounding_cut_mixed.h"
#include "mip/cuts/rounding_cut_pure.h"

namespace {

// A candidate coefficient at or above this is no usable divisor.
constexpr double kLargestDivisor = 1e7;

// An entry with a zero range cannot move, so it adds nothing to S and gives no divisor. The
// separate test a != 0 keeps zeros out even when the tolerance is 0.
bool qualifies(const RoundingRow &row, int32_t k) {
  const double a = row.a[k];
  return std::fabs(a) >= rounding_zero_tol(row) && a != 0 && row.u[k] > 0;
}

// The smallest candidate magnitude of one sign with the weighted sum of its entries.
struct SideCandidate {
  // Counts every candidate offered, not just those at the minimum, so 0 means the side is empty
  // and `smallest` is not yet a value.
  int count = 0;
  double smallest = 0, weight = 0;
  // Adding (3, 0.5), (2, 0.25) and (2, 0.5) leaves smallest 2, weight 0.5 + 1 = 1.5 and count 3: a
  // new minimum discards the weight gathered so far, and an exact tie adds to it.
  void add(double v, double d) {
    if (count == 0 || v < smallest) {
      smallest = v;
      weight = v * d;
    } else if (v == smallest) {
      weight += v * d;
    }
    ++count;
  }
  bool usable() const { return count > 0 && smallest < kLargestDivisor; }
};

struct RowScan {
  double s = 0;                 // S: the sum of -a_j u_j over the integer-like entries with
                                // a_j < 0 (1e30 when one range is infinite)
  int continuous_positive = 0;  // P
  double w = 0;                 // W
  SideCandidate up, down;
  // The largest -a_j of an integer-like entry with a_j < 0 and d_j < u_j < 1e8: the tightening
  // hint holds when beta + S lies below it.
  double hint_bound = -kRoundingInfinity;
  // Without a qualifying entry hint_bound stays at minus infinity and the hint is false.
  bool hint(double beta) const { return s < kRoundingInfinity && beta + s < hint_bound; }
};

// One pass over the row for S and the divisor candidates together: the candidates do not depend
// on S, and the hint only compares beta + S with the entries, so it waits for the sum.
RowScan scan_row(const RoundingRow &row, double beta, double eps2) {
  RowScan z;
  for (int32_t k = 0; k < row.n; ++k) {
    if (!qualifies(row, k)) continue;
    const double a = row.a[k], d = rounding_shifted_value(row, k), u = row.u[k];
    if (!rounding_is_integer_like(row, k)) {
      if (a > 0) ++z.continuous_positive, z.w += a * d;
      continue;
    }
    // Once infinite, the sum stays infinite; later entries still have to be seen as divisor
    // candidates.
    if (a < 0 && z.s < kRoundingInfinity) {
      if (u >= kRoundingHuge) {
        z.s = kRoundingInfinity;
      } else {
        z.s += -a * u;
      }
    }
    const double m = std::fabs(a);
    // An entry at shifted value 0 passes neither test, so it cannot become the divisor. The bound
    // on beta keeps |beta| / m from exceeding kRoundingHuge.
    if ((eps2 / 10 < d * m || (d > 0 && m > 1e-5)) && std::fabs(beta) <= m * kRoundingHuge) {
      (a > 0 ? z.up : z.down).add(m, d);
    }
    if (a < 0 && d < u && u < kRoundingHuge) z.hint_bound = std::max(z.hint_bound, -a);
  }
  return z;
}

struct DivisorChoice {
  bool none = false;
  double delta = 0;
  // 1 when the divisor is taken from the positive entries, 0 from the negative ones; a negative
  // beta forces 1.
  int32_t side = 0;
  bool good_fraction = false;  // F: keep the divisor unadjusted in the pure-integer rounding
};

DivisorChoice choose(const RowScan &z, double beta, double max_coef, double eps, double eps2,
                     int32_t fractional, double zero_tol) {
  DivisorChoice ch;
  const SideCandidate &up = z.up, &down = z.down;
  // Past this test the smaller of the two minima is usable, so a side left alone below is usable
  // too, and with both filled std::min cannot return a divisor of kLargestDivisor or more.
  if (!down.usable() && !up.usable()) {
    ch.none = true;
    return ch;
  }
  if (down.count == 0) {
    ch.delta = up.smallest, ch.side = 1;
  } else if (up.count == 0) {
    ch.delta = down.smallest, ch.side = 0;
  } else {
    // Magnitudes within tau count as equal, and the side with the larger weight then wins; equal
    // weights go to the positive side.
    const double tau = zero_tol * (down.smallest + 1), vm = down.smallest, vp = up.smallest;
    ch.delta = std::min(vm, vp);
    const bool negative_side =
        vm < vp - tau || (std::fabs(vm - vp) < tau && up.weight < down.weight);
    ch.side = negative_side ? 0 : 1;
    // With an exact tie in size and weight, beta 5 and divisor 2 give q = 2.5; a ceiling of 3
    // leaves g = 0.5, away from both 0 and 1 for small tolerances, so the divisor needs no
    // adjustment.
    if (vm == vp && down.weight == up.weight) {
      const double q = beta / ch.delta, t2 = rounding_t2(ch.delta, max_coef, eps);
      const double c = rounding_ceil(q, t2), g = c - q;
      const double t1 = divbandb_rounding_tolerance(fractional, eps2, max_coef, ch.delta);
      ch.good_fraction = t2 < g && t1 < std::fabs(1 - g);
    }
  }
  // Changes the side alone: delta may still come from a negative entry.
  if (beta < 0) ch.side = 1;
  return ch;
}

// Where the candidate cuts go.
double *candidate_buffer(const RoundingRow &row, const DivisorRequest &req) {
  return req.work_len >= row.n ? req.work : nullptr;
}

}  // namespace

void divbandb_rounding_divisor(const RoundingRow &row, const DivisorRequest &req, double *c,
                               int32_t want_hint, DivisorOutcome *out) {
  out->tightening_hint = 0;
  out->pure = 0;
  out->status = 0;
  // With scaling on, the caller's scale_limit is left as it came in.
  if (req.scaling == 0) out->scale_limit = 1;
  const double beta = req.beta;
  if (std::fabs(beta) < kRoundingSmallRhs) return;
  const double eps2 = std::max(req.eps, 1e-4);
  const RowScan z = scan_row(row, beta, eps2);
  const double s = z.s;
  // Writing each negative integer-like entry from its upper end moves -a u to the right: beta -4
  // with a = -3, u = 2 becomes 2. Unless that exceeds the tolerance, the routine stops with status
  // 0 and c untouched.
  if (beta + s <= rounding_rhs_tol(row) || row.n < 1) return;
  if (want_hint) out->tightening_hint = z.hint(beta) ? 1 : 0;
  const DivisorChoice ch =
      choose(z, beta, req.max_coef, req.eps, eps2, req.fractional, rounding_zero_tol(row));
  // Written as a negated comparison so that a quotient that is not a number is rejected as well.
  if (ch.none || !(std::fabs(beta / ch.delta) < kRoundingHuge)) return;
  const double h = std::max(std::fabs(beta), req.max_coef);
  const double t = s >= kRoundingInfinity ? kRoundingInfinity : beta + s;
  double *candidates = candidate_buffer(row, req);
  RoundingResult result;
  // Seeded from the outcome because both fields are copied back below whether or not a former sets
  // them.
  result.status = out->status;
  result.cut_rhs = out->cut_rhs;
  // A positive continuous entry rules out the pure rounding. The mixed one gets the chosen divisor
  // unadjusted, together with W and the side.
  if (z.continuous_positive == 0) {
    out->pure = 1;
    double delta = ch.delta;
    if (!ch.good_fraction) {
      if (beta > 0) {
        divbandb_rounding_divisor_positive(&delta, beta, ch.delta, h, req.eps, ch.side,
                                           req.fractional);
      } else {
        divbandb_rounding_divisor_nonpositive(&delta, beta, ch.delta, h, req.eps, ch.side,
                                              req.fractional);
      }
    }
    const PureRoundingInput in{delta, 1, beta, t, h, req.eps, eps2, req.fractional, req.scaling};
    divbandb_rounding_pure(row, in, c, candidates, &out->scale_limit, &result);
  } else {
    const MixedRoundingInput in{ch.delta, beta,           t,   h,       req.eps,
                                eps2,     req.fractional, z.w, ch.side, req.restrict_continuous,
                                req.shift};
    divbandb_rounding_mixed(row, in, c, candidates, &result);
  }
  out->status = result.status;
  out->cut_rhs = result.cut_rhs;
  out->delta_used = result.delta_used;
  if (result.found) {
    // The best candidate replaces c as a whole, which takes row.n doubles; candidate_buffer hands
    // out the work array only when it is that long.
    std::memcpy(c, candidates, sizeof(double) * row.n);
    out->cut_rhs = result.best_rhs;
    out->status = -1;
  }
}

namespace {

// State shared by both adjustments: g is the distance from the quotient q up to its ceiling c, so
// 1 - g is the fraction of q, and s is the small fraction a new divisor should give.
struct Adjustment {
  double delta0, q, c, g, t1, s;
  bool keep;
};

Adjustment adjustment(double beta, double delta, double h, double eps, int32_t fractional) {
  Adjustment z;
  // The floor for the divisor is h / 1e6 held within [1e-6, 0.01]; h = 1000 gives 0.001.
  const double delta_min = std::min(0.01, std::max(1e-6, h / 1e6));
  z.delta0 = std::max(delta, delta_min);
  z.q = beta / z.delta0;
  z.c = rounding_ceil(z.q, rounding_t2(z.delta0, h, eps));
  z.g = z.c - z.q;
  z.t1 = divbandb_rounding_tolerance(fractional, std::max(eps, 1e-4), h, z.delta0);
  z.s = std::max(0.001, 10 * z.t1);
  // The fraction of q is already small but above t1: with t1 = 0.01, g must lie in [0.9, 0.99).
  z.keep = z.g < 1 - z.t1 && z.g >= 1 - 10 * z.t1;
  return z;
}

}  // namespace

void divbandb_rounding_divisor_positive(double *result, double beta, double delta, double h,
                                        double eps, int32_t side, int32_t fractional) {
  const Adjustment z = adjustment(beta, delta, h, eps, fractional);
  if (z.keep) {
    *result = z.delta0;
    return;
  }
  // At least 1, so that (cm - 1) + s stays positive as a denominator.
  const double cm = std::max(z.c, 1.0);
  // Beta 5, delta0 2 and s = 0.01 give c = 3 and d = 5 / 2.01 = 2.488, whose quotient lies s above
  // 2. Side 1 takes it, as it is not below delta0. Side 0 wants a divisor below delta0 and moves
  // on to the next integer, 5 / 3.01 = 1.661.
  if (side == 0) {
    const double d = beta / ((cm - 1) + z.s);
    *result = d >= z.delta0 ? beta / (cm + z.s) : d;
  } else {
    *result = std::max(z.delta0, beta / ((cm - 1) + z.s));
  }
}

void divbandb_rounding_divisor_nonpositive(double *result, double beta, double delta, double h,
                                           double eps, int32_t side, int32_t fractional) {
  const Adjustment z = adjustment(beta, delta, h, eps, fractional);
  if (z.keep) {
    *result = z.delta0;
    return;
  }
  const double b = -beta;
  // Makes the quotient beta / far equal c + s: beta -5, delta0 2 and s = 0.01 give c = -2 and 5 /
  // 1.99 = 2.513. At c = 0 the division turns negative, and the maximum falls back to delta0.
  const double far = std::max(z.delta0, b / (-(z.c + z.s)));
  // Makes the quotient c - 1 + s, one integer lower: 5 / 2.99 = 1.672 for the same numbers.
  const double near = b / ((1 - z.c) - z.s);
  if (side == 1 && near >= z.delta0) {
    *result = near;
    return;
  }
  // With c at -1 or below, a quotient too close under its ceiling takes the larger divisor.
  const bool room = z.c > -1 || std::max(0.001, z.t1) <= z.g;
  if (!room) {
    *result = far;
    return;
  }
  // For c of -1 or above and no fractional flag, the result is near, limited by delta0 from below
  // on side 1 and from above on side 0; beta -3 with delta0 2 gives near = 3 / 1.99 = 1.508, so
  // side 1 keeps 2.
  const bool close = z.c > -2 && fractional == 0;
  if (!close) {
    *result = far;
  } else {
    *result = side == 1 ? std::max(z.delta0, near) : std::min(z.delta0, near);
  }
}
