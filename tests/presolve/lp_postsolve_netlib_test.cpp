// The presolved LP road end to end on the public netlib LPs: presolve, solve the reduced model,
// postsolve, then check the mapped solution on the original model's own data (bounds, rows,
// costs) without trusting the solver, and restart the original model from the mapped basis.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "model/solution_records.h"
#include "model/solver_model.h"
#include "presolve/lp_postsolve.h"
#include "presolve/lp_presolve.h"
#include "tests/support/public_lps.h"

namespace {

constexpr double kTol = 1e-6;

double scaled(double v) {
  return kTol * (1 + std::fabs(v));
}

// Primal and dual violations and the complementary slackness of (x, y) recomputed from the
// model: d = c - A'y, row activity from x. Each is relative to the size of the value it tests.
struct Violations {
  double primal = 0, dual = 0, complementarity = 0, objective = 0;
};

Violations measure(const SolverModel *m, const LpSolution *sol) {
  Violations v;
  const double sense = m->obj_sense == -1 ? -1.0 : 1.0;
  std::vector<double> activity(m->num_rows, 0.0);
  v.objective = m->obj_const;
  for (int j = 0; j < m->num_cols; ++j) {
    const double x = sol->x[j], l = m->lower[j], u = m->upper[j];
    v.objective += m->obj_coef[j] * x;
    double d = m->obj_coef[j];
    for (int p = m->col_begin[j]; p < m->col_begin[j] + m->col_len[j]; ++p) {
      activity[m->a_rows[p]] += m->a_values[p] * x;
      d -= m->a_values[p] * sol->y[m->a_rows[p]];
    }
    v.primal = std::max({v.primal, (l - x) / (1 + std::fabs(l)), (x - u) / (1 + std::fabs(u))});
    const double sd = sense * d / (1 + std::fabs(m->obj_coef[j]));
    // Off its lower bound a column may not gain from falling; off its upper, from rising.
    if (x > l + scaled(l)) v.dual = std::max(v.dual, sd);
    if (x < u - scaled(u)) v.dual = std::max(v.dual, -sd);
    const double room = std::min(x - l, u - x);
    v.complementarity = std::max(v.complementarity, std::min(room, 1.0) * std::fabs(sd));
  }
  for (int i = 0; i < m->num_rows; ++i) {
    const char t = m->con_types[i];
    const double gap = (m->rhs[i] - activity[i]) / (1 + std::fabs(m->rhs[i]));
    const double y = sense * sol->y[i];
    if (t == 'L') v.primal = std::max(v.primal, -gap), v.dual = std::max(v.dual, y);
    if (t == 'G') v.primal = std::max(v.primal, gap), v.dual = std::max(v.dual, -y);
    if (t == 'E') v.primal = std::max(v.primal, std::fabs(gap));
    if (t == 'N') v.dual = std::max(v.dual, std::fabs(y));
    if (t != 'E' && t != 'N')
      v.complementarity =
          std::max(v.complementarity, std::min(std::fabs(gap), 1.0) * std::fabs(sol->y[i]));
  }
  return v;
}

struct NetlibPostsolve : PublicLpFixture, ::testing::WithParamInterface<NetlibLp> {
  void TearDown() override {
    if (reduced) ZKdeleteModel(&reduced);
    mippresl_free_stack(&stack);
    PublicLpFixture::TearDown();
  }
  SolverModel *reduced = nullptr;
  PresolveStack stack{};
};

TEST_P(NetlibPostsolve, MappedSolutionIsOptimalForTheOriginal) {
  const NetlibLp &lp = GetParam();
  read(lp.file);
  int status = -9;
  const int level = kPassSingletons | kPassBounds | kPassDualBounds | kPassElimination;
  ASSERT_EQ(genpre_presolve(model, &reduced, &stack, level, 1000, 0, -1, &status, 2, 0, 1), 0);
  ASSERT_EQ(status, kPresolveReduced);
  ASSERT_NE(reduced, nullptr);
  EXPECT_LT(reduced->num_rows + reduced->num_cols, model->num_rows + model->num_cols);
  reduced->lp_params->lp_prelevel = 0;
  const int solved = ZKoptimize(reduced, 2, nullptr);
  ASSERT_EQ(solved, 0);
  ASSERT_EQ(genpre_postsolve(reduced, model, &stack, solved), 0);
  const LpSolution *sol = model->lp_solution;
  EXPECT_EQ(sol->primal_status, kSolStatusBasicOptimal);
  EXPECT_EQ(sol->basis_status, kSolStatusBasicOptimal) << "one basic entry per row";
  EXPECT_NEAR(sol->pobj, lp.optimum, 1e-7 * (1 + std::fabs(lp.optimum)));

  const Violations v = measure(model, sol);
  EXPECT_NEAR(v.objective, sol->pobj, scaled(sol->pobj));
  EXPECT_LT(v.primal, kTol);
  EXPECT_LT(v.dual, kTol);
  EXPECT_LT(v.complementarity, kTol);

  // The mapped basis is optimal for the original: a restart from it takes no iteration.
  model->lp_params->lp_prelevel = 0;
  model->lp_solution->basis_status = kSolStatusDataChanged;
  ASSERT_EQ(ZKoptimize(model, 1, &status), 0);
  EXPECT_EQ(status, kSolStatusBasicOptimal);
  EXPECT_NEAR(model->lp_solution->pobj, lp.optimum, 1e-7 * (1 + std::fabs(lp.optimum)));
  EXPECT_EQ(model->lp_solution->sim_iters, 0) << "restart from the mapped basis";
}

INSTANTIATE_TEST_SUITE_P(Netlib, NetlibPostsolve, ::testing::ValuesIn(kNetlib),
                         zktest::ParamName());

}  // namespace
