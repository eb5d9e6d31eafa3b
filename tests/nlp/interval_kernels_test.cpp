// The interval kernels: the outward rounding rule bit for bit, the cases of the division and
// power tables, the elementary, logic, aggregate and distribution kernels at their edges, and
// the enclosure property: over random boxes (seeded) every kernel's interval holds the function
// at the box's corners and at random points inside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iomanip>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/diag_output.h"
#include "nlp/interval_kernels.h"
#include "nlp/opeval_special.h"

namespace {

// Each factor lies 2^-51 away from 1, so multiplying by it moves an end by a few units in the last
// place. kTiny is the absolute term added on top of the factor. kInf is a finite limit that stands
// in for infinity: ends beyond it are expected back as exactly 1e300 or -1e300, so a comparison
// with HUGE_VAL would not match.
constexpr double kGrow = 1.0000000000000004, kShrink = 0.9999999999999996;
constexpr double kTiny = 2.2250738585072014e-308;
constexpr double kInf = 1e300;
constexpr double kPi = 3.141592653589793;

// A closed interval. An empty result is written upside down, with lo greater than up, so the tests
// don't assume lo <= up of what a kernel returns.
struct Ival {
  double lo, up;
};

using Two = void (*)(double, double, double, double, double *, double *);
using One = void (*)(double, double, double *, double *);

// Turns a kernel that writes its ends through two pointers into a function that returns them, so
// that a call can stand inside an expectation. The arguments are the ends of the first operand,
// then those of the second.
Ival two(Two k, double a, double b, double c, double d) {
  Ival r{};
  k(a, b, c, d, &r.lo, &r.up);
  return r;
}
Ival one(One k, double a, double b) {
  Ival r{};
  k(a, b, &r.lo, &r.up);
  return r;
}

// Compares with plain equality and no tolerance. An expected end must therefore repeat the same
// rounding steps as the kernel, in the same order; a mathematically equal expression that rounds
// differently fails.
void expect_ival(Ival r, double lo, double up, const std::string &what) {
  EXPECT_EQ(r.lo, lo) << what;
  EXPECT_EQ(r.up, up) << what;
}

// The magnitude of a lower end shrinks when it is positive and grows when it is negative, and an
// upper end does the opposite. So 4 goes down with kShrink while -2 goes down with kGrow. Zero
// stays exactly zero, which later tests rely on when they expect a plain 0.
TEST(IntervalRounding, WidensOutwardWithoutCrossingZero) {
  EXPECT_EQ(opeval_round_lo(4.0), 4 * kShrink - kTiny);
  EXPECT_EQ(opeval_round_hi(6.0), 6 * kGrow + kTiny);
  EXPECT_EQ(opeval_round_lo(-2.0), -2 * kGrow - kTiny);
  EXPECT_EQ(opeval_round_hi(-2.0), -2 * kShrink + kTiny);
  EXPECT_EQ(opeval_round_lo(0.0), 0.0);
  EXPECT_EQ(opeval_round_hi(0.0), 0.0);
  // A subnormal end would cross zero by the absolute term: it stops at 0.
  EXPECT_EQ(opeval_round_lo(1e-310), 0.0);
  EXPECT_EQ(opeval_round_hi(-1e-310), 0.0);
  // Not-a-number becomes 0 at both ends, so it can't spread through later interval operations.
  EXPECT_EQ(opeval_round_lo(std::nan("")), 0.0);
  EXPECT_EQ(opeval_round_hi(std::nan("")), 0.0);
  EXPECT_EQ(opeval_round_lo(-2e300), -kInf);
  EXPECT_EQ(opeval_round_hi(HUGE_VAL), kInf);
  // Growing an end this close to the limit would carry it past kInf, so the cap has to apply after
  // the widening and not just to the input.
  EXPECT_EQ(opeval_round_hi(0.99999999999999999e300), kInf);
}

TEST(IntervalRounding, RelativeDifferenceOfTheGlobalOptimizer) {
  EXPECT_EQ(gopbbman_reldiff(0, 3, 1, 1e-10), 2);
  EXPECT_DOUBLE_EQ(gopbbman_reldiff(1, 4, 2, 1e-10), 0.5);
  EXPECT_EQ(gopbbman_reldiff(1, 4e-11, 2e-11, 1e-10), 2e-11);
  EXPECT_DOUBLE_EQ(gopbbman_reldiff(2, 400, 200, 1e-10), 0.5);
  EXPECT_EQ(gopbbman_reldiff(2, 0.4, 0.2, 1e-10), 0.2);
  EXPECT_EQ(gopbbman_reldiff(7, 4, 2, 1e-10), 0);
}

// Expected ends come from the operand ends and are then rounded outward. For the product [-1,2] *
// [-3,1] the four corner products are 3, -1, -6 and 2, so the result runs from -6 to 3. Negation
// and absolute value are exact in floating point and are expected without widening.
TEST(IntervalArithmetic, TableCases) {
  expect_ival(two(opeval_ival_plus, 1, 2, 3, 4), 4 * kShrink - kTiny, 6 * kGrow + kTiny,
              "[1,2]+[3,4]");
  expect_ival(two(opeval_ival_plus, 0, 0, 0, 0), 0, 0, "[0,0]+[0,0]");
  expect_ival(two(opeval_ival_minus, 2, 3, 1, 2), 0, 2 * kGrow + kTiny, "[2,3]-[1,2]");
  expect_ival(two(opeval_ival_mult, 1e300, 1e300, 2, 2), kInf, kInf, "[1e300]*[2]");
  expect_ival(two(opeval_ival_mult, -1, 2, -3, 1), opeval_round_lo(-6), opeval_round_hi(3), "mult");
  expect_ival(one(opeval_ival_negate, -1, 2), -2, 1, "negate");
  expect_ival(one(opeval_ival_abs, -3, 2), 0, 3, "abs across 0");
  expect_ival(one(opeval_ival_sqr, -3, 2), 0, opeval_round_hi(9), "sqr across 0");
  // The operand reaches below 0, where the root has no value. The lower end then opens to -kInf,
  // while the upper end still comes from the root of 4.
  expect_ival(one(opeval_ival_sqrt, -1, 4), -kInf, opeval_round_hi(2), "sqrt [-1,4]");

  // The least quotient of [1,2] / [0,4], 1/4 rounded down. The case with both signs flipped shares
  // it, since -1 / -4 is also 1/4.
  const double q = opeval_round_lo(0.25);
  struct Case {
    double a, b, c, d, lo, up;
  };
  // The rows cover the sign combinations of numerator and denominator. A denominator touching 0 at
  // one end opens one side of the result: [1,2] / [-4,0] runs from -kInf up to 1 / -4. When 0 lies
  // inside the denominator, or is in both operands, nothing can be excluded and the whole line is
  // expected. With a denominator clear of 0 the ends are corner quotients: [-2,4] / [2,4] gives
  // -2/2 = -1 and 4/2 = 2.
  const Case division[] = {
      {1, 2, 0, 4, q, kInf},
      {-2, -1, -4, 0, q, kInf},
      {-1, 1, -1, 1, -kInf, kInf},
      {1, 2, 4, 8, opeval_round_lo(0.125), opeval_round_hi(0.5)},
      {0, 1, -4, -2, opeval_round_lo(-0.5), 0},
      {1, 2, -4, 0, -kInf, opeval_round_hi(-0.25)},
      {0, 2, 0, 4, -kInf, kInf},
      {-2, -1, 0, 4, -kInf, opeval_round_hi(-0.25)},
      {-2, 0, -4, 4, -kInf, kInf},
      {-2, 4, 2, 4, opeval_round_lo(-1), opeval_round_hi(2)},
      {-2, 4, -4, -2, opeval_round_lo(-2), opeval_round_hi(1)},
  };
  for (const Case &c : division)
    expect_ival(two(opeval_ival_divide, c.a, c.b, c.c, c.d), c.lo, c.up,
                "[" + std::to_string(c.a) + "," + std::to_string(c.b) + "]/[" +
                    std::to_string(c.c) + "," + std::to_string(c.d) + "]");
}

TEST(IntervalPowers, TableCases) {
  // The base interval contains 0, so the least square is 0 and not the 4 found at the end -2. The
  // upper end is only held to a narrow band above 9, which leaves the kernel free in how it rounds
  // the power.
  const Ival even = two(opeval_ival_power, -2, 3, 2, 2);
  EXPECT_EQ(even.lo, 0);
  EXPECT_GT(even.up, 9);
  EXPECT_LT(even.up, 9 * (1 + 1e-14));
  expect_ival(two(opeval_ival_power, 1, 4, 0.5, 0.5), opeval_round_lo(1), opeval_round_hi(2),
              "root");
  // No base in [-4,-1] has a real square root, and the answer is the empty interval, written as
  // kInf down to -kInf.
  expect_ival(two(opeval_ival_power, -4, -1, 0.5, 0.5), kInf, -kInf, "even root of negatives");
  expect_ival(two(opeval_ival_power, 2, 3, 1, 1), opeval_round_lo(2), opeval_round_hi(3), "^1");
  // The boxes are [-5,-4], [0,1] and [7,8]. The one starting at 0 matters most: the power 0 is
  // expected to give 1 there too.
  for (double base : {-5.0, 0.0, 7.0})
    expect_ival(two(opeval_ival_power, base, base + 1, 0, 0), opeval_round_lo(1),
                opeval_round_hi(1), "^0");
  // A point to a whole power: the power of the point lies between the two ends.
  const Ival point = two(opeval_ival_power, 3, 3, 5, 5);
  EXPECT_LT(point.lo, 243);
  EXPECT_GT(point.up, 243);
  // An exponent of 1/3 is taken as an odd root, which is defined for negative bases: -8 goes to -2
  // and 27 to 3. The double nearest 1/3 is not exactly 1/3, hence the slack of 1e-12.
  const Ival odd_root = two(opeval_ival_power, -8, 27, 1.0 / 3, 1.0 / 3);
  EXPECT_LE(odd_root.lo, -2 + 1e-12);
  EXPECT_GE(odd_root.up, 3 - 1e-12);
  // A whole exponent at an end of the exponent interval keeps the negative part of the base.
  const Ival first_power = two(opeval_ival_power, -2, 1, 1, 1.5);
  EXPECT_LE(first_power.lo, -2);
  // The reciprocal of [0,2] is unbounded near 0 and falls to 1/2 at the other end.
  const Ival negative = two(opeval_ival_power, 0, 2, -1, -1);
  EXPECT_EQ(negative.up, kInf);
  EXPECT_LE(negative.lo, 0.5);
  // The exponent 3.7 counts as 3, and -1 asks for the lower end. The product is rounded down after
  // every factor, so the expected value nests three roundings instead of rounding 8 once.
  EXPECT_EQ(opeval_ival_ipow(2, 3.7, -1),
            opeval_round_lo(opeval_round_lo(opeval_round_lo(2) * 2) * 2));
  // std::pow overflows to infinity here, so this checks that the repeated product stays finite for
  // a huge exponent.
  EXPECT_LT(opeval_ival_ipow(2, 20000, -1), std::pow(2.0, 20000.0) + 1);
}

// Each case puts a turning point, a pole or a domain limit inside or at the end of the operand,
// where evaluating the two ends alone would give a wrong interval.
TEST(IntervalElementary, EdgeCases) {
  // The width 7 exceeds a full period of about 6.28, so both extremes are reached.
  expect_ival(one(opeval_ival_sin, 0, 7), -1, 1, "sin [0,7]");
  expect_ival(one(opeval_ival_sin, 0, 1), 0, opeval_round_hi(std::sin(1.0)), "sin [0,1]");
  // The pole at pi/2, about 1.57, lies in [1,2]. The open ends of this kernel are 1e30 in size and
  // not kInf.
  expect_ival(one(opeval_ival_tan, 1, 2), -1e30, 1e30, "tan across a pole");
  expect_ival(one(opeval_ival_ln, -1, 1), -kInf, 0, "ln [-1,1]");
  const double acosh2 = opeval_round_hi(opeval_acosh(2.0));
  expect_ival(one(opeval_ival_acosh, 1, 2), -kInf, acosh2, "acosh [1,2]");
  expect_ival(one(opeval_ival_acosh, 0, 2), 0, acosh2, "acosh [0,2]");
  // The maximum 1 is reached at 0, inside the box, and is still rounded up. Both ends give cos(1),
  // which is the minimum.
  expect_ival(one(opeval_ival_cos, -1, 1), opeval_round_lo(std::cos(1.0)), opeval_round_hi(1),
              "cos");
  const Ival mod = two(opeval_ival_mod, 7, 7, 3, 3);
  EXPECT_LE(mod.lo, 1);
  EXPECT_GE(mod.up, 1);
  // The angle of a point on the negative x axis is +pi.
  const Ival axis = two(opeval_ival_atan2, -1, -1, 0, 0);
  // The first operand is x and the second is y, the reverse of std::atan2. With them swapped the
  // angle of this point would be -pi/2.
  EXPECT_LE(axis.lo, kPi);
  EXPECT_GE(axis.up, kPi);
  // Across the minimum of ln Gamma the lower end is its least value.
  const Ival lgm = one(opeval_ival_lgm, 1, 2);
  // ln Gamma is 0 at both 1 and 2 but dips to about -0.1215 between them. The lower end therefore
  // has to come from the interior, and the upper end from the value at an end.
  double at_one = 0;
  opeval_lgamma(1, 1.0, 0, &at_one, nullptr);
  EXPECT_LE(lgm.lo, -0.12148629054713904);
  EXPECT_GE(lgm.up, at_one);
  // The integer parts follow the value pass: -2 is its own floor, and a hair below 3 is 3.
  expect_ival(one(opeval_ival_int, -2, -2), -2, -2, "int of -2");
  expect_ival(one(opeval_ival_floor, 2.9999999999999996, 2.9999999999999996), 3, 3, "floor snap");
}

// A comparison yields [1,1] when it holds for all pairs, [0,0] when it holds for none and [0,1]
// when it is open. For [2,3] >= [1,2] the least left value 2 still reaches the largest right value
// 2, so it is sure; for [1,2] >= [2,3] only the pair 2 and 2 satisfies it, so it is open.
TEST(IntervalLogic, EdgeCases) {
  expect_ival(two(opeval_ival_gtoreq, 2, 3, 1, 2), 1, 1, "gtoreq sure");
  expect_ival(two(opeval_ival_gtoreq, 1, 2, 2, 3), 0, 1, "gtoreq open");
  expect_ival(two(opeval_ival_equal, 1, 1, 1, 1), 1, 1, "equal");
  expect_ival(two(opeval_ival_not_equal, 1, 1, 1, 1), 0, 1, "not_equal");
  expect_ival(two(opeval_ival_or2, 0, 0, -1, 1), 0, 1, "or");
  expect_ival(two(opeval_ival_and2, 0, 0, 1, 2), 0, 0, "and");
  // The value pass compares with a relative tolerance: 1 equals 1 + 4e-15 there.
  expect_ival(two(opeval_ival_equal, 1, 1, 1 + 4e-15, 1 + 4e-15), 0, 1, "equal within tolerance");
  expect_ival(two(opeval_ival_lthan, 1, 1, 1 + 1e-14, 1 + 1e-14), 0, 1, "lthan within tolerance");
  // A negative operand is false for the value pass's AND and OR.
  expect_ival(two(opeval_ival_or2, -2, -1, 0, 0), 0, 0, "or of negatives");
  expect_ival(two(opeval_ival_and2, -2, -1, 1, 2), 0, 0, "and with a negative");
  expect_ival(one(opeval_ival_not, 0, 0), 1, 1, "not 0");
  // NOT tests for zero, so a negative operand counts as true here, unlike in AND and OR.
  expect_ival(one(opeval_ival_not, -1, -0.5), 0, 0, "not nonzero");
  expect_ival(one(opeval_ival_sign, 0, 0), 0, 0, "sign 0");
  expect_ival(one(opeval_ival_sign, -1, 0), -1, 0, "sign [-1,0]");
  // Values of 2^-53 in size keep their sign and are not snapped to 0.
  expect_ival(one(opeval_ival_sign, -std::ldexp(1.0, -53), std::ldexp(1.0, -53)), -1, 1,
              "sign tiny");
  // The arguments are the ends of the condition, of the then-branch and of the else-branch. A
  // condition of exactly [0,0] selects the else-branch. One that holds both zero and nonzero
  // values gives the hull of the two branches, here [1,2] and [5,6] joined to [1,6].
  Ival r{};
  opeval_ival_if(0, 0, 1, 2, 5, 6, &r.lo, &r.up);
  expect_ival(r, 5, 6, "if false");
  opeval_ival_if(-1, 1, 1, 2, 5, 6, &r.lo, &r.up);
  expect_ival(r, 1, 6, "if undecided");
  // The value pass takes a condition of 1e-8 as true, whatever the zero tolerance.
  opeval_ival_if(1e-8, 1e-8, 1, 2, 5, 6, &r.lo, &r.up);
  expect_ival(r, 1, 2, "if of a small condition");
  opeval_ival_if(0, 1e-8, 1, 2, 5, 6, &r.lo, &r.up);
  expect_ival(r, 1, 6, "if of a condition from 0");
}

// With no operands the maximum is -1e30 and the minimum 1e30, values that lose against ordinary
// operands. Otherwise the lower end of a maximum is the largest lower end, 3, and its upper end
// the largest upper end, 5; the minimum mirrors this with -2 and 2.
TEST(IntervalAggregates, EdgeCases) {
  Ival r{};
  opeval_ival_max(nullptr, nullptr, 0, &r.lo, &r.up);
  expect_ival(r, -1e30, -1e30, "max of none");
  opeval_ival_min(nullptr, nullptr, 0, &r.lo, &r.up);
  expect_ival(r, 1e30, 1e30, "min of none");
  const double lo[3] = {1, -2, 3}, up[3] = {2, 5, 4};
  opeval_ival_max(lo, up, 3, &r.lo, &r.up);
  expect_ival(r, 3, 5, "max");
  opeval_ival_min(lo, up, 3, &r.lo, &r.up);
  expect_ival(r, -2, 2, "min");
  opeval_ival_sum(lo, up, 3, &r.lo, &r.up);
  // The sum is rounded after each addition, in operand order, so the nesting must follow the
  // running totals 1, -1, 2 for the lower end and 2, 7, 11 for the upper one.
  EXPECT_EQ(r.lo, opeval_round_lo(opeval_round_lo(opeval_round_lo(1) - 2) + 3));
  EXPECT_EQ(r.up, opeval_round_hi(opeval_round_hi(opeval_round_hi(2) + 5) + 4));
  opeval_ival_avg(lo, up, 3, &r.lo, &r.up);
  EXPECT_LT(r.lo, 2.0 / 3);
  EXPECT_GT(r.up, 11.0 / 3);
}

// These kernels widen by more than the basic rounding or answer fixed values at the limits of
// their domain, so the checks mix exact ends with bands.
TEST(IntervalDistributions, EdgeCases) {
  expect_ival(one(opeval_ival_psn, -9, 9), 0, 1, "psn");
  const Ival inverse = one(opeval_ival_normsinv, 0.5, 0.5);
  EXPECT_LE(inverse.lo, 0);
  EXPECT_GE(inverse.up, 0);
  // The inverse normal is widened by about 1e-5. The checks at 0.5 cap that margin from above, and
  // those at 0.9 demand at least 0.9e-5 of it, so neither a missing nor an excessive margin
  // passes.
  EXPECT_GE(inverse.lo, -1e-5 - 1e-12);
  EXPECT_LE(inverse.up, 1e-5 + 1e-12);
  const Ival wide = one(opeval_ival_normsinv, 0.9, 0.9);
  EXPECT_LT(wide.lo, 1.2815515655446004 - 0.9e-5);
  EXPECT_GT(wide.up, 1.2815515655446004 + 0.9e-5);
  // The probability 1 has no finite quantile; both ends become 1e30.
  expect_ival(one(opeval_ival_normsinv, 1, 2), 1e30, 1e30, "normsinv at 1");
  // A load of 0 gives 0 whatever the servers, and a positive load without servers gives 1.
  expect_ival(two(opeval_ival_pel, 0, 0, 1, 2), 0, 0, "pel without load");
  expect_ival(two(opeval_ival_pel, 1, 2, 0, 0), 1, 1, "pel without servers");
  // A load of 0 has the value 0 even without servers.
  expect_ival(two(opeval_ival_pel, 0, 2, 0, 0), 0, 1, "pel without servers, load from 0");
  expect_ival(two(opeval_ival_peb, -1, 2, -1, 0), 0, 1, "peb without servers, load from 0");
  // The least load 3 exceeds the largest number of servers 2, so the result is 1 over the whole
  // box.
  expect_ival(two(opeval_ival_peb, 3, 4, 1, 2), 1, 1, "peb overloaded");
  // Operands far beyond 1e30 cannot be clipped: each kernel answers its widest interval.
  expect_ival(two(opeval_ival_pel, 2e30, 3e30, 1, 2), 0, 1, "pel unclipped");
  expect_ival(two(opeval_ival_peb, 1, 2, 2e30, 3e30), 0, 1, "peb unclipped");
  expect_ival(two(opeval_ival_pps, 2e30, 3e30, 1, 2), 0, 1, "pps unclipped");
  expect_ival(two(opeval_ival_fpa, 2e30, 3e30, 1, 2), 0, kInf, "fpa unclipped");
  expect_ival(two(opeval_ival_fpl, 2e30, 3e30, 1, 2), 0, 0, "fpl unclipped");
  // Just above 1e30 (relatively within 1e-10) still clips.
  const Ival near_cap = two(opeval_ival_fpl, 0.1, 0.2, 1e30 * (1 + 1e-12), 1e30 * (1 + 1e-12));
  // A growth factor of at least 1.1 raised to about -1e30 underflows, so the lower end is exactly
  // 0 and the upper end may only be a trace above it.
  EXPECT_EQ(near_cap.lo, 0);
  EXPECT_LT(near_cap.up, 1e-300);
  // At the rate 0 the factor is 1 raised to -5, which is 1 for any number of periods.
  expect_ival(two(opeval_ival_fpl, 0, 0, 5, 5), opeval_round_lo(1), opeval_round_hi(1),
              "fpl rate 0");
  // With rate 0.1 and 2 periods this is (1 - 1/1.21) / 0.1, about 1.7355. It is written with the
  // same operations as the value formula, because the comparison below is exact.
  const double annuity = (1 - std::pow(1.1, -2.0)) / 0.1;
  expect_ival(two(opeval_ival_fpa, 0.1, 0.1, 2, 2), opeval_round_lo(annuity),
              opeval_round_hi(annuity), "fpa");
  EXPECT_NEAR(annuity, 1.7355, 1e-4);
  // A zero mean puts every outcome at 0; a point x = 0 has the mass exp(-m).
  expect_ival(two(opeval_ival_pps, 0, 0, 0, 3), 1, 1, "pps zero mean");
  // The mass at 0 falls as the mean grows. The mean 2 therefore bounds the interval from below
  // with about 0.135, and the mean 1 from above with about 0.368.
  const Ival at_zero = two(opeval_ival_pps, 1, 2, 0, 0);
  double p1 = 0, p2 = 0, unused = 0;
  opeval_pps_ppl(1, 1, 0, 0, 0, &p1, &unused, &unused, &unused);
  opeval_pps_ppl(1, 2, 0, 0, 0, &p2, &unused, &unused, &unused);
  EXPECT_NEAR(p2, std::exp(-2.0), 1e-12);
  EXPECT_LT(at_zero.lo, p2);
  EXPECT_GT(at_zero.up, p1);
}

// A captureless lambda appends each piece of text to the string passed as data. Standard output is
// captured at the same time to show that the message goes to the sink alone.
TEST(IntervalDistributions, EmptyResultIsReportedToTheDiagnosticSink) {
  std::string seen;
  diag_set_sink([](const char *text, void *data) { *static_cast<std::string *>(data) += text; },
                &seen);
  testing::internal::CaptureStdout();
  // Periods handed over upside down give an empty annuity interval.
  const Ival r = two(opeval_ival_fpa, 0.1, 0.1, 3, 2);
  const std::string out = testing::internal::GetCapturedStdout();
  // The sink holds the address of a local string, so it must be removed before the test returns; a
  // later message would otherwise write to a dead object.
  diag_set_sink(nullptr, nullptr);
  // The annuity grows with the number of periods. The lower end, taken at 3 periods, is about 2.49
  // and lies above the upper end, about 1.74 at 2 periods.
  EXPECT_GT(r.lo, r.up);
  EXPECT_EQ(out, "");
  EXPECT_EQ(seen.rfind("Fpa: x1lb=0.100000000000000006 x1ub=0.100000000000000006 x2lb=3.", 0), 0u)
      << seen;
}

// ---- Enclosure over random boxes ------------------------------------------------------------

using Kernel = std::function<Ival(const std::vector<Ival> &)>;
// The function at a point; false where it has no finite value.
using Reference = std::function<bool(const std::vector<double> &, long double *)>;

// Says how the interval of one operand is drawn. The range may reach beyond the function's domain,
// because points without a value are skipped later.
struct Operand {
  double from, to;
  double grid = 0;                  // > 0: ends on this grid (so that ends meet and touch 0)
  std::vector<double> points = {};  // if given: point intervals drawn from these, half the time
};

// One kernel with the function it must enclose. The operand order is shared: entry i of operands
// produces interval i for the kernel and coordinate i for the reference.
struct EnclosureCase {
  const char *name;
  std::vector<Operand> operands;
  Kernel kernel;
  Reference reference;
};

// The adapters k1, k2 and kv give kernels of different signatures one common type, so a single
// loop can run them all. Each reads as many intervals as its kernel takes, and the operand list
// must supply at least that many.
Kernel k1(One k) {
  return [k](const std::vector<Ival> &x) { return one(k, x[0].lo, x[0].up); };
}
Kernel k2(Two k) {
  return [k](const std::vector<Ival> &x) { return two(k, x[0].lo, x[0].up, x[1].lo, x[1].up); };
}
// Evaluates f in long double, so that on platforms where this type is wider the reference has less
// rounding error than the kernel. A result that is infinite or not a number returns false, which
// is how a point such as the root of -1 is left out without a domain test of its own.
template <typename F>
Reference r1(F f) {
  return [f](const std::vector<double> &x, long double *v) {
    *v = f(static_cast<long double>(x[0]));
    return std::isfinite(*v);
  };
}
template <typename F>
Reference r2(F f) {
  return [f](const std::vector<double> &x, long double *v) {
    *v = f(static_cast<long double>(x[0]), static_cast<long double>(x[1]));
    return std::isfinite(*v);
  };
}
using Vec = void (*)(const double *, const double *, int, double *, double *);
// These kernels take the lower and the upper ends as two separate arrays with a count, so the list
// of intervals is split first.
Kernel kv(Vec k) {
  return [k](const std::vector<Ival> &x) {
    std::vector<double> lo, up;
    for (const Ival &i : x) lo.push_back(i.lo), up.push_back(i.up);
    Ival r{};
    k(lo.data(), up.data(), static_cast<int>(x.size()), &r.lo, &r.up);
    return r;
  };
}
// Marks a point as having no value: the finiteness check in r1 and r2 rejects it. It is needed
// where the library would return a finite number for a case that should be skipped.
long double nan_ld() {
  return std::nanl("");
}

// Keeps d decimal digits of a by scaling, taking the integer part and scaling back: 3.14159 with d
// = 2 becomes 314 / 100 = 3.14. The digits are clamped to 14 either way and made whole first, and
// a negative d cuts to the left of the decimal point.
double value_trunc(double a, double d) {
  const double digits = opeval_int_part(std::clamp(d, -14.0, 14.0)), scale = std::pow(10.0, digits);
  return opeval_int_part(scale * a) / scale;
}

// Asks a value routine for its value alone, with no derivatives. A nonzero status sets ok to
// false, and the caller then skips the point.
double kernel_value(int (*k)(int, double, double, double, double, double *, double *), double a,
                    double b, bool *ok) {
  double v = 0;
  *ok = k(1, a, b, 0, 0, &v, nullptr) == 0;
  return v;
}

std::vector<EnclosureCase> enclosure_cases() {
  const Operand wide{-5, 5}, real{-3, 3}, positive{0, 10}, angle{-20, 20}, unit{-1.5, 1.5};
  // Ends on multiples of 0.5 make equal ends, shared ends and exact zeros frequent. Continuous
  // draws would almost never produce these ties, which decide comparisons, logic and division.
  const Operand grid{-3, 3, 0.5};
  // Whole numbers and roots get their own treatment in the power kernel, and a random interval
  // would hardly ever be exactly one of them. Half the draws therefore pick one of these points.
  const Operand exponent{-3, 3, 0, {0, 1, 2, 3, -1, -2, 0.5, 1.0 / 3, -0.5, 2.5, 4}};
  auto truthy = [](long double x) { return x > 0; };
  // Builds the reference of one comparison with the value pass's relative tolerance. The second
  // argument given to the tolerance differs between the comparisons, and so does the operand it is
  // taken from; both must agree with the value pass, or ties on the grid would be judged
  // differently.
  auto compare = [](double (*tol)(double, double), int which) {
    return [tol, which](const std::vector<double> &x, long double *v) {
      const double a = x[0], b = x[1];
      switch (which) {
        case 0:  // >=
          *v = b <= a + tol(a, 0.5);
          break;
        case 1:  // >
          *v = a >= b + tol(b, 1.1);
          break;
        case 2:  // <=
          *v = a <= b + tol(b, 1.1);
          break;
        case 3:  // <
          *v = b >= a + tol(a, 1.1);
          break;
        case 4:  // ==
          *v = b <= a + tol(a, 0.5) && a <= b + tol(b, 1.1);
          break;
        default:  // !=
          *v = !(b <= a + tol(a, 1.1) && a <= b + tol(b, 1.1));
      }
      return true;
    };
  };
  // With three operands they are the point, the mean and the deviation: 5, 1 and 2 give z = 2.
  // With one operand z is that operand itself.
  auto normal = [](int which) {
    return [which](const std::vector<double> &x, long double *v) {
      double cdf = 0, density = 0, loss = 0;
      const double z = x.size() == 3 ? (x[0] - x[1]) / x[2] : x[0];
      if (x.size() == 3 && x[2] <= 0) return false;
      opeval_normal(z, &cdf, &density, &loss);
      *v = which == 0 ? cdf : (which == 1 ? density : loss);
      // Changing the variable from z to x divides the density by the deviation. The cumulative
      // value needs no such factor.
      if (x.size() == 3 && which == 1) *v = density / x[2];
      return true;
    };
  };
  // Gathers sum, minimum and maximum in one pass and then returns the one asked for; 1 selects the
  // sum divided by the number of operands.
  auto vec_ref = [](int which) {
    return [which](const std::vector<double> &x, long double *v) {
      long double s = 0, lo = x[0], hi = x[0];
      for (double e : x)
        s += e, lo = std::min<long double>(lo, e), hi = std::max<long double>(hi, e);
      *v = which == 0 ? s : (which == 1 ? s / x.size() : (which == 2 ? lo : hi));
      return true;
    };
  };
  auto three = [](void (*k)(double, double, double, double, double, double, double *, double *)) {
    return [k](const std::vector<Ival> &x) {
      Ival r{};
      k(x[0].lo, x[0].up, x[1].lo, x[1].up, x[2].lo, x[2].up, &r.lo, &r.up);
      return r;
    };
  };
  return {
      {"plus", {wide, wide}, k2(opeval_ival_plus), r2([](auto a, auto b) { return a + b; })},
      {"minus", {wide, wide}, k2(opeval_ival_minus), r2([](auto a, auto b) { return a - b; })},
      {"mult", {wide, wide}, k2(opeval_ival_mult), r2([](auto a, auto b) { return a * b; })},
      {"divide", {wide, grid}, k2(opeval_ival_divide), r2([](auto a, auto b) {
         return b == 0 ? nan_ld() : a / b;
       })},
      {"power", {real, exponent}, k2(opeval_ival_power), r2([](auto a, auto b) {
         // std::pow(0, 0) is 1, a finite value, so the finiteness check alone would not leave this
         // point out.
         return a == 0 && b <= 0 ? nan_ld() : std::pow(a, b);
       })},
      {"sqr", {wide}, k1(opeval_ival_sqr), r1([](auto a) { return a * a; })},
      {"sqrt", {{-1, 10}}, k1(opeval_ival_sqrt), r1([](auto a) { return std::sqrt(a); })},
      {"abs", {wide}, k1(opeval_ival_abs), r1([](auto a) { return std::fabs(a); })},
      {"negate", {wide}, k1(opeval_ival_negate), r1([](auto a) { return -a; })},
      {"exp", {{-50, 50}}, k1(opeval_ival_exp), r1([](auto a) { return std::exp(a); })},
      {"ln", {{-1, 10}}, k1(opeval_ival_ln), r1([](auto a) { return std::log(a); })},
      {"log", {{-1, 10}}, k1(opeval_ival_log), r1([](auto a) { return std::log10(a); })},
      {"logb", {{0.01, 10}, {0.01, 10}}, k2(opeval_ival_logb), r2([](auto a, auto b) {
         return b == 1 ? nan_ld() : std::log(a) / std::log(b);
       })},
      {"lnx", {{-0.5, 3}}, k1(opeval_ival_lnx), r1([](auto a) {
         // 0 times the logarithm of 0 evaluates to not-a-number. Giving the limit 0 keeps the
         // point in the check instead of skipping it.
         return a == 0 ? 0.0L : a * std::log(a);
       })},
      {"logx", {{-0.5, 3}}, k1(opeval_ival_logx), r1([](auto a) {
         return a == 0 ? 0.0L : a * std::log10(a);
       })},
      {"lgm",
       {{-1, 6}},
       k1(opeval_ival_lgm),
       [](const std::vector<double> &x, long double *v) {
         double r = 0;
         *v = r;
         if (opeval_lgamma(1, x[0], 0, &r, nullptr)) return false;
         *v = r;
         return true;
       }},
      {"sin", {angle}, k1(opeval_ival_sin), r1([](auto a) { return std::sin(a); })},
      {"cos", {angle}, k1(opeval_ival_cos), r1([](auto a) { return std::cos(a); })},
      {"tan", {{-4, 4}}, k1(opeval_ival_tan), r1([](auto a) { return std::tan(a); })},
      {"asin", {unit}, k1(opeval_ival_asin), r1([](auto a) { return std::asin(a); })},
      {"acos", {unit}, k1(opeval_ival_acos), r1([](auto a) { return std::acos(a); })},
      {"atan", {{-50, 50}}, k1(opeval_ival_atan), r1([](auto a) { return std::atan(a); })},
      {"atan2", {grid, grid}, k2(opeval_ival_atan2), r2([](auto x, auto y) {
         // The kernel's operands come as x then y, while std::atan2 wants y first. The origin is
         // excluded explicitly because the library returns a finite angle there.
         return x == 0 && y == 0 ? nan_ld() : std::atan2(y, x);
       })},
      {"sinh", {angle}, k1(opeval_ival_sinh), r1([](auto a) { return std::sinh(a); })},
      {"cosh", {angle}, k1(opeval_ival_cosh), r1([](auto a) { return std::cosh(a); })},
      {"tanh", {angle}, k1(opeval_ival_tanh), r1([](auto a) { return std::tanh(a); })},
      {"asinh", {{-50, 50}}, k1(opeval_ival_asinh), r1([](auto a) { return std::asinh(a); })},
      {"acosh", {{0.5, 6}}, k1(opeval_ival_acosh), r1([](auto a) { return std::acosh(a); })},
      {"atanh", {unit}, k1(opeval_ival_atanh), r1([](auto a) { return std::atanh(a); })},
      {"floor",
       {{-5, 5, 0.5}},
       k1(opeval_ival_floor),
       [](const std::vector<double> &x, long double *v) {
         return *v = opeval_int_part(x[0]), true;
       }},
      {"int",
       {{-5, 5, 0.5}},
       k1(opeval_ival_int),
       [](const std::vector<double> &x, long double *v) {
         return *v = opeval_int_floor(x[0]), true;
       }},
      {"trunc",
       {{-10, 10}, {-2, 4, 1}},
       k2(opeval_ival_trunc),
       [](const std::vector<double> &x, long double *v) {
         return *v = value_trunc(x[0], x[1]), true;
       }},
      {"mod",
       {{-10, 10, 0.5}, grid},
       k2(opeval_ival_mod),
       [](const std::vector<double> &x, long double *v) {
         *v = x[0] - x[1] * std::trunc(x[0] / x[1]);
         // A zero divisor has already spoiled the value at this point, and returning false
         // discards it.
         return x[1] != 0;
       }},
      {"wrap",
       {{-10, 10, 0.5}, grid},
       k2(opeval_ival_wrap),
       [](const std::vector<double> &x, long double *v) {
         *v = x[0] - x[1] * std::trunc((x[0] - 1) / x[1]);
         // Shifting by 1 before the division maps multiples of the divisor to the divisor and not
         // to 0: 6 with 3 gives 6 - 3 * trunc(5/3) = 3, while 7 gives 7 - 3 * 2 = 1.
         return x[1] != 0;
       }},
      {"gtoreq", {grid, grid}, k2(opeval_ival_gtoreq), compare(opeval_compare_tolerance, 0)},
      {"gthan", {grid, grid}, k2(opeval_ival_gthan), compare(opeval_compare_tolerance, 1)},
      {"ltoreq", {grid, grid}, k2(opeval_ival_ltoreq), compare(opeval_compare_tolerance, 2)},
      {"lthan", {grid, grid}, k2(opeval_ival_lthan), compare(opeval_compare_tolerance, 3)},
      {"equal", {grid, grid}, k2(opeval_ival_equal), compare(opeval_compare_tolerance, 4)},
      {"not_equal", {grid, grid}, k2(opeval_ival_not_equal), compare(opeval_compare_tolerance, 5)},
      {"not", {grid}, k1(opeval_ival_not), r1([](auto a) { return a == 0 ? 1.0L : 0.0L; })},
      {"or", {grid, grid}, k2(opeval_ival_or2), r2([truthy](auto a, auto b) {
         return truthy(a) || truthy(b) ? 1.0L : 0.0L;
       })},
      {"and", {grid, grid}, k2(opeval_ival_and2), r2([truthy](auto a, auto b) {
         return truthy(a) && truthy(b) ? 1.0L : 0.0L;
       })},
      {"sign", {grid}, k1(opeval_ival_sign), r1([](auto a) {
         return a > 0 ? 1.0L : (a < 0 ? -1.0L : 0.0L);
       })},
      {"if",
       {{-1, 1, 0.5}, wide, wide},
       [](const std::vector<Ival> &x) {
         Ival r{};
         opeval_ival_if(x[0].lo, x[0].up, x[1].lo, x[1].up, x[2].lo, x[2].up, &r.lo, &r.up);
         return r;
       },
       [](const std::vector<double> &x, long double *v) {
         // Assigns the chosen branch, then returns true through the comma operator. A negative
         // condition also selects the then-branch.
         return *v = x[0] != 0 ? x[1] : x[2], true;
       }},
      {"sum", {wide, wide, wide, wide}, kv(opeval_ival_sum), vec_ref(0)},
      {"avg", {wide, wide, wide}, kv(opeval_ival_avg), vec_ref(1)},
      {"min", {wide, wide, wide}, kv(opeval_ival_min), vec_ref(2)},
      {"max", {wide, wide, wide}, kv(opeval_ival_max), vec_ref(3)},
      {"psn", {{-10, 10}}, k1(opeval_ival_psn), normal(0)},
      {"normdens", {{-10, 10}}, k1(opeval_ival_normdens), normal(1)},
      {"psl", {{-10, 10}}, k1(opeval_ival_psl), normal(2)},
      {"normsinv",
       {{-0.2, 1.2}},
       k1(opeval_ival_normsinv),
       [](const std::vector<double> &x, long double *v) {
         double r = 0;
         opeval_norminv(1, x[0], 0, 1, 0, 0, 0, &r, nullptr);
         *v = r;
         // Operands are drawn from [-0.2, 1.2] so that boxes cross both ends of the probability
         // range; points outside [0,1] are not compared.
         return x[0] >= 0 && x[0] <= 1;
       }},
      {"normcdf", {wide, wide, {0.1, 4}}, three(opeval_ival_normcdf), normal(0)},
      {"normpdf", {wide, wide, {0.1, 4}}, three(opeval_ival_normpdf), normal(1)},
      {"pel",
       {{0, 20}, {0, 20}},
       k2(opeval_ival_pel),
       [](const std::vector<double> &x, long double *v) {
         bool ok = false;
         *v = kernel_value(opeval_pel, x[0], x[1], &ok);
         return ok;
       }},
      {"peb",
       {{0, 20}, {0, 20}},
       k2(opeval_ival_peb),
       [](const std::vector<double> &x, long double *v) {
         bool ok = false;
         *v = kernel_value(opeval_peb, x[0], x[1], &ok);
         return ok;
       }},
      {"pps",
       {{0, 30}, {0, 40}},
       k2(opeval_ival_pps),
       [](const std::vector<double> &x, long double *v) {
         double p = 0, loss = 0, dp = 0, dl = 0;
         opeval_pps_ppl(1, x[0], x[1], 0, 0, &p, &loss, &dp, &dl);
         *v = p;
         return true;
       }},
      // The present-value functions as the value pass computes them (in doubles).
      {"fpa",
       {{0, 0.5}, {0, 30}},
       k2(opeval_ival_fpa),
       [](const std::vector<double> &x, long double *v) {
         // At the rate 0 the formula is 0 / 0; its limit is the number of periods. The arithmetic
         // stays in double on purpose, unlike in r1 and r2, and only the result is stored as long
         // double.
         const double r = x[0], n = x[1];
         *v = r == 0 ? n : (1 - std::pow(1 + r, -n)) / r;
         return true;
       }},
      {"fpl",
       {{0, 0.5}, {0, 30}},
       k2(opeval_ival_fpl),
       [](const std::vector<double> &x, long double *v) {
         const double r = x[0], n = x[1];
         *v = r == 0 || n == 0 ? 1.0 : std::pow(1 + r, -n);
         return true;
       }},
  };
}

// On a grid the draw moves to the nearest multiple: 1.3 on a grid of 0.5 becomes 3 * 0.5 = 1.5.
// The ranges that use a grid end on multiples of it, so rounding can't leave the range.
double draw(std::mt19937_64 &rng, const Operand &o) {
  std::uniform_real_distribution<double> u(o.from, o.to);
  const double x = u(rng);
  return o.grid > 0 ? std::round(x / o.grid) * o.grid : x;
}

TEST(IntervalEnclosure, EveryKernelHoldsItsFunctionOverRandomBoxes) {
  // The fixed seed makes a failure repeatable. One generator serves all cases in turn, so adding a
  // case or an operand changes the boxes of those after it.
  std::mt19937_64 rng(20261218);
  for (const EnclosureCase &c : enclosure_cases()) {
    int checked = 0, failures = 0;
    // A kernel stops after three failing boxes, which keeps the log readable when it is wrong
    // everywhere.
    for (int box = 0; box < 300 && failures < 3; ++box) {
      std::vector<Ival> ivals;
      for (const Operand &o : c.operands) {
        // The generator is consulted only for operands that list points. The draw for a plain
        // operand is not affected.
        if (!o.points.empty() && rng() % 2) {
          const double p = o.points[rng() % o.points.size()];
          ivals.push_back({p, p});
          continue;
        }
        // About a quarter of the intervals are single points, which kernels often treat
        // separately. The ends are sorted afterwards because the draws come in either order.
        double a = draw(rng, o), b = rng() % 4 == 0 ? a : draw(rng, o);
        ivals.push_back({std::min(a, b), std::max(a, b)});
      }
      const Ival r = c.kernel(ivals);
      const size_t n = ivals.size();
      // First the 2^n corners, where monotone functions have their extremes, then 40 random points
      // to find extremes in the interior. Two operands give 4 + 40 = 44 samples.
      for (int s = 0; s < (1 << n) + 40; ++s) {
        std::vector<double> x(n);
        for (size_t i = 0; i < n; ++i) {
          const Ival &v = ivals[i];
          // Bit i of s chooses the end of operand i: with two operands, s = 2 takes the lower end
          // of the first and the upper end of the second.
          x[i] = s < (1 << n) ? ((s >> i) & 1 ? v.up : v.lo)
                              : std::uniform_real_distribution<double>(v.lo, v.up)(rng);
        }
        long double v = 0;
        if (!c.reference(x, &v)) continue;
        ++checked;
        // Written as a positive test, so an interval end that is not a number makes the comparison
        // false and counts as a failure.
        if (r.lo <= v && v <= r.up) continue;
        ++failures;
        std::ostringstream at;
        // Seventeen significant digits identify a double uniquely, so the reported box and point
        // can be entered again exactly.
        at << std::setprecision(17);
        for (size_t i = 0; i < n; ++i) at << " [" << ivals[i].lo << ", " << ivals[i].up << "]";
        at << " gives [" << r.lo << ", " << r.up << "] but the function is "
           << static_cast<double>(v) << " at";
        for (double e : x) at << " " << e;
        ADD_FAILURE() << c.name << " over" << at.str();
        // Leaves the sample loop, so a box is reported at most once and failures counts boxes, not
        // points.
        break;
      }
    }
    // Guards against passing without testing: a reference that rejects nearly all points would
    // otherwise report no failure. One operand offers up to 300 * 42 = 12600 samples, so the
    // threshold leaves ample room for points outside the domain.
    EXPECT_GT(checked, 300) << c.name;
  }
}

}  // namespace
