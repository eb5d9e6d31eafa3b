// The direct paths of the integer solve through ZKsolveMIP: a model with few rows per block is
// solved before any relaxation without branching, the enumeration solver type settles a binary
// model (also an infeasible one) and answers 2029 for a model it cannot enumerate (the caller
// asked for that solver, not for branch and bound), and plain branch and bound (solver type 1)
// still searches the tree. Every solution is checked here against the model.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/presolve/lp_model.h"
#include "tests/support/model_fixture.h"
#include "zunka.h"

namespace {

struct Result {
  int rc = -1, status = -1, branches = -1, lps = -1;
  double objective = 0;
  std::vector<double> x;
};

struct DirectPathsTest : ModelFixture {
  // presolve_level: the MIP presolve level, or -1 for the default.
  Result solve(const DenseLp &lp, int solver_type, int presolve_level = -1) {
    load_dense_lp(model, lp);
    EXPECT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_SOLVERTYPE, solver_type), 0);
    if (presolve_level >= 0) {
      EXPECT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_PRELEVEL, presolve_level), 0);
    }
    Result r;
    r.rc = ZKsolveMIP(model, &r.status);
    r.x.assign(lp.costs.size(), 0);
    if (r.status == 1) {
      EXPECT_EQ(ZKgetMIPSolution(model, &r.objective, r.x.data()), 0);
    }
    EXPECT_EQ(ZKgetInfo(model, ZK_IINFO_MIP_BRANCHCOUNT, &r.branches), 0);
    EXPECT_EQ(ZKgetInfo(model, ZK_IINFO_MIP_LPCOUNT, &r.lps), 0);
    if (r.status == 1) {
      EXPECT_LE(violation(lp, r.x), 1e-9);
    }
    return r;
  }
  static double violation(const DenseLp &lp, const std::vector<double> &x) {
    double worst = 0;
    for (size_t j = 0; j < x.size(); ++j) {
      worst = std::max({worst, lp.lower[j] - x[j], x[j] - lp.upper[j]});
      if (!lp.var_types.empty() && lp.var_types[j] != 'C')
        worst = std::max(worst, std::fabs(x[j] - std::round(x[j])));
    }
    for (size_t i = 0; i < lp.a.size(); ++i) {
      double s = 0;
      for (size_t j = 0; j < x.size(); ++j) s += lp.a[i][j] * x[j];
      const double d = s - lp.rhs[i];
      if (lp.types[i] != 'G') worst = std::max(worst, d);
      if (lp.types[i] != 'L') worst = std::max(worst, -d);
    }
    return worst;
  }
};

// Three independent knapsack rows of eight binaries each.
DenseLp three_knapsacks() {
  const int per = 8, n = 3 * per;
  DenseLp lp;
  for (int b = 0; b < 3; ++b) {
    std::vector<double> row(n, 0);
    for (int k = 0; k < per; ++k) row[b * per + k] = 3 + (5 * k + 2 * b) % 7;
    lp.a.push_back(row);
    lp.types += 'L';
    lp.rhs.push_back(17 + b);
  }
  for (int j = 0; j < n; ++j) {
    lp.costs.push_back(-(2 + (3 * j) % 5));
    lp.lower.push_back(0);
    lp.upper.push_back(1);
  }
  lp.var_types = std::string(n, 'I');
  return lp;
}

TEST_F(DirectPathsTest, FewRowModelIsSolvedAtTheRootWithoutBranching) {
  const Result direct = solve(three_knapsacks(), 0);
  EXPECT_EQ(direct.rc, 0);
  EXPECT_EQ(direct.status, 1);
  EXPECT_EQ(direct.branches, 0);
  EXPECT_EQ(direct.lps, 0);
  fresh();
  // Without the root cuts and the rounding of relaxations, which settle the model at the root as
  // well.
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_CUTLEVEL_TOP, 0), 0);
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_PRELEVEL_TREE,
                                   686 | ZK_MIP_TREE_NO_RELAX_ROUNDING),
            0);
  const Result tree = solve(three_knapsacks(), 1);
  EXPECT_EQ(tree.status, 1);
  EXPECT_GT(tree.branches, 0) << "plain branch and bound still searches the tree";
  EXPECT_NEAR(direct.objective, tree.objective, 1e-9);
}

TEST_F(DirectPathsTest, EnumerationSolverTypeSettlesBinaryModels) {
  struct Case {
    const char *what;
    DenseLp lp;
    int status;
    double objective;
  };
  // The general integer z = x0 + x1 + x2 in [0, 10] keeps the few-row routes from settling
  // these first; the enumeration sets it from its equality row at each leaf.
  const std::vector<Case> cases = {
      {"a covering model",
       {{{1, 1, 0, 0, 0, 0},
         {0, 1, 1, 0, 0, 0},
         {0, 0, 1, 1, 0, 0},
         {0, 0, 0, 1, 1, 0},
         {1, 0, 0, 0, 1, 0},
         {-1, -1, -1, 0, 0, 1}},
        "GGGGGE",
        {1, 1, 1, 1, 1, 0},
        {3, 2, 4, 1, 5, 0.5},
        {0, 0, 0, 0, 0, 0},
        {1, 1, 1, 1, 1, 10},
        1,
        "IIIIII"},
       1,
       7},
      {"an infeasible model",
       {{{1, 1, 1, 0}, {1, 1, 1, 0}, {-1, -1, -1, 1}},
        "GLE",
        {2, 1, 0},
        {1, 1, 1, 0},
        {0, 0, 0, 0},
        {1, 1, 1, 10},
        1,
        "IIII"},
       3,
       0},
  };
  for (const Case &c : cases) {
    fresh();
    const Result r = solve(c.lp, 2);
    EXPECT_EQ(r.rc, 0) << c.what;
    EXPECT_EQ(r.status, c.status) << c.what;
    EXPECT_EQ(r.lps, 0) << c.what << ": settled without a relaxation";
    if (c.status == 1) {
      EXPECT_DOUBLE_EQ(r.objective, c.objective) << c.what;
    }
  }
}

TEST_F(DirectPathsTest, EnumerationSolverTypeRefusesAModelItCannotEnumerate) {
  //   min x0 + x1 + x2 - y  s.t.  x0 + x1 + y <= 3.5,  x0 - y >= -1.5,  x1 + x2 >= 1,
  //   x0 + x2 <= 2,  x1 - x2 <= 1,  y continuous without upper bound: its cheaper end is
  //   infinite, so the enumeration has no bound to search with, and five rows keep the model
  //   from the few-row routes; without presolve, which would settle it first.
  const DenseLp lp{{{1, 1, 0, 1}, {1, 0, 0, -1}, {0, 1, 1, 0}, {1, 0, 1, 0}, {0, 1, -1, 0}},
                   "LGGLL",
                   {3.5, -1.5, 1, 2, 1},
                   {1, 1, 1, -1},
                   {0, 0, 0, 0},
                   {1, 1, 1, 1e30},
                   1,
                   "IIIC"};
  const Result refused = solve(lp, 2, 0);
  EXPECT_EQ(refused.rc, ZKERR_NOT_SUPPORTED);
  EXPECT_NE(refused.status, 1);
  EXPECT_EQ(refused.lps, 0) << "no branch and bound ran in its place";
  fresh();
  const Result searched = solve(lp, 0, 0);
  EXPECT_EQ(searched.rc, 0);
  EXPECT_EQ(searched.status, 1);
  EXPECT_NEAR(searched.objective, -0.5, 1e-9);
}

}  // namespace
