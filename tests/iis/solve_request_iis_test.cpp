// The infeasible-set and unbounded-set searches run their sub-solves on requests: the model's
// parameter blocks come back byte for byte, also when the search ends early at its iteration or
// time budget or at a stop of the progress callback, and for a maximising model whose sense the
// search turns round.
#include <gtest/gtest.h>

#include <functional>

#include "model/solver_model.h"
#include "tests/support/param_block_bytes.h"
#include "tests/support/public_lps.h"
#include "tests/support/tiny_lp.h"
#include "zunka.h"

namespace {

// A nonzero return is the request to stop, made here from the first call on.
int stop_at_once(SolverModel *, int, void *) {
  return 1;
}

struct SearchCase {
  const char *name;
  // Runs on the solved model just before the parameter blocks are recorded. An ASSERT that fails
  // inside it ends only the lambda, but still fails the test.
  std::function<void(SolverModel *)> set_up;
};

const SearchCase kCases[] = {
    {"a full search", [](SolverModel *) {}},
    {"an iteration budget of 1",
     [](SolverModel *m) { ASSERT_EQ(ZKsetModelDouParameter(m, ZK_DPARAM_IIS_ITER_LIMIT, 1), 0); }},
    {"a used-up time budget",
     [](SolverModel *m) { ASSERT_EQ(ZKsetModelIntParameter(m, ZK_IPARAM_IIS_TIME_LIMIT, 0), 0); }},
    {"a callback that stops",
     [](SolverModel *m) { ASSERT_EQ(ZKsetCallback(m, stop_at_once, nullptr), 0); }},
    {"a cut-off, presolve and a solver limit of the caller",
     [](SolverModel *m) {
       // Values the caller has set himself, so a search that changed one for its sub-solves and
       // did not put it back would show in the bytes.
       ASSERT_EQ(ZKsetModelDouParameter(m, ZK_DPARAM_SOLVER_CUTOFFVAL, 5), 0);
       ASSERT_EQ(ZKsetModelIntParameter(m, ZK_IPARAM_LP_PRELEVEL, 126), 0);
       ASSERT_EQ(ZKsetModelDouParameter(m, ZK_DPARAM_LP_ITRLMT, 1000), 0);
     }},
};

struct SolveRequestIisTest : PublicLpFixture {};

TEST_F(SolveRequestIisTest, TheInfeasibleSetSearchGivesTheParameterBlocksBackUnchanged) {
  for (const char *method : {"deletion", "fast scan"}) {
    for (const SearchCase &c : kCases) {
      SCOPED_TRACE(std::string(method) + ", " + c.name);
      // The model is read anew for each case, so that no budget or callback of one case reaches
      // the next.
      read("infeasible/itest6.mps");
      int status = 0;
      ASSERT_EQ(ZKoptimize(model, 0, &status), 0);
      ASSERT_EQ(status, 3);
      // The first letter picks the filter: "deletion" gives method 1 and "fast scan" gives method
      // 5.
      ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_IIS_METHOD, method[0] == 'd' ? 1 : 5), 0);
      ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_IIS_PRINT_LEVEL, 0), 0);
      // The same level as the argument of ZKfindIIS below, so the comparison does not depend on
      // how the call handles its level.
      ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_IIS_ANALYZE_LEVEL, 1), 0);
      // Must follow the solve, which has to reach status 3 without being cut short by the limits
      // or the callback.
      c.set_up(model);
      const ParamBlockBytes before = param_block_bytes(model);
      // The return code is left open, as some cases end early by design. What counts is that the
      // blocks match on every way out.
      ZKfindIIS(model, 1);
      EXPECT_EQ(param_block_bytes(model), before);
    }
  }
}

TEST_F(SolveRequestIisTest, AMaximisingModelComesBackWithItsSenseAndBlocks) {
  fresh();
  TinyLp lp = infeasible_lp();
  lp.sense = -1;
  ASSERT_EQ(load_tiny_lp(model, lp), 0);
  int status = 0;
  ASSERT_EQ(ZKoptimize(model, 0, &status), 0);
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_IIS_ANALYZE_LEVEL, 1), 0);
  const ParamBlockBytes before = param_block_bytes(model);
  EXPECT_EQ(ZKfindIIS(model, 1), 0);
  EXPECT_EQ(param_block_bytes(model), before);
  int sense = 0;
  // Read through the public query as well, so a lost sense is reported as such and not only as
  // differing bytes.
  ASSERT_EQ(ZKgetModelIntParameter(model, ZK_IPARAM_OBJSENSE, &sense), 0);
  EXPECT_EQ(sense, -1);
}

TEST_F(SolveRequestIisTest, TheUnboundedSetSearchGivesTheParameterBlocksBackUnchanged) {
  for (const SearchCase &c : kCases) {
    SCOPED_TRACE(c.name);
    fresh();
    ASSERT_EQ(load_tiny_lp(model, unbounded_lp()), 0);
    int status = 0;
    // Status 4 is needed here, the unbounded outcome, where the infeasible cases above need 3.
    ASSERT_EQ(ZKoptimize(model, 1, &status), 0);
    ASSERT_EQ(status, 4);
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_IUS_ANALYZE_LEVEL, 1), 0);
    // The same cases serve both searches, so the budgets named for the infeasible set are also in
    // place during this one.
    c.set_up(model);
    const ParamBlockBytes before = param_block_bytes(model);
    ZKfindIUS(model, 1);
    EXPECT_EQ(param_block_bytes(model), before);
  }
}

}  // namespace
