// The linearization of a nonlinear model at a point and the linear sub-solve built on it:
// derivatives land where the model keeps them, a model whose nonlinear functions are linear
// solves like its linear twin, and the sub-solve's settings, method choice, retries and time
// limit, observed through a stand-in optimizer, are what the crash procedure relies on.
#include "dispatch/lp_subsolve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/param_blocks.h"
#include "core/timestamp.h"
#include "dispatch/solve_request.h"
#include "model/solution_records.h"
#include "model/solver_env.h"
#include "model/solver_model.h"
#include "nlp/nlp_params.h"
#include "nlp/point_linearize.h"
#include "tests/support/param_block_bytes.h"
#include "zunka.h"

namespace {

// The model: x0, x1 in [0, 10];
//   min  f(x)            row 0 (G): g(x) >= 6        row 1 (L): x0 + x1 <= 4 (linear)
// with f and g nonlinear in both columns. In the linear form f = x0 + 2 x1 and g = 3 x0 + x1,
// whose optimum is x = (2, 0) with objective 2; the curved form has f = x0^2 + x0 x1 and
// g = x0 x1 + exp(x0).
struct Functions {
  bool curved = false;
  bool fail_objective = false;
  bool fail_row = false;
  int calls = 0;
  std::vector<int> new_points;
};

double f_value(const Functions &fn, int row, const double *x) {
  if (row < 0) return fn.curved ? x[0] * x[0] + x[0] * x[1] : x[0] + 2 * x[1];
  if (row == 0) return fn.curved ? x[0] * x[1] + std::exp(x[0]) : 3 * x[0] + x[1];
  return x[0] + x[1];
}

std::vector<double> f_gradient(const Functions &fn, int row, const double *x) {
  if (row < 0)
    return fn.curved ? std::vector<double>{2 * x[0] + x[1], x[0]} : std::vector<double>{1.0, 2.0};
  return fn.curved ? std::vector<double>{x[1] + std::exp(x[0]), x[0]}
                   : std::vector<double>{3.0, 1.0};
}

// An evaluation routine with exact derivatives, as instruction lists would give them.
int evaluate(SolverModel *, void *data, int, int row, int mode, const double *x, int new_point,
             const int *vars, int count, double *value, double *gradient, int *failed) {
  auto *fn = static_cast<Functions *>(data);
  ++fn->calls;
  fn->new_points.push_back(new_point);
  if ((row < 0 && fn->fail_objective) || (row == 0 && fn->fail_row)) {
    ++*failed;
    return 0;
  }
  if (mode & 1) *value = f_value(*fn, row, x);
  if (mode & 2) {
    const std::vector<double> g = f_gradient(*fn, row, x);
    for (int k = 0; k < count; ++k) gradient[vars[k]] = g[vars[k]];
  }
  return 0;
}

struct SubSolveTest : ::testing::Test {
  void SetUp() override {
    int error = -1;
    env = ZKcreateEnv(&error, nullptr);
    ASSERT_EQ(error, 0);
    model = ZKcreateModel(env, &error);
    ASSERT_EQ(error, 0);
    load(model);
  }
  void load(SolverModel *m) {
    // Stand-in coefficients 0.5 at the nonlinear positions and costs 0.
    const int begin[3] = {0, 2, 4}, len[2] = {2, 2}, rows[4] = {0, 1, 0, 1};
    const double values[4] = {0.5, 1.0, 0.5, 1.0}, cost[2] = {0.0, 0.0}, rhs[2] = {6.0, 4.0};
    const double lower[2] = {0.0, 0.0}, upper[2] = {10.0, 10.0};
    ASSERT_EQ(
        ZKloadLPData(m, 2, 2, 1, 0.0, cost, rhs, "GL", 4, begin, len, values, rows, lower, upper),
        0);
    const int nl_begin[2] = {0, 1}, nl_count[2] = {1, 1}, nl_rows[2] = {0, 0}, obj[2] = {0, 1};
    ASSERT_EQ(ZKloadNLPData(m, nl_begin, nl_count, nullptr, nl_rows, 2, obj, nullptr), 0);
    ASSERT_EQ(ZKsetFDECallback(m, evaluate, &fn), 0);
    // The surrounding nonlinear solve has made the solution record.
    ASSERT_EQ(model_alloc_lpsolution(m), 0);
  }
  void TearDown() override { ZKdeleteEnv(&env); }

  // The coefficient of row 0 in column j (a nonlinear position).
  double row0(int j) const { return model->a_values[model->col_begin[j]]; }

  int linearize(const double *x, int *errors, double *max_abs = nullptr, int *large = nullptr) {
    deriv.assign(4, -7.0);
    index.assign(2, -7);
    return ctrylle_linearize(model, x, nullptr, errors, deriv.data(), index.data(), max_abs, large);
  }

  SolverEnv *env = nullptr;
  SolverModel *model = nullptr;
  Functions fn;
  std::vector<double> deriv;
  std::vector<int> index;
};

TEST_F(SubSolveTest, LinearizationStoresTheDerivativesAtThePoint) {
  fn.curved = true;
  const double x[2] = {0.5, 2.0};
  model->lp_solution->model_status = kSolStatusOptimal;
  model->lp_solution->primal_status = kSolStatusOptimal;
  int errors = -1, large = -1;
  double max_abs = -1.0;
  ASSERT_EQ(linearize(x, &errors, &max_abs, &large), 0);
  EXPECT_EQ(errors, 0);
  const std::vector<double> gf = f_gradient(fn, -1, x), gg = f_gradient(fn, 0, x);
  for (int j = 0; j < 2; ++j) {
    EXPECT_DOUBLE_EQ(model->obj_coef[j], gf[j]);
    EXPECT_DOUBLE_EQ(row0(j), gg[j]);
    EXPECT_EQ(model->a_values[model->col_begin[j] + 1], 1.0);  // the linear row is kept
  }
  EXPECT_DOUBLE_EQ(max_abs, gg[0]);  // x1 + exp(x0)
  EXPECT_EQ(large, 4);
  EXPECT_EQ(fn.new_points, (std::vector<int>{1, 0}));  // the objective, then row 0
  // The cost update does not count as a change of the stored solution.
  EXPECT_EQ(model->lp_solution->model_status, kSolStatusOptimal);
  EXPECT_EQ(model->lp_solution->primal_status, kSolStatusOptimal);
}

// A solution record lends its primal values and column statuses as the scratch.
TEST_F(SubSolveTest, LinearizationCanWorkInASolutionRecord) {
  fn.curved = true;
  const double x[2] = {0.5, 2.0};
  LpSolution *sol = model->lp_solution;
  ASSERT_GE(sol->col_capacity, 2);
  int errors = -1;
  ASSERT_EQ(ctrylle_linearize(model, x, sol, &errors, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(errors, 0);
  const std::vector<double> gf = f_gradient(fn, -1, x), gg = f_gradient(fn, 0, x);
  for (int j = 0; j < 2; ++j) {
    EXPECT_DOUBLE_EQ(model->obj_coef[j], gf[j]);
    EXPECT_DOUBLE_EQ(row0(j), gg[j]);
  }
}

// Inconsistent data (the pattern names a position the column does not list) is reported to the
// model's log, not to standard output, and the other entries are still stored.
TEST_F(SubSolveTest, MissingNonlinearPositionIsLogged) {
  fn.curved = true;
  std::string log;
  ASSERT_EQ(ZKsetModelLogfunc(
                model,
                [](void *, const char *text, void *data) {
                  *static_cast<std::string *>(data) += text;
                  return 0;
                },
                &log),
            0);
  const double x[2] = {0.5, 2.0};
  int errors = -1;
  ASSERT_EQ(linearize(x, &errors), 0);  // builds the pattern
  model->nlp_col_len[1] = 0;
  fn.curved = false;
  ASSERT_EQ(linearize(x, &errors), 0);
  EXPECT_EQ(log, "\n fault in cal of J \n");
  EXPECT_EQ(row0(0), 3.0);
  EXPECT_DOUBLE_EQ(row0(1), x[0]);  // the curved derivative of the first call
  model->nlp_col_len[1] = 1;
}

TEST_F(SubSolveTest, FailedEvaluationsLeaveTheirCoefficients) {
  fn.curved = true;
  fn.fail_objective = true;
  fn.fail_row = true;
  const double x[2] = {0.5, 2.0};
  int errors = -1;
  ASSERT_EQ(linearize(x, &errors), 0);
  EXPECT_EQ(errors, 1);  // the objective's; a failed row is not counted
  EXPECT_EQ(model->obj_coef[0], 0.0);
  EXPECT_EQ(row0(0), 0.5);
  EXPECT_EQ(row0(1), 0.5);
}

TEST_F(SubSolveTest, QuadraticModelIsNotLinearized) {
  int error = -1;
  SolverModel *q = ZKcreateModel(env, &error);
  const int begin[2] = {0, 1}, len[1] = {1}, rows[1] = {0};
  const double values[1] = {1.0}, cost[1] = {1.0}, rhs[1] = {1.0}, lower[1] = {0}, upper[1] = {5};
  ASSERT_EQ(
      ZKloadLPData(q, 1, 1, 1, 0.0, cost, rhs, "L", 1, begin, len, values, rows, lower, upper), 0);
  const int qr[1] = {-1}, qc[1] = {0};
  const double qv[1] = {2.0};
  ASSERT_EQ(ZKloadQCData(q, 1, qr, qc, qc, qv), 0);
  ASSERT_EQ(ZKsetFDECallback(q, evaluate, &fn), 0);
  const double x[1] = {3.0};
  double d[2];
  int i[1], errors = -1;
  EXPECT_EQ(ctrylle_linearize(q, x, nullptr, &errors, d, i, nullptr, nullptr), 0);
  EXPECT_EQ(fn.calls, 0);
  EXPECT_EQ(q->obj_coef[0], 1.0);
}

// A model whose nonlinear functions are linear, linearized and solved, has the optimum of its
// linear twin, whatever the point it is linearized at.
TEST_F(SubSolveTest, LinearizedSolveMatchesTheLinearTwin) {
  int error = -1;
  SolverModel *twin = ZKcreateModel(env, &error);
  const int begin[3] = {0, 2, 4}, len[2] = {2, 2}, rows[4] = {0, 1, 0, 1};
  const double values[4] = {3.0, 1.0, 1.0, 1.0}, cost[2] = {1.0, 2.0}, rhs[2] = {6.0, 4.0};
  const double lower[2] = {0.0, 0.0}, upper[2] = {10.0, 10.0};
  ASSERT_EQ(
      ZKloadLPData(twin, 2, 2, 1, 0.0, cost, rhs, "GL", 4, begin, len, values, rows, lower, upper),
      0);
  int twin_status = 0;
  ASSERT_EQ(ZKoptimize(twin, 0, &twin_status), 0);
  std::vector<double> want(2);
  ASSERT_EQ(ZKgetPrimalSolution(twin, want.data()), 0);
  EXPECT_NEAR(want[0], 2.0, 1e-7);
  EXPECT_NEAR(want[1], 0.0, 1e-7);
  for (int subsolver : {0, 1, 2}) {
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_SUBSOLVER, subsolver), 0);
    double x[2] = {7.0, 9.0};
    std::vector<double> d(4);
    std::vector<int> i(2);
    int status = 0;
    ASSERT_EQ(ctrylle_solve_lp(model, &status, 1, 0, x, i.data(), d.data(), 2, 4, 0), 0)
        << "subsolver " << subsolver;
    EXPECT_TRUE(status == kSolStatusOptimal || status == kSolStatusBasicOptimal) << status;
    EXPECT_NEAR(x[0], want[0], 1e-6) << "subsolver " << subsolver;
    EXPECT_NEAR(x[1], want[1], 1e-6) << "subsolver " << subsolver;
    EXPECT_EQ(model->nlp_params->nlp_solve_as_lp, 0);
  }
}

// What a stand-in optimizer saw on each call, and what it answers.
struct SolveSeen {
  int method;
  double feastol, opttol, time_limit;
  int32_t print_level, iusol, ipmsol, restart, prelevel, solve_as_lp, usecutoffval;
};
struct Stub {
  std::vector<SolveSeen> runs;
  std::vector<int> statuses = {kSolStatusOptimal};  // one per call, the last repeated
  int rc = 0;
};
Stub *stub = nullptr;

int stub_optimize(SolverModel *model, const SolveRequest &r, SolveOutcome *) {
  stub->runs.push_back({r.method, r.feas_tol, r.opt_tol, r.time_limit, r.lp_print_level,
                        r.ius_solution, r.ipm_solution, r.restart, r.lp_presolve, r.solve_as_lp,
                        r.use_cutoff});
  const size_t k = std::min(stub->runs.size(), stub->statuses.size()) - 1;
  model->lp_solution->model_status = stub->statuses[k];
  model->lp_solution->start = tstamp_now();  // a solve restarts the clock
  model->lp_solution->sim_iters = 5;
  return stub->rc;
}

struct StubbedSubSolve : SubSolveTest {
  void SetUp() override {
    SubSolveTest::SetUp();
    stub = &calls;
  }
  void TearDown() override {
    stub = nullptr;
    SubSolveTest::TearDown();
  }
  int solve(int mode, double *x, int zero_objective = 0, int elastic = 0) {
    return solve_on(model, mode, x, zero_objective, elastic);
  }
  int solve_on(SolverModel *m, int mode, double *x, int zero_objective = 0, int elastic = 0) {
    std::vector<double> d(4);
    std::vector<int> i(2);
    return ctrylle_solve_lp(m, &status, mode, elastic, x, i.data(), d.data(), 2, 4, zero_objective,
                            stub_optimize);
  }
  // The request of a surrounding solve that keeps its sub-solves away from the barrier or not.
  static SolveRequest request_with_barrier_off(const SolverModel *m, int barrier_off) {
    SolveRequest request = solve_request_of(m, 0);
    request.barrier_off = barrier_off;
    return request;
  }
  Stub calls;
  int status = -1;
};

// Row 0's coefficients: 1e-12 at x0 = 1e7 moves the row by 1e-5 and stays for a linearized
// solve but not for a cleaning one; -3e11 is clamped either way; the elastic column is left.
TEST_F(StubbedSubSolve, PreparationCleansTheNonlinearCoefficients) {
  struct Case {
    int mode;
    int elastic;
    double want0, want1;
  };
  const Case cases[] = {
      {1, 0, 1e-12, -1e11}, {-1, 0, 0.0, -1e11}, {-1, 1, 0.0, -3e11}, {0, 0, 1e-12, -3e11}};
  for (const Case &c : cases) {
    model->a_values[model->col_begin[0]] = 1e-12;
    model->a_values[model->col_begin[1]] = -3e11;
    model->obj_coef[0] = 5e11;
    double x[2] = {1e7, 1.0};
    std::vector<double> d(1);
    std::vector<int> i(1);
    // Work too small for the linearization: the coefficients are only cleaned.
    ASSERT_EQ(ctrylle_solve_lp(model, &status, c.mode, c.elastic, x, i.data(), d.data(), 1, 1, 0,
                               stub_optimize),
              0);
    EXPECT_EQ(row0(0), c.want0) << "mode " << c.mode;
    EXPECT_EQ(row0(1), c.want1) << "mode " << c.mode;
    EXPECT_EQ(model->obj_coef[0], c.mode == 0 ? 5e11 : 1e11) << "mode " << c.mode;
  }
}

TEST_F(StubbedSubSolve, SettingsDuringTheSolveAndAfterIt) {
  LpParamBlock *lp = model->lp_params;
  lp->lp_printlevel = 3;
  lp->solver_usecutoffval = 1;
  lp->solver_cutoffval = 77.0;
  lp->solver_iusol = 1;
  lp->solver_ipmsol = 1;
  model->cut_rows_flag = 1;
  lp->lp_prelevel = 4;
  *model->time_limit = -1;
  const double feastol = lp->solver_feastol, opttol = lp->solver_opttol;
  const int32_t restart = lp->solver_restart;
  const ParamBlockBytes before = param_block_bytes(model);
  model->last_solve_error = 2016;
  model->lp_solution->sim_iters = 10;
  model->lp_solution->nlp_iters = 3;
  double x[2] = {1.0, 1.0};
  ASSERT_EQ(solve(0, x), 0);
  ASSERT_EQ(calls.runs.size(), 1u);
  const SolveSeen &r = calls.runs[0];
  EXPECT_EQ(r.method, 3);
  EXPECT_EQ(r.feastol, model->nlp_params->nlp_feastol);
  EXPECT_EQ(r.print_level, 0);
  EXPECT_EQ(r.iusol, 0);
  EXPECT_EQ(r.ipmsol, 1);
  EXPECT_EQ(r.restart, 1);
  EXPECT_EQ(r.prelevel, 126);
  EXPECT_EQ(r.solve_as_lp, 1);
  EXPECT_EQ(r.usecutoffval, 0);
  EXPECT_EQ(r.time_limit, -1);
  // Afterwards: the settings were the request's, the model's are as they were.
  EXPECT_EQ(status, kSolStatusOptimal);
  EXPECT_EQ(param_block_bytes(model), before);
  EXPECT_EQ(lp->lp_printlevel, 3);
  EXPECT_EQ(lp->solver_feastol, feastol);
  EXPECT_EQ(lp->solver_opttol, opttol);
  EXPECT_EQ(lp->solver_iusol, 1);
  EXPECT_EQ(lp->solver_cutoffval, 77.0);
  EXPECT_EQ(lp->solver_usecutoffval, 1);
  EXPECT_EQ(lp->solver_ipmsol, 1);
  EXPECT_EQ(lp->solver_restart, restart);
  EXPECT_EQ(lp->lp_prelevel, 4);
  EXPECT_EQ(*model->time_limit, -1);
  EXPECT_EQ(model->nlp_params->nlp_solve_as_lp, 0);
  EXPECT_EQ(model->last_solve_error, 2016);
  EXPECT_EQ(model->lp_solution->sim_iters, 15);
  EXPECT_EQ(model->lp_solution->nlp_iters, 3);
  EXPECT_EQ(model->lp_solution->nlp_pending_sim_iters, 0);
}

// The method: ZK_IPARAM_NLP_SUBSOLVER, 0 meaning barrier or, while the surrounding solve keeps
// away from it, the dual simplex.
TEST_F(StubbedSubSolve, MethodChoice) {
  struct Case {
    int subsolver;
    int barrier_off;
    int method;
    int iusol;
  };
  const Case cases[] = {{0, 0, 3, 0}, {0, 1, 2, 1}, {1, 0, 1, 1}, {2, 1, 2, 1}, {3, 1, 3, 0}};
  for (const Case &c : cases) {
    calls.runs.clear();
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_SUBSOLVER, c.subsolver), 0);
    const SolveRequestScope scope(model, request_with_barrier_off(model, c.barrier_off));
    double x[2] = {1.0, 1.0};
    ASSERT_EQ(solve(0, x), 0);
    ASSERT_FALSE(calls.runs.empty());
    EXPECT_EQ(calls.runs[0].method, c.method) << c.subsolver << " " << c.barrier_off;
    EXPECT_EQ(calls.runs[0].iusol, c.iusol) << c.subsolver << " " << c.barrier_off;
  }
}

// Keeping away from the barrier is a setting of one solve: another model of the environment,
// solved meanwhile, still gets the barrier, and the model's own blocks do not keep it.
TEST_F(StubbedSubSolve, KeepingAwayFromTheBarrierStaysWithItsSolve) {
  int error = -1;
  SolverModel *other = ZKcreateModel(env, &error);
  ASSERT_EQ(error, 0);
  load(other);
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_SUBSOLVER, 0), 0);
  ASSERT_EQ(ZKsetModelIntParameter(other, ZK_IPARAM_NLP_SUBSOLVER, 0), 0);
  const ParamBlockBytes before = param_block_bytes(model);
  double x[2] = {1.0, 1.0};
  {
    const SolveRequestScope scope(model, request_with_barrier_off(model, 1));
    ASSERT_EQ(solve(0, x), 0);
    ASSERT_EQ(solve_on(other, 0, x), 0);
  }
  ASSERT_EQ(solve(0, x), 0);
  ASSERT_EQ(calls.runs.size(), 3u);
  EXPECT_EQ(calls.runs[0].method, 2);
  EXPECT_EQ(calls.runs[1].method, 3);
  EXPECT_EQ(calls.runs[2].method, 3);
  EXPECT_EQ(param_block_bytes(model), before);
}

// A barrier solve without a solution is tried again: with the primal simplex while barrier is
// kept away from, with looser tolerances when the crash procedure asks for it (level 2).
TEST_F(StubbedSubSolve, BarrierRetries) {
  struct Case {
    int barrier_off;
    int crash;
    int first_status;
    std::vector<int> methods;
    double loosening;
  };
  const Case cases[] = {
      {0, 2, kSolStatusUnbounded, {3, 3}, 1e5},
      {0, 2, kSolStatusInfeasible, {3, 3}, 1e5},
      {0, 2, kSolStatusInfeasibleOrUnbounded, {3, 3}, 1.0},
      {0, 1, kSolStatusUnbounded, {3}, 0},
      {0, 2, kSolStatusUnknown, {3}, 0},
      {0, 2, kSolStatusOptimal, {3}, 0},
      {1, 2, kSolStatusUnknown, {3, 1}, 1.0},
  };
  for (const Case &c : cases) {
    calls = Stub();
    calls.statuses = {c.first_status, kSolStatusOptimal};
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_SUBSOLVER, 3), 0);
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_USE_ZUNKA_CRASH, c.crash), 0);
    const SolveRequestScope scope(model, request_with_barrier_off(model, c.barrier_off));
    const double feastol = model->nlp_params->nlp_feastol;
    const double opttol = model->lp_params->solver_opttol;
    double x[2] = {1.0, 1.0};
    ASSERT_EQ(solve(0, x), 0);
    std::vector<int> methods;
    for (const SolveSeen &r : calls.runs) methods.push_back(r.method);
    EXPECT_EQ(methods, c.methods) << c.first_status << " crash " << c.crash;
    if (methods.size() == 2) {
      EXPECT_EQ(calls.runs[1].feastol, feastol * c.loosening);
      if (c.barrier_off == 0) {
        EXPECT_EQ(calls.runs[1].opttol, opttol * c.loosening);
      }
      EXPECT_EQ(status, kSolStatusOptimal);
    }
    EXPECT_EQ(model->lp_params->solver_opttol, opttol);
  }
}

// No time left: nothing is solved, 2017 with status 14, and the costs zeroed for the call are
// back.
TEST_F(StubbedSubSolve, NoTimeLeftSolvesNothing) {
  *model->time_limit = 10.0;
  model->obj_coef[0] = 4.0;
  model->lp_solution->start.seconds = tstamp_now().seconds - 12;
  double x[2] = {1.0, 1.0};
  EXPECT_EQ(solve(0, x, 1), ZKERR_TIME_LIMIT);
  EXPECT_TRUE(calls.runs.empty());
  EXPECT_EQ(status, kSolStatusDataChanged);
  EXPECT_EQ(model->obj_coef[0], 4.0);
  EXPECT_EQ(*model->time_limit, 10.0);
  EXPECT_EQ(x[0], 1.0);
}

// With time left the solve gets what remains, and the surrounding solve's clock is kept.
TEST_F(StubbedSubSolve, TimeLimitIsWhatIsLeft) {
  *model->time_limit = 10.0;
  const PackedTimeStamp start = {tstamp_now().seconds - 4, 0};
  model->lp_solution->start = start;
  model->obj_coef[0] = 4.0;
  double x[2] = {1.0, 1.0};
  ASSERT_EQ(solve(0, x, 1), 0);
  ASSERT_EQ(calls.runs.size(), 1u);
  EXPECT_GT(calls.runs[0].time_limit, 4.0);
  EXPECT_LE(calls.runs[0].time_limit, 6.0);
  EXPECT_EQ(model->lp_solution->start.seconds, start.seconds);
  EXPECT_EQ(*model->time_limit, 10.0);
  EXPECT_EQ(model->obj_coef[0], 4.0);
}

// Numerical trouble counts as success with the status left; other errors are returned and x
// is not touched.
TEST_F(StubbedSubSolve, ErrorsOfTheSolve) {
  struct Case {
    int rc;
    int want_rc;
    int want_status;
  };
  const Case cases[] = {{ZKERR_NUMERIC_INSTABILITY, 0, kSolStatusFeasible},
                        {ZKERR_STEP_TOO_SMALL, 0, kSolStatusFeasible},
                        {ZKERR_ITERATION_LIMIT, ZKERR_ITERATION_LIMIT, kSolStatusDataChanged}};
  for (const Case &c : cases) {
    calls = Stub();
    calls.rc = c.rc;
    calls.statuses = {7};
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_SUBSOLVER, 2), 0);
    double x[2] = {-3.0, -3.0};
    EXPECT_EQ(solve(0, x), c.want_rc) << c.rc;
    EXPECT_EQ(status, c.want_status) << c.rc;
    EXPECT_EQ(x[0], -3.0);  // a feasible status carries no primal values here
  }
}

}  // namespace
