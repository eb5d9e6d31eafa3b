// The Weibull members (code 817) for a scale λ and a shape k. The density, distribution
// function and inverse have closed forms; their truncation tests need the upper limit U (where
// the density falls to 1e-15), which has none and is found by the root search from the mean.
// A scale of 0 is the point mass at 0 for the density, distribution function and inverse.
#include <cmath>

#include "core/error_path.h"
#include "sampling/distr_calc.h"
#include "sampling/distr_family.h"
#include "sampling/distr_root_search.h"

namespace {

constexpr double kRootRangeEnd = 9999999.0;

struct WeibullParams {
  double scale;
  double shape;
};

double weibull_density(double x, double scale, double shape) {
  const double t = x / scale;
  return (shape / scale) * std::pow(t, shape - 1) * std::exp(-std::pow(t, shape));
}

int density_minus_limit(const void *context, double x, double *value) {
  const auto *p = static_cast<const WeibullParams *>(context);
  *value = weibull_density(x, p->scale, p->shape) - kDistrLimitDensity;
  return 0;
}

// U by the root search from the mean λ·Γ(1 + 1/k) (the family's ln Γ).
int weibull_limit(double scale, double shape, double *upper) {
  const WeibullParams params{scale, shape};
  const double mean = scale * std::exp(distr_log_gamma(1 + 1 / shape));
  return distr_root_search(density_minus_limit, &params, mean, mean + 1, 0, kRootRangeEnd, upper);
}

// The checks of the density, distribution function and inverse.
int check_shape_scale(double scale, double shape) {
  if (!(shape > 0)) return ZKERR_DIST_SHAPE_OUT_OF_RANGE;
  if (!(scale >= 0)) return ZKERR_DIST_SCALE_OUT_OF_RANGE;
  return 0;
}

// The checks of the derivative and the limit.
int check_scale_shape(double scale, double shape) {
  if (!(scale > 0)) return ZKERR_DIST_SCALE_OUT_OF_RANGE;
  if (!(shape > 0)) return ZKERR_DIST_SHAPE_OUT_OF_RANGE;
  return 0;
}

// The limit for a truncation test; only 2349 from the search stops the member.
int limit_for_test(double scale, double shape, double *upper) {
  const int code = weibull_limit(scale, shape, upper);
  return code == ZKERR_DIST_ROOT_ITERATION_LIMIT ? code : 0;
}

}  // namespace

int distr_calc_pdf_weibull(double x, double scale, double shape, double *result) {
  if (!result) return ZKERR_NULL_POINTER;
  ZK_CALL(check_shape_scale(scale, shape));
  if (scale == 0) {
    *result = x == 0 ? kDistrInfinity : 0.0;
    return 0;
  }
  if (x < 0) {
    *result = 0.0;
    return 0;
  }
  const double density = weibull_density(x, scale, shape);
  if (density < kDistrSmallDensity) {
    double upper = 0.0;
    ZK_CALL(limit_for_test(scale, shape, &upper));
    if (x > upper) {
      *result = 0.0;
      return ZKERR_DIST_VALUE_TRUNCATED;
    }
  }
  *result = density;
  return 0;
}

extern "C" ZK_API int ZKcalcPdfWeibull(double x, double scale, double shape, double *result) {
  return zk_boundary([&] { return distr_calc_pdf_weibull(x, scale, shape, result); });
}

int distr_calc_cdf_weibull(double x, double scale, double shape, double *result) {
  if (!result) return ZKERR_NULL_POINTER;
  ZK_CALL(check_shape_scale(scale, shape));
  if (scale == 0) {
    *result = x < 0 ? 0.0 : 1.0;
    return 0;
  }
  if (x < 0) {
    *result = 0.0;
    return 0;
  }
  const double f = 1 - std::exp(-std::pow(x / scale, shape));
  if (f > kDistrHighCdf) {
    double upper = 0.0;
    ZK_CALL(limit_for_test(scale, shape, &upper));
    if (x > upper) {
      *result = 1.0;
      return ZKERR_DIST_VALUE_TRUNCATED;
    }
  }
  *result = f;
  return 0;
}

extern "C" ZK_API int ZKcalcCdfWeibull(double x, double scale, double shape, double *result) {
  return zk_boundary([&] { return distr_calc_cdf_weibull(x, scale, shape, result); });
}

int distr_calc_cdf_inverse_weibull(double p, double scale, double shape, double *result) {
  if (!result) return ZKERR_NULL_POINTER;
  ZK_CALL(check_shape_scale(scale, shape));
  if (!(p >= 0 && p <= 1)) return ZKERR_DIST_BAD_PROBABILITY;
  if (scale == 0 || p == 0) {
    *result = 0.0;
    return 0;
  }
  if (p == 1) {
    double upper = 0.0;
    ZK_CALL(limit_for_test(scale, shape, &upper));
    *result = upper;
    return ZKERR_DIST_VALUE_TRUNCATED;
  }
  // log1p keeps the small quantiles exact where 1 - p would round.
  *result = scale * std::pow(-std::log1p(-p), 1 / shape);
  return 0;
}

extern "C" ZK_API int ZKcalcCdfInverseWeibull(double p, double scale, double shape,
                                              double *result) {
  return zk_boundary([&] { return distr_calc_cdf_inverse_weibull(p, scale, shape, result); });
}

int distr_calc_first_pdf_derivative_weibull(double x, double scale, double shape, double *result) {
  if (!result) return ZKERR_NULL_POINTER;
  ZK_CALL(check_scale_shape(scale, shape));
  if (x < 0) {
    *result = 0.0;
    return 0;
  }
  // At x = 0 with k = 1 the formula multiplies 0 by an infinite power; the one-sided
  // derivative of the exponential density is -1/λ².
  if (x == 0 && shape == 1) {
    *result = -1 / (scale * scale);
    return 0;
  }
  const double d = std::pow(x / scale, shape);
  *result = std::exp(-d) * shape * (std::pow(x, shape - 2) / std::pow(scale, shape)) *
            (shape - 1 - shape * d);
  return 0;
}

extern "C" ZK_API int ZKcalcFirstPdfDerivativeWeibull(double x, double scale, double shape,
                                                      double *result) {
  return zk_boundary(
      [&] { return distr_calc_first_pdf_derivative_weibull(x, scale, shape, result); });
}

extern "C" ZK_API int ZKcalcLimitingXWeibull(double scale, double shape, double *upper) {
  return zk_boundary([&] {
    if (!upper) return ZKERR_NULL_POINTER;
    ZK_CALL(check_scale_shape(scale, shape));
    return weibull_limit(scale, shape, upper);
  });
}
