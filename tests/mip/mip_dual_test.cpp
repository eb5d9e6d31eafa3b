// The dual solution of an integer solution: the LP with the integer columns fixed, its values,
// duals, reduced costs and basis, the set and semicontinuous fixing, and the model left as it
// was also when the fixed LP fails.
#include <gtest/gtest.h>

#include <vector>

#include "model/solution_records.h"
#include "model/solver_model.h"
#include "tests/presolve/lp_model.h"
#include "tests/support/model_fixture.h"
#include "zunka.h"

namespace {

constexpr double kMark = -99;

struct Bounds {
  std::vector<double> lower, upper;
  bool operator==(const Bounds &o) const { return lower == o.lower && upper == o.upper; }
};

struct MipDualTest : ModelFixture {
  Bounds bounds() {
    Bounds b{std::vector<double>(static_cast<size_t>(model->num_cols)),
             std::vector<double>(static_cast<size_t>(model->num_cols))};
    EXPECT_EQ(ZKgetLPData(model, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                          nullptr, nullptr, b.lower.data(), b.upper.data()),
              0);
    return b;
  }
  // Installs an integer solution of the given status and values.
  void solution(int status, const std::vector<double> &x) {
    ASSERT_EQ(model_alloc_mipsolution(model), 0);
    model->mip_solution->status = status;
    std::copy(x.begin(), x.end(), model->mip_solution->x);
  }
  // min 2.8 x + 2 y + 4 z  s.t.  x + y + z >= 4.5,  y - z <= 1;  x integer, all in [0, 10].
  // The integer optimum is x = 3, y = 1.25, z = 0.25; with x fixed at 3 both rows bind, their
  // duals u solve 2 = u0 + u1, 4 = u0 - u1 (u = 3, -1), and x's reduced cost is 2.8 - 3.
  void load_small_mip() {
    load_dense_lp(model, DenseLp{{{1, 1, 1}, {0, 1, -1}},
                                 "GL",
                                 {4.5, 1},
                                 {2.8, 2, 4},
                                 {0, 0, 0},
                                 {10, 10, 10},
                                 1,
                                 "ICC"});
  }
};

TEST_F(MipDualTest, TheFixedLpGivesItsValuesDualsReducedCostsAndBasis) {
  load_small_mip();
  int status = 0;
  ASSERT_EQ(ZKsolveMIP(model, &status), 0);
  ASSERT_EQ(model->mip_solution->status, 1);
  ASSERT_NEAR(model->mip_solution->x[0], 3, 1e-9);
  const Bounds before = bounds();
  ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_SOLVER_FEASTOL, 2e-7), 0);
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_LP_PRELEVEL, 1), 0);
  LpSolution *lp = model->lp_solution;
  MipSolution *mip = model->mip_solution;

  std::vector<double> x(3, kMark), y(2, kMark), d(3, kMark);
  std::vector<int> cols(3, 7), rows(2, 7);
  ASSERT_EQ(ZKgetDualMIPsolution(model, x.data(), y.data(), d.data(), cols.data(), rows.data()), 0);
  EXPECT_NEAR(x[0], 3, 1e-9);
  EXPECT_NEAR(x[1], 1.25, 1e-9);
  EXPECT_NEAR(x[2], 0.25, 1e-9);
  EXPECT_NEAR(y[0], 3, 1e-9);
  EXPECT_NEAR(y[1], -1, 1e-9);
  EXPECT_NEAR(d[0], -0.2, 1e-9);
  EXPECT_NEAR(d[1], 0, 1e-9);
  EXPECT_NEAR(d[2], 0, 1e-9);
  // x sits between its own bounds 0 and 10 although the fixed LP held it at a bound.
  EXPECT_EQ(cols[0], -4);
  EXPECT_GE(cols[1], 0);
  EXPECT_GE(cols[2], 0);
  EXPECT_LT(rows[0], 0);
  EXPECT_LT(rows[1], 0);

  EXPECT_EQ(bounds(), before);
  double feastol = 0;
  int prelevel = 0, last_error = -1;
  ASSERT_EQ(ZKgetModelDouParameter(model, ZK_DPARAM_SOLVER_FEASTOL, &feastol), 0);
  ASSERT_EQ(ZKgetModelIntParameter(model, ZK_IPARAM_LP_PRELEVEL, &prelevel), 0);
  EXPECT_EQ(feastol, 2e-7);
  EXPECT_EQ(prelevel, 1);
  EXPECT_EQ(model->lp_solution, lp);
  EXPECT_EQ(model->mip_solution, mip);
  EXPECT_NEAR(mip->x[1], 1.25, 1e-9);
  ASSERT_EQ(ZKgetInfo(model, ZK_IINFO_ERR_OPTIM, &last_error), 0);
  EXPECT_EQ(last_error, 0);

  // The solution queries read the same fixed LP.
  std::vector<double> y2(2), d2(3);
  ASSERT_EQ(ZKgetMIPDualSolution(model, y2.data()), 0);
  ASSERT_EQ(ZKgetMIPReducedCosts(model, d2.data()), 0);
  EXPECT_NEAR(y2[0], 3, 1e-9);
  EXPECT_NEAR(d2[0], -0.2, 1e-9);
}

TEST_F(MipDualTest, OutputsAreWrittenOnlyWhenGivenAndTheBasisOnlyWithBothArrays) {
  load_small_mip();
  solution(1, {3, 1.25, 0.25});
  std::vector<double> x(3, kMark);
  std::vector<int> cols(3, 7), rows(2, 7);
  ASSERT_EQ(ZKgetDualMIPsolution(model, x.data(), nullptr, nullptr, cols.data(), nullptr), 0);
  EXPECT_NEAR(x[1], 1.25, 1e-9);
  EXPECT_EQ(cols, std::vector<int>(3, 7));
  ASSERT_EQ(ZKgetDualMIPsolution(model, nullptr, nullptr, nullptr, nullptr, rows.data()), 0);
  EXPECT_EQ(rows, std::vector<int>(2, 7));
  EXPECT_EQ(ZKgetDualMIPsolution(model, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(ZKgetDualMIPsolution(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
            ZKERR_NULL_POINTER);
}

TEST_F(MipDualTest, WithoutAUsableIntegerSolutionNothingIsWritten) {
  load_small_mip();
  std::vector<double> x(3, kMark);
  EXPECT_EQ(ZKgetDualMIPsolution(model, x.data(), nullptr, nullptr, nullptr, nullptr),
            ZKERR_INFO_NOT_AVAILABLE);
  solution(12, {3, 1.25, 0.25});
  for (int status : {12, 3, 2}) {
    SCOPED_TRACE(status);
    model->mip_solution->status = status;
    EXPECT_EQ(ZKgetDualMIPsolution(model, x.data(), nullptr, nullptr, nullptr, nullptr),
              ZKERR_INFO_NOT_AVAILABLE);
    EXPECT_EQ(x, std::vector<double>(3, kMark));
  }
}

TEST_F(MipDualTest, AFixedLpWithoutSolutionLeavesTheModelAsItWas) {
  // y and z at most 1 leave x = 0 short of the first row: the fixed LP is infeasible.
  load_dense_lp(
      model,
      DenseLp{
          {{1, 1, 1}, {0, 1, -1}}, "GL", {4.5, 1}, {2.8, 2, 4}, {0, 0, 0}, {10, 1, 1}, 1, "ICC"});
  solution(5, {0, 1, 1});
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_LP_SCALE, 1), 0);
  const Bounds before = bounds();
  MipSolution *mip = model->mip_solution;
  std::vector<double> x(3, kMark), y(2, kMark);
  EXPECT_EQ(ZKgetDualMIPsolution(model, x.data(), y.data(), nullptr, nullptr, nullptr),
            ZKERR_NUMERIC_INSTABILITY);
  EXPECT_EQ(x, std::vector<double>(3, kMark));
  EXPECT_EQ(y, std::vector<double>(2, kMark));
  EXPECT_EQ(bounds(), before);
  int scale = 0, last_error = -1;
  double feastol = 0;
  ASSERT_EQ(ZKgetModelIntParameter(model, ZK_IPARAM_LP_SCALE, &scale), 0);
  ASSERT_EQ(ZKgetModelDouParameter(model, ZK_DPARAM_SOLVER_FEASTOL, &feastol), 0);
  EXPECT_EQ(scale, 1);
  EXPECT_EQ(feastol, 1e-7);
  EXPECT_EQ(model->mip_solution, mip);
  EXPECT_EQ(model->lp_solution, nullptr);
  ASSERT_EQ(ZKgetInfo(model, ZK_IINFO_ERR_OPTIM, &last_error), 0);
  EXPECT_EQ(last_error, 0);
}

// min 2.8 x + (y^2 + z^2) / 2  s.t.  x + y + z >= 4.5;  x integer. At x = 2 the fixed problem
// has y = z = 1.25, the row's dual y = 1.25 and x's reduced cost 2.8 - 1.25.
TEST_F(MipDualTest, AQuadraticModelIsSolvedWithTheIntegerColumnsFixed) {
  load_dense_lp(model,
                DenseLp{{{1, 1, 1}}, "G", {4.5}, {2.8, 0, 0}, {0, 0, 0}, {10, 10, 10}, 1, "ICC"});
  const int rows[] = {-1, -1}, cols[] = {1, 2};
  const double values[] = {1, 1};
  ASSERT_EQ(ZKloadQCData(model, 2, rows, cols, cols, values), 0);
  solution(1, {2, 1.25, 1.25});
  const Bounds before = bounds();
  std::vector<double> x(3, kMark), y(1, kMark), d(3, kMark);
  ASSERT_EQ(ZKgetDualMIPsolution(model, x.data(), y.data(), d.data(), nullptr, nullptr), 0);
  EXPECT_NEAR(x[0], 2, 1e-5);
  EXPECT_NEAR(x[1], 1.25, 1e-5);
  EXPECT_NEAR(x[2], 1.25, 1e-5);
  EXPECT_NEAR(y[0], 1.25, 1e-5);
  EXPECT_NEAR(d[0], 1.55, 1e-5);
  EXPECT_EQ(bounds(), before);
}

// min s + 2 a + 3 b + 5 y - c - d  s.t.  s + y >= 1,  a + b >= 0;  s semicontinuous with
// threshold 2, {a, b} an SOS3 set, {c, d} in [0, 3] an SOS1 set whose solution has c = 3, d = 0.
// Unfixed, the LP would take s = 1, a = b = 0 and c = d = 3.
TEST_F(MipDualTest, SwitchedOffSemicontinuousColumnsAndSetMembersAreFixed) {
  struct Case {
    double s, a;
    std::vector<double> primal;
  };
  const Case cases[] = {{1.5, 0.7, {0, 1, 0, 1, 3, 0}}, {3, 0.3, {2, 0, 1, 0, 3, 0}}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.s);
    fresh();
    load_dense_lp(model, DenseLp{{{1, 0, 0, 1, 0, 0}, {0, 1, 1, 0, 0, 0}},
                                 "GG",
                                 {1, 0},
                                 {1, 2, 3, 5, -1, -1},
                                 {0, 0, 0, 0, 0, 0},
                                 {10, 1, 1, 10, 3, 3},
                                 1,
                                 "CCCCCC"});
    const int sc_col = 0;
    const double sc_lower = 2, sc_upper = 10;
    ASSERT_EQ(ZKloadSemiContData(model, 1, &sc_col, &sc_lower, &sc_upper), 0);
    const char types[] = {3, 1};
    const int begins[] = {0, 2, 4}, members[] = {1, 2, 4, 5};
    ASSERT_EQ(ZKloadSETSData(model, 2, types, nullptr, begins, members), 0);
    const Bounds before = bounds();
    solution(1, {c.s, c.a, 1 - c.a, 0, 3, 0});
    std::vector<double> x(6, kMark);
    ASSERT_EQ(ZKgetDualMIPsolution(model, x.data(), nullptr, nullptr, nullptr, nullptr), 0);
    for (size_t j = 0; j < 6; ++j) EXPECT_NEAR(x[j], c.primal[j], 1e-9) << j;
    EXPECT_EQ(bounds(), before);
  }
}

}  // namespace
