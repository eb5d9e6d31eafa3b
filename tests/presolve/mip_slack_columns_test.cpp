// Slack columns of the MIP presolve: which rows get one (classes, continuous entries, senses,
// the extra column room), the slack taken out again where its row implies a bound (and kept where
// it binds, or where the row would be left free), and the rows that alone block an integer
// column's cost-favoured move.
#include "mippresolve/mip_slack_columns.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/sparse_matrix.h"
#include "mipdata/bblpdata_activity.h"
#include "tests/presolve/mip_dense_work.h"

namespace {

// Each test loads a small model into a working copy with spare column room, runs a pass
// (mippre_add_row_slacks, mippre_remove_implied_slacks or mippre_slack_blocking_rows) and compares
// row senses, matrix entries and counters with values worked out by hand. A slack lands at the
// first index after the model's own columns, so two-column models look for it at column 2. The
// removal tests must add the slack first, since they then edit its bounds or cost in place.
constexpr double kInf = 1e30;

struct SlackColumns : DenseMipWork {
  // Loads `lp` with row classes `classes` and room for `room` slack columns.
  void load_model(const DenseLp &lp, const std::vector<int> &classes, int room = 2) {
    fresh();
    load(lp);
    const int n = static_cast<int>(lp.costs.size());
    const size_t cols = static_cast<size_t>(n + room);
    for (auto *v : {&mip.work.lower, &mip.work.upper, &mip.work.costs}) v->resize(cols, 0.0);
    mip.work.status.resize(cols, 0);
    mip.binary.resize(cols, 0);
    mip.marks.resize(cols, 0);
    mip.ip.int_map.resize(cols, -1);
    mip.work.stack.col_marks = mip.marks.data();
    mip.work.stack.orig_ncols = n;
    // A resize may move a vector's storage, so the raw pointers in the context are taken again
    // once the vectors have their final size; the old ones could point to freed memory.
    ctx().lower = mip.work.lower.data();
    ctx().upper = mip.work.upper.data();
    ctx().costs = mip.work.costs.data();
    ctx().col_status = mip.work.status.data();
    ctx().binary_marks = mip.binary.data();
    this->lp().extra_col_capacity = room;
    // Set after loading, so the class under test replaces whatever the load chose and need not fit
    // the row's entries.
    for (size_t i = 0; i < classes.size(); ++i) this->lp().row_class[i] = classes[i];
  }
  int add(int variable_bound_rows = 0) {
    return mippre_add_row_slacks(&ctx(), &counters(), variable_bound_rows);
  }
  // The entries of column j in the column-wise copy and of row i in the row-wise copy.
  std::vector<std::pair<int, double>> column(int j) {
    const SparseMatrix *cw = lp().col_matrix;
    std::vector<std::pair<int, double>> out;
    for (int p = cw->start[j]; p < cw->start[j + 1]; ++p)
      out.emplace_back(cw->index[p], cw->value[p]);
    return out;
  }
  bool row_holds(int i, int j, double value) {
    const SparseMatrix *rw = lp().row_matrix;
    for (int p = rw->start[i]; p < rw->start[i + 1]; ++p)
      if (rw->index[p] == j) return rw->value[p] == value;
    return false;
  }
  // Column 1 and the slack's bounds as the test sets them, with the row sums following.
  void set_bounds(int j, double lower, double upper) {
    mip.work.lower[j] = lower;
    mip.work.upper[j] = upper;
    // The activity sums depend on the bounds, and writing to the vectors directly bypasses them,
    // so every row is marked stale.
    for (int i = 0; i < lp().row_count; ++i) bblpdata_mark_stale(&lp(), i);
  }
};

// 2 x + 3 y <= 6 with x integer and y continuous.
DenseLp mixed_row(const std::string &type = "L") {
  // The fields are the rows, row types, right-hand sides, costs, lower and upper bounds, the
  // objective sense (1 minimises, -1 maximises) and the column types.
  return {{{2, 3}}, type, {6}, {1, 1}, {0, 0}, {5, 5}, 1, "IC"};
}

TEST_F(SlackColumns, RowsOfTheListedClassesOrWithAContinuousColumnGetASlack) {
  struct Case {
    std::string name;
    DenseLp lp;
    int row_class, variable_bound_rows;
    double coefficient;  // of the slack; 0: no slack
  };
  const DenseLp integers = {{{2, 3}}, "L", {6}, {1, 1}, {0, 0}, {5, 5}, 1, "II"};
  // With a class outside the list the continuous y alone earns the slack, while an all-integer row
  // needs a listed class. The switch classes refuse it even though y is continuous, and so does
  // the variable bound class without its flag.
  const std::vector<Case> cases = {
      {"2x + 3y <= 6, y continuous, a class outside the list", mixed_row(), kRowBinaryKnapsack, 0,
       1},
      {"the same row as >=", mixed_row("G"), kRowBinaryKnapsack, 0, -1},
      {"an equation", mixed_row("E"), kRowMixed, 0, 0},
      {"all integer, a class outside the list", integers, kRowInteger, 0, 0},
      {"all integer, a listed class", integers, kRowOneBinaryMixed, 0, 1},
      {"a binary switch row", mixed_row(), kRowBinarySwitch, 0, 0},
      {"a tight binary switch row", mixed_row(), kRowBinarySwitchTight, 0, 0},
      {"a variable bound row without the flag", mixed_row(), kRowVariableBound, 0, 0},
      {"a variable bound row with the flag", mixed_row(), kRowVariableBound, 1, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    load_model(c.lp, {c.row_class});
    const int cols = counters().cols, nnz = counters().nnz;
    ASSERT_EQ(add(c.variable_bound_rows), c.coefficient != 0 ? 1 : 0);
    if (c.coefficient == 0) {
      EXPECT_EQ(lp().col_count, 2);
      EXPECT_EQ(lp().row_sense[0], c.lp.types == "E" ? kSenseEqual : kSenseLess);
      continue;
    }
    ASSERT_EQ(lp().col_count, 3);
    EXPECT_EQ(lp().row_sense[0], kSenseEqual);
    // The sign keeps the slack nonnegative: 2x + 3y + s = 6 for <= gives s = 4 at x = 1, y = 0,
    // and 2x + 3y - s = 6 for >= gives s = 3 at x = 3, y = 1.
    EXPECT_EQ(column(2), (std::vector<std::pair<int, double>>{{0, c.coefficient}}));
    EXPECT_TRUE(row_holds(0, 2, c.coefficient));
    // With bounds [0, inf) and no cost, the equation admits the same x and y as the inequality
    // did, at the same objective.
    EXPECT_EQ(ctx().lower[2], 0);
    EXPECT_EQ(ctx().upper[2], kInf);
    EXPECT_EQ(ctx().costs[2], 0);
    EXPECT_EQ(ctx().col_status[2], 1);
    EXPECT_EQ(mip.ip.int_map[2], -1);
    EXPECT_EQ(counters().cols, cols + 1);
    EXPECT_EQ(counters().nnz, nnz + 1);
    EXPECT_EQ(lp().extra_col_used, 1);
    EXPECT_EQ(stack().appended_count, 1);
  }
}

TEST_F(SlackColumns, TheExtraColumnRoomEndsTheVisit) {
  const DenseLp lp = {{{1, 1}, {1, -1}, {2, 1}}, "LGL", {4, 0, 5}, {1, 1}, {0, 0}, {3, 3}, 1, "CC"};
  load_model(lp, {kRowContinuous, kRowContinuous, kRowContinuous}, 2);
  // The result is 1 although two slacks go in, so it says whether something was added, not how
  // many.
  ASSERT_EQ(add(), 1);
  EXPECT_EQ(this->lp().col_count, 4);
  EXPECT_EQ(this->lp().row_sense[0], kSenseEqual);
  EXPECT_EQ(this->lp().row_sense[1], kSenseEqual);
  EXPECT_EQ(this->lp().row_sense[2], kSenseLess);
  // The second slack belongs to row 1, a >= row, hence the -1; row 2 then finds no room left.
  EXPECT_EQ(column(3), (std::vector<std::pair<int, double>>{{1, -1}}));
  EXPECT_EQ(add(), 0);
  EXPECT_EQ(this->lp().row_sense[2], kSenseLess);
}

TEST_F(SlackColumns, ASlackGoesWhereItsRowImpliesABound) {
  struct Case {
    std::string name;
    DenseLp lp;
    double slack_lower, slack_upper;
    bool removed;
    int sense;
    double rhs;
  };
  // With s = 4 - x and x in [0, 10], the row keeps s in [-6, 4]. Bounds [0, 3] both cut into that
  // range, so s stays; of [1, 20] only the 1 does, which leaves x = 4 - s <= 3. For x in [2, 10]
  // the range is [-6, 2]: of [-10, 1] only the 1 binds, giving x >= 3.
  const std::vector<Case> cases = {
      {"x + y + s = 4, x, y in [0, 1]: s unbounded above goes, x + y <= 4",
       {{{1, 1}}, "L", {4}, {0, 0}, {0, 0}, {1, 1}, 1, "CC"},
       0,
       kInf,
       true,
       kSenseLess,
       4},
      {"x + y - s = 1: x + y >= 1 again",
       {{{1, 1}}, "G", {1}, {0, 0}, {0, 0}, {1, 1}, 1, "CC"},
       0,
       kInf,
       true,
       kSenseGreater,
       1},
      {"x + s = 4, x in [0, 10], s in [0, 3]: both bounds bind, s stays",
       {{{1, 0}}, "L", {4}, {0, 0}, {0, 0}, {10, 1}, 1, "CC"},
       0,
       3,
       false,
       kSenseEqual,
       4},
      {"x + s = 4, x in [0, 10], s in [1, 20]: the upper bound is implied, x <= 3",
       {{{1, 0}}, "L", {4}, {0, 0}, {0, 0}, {10, 1}, 1, "CC"},
       1,
       20,
       true,
       kSenseLess,
       3},
      {"x + s = 4, x in [2, 10], s in [-10, 1]: the lower bound is implied, x >= 3",
       {{{1, 0}}, "L", {4}, {0, 0}, {2, 0}, {10, 1}, 1, "CC"},
       -10,
       1,
       true,
       kSenseGreater,
       3},
      {"a free slack would leave the row free: it stays",
       {{{1, 1}}, "L", {4}, {0, 0}, {0, 0}, {1, 1}, 1, "CC"},
       -kInf,
       kInf,
       false,
       kSenseEqual,
       4},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    load_model(c.lp, {kRowContinuous});
    ASSERT_EQ(add(), 1);
    set_bounds(2, c.slack_lower, c.slack_upper);
    const int cols = counters().cols;
    ASSERT_EQ(mippre_remove_implied_slacks(&ctx(), &counters()), c.removed ? 1 : 0);
    EXPECT_EQ(lp().row_sense[0], c.sense);
    EXPECT_DOUBLE_EQ(ctx().rhs[0], c.rhs);
    EXPECT_EQ(ctx().col_status[2] < 0, c.removed);
    // The removed slack stays behind as a removed column.
    EXPECT_EQ(lp().col_count, 3);
    EXPECT_EQ(counters().cols, cols - (c.removed ? 1 : 0));
    if (c.removed) {
      EXPECT_TRUE(column(2).empty());
    }
  }
}

TEST_F(SlackColumns, ASlackCostedOrInTwoRowsStays) {
  load_model({{{1, 1}}, "L", {4}, {0, 0}, {0, 0}, {1, 1}, 1, "CC"}, {kRowContinuous});
  ASSERT_EQ(add(), 1);
  // The same row loses its slack in the first case above, so the cost is what keeps it here:
  // dropping s would drop the term 4 - x - y from the objective.
  ctx().costs[2] = 1;
  EXPECT_EQ(mippre_remove_implied_slacks(&ctx(), &counters()), 0);
  EXPECT_EQ(lp().row_sense[0], kSenseEqual);
}

TEST_F(SlackColumns, TheSingleRowBlockingACostFavouredMoveGetsASlack) {
  struct Case {
    std::string name;
    DenseLp lp;
    int row_class;
    bool slack;
  };
  // x + y >= 3 with x integer of cost 5 (minimised), y continuous and unbounded above.
  const DenseLp down = {{{1, 1}}, "G", {3}, {5, 0}, {0, 0}, {4, kInf}, 1, "IC"};
  // Capping y at 10 makes the largest x + y finite, 4 + 10 = 14, whereas in down y can grow to
  // replace any amount of x.
  DenseLp bounded = down;
  bounded.upper[1] = 10;
  DenseLp in_equation = down;
  in_equation.a.push_back({1, 1});
  in_equation.types += "E";
  in_equation.rhs.push_back(2);
  // Maximising turns the same cost 5 into a reason to raise x, and a >= row with a positive
  // coefficient never stops that.
  DenseLp maximised = down;
  maximised.sense = -1;
  // x + y <= 3 with cost -5: raising x is favoured, y free.
  const DenseLp up = {{{1, 1}}, "L", {3}, {-5, 0}, {0, -kInf}, {4, kInf}, 1, "IC"};
  DenseLp spread = down;
  spread.a[0][1] = 1e6;
  const std::vector<Case> cases = {
      {"case A, class 9", down, kRowMixed, true},
      {"case A, class 8", down, kRowOneBinaryMixed, true},
      {"case A, a class outside the list", down, kRowBinaryKnapsack, false},
      {"the other side of the row is bounded", bounded, kRowMixed, false},
      {"a second entry in an equation rejects the column", in_equation, kRowMixed, false},
      {"maximised, the cost favours raising x, which the row does not block", maximised, kRowMixed,
       false},
      {"case B, class 9", up, kRowMixed, true},
      {"case B does not take class 8", up, kRowOneBinaryMixed, false},
      {"coefficients spread by 1e6", spread, kRowMixed, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int> classes(c.lp.a.size(), c.row_class);
    load_model(c.lp, classes);
    // 7 is neither expected value, so a mark of 0 proves that the pass writes the entry even when
    // it adds nothing.
    std::vector<int32_t> marks(c.lp.a.size(), 7);
    const int added = mippre_slack_blocking_rows(&ctx(), &counters(), marks.data());
    ASSERT_EQ(added, c.slack ? 1 : 0);
    EXPECT_EQ(marks[0], c.slack ? 1 : 0);
    EXPECT_EQ(lp().col_count, c.slack ? 3 : 2);
    if (c.slack) {
      EXPECT_EQ(lp().row_sense[0], kSenseEqual);
      // The sign follows the type the row was loaded with, since the working copy already holds an
      // equation.
      EXPECT_TRUE(row_holds(0, 2, c.lp.types[0] == 'L' ? 1 : -1));
    }
  }
}

}  // namespace
