// The move passes of the rounding heuristics, each case in both senses: the push of one-sided
// columns (bound reached, row limit, tiny steps, the integer reference rule, unlimited room),
// the flip of refined binaries with and without repairs, and the short-column shift.
#include "mip/heuristics/rounding_passes.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/mip/rounding_fixture.h"

namespace {

constexpr double kInf = 1e30;

struct RoundingPassesTest : RoundingFixture {
  void push(const std::vector<double> &x, const std::vector<double> &reference) {
    start_at(x);
    bnbround_push_one_sided_columns(&ctx, w.data(), s.data(), &z, reference.data());
    expect_consistent();
  }
};

TEST_F(RoundingPassesTest, PushOneSidedColumns) {
  // Column 0 only ever gains room by rising (its row is -x0 + 2 x1 <= 0) and its cost pulls it
  // up; the second row caps it where the case says. Column 1 keeps the model integral.
  struct Case {
    const char *name;
    double x0_upper, cap, start, reference, expected;
    const char *types;
  } cases[] = {
      {"to its bound", 10, 100, 2, 2, 10, "CB"},
      {"as far as a row allows", 10, 5, 2, 2, 5, "CB"},
      {"no step of 1e-6 or less", 10, 100, 10 - 5e-7, 10 - 5e-7, 10 - 5e-7, "CB"},
      {"unlimited room: no move", kInf, kInf, 2, 2, 2, "CB"},
      {"integer at its safe-side bound", 10, 7.5, 2, 10, 7, "IB"},
      {"integer whose reference is inside", 10, 100, 2, 2, 2, "IB"},
  };
  for (const Case &c : cases) {
    for (int sense : {1, -1}) {
      SCOPED_TRACE(std::string(c.name) + (sense > 0 ? " (min)" : " (max)"));
      DenseLp m{{{-1, 2}, {1, 0}}, "LL", {0, c.cap}, {-1, 0}, {0, 0}, {c.x0_upper, 1}, 1, c.types};
      build_classified(sense > 0 ? m : maximisation_twin(m));
      ASSERT_FALSE(HasFatalFailure());
      // The row cap is a second row, so give column 0 the class its first row alone gives it.
      ctx.heuristics.round_class[0] = kColLockedDown;
      push({c.start, 0}, {c.reference, 0});
      EXPECT_DOUBLE_EQ(w[0], c.expected);
    }
  }
}

TEST_F(RoundingPassesTest, OnlyColumnsOfTheSelectedBlockMove) {
  const DenseLp m{{{-1, 2}, {1, 0}}, "LL", {0, 100}, {-1, 0}, {0, 0}, {10, 1}, 1, "CB"};
  for (int block : {0, 1}) {
    SCOPED_TRACE(block);
    build_classified(m);
    ASSERT_FALSE(HasFatalFailure());
    ctx.heuristics.round_class[0] = kColLockedDown;
    ctx.blocks.block_count = 2;
    ctx.blocks.cur_block = block;
    ctx.blocks.col_block = {2, 1};  // column 0 is in the second block
    push({2, 0}, {2, 0});
    EXPECT_DOUBLE_EQ(w[0], block == 1 ? 10 : 2);
  }
}

TEST_F(RoundingPassesTest, ImproveBinariesFlipsAndRepairs) {
  // Binary b (class 17, at 1) costs 5; each row b + y_i >= 1 breaks when b goes to 0, and the
  // continuous y_i (class 4) of cost `repair_cost` repairs it.
  struct Case {
    const char *name;
    int rows;
    double repair_cost, b_cost, y_upper;
    double expected_b;
  } cases[] = {
      {"one row repaired", 1, 1, 5, 1, 0},
      {"nine rows repaired", 9, 0.1, 5, 1, 0},
      {"ten broken rows are not tried", 10, 0.1, 5, 1, 1},
      {"repair costs more than the flip gains", 1, 10, 5, 1, 1},
      {"no column can repair", 1, 1, 5, 0, 1},
      {"gain below the threshold", 1, 0, 1e-7, 1, 1},
  };
  for (const Case &c : cases) {
    for (int sense : {1, -1}) {
      SCOPED_TRACE(std::string(c.name) + (sense > 0 ? " (min)" : " (max)"));
      const int n = c.rows + 1;
      DenseLp m;
      m.costs.assign(n, c.repair_cost);
      m.costs[0] = c.b_cost;
      m.lower.assign(n, 0);
      m.upper.assign(n, c.y_upper);
      m.upper[0] = 1;
      m.var_types = "B" + std::string(c.rows, 'C');
      for (int i = 0; i < c.rows; ++i) {
        std::vector<double> row(n, 0);
        row[0] = 1;
        row[i + 1] = 1;
        m.a.push_back(row);
        m.types += 'G';
        m.rhs.push_back(1);
      }
      build_classified(sense > 0 ? m : maximisation_twin(m));
      ASSERT_FALSE(HasFatalFailure());
      ctx.heuristics.round_class[0] = kColRefinedUp;
      std::vector<double> x(n, 0);
      x[0] = 1;
      start_at(x);
      EXPECT_EQ(bnbround_improve_binaries(&ctx, w.data(), s.data(), &z, 1e-6), 1);
      expect_consistent();
      EXPECT_EQ(w[0], c.expected_b);
      EXPECT_TRUE(dense_feasible(lp, w));
    }
  }
}

TEST_F(RoundingPassesTest, ShortColumnShift) {
  // min -x s.t. x + y <= 4 (tight at y = 4), x <= 8 (room), y >= 1: the zero-cost y can give up
  // 3 units of the tight row, and x takes them. In a case whose tight row is x + y <= 6, x starts
  // at 2 to make it tight. c has a cost but sits at its best bound; d1, d2
  // have no cost and no rows, so fewer than half of the columns have a cost.
  struct Case {
    const char *name;
    std::vector<double> costs;
    char y_row_type;  // the sense of y's own row
    double tight_rhs, start_x;
    double expected_x, expected_y;
  } cases[] = {
      {"x moves into the room y frees", {-1, 0, 1, 0, 0}, 'G', 4, 0, 3, 1},
      {"more than half of the columns have a cost", {-1, 0, 1, 1, 0}, 'G', 4, 0, 0, 4},
      {"no tight row", {-1, 0, 1, 0, 0}, 'G', 6, 0, 0, 4},
      {"a partner in an equality row cannot move", {-1, 0, 1, 0, 0}, 'E', 4, 0, 0, 4},
      // x's cost pulls it down, where no row holds it: moving into the freed room would cost.
      {"the tight row is not in the way of the cost", {1, 0, 1, 0, 0}, 'G', 6, 2, 2, 4},
  };
  for (const Case &c : cases) {
    for (int sense : {1, -1}) {
      SCOPED_TRACE(std::string(c.name) + (sense > 0 ? " (min)" : " (max)"));
      const double y_rhs = c.y_row_type == 'E' ? 4 : 1;
      DenseLp m{{{1, 1, 0, 0, 0}, {1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}},
                std::string("LL") + c.y_row_type + "L",
                {c.tight_rhs, 8, y_rhs, 5},
                c.costs,
                {0, 0, 0, 0, 0},
                {10, 10, 10, 10, 10},
                1,
                "CCICC"};
      build_classified(sense > 0 ? m : maximisation_twin(m));
      ASSERT_FALSE(HasFatalFailure());
      ASSERT_EQ(col_class(0), kColLockedUp);
      start_at({c.start_x, 4, 0, 0, 0});
      bnbround_shift_short_columns(&ctx, w.data(), &z, s.data());
      expect_consistent();
      EXPECT_DOUBLE_EQ(w[0], c.expected_x);
      EXPECT_DOUBLE_EQ(w[1], c.expected_y);
      EXPECT_TRUE(dense_feasible(lp, w));
    }
  }
}

}  // namespace
