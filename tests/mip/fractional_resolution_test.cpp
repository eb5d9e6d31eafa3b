// The resolution of the columns left fractional, each case in both senses: the row search
// (only from three columns on, and its failure), the column walk's objective side, its
// one-partner repair, the end of a walk that an unflagged equality row blocks, and the marks
// left zero after every call.
#include "mip/heuristics/fractional_resolution.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mip/heuristics/row_repair_toolkit.h"
#include "tests/mip/rounding_fixture.h"

namespace {

struct FractionalResolutionTest : RoundingFixture {
  // Resolves `listed` at x; returns the result and leaves the list left in `left`.
  int resolve(const std::vector<double> &x, const std::vector<int> &listed) {
    start_at(x);
    std::vector<int> work(listed);
    work.resize(listed.size() + 4 * (lp.a.size() + listed.size()) + 8, 0);
    int count = static_cast<int>(listed.size());
    int changed = -1;
    const int rc =
        bnbround_fix_remaining_fractionals(&ctx, w.data(), s.data(), &z, work.data(), &count,
                                           static_cast<int>(work.size()), nullptr, &changed);
    EXPECT_EQ(changed, 0);
    left.assign(work.begin(), work.begin() + count);
    expect_consistent();
    for (int v : ctx.work.row_mark) EXPECT_EQ(v, 0);
    for (int v : ctx.work.col_mark) EXPECT_EQ(v, 0);
    return rc;
  }
  void build_both(const DenseLp &m, int sense) {
    build_classified(sense > 0 ? m : maximisation_twin(m));
  }
  std::vector<int> left;
};

TEST_F(FractionalResolutionTest, RowSearchOnlyFromThreeColumns) {
  // The set-packing row x0 + x1 + x2 <= 1, every cost -1: the row search rounds the column of
  // largest fraction up and the others down; the walk rounds column by column, each up where the
  // row still allows it.
  const DenseLp m{{{1, 1, 1}}, "L", {1}, {-1, -1, -1}, {0, 0, 0}, {1, 1, 1}, 1, "BBB"};
  struct Case {
    const char *name;
    std::vector<double> x;
    std::vector<int> listed;
    std::vector<double> expected;
  } cases[] = {
      {"three columns: row search", {0.5, 0.3, 0.2}, {0, 1, 2}, {1, 0, 0}},
      {"two columns: column walk", {0.5, 0.5, 0}, {0, 1}, {0, 1, 0}},
  };
  for (const Case &c : cases) {
    for (int sense : {1, -1}) {
      SCOPED_TRACE(std::string(c.name) + (sense > 0 ? " (min)" : " (max)"));
      build_both(m, sense);
      ASSERT_FALSE(HasFatalFailure());
      EXPECT_EQ(resolve(c.x, c.listed), 1);
      EXPECT_EQ(w, c.expected);
      EXPECT_TRUE(left.empty());
    }
  }
}

TEST_F(FractionalResolutionTest, RowSearchFailsWhenAnEqualityRowOfItsColumnsBreaks) {
  // x0 + x1 + x2 <= 1 over binaries; x0 also in x0 - y = 0.5 (unflagged), which any integer x0
  // breaks.
  const DenseLp m{{{1, 1, 1, 0}, {1, 0, 0, -1}},
                  "LE",
                  {1, 0.5},
                  {1, 1, 1, 0},
                  {0, 0, 0, -1},
                  {1, 1, 1, 1},
                  1,
                  "BBBC"};
  for (int sense : {1, -1}) {
    SCOPED_TRACE(sense > 0 ? "min" : "max");
    build_both(m, sense);
    ASSERT_FALSE(HasFatalFailure());
    ctx.lpdata.row_flags[1] &= ~kRowHasAbsorbingColumn;
    EXPECT_EQ(resolve({0.3, 0.3, 0.3, -0.2}, {0, 1, 2}), -1);
  }
}

TEST_F(FractionalResolutionTest, BothDirectionsFreeGoToTheObjectiveSide) {
  for (double cost : {-1.0, 1.0}) {
    for (int sense : {1, -1}) {
      SCOPED_TRACE(std::to_string(cost) + (sense > 0 ? " (min)" : " (max)"));
      const DenseLp m{{{1, 0}}, "L", {5}, {cost, 0}, {0, 0}, {3, 1}, 1, "II"};
      build_both(m, sense);
      ASSERT_FALSE(HasFatalFailure());
      EXPECT_EQ(resolve({1.5, 0}, {0}), 1);
      EXPECT_EQ(w[0], cost < 0 ? 2 : 1);
    }
  }
}

TEST_F(FractionalResolutionTest, OneBlockingRowRepairedByAPartner) {
  // x0 at 0.5: rows x0 <= 0.5 and x0 + x1 <= 0.5 block its up move, x0 + y >= 0.5 its down move;
  // y (class 4) takes the down move's change when its bound allows.
  for (double y_upper : {1.0, 0.0}) {
    for (int sense : {1, -1}) {
      SCOPED_TRACE(std::to_string(y_upper) + (sense > 0 ? " (min)" : " (max)"));
      const DenseLp m{{{1, 0, 0}, {1, 1, 0}, {1, 0, 1}},
                      "LLG",
                      {0.5, 0.5, 0.5},
                      {1, 1, 1},
                      {0, 0, 0},
                      {1, 1, y_upper},
                      1,
                      "IIC"};
      build_both(m, sense);
      ASSERT_FALSE(HasFatalFailure());
      const int rc = resolve({0.5, 0, 0}, {0});
      if (y_upper > 0) {
        EXPECT_EQ(rc, 1);
        EXPECT_EQ(w, (std::vector<double>{0, 0, 0.5}));
        EXPECT_TRUE(dense_feasible(lp, w));
      } else {
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(left, std::vector<int>{0});
        EXPECT_EQ(w, (std::vector<double>{0.5, 0, 0}));
      }
    }
  }
}

TEST_F(FractionalResolutionTest, UnflaggedEqualityRowEndsALongWalk) {
  // x0 at 0.5 in x0 - y = 0 (unflagged), x0 <= 0.5 and x0 >= 0.5: blocked both ways. The other
  // listed columns are free integers. With more than 10 listed the first sweep ends at x0 and
  // resolves nothing; with 10 it skips x0 and rounds the rest.
  const int n = 12;
  DenseLp m;
  m.a = {std::vector<double>(n + 1, 0), std::vector<double>(n + 1, 0),
         std::vector<double>(n + 1, 0)};
  m.a[0][0] = 1, m.a[0][n] = -1, m.a[1][0] = 1, m.a[2][0] = 1;
  m.types = "ELG";
  m.rhs = {0, 0.5, 0.5};
  m.costs.assign(n + 1, 1);
  m.lower.assign(n + 1, 0);
  m.upper.assign(n + 1, 1);
  m.var_types = std::string(n, 'I') + "C";
  for (int listed : {12, 10}) {
    for (int sense : {1, -1}) {
      SCOPED_TRACE(std::to_string(listed) + (sense > 0 ? " (min)" : " (max)"));
      build_both(m, sense);
      ASSERT_FALSE(HasFatalFailure());
      ctx.lpdata.row_flags[0] &= ~kRowHasAbsorbingColumn;
      std::vector<double> x(n + 1, 0.5);
      std::vector<int> list;
      for (int j = 0; j < listed; ++j) list.push_back(j);
      EXPECT_EQ(resolve(x, list), 0);
      if (listed == 12) {
        EXPECT_EQ(left, list);
        EXPECT_EQ(w, x);
      } else {
        EXPECT_EQ(left, std::vector<int>{0});
        for (int j = 1; j < listed; ++j) EXPECT_EQ(w[j], 0) << j;
      }
    }
  }
}

}  // namespace
