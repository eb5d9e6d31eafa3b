// The quadratic route of the global entry: convex quadratic and cone models solved through the
// sub-model by the barrier method, with the eliminated columns recovered in the model's answer;
// the other models left to the caller.
#include "global/gop_quad_route.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "core/param_blocks.h"
#include "global/gopqsub.h"
#include "mip/context/mip_params.h"
#include "mip/context/sets_rewrite.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "tests/support/nlp_fixture.h"
#include "zunka.h"

namespace {

constexpr double kInf = 1e30;

const MipModelEdits kEdits = {ZKaddVariables, ZKaddConstraints, ZKdeleteVariables,
                              ZKdeleteConstraints, ZKsolveMIP};

struct Term {
  int row, col1, col2;
  double value;
};

// Columns with their costs and bounds, rows given densely, quadratic terms.
struct RouteModel {
  std::vector<double> cost, lower, upper;
  std::vector<std::vector<double>> rows;
  std::string types;
  std::vector<double> rhs;
  std::vector<Term> terms;
  std::string var_types;
};

class GopQuadRoute : public NlpModelFixture {
 protected:
  void TearDown() override {
    if (outcome.search_model) ZKdeleteModel(&outcome.search_model);
    NlpModelFixture::TearDown();
  }

  void load(const RouteModel &q) {
    const int n = static_cast<int>(q.cost.size());
    const int m = static_cast<int>(q.rows.size());
    std::vector<int> begins{0}, index;
    std::vector<double> values;
    for (int j = 0; j < n; ++j) {
      for (int i = 0; i < m; ++i)
        if (q.rows[i][j] != 0.0) {
          index.push_back(i);
          values.push_back(q.rows[i][j]);
        }
      begins.push_back(static_cast<int>(index.size()));
    }
    ASSERT_EQ(ZKloadLPData(model, m, n, 1, 0.0, q.cost.data(), q.rhs.data(), q.types.data(),
                           static_cast<int>(index.size()), begins.data(), nullptr, values.data(),
                           index.data(), q.lower.data(), q.upper.data()),
              0);
    if (!q.var_types.empty()) {
      ASSERT_EQ(ZKloadVarType(model, q.var_types.data()), 0);
    }
    std::vector<int> r, c1, c2;
    std::vector<double> v;
    for (const Term &t : q.terms) {
      r.push_back(t.row);
      c1.push_back(t.col1);
      c2.push_back(t.col2);
      v.push_back(t.value);
    }
    ASSERT_EQ(
        ZKloadQCData(model, static_cast<int>(v.size()), r.data(), c1.data(), c2.data(), v.data()),
        0);
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_GOP_QUADMD, 1), 0);
  }

  int route() { return gop_quad_route(model, kEdits, &status, &outcome); }

  GopQuadRouteOutcome outcome;
  int status = -1;
};

// min x^2 + y^2 s.t. x + y >= 1 (0.5 at x = y = 1/2); with `cone` the same as the cone model
// min t s.t. x^2 + y^2 - t^2 <= 0, t >= 0 (sqrt(1/2) at the same point).
RouteModel sum_of_squares(bool cone) {
  RouteModel q;
  q.cost = {0, 0, cone ? 1.0 : 0.0};
  q.lower = {-kInf, -kInf, 0};
  q.upper = {kInf, kInf, kInf};
  q.rows = {{1, 1, 0}};
  q.types = "G";
  q.rhs = {1};
  if (cone) {
    q.rows.push_back({0, 0, 0});
    q.types += "L";
    q.rhs.push_back(0);
    q.terms = {{1, 0, 0, 2}, {1, 1, 1, 2}, {1, 2, 2, -2}};
  } else {
    q.terms = {{-1, 0, 0, 2}, {-1, 1, 1, 2}};
  }
  return q;
}

TEST_F(GopQuadRoute, ConvexAndConeModelsReachTheirOptimumThroughTheBarrier) {
  struct Case {
    bool cone;
    double optimum;
    int model_class;
  };
  for (const Case &k : {Case{false, 0.5, kGopClassQp}, Case{true, 0.70710678, kGopClassSocp}}) {
    SCOPED_TRACE(testing::Message() << "cone " << k.cone);
    TearDown();
    SetUp();
    load(sum_of_squares(k.cone));
    ASSERT_EQ(route(), 0);
    ASSERT_TRUE(outcome.solved);
    EXPECT_EQ(outcome.search_model, nullptr);
    ASSERT_NE(model->gop_solution, nullptr);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(model->gop_solution->status, 1);
    EXPECT_NEAR(model->gop_solution->obj, k.optimum, 1e-6);
    EXPECT_GT(model->gop_solution->bar_iters, 0);
    ASSERT_NE(model->lp_solution, nullptr);
    EXPECT_EQ(model->lp_solution->cols_held, 3);
    EXPECT_EQ(model->lp_solution->rows_held, model->num_rows);
    EXPECT_NEAR(model->gop_solution->x[0], 0.5, 1e-5);
    EXPECT_NEAR(model->gop_solution->x[1], 0.5, 1e-5);
    int model_class = 0;
    ASSERT_EQ(ZKgetInfo(model, 2006, &model_class), 0);
    EXPECT_EQ(model_class, k.model_class);
  }
}

// min w + y^2 s.t. w + x + y - x^2 = 3: the free w leaves through the quadratic row, which
// leaves the sub-model, into the objective 3 - x - y + x^2 + y^2 (2.5 at x = y = 1/2); only
// the recovery gives w = 3 - x - y + x^2 = 2.25 back.
TEST_F(GopQuadRoute, EliminatedColumnsComeBackInTheAnswer) {
  RouteModel q;
  q.cost = {1, 0, 0};
  q.lower = {-kInf, -kInf, -kInf};
  q.upper = {kInf, kInf, kInf};
  q.rows = {{1, 1, 1}};
  q.types = "E";
  q.rhs = {3};
  q.terms = {{0, 1, 1, -2}, {-1, 2, 2, 2}};
  load(q);
  ASSERT_EQ(route(), 0);
  ASSERT_TRUE(outcome.solved);
  ASSERT_EQ(model->elimination_store.count, 1);
  ASSERT_NE(model->gop_solution, nullptr);
  EXPECT_NEAR(model->gop_solution->obj, 2.5, 1e-6);
  EXPECT_NEAR(model->gop_solution->x[0], 2.25, 1e-5);
  std::vector<double> x(3);
  ASSERT_EQ(ZKgetPrimalSolution(model, x.data()), 0);
  EXPECT_NEAR(x[0], 2.25, 1e-5);
  EXPECT_NEAR(x[0] + x[1] + x[2] - x[1] * x[1], 3, 1e-9);
}

// min x^2 - 2x s.t. x + s = 4, s >= 0: the row becomes x <= 4 without s, whose slack at x = 1
// would be 3; the model's row holds with s = 3 recovered, slack 0.
TEST_F(GopQuadRoute, SlacksAreThoseOfTheModelsRows) {
  RouteModel q;
  q.cost = {-2, 0};
  q.lower = {-kInf, 0};
  q.upper = {kInf, kInf};
  q.rows = {{1, 1}};
  q.types = "E";
  q.rhs = {4};
  q.terms = {{-1, 0, 0, 2}};
  load(q);
  ASSERT_EQ(route(), 0);
  ASSERT_TRUE(outcome.solved);
  std::vector<double> x(2), slack(1, -1);
  ASSERT_EQ(ZKgetPrimalSolution(model, x.data()), 0);
  ASSERT_EQ(ZKgetSlacks(model, slack.data()), 0);
  EXPECT_NEAR(x[0], 1, 1e-5);
  EXPECT_NEAR(x[1], 3, 1e-5);
  EXPECT_NEAR(slack[0], 0, 1e-9);
  EXPECT_NEAR(model->gop_solution->obj, -1, 1e-6);
}

int count_solutions(SolverModel *, void *count, double, const double *) {
  ++*static_cast<int *>(count);
  return 0;
}

// The sum of squares with x and y integer in [-5, 5]: 1 at a unit point, as a MIP over the
// convex sub-model and over the cone sub-model (t in [0, 100]). The integer solve is steered on
// the sub-model's blocks, never on the model's, and its solutions reach the model's global
// solution routine.
TEST_F(GopQuadRoute, IntegerModelIsSolvedAsAMipOfTheSubModel) {
  for (const bool cone : {false, true}) {
    SCOPED_TRACE(testing::Message() << "cone " << cone);
    TearDown();
    SetUp();
    RouteModel q = sum_of_squares(cone);
    q.lower = {-5, -5, 0};
    q.upper = {5, 5, 100};
    q.var_types = "IIC";
    load(q);
    int solutions = 0;
    ASSERT_EQ(ZKsetGOPCallback(model, count_solutions, &solutions), 0);
    const MipParamBlock mip = *model->mip_params;
    const int32_t lp_print = model->lp_params->lp_printlevel;
    ASSERT_EQ(route(), 0);
    EXPECT_EQ(model->mip_params->mip_topopt, mip.mip_topopt);
    EXPECT_EQ(model->mip_params->mip_timlim, mip.mip_timlim);
    EXPECT_EQ(model->mip_params->mip_branch_limit, mip.mip_branch_limit);
    EXPECT_EQ(model->lp_params->lp_printlevel, lp_print);
    EXPECT_EQ(model->mip_cb, nullptr);
    EXPECT_GT(solutions, 0);
    ASSERT_TRUE(outcome.solved);
    ASSERT_NE(model->gop_solution, nullptr);
    ASSERT_NE(model->mip_solution, nullptr);
    EXPECT_EQ(model->mip_solution->cols_held, 3);
    EXPECT_EQ(status, 1);
    EXPECT_NEAR(model->gop_solution->obj, 1, 1e-6);
    EXPECT_NEAR(model->gop_solution->x[0] + model->gop_solution->x[1], 1, 1e-6);
    int model_class = 0;
    ASSERT_EQ(ZKgetInfo(model, 2006, &model_class), 0);
    EXPECT_EQ(model_class, cone ? kGopClassMisocp : kGopClassMiqp);
  }
}

// min x^2 + y^2 s.t. x >= 10, x + y >= 1 with x in [0, 5]: infeasible, as a direct solve says;
// the row's bound must not cross the column's, which would leave the barrier stalled.
TEST_F(GopQuadRoute, InfeasibleModelIsReportedInfeasible) {
  RouteModel q;
  q.cost = {0, 0};
  q.lower = {0, -kInf};
  q.upper = {5, kInf};
  q.rows = {{1, 0}, {1, 1}};
  q.types = "GG";
  q.rhs = {10, 1};
  q.terms = {{-1, 0, 0, 2}, {-1, 1, 1, 2}};
  load(q);
  ASSERT_EQ(route(), 0);
  ASSERT_TRUE(outcome.solved);
  EXPECT_EQ(status, 3);
}

// A random convex model with the rows every folding takes: an equality with a one-signed
// slack, one with a costed free column (into the objective), and an inequality sharing a
// cost-free column with an equality (into the inequality), besides plain rows, all holding at a
// point of the box; the objective is 1/2 x'(B'B + I/10)x + c'x over the first k columns.
RouteModel random_convex_model(std::mt19937 *rng) {
  std::uniform_real_distribution<double> coef(-2, 2);
  std::uniform_int_distribution<int> size(2, 5);
  const int k = size(*rng);
  const int s = k, w = k + 1, v = k + 2, n = k + 3;  // slack, costed free column, shared column
  RouteModel q;
  q.cost.assign(n, 0.0);
  q.lower.assign(n, -3);
  q.upper.assign(n, 3);
  std::vector<double> x0(n, 0.0);
  for (int j = 0; j < k; ++j) {
    q.cost[j] = coef(*rng);
    x0[j] = coef(*rng);
  }
  q.lower[s] = 0;
  q.upper[s] = kInf;
  q.lower[w] = -kInf;
  q.upper[w] = kInf;
  q.cost[w] = coef(*rng);
  x0[s] = 0.5;
  auto add_row = [&](std::vector<double> row, char type, double margin) {
    double activity = 0.0;
    for (int j = 0; j < n; ++j) activity += row[j] * x0[j];
    q.rows.push_back(std::move(row));
    q.types += type;
    q.rhs.push_back(activity + (type == 'L' ? margin : type == 'G' ? -margin : 0.0));
  };
  auto random_row = [&]() {
    std::vector<double> row(n, 0.0);
    for (int j = 0; j < k; ++j) row[j] = coef(*rng);
    return row;
  };
  std::vector<double> with_slack = random_row(), with_cost = random_row(),
                      shared_ineq = random_row(), shared_eq = random_row();
  with_slack[s] = 1;
  with_cost[w] = 1.5;
  shared_ineq[v] = coef(*rng);
  shared_eq[v] = 1 + std::fabs(coef(*rng));
  add_row(with_slack, 'E', 0);
  add_row(with_cost, 'E', 0);
  add_row(shared_ineq, 'L', 0.3);
  add_row(shared_eq, 'E', 0);
  add_row(random_row(), 'G', 0.2);
  std::vector<double> b(k * k);
  for (double &e : b) e = coef(*rng);
  for (int i = 0; i < k; ++i)
    for (int j = i; j < k; ++j) {
      double h = i == j ? 0.1 : 0.0;
      for (int r = 0; r < k; ++r) h += b[r * k + i] * b[r * k + j];
      q.terms.push_back({-1, i, j, h});
    }
  return q;
}

TEST_F(GopQuadRoute, RandomConvexModelsReachTheDirectSolvesOptimum) {
  std::mt19937 rng(2026);
  for (int trial = 0; trial < 25; ++trial) {
    SCOPED_TRACE(testing::Message() << "trial " << trial);
    TearDown();
    SetUp();
    const RouteModel q = random_convex_model(&rng);
    load(q);
    int direct_status = 0;
    ASSERT_EQ(ZKoptimize(model, 3, &direct_status), 0);
    ASSERT_EQ(direct_status, 1);
    double direct = 0;
    ASSERT_EQ(ZKgetInfo(model, ZK_DINFO_POBJ, &direct), 0);
    ASSERT_EQ(route(), 0);
    ASSERT_TRUE(outcome.solved);
    EXPECT_EQ(model->elimination_store.count, 3);  // s dropped, w and v eliminated
    EXPECT_EQ(status, 1);
    EXPECT_NEAR(model->gop_solution->obj, direct, 1e-5 * (1 + std::fabs(direct)));
    const int m = static_cast<int>(q.rows.size());
    std::vector<double> slack(m);
    ASSERT_EQ(ZKgetSlacks(model, slack.data()), 0);
    for (int i = 0; i < m; ++i) {
      SCOPED_TRACE(testing::Message() << "row " << i);
      const double low = q.types[i] == 'L' ? 0.0 : -kInf, high = q.types[i] == 'G' ? 0.0 : kInf;
      EXPECT_GT(slack[i], (q.types[i] == 'E' ? 0.0 : low) - 1e-6);
      EXPECT_LT(slack[i], (q.types[i] == 'E' ? 0.0 : high) + 1e-6);
    }
    std::vector<double> x(q.cost.size());
    ASSERT_EQ(ZKgetPrimalSolution(model, x.data()), 0);
    for (size_t j = 0; j < x.size(); ++j) {
      EXPECT_GT(x[j], q.lower[j] - 1e-6) << "column " << j;
      EXPECT_LT(x[j], q.upper[j] + 1e-6) << "column " << j;
    }
  }
}

TEST_F(GopQuadRoute, RouteIsTakenOnlyWhenAskedFor) {
  struct Case {
    int quadmd, quadchk, prelevel;
    bool solved;
  };
  for (const Case &k : {Case{0, 0, 1022, false}, Case{1, 0, 1020, false}, Case{0, 1, 2, true},
                        Case{1, 0, 2, true}}) {
    SCOPED_TRACE(testing::Message() << k.quadmd << " " << k.quadchk << " " << k.prelevel);
    TearDown();
    SetUp();
    load(sum_of_squares(false));
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_GOP_QUADMD, k.quadmd), 0);
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_QUADCHK, k.quadchk), 0);
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_GOP_PRELEVEL, k.prelevel), 0);
    ASSERT_EQ(route(), 0);
    EXPECT_EQ(outcome.solved, k.solved);
    EXPECT_EQ(model->gop_solution != nullptr, k.solved);
  }
}

// min w - x^2 s.t. w + y = 3, x in [-1, 2]: not convex, so the sub-model goes to the search with
// its records kept; a block too large to judge leaves no sub-model and no records.
TEST_F(GopQuadRoute, OtherModelsAreLeftToTheSearch) {
  RouteModel q;
  q.cost = {1, 0, 0};
  q.lower = {-kInf, -1, -kInf};
  q.upper = {kInf, 2, kInf};
  q.rows = {{1, 0, 1}};
  q.types = "E";
  q.rhs = {3};
  q.terms = {{-1, 1, 1, -2}};
  load(q);
  status = -7;
  ASSERT_EQ(route(), 0);
  EXPECT_FALSE(outcome.solved);
  EXPECT_EQ(status, -7);
  EXPECT_EQ(model->gop_solution, nullptr);
  ASSERT_NE(outcome.search_model, nullptr);
  int quadmd = -1;
  ASSERT_EQ(ZKgetModelIntParameter(outcome.search_model, ZK_IPARAM_GOP_QUADMD, &quadmd), 0);
  EXPECT_EQ(quadmd, 0);
  EXPECT_EQ(model->elimination_store.count, 1);

  TearDown();
  SetUp();
  const int g = 201;
  RouteModel big;
  big.cost.assign(g + 1, 0);
  big.cost[g] = 1;
  big.lower.assign(g + 1, -1);
  big.lower[g] = -kInf;
  big.upper.assign(g + 1, 1);
  big.upper[g] = kInf;
  big.rows = {std::vector<double>(g + 1, 1)};
  big.types = "E";
  big.rhs = {1};
  for (int j = 0; j < g; ++j) big.terms.push_back({-1, j, j, 2});
  for (int j = 0; j + 1 < g; ++j) big.terms.push_back({-1, j, j + 1, 0.5});
  load(big);
  ASSERT_EQ(route(), 0);
  EXPECT_FALSE(outcome.solved);
  EXPECT_EQ(outcome.search_model, nullptr);
  EXPECT_EQ(model->elimination_store.count, 0);
}

}  // namespace
