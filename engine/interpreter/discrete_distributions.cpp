// The Poisson, binomial and hypergeometric distributions (see distributions.h). Each sums
// probability terms scaled to 1 at the mode, outwards from it, until a term falls to the
// distribution's cut-off; the result is a ratio of such sums, so no factorial is ever formed.
// Indices are kept as doubles: arguments may be far beyond the range of a 32-bit integer.
#include <algorithm>
#include <cmath>

#include "engine/interpreter/distribution_support.h"
#include "engine/interpreter/distributions.h"

using distribution::normalCdf;
using distribution::normalDensity;
using distribution::single;
using distribution::singleSqrt;

namespace {

constexpr double kPoissonCut = 1e-11;
constexpr double kBinomialCut = 1e-8;
constexpr double kHypergeometricCut = 1e-13;
constexpr double kBinomialMaxSteps = 10000000.0;
constexpr double kLargeCount = 1073741824.0;  // 2^30
constexpr double kHypergeometricLargest = 2147483646.0;

// What the sums of one distribution give at x: S all terms, C those with j <= k = trunc(x), E the
// sum over j <= k of (x - j) term(j), pk and pk1 the terms at k and k + 1 (0 where not reached),
// and the lowest and highest index reached.
struct ModeSums {
  double total = 0.0;
  double below = 0.0;
  double loss = 0.0;
  double pk = 0.0;
  double pk1 = 0.0;
  double lowest = 0.0;
  double highest = 0.0;
  bool up_stopped_early = false;
};

void addTerm(ModeSums &sums, double j, double term, double x) {
  const double k = std::trunc(x);
  sums.total += term;
  if (j <= k) {
    sums.below += term;
    sums.loss += (x - j) * term;
  }
  if (j == k) sums.pk = term;
  if (j == k + 1.0) sums.pk1 = term;
}

// Sums the terms from the mode down (ratio down(j): term(j - 1) = term(j) * down(j)) for at most
// `down_steps` steps, and up (term(j + 1) = term(j) * up(j)) to `up_limit` or at most
// `max_up_steps` steps, each direction stopping when a term falls to `cut` or below.
template <class Down, class Up>
ModeSums sumFromMode(double mode, double x, double cut, double down_steps, Down down,
                     double up_limit, double max_up_steps, Up up) {
  ModeSums sums;
  addTerm(sums, mode, 1.0, x);
  sums.lowest = mode;
  sums.highest = mode;
  double term = 1.0;
  for (double j = mode; j > mode - down_steps; j -= 1.0) {
    term *= down(j);
    if (!(term > cut)) break;
    addTerm(sums, j - 1.0, term, x);
    sums.lowest = j - 1.0;
  }
  term = 1.0;
  double steps = 0.0;
  for (double j = mode; j < up_limit && steps < max_up_steps; j += 1.0, steps += 1.0) {
    term *= up(j);
    if (!(term > cut)) {
      sums.up_stopped_early = true;
      break;
    }
    addTerm(sums, j + 1.0, term, x);
    sums.highest = j + 1.0;
  }
  return sums;
}

// (n - n') value(n' + 1) + (n' + 1 - n) value(n') with n' = floor(n): the linear interpolation
// over a count argument. floor rather than truncation, so that a negative count keeps its
// domain error instead of reading as 0.
template <class F>
double interpolateCount(double n, double whole, F value) {
  const double at = value(whole);
  if (whole >= n) return at;
  return (n - whole) * value(whole + 1.0) + (whole + 1.0 - n) * at;
}

// Poisson step 8: the second derivative-like output D2.
double poissonD2(double mean, double x, const ModeSums &s) {
  constexpr double kFactor = 0.9999899864196777;
  const double k = std::trunc(x);
  if (!(mean < kFactor * x)) return 1.0;
  double h = 1.0;
  if (mean < kFactor * k) {
    const double q = s.pk / (1.0 - mean / k);
    h = q / (s.below - s.pk + q);
  }
  const double r = s.pk1 / (1.0 - mean / (k + 1.0));
  return (x - k) * r / (s.below + r) + (k + 1.0 - x) * h;
}

double binomialInteger(double n, double p, double x) {
  double v = n >= 0.0 ? 0.0 : 100.0 * n - 0.5;
  if (p < 0.0) v += -0.5 + 100.0 * p;
  if (p > 1.0) v += -0.5 - 100.0 * p;
  if (v < 0.0) return v;
  if (x < 0.0) return 0.0;
  if (n <= x) return 1.0;
  const double mode = std::trunc(n * p);
  const double odds = p / (1.0 - p);
  const ModeSums s = sumFromMode(
      mode, x, kBinomialCut, mode, [&](double j) { return j / ((n - j + 1.0) * odds); }, n,
      kBinomialMaxSteps, [&](double j) { return odds * (n - j) / (j + 1.0); });
  return (s.below + (x - std::trunc(x)) * s.pk1) / s.total;
}

struct ValueAux {
  double value;
  double aux;
};

ValueAux hypergeometricInteger(double pop, double good, double n, double x) {
  double v = 0.0;
  if (n < 0.0) v = 100.0 * n - 0.5;
  if (pop < n) v += -0.5 + 100.0 * (pop - n);
  if (good < 0.0) v += -0.5 + 100.0 * good;
  if (pop < good) v += -10.0 - 100.0 * (good - pop);
  if (v < 0.0) return {v, 0.0};
  constexpr double kNudge = 0.00001;
  if (x < 0.0) return {0.0, -x + kNudge};
  // An empty population has an empty sample: its mean is 0, not 0/0.
  const double mean = pop > 0.0 ? n * good / pop : 0.0;
  if (n <= x) return {1.0, x - mean + kNudge};
  if (good <= x) return {1.0, x - good + kNudge};
  const double mode = std::trunc(mean);
  const double bad = pop - good - n;  // N - G - n
  const double down_steps = std::min(mode, std::trunc(bad + mode + 0.9999));
  const double up_limit = std::min(n, std::trunc(good + 0.9999));
  const ModeSums s = sumFromMode(
      mode, x, kHypergeometricCut, down_steps,
      [&](double j) { return j * (bad + j) / ((n - j + 1.0) * (good - j + 1.0)); }, up_limit,
      HUGE_VAL, [&](double j) { return (good - j) * (n - j) / ((j + 1.0) * (bad + j + 1.0)); });
  if (s.lowest > x + 1.0) return {0.0, (s.lowest - 1.0) - x};
  const double aux = s.up_stopped_early && s.highest < x ? x - s.highest : 0.0;
  return {(s.below + s.pk1 * (x - std::trunc(x))) / s.total, aux};
}

}  // namespace

void FPOISSON(const double *mean, const double *x, double *distribution, double *d1, double *d2,
              double *loss, double *aux) {
  const double lambda = *mean;
  const double v = *x;
  const auto flat = [&](double f, double flat_loss) {
    *distribution = f;
    *d1 = f == 0.0 ? 1.0 : 0.0;
    *d2 = *d1;
    *loss = flat_loss;
    *aux = v - lambda;
  };
  if (lambda < 0.0) {
    const double penalty = 1000.0 * lambda - 0.5;
    *distribution = *d1 = *d2 = *loss = *aux = penalty;
    return;
  }
  if (lambda == 0.0) return v < 0.0 ? flat(0.0, -v) : flat(1.0, 0.0);
  if (v < 0.0) return flat(0.0, lambda - v);
  const double root = singleSqrt(lambda);
  const double z = (v - lambda) / root;
  if (z >= 6.0 && lambda > 6.0) return flat(1.0, 0.0);
  if (z <= -5.0) return flat(0.0, lambda - v);
  if (single(6.0 * root + lambda) > kLargeCount) {
    *distribution = normalCdf(z);
    *d1 = *d2 = 1.0;
    *loss = normalDensity(z) - z * (1.0 - normalCdf(z));
    *aux = z;
    return;
  }
  const double mode = std::trunc(lambda);
  const ModeSums s = sumFromMode(
      mode, v, kPoissonCut, mode, [&](double j) { return j / lambda; },
      std::trunc(6.0 * root + lambda + 6.0), HUGE_VAL,
      [&](double j) { return lambda / (j + 1.0); });
  const double k = std::trunc(v);
  *distribution = (s.below + (v - k) * s.pk1) / s.total;
  *loss = std::max(lambda - v + s.loss / s.total, 0.0);
  *aux = s.below == 0.0 || s.below >= s.total ? v - lambda : 0.0;
  *d1 = s.below == 0.0 ? 1.0 : (v - k) * s.pk1 / (s.below + s.pk1) + s.pk * (k + 1.0 - v) / s.below;
  *d2 = poissonD2(lambda, v, s);
}

void FBINOM(const double *trials, const double *p, const double *x, double *result, double *aux) {
  const double n = *trials;
  const double e = n * *p;
  const double g = (1.0 - *p) * e;
  const double dx = *x - e;
  *aux = dx * dx >= 4.0 * g ? std::fabs(dx) : 0.0;
  if (g > 0.0 && e + 5.0 * std::sqrt(g) > kLargeCount) {
    *aux = dx / std::sqrt(g);
    *result = normalCdf(*aux);
    return;
  }
  const double whole = n >= kLargeCount ? n : std::floor(n);
  *result = interpolateCount(n, whole, [&](double m) { return binomialInteger(m, *p, *x); });
}

void FHYPGEO(const double *population, const double *good, const double *sample, const double *x,
             double *result, double *aux) {
  const double n = *sample;
  if (n > kHypergeometricLargest) {
    *result = kHypergeometricLargest - n;
    *aux = 0.0;
    return;
  }
  const double k = std::floor(n);
  const ValueAux at_k = hypergeometricInteger(*population, *good, k, *x);
  if (k >= n) {
    *result = at_k.value;
    *aux = at_k.aux;
    return;
  }
  const ValueAux at_k1 = hypergeometricInteger(*population, *good, k + 1.0, *x);
  const double w = single(n - k);
  const double w0 = single(k + 1.0 - n);
  *result = w * at_k1.value + w0 * at_k.value;
  *aux = w * at_k1.aux + w0 * at_k.aux;
}
