// Pareto (code 812), Triangular (815) and Uniform (816): closed forms throughout. Pareto
// truncates its upper tail at the limiting density; the other two have a bounded support and
// never truncate. Outside their support all three give 0 (or 1 above) with code 0.
#include <cmath>

#include "core/error_path.h"
#include "sampling/distr_calc.h"
#include "sampling/distr_family.h"

namespace {

// The negated comparisons reject NaN as well as zero and negative values. The scale is tested
// first, so its code wins when both are bad.
int check_pareto(double scale, double shape) {
  if (!(scale > 0)) return ZKERR_DIST_SCALE_OUT_OF_RANGE;
  if (!(shape > 0)) return ZKERR_DIST_SHAPE_OUT_OF_RANGE;
  return 0;
}

// The x at which the density shape·scale^shape / x^(shape+1) equals 1e-15.
double pareto_limit(double scale, double shape) {
  // Works on logarithms so that scale^shape is never formed and cannot overflow or underflow. With
  // scale 1 and shape 1 the density is 1 / x², and the limit is sqrt(1e15), about 3.16e7.
  return std::exp((std::log(shape) + shape * std::log(scale) - std::log(kDistrLimitDensity)) /
                  (shape + 1));
}

// Requires low <= mode <= high. Equality is allowed, so the mode may sit on either end or all
// three may coincide; a NaN fails every comparison and is rejected.
int check_triangle(double low, double high, double mode) {
  if (!(low <= high && low <= mode && mode <= high)) return ZKERR_DIST_BAD_PARAMETERS;
  return 0;
}

// All three parameters coincide, which makes the distribution a point mass. The members test this
// first because their general formulas divide by high - low.
bool is_degenerate(double low, double high, double mode) {
  return low == mode && mode == high;
}

// low == high is accepted and treated as a point mass; a NaN bound makes the comparison false and
// gives the error code.
int check_uniform(double low, double high) {
  return low <= high ? 0 : ZKERR_DIST_BAD_PARAMETERS;
}

}  // namespace

int distr_calc_pdf_pareto(double x, double scale, double shape, double *result) {
  if (!result) return ZKERR_NULL_POINTER;
  ZK_CALL(check_pareto(scale, shape));
  // The density really is 0 below the scale, so this is not reported as truncation. It also keeps
  // zero and negative x away from the logarithm below.
  if (x < scale) {
    *result = 0.0;
    return 0;
  }
  // The logarithm of shape·scale^shape / x^(shape+1). With scale 1, shape 2 and x = 2 the density
  // is 2 / 8 = 0.25.
  const double h = std::exp(std::log(shape) + shape * std::log(scale) - (shape + 1) * std::log(x));
  // The cheap comparison comes first, so the limit is computed only when the density is already
  // small. The second test decides: x exactly at the limit still returns its computed density.
  if (h < kDistrSmallDensity && x > pareto_limit(scale, shape)) {
    *result = 0.0;
    return ZKERR_DIST_VALUE_TRUNCATED;
  }
  *result = h;
  return 0;
}

extern "C" ZK_API int ZKcalcPdfPareto(double x, double scale, double shape, double *result) {
  return zk_boundary([&] { return distr_calc_pdf_pareto(x, scale, shape, result); });
}

int distr_calc_cdf_pareto(double x, double scale, double shape, double *result) {
  if (!result) return ZKERR_NULL_POINTER;
  ZK_CALL(check_pareto(scale, shape));
  if (x < scale) {
    *result = 0.0;
    return 0;
  }
  // This is 1 - (scale / x)^shape. With scale 1, shape 2 and x = 2 it gives 0.75; at x == scale
  // the exponent is 0 and so is the result.
  const double f = 1 - std::exp((std::log(scale) - std::log(x)) * shape);
  // Both conditions must hold. A value not above kDistrHighCdf is returned as computed even when x
  // lies past the density limit.
  if (f > kDistrHighCdf && x > pareto_limit(scale, shape)) {
    *result = 1.0;
    return ZKERR_DIST_VALUE_TRUNCATED;
  }
  *result = f;
  return 0;
}

extern "C" ZK_API int ZKcalcCdfPareto(double x, double scale, double shape, double *result) {
  return zk_boundary([&] { return distr_calc_cdf_pareto(x, scale, shape, result); });
}

// Solves p = 1 - (scale / x)^shape for x. With scale 1, shape 2 and p = 0.75 it returns 2, undoing
// the distribution function's example.
int distr_calc_cdf_inverse_pareto(double p, double scale, double shape, double *result) {
  if (!result) return ZKERR_NULL_POINTER;
  ZK_CALL(check_pareto(scale, shape));
  if (!(p >= 0 && p <= 1)) return ZKERR_DIST_BAD_PROBABILITY;
  // The scale is the exact lower end of the support, so it is returned directly, without rounding
  // from exp and log, and with code 0.
  if (p == 0) {
    *result = scale;
    return 0;
  }
  // The logarithm of 1 - p would be minus infinity here. The answer is the finite density limit,
  // marked as truncated.
  if (p == 1) {
    *result = pareto_limit(scale, shape);
    return ZKERR_DIST_VALUE_TRUNCATED;
  }
  *result = std::exp(std::log(scale) - std::log(1 - p) / shape);
  return 0;
}

extern "C" ZK_API int ZKcalcCdfInversePareto(double p, double scale, double shape, double *result) {
  return zk_boundary([&] { return distr_calc_cdf_inverse_pareto(p, scale, shape, result); });
}

// Only an upper limit is given, because the lower end of the support is the scale itself.
extern "C" ZK_API int ZKcalcLimitingXPareto(double scale, double shape, double *upper) {
  return zk_boundary([&] {
    if (!upper) return ZKERR_NULL_POINTER;
    ZK_CALL(check_pareto(scale, shape));
    *upper = pareto_limit(scale, shape);
    return 0;
  });
}

// The order of the branches prevents division by zero. When mode == low, the first range test
// takes x up to the mode; when mode == high, the rising side takes x up to high. With low 0, high
// 10 and mode 4, x = 2 gives 4 / 40 = 0.1 and x = 7 gives 6 / 60 = 0.1.
int distr_calc_pdf_triangular(double x, double low, double high, double mode, double *result) {
  if (!result) return ZKERR_NULL_POINTER;
  ZK_CALL(check_triangle(low, high, mode));
  if (is_degenerate(low, high, mode))
    *result = x == mode ? kDistrInfinity : 0.0;
  else if (x <= low)
    *result = 0.0;
  else if (x <= mode)
    *result = 2 * (x - low) / ((high - low) * (mode - low));
  else if (x < high)
    *result = 2 * (high - x) / ((high - low) * (high - mode));
  else
    *result = 0.0;
  return 0;
}

extern "C" ZK_API int ZKcalcPdfTriangular(double x, double low, double high, double mode,
                                          double *result) {
  return zk_boundary([&] { return distr_calc_pdf_triangular(x, low, high, mode, result); });
}

// Uses the same branch order as the density. With low 0, high 10 and mode 4, x = 2 gives 4 / 40 =
// 0.1 and x = 7 gives 1 - 9 / 60 = 0.85. Both formulas meet at F(mode) = 0.4.
int distr_calc_cdf_triangular(double x, double low, double high, double mode, double *result) {
  if (!result) return ZKERR_NULL_POINTER;
  ZK_CALL(check_triangle(low, high, mode));
  if (is_degenerate(low, high, mode))
    *result = x < low ? 0.0 : 1.0;
  else if (x <= low)
    *result = 0.0;
  else if (x <= mode)
    *result = (x - low) * (x - low) / ((high - low) * (mode - low));
  else if (x < high)
    *result = 1 - (high - x) * (high - x) / ((high - low) * (high - mode));
  else
    *result = 1.0;
  return 0;
}

extern "C" ZK_API int ZKcalcCdfTriangular(double x, double low, double high, double mode,
                                          double *result) {
  return zk_boundary([&] { return distr_calc_cdf_triangular(x, low, high, mode, result); });
}

int distr_calc_cdf_inverse_triangular(double p, double low, double high, double mode,
                                      double *result) {
  if (!result) return ZKERR_NULL_POINTER;
  ZK_CALL(check_triangle(low, high, mode));
  if (!(p >= 0 && p <= 1)) return ZKERR_DIST_BAD_PROBABILITY;
  // The point mass must be handled before the split at F(mode) = (mode - low) / (high - low),
  // which would be 0 / 0. With low 0, high 10 and mode 4 the split is 0.4: p = 0.1 gives sqrt(4) =
  // 2, and p = 0.85 gives 10 - sqrt(9) = 7.
  if (is_degenerate(low, high, mode))
    *result = mode;
  else if (p < (mode - low) / (high - low))
    *result = low + std::sqrt(p * (high - low) * (mode - low));
  else
    *result = high - std::sqrt((1 - p) * (high - low) * (high - mode));
  return 0;
}

extern "C" ZK_API int ZKcalcCdfInverseTriangular(double p, double low, double high, double mode,
                                                 double *result) {
  return zk_boundary([&] { return distr_calc_cdf_inverse_triangular(p, low, high, mode, result); });
}

int distr_calc_first_pdf_derivative_triangular(double x, double low, double high, double mode,
                                               double *result) {
  if (!result) return ZKERR_NULL_POINTER;
  ZK_CALL(check_triangle(low, high, mode));
  // The slope jumps at the mode, so 0 is stored with a code of its own. This comes before the
  // point mass test, so a point mass reports it too at its single point. With low 0, high 10 and
  // mode 4 the slope is 0.05 before the mode and about -0.033 after it.
  if (x == mode) {
    *result = 0.0;
    return ZKERR_DIST_NO_DERIVATIVE;
  }
  if (is_degenerate(low, high, mode))
    *result = 0.0;
  else if (x > low && x < mode)
    *result = 2 / ((high - low) * (mode - low));
  else if (x > mode && x < high)
    *result = -2 / ((high - low) * (high - mode));
  else
    *result = 0.0;
  return 0;
}

extern "C" ZK_API int ZKcalcFirstPdfDerivativeTriangular(double x, double low, double high,
                                                         double mode, double *result) {
  return zk_boundary(
      [&] { return distr_calc_first_pdf_derivative_triangular(x, low, high, mode, result); });
}

int distr_calc_pdf_uniform(double x, double low, double high, double *result) {
  if (!result) return ZKERR_NULL_POINTER;
  ZK_CALL(check_uniform(low, high));
  // Equal bounds are taken out first because 1 / (high - low) would divide by zero. Otherwise both
  // ends of the interval belong to the support.
  if (low == high)
    *result = x == low ? kDistrInfinity : 0.0;
  else
    *result = x >= low && x <= high ? 1 / (high - low) : 0.0;
  return 0;
}

extern "C" ZK_API int ZKcalcPdfUniform(double x, double low, double high, double *result) {
  return zk_boundary([&] { return distr_calc_pdf_uniform(x, low, high, result); });
}

int distr_calc_cdf_uniform(double x, double low, double high, double *result) {
  if (!result) return ZKERR_NULL_POINTER;
  ZK_CALL(check_uniform(low, high));
  if (low == high)
    *result = x < low ? 0.0 : 1.0;
  else if (x <= low)
    *result = 0.0;
  else if (x < high)
    *result = (x - low) / (high - low);
  else
    *result = 1.0;
  return 0;
}

extern "C" ZK_API int ZKcalcCdfUniform(double x, double low, double high, double *result) {
  return zk_boundary([&] { return distr_calc_cdf_uniform(x, low, high, result); });
}

int distr_calc_cdf_inverse_uniform(double p, double low, double high, double *result) {
  if (!result) return ZKERR_NULL_POINTER;
  ZK_CALL(check_uniform(low, high));
  // No branch for low == high is needed after this: the width is 0, so each valid p gives low.
  // With low 2 and high 6, p = 0.25 gives 3.
  if (!(p >= 0 && p <= 1)) return ZKERR_DIST_BAD_PROBABILITY;
  *result = low + p * (high - low);
  return 0;
}

extern "C" ZK_API int ZKcalcCdfInverseUniform(double p, double low, double high, double *result) {
  return zk_boundary([&] { return distr_calc_cdf_inverse_uniform(p, low, high, result); });
}
