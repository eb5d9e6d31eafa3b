// The Beta (code 801) and Binomial (code 701) members. The beta distribution function is the
// incomplete beta function ratio; its inverse is Cran, Martin and Thomas's modified Newton
// iteration from a normal-based start value. The binomial members read the two-sided table,
// built on every call in a scratch table by the plain members and once per parameter set in
// the caller's CdfArray by the Multiple variants.
#include <algorithm>
#include <cmath>

#include "core/error_path.h"
#include "sampling/distr_calc.h"
#include "sampling/distr_codes.h"
#include "sampling/distr_family.h"
#include "sampling/distr_incomplete_beta.h"

namespace {

// The Newton iteration normally settles in a handful of steps; the caps only stop a run that
// cannot settle (they count Newton steps and step shortenings separately).
constexpr int kMaxNewtonSteps = 1000;
constexpr int kMaxShortenings = 1000;
// The start is kept off 0 and 1, where the logarithms in the Newton step would be infinite.
constexpr double kStartLow = 0.0001;
constexpr double kStartHigh = 0.9999;
// With this limit the stopping accuracy does not go below 1e-37, the same value that bounds the
// step measure from below.
constexpr double kSmallestAccuracyExponent = -37;
constexpr double kFloor = 1e-37;
constexpr int kBinomialFirst = 7;

bool shapes_ok(double alpha, double beta) {
  // A shape that is not a number fails these comparisons and is refused like a negative one.
  return alpha > 0 && beta > 0;
}

// The density at an end of the support: unbounded (1e30) for a shape below 1, the limit
// 1/B(1, other) = other for a shape of 1, else 0.
double edge_density(double shape_here, double other_shape) {
  if (shape_here < 1) return kDistrInfinity;
  if (shape_here == 1) return other_shape;
  return 0.0;
}

// The start value of the iteration for the lower tail a of I_x(pp, qq).
double start_value(double a, double pp, double qq, double log_beta) {
  // The square inside the logarithm makes this sqrt(-2 ln a), and y is the rational approximation
  // of the normal quantile with upper tail a. For a = 0.05, r is about 2.448 and y about 1.645.
  double r = std::sqrt(-std::log(a * a));
  const double y = r - (2.30753 + 0.27061 * r) / (1 + (0.99229 + 0.04481 * r) * r);
  double x = 0.0;
  // With both shapes above 1 the normal quantile is turned directly into a start value. Otherwise
  // a chi-square approximation t chooses between the cases below.
  if (pp > 1 && qq > 1) {
    r = (y * y - 3) / 6;
    const double s = 1 / (2 * pp - 1);
    const double t = 1 / (2 * qq - 1);
    const double h = 2 / (s + t);
    const double w = y * std::sqrt(h + r) / h - (t - s) * (r + 0.8333333333333334 - 2 / (3 * h));
    x = pp / (pp + qq * std::exp(2 * w));
  } else {
    r = 2 * qq;
    double t = 1 / (9 * qq);
    t = r * std::pow(1 - t + y * std::sqrt(t), 3);
    if (t <= 0) {
      // The approximation has failed, so the start comes from the leading term of the tail next to
      // 1: (1 - x)^qq = (1 - a) * qq * B.
      x = 1 - std::exp((std::log((1 - a) * qq) + log_beta) / qq);
    } else {
      t = (4 * pp + r - 2) / t;
      // For t up to 1 the leading term next to 0 is inverted, x^pp = a * pp * B.
      x = t <= 1 ? std::exp((std::log(a * pp) + log_beta) / pp) : 1 - 2 / (t + 1);
    }
  }
  return std::clamp(x, kStartLow, kStartHigh);
}

// The root x of I_x(pp, qq) = a by the modified Newton iteration; 0 or 2349 (cap reached, the
// last iterate written) or the code of the incomplete beta function.
int newton(double a, double pp, double qq, double log_beta, double *root) {
  double x = start_value(a, pp, qq, log_beta);
  const double exponent =
      std::trunc(std::max(-5 / (pp * pp) - 1 / std::pow(a, 0.2) - 13, kSmallestAccuracyExponent));
  // The accuracy is compared with squared steps. For a = 0.5 and pp = 2 the exponent is -1.25 -
  // 1.149 - 13, truncated to -15, so a step of about 3e-8 is small enough. Smaller values of pp or
  // a tighten it.
  const double acu = std::pow(10.0, exponent);
  const double r = 1 - pp;
  const double t = 1 - qq;
  double yprev = 0.0;
  double sq = 1.0;
  double prev = 1.0;
  for (int step = 0; step < kMaxNewtonSteps; ++step) {
    double value = 0.0;
    const int code = distr_incomplete_beta(x, pp, qq, log_beta, &value);
    if (code != 0) {
      *root = x;
      return code;
    }
    // This is the full Newton step, the error in the ratio divided by the beta density at x. The
    // density is inverted in logarithms as B * x^(1 - pp) * (1 - x)^(1 - qq).
    const double y = (value - a) * std::exp(log_beta + r * std::log(x) + t * std::log1p(-x));
    // When the step changes sign the root has been crossed, and the size of the last step becomes
    // the limit for the next one. The initial yprev of 0 makes the first pass take this branch as
    // well, with a limit of 1.
    if (y * yprev <= 0) prev = std::max(sq, kFloor);
    double g = 1.0;
    bool moved = false;
    // The step is tried at full length, then at 1/3, 1/9 and so on, until it is below the limit
    // and stays within [0, 1].
    for (int shortening = 0; shortening < kMaxShortenings && !moved; ++shortening) {
      const double adj = g * y;
      sq = adj * adj;
      const double tx = x - adj;
      if (sq < prev && tx >= 0 && tx <= 1) {
        // The iteration has settled when the limit or the step is within the accuracy, or when the
        // step is too small to change x.
        if (prev <= acu || y * y <= acu || tx == x) {
          *root = x;
          return 0;
        }
        // Landing exactly on 0 or 1 is refused because the next step takes logarithms of x and 1 -
        // x. A shorter step is tried instead.
        if (tx != 0 && tx != 1) {
          x = tx;
          yprev = y;
          moved = true;
        }
      }
      g /= 3;
    }
    // No length was acceptable, and repeating from the same x would give the same result.
    if (!moved) break;
  }
  *root = x;
  return ZKERR_DIST_ROOT_ITERATION_LIMIT;
}

double binomial_down(const double *v, int j) {
  // The ratio P(j - 1) / P(j), with v[0] the number of trials and v[1] the success probability.
  // For 4 trials at 0.5 and j = 2 it is 2/3, that is (4/16) / (6/16).
  return ((1 - v[1]) / v[1]) * j / (v[0] + 1 - j);
}

double binomial_up(const double *v, int j) {
  // The ratio P(j + 1) / P(j). It becomes 0 at j = v[0], which ends the support there.
  return (v[1] / (1 - v[1])) * (v[0] - j) / (j + 1);
}

bool binomial_ok(int n, double q) {
  // Zero trials and the probabilities 0 and 1 are accepted. A q that is not a number is refused.
  return n >= 0 && q >= 0 && q <= 1;
}

int prepare_binomial(double *array, int n, double q) {
  // The order of these two values is what the ratio functions rely on as v[0] and v[1].
  const double params[2] = {static_cast<double>(n), q};
  // The ceiling of n * q is a position next to the mean and at most n; 10 trials at 0.25 give 3.
  const DistrTableLayout layout{
      kDistrBinomial, params,     2, kBinomialFirst, static_cast<int>(std::ceil(n * q)), n,
      binomial_down,  binomial_up};
  return distr_table_prepare(array, layout);
}

// The reads shared by the plain and the Multiple members; `array` is prepared.
int binomial_pdf(int k, int n, double q, double *array, double *result) {
  // A negative count gets a density of 0 together with an error code, so the result is written
  // even though the call fails.
  if (k < 0) {
    *result = 0.0;
    return ZKERR_DIST_BAD_VALUE;
  }
  ZK_CALL(prepare_binomial(array, n, q));
  return distr_table_pdf(array, k, result);
}

int binomial_cdf(int k, int n, double q, double *array, double *result) {
  if (k < 0) {
    *result = 0.0;
    return ZKERR_DIST_BAD_VALUE;
  }
  // The full sum is exactly 1, so no table is needed. In the Multiple variant the caller's array
  // is left untouched by such a call.
  if (k == n) {
    *result = 1.0;
    return 0;
  }
  ZK_CALL(prepare_binomial(array, n, q));
  return distr_table_cdf(array, k, result);
}

}  // namespace

int distr_calc_pdf_beta(double x, double alpha, double beta, double *result) {
  if (!result) return ZKERR_NULL_POINTER;
  if (!shapes_ok(alpha, beta)) return ZKERR_DIST_SHAPE_OUT_OF_RANGE;
  // Written as a negated range so that an x that is not a number is refused too.
  if (!(x >= 0 && x <= 1)) return ZKERR_DIST_BAD_VALUE;
  // The ends are handled apart because the logarithms below are infinite there. At x = 1 the
  // shapes swap roles: for shapes 1 and 3 the density is 3 at x = 0 and 0 at x = 1.
  if (x == 0) {
    *result = edge_density(alpha, beta);
  } else if (x == 1) {
    *result = edge_density(beta, alpha);
  } else {
    *result = std::exp((alpha - 1) * std::log(x) + (beta - 1) * std::log1p(-x) -
                       distr_log_beta(alpha, beta));
  }
  return 0;
}

extern "C" ZK_API int ZKcalcPdfBeta(double x, double alpha, double beta, double *result) {
  return zk_boundary([&] { return distr_calc_pdf_beta(x, alpha, beta, result); });
}

int distr_calc_cdf_beta(double x, double alpha, double beta, double *result) {
  if (!result) return ZKERR_NULL_POINTER;
  if (!shapes_ok(alpha, beta)) return ZKERR_DIST_SHAPE_OUT_OF_RANGE;
  if (!(x >= 0 && x <= 1)) return ZKERR_DIST_BAD_VALUE;
  return distr_incomplete_beta(x, alpha, beta, distr_log_beta(alpha, beta), result);
}

extern "C" ZK_API int ZKcalcCdfBeta(double x, double alpha, double beta, double *result) {
  return zk_boundary([&] { return distr_calc_cdf_beta(x, alpha, beta, result); });
}

int distr_calc_cdf_inverse_beta(double p, double alpha, double beta, double *result) {
  if (!result) return ZKERR_NULL_POINTER;
  if (!shapes_ok(alpha, beta)) return ZKERR_DIST_SHAPE_OUT_OF_RANGE;
  if (!(p >= 0 && p <= 1)) return ZKERR_DIST_BAD_PROBABILITY;
  // The ends are their own quantiles, and the start value could not take the logarithm of a tail
  // of 0.
  if (p == 0 || p == 1) {
    *result = p;
    return 0;
  }
  // The upper half uses the symmetry I_x(a, b) = 1 - I_(1-x)(b, a), so the iteration works on a
  // tail of at most 0.5. For p = 0.9 and shapes 2 and 5 it solves for a tail of 0.1 with shapes 5
  // and 2, and returns 1 minus that root.
  const bool upper_tail = p > 0.5;
  double root = 0.0;
  const int code = upper_tail ? newton(1 - p, beta, alpha, distr_log_beta(beta, alpha), &root)
                              : newton(p, alpha, beta, distr_log_beta(alpha, beta), &root);
  *result = upper_tail ? 1 - root : root;
  // The result has been written by now, so a caller who gets the iteration limit code still has
  // the last iterate.
  return code;
}

extern "C" ZK_API int ZKcalcCdfInverseBeta(double p, double alpha, double beta, double *result) {
  return zk_boundary([&] { return distr_calc_cdf_inverse_beta(p, alpha, beta, result); });
}

int distr_calc_pdf_binomial(int k, int n, double q, double *result) {
  if (!result) return ZKERR_NULL_POINTER;
  if (!binomial_ok(n, q)) return ZKERR_DIST_BAD_PARAMETERS;
  // The scratch table lives for this call only, so repeated calls with the same parameters build
  // it again.
  std::vector<double> scratch = distr_scratch_table();
  return binomial_pdf(k, n, q, scratch.data(), result);
}

extern "C" ZK_API int ZKcalcPdfBinomial(int k, int n, double q, double *result) {
  return zk_boundary([&] { return distr_calc_pdf_binomial(k, n, q, result); });
}

int distr_calc_cdf_binomial(int k, int n, double q, double *result) {
  if (!result) return ZKERR_NULL_POINTER;
  if (!binomial_ok(n, q)) return ZKERR_DIST_BAD_PARAMETERS;
  std::vector<double> scratch = distr_scratch_table();
  return binomial_cdf(k, n, q, scratch.data(), result);
}

extern "C" ZK_API int ZKcalcCdfBinomial(int k, int n, double q, double *result) {
  return zk_boundary([&] { return distr_calc_cdf_binomial(k, n, q, result); });
}

int distr_calc_cdf_inverse_binomial(double p, int n, double q, int *result) {
  if (!result) return ZKERR_NULL_POINTER;
  if (!binomial_ok(n, q)) return ZKERR_DIST_BAD_PARAMETERS;
  if (!(p >= 0 && p <= 1)) return ZKERR_DIST_BAD_PROBABILITY;
  std::vector<double> scratch = distr_scratch_table();
  ZK_CALL(prepare_binomial(scratch.data(), n, q));
  // These slots are filled by the preparation, so they can be read only after it has succeeded.
  const int lowest = static_cast<int>(scratch[kCdfSlotLowest]);
  const int highest = static_cast<int>(scratch[kCdfSlotHighest]);
  // The answer at either extreme is the end of the table. When that is short of the true end of
  // the support, n or 0, the value comes with the truncation code.
  if (p == 1) {
    *result = highest;
    return highest < n ? ZKERR_DIST_VALUE_TRUNCATED : 0;
  }
  if (p == 0) {
    *result = lowest;
    return lowest >= 1 ? ZKERR_DIST_VALUE_TRUNCATED : 0;
  }
  return distr_table_inverse(scratch.data(), p, result);
}

extern "C" ZK_API int ZKcalcCdfInverseBinomial(double p, int n, double q, int *result) {
  return zk_boundary([&] { return distr_calc_cdf_inverse_binomial(p, n, q, result); });
}

extern "C" ZK_API int ZKcalcMultiplePdfBinomial(int k, int n, double q, double *array,
                                                double *result) {
  return zk_boundary([&] {
    // The array belongs to the caller and has to be passed again unchanged for its table to be
    // reused.
    if (!array || !result) return ZKERR_NULL_POINTER;
    if (!binomial_ok(n, q)) return ZKERR_DIST_BAD_PARAMETERS;
    return binomial_pdf(k, n, q, array, result);
  });
}

extern "C" ZK_API int ZKcalcMultipleCdfBinomial(int k, int n, double q, double *array,
                                                double *result) {
  return zk_boundary([&] {
    if (!array || !result) return ZKERR_NULL_POINTER;
    if (!binomial_ok(n, q)) return ZKERR_DIST_BAD_PARAMETERS;
    return binomial_cdf(k, n, q, array, result);
  });
}

extern "C" ZK_API int ZKcalcMultipleCdfInverseBinomial(double p, int n, double q, double *array,
                                                       int *result) {
  return zk_boundary([&] {
    if (!array || !result) return ZKERR_NULL_POINTER;
    if (!binomial_ok(n, q)) return ZKERR_DIST_BAD_PARAMETERS;
    if (!(p >= 0 && p <= 1)) return ZKERR_DIST_BAD_PROBABILITY;
    // Here p = 1 gives n itself without preparing the array, while the plain member returns the
    // table's highest value. A p of 0 goes on to the table.
    if (p == 1) {
      *result = n;
      return 0;
    }
    ZK_CALL(prepare_binomial(array, n, q));
    return distr_table_inverse(array, p, result);
  });
}
