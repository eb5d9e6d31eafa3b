// The Logarithmic (log-series, code 707) and Logistic (code 810) members. The plain
// Logarithmic functions sum masses directly and bisect for their upper limit; their Multiple
// variants keep a one-sided cumulative table (lowest = 1) in the caller's CdfArray. The
// Logistic members are closed forms with fixed limits.
#include <cmath>

#include "core/error_path.h"
#include "sampling/distr_calc.h"
#include "sampling/distr_codes.h"
#include "sampling/distr_family.h"

namespace {

// The plain inverse and the limit bisect from the mean out to 201 times the mean; beyond this q
// that range would no longer hold the limit.
constexpr double kLogarithmicLimitQ = 0.9999;
// Sums up to this value are returned as they are; only larger ones pay for the limit search that
// decides on truncation.
constexpr double kLogarithmicCdfCheck = 0.9;
// From this probability on, the plain inverse stops searching and returns the upper limit with the
// truncation status.
constexpr double kAlmostOne = 0.999999999999999;
// The slots below this one are left to the header, so the entry for k sits in slot 6 + k - 1: k =
// 3 is in slot 8.
constexpr int kLogarithmicFirst = 6;
// ln(999999999999997.875): the standard logistic density is 1e-15 there.
constexpr double kLogisticLimit = 34.538776394910684;

// Both comparisons are false for a NaN, so it is refused along with 0 and 1.
bool q_ok(double q) {
  return q > 0 && q < 1;
}

// The mass -q^k / (k·ln(1 - q)), with the power and the division by k done in logarithms. ln(1 -
// q) is negative, so the leading minus makes the result positive: q = 0.5 gives 0.7213 for k = 1
// and 0.1803 for k = 2.
double log_mass(int k, double q) {
  if (k < 1) return HUGE_VAL;  // no mass below 1; treated as above every threshold
  return -std::exp(k * std::log(q) - std::log(static_cast<double>(k))) / std::log(1 - q);
}

// F(k) by direct summation, with the common factor -1 / ln(1 - q) applied once at the end. For q =
// 0.5 and k = 2 it is (0.5 + 0.125) / 0.6931 = 0.9017; for k = 0 the loop does not run and the
// result is 0.
double log_cdf_sum(int k, double q) {
  double sum = 0.0;
  const double lq = std::log(q);
  for (int j = 1; j <= k; ++j) {
    // The terms q^j / j fall with j: once one is 0 the rest add nothing (k may be INT_MAX).
    const double term = std::exp(j * lq - std::log(static_cast<double>(j)));
    if (term == 0) break;
    sum += term;
  }
  return -sum / std::log(1 - q);
}

// The first k whose mass falls below 1e-15 while the mass of k - 1 does not.
int logarithmic_limit(double q, int *upper) {
  if (!(q > 0 && q <= kLogarithmicLimitQ)) return ZKERR_DIST_BAD_PARAMETERS;
  // The mean sets the bisection range. For q = 0.5 it is 1.4427, so the search runs from 2 to 290
  // and ends at 45, where the mass is about 9.1e-16 after 1.9e-15 at 44. At the largest accepted q
  // the range ends near 218000, well inside an int.
  const double mean = -q / ((1 - q) * std::log(1 - q));
  int lo = static_cast<int>(std::ceil(mean));
  int hi = static_cast<int>(std::ceil(mean + 200 * mean));
  for (;;) {
    if (lo >= hi) {
      *upper = lo;
      return 0;
    }
    // With two neighbours left, lo still has a mass at or above the threshold and hi one below it,
    // so hi is the answer. Without this exit the midpoint would equal lo and the loop could stall.
    if (lo == hi - 1) {
      *upper = hi;
      return 0;
    }
    const int m = lo + (hi - lo) / 2;
    const double pm = log_mass(m, q);
    if (pm < kDistrLimitDensity && log_mass(m - 1, q) >= kDistrLimitDensity) {
      *upper = m;
      return 0;
    }
    // Moving hi to m - 1 loses nothing: the test above has just failed, so the mass of m - 1 is
    // below the threshold as well.
    if (pm >= kDistrLimitDensity)
      lo = m;
    else
      hi = m - 1;
  }
}

// F(k) with the distribution function's truncation test (1 with 2353 beyond the limit).
int logarithmic_cdf(int k, double q, double *cdf) {
  const double f = log_cdf_sum(k, q);
  // This early return also means that q above kLogarithmicLimitQ is accepted while the sum stays
  // at or below 0.9; past that, the limit search refuses it.
  if (f <= kLogarithmicCdfCheck) {
    *cdf = f;
    return 0;
  }
  int limit = 0;
  ZK_CALL(logarithmic_limit(q, &limit));
  if (k > limit) {
    *cdf = 1.0;
    return ZKERR_DIST_VALUE_TRUNCATED;
  }
  *cdf = f;
  return 0;
}

// The smallest k with F(k) >= p, by bisection between 1 and the upper limit. For q = 0.5 and p =
// 0.95 the answer is 3, since F(2) = 0.9017 and F(3) = 0.9618.
int logarithmic_inverse(double p, double q, int *k) {
  int limit = 0;
  ZK_CALL(logarithmic_limit(q, &limit));
  // Settling k = 1 here establishes what the loop relies on: F(a) < p at every step.
  if (p <= log_cdf_sum(1, q)) {
    *k = 1;
    return 0;
  }
  int a = 1;
  int b = limit;
  for (;;) {
    if (a >= b) {
      *k = a;
      return 0;
    }
    if (a == b - 1) {
      *k = b;
      // F(a) < p rules out a, so b is the answer, even if b is the limit and its sum is still a
      // little short of p.
      return 0;
    }
    const int e = a + (b - a) / 2;
    double fe = 0.0;
    double fe1 = 0.0;
    // The statuses can be dropped: q has already passed the limit search and e never exceeds the
    // limit, so neither a refusal nor a truncation can come back. The midpoint is at least 2 here,
    // so e - 1 is still in the support.
    logarithmic_cdf(e, q, &fe);
    logarithmic_cdf(e - 1, q, &fe1);
    if (fe1 < p && p <= fe) {
      *k = e;
      return 0;
    }
    if (p <= fe1)
      b = e - 1;
    else
      a = e;
  }
}

// The one-sided table: masses from 1 upward, no normalisation pass (the last entry falls short
// of 1 by the tail beyond `highest`).
int build_logarithmic_table(double *array, double q) {
  // The code and q form the key by which a later call recognises the table, so they must describe
  // exactly the masses stored below.
  array[kCdfSlotCode] = kDistrLogarithmic;
  array[kCdfSlotParams] = q;
  array[kCdfSlotFirst] = kLogarithmicFirst;
  const int last_slot = static_cast<int>(array[kCdfSlotCapacity]) - 1;
  int slot = kLogarithmicFirst;
  double mass = -q / std::log(1 - q);
  array[slot] = mass;
  // The first mass at or below the threshold is still stored before the loop ends. For q = 0.5 the
  // last entry is k = 45 in slot 50, which takes a capacity of at least 51.
  for (int j = 2; mass > kDistrLimitDensity; ++j) {
    if (slot >= last_slot) {
      // The header already carries this q, so a half-filled table must not be left looking
      // complete.
      distr_table_mark_empty(array, kLogarithmicFirst);
      return ZKERR_ARRAY_OUT_OF_BOUNDS;
    }
    // The ratio of neighbouring masses is q·(j - 1) / j. Working from the left keeps the product
    // in double, so no integer division occurs: 0.7213 · 0.5 · 1 / 2 = 0.1803 for j = 2.
    mass = mass * q * (j - 1) / j;
    array[++slot] = mass;
  }
  array[kCdfSlotLowest] = 1;
  array[kCdfSlotHighest] = slot - kLogarithmicFirst + 1;
  double running = 0.0;
  // Masses become running sums in place, which has to wait until the loop above has finished, as
  // its stopping test is on single masses.
  for (int s = kLogarithmicFirst; s <= slot; ++s) {
    running += array[s];
    array[s] = running;
  }
  return 0;
}

// Gives the caller's array a table for q, rebuilding only when the stored code or q differs. The
// capacity is tested first because the build converts it to an int and relies on it as its bound.
int ensure_logarithmic_table(double *array, double q) {
  // Written as a negation so that a NaN capacity (an uninitialised array) is refused too.
  if (!(array[kCdfSlotCapacity] >= kCdfMinimumSize)) return ZKERR_ARRAY_OUT_OF_BOUNDS;
  if (distr_table_matches(array, kDistrLogarithmic, &q, 1)) return 0;
  return build_logarithmic_table(array, q);
}

}  // namespace

// Unlike the distribution function, this applies no truncation test: tiny masses are returned as
// computed, with status 0.
int distr_calc_pdf_logarithmic(int k, double q, double *pmf) {
  if (!pmf) return ZKERR_NULL_POINTER;
  if (!q_ok(q)) return ZKERR_DIST_BAD_PARAMETERS;
  if (k <= 0) {
    *pmf = 0.0;
    return ZKERR_DIST_BAD_VALUE;
  }
  *pmf = log_mass(k, q);
  return 0;
}

extern "C" ZK_API int ZKcalcPdfLogarithmic(int k, double q, double *pmf) {
  return zk_boundary([&] { return distr_calc_pdf_logarithmic(k, q, pmf); });
}

int distr_calc_cdf_logarithmic(int k, double q, double *cdf) {
  if (!cdf) return ZKERR_NULL_POINTER;
  if (!q_ok(q)) return ZKERR_DIST_BAD_PARAMETERS;
  if (k < 1) {
    *cdf = 0.0;
    return ZKERR_DIST_BAD_VALUE;
  }
  return logarithmic_cdf(k, q, cdf);
}

extern "C" ZK_API int ZKcalcCdfLogarithmic(int k, double q, double *cdf) {
  return zk_boundary([&] { return distr_calc_cdf_logarithmic(k, q, cdf); });
}

int distr_calc_cdf_inverse_logarithmic(double p, double q, int *k) {
  if (!k) return ZKERR_NULL_POINTER;
  if (!(q > 0 && q <= kLogarithmicLimitQ)) return ZKERR_DIST_BAD_PARAMETERS;
  if (!(p >= 0 && p <= 1)) return ZKERR_DIST_BAD_PROBABILITY;
  // The result 0 lies one below the support, where F is 0, and is not reported as truncated.
  if (p == 0) {
    *k = 0;
    return 0;
  }
  if (p >= kAlmostOne) {
    ZK_CALL(logarithmic_limit(q, k));
    return ZKERR_DIST_VALUE_TRUNCATED;
  }
  return logarithmic_inverse(p, q, k);
}

extern "C" ZK_API int ZKcalcCdfInverseLogarithmic(double p, double q, int *k) {
  return zk_boundary([&] { return distr_calc_cdf_inverse_logarithmic(p, q, k); });
}

extern "C" ZK_API int ZKcalcLimitingXLogarithmic(double q, int *upper) {
  return zk_boundary([&] {
    if (!upper) return ZKERR_NULL_POINTER;
    return logarithmic_limit(q, upper);
  });
}

// Accepts q over the whole open interval, without the cap of the plain limit search; a q close to
// 1 needs a longer table and fails if the array cannot hold it.
extern "C" ZK_API int ZKcalcMultiplePdfLogarithmic(int k, double q, double *array, double *pmf) {
  return zk_boundary([&] {
    if (!array || !pmf) return ZKERR_NULL_POINTER;
    if (!q_ok(q)) return ZKERR_DIST_BAD_PARAMETERS;
    if (k < 1) {
      *pmf = 0.0;
      return ZKERR_DIST_BAD_VALUE;
    }
    ZK_CALL(ensure_logarithmic_table(array, q));
    return distr_table_pdf(array, k, pmf);
  });
}

extern "C" ZK_API int ZKcalcMultipleCdfLogarithmic(int k, double q, double *array, double *cdf) {
  return zk_boundary([&] {
    if (!array || !cdf) return ZKERR_NULL_POINTER;
    if (!q_ok(q)) return ZKERR_DIST_BAD_PARAMETERS;
    if (k < 1) {
      *cdf = 0.0;
      return ZKERR_DIST_BAD_VALUE;
    }
    ZK_CALL(ensure_logarithmic_table(array, q));
    return distr_table_cdf(array, k, cdf);
  });
}

extern "C" ZK_API int ZKcalcMultipleCdfInverseLogarithmic(double p, double q, double *array,
                                                          int *k) {
  return zk_boundary([&] {
    if (!array || !k) return ZKERR_NULL_POINTER;
    if (!q_ok(q)) return ZKERR_DIST_BAD_PARAMETERS;
    // p = 1 is refused here, though the plain inverse accepts it, because the last cumulative
    // entry stays short of 1.
    if (!(p >= 0 && p < 1)) return ZKERR_DIST_BAD_PROBABILITY;
    ZK_CALL(ensure_logarithmic_table(array, q));
    return distr_table_inverse(array, p, k);
  });
}

int distr_calc_pdf_logistic(double x, double mu, double s, double *out) {
  if (!out) return ZKERR_NULL_POINTER;
  if (s < 0) return ZKERR_DIST_SCALE_OUT_OF_RANGE;
  // With no spread all probability sits at mu, so the density is infinite there and 0 elsewhere.
  if (s == 0) {
    *out = x == mu ? kDistrInfinity : 0.0;
    return 0;
  }
  const double z = (x - mu) / s;
  if (std::fabs(z) > kLogisticLimit) {
    *out = 0.0;
    return ZKERR_DIST_VALUE_TRUNCATED;
  }
  // Past the cut above, e is at most about 1e15, so its square cannot overflow. At x = mu, e is 1
  // and the density is 1 / (4s).
  const double e = std::exp(-z);
  *out = e / (s * (1 + e) * (1 + e));
  return 0;
}

extern "C" ZK_API int ZKcalcPdfLogistic(double x, double mu, double s, double *out) {
  return zk_boundary([&] { return distr_calc_pdf_logistic(x, mu, s, out); });
}

int distr_calc_cdf_logistic(double x, double mu, double s, double *out) {
  if (!out) return ZKERR_NULL_POINTER;
  if (s < 0) return ZKERR_DIST_SCALE_OUT_OF_RANGE;
  // The step includes its own point: x == mu gives 1.
  if (s == 0) {
    *out = x < mu ? 0.0 : 1.0;
    return 0;
  }
  const double z = (x - mu) / s;
  if (z < -kLogisticLimit || z > kLogisticLimit) {
    *out = z < 0 ? 0.0 : 1.0;
    return ZKERR_DIST_VALUE_TRUNCATED;
  }
  *out = 1 / (1 + std::exp(-z));
  return 0;
}

extern "C" ZK_API int ZKcalcCdfLogistic(double x, double mu, double s, double *out) {
  return zk_boundary([&] { return distr_calc_cdf_logistic(x, mu, s, out); });
}

int distr_calc_cdf_inverse_logistic(double p, double mu, double s, double *x) {
  if (!x) return ZKERR_NULL_POINTER;
  if (s < 0) return ZKERR_DIST_SCALE_OUT_OF_RANGE;
  if (!(p >= 0 && p <= 1)) return ZKERR_DIST_BAD_PROBABILITY;
  if (s == 0) {
    *x = mu;
    return 0;
  }
  // Handled apart because the logarithm below would be infinite. The finite ends of the cut range
  // are returned instead: mu = 10 and s = 2 give about -59.08 and 79.08.
  if (p == 0 || p == 1) {
    *x = p == 0 ? mu - kLogisticLimit * s : mu + kLogisticLimit * s;
    return ZKERR_DIST_VALUE_TRUNCATED;
  }
  *x = mu + s * std::log(p / (1 - p));
  return 0;
}

extern "C" ZK_API int ZKcalcCdfInverseLogistic(double p, double mu, double s, double *x) {
  return zk_boundary([&] { return distr_calc_cdf_inverse_logistic(p, mu, s, x); });
}

int distr_calc_first_pdf_derivative_logistic(double x, double mu, double s, double *d) {
  if (!d) return ZKERR_NULL_POINTER;
  // Zero is refused here, unlike in the other members, since a point mass has no derivative.
  if (!(s > 0)) return ZKERR_DIST_SCALE_OUT_OF_RANGE;
  // v exceeds 1 to the left of mu, so the factor v - 1 makes the slope positive there, 0 at mu and
  // negative to the right.
  const double v = std::exp((mu - x) / s);
  *d = v * (v - 1) / (s * s * (1 + v) * (1 + v) * (1 + v));
  return 0;
}

extern "C" ZK_API int ZKcalcFirstPdfDerivativeLogistic(double x, double mu, double s, double *d) {
  return zk_boundary([&] { return distr_calc_first_pdf_derivative_logistic(x, mu, s, d); });
}

// These are the limits for mu = 0 and s = 1; for other parameters they scale to mu ± s times the
// limit.
extern "C" ZK_API int ZKcalcLimitingXLogistic(double *lower, double *upper) {
  return zk_boundary([&] {
    if (!lower || !upper) return ZKERR_NULL_POINTER;
    *lower = -kLogisticLimit;
    *upper = kLogisticLimit;
    return 0;
  });
}
