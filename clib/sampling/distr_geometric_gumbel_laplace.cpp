// Three small members: Geometric (code 705, failures before the first success), Gumbel (807)
// and Laplace (808), all in closed form with fixed standard limits; only the Gumbel limits are
// found by the root search.
#include <climits>
#include <cmath>

#include "core/error_path.h"
#include "sampling/distr_calc.h"
#include "sampling/distr_family.h"
#include "sampling/distr_root_search.h"

namespace {

// Both limits are in standardised units z = (x - mu) / beta, so one pair serves each location and
// scale. With mu = 10 and beta = 2 the cuts fall at about 10 - 2·3.643 = 2.71 and 10 + 2·34.358 =
// 78.72.
constexpr double kGumbelLower = -3.643261368614092;
constexpr double kGumbelUpper = 34.35820154965546;
// ln(1999999999999999.75); kept as the library has always used it, although the density there
// is 2.5e-16 rather than 1e-15.
constexpr double kLaplaceLimit = 35.23192357547063;
constexpr double kRootRangeEnd = 9999999.0;

// q = 0 is refused because the inverse divides by ln(1 - q), which would be 0. q = 1 is allowed
// and puts the whole mass on k = 0. NaN fails both comparisons.
bool geometric_q_ok(double q) {
  return q > 0 && q <= 1;
}

// The standard Gumbel density minus the limiting density, set to 0 - 1e-15 with 2353 outside
// the fixed limits.
int gumbel_limit_function(const void *, double z, double *value) {
  // Both sides are tested because the same function serves the search for the upper limit and the
  // one for the lower limit.
  if (z < kGumbelLower || z > kGumbelUpper) {
    *value = -kDistrLimitDensity;
    return ZKERR_DIST_VALUE_TRUNCATED;
  }
  *value = std::exp(-z) * std::exp(-std::exp(-z)) - kDistrLimitDensity;
  return 0;
}

}  // namespace

// The mass is (1 - q)^k · q. For q = 1 and k = 0 the power is 0^0, which pow defines as 1, so the
// mass comes out as 1 without a special case.
int distr_calc_pdf_geometric(int k, double q, double *pmf) {
  if (!pmf) return ZKERR_NULL_POINTER;
  if (!geometric_q_ok(q)) return ZKERR_DIST_BAD_PARAMETERS;
  // A negative k writes 0 as well as returning a code, whereas the checks above leave the result
  // untouched.
  if (k < 0) {
    *pmf = 0.0;
    return ZKERR_DIST_BAD_VALUE;
  }
  *pmf = std::pow(1 - q, k) * q;
  return 0;
}

extern "C" ZK_API int ZKcalcPdfGeometric(int k, double q, double *pmf) {
  return zk_boundary([&] { return distr_calc_pdf_geometric(k, q, pmf); });
}

// One minus the chance that the first k + 1 trials all fail: q = 0.5 and k = 2 give 1 - 0.125 =
// 0.875. The 1 is added in double because k + 1 would overflow an int at INT_MAX.
int distr_calc_cdf_geometric(int k, double q, double *cdf) {
  if (!cdf) return ZKERR_NULL_POINTER;
  if (!geometric_q_ok(q)) return ZKERR_DIST_BAD_PARAMETERS;
  if (k < 0) {
    *cdf = 0.0;
    return ZKERR_DIST_BAD_VALUE;
  }
  *cdf = 1 - std::pow(1 - q, static_cast<double>(k) + 1);
  return 0;
}

extern "C" ZK_API int ZKcalcCdfGeometric(int k, double q, double *cdf) {
  return zk_boundary([&] { return distr_calc_cdf_geometric(k, q, cdf); });
}

// Solves 1 - (1 - q)^(k+1) = p for k by logarithms and rounds down. For q = 0.5 and p = 0.8 the
// quotient is 2.32, so k = 2, whose distribution value 0.875 is the first to reach 0.8.
int distr_calc_cdf_inverse_geometric(double p, double q, int *k) {
  if (!k) return ZKERR_NULL_POINTER;
  if (!geometric_q_ok(q)) return ZKERR_DIST_BAD_PARAMETERS;
  if (!(p >= 0 && p <= 1)) return ZKERR_DIST_BAD_PROBABILITY;
  // With q = 1, ln(1 - q) is minus infinity, so the answer is given before the division. p = 1 is
  // left to the clamp below, even for this q.
  if (q == 1 && p < 1) {
    *k = 0;
    return 0;
  }
  // p = 1 has no finite quantile, and a quotient beyond the int range has no int value: both
  // give the largest int, flagged as truncated. log1p keeps ln(1 - q) nonzero for a tiny q.
  const double value = p == 1 ? HUGE_VAL : std::floor(std::log1p(-p) / std::log1p(-q));
  // Converting a double outside the int range is undefined behaviour, so the clamp has to precede
  // the cast. The negated form also catches infinity and NaN.
  if (!(value < static_cast<double>(INT_MAX))) {
    *k = INT_MAX;
    return ZKERR_DIST_VALUE_TRUNCATED;
  }
  *k = static_cast<int>(value);
  return 0;
}

extern "C" ZK_API int ZKcalcCdfInverseGeometric(double p, double q, int *k) {
  return zk_boundary([&] { return distr_calc_cdf_inverse_geometric(p, q, k); });
}

int distr_calc_pdf_gumbel(double x, double mu, double beta, double *out) {
  if (!out) return ZKERR_NULL_POINTER;
  if (beta < 0) return ZKERR_DIST_SCALE_OUT_OF_RANGE;
  // A zero scale is a point mass at mu, handled before the division by beta and reported as
  // success.
  if (beta == 0) {
    *out = x == mu ? kDistrInfinity : 0.0;
    return 0;
  }
  const double z = (x - mu) / beta;
  // The cut looks at z alone, so the factor 1 / beta has no influence on which points count as
  // outside.
  if (z < kGumbelLower || z > kGumbelUpper) {
    *out = 0.0;
    return ZKERR_DIST_VALUE_TRUNCATED;
  }
  *out = (1 / beta) * std::exp(-z) * std::exp(-std::exp(-z));
  return 0;
}

extern "C" ZK_API int ZKcalcPdfGumbel(double x, double mu, double beta, double *out) {
  return zk_boundary([&] { return distr_calc_pdf_gumbel(x, mu, beta, out); });
}

int distr_calc_cdf_gumbel(double x, double mu, double beta, double *out) {
  if (!out) return ZKERR_NULL_POINTER;
  if (beta < 0) return ZKERR_DIST_SCALE_OUT_OF_RANGE;
  // The point mass has its step at mu itself: x == mu already gives 1.
  if (beta == 0) {
    *out = x < mu ? 0.0 : 1.0;
    return 0;
  }
  const double z = (x - mu) / beta;
  // The comparisons are strict, so a z exactly on a limit still gets its computed value.
  if (z < kGumbelLower || z > kGumbelUpper) {
    *out = z < kGumbelLower ? 0.0 : 1.0;
    return ZKERR_DIST_VALUE_TRUNCATED;
  }
  *out = std::exp(-std::exp(-z));
  return 0;
}

extern "C" ZK_API int ZKcalcCdfGumbel(double x, double mu, double beta, double *out) {
  return zk_boundary([&] { return distr_calc_cdf_gumbel(x, mu, beta, out); });
}

int distr_calc_cdf_inverse_gumbel(double p, double mu, double beta, double *x) {
  if (!x) return ZKERR_NULL_POINTER;
  if (beta < 0) return ZKERR_DIST_SCALE_OUT_OF_RANGE;
  if (!(p >= 0 && p <= 1)) return ZKERR_DIST_BAD_PROBABILITY;
  // This comes after the check of p, so a bad probability is reported even for a point mass.
  if (beta == 0) {
    *x = mu;
    return 0;
  }
  // The nested logarithms are infinite at both ends, so p = 0 and p = 1 get the finite limits,
  // scaled back to x. Between them the formula inverts exp(-exp(-z)) directly: p = 0.5 gives about
  // mu + 0.3665·beta.
  if (p == 0 || p == 1) {
    *x = mu + beta * (p == 0 ? kGumbelLower : kGumbelUpper);
    return ZKERR_DIST_VALUE_TRUNCATED;
  }
  *x = mu - beta * std::log(-std::log(p));
  return 0;
}

extern "C" ZK_API int ZKcalcCdfInverseGumbel(double p, double mu, double beta, double *x) {
  return zk_boundary([&] { return distr_calc_cdf_inverse_gumbel(p, mu, beta, x); });
}

int distr_calc_first_pdf_derivative_gumbel(double x, double mu, double beta, double *d) {
  if (!d) return ZKERR_NULL_POINTER;
  // A point mass has no slope, so zero is refused here although the density and distribution
  // members accept it.
  if (!(beta > 0)) return ZKERR_DIST_SCALE_OUT_OF_RANGE;
  // With v = exp(-z) the density is v·exp(-v) / beta, and its slope is that times (v - 1) / beta:
  // positive below mu, 0 at mu where v = 1, negative above. The fixed limits are not applied.
  const double v = std::exp((mu - x) / beta);
  *d = v * (v - 1) * std::exp(-v) / (beta * beta);
  return 0;
}

extern "C" ZK_API int ZKcalcFirstPdfDerivativeGumbel(double x, double mu, double beta, double *d) {
  return zk_boundary([&] { return distr_calc_first_pdf_derivative_gumbel(x, mu, beta, d); });
}

extern "C" ZK_API int ZKcalcLimitingXGumbel(double *lower, double *upper) {
  return zk_boundary([&] {
    if (!lower || !upper) return ZKERR_NULL_POINTER;
    double value = 0.0;
    // The search starts at the mode z = 0, where the density is about 0.368 and the function is
    // positive, and is confined to the positive side.
    ZK_CALL(distr_root_search(gumbel_limit_function, nullptr, 0, 1, 0, kRootRangeEnd, &value));
    *upper = value;
    // The mirrored search for the lower limit. *upper is already written by now, so a failure here
    // leaves it set and *lower unchanged.
    ZK_CALL(distr_root_search(gumbel_limit_function, nullptr, 0, -1, -kRootRangeEnd, 0, &value));
    *lower = value;
    return 0;
  });
}

int distr_calc_pdf_laplace(double x, double mu, double b, double *out) {
  if (!out) return ZKERR_NULL_POINTER;
  if (b < 0) return ZKERR_DIST_SCALE_OUT_OF_RANGE;
  if (b == 0) {
    *out = x == mu ? kDistrInfinity : 0.0;
    return 0;
  }
  const double z = (x - mu) / b;
  // The density is symmetric about mu, so one test on the absolute value covers both tails.
  if (std::fabs(z) > kLaplaceLimit) {
    *out = 0.0;
    return ZKERR_DIST_VALUE_TRUNCATED;
  }
  *out = (x < mu ? std::exp(z) : std::exp(-z)) / (2 * b);
  return 0;
}

extern "C" ZK_API int ZKcalcPdfLaplace(double x, double mu, double b, double *out) {
  return zk_boundary([&] { return distr_calc_pdf_laplace(x, mu, b, out); });
}

int distr_calc_cdf_laplace(double x, double mu, double b, double *out) {
  if (!out) return ZKERR_NULL_POINTER;
  if (b < 0) return ZKERR_DIST_SCALE_OUT_OF_RANGE;
  if (b == 0) {
    *out = x < mu ? 0.0 : 1.0;
    return 0;
  }
  // Each half uses the exponential that decays away from mu, so the exponent is never positive. z
  // = -1 gives 0.5·e^-1 = 0.184 and z = 1 gives 0.816; the halves meet at 0.5.
  const double z = (x - mu) / b;
  if (z < -kLaplaceLimit || z > kLaplaceLimit) {
    *out = z < 0 ? 0.0 : 1.0;
    return ZKERR_DIST_VALUE_TRUNCATED;
  }
  *out = x < mu ? 0.5 * std::exp(z) : 1 - 0.5 * std::exp(-z);
  return 0;
}

extern "C" ZK_API int ZKcalcCdfLaplace(double x, double mu, double b, double *out) {
  return zk_boundary([&] { return distr_calc_cdf_laplace(x, mu, b, out); });
}

int distr_calc_cdf_inverse_laplace(double p, double mu, double b, double *x) {
  if (!x) return ZKERR_NULL_POINTER;
  if (b < 0) return ZKERR_DIST_SCALE_OUT_OF_RANGE;
  if (!(p >= 0 && p <= 1)) return ZKERR_DIST_BAD_PROBABILITY;
  if (b == 0) {
    *x = mu;
    return 0;
  }
  // One of the logarithms below would be ln 0 at either end, so the limits stand in for infinite
  // quantiles. Elsewhere p = 0.25 gives mu + b·ln 0.5 = mu - 0.693·b, p = 0.75 gives its mirror
  // image, and both branches yield mu at p = 0.5.
  if (p == 0 || p == 1) {
    *x = p == 0 ? mu - kLaplaceLimit * b : mu + kLaplaceLimit * b;
    return ZKERR_DIST_VALUE_TRUNCATED;
  }
  *x = p < 0.5 ? mu + b * std::log(2 * p) : mu - b * std::log(2 - 2 * p);
  return 0;
}

extern "C" ZK_API int ZKcalcCdfInverseLaplace(double p, double mu, double b, double *x) {
  return zk_boundary([&] { return distr_calc_cdf_inverse_laplace(p, mu, b, x); });
}

int distr_calc_first_pdf_derivative_laplace(double x, double mu, double b, double *d) {
  if (!d) return ZKERR_NULL_POINTER;
  if (!(b > 0)) return ZKERR_DIST_SCALE_OUT_OF_RANGE;
  // The density has a corner at mu, with slope 1/(2b²) on the left and -1/(2b²) on the right, so
  // there is no single value to return and *d stays unwritten.
  if (x == mu) return ZKERR_DIST_NO_DERIVATIVE;
  *d = x < mu ? std::exp(-(mu - x) / b) / (2 * b * b) : -std::exp((mu - x) / b) / (2 * b * b);
  return 0;
}

extern "C" ZK_API int ZKcalcFirstPdfDerivativeLaplace(double x, double mu, double b, double *d) {
  return zk_boundary([&] { return distr_calc_first_pdf_derivative_laplace(x, mu, b, d); });
}

// The upper limit goes to the first argument and the lower to the second, the reverse of
// ZKcalcLimitingXGumbel. Both are in units of z; a caller gets x as mu + b·z.
extern "C" ZK_API int ZKcalcLimitingXLaplace(double *first, double *second) {
  return zk_boundary([&] {
    if (!first || !second) return ZKERR_NULL_POINTER;
    *first = kLaplaceLimit;
    *second = -kLaplaceLimit;
    return 0;
  });
}
