// Special-function and probability kernels (see opeval_special.h).
//
// The kernels compute on pairs (value, derivative along the seeds): every arithmetic step carries
// its derivative, so mode 2 gives the exact derivative of the very value mode 1 computes, through
// the sums, the normal approximations and the interpolation in whole-number operands alike. The
// distribution sums start at the mode of the distribution with scaled terms (nothing overflows)
// and stop at a relative cutoff, so their cost follows the standard deviation.
#include "nlp/opeval_special.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Serves as the standard normal quantile in opeval_norminv when the tail probability is at or
// below 1e-18, where the logarithm is not taken.
constexpr double kBig = 1e30;
// From this size on the Erlang kernels use the normal approximation, so their sums only see counts
// below the ceiling of count_int.
constexpr double kBigCount = 2147483646.0;
constexpr double kInvSqrt2Pi = 0.3989422804014327;
constexpr double kMinNormal = 2.2250738585072014e-308;

// A value v with its derivative d along one direction that combines the seeds of all operands.
// Constants have d = 0. With x = {3, 1}, x * x gives {9, 6}.
struct Dual {
  double v = 0.0, d = 0.0;
};

Dual operator+(Dual a, Dual b) {
  return {a.v + b.v, a.d + b.d};
}
Dual operator-(Dual a, Dual b) {
  return {a.v - b.v, a.d - b.d};
}
Dual operator*(Dual a, Dual b) {
  return {a.v * b.v, a.d * b.v + a.v * b.d};
}
// The derivative reuses the quotient, (a' - q b') / b, so b squared is never formed. {6, 1} / {3,
// 1} gives {2, -1/3}.
Dual operator/(Dual a, Dual b) {
  const double q = a.v / b.v;
  return {q, (a.d - q * b.d) / b.v};
}
Dual operator+(Dual a, double b) {
  return {a.v + b, a.d};
}
Dual operator+(double a, Dual b) {
  return {a + b.v, b.d};
}
Dual operator-(double a, Dual b) {
  return {a - b.v, -b.d};
}
Dual operator*(double a, Dual b) {
  return {a * b.v, a * b.d};
}
Dual operator*(Dual a, double b) {
  return {a.v * b, a.d * b};
}
Dual operator/(double a, Dual b) {
  const double q = a / b.v;
  return {q, -q * b.d / b.v};
}
Dual operator/(Dual a, double b) {
  return {a.v / b, a.d / b};
}
Dual operator-(Dual a) {
  return {-a.v, -a.d};
}
// The slope of the root is infinite at 0. Returning 0 there keeps infinities and NaN out of the
// derivatives computed from it.
Dual sqrt(Dual a) {
  const double r = std::sqrt(a.v);
  return {r, r > 0 ? a.d / (2 * r) : 0.0};
}
Dual log(Dual a) {
  return {std::log(a.v), a.d / a.v};
}
Dual exp(Dual a) {
  const double e = std::exp(a.v);
  return {e, e * a.d};
}
Dual atan(Dual a) {
  return {std::atan(a.v), a.d / (1 + a.v * a.v)};
}
double density(double z) {
  return kInvSqrt2Pi * std::exp(-0.5 * z * z);
}
Dual phi(Dual z) {
  const double p = density(z.v);
  return {p, -z.v * p * z.d};
}
// Taking erfc of -z / sqrt(2) keeps the relative accuracy of small probabilities at very negative
// z, which 1 minus the upper tail would lose.
Dual cdf(Dual z) {
  return {0.5 * std::erfc(-z.v / std::sqrt(2.0)), density(z.v) * z.d};
}
// 1 - Phi(z), accurate in the upper tail.
Dual upper_tail(Dual z) {
  return {0.5 * std::erfc(z.v / std::sqrt(2.0)), -density(z.v) * z.d};
}

// Either pointer may be null. The derivative is written in mode 1 too, where it is 0 because
// seeded() drops the seeds.
void put(Dual r, double *value, double *deriv) {
  if (value) *value = r.v;
  if (deriv) *deriv = r.d;
}

// The integer part of a non-negative count, raised by 1 when the fraction is at least
// 0.9999999999, saturating at 2147483647.
double count_int(double x) {
  if (x >= 2147483647.0) return 2147483647.0;
  const double k = std::floor(x);
  // 3.99999999995 counts as 4. Callers that subtract the count from the operand can therefore get
  // a slightly negative fraction, here -5e-11.
  return x - k >= 0.9999999999 ? k + 1 : k;
}

// The Poisson weights of 0..n relative to the weight at the centre c = min(int(a), n), walked
// from the centre outwards until a term falls to `cutoff`. Returns the weight at n (e) and the sum
// (f) with their derivatives along a.
void erlang_terms(Dual a, double n, Dual *e, Dual *f) {
  constexpr double kCutoff = 1e-14;
  // The centre has weight 1 and the others follow by the ratios a / i and i / a, so no power or
  // factorial is formed. The common factor cancels because callers use only ratios of these
  // weights. For a = 2 and n = 3 the centre is 2, the weight at 3 is 2/3, those at 1 and 0 are 1
  // and 1/2, so e = 0.667 and f = 3.167.
  const double c = std::min(count_int(a.v), n);
  Dual term{1.0, 0.0}, sum{1.0, 0.0};
  bool stopped = false;
  for (double i = c + 1; i <= n; ++i) {
    term = term * a / i;
    sum = sum + term;
    if (term.v <= kCutoff) {
      stopped = true;
      break;
    }
  }
  *e = term;
  // After an early stop, e is the term at which the walk ended and f covers only the centre and
  // above. Since f is at least 1, e / f is then at most 1e-14.
  if (!stopped) {
    Dual down{1.0, 0.0};
    for (double i = c; i >= 1; --i) {
      down = down * i / a;
      sum = sum + down;
      if (down.v <= kCutoff) break;
    }
  }
  *f = sum;
}

// Sets *r to the normal-approximation guard of the Erlang kernels: h = (s - A)/sqrt(A) >= 6
// gives 0. Returns true when the guard applies.
bool erlang_far_tail(Dual a, Dual s, Dual *h) {
  *h = (s - a) / sqrt(a);
  // h is set even when the result is false, and the callers' large-count branches read it. a must
  // be positive because of the division, so callers deal with a = 0 first.
  return (s.v > 6 || a.v >= kBigCount) && h->v >= 6;
}

// Mode 1 runs the same arithmetic with zero seeds, so the values of both modes come from one code
// path.
Dual seeded(int mode, double v, double seed) {
  return {v, mode == 2 ? seed : 0.0};
}

// Student t P(T <= x) at whole n: the finite series in theta = atan(|x| / sqrt(n)) for the
// two-sided probability A = P(|T| <= |x|).
Dual student_int(Dual x, double n) {
  // n must be whole, since its parity selects the series. The sum has about n / 2 terms, and the
  // normal distribution replaces it from 100000 on.
  if (n >= 100000) return cdf(x);
  const Dual ax = x.v < 0 ? -x : x;
  const Dual theta = atan(ax / std::sqrt(n));
  const Dual c{std::cos(theta.v), -std::sin(theta.v) * theta.d};
  const Dual s{std::sin(theta.v), std::cos(theta.v) * theta.d};
  const Dual c2 = c * c;
  Dual inside;
  if (static_cast<long long>(n) % 2 == 1) {
    Dual series{0.0, 0.0};
    // At n = 1 the series stays 0 and only theta counts: x = 1 gives theta = pi/4, inside = 0.5,
    // and the result 0.75.
    if (n > 1) {
      Dual term{1.0, 0.0};
      series = term;
      for (double k = 3; k <= n - 2; k += 2) {
        term = term * c2 * ((k - 1) / k);
        series = series + term;
      }
    }
    inside = (2 / M_PI) * (theta + s * c * series);
  } else {
    Dual term{1.0, 0.0}, series = term;
    for (double k = 2; k <= n - 2; k += 2) {
      term = term * c2 * ((k - 1) / k);
      series = series + term;
    }
    inside = s * series;
  }
  Dual q = 1.0 - inside;
  // Rounding can push the two-sided probability just above 1. The clamp drops the derivative
  // together with the value, so the result stays within 0 and 1.
  if (q.v < 0) q = {0.0, 0.0};
  return x.v >= 0 ? 1.0 - q / 2.0 : q / 2.0;
}

// Chi-square P(X <= x) at whole n by Hill and Pike's integral of the upper tail; the logarithmic
// form for x > 40 keeps the terms in range.
Dual chi_square_int(Dual x, double n) {
  if (x.v <= 0) return {0.0, 0.0};
  // The distribution has mean n and variance 2n, so this cuts off everything five or more standard
  // deviations below the mean.
  if (x.v <= n - 5 * std::sqrt(2 * n)) return {0.0, 0.0};
  const bool even = static_cast<long long>(n) % 2 == 0;
  const Dual a = x / 2.0;
  const Dual y = exp(-a);
  // The tail starts as the exact one for 2 degrees of freedom (even n) or 1 (odd n), and each
  // later term adds two degrees. For n = 4 and x = 4, a is 2 and one term is added, so the tail is
  // 3 exp(-2) = 0.406 and the result 0.594.
  Dual tail = even ? y : 2.0 * upper_tail(sqrt(x));
  if (n > 2) {
    const double last = 0.5 * (n - 1);
    double z = even ? 1.0 : 0.5;
    if (a.v > 20) {
      double e = even ? 0.0 : 0.572364942925;
      const Dual c = log(a);
      for (; z <= last; z += 1) {
        e += std::log(z);
        // Power, factorial part and exponential are joined in one exponent, so none of them can
        // overflow or vanish alone when a is large.
        tail = tail + exp(z * c - a + (-e));
      }
    } else {
      Dual e = even ? Dual{1.0, 0.0} : 0.564189583548 / sqrt(a);
      Dual c{0.0, 0.0};
      for (; z <= last; z += 1) {
        e = e * a / z;
        c = c + e;
      }
      tail = tail + c * y;
    }
  }
  return 1.0 - tail;
}

// Interpolation in the degrees of freedom between whole counts; sides whose weight is at most
// 1e-8 are skipped in mode 1.
template <typename Exact>
Dual interpolate_dof(int mode, Dual n, Exact exact) {
  const double whole = count_int(n.v);
  const Dual frac = n + (-whole);
  Dual r{0.0, 0.0};
  // n = 3.25 gives 0.25 F(4) + 0.75 F(3). Mode 2 needs both sides even at a whole n, because the
  // derivative along n is their difference.
  if (frac.v > 1e-8 || mode == 2) r = r + frac * exact(whole + 1);
  if (1 - frac.v > 1e-8 || mode == 2) r = r + (1.0 - frac) * exact(whole);
  return r;
}

// The relative cutoff of the discrete sums: a term below it no longer changes a probability.
constexpr double kSumCutoff = 1e-15;

// P(X <= x) over the relative weights of a discrete distribution on lo..hi, walked from `start`
// down and up by the ratios `down(k)` (weight k-1 over weight k) and `up(k)` (weight k+1 over
// weight k), interpolated linearly in x between whole counts.
template <typename Down, typename Up>
Dual discrete_cdf(Dual x, double lo, double hi, double start, Down down, Up up) {
  // Weights are relative to the one at `start`, which counts as 1, and dividing by their total
  // normalizes them, so callers supply no probability of their own. `start` must lie within lo..hi
  // and should be near the mode, or the cutoff could end a walk before the large weights are
  // reached.
  const double kx = std::floor(x.v);
  Dual total{1.0, 0.0}, below{0.0, 0.0}, next{0.0, 0.0};
  auto visit = [&](double k, Dual w) {
    total = total + w;
    if (k <= kx) below = below + w;
    if (k == kx + 1) next = w;
  };
  // The walks visit only the neighbours of `start`, so its own weight has to be entered here.
  if (start <= kx) below = {1.0, 0.0};
  if (start == kx + 1) next = {1.0, 0.0};
  Dual w{1.0, 0.0};
  for (double k = start; k > lo; --k) {
    w = w * down(k);
    visit(k - 1, w);
    if (w.v <= kSumCutoff) break;
  }
  w = {1.0, 0.0};
  for (double k = start; k < hi; ++k) {
    w = w * up(k);
    visit(k + 1, w);
    if (w.v <= kSumCutoff) break;
  }
  // For a binomial with p = 0.5, n = 2 and x = 0.5 the weights are 0.5, 1, 0.5 and the total 2.
  // This gives (0.5 + 0.5 * 1) / 2 = 0.5, midway between P(X <= 0) = 0.25 and P(X <= 1) = 0.75.
  return (below + (x + (-kx)) * next) / total;
}

Dual binomial_int(Dual p, double n, Dual x) {
  if (x.v < 0) return {0.0, 0.0};
  if (x.v > n) return {1.0, 0.0};
  // p must be below 1 here, and opeval_pbn returns before this call when it is not.
  const Dual odds = p / (1.0 - p);
  return discrete_cdf(
      x, 0, n, std::floor(p.v * n), [&](double k) { return (k / (n - k + 1)) / odds; },
      [&](double k) { return odds * ((n - k) / (k + 1)); });
}

Dual hypergeometric_int(Dual pop, Dual succ, double n, Dual x) {
  if (x.v < 0) return {0.0, 0.0};
  if (x.v >= n || x.v >= succ.v) return {1.0, 0.0};
  // When the draws outnumber the failures, some successes are certain. With a population of 10, 4
  // successes and 8 draws there are 6 failures, so the range is 2..4 and the walk starts at
  // floor(3.2) = 3.
  const double lo = std::max(0.0, std::ceil(n - (pop.v - succ.v))), hi = std::min(succ.v, n);
  const double start = std::clamp(std::floor(n * succ.v / pop.v), lo, hi);
  const Dual fail = pop - succ;
  return discrete_cdf(
      x, lo, std::floor(hi), start,
      [&](double k) { return k * (fail + (k - n)) / ((succ + (1.0 - k)) * (n - k + 1)); },
      [&](double k) { return (succ + (-k)) * (n - k) / ((k + 1) * (fail + (k - n + 1))); });
}

// The F distribution at whole degrees of freedom m and n by its finite sums in x' = m x / n.
Dual f_int(double m, double n, Dual x) {
  // x must be positive, since the odd cases divide by sqrt(xp). The closed forms below are for m
  // and n of 1 or 2, chosen by parity, but already use xp of the final m and n.
  const Dual xp = m * x / n, l = Dual{1.0, 0.0} / (1.0 + xp), mm = l * xp;
  const bool m_odd = static_cast<long long>(m) % 2 == 1, n_odd = static_cast<long long>(n) % 2 == 1;
  Dual r, v;
  if (m_odd && n_odd) {
    r = 0.6366197724 * atan(sqrt(xp));
    v = 0.3183098862 * l / sqrt(xp);
  } else if (m_odd) {
    r = sqrt(mm);
    v = l * r / (2.0 * xp);
  } else if (n_odd) {
    r = 1.0 - sqrt(l);
    v = l * sqrt(l) / 2.0;
  } else {
    r = mm;
    v = l * l;
  }
  const double g = m_odd ? -1.0 : 0.0, b = n_odd ? -1.0 : 0.0;
  // This loop raises n by two per step while m stays at 1 or 2, and the next one then raises m.
  // The order matters because the second recurrence uses the full n. For m = 4, n = 2, x = 1 this
  // loop is skipped, r starts at 2/3, and one step of the second subtracts 2/9 to give 4/9.
  if (n >= b + 4) {
    for (double i = 0; i <= std::ceil(n / 2) - 2; ++i) {
      if (m_odd) {
        v = v * (1 / (b + 2 * i + 2) + 1) * l;
        r = r + 2.0 * xp * (1.0 + xp) * v / (b + 2 * i + 3);
      } else {
        r = (r + xp) * l;
        v = v * (2 / (b + 2 * i + 2) + 1) * l;
      }
    }
  }
  if (m >= g + 4) {
    for (double i = 0; i <= m - std::floor(m / 2) - 2; ++i) {
      const double d = n + g + 2 * i + 2;
      v = v * mm * (d / (g + 2 * i + 2));
      r = r - 2.0 * (1.0 + xp) * v / d;
    }
  }
  return r;
}

// Interpolation between the whole counts around a real count operand; the upper side is
// evaluated when it weighs or when the count's seed moves it.
template <typename Exact>
Dual interpolate_count(Dual n, bool moving, Exact exact) {
  const double whole = count_int(n.v);
  const Dual frac = n + (-whole);
  Dual r = exact(whole);
  // n = 10.25 gives F(10) + 0.25 (F(11) - F(10)). `moving` forces the upper side at a whole n,
  // where the value does not need it but the derivative along n does.
  if (n.v > whole || moving) r = r + frac * (exact(whole + 1) - r);
  return r;
}

// The mean of the finite-source distribution at whole s and f: weights relative to the one at
// `centre`, walked down to 0 and up to f.
Dual finite_source_int(Dual a, double s, double f, double centre) {
  constexpr double kCutoff = 1e-11;
  const double start = std::min(centre, f);
  // The weight at `start` is 1, so the moment begins at `start` itself. For a = 2, s = 1, f = 2
  // and centre 2 the weights at 2, 1, 0 are 1, 1, 0.5, and the mean is 3 / 2.5 = 1.2.
  Dual total{1.0, 0.0}, moment{start, 0.0}, w{1.0, 0.0};
  for (double k = start; k > 0; --k) {
    w = w * (f * std::min(k, s) / (f - k + 1)) / a;
    total = total + w;
    moment = moment + (k - 1) * w;
    if (w.v <= kCutoff) break;
  }
  w = {1.0, 0.0};
  for (double k = start; k < f; ++k) {
    w = w * a * ((f - k) / (f * std::min(k + 1, s)));
    total = total + w;
    moment = moment + (k + 1) * w;
    if (w.v <= kCutoff) break;
  }
  return moment / total;
}

}  // namespace

double opeval_asinh(double x) {
  return std::asinh(x);
}
double opeval_power(double a, double e) {
  constexpr double kLargestByProducts = 64;
  // Whole exponents up to 64 in size go by repeated squaring and the rest to std::pow. For 2 to
  // the -3, the bits of 3 give 2 * 4 = 8, and the result is 1/8. An exponent of 0 gives 1 for any
  // base.
  if (e != std::trunc(e) || std::fabs(e) > kLargestByProducts) return std::pow(a, e);
  auto k = static_cast<unsigned>(std::fabs(e));
  double result = 1.0, square = a;
  for (; k != 0; k >>= 1, square *= square)
    if (k & 1u) result *= square;
  return e < 0 ? 1.0 / result : result;
}

double opeval_compare_tolerance(double x, double f) {
  // The exponent is truncated toward zero, so 1234.5 has 3 and the tolerance is f * 1e-11. Values
  // up to 5e-15 use 0, which also avoids the logarithm of zero.
  const double e = std::fabs(x) <= 5e-15 ? 0.0 : std::trunc(std::log10(std::fabs(x)));
  return f * std::pow(10.0, e - 14.0);
}

double opeval_int_part(double x) {
  const double nearest = std::round(x);
  // A value within rounding of a whole number snaps to it, so 2.999999999999999 gives 3, while 2.7
  // gives 2 and -2.7 gives -2.
  return std::fabs(x - nearest) <= opeval_compare_tolerance(x, 1.1) ? nearest : std::trunc(x);
}

double opeval_int_floor(double x) {
  const double k = opeval_int_part(x);
  // Truncation moves negative numbers up, so -2.5 comes back as -2 and is lowered to -3. A value
  // that snapped to a whole number, such as -3.000000000000001, stays there.
  return x < 0 && std::fabs(x - k) > opeval_compare_tolerance(x, 1.1) ? k - 1 : k;
}

double opeval_acosh(double x) {
  return std::acosh(x);
}
double opeval_atanh(double x) {
  return std::atanh(x);
}

void opeval_normal(double z, double *cdf_out, double *density_out, double *loss) {
  const double p = density(z);
  if (cdf_out) *cdf_out = 0.5 * std::erfc(-z / std::sqrt(2.0));
  if (density_out) *density_out = p;
  // The loss is the expected excess of a standard normal variable over z. Far in the upper tail
  // the difference can cancel to 0 or below, and the floor keeps the result positive.
  if (loss) *loss = std::max(p - z * 0.5 * std::erfc(z / std::sqrt(2.0)), kMinNormal);
}

int opeval_lgamma(int mode, double x, double seed, double *value, double *deriv) {
  // Arguments too close to zero, and all negative ones, get a fixed value and slope with code 11.
  // The slope ignores both mode and seed.
  if (x <= 8e-8) {
    if (value) *value = 16.63555;
    if (deriv) *deriv = -12500000.0;
    return 11;
  }
  x = std::min(x, 1e31);
  double product = 1.0, psi_shift = 0.0;
  // The series below needs a large argument, so x is raised to at least 7 and the factors passed
  // on the way are taken out again. For x = 5 the product is 5 * 6 = 30, and log(720) - log(30) =
  // log(24).
  for (; x < 7; x += 1) {
    product *= x;
    psi_shift -= 1 / x;
  }
  const double r = 1 / x, r2 = r * r;
  if (value)
    *value = 0.918938533204673 - x + (x - 0.5) * std::log(x) +
             (1.0 / 12 - (1.0 / 360 - (1.0 / 1260 - r2 / 1680) * r2) * r2) * r - std::log(product);
  if (deriv && mode == 2) {
    const double psi =
        std::log(x) - 0.5 * r - r2 * (1.0 / 12 - r2 * (1.0 / 120 - r2 * (1.0 / 252 - r2 / 240)));
    *deriv = (psi + psi_shift) * seed;
  } else if (deriv) {
    *deriv = 0.0;
  }
  return 0;
}

void opeval_polygamma(double x, double *d2, double *d3) {
  double tri = 0.0, tetra = 0.0;
  // Gives the second and third derivatives of the log-gamma function by the same shift to 7 as
  // opeval_lgamma. x must be neither 0 nor a negative whole number, since the steps divide by its
  // powers.
  for (; x < 7; x += 1) {
    tri += 1 / (x * x);
    tetra -= 2 / (x * x * x);
  }
  const double r = 1 / x, r2 = r * r;
  *d2 = tri + r + r2 * (0.5 + r * (1.0 / 6 - r2 * (1.0 / 30 - r2 * (1.0 / 42 - r2 / 30))));
  *d3 = tetra - r2 * (1 + r * (1 + r * (0.5 - r2 * (1.0 / 6 - r2 * (1.0 / 6 - r2 * 0.3)))));
}

int opeval_norminv(int mode, double p, double mean, double sd, double dp, double dmean, double dsd,
                   double *value, double *deriv) {
  constexpr double kP[5] = {-0.322232431088, -1.0, -0.342242088547, -0.0204231210245,
                            -4.53642210148e-5};
  constexpr double kQ[5] = {0.099348462606, 0.588581570495, 0.531103462366, 0.10353775285,
                            0.0038560700634};
  const Dual dp_seed = seeded(mode, p, dp);
  // Only the smaller tail is approximated. For p above 0.5 the fold flips the sign of the seed as
  // well, and for p below 0.5 the sign of z is restored after the approximation.
  const Dual c = p <= 0.5 ? dp_seed : 1.0 - dp_seed;
  // The rational approximation is off by 1.5e-8 at the centre, which is the mean exactly.
  Dual z{kBig, 0.0};
  if (p == 0.5) {
    z = {0.0, 2.5066282746310002 * dp_seed.d};
  } else if (c.v > 1e-18) {
    const Dual y = sqrt(-log(c * c));
    Dual num{kP[4], 0.0}, den{kQ[4], 0.0};
    for (int i = 3; i >= 0; --i) {
      num = num * y + kP[i];
      den = den * y + kQ[i];
    }
    z = y + num / den;
  }
  if (p < 0.5) z = -z;
  put(z * seeded(mode, sd, dsd) + seeded(mode, mean, dmean), value, deriv);
  return 0;
}

int opeval_pel(int mode, double a_in, double s_in, double da, double ds, double *value,
               double *deriv) {
  const Dual a = seeded(mode, a_in, da), s = seeded(mode, s_in, ds);
  Dual r{0.0, 0.0};
  int code = 0;
  Dual h;
  // The order of the cases matters: a = 0 gives 0 even when s is 0 too, and both zeros are gone
  // before the divisions and the square root of a.
  if (a.v < 0 || s.v < 0) {
    code = 11;
  } else if (a.v == 0) {
  } else if (s.v == 0) {
    r = {1.0, 0.0};
  } else if (erlang_far_tail(a, s, &h)) {
  } else if (s.v >= kBigCount || a.v >= kBigCount) {
    const Dual m = cdf(h);
    r = m.v > 1e-14 ? phi(h) / (sqrt(a) * m) : Dual{1.0, 0.0};
  } else {
    const double n = count_int(s.v);
    Dual e, f;
    erlang_terms(a, n, &e, &f);
    // t is the weight at n + 1, so a fractional s interpolates between e / f at n and t / (f + t)
    // at n + 1. For a = 2, s = 3.5 these are 0.2105 and 0.0952, and the result is 0.153.
    const Dual t = e * a / (n + 1);
    r = e * ((n + 1) - s) / f + t * (s + (-n)) / (f + t);
  }
  put(r, value, deriv);
  return code;
}

int opeval_peb(int mode, double a_in, double s_in, double da, double ds, double *value,
               double *deriv) {
  const Dual a = seeded(mode, a_in, da), s = seeded(mode, s_in, ds);
  Dual r{0.0, 0.0};
  int code = 0;
  Dual h;
  if (a.v < 0 || s.v < 0) {
    code = 11;
  } else if (a.v == 0) {
  } else if (s.v == 0 || a.v >= 0.99999 * s.v) {
    r = {1.0, 0.0};
  } else if (erlang_far_tail(a, s, &h)) {
  } else if (s.v >= kBigCount || a.v >= kBigCount) {
    const Dual m = cdf(h);
    if (m.v > 1e-14) {
      const Dual g = Dual{1.0, 0.0} / (1.0 - a / s);
      const Dual u = sqrt(a) * m / phi(h);
      r = g / (g + u);
    } else {
      r = {1.0, 0.0};
    }
  } else {
    const double n = count_int(s.v);
    Dual e, f;
    erlang_terms(a, n, &e, &f);
    const Dual rho = a / s;
    // At a whole s the result is the delay probability built from the loss weights. For a = 2, s =
    // 3, e = 0.667 and f = 3.167 give w = 1.333 and r = 2 / 4.5 = 0.444.
    const Dual w = e * rho / (1.0 - rho);
    r = (w + e * ((n + 1) - s)) / (f + w);
  }
  put(r, value, deriv);
  return code;
}

int opeval_pps_ppl(int mode, double m_in, double x_in, double dm, double dx, double *prob,
                   double *loss, double *dprob, double *dloss) {
  const Dual m = seeded(mode, m_in, dm), x = seeded(mode, x_in, dx);
  // These starting values are already the answer far below the mean: probability 0 and expected
  // excess m - x. `done` writes all four outputs, so none of the pointers may be null.
  Dual p{0.0, 0.0}, l = m - x;
  auto done = [&]() {
    *prob = p.v;
    *loss = l.v;
    *dprob = p.d;
    *dloss = l.d;
    return 0;
  };
  if (m.v < 0) {
    // A negative m is reported through the results, not the return code: both become negative,
    // with a slope of 1000 along m.
    p = l = 1000.0 * m + (-0.5);
    return done();
  }
  if (m.v == 0 || x.v < 0) {
    if (x.v >= 0) p = {1.0, 0.0}, l = {0.0, 0.0};
    return done();
  }
  const Dual z = (x - m) / sqrt(m);
  if (z.v >= 6 && m.v > 6) {
    p = {1.0, 0.0};
    l = {0.0, 0.0};
    return done();
  }
  if (z.v <= -5) return done();
  if (m.v + 6 * std::sqrt(m.v) > 1048576) {
    p = cdf(z);
    l = sqrt(m) * (phi(z) - z * upper_tail(z));
    return done();
  }
  // Weights relative to the one at the mode; below x they also give E[max(x - X, 0)].
  constexpr double kCutoff = 1e-11;
  const double c = count_int(m.v), k_x = std::floor(x.v);
  Dual total{1.0, 0.0}, below{0.0, 0.0}, shortfall{0.0, 0.0}, next{0.0, 0.0};
  auto visit = [&](double k, Dual w) {
    if (k <= k_x) {
      below = below + w;
      shortfall = shortfall + w * (x + (-k));
    } else if (k == k_x + 1) {
      next = w;
    }
  };
  visit(c, {1.0, 0.0});
  Dual w{1.0, 0.0};
  for (double k = c; k >= 1; --k) {
    w = w * k / m;
    total = total + w;
    visit(k - 1, w);
    if (w.v <= kCutoff) break;
  }
  w = {1.0, 0.0};
  // There is no upper bound on k. The loop ends because every k exceeds m, up to the rounding of
  // count_int, so the weights keep shrinking until the cutoff.
  for (double k = c + 1; w.v > kCutoff; ++k) {
    w = w * m / k;
    total = total + w;
    visit(k, w);
  }
  p = (below + (x + (-k_x)) * next) / total;
  // The excess above x follows from the shortfall below it, so only terms up to x are needed. For
  // m = 1 and x = 1 the total is e and the shortfall 1, giving a loss of 1/e = 0.368 and a
  // probability of 2/e = 0.736.
  l = m - x + shortfall / total;
  if (l.v < 0) l = {0.0, 0.0};
  return done();
}

int opeval_ptd_int(int mode, double x, double n, double dx, double *value, double *deriv) {
  // On code 11 neither output is touched, and outside mode 2 the derivative is left as it was.
  if (n <= 0) return 11;
  const Dual r = student_int(seeded(mode, x, dx), n);
  if (value) *value = r.v;
  if (deriv && mode == 2) *deriv = r.d;
  return 0;
}

int opeval_pcx_int(int mode, double x, double n, double dx, double *value, double *deriv) {
  if (n <= 0) return 11;
  const Dual r = chi_square_int(seeded(mode, x, dx), n);
  if (value) *value = r.v;
  if (deriv && mode == 2) *deriv = r.d;
  return 0;
}

int opeval_ptd(int mode, double x_in, double n_in, double dx, double dn, double *value,
               double *deriv) {
  const Dual x = seeded(mode, x_in, dx), n = seeded(mode, n_in, dn);
  Dual r;
  // Below one degree of freedom the result is n - 1, which is negative and so cannot be taken for
  // a probability. The return code stays 0.
  if (n.v < 1)
    r = n + (-1.0);
  else if (n.v >= 2.14748e8)
    r = cdf(x);
  else
    r = interpolate_dof(mode, n, [&](double whole) { return student_int(x, whole); });
  if (value) *value = r.v;
  if (deriv && mode == 2) *deriv = r.d;
  return 0;
}

int opeval_pcx(int mode, double x_in, double n_in, double dx, double dn, double *value,
               double *deriv) {
  const Dual x = seeded(mode, x_in, dx), n = seeded(mode, n_in, dn);
  Dual r;
  // The same n - 1 marks a count below 1. From 200 on, a normal distribution with mean n and
  // variance 2n replaces the sums.
  if (n.v < 1)
    r = n + (-1.0);
  else if (n.v >= 200)
    r = cdf((x - n) / sqrt(2.0 * n));
  else
    r = interpolate_dof(mode, n, [&](double whole) { return chi_square_int(x, whole); });
  if (value) *value = r.v;
  if (deriv && mode == 2) *deriv = r.d;
  return 0;
}

double opeval_rand(double *x) {
  constexpr int64_t kModulus = 2147483647;
  *x = std::fabs(*x) - std::trunc(std::fabs(*x));
  int64_t s = static_cast<int64_t>(std::trunc(*x * 2147483648.0));
  // 0 would reproduce itself in the steps below, so it is replaced by 1, as is a seed above the
  // generator's range.
  if (s <= 0 || s > 2147483646) s = 1;
  // Each step multiplies s modulo 2147483647 by quotient and remainder, and a negative difference
  // is brought back by adding the modulus. The result lies strictly between 0 and 1; *x = 0 starts
  // from 1 and gives about 0.34596.
  s = 21309 * (s % 100778) - 5245 * (s / 100778);
  if (s < 0) s += kModulus;
  s = 34865 * (s % 61594) - 8837 * (s / 61594);
  if (s < 0) s += kModulus;
  return static_cast<double>(s) / 2147483648.0;
}

int opeval_expoinv(int mode, double p_in, double mean_in, double dp, double dmean, double *value,
                   double *deriv) {
  *deriv = 0.0;
  // On bad operands the value is the sum of the violations and is negative: a mean of -2 with p =
  // 1.5 gives -2.5.
  if (mean_in < 0 || p_in < 0 || p_in > 1) {
    *value = (mean_in < 0 ? mean_in : 0.0) + (p_in < 0 ? p_in : 0.0) + (p_in > 1 ? 1 - p_in : 0.0);
    return 11;
  }
  Dual q = 1.0 - seeded(mode, p_in, dp);
  // p = 1 would take the logarithm of 0. The replacement caps the result at about 25.3 times the
  // mean and keeps the seed's derivative.
  if (q.v == 0) q.v = 1e-11;
  put(-(seeded(mode, mean_in, dmean) * log(q)), value, deriv);
  return 0;
}

int opeval_unifinv(int mode, double p_in, double a_in, double b_in, const double *seeds,
                   double *value, double *deriv) {
  *deriv = 0.0;
  if (b_in < a_in || p_in < 0 || p_in > 1) {
    *value =
        (b_in < a_in ? b_in - a_in : 0.0) + (p_in < 0 ? p_in : 0.0) + (p_in > 1 ? 1 - p_in : 0.0);
    return 11;
  }
  // The seeds are read in mode 1 as well, so the array must hold three entries, in the order p, a,
  // b, whatever the mode.
  const Dual p = seeded(mode, p_in, seeds[0]), a = seeded(mode, a_in, seeds[1]),
             b = seeded(mode, b_in, seeds[2]);
  put(a + (b - a) * p, value, deriv);
  return 0;
}

int opeval_triainv(int mode, double p_in, double a_in, double c_in, double b_in,
                   const double *seeds, double *value, double *deriv) {
  *deriv = 0.0;
  if (c_in < a_in || c_in > b_in || p_in < 0 || p_in > 1) {
    *value = (c_in < a_in ? a_in - c_in : 0.0) + (c_in > b_in ? b_in - c_in : 0.0) +
             (p_in < 0 ? p_in : 0.0) + (p_in > 1 ? 1 - p_in : 0.0);
    return 11;
  }
  const Dual p = seeded(mode, p_in, seeds[0]), a = seeded(mode, a_in, seeds[1]),
             c = seeded(mode, c_in, seeds[2]), b = seeded(mode, b_in, seeds[3]);
  // With no width the split below would be 0 / 0. The distribution is a single point, and its
  // derivative is taken along b.
  if (a_in == b_in) {
    put(b, value, deriv);
    return 0;
  }
  // The split is the probability below the peak c, and both branches meet there. For a = 0, c = 1,
  // b = 4 and p = 0.25, the first gives sqrt(4 * 0.25) = 1 and the second 4 - sqrt(12 * 0.75) = 1.
  const Dual r = p.v <= (c.v - a.v) / (b.v - a.v) ? a + sqrt((c - a) * (b - a) * p)
                                                  : b - sqrt((b - c) * (b - a) * (1.0 - p));
  put(r, value, deriv);
  return 0;
}

int opeval_pbn(int mode, double p_in, double n_in, double x_in, const double *seeds, double *value,
               double *deriv) {
  const Dual p = seeded(mode, p_in, seeds[0]), n = seeded(mode, n_in, seeds[1]),
             x = seeded(mode, x_in, seeds[2]);
  Dual r{1.0, 0.0};
  const double var = n.v * p.v * (1 - p.v);
  if (p.v >= 1) {
  } else if (var > 0 && 5 * std::sqrt(var) + n.v * p.v > 1048576) {
    r = cdf((x - n * p) / sqrt(n * p * (1.0 - p)));
  } else {
    r = interpolate_count(n, mode == 2 && seeds[1] != 0.0,
                          [&](double whole) { return binomial_int(p, whole, x); });
  }
  *value = r.v;
  *deriv = mode == 2 ? r.d : 0.0;
  return 0;
}

int opeval_phg(int mode, double pop_in, double k_in, double n_in, double x_in, const double *seeds,
               double *value, double *deriv) {
  *value = *deriv = 0.0;
  if (k_in > pop_in || n_in > pop_in) return 11;
  const Dual pop = seeded(mode, pop_in, seeds[0]), succ = seeded(mode, k_in, seeds[1]),
             n = seeded(mode, n_in, seeds[2]), x = seeded(mode, x_in, seeds[3]);
  const Dual r = interpolate_count(n, mode == 2 && seeds[2] != 0.0, [&](double whole) {
    // Interpolation can ask for one draw more than the population holds, for instance 11 of 10
    // when n equals the population and has a seed. That side counts as 1.
    return whole > pop.v ? Dual{1.0, 0.0} : hypergeometric_int(pop, succ, whole, x);
  });
  *value = r.v;
  *deriv = mode == 2 ? r.d : 0.0;
  return 0;
}

int opeval_pfd(int mode, double m_in, double n_in, double x_in, const double *seeds, double *value,
               double *deriv) {
  const Dual m = seeded(mode, m_in, seeds[0]), n = seeded(mode, n_in, seeds[1]),
             x = seeded(mode, x_in, seeds[2]);
  Dual r{0.0, 0.0};
  if (x.v <= 0) {
  } else if (m.v > 9999999 || n.v > 9999999) {
    // With so many degrees of freedom the distribution is treated as a single step at 1, with no
    // derivative.
    r = {x.v > 1 ? 1.0 : 0.0, 0.0};
  } else if (m.v >= 500 && n.v >= 500) {
    r = cdf((x + (-1.0)) / sqrt(2.0 / m + 2.0 / n));
  } else {
    // Bilinear interpolation over the unit square of whole degrees of freedom.
    const double mw = count_int(m.v), nw = count_int(n.v);
    const Dual dm = m + (-mw), dn = n + (-nw);
    const Dual f00 = f_int(mw, nw, x);
    r = f00;
    // The result is f00 plus the change along each of the two edges from (mw, nw). An edge is
    // evaluated only when its fraction is positive or its seed is nonzero in mode 2.
    if (dm.v > 0 || (mode == 2 && seeds[0] != 0.0)) r = r + dm * (f_int(mw + 1, nw, x) - f00);
    if (dn.v > 0 || (mode == 2 && seeds[1] != 0.0)) r = r + dn * (f_int(mw, nw + 1, x) - f00);
  }
  *value = r.v;
  *deriv = mode == 2 ? r.d : 0.0;
  return 0;
}

int opeval_pfs(int mode, double a_in, double s_in, double f_in, const double *seeds, double *value,
               double *deriv) {
  const Dual a = seeded(mode, a_in, seeds[0]), s = seeded(mode, s_in, seeds[1]),
             f = seeded(mode, f_in, seeds[2]);
  Dual c = a * f / (a + f);
  if (f.v > s.v && a.v > 0) {
    // c is the larger of two estimates, one without waiting and one with every server busy. It is
    // the answer in the closed cases and otherwise only places the centre of the sums.
    const Dual queueing = f * (1.0 - s / a);
    if (queueing.v > c.v) c = queueing;
  }
  const bool closed = a.v <= 0 || f.v <= s.v || s.v > 32700 ||
                      (s.v >= c.v ? s.v >= c.v + 4 * std::sqrt(c.v)
                                  : c.v > s.v + 25 && a.v * (1 / s.v - 1 / f.v) > 15);
  Dual r = c;
  if (!closed) {
    // Above 32700 f is used as it is and g stays 0, so the result then has no derivative along f.
    const double s0 = std::floor(s.v), f0 = f.v <= 32700 ? std::floor(f.v) : f.v;
    const Dual h = s + (-s0), g = f.v <= 32700 ? f + (-f0) : Dual{0.0, 0.0};
    const double centre = std::floor(c.v) + 1;
    auto v = [&](double ds, double df) { return finite_source_int(a, s0 + ds, f0 + df, centre); };
    const Dual v00 = v(0, 0), v11 = v(1, 1);
    // The unit square is cut along its diagonal, and the three corners of the triangle holding the
    // point are used. For h = 0.2 and g = 0.6 the weights of v00, v01 and v11 are 0.4, 0.4 and
    // 0.2.
    if (g.v > h.v) {
      const Dual v01 = v(0, 1);
      r = v00 + g * (v01 - v00) + h * (v11 - v01);
    } else {
      const Dual v10 = v(1, 0);
      r = v00 + h * (v10 - v00) + g * (v11 - v10);
    }
  }
  *value = r.v;
  *deriv = mode == 2 ? r.d : 0.0;
  return 0;
}
