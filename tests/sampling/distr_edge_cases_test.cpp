// The members' own edge cases: fixed limits and their truncation codes, point masses for a zero
// scale, the order of checks (and that a failed check writes nothing), and the known values the
// library's approximations give.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "sampling/distr_auxiliary.h"
#include "tests/sampling/distr_members.h"
#include "zunka.h"

namespace {

// No row or expected result comes near this number, so finding it still in the output proves that
// a refused call left the output alone.
constexpr double kUntouched = -12345.0;
// The standard normal density is 1e-15 here: x²/2 = 33.6199 plus ln √(2π) = 0.9189 gives 34.5388,
// which is -ln(1e-15).
constexpr double kNormalLimit = 8.199980227013494;
// The same cut-off for the standard Cauchy: 1/(π·(1 + x²)) falls to 1e-15 where x² is about
// 3.183e14, so x is about 1.784e7.
constexpr double kCauchyLimit = 17841241.161529936;

// One call through the member table and its full outcome. Code and value are checked
// independently, because a non-zero code can come with a written value (a truncated cdf gives 0 or
// 1) or with none.
struct PointCase {
  const char *member;
  // Must be exactly "pdf", "cdf" or "inv"; the test picks the function by comparing this text.
  const char *function;
  // In the order the member expects, with 0 in the slots it does not use. The order matters for
  // reading the codes: Weibull takes scale then shape, so {0, 2} is a point mass at 0 while {1, 0}
  // is a bad shape; triangular takes minimum, maximum, mode.
  double params[3];
  // The point for pdf and cdf, but the probability for inv.
  double x;
  int code;
  double expected;  // kUntouched: nothing may be written
};

// Values the formulas give with their constants as written, to 1e-15 relative.
const PointCase kCases[] = {
    {"normal", "pdf", {0, 1, 0}, 0, 0, 0.39894228040148305},
    {"normal", "pdf", {0, 1, 0}, 8.2, ZKERR_DIST_VALUE_TRUNCATED, 0},
    {"normal", "cdf", {2, 3, 0}, 2, 0, 0.5},
    {"normal", "cdf", {0, 1, 0}, -8.3, ZKERR_DIST_VALUE_TRUNCATED, 0},
    {"normal", "cdf", {0, 1, 0}, 8.3, ZKERR_DIST_VALUE_TRUNCATED, 1},
    {"normal", "inv", {0, 1, 0}, 0.975, 0, 1.959963986120195},
    {"normal", "inv", {0, 1, 0}, 0.01, 0, -2.326347874388028},
    {"normal", "inv", {5, 2, 0}, 0.5, 0, 5},
    {"normal", "inv", {5, 2, 0}, 0, ZKERR_DIST_VALUE_TRUNCATED, 5 - 2 * kNormalLimit},
    {"normal", "inv", {5, 2, 0}, 1, ZKERR_DIST_VALUE_TRUNCATED, 5 + 2 * kNormalLimit},
    {"normal", "pdf", {1, 0, 0}, 1, 0, 1e30},
    {"normal", "pdf", {1, 0, 0}, 1.5, 0, 0},
    {"normal", "cdf", {1, 0, 0}, 0.999, 0, 0},
    {"normal", "cdf", {1, 0, 0}, 1, 0, 1},
    {"normal", "inv", {1, 0, 0}, 0.3, 0, 1},
    {"normal", "pdf", {0, -1, 0}, 0, ZKERR_DIST_BAD_STD_DEVIATION, kUntouched},
    {"normal", "inv", {0, -1, 0}, 1.5, ZKERR_DIST_BAD_STD_DEVIATION, kUntouched},
    {"normal", "inv", {0, 1, 0}, 1.5, ZKERR_DIST_BAD_PROBABILITY, kUntouched},
    {"lognormal", "pdf", {0, 1, 0}, 1, 0, 0.39894228040148305},
    {"lognormal", "pdf", {0, -1, 0}, 0, ZKERR_DIST_BAD_VALUE, kUntouched},
    {"lognormal", "pdf", {0, 0, 0}, 1, ZKERR_DIST_BAD_STD_DEVIATION, kUntouched},
    {"lognormal", "cdf", {1, 2, 0}, std::exp(1.0), 0, 0.5},
    {"lognormal", "cdf", {0, 1, 0}, std::exp(8.3), ZKERR_DIST_VALUE_TRUNCATED, 1},
    {"lognormal", "inv", {1, 2, 0}, 0.5, 0, std::exp(1.0)},
    {"lognormal", "inv", {0, 1, 0}, 0, ZKERR_DIST_VALUE_TRUNCATED, std::exp(-kNormalLimit)},
    {"cauchy", "pdf", {0, 1, 0}, 0, 0, 1 / 3.141592653589},
    {"cauchy", "cdf", {0, 1, 0}, 2e7, ZKERR_DIST_VALUE_TRUNCATED, 1},
    {"cauchy", "cdf", {0, 1, 0}, -2e7, ZKERR_DIST_VALUE_TRUNCATED, 0},
    {"cauchy", "inv", {3, 2, 0}, 0.5, 0, 3},
    {"cauchy", "inv", {3, 2, 0}, 1, ZKERR_DIST_VALUE_TRUNCATED, 3 + 2 * kCauchyLimit},
    {"cauchy", "pdf", {3, 0, 0}, 3, 0, 1e30},
    {"cauchy", "pdf", {3, -1, 0}, 3, ZKERR_DIST_SCALE_OUT_OF_RANGE, kUntouched},
    {"geometric", "pdf", {1, 0, 0}, 0, 0, 1},
    {"geometric", "cdf", {0.5, 0, 0}, 2, 0, 0.875},
    {"geometric", "pdf", {0.5, 0, 0}, -1, ZKERR_DIST_BAD_VALUE, 0},
    {"geometric", "pdf", {0, 0, 0}, 1, ZKERR_DIST_BAD_PARAMETERS, kUntouched},
    {"geometric", "inv", {0.5, 0, 0}, 0.75, 0, 2},
    {"geometric", "inv", {0.5, 0, 0}, 0.74, 0, 1},
    {"geometric", "inv", {0.5, 0, 0}, 0, 0, 0},
    {"geometric", "inv", {1, 0, 0}, 0.9, 0, 0},
    // p = 1 has no finite quantile: the largest int, flagged as truncated.
    {"geometric", "inv", {0.5, 0, 0}, 1, ZKERR_DIST_VALUE_TRUNCATED, INT_MAX},
    {"geometric", "inv", {1, 0, 0}, 1, ZKERR_DIST_VALUE_TRUNCATED, INT_MAX},
    {"geometric", "inv", {1e-300, 0, 0}, 0.5, ZKERR_DIST_VALUE_TRUNCATED, INT_MAX},
    {"gumbel", "pdf", {2, 0, 0}, 2, 0, 1e30},
    {"gumbel", "inv", {2, 0, 0}, 0.7, 0, 2},
    {"gumbel", "cdf", {0, 1, 0}, 34.4, ZKERR_DIST_VALUE_TRUNCATED, 1},
    {"gumbel", "cdf", {0, 1, 0}, 34.3, 0, 0.99999999999999878},
    {"gumbel", "inv", {0, 1, 0}, 0, ZKERR_DIST_VALUE_TRUNCATED, -3.643261368614092},
    {"laplace", "inv", {4, 3, 0}, 0.5, 0, 4},
    {"laplace", "inv", {0, 1, 0}, 1, ZKERR_DIST_VALUE_TRUNCATED, 35.23192357547063},
    {"laplace", "pdf", {0, 1, 0}, 35.3, ZKERR_DIST_VALUE_TRUNCATED, 0},
    {"logistic", "inv", {4, 3, 0}, 0.5, 0, 4},
    {"logistic", "cdf", {0, 1, 0}, 35, ZKERR_DIST_VALUE_TRUNCATED, 1},
    {"logarithmic", "pdf", {0.5, 0, 0}, 1, 0, 0.7213475204444817},
    {"logarithmic", "inv", {0.5, 0, 0}, 0.7213475204444817, 0, 1},
    {"logarithmic", "inv", {0.5, 0, 0}, 0.75, 0, 2},
    {"logarithmic", "inv", {0.5, 0, 0}, 0, 0, 0},
    {"logarithmic", "inv", {0.9, 0, 0}, 0.5, 0, 2},
    {"logarithmic", "inv", {0.9, 0, 0}, 0.9, 0, 9},
    {"logarithmic", "inv", {0.9, 0, 0}, 0.99, 0, 24},
    {"logarithmic", "inv", {0.9, 0, 0}, 0.9999999999999995, ZKERR_DIST_VALUE_TRUNCATED, 267},
    {"logarithmic", "pdf", {0.5, 0, 0}, 0, ZKERR_DIST_BAD_VALUE, 0},
    {"logarithmic", "inv", {0.99995, 0, 0}, 0.5, ZKERR_DIST_BAD_PARAMETERS, kUntouched},
    {"pareto", "pdf", {1, 2, 0}, 1, 0, 2},
    {"pareto", "pdf", {1, 2, 0}, 2, 0, 0.25},
    {"pareto", "cdf", {1, 2, 0}, 2, 0, 0.75},
    {"pareto", "inv", {1, 2, 0}, 0.75, 0, 2},
    {"pareto", "pdf", {1, 2, 0}, 200000, ZKERR_DIST_VALUE_TRUNCATED, 0},
    {"pareto", "pdf", {1, 2, 0}, 0.5, 0, 0},
    {"pareto", "cdf", {1, 2, 0}, 0.5, 0, 0},
    {"pareto", "inv", {1, 2, 0}, 1, ZKERR_DIST_VALUE_TRUNCATED, 125992.10498948742},
    {"pareto", "pdf", {0, 2, 0}, 1, ZKERR_DIST_SCALE_OUT_OF_RANGE, kUntouched},
    {"pareto", "pdf", {1, 0, 0}, 1, ZKERR_DIST_SHAPE_OUT_OF_RANGE, kUntouched},
    {"triangular", "pdf", {0, 2, 1}, 1, 0, 1},
    {"triangular", "cdf", {0, 2, 1}, 1, 0, 0.5},
    {"triangular", "inv", {0, 2, 1}, 0.5, 0, 1},
    {"triangular", "pdf", {0, 1, 1}, 1, 0, 2},
    {"triangular", "cdf", {0, 1, 1}, 1, 0, 1},
    {"triangular", "inv", {0, 1, 1}, 1, 0, 1},
    {"triangular", "pdf", {3, 3, 3}, 3, 0, 1e30},
    {"triangular", "cdf", {3, 3, 3}, 2.9, 0, 0},
    {"triangular", "cdf", {3, 3, 3}, 3, 0, 1},
    {"triangular", "inv", {3, 3, 3}, 0.2, 0, 3},
    {"triangular", "pdf", {0, 2, 3}, 1, ZKERR_DIST_BAD_PARAMETERS, kUntouched},
    {"triangular", "inv", {2, 0, 1}, 0.5, ZKERR_DIST_BAD_PARAMETERS, kUntouched},
    {"uniform", "pdf", {2, 2, 0}, 2, 0, 1e30},
    {"uniform", "pdf", {2, 2, 0}, 2.5, 0, 0},
    {"uniform", "inv", {2, 2, 0}, 0.4, 0, 2},
    {"uniform", "pdf", {0, 4, 0}, 0, 0, 0.25},
    {"uniform", "pdf", {0, 4, 0}, 4, 0, 0.25},
    {"uniform", "cdf", {0, 4, 0}, 0, 0, 0},
    {"uniform", "cdf", {0, 4, 0}, 4, 0, 1},
    {"uniform", "cdf", {4, 0, 0}, 1, ZKERR_DIST_BAD_PARAMETERS, kUntouched},
    {"weibull", "pdf", {1, 1, 0}, 0, 0, 1},
    {"weibull", "pdf", {1, 1, 0}, 2, 0, 0.1353352832366127},
    {"weibull", "cdf", {1, 1, 0}, 2, 0, 0.8646647167633873},
    {"weibull", "inv", {1, 1, 0}, 0.5, 0, 0.6931471805599453},
    {"weibull", "inv", {2, 3, 0}, 0.5, 0, 1.7699940890010355},
    {"weibull", "pdf", {1, 1, 0}, 40, ZKERR_DIST_VALUE_TRUNCATED, 0},
    {"weibull", "pdf", {0, 2, 0}, 0, 0, 1e30},
    {"weibull", "cdf", {0, 2, 0}, -0.5, 0, 0},
    {"weibull", "cdf", {0, 2, 0}, 0, 0, 1},
    {"weibull", "inv", {0, 2, 0}, 0.7, 0, 0},
    {"weibull", "inv", {1, 2, 0}, 0, 0, 0},
    {"weibull", "pdf", {1, 2, 0}, -1, 0, 0},
    {"weibull", "cdf", {1, 2, 0}, -1, 0, 0},
    {"weibull", "pdf", {1, 0, 0}, 1, ZKERR_DIST_SHAPE_OUT_OF_RANGE, kUntouched},
    {"weibull", "inv", {-1, 0, 0}, 0.5, ZKERR_DIST_SHAPE_OUT_OF_RANGE, kUntouched},
};

// Going through the member table gives continuous and discrete functions one signature, so a new
// edge case needs only a new row.
TEST(DistrEdgeCases, MembersGiveTheirFixedValuesCodesAndLimits) {
  for (const PointCase &c : kCases) {
    // A misspelt member has to stop the test here, since the next lines dereference the pointer.
    const Member *m = find_member(c.member);
    ASSERT_NE(m, nullptr) << c.member;
    const std::string fn = c.function;
    const MemberFunction f = fn == "pdf" ? m->pdf : fn == "cdf" ? m->cdf : m->inverse;
    // Reset for each row; otherwise a value left by the previous row could pass for one this call
    // wrote.
    double got = kUntouched;
    const int code = f(c.params, c.x, &got);
    // The label has only the first two parameters, at six decimals: a geometric parameter of
    // 1e-300 reads as 0.000000, and a triangular mode does not appear.
    const std::string what = std::string(c.member) + " " + fn + "(" + std::to_string(c.params[0]) +
                             ", " + std::to_string(c.params[1]) + ") at " + std::to_string(c.x);
    EXPECT_EQ(code, c.code) << what;
    // Discrete inverses are whole numbers and must match exactly: the geometric with 0.5 has F(1)
    // = 0.75, and its rows want 1 for p = 0.74 but 2 for p = 0.75. Everything else gets a relative
    // 1e-15, so an expected 0 also means exactly 0, and an untouched output may differ from its
    // marker by only about 1.2e-11.
    if (m->discrete && c.function == fn && fn == "inv")
      EXPECT_EQ(got, c.expected) << what;
    else
      EXPECT_NEAR(got, c.expected, 1e-15 * std::fabs(c.expected)) << what;
  }
}

// Approaches the limit from inside; the table's row at 8.2 covers the outside, so together they
// confine the cut-off to a gap of 0.01.
TEST(DistrEdgeCases, NormalTruncatesOnlyBeyondItsLimit) {
  double value = 0;
  // At 8.19 the density is about 1.085e-15, still just above the cut-off, so it must be returned
  // without a truncation code.
  EXPECT_EQ(ZKcalcPdfNormal(8.19, 0, 1, &value), 0);
  EXPECT_GT(value, 0);
  double lower = 0;
  double upper = 0;
  // The limits belong to the standard normal and take no mean or deviation; the inverse rows scale
  // them, as in 5 - 2·8.19998 for p = 0.
  EXPECT_EQ(ZKcalcLimitingXNormal(&lower, &upper), 0);
  EXPECT_EQ(upper, kNormalLimit);
  EXPECT_EQ(lower, -kNormalLimit);
}

TEST(DistrEdgeCases, DerivativesAndTheirScaleRules) {
  // Shared by the whole test: the first three calls must leave it alone, and later checks rely on
  // the value the preceding call wrote.
  double d = kUntouched;
  // A zero scale is accepted by the densities, which treat it as a point mass, but a point mass
  // has no slope, so the derivatives refuse it.
  EXPECT_EQ(ZKcalcFirstPdfDerivativeCauchy(1, 0, 0, &d), ZKERR_DIST_SCALE_OUT_OF_RANGE);
  EXPECT_EQ(ZKcalcFirstPdfDerivativeGumbel(1, 0, 0, &d), ZKERR_DIST_SCALE_OUT_OF_RANGE);
  // At x equal to the location the Laplace density has a corner, with slopes of opposite sign on
  // its two sides.
  EXPECT_EQ(ZKcalcFirstPdfDerivativeLaplace(2, 2, 1, &d), ZKERR_DIST_NO_DERIVATIVE);
  EXPECT_EQ(d, kUntouched);
  // The slope is -f(x)/x·(1 + (ln x - μ)/σ²); at x = 1 with μ = 0 and σ = 1 this reduces to -f(1),
  // the negated normal peak.
  EXPECT_EQ(ZKcalcFirstPdfDerivativeLogNormal(1, 0, 1, &d), 0);
  EXPECT_DOUBLE_EQ(d, -0.39894228040148305);
  // The mode is a corner too, but here the refusal writes 0, unlike the Laplace case; the previous
  // value was -0.3989, so the 0 must come from this call.
  EXPECT_EQ(ZKcalcFirstPdfDerivativeTriangular(1, 0, 2, 1, &d), ZKERR_DIST_NO_DERIVATIVE);
  EXPECT_EQ(d, 0);
  // The rising side has slope 2/((max - min)·(mode - min)) = 2/(2·1) = 1; the falling side mirrors
  // it with -1.
  EXPECT_EQ(ZKcalcFirstPdfDerivativeTriangular(0.5, 0, 2, 1, &d), 0);
  EXPECT_EQ(d, 1);
  EXPECT_EQ(ZKcalcFirstPdfDerivativeTriangular(1.5, 0, 2, 1, &d), 0);
  EXPECT_EQ(d, -1);
  // With scale 2 and shape 1 the density is 0.5·exp(-x/2), whose slope at 0 is -0.25. Swapping
  // scale and shape would give a different result.
  EXPECT_EQ(ZKcalcFirstPdfDerivativeWeibull(0, 2, 1, &d), 0);
  EXPECT_EQ(d, -0.25);
  EXPECT_EQ(ZKcalcFirstPdfDerivativeWeibull(1, 0, 1, &d), ZKERR_DIST_SCALE_OUT_OF_RANGE);
  EXPECT_EQ(ZKcalcFirstPdfDerivativeWeibull(1, 1, 0, &d), ZKERR_DIST_SHAPE_OUT_OF_RANGE);
  // Each derivative against a central difference of its density.
  struct Derivative {
    // Both pointers take (x, a, b, result), so one loop can feed the same arguments to a density
    // and to its derivative.
    int (*pdf)(double, double, double, double *);
    int (*derivative)(double, double, double, double *);
    double x, a, b;
  };
  // The two Laplace rows lie 0.9 to either side of the location 0.5, covering both signs of the
  // slope. A new row must keep x more than the step h away from any corner, or the difference
  // would straddle it.
  const Derivative kDerivatives[] = {
      {ZKcalcPdfCauchy, ZKcalcFirstPdfDerivativeCauchy, 0.7, 0.2, 1.5},
      {ZKcalcPdfGumbel, ZKcalcFirstPdfDerivativeGumbel, 1.3, 0.5, 2},
      {ZKcalcPdfLaplace, ZKcalcFirstPdfDerivativeLaplace, -0.4, 0.5, 2},
      {ZKcalcPdfLaplace, ZKcalcFirstPdfDerivativeLaplace, 1.4, 0.5, 2},
      {ZKcalcPdfLogistic, ZKcalcFirstPdfDerivativeLogistic, 2.5, 1, 0.7},
      {ZKcalcPdfLogNormal, ZKcalcFirstPdfDerivativeLogNormal, 2.5, 0.3, 0.7},
      {ZKcalcPdfWeibull, ZKcalcFirstPdfDerivativeWeibull, 1.2, 2, 3},
  };
  for (const Derivative &c : kDerivatives) {
    // The step balances two errors: the difference formula is off by about h²/6 times the third
    // derivative, near 1e-11, and rounding adds about 1e-16/h, also near 1e-11. Both stay well
    // under the 1e-8 tolerance.
    const double h = 1e-5;
    double up = 0;
    double down = 0;
    ASSERT_EQ(c.pdf(c.x + h, c.a, c.b, &up), 0);
    ASSERT_EQ(c.pdf(c.x - h, c.a, c.b, &down), 0);
    ASSERT_EQ(c.derivative(c.x, c.a, c.b, &d), 0);
    EXPECT_NEAR(d, (up - down) / (2 * h), 1e-8) << "at " << c.x;
  }
}

TEST(DistrEdgeCases, FixedStandardLimits) {
  // Neutral names, because the order of the outputs differs: Cauchy and logistic give the lower
  // limit first, Laplace the upper.
  double first = 0;
  double second = 0;
  EXPECT_EQ(ZKcalcLimitingXCauchy(&first, &second), 0);
  EXPECT_EQ(first, -kCauchyLimit);
  EXPECT_EQ(second, kCauchyLimit);
  EXPECT_EQ(ZKcalcLimitingXLaplace(&first, &second), 0);
  // This is -ln(5e-16), or 34.5388 + ln 2, whereas the logistic limit below is -ln(1e-15).
  EXPECT_EQ(first, 35.23192357547063);
  EXPECT_EQ(second, -35.23192357547063);
  EXPECT_EQ(ZKcalcLimitingXLogistic(&first, &second), 0);
  EXPECT_EQ(first, -34.538776394910684);
  EXPECT_EQ(second, 34.538776394910684);
  // The density 2/x³ reaches 1e-15 at the cube root of 2e15, about 125992.1. There is one output
  // only, as the support starts at the scale.
  EXPECT_EQ(ZKcalcLimitingXPareto(1, 2, &first), 0);
  EXPECT_NEAR(first, 125992.10498948742, 1e-10);
  int upper = 0;
  // The limit is the first count whose mass is not above 1e-15: for q = 0.5 the mass is about
  // 1.9e-15 at 44 and 9.1e-16 at 45.
  EXPECT_EQ(ZKcalcLimitingXLogarithmic(0.5, &upper), 0);
  EXPECT_EQ(upper, 45);
  EXPECT_EQ(ZKcalcLimitingXLogarithmic(0.9, &upper), 0);
  EXPECT_EQ(upper, 267);
}

TEST(DistrEdgeCases, WeibullLimitByTheRootSearch) {
  double upper = 0;
  // The search stops once |density - 1e-15| <= 1e-17·(|x| + 1) (single-precision tolerance),
  // so U lies near -ln(1e-15) = 34.5388, where that rule first holds.
  EXPECT_EQ(ZKcalcLimitingXWeibull(1, 1, &upper), 0);
  // The stopping rule alone would admit anything from roughly 34.2 to 35.0, so this bound also
  // holds the search to a result near the true root.
  EXPECT_NEAR(upper, -std::log(1e-15), 0.05);
  // With scale 1 and shape 1 the density is simply exp(-x), which lets the stopping rule be
  // checked without calling the library's own density.
  EXPECT_LE(std::fabs(std::exp(-upper) - 1e-15), 1e-17 * (upper + 1));
  double x = 0;
  EXPECT_EQ(ZKcalcCdfInverseWeibull(1, 1, 1, &x), ZKERR_DIST_VALUE_TRUNCATED);
  // Exact equality holds only if the inverse at p = 1 gets its value from the same search with the
  // same start and tolerance.
  EXPECT_EQ(x, upper);
  EXPECT_EQ(ZKcalcLimitingXWeibull(0, 1, &upper), ZKERR_DIST_SCALE_OUT_OF_RANGE);
}

TEST(DistrEdgeCases, LogarithmicDistributionValueRefusesLargeQOncePastNineTenths) {
  // The limit search covers q up to 0.9999; above it the value is given while it is at most
  // 0.9 and refused once past (the truncation test needs the limit).
  double f = kUntouched;
  // The first mass is 0.99995/9.9035, about 0.10, far below the 0.9 mark.
  EXPECT_EQ(ZKcalcCdfLogarithmic(1, 0.99995, &f), 0);
  EXPECT_LE(f, 0.9);
  int k = 1;
  // Doubling finds a refused count in a few calls: the distribution passes 0.9 between 4096 (about
  // 0.88) and 8192 (about 0.93). The bound ends the loop should no call fail.
  for (; k < 100000; k *= 2)
    if (ZKcalcCdfLogarithmic(k, 0.99995, &f) != 0) break;
  // The loop stops on any error, so the call is repeated to pin down which one; it also fails if
  // the loop ran out without a refusal.
  EXPECT_EQ(ZKcalcCdfLogarithmic(k, 0.99995, &f), ZKERR_DIST_BAD_PARAMETERS);
  int out = 0;
  EXPECT_EQ(ZKcalcCdfInverseLogarithmic(1.5, 0.5, &out), ZKERR_DIST_BAD_PROBABILITY);
}

// The other arguments of the first two calls are valid, so only the null result can be the reason
// for the refusal.
TEST(DistrEdgeCases, NullResultIsRefused) {
  EXPECT_EQ(ZKcalcPdfNormal(0, 0, 1, nullptr), ZKERR_NULL_POINTER);
  EXPECT_EQ(ZKcalcCdfInverseGeometric(0.5, 0.5, nullptr), ZKERR_NULL_POINTER);
  EXPECT_EQ(ZKcalcLimitingXGumbel(nullptr, nullptr), ZKERR_NULL_POINTER);
  EXPECT_EQ(ZKcalcMultipleCdfLogarithmic(1, 0.5, nullptr, nullptr), ZKERR_NULL_POINTER);
}

// Arguments that made the evaluations loop for minutes or for ever: ln Γ of -inf or of a huge
// negative value (the shift up to 7 never ended), and counts up to INT_MAX (every term of ln k!
// and of the logarithmic sum was added).
TEST(DistrEdgeCases, ExtremeArgumentsAreEvaluatedWithoutEndlessLoops) {
  // The call reports success and gives NaN, so callers have to test the value, not the code. Even
  // -0.5 has no real logarithm, as Γ(-0.5) is about -3.54.
  for (double x : {-HUGE_VAL, -1e300, -0.5}) {
    double value = 0;
    EXPECT_EQ(ZKI_calcLogGama(x, &value), 0);
    EXPECT_TRUE(std::isnan(value)) << x;
  }
  double value = 0;
  EXPECT_EQ(ZKI_calcLogBetaFunction(-HUGE_VAL, 0.5, &value), 0);
  EXPECT_TRUE(std::isnan(value));
  // The true mass is far below the smallest double, so exactly 0 is the right answer here, not an
  // approximation.
  EXPECT_EQ(ZKcalcPdfPoissonUsingLog(INT_MAX, 0.5, &value), 0);
  EXPECT_EQ(value, 0.0);
  EXPECT_EQ(ZKcalcCdfPoissonUsingGamma(INT_MAX, 0.5, &value), 0);
  EXPECT_EQ(value, 1.0);
  // Either code is acceptable at this count; what matters is that the call returns and that the
  // value is 1.
  const int code = ZKcalcCdfLogarithmic(INT_MAX, 0.5, &value);
  EXPECT_TRUE(code == 0 || code == ZKERR_DIST_VALUE_TRUNCATED) << code;
  EXPECT_DOUBLE_EQ(value, 1.0);
  // Past a million terms ln k! comes from the Stirling series; it joins the sum smoothly.
  EXPECT_NEAR(distr_log_factorial(1000001) - distr_log_factorial(1000000), std::log(1000001.0),
              1e-6);
}

// A cumulative table array whose capacity slot holds NaN (never initialised) is refused, not
// read as a size.
TEST(DistrEdgeCases, ATableArrayWithANaNCapacityIsRefused) {
  // Comparisons with NaN are false, so a test of the form "capacity < needed" would let this array
  // through; the capacity check must be one that NaN fails.
  std::vector<double> array(64, std::nan(""));
  double value = 0;
  EXPECT_EQ(ZKcalcMultiplePdfLogarithmic(1, 0.5, array.data(), &value), ZKERR_ARRAY_OUT_OF_BOUNDS);
  EXPECT_EQ(ZKcalcMultiplePdfBinomial(1, 10, 0.5, array.data(), &value), ZKERR_ARRAY_OUT_OF_BOUNDS);
}

}  // namespace
