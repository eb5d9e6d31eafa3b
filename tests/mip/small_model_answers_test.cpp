// Small models whose answer went wrong under some settings, solved through the C interface and
// checked for the optimum, a point that holds every row and bound, and a bound closed at the
// objective:
// - a general integer that a row forces to 0, which the big-M pump's working rows let rise: its
//   point was judged by those rows and taken as the incumbent, though it broke the model's row;
// - a tree restarted as one sub-MIP that its presolve settled: the bound the sub-MIP handed back
//   was the parent's, and the search ended optimal with its gap open.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "tests/presolve/lp_model.h"
#include "tests/presolve/mip_replay.h"
#include "tests/support/model_fixture.h"
#include "zunka.h"

namespace {

// min 4x1 - 4x2 - 4x3 + x5, x0 integer in [0, 2], x1..x5 0-1:
// -5x0 + 3x2 + 4x3 + 6x4 <= 4, x1 + x2 + x4 <= 2, 5x0 + 2x5 <= 2 (x0 = 0). Optimum -4.
DenseLp forced_general_min() {
  DenseLp lp;
  lp.a = {{-5, 0, 3, 4, 6, 0}, {0, 1, 1, 0, 1, 0}, {5, 0, 0, 0, 0, 2}};
  lp.types = "LLL";
  lp.rhs = {4, 2, 2};
  lp.costs = {0, 4, -4, -4, 0, 1};
  lp.lower = {0, 0, 0, 0, 0, 0};
  lp.upper = {2, 1, 1, 1, 1, 1};
  lp.var_types = "IBBBBB";
  return lp;
}

// max x3 + 4x4 + 2x5, x0 integer in [0, 2], x1..x5 0-1, x6 continuous in [0, 9]:
// -5x0 + 7x1 + 7x2 + 6x3 + 6x5 <= 7, x1 + x3 + x5 <= 2, 5x1 + 9x2 <= 0, -4x0 - x2 >= -1
// (x0 = 0), 2x1 + 3x2 + 3x4 + x5 + x6 <= 12. Optimum 6.
DenseLp forced_general_max() {
  DenseLp lp;
  lp.a = {{-5, 7, 7, 6, 0, 6, 0},
          {0, 1, 0, 1, 0, 1, 0},
          {0, 5, 9, 0, 0, 0, 0},
          {-4, 0, -1, 0, 0, 0, 0},
          {0, 2, 3, 0, 3, 1, 1}};
  lp.types = "LLLGL";
  lp.rhs = {7, 2, 0, -1, 12};
  lp.costs = {0, 0, 0, 1, 4, 2, 0};
  lp.lower = {0, 0, 0, 0, 0, 0, 0};
  lp.upper = {2, 1, 1, 1, 1, 1, 9};
  lp.var_types = "IBBBBBC";
  lp.sense = -1;
  return lp;
}

// min x0 + 6x1 - 4x4, x0 integer in [1, 4], x1 integer in [0, 3], x2..x4 0-1:
// -6x0 + 6x4 <= 1, -5x1 + 3x2 + 6x3 + 5x4 <= 5, x2 >= 1, 9x0 + 6x1 + 3x4 <= 24. Optimum 1.
DenseLp restarted_tree() {
  DenseLp lp;
  lp.a = {{-6, 0, 0, 0, 6}, {0, -5, 3, 6, 5}, {0, 0, 1, 0, 0}, {9, 6, 0, 0, 3}};
  lp.types = "LLGL";
  lp.rhs = {1, 5, 1, 24};
  lp.costs = {1, 6, 0, 0, -4};
  lp.lower = {1, 0, 0, 0, 0};
  lp.upper = {4, 3, 1, 1, 1};
  lp.var_types = "IIBBB";
  return lp;
}

using Settings = std::vector<std::pair<int, int>>;

struct SmallModelAnswersTest : ModelFixture {};

TEST_F(SmallModelAnswersTest, OptimumHoldsTheRowsAndClosesTheBound) {
  // Branch and bound itself (solver type 1), not the few-row solver that settles such models.
  const Settings no_presolve = {{ZK_IPARAM_MIP_PRELEVEL, 0}, {ZK_IPARAM_MIP_SOLVERTYPE, 1}};
  const Settings bare = {{ZK_IPARAM_MIP_PRELEVEL, 0},
                         {ZK_IPARAM_MIP_HEULEVEL, 0},
                         {ZK_IPARAM_MIP_CUTLEVEL_TOP, 0},
                         {ZK_IPARAM_MIP_SOLVERTYPE, 1},
                         {ZK_IPARAM_MIP_PRELEVEL_TREE, 0}};
  const struct Case {
    const char *what;
    DenseLp lp;
    Settings settings;
    double optimum;
  } cases[] = {
      {"forced general, min, no presolve", forced_general_min(), no_presolve, -4},
      {"forced general, max, no presolve", forced_general_max(), no_presolve, 6},
      {"forced general, min, defaults", forced_general_min(), {}, -4},
      {"restarted tree, bare search", restarted_tree(), bare, 1},
      {"restarted tree, defaults", restarted_tree(), {}, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    load_dense_lp(model, c.lp);
    for (const auto &[param, value] : c.settings)
      ASSERT_EQ(ZKsetModelIntParameter(model, param, value), 0);
    int status = 0;
    ASSERT_EQ(ZKsolveMIP(model, &status), 0);
    ASSERT_EQ(status, 1);
    double objective = 0, bound = 0;
    std::vector<double> x(c.lp.costs.size());
    ASSERT_EQ(ZKgetMIPSolution(model, &objective, x.data()), 0);
    ASSERT_EQ(ZKgetInfo(model, ZK_DINFO_MIP_BESTBOUND, &bound), 0);
    EXPECT_NEAR(objective, c.optimum, 1e-9);
    EXPECT_EQ(mip_point_violation(c.lp, x), "");
    EXPECT_NEAR(bound, objective, 1e-9);
  }
}

}  // namespace
