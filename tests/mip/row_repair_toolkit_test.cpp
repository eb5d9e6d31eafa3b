// The row repair toolkit, each case in both senses: row repair by one-sided columns and by a
// column whose other rows a plan keeps, the planner's equality rule, the refusal of planned moves
// in equality rows, the push of one column (whole units, half room at zero cost, unlimited rooms)
// and the unit-move directions. Every repaired point is checked against the feasible points of
// the model by enumeration.
#include "mip/heuristics/row_repair_toolkit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "mip/propagation/coefficient_tightening.h"
#include "mip/propagation/row_checks.h"
#include "mipdata/bblpdata_activity.h"
#include "tests/mip/rounding_fixture.h"

namespace {

constexpr double kInf = 1e30;

struct RowRepairToolkitTest : RoundingFixture {
  void build_both(const DenseLp &m, int sense) {
    build_classified(sense > 0 ? m : maximisation_twin(m));
  }
  bool is_feasible_point() const {
    const auto points = feasible_points(lp);
    return std::find(points.begin(), points.end(), w) != points.end();
  }
  void set_row_flag(int i, int flag, bool on) {
    int &f = ctx.lpdata.row_flags[i];
    f = on ? (f | flag) : (f & ~flag);
  }
  // The counts the rounding keeps across calls are those a fresh walk of the rows gives.
  void expect_kept_counts_as_walked(int cols) {
    for (int j = 0; j < cols; ++j) {
      SCOPED_TRACE(j);
      const RepairColumnCounts walked = bnbround_column_counts(&ctx, j);
      const RepairColumnCounts kept = bnbround_repair_counts(&ctx, j);
      EXPECT_EQ(kept.rows, walked.rows);
      EXPECT_EQ(kept.up_free, walked.up_free);
      EXPECT_EQ(kept.down_free, walked.down_free);
    }
  }
};

TEST_F(RowRepairToolkitTest, ViolatedRowRepairedByOneSidedColumnsInTheFirstRound) {
  // x0 + x1 + x2 <= 3 over integers; x0 also sits in x0 - x3 >= 0, so only x1 and x2 (class 3:
  // lowering breaks nothing) can take the violation away; x0 must stay where it is.
  const DenseLp m{{{1, 1, 1, 0}, {1, 0, 0, -1}},
                  "LG",
                  {3, 0},
                  {1, 1, 1, 1},
                  {0, 0, 0, 0},
                  {3, 3, 3, 3},
                  1,
                  "IIII"};
  for (int sense : {1, -1}) {
    SCOPED_TRACE(sense > 0 ? "min" : "max");
    build_both(m, sense);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(col_class(1), kColLockedUp);
    ASSERT_EQ(col_class(2), kColLockedUp);
    start_at({2, 2, 1, 1});
    EXPECT_EQ(bnbround_repair_row(&ctx, 0, nullptr, w.data(), s.data(), &z, 1e-6), 1);
    expect_consistent();
    EXPECT_EQ(w, (std::vector<double>{2, 0, 1, 1}));
    EXPECT_TRUE(is_feasible_point());
  }
}

TEST_F(RowRepairToolkitTest, RepairWithAPlanAndItsLimits) {
  // Row 0: x0 + x1 <= 2 is broken at (2, 2, 0). x0 (class 3) can take it away alone; x1 is
  // locked both ways by row 1, x1 + y >= 2, which the continuous y of that row alone keeps when
  // x1 goes down.
  const DenseLp m{{{1, 1, 0}, {0, 1, 1}}, "LG", {2, 2}, {1, 1, 0}, {0, 0, 0}, {2, 2, 3}, 1, "IIC"};
  const std::vector<double> start = {2, 2, 0};
  struct Case {
    const char *name;
    std::vector<int> excluded;
    int expected;
  } cases[] = {
      {"any column", {0, 0, 0}, 1},
      {"x0 excluded", {1, 0, 0}, 1},
      {"both integers excluded", {1, 1, 0}, -1},
  };
  for (const Case &c : cases) {
    for (int sense : {1, -1}) {
      SCOPED_TRACE(std::string(c.name) + (sense > 0 ? " (min)" : " (max)"));
      build_both(m, sense);
      ASSERT_FALSE(HasFatalFailure());
      start_at(start);
      EXPECT_EQ(bnbround_repair_row(&ctx, 0, c.excluded.data(), w.data(), s.data(), &z, 1e-6),
                c.expected);
      expect_consistent();
      for (int j = 0; j < 3; ++j)
        if (c.excluded[j]) {
          EXPECT_EQ(w[j], start[j]) << "excluded column " << j << " moved";
        }
      if (c.expected == 1) {
        EXPECT_TRUE(dense_feasible(lp, w));
      }
    }
  }
}

TEST_F(RowRepairToolkitTest, PlannerNeedsAnAbsorbingColumnInAnEqualityRow) {
  // Column 0 moves from 0 to 1 under row 0 (x0 + x1 <= 1, the row being repaired); its other
  // row x0 - x2 = 0 needs x2 to follow. Without the row's absorbing flag no plan exists.
  const DenseLp m{{{1, 1, 0}, {1, 0, -1}}, "LE", {1, 0}, {1, 1, 1}, {0, 0, 0}, {1, 1, 1}, 1, "IIC"};
  for (bool flagged : {false, true}) {
    for (int sense : {1, -1}) {
      SCOPED_TRACE(std::string(flagged ? "flagged" : "unflagged") + (sense > 0 ? " min" : " max"));
      build_both(m, sense);
      ASSERT_FALSE(HasFatalFailure());
      set_row_flag(1, kRowHasAbsorbingColumn, flagged);
      start_at({0, 0, 0});
      double target = 1;
      RepairPlan plan;
      const int ok =
          bnbround_plan_compensations(&ctx, 0, nullptr, &target, 0, w.data(), s.data(), &plan);
      EXPECT_EQ(ok, flagged ? 1 : 0);
      if (!flagged) continue;
      EXPECT_EQ(target, 1);
      ASSERT_EQ(plan.count, 1);
      EXPECT_EQ(plan.cols[0], 2);
      EXPECT_DOUBLE_EQ(plan.values[0], 1);
    }
  }
}

TEST_F(RowRepairToolkitTest, PlanHoldsAtMostTwentyMoves) {
  // x0 moves from 0 to 1 under row 0 (x0 <= 1); its flagged equality row x0 - y1 - ... - y21 = 0
  // needs the absorbing y's to follow, each by at most its upper bound.
  const int n = 22;
  DenseLp m;
  m.a = {std::vector<double>(n, 0), std::vector<double>(n, -1)};
  m.a[0][0] = 1, m.a[1][0] = 1;
  m.types = "LE";
  m.rhs = {1, 0};
  m.costs.assign(n, 1);
  m.lower.assign(n, 0);
  m.var_types = "I" + std::string(n - 1, 'C');
  struct Case {
    double y_upper;
    int ok, moves;
  } cases[] = {{0.06, 1, 17}, {0.048, 0, 0}};
  for (const Case &c : cases) {
    for (int sense : {1, -1}) {
      SCOPED_TRACE(std::to_string(c.y_upper) + (sense > 0 ? " (min)" : " (max)"));
      m.upper.assign(n, c.y_upper);
      m.upper[0] = 1;
      build_both(m, sense);
      ASSERT_FALSE(HasFatalFailure());
      set_row_flag(1, kRowHasAbsorbingColumn, true);
      start_at(std::vector<double>(n, 0));
      double target = 1;
      RepairPlan plan;
      EXPECT_EQ(
          bnbround_plan_compensations(&ctx, 0, nullptr, &target, 0, w.data(), s.data(), &plan),
          c.ok);
      if (c.ok) {
        EXPECT_EQ(plan.count, c.moves);
      }
    }
  }
}

TEST_F(RowRepairToolkitTest, PlannerReducesTheTargetToWhatARowAllows) {
  // x0 moves up toward 3 while x0 + x1 <= 2 (row 1, x1 at 0 and excluded) allows only 2.
  const DenseLp m{{{1, 0}, {1, 1}}, "LL", {5, 2}, {1, 1}, {0, 0}, {3, 3}, 1, "CI"};
  for (int sense : {1, -1}) {
    SCOPED_TRACE(sense > 0 ? "min" : "max");
    build_both(m, sense);
    ASSERT_FALSE(HasFatalFailure());
    start_at({0, 0});
    const std::vector<int> excluded = {0, 1};
    double target = 3;
    RepairPlan plan;
    EXPECT_EQ(bnbround_plan_compensations(&ctx, 0, excluded.data(), &target, 0, w.data(), s.data(),
                                          &plan),
              1);
    EXPECT_DOUBLE_EQ(target, 2);
    EXPECT_EQ(plan.count, 0);
  }
}

TEST_F(RowRepairToolkitTest, PlannerCompensatesAShortfallOnlyTheWayTheCompensatorMayMove) {
  // x0 goes down from 2 to 1 (row 0 repaired), which leaves x0 + y >= 2 (row 1) short by 1; y
  // makes it up by rising, which its other row allows (-y <= 0, in both senses) or not (y <= 0.5,
  // y >= -1: rising breaks the first; sinking would break neither, but does not help). Without
  // y the move cannot be cut back to a target strictly between 2 and 1 either.
  struct Case {
    const char *name;
    std::vector<double> y_row;
    char type;
    double rhs;
    int expected;
  } cases[] = {
      {"y may rise (<=)", {0, -1}, 'L', 0, 1},
      {"y may rise (>=)", {0, 1}, 'G', 0, 1},
      {"y may only sink (<=)", {0, 1}, 'L', 0.5, 0},
      {"y may only sink (>=)", {0, -1}, 'G', -0.5, 0},
  };
  for (const Case &c : cases) {
    for (int sense : {1, -1}) {
      SCOPED_TRACE(std::string(c.name) + (sense > 0 ? " (min)" : " (max)"));
      const DenseLp m{{{1, 0}, {1, 1}, c.y_row},
                      std::string("LG") + c.type,
                      {1, 2, c.rhs},
                      {1, 1},
                      {0, -1},
                      {3, 3},
                      1,
                      "IC"};
      build_both(m, sense);
      ASSERT_FALSE(HasFatalFailure());
      start_at({2, 0});
      bnbround_begin_repairs(&ctx);
      double target = 1;
      RepairPlan plan;
      EXPECT_EQ(bnbround_plan_compensations(&ctx, 0, nullptr, &target, 0, w.data(), s.data(),
                                            &plan),
                c.expected);
      if (c.expected == 0) continue;
      EXPECT_DOUBLE_EQ(target, 1);
      ASSERT_EQ(plan.count, 1);
      EXPECT_EQ(plan.cols[0], 1);
      EXPECT_DOUBLE_EQ(plan.values[0], 1);
    }
  }
}

TEST_F(RowRepairToolkitTest, PlannedMovesInEqualityRowsAreNeverApplied) {
  // Column 0 lies in an equality row, column 1 in an inequality row with room.
  const DenseLp m{{{1, 0}, {0, 1}}, "EL", {0, 5}, {1, 1}, {0, 0}, {4, 4}, 1, "CI"};
  for (int sense : {1, -1}) {
    SCOPED_TRACE(sense > 0 ? "min" : "max");
    build_both(m, sense);
    ASSERT_FALSE(HasFatalFailure());
    start_at({0, 0});
    RepairPlan plan;
    plan.count = 2;
    plan.cols[0] = 0, plan.values[0] = 1;
    plan.cols[1] = 1, plan.values[1] = 2;
    bnbround_apply_moves(&ctx, w.data(), s.data(), &z, plan, 1e-6);
    expect_consistent();
    EXPECT_EQ(w, (std::vector<double>{0, 2}));
  }
}

TEST_F(RowRepairToolkitTest, AppliedMovesKeepInequalityRows) {
  // x0 <= 2 and x0 + x1 >= 1: a move of x0 to 3 is refused; x1 to 1 repairs a broken row.
  const DenseLp m{{{1, 0}, {1, 1}}, "LG", {2, 1}, {1, 1}, {0, 0}, {4, 4}, 1, "IC"};
  for (int sense : {1, -1}) {
    SCOPED_TRACE(sense > 0 ? "min" : "max");
    build_both(m, sense);
    ASSERT_FALSE(HasFatalFailure());
    start_at({0, 0});
    RepairPlan plan;
    plan.count = 2;
    plan.cols[0] = 0, plan.values[0] = 3;
    plan.cols[1] = 1, plan.values[1] = 0.5;
    bnbround_apply_moves(&ctx, w.data(), s.data(), &z, plan, 1e-6);
    expect_consistent();
    EXPECT_EQ(w, (std::vector<double>{0, 0.5}));
  }
}

TEST_F(RowRepairToolkitTest, PushColumn) {
  // Column 0 in x0 <= cap; its cost pulls it up unless the cost is zero (then `prefer_up`).
  struct Case {
    const char *name;
    char type;
    double cost, cap, upper, start;
    int prefer_up;
    double expected;
  } cases[] = {
      {"zero-cost integer, room 3: one unit", 'I', 0, 3, 10, 0, 1, 1},
      {"zero-cost integer prefers down: stays", 'I', 0, 3, 10, 0, 0, 0},
      {"cost pulls up by the whole room", 'I', -1, 3, 10, 0, 0, 3},
      {"fractional room cut to whole units", 'I', -1, 2.7, 10, 0, 0, 2},
      {"continuous to the row's limit", 'C', -1, 2.5, 10, 0, 0, 2.5},
      {"unlimited room reaches the finite bound", 'I', -1, kInf, 7, 0, 0, 7},
      {"unlimited room without a bound: no move", 'I', -1, kInf, kInf, 0, 0, 0},
      {"unlimited continuous without a bound: no move", 'C', -1, kInf, kInf, 0, 0, 0},
      {"cost pulls down to the lower bound", 'I', 1, 3, 10, 2, 1, 0},
      {"a violated row stops the push", 'I', -1, 3, 10, 4, 0, 4},
  };
  for (const Case &c : cases) {
    for (int sense : {1, -1}) {
      SCOPED_TRACE(std::string(c.name) + (sense > 0 ? " (min)" : " (max)"));
      const DenseLp m{{{1, 0}}, "L",          {c.cap}, {c.cost, 0},
                      {0, 0},   {c.upper, 1}, 1,       std::string(1, c.type) + "I"};
      build_both(m, sense);
      ASSERT_FALSE(HasFatalFailure());
      start_at({c.start, 0});
      bnbround_push_column(&ctx, 0, w.data(), s.data(), &z, 1e-6, c.prefer_up);
      EXPECT_DOUBLE_EQ(w[0], c.expected);
      expect_consistent();
    }
  }
}

TEST_F(RowRepairToolkitTest, PushColumnKeepsAHoldingEqualityRow) {
  // x0 - x1 = 0 at (1, 1) holds; x0's cost pulls it up, a later row x0 <= 5 has room.
  const DenseLp m{{{1, -1}, {1, 0}}, "EL", {0, 5}, {-1, 0}, {0, 0}, {10, 10}, 1, "II"};
  for (int sense : {1, -1}) {
    SCOPED_TRACE(sense > 0 ? "min" : "max");
    build_both(m, sense);
    ASSERT_FALSE(HasFatalFailure());
    start_at({1, 1});
    bnbround_push_column(&ctx, 0, w.data(), s.data(), &z, 1e-6, 1);
    EXPECT_EQ(w, (std::vector<double>{1, 1}));
  }
}

TEST_F(RowRepairToolkitTest, MoveDirections) {
  // Column 0 at 1.5 in one row of the case; y (column 1, continuous, [0, 1]) may compensate.
  struct Case {
    const char *name;
    std::vector<double> row;
    char type;
    double rhs;
    bool absorbing_flag;
    std::vector<double> start;
    int expected;
  } cases[] = {
      {"no rows", {0, 1}, 'L', 5, false, {1.5, 0}, kMoveUpHolds | kMoveDownHolds},
      {"x0 + y <= 1.6: only down", {1, 1}, 'L', 1.6, false, {1.5, 0}, kMoveDownHolds},
      {"x0 + y <= 2.5: y makes room for up", {1, 1}, 'L', 2.5, false, {1.5, 1}, 6},
      {"x0 - y >= 1.4: only up", {1, -1}, 'G', 1.4, false, {1.5, 0}, kMoveUpHolds},
      {"equality without flag", {1, -1}, 'E', 1.5, false, {1.5, 0}, 0},
      {"equality with an absorbing y", {1, -1}, 'E', 1, true, {1.5, 0.5}, 6},
  };
  for (const Case &c : cases) {
    for (int sense : {1, -1}) {
      SCOPED_TRACE(std::string(c.name) + (sense > 0 ? " (min)" : " (max)"));
      const DenseLp m{{c.row}, std::string(1, c.type), {c.rhs}, {1, 0}, {0, 0}, {3, 1}, 1, "IC"};
      build_both(m, sense);
      ASSERT_FALSE(HasFatalFailure());
      set_row_flag(0, kRowHasAbsorbingColumn, c.absorbing_flag);
      start_at(c.start);
      const std::vector<double> before = w;
      EXPECT_EQ(bnbround_move_directions(&ctx, 0, w.data(), s.data()), c.expected);
      EXPECT_EQ(w, before);
    }
  }
}

// The rows that block a compensator are kept across rounding calls, and a call after a change of
// the rows (its writer counts it) sees them as they stand when it begins: here y (at its upper
// bound 1) can make room for x0's move up only while its second row -y <= 0 is free; held as an
// inequality, the next call finds y blocked.
TEST_F(RowRepairToolkitTest, EachCallCountsTheBlockingRowsAsTheyStand) {
  const DenseLp m{{{1, 1}, {0, -1}}, "LL", {2.5, 0}, {1, 0}, {0, 0}, {3, 1}, 1, "IC"};
  build_classified(m);
  ASSERT_FALSE(HasFatalFailure());
  start_at({1.5, 1});
  const struct {
    int second_row_sense;
    int expected;
  } calls[] = {{kSenseFree, kMoveUpHolds | kMoveDownHolds},
               {kSenseLess, kMoveDownHolds},
               {kSenseFree, kMoveUpHolds | kMoveDownHolds}};
  for (const auto &c : calls) {
    SCOPED_TRACE(c.second_row_sense);
    ctx.lpdata.row_sense[1] = c.second_row_sense;
    bblpdata_rows_changed(&ctx.lpdata);
    bnbround_begin_repairs(&ctx);
    EXPECT_EQ(bnbround_move_directions(&ctx, 0, w.data(), s.data()), c.expected);
  }
}

// The counts the rounding keeps per column agree with a walk of the column, for columns in
// equations and in inequalities of both senses with coefficients of both signs, and follow a row
// whose sense changes between calls (an inequality either way, free, an equation).
TEST_F(RowRepairToolkitTest, PerCallCountsAgreeWithAWalkOfTheColumn) {
  const DenseLp m{{{1, -1, 2, 0, 1}, {1, 1, 0, -1, 0}, {0, 1, -1, 1, 0}, {1, 0, 1, 1, 0}},
                  "LGEL",
                  {3, 1, 0, 2},
                  {1, 1, 1, 1, 0},
                  {0, 0, 0, 0, 0},
                  {3, 3, 3, 3, 4},
                  1,
                  "IIIIC"};
  build_classified(m);
  ASSERT_FALSE(HasFatalFailure());
  for (int last_row_sense : {kSenseLess, kSenseFree, kSenseGreater, kSenseEqual}) {
    SCOPED_TRACE(last_row_sense);
    ctx.lpdata.row_sense[3] = last_row_sense;
    bblpdata_rows_changed(&ctx.lpdata);
    bnbround_begin_repairs(&ctx);
    expect_kept_counts_as_walked(5);
  }
}

// The search's own writers of the rows count their change, so the next rounding call reads the
// rows anew instead of what it kept: y (continuous, at 1) makes room in x + y <= 2.5 for x's move
// from 1.5 up to 2 only while its other row lets it go down. Each writer turns that row around;
// a call that kept y's counts and movable entry from before would miss the move up (or find one
// the rows no longer allow), and its counts would no longer be the column's.
TEST_F(RowRepairToolkitTest, TheSearchsRowWritersReachTheNextCall) {
  struct Case {
    const char *name;
    DenseLp m;
    std::vector<double> point;
    int before, after;
    void (*write)(RowRepairToolkitTest *t);
  };
  const Case cases[] = {
      {"a coefficient changes its sign",
       {{{1, 1}, {0, -1}}, "LL", {2.5, 0}, {1, 0}, {0, 0}, {3, 1}, 1, "IC"},
       {1.5, 1},
       kMoveDownHolds,
       kMoveUpHolds | kMoveDownHolds,
       [](RowRepairToolkitTest *t) {
         // -y <= 0 becomes y <= 1: y may go down now, and no longer up.
         ASSERT_EQ(bandb_change_row_coefficient(&t->ctx, 1, 1, 1.0, 1.0), 0);
       }},
      {"a slack set-packing row leaves the rows",
       {{{1, 1, 0, 0}, {0, -1, 1, 1}}, "LL", {2.5, 0.5}, {1, 0, 0, 0}, {0, 0, 0, 0},
        {3, 1, 1, 1}, 1, "ICBB"},
       {1.5, 1, 0, 0},
       kMoveDownHolds,
       kMoveUpHolds | kMoveDownHolds,
       [](RowRepairToolkitTest *t) {
         // -y + b0 + b1 <= 1/2, read as a set-packing row (the class the check drops), with
         // both binaries fixed at 0 and y >= 0 stays 1/2 below its right-hand side: the row
         // check drops it, and y may go down.
         BbLpData &lp = t->ctx.lpdata;
         std::vector<double> lower = t->ctx.node.col_lower, upper = t->ctx.node.col_upper;
         upper[2] = upper[3] = 0;
         lp.row_class[1] = static_cast<char>(kRowSetPacking);
         bblpdata_mark_stale(&lp, 1);
         BbRowCheckContext rc;
         rc.rhs = t->ctx.node.row_rhs.data();
         ASSERT_EQ(bandb_check_all_rows(&rc, &lp, 1e-6, 1e-9, nullptr, lower.data(),
                                        upper.data(), -1, 1),
                   1);
         ASSERT_EQ(lp.row_sense[1], kSenseFree);
       }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    build_classified(c.m);
    ASSERT_FALSE(HasFatalFailure());
    start_at(c.point);
    bnbround_begin_repairs(&ctx);
    EXPECT_EQ(bnbround_move_directions(&ctx, 0, w.data(), s.data()), c.before);
    c.write(this);
    ASSERT_FALSE(HasFatalFailure());
    bnbround_begin_repairs(&ctx);
    EXPECT_EQ(bnbround_move_directions(&ctx, 0, w.data(), s.data()), c.after);
    expect_kept_counts_as_walked(ctx.lpdata.col_count);
  }
}

}  // namespace
