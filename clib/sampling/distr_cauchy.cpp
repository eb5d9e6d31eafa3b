// The Cauchy members (code 802) for a location t and a scale s. They use π = 3.141592653589 and
// the standard limit L where the standard density falls to 1e-15, computed with that π, so the
// values match those the library has always given.
#include <cmath>

#include "core/error_path.h"
#include "sampling/distr_calc.h"
#include "sampling/distr_family.h"

namespace {

// Evaluates the Cauchy density, cumulative function, inverse and density slope in closed form, and
// exports each through zk_boundary. The first two reduce x to z = (x - location) / scale and cut
// off where |z| passes kLimit; the inverse uses the same limit for p = 0 and p = 1. The three
// constants belong together: kInversePi and kLimit are derived from this shortened kPi, so
// changing one alone would break the agreement between the functions.
constexpr double kPi = 3.141592653589;
constexpr double kInversePi = 0.31830988618387107;
constexpr double kLimit = 17841241.161529936;

}  // namespace

int distr_calc_pdf_cauchy(double x, double location, double scale, double *result) {
  if (!result) return ZKERR_NULL_POINTER;
  if (scale < 0) return ZKERR_DIST_SCALE_OUT_OF_RANGE;
  // Handled before the division below, which would give 0/0 at x == location.
  if (scale == 0) {
    *result = x == location ? kDistrInfinity : 0.0;
    return 0;
  }
  // The cut-off is measured in units of the scale, not on the scaled density. With location 0 and
  // scale 2 it lies near x = 35682482, so x = 36000000 has z = 18000000 and is truncated.
  const double z = (x - location) / scale;
  if (z < -kLimit || z > kLimit) {
    *result = 0.0;
    return ZKERR_DIST_VALUE_TRUNCATED;
  }
  // Multiplying the standard density through by the scale avoids a second division. For location
  // 0, scale 1 and x = 1 this is 1 / (2π), about 0.159.
  const double dx = x - location;
  *result = scale / ((dx * dx + scale * scale) * kPi);
  return 0;
}

extern "C" ZK_API int ZKcalcPdfCauchy(double x, double location, double scale, double *result) {
  return zk_boundary([&] { return distr_calc_pdf_cauchy(x, location, scale, result); });
}

int distr_calc_cdf_cauchy(double x, double location, double scale, double *result) {
  if (!result) return ZKERR_NULL_POINTER;
  if (scale < 0) return ZKERR_DIST_SCALE_OUT_OF_RANGE;
  // The step includes the location itself: x == location already gives 1, as a cumulative function
  // P(X <= x) requires.
  if (scale == 0) {
    *result = x < location ? 0.0 : 1.0;
    return 0;
  }
  const double z = (x - location) / scale;
  if (z < -kLimit || z > kLimit) {
    *result = z < 0 ? 0.0 : 1.0;
    return ZKERR_DIST_VALUE_TRUNCATED;
  }
  *result = std::atan(z) * kInversePi + 0.5;
  return 0;
}

extern "C" ZK_API int ZKcalcCdfCauchy(double x, double location, double scale, double *result) {
  return zk_boundary([&] { return distr_calc_cdf_cauchy(x, location, scale, result); });
}

int distr_calc_cdf_inverse_cauchy(double p, double location, double scale, double *result) {
  if (!result) return ZKERR_NULL_POINTER;
  if (scale < 0) return ZKERR_DIST_SCALE_OUT_OF_RANGE;
  if (!(p >= 0 && p <= 1)) return ZKERR_DIST_BAD_PROBABILITY;
  // Comes after the probability test, so a bad p is still refused for a point mass, and before the
  // end-point test, so p = 0 or 1 returns the location with code 0 and no truncation.
  if (scale == 0) {
    *result = location;
    return 0;
  }
  // The ends need their own branch: tan at half of the shortened kPi is finite, around 2.5e12, far
  // beyond kLimit. For inner values, p = 0.75 with location 10 and scale 2 gives tan(π/4) = 1 and
  // so x = 12.
  if (p == 0 || p == 1) {
    *result = p == 0 ? location - kLimit * scale : location + kLimit * scale;
    return ZKERR_DIST_VALUE_TRUNCATED;
  }
  *result = location + scale * std::tan((p - 0.5) * kPi);
  return 0;
}

extern "C" ZK_API int ZKcalcCdfInverseCauchy(double p, double location, double scale,
                                             double *result) {
  return zk_boundary([&] { return distr_calc_cdf_inverse_cauchy(p, location, scale, result); });
}

int distr_calc_first_pdf_derivative_cauchy(double x, double location, double scale,
                                           double *result) {
  if (!result) return ZKERR_NULL_POINTER;
  // Written as a negated comparison so that NaN is refused along with zero and negative scales.
  if (!(scale > 0)) return ZKERR_DIST_SCALE_OUT_OF_RANGE;
  const double dx = x - location;
  // The slope is the derivative of scale / (π q), hence q squared in the divisor. It is positive
  // left of the location, zero at it and negative to the right, and has no truncation code.
  const double q = dx * dx + scale * scale;
  *result = -2 * scale * dx / (q * q * kPi);
  return 0;
}

extern "C" ZK_API int ZKcalcFirstPdfDerivativeCauchy(double x, double location, double scale,
                                                     double *result) {
  return zk_boundary(
      [&] { return distr_calc_first_pdf_derivative_cauchy(x, location, scale, result); });
}

// These are bounds for z, not x: a caller with its own parameters computes location + scale *
// bound. Both pointers are tested before either is written, so a failure leaves both untouched.
extern "C" ZK_API int ZKcalcLimitingXCauchy(double *lower, double *upper) {
  return zk_boundary([&] {
    if (!lower || !upper) return ZKERR_NULL_POINTER;
    *lower = -kLimit;
    *upper = kLimit;
    return 0;
  });
}
