// The request of a solve: the scope that lets the engines read it from the model's blocks gives
// the caller's blocks back on every path, and a solve through ZKoptimize (every route, the
// multistart solver with its local searches, and solves ended early by a limit or a stop) leaves
// the model's parameter blocks byte for byte as they were.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "dispatch/optimize.h"
#include "dispatch/optimize_routes.h"
#include "dispatch/solve_request.h"
#include "model/solver_model.h"
#include "simplex/simplex_params.h"
#include "tests/support/nlp_expression.h"
#include "tests/support/nlp_fixture.h"
#include "tests/support/param_block_bytes.h"
#include "tests/support/tiny_lp.h"
#include "zunka.h"

namespace {

using SolveRequestScopeTest = ModelFixture;

TEST_F(SolveRequestScopeTest, TheEnginesSeeTheRequestAndTheCallerGetsItsBlocksBackEvenOnAThrow) {
  ASSERT_EQ(load_tiny_lp(model, max_lp()), 0);
  const ParamBlockBytes before = param_block_bytes(model);
  const ParamBlockPlaces places = param_block_places(model);
  SolveRequest request = solve_request_of(model, 1);
  request.lp_iteration_limit = 7;
  request.time_limit = 3;
  request.nlp_solver = 7;
  request.lp_scale = 0;
  request.mip.mip_heulevel = 1;
  {
    const SolveRequestScope scope(model, request);
    EXPECT_EQ(model->simplex_params->lp_itrlmt, 7);
    EXPECT_EQ(*model->time_limit, 3);
    EXPECT_EQ(model->nlp_params->nlp_solver, 7);
    EXPECT_EQ(model->mip_params->mip_heulevel, 1);
    EXPECT_EQ(solve_request_of(model, 1), request);
    // What a solver writes on the copies goes with them.
    model->lp_params->solver_restart = 1;
    model->mip_params->mip_usecutoffobj = 2;
  }
  EXPECT_EQ(param_block_bytes(model), before);
  EXPECT_EQ(param_block_places(model), places);
  EXPECT_THROW(
      {
        const SolveRequestScope scope(model, request);
        throw std::runtime_error("a host routine throws through the solve");
      },
      std::runtime_error);
  EXPECT_EQ(param_block_bytes(model), before);
  EXPECT_EQ(param_block_places(model), places);
}

TEST_F(SolveRequestScopeTest, ACallerReadsAndSetsItsOwnBlocksWhileASolveRunsOnCopies) {
  const ParamBlockPlaces places = param_block_places(model);
  SolveRequest request = solve_request_of(model, 2);
  request.lp_print_level = 3;
  const int caller_heu_level = model->mip_params->mip_heulevel;
  const int caller_restart = model->lp_params->solver_restart;
  request.mip.mip_heulevel = caller_heu_level + 1;
  {
    // Even a request of the model's own settings runs on copies: what a solver writes on them
    // never reaches the caller's blocks.
    const SolveRequestScope same(model, solve_request_of(model, 2));
    EXPECT_NE(param_block_places(model), places);
    const SolveRequestScope scope(model, request);
    int level = -1;
    // The exported functions reach the caller's blocks, the library's own reads the request.
    EXPECT_EQ(ZKgetModelIntParameter(model, ZK_IPARAM_LP_PRINTLEVEL, &level), 0);
    EXPECT_EQ(level, 0);
    EXPECT_EQ(model->lp_params->lp_printlevel, 3);
    EXPECT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_LP_PRINTLEVEL, 1), 0);
    EXPECT_EQ(model->lp_params->lp_printlevel, 3);
    EXPECT_EQ(ZKgetModelIntParameter(model, ZK_IPARAM_MIP_HEULEVEL, &level), 0);
    EXPECT_EQ(level, caller_heu_level);
    EXPECT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_HEULEVEL, caller_heu_level + 2), 0);
    EXPECT_EQ(model->mip_params->mip_heulevel, caller_heu_level + 1);
    model->lp_params->solver_restart = caller_restart + 1;
  }
  // A setting made while the solve ran (by a callback, say) stays; the solver's write went with
  // the copies.
  EXPECT_EQ(param_block_places(model), places);
  EXPECT_EQ(model->lp_params->lp_printlevel, 1);
  EXPECT_EQ(model->mip_params->mip_heulevel, caller_heu_level + 2);
  EXPECT_EQ(model->lp_params->solver_restart, caller_restart);
  EXPECT_EQ(model->caller_params, nullptr);
}

int stop_at_once(SolverModel *, int, void *) {
  return 1;
}

struct OptimizeCase {
  const char *name;
  int method;
  std::function<void(SolverModel *)> set_up;
  bool concurrent_copies = false;
};

// Each case takes a different route or ends its solve another way; the routes that solve a
// working model (the presolved and dual ones, the concurrent copies) run their inner solves on
// requests of their own.
const std::vector<OptimizeCase> &optimize_cases() {
  static const std::vector<OptimizeCase> cases = {
      {"dual simplex", 2, [](SolverModel *) {}},
      {"primal simplex", 1, [](SolverModel *) {}},
      {"barrier with crossover", 3, [](SolverModel *) {}},
      {"presolved", 0,
       [](SolverModel *m) { ASSERT_EQ(ZKsetModelIntParameter(m, ZK_IPARAM_LP_PRELEVEL, 126), 0); }},
      {"explicit dual", 0,
       [](SolverModel *m) { ASSERT_EQ(ZKsetModelIntParameter(m, ZK_IPARAM_PROB_TO_SOLVE, 2), 0); }},
      {"concurrent", 0,
       [](SolverModel *m) {
         ASSERT_EQ(ZKsetModelIntParameter(m, ZK_IPARAM_SOLVER_CONCURRENT_OPTMODE, 1), 0);
       }},
      {"an iteration limit of 1", 2,
       [](SolverModel *m) { ASSERT_EQ(ZKsetModelDouParameter(m, ZK_DPARAM_LP_ITRLMT, 1), 0); }},
      {"a tiny time limit", 1,
       [](SolverModel *m) {
         ASSERT_EQ(ZKsetModelDouParameter(m, ZK_DPARAM_SOLVER_TIMLMT, 1e-9), 0);
       }},
      {"a callback that stops", 2,
       [](SolverModel *m) { ASSERT_EQ(ZKsetCallback(m, stop_at_once, nullptr), 0); }},
      {"numerical trouble and the fall-back retries", 2,
       [](SolverModel *) { optimize_inject_numerical_trouble(2); }},
      {"an unknown method", 9, [](SolverModel *) {}},
  };
  return cases;
}

TEST_F(SolveRequestScopeTest, EveryRouteAndEveryEarlyEndGivesTheParameterBlocksBackUnchanged) {
  for (const OptimizeCase &c : optimize_cases()) {
    SCOPED_TRACE(c.name);
    fresh();
    ASSERT_EQ(load_tiny_lp(model, random_lp(30, 45, 7)), 0);
    ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_SOLVER_CUTOFFVAL, 1e6), 0);
    c.set_up(model);
    const ParamBlockBytes before = param_block_bytes(model);
    const ParamBlockPlaces places = param_block_places(model);
    int status = 0;
    ZKoptimize(model, c.method, &status);
    optimize_inject_numerical_trouble(0);
    EXPECT_EQ(param_block_bytes(model), before);
    EXPECT_EQ(param_block_places(model), places);
  }
}

// The route follows the request, not the model's blocks.
TEST_F(SolveRequestScopeTest, TheRouteIsChosenByTheRequest) {
  ASSERT_EQ(load_tiny_lp(model, max_lp()), 0);
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_LP_PRELEVEL, 126), 0);
  SolveRequest request = solve_request_of(model, 1);
  request.lp_presolve = 0;
  EXPECT_EQ(optimize_choose_route(model, request), OptimizeRoute::kPrimalSimplex);
  request.prob_to_solve = 2;
  EXPECT_EQ(optimize_choose_route(model, request), OptimizeRoute::kExplicitDual);
  request.prob_to_solve = 0;
  request.concurrent_mode = 1;
  EXPECT_EQ(optimize_choose_route(model, request), OptimizeRoute::kConcurrent);
  request.concurrent_mode = 0;
  request.lp_presolve = 126;
  EXPECT_EQ(optimize_choose_route(model, request), OptimizeRoute::kPresolvedLp);
  EXPECT_EQ(model->lp_params->lp_prelevel, 126);
}

using NonlinearRequestTest = NlpModelFixture;

// min x subject to sqrt(x) >= 1000 from x = 0: the local solver's crash procedure solves linear
// programs on the model itself before the nonlinear solve.
TEST_F(NonlinearRequestTest, TheCrashProceduresLinearSolvesLeaveTheParameterBlocksUnchanged) {
  CodeModel code;
  const NlpWriter w(&code);
  code.num_vars = 1;
  code.lower = {0};
  code.upper = {1e6};
  code.start = {0};
  code.objective(w.x(0).words());
  code.constraint('G', (sqrt(w.x(0)) - w.c(1000)).words());
  ASSERT_EQ(code.load(model), 0);
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_USE_ZUNKA_CRASH, 2), 0);
  ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_SOLVER_CUTOFFVAL, 1e7), 0);
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_SOLVER_RESTART, 1), 0);
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_SOLVER_IPMSOL, 1), 0);
  const ParamBlockBytes before = param_block_bytes(model);
  int status = 0;
  ZKoptimize(model, 0, &status);
  EXPECT_EQ(param_block_bytes(model), before);
}

class MultistartRequestTest : public NlpModelFixture {
 protected:
  // min (x^2 - 1)^2 + 0.3 x on [-2, 2]: two local minima, so the run makes several searches.
  void load_two_wells() {
    CodeModel code;
    const NlpWriter w(&code);
    code.num_vars = 1;
    code.lower = {-2};
    code.upper = {2};
    code.start = {1};
    code.objective((sq(sq(w.x(0)) - w.c(1)) + w.c(0.3) * w.x(0)).words());
    code.constraint('L', (w.x(0) - w.c(2)).words());
    ASSERT_EQ(code.load(model), 0);
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_AUTODERIV, 2), 0);
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_SOLVER, 9), 0);
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_MAXLOCALSEARCH, 4), 0);
  }
};

int stop_after_a_search(SolverModel *model, int location, void *) {
  return location == 13 && model->lp_solution && model->lp_solution->msw_passes >= 1 ? 1 : 0;
}

TEST_F(MultistartRequestTest, TheLocalSearchesLeaveTheParameterBlocksUnchanged) {
  const struct {
    const char *name;
    std::function<void(SolverModel *)> set_up;
  } cases[] = {
      {"a full run", [](SolverModel *) {}},
      {"an iteration limit of 1",
       [](SolverModel *m) { ASSERT_EQ(ZKsetModelDouParameter(m, ZK_DPARAM_NLP_ITRLMT, 1), 0); }},
      {"a used-up time limit",
       [](SolverModel *m) { ASSERT_EQ(ZKsetModelDouParameter(m, ZK_DPARAM_SOLVER_TIMLMT, 0), 0); }},
      {"a stop after the first search",
       [](SolverModel *m) { ASSERT_EQ(ZKsetCallback(m, stop_after_a_search, nullptr), 0); }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    load_two_wells();
    c.set_up(model);
    const ParamBlockBytes before = param_block_bytes(model);
    int status = 0;
    ZKoptimize(model, 0, &status);
    EXPECT_EQ(param_block_bytes(model), before);
  }
}

}  // namespace
