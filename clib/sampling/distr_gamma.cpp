// The Gamma members (code 806) for a scale θ and a shape k: the gamma kernel with the caller's
// parameters.
#include "sampling/distr_gamma.h"
#include "core/error_path.h"
#include "sampling/distr_calc.h"

namespace {

// The negated comparisons also refuse NaN, which a test for scale <= 0 would let through. Scale is
// judged first, so a call with both arguments bad reports the scale code.
int check_scale_shape(double scale, double shape) {
  if (!(scale > 0)) return ZKERR_DIST_SCALE_OUT_OF_RANGE;
  if (!(shape > 0)) return ZKERR_DIST_SHAPE_OUT_OF_RANGE;
  return 0;
}

}  // namespace

int distr_calc_pdf_gamma(double x, double scale, double shape, double *pdf) {
  if (!pdf) return ZKERR_NULL_POINTER;
  // The kernel divides by the scale and takes its logarithm without looking at it, so both
  // parameters have to be proved positive before the hand-over.
  ZK_CALL(check_scale_shape(scale, shape));
  return distr_gamma_pdf(x, scale, shape, pdf);
}

extern "C" ZK_API int ZKcalcPdfGamma(double x, double scale, double shape, double *pdf) {
  return zk_boundary([&] { return distr_calc_pdf_gamma(x, scale, shape, pdf); });
}

int distr_calc_cdf_gamma(double x, double scale, double shape, double *cdf) {
  if (!cdf) return ZKERR_NULL_POINTER;
  ZK_CALL(check_scale_shape(scale, shape));
  // Unlike a bad parameter, which leaves *cdf untouched, x <= 0 is left to the kernel, which
  // writes 0 along with its code.
  return distr_gamma_cdf(x, scale, shape, cdf);
}

extern "C" ZK_API int ZKcalcCdfGamma(double x, double scale, double shape, double *cdf) {
  return zk_boundary([&] { return distr_calc_cdf_gamma(x, scale, shape, cdf); });
}

int distr_calc_cdf_inverse_gamma(double p, double scale, double shape, double *x) {
  if (!x) return ZKERR_NULL_POINTER;
  ZK_CALL(check_scale_shape(scale, shape));
  // The kernel's inverse does no range check of its own; NaN fails here too.
  if (!(p >= 0 && p <= 1)) return ZKERR_DIST_BAD_PROBABILITY;
  return distr_gamma_inverse(p, scale, shape, x);
}

extern "C" ZK_API int ZKcalcCdfInverseGamma(double p, double scale, double shape, double *x) {
  return zk_boundary([&] { return distr_calc_cdf_inverse_gamma(p, scale, shape, x); });
}
