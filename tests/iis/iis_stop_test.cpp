// A stop asked by the progress routine ends an infeasible-set or unbounded-set search at once,
// whichever filter runs and wherever in a sub-solve the request comes (its closing report
// included), and the search gives the model and its parameters back.
#include <gtest/gtest.h>

#include "tests/iis/model_snapshot.h"
#include "tests/support/public_lps.h"
#include "zunka.h"

namespace {

// Asks to stop from its `stop_from`-th call on and counts the calls after the first request.
struct StopAsker {
  int stop_from = 1;
  int calls = 0;
  int calls_after_stop = 0;
};

int ask_to_stop(SolverModel *, int, void *data) {
  auto *asker = static_cast<StopAsker *>(data);
  ++asker->calls;
  if (asker->calls < asker->stop_from) return 0;
  if (asker->calls > asker->stop_from) ++asker->calls_after_stop;
  return 1;
}

// A stopped search may still run the closing reports of the sub-solve that was stopped and of
// the search itself.
constexpr int kClosingCalls = 3;

struct IisStop : PublicLpFixture {};

TEST_F(IisStop, EveryFilterEndsAtTheFirstStopRequest) {
  for (int method : {1, 3, 4, 5, 6}) {
    for (int stop_from : {1, 2, 5}) {
      read("infeasible/forest6.mps");
      ZKsetModelIntParameter(model, ZK_IPARAM_IIS_PRINT_LEVEL, 0);
      ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_IIS_METHOD, method), 0);
      int status = 0;
      ASSERT_EQ(ZKoptimize(model, 0, &status), 0);
      ASSERT_EQ(status, 3);
      StopAsker asker;
      asker.stop_from = stop_from;
      ASSERT_EQ(ZKsetCallback(model, ask_to_stop, &asker), 0);
      const ModelData before = snapshot(model);
      const int rc = ZKfindIIS(model, 15);
      SCOPED_TRACE("method " + std::to_string(method) + ", stop from call " +
                   std::to_string(stop_from));
      EXPECT_EQ(snapshot(model), before);
      if (asker.calls < stop_from) {
        // The search ended before the request: only the fast scan, with one sub-solve, may.
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(method, 5);
        continue;
      }
      EXPECT_EQ(rc, ZKERR_USER_INTERRUPT);
      EXPECT_LE(asker.calls_after_stop, kClosingCalls);
    }
  }
}

TEST_F(IisStop, TheUnboundedSetSearchEndsAtTheFirstStopRequest) {
  // stocfor1 without its row 6 is unbounded; method 1 tests one column per sub-solve.
  for (int method : {0, 1}) {
    for (int stop_from : {1, 2, 5}) {
      fresh();
      const std::string path =
          dir.write("model.mps", mpstest::fixture_text("netlib/stocfor1.mps.gz"));
      ASSERT_EQ(ZKreadMPSFile(model, path.c_str(), 1), 0);
      int row = 6;
      char free_row = 'N';
      ASSERT_EQ(ZKmodifyConstraintType(model, 1, &row, &free_row), 0);
      ZKsetModelIntParameter(model, ZK_IPARAM_IIS_PRINT_LEVEL, 0);
      ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_IIS_METHOD, method), 0);
      int status = 0;
      ASSERT_EQ(ZKoptimize(model, 0, &status), 0);
      ASSERT_EQ(status, 4);
      // Only the forced calls of the closing reports: each request comes as a sub-solve ends.
      ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_CALLBACKFREQ, 1e6), 0);
      StopAsker asker;
      asker.stop_from = stop_from;
      ASSERT_EQ(ZKsetCallback(model, ask_to_stop, &asker), 0);
      const ModelData before = snapshot(model);
      const int rc = ZKfindIUS(model, 9);
      SCOPED_TRACE("method " + std::to_string(method) + ", stop from call " +
                   std::to_string(stop_from));
      EXPECT_EQ(snapshot(model), before);
      if (asker.calls < stop_from) continue;
      EXPECT_EQ(rc, ZKERR_USER_INTERRUPT);
      EXPECT_LE(asker.calls_after_stop, kClosingCalls);
    }
  }
}

TEST_F(IisStop, ASearchKeepsTheFractionOfTheSolverTimeLimit) {
  read("infeasible/itest6.mps");
  ZKsetModelIntParameter(model, ZK_IPARAM_IIS_PRINT_LEVEL, 0);
  ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_SOLVER_TIMLMT, 2.5), 0);
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_IIS_TIME_LIMIT, 100), 0);
  int status = 0;
  ASSERT_EQ(ZKoptimize(model, 0, &status), 0);
  ASSERT_EQ(status, 3);
  ASSERT_EQ(ZKfindIIS(model, 1), 0);
  double limit = 0.0;
  ASSERT_EQ(ZKgetModelDouParameter(model, ZK_DPARAM_SOLVER_TIMLMT, &limit), 0);
  EXPECT_EQ(limit, 2.5);
}

}  // namespace
