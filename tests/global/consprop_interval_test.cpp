/*
 * Checks the primitives that intersect, join and compare intervals and round their ends outward.
 * Ends that miss each other by a tiny gap count as touching, while a wider gap gives code 3 and
 * leaves the outputs unwritten. Many results are compared exactly, so a changed tolerance or
 * rounding step shows up here.
 */
#include "global/consprop_interval.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(ConspropInterval, IntersectSnapsTouchingEnds) {
  struct Case {
    double a, b, c, d;
    int code;
    double lo, hi;
  };
  // The allowed gap scales with magnitude: 50 at 1e12 is 5e-11 relative and still meets in one
  // point, but 2e-10 at 1 is empty.
  const Case cases[] = {
      {1, 2, 2 + 1e-11, 3, 0, 2, 2},              // lower end of the second snapped down
      {1e12, 2e12, 0, 1e12 - 50, 0, 1e12, 1e12},  // relative overshoot above magnitude 1
      {0, 1, 1 + 2e-10, 2, 3, -7, -7},            // beyond the tolerance: empty, untouched
      {5, 5, 5, 5, 0, 5, 5},
      {-1, 4, -1, 4, 0, -1, 4},
      {2, 3, 1, 2 - 5e-11, 0, 2, 2},  // upper end of the second snapped up
      {0, 1, -3, -1e-9, 3, -7, -7},
  };
  for (const Case &c : cases) {
    // The -7 reveals whether an empty case wrote its outputs.
    double lo = -7, hi = -7;
    EXPECT_EQ(consprop_intersect(c.a, c.b, c.c, c.d, &lo, &hi), c.code) << c.a << " " << c.c;
    EXPECT_EQ(lo, c.lo);
    EXPECT_EQ(hi, c.hi);
  }
  EXPECT_EQ(consprop_intersect(0, 1, 0.5, 2, nullptr, nullptr), 0);
}

TEST(ConspropInterval, VectorsStopAtFirstEmptyAndWorkInPlace) {
  double a[] = {0, 0, 0}, b[] = {1, 1, 1}, c[] = {0.5, 2, 0.2}, d[] = {3, 3, 0.4};
  double lo[] = {9, 9, 9}, hi[] = {9, 9, 9};
  // Component 1 is empty ([0, 1] against [2, 3]): component 0 is already written, 1 and 2 keep
  // their 9.
  EXPECT_EQ(consprop_intersect_vec(3, a, b, c, d, lo, hi), 3);
  EXPECT_EQ(lo[0], 0.5);
  EXPECT_EQ(hi[0], 1);
  EXPECT_EQ(lo[1], 9);
  EXPECT_EQ(lo[2], 9);
  c[1] = 0.9;
  EXPECT_EQ(consprop_intersect_vec(3, a, b, c, d, a, b), 0);
  EXPECT_EQ(a[2], 0.2);
  EXPECT_EQ(b[2], 0.4);
  // After the in-place call, component 0 joins [0.5, 1] with [0.5, 3].
  consprop_hull_vec(3, a, b, c, d, c, d);
  EXPECT_EQ(c[0], 0.5);
  EXPECT_EQ(d[0], 3);
}

TEST(ConspropInterval, Overlap) {
  EXPECT_EQ(consprop_overlap(0, 1, 1 + 5e-11, 2), kIntervalsOverlap);
  EXPECT_EQ(consprop_overlap(0, 1, 1.001, 2), kIntervalsDisjoint);
  EXPECT_EQ(consprop_overlap(0, 1, -2, -0.5), kIntervalsDisjoint);
}

TEST(ConspropInterval, OutwardRounding) {
  EXPECT_EQ(consprop_round_down(1e-320), 0);
  EXPECT_EQ(consprop_round_down(2e300), 1e300);
  EXPECT_EQ(consprop_round_down(-2e300), -1e300);
  EXPECT_EQ(consprop_round_up(-1e-320), 0);
  EXPECT_EQ(consprop_round_down(0), 0);
  EXPECT_GT(consprop_round_up(-5), -5);
  EXPECT_LT(consprop_round_up(-5), -5 + 1e-14);
  // The step is two machine epsilons relative; the 2.2e-308 term vanishes in a sum near 1.
  EXPECT_EQ(consprop_round_up(1), 1.0000000000000004 + 2.2250738585072014e-308);
  EXPECT_EQ(consprop_round_down(1), 0.9999999999999996 - 2.2250738585072014e-308);
  EXPECT_EQ(consprop_round_down(-1), -1.0000000000000004 - 2.2250738585072014e-308);
  // A NaN bound (an inverse outside its domain) becomes the widest bound.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(consprop_round_down(nan), -1e300);
  EXPECT_EQ(consprop_round_up(nan), 1e300);
  for (double x : {1e-300, 3.7, 123456.0, 1e299, -2.5e-10}) {
    EXPECT_LT(consprop_round_down(x), x);
    EXPECT_GT(consprop_round_up(x), x);
    // A positive value must not round down past zero, nor to -0, which signbit also catches.
    EXPECT_EQ(std::signbit(consprop_round_down(x)) && x > 0, false);
  }
}

}  // namespace
