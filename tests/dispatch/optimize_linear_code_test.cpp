// A model loaded as instruction lists whose rows are all linear is solved by the linear solvers:
// ZKoptimize takes the simplex and gives what the same model loaded as linear data gives (values,
// duals, basis), and ZKsolveMIP branches over it by the simplex. Lists with a nonlinear row, or
// whose rows use a stochastic parameter, keep the nonlinear route.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "dispatch/optimize.h"
#include "dispatch/optimize_routes.h"
#include "model/nlp_code.h"
#include "model/solution_records.h"
#include "tests/support/nlp_fixture.h"
#include "tests/support/tiny_lp.h"

namespace {

// `lp` written as instruction lists: each row sum(a_ij x_j) - b_i, the objective c'x + constant.
CodeModel as_code(const TinyLp &lp) {
  CodeModel c;
  c.sense = lp.sense;
  c.num_vars = lp.n();
  c.lower = lp.lower;
  c.upper = lp.upper;
  std::vector<std::pair<double, int>> objective;
  for (int j = 0; j < lp.n(); ++j)
    if (lp.cost[j] != 0.0) objective.emplace_back(lp.cost[j], j);
  c.objective(c.affine(objective, -lp.constant));
  for (int i = 0; i < lp.m(); ++i) {
    std::vector<std::pair<double, int>> terms;
    for (int j = 0; j < lp.n(); ++j)
      for (int k = lp.begin[j]; k < lp.begin[j + 1]; ++k)
        if (lp.rows[k] == i) terms.emplace_back(lp.values[k], j);
    c.constraint(lp.types[i], c.affine(terms, lp.rhs[i]));
  }
  return c;
}

// What a solve leaves that a caller reads back.
struct Answer {
  int status = 0;
  double objective = 0;
  std::vector<double> x, y, slacks, reduced;
  std::vector<int> col_basis, row_basis;
};

Answer solve_lp(SolverModel *model, int m, int n) {
  Answer a;
  EXPECT_EQ(ZKoptimize(model, kMethodFree, &a.status), 0);
  a.x.resize(n);
  a.reduced.resize(n);
  a.col_basis.resize(n);
  a.y.resize(m);
  a.slacks.resize(m);
  a.row_basis.resize(m);
  EXPECT_EQ(ZKgetInfo(model, ZK_DINFO_POBJ, &a.objective), 0);
  EXPECT_EQ(ZKgetPrimalSolution(model, a.x.data()), 0);
  EXPECT_EQ(ZKgetDualSolution(model, a.y.data()), 0);
  EXPECT_EQ(ZKgetSlacks(model, a.slacks.data()), 0);
  EXPECT_EQ(ZKgetReducedCosts(model, a.reduced.data()), 0);
  EXPECT_EQ(ZKgetBasis(model, a.col_basis.data(), a.row_basis.data()), 0);
  return a;
}

class LinearCodeTest : public NlpModelFixture {
 protected:
  void SetUp() override {
    NlpModelFixture::SetUp();
    int error = 0;
    reference = ZKcreateModel(env, &error);
    ASSERT_EQ(error, 0);
  }
  SolverModel *reference = nullptr;
};

struct LpCase {
  const char *name;
  TinyLp lp;
};

// Each LP under the default presolve and without it, loaded both ways.
TEST_F(LinearCodeTest, LinearListsAreSolvedByTheSimplexLikeTheLinearData) {
  const LpCase cases[] = {{"maximized, column at its upper bound", max_lp()},
                          {"equality, objective constant, bounded column", mixed_lp()}};
  const std::pair<int, OptimizeRoute> presolve_levels[] = {{-1, OptimizeRoute::kPresolvedLp},
                                                           {0, OptimizeRoute::kDualSimplex}};
  for (const LpCase &c : cases) {
    for (const auto &[level, route] : presolve_levels) {
      SCOPED_TRACE(std::string(c.name) + ", presolve " + std::to_string(level));
      ZKdeleteModel(&model);
      ZKdeleteModel(&reference);
      int error = 0;
      model = ZKcreateModel(env, &error);
      reference = ZKcreateModel(env, &error);
      ASSERT_EQ(as_code(c.lp).load(model), 0);
      ASSERT_EQ(load_tiny_lp(reference, c.lp), 0);
      if (level >= 0) {
        ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_LP_PRELEVEL, level), 0);
        ASSERT_EQ(ZKsetModelIntParameter(reference, ZK_IPARAM_LP_PRELEVEL, level), 0);
      }
      EXPECT_FALSE(model_has_nonlinear_code(model));
      EXPECT_TRUE(model_is_linear(model));
      EXPECT_EQ(optimize_choose_route(model, solve_request_of(model, kMethodFree)), route);

      const Answer got = solve_lp(model, c.lp.m(), c.lp.n());
      const Answer want = solve_lp(reference, c.lp.m(), c.lp.n());
      EXPECT_EQ(model->lp_solution->route, static_cast<int32_t>(route));
      EXPECT_EQ(reference->lp_solution->route, static_cast<int32_t>(route));
      EXPECT_EQ(got.status, kSolStatusBasicOptimal);
      EXPECT_EQ(got.status, want.status);
      EXPECT_DOUBLE_EQ(got.objective, want.objective);
      for (int j = 0; j < c.lp.n(); ++j) {
        EXPECT_DOUBLE_EQ(got.x[j], want.x[j]) << "column " << j;
        EXPECT_DOUBLE_EQ(got.reduced[j], want.reduced[j]) << "column " << j;
      }
      for (int i = 0; i < c.lp.m(); ++i) {
        EXPECT_DOUBLE_EQ(got.y[i], want.y[i]) << "row " << i;
        EXPECT_DOUBLE_EQ(got.slacks[i], want.slacks[i]) << "row " << i;
      }
      EXPECT_EQ(got.col_basis, want.col_basis);
      EXPECT_EQ(got.row_basis, want.row_basis);
    }
  }
}

TEST_F(LinearCodeTest, TheKnownSolutionsComeBackExactly) {
  ASSERT_EQ(as_code(mixed_lp()).load(model), 0);
  const Answer a = solve_lp(model, 3, 3);
  // Worked out beside mixed_lp: a = 5, b = 0, c = 5, objective 16, duals (2, 0, 0).
  EXPECT_EQ(a.objective, 16.0);
  EXPECT_EQ(a.x, (std::vector<double>{5, 0, 5}));
  EXPECT_EQ(a.y, (std::vector<double>{2, 0, 0}));
  EXPECT_EQ(a.reduced, (std::vector<double>{0, 1, -1}));
}

// max 5x + 4y  s.t.  6x + 4y <= 24,  x + 2y <= 6,  x, y >= 0 integer. The relaxation's optimum
// (3, 1.5) of 21 is fractional; the integer optimum is (4, 0) of 20.
TinyLp small_integer_lp() {
  return {-1,        0.0,          {5, 4},       {24, 6}, "LL",
          {0, 2, 4}, {0, 1, 0, 1}, {6, 1, 4, 2}, {0, 0},  {kInf, kInf}};
}

TEST_F(LinearCodeTest, IntegerLinearListsAreBranchedOverByTheSimplex) {
  CodeModel code = as_code(small_integer_lp());
  code.var_types = "II";
  ASSERT_EQ(code.load(model), 0);
  EXPECT_TRUE(model_is_linear(model));
  // Without the root cuts and the rounding of relaxations, which settle the model before any
  // branch.
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_CUTLEVEL_TOP, 0), 0);
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_PRELEVEL_TREE,
                                   686 | ZK_MIP_TREE_NO_RELAX_ROUNDING),
            0);
  int status = 0;
  ASSERT_EQ(ZKsolveMIP(model, &status), 0);
  double objective = 0;
  std::vector<double> x(2);
  ASSERT_EQ(ZKgetMIPSolution(model, &objective, x.data()), 0);
  EXPECT_NEAR(objective, 20.0, 1e-9);
  EXPECT_NEAR(x[0], 4.0, 1e-9);
  EXPECT_NEAR(x[1], 0.0, 1e-9);
  // The relaxations were solved by the simplex, none by the nonlinear solvers, and branched on.
  int simplex_iterations = 0, nonlinear_iterations = -1, branches = 0;
  ASSERT_EQ(ZKgetInfo(model, ZK_IINFO_MIP_SIM_ITER, &simplex_iterations), 0);
  ASSERT_EQ(ZKgetInfo(model, ZK_IINFO_MIP_NLP_ITER, &nonlinear_iterations), 0);
  ASSERT_EQ(ZKgetInfo(model, ZK_IINFO_MIP_BRANCHCOUNT, &branches), 0);
  EXPECT_GT(simplex_iterations, 0);
  EXPECT_EQ(nonlinear_iterations, 0);
  EXPECT_GT(branches, 0);
}

TEST_F(LinearCodeTest, NonlinearListsKeepTheNonlinearRoute) {
  // min x*y + x  s.t.  x + y >= 2: one nonlinear objective.
  CodeModel products;
  products.num_vars = 2;
  products.lower = {0, 0};
  products.upper = {10, 10};
  products.numbers = {1.0, 2.0};
  products.objective({EP_PUSH_VAR, 0, EP_PUSH_VAR, 1, EP_MULTIPLY, EP_PUSH_VAR, 0, EP_PLUS});
  products.constraint('G', {EP_PUSH_VAR, 0, EP_PUSH_VAR, 1, EP_PLUS, EP_PUSH_NUM, 1, EP_MINUS});
  // max x + y  s.t.  x*x + y <= 4: a linear objective over one nonlinear row.
  CodeModel square_row;
  square_row.sense = -1;
  square_row.num_vars = 2;
  square_row.numbers = {4.0};
  square_row.objective(square_row.affine({{1, 0}, {1, 1}}, 0));
  square_row.constraint('L', {EP_PUSH_VAR, 0, EP_PUSH_VAR, 0, EP_MULTIPLY, EP_PUSH_VAR, 1, EP_PLUS,
                              EP_PUSH_NUM, 0, EP_MINUS});
  // max x + y  s.t.  x + y <= p with a stochastic parameter p: the row follows the parameter's
  // values, which the matrix does not.
  CodeModel stochastic;
  stochastic.sense = -1;
  stochastic.num_vars = 2;
  stochastic.objective(stochastic.affine({{1, 0}, {1, 1}}, 0));
  std::vector<int> row = stochastic.affine({{1, 0}, {1, 1}}, 0);
  row.insert(row.end(), {EP_PUSH_SVAR, 0, EP_MINUS});
  stochastic.constraint('L', row);

  struct Case {
    const char *name;
    const CodeModel *code;
    bool rows_linear;  // every row's kind linear: the stochastic parameter alone decides
  };
  const Case cases[] = {{"nonlinear objective", &products, false},
                        {"nonlinear constraint", &square_row, false},
                        {"stochastic parameter", &stochastic, true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ZKdeleteModel(&model);
    int error = 0;
    model = ZKcreateModel(env, &error);
    ASSERT_EQ(c.code->load(model), 0);
    bool rows_linear = true;
    for (const InstructionList *list : model->nlp_code->lists)
      for (int i = 0; i < list->num_rows; ++i)
        rows_linear = rows_linear && list->row_kind[i] == kRowKindLinear;
    EXPECT_EQ(rows_linear, c.rows_linear);
    EXPECT_TRUE(model_has_nonlinear_code(model));
    EXPECT_FALSE(model_is_linear(model));
    EXPECT_EQ(optimize_choose_route(model, solve_request_of(model, kMethodFree)),
              OptimizeRoute::kNonlinear);
  }
}

}  // namespace
