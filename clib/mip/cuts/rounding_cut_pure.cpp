// Pure-integer rounding with its doubled multipliers and the alternative divisor.
#include "mip/cuts/rounding_cut_pure.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The largest scale of the doubled multipliers.
constexpr double kMaxScale = 8;
// A coefficient grows or shrinks by more than this between stages: the later stage is no use.
constexpr double kRatioLimit = 2;

double t1_of(const PureRoundingInput &in, double delta) {
  return divbandb_rounding_tolerance(in.fractional, in.eps2, std::fabs(in.h), delta);
}

// The divisor of the next stage from the current quotient ceiling c.
double doubled_divisor(const PureRoundingInput &in, double c, bool *zero_marker) {
  // The result is aimed at the next ceiling rather than at half the divisor: the new quotient
  // stops s past an integer, which leaves a small fraction f = s. The margin depends on t1, and t1
  // on the divisor, so a rough estimate of the divisor is formed first.
  const double beta = in.beta, b = -beta, m = std::fabs(c);
  double estimate;
  if (beta > 0) {
    estimate = beta / (2 * c - 1 + 0.001);
  } else if (c == 0 && !*zero_marker) {
    estimate = b / 1.999;
  } else {
    estimate = -c > 1 ? b / (2 * m - 0.001) : b / (2 * m + 0.999);
  }
  const double s = std::max(0.001, 10 * t1_of(in, estimate));
  // With beta = 5, c = 3 and s = 0.001 this gives 5 / 5.001, so the next quotient is 5.001 and its
  // ceiling 6, twice the old one.
  if (beta > 0) return beta / (2 * c - 1 + s);
  if (-c > 2) return b / (2 * m - s);
  // A ceiling of 0 cannot double. The first time it is met the code falls through to a quotient of
  // -2 + s, whose ceiling is -1, and the marker records that this step is spent.
  if (c != 0 || *zero_marker) return b / (2 * m + 1 - s);
  *zero_marker = true;
  return b / (2 - s);
}

// The quotient q = beta / delta, its ceiling c, which becomes the cut's right-hand side, and the
// gap g = c - q. The fraction f is 1 - g: beta 5 over 2 gives q 2.5, c 3, g 0.5.
struct Quotient {
  double q = 0, c = 0, g = 0;
};

Quotient quotient(const PureRoundingInput &in, double delta) {
  Quotient z;
  z.q = in.beta / delta;
  z.c = rounding_ceil(z.q, rounding_t2(delta, in.h, in.eps));
  z.g = z.c - z.q;
  return z;
}

// Rejects both ends of the gap: g near 0 means the quotient is already integral and rounding gains
// nothing, g near 1 means f is too small to trust.
bool is_usable(const PureRoundingInput &in, double delta, const Quotient &z, double t1) {
  return z.g > rounding_t2(delta, in.h, in.eps) && std::fabs(1 - z.g) >= t1;
}

// The state kept across the stages of one call.
struct PureState {
  const RoundingRow &row;
  const PureRoundingInput &in;
  double *c;
  double *candidates;
  double *scale_limit;
  RoundingResult *out;
  bool scaling;
  double scale, delta, next_delta = 0;
  // 1 in the first stage, 0 in the later ones, which start from the coefficients already in c.
  int32_t mode = 1;
  bool zero_marker = false;
  RoundingRatios ratios = {};
  RoundingTrials trials = {};
  double best_violation = 0, best_delta = 0;
  int trial_moved = 0;  // +1 a trial raised the divisor in this stage, -1 lowered it
};

void compute(PureState *s, double f, int32_t mode) {
  divbandb_rounding_coefficients(s->row, s->c, s->delta, s->in.t, s->in.eps, f, mode, kShiftNone,
                                 &s->ratios, &s->trials);
}

// Step 5: one neighbouring divisor; returns whether it was taken.
bool try_neighbour(PureState *s, double trial) {
  // Nothing in the state changes until the trial has passed both tests. After that cut_rhs, delta,
  // next_delta and c must all move together, since the later steps read them as one cut.
  const Quotient z = quotient(s->in, trial);
  if (!(is_usable(s->in, trial, z, t1_of(s->in, trial)) && z.c < kRoundingHuge)) return false;
  double gain = 0;
  if (!divbandb_rounding_try_divisor(s->row, s->c, s->in.t, s->in.eps, trial, z.c - s->out->cut_rhs,
                                     &gain))
    return false;
  s->out->cut_rhs = z.c;
  s->delta = trial;
  s->next_delta = doubled_divisor(s->in, z.c, &s->zero_marker);
  compute(s, 1 - z.g, 1);
  return true;
}

void try_neighbours(PureState *s) {
  const double up = s->trials.x[1], down = s->trials.x[3], delta = s->delta, eps = s->in.eps;
  s->trial_moved = 0;
  // At most one neighbour is taken per stage; the smaller divisor is tried only when the larger
  // one was not taken. A proposal still equal to the divisor fails both comparisons.
  if (up > delta + eps && up > delta && try_neighbour(s, up)) {
    s->trial_moved = 1;
  } else if (down < delta - eps && down > 0 && down < delta && try_neighbour(s, down)) {
    s->trial_moved = -1;
  }
}

bool ratios_too_far(const PureState &s) {
  // The second test catches a uniform doubling: with max = min = 2 the first is false, yet the cut
  // is merely the old one scaled.
  return s.ratios.max > kRatioLimit || s.ratios.min >= kRatioLimit;
}

void take_cut(PureState *s, double violation) {
  // Needs a candidate buffer; run_stage reaches this path only with one.
  std::memcpy(s->candidates, s->c, sizeof(double) * s->row.n);
  s->out->best_rhs = s->out->cut_rhs;
  s->out->delta_used = s->delta;
  s->out->found = 1;
  if (!s->scaling) *s->scale_limit = s->scale;
  s->best_violation = violation;
  s->best_delta = s->delta;
}

bool takes_cut(const PureState &s, double v) {
  // The first cut is held whatever its violation. After that a larger divisor must be strictly
  // better, while a smaller one may tie but must keep its coefficient growth below the limit.
  if (!s.out->found) return true;
  if (s.best_violation <= 0 && v > 0) return true;
  if (s.best_delta < s.delta && s.best_violation < v) return true;
  return s.delta < s.best_delta && s.ratios.max < kRatioLimit && s.best_violation <= v;
}

// Step 7 with a candidate buffer; returns false when the call ends.
bool judge_stage(PureState *s) {
  const double v = divbandb_rounding_violation(s->row, -1, s->c, s->out->cut_rhs);
  if (takes_cut(*s, v)) {
    take_cut(s, v);
    return true;
  }
  if (s->mode != 0) return true;
  if (s->trial_moved > 0) return false;
  return !(s->trial_moved < 0 && ratios_too_far(*s));
}

// Step 8: the alternative divisor of the first stage; returns false when the call ends.
bool alternative_stage(PureState *s) {
  if (!(s->mode == 1 && s->in.beta >= 0 && s->out->cut_rhs > 2 && s->scale == 1)) return true;
  const PureRoundingInput &in = s->in;
  if (divbandb_rounding_alt_divisor(s->row, s->c, &s->out->cut_rhs, in.beta, in.t, &s->delta,
                                    in.fractional, in.h, in.eps, in.eps2, &s->out->status)) {
    std::memcpy(s->candidates, s->c, sizeof(double) * s->row.n);
    s->out->best_rhs = s->out->cut_rhs;
    s->out->delta_used = s->delta;
    s->out->found = 1;
  }
  // A right-hand side of 1 or less after the replacement ends the doubling.
  return s->out->cut_rhs > 1;
}

// Steps 2 to 8 of one stage; returns false when the call ends.
bool run_stage(PureState *s) {
  const PureRoundingInput &in = s->in;
  Quotient z = quotient(in, s->delta);
  // Replays the doublings without forming cuts. With a limit of 4 and start scale 1 the divisor is
  // doubled for scales 2 and 4, and the loop breaks at 8, before a third doubling.
  while (s->scaling) {
    s->scale *= 2;
    if (s->scale > *s->scale_limit) break;
    s->delta = doubled_divisor(in, z.c, &s->zero_marker);
    z = quotient(in, s->delta);
  }
  s->out->cut_rhs = z.c;
  const double t1 = t1_of(in, s->delta);
  if (!is_usable(in, s->delta, z, t1)) {
    // Keeps the ceiling but moves the quotient to 10 t1 above the integer below it. For beta 4 and
    // divisor 2 the quotient is exactly 2; the new divisor 4 / (1 + 10 t1) gives 1 + 10 t1, which
    // rounds up to 2 again with f = 10 t1.
    s->delta = in.beta <= 0 ? -in.beta / ((1 - z.c) - 10 * t1)
                            : in.beta / ((std::max(z.c, 1.0) - 1) + 10 * t1);
    z = quotient(in, s->delta);
    s->out->cut_rhs = z.c;
    if (!s->candidates && !s->scaling) *s->scale_limit = s->scale;
    if (!is_usable(in, s->delta, z, t1)) {
      // Status 0 does not undo found: a cut taken by an earlier stage stays in the candidate
      // buffer.
      s->out->status = 0;
      return false;
    }
  }
  s->out->status = -1;
  // Set before the neighbours are tried, because an accepted neighbour replaces it with the value
  // for its own ceiling.
  s->next_delta = doubled_divisor(in, z.c, &s->zero_marker);
  compute(s, 1 - z.g, s->mode);
  try_neighbours(s);
  if (!s->candidates) {
    s->out->delta_used = s->delta;
    return !ratios_too_far(*s);
  }
  return judge_stage(s) && alternative_stage(s);
}

}  // namespace

void divbandb_rounding_pure(const RoundingRow &row, const PureRoundingInput &in, double *c,
                            double *candidates, double *scale_limit, RoundingResult *out) {
  out->found = 0;
  out->status = 0;
  if (in.start_scale > kMaxScale) return;
  // Initialised by position, so the order must follow the members of PureState up to delta; the
  // rest keep their defaults.
  PureState s{
      row,     in, c, candidates, scale_limit, out, in.scaling != 0 && in.beta >= 0, in.start_scale,
      in.delta};
  while (run_stage(&s)) {
    // beta = 0 yields a next divisor of 0, which stops here. A scaling call runs a single stage.
    if (s.next_delta <= 0 || s.scaling) return;
    s.mode = 0;
    if (in.beta < 0 && !candidates) return;
    s.scale *= 2;
    s.delta = s.next_delta;
    if (s.scale > kMaxScale) return;
  }
}

namespace {

// Step 2 of the alternative divisor: the smallest divisors that would lower a rounded
// coefficient by one, from above (positive) and below (negative).
struct AltCandidates {
  bool has_up = false, has_down = false, blocked = false;
  double up = 0, down = 0;
};

double capped_coefficient(double a, double t) {
  return t < kRoundingInfinity ? std::min(a, t) : a;
}

AltCandidates alt_candidates(const RoundingRow &row, const double *c, double t) {
  AltCandidates z;
  for (int32_t k = 0; k < row.n; ++k) {
    if (c[k] == 0 || !rounding_is_integer_like(row, k) || !(rounding_shifted_value(row, k) > 0))
      continue;
    const double a = capped_coefficient(row.a[k], t);
    if (a == 0) continue;
    if (std::fabs(c[k]) >= kRoundingHuge) {
      z.blocked = true;
      return z;
    }
    if (c[k] > 1) {
      // The quotient becomes c - 1.001, which rounds up to c - 1. For a = 5 and c = 3 the
      // candidate is 5 / 1.999, about 2.501. The minimum is the first divisor at which some
      // coefficient drops.
      const double cand = a / ((c[k] - 1) - 0.001);
      z.up = z.has_up ? std::min(z.up, cand) : cand;
      z.has_up = true;
    } else if (c[k] <= -1) {
      // Here the quotient c - 0.001 still rounds up to c, so this is an upper limit: for a = -3
      // and c = -1 it is about 2.997, and a divisor clearly above 3 would raise the coefficient to
      // 0.
      const double cand = a / (c[k] - 0.001);
      z.down = z.has_down ? std::min(z.down, cand) : cand;
      z.has_down = true;
    }
  }
  return z;
}

}  // namespace

int32_t divbandb_rounding_alt_divisor(const RoundingRow &row, double *c, double *rhs, double beta,
                                      double t, double *delta, int32_t fractional, double h,
                                      double eps, double eps2, int32_t *status) {
  if (t < rounding_zero_tol(row)) t = 0;
  const AltCandidates z = alt_candidates(row, c, t);
  // Some coefficient must be able to drop before a negative one starts to rise, otherwise there is
  // no room for another divisor.
  if (z.blocked || !z.has_up || (z.has_down && !(z.up < z.down))) return 0;
  const double t1_up = divbandb_rounding_tolerance(fractional, eps2, h, z.up);
  const double c_up = std::max(1.0, rounding_ceil(beta / z.up, rounding_t2(z.up, h, eps)));
  // Stretches the divisor as far as the ceiling c_up allows: beta 5 and up 2.501 give c_up 2,
  // hence 5 / 1.001 with a margin of 0.001, and the quotient 1.001 still rounds up to 2.
  double alt = beta / ((c_up - 1) + std::max(0.001, 10 * t1_up));
  if (z.has_down && z.down <= alt) alt = z.down;
  double excess = 0;
  for (int32_t k = 0; k < row.n; ++k) {
    const double d = rounding_shifted_value(row, k);
    const double a = capped_coefficient(row.a[k], t);
    if (!rounding_is_integer_like(row, k) || !(d > 0) || a == 0) continue;
    if (!(c[k] > 1 && c[k] < kRoundingHuge)) continue;
    const double q = a / alt, whole = std::trunc(q);
    // Adds the amount by which the left-hand side falls at the point, d times the drop of the
    // coefficient.
    excess += d * (c[k] - (q <= eps + whole ? whole : whole + 1));
  }
  const double q = beta / alt, whole = rounding_ceil(q, rounding_t2(alt, h, eps)), g = whole - q;
  const double t1 = divbandb_rounding_tolerance(fractional, eps2, h, alt);
  // The change of right-hand side is usually a loss that the falling coefficients must outweigh: 3
  // to 2 costs 1, and an entry at d = 1.5 dropping by one returns 1.5, a net gain of 0.5. Up to
  // here c and the outputs are untouched, so returning 0 leaves the caller's cut intact.
  if (!(g > rounding_t2(alt, h, eps) && std::fabs(1 - g) >= t1 && whole < kRoundingHuge &&
        (whole - *rhs) + excess > eps))
    return 0;
  *delta = alt;
  *rhs = whole;
  *status = -1;
  divbandb_rounding_coefficients(row, c, alt, t, eps, 1 - g, 1, kShiftNone, nullptr, nullptr);
  return 1;
}
