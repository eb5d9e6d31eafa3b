// The NegativeBinomial members (code 704): k failures before the r-th success with success
// probability q. The distribution function is I_q(r, k + 1); the plain inverse and the limits
// bisect over k, the Multiple variants read a two-sided table built from the mode.
#include <algorithm>
#include <climits>
#include <cmath>

#include "core/error_path.h"
#include "sampling/distr_auxiliary.h"
#include "sampling/distr_calc.h"
#include "sampling/distr_codes.h"
#include "sampling/distr_family.h"
#include "sampling/distr_incomplete_beta.h"

namespace {

constexpr int kTableFirst = 7;
// The inverse accepts no fewer successes and no higher success probability than these.
constexpr double kInverseMinSuccesses = 0.1;
constexpr double kInverseMaxQ = 0.9999;
// Searches for the upper limit reach this many means past the mean (1000 for a distribution
// concentrated enough: q <= 0.99 and r >= 8).
constexpr double kNarrowReach = 1000.0;
constexpr double kWideReach = 100000.0;
// Counts stay below the int range; a search end beyond it is cut to this.
constexpr double kLargestCount = 2147483000.0;
// ln k! as a sum of logarithms up to here; beyond, the Stirling evaluation is both more accurate
// (no rounding piled up over k terms) and keeps the limit searches from summing up to 2e9 terms.
constexpr int kSummedFactorials = 1000;

double log_factorial(int k) {
  return k <= kSummedFactorials ? distr_log_factorial(k) : distr_log_gamma(k + 1.0);
}

struct NegBinomial {
  double r;
  double q;
  double mean() const { return r * (1 - q) / q; }
  double mass(int k) const {
    return std::exp(distr_log_gamma(r + k) - distr_log_gamma(r) + r * std::log(q) +
                    k * std::log1p(-q) - log_factorial(k));
  }
  // The end of the searches above the mean, cut to the int range.
  int far_end() const {
    const double m = mean();
    const double reach = (q <= 0.99 && r >= 8) ? kNarrowReach : kWideReach;
    return static_cast<int>(std::min(std::ceil(m + reach * m), kLargestCount));
  }
  int mean_up() const { return static_cast<int>(std::min(std::ceil(mean()), kLargestCount)); }
};

bool params_ok(double r, double q) {
  return r > 0 && q > 0 && q < 1;
}

// U: the first k above the mean whose mass is below 1e-15 (masses fall beyond the mode).
int upper_limit(const NegBinomial &d) {
  int lo = d.mean_up();
  int hi = std::max(lo, d.far_end());
  if (d.mass(lo) < kDistrLimitDensity) return lo;
  if (d.mass(hi) >= kDistrLimitDensity) return hi;
  while (hi - lo > 1) {
    const int mid = lo + (hi - lo) / 2;
    if (d.mass(mid) < kDistrLimitDensity)
      hi = mid;
    else
      lo = mid;
  }
  return hi;
}

// L: the last k below the mean whose mass is below 1e-15, or 0 (the side the tables' `lowest`
// and the Poisson limits take too).
int lower_limit(const NegBinomial &d) {
  if (d.mass(0) >= kDistrLimitDensity) return 0;
  int lo = 0;
  int hi = d.mean_up();
  if (d.mass(hi) < kDistrLimitDensity) return hi;
  while (hi - lo > 1) {
    const int mid = lo + (hi - lo) / 2;
    if (d.mass(mid) < kDistrLimitDensity)
      lo = mid;
    else
      hi = mid;
  }
  return lo;
}

int cdf_at(const NegBinomial &d, int k, double *value) {
  const double b = k + 1.0;
  return distr_incomplete_beta(d.q, d.r, b, distr_log_beta(d.r, b), value);
}

// The smallest k with F(k) >= p for 0 < p < 1.
int inverse(const NegBinomial &d, double p, int *k) {
  int lo = 0;
  int hi = d.mean_up();
  if (p > 0.5) {
    lo = std::max(0, static_cast<int>(std::floor(d.mean())) - 1);
    hi = std::max(lo, d.far_end());
  }
  double f = 0.0;
  ZK_CALL(cdf_at(d, lo, &f));
  if (f >= p) {
    if (lo == 0) {
      *k = 0;
      return 0;
    }
    hi = lo;
    lo = 0;
    ZK_CALL(cdf_at(d, lo, &f));
    if (f >= p) {
      *k = 0;
      return 0;
    }
  }
  ZK_CALL(cdf_at(d, hi, &f));
  if (p >= f) {
    *k = hi;
    return 0;
  }
  while (hi - lo > 1) {
    const int mid = lo + (hi - lo) / 2;
    ZK_CALL(cdf_at(d, mid, &f));
    if (f >= p)
      hi = mid;
    else
      lo = mid;
  }
  *k = hi;
  return 0;
}

double down_ratio(const double *v, int j) {
  return j / ((v[0] + j - 1) * (1 - v[1]));
}

double up_ratio(const double *v, int j) {
  return (1 - v[1]) * (v[0] + j) / (j + 1);
}

int prepare_table(double *array, double r, double q) {
  const double params[2] = {r, q};
  const double start = r > 1 ? std::floor((r - 1) * (1 - q) / q) : 0.0;
  if (start > kLargestCount) {
    distr_table_mark_empty(array, kTableFirst);
    return ZKERR_ARRAY_OUT_OF_BOUNDS;
  }
  const DistrTableLayout layout{kDistrNegativeBinomial,  params,  2,          kTableFirst,
                                static_cast<int>(start), INT_MAX, down_ratio, up_ratio};
  return distr_table_prepare(array, layout);
}

}  // namespace

int distr_calc_pdf_negative_binomial(int k, double r, double q, double *pmf) {
  if (!pmf) return ZKERR_NULL_POINTER;
  if (!params_ok(r, q)) return ZKERR_DIST_BAD_PARAMETERS;
  if (k < 0) {
    *pmf = 0.0;
    return ZKERR_DIST_BAD_VALUE;
  }
  *pmf = NegBinomial{r, q}.mass(k);
  return 0;
}

extern "C" ZK_API int ZKcalcPdfNegativeBinomial(int k, double r, double q, double *pmf) {
  return zk_boundary([&] { return distr_calc_pdf_negative_binomial(k, r, q, pmf); });
}

int distr_calc_cdf_negative_binomial(int k, double r, double q, double *cdf) {
  if (!cdf) return ZKERR_NULL_POINTER;
  if (!params_ok(r, q)) return ZKERR_DIST_BAD_PARAMETERS;
  if (k < 0) {
    *cdf = 0.0;
    return ZKERR_DIST_BAD_VALUE;
  }
  return cdf_at(NegBinomial{r, q}, k, cdf);
}

extern "C" ZK_API int ZKcalcCdfNegativeBinomial(int k, double r, double q, double *cdf) {
  return zk_boundary([&] { return distr_calc_cdf_negative_binomial(k, r, q, cdf); });
}

int distr_calc_cdf_inverse_negative_binomial(double p, double r, double q, int *k) {
  if (!k) return ZKERR_NULL_POINTER;
  if (!(r >= kInverseMinSuccesses && q > 0 && q <= kInverseMaxQ)) return ZKERR_DIST_BAD_PARAMETERS;
  if (!(p >= 0 && p <= 1)) return ZKERR_DIST_BAD_PROBABILITY;
  const NegBinomial d{r, q};
  if (p == 0) {
    // 0 is the edge of the support, not a cut tail.
    *k = lower_limit(d);
    return *k > 0 ? ZKERR_DIST_VALUE_TRUNCATED : 0;
  }
  if (p == 1) {
    *k = upper_limit(d);
    return ZKERR_DIST_VALUE_TRUNCATED;
  }
  return inverse(d, p, k);
}

extern "C" ZK_API int ZKcalcCdfInverseNegativeBinomial(double p, double r, double q, int *k) {
  return zk_boundary([&] { return distr_calc_cdf_inverse_negative_binomial(p, r, q, k); });
}

extern "C" ZK_API int ZKcalcLimitingXNegativeBinomial(double r, double q, int which, int *limit) {
  return zk_boundary([&] {
    if (!limit) return ZKERR_NULL_POINTER;
    if (!params_ok(r, q)) return ZKERR_DIST_BAD_PARAMETERS;
    const NegBinomial d{r, q};
    *limit = which == 1 ? upper_limit(d) : lower_limit(d);
    return 0;
  });
}

extern "C" ZK_API int ZKcalcMultiplePdfNegativeBinomial(int k, double r, double q, double *array,
                                                        double *out) {
  return zk_boundary([&] {
    if (!array || !out) return ZKERR_NULL_POINTER;
    if (!params_ok(r, q)) return ZKERR_DIST_BAD_PARAMETERS;
    if (k < 0) {
      *out = 0.0;
      return ZKERR_DIST_BAD_VALUE;
    }
    ZK_CALL(prepare_table(array, r, q));
    return distr_table_pdf(array, k, out);
  });
}

extern "C" ZK_API int ZKcalcMultipleCdfNegativeBinomial(int k, double r, double q, double *array,
                                                        double *out) {
  return zk_boundary([&] {
    if (!array || !out) return ZKERR_NULL_POINTER;
    if (!params_ok(r, q)) return ZKERR_DIST_BAD_PARAMETERS;
    if (k < 0) {
      *out = 0.0;
      return ZKERR_DIST_BAD_VALUE;
    }
    ZK_CALL(prepare_table(array, r, q));
    return distr_table_cdf(array, k, out);
  });
}

extern "C" ZK_API int ZKcalcMultipleCdfInverseNegativeBinomial(double p, double r, double q,
                                                               double *array, int *k) {
  return zk_boundary([&] {
    if (!array || !k) return ZKERR_NULL_POINTER;
    if (!params_ok(r, q)) return ZKERR_DIST_BAD_PARAMETERS;
    if (!(p >= 0 && p <= 1)) return ZKERR_DIST_BAD_PROBABILITY;
    ZK_CALL(prepare_table(array, r, q));
    ZK_CALL(distr_table_inverse(array, p, k));
    if (p == 1) *k = static_cast<int>(array[kCdfSlotHighest]);
    return 0;
  });
}
