// The LogNormal members (code 809): e^Y for a normal Y, reduced to the standard normal. Unlike
// most members they test the point (x > 0) before the standard deviation.
#include <cmath>

#include "core/error_path.h"
#include "nlp/opeval_erf.h"
#include "sampling/distr_calc.h"
#include "sampling/distr_family.h"
#include "sampling/distr_normal.h"

namespace {

// Turns a standard normal deviate into the argument of erf, as Phi(z) = (1 + erf(z / sqrt 2)) / 2.
constexpr double kSqrtTwo = 1.4142135623730951;

// The common checks of the density, distribution function and derivative.
int check_point(double x, double sigma) {
  // When both arguments are bad the point's error is the one reported. The negated comparisons
  // also refuse NaN, and the logarithm taken by the callers needs x > 0.
  if (!(x > 0)) return ZKERR_DIST_BAD_VALUE;
  if (!(sigma > 0)) return ZKERR_DIST_BAD_STD_DEVIATION;
  return 0;
}

}  // namespace

int distr_calc_pdf_log_normal(double x, double mu, double sigma, double *pdf) {
  if (!pdf) return ZKERR_NULL_POINTER;
  ZK_CALL(check_point(x, sigma));
  // w / sigma is the standard normal deviate of ln x. The extra x in the divisor below comes from
  // the change of variable: at x = 1, mu = 0, sigma = 1 the density is 0.3989.
  const double w = std::log(x) - mu;
  const double limit = distr_normal_limit();
  if (w / sigma < -limit || w / sigma > limit) {
    *pdf = 0.0;
    return ZKERR_DIST_VALUE_TRUNCATED;
  }
  *pdf = std::exp(-w * w / (2 * sigma * sigma)) / (sigma * x * kDistrSqrtTwoPi);
  return 0;
}

extern "C" ZK_API int ZKcalcPdfLogNormal(double x, double mu, double sigma, double *pdf) {
  return zk_boundary([&] { return distr_calc_pdf_log_normal(x, mu, sigma, pdf); });
}

int distr_calc_cdf_log_normal(double x, double mu, double sigma, double *cdf) {
  if (!cdf) return ZKERR_NULL_POINTER;
  ZK_CALL(check_point(x, sigma));
  const double w = std::log(x) - mu;
  const double limit = distr_normal_limit();
  // Sigma is positive, so the sign of w alone tells which tail was cut.
  if (w / sigma < -limit || w / sigma > limit) {
    *cdf = w < 0 ? 0.0 : 1.0;
    return ZKERR_DIST_VALUE_TRUNCATED;
  }
  *cdf = 0.5 * opeval_erf(w / (sigma * kSqrtTwo)) + 0.5;
  return 0;
}

extern "C" ZK_API int ZKcalcCdfLogNormal(double x, double mu, double sigma, double *cdf) {
  return zk_boundary([&] { return distr_calc_cdf_log_normal(x, mu, sigma, cdf); });
}

int distr_calc_cdf_inverse_log_normal(double p, double mu, double sigma, double *x) {
  if (!x) return ZKERR_NULL_POINTER;
  if (!(sigma > 0)) return ZKERR_DIST_BAD_STD_DEVIATION;
  if (!(p >= 0 && p <= 1)) return ZKERR_DIST_BAD_PROBABILITY;
  // The ends map to the exponentials of the normal's cut points rather than to 0 and infinity, and
  // are reported as truncated.
  if (p == 0 || p == 1) {
    const double limit = distr_normal_limit();
    *x = std::exp(p == 0 ? mu - limit * sigma : mu + limit * sigma);
    return ZKERR_DIST_VALUE_TRUNCATED;
  }
  *x = std::exp(mu + sigma * distr_inverse_normal_approx(p));
  return 0;
}

extern "C" ZK_API int ZKcalcCdfInverseLogNormal(double p, double mu, double sigma, double *x) {
  return zk_boundary([&] { return distr_calc_cdf_inverse_log_normal(p, mu, sigma, x); });
}

int distr_calc_first_pdf_derivative_log_normal(double x, double mu, double sigma, double *d) {
  if (!d) return ZKERR_NULL_POINTER;
  ZK_CALL(check_point(x, sigma));
  const double w = std::log(x) - mu;
  *d = std::exp(-w * w / (2 * sigma * sigma)) * (-w - sigma * sigma) /
       (x * x * sigma * sigma * sigma * kDistrSqrtTwoPi);
  return 0;
}

extern "C" ZK_API int ZKcalcFirstPdfDerivativeLogNormal(double x, double mu, double sigma,
                                                        double *d) {
  return zk_boundary([&] { return distr_calc_first_pdf_derivative_log_normal(x, mu, sigma, d); });
}
