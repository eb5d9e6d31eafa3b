// Point rounding and incumbent polishing, each case in both senses: the work size, nothing to
// try, fixed columns put on their bound, the final rounding of nearly integral columns (strict
// columns, halves), an equal objective not offered, rows read on their slack column, success
// read from this call's own offer, and random MIPs whose every polished point is checked against
// the model and against the optimum found by enumeration.
#include "mip/heuristics/point_rounding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "mip/tree/incumbent.h"
#include "tests/mip/enumerated_optimum.h"
#include "tests/mip/rounding_fixture.h"
#include "tests/mip_aid/validity_oracle.h"

namespace {

constexpr double kInf = 1e30;

struct Polish {
  int rc = -1, found = -1;
};

struct PointRoundingTest : RoundingFixture {
  // Makes x the incumbent, as the callers do before they polish it.
  void make_incumbent(const std::vector<double> &x) {
    int error = -1;
    bandb_new_incumbent(&ctx, x.data(), dense_objective(lp, x), -1, 0, 0, 0, -1, &error,
                        kFoundAtRoot);
    ASSERT_EQ(error, 0);
    ASSERT_EQ(ctx.incumbent.incumbent_x, x);
  }
  Polish polish(const std::vector<double> &x, int spare = 0) {
    work.assign(x.size() + lp.a.size() + 1, 7.0);
    Polish p;
    const int size = static_cast<int>(x.size() + lp.a.size()) + spare;
    p.rc =
        bnbround_round_point(&ctx, x.data(), dense_objective(lp, x), &p.found, work.data(), size);
    return p;
  }
  std::vector<double> work;
};

// min -b0 - b1 - b2 s.t. b0 + b1 + b2 <= 2: two of the binaries can be pushed to 1.
DenseLp three_binaries(double cost = -1) {
  return DenseLp{{{1, 1, 1}}, "L", {2}, {cost, cost, cost}, {0, 0, 0}, {1, 1, 1}, 1, "BBB"};
}

double sum(const std::vector<double> &x) {
  double t = 0;
  for (double v : x) t += v;
  return t;
}

TEST_F(PointRoundingTest, WorkSize) {
  for (int sense : {1, -1}) {
    SCOPED_TRACE(sense > 0 ? "min" : "max");
    const DenseLp m = three_binaries();
    build_classified(sense > 0 ? m : maximisation_twin(m));
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<double> start{0, 0, 0};
    make_incumbent(start);
    Polish p = polish(start, -1);
    EXPECT_EQ(p.rc, 0);
    EXPECT_EQ(p.found, 0);
    EXPECT_EQ(ctx.incumbent.incumbent_x, start);
    p = polish(start);
    EXPECT_EQ(p.rc, 0);
    EXPECT_EQ(p.found, 1);
    const std::vector<double> polished = ctx.incumbent.incumbent_x;
    EXPECT_EQ(sum(polished), 2);
    EXPECT_DOUBLE_EQ(ctx.incumbent.incumbent_user_obj, sense * -2.0);
    // The polished point has nothing left to gain.
    p = polish(polished);
    EXPECT_EQ(p.found, 0);
  }
}

TEST_F(PointRoundingTest, NothingToTryLeavesTheWorkUntouched) {
  for (int sense : {1, -1}) {
    SCOPED_TRACE(sense > 0 ? "min" : "max");
    // b0 + b1 = 1 without costs: no column is one-sided and no cost pulls one anywhere.
    const DenseLp m{{{1, 1}}, "E", {1}, {0, 0}, {0, 0}, {1, 1}, 1, "BB"};
    build_classified(sense > 0 ? m : maximisation_twin(m));
    ASSERT_FALSE(HasFatalFailure());
    const Polish p = polish({1, 0});
    EXPECT_EQ(p.rc, 0);
    EXPECT_EQ(p.found, 0);
    EXPECT_TRUE(std::all_of(work.begin(), work.end(), [](double v) { return v == 7.0; }));
  }
}

TEST_F(PointRoundingTest, FixedColumnGoesOnItsBound) {
  // x fixed at 2 (cost -1) in the point at 1; y gives the pre-scan something to try.
  const DenseLp m{{{1, 1}}, "L", {3}, {-1, 0}, {2, 0}, {2, 1}, 1, "IB"};
  for (int sense : {1, -1}) {
    SCOPED_TRACE(sense > 0 ? "min" : "max");
    build_classified(sense > 0 ? m : maximisation_twin(m));
    ASSERT_FALSE(HasFatalFailure());
    const Polish p = polish({1, 0});
    EXPECT_EQ(p.found, 1);
    EXPECT_EQ(ctx.incumbent.incumbent_x, (std::vector<double>{2, 0}));
    EXPECT_DOUBLE_EQ(ctx.incumbent.incumbent_user_obj, sense * -2.0);
  }
}

TEST_F(PointRoundingTest, FinalRoundingOfNearlyIntegralColumns) {
  // x in [0, 5] with x <= 4, x + b <= 3.5 and cost `cost`; b (cost -1) is pushed to 1, so the
  // point improves and is offered with x as the final rounding leaves it. A column the rounding
  // leaves within the integrality tolerance (a strict one, or one whose integer raises the
  // objective) is put at its integer by the incumbent update's completion.
  struct Case {
    const char *name;
    double x, cost;
    bool strict;
    double rel_int_tol;
    int found;
    double expected;
  } cases[] = {
      {"rounded", 2.0000004, 0, false, 0, 1, 2},
      {"strict column completed", 2.0000004, 0, true, 0, 1, 2},
      {"strict column within 1e-12", 2 + 5e-13, 0, true, 0, 1, 2},
      {"rounding would raise the objective: completed", 2.0000004, -1, false, 0, 1, 2},
      {"relative tolerance", 2.4, 0, false, 1, 1, 2},
      {"a half is never rounded", 2.5, 0, false, 1, 0, 0},
  };
  for (const Case &c : cases) {
    for (int sense : {1, -1}) {
      SCOPED_TRACE(std::string(c.name) + (sense > 0 ? " (min)" : " (max)"));
      const DenseLp m{{{1, 0}, {1, 1}}, "LL", {4, 3.5}, {c.cost, -1}, {0, 0}, {5, 1}, 1, "IB"};
      build_classified(sense > 0 ? m : maximisation_twin(m));
      ASSERT_FALSE(HasFatalFailure());
      if (c.strict) ctx.lpdata.col_flags[0] |= kColStrictIntTol;
      ctx.settings.rel_int_tol = c.rel_int_tol;
      // An earlier incumbent leaves the count of offers non-zero; a refused offer of this call
      // still finds nothing.
      make_incumbent({0, 0});
      const Polish p = polish({c.x, 0});
      EXPECT_EQ(p.found, c.found);
      const std::vector<double> expected =
          c.found ? std::vector<double>{c.expected, 1} : std::vector<double>{0, 0};
      EXPECT_EQ(ctx.incumbent.incumbent_x, expected);
    }
  }
}

TEST_F(PointRoundingTest, AnEqualObjectiveIsNotOffered) {
  for (int sense : {1, -1}) {
    SCOPED_TRACE(sense > 0 ? "min" : "max");
    const DenseLp m = three_binaries(0);
    build_classified(sense > 0 ? m : maximisation_twin(m));
    ASSERT_FALSE(HasFatalFailure());
    make_incumbent({0, 0, 0});
    const int pending = ctx.incumbent.new_incumbent_pending;
    const Polish p = polish({0, 0, 0});
    EXPECT_EQ(p.found, 0);
    EXPECT_EQ(ctx.incumbent.new_incumbent_pending, pending);
  }
}

TEST_F(PointRoundingTest, RowsWithASlackColumnAreReadOnTheSlack) {
  // 2b + x + s = 5 with the slack s >= 0: the row acts as 2b + x <= 5, so x (cost -1) rises to
  // 5 and s ends at 0, the row holding with equality.
  const DenseLp m{{{2, 1, 1}}, "E", {5}, {0, -1, 0}, {0, 0, 0}, {1, 10, kInf}, 1, "BCC"};
  for (int sense : {1, -1}) {
    SCOPED_TRACE(sense > 0 ? "min" : "max");
    build_classified(sense > 0 ? m : maximisation_twin(m));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(ctx.lpdata.col_flags[2] & kColSingletonSlack);
    const Polish p = polish({0, 0, 5});
    EXPECT_EQ(p.found, 1);
    EXPECT_EQ(ctx.incumbent.incumbent_x, (std::vector<double>{0, 5, 0}));
  }
}

TEST_F(PointRoundingTest, PolishedRandomPointsAreFeasibleAndNeverWorse) {
  int improved = 0;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    const DenseLp base = oracle_random_mip(seed, 5, 0, 3);
    const std::vector<std::vector<double>> points = feasible_points(base);
    for (int sense : {1, -1}) {
      const DenseLp m = sense > 0 ? base : maximisation_twin(base);
      const double optimum = sense * enumerated_optimum(m, m.lower, m.upper);
      const size_t step = std::max<size_t>(1, points.size() / 4);
      for (size_t q = 0; q < points.size(); q += step) {
        SCOPED_TRACE("seed " + std::to_string(seed) + " point " + std::to_string(q) +
                     (sense > 0 ? " (min)" : " (max)"));
        build_classified(m);
        ASSERT_FALSE(HasFatalFailure());
        make_incumbent(points[q]);
        const double before = dense_objective(m, points[q]);
        const Polish p = polish(points[q]);
        EXPECT_EQ(p.rc, 0);
        const std::vector<double> &x = ctx.incumbent.incumbent_x;
        if (!p.found) {
          EXPECT_EQ(x, points[q]);
          continue;
        }
        ++improved;
        EXPECT_TRUE(dense_feasible(m, x));
        const double after = dense_objective(m, x);
        EXPECT_LT(sense * after, sense * before);
        EXPECT_GE(sense * after, sense * optimum - 1e-9);
      }
    }
  }
  EXPECT_GT(improved, 0);
}

}  // namespace
