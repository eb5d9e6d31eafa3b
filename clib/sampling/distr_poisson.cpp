// The Poisson members (code 706) for a mean λ >= 0. The plain members sweep the significant
// range around floor(λ) on every call: weights walked down and up until they fall below 1e-15,
// summed smallest first, and the sweep repeated with normalised weights until they sum to 1
// within 2e-15. UsingLog and UsingGamma are closed forms without truncation; the Multiple
// variants read a table in the caller's CdfArray. A mean of 0 is the point mass at 0.
#include <climits>
#include <cmath>

#include "core/error_path.h"
#include "sampling/distr_auxiliary.h"
#include "sampling/distr_calc.h"
#include "sampling/distr_codes.h"
#include "sampling/distr_family.h"
#include "sampling/distr_gamma.h"

namespace {

constexpr double kSumLow = 0.999999999999998;
constexpr double kSumHigh = 1.000000000000002;
// A sweep normally settles in its second or third pass; past this the last pass's values are
// divided by their total.
constexpr int kMaxPasses = 20;
// floor(λ), L and U must stay ints: U lies about 8·sqrt(λ) + 40 above λ.
constexpr double kLargestMean = 2e9;
// The plain inverse refuses smaller means.
constexpr double kInverseSmallestMean = 0.01;
constexpr int kTableFirst = 6;

bool mean_ok(double lambda) {
  return lambda >= 0 && lambda <= kLargestMean;
}

struct Sweep {
  int lower = 0;  // L
  int upper = 0;  // U
  double mass = 0.0;
  double cdf = 0.0;
  bool outside = false;  // k < L or k > U
};

// One sweep for the point k; answers the pass's total weight (of L .. U - 1).
double sweep_pass(double lambda, int k, double start_weight, Sweep *s) {
  const int m = static_cast<int>(std::floor(lambda));
  double w = start_weight;
  int j = m;
  while (w >= kDistrLimitDensity && j > 0) {
    w *= j / lambda;
    --j;
  }
  s->lower = j;
  double lower_sum = 0.0;
  for (j = s->lower;; ++j) {
    if (j > s->lower) w *= lambda / j;
    lower_sum += w;
    if (j == k) {
      s->mass = w;
      s->cdf = lower_sum;
    }
    if (j == m) break;
  }
  j = m;
  while (w >= kDistrLimitDensity) {
    w *= lambda / (j + 1);
    ++j;
  }
  s->upper = j;
  double upper_sum = 0.0;
  double below_k = 0.0;
  for (j = s->upper; j > m; --j) {
    if (j < s->upper) {
      w *= (j + 1) / lambda;
      upper_sum += w;
    }
    if (j <= k) below_k += w;
    if (j == k) s->mass = w;
  }
  if (k > m) s->cdf = lower_sum + below_k;
  return lower_sum + upper_sum;
}

// The final pass of the sweep for k (k >= 0, λ > 0). A k outside [L, U] ends the sweep in its
// first pass, before the weights are normalised.
void sweep(double lambda, int k, Sweep *s) {
  double start_weight = 1.0;
  for (int pass = 1;; ++pass) {
    const double total = sweep_pass(lambda, k, start_weight, s);
    s->outside = k < s->lower || k > s->upper;
    if (s->outside || (total >= kSumLow && total <= kSumHigh)) return;
    if (pass == kMaxPasses) {
      s->mass /= total;
      s->cdf /= total;
      return;
    }
    start_weight /= total;
  }
}

// The final pass's limits L and U: swept for floor(λ), which always lies inside them.
void sweep_limits(double lambda, Sweep *s) {
  sweep(lambda, static_cast<int>(std::floor(lambda)), s);
}

int poisson_cdf(int k, double lambda, double *result) {
  Sweep s;
  sweep(lambda, k, &s);
  if (s.outside) {
    *result = k < s.lower ? 0.0 : 1.0;
    return ZKERR_DIST_VALUE_TRUNCATED;
  }
  *result = s.cdf;
  return 0;
}

// The smallest k with F(k) >= p for 0 < p < 1; F(L) > p means the answer lies in the cut tail.
int poisson_inverse(double p, double lambda, const Sweep &limits, int *k) {
  int lo = limits.lower;
  int hi = static_cast<int>(std::ceil(lambda));
  double f = 0.0;
  if (p <= 0.5) {
    ZK_CALL(poisson_cdf(lo, lambda, &f));
    if (f >= p) {
      *k = lo;
      return f > p && lo > 0 ? ZKERR_DIST_VALUE_TRUNCATED : 0;
    }
    ZK_CALL(poisson_cdf(hi, lambda, &f));
    if (f < p) {
      lo = hi;
      hi = limits.upper;
    }
  } else {
    hi = limits.upper;
    ZK_CALL(poisson_cdf(hi, lambda, &f));
    if (p > f) {
      *k = hi;
      return ZKERR_DIST_VALUE_TRUNCATED;
    }
    lo = static_cast<int>(std::floor(lambda));
    ZK_CALL(poisson_cdf(lo, lambda, &f));
    if (f >= p) {
      hi = lo;
      lo = limits.lower;
      ZK_CALL(poisson_cdf(lo, lambda, &f));
      if (f >= p) {
        *k = lo;
        return 0;
      }
    }
  }
  // F(lo) < p here; F(hi) >= p.
  while (hi - lo > 1) {
    const int mid = lo + (hi - lo) / 2;
    ZK_CALL(poisson_cdf(mid, lambda, &f));
    if (f >= p)
      hi = mid;
    else
      lo = mid;
  }
  *k = hi;
  return 0;
}

double table_down(const double *v, int j) {
  return j / v[0];
}

double table_up(const double *v, int j) {
  return v[0] / (j + 1);
}

int prepare_table(double *array, double lambda) {
  const DistrTableLayout layout{
      kDistrPoisson, &lambda,    1,       kTableFirst, static_cast<int>(std::floor(lambda)),
      INT_MAX,       table_down, table_up};
  return distr_table_prepare(array, layout);
}

// The point mass of a mean of 0: all probability at 0.
double point_mass_pdf(int k) {
  return k == 0 ? 1.0 : 0.0;
}

}  // namespace

int distr_calc_pdf_poisson(int k, double lambda, double *result) {
  if (!result) return ZKERR_NULL_POINTER;
  if (!mean_ok(lambda)) return ZKERR_DIST_BAD_PARAMETERS;
  if (k < 0) {
    *result = 0.0;
    return ZKERR_DIST_BAD_VALUE;
  }
  if (lambda == 0) {
    *result = point_mass_pdf(k);
    return 0;
  }
  Sweep s;
  sweep(lambda, k, &s);
  *result = s.outside ? 0.0 : s.mass;
  return s.outside ? ZKERR_DIST_VALUE_TRUNCATED : 0;
}

extern "C" ZK_API int ZKcalcPdfPoisson(int k, double lambda, double *result) {
  return zk_boundary([&] { return distr_calc_pdf_poisson(k, lambda, result); });
}

int distr_calc_cdf_poisson(int k, double lambda, double *result) {
  if (!result) return ZKERR_NULL_POINTER;
  if (!mean_ok(lambda)) return ZKERR_DIST_BAD_PARAMETERS;
  if (k < 0) {
    *result = 0.0;
    return ZKERR_DIST_BAD_VALUE;
  }
  if (lambda == 0) {
    *result = 1.0;
    return 0;
  }
  return poisson_cdf(k, lambda, result);
}

extern "C" ZK_API int ZKcalcCdfPoisson(int k, double lambda, double *result) {
  return zk_boundary([&] { return distr_calc_cdf_poisson(k, lambda, result); });
}

int distr_calc_cdf_inverse_poisson(double p, double lambda, int *result) {
  if (!result) return ZKERR_NULL_POINTER;
  if (!(lambda >= kInverseSmallestMean && lambda <= kLargestMean)) return ZKERR_DIST_BAD_PARAMETERS;
  if (!(p >= 0 && p <= 1)) return ZKERR_DIST_BAD_PROBABILITY;
  Sweep limits;
  sweep_limits(lambda, &limits);
  if (p == 0) {
    // 0 is the edge of the support, not a cut tail.
    *result = limits.lower;
    return limits.lower > 0 ? ZKERR_DIST_VALUE_TRUNCATED : 0;
  }
  if (p == 1) {
    *result = limits.upper;
    return ZKERR_DIST_VALUE_TRUNCATED;
  }
  return poisson_inverse(p, lambda, limits, result);
}

extern "C" ZK_API int ZKcalcCdfInversePoisson(double p, double lambda, int *result) {
  return zk_boundary([&] { return distr_calc_cdf_inverse_poisson(p, lambda, result); });
}

extern "C" ZK_API int ZKcalcLimitingXPoisson(double lambda, int which, int *limit) {
  return zk_boundary([&] {
    if (!limit) return ZKERR_NULL_POINTER;
    if (!mean_ok(lambda)) return ZKERR_DIST_BAD_PARAMETERS;
    if (lambda == 0) {
      *limit = 0;
      return 0;
    }
    Sweep s;
    sweep_limits(lambda, &s);
    *limit = which == 1 ? s.upper : s.lower;
    return 0;
  });
}

extern "C" ZK_API int ZKcalcPdfPoissonUsingLog(int k, double lambda, double *result) {
  return zk_boundary([&] {
    if (!result) return ZKERR_NULL_POINTER;
    if (!mean_ok(lambda)) return ZKERR_DIST_BAD_PARAMETERS;
    if (k < 0) {
      *result = 0.0;
      return ZKERR_DIST_BAD_VALUE;
    }
    *result = lambda == 0 ? point_mass_pdf(k)
                          : std::exp(k * std::log(lambda) - lambda - distr_log_factorial(k));
    return 0;
  });
}

extern "C" ZK_API int ZKcalcCdfPoissonUsingGamma(int k, double lambda, double *result) {
  return zk_boundary([&] {
    if (!result) return ZKERR_NULL_POINTER;
    if (!mean_ok(lambda)) return ZKERR_DIST_BAD_PARAMETERS;
    if (k < 0) {
      *result = 0.0;
      return ZKERR_DIST_BAD_VALUE;
    }
    if (lambda == 0) {
      *result = 1.0;
      return 0;
    }
    int fault = 0;
    const double lower = distr_incomplete_gamma(lambda, k + 1.0, distr_log_factorial(k), &fault);
    if (fault != 0) return ZKERR_DIST_ROOT_ITERATION_LIMIT;
    *result = 1 - lower;
    return 0;
  });
}

extern "C" ZK_API int ZKcalcMultiplePdfPoisson(int k, double lambda, double *array,
                                               double *result) {
  return zk_boundary([&] {
    if (!array || !result) return ZKERR_NULL_POINTER;
    if (!mean_ok(lambda)) return ZKERR_DIST_BAD_PARAMETERS;
    if (k < 0) {
      *result = 0.0;
      return ZKERR_DIST_BAD_VALUE;
    }
    if (lambda == 0) {
      *result = point_mass_pdf(k);
      return 0;
    }
    ZK_CALL(prepare_table(array, lambda));
    return distr_table_pdf(array, k, result);
  });
}

extern "C" ZK_API int ZKcalcMultipleCdfPoisson(int k, double lambda, double *array,
                                               double *result) {
  return zk_boundary([&] {
    if (!array || !result) return ZKERR_NULL_POINTER;
    if (!mean_ok(lambda)) return ZKERR_DIST_BAD_PARAMETERS;
    if (k < 0) {
      *result = 0.0;
      return ZKERR_DIST_BAD_VALUE;
    }
    if (lambda == 0) {
      *result = 1.0;
      return 0;
    }
    ZK_CALL(prepare_table(array, lambda));
    return distr_table_cdf(array, k, result);
  });
}

extern "C" ZK_API int ZKcalcMultipleCdfInversePoisson(double p, double lambda, double *array,
                                                      int *result) {
  return zk_boundary([&] {
    if (!array || !result) return ZKERR_NULL_POINTER;
    if (!mean_ok(lambda)) return ZKERR_DIST_BAD_PARAMETERS;
    if (!(p >= 0 && p <= 1)) return ZKERR_DIST_BAD_PROBABILITY;
    if (lambda == 0) {
      *result = 0;
      return 0;
    }
    ZK_CALL(prepare_table(array, lambda));
    ZK_CALL(distr_table_inverse(array, p, result));
    if (p == 1) *result = static_cast<int>(array[kCdfSlotHighest]);
    return 0;
  });
}
