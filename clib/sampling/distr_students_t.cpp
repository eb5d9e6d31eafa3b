// The StudentsT members (code 814) for ν > 0 degrees of freedom. The distribution function is
// I_w(ν/2, ν/2) at w = (x + s)/(2s), s = sqrt(x² + ν), evaluated through its smaller tail; the
// limits ±t_lim, where the density falls to 1e-15, have a closed form; the inverse runs the root
// search.
#include <algorithm>
#include <cmath>

#include "core/error_path.h"
#include "sampling/distr_calc.h"
#include "sampling/distr_family.h"
#include "sampling/distr_incomplete_beta.h"
#include "sampling/distr_root_search.h"

namespace {

constexpr double kLowCdf = 1 - kDistrHighCdf;
// The inverse searches this range, or out to the limits where they lie further (ν near 1).
constexpr double kInverseRangeEnd = 9999999.0;

struct StudentsT {
  double nu;
  double p = 0.0;
  mutable double last = 0.0;  // the search's previous value, kept when an evaluation fails
  double log_beta() const {
    return distr_log_gamma(0.5) + distr_log_gamma(0.5 * nu) - distr_log_gamma(0.5 * (nu + 1));
  }
  double limit() const {
    const double e =
        -2 / (nu + 1) * (std::log(kDistrLimitDensity) + 0.5 * std::log(nu) + log_beta());
    return std::sqrt(nu * std::expm1(e));
  }
};

// F(x) with the truncation beyond ±t_lim.
int cdf(const StudentsT &t, double x, double *result) {
  if (std::isinf(x)) {
    *result = x > 0 ? 1.0 : 0.0;
    return ZKERR_DIST_VALUE_TRUNCATED;
  }
  // The tail beyond |x| is I_w(ν/2, ν/2) at w = ν/(2s(s + |x|)), s = sqrt(x² + ν), which is
  // (s - |x|)/(2s) formed without cancelling; F is that tail or its complement.
  const double s = std::hypot(x, std::sqrt(t.nu));
  const double w = t.nu / (2 * s * (s + std::fabs(x)));
  double tail = 0.0;
  ZK_CALL(distr_incomplete_beta(w, 0.5 * t.nu, 0.5 * t.nu, distr_log_beta(0.5 * t.nu, 0.5 * t.nu),
                                &tail));
  const double f = x < 0 ? tail : 1 - tail;
  if (f > kDistrHighCdf || f < kLowCdf) {
    const double limit = t.limit();
    if (x > limit) {
      *result = 1.0;
      return ZKERR_DIST_VALUE_TRUNCATED;
    }
    if (x < -limit) {
      *result = 0.0;
      return ZKERR_DIST_VALUE_TRUNCATED;
    }
  }
  *result = f;
  return 0;
}

int cdf_minus_p(const void *context, double x, double *value) {
  const auto *t = static_cast<const StudentsT *>(context);
  double f = 0.0;
  const int code = cdf(*t, x, &f);
  if (code == 0 || code == ZKERR_DIST_VALUE_TRUNCATED)
    *value = f - t->p;
  else
    *value = t->last;
  t->last = *value;
  return code;
}

}  // namespace

int distr_calc_pdf_students_t(double x, double nu, double *result) {
  if (!result) return ZKERR_NULL_POINTER;
  if (!(nu > 0)) return ZKERR_DIST_BAD_PARAMETERS;
  if (std::isnan(x)) return ZKERR_DIST_BAD_VALUE;
  const StudentsT t{nu};
  const double d =
      std::exp(-(1 + nu) * 0.5 * std::log1p(x * x / nu) - 0.5 * std::log(nu) - t.log_beta());
  if (d < kDistrSmallDensity && std::fabs(x) > t.limit()) {
    *result = 0.0;
    return ZKERR_DIST_VALUE_TRUNCATED;
  }
  *result = d;
  return 0;
}

extern "C" ZK_API int ZKcalcPdfStudentsT(double x, double nu, double *result) {
  return zk_boundary([&] { return distr_calc_pdf_students_t(x, nu, result); });
}

int distr_calc_cdf_students_t(double x, double nu, double *result) {
  if (!result) return ZKERR_NULL_POINTER;
  if (!(nu > 0)) return ZKERR_DIST_BAD_PARAMETERS;
  if (std::isnan(x)) return ZKERR_DIST_BAD_VALUE;
  return cdf(StudentsT{nu}, x, result);
}

extern "C" ZK_API int ZKcalcCdfStudentsT(double x, double nu, double *result) {
  return zk_boundary([&] { return distr_calc_cdf_students_t(x, nu, result); });
}

int distr_calc_cdf_inverse_students_t(double p, double nu, double *result) {
  if (!result) return ZKERR_NULL_POINTER;
  if (!(nu > 0)) return ZKERR_DIST_BAD_PARAMETERS;
  if (!(p >= 0 && p <= 1)) return ZKERR_DIST_BAD_PROBABILITY;
  const StudentsT t{nu, p, -p};
  const double limit = t.limit();
  if (p == 0 || p == 1) {
    *result = p == 0 ? -limit : limit;
    return ZKERR_DIST_VALUE_TRUNCATED;
  }
  // A p beyond the distribution value at a limit has its quantile in a cut tail.
  double at_limit = 0.0;
  ZK_CALL(cdf(t, p < 0.5 ? -limit : limit, &at_limit));
  if (p < 0.5 ? p < at_limit : p > at_limit) {
    *result = p < 0.5 ? -limit : limit;
    return ZKERR_DIST_VALUE_TRUNCATED;
  }
  const double end = std::max(kInverseRangeEnd, limit);
  return distr_root_search(cdf_minus_p, &t, 0, 1, -end, end, result);
}

extern "C" ZK_API int ZKcalcCdfInverseStudentsT(double p, double nu, double *result) {
  return zk_boundary([&] { return distr_calc_cdf_inverse_students_t(p, nu, result); });
}

extern "C" ZK_API int ZKcalcLimitingXStudentsT(double nu, double *lower, double *upper) {
  return zk_boundary([&] {
    if (!lower || !upper) return ZKERR_NULL_POINTER;
    if (!(nu > 0)) return ZKERR_DIST_BAD_PARAMETERS;
    const double limit = StudentsT{nu}.limit();
    *lower = -limit;
    *upper = limit;
    return 0;
  });
}
