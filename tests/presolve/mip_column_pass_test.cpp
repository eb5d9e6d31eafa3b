// The column pass: empty columns fixed at the bound their cost favours (or reported when that
// bound is infinite), columns whose bounds cross, and single-row columns handed to their
// reduction; every fixing replays to the value the column took.
#include "mippresolve/mip_column_pass.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "presolve/lp_presolve.h"
#include "tests/presolve/mip_dense_work.h"
#include "tests/presolve/mip_replay.h"
#include "tests/support/test_heap.h"

namespace {

constexpr double kInf = 1e30;

struct ColumnPass : DenseMipWork {
  int run() {
    work.assign(lp().col_count, 0);
    return mippre_singleton_columns(&ctx(), &stack(), nullptr, &counters(), 0, &candidate,
                                    static_cast<int>(work.size()), work.data());
  }
  // Column 0 occurs in no row; column 1 in two rows, which the pass leaves alone.
  void load_empty(double cost, double lower, double upper, char type, int sense = 1) {
    fresh();
    load(DenseLp{{{0, 1}, {0, 1}},
                 "LL",
                 {1, 1},
                 {cost, 0},
                 {lower, 0},
                 {upper, 1},
                 sense,
                 std::string(1, type) + "C"});
  }
  std::vector<int> work;
  int candidate = -1;
};

TEST_F(ColumnPass, AnEmptyColumnGoesToTheBoundItsCostFavours) {
  struct Case {
    double cost, lower, upper;
    char type;
    int sense, result;
    double value;  // of column 0 once removed
  };
  const std::vector<Case> cases = {
      {2, 1, 5, 'C', 1, 1, 1},            // minimise a positive cost: lower bound
      {-2, 1, 5, 'C', 1, 1, 5},           // negative cost: upper bound
      {2, 1, 5, 'C', -1, 1, 5},           // maximise: the other way
      {0, -3, 5, 'C', 1, 1, 0},           // no cost: the value nearest 0
      {0, 2, 5, 'C', 1, 1, 2},            //
      {1e-12, -kInf, 5, 'C', 1, 1, 0},    // a cost below the zero tolerance: min(0, u)
      {1e-12, -kInf, -3, 'C', 1, 1, -3},  //
      {0, -3, 5, 'I', 1, 1, 0},           // an integer column by its integer bounds
      {0, 2, 5, 'I', 1, 1, 2},            //
      {3, -2, 5, 'I', 1, 1, -2},          //
      {-3, -2, 5, 'I', -1, 1, -2},        // maximise a negative cost: lower bound
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "cost " << c.cost << " [" << c.lower << ", " << c.upper
                                    << "] " << c.type << " sense " << c.sense);
    load_empty(c.cost, c.lower, c.upper, c.type, c.sense);
    const double constant = lp().obj_constant;
    EXPECT_EQ(run(), c.result);
    EXPECT_EQ(ctx().col_status[0], -1);
    EXPECT_EQ(ctx().col_status[1], 2) << "the other column keeps its rows";
    std::vector<double> x(ctx().lower, ctx().lower + 2);
    x[0] = 99;
    EXPECT_EQ(replay_mip_records(stack(), &x), "");
    EXPECT_DOUBLE_EQ(x[0], c.value);
    EXPECT_DOUBLE_EQ(lp().obj_constant - constant, c.cost * c.value);
  }
}

TEST_F(ColumnPass, AnEmptyColumnDrivenToAnInfiniteBoundIsReportedAndKept) {
  struct Case {
    double cost, lower, upper;
    char type;
    int sense;
  };
  const std::vector<Case> cases = {
      {2, -kInf, 5, 'C', 1}, {-2, 0, kInf, 'C', 1}, {-2, -kInf, 5, 'C', -1},
      {3, -kInf, 5, 'I', 1}, {-3, 0, kInf, 'I', 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "cost " << c.cost << " " << c.type);
    load_empty(c.cost, c.lower, c.upper, c.type, c.sense);
    EXPECT_EQ(run(), kPassUnbounded);
    EXPECT_EQ(ctx().col_status[0], 0);
    EXPECT_EQ(stack().int_top, 0);
  }
}

TEST_F(ColumnPass, AFixingWhoseRecordCannotBePushedIsOutOfMemory) {
  for (char type : {'C', 'I'}) {
    load_empty(2, 1, 5, type);
    mippresl_free_stack(&stack());
    ASSERT_EQ(mippresl_create_stack(&stack(), 0), 1);
    stack().col_marks = mip.marks.data();
    int rc;
    {
      RefusingHeap heap(1, true);
      rc = run();
    }
    EXPECT_EQ(rc, kPassNoMemory) << type;
  }
}

TEST_F(ColumnPass, CrossingBoundsStopThePassEvenForARemovedColumn) {
  load_empty(1, 0, 5, 'C');
  ctx().col_status[0] = -1;
  ctx().lower[0] = 3;
  ctx().upper[0] = 3 - 1e-6;
  EXPECT_EQ(run(), kPassInfeasible);
  ctx().upper[0] = 3 - 1e-8;  // within the feasibility tolerance
  EXPECT_EQ(run(), kPassNoChange);
}

TEST_F(ColumnPass, ASingleRowColumnGoesThroughItsReduction) {
  // x0 + x1 <= 4, both costs positive under minimisation: the dual step sends both to 0.
  load(DenseLp{{{1, 1}}, "L", {4}, {1, 2}, {0, 0}, {3, 3}, 1, "CC"});
  EXPECT_EQ(run(), 2);
  EXPECT_EQ(ctx().col_status[0], -1);
  EXPECT_EQ(ctx().col_status[1], -1);
  std::vector<double> x = {9, 9};
  EXPECT_EQ(replay_mip_records(stack(), &x), "");
  EXPECT_EQ(x, (std::vector<double>{0, 0}));
}

}  // namespace
