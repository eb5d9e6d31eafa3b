// The members built on the incomplete gamma and beta functions and the discrete table members:
// their limits and truncation codes, the order of checks, known values, the caller-held
// tables, and how many terms the series and continued fractions take at extreme shapes.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "sampling/distr_gamma.h"
#include "sampling/distr_incomplete_beta.h"
#include "tests/sampling/distr_members.h"
#include "zunka.h"

namespace {

constexpr double kUntouched = -12345.0;
constexpr double kNormalCdfLow = 0.010000000000000009;

struct PointCase {
  const char *member;
  const char *function;
  double params[3];
  double x;
  int code;
  double expected;  // kUntouched: nothing may be written
  double rel;
};

// Values known in closed form or from scipy.stats; the tolerance reflects the family's Stirling
// ln Γ (about 2e-11 absolute) where the value depends on it.
const PointCase kCases[] = {
    {"gamma", "pdf", {2, 1, 0}, 1, 0, 0.3032653298563167, 1e-14},
    {"gamma", "pdf", {2, 1, 0}, 0, ZKERR_DIST_BAD_VALUE, 0, 0},
    {"gamma", "pdf", {0, 1, 0}, 1, ZKERR_DIST_SCALE_OUT_OF_RANGE, kUntouched, 0},
    {"gamma", "cdf", {1, 0, 0}, 1, ZKERR_DIST_SHAPE_OUT_OF_RANGE, kUntouched, 0},
    {"gamma", "inv", {1, 1, 0}, 1.5, ZKERR_DIST_BAD_PROBABILITY, kUntouched, 0},
    {"gamma", "cdf", {1, 1, 0}, 0.3, 0, 1 - std::exp(-0.3), 1e-15},
    // Shape 0.5 takes the series at 0.3 and the continued fraction at 10.
    {"gamma", "cdf", {1, 0.5, 0}, 0.3, 0, std::erf(std::sqrt(0.3)), 1e-10},
    {"gamma", "cdf", {1, 0.5, 0}, 10, 0, std::erf(std::sqrt(10.0)), 1e-10},
    {"gamma", "cdf", {1, 2, 0}, 40, ZKERR_DIST_VALUE_TRUNCATED, 1, 0},
    {"gamma", "cdf", {1, 2, 0}, 1e-16, ZKERR_DIST_VALUE_TRUNCATED, 0, 0},
    {"gamma", "inv", {2, 1, 0}, 0.5, 0, 1.3862943611198906, 1e-12},
    {"gamma", "inv", {1, 10, 0}, 0.5, 0, 9.668714614714128, 1e-10},
    {"gamma", "inv", {1, 0.5, 0}, 0, 0, 0, 0},
    // A mean beyond the fixed search range of 9999999.
    {"gamma", "inv", {1e8, 1, 0}, 0.5, 0, 1e8 * std::log(2.0), 1e-9},
    {"chisquare", "pdf", {0, 0, 0}, 1, ZKERR_DIST_BAD_PARAMETERS, kUntouched, 0},
    {"chisquare", "cdf", {4, 0, 0}, 1, 0, 0.09020401043104986, 1e-14},
    {"chisquare", "cdf", {4, 0, 0}, 100, ZKERR_DIST_VALUE_TRUNCATED, 1, 0},
    {"chisquare", "inv", {1, 0, 0}, 0, 0, 0, 0},
    {"exponential", "pdf", {1, 0, 0}, 0, ZKERR_DIST_BAD_VALUE, 0, 0},
    {"exponential", "inv", {0, 0, 0}, 0.5, ZKERR_DIST_BAD_PARAMETERS, kUntouched, 0},
    {"exponential", "inv", {2, 0, 0}, 0, 0, 0, 0},
    {"beta", "pdf", {0.5, 0.5, 0}, 0, 0, 1e30, 0},
    {"beta", "pdf", {2, 3, 0}, 0, 0, 0, 0},
    {"beta", "pdf", {2, 3, 0}, 1.5, ZKERR_DIST_BAD_VALUE, kUntouched, 0},
    {"beta", "pdf", {0, 3, 0}, 0.5, ZKERR_DIST_SHAPE_OUT_OF_RANGE, kUntouched, 0},
    // The ends of the support take the density's limit there: Beta(1, 1) is uniform,
    // Beta(1, 3) starts at 3, Beta(0.5, 2) is unbounded at 0.
    {"beta", "pdf", {1, 1, 0}, 0, 0, 1, 0},
    {"beta", "pdf", {1, 3, 0}, 0, 0, 3, 0},
    {"beta", "pdf", {3, 1, 0}, 1, 0, 3, 0},
    {"beta", "pdf", {0.5, 2, 0}, 0, 0, 1e30, 0},
    {"beta", "pdf", {2, 0.5, 0}, 1, 0, 1e30, 0},
    {"beta", "cdf", {2, 2, 0}, 0.5, 0, 0.5, 1e-10},
    // I_x(a, 1) = x^a: a small shape keeps most of its mass right at 0.
    {"beta", "cdf", {0.01, 1, 0}, 1e-16, 0, std::pow(1e-16, 0.01), 1e-10},
    {"beta", "cdf", {2, 2, 0}, 1, 0, 1, 0},
    {"beta", "inv", {1, 1, 0}, 0.5, 0, 0.5, 1e-10},
    {"beta", "inv", {2, 3, 0}, 0, 0, 0, 0},
    {"beta", "inv", {2, 3, 0}, 1, 0, 1, 0},
    {"fdist", "pdf", {3, 4, 0}, 0, ZKERR_DIST_BAD_VALUE, kUntouched, 0},
    {"fdist", "cdf", {5, 5, 0}, 1e6, ZKERR_DIST_VALUE_TRUNCATED, 1, 0},
    {"fdist", "inv", {5, 5, 0}, 0.5, 0, 1, 1e-9},
    {"fdist", "inv", {1, 5, 0}, 0, 0, 0, 0},
    {"fdist", "inv", {0, 5, 0}, 0.5, ZKERR_DIST_BAD_PARAMETERS, kUntouched, 0},
    {"studentst", "pdf", {1, 0, 0}, 0, 0, 1 / M_PI, 1e-10},
    {"studentst", "cdf", {1, 0, 0}, 1, 0, 0.75, 1e-10},
    {"studentst", "cdf", {3, 0, 0}, 0, 0, 0.5, 1e-10},
    {"studentst", "cdf", {30, 0, 0}, 20, ZKERR_DIST_VALUE_TRUNCATED, 1, 0},
    {"studentst", "cdf", {30, 0, 0}, -20, ZKERR_DIST_VALUE_TRUNCATED, 0, 0},
    {"studentst", "pdf", {30, 0, 0}, 20, ZKERR_DIST_VALUE_TRUNCATED, 0, 0},
    {"studentst", "inv", {10, 0, 0}, 0.975, 0, 2.2281388519649385, 1e-9},
    {"studentst", "inv", {10, 0, 0}, -0.1, ZKERR_DIST_BAD_PROBABILITY, kUntouched, 0},
    {"studentst", "pdf", {0, 0, 0}, 0, ZKERR_DIST_BAD_PARAMETERS, kUntouched, 0},
    {"studentst", "cdf", {-1, 0, 0}, 0, ZKERR_DIST_BAD_PARAMETERS, kUntouched, 0},
    {"studentst", "inv", {0, 0, 0}, 0.5, ZKERR_DIST_BAD_PARAMETERS, kUntouched, 0},
    {"binomial", "pdf", {10, 0, 0}, 0, 0, 1, 0},
    {"binomial", "pdf", {10, 0, 0}, 1, 0, 0, 0},
    {"binomial", "pdf", {10, 0, 0}, 2, ZKERR_DIST_VALUE_TRUNCATED, 0, 0},
    {"binomial", "pdf", {10, 0.3, 0}, -1, ZKERR_DIST_BAD_VALUE, 0, 0},
    {"binomial", "pdf", {10, 1.5, 0}, 1, ZKERR_DIST_BAD_PARAMETERS, kUntouched, 0},
    {"binomial", "cdf", {10, 0.3, 0}, 10, 0, 1, 0},
    {"binomial", "cdf", {10, 0.3, 0}, 11, ZKERR_DIST_VALUE_TRUNCATED, 1, 0},
    {"binomial", "cdf", {10, 1, 0}, 9, 0, 0, 0},
    {"binomial", "inv", {1000, 0.5, 0}, 1, ZKERR_DIST_VALUE_TRUNCATED, 624, 0},
    {"binomial", "inv", {10, 0.3, 0}, 0, 0, 0, 0},
    // The table of a hundred million trials would need about 80,000 slots.
    {"binomial", "pdf", {1e8, 0.5, 0}, 5e7, ZKERR_ARRAY_OUT_OF_BOUNDS, kUntouched, 0},
    {"negbinomial", "pdf", {5, 0.5, 0}, 0, 0, 0.03125, 1e-10},
    {"negbinomial", "pdf", {0.05, 0.5, 0}, 0, 0, std::pow(0.5, 0.05), 1e-10},
    {"negbinomial", "pdf", {5, 1, 0}, 0, ZKERR_DIST_BAD_PARAMETERS, kUntouched, 0},
    {"negbinomial", "cdf", {5, 0.5, 0}, -1, ZKERR_DIST_BAD_VALUE, 0, 0},
    {"negbinomial", "cdf", {5, 0.5, 0}, 4, 0, 0.5, 1e-10},
    {"negbinomial", "inv", {5, 0.5, 0}, 0.5, 0, 4, 0},
    {"negbinomial", "inv", {5, 0.5, 0}, 0.9, 0, 9, 0},
    {"negbinomial", "inv", {5, 0.5, 0}, 0.99, 0, 14, 0},
    {"negbinomial", "inv", {1, 0.3, 0}, 0.1, 0, 0, 0},
    {"negbinomial", "inv", {0.05, 0.5, 0}, 0.5, ZKERR_DIST_BAD_PARAMETERS, kUntouched, 0},
    {"negbinomial", "inv", {5, 0.99995, 0}, 0.5, ZKERR_DIST_BAD_PARAMETERS, kUntouched, 0},
    // 0 is the edge of the support: no truncation to report.
    {"negbinomial", "inv", {5, 0.5, 0}, 0, 0, 0, 0},
    {"negbinomial", "inv", {5, 0.5, 0}, 1, ZKERR_DIST_VALUE_TRUNCATED, 65, 0},
    {"hypergeometric", "pdf", {10, 4, 3}, 0, 0, 1.0 / 6, 1e-14},
    {"hypergeometric", "pdf", {10, 4, 3}, 1, 0, 0.5, 1e-14},
    {"hypergeometric", "pdf", {10, 4, 3}, 2, 0, 0.3, 1e-14},
    {"hypergeometric", "pdf", {10, 4, 3}, 3, 0, 1.0 / 30, 1e-13},
    {"hypergeometric", "cdf", {10, 4, 3}, 3, 0, 1, 1e-15},
    {"hypergeometric", "pdf", {10, 8, 5}, 2, ZKERR_DIST_BAD_VALUE, 0, 0},
    {"hypergeometric", "cdf", {10, 8, 5}, 2, ZKERR_DIST_BAD_VALUE, 0, 0},
    {"hypergeometric", "cdf", {10, 8, 5}, 6, ZKERR_DIST_BAD_VALUE, 0, 0},
    {"hypergeometric", "inv", {10, 4, 3}, 1, 0, 3, 0},
    {"hypergeometric", "inv", {10, 4, 3}, 0, 0, 0, 0},
    // K·n = 2.5e9 does not fit an int: the walk still starts at the mode.
    {"hypergeometric", "pdf", {100000, 50000, 50000}, 25000, 0, 0.005046227197194406, 1e-12},
    // More marked items or a larger sample than the population.
    {"hypergeometric", "pdf", {10, 11, 3}, 1, ZKERR_DIST_BAD_PARAMETERS, kUntouched, 0},
    {"hypergeometric", "inv", {10, 4, 12}, 0.5, ZKERR_DIST_BAD_PARAMETERS, kUntouched, 0},
    {"hypergeometric", "pdf", {-1, 0, 0}, 0, ZKERR_DIST_BAD_PARAMETERS, kUntouched, 0},
    // K + n beyond the int range: the support is the single value INT_MAX.
    {"hypergeometric", "cdf", {INT_MAX, INT_MAX, INT_MAX}, 5, ZKERR_DIST_BAD_VALUE, 0, 0},
    {"poisson", "cdf", {4, 0, 0}, 4, 0, 0.6288369351798734, 1e-15},
    {"poisson", "pdf", {4, 0, 0}, 4, 0, 0.1953668148131645, 1e-15},
    {"poisson", "pdf", {4, 0, 0}, 40, ZKERR_DIST_VALUE_TRUNCATED, 0, 0},
    {"poisson", "cdf", {4, 0, 0}, 40, ZKERR_DIST_VALUE_TRUNCATED, 1, 0},
    {"poisson", "pdf", {4, 0, 0}, -1, ZKERR_DIST_BAD_VALUE, 0, 0},
    {"poisson", "pdf", {-1, 0, 0}, 1, ZKERR_DIST_BAD_PARAMETERS, kUntouched, 0},
    {"poisson", "inv", {4, 0, 0}, 0.6, 0, 4, 0},
    {"poisson", "inv", {4, 0, 0}, 0.6288, 0, 4, 0},
    {"poisson", "inv", {4, 0, 0}, 0.63, 0, 5, 0},
    {"poisson", "inv", {4, 0, 0}, 1, ZKERR_DIST_VALUE_TRUNCATED, 29, 0},
    {"poisson", "inv", {4, 0, 0}, 0, 0, 0, 0},
    {"poisson", "inv", {0.005, 0, 0}, 0.5, ZKERR_DIST_BAD_PARAMETERS, kUntouched, 0},
    // A mean of 0 is the point mass at 0.
    {"poisson", "pdf", {0, 0, 0}, 0, 0, 1, 0},
    {"poisson", "pdf", {0, 0, 0}, 3, 0, 0, 0},
    {"poisson", "cdf", {0, 0, 0}, 0, 0, 1, 0},
    // floor(λ) and the limits would no longer fit an int.
    {"poisson", "cdf", {3e9, 0, 0}, 5, ZKERR_DIST_BAD_PARAMETERS, kUntouched, 0},
    // Exact to 3e-13 where scipy's logarithmic form is off by 7e-10 (checked with 50 digits).
    {"poisson", "pdf", {1e6, 0, 0}, 1000000, 0, 3.98942247156244e-4, 1e-12},
};

TEST(DistrIncompleteMembers, KnownValuesCodesAndChecks) {
  for (const PointCase &c : kCases) {
    const Member *m = find_member(c.member);
    ASSERT_NE(m, nullptr) << c.member;
    const std::string f = c.function;
    const MemberFunction fn = f == "pdf" ? m->pdf : f == "cdf" ? m->cdf : m->inverse;
    double got = kUntouched;
    EXPECT_EQ(fn(c.params, c.x, &got), c.code) << c.member << " " << f << " at " << c.x;
    EXPECT_LE(std::fabs(got - c.expected), c.rel * std::fabs(c.expected))
        << c.member << " " << f << "(" << c.params[0] << ", " << c.params[1] << ") at " << c.x
        << ": got " << got;
  }
}

TEST(DistrIncompleteMembers, RegularisedIncompleteBeta) {
  double v = kUntouched;
  ASSERT_EQ(ZKI_calcRegIncompleteBetaFunction(0.5, 2, 3, &v), 0);
  EXPECT_NEAR(v, 0.6875, 1e-10);
  ASSERT_EQ(ZKI_calcRegIncompleteBetaFunction(0.3, 1, 1, &v), 0);
  EXPECT_NEAR(v, 0.3, 1e-10);
  ASSERT_EQ(ZKI_calcRegIncompleteBetaFunction(0.7, 0.5, 0.5, &v), 0);
  EXPECT_NEAR(v, 0.6309898804344546, 1e-10);
  for (double x : {0.0, 1.0}) {
    ASSERT_EQ(ZKI_calcRegIncompleteBetaFunction(x, 2, 3, &v), 0);
    EXPECT_EQ(v, x);
  }
  v = kUntouched;
  EXPECT_EQ(ZKI_calcRegIncompleteBetaFunction(0.5, 0, 3, &v), ZKERR_DIST_BAD_PARAMETERS);
  EXPECT_EQ(ZKI_calcRegIncompleteBetaFunction(1.5, 2, 3, &v), ZKERR_DIST_BAD_VALUE);
  EXPECT_EQ(ZKI_calcRegIncompleteBetaFunction(NAN, 2, 3, &v), ZKERR_DIST_BAD_VALUE);
  EXPECT_EQ(v, kUntouched);
  EXPECT_EQ(ZKI_calcRegIncompleteBetaFunction(0.5, 2, 3, nullptr), ZKERR_NULL_POINTER);
}

TEST(DistrIncompleteMembers, GammaFamilyLimits) {
  double limit = kUntouched;
  EXPECT_EQ(ZKcalcLimitingXGamma(1, 0.5, 2, &limit), ZKERR_DIST_NO_LIMITING_PDF);
  EXPECT_EQ(limit, kUntouched);
  EXPECT_EQ(ZKcalcLimitingXGamma(0, 3, 1, &limit), ZKERR_DIST_SCALE_OUT_OF_RANGE);
  EXPECT_EQ(ZKcalcLimitingXGamma(1, 0, 1, &limit), ZKERR_DIST_SHAPE_OUT_OF_RANGE);
  EXPECT_EQ(limit, kUntouched);
  EXPECT_EQ(ZKcalcLimitingXChiSquare(1, 2, &limit), ZKERR_DIST_NO_LIMITING_PDF);
  EXPECT_EQ(limit, 0.0);
  limit = kUntouched;
  EXPECT_EQ(ZKcalcLimitingXChiSquare(-1, 1, &limit), ZKERR_DIST_BAD_PARAMETERS);
  EXPECT_EQ(limit, 0.0);
  ASSERT_EQ(ZKcalcLimitingXExponential(2, &limit), 0);
  EXPECT_DOUBLE_EQ(limit, -std::log(5e-16) / 2);

  // The upper and lower limits of shape 3 are where the density is 1e-15, as far as the root
  // search resolves it (it stops once |f(x)| <= 1e-17·(|x| + 1)); with shape <= 1 every
  // `which` but 2 asks for the upper limit.
  double upper = 0;
  double lower = 0;
  ASSERT_EQ(ZKcalcLimitingXGamma(1, 3, 1, &upper), 0);
  ASSERT_EQ(ZKcalcLimitingXGamma(1, 3, 7, &lower), 0);
  for (double x : {upper, lower}) {
    double density = 0;
    ASSERT_EQ(ZKI_calcPdfGammaForLimit(x, 1, 3, &density), 0);
    EXPECT_NEAR(density, 1e-15, 1e-17 * (x + 1)) << x;
  }
  EXPECT_GT(upper, 2);
  EXPECT_LT(lower, 2);
  double other = 0;
  ASSERT_EQ(ZKcalcLimitingXGamma(1, 0.5, 7, &other), 0);
  ASSERT_EQ(ZKcalcLimitingXGamma(1, 0.5, 1, &limit), 0);
  EXPECT_EQ(other, limit);

  // The inverses at p = 0 and 1 give these limits, flagged as truncated.
  double x = 0;
  EXPECT_EQ(ZKcalcCdfInverseGamma(0, 1, 3, &x), ZKERR_DIST_VALUE_TRUNCATED);
  EXPECT_EQ(x, lower);
  EXPECT_EQ(ZKcalcCdfInverseGamma(1, 1, 3, &x), ZKERR_DIST_VALUE_TRUNCATED);
  EXPECT_EQ(x, upper);
  ASSERT_EQ(ZKcalcLimitingXChiSquare(4, 2, &limit), 0);
  EXPECT_EQ(ZKcalcCdfInverseChiSquare(0, 4, &x), ZKERR_DIST_VALUE_TRUNCATED);
  EXPECT_EQ(x, limit);
  ASSERT_EQ(ZKcalcLimitingXGamma(1, 1, 1, &limit), 0);
  EXPECT_EQ(ZKcalcCdfInverseExponential(1, 1, &x), ZKERR_DIST_VALUE_TRUNCATED);
  EXPECT_EQ(x, limit);

  // A shape within 1e-14 of 3 takes the exact ln Γ(3) = ln 2.
  double density = 0;
  ASSERT_EQ(ZKI_calcPdfGammaForLimit(2, 1, 2.9999999999999996, &density), 0);
  EXPECT_DOUBLE_EQ(density, 2 * std::exp(-2.0));
}

TEST(DistrIncompleteMembers, FAndTLimits) {
  double limit = kUntouched;
  EXPECT_EQ(ZKcalcLimitingXFDist(2, 5, 2, &limit), ZKERR_DIST_NO_LIMITING_PDF);
  EXPECT_EQ(limit, kUntouched);
  double upper = 0;
  ASSERT_EQ(ZKcalcLimitingXFDist(2, 5, 3, &limit), 0);
  ASSERT_EQ(ZKcalcLimitingXFDist(2, 5, 1, &upper), 0);
  EXPECT_EQ(limit, upper);
  double density = 0;
  ASSERT_EQ(ZKcalcPdfFDist(upper * (1 - 1e-9), 2, 5, &density), 0);
  EXPECT_NEAR(density, 1e-15, 1e-17 * (upper + 1));
  EXPECT_EQ(ZKcalcPdfFDist(upper * 1.01, 2, 5, &density), ZKERR_DIST_VALUE_TRUNCATED);
  EXPECT_EQ(density, 0);

  double lower = 0;
  double x = 0;
  ASSERT_EQ(ZKcalcLimitingXFDist(5, 5, 2, &lower), 0);
  ASSERT_EQ(ZKcalcLimitingXFDist(5, 5, 1, &upper), 0);
  EXPECT_EQ(ZKcalcCdfInverseFDist(0, 5, 5, &x), ZKERR_DIST_VALUE_TRUNCATED);
  EXPECT_EQ(x, lower);
  EXPECT_EQ(ZKcalcCdfInverseFDist(1, 5, 5, &x), ZKERR_DIST_VALUE_TRUNCATED);
  EXPECT_EQ(x, upper);

  const struct {
    double nu;
    double limit;
  } kT[] = {{1, 17841241.161542118},
            {2, 99999.99999066482},
            {5, 601.6874864558412},
            {30, 15.243049731718601},
            {1000, 8.335431410132168}};
  for (const auto &t : kT) {
    double lo = 0;
    double hi = 0;
    ASSERT_EQ(ZKcalcLimitingXStudentsT(t.nu, &lo, &hi), 0);
    EXPECT_NEAR(hi, t.limit, 1e-9 * t.limit) << t.nu;
    EXPECT_EQ(lo, -hi);
    EXPECT_EQ(ZKcalcCdfInverseStudentsT(1, t.nu, &x), ZKERR_DIST_VALUE_TRUNCATED);
    EXPECT_EQ(x, hi);
  }
  // With one degree of freedom the 1e-8 quantile (-3.2e7) lies beyond the lower limit.
  double lo = 0;
  double hi = 0;
  ASSERT_EQ(ZKcalcLimitingXStudentsT(1, &lo, &hi), 0);
  EXPECT_EQ(ZKcalcCdfInverseStudentsT(1e-8, 1, &x), ZKERR_DIST_VALUE_TRUNCATED);
  EXPECT_EQ(x, lo);
  EXPECT_EQ(ZKcalcLimitingXStudentsT(0, &lo, &hi), ZKERR_DIST_BAD_PARAMETERS);
}

TEST(DistrIncompleteMembers, DiscreteLimits) {
  int limit = -1;
  ASSERT_EQ(ZKcalcLimitingXNegativeBinomial(5, 0.5, 1, &limit), 0);
  EXPECT_EQ(limit, 65);
  ASSERT_EQ(ZKcalcLimitingXNegativeBinomial(5, 0.5, 2, &limit), 0);
  EXPECT_EQ(limit, 0);
  // r = 200, q = 0.5: masses below 1e-15 on both sides of the mean 200.
  ASSERT_EQ(ZKcalcLimitingXNegativeBinomial(200, 0.5, 0, &limit), 0);
  double below = 0;
  double at = 0;
  ZKcalcPdfNegativeBinomial(limit, 200, 0.5, &below);
  ZKcalcPdfNegativeBinomial(limit + 1, 200, 0.5, &at);
  EXPECT_LT(below, 1e-15);
  EXPECT_GE(at, 1e-15);
  EXPECT_EQ(ZKcalcLimitingXNegativeBinomial(5, 1, 1, &limit), ZKERR_DIST_BAD_PARAMETERS);

  ASSERT_EQ(ZKcalcLimitingXPoisson(4, 1, &limit), 0);
  EXPECT_EQ(limit, 29);
  ASSERT_EQ(ZKcalcLimitingXPoisson(4, 2, &limit), 0);
  EXPECT_EQ(limit, 0);
  ASSERT_EQ(ZKcalcLimitingXPoisson(0, 1, &limit), 0);
  EXPECT_EQ(limit, 0);
  // λ = 100: the limits are where the masses fall below 1e-15, and the inverse's ends.
  int lower = 0;
  int upper = 0;
  ASSERT_EQ(ZKcalcLimitingXPoisson(100, 2, &lower), 0);
  ASSERT_EQ(ZKcalcLimitingXPoisson(100, 1, &upper), 0);
  double mass = 0;
  ZKcalcPdfPoissonUsingLog(lower, 100, &mass);
  EXPECT_LT(mass, 1e-15);
  ZKcalcPdfPoissonUsingLog(lower + 1, 100, &mass);
  EXPECT_GE(mass, 1e-15);
  ZKcalcPdfPoissonUsingLog(upper, 100, &mass);
  EXPECT_LT(mass, 1e-15);
  int k = 0;
  EXPECT_EQ(ZKcalcCdfInversePoisson(0, 100, &k), ZKERR_DIST_VALUE_TRUNCATED);
  EXPECT_EQ(k, lower);
  EXPECT_EQ(ZKcalcCdfInversePoisson(1, 100, &k), ZKERR_DIST_VALUE_TRUNCATED);
  EXPECT_EQ(k, upper);
}

TEST(DistrIncompleteMembers, PoissonClosedForms) {
  double v = 0;
  ASSERT_EQ(ZKcalcPdfPoissonUsingLog(3, 2, &v), 0);
  EXPECT_NEAR(v, 0.1804470443154836, 1e-15);
  // Far in the tail, where the sweep truncates, the closed forms still give a value.
  ASSERT_EQ(ZKcalcPdfPoissonUsingLog(40, 4, &v), 0);
  EXPECT_GT(v, 0);
  ASSERT_EQ(ZKcalcCdfPoissonUsingGamma(4, 4, &v), 0);
  EXPECT_NEAR(v, 0.6288369351798734, 1e-14);
  for (int k : {0, 3}) {
    ASSERT_EQ(ZKcalcPdfPoissonUsingLog(k, 0, &v), 0);
    EXPECT_EQ(v, k == 0 ? 1 : 0);
    ASSERT_EQ(ZKcalcCdfPoissonUsingGamma(k, 0, &v), 0);
    EXPECT_EQ(v, 1);
  }
  EXPECT_EQ(ZKcalcCdfPoissonUsingGamma(-1, 2, &v), ZKERR_DIST_BAD_VALUE);
  EXPECT_EQ(v, 0);
}

// The Multiple variants against their plain twins, and the caller-held table's life.
TEST(DistrIncompleteMembers, MultipleVariantsReadTheSameDistribution) {
  std::vector<double> array(5000);
  ASSERT_EQ(ZKinitializeCdfArray(array.data(), 5000), 0);
  for (int k = 0; k <= 30; ++k) {
    double plain = 0;
    double multi = 0;
    const int code = ZKcalcPdfBinomial(k, 30, 0.3, &plain);
    EXPECT_EQ(ZKcalcMultiplePdfBinomial(k, 30, 0.3, array.data(), &multi), code);
    EXPECT_EQ(plain, multi);
    ZKcalcCdfPoisson(k, 7.5, &plain);
    ZKcalcMultipleCdfPoisson(k, 7.5, array.data(), &multi);
    EXPECT_NEAR(plain, multi, 1e-14) << k;
    ZKcalcCdfNegativeBinomial(k, 3, 0.4, &plain);
    ASSERT_EQ(ZKcalcMultipleCdfNegativeBinomial(k, 3, 0.4, array.data(), &multi), 0);
    EXPECT_NEAR(plain, multi, 1e-10) << k;
    if (k <= 6) {
      ZKcalcCdfHyperGeometric(k, 40, 6, 12, &plain);
      ASSERT_EQ(ZKcalcMultipleCdfHyperGeometric(k, 40, 6, 12, array.data(), &multi), 0);
      EXPECT_EQ(plain, multi);
    }
  }
  int k = -1;
  ASSERT_EQ(ZKcalcMultipleCdfInverseBinomial(1, 1000, 0.5, array.data(), &k), 0);
  EXPECT_EQ(k, 1000);
  ASSERT_EQ(ZKcalcMultipleCdfInverseNegativeBinomial(0.5, 5, 0.5, array.data(), &k), 0);
  EXPECT_EQ(k, 4);
  ASSERT_EQ(ZKcalcMultipleCdfInverseHyperGeometric(1, 10, 4, 3, array.data(), &k), 0);
  EXPECT_EQ(k, 3);
  ASSERT_EQ(ZKcalcMultipleCdfInversePoisson(0.6288, 4, array.data(), &k), 0);
  EXPECT_EQ(k, 4);
  // The point mass of a mean of 0 gives 0 for every p, 1 included.
  for (double p : {0.0, 0.5, 1.0}) {
    ASSERT_EQ(ZKcalcMultipleCdfInversePoisson(p, 0, array.data(), &k), 0);
    EXPECT_EQ(k, 0);
  }
  double v = 0;
  ASSERT_EQ(ZKcalcMultiplePdfPoisson(0, 0, array.data(), &v), 0);
  EXPECT_EQ(v, 1);
  EXPECT_EQ(ZKcalcMultiplePdfPoisson(1, 4, nullptr, &v), ZKERR_NULL_POINTER);
}

TEST(DistrIncompleteMembers, TableIsBuiltOncePerParameterSet) {
  std::vector<double> array(200);
  ASSERT_EQ(ZKinitializeCdfArray(array.data(), 200), 0);
  double v = 0;
  ASSERT_EQ(ZKcalcMultipleCdfPoisson(4, 4, array.data(), &v), 0);
  EXPECT_NEAR(v, 0.6288369351798734, 1e-14);
  EXPECT_EQ(array[0], 706);
  EXPECT_EQ(array[5], 4);
  // Mark the entry of 4: a second call with the same mean reads the table as it stands.
  const int slot = static_cast<int>(array[4] + 4 - array[2]);
  array[slot] = 0.25;
  ASSERT_EQ(ZKcalcMultipleCdfPoisson(4, 4, array.data(), &v), 0);
  EXPECT_EQ(v, 0.25);
  ASSERT_EQ(ZKcalcMultipleCdfPoisson(4, 4.5, array.data(), &v), 0);
  EXPECT_EQ(array[5], 4.5);
  ZKcalcCdfPoisson(4, 4.5, &array[199]);
  EXPECT_NEAR(v, array[199], 1e-14);
}

TEST(DistrIncompleteMembers, TooSmallArraysAreRefusedAndLeftEmpty) {
  // Poisson keeps its table from slot 6, negative binomial from 7, hypergeometric from 8:
  // arrays ending at or just past that slot cannot hold one (before, the larger starts were
  // written past the end of such arrays).
  for (int size : {6, 7, 8, 9}) {
    std::vector<double> array(size + 4, -7.0);
    ASSERT_EQ(ZKinitializeCdfArray(array.data(), size), 0);
    double v = kUntouched;
    if (size <= 8) {
      EXPECT_EQ(ZKcalcMultipleCdfPoisson(4, 4, array.data(), &v), ZKERR_ARRAY_OUT_OF_BOUNDS);
      EXPECT_EQ(array[0], 0);
    }
    EXPECT_EQ(ZKcalcMultiplePdfNegativeBinomial(3, 5, 0.5, array.data(), &v),
              ZKERR_ARRAY_OUT_OF_BOUNDS);
    EXPECT_EQ(array[0], 0);
    EXPECT_EQ(ZKcalcMultiplePdfHyperGeometric(1, 10, 4, 3, array.data(), &v),
              ZKERR_ARRAY_OUT_OF_BOUNDS);
    EXPECT_EQ(array[0], 0);
    for (int s = size; s < size + 4; ++s) EXPECT_EQ(array[s], -7.0) << size;
  }
  // A table that fits the next larger array is built there.
  std::vector<double> array(40);
  ASSERT_EQ(ZKinitializeCdfArray(array.data(), 40), 0);
  double v = 0;
  EXPECT_EQ(ZKcalcMultiplePdfHyperGeometric(1, 10, 4, 3, array.data(), &v), 0);
  EXPECT_NEAR(v, 0.5, 1e-14);
}

TEST(DistrIncompleteMembers, DiscreteInverseOfDistributionGivesThePointBack) {
  const struct {
    const char *member;
    double params[3];
    int from;
    int to;
  } kRanges[] = {
      {"binomial", {40, 0.35, 0}, 0, 40},
      {"negbinomial", {2.5, 0.3, 0}, 0, 60},
      {"hypergeometric", {60, 25, 20}, 0, 20},
      {"poisson", {12.5, 0, 0}, 0, 45},
  };
  for (const auto &r : kRanges) {
    const Member *m = find_member(r.member);
    for (int k = r.from; k <= r.to; ++k) {
      double below = 0;
      double at = 0;
      if (m->cdf(r.params, k, &at) != 0) continue;
      if (k > r.from) m->cdf(r.params, k - 1, &below);
      if (at - below < 1e-12) continue;
      double back = -1;
      ASSERT_EQ(m->inverse(r.params, (below + at) / 2, &back), 0) << r.member << " " << k;
      EXPECT_EQ(back, k) << r.member;
      ASSERT_EQ(m->inverse(r.params, std::min(at, 1.0), &back), 0) << r.member << " " << k;
      EXPECT_EQ(back, k) << r.member << " at F(k)";
    }
  }
}

// How many terms the series and continued fractions take, and what they give, at ordinary and
// extreme shapes (values from scipy.special, except where noted). The caps end the hopeless
// cases (one tiny shape with x within 1e-6 of 1) with 2349 instead of running for hours.
TEST(DistrIncompleteMembers, SeriesTermsStayBounded) {
  const struct {
    double x;
    double a;
    double b;
    double expected;
    double tolerance;
    int max_terms;
    int code;
  } kBeta[] = {
      {0.5, 2, 3, 0.6875, 1e-10, 2, 0},
      {0.5, 1000, 1000, 0.5, 1e-10, 185, 0},
      {0.5, 1e7, 1e7, 0.5, 1e-7, 18585, 0},
      {0.001, 0.01, 0.01, 0.46670738608769125, 1e-10, 5, 0},
      {0.99, 1e4, 0.7, 4.338832082902386e-45, 1e-52, 11, 0},
      {0.9999, 1e4, 0.7, 0.2388024565511524, 1e-10, 178083, 0},
      {1 - 1e-6, 1e4, 0.001, 0, 1, 10000000, ZKERR_DIST_ROOT_ITERATION_LIMIT},
  };
  for (const auto &c : kBeta) {
    double value = kUntouched;
    int terms = 0;
    EXPECT_EQ(distr_incomplete_beta(c.x, c.a, c.b, distr_log_beta(c.a, c.b), &value, &terms),
              c.code);
    EXPECT_LE(terms, c.max_terms) << c.x << " " << c.a << " " << c.b;
    if (c.code == 0) {
      EXPECT_NEAR(value, c.expected, c.tolerance) << c.a << " " << c.b;
    }
  }
  const struct {
    double y;
    double k;
    double expected;
    double rel;
    int max_terms;
  } kGamma[] = {
      {0.3, 0.5, 0.5614219739190001, 1e-10, 13},
      {10, 0.5, 0.9999922557835689, 1e-10, 15},
      {9.5, 10, 0.47817397776279236, 1e-13, 37},
      {10.5, 10, 0.6028674006491896, 1e-13, 9},
      {9900, 1e4, 0.15865119219356463, 1e-11, 772},
      {10100, 1e4, 0.8413487504471796, 1e-11, 123},
      // A 50-digit sum of the series (scipy 1.10 gives 9.9999999999985e-07 here).
      {995253.7734127986, 1e6, 1.0000071249255554e-06, 1e-9, 5059},
      {1e10, 1e10, 0.5, 1e-5, 19459},
  };
  for (const auto &c : kGamma) {
    int fault = -1;
    int terms = 0;
    const double value =
        distr_incomplete_gamma(c.y, c.k, distr_gamma_log_gamma(c.k), &fault, &terms);
    EXPECT_EQ(fault, 0);
    EXPECT_LE(terms, c.max_terms) << c.y << " " << c.k;
    EXPECT_NEAR(value, c.expected, c.rel * c.expected) << c.y << " " << c.k;
  }
  int fault = 0;
  EXPECT_EQ(distr_incomplete_gamma(1, 0, 0, &fault), 0);
  EXPECT_EQ(fault, 1);
  EXPECT_EQ(distr_incomplete_gamma(-1, 2, 0, &fault), 0);
  EXPECT_EQ(fault, 2);
}

}  // namespace
