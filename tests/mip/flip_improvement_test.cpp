// Flip improvement and compensating moves, each case in both senses: the one-step flip, rows
// that block it (equality rows always), a compensating move by several partners and its 0.1
// margin, and the second phase's paying flips with its gates and its limit of 20 repairs.
#include "mip/heuristics/flip_improvement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/mip/rounding_fixture.h"
#include "tests/mip_aid/validity_oracle.h"

namespace {

struct FlipImprovementTest : RoundingFixture {
  // Runs the pass from x in the model and in its maximisation twin; `check` sees each outcome.
  template <typename Check>
  void run_both(const DenseLp &m, const std::vector<double> &x, double obj_step, Check check) {
    for (int sense : {1, -1}) {
      SCOPED_TRACE(sense > 0 ? "min" : "max");
      build_classified(sense > 0 ? m : maximisation_twin(m));
      ASSERT_FALSE(HasFatalFailure());
      ctx.bounds.obj_step = obj_step;
      start_at(x);
      const double before = dense_objective(lp, x);
      const int moves = bnbround_improve_by_flips(&ctx, w.data(), s.data(), &z, 1e-6);
      expect_consistent();
      EXPECT_TRUE(dense_feasible(lp, w));
      EXPECT_LE(lp.sense * z, lp.sense * before + 1e-12);
      for (int v : ctx.work.col_mark) ASSERT_EQ(v, 0);
      check(moves);
    }
  }
};

TEST_F(FlipImprovementTest, FirstPhaseFlipsAndBlocks) {
  struct Case {
    const char *name;
    DenseLp lp;
    std::vector<double> x, expected;
  } cases[] = {
      // b0 in a <= row only (class 3) at 0 with a negative cost, nothing blocks it.
      {"free flip up", {{{1, 1}}, "L", {1}, {-2, 0}, {0, 0}, {1, 1}, 1, "BB"}, {0, 0}, {1, 0}},
      {"two equality rows block",
       {{{1, 1, 0}, {1, 0, 1}}, "EE", {1, 1}, {-2, 0, 0}, {0, 0, 0}, {1, 1, 1}, 1, "BBB"},
       {0, 1, 1},
       {0, 1, 1}},
      // 2x + y1 + y2 + y3 <= 3: x up needs two of the three y's down, taken by their cost per
      // unit of the row; all three together would clear it by 1 > 0.1, and the moves gain 7.5.
      {"compensated by two partners",
       {{{2, 1, 1, 1}}, "L", {3}, {-10, -1, -1.5, -2}, {0, 0, 0, 0}, {1, 1, 1, 1}, 1, "BBBB"},
       {0, 1, 1, 1},
       {1, 0, 0, 1}},
      // 2x + y1 + y2 <= 2: both partners together only just clear the row (margin 0 < 0.1).
      {"partners within 0.1 of the bound",
       {{{2, 1, 1}}, "L", {2}, {-10, -1, -1.5}, {0, 0, 0}, {1, 1, 1}, 1, "BBB"},
       {0, 1, 1},
       {0, 1, 1}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    run_both(c.lp, c.x, 0, [&](int) {
      for (size_t j = 0; j < c.expected.size(); ++j)
        EXPECT_DOUBLE_EQ(w[j], c.expected[j]) << "column " << j;
    });
  }
}

TEST_F(FlipImprovementTest, ExchangeInASetPackingRow) {
  // x0 + x1 + x2 <= 1 with x1 on: x0 (cost -5) comes on in exchange for x1 when the pair gains,
  // and not when x1 is worth more. When x1 going off breaks its other row x1 - x3 >= 0, x3 goes
  // off too if the three moves still gain.
  struct Case {
    const char *name;
    double x1_cost, x3_cost;
    bool x1_holds_x3;
    std::vector<double> expected;
  } cases[] = {
      {"exchange", -1, 0, false, {1, 0, 0, 1}},
      {"the partner is worth more", -6, 0, false, {0, 1, 0, 1}},
      {"a third binary brings the other row back", -1, 0, true, {1, 0, 0, 0}},
      {"the third binary is worth more", -1, -10, true, {0, 1, 0, 1}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    DenseLp m{{{1, 1, 1, 0}, {0, 1, 0, -1}},
              "LG",
              {1, c.x1_holds_x3 ? 0.0 : -1.0},
              {-5, c.x1_cost, 0, c.x3_cost},
              {0, 0, 0, 0},
              {1, 1, 1, 1},
              1,
              "BBBB"};
    run_both(m, {0, 1, 0, 1}, 0, [&](int) {
      ASSERT_EQ(static_cast<unsigned char>(ctx.lpdata.row_class[0]), kRowSetPacking);
      EXPECT_EQ(w, c.expected);
    });
  }
}

// x (cost -100) is in every row i: x + y_i + 0.01 sum_{k != i} y_k <= 1 + 0.01 (k - 1), with
// every y (cost -1) at 1. Raising x breaks all k rows, so only the second phase can take it,
// repairing row i by y_i; a 21st repair is one too many. Every row holds every integer column.
DenseLp repair_rows(int k) {
  const int n = k + 1;
  DenseLp m;
  m.costs.assign(n, -1);
  m.costs[0] = -100;
  m.lower.assign(n, 0);
  m.upper.assign(n, 1);
  m.var_types = std::string(n, 'B');
  for (int i = 0; i < k; ++i) {
    std::vector<double> row(n, 0.01);
    row[0] = 1;
    row[i + 1] = 1;
    m.a.push_back(row);
    m.types += 'L';
    m.rhs.push_back(1 + 0.01 * (k - 1));
  }
  return m;
}

std::vector<double> start_point(int k) {
  std::vector<double> x(k + 1, 1);
  x[0] = 0;
  return x;
}

TEST_F(FlipImprovementTest, SecondPhaseRepairsByPayingFlips) {
  struct Case {
    const char *name;
    int rows;
    double obj_step;
    double expected_x;
  } cases[] = {
      {"two rows repaired", 2, 1, 1},
      {"twenty repairs", 20, 1, 1},
      {"a 21st repair undoes the flip", 21, 1, 0},
      {"no objective step: first phase only", 2, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    run_both(repair_rows(c.rows), start_point(c.rows), c.obj_step, [&](int moves) {
      EXPECT_EQ(moves, 0);
      EXPECT_DOUBLE_EQ(w[0], c.expected_x);
    });
  }
}

TEST_F(FlipImprovementTest, SecondPhaseNeedsEveryRowToHoldEveryInteger) {
  DenseLp m = repair_rows(2);
  // A third row without x.
  std::vector<double> row(m.costs.size(), 0);
  row[1] = 1;
  m.a.push_back(row);
  m.types += 'L';
  m.rhs.push_back(1);
  run_both(m, start_point(2), 1, [&](int) { EXPECT_DOUBLE_EQ(w[0], 0); });
}

TEST_F(FlipImprovementTest, RandomPointsStayFeasibleAndNeverWorsen) {
  // Every feasible point of small random models, in both senses, with the second phase allowed
  // wherever the rows hold every integer column.
  int moved = 0;
  for (uint32_t seed = 1; seed <= 30; ++seed) {
    const DenseLp base = oracle_random_mip(seed, 4, 0, 2 + seed % 3);
    const std::vector<std::vector<double>> points = feasible_points(base);
    const size_t step = std::max<size_t>(1, points.size() / 6);
    for (size_t q = 0; q < points.size(); q += step) {
      SCOPED_TRACE("seed " + std::to_string(seed) + " point " + std::to_string(q));
      run_both(base, points[q], 1, [&](int moves) { moved += moves; });
      if (HasFatalFailure()) return;
    }
  }
  EXPECT_GT(moved, 0);
}

}  // namespace
