// The explicit dual: its layout, signs and names on small LPs, its optimum on every netlib LP,
// and the optimizer's dual route (ZK_IPARAM_PROB_TO_SOLVE 2) giving back the model's own
// solution, infeasibility and unboundedness, with the route's marker raised while it works.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "model/routine_handle.h"
#include "model/solution_records.h"
#include "simplex/simplex_basis.h"
#include "tests/support/model_access.h"
#include "tests/support/public_lps.h"

namespace {

struct LpData {
  int sense = 0;
  double constant = 0.0;
  std::vector<double> cost, rhs, values, lower, upper;
  std::string types;
  std::vector<int> begin, len, rows;
};

LpData read_lp(SolverModel *model, int m, int n, int nnz) {
  LpData d;
  d.cost.resize(n);
  d.rhs.resize(m);
  d.types.resize(m);
  d.begin.resize(n + 1);
  d.len.resize(n);
  d.values.resize(nnz);
  d.rows.resize(nnz);
  d.lower.resize(n);
  d.upper.resize(n);
  EXPECT_EQ(ZKgetLPData(model, &d.sense, &d.constant, d.cost.data(), d.rhs.data(), d.types.data(),
                        d.begin.data(), d.len.data(), d.values.data(), d.rows.data(),
                        d.lower.data(), d.upper.data()),
            0);
  return d;
}

struct DualModelTest : PublicLpFixture {
  void TearDown() override {
    ZKdeleteModel(&dual);
    PublicLpFixture::TearDown();
  }
  void make_dual() {
    int error = 0;
    ZKdeleteModel(&dual);
    dual = ZKcreateModel(env, &error);
    ASSERT_NE(dual, nullptr);
    ASSERT_EQ(ZKgetDualModel(model, dual), 0);
  }
  int solve_dual_route(int method) {
    EXPECT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_PROB_TO_SOLVE, 2), 0);
    int status = -1;
    EXPECT_EQ(ZKoptimize(model, method, &status), 0);
    EXPECT_EQ(model->dual_route_active, 0);
    return status;
  }
  SolverModel *dual = nullptr;
};
struct DualModelNetlib : DualModelTest, ::testing::WithParamInterface<NetlibLp> {};
struct DualRouteNetlib : DualModelTest,
                         ::testing::WithParamInterface<std::tuple<NetlibLp, SimplexMethod>> {};
struct DualRouteByTheBarrier : DualModelTest, ::testing::WithParamInterface<NetlibLp> {};
struct DualRouteInfeasible
    : DualModelTest,
      ::testing::WithParamInterface<std::tuple<const char *, SimplexMethod>> {};

// mixed_lp (tiny_lp.h): min 2a + 3b + c + 1 s.t. E: a + b + c = 10, G1: a - b >= 2,
// G2: b + c >= 3, a, b >= 0, 0 <= c <= 5. Its dual: max 10 yE + 2 y1 + 3 y2 + 0 wa + 0 wb + 0 wc
// + 5 vc + 1 s.t. yE + y1 + wa = 2, yE - y1 + y2 + wb = 3, yE + y2 + wc + vc = 1, yE free,
// y1, y2, wa, wb, wc >= 0, vc <= 0.
TEST_F(DualModelTest, LayoutSignsAndBoundColumnsOfAMinimisation) {
  ASSERT_EQ(load_tiny_lp(model, mixed_lp()), 0);
  make_dual();
  int m = 0, n = 0, nnz = 0;
  ASSERT_EQ(ZKgetInfo(dual, ZK_IINFO_NUM_CONS, &m), 0);
  ASSERT_EQ(ZKgetInfo(dual, ZK_IINFO_NUM_VARS, &n), 0);
  ASSERT_EQ(ZKgetInfo(dual, ZK_IINFO_NUM_NONZ, &nnz), 0);
  ASSERT_EQ(m, 3);
  ASSERT_EQ(n, 7);
  ASSERT_EQ(nnz, 11);
  LpData d = read_lp(dual, m, n, nnz);
  EXPECT_EQ(d.sense, -1);
  EXPECT_EQ(d.constant, 1.0);
  EXPECT_EQ(d.cost, (std::vector<double>{10, 2, 3, 0, 0, 0, 5}));
  EXPECT_EQ(d.lower, (std::vector<double>{-kInf, 0, 0, 0, 0, 0, -kInf}));
  EXPECT_EQ(d.upper, (std::vector<double>{kInf, kInf, kInf, kInf, kInf, kInf, 0}));
  EXPECT_EQ(d.types, "EEE");
  EXPECT_EQ(d.rhs, (std::vector<double>{2, 3, 1}));
  // Column yE holds row E of the model: (1, 1, 1) in dual rows a, b, c; y1 holds (1, -1, 0).
  EXPECT_EQ(d.len[0], 3);
  EXPECT_EQ(d.len[1], 2);
  EXPECT_EQ(d.values[d.begin[1] + 1], -1.0);
  EXPECT_EQ(d.rows[d.begin[6]], 2);  // vc's entry sits in c's row
  int status = 0;
  ASSERT_EQ(ZKoptimize(dual, 2, &status), 0);
  EXPECT_EQ(status, kSolStatusBasicOptimal);
  EXPECT_NEAR(dual->lp_solution->pobj, 16.0, 1e-9);
}

// max_lp: max 3x + 2y s.t. x + y <= 4, x + 3y <= 7, 0 <= x <= 3, y >= 0. Its dual minimises,
// with y0, y1 >= 0, the lower-bound multipliers <= 0 and x's upper-bound multiplier >= 0.
TEST_F(DualModelTest, SignsOfAMaximisationAndFixedAndFreeColumns) {
  ASSERT_EQ(load_tiny_lp(model, max_lp()), 0);
  make_dual();
  LpData d = read_lp(dual, 2, 5, 7);
  EXPECT_EQ(d.sense, 1);
  EXPECT_EQ(d.cost, (std::vector<double>{4, 7, 0, 3, 0}));
  EXPECT_EQ(d.lower, (std::vector<double>{0, 0, -kInf, 0, -kInf}));
  EXPECT_EQ(d.upper, (std::vector<double>{kInf, kInf, 0, kInf, 0}));
  // A free column gets no bound column, a fixed one two; an 'N' row's multiplier is fixed at 0.
  TinyLp lp{1,         0.0,          {1, 1},       {5, 0},     "LN",
            {0, 2, 4}, {0, 1, 0, 1}, {1, 1, 1, 1}, {-kInf, 2}, {kInf, 2}};
  fresh();
  ASSERT_EQ(load_tiny_lp(model, lp), 0);
  make_dual();
  d = read_lp(dual, 2, 4, 6);
  EXPECT_EQ(d.cost, (std::vector<double>{5, 0, 2, 2}));
  EXPECT_EQ(d.lower, (std::vector<double>{-kInf, 0, 0, -kInf}));
  EXPECT_EQ(d.upper, (std::vector<double>{0, 0, kInf, 0}));
}

TEST_F(DualModelTest, NamesCarryOver) {
  ASSERT_EQ(load_tiny_lp(model, mixed_lp()), 0);
  char r0[] = "E", r1[] = "G1", r2[] = "G2", a[] = "a", b[] = "b", c[] = "c";
  char *row_names[] = {r0, r1, r2}, *col_names[] = {a, b, c};
  ASSERT_EQ(ZKloadNameData(model, nullptr, nullptr, nullptr, nullptr, nullptr, row_names, col_names,
                           nullptr),
            0);
  make_dual();
  const char *expected_cols[] = {"E", "G1", "G2", "a_LB", "b_LB", "c_LB", "c_UB"};
  char name[64];
  for (int j = 0; j < 7; ++j) {
    ASSERT_EQ(ZKgetVariableNamej(dual, j, name), 0);
    EXPECT_STREQ(name, expected_cols[j]);
  }
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(ZKgetConstraintNamei(dual, i, name), 0);
    EXPECT_STREQ(name, col_names[i]);
  }
}

TEST_F(DualModelTest, Refusals) {
  int error = 0;
  dual = ZKcreateModel(env, &error);
  EXPECT_EQ(ZKgetDualModel(nullptr, dual), ZKERR_NULL_POINTER);
  EXPECT_EQ(ZKgetDualModel(model, nullptr), ZKERR_NULL_POINTER);
  EXPECT_EQ(ZKgetDualModel(model, dual), ZKERR_INFO_NOT_AVAILABLE);
  ASSERT_EQ(load_tiny_lp(model, mixed_lp()), 0);
  ASSERT_EQ(load_tiny_lp(dual, max_lp()), 0);
  EXPECT_EQ(ZKgetDualModel(model, dual), ZKERR_MODEL_ALREADY_LOADED);
  set_declared_counts(model, {.qc_nz = 1});
  ZKdeleteModel(&dual);
  dual = ZKcreateModel(env, &error);
  EXPECT_EQ(ZKgetDualModel(model, dual), ZKERR_NOT_SUPPORTED);
  set_declared_counts(model, {.qc_nz = 0});
}

// The engine's dual simplex takes blend's dual for infeasible; the primal simplex settles that
// claim, as the dual route does.
TEST_P(DualModelNetlib, TheDualReachesTheSameOptimum) {
  const NetlibLp &lp = GetParam();
  read(lp.file);
  make_dual();
  int status = 0;
  ASSERT_EQ(ZKoptimize(dual, 2, &status), 0);
  if (status == kSolStatusInfeasible) {
    ASSERT_EQ(ZKoptimize(dual, 1, &status), 0);
  }
  ASSERT_EQ(status, kSolStatusBasicOptimal);
  EXPECT_LE(std::fabs(dual->lp_solution->pobj - lp.optimum), 1e-7 * std::fabs(lp.optimum));
}

INSTANTIATE_TEST_SUITE_P(Netlib, DualModelNetlib, ::testing::ValuesIn(kNetlib),
                         zktest::ParamName());

// The dual solved on its own by `method` (the primal simplex settling an infeasible claim of
// the dual simplex, as the route does): its iterations and the duals of its rows.
struct DualRun {
  double iterations = 0.0;
  std::vector<double> row_duals;
};

TEST_P(DualRouteNetlib, SolvesTheModel) {
  const auto &[lp, m] = GetParam();
  const int method = m.method;
  read(lp.file);
  make_dual();
  DualRun alone;
  int status = 0;
  ASSERT_EQ(ZKoptimize(dual, method, &status), 0);
  alone.iterations = dual->lp_solution->sim_iters;
  if (status == kSolStatusInfeasible && method == 2) {
    ASSERT_EQ(ZKoptimize(dual, 1, &status), 0);
    alone.iterations += dual->lp_solution->sim_iters;
  }
  alone.row_duals.assign(dual->lp_solution->y, dual->lp_solution->y + model->num_cols);
  ASSERT_EQ(solve_dual_route(method), kSolStatusBasicOptimal);
  const LpSolution *sol = model->lp_solution;
  EXPECT_LE(std::fabs(sol->pobj - lp.optimum), 1e-7 * std::fabs(lp.optimum));
  EXPECT_LE(sol->pinfeas, 1e-6);
  EXPECT_LE(sol->dinfeas, 1e-6);
  EXPECT_GT(sol->sim_iters, 0);
  // The complementary basis is optimal as it stands: confirming it takes no iteration, and
  // the model's values are the duals of the dual's rows.
  EXPECT_EQ(sol->sim_iters, alone.iterations);
  for (int j = 0; j < model->num_cols; ++j)
    ASSERT_NEAR(sol->x[j], alone.row_duals[j], 1e-7 * (1.0 + std::fabs(sol->x[j]))) << j;
  // The model ends with its own optimal basis, factorized.
  EXPECT_EQ(simplex_basis_size(model), model->num_rows);
}

INSTANTIATE_TEST_SUITE_P(Netlib, DualRouteNetlib,
                         ::testing::Combine(::testing::ValuesIn(kNetlib),
                                            ::testing::ValuesIn(kSimplexMethods)),
                         zktest::ParamName());

// The barrier solves the dual; its basic solution gives the model's basis. (share1b's dual
// stops the barrier with numerical trouble, which the route reports as it comes.)
TEST_P(DualRouteByTheBarrier, SolvesTheModel) {
  const NetlibLp &lp = GetParam();
  read(lp.file);
  ASSERT_EQ(solve_dual_route(3), kSolStatusBasicOptimal);
  EXPECT_LE(std::fabs(model->lp_solution->pobj - lp.optimum), 1e-7 * std::fabs(lp.optimum));
  EXPECT_EQ(simplex_basis_size(model), model->num_rows);
}

std::vector<NetlibLp> netlib_but_share1b() {
  std::vector<NetlibLp> lps;
  for (const NetlibLp &lp : kNetlib)
    if (std::string(lp.file) != "netlib/share1b.mps.gz") lps.push_back(lp);
  return lps;
}

INSTANTIATE_TEST_SUITE_P(Netlib, DualRouteByTheBarrier, ::testing::ValuesIn(netlib_but_share1b()),
                         zktest::ParamName());

// The values worked out in tiny_lp.h come back through the dual.
TEST_F(DualModelTest, TheDualRouteGivesBackTheModelsSolution) {
  struct Case {
    TinyLp lp;
    std::vector<double> x, y, dj, slacks;
    double objective;
  } cases[] = {
      {max_lp(), {3, 1}, {2, 0}, {1, 0}, {0, 1}, 11},
      {mixed_lp(), {5, 0, 5}, {2, 0, 0}, {0, 1, -1}, {0, -3, -2}, 16},
  };
  for (const Case &c : cases) {
    for (int method : {1, 2, 3}) {
      fresh();
      ASSERT_EQ(load_tiny_lp(model, c.lp), 0);
      ASSERT_EQ(solve_dual_route(method), kSolStatusBasicOptimal);
      const LpSolution *sol = model->lp_solution;
      EXPECT_EQ(sol->method, method + 1);
      EXPECT_NEAR(sol->pobj, c.objective, 1e-9);
      for (int j = 0; j < c.lp.n(); ++j) {
        EXPECT_NEAR(sol->x[j], c.x[j], 1e-9) << j;
        EXPECT_NEAR(sol->dj[j], c.dj[j], 1e-9) << j;
      }
      for (int i = 0; i < c.lp.m(); ++i) {
        EXPECT_NEAR(sol->y[i], c.y[i], 1e-9) << i;
        EXPECT_NEAR(sol->slacks[i], c.slacks[i], 1e-9) << i;
      }
    }
  }
}

// Without a basic solution wanted, the barrier's interior point of the dual gives the model's.
TEST_F(DualModelTest, AnInteriorPointThroughTheDual) {
  ASSERT_EQ(load_tiny_lp(model, max_lp()), 0);
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_SOLVER_IPMSOL, 1), 0);
  ASSERT_EQ(solve_dual_route(3), kSolStatusOptimal);
  double x[2], y[2];
  ASSERT_EQ(ZKgetPrimalSolution(model, x), 0);
  ASSERT_EQ(ZKgetDualSolution(model, y), 0);
  EXPECT_NEAR(x[0], 3.0, 1e-6);
  EXPECT_NEAR(x[1], 1.0, 1e-6);
  EXPECT_NEAR(y[0], 2.0, 1e-6);
  EXPECT_NEAR(model->lp_solution->pobj, 11.0, 1e-6);
  EXPECT_GT(model->lp_solution->bar_iters, 0);
  // The model's solution record is made without the barrier's arrays: the route makes them.
  ASSERT_NE(model->lp_solution->ipm_x, nullptr);
  EXPECT_NEAR(model->lp_solution->ipm_x[0], 3.0, 1e-6);
  EXPECT_NEAR(model->lp_solution->ipm_y[0], 2.0, 1e-6);
}

// An infeasible model has an unbounded or infeasible dual; an unbounded model an infeasible one,
// which leaves the route's answer open until the optimizer's verdict check settles it.
TEST_F(DualModelTest, TheDualRouteReportsInfeasibleAndUnboundedModels) {
  for (int method : {1, 2}) {
    SCOPED_TRACE(method);
    fresh();
    ASSERT_EQ(load_tiny_lp(model, infeasible_lp()), 0);
    EXPECT_EQ(solve_dual_route(method), kSolStatusInfeasible);
    fresh();
    ASSERT_EQ(load_tiny_lp(model, unbounded_lp()), 0);
    EXPECT_EQ(solve_dual_route(method), kSolStatusUnbounded);
  }
}

TEST_P(DualRouteInfeasible, ReportsAnInfeasibleOrUnboundedModel) {
  const auto &[file, m] = GetParam();
  read(file);
  const int status = solve_dual_route(m.method);
  EXPECT_TRUE(status == kSolStatusInfeasible || status == kSolStatusInfeasibleOrUnbounded)
      << status;
}

INSTANTIATE_TEST_SUITE_P(Infeasible, DualRouteInfeasible,
                         ::testing::Combine(::testing::ValuesIn(kInfeasible),
                                            ::testing::ValuesIn(kSimplexMethods)),
                         zktest::ParamName());

// The progress routine the dual calls gets the model's handle, through which the dual, a working
// model whose parent is the model, answers the solve's queries; the model's marker is up
// meanwhile.
TEST_F(DualModelTest, TheRoutesMarkerIsRaisedWhileItWorks) {
  ASSERT_EQ(load_tiny_lp(model, random_lp(20, 30, 5)), 0);
  // The plain route is watched here: the presolve reports at its own location and solves a
  // reduced model.
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_LP_PRELEVEL, 0), 0);
  ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_CALLBACKFREQ, 0.0), 0);
  struct Seen {
    SolverModel *model;
    int calls = 0, marked = 0, foreign = 0;
  } seen{model};
  ASSERT_EQ(ZKsetCallback(
                model,
                [](SolverModel *m, int, void *data) {
                  auto *s = static_cast<Seen *>(data);
                  const SolverModel *answering = routine_answering_model(m);
                  s->foreign += m != s->model;
                  if (answering == m) return 0;
                  ++s->calls;
                  if (answering->parent_model == s->model && s->model->dual_route_active)
                    ++s->marked;
                  return 0;
                },
                &seen),
            0);
  EXPECT_EQ(solve_dual_route(2), kSolStatusBasicOptimal);
  EXPECT_GT(seen.calls, 0);
  EXPECT_EQ(seen.marked, seen.calls);
  EXPECT_EQ(seen.foreign, 0);
  EXPECT_EQ(routine_answering_model(model), model);
}

// The choice 0 (the optimizer's) and 1 solve the model as it stands.
TEST_F(DualModelTest, OtherChoicesSolveTheModelItself) {
  for (int choice : {0, 1}) {
    fresh();
    ASSERT_EQ(load_tiny_lp(model, mixed_lp()), 0);
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_PROB_TO_SOLVE, choice), 0);
    int status = 0;
    ASSERT_EQ(ZKoptimize(model, 1, &status), 0);
    EXPECT_EQ(status, kSolStatusBasicOptimal);
    EXPECT_NEAR(model->lp_solution->pobj, 16.0, 1e-9);
  }
}

}  // namespace
