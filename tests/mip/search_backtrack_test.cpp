// Small pure-binary models whose search branches and backtracks many times, so that a node switch
// climbs and descends paths with many deferred integer bounds: each is solved to its optimum (as
// the standalone cbc program finds it) with a point that meets every row and bound.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/presolve/lp_model.h"
#include "tests/support/model_fixture.h"
#include "zunka.h"

namespace {

// max 5a + 4b + 3c + 7d + 6e + 8f + 9g + 2h + 5i + 6j + 4k + 3l
// s.t. 4a + 3b + 2c + 6d + 5e + 7f + 8g + h + 5i + 5j + 3k + 2l <= 23, all binary.
// The LP bound is 30.6; the optimum 30 (for one, b, c, f, h, j, k and l, of weight 23).
DenseLp knapsack12() {
  const std::vector<double> values = {5, 4, 3, 7, 6, 8, 9, 2, 5, 6, 4, 3};
  const std::vector<double> weights = {4, 3, 2, 6, 5, 7, 8, 1, 5, 5, 3, 2};
  return DenseLp{{weights},
                 "L",
                 {23},
                 values,
                 std::vector<double>(12, 0),
                 std::vector<double>(12, 1),
                 -1,
                 std::string(12, 'B')};
}

// Items of sizes 6, 6, 5 and 4 into at most four bins of capacity 10, using as few as possible:
// x(i, b) = 1 puts item i into bin b (columns 4i + b), y(b) = 1 opens bin b (columns 16 + b).
//   min sum y(b)  s.t.  sum_b x(i, b) = 1 per item,  sum_i size(i) x(i, b) - 10 y(b) <= 0 per bin.
// The LP bound is 2.1; the two items of size 6 cannot share a bin, so the optimum is 3. The
// bins are interchangeable, which makes the search prove the bound over many symmetric nodes.
DenseLp bin_packing20() {
  const double sizes[4] = {6, 6, 5, 4};
  DenseLp lp{{},
             "",
             {},
             {},
             std::vector<double>(20, 0),
             std::vector<double>(20, 1),
             1,
             std::string(20, 'B')};
  for (int j = 0; j < 20; ++j) lp.costs.push_back(j >= 16 ? 1 : 0);
  for (int i = 0; i < 4; ++i) {
    std::vector<double> row(20, 0);
    for (int b = 0; b < 4; ++b) row[4 * i + b] = 1;
    lp.a.push_back(row);
    lp.types += 'E';
    lp.rhs.push_back(1);
  }
  for (int b = 0; b < 4; ++b) {
    std::vector<double> row(20, 0);
    for (int i = 0; i < 4; ++i) row[4 * i + b] = sizes[i];
    row[16 + b] = -10;
    lp.a.push_back(row);
    lp.types += 'L';
    lp.rhs.push_back(0);
  }
  return lp;
}

// The largest violation of a row, a bound or integrality at x.
double violation(const DenseLp &lp, const std::vector<double> &x) {
  double worst = 0;
  for (size_t j = 0; j < x.size(); ++j) {
    worst = std::max({worst, lp.lower[j] - x[j], x[j] - lp.upper[j]});
    worst = std::max(worst, std::fabs(x[j] - std::round(x[j])));
  }
  for (size_t i = 0; i < lp.a.size(); ++i) {
    double activity = 0;
    for (size_t j = 0; j < x.size(); ++j) activity += lp.a[i][j] * x[j];
    const double excess = activity - lp.rhs[i];
    if (lp.types[i] != 'G') worst = std::max(worst, excess);
    if (lp.types[i] != 'L') worst = std::max(worst, -excess);
  }
  return worst;
}

struct BacktrackCase {
  const char *name;
  DenseLp (*build)();
  double optimum;
};

struct SearchBacktrackTest : ModelFixture, ::testing::WithParamInterface<BacktrackCase> {};

TEST_P(SearchBacktrackTest, DeepSearchEndsAtTheOptimum) {
  const BacktrackCase &c = GetParam();
  const DenseLp lp = c.build();
  load_dense_lp(model, lp);
  // Plain branch and bound: the few-row solver or the root cuts would settle these small models
  // at the root, and the rounding's or the pumps' incumbent would close the bin packing's gap
  // there.
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_SOLVERTYPE, 1), 0);
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_CUTLEVEL_TOP, 0), 0);
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_HEULEVEL, 0), 0);
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_FP_MODE, 0), 0);
  int status = -1;
  ASSERT_EQ(ZKsolveMIP(model, &status), 0);
  EXPECT_EQ(status, 1);  // optimal
  double objective = 0;
  std::vector<double> x(lp.costs.size());
  ASSERT_EQ(ZKgetMIPSolution(model, &objective, x.data()), 0);
  EXPECT_NEAR(objective, c.optimum, 1e-9);
  EXPECT_LE(violation(lp, x), 1e-9);
  int branches = 0;
  ASSERT_EQ(ZKgetInfo(model, ZK_IINFO_MIP_BRANCHCOUNT, &branches), 0);
  EXPECT_GT(branches, 1);
}

const BacktrackCase kCases[] = {
    {"Knapsack12", knapsack12, 30},
    {"BinPacking20", bin_packing20, 3},
};

INSTANTIATE_TEST_SUITE_P(Models, SearchBacktrackTest, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
