// The measures and the rounding steps of the rounding cut former, on rows worked out by hand:
// the rounding tolerance, rounding up with a tolerance and the scaled violation; the divisor
// choice's early returns and its tightening hint; the mixed-integer and pure-integer roundings
// for a given divisor; the tightened copy of a row.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "mip/context/separation_workspace.h"
#include "mip/cuts/rounding_cut_divisor.h"
#include "mip/cuts/rounding_cut_improve.h"
#include "mip/cuts/rounding_cut_measures.h"
#include "mip/cuts/rounding_cut_mixed.h"
#include "mip/cuts/rounding_cut_pure.h"
#include "tests/mip/rounding_row_fixture.h"

namespace {

TEST(RoundingMeasures, ToleranceAndRoundingUp) {
  const struct {
    int strict;
    double a, b, c, expected;
  } tolerances[] = {
      {0, 1e-6, 50, 1, 5e-7},     // 50 * 1e-6 / 100
      {1, 1e-6, 50, 1, 5e-5},     // strict: not divided by 100
      {0, 1e-6, 2e6, 1, 0.0009},  // b / c >= 1e6 counts as strict, capped
      {0, 1e-4, -50, 1, 5e-5},    // the magnitude of b scales, its sign decides the 1e6 test
  };
  for (const auto &t : tolerances) {
    EXPECT_DOUBLE_EQ(divbandb_rounding_tolerance(t.strict, t.a, t.b, t.c), t.expected)
        << t.strict << " " << t.b;
  }
  const struct {
    double q, t, expected;
  } ceilings[] = {
      {2.0000005, 1e-6, 2},         {2.5, 1e-6, 3}, {-2.5, 1e-6, -2},
      {-1.9999995, 1e-6, -2},       {3, 1e-6, 3},   {2.000002, 1e-6, 3},
      {2e8 + 0.5, 1e-6, 2e8 + 0.5},
  };
  for (const auto &c : ceilings) EXPECT_EQ(rounding_ceil(c.q, c.t), c.expected) << c.q;
  const struct {
    double q, expected;
  } coefficients[] = {{2.3, 3}, {2 + 1e-12, 2}, {-2.3, -2}, {0, 0}, {-3 + 1e-12, -3}};
  for (const auto &c : coefficients) {
    EXPECT_EQ(rounding_coefficient(c.q, 1e-10), c.expected) << c.q;
  }
}

TEST(RoundingMeasures, ScaledViolationByTheEntriesThatCanMove) {
  // y0 integer in [0, 4] at 1, y1 continuous in [0, 2] at 0.
  RoundingRowFixture f("IC", {1, 1}, {4, 2}, {1, 0});
  const RoundingRow row = f.row();
  // 2 y0 + 3 y1 >= 5: violated by 3; both can move up, scaled by 3.
  const double ge[] = {2, 3};
  EXPECT_DOUBLE_EQ(divbandb_rounding_violation(row, -1, ge, 5), 1.0);
  // The same as <= 5 is satisfied: -(2 - 5) / 2 (only y0 can move down).
  EXPECT_DOUBLE_EQ(divbandb_rounding_violation(row, 1, ge, 5), -1.5);
  // -3 y1 >= 1 with y1 at its lower end: no entry can move, unscaled violation 1.
  const double stuck[] = {0, -3};
  EXPECT_DOUBLE_EQ(divbandb_rounding_violation(row, -1, stuck, 1), 1.0);
  // Complemented y0 (4 - 1 = 3): 2 * 3 >= 7 violated by 1; y1 at 0 can still move: scaled by 3.
  // With y1 at its upper end only y0 moves: scaled by 2 (6 + 6 >= 13).
  f.idx[0] = ~0;
  EXPECT_DOUBLE_EQ(divbandb_rounding_violation(f.row(), -1, ge, 7), 1.0 / 3);
  f.x[1] = 2;
  EXPECT_DOUBLE_EQ(divbandb_rounding_violation(f.row(), -1, ge, 13), 0.5);
}

TEST(RoundingDivisor, EarlyReturnsAndTheTighteningHint) {
  const struct {
    const char *name;
    std::vector<double> coefs, ranges, point;
    double beta;
    int hint, status;
  } table[] = {
      // beta + S = -7 + 12 = 5 is below 12: y1 could be tightened.
      {"hint", {5, -12}, {3, 1}, {1.5, 0.5}, -7, 1, -1},
      // The hint compares with the whole S = 12 + 10 = 22 (beta + S = 15), not with the part of
      // it summed before the entry: no entry is tightened.
      {"hint after the whole sum", {-12, 5, -10}, {1, 3, 1}, {0.5, 1.5, 0.5}, -7, 0, -1},
      // A negative entry of infinite range makes S infinite wherever it stands: room for a
      // cut, but no hint.
      {"infinite range last", {-12, 5, -1}, {1, 3, 1e30}, {0.5, 1.5, 0.5}, -7, 0, -1},
      // beta + S = -7 + 4 = -3 <= rhs_tol: the row cannot be violated by a rounded cut.
      {"no room", {5, -4}, {3, 1}, {1.5, 0.5}, -7, 0, 0},
      // Every integer entry at shifted value 0: no divisor candidate.
      {"no candidate", {2, 3}, {3, 3}, {0, 0}, 2.5, 0, 0},
      {"right-hand side almost 0", {2, 3}, {3, 3}, {0.5, 0.5}, 5e-5, 0, 0},
  };
  for (const auto &c : table) {
    const size_t n = c.coefs.size();
    RoundingRowFixture f(std::string(n, 'I'), c.coefs, c.ranges, c.point);
    std::vector<double> cut(n, -7), work(n);
    DivisorRequest req;
    req.beta = c.beta;
    req.max_coef = 12;
    req.work_len = static_cast<int32_t>(n);
    req.work = work.data();
    DivisorOutcome out;
    divbandb_rounding_divisor(f.row(), req, cut.data(), 1, &out);
    EXPECT_EQ(out.tightening_hint, c.hint) << c.name;
    EXPECT_EQ(out.status, c.status) << c.name;
    if (c.status == 0) {
      EXPECT_EQ(cut, std::vector<double>(n, -7)) << c.name;
    }
  }
}

TEST(RoundingDivisor, EqualCandidatesOfBothSigns) {
  // 2 y1 - 2 y2 >= beta, both in [0, 1] at 0.5: the smallest magnitudes and their weighted sums
  // are equal, so the fraction of beta / 2 decides whether the pure-integer rounding keeps 2.
  const struct {
    const char *name;
    double beta, delta;
    std::vector<double> cut;
  } table[] = {
      {"fraction 0.5 is good: divisor kept", 1, 2, {1, -1}},
      // beta / 2 lies within T2 above 1: the divisor moves to beta / 0.001.
      {"fraction almost 0: divisor adjusted", 2.0000001, 2.0000001 / 0.001, {1, 0}},
  };
  for (const auto &c : table) {
    RoundingRowFixture f("II", {2, -2}, {1, 1}, {0.5, 0.5});
    std::vector<double> cut(2, 0);
    DivisorRequest req;
    req.beta = c.beta;
    req.max_coef = 2;
    DivisorOutcome out;
    divbandb_rounding_divisor(f.row(), req, cut.data(), 1, &out);
    ASSERT_EQ(out.status, -1) << c.name;
    EXPECT_EQ(out.pure, 1) << c.name;
    EXPECT_DOUBLE_EQ(out.delta_used, c.delta) << c.name;
    EXPECT_EQ(cut, c.cut) << c.name;
    EXPECT_DOUBLE_EQ(out.cut_rhs, 1) << c.name;
  }
}

TEST(RoundingMixed, CutForAGivenDivisor) {
  // 2 y1 + s >= 2.5, y1 integer, s continuous in [0, 4] at the point (1, 0.5), divisor 2:
  // q = 1.25, C = 2, f = 0.25, s gets 1 / (2 * 0.25).
  const struct {
    const char *name;
    double y1_range;
    int status;
    std::vector<double> cut;
    double rhs;
  } table[] = {
      {"y1 in [0, 3]", 3, -1, {1, 2}, 2},
      // U = 2.5 - 2 = 0.5 >= 0: the integer terms alone never reach beta.
      {"y1 in [0, 1]", 1, 0, {}, 0},
  };
  for (const auto &c : table) {
    RoundingRowFixture f("IC", {2, 1}, {c.y1_range, 4}, {1, 0.5});
    MixedRoundingInput in;
    in.delta = 2;
    in.beta = 2.5;
    in.t = 2.5;
    in.h = 2.5;
    in.w = 0.5;
    in.side = 1;
    std::vector<double> cut(2, 0);
    RoundingResult out;
    divbandb_rounding_mixed(f.row(), in, cut.data(), nullptr, &out);
    EXPECT_EQ(out.status, c.status) << c.name;
    if (c.status == 0) continue;
    EXPECT_EQ(cut, c.cut) << c.name;
    EXPECT_DOUBLE_EQ(out.cut_rhs, c.rhs) << c.name;
  }
}

TEST(RoundingMixed, IntegralQuotientAndTheRestriction) {
  // 2 y1 + s >= 6.0000002 with divisor 2: beta / delta = 3.0000001 counts as integral, so the
  // divisor moves to beta / 2.99 before the cut is formed (fraction 0.99).
  RoundingRowFixture f("IC", {2, 1}, {5, 4}, {2.5, 1});
  MixedRoundingInput in;
  in.delta = 2;
  in.beta = 6.0000002;
  in.t = in.beta;
  in.h = in.beta;
  in.w = 1;
  in.side = 1;
  std::vector<double> cut(2, 0);
  RoundingResult out;
  divbandb_rounding_mixed(f.row(), in, cut.data(), nullptr, &out);
  ASSERT_EQ(out.status, -1);
  EXPECT_DOUBLE_EQ(out.delta_used, 6.0000002 / 2.99);
  EXPECT_DOUBLE_EQ(out.cut_rhs, 3);
  // 2 y1 + s - y2 >= 2.5 with y2 integer in [0, 1] and s at 4: the continuous activity W = 4
  // exceeds O = 2.5 + 1, which the restriction refuses; without it a cut is formed.
  RoundingRowFixture g("ICI", {2, 1, -1}, {3, 4, 1}, {1.25, 4, 0.5});
  for (int restrict_continuous = 0; restrict_continuous < 2; ++restrict_continuous) {
    MixedRoundingInput r;
    r.delta = 2;
    r.beta = 2.5;
    r.t = 3.5;
    r.h = 2.5;
    r.w = 4;
    r.side = 1;
    r.restrict_continuous = restrict_continuous;
    std::vector<double> c(3, 0);
    divbandb_rounding_mixed(g.row(), r, c.data(), nullptr, &out);
    EXPECT_EQ(out.status, restrict_continuous ? 0 : -1) << restrict_continuous;
  }
}

// An integer column x at lower bound 0 that a binary z switches (x >= b z, x <= u z) takes 0 or
// a whole value in [ceil(b), u]. Its entry a over the divisor delta (q = a / delta) may spread
// below the plain rounded quotient, but never under what its values need: c x >= ceil(q x) for
// each of them. A fractional link level stands for the next integer: with b = 2.5 and u = 3 the
// entry spread from 2.5 to 5 / 6 and left the value 3 short (2.5 < ceil(2.4) = 3).
TEST(RoundingMixed, ASwitchedIntegerEntryKeepsEveryValueOfTheColumn) {
  const struct {
    double level, upper, a, delta, coefficient;
  } table[] = {
      {2.5, 3, 4, 5, 1},      // the plain quotient's rounding: the level is 3
      {3, 6, 2, 5, 5.0 / 6},  // spread from the level 3: (ceil(1.2) - 3) / 6 + 1
      {2.2, 6, 2, 5, 5.0 / 6},
  };
  for (const auto &c : table) {
    SCOPED_TRACE("level " + std::to_string(c.level) + " upper " + std::to_string(c.upper));
    RoundingRowFixture f("IB", {c.a, 0}, {c.upper, 1}, {0.5, 0.5});
    std::vector<int> links{2, 0};  // both links of x name z (1-based), z has none
    std::vector<double> level{c.level, 0}, upper{c.upper, 1};
    SeparationWorkspace ws;
    ws.lower = f.lower.data();
    ws.upper = upper.data();
    ws.vlb_link = ws.vub_link = links.data();
    ws.vlb_coef = level.data();
    RoundingRow row = f.row();
    row.ws = &ws;
    std::vector<double> cut(2, 0);
    divbandb_rounding_coefficients(row, cut.data(), c.delta, kRoundingInfinity, 1e-9, 0.4, 1,
                                   kShiftNone, nullptr, nullptr);
    EXPECT_NEAR(cut[0], c.coefficient, 1e-12);
    const double q = c.a / c.delta;
    for (double x = std::ceil(c.level - 1e-9); x <= c.upper; ++x)
      EXPECT_GE(cut[0] * x, std::ceil(q * x - 1e-9) - 1e-9) << x;
  }
}

TEST(RoundingImprove, ConsidersOnlyEntriesInsideTheirRangesOfShortRows) {
  const struct {
    const char *name;
    int n;
    double value;
  } table[] = {
      {"100 candidates: the row is too long", 100, 0.1},
      {"every entry at its lower end", 50, 0},
      {"every entry at its upper end", 50, 2},
  };
  for (const auto &c : table) {
    RoundingRowFixture f(std::string(c.n, 'I'), std::vector<double>(c.n, 1),
                         std::vector<double>(c.n, 2), std::vector<double>(c.n, c.value));
    RoundingRow row = f.row();
    std::vector<double> cut(c.n, 1), work(2 * c.n);
    ImproveRequest req;
    req.delta = 1;
    req.max_coef = 1;
    req.work_len = 2 * c.n;
    req.work = work.data();
    double beta = c.n * c.value + 0.5, scale_limit = 1, rhs = std::ceil(beta) + 1;
    EXPECT_EQ(divbandb_rounding_improve(&row, req, &beta, &scale_limit, &rhs, cut.data()), 0)
        << c.name;
    EXPECT_EQ(cut, std::vector<double>(c.n, 1)) << c.name;
    EXPECT_EQ(f.idx[0], 0) << c.name;
  }
}

TEST(RoundingPure, CutForAGivenDivisorAndTheScaleLimit) {
  // 3 y1 + 5 y2 >= 4 with divisor 3: q = 1.333..., C = 2: y1 + 2 y2 >= 2.
  RoundingRowFixture f("II", {3, 5}, {3, 3}, {0.5, 0.5});
  PureRoundingInput in;
  in.delta = 3;
  in.beta = 4;
  in.t = 4;
  in.h = 5;
  std::vector<double> cut(2, 0);
  double scale_limit = 1;
  RoundingResult out;
  divbandb_rounding_pure(f.row(), in, cut.data(), nullptr, &scale_limit, &out);
  EXPECT_EQ(out.status, -1);
  EXPECT_EQ(cut, (std::vector<double>{1, 2}));
  EXPECT_DOUBLE_EQ(out.cut_rhs, 2);
  in.start_scale = 16;
  divbandb_rounding_pure(f.row(), in, cut.data(), nullptr, &scale_limit, &out);
  EXPECT_EQ(out.status, 0);
}

TEST(RoundingTightened, NegativeIntegerCoefficientsReducedToTheSlack) {
  const struct {
    const char *name;
    std::vector<double> coefs, ranges;
    double beta;
    std::vector<double> tightened;
  } table[] = {
      // S = 10 + 1 = 11, O = 8: -10 becomes -8 (beta' = -3 + 2 = -1), -1 stays.
      {"tightened", {4, -10, -1}, {3, 1, 1}, -3, {4, -8, -1}},
      // S = 10, O = 12: nothing to tighten.
      {"nothing", {3, -10, 0}, {1, 1, 1}, 2, {3, -10, 0}},
  };
  for (const auto &c : table) {
    RoundingRowFixture f("III", c.coefs, c.ranges, {0.5, 0.5, 0.5});
    std::vector<double> work(9, 0);
    double rhs = 0;
    int32_t status = 7;
    divbandb_rounding_divisor_tightened(f.row(), c.beta, 10, 1e-6, &rhs, &status, 9, work.data(),
                                        0);
    EXPECT_EQ(std::vector<double>(work.begin() + 3, work.begin() + 6), c.tightened) << c.name;
    EXPECT_EQ(f.a, c.coefs) << c.name;
    if (status == -1) {
      EXPECT_GE(rhs, 0) << c.name;
    }
  }
}

}  // namespace
