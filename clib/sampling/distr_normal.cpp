// The Normal members (code 811): density, distribution function through the interpreter's error
// function, Acklam's inverse and the fixed standard limits ±Z. A standard deviation of 0 is the
// point mass at the mean.
#include "sampling/distr_normal.h"

#include <cmath>

#include "core/error_path.h"
#include "nlp/opeval_erf.h"
#include "sampling/distr_calc.h"
#include "sampling/distr_family.h"

namespace {

// Acklam's coefficients: central numerator a and denominator b, tail numerator c and
// denominator d, with the region bounds.
constexpr double kA[6] = {-3.969683028665376e+01, 2.209460984245205e+02,  -2.759285104469687e+02,
                          1.383577518672690e+02,  -3.066479806614716e+01, 2.506628277459239e+00};
// Five stored values are enough because the constant term of the denominator is 1, written out in
// the formula; kD works the same way.
constexpr double kB[5] = {-5.447609879822406e+01, 1.615858368580409e+02, -1.556989798598866e+02,
                          6.680131188771972e+01, -1.328068155288572e+01};
constexpr double kC[6] = {-7.784894002430293e-03, -3.223964580411365e-01, -2.400758277161838e+00,
                          -2.549732539343734e+00, 4.374664141464968e+00,  2.938163982698783e+00};
constexpr double kD[4] = {7.784695709041462e-03, 3.224671290700398e-01, 2.445134137142996e+00,
                          3.754408661907416e+00};
constexpr double kLowRegion = 0.02425;
// The mirror image 1 - 0.02425. Both region tests are strict, so a p equal to either bound takes
// the central formula.
constexpr double kHighRegion = 0.97575;
constexpr double kSqrtTwo = 1.4142135623730951;

// Takes q = sqrt(-2 ln p) for a tail probability p and gives the lower, negative quantile. For p =
// 0.01, q is about 3.035 and the result about -2.326.
double tail(double q) {
  return (((((kC[0] * q + kC[1]) * q + kC[2]) * q + kC[3]) * q + kC[4]) * q + kC[5]) /
         ((((kD[0] * q + kD[1]) * q + kD[2]) * q + kD[3]) * q + 1);
}

}  // namespace

// Solves exp(-z²/2) / kDistrSqrtTwoPi = 1e-15 for z; the number under the logarithm is 1e-15 times
// that divisor.
double distr_normal_limit() {
  return std::sqrt(-2.0 * std::log(2.5066282746306843e-15));
}

double distr_inverse_normal_approx(double p) {
  if (!(p > 0.0 && p < 1.0)) return 0.0;
  if (p < kLowRegion) return tail(std::sqrt(-2.0 * std::log(p)));
  // By symmetry the upper tail uses the probability above p and flips the sign: p = 0.99 gives
  // -tail for 0.01, about 2.326.
  if (p > kHighRegion) return -tail(std::sqrt(-2.0 * std::log(1.0 - p)));
  // The central formula is odd in q, so p = 0.5 gives exactly 0.
  const double q = p - 0.5;
  const double r = q * q;
  return (((((kA[0] * r + kA[1]) * r + kA[2]) * r + kA[3]) * r + kA[4]) * r + kA[5]) * q /
         (((((kB[0] * r + kB[1]) * r + kB[2]) * r + kB[3]) * r + kB[4]) * r + 1);
}

int distr_calc_pdf_normal(double x, double mean, double sd, double *result) {
  if (!result) return ZKERR_NULL_POINTER;
  if (sd < 0) return ZKERR_DIST_BAD_STD_DEVIATION;
  if (sd == 0) {
    *result = x == mean ? kDistrInfinity : 0.0;
    return 0;
  }
  const double z = (x - mean) / sd;
  const double limit = distr_normal_limit();
  // The limit applies to the standardised z, not to the density after division by sd. With mean
  // 100 and sd 15, x = 223 has z = 8.2, just past the limit, so 0 is stored along with the
  // truncation code.
  if (z < -limit || z > limit) {
    *result = 0.0;
    return ZKERR_DIST_VALUE_TRUNCATED;
  }
  *result = std::exp(-z * z * 0.5) / (sd * kDistrSqrtTwoPi);
  return 0;
}

extern "C" ZK_API int ZKcalcPdfNormal(double x, double mean, double sd, double *result) {
  return zk_boundary([&] { return distr_calc_pdf_normal(x, mean, sd, result); });
}

int distr_calc_cdf_normal(double x, double mean, double sd, double *result) {
  if (!result) return ZKERR_NULL_POINTER;
  if (sd < 0) return ZKERR_DIST_BAD_STD_DEVIATION;
  // The step already counts the mean itself: x == mean gives 1.
  if (sd == 0) {
    *result = x < mean ? 0.0 : 1.0;
    return 0;
  }
  const double z = (x - mean) / sd;
  const double limit = distr_normal_limit();
  if (z < -limit || z > limit) {
    *result = z < 0 ? 0.0 : 1.0;
    return ZKERR_DIST_VALUE_TRUNCATED;
  }
  *result = 0.5 * opeval_erf(z / kSqrtTwo) + 0.5;
  return 0;
}

extern "C" ZK_API int ZKcalcCdfNormal(double x, double mean, double sd, double *result) {
  return zk_boundary([&] { return distr_calc_cdf_normal(x, mean, sd, result); });
}

int distr_calc_cdf_inverse_normal(double p, double mean, double sd, double *result) {
  if (!result) return ZKERR_NULL_POINTER;
  if (sd < 0) return ZKERR_DIST_BAD_STD_DEVIATION;
  // Written as a negation so that a NaN p is rejected too.
  if (!(p >= 0 && p <= 1)) return ZKERR_DIST_BAD_PROBABILITY;
  // Tested before the two end probabilities, so a point mass answers its mean with code 0 for p =
  // 0 and p = 1 as well.
  if (sd == 0) {
    *result = mean;
    return 0;
  }
  // The true quantiles are infinite here, so the finite limits are stored instead. With mean 100
  // and sd 15, p = 0 gives about -23.0.
  if (p == 0 || p == 1) {
    const double limit = distr_normal_limit();
    *result = p == 0 ? mean - limit * sd : mean + limit * sd;
    return ZKERR_DIST_VALUE_TRUNCATED;
  }
  *result = mean + sd * distr_inverse_normal_approx(p);
  return 0;
}

extern "C" ZK_API int ZKcalcCdfInverseNormal(double p, double mean, double sd, double *result) {
  return zk_boundary([&] { return distr_calc_cdf_inverse_normal(p, mean, sd, result); });
}

extern "C" ZK_API int ZKcalcLimitingXNormal(double *lower, double *upper) {
  return zk_boundary([&] {
    if (!lower || !upper) return ZKERR_NULL_POINTER;
    // These are standard units: for another normal distribution multiply by sd and add the mean,
    // as the inverse does at p = 0 and p = 1.
    const double limit = distr_normal_limit();
    *lower = -limit;
    *upper = limit;
    return 0;
  });
}
