// Mixed-integer rounding for one divisor, its coefficient computation and its trial test.
#include "mip/cuts/rounding_cut_mixed.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "mip/context/bnb_context.h"
#include "mip/context/separation_workspace.h"

namespace {

// A rounded quotient this far above its quotient lies just above an integer.
constexpr double kNearIntegerGap = 0.9991;

// The tolerance of single coefficient quotients.
double coefficient_tau(const RoundingRow &row, double eps) {
  return std::min({rounding_zero_tol(row), rounding_rhs_tol(row), eps});
}

// The variable-bound data of an entry are read only for an uncomplemented column at lower
// bound 0 of a given workspace.
[[gnu::always_inline]] inline bool reads_bound_data(const RoundingRow &row, int32_t k) {
  if (!row.ws || rounding_is_complemented(row, k) || !rounding_is_column(row, k)) return false;
  return row.ws->lower && row.ws->lower[row.idx[k]] == 0;
}

// One binary literal switches the column on and off: both links name it and the upper link is
// by a binary, not by a general integer.
[[gnu::always_inline]] inline bool is_switched_column(const RoundingRow &row, int32_t k) {
  const SeparationWorkspace *ws = row.ws;
  const int32_t j = row.idx[k];
  if (!ws->vub_link || !ws->vlb_link) return false;
  if (ws->vub_link[j] < 1 || ws->vub_link[j] != ws->vlb_link[j]) return false;
  return !(ws->col_marks && (ws->col_marks[j] & kColMarkScaledBound));
}

// The minimum positive level of a switched column whose bound data the entry reads: its lower
// link's coefficient; 0 when there is none. A level that is not positive names no minimum,
// whatever wrote it.
[[gnu::always_inline]] inline double switched_level(const RoundingRow &row, int32_t k) {
  if (!is_switched_column(row, k) || !row.ws->vlb_coef) return 0;
  return std::max(0.0, row.ws->vlb_coef[row.idx[k]]);
}

[[gnu::always_inline]] inline double link_level(const RoundingRow &row, int32_t k) {
  return reads_bound_data(row, k) ? switched_level(row, k) : 0;
}

// The levels that strengthen an integer entry, both 0 when it reads no bound data (one test for
// both: the coefficient computation asks it of every integer entry in every pass).
//  - link: the level of an integer column that a binary switches, the least whole value at or
//    above its lower link's coefficient (tolerance tau). The spread of an integer entry steps
//    from the level in whole units, so a fractional link level (x >= 2.5 z over an integer x)
//    stands for the next integer; read as it is, it made the entry too small for the column's
//    first value on.
//  - semi: the semi-continuous level of the integer column (0 none); `levels` tells whether the
//    model has any.
struct IntegerLevels {
  double link = 0, semi = 0;
};

[[gnu::always_inline]] inline IntegerLevels integer_levels(const RoundingRow &row, int32_t k,
                                                           double tau, bool levels) {
  IntegerLevels z;
  if (!reads_bound_data(row, k)) return z;
  const double b = switched_level(row, k);
  if (b > 0) z.link = std::ceil(b - tau);
  if (!levels) return z;
  const int q = bnb_int_index(row.ctx, row.idx[k]);
  const std::vector<int> &level = row.ctx->ipdata.int_min_level;
  if (q >= 0 && q < static_cast<int>(level.size())) z.semi = level[q];
  return z;
}

double column_upper(const RoundingRow &row, int32_t k) {
  return row.ws->upper[row.idx[k]];
}

// Rounding up of a product through a level, with the coefficient tolerance.
double round_up_tau(double value, double tau) {
  if (!(value < kRoundingHuge)) return value;
  const double whole = std::trunc(value);
  return value <= tau + whole ? whole : whole + 1;
}

struct CoefficientPass {
  const RoundingRow &row;
  double *c;
  double delta, cap, f, tau, rho;
  int32_t mode, shift_mode;
  RoundingRatios *ratios;
  RoundingTrials *trials;
  bool levels;                          // the model has semi-continuous levels
  bool track_ratios;                    // mode 0 with ratio outputs
  int capped = 0, linked_negative = 0;  // K1 and K2
};

// A continuous entry with a positive coefficient, or any continuous entry after the shift.
double positive_continuous(CoefficientPass *p, int32_t k) {
  if (p->shift_mode == kShiftDrop) return 0;
  double a = p->row.a[k];
  const double b = p->shift_mode == kShiftNone ? link_level(p->row, k) : 0;
  if (b <= 0) return a / (p->delta * p->f);
  if (p->cap < a * b) {
    ++p->capped;
    a = (rounding_rhs_tol(p->row) + p->cap) / b;
  }
  const double c = a / (p->delta * p->f);
  const double level_term = (a / p->delta) * b;
  const double rounded = round_up_tau(level_term, p->tau);
  return std::min(c, (rounded - level_term / p->f) / column_upper(p->row, k) + c);
}

// A continuous entry with a negative coefficient that a binary switches: its minimum level
// turns it into a rounded term of the binary, spread over the column's range.
double negative_continuous(CoefficientPass *p, int32_t k) {
  const double a = p->row.a[k];
  const double b = a < 0 ? link_level(p->row, k) : 0;
  if (b <= 0) return 0;
  const double level_term = std::fabs(a * b / p->delta);
  const double rounded = level_term >= kRoundingHuge ? level_term : std::trunc(level_term + p->tau);
  const double c = -rounded / column_upper(p->row, k);
  if (std::fabs(c) > rounding_zero_tol(p->row)) ++p->linked_negative;
  return c;
}

// Proposes trial divisors from a quotient that lies just above an integer.
void propose_trials(CoefficientPass *p, double a, double rounded, double g) {
  const double sigma = std::min(kRoundingMaxTol, (std::fabs(rounded) + 1) * p->rho);
  double *x = p->trials->x;
  if (a <= 0) {
    const double cand = -a / (sigma - (rounded - 1));
    x[3] = std::min(x[3], cand);
    if (g >= 1 - p->rho) x[2] = std::max(x[2], cand);
  } else if (rounded > 1) {
    const double capped = p->cap < kRoundingInfinity ? std::min(a, p->cap) : a;
    const double cand = capped / ((rounded - 1) - sigma);
    x[1] = std::max(x[1], cand);
    if (g >= 1 - p->rho) x[0] = std::max(x[0], cand);
  }
}

double integer_entry(CoefficientPass *p, int32_t k, double eps) {
  const double a = p->row.a[k];
  double capped = a;
  if (p->cap < kRoundingInfinity && p->cap < a) {
    capped = p->cap;
    ++p->capped;
  }
  const IntegerLevels levels = integer_levels(p->row, k, p->tau, p->levels);
  const double link = levels.link, semi = levels.semi;
  // Most integer entries have neither level, and neither the cap through a level nor the spread
  // then changes them.
  const bool has_level = link != 0 || semi != 0;
  if (has_level) {
    const double level_b = link > 1.0 ? link : semi > 1.0 ? semi : 0;
    if (capped > 0 && level_b > 0 && p->cap < kRoundingInfinity && p->cap < capped * level_b) {
      capped = p->cap / level_b;
      ++p->capped;
    }
  }
  const double q = capped / p->delta;
  double rounded = rounding_coefficient(q, p->tau);
  if (has_level) {
    const double spread_b = link > 1.5 ? link : semi != 0 ? semi : 0;
    if (q > 0 && spread_b > 0) {
      const double level_rounded = round_up_tau(q * spread_b, p->tau);
      const double c2 = (level_rounded - spread_b * rounded) / column_upper(p->row, k) + rounded;
      if (c2 < rounded) rounded = c2 <= 0 ? 0 : c2;
    }
  }
  const double g = rounded - q;
  if (g >= kNearIntegerGap) propose_trials(p, a, rounded, g);
  const double old_c = p->c[k];
  if (p->track_ratios && rounded != 0 && rounded < kRoundingHuge &&
      rounding_shifted_value(p->row, k) > eps) {
    const double ratio = rounded > 0 ? rounded / old_c : old_c / rounded;
    p->ratios->max = std::max(p->ratios->max, ratio);
    p->ratios->min = std::min(p->ratios->min, ratio);
  }
  return rounded;
}

void compute_entry(CoefficientPass *p, int32_t k, double eps) {
  const RoundingRow &row = p->row;
  const double a = row.a[k];
  if (!(std::fabs(a) > rounding_zero_tol(row)) || !(row.u[k] > 0) ||
      (p->mode == 0 && p->c[k] == 0 && a >= 0)) {
    p->c[k] = 0;
  } else if (!rounding_is_integer_like(row, k)) {
    p->c[k] = a > 0 || p->shift_mode != kShiftNone ? positive_continuous(p, k)
                                                   : negative_continuous(p, k);
  } else {
    p->c[k] = integer_entry(p, k, eps);
  }
}

}  // namespace

void divbandb_rounding_coefficients(const RoundingRow &row, double *c, double delta, double cap,
                                    double eps, double f, int32_t mode, int32_t shift_mode,
                                    RoundingRatios *ratios, RoundingTrials *trials) {
  if (cap < rounding_zero_tol(row)) cap = 0;
  if (ratios) *ratios = RoundingRatios{0, 10 * delta};
  RoundingTrials local;
  if (!trials) trials = &local;
  std::fill(trials->x, trials->x + 4, delta);
  const bool levels = !row.ctx->ipdata.int_min_level.empty();
  CoefficientPass p{
      row,  c,          delta,  cap,    f,      coefficient_tau(row, eps), std::max(1e-5, eps),
      mode, shift_mode, ratios, trials, levels, mode == 0 && ratios};
  for (int32_t k = 0; k < row.n; ++k) compute_entry(&p, k, eps);
  if (p.capped > 0 && p.linked_negative > 0) divbandb_rounding_drop_linked_negatives(row, c);
}

void divbandb_rounding_drop_linked_negatives(const RoundingRow &row, double *c) {
  for (int32_t k = 0; k < row.n; ++k) {
    if (c[k] < 0 && !rounding_is_integer_like(row, k)) c[k] = 0;
  }
}

int32_t divbandb_rounding_try_divisor(const RoundingRow &row, const double *c, double cap,
                                      double eps, double trial, double rhs_change, double *gain) {
  if (cap < rounding_zero_tol(row)) cap = 0;
  const double tau = coefficient_tau(row, eps);
  *gain = rhs_change;
  int32_t worse = 0, better = 0;
  for (int32_t k = 0; k < row.n; ++k) {
    const double a = row.a[k];
    if (a == 0 || !rounding_is_integer_like(row, k)) continue;
    const double capped = cap < kRoundingInfinity ? std::min(a, cap) : a;
    const double diff = c[k] - rounding_coefficient(capped / trial, tau);
    if (diff < 0) ++worse;
    if (diff > 0) ++better;
    if (diff != 0) *gain += rounding_shifted_value(row, k) * diff;
  }
  return *gain > 0 || (*gain == 0 && better > 0 && worse == 0) ? 1 : 0;
}

namespace {

// The activity sums of the first scan.
struct MixedSums {
  int negative_continuous = 0;   // I
  double negative_activity = 0;  // T: sum a_j d_j over continuous a_j < 0
  double upper_slack = 0;        // O: beta + sum (-a_j) u_j over integer a_j <= 0
  double lower_slack = 0;        // U: beta - sum a_j u_j over integer a_j > 0
};

MixedSums mixed_sums(const RoundingRow &row, double beta) {
  MixedSums s;
  s.upper_slack = s.lower_slack = beta;
  for (int32_t k = 0; k < row.n; ++k) {
    const double a = row.a[k], u = row.u[k];
    if (!rounding_is_integer_like(row, k)) {
      if (a < 0) ++s.negative_continuous, s.negative_activity += a * rounding_shifted_value(row, k);
    } else if (a <= 0) {
      s.upper_slack = u >= kRoundingInfinity || s.upper_slack >= kRoundingInfinity
                          ? kRoundingInfinity
                          : s.upper_slack - a * u;
    } else {
      s.lower_slack = u >= kRoundingInfinity || s.lower_slack <= -kRoundingInfinity
                          ? -kRoundingInfinity
                          : s.lower_slack - a * u;
    }
  }
  return s;
}

// The working state of one mixed rounding.
struct MixedState {
  const RoundingRow &row;
  const MixedRoundingInput &in;
  double *c;
  double beta, t, w, shift = 0;
  int32_t shift_mode = kShiftNone;
  double delta = 1, f = 0;
  RoundingTrials trials = {};
};

double t1_of(const MixedState &s, double delta) {
  return divbandb_rounding_tolerance(s.in.fractional, s.in.eps2, s.in.h, delta);
}

double t2_of(const MixedState &s, double delta) {
  return rounding_t2(delta, s.in.h, s.in.eps);
}

// Step 2: the shift of the negative continuous terms. Returns false when the row gives no cut.
bool shift_row(MixedState *s) {
  if (!s->in.shift) return true;
  const MixedSums sums = mixed_sums(s->row, s->beta);
  if (s->in.restrict_continuous && sums.upper_slack < s->w &&
      std::fabs(s->beta - sums.upper_slack) > kRoundingSmallRhs)
    return false;
  const double u = sums.lower_slack;
  if (sums.negative_continuous > 0 && u > -kRoundingInfinity && u < 0 &&
      std::fabs(s->beta - u) > kRoundingSmallRhs && s->beta < 0) {
    s->shift_mode = kShiftKept;
    s->w += sums.negative_activity;
    s->beta -= u;
    s->shift = u;
  } else if (u >= 0 &&
             (sums.negative_activity < 0 || (s->beta > 0 && s->beta - u > kRoundingSmallRhs))) {
    return false;
  }
  s->t -= s->shift;
  return true;
}

// Steps 3 and 4: a divisor whose fraction is usable; false when there is none.
bool usable_divisor(MixedState *s, double *rhs_whole) {
  const double beta = s->beta;
  double delta = s->in.delta;
  double q = beta / delta, c = rounding_ceil(q, t2_of(*s, delta)), g = c - q;
  const double t1 = std::max(kRoundingSmallRhs, t1_of(*s, delta));
  if (t2_of(*s, delta) < g && std::fabs(1 - g) < t1) {
    delta = beta <= 0 ? -beta / (1.01 - c) : beta / (std::max(c, 1.0) + 0.99);
  } else if (g <= t2_of(*s, delta)) {
    if (beta <= 0) {
      delta = -beta / (0.01 - c);
    } else {
      delta = s->in.side == 0 ? beta / (std::max(c, 1.0) + 0.99) : beta / (std::max(c, 1.0) - 0.01);
    }
  }
  q = beta / delta, c = rounding_ceil(q, t2_of(*s, delta)), g = c - q;
  if (g <= t2_of(*s, delta) || std::fabs(1 - g) < t1 || c >= kRoundingHuge) return false;
  s->delta = delta;
  s->f = 1 - g;
  *rhs_whole = c;
  return true;
}

void compute(MixedState *s, double delta, double f) {
  divbandb_rounding_coefficients(s->row, s->c, delta, s->t, s->in.eps, f, 1, s->shift_mode, nullptr,
                                 &s->trials);
}

// Steps 6 and 7: a neighbouring divisor whose integer part gains more than the continuous part
// loses. Returns whether it was taken.
bool try_neighbour(MixedState *s, double trial, double *cut_rhs) {
  const double q = s->beta / trial, c = rounding_ceil(q, t2_of(*s, trial)), g = c - q;
  if (!(t2_of(*s, trial) < g && t1_of(*s, trial) <= std::fabs(1 - g) && c < kRoundingHuge))
    return false;
  const double f = 1 - g, rhs = c + s->shift / (trial * f);
  double gain = 0;
  if (!divbandb_rounding_try_divisor(s->row, s->c, s->t, s->in.eps, trial, rhs - *cut_rhs, &gain))
    return false;
  if (!(s->w / (f * trial) - s->w / (s->f * s->delta) < gain)) return false;
  *cut_rhs = rhs;
  s->f = f;
  s->delta = trial;
  compute(s, trial, f);
  return true;
}

void keep_candidate(const MixedState &s, double *candidates, RoundingResult *out) {
  std::memcpy(candidates, s.c, sizeof(double) * s.row.n);
  out->best_rhs = out->cut_rhs;
  out->found = 1;
}

// Step 10: up to four refinements of the divisor, each kept while it raises the violation.
void refine(MixedState *s, double *candidates, RoundingResult *out) {
  const double beta = s->beta;
  double v0 = divbandb_rounding_violation(s->row, -1, s->c, out->cut_rhs);
  keep_candidate(*s, candidates, out);
  double whole = rounding_ceil(beta / s->delta, t2_of(*s, s->delta)), f = s->f;
  for (int step = 0; step < 4; ++step) {
    double q;
    if (beta <= 0) {
      q = -beta / ((1 - f) * 0.5 - whole);
    } else {
      q = s->in.side == 0 ? beta / (std::max(whole, 1.0) - f * 0.5) : beta / (whole + f * 0.5);
    }
    const double r = beta / q;
    whole = rounding_ceil(r, t2_of(*s, q));
    f = 1 - (whole - r);
    out->cut_rhs = s->shift / (q * f) + whole;
    out->status = -1;
    if (whole - r <= t2_of(*s, q) || std::fabs(f) <= t1_of(*s, q)) return;
    compute(s, q, f);
    const double v = divbandb_rounding_violation(s->row, -1, s->c, out->cut_rhs);
    if (v <= v0) return;
    keep_candidate(*s, candidates, out);
    out->delta_used = q;
    v0 = v;
  }
}

}  // namespace

void divbandb_rounding_mixed(const RoundingRow &row, const MixedRoundingInput &in, double *c,
                             double *candidates, RoundingResult *out) {
  out->found = 0;
  MixedState s{row, in, c, in.beta, in.t, in.w};
  double whole = 0;
  if (!shift_row(&s) || !usable_divisor(&s, &whole)) {
    out->status = 0;
    return;
  }
  out->cut_rhs = s.shift / (s.delta * s.f) + whole;
  out->status = -1;
  compute(&s, s.delta, s.f);
  const RoundingTrials trials = s.trials;
  const double up = trials.x[1], down = trials.x[3], delta = s.delta;
  const bool raised = up > delta + in.eps && up > delta && try_neighbour(&s, up, &out->cut_rhs);
  if (!raised && down < delta - in.eps && down > 0 && down < delta)
    try_neighbour(&s, down, &out->cut_rhs);
  out->delta_used = s.delta;
  if (!candidates) return;
  refine(&s, candidates, out);
}
