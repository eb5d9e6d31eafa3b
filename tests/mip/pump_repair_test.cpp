// The pump's point repair: violated listed rows made to hold by one-sided columns (integer ones
// landing on integers), equality rows and rows no such column can fix left alone, too small work
// arrays refused with the point unchanged, and the continuous improvement on random models: it
// never moves an integer column, never breaks a row and never makes the objective worse.
#include "mip/heuristics/pump_repair.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "mip/context/relaxation_snapshot.h"
#include "tests/mip/rounding_fixture.h"

namespace {

struct PumpRepairTest : RoundingFixture {
  RelaxationSnapshot point;
  std::vector<double> resid;
  std::vector<int> positions;

  void use(const DenseLp &m) {
    build_classified(m);
    ASSERT_FALSE(HasFatalFailure());
    resid.assign(m.a.size() + 4, 0);
    positions.assign(m.costs.size() + 4, 0);
  }
  int repair(const std::vector<double> &x, const std::vector<int> &rows, int resid_size = -1,
             int positions_size = -1) {
    point.x = x;
    point.obj = -99;
    return bnbheu_pump_repair_point(
        &ctx, &point, static_cast<int>(rows.size()), rows.data(), resid.data(), positions.data(),
        resid_size < 0 ? static_cast<int>(resid.size()) : resid_size,
        positions_size < 0 ? static_cast<int>(positions.size()) : positions_size, 1e-6);
  }
};

// Row 0: x0 + y >= 3 (y continuous, class 4, cost 1); row 1: x1 + z = 2; row 2: 2 w >= 3 (w
// integer, class 4); row 3: x0 + x1 <= 5.
const DenseLp kRepair{{{1, 0, 1, 0, 0}, {0, 1, 0, 1, 0}, {0, 0, 0, 0, 2}, {1, 1, 0, 0, 0}},
                      "GEGL",
                      {3, 2, 3, 5},
                      {0, 0, 1, 0, 1},
                      {0, 0, 0, 0, 0},
                      {1, 1, 10, 5, 5},
                      1,
                      "BBCCI"};

TEST_F(PumpRepairTest, ListedRowsAreMadeToHold) {
  use(kRepair);
  ASSERT_EQ(col_class(2), 4);
  ASSERT_EQ(col_class(4), 4);
  EXPECT_EQ(repair({0, 1, 1, 1, 0}, {0, 1, 2}), 1);
  EXPECT_DOUBLE_EQ(point.x[2], 3) << "y makes row 0 tight";
  EXPECT_EQ(point.x[4], 2) << "w rounds up to an integer";
  EXPECT_TRUE(dense_feasible(lp, point.x));
  EXPECT_DOUBLE_EQ(point.obj, 3 + 2) << "the model's objective at the point";
  EXPECT_EQ(ctx.relax.relax_violation, 1e-6);
}

TEST_F(PumpRepairTest, EqualityAndUnfixableRowsStayAsTheyWere) {
  use(kRepair);
  // Row 1 (x1 + z = 2) is violated; the repair leaves equality rows alone, so the point is
  // refused; row 0 listed is still repaired on the way.
  EXPECT_EQ(repair({0, 0, 1, 0, 2}, {1, 0}), 0);
  EXPECT_EQ(point.x[1], 0);
  EXPECT_EQ(point.x[3], 0);
  EXPECT_DOUBLE_EQ(point.x[2], 3);
  // Row 0 not listed: nothing moves, the point is refused.
  EXPECT_EQ(repair({0, 1, 1, 1, 2}, {2}), 0);
  EXPECT_EQ(point.x[2], 1);
  // Already feasible: accepted unchanged (the improvement lowers y only down to row 0's bound).
  EXPECT_EQ(repair({1, 1, 2, 1, 2}, {0, 1, 2, 3}), 1);
  EXPECT_EQ(point.x[4], 2);
  EXPECT_DOUBLE_EQ(point.x[2], 2);
}

TEST_F(PumpRepairTest, SmallWorkArraysAreRefused) {
  use(kRepair);
  const std::vector<double> x = {0, 1, 1, 1, 0};
  EXPECT_EQ(repair(x, {0, 2}, 3), 0);
  EXPECT_EQ(point.x, x);
  EXPECT_EQ(point.obj, -99);
  EXPECT_EQ(repair(x, {0, 2}, -1, 4), 0);
  EXPECT_EQ(point.x, x);
}

// Random models of one-sided continuous columns and integers at feasible points: the
// improvement keeps every row, leaves the integers, keeps the residuals exact and never raises
// the objective.
TEST_F(PumpRepairTest, ImprovementKeepsRowsOnRandomModels) {
  uint32_t state = 2024;
  const auto draw = [&state](int range) {
    state = state * 1664525u + 1013904223u;
    return static_cast<int>((state >> 16) % static_cast<uint32_t>(range));
  };
  int moved_models = 0;
  for (int trial = 0; trial < 60; ++trial) {
    DenseLp m;
    const int n = 5, rows = 3;
    m.var_types = "IICCC";
    for (int i = 0; i < rows; ++i) {
      std::vector<double> row(n);
      for (int j = 0; j < n; ++j) row[j] = draw(3) == 0 ? 0 : draw(5) - 2;
      m.a.push_back(row);
      m.types.push_back(draw(2) ? 'L' : 'G');
    }
    for (int j = 0; j < n; ++j) m.costs.push_back(draw(7) - 3);
    m.lower.assign(n, 0);
    m.upper = {3, 3, 4, 4, 4};
    m.sense = draw(2) ? 1 : -1;
    // A feasible point: the rows' right-hand sides leave room around it.
    std::vector<double> x = {double(draw(4)), double(draw(4)), draw(9) / 2.0, draw(9) / 2.0,
                             draw(9) / 2.0};
    for (int i = 0; i < rows; ++i) {
      double act = 0;
      for (int j = 0; j < n; ++j) act += m.a[i][j] * x[j];
      m.rhs.push_back(act + (m.types[i] == 'L' ? draw(3) : -draw(3)));
    }
    SCOPED_TRACE(trial);
    use(m);
    start_at(x);
    point.x = x;
    point.obj = z;
    bnbheu_pump_improve_continuous(&ctx, point.x.data(), s.data(), &point);
    w = point.x;
    z = point.obj;
    expect_consistent();
    EXPECT_TRUE(dense_feasible(lp, w));
    EXPECT_EQ(w[0], x[0]);
    EXPECT_EQ(w[1], x[1]);
    EXPECT_LE(lp.sense * z, lp.sense * dense_objective(lp, x) + 1e-9);
    moved_models += w != x;
  }
  EXPECT_GT(moved_models, 5);
}

}  // namespace
