// The presolved LP road end to end on the public netlib LPs: presolve, solve the reduced model,
// postsolve, then check the mapped solution on the original model's own data (bounds, rows,
// costs) without trusting the solver, and restart the original model from the mapped basis.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "dispatch/optimize_routes.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "presolve/lp_postsolve.h"
#include "presolve/lp_presolve.h"
#include "tests/presolve/lp_model.h"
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

int log_into(void *, const char *text, void *user) {
  static_cast<std::string *>(user)->append(text);
  return 0;
}

// ZKoptimize takes the presolved route by default: the mapped basis is optimal, so the original
// is never solved again from scratch.
TEST_P(NetlibPostsolve, TheOptimizerSolvesThroughThePresolve) {
  const NetlibLp &lp = GetParam();
  read(lp.file);
  std::string log;
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_LP_PRINTLEVEL, 1), 0);
  ASSERT_EQ(ZKsetModelLogfunc(model, log_into, &log), 0);
  int status = -1;
  ASSERT_EQ(ZKoptimize(model, 2, &status), 0);
  EXPECT_EQ(status, kSolStatusBasicOptimal);
  const LpSolution *sol = model->lp_solution;
  EXPECT_EQ(sol->route, static_cast<int32_t>(OptimizeRoute::kPresolvedLp));
  EXPECT_NEAR(sol->pobj, lp.optimum, 1e-7 * (1 + std::fabs(lp.optimum)));
  EXPECT_LT(sol->presolved_rows, model->num_rows);
  EXPECT_EQ(log.find("Postsolve leads to"), std::string::npos) << log;
  EXPECT_EQ(log.find("reoptimization"), std::string::npos) << log;
  const Violations v = measure(model, sol);
  EXPECT_LT(v.primal, kTol);
  EXPECT_LT(v.dual, kTol);
}

INSTANTIATE_TEST_SUITE_P(Netlib, NetlibPostsolve, ::testing::ValuesIn(kNetlib),
                         zktest::ParamName());

}  // namespace

namespace {

struct InfeasiblePresolve : PublicLpFixture, ::testing::WithParamInterface<const char *> {};

// An infeasible model stays infeasible through the presolved route, whether the presolve proves
// it or the reduced model's solve does.
TEST_P(InfeasiblePresolve, IsReportedInfeasible) {
  read(GetParam());
  int status = -1;
  ASSERT_EQ(ZKoptimize(model, 2, &status), 0);
  EXPECT_EQ(status, kSolStatusInfeasible);
  EXPECT_EQ(model->lp_solution->primal_status, kSolStatusInfeasible);
}

INSTANTIATE_TEST_SUITE_P(Infeasible, InfeasiblePresolve, ::testing::ValuesIn(kInfeasible),
                         zktest::ParamName());

TEST(PresolveProof, APresolveThatProvesInfeasibilityOrUnboundednessSaysSo) {
  struct Case {
    const char *name;
    DenseLp lp;
    int presolve_status;
    int solve_status;
  };
  const Case cases[] = {
      // x0 + x1 >= 5 with both in [0, 2].
      {"infeasible",
       {{{1, 1}}, "G", {5}, {1, 1}, {0, 0}, {2, 2}},
       kPresolveInfeasible,
       kSolStatusInfeasible},
      // min -x0 with x0 >= 0 only in x0 - x1 >= 0 and x1 free of bounds above.
      {"unbounded",
       {{{1, -1}}, "G", {0}, {-1, 0}, {0, 0}, {1e30, 1e30}},
       kPresolveUnbounded,
       kSolStatusUnbounded},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    int error = 0;
    SolverEnv *env = ZKcreateEnv(&error, nullptr);
    ASSERT_NE(env, nullptr);
    SolverModel *model = ZKcreateModel(env, &error);
    load_dense_lp(model, c.lp);
    PresolveStack stack{};
    SolverModel *reduced = nullptr;
    int status = -9;
    const int level = kPassSingletons | kPassBounds | kPassDualBounds | kPassElimination;
    EXPECT_EQ(genpre_presolve(model, &reduced, &stack, level, 1000, 0, -1, &status, 2, 0, 1), 0);
    EXPECT_EQ(status, c.presolve_status);
    EXPECT_EQ(reduced, nullptr);
    mippresl_free_stack(&stack);
    int solved = -1;
    EXPECT_EQ(ZKoptimize(model, 2, &solved), 0);
    EXPECT_EQ(solved, c.solve_status);
    ZKdeleteModel(&model);
    ZKdeleteEnv(&env);
  }
}

// The mean of 1..n as an LP: one row sums the error columns E, and each row z reads
// Mean + E_z = z, so the free column Mean meets every row. Each doubleton row eliminated through
// Mean would copy Mean's column into its record; the undo log must stay linear in the model's
// size, and the mapped solution must still be the mean.
TEST(PresolveRecords, AColumnMeetingEveryRowKeepsTheUndoLogLinear) {
  const int n = 3000, rows = n + 1, cols = n + 1;
  std::vector<int> begins, lengths, index;
  std::vector<double> values, costs(cols, 0.0), lower(cols, -1e30), upper(cols, 1e30), rhs(rows);
  std::string types(rows, 'E');
  begins.push_back(0);
  for (int z = 1; z <= n; ++z) index.push_back(z), values.push_back(1.0);
  lengths.push_back(n);
  for (int z = 1; z <= n; ++z) {
    begins.push_back(static_cast<int>(index.size()));
    index.insert(index.end(), {0, z});
    values.insert(values.end(), {1.0, 1.0});
    lengths.push_back(2);
    rhs[z] = z;
  }
  begins.push_back(static_cast<int>(index.size()));
  int error = 0;
  SolverEnv *env = ZKcreateEnv(&error, nullptr);
  ASSERT_NE(env, nullptr);
  SolverModel *model = ZKcreateModel(env, &error);
  const int nnz = static_cast<int>(index.size());
  ASSERT_EQ(ZKloadLPData(model, rows, cols, 1, 0.0, costs.data(), rhs.data(), types.data(), nnz,
                         begins.data(), lengths.data(), values.data(), index.data(), lower.data(),
                         upper.data()),
            0);
  PresolveStack stack{};
  SolverModel *reduced = nullptr;
  int status = -9;
  const int level = kPassSingletons | kPassBounds | kPassDualBounds | kPassElimination;
  ASSERT_EQ(genpre_presolve(model, &reduced, &stack, level, 1000, 0, -1, &status, 2, 0, 1), 0);
  const int64_t size = 8 * (static_cast<int64_t>(nnz) + rows + cols);
  EXPECT_LE(stack.int_top, size);
  EXPECT_LE(stack.double_top, size);
  mippresl_free_stack(&stack);
  if (reduced) ZKdeleteModel(&reduced);

  int solved = -1;
  ASSERT_EQ(ZKoptimize(model, 2, &solved), 0);
  EXPECT_EQ(solved, kSolStatusBasicOptimal);
  EXPECT_NEAR(model->lp_solution->x[0], (n + 1) / 2.0, 1e-6 * n);
  const Violations v = measure(model, model->lp_solution);
  EXPECT_LT(v.primal, kTol);
  EXPECT_LT(v.dual, kTol);
  ZKdeleteModel(&model);
  ZKdeleteEnv(&env);
}

}  // namespace
