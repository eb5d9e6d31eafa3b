// The progress dispatcher: the answer it gives for each combination of callback result, time
// limit and console break; the frequency rule; location 11 during a MIP search; the analysis
// hook of a working copy; and the console-break handler installed only inside a break scope.
#include "model/callback_dispatch.h"

#include <gtest/gtest.h>

#include <csignal>
#include <vector>

#include "core/param_blocks.h"
#include "core/timestamp.h"
#include "model/solver_env.h"
#include "model/solver_model.h"
#include "tests/support/model_access.h"
#include "zunka.h"

namespace {

// Drives callback_dispatch by hand and compares its answer with what the callback and the analysis
// hook saw. Both write into globals that SetUp clears, so each test starts with empty records and
// a callback answer of 0. The pending console break and the SIGINT handler belong to the process,
// not to a model, so a test must not leave them changed for the next.
struct Calls {
  int answer = 0;
  std::vector<int> locations;
  std::vector<SolverModel *> models;
  std::vector<void *> data;
  std::vector<int> query_states;
};
Calls g_calls;

int user_callback(SolverModel *model, int location, void *data) {
  g_calls.locations.push_back(location);
  g_calls.models.push_back(model);
  g_calls.data.push_back(data);
  g_calls.query_states.push_back(model->query_state);
  return g_calls.answer;
}

std::vector<SolverModel *> g_hook_models;
std::vector<void *> g_hook_data;
int analysis_hook(SolverModel *model, int, void *data) {
  g_hook_models.push_back(model);
  g_hook_data.push_back(data);
  return 99;  // ignored
}

struct DispatchTest : ::testing::Test {
  void SetUp() override {
    int error = -1;
    env = ZKcreateEnv(&error, nullptr);
    model = ZKcreateModel(env, &error);
    ASSERT_NE(model, nullptr);
    ZKsetCallback(model, user_callback, nullptr);
    // Frequency 0 lets unforced dispatches reach the callback, so tests that keep this setting
    // need not pass force.
    EXPECT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_CALLBACKFREQ, 0), 0);
    g_calls = Calls{};
    g_hook_models.clear();
    g_hook_data.clear();
    callback_arm_break();
  }
  void TearDown() override {
    callback_arm_break();
    ZKdeleteEnv(&env);
  }
  // A start stamp `seconds` ago.
  static PackedTimeStamp ago(int seconds) {
    PackedTimeStamp now = tstamp_now();
    // Moving the start back lets a limit run out without waiting: ago(10) against a limit of 5
    // seconds is already over.
    now.seconds -= seconds;
    return now;
  }
  SolverEnv *env = nullptr;
  SolverModel *model = nullptr;
};

TEST_F(DispatchTest, AnswersRankTheCallbackOverTheTimeLimitOverTheConsoleBreak) {
  struct Case {
    const char *name;
    int callback_answer;
    bool time_is_up;
    bool break_pending;
    int allow_break;
    int expected;
    // A dispatch uses up a pending break only when the break is its answer. The break stays
    // pending behind a callback stop or a time limit, and on a model that does not allow breaks.
    bool break_still_pending;
  };
  // A non-zero callback answer comes back as a negative code: 5 becomes -5 and -7 stays. An answer
  // of 0 leaves the decision to the time limit and then the break.
  const Case cases[] = {
      {"nothing to report", 0, false, false, 1, 0, false},
      {"a positive callback answer stops", 5, false, false, 1, -5, false},
      {"a negative callback answer stops as it is", -7, false, false, 1, -7, false},
      {"the callback wins over the time limit", 3, true, true, 1, -3, true},
      {"the time limit", 0, true, false, 1, kDispatchTimeLimit, false},
      {"the time limit wins over a break", 0, true, true, 1, kDispatchTimeLimit, true},
      {"a console break", 0, false, true, 1, kDispatchConsoleBreak, false},
      {"breaks not allowed on this model", 0, false, true, 0, 0, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    g_calls.answer = c.callback_answer;
    EXPECT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_ALLOW_CNTRLBREAK, c.allow_break), 0);
    // Some rows leave their break pending, so it must be cleared before the next row.
    callback_arm_break();
    if (c.break_pending) callback_on_break(SIGINT);
    PackedTimeStamp start = c.time_is_up ? ago(10) : tstamp_now();
    EXPECT_EQ(callback_dispatch(model, start, 5.0, kLocDualSimplex, 0), c.expected);
    EXPECT_EQ(callback_break_pending(), c.break_still_pending);
  }
}

// The pending break is a flag, not a count, so the first dispatch clears both. A limit of -1 sets
// no time limit; one that had run out would outrank the break.
TEST_F(DispatchTest, TwoBreaksBeforeADispatchGiveOneStop) {
  callback_on_break(SIGINT);
  callback_on_break(SIGINT);
  EXPECT_EQ(callback_dispatch(model, tstamp_now(), -1.0, 0, 0), kDispatchConsoleBreak);
  EXPECT_EQ(callback_dispatch(model, tstamp_now(), -1.0, 0, 0), 0);
}

TEST_F(DispatchTest, TheFrequencyDecidesWhichCallsReachTheCallback) {
  struct Case {
    double frequency;
    int force;
    bool reaches;
  };
  // A negative frequency lets only forced calls through and 0 lets unforced ones through too. The
  // unforced 1e6 row follows a call that has just reached the callback, so its interval has hardly
  // begun.
  const Case cases[] = {
      {-1.0, 0, false}, {-1.0, 1, true}, {0.0, 0, true}, {1e6, 0, false}, {1e6, 1, true},
  };
  for (const Case &c : cases) {
    g_calls.locations.clear();
    EXPECT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_CALLBACKFREQ, c.frequency), 0);
    // A time limit that has run out is still told when the callback is not due.
    EXPECT_EQ(callback_dispatch(model, ago(10), 1.0, kLocPrimalSimplex, c.force),
              kDispatchTimeLimit);
    EXPECT_EQ(g_calls.locations.size(), c.reaches ? 1u : 0u) << c.frequency << " " << c.force;
  }
}

TEST_F(DispatchTest, EveryLocationButElevenDuringAMipSearchIsPassedOn) {
  set_running_solve(model, RunningSolve::kMip, true);
  for (int location : {0, 1, 5, 12, 20, 21, -999})
    callback_dispatch(model, tstamp_now(), -1, location, 1);
  EXPECT_EQ(g_calls.locations, (std::vector<int>{0, 1, 5, 12, 20, 21, -999}));
  g_calls.locations.clear();
  // The end-of-solve location is held back even when forced, but the time limit is still answered.
  EXPECT_EQ(callback_dispatch(model, ago(10), 1.0, kLocSolveEnd, 1), kDispatchTimeLimit);
  EXPECT_TRUE(g_calls.locations.empty());
  // With the flag cleared the same location arrives, so it was the running MIP search that held it
  // back.
  set_running_solve(model, RunningSolve::kMip, false);
  callback_dispatch(model, tstamp_now(), -1, kLocSolveEnd, 1);
  EXPECT_EQ(g_calls.locations, std::vector<int>{kLocSolveEnd});
}

TEST_F(DispatchTest, AWorkingCopyReportsToTheParentsHookWithTheParentsData) {
  int error = -1;
  SolverModel *copy = ZKcreateModel(env, &error);
  int parent_data = 0, copy_data = 0;
  model->aux_progress_cb = analysis_hook;
  model->progress_cb_data = &parent_data;
  link_derived_model(copy, model);
  ZKsetCallback(copy, user_callback, &copy_data);
  EXPECT_EQ(ZKsetModelDouParameter(copy, ZK_DPARAM_CALLBACKFREQ, 0), 0);
  // This value must show up as query_state during the callback and be gone afterwards.
  copy->callback_query_mode = -1;
  callback_dispatch(copy, tstamp_now(), -1.0, kLocPresolve, 0);
  EXPECT_EQ(g_calls.models, std::vector<SolverModel *>{copy});
  EXPECT_EQ(g_calls.data, std::vector<void *>{&copy_data});
  EXPECT_EQ(g_calls.query_states, std::vector<int>{-1});  // the copy refuses queries meanwhile
  EXPECT_EQ(copy->query_state, 0);
  EXPECT_EQ(g_hook_models, std::vector<SolverModel *>{model});
  EXPECT_EQ(g_hook_data, std::vector<void *>{&parent_data});
}

TEST_F(DispatchTest, ADueCallWithoutCallbacksStillRestartsTheFrequencyClock) {
  ZKsetCallback(model, nullptr, nullptr);
  model->last_callback_stamp = {0, 0};
  // Starting from 0, the value can be positive below only if it was written during this dispatch.
  model->last_callback_mono_ms = 0;
  callback_dispatch(model, tstamp_now(), -1.0, 0, 1);
  PackedTimeStamp now = tstamp_cpu();
  EXPECT_LE(tstamp_seconds(tstamp_diff(&now, &model->last_callback_stamp)), 1.0);
  EXPECT_GT(model->last_callback_mono_ms, 0);
}

void (*current_sigint_handler())(int) {
  struct sigaction now {};
  sigaction(SIGINT, nullptr, &now);
  return now.sa_handler;
}

// Differs from callback_on_break, so the test can tell a handler put back from one left installed.
void other_handler(int) {}

TEST_F(DispatchTest, SigintIsCaughtOnlyInsideABreakScopeOfAModelThatAllowsIt) {
  struct sigaction mine {
  }, saved{};
  mine.sa_handler = other_handler;
  sigaction(SIGINT, &mine, &saved);
  EXPECT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_ALLOW_CNTRLBREAK, 0), 0);
  {
    BreakScope scope(model);
    EXPECT_EQ(current_sigint_handler(), other_handler);
  }
  EXPECT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_ALLOW_CNTRLBREAK, 1), 0);
  {
    BreakScope outer(model);
    EXPECT_EQ(current_sigint_handler(), callback_on_break);
    {
      BreakScope inner(model);
      // raise returns only after the handler has run, so the flag can be checked at once. The
      // break outlives the inner scope and is answered by the dispatch in the outer one.
      raise(SIGINT);
      EXPECT_TRUE(callback_break_pending());
    }
    // The end of a nested scope must leave the handler in place, as the outer scope still relies
    // on it.
    EXPECT_EQ(current_sigint_handler(), callback_on_break);
    EXPECT_EQ(callback_dispatch(model, tstamp_now(), -1.0, 0, 0), kDispatchConsoleBreak);
  }
  EXPECT_EQ(current_sigint_handler(), other_handler);
  // Puts back the handler found at the start. The checks above are EXPECTs, so a failed one does
  // not skip this line.
  sigaction(SIGINT, &saved, nullptr);
}

}  // namespace
