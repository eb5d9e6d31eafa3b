// The FDist members (code 805) with d1 degrees of freedom in the numerator and d2 in the
// denominator. The distribution function is I_w(d1/2, d2/2) at w = d1·x/(d2 + d1·x); the limits
// (where the density falls to 1e-15) have no closed form and come from the root search, which
// also inverts the distribution function inside [0, U].
#include <cmath>

#include "core/error_path.h"
#include "sampling/distr_calc.h"
#include "sampling/distr_family.h"
#include "sampling/distr_incomplete_beta.h"
#include "sampling/distr_root_search.h"

namespace {

constexpr double kLowCdf = 1 - kDistrHighCdf;

struct FDist {
  double d1;
  double d2;
  double p = 0.0;
  // The distribution value of the last evaluation of the search, kept when one fails.
  mutable double last = 0.0;
  bool has_lower() const { return d1 > 2; }
  // The distribution value without truncation.
  // Far above the median w = d1·x/(d2 + d1·x) is close to 1, and 1 - w would lose its digits:
  // there the upper tail I_{1-w}(d2/2, d1/2) is formed from 1 - w = d2/(d2 + d1·x) directly.
  int raw_cdf(double x, double *p) const {
    const double h1 = 0.5 * d1;
    const double h2 = 0.5 * d2;
    const double w = d1 * x / (d2 + d1 * x);
    if (w <= 0.5) return distr_incomplete_beta(w, h1, h2, distr_log_beta(h1, h2), p);
    double upper = 0.0;
    ZK_CALL(distr_incomplete_beta(d2 / (d2 + d1 * x), h2, h1, distr_log_beta(h2, h1), &upper));
    *p = 1 - upper;
    return 0;
  }
  double mode() const { return (d1 - 2) * d2 / ((d2 + 2) * d1); }
  double density(double x) const {
    const double h1 = 0.5 * d1;
    const double h2 = 0.5 * d2;
    return std::exp(h1 * std::log(d1) + (h1 - 1) * std::log(x) + h2 * std::log(d2) -
                    (h1 + h2) * std::log(d2 + d1 * x) - distr_log_beta(h1, h2));
  }
};

bool params_ok(double d1, double d2) {
  return d1 > 0 && d2 > 0;
}

int density_minus_limit(const void *context, double x, double *value) {
  *value = static_cast<const FDist *>(context)->density(x) - kDistrLimitDensity;
  return 0;
}

int limit(const FDist &d, bool upper, double *result) {
  if (!d.has_lower()) {
    if (!upper) return ZKERR_DIST_NO_LIMITING_PDF;
    return distr_root_search(density_minus_limit, &d, 1, 2, 0, 1e15, result);
  }
  const double mode = d.mode();
  if (upper)
    return distr_root_search(density_minus_limit, &d, 1.25 * mode, 1.5 * mode, mode, 1e20, result);
  return distr_root_search(density_minus_limit, &d, 0, 1e-12, 0, mode, result);
}

// The truncation test for a density or distribution value computed at x. With d1 <= 2 only
// the upper limit exists; a density there keeps its value when the search ran out of rounds.
int truncate(const FDist &d, double x, double value, bool is_cdf, double *result) {
  double upper = 0.0;
  const int upper_code = limit(d, true, &upper);
  if (upper_code != 0 && (d.has_lower() || is_cdf)) return upper_code;
  if (x > upper) {
    *result = is_cdf ? 1.0 : 0.0;
    return ZKERR_DIST_VALUE_TRUNCATED;
  }
  if (d.has_lower()) {
    double lower = 0.0;
    ZK_CALL(limit(d, false, &lower));
    if (x < lower) {
      *result = 0.0;
      return ZKERR_DIST_VALUE_TRUNCATED;
    }
  }
  *result = value;
  return upper_code;
}

int cdf(const FDist &d, double x, double *result) {
  double p = 0.0;
  ZK_CALL(d.raw_cdf(x, &p));
  if (p >= kLowCdf && p <= kDistrHighCdf) {
    *result = p;
    return 0;
  }
  return truncate(d, x, p, true, result);
}

int cdf_minus_p(const void *context, double x, double *value) {
  const auto *d = static_cast<const FDist *>(context);
  int code = ZKERR_DIST_BAD_VALUE;
  if (x > 0) {
    double p = 0.0;
    code = cdf(*d, x, &p);
    if (code == 0 || code == ZKERR_DIST_VALUE_TRUNCATED) d->last = p;
  } else {
    d->last = 0.0;
  }
  *value = d->last - d->p;
  return code;
}

}  // namespace

int distr_calc_pdf_f_dist(double x, double d1, double d2, double *result) {
  if (!result) return ZKERR_NULL_POINTER;
  if (!params_ok(d1, d2)) return ZKERR_DIST_BAD_PARAMETERS;
  if (!(x > 0)) return ZKERR_DIST_BAD_VALUE;
  const FDist d{d1, d2};
  const double density = d.density(x);
  if (density >= kDistrSmallDensity) {
    *result = density;
    return 0;
  }
  return truncate(d, x, density, false, result);
}

extern "C" ZK_API int ZKcalcPdfFDist(double x, double d1, double d2, double *result) {
  return zk_boundary([&] { return distr_calc_pdf_f_dist(x, d1, d2, result); });
}

int distr_calc_cdf_f_dist(double x, double d1, double d2, double *result) {
  if (!result) return ZKERR_NULL_POINTER;
  if (!params_ok(d1, d2)) return ZKERR_DIST_BAD_PARAMETERS;
  if (!(x > 0)) return ZKERR_DIST_BAD_VALUE;
  return cdf(FDist{d1, d2}, x, result);
}

extern "C" ZK_API int ZKcalcCdfFDist(double x, double d1, double d2, double *result) {
  return zk_boundary([&] { return distr_calc_cdf_f_dist(x, d1, d2, result); });
}

int distr_calc_cdf_inverse_f_dist(double p, double d1, double d2, double *result) {
  if (!result) return ZKERR_NULL_POINTER;
  if (!params_ok(d1, d2)) return ZKERR_DIST_BAD_PARAMETERS;
  if (!(p >= 0 && p <= 1)) return ZKERR_DIST_BAD_PROBABILITY;
  const FDist d{d1, d2, p};
  if (p == 0) {
    if (!d.has_lower()) {
      *result = 0.0;
      return 0;
    }
    ZK_CALL(limit(d, false, result));
    return ZKERR_DIST_VALUE_TRUNCATED;
  }
  double upper = 0.0;
  ZK_CALL(limit(d, true, &upper));
  if (p == 1) {
    *result = upper;
    return ZKERR_DIST_VALUE_TRUNCATED;
  }
  // A p beyond the distribution value at a limit has its quantile in a cut tail.
  double at_limit = 0.0;
  ZK_CALL(d.raw_cdf(upper, &at_limit));
  if (p > at_limit) {
    *result = upper;
    return ZKERR_DIST_VALUE_TRUNCATED;
  }
  if (d.has_lower() && p < kLowCdf) {
    double lower = 0.0;
    ZK_CALL(limit(d, false, &lower));
    ZK_CALL(d.raw_cdf(lower, &at_limit));
    if (p < at_limit) {
      *result = lower;
      return ZKERR_DIST_VALUE_TRUNCATED;
    }
  }
  const double start = d.has_lower() ? d.mode() : 1.0;
  const double next = d.has_lower() ? start + 1e-10 : 1.00000001;
  return distr_root_search(cdf_minus_p, &d, start, next, 0, upper, result);
}

extern "C" ZK_API int ZKcalcCdfInverseFDist(double p, double d1, double d2, double *result) {
  return zk_boundary([&] { return distr_calc_cdf_inverse_f_dist(p, d1, d2, result); });
}

extern "C" ZK_API int ZKcalcLimitingXFDist(double d1, double d2, int which, double *limit_x) {
  return zk_boundary([&] {
    if (!limit_x) return ZKERR_NULL_POINTER;
    if (!params_ok(d1, d2)) return ZKERR_DIST_BAD_PARAMETERS;
    const FDist d{d1, d2};
    const bool upper = d.has_lower() ? which == 1 : which != 2;
    return limit(d, upper, limit_x);
  });
}
