// The ChiSquare (code 803) and Exponential (code 804) members: the gamma kernel with θ = 2,
// k = d/2 and with θ = 1/λ, k = 1. Their truncation tests use the kernel's limits; only the
// exponential's own limit export has a closed form.
#include <cmath>

#include "core/error_path.h"
#include "sampling/distr_calc.h"
#include "sampling/distr_family.h"
#include "sampling/distr_gamma.h"

namespace {

// Answers chi-square and exponential calls by translating their single parameter into a gamma
// scale and shape and passing the work to the distr_gamma functions. Each member validates its own
// parameter first, so the kernel receives a scale and shape derived from a positive value, and the
// kernel's return code goes back unchanged. The limit exports differ: chi-square asks the kernel
// and picks a side, while exponential solves its density equation directly.
constexpr double kChiSquareScale = 2.0;

// NaN compares false and is therefore refused like zero or a negative number.
bool is_positive(double v) {
  return v > 0;
}

}  // namespace

int distr_calc_pdf_chi_square(double x, double degrees, double *result) {
  if (!result) return ZKERR_NULL_POINTER;
  if (!is_positive(degrees)) return ZKERR_DIST_BAD_PARAMETERS;
  // Worked value: 4 degrees give shape 2 and the density x·exp(-x/2)/4, which is about 0.184 at x
  // = 2.
  return distr_gamma_pdf(x, kChiSquareScale, degrees / 2, result);
}

extern "C" ZK_API int ZKcalcPdfChiSquare(double x, double degrees, double *result) {
  return zk_boundary([&] { return distr_calc_pdf_chi_square(x, degrees, result); });
}

int distr_calc_cdf_chi_square(double x, double degrees, double *result) {
  if (!result) return ZKERR_NULL_POINTER;
  if (!is_positive(degrees)) return ZKERR_DIST_BAD_PARAMETERS;
  return distr_gamma_cdf(x, kChiSquareScale, degrees / 2, result);
}

extern "C" ZK_API int ZKcalcCdfChiSquare(double x, double degrees, double *result) {
  return zk_boundary([&] { return distr_calc_cdf_chi_square(x, degrees, result); });
}

int distr_calc_cdf_inverse_chi_square(double p, double degrees, double *result) {
  if (!result) return ZKERR_NULL_POINTER;
  if (!is_positive(degrees)) return ZKERR_DIST_BAD_PARAMETERS;
  // The negated range test also catches a NaN probability, which `p < 0 || p > 1` would let
  // through to the kernel.
  if (!(p >= 0 && p <= 1)) return ZKERR_DIST_BAD_PROBABILITY;
  return distr_gamma_inverse(p, kChiSquareScale, degrees / 2, result);
}

extern "C" ZK_API int ZKcalcCdfInverseChiSquare(double p, double degrees, double *result) {
  return zk_boundary([&] { return distr_calc_cdf_inverse_chi_square(p, degrees, result); });
}

extern "C" ZK_API int ZKcalcLimitingXChiSquare(double degrees, double which, double *limit) {
  return zk_boundary([&] {
    if (!limit) return ZKERR_NULL_POINTER;
    // Unlike the other chi-square members, this export also clears its output when the degrees are
    // refused.
    if (!is_positive(degrees)) {
      *limit = 0.0;
      return ZKERR_DIST_BAD_PARAMETERS;
    }
    const double shape = degrees / 2;
    // Up to shape 1 (2 degrees) the density only falls as x grows, so the upper limit is the
    // default and just which == 2 asks for the lower one. Above that the density rises and then
    // falls, and just which == 1 asks for the upper one. With which = 0, 2 degrees select the
    // upper limit and 5 degrees the lower.
    const bool upper = shape <= 1 ? which != 2 : which == 1;
    const int code = distr_gamma_limit(kChiSquareScale, shape, upper, limit);
    // The kernel can report that no limit exists; the output is then set to 0 while the code still
    // reaches the caller, so a 0 must be read together with the code.
    if (code == ZKERR_DIST_NO_LIMITING_PDF) *limit = 0.0;
    return code;
  });
}

int distr_calc_pdf_exponential(double x, double rate, double *result) {
  if (!result) return ZKERR_NULL_POINTER;
  if (!is_positive(rate)) return ZKERR_DIST_BAD_PARAMETERS;
  // With shape 1 the power of x drops out of the gamma density, leaving rate · exp(-rate · x). The
  // kernel wants a scale, hence the reciprocal: rate 4 is passed as 0.25.
  return distr_gamma_pdf(x, 1 / rate, 1.0, result);
}

extern "C" ZK_API int ZKcalcPdfExponential(double x, double rate, double *result) {
  return zk_boundary([&] { return distr_calc_pdf_exponential(x, rate, result); });
}

int distr_calc_cdf_exponential(double x, double rate, double *result) {
  if (!result) return ZKERR_NULL_POINTER;
  if (!is_positive(rate)) return ZKERR_DIST_BAD_PARAMETERS;
  return distr_gamma_cdf(x, 1 / rate, 1.0, result);
}

extern "C" ZK_API int ZKcalcCdfExponential(double x, double rate, double *result) {
  return zk_boundary([&] { return distr_calc_cdf_exponential(x, rate, result); });
}

int distr_calc_cdf_inverse_exponential(double p, double rate, double *result) {
  if (!result) return ZKERR_NULL_POINTER;
  if (!is_positive(rate)) return ZKERR_DIST_BAD_PARAMETERS;
  if (!(p >= 0 && p <= 1)) return ZKERR_DIST_BAD_PROBABILITY;
  return distr_gamma_inverse(p, 1 / rate, 1.0, result);
}

extern "C" ZK_API int ZKcalcCdfInverseExponential(double p, double rate, double *result) {
  return zk_boundary([&] { return distr_calc_cdf_inverse_exponential(p, rate, result); });
}

// There is no lower limit to return, because the density is highest at x = 0 and falls from there.
extern "C" ZK_API int ZKcalcLimitingXExponential(double rate, double *upper) {
  return zk_boundary([&] {
    if (!upper) return ZKERR_NULL_POINTER;
    if (!is_positive(rate)) return ZKERR_DIST_BAD_PARAMETERS;
    *upper = -std::log(kDistrLimitDensity / rate) / rate;
    return 0;
  });
}
