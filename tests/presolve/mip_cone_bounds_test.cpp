// Cones after the MIP presolve removed members: the bound an open head gets from a fixed tail,
// the zero head that fixes its tail, the rotated cone's open head, cones wholly removed (held,
// violated, or with a negative head), and partly removed cones whose removed members come back.
#include "mippresolve/mip_cone_bounds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/presolve/mip_dense_work.h"

namespace {

constexpr double kIntTol = 1e-6;

struct ConeBounds : DenseMipWork {
  // Loads `lp` (one free row over every column) with one cone of `type` over every column, and
  // removes the columns of `fixed` at the given values.
  void load_cone(const DenseLp &lp, char type, const std::vector<std::pair<int, double>> &fixed) {
    fresh();
    bblpdata_free(&mip.work.ctx.lp);
    mippresl_free_stack(&mip.work.stack);
    mip.ip = BbIpData{};
    load_dense_lp(model, lp);
    const int n = static_cast<int>(lp.costs.size());
    std::vector<int> begins = {0, n}, cols;
    for (int j = 0; j < n; ++j) cols.push_back(j);
    const char types[2] = {type, 0};
    ASSERT_EQ(ZKloadConeData(model, 1, types, begins.data(), cols.data()), 0);
    std::vector<int> integers;
    for (int j = 0; j < n; ++j)
      if (!lp.var_types.empty() && lp.var_types[j] != 'C') integers.push_back(j);
    mip.build(model, integers);
    for (const auto &[j, v] : fixed) {
      mip.work.lower[j] = mip.work.upper[j] = v;
      mip.work.status[j] = -1;
    }
  }
  int run() {
    keep = -7;
    return mippre_cone_bounds(&ctx(), model, &counters(), &keep, kIntTol);
  }
  int32_t keep = -7;
};

DenseLp cone_lp(int n, const std::string &types = "") {
  DenseLp lp;
  lp.a = {std::vector<double>(n, 1.0)};
  lp.types = "L";
  lp.rhs = {100};
  lp.costs.assign(n, 1.0);
  lp.lower.assign(n, -20);
  lp.upper.assign(n, 20);
  lp.var_types = types;
  return lp;
}

TEST_F(ConeBounds, AnOpenHeadTakesTheBoundOfItsFixedTail) {
  struct Case {
    std::string name;
    DenseLp lp;
    char type;
    std::vector<std::pair<int, double>> fixed;
    int head;
    double lower;
  };
  const std::vector<Case> cases = {
      {"x1 >= |(3, 4)|", cone_lp(3), 'Q', {{1, 3}, {2, 4}}, 0, 5},
      {"an integer x1 takes 5", cone_lp(3, "ICC"), 'Q', {{1, 3}, {2, 4}}, 0, 5},
      {"an integer x1 takes 4 for 4.0000001", cone_lp(2, "IC"), 'Q', {{1, 4.0000001}}, 0, 4},
      {"a continuous x1 takes 4.0000001", cone_lp(2), 'Q', {{1, 4.0000001}}, 0, 4.0000001},
      {"2 x1 x2 >= 4^2 with x1 = 2: x2 >= 4", cone_lp(3), 'R', {{0, 2}, {2, 4}}, 1, 4},
      {"the same with x2 = 2: x1 >= 4", cone_lp(3), 'R', {{1, 2}, {2, 4}}, 0, 4},
      {"an empty tail still keeps x1 at 0 or above", cone_lp(2), 'Q', {{1, 0}}, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    load_cone(c.lp, c.type, c.fixed);
    ASSERT_EQ(run(), 1);
    EXPECT_EQ(keep, -1);
    EXPECT_DOUBLE_EQ(ctx().lower[c.head], c.lower);
    EXPECT_GE(ctx().col_status[c.head], 0);
  }
}

TEST_F(ConeBounds, AHeadAboveItsUpperBoundMakesTheModelInfeasible) {
  DenseLp lp = cone_lp(3);
  lp.upper[0] = 4.9;
  load_cone(lp, 'Q', {{1, 3}, {2, 4}});
  EXPECT_EQ(run(), -1);
}

TEST_F(ConeBounds, ARemovedHeadAtZeroFixesTheTailAtZero) {
  struct Case {
    std::string name;
    DenseLp lp;
    char type;
    std::vector<std::pair<int, double>> fixed;
    int result;
  };
  DenseLp positive = cone_lp(3);
  positive.lower[2] = 1;
  const std::vector<Case> cases = {
      {"open tail members go to 0", cone_lp(3), 'Q', {{0, 0}}, 1},
      {"a tail member that cannot be 0", positive, 'Q', {{0, 0}}, -1},
      {"a removed tail member at -3", cone_lp(3), 'Q', {{0, 0}, {1, -3}}, -1},
      {"a rotated cone's head at 0", cone_lp(4), 'R', {{0, 0}}, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    load_cone(c.lp, c.type, c.fixed);
    ASSERT_EQ(run(), c.result);
    if (c.result < 0) continue;
    EXPECT_EQ(keep, -1);
    const int heads = c.type == 'R' ? 2 : 1;
    for (int j = heads; j < static_cast<int>(c.lp.costs.size()); ++j) {
      EXPECT_EQ(ctx().lower[j], 0) << j;
      EXPECT_EQ(ctx().upper[j], 0) << j;
      EXPECT_LT(ctx().col_status[j], 0) << j;
    }
    // The other head of a rotated cone may take any value at 0 or above.
    if (c.type == 'R') {
      EXPECT_EQ(ctx().lower[1], 0);
    }
  }
}

TEST_F(ConeBounds, AWhollyRemovedConeIsCheckedAndDropped) {
  struct Case {
    std::string name;
    char type;
    std::vector<std::pair<int, double>> fixed;
    int result;
  };
  const std::vector<Case> cases = {
      {"5 >= |(3, 4)|", 'Q', {{0, 5}, {1, 3}, {2, 4}}, 1},
      {"4.9 < |(3, 4)|", 'Q', {{0, 4.9}, {1, 3}, {2, 4}}, -1},
      {"a negative head: -5 is no norm", 'Q', {{0, -5}, {1, 3}, {2, 4}}, -1},
      {"2 * 2 * 4 >= 4^2", 'R', {{0, 2}, {1, 4}, {2, 4}}, 1},
      {"negative heads of a rotated cone", 'R', {{0, -2}, {1, -4}, {2, 4}}, -1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    load_cone(cone_lp(3), c.type, c.fixed);
    ASSERT_EQ(run(), c.result);
    if (c.result > 0) {
      EXPECT_EQ(keep, -1);
    }
  }
}

TEST_F(ConeBounds, APartlyRemovedConeKeepsItsColumns) {
  // A removed tail member at 0 with the rest open: nothing comes back.
  load_cone(cone_lp(3), 'Q', {{2, 0}});
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(keep, 0);
  EXPECT_LT(ctx().col_status[2], 0);
  // A removed head at 2 and a removed tail member at 1 come back, fixed and without cost.
  load_cone(cone_lp(4), 'Q', {{0, 2}, {1, 1}});
  const int cols = counters().cols;
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(keep, 0);
  for (int j : {0, 1}) {
    EXPECT_EQ(ctx().col_status[j], 0) << j;
    EXPECT_EQ(ctx().costs[j], 0) << j;
  }
  EXPECT_EQ(ctx().lower[0], 2);
  EXPECT_EQ(ctx().upper[0], 2);
  EXPECT_EQ(counters().cols, cols + 2);
  // Nothing removed: nothing changes.
  load_cone(cone_lp(3), 'Q', {});
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(keep, 0);
}

}  // namespace
