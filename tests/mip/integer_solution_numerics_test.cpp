// Whole integer solves whose answers hang on numerics: a model of entries from 1e-9 to 1e9, a
// binary within the integrality tolerance of 0 that opens a big-M row, a relaxation point of whole
// integers just off an equation, barrier re-solves of a search that keeps cuts its relaxations do
// not take in, and quadratic rows that a node's barrier point breaks. Each must reach its optimum,
// at a point whose integer columns are whole and hold the rows, under the settings that once led
// it astray.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "tests/presolve/lp_model.h"
#include "tests/support/model_fixture.h"
#include "zunka.h"

namespace {

constexpr int kOptimal = 1;

struct Setting {
  const char *name;
  std::vector<std::pair<int, int>> params;
};

struct IntegerNumericsTest : ModelFixture {
  // Applies `setting`, solves, and expects the optimum `optimum` at a point of whole integers
  // that holds every row and bound.
  void expect_optimum(const Setting &setting, double optimum, double tolerance) {
    for (const auto &[id, value] : setting.params)
      ASSERT_EQ(ZKsetModelIntParameter(model, id, value), 0);
    int status = -1;
    ASSERT_EQ(ZKsolveMIP(model, &status), 0);
    ASSERT_EQ(status, kOptimal);
    double objective = 0;
    ASSERT_EQ(ZKgetInfo(model, ZK_DINFO_MIP_OBJ, &objective), 0);
    EXPECT_NEAR(objective, optimum, tolerance);
    EXPECT_LE(violation_of_solution(), 1e-7);
  }

  // The largest violation of a row or bound at the solution, 1 for an integer column off its
  // integer.
  double violation_of_solution() {
    int n = 0, m = 0, nz = 0;
    EXPECT_EQ(ZKgetDimensions(model, &n, &m, nullptr, &nz, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr, nullptr),
              0);
    std::vector<double> x(n), slacks(m), costs(n), rhs(m), values(nz), lower(n), upper(n);
    std::vector<int> begin(n + 1), length(n), rows(nz);
    std::vector<char> types(m + 1), var_types(n + 1);
    int sense = 0;
    double constant = 0;
    EXPECT_EQ(
        ZKgetLPData(model, &sense, &constant, costs.data(), rhs.data(), types.data(), begin.data(),
                    length.data(), values.data(), rows.data(), lower.data(), upper.data()),
        0);
    EXPECT_EQ(ZKgetVarType(model, var_types.data()), 0);
    EXPECT_EQ(ZKgetMIPPrimalSolution(model, x.data()), 0);
    EXPECT_EQ(ZKgetMIPSlacks(model, slacks.data()), 0);
    double worst = 0;
    for (int j = 0; j < n; ++j) {
      worst = std::max({worst, lower[j] - x[j], x[j] - upper[j]});
      if (var_types[j] != 'C' && x[j] != std::round(x[j])) worst = 1;
    }
    for (int i = 0; i < m; ++i) {
      if (types[i] != 'G') worst = std::max(worst, -slacks[i]);
      if (types[i] != 'L') worst = std::max(worst, slacks[i]);
    }
    return worst;
  }
};

//   min -1e-6 x0 + 1e4 x1 - 1e-6 x2 - 1e3 x3 - 1e-3 x4 over rows of entries from 6.5e-9 to 8.6e8,
//   x4 binary. Optimum -0.0020239337703625 at x0 = 1000, x3 = 2.39e-8, x4 = 1. Its relaxation was
// reported optimal at half that, by the simplex that found the small costs under its tolerances
// (the root solved by the primal simplex, or without presolve), and the presolve with every level
// bit made a column of range 2.39e-8 with the entry 8.6e8 that the simplex left at its bound.
DenseLp wide_magnitudes_mip() {
  return DenseLp{{{25280000, -1.96826e-07, -226822000, 6.09849e-07, 2.44015},
                  {9.04757e-07, 6.40804e-08, 0, 0, -0.0652737},
                  {-8.86638e-08, 2.33026e-06, 37430.8, 855619000, -20.4781},
                  {0.000821371, 0, 0, -6.50814e-09, 309373},
                  {0, 0, 8.14031e-07, -6.66429e-08, 0},
                  {1, 1, 1, 1, 1}},
                 "GLLGLL",
                 {1, 0.1, 0, 0, 100, 10000},
                 {-1e-6, 1e4, -1e-6, -1e3, -1e-3},
                 {0, 0, 0, 0, 0},
                 {1000, 10, 1000, 1000, 1},
                 1,
                 "CCCCI"};
}

TEST_F(IntegerNumericsTest, EntriesOfWideMagnitudesKeepTheirOptimum) {
  const Setting settings[] = {
      {"default", {}},
      {"root by the primal simplex", {{ZK_IPARAM_MIP_TOPOPT, 1}}},
      {"presolve off", {{ZK_IPARAM_MIP_PRELEVEL, 0}}},
      {"every presolve level bit", {{ZK_IPARAM_MIP_PRELEVEL, 0x7FFFFFFE}}},
  };
  for (const Setting &setting : settings) {
    SCOPED_TRACE(setting.name);
    fresh();
    load_dense_lp(model, wide_magnitudes_mip());
    expect_optimum(setting, -0.0020239337703625, 1e-12);
  }
}

// 12 rows, 25 columns: the binary X2 switches X3 through X3 - 1e6 X2 <= 0. The search took the
// point with X2 = 1.1e-7 (within the integrality tolerance) and X3 = 0.11, objective -50.842;
// with whole integers the optimum is -49.6222.
TEST_F(IntegerNumericsTest, ABinaryWithinTheToleranceOpensNoBigMRow) {
  const Setting settings[] = {
      {"default", {}},
      {"presolve off, tree cuts",
       {{ZK_IPARAM_MIP_PRELEVEL, 0}, {ZK_IPARAM_MIP_CUTLEVEL_TOP, 16640}}},
      {"and heuristics off",
       {{ZK_IPARAM_MIP_PRELEVEL, 0},
        {ZK_IPARAM_MIP_CUTLEVEL_TOP, 16640},
        {ZK_IPARAM_MIP_HEULEVEL, 0}}},
      {"presolve off", {{ZK_IPARAM_MIP_PRELEVEL, 0}}},
  };
  const std::string path =
      std::string(ZK_TEST_FIXTURE_DIR) + "/mps/samples/mip_bigm_inttol_exploit.mps";
  for (const Setting &setting : settings) {
    SCOPED_TRACE(setting.name);
    fresh();
    ASSERT_EQ(ZKreadMPSFile(model, path.c_str(), 1), 0);
    expect_optimum(setting, -49.6222222222, 1e-8);
  }
}

// 16 rows, 15 columns, the SOS2 set X6, X1, X5, X12, X4 and integer columns beside continuous
// ones; optimum 11.6358974359 (X12 = 3, X4 = 1). Under the presolve level bits 0x2, 0x8, 0x80,
// 0x100000 and 0x1000000 the reduced model fixes every integer column at the root node of the
// tree, and the scaled simplex leaves the continuous column X8 at a presolved bound 2.5e-8 below
// its value, which breaks an equation by 1.07e-7 against a tolerance of 1e-7: the candidate
// check refused that point, the node was closed, and the solve reported the model infeasible.
TEST_F(IntegerNumericsTest, AnIntegralNodeJustOffARowIsSolvedAgainNotClosed) {
  const Setting settings[] = {
      {"default", {}},
      {"presolve level 0x11003fe", {{ZK_IPARAM_MIP_PRELEVEL, 0x11003fe}}},
      {"presolve level 0x110008a", {{ZK_IPARAM_MIP_PRELEVEL, 0x110008a}}},
  };
  const std::string path =
      std::string(ZK_TEST_FIXTURE_DIR) + "/mps/samples/mip_presolve_bits_sos2_false_infeasible.mps";
  for (const Setting &setting : settings) {
    SCOPED_TRACE(setting.name);
    fresh();
    ASSERT_EQ(ZKreadMPSFile(model, path.c_str(), 0), 0);
    ASSERT_NO_FATAL_FAILURE(expect_optimum(setting, 11.6358974359, 1e-8));
    // The set holds: its nonzero members are at most two neighbours.
    std::vector<double> x(15);
    ASSERT_EQ(ZKgetMIPPrimalSolution(model, x.data()), 0);
    std::vector<int> nonzero;
    const char *const members[] = {"X6", "X1", "X5", "X12", "X4"};
    for (int k = 0; k < 5; ++k) {
      int j = -1;
      ASSERT_EQ(ZKgetVariableIndex(model, members[k], &j), 0);
      if (x[j] != 0) nonzero.push_back(k);
    }
    EXPECT_LE(nonzero.size(), 2u);
    if (nonzero.size() == 2) {
      EXPECT_EQ(nonzero[1], nonzero[0] + 1);
    }
  }
}

//   min -y  s.t.  y - 1e8 x <= 0,  y <= 5,  x binary, y >= 0; optimum -5 at x = 1. The root
// relaxation's point x = 5e-8 lies within the integrality tolerance, yet at x = 0 its row breaks:
// the candidate check refused it, and the root closed with no incumbent as if infeasible.
TEST_F(IntegerNumericsTest, ARootPointRefusedAtItsIntegersLeavesTheRootOpen) {
  const DenseLp lp{{{-1e8, 1}, {0, 1}}, "LL", {0, 5}, {0, -1}, {0, 0}, {1, 1e30}, 1, "IC"};
  const Setting settings[] = {
      {"default", {}},
      {"presolve off", {{ZK_IPARAM_MIP_PRELEVEL, 0}}},
      {"presolve, cuts and heuristics off",
       {{ZK_IPARAM_MIP_PRELEVEL, 0},
        {ZK_IPARAM_MIP_CUTLEVEL_TOP, 0},
        {ZK_IPARAM_MIP_CUTLEVEL_TREE, 0},
        {ZK_IPARAM_MIP_HEULEVEL, 0}}},
  };
  for (const Setting &setting : settings) {
    SCOPED_TRACE(setting.name);
    fresh();
    load_dense_lp(model, lp);
    expect_optimum(setting, -5, 1e-9);
  }
}

//   min x - y  s.t.  y - M x <= 0,  y <= 5,  x binary, y >= 0; optimum -4 at x = 1, y = 5, and
// the bound must not claim more. Under M = 1e6 the presolve's own search finds the optimum, and
// the search of the presolved model under its cutoff finds nothing better: its bound was read
// from its own solution record, which holds no point, and 0 was reported. Under M = 1e8 the root
// tightening's coefficient tightening makes the row y - 9.9e7 x <= 0 and the relaxation solved
// again after it leaves x at 5e-8, within the integrality tolerance: the root node loop closed on
// that point although the candidate check refused it, and the model was reported infeasible.
TEST_F(IntegerNumericsTest, BigMModelsEndAtTheirOptimumWithABoundThatHoldsIt) {
  const int tightening = ZK_MIP_TREE_INT_TIGHTENING | ZK_MIP_TREE_COEF_TIGHTENING;
  const struct {
    double big_m;
    Setting setting;
  } cases[] = {
      {1e6, {"default", {}}},
      {1e6, {"presolve bit 0x2", {{ZK_IPARAM_MIP_PRELEVEL, 0x2}}}},
      {1e8, {"default", {}}},
      {1e8,
       {"root tightening with coefficient tightening",
        {{ZK_IPARAM_MIP_PRELEVEL_TREE, tightening}}}},
      {1e8, {"every tree presolve bit", {{ZK_IPARAM_MIP_PRELEVEL_TREE, 0x7fffffff}}}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.setting.name) + ", M " + std::to_string(c.big_m));
    fresh();
    load_dense_lp(
        model, DenseLp{{{-c.big_m, 1}, {0, 1}}, "LL", {0, 5}, {1, -1}, {0, 0}, {1, 1e30}, 1, "IC"});
    ASSERT_NO_FATAL_FAILURE(expect_optimum(c.setting, -4, 1e-9));
    double bound = 0;
    ASSERT_EQ(ZKgetInfo(model, ZK_DINFO_MIP_BESTBOUND, &bound), 0);
    EXPECT_LE(bound, -4 + 1e-9);
    EXPECT_GE(bound, -5);
  }
}

//   min 2 x - y  s.t.  y - 1e8 x <= 0,  y <= 5,  x binary, y >= 0; optimum -3 at x = 1, y = 5.
// The node that fixed x at 0 solved its relaxation with x at 5e-8, within the tolerances, and
// y = 5 through the big-M row: that point was taken as an integer solution, and -4.9999999 was
// reported. With x at its fixed 0 the node's best is y = 0.
TEST_F(IntegerNumericsTest, AFixedBinaryOffItsValueOpensNoBigMRow) {
  const DenseLp lp{{{-1e8, 1}, {0, 1}}, "LL", {0, 5}, {2, -1}, {0, 0}, {1, 1e30}, 1, "IC"};
  const Setting settings[] = {
      {"default", {}},
      {"presolve off", {{ZK_IPARAM_MIP_PRELEVEL, 0}}},
      {"presolve, cuts and heuristics off",
       {{ZK_IPARAM_MIP_PRELEVEL, 0},
        {ZK_IPARAM_MIP_CUTLEVEL_TOP, 0},
        {ZK_IPARAM_MIP_CUTLEVEL_TREE, 0},
        {ZK_IPARAM_MIP_HEULEVEL, 0}}},
  };
  for (const Setting &setting : settings) {
    SCOPED_TRACE(setting.name);
    fresh();
    load_dense_lp(model, lp);
    expect_optimum(setting, -3, 1e-9);
  }
}

// A model of no objective whose root structure analysis (bit 0x40000000 of the tree presolve
// level) makes the row R0000000 an equality after the root relaxation was solved; the relaxation's
// integral point breaks that equality, the candidate check refused it, and the root closed with
// no incumbent as if infeasible. It has the solution C0000000 = 1, the other columns 0.
TEST_F(IntegerNumericsTest, ARootPointBreakingARowMadeAnEqualityLeavesTheRootOpen) {
  const std::string path =
      std::string(ZK_TEST_FIXTURE_DIR) + "/mps/random_mip/root_structure_false_infeasible.mps";
  ASSERT_EQ(ZKreadMPSFile(model, path.c_str(), 0), 0);
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_PRELEVEL_TREE, 0x40000000), 0);
  expect_optimum({"presolve off, root structure analysis", {{ZK_IPARAM_MIP_PRELEVEL, 0}}}, 0, 0);
}

// A model whose presolve (level 0x737a83ff) takes out every integer column: the candidate check
// refused the root relaxation's point, the root went on as if it could branch, and the search
// read node bounds that a model without integers never set up (a null read). Its optimum is 0
// (maximization).
TEST_F(IntegerNumericsTest, APresolvedContinuousModelSettlesAtItsRelaxation) {
  const std::string path = std::string(ZK_TEST_FIXTURE_DIR) +
                           "/mps/random_mip/presolved_continuous_refused_root_point_crash.mps";
  ASSERT_EQ(ZKreadMPSFile(model, path.c_str(), 0), 0);
  expect_optimum({"presolve level 0x737a83ff", {{ZK_IPARAM_MIP_PRELEVEL, 0x737a83ff}}}, 0, 1e-6);
}

//   min 6 x2 + x3 - 5 x4, -7 x0 + 3 x1 - x2 + 4 x3 + 3 x4 = 18 over integers in boxes; optimum -17
// (by enumeration). Without root cuts and with barrier re-solves, the tree's cuts stay in the pool
// outside the relaxations, and the crossover's basis covered the model's row alone where the
// loader read a row for each cut too.
TEST_F(IntegerNumericsTest, BarrierResolvesBesideCutsOutsideTheRelaxation) {
  const DenseLp lp{{{-7, 3, -1, 4, 3}}, "E", {18},   {0, 0, 6, 1, -5}, {-5, 1, -3, 0, -6},
                   {-1, 8, -2, 6, 1},   1,   "IIIII"};
  load_dense_lp(model, lp);
  expect_optimum({"barrier re-solves", {{ZK_IPARAM_MIP_CUTLEVEL_TOP, 0}, {ZK_IPARAM_MIP_REOPT, 3}}},
                 -17, 1e-9);
}

//   min c'x + d'z over 12 integers x and 3 continuous z in [-60, 60], three convex quadratic rows
// (balls) and three linear rows; optimum -3803.182295 (the search's bound meets it). The barrier
// held the nodes' relaxations to its primal tolerance relative to the rows' size, so the point of
// a node with every integer fixed broke a ball by 2e-5: the candidate check refused it, the node
// closed on it, and -3802.30 was reported optimal.
TEST_F(IntegerNumericsTest, AFixedNodesPointBreakingAQuadraticRowIsSolvedAgainNotClosed) {
  const std::string path =
      std::string(ZK_TEST_FIXTURE_DIR) + "/mps/samples/miqcp_quadratic_rows_fixed_node.mps";
  ASSERT_EQ(ZKreadMPSFile(model, path.c_str(), 0), 0);
  int status = -1;
  ASSERT_EQ(ZKsolveMIP(model, &status), 0);
  ASSERT_EQ(status, kOptimal);
  double objective = 0;
  ASSERT_EQ(ZKgetInfo(model, ZK_DINFO_MIP_OBJ, &objective), 0);
  EXPECT_NEAR(objective, -3803.182295, 1e-5);
  EXPECT_LE(violation_of_solution(), 1e-6);
}

}  // namespace
