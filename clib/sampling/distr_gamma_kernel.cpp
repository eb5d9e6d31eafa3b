// The gamma kernel (see distr_gamma.h), the gamma family's limit export and the exported kernel
// density. The incomplete gamma function follows the incomplete gamma integral of the Applied
// Statistics series (a series below the shape, a continued fraction above it) with its
// accuracy raised to 1e-16.
#include <algorithm>
#include <cmath>

#include "core/error_path.h"
#include "sampling/distr_family.h"
#include "sampling/distr_gamma.h"
#include "sampling/distr_root_search.h"

namespace {

constexpr int kLargestIntegerShape = 12;
constexpr double kIntegerShapeTolerance = 1e-14;
constexpr double kSeriesAccuracy = 1e-16;
constexpr double kOverflowBound = 1e30;
// Far more terms than any finite argument needs (about 6·sqrt(k) near y = k, a few dozen
// elsewhere); reached only for shapes beyond 1e12 or a non-finite argument.
constexpr int kMaxTerms = 10000000;
// The inverse searches this range unless the distribution reaches further.
constexpr double kInverseRangeEnd = 9999999.0;
// Distribution values between these need no look at the limits (the lower bound is 1 - 0.99
// as a double, 0.010000000000000009).
constexpr double kLowCdf = 1 - kDistrHighCdf;

struct GammaParams {
  double scale;
  double shape;
  double p;
};

int density_minus_limit(const void *context, double x, double *value) {
  const auto *g = static_cast<const GammaParams *>(context);
  *value = distr_gamma_density(x, g->scale, g->shape) - kDistrLimitDensity;
  return 0;
}

double series(double y, double shape, int *fault, int *terms) {
  double term = 1.0;
  double sum = 1.0;
  double r = shape;
  int n = 0;
  do {
    r += 1;
    term *= y / r;
    sum += term;
    ++n;
  } while (term > kSeriesAccuracy && n < kMaxTerms);
  if (term > kSeriesAccuracy) *fault = 3;
  if (terms) *terms = n;
  return sum;
}

double continued_fraction(double y, double shape, int *fault, int *terms) {
  double a = 1 - shape;
  double b = a + y + 1;
  double n = 0;
  double p1 = 1;
  double p2 = y;
  double p3 = y + 1;
  double p4 = y * b;
  double estimate = p3 / p4;
  int steps = 0;
  for (;;) {
    if (steps == kMaxTerms) {
      *fault = 3;
      break;
    }
    ++steps;
    a += 1;
    b += 2;
    n += 1;
    const double an = a * n;
    const double p5 = b * p3 - an * p1;
    const double p6 = b * p4 - an * p2;
    if (p6 != 0) {
      const double ratio = p5 / p6;
      const double diff = std::fabs(estimate - ratio);
      if (diff <= kSeriesAccuracy && diff <= kSeriesAccuracy * ratio) break;
      estimate = ratio;
    }
    p1 = p3;
    p2 = p4;
    p3 = p5;
    p4 = p6;
    if (std::fabs(p5) >= kOverflowBound) {
      p1 /= kOverflowBound;
      p2 /= kOverflowBound;
      p3 /= kOverflowBound;
      p4 /= kOverflowBound;
    }
  }
  if (terms) *terms = steps;
  return estimate;
}

// The truncation test of the density (`tail_value` 0) and the distribution function (0 below
// the lower limit, 1 above the upper one) for a value `value` computed at x.
int truncate(double x, double scale, double shape, double value, bool is_cdf, double *result) {
  double upper = 0.0;
  const int upper_code = distr_gamma_limit(scale, shape, true, &upper);
  if (shape <= 1) {
    if (x > upper) {
      *result = is_cdf ? 1.0 : 0.0;
      return ZKERR_DIST_VALUE_TRUNCATED;
    }
    *result = value;
    return upper_code;
  }
  ZK_CALL(upper_code);
  if (x > upper) {
    *result = is_cdf ? 1.0 : 0.0;
    return ZKERR_DIST_VALUE_TRUNCATED;
  }
  double lower = 0.0;
  ZK_CALL(distr_gamma_limit(scale, shape, false, &lower));
  if (x < lower) {
    *result = 0.0;
    return ZKERR_DIST_VALUE_TRUNCATED;
  }
  *result = value;
  return 0;
}

int cdf_minus_p(const void *context, double x, double *value) {
  const auto *g = static_cast<const GammaParams *>(context);
  double c = 0.0;
  const int code = distr_gamma_cdf(x, g->scale, g->shape, &c);
  *value = c - g->p;
  return code;
}

}  // namespace

double distr_gamma_log_gamma(double shape) {
  const double nearest = std::floor(shape + 0.5);
  const bool integral =
      shape == std::floor(shape) || std::fabs(shape - nearest) < kIntegerShapeTolerance * shape;
  if (integral && shape <= kLargestIntegerShape) {
    long long factorial = 1;
    for (int i = 2; i < static_cast<int>(nearest); ++i) factorial *= i;
    return std::log(static_cast<double>(factorial));
  }
  return distr_log_gamma(shape);
}

double distr_gamma_density(double x, double scale, double shape) {
  return std::exp((shape - 1) * std::log(x) - x / scale - shape * std::log(scale) -
                  distr_gamma_log_gamma(shape));
}

double distr_incomplete_gamma(double y, double shape, double log_gamma, int *fault, int *terms) {
  *fault = 0;
  if (terms) *terms = 0;
  if (!(shape > 0)) {
    *fault = 1;
    return 0.0;
  }
  if (!(y >= 0)) {
    *fault = 2;
    return 0.0;
  }
  if (y == 0) return 0.0;
  if (std::isinf(y)) return 1.0;
  const double factor = std::exp(shape * std::log(y) - y - log_gamma);
  if (y <= 1 || y < shape) return series(y, shape, fault, terms) * factor / shape;
  return 1 - factor * continued_fraction(y, shape, fault, terms);
}

int distr_gamma_limit(double scale, double shape, bool upper, double *limit) {
  const GammaParams params{scale, shape, 0.0};
  if (shape <= 1) {
    if (!upper) return ZKERR_DIST_NO_LIMITING_PDF;
    const double mean = scale * shape;
    return distr_root_search(density_minus_limit, &params, mean, mean + 1, 0, 1e15, limit);
  }
  const double mode = scale * (shape - 1);
  if (upper)
    return distr_root_search(density_minus_limit, &params, 1.25 * mode, 1.5 * mode, mode, 1e20,
                             limit);
  return distr_root_search(density_minus_limit, &params, 0, 1e-12, 0, mode, limit);
}

int distr_gamma_pdf(double x, double scale, double shape, double *result) {
  if (!(x > 0)) {
    *result = 0.0;
    return ZKERR_DIST_BAD_VALUE;
  }
  const double density = distr_gamma_density(x, scale, shape);
  if (density >= kDistrSmallDensity) {
    *result = density;
    return 0;
  }
  return truncate(x, scale, shape, density, false, result);
}

int distr_gamma_cdf(double x, double scale, double shape, double *result) {
  if (!(x > 0)) {
    *result = 0.0;
    return ZKERR_DIST_BAD_VALUE;
  }
  int fault = 0;
  const double p = distr_incomplete_gamma(x / scale, shape, distr_gamma_log_gamma(shape), &fault);
  if (fault != 0) return ZKERR_DIST_ROOT_ITERATION_LIMIT;
  if (p >= kLowCdf && p <= kDistrHighCdf) {
    *result = p;
    return 0;
  }
  return truncate(x, scale, shape, p, true, result);
}

int distr_gamma_inverse(double p, double scale, double shape, double *result) {
  if (p == 0) {
    if (shape <= 1) {
      *result = 0.0;
      return 0;
    }
    ZK_CALL(distr_gamma_limit(scale, shape, false, result));
    return ZKERR_DIST_VALUE_TRUNCATED;
  }
  if (p == 1) {
    ZK_CALL(distr_gamma_limit(scale, shape, true, result));
    return ZKERR_DIST_VALUE_TRUNCATED;
  }
  // A p beyond the distribution value at a limit has its quantile in a cut tail, where the
  // truncated distribution function is flat and the search could not end.
  if (p < kLowCdf || p > kDistrHighCdf) {
    const double log_gamma = distr_gamma_log_gamma(shape);
    int fault = 0;
    const bool upper_tail = p > kDistrHighCdf;
    if (upper_tail || shape > 1) {
      ZK_CALL(distr_gamma_limit(scale, shape, upper_tail, result));
      const double at_limit = distr_incomplete_gamma(*result / scale, shape, log_gamma, &fault);
      if (upper_tail ? p > at_limit : p < at_limit) return ZKERR_DIST_VALUE_TRUNCATED;
    }
  }
  // A distribution reaching past the fixed range (a large scale or shape) is searched up to
  // well beyond its quantiles: mean plus 50 standard deviations and 50 scales.
  const double mean = scale * shape;
  const double reach = mean + 50 * scale * (std::sqrt(shape) + 1);
  const GammaParams params{scale, shape, p};
  return distr_root_search(cdf_minus_p, &params, mean, mean + 1, 0,
                           std::max(kInverseRangeEnd, reach), result);
}

extern "C" ZK_API int ZKcalcLimitingXGamma(double scale, double shape, double which,
                                           double *limit) {
  return zk_boundary([&] {
    if (!limit) return ZKERR_NULL_POINTER;
    if (!(scale > 0)) return ZKERR_DIST_SCALE_OUT_OF_RANGE;
    if (!(shape > 0)) return ZKERR_DIST_SHAPE_OUT_OF_RANGE;
    const bool upper = shape <= 1 ? which != 2 : which == 1;
    return distr_gamma_limit(scale, shape, upper, limit);
  });
}

extern "C" ZK_API int ZKI_calcPdfGammaForLimit(double x, double scale, double shape, double *pdf) {
  return zk_boundary([&] {
    if (!pdf) return ZKERR_NULL_POINTER;
    *pdf = distr_gamma_density(x, scale, shape);
    return 0;
  });
}
