// The bracketed root search: where it ends, what it returns, and how it moves when it has no
// usable values.
#include "sampling/distr_root_search.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "zunka.h"

namespace {

// Test function plus a log of every x it was asked for, in call order. Since f is a plain function
// pointer, only lambdas without captures can be stored in it.
struct Recorder {
  double (*f)(double);
  int code;
  std::vector<double> points;
};

int recorded(const void *context, double x, double *value) {
  // The callback receives its context as const, yet must append to points. Casting that away is
  // defined only because the tests declare their Recorder objects non-const.
  auto *r = static_cast<Recorder *>(const_cast<void *>(context));
  r->points.push_back(x);
  *value = r->f(x);
  return r->code;
}

TEST(DistrRootSearch, GumbelLimitsEndAtTheClippingRange) {
  double lower = 0;
  double upper = 0;
  EXPECT_EQ(ZKcalcLimitingXGumbel(&lower, &upper), 0);
  // Both limits are compared exactly, so even a change in the last bit fails here.
  EXPECT_EQ(upper, 34.35820154965546);
  EXPECT_EQ(lower, -3.643261368614092);
}

// The root is the first start value in one search and the second in the other. Both starts are
// evaluated either way, hence two points; the log is cleared between searches so that the count is
// per search.
TEST(DistrRootSearch, StartPointThatIsARootEndsAtOnce) {
  Recorder r{[](double x) { return x - 2; }, 0, {}};
  double result = 0;
  EXPECT_EQ(distr_root_search(recorded, &r, 2, 5, -10, 10, &result), 0);
  EXPECT_EQ(result, 2);
  EXPECT_EQ(r.points.size(), 2u);
  r.points.clear();
  EXPECT_EQ(distr_root_search(recorded, &r, 7, 2, -10, 10, &result), 0);
  EXPECT_EQ(result, 2);
  EXPECT_EQ(r.points.size(), 2u);
}

TEST(DistrRootSearch, FindsRootsOfMonotoneFunctions) {
  struct Case {
    double (*f)(double);
    double a, b, lo, hi, root;
  };
  // In each case both starts lie on the same side of the root, for example 50 and 60 with the root
  // at 1, so the search has to travel before it can bracket.
  const Case kCases[] = {
      {[](double x) { return x * x * x - 8; }, 0, 1, -100, 100, 2},
      {[](double x) { return 0.5 - x / (1 + x); }, 50, 60, 0, 1e6, 1},
      {[](double x) { return std::atan(x - 1e5); }, 0, 1, -1e7, 1e7, 1e5},
  };
  for (const Case &c : kCases) {
    Recorder r{c.f, 0, {}};
    double result = 0;
    EXPECT_EQ(distr_root_search(recorded, &r, c.a, c.b, c.lo, c.hi, &result), 0);
    // The tolerance grows with the root: about 3e-6 at 2, but about 0.1 at 1e5.
    EXPECT_NEAR(result, c.root, 1e-6 * (std::fabs(c.root) + 1));
  }
}

TEST(DistrRootSearch, FlatStartsMoveByProxySteps) {
  // Both start values are equal and positive: equal proxy values send a zero point to 16 and
  // any other point to -4 times itself.
  Recorder r{[](double) { return 1.0; }, 0, {}};
  double result = 0;
  // The return code is ignored because a constant 1 has no root; only the first move, points[2],
  // matters.
  distr_root_search(recorded, &r, 0, 0, -100, 100, &result);
  ASSERT_GE(r.points.size(), 3u);
  EXPECT_EQ(r.points[2], 16);
  r.points.clear();
  distr_root_search(recorded, &r, 3, 3, -100, 100, &result);
  ASSERT_GE(r.points.size(), 3u);
  EXPECT_EQ(r.points[2], -12);
}

TEST(DistrRootSearch, PointsOutsideTheRangeAreNotEvaluated) {
  Recorder r{[](double x) { return 5 - x; }, 0, {}};
  double result = 0;
  EXPECT_EQ(distr_root_search(recorded, &r, -50, -40, 0, 10, &result), 0);
  EXPECT_NEAR(result, 5, 1e-9);
  // Starts at index 2 because the first two entries belong to the start values, and -50 and -40
  // lie outside 0 to 10.
  for (size_t i = 2; i < r.points.size(); ++i) {
    EXPECT_GE(r.points[i], 0);
    EXPECT_LE(r.points[i], 10);
  }
}

// 1 + x * x never falls below 1, so no root exists and the result need only stay within the range.
TEST(DistrRootSearch, NoSignChangeEndsAfterTheIterationLimit) {
  Recorder r{[](double x) { return 1 + x * x; }, 0, {}};
  double result = -1;
  EXPECT_EQ(distr_root_search(recorded, &r, 1, 2, -10, 10, &result),
            ZKERR_DIST_ROOT_ITERATION_LIMIT);
  EXPECT_GE(result, -10);
  EXPECT_LE(result, 10);
}

// A nonzero code from the callback does not stop the search: the root at 3 is still found and the
// code is handed back with it.
TEST(DistrRootSearch, ReturnsTheCodeOfTheLastEvaluation) {
  Recorder r{[](double x) { return 3 - x; }, ZKERR_DIST_VALUE_TRUNCATED, {}};
  double result = 0;
  EXPECT_EQ(distr_root_search(recorded, &r, 0, 1, -10, 10, &result), ZKERR_DIST_VALUE_TRUNCATED);
  EXPECT_NEAR(result, 3, 1e-9);
}

}  // namespace
