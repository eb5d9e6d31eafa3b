// The re-solve of a point linearized there: the input model's costs become the objective's
// derivatives at the point, its continuous record takes the prices of the re-solve, the counts
// add up, the global record lent for the solve is given back, and a model of another size is
// left alone.
#include "global/gop_linearized_resolve.h"

#include <gtest/gtest.h>

#include <cmath>

#include "global/gop_relax_copy.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "tests/support/code_text.h"
#include "tests/support/nlp_fixture.h"
#include "zunka.h"

namespace {

// min (x0 - 1)^2 + (x1 - 2)^2 s.t. x0 + x1 <= 2, x in [-5, 5]: the optimum (0.5, 1.5), where the
// objective's gradient (-1, -1) is balanced by the row at a price of 1 in magnitude.
struct LinearizedResolveTest : NlpModelFixture {
  void load() {
    CodeModel m;
    m.num_vars = 2;
    m.lower = {-5, -5};
    m.upper = {5, 5};
    m.start = {0, 0};
    m.objective(parse_code("x0 1 - SQR x1 2 - SQR +", &m.numbers));
    m.constraint('L', parse_code("x0 x1 + 2 -", &m.numbers));
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_LINEARZ, 1), 0);
    ASSERT_EQ(m.load(model), 0);
  }
  void TearDown() override {
    ZKdeleteModel(&r);
    NlpModelFixture::TearDown();
  }
  SolverModel *r = nullptr;
};

TEST_F(LinearizedResolveTest, InputModelTakesThePricesOfThePoint) {
  load();
  int status = 0;
  ASSERT_EQ(ZKoptimize(model, 0, &status), 0);
  ASSERT_EQ(convexr_build_relax_model(&r, model, -6), 0);
  ASSERT_EQ(ZKoptimize(r, 0, &status), 0);
  ASSERT_NEAR(r->lp_solution->x[0], 0.5, 1e-6);
  // The input model's prices are wiped, to see them come back.
  model->lp_solution->y[0] = 0;
  model->lp_solution->dj[0] = model->lp_solution->dj[1] = 7;
  ASSERT_EQ(model_alloc_gopsolution(model), 0);
  GopSolution *record = model->gop_solution;
  double sim = 1, ipm = 2, nlp = 3;
  int ok = 4, stable = 5, total = 6;
  const double own_nlp = model->lp_solution->nlp_iters;
  ASSERT_EQ(gopbbman_linearized_resolve(r, model, &sim, &ipm, &nlp, &ok, &stable, &total), 0);
  for (SolverModel *m : {model, r}) {
    EXPECT_NEAR(m->obj_coef[0], -1, 1e-6);
    EXPECT_NEAR(m->obj_coef[1], -1, 1e-6);
  }
  ASSERT_NE(r->lp_solution, nullptr);
  EXPECT_NEAR(r->lp_solution->x[0], 0.5, 1e-6);
  EXPECT_NEAR(std::fabs(model->lp_solution->y[0]), 1, 1e-6);
  EXPECT_EQ(model->lp_solution->y[0], r->lp_solution->y[0]);
  EXPECT_NEAR(model->lp_solution->dj[0], 0, 1e-6);
  // The totals grew by the re-solve's counts, and the global record holds them.
  EXPECT_EQ(nlp, 3 + r->lp_solution->nlp_iters);
  EXPECT_EQ(sim, 1 + r->lp_solution->sim_iters);
  EXPECT_EQ(total, 6 + r->lp_solution->refactor_total);
  EXPECT_EQ(model->gop_solution, record);
  EXPECT_EQ(r->gop_solution, nullptr);
  EXPECT_EQ(record->nlp_iters, nlp);
  EXPECT_EQ(record->refactor_ok, ok);
  EXPECT_EQ(model->lp_solution->nlp_iters, own_nlp + r->lp_solution->nlp_iters);
}

TEST_F(LinearizedResolveTest, ModelOfAnotherSizeIsLeftAlone) {
  load();
  int status = 0;
  ASSERT_EQ(ZKoptimize(model, 0, &status), 0);
  int error = 0;
  r = ZKcreateModel(env, &error);
  ASSERT_EQ(error, 0);
  const double cost[] = {5}, rhs[] = {1}, values[] = {1}, lower[] = {0}, upper[] = {1};
  const int begin[] = {0, 1}, rows[] = {0};
  ASSERT_EQ(
      ZKloadLPData(r, 1, 1, 1, 0, cost, rhs, "L", 1, begin, nullptr, values, rows, lower, upper),
      0);
  const double cost0 = model->obj_coef[0];
  double sim = 0, ipm = 0, nlp = 0;
  int ok = 0, stable = 0, total = 0;
  ASSERT_EQ(gopbbman_linearized_resolve(r, model, &sim, &ipm, &nlp, &ok, &stable, &total), 0);
  EXPECT_EQ(model->obj_coef[0], cost0);
  EXPECT_EQ(r->obj_coef[0], 5);
  EXPECT_EQ(sim + ipm + nlp, 0);
}

}  // namespace
