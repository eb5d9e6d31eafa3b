// Log routines of models and environments, and the Java handle tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/log_callbacks.h"
#include "model/solver_env.h"
#include "model/solver_model.h"
#include "tests/support/model_access.h"
#include "zunka.h"

namespace {

// Covers two kinds of user hooks: routines that receive log lines, and opaque Java handles stored
// for an environment or a model. For a model, the user's routine is called through an adaptor,
// which sets the query state for the time of the call, whereas an environment keeps the routine
// exactly as given. The log tests pass a Received as user data, which receive_line() fills and
// whose answer it returns. The handle tests check the order of the argument checks and where the
// values are kept.
struct LogTest : ::testing::Test {
  void SetUp() override {
    int error = -1;
    env = ZKcreateEnv(&error, nullptr);
    model = ZKcreateModel(env, &error);
    ASSERT_NE(model, nullptr);
  }
  void TearDown() override { ZKdeleteEnv(&env); }

  SolverEnv *env = nullptr;
  SolverModel *model = nullptr;
};

struct Received {
  std::vector<std::string> lines;
  std::vector<int> query_states;
  void *handle = nullptr;
  int answer = 0;
};

// The handle is cast to a model, so this routine may run for models only. The environment test
// just stores it and never calls it. The text is copied, which keeps the lines readable after the
// call.
int receive_line(void *handle, const char *text, void *data) {
  auto *got = static_cast<Received *>(data);
  got->handle = handle;
  got->lines.emplace_back(text);
  got->query_states.push_back(static_cast<SolverModel *>(handle)->query_state);
  return got->answer;
}

TEST_F(LogTest, LinesReachTheRoutineWithItsUserData) {
  Received got;
  got.answer = 5;
  EXPECT_EQ(ZKsetModelLogfunc(model, receive_line, &got), 0);
  // Called with the model's own log_cb_data, as the adaptor passes that pointer on to the user's
  // routine. The 5 is the routine's answer coming back through the adaptor.
  EXPECT_EQ(model->log_cb(model, "first line", model->log_cb_data), 5);
  model_forward_log_line(model, "barrier line");
  EXPECT_EQ(got.handle, model);
  EXPECT_EQ(got.lines, (std::vector<std::string>{"first line", "barrier line"}));
}

TEST_F(LogTest, RemovedRoutineReportsNothing) {
  Received got;
  ZKsetModelLogfunc(model, receive_line, &got);
  EXPECT_EQ(ZKsetModelLogfunc(model, nullptr, &got), 0);
  EXPECT_EQ(model->log_cb, nullptr);
  EXPECT_EQ(model->user_log_cb, nullptr);
  // Removing the routine clears both function pointers but still stores the data pointer that came
  // with the call.
  EXPECT_EQ(model->log_cb_data, &got);
  model_forward_log_line(model, "lost");
  // A null model is accepted and the line is dropped.
  model_forward_log_line(nullptr, "nowhere");
  EXPECT_TRUE(got.lines.empty());
}

TEST_F(LogTest, RoutineRunsInTheCallbackQueryState) {
  Received got;
  ZKsetModelLogfunc(model, receive_line, &got);
  model->callback_query_mode = -1;  // a working model whose callbacks may not query
  model->log_cb(model, "line", model->log_cb_data);
  // The routine saw the model's callback_query_mode as its query state, so log_cb cannot be the
  // user's routine itself but wraps it.
  EXPECT_EQ(got.query_states, (std::vector<int>{-1}));
  EXPECT_EQ(model->query_state, 0);
}

TEST_F(LogTest, AdaptorWithoutUserRoutineAnswersTheQueryMode) {
  model->callback_query_mode = 2;
  // Starts from a state other than 0, which shows that the adaptor ends by setting 0 and does not
  // restore the earlier value.
  set_query_state(model, 7);
  EXPECT_EQ(model_log_adaptor(model, "line", nullptr), 2);
  EXPECT_EQ(model->query_state, 0);
}

TEST_F(LogTest, MissingHandlesGive2010) {
  EXPECT_EQ(ZKsetModelLogfunc(nullptr, receive_line, nullptr), ZKERR_NULL_POINTER);
  EXPECT_EQ(ZKsetEnvLogfunc(nullptr, receive_line, nullptr), ZKERR_NULL_POINTER);
}

TEST_F(LogTest, EnvironmentRoutineIsStoredAsGiven) {
  int data = 0;
  EXPECT_EQ(ZKsetEnvLogfunc(env, receive_line, &data), 0);
  // Compared with the user's function itself: there is no adaptor in between for environments.
  EXPECT_EQ(env->log_cb, receive_line);
  EXPECT_EQ(env->log_cb_data, &data);
  EXPECT_EQ(ZKsetEnvLogfunc(env, nullptr, nullptr), 0);
  EXPECT_EQ(env->log_cb, nullptr);
}

TEST_F(LogTest, EnvironmentHandleTableCallsCheckInOrder) {
  int a = 0;
  void *handle = &a;
  void *out = &a;
  const struct {
    SolverEnv *env;
    int kind, index;
    void **handle;
    // The same code is expected from the set and the get call. Indices run from 0 to 99, so 99
    // passes and 100 is refused.
    int expected;
  } cases[] = {
      {nullptr, 0, 0, &handle, ZKERR_NULL_POINTER},
      {env, 0, 100, nullptr, 0},  // a NULL handle pointer ends the call before the index check
      {env, 0, 100, &handle, ZKERR_INDEX_OUT_OF_RANGE},
      {env, 1, -1, &handle, ZKERR_INDEX_OUT_OF_RANGE},
      {env, 3, 5, &handle, 0},  // unknown kind: nothing stored, still 0
      {env, 2, 99, &handle, 0},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(ZKsetJavaHandle(c.env, c.kind, c.index, c.handle), c.expected)
        << "set kind " << c.kind << " index " << c.index;
    // A null handle in the table also means a null output here, so both calls take the same early
    // exit.
    EXPECT_EQ(ZKgetJavaHandle(c.env, c.kind, c.index, c.handle ? &out : nullptr), c.expected)
        << "get kind " << c.kind << " index " << c.index;
  }
}

TEST_F(LogTest, EnvironmentHandlesAreKeptPerKindAndIndex) {
  int a = 0, b = 0;
  void *first = &a, *second = &b;
  ASSERT_EQ(ZKsetJavaHandle(env, 1, 5, &first), 0);
  // Same index but another kind: the two values must not overwrite each other.
  ASSERT_EQ(ZKsetJavaHandle(env, 0, 5, &second), 0);
  void *out = nullptr;
  EXPECT_EQ(ZKgetJavaHandle(env, 1, 5, &out), 0);
  EXPECT_EQ(out, &a);
  EXPECT_EQ(ZKgetJavaHandle(env, 0, 5, &out), 0);
  EXPECT_EQ(out, &b);
  // A slot of a known kind that was never set gives null and counts as success. An unknown kind
  // also returns 0 but leaves the output as it was.
  EXPECT_EQ(ZKgetJavaHandle(env, 2, 5, &out), 0);
  EXPECT_EQ(out, nullptr);
  void *untouched = &a;
  EXPECT_EQ(ZKgetJavaHandle(env, 3, 5, &untouched), 0);
  EXPECT_EQ(untouched, &a);
}

TEST_F(LogTest, ModelHandlesNeedSettingFirstAndLiveInTheRoot) {
  void *h[12] = {};
  auto get = [&](SolverModel *m) {
    return ZKgetModelJavaHandles(m, &h[0], &h[1], &h[2], &h[3], &h[4], &h[5], &h[6], &h[7], &h[8],
                                 &h[9], &h[10], &h[11]);
  };
  // Until a first set call there is no handle table, and the query says so instead of returning
  // twelve nulls.
  EXPECT_EQ(get(model), ZKERR_INFO_NOT_AVAILABLE);
  EXPECT_EQ(get(nullptr), ZKERR_NULL_POINTER);
  int third = 0;
  void *given = &third;
  EXPECT_EQ(ZKsetModelJavaHandles(model, nullptr, nullptr, &given, nullptr, nullptr, nullptr,
                                  nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
            0);
  // Filled with a non-null pointer beforehand, so the nulls found in the other eleven slots were
  // written by the query.
  for (void *&slot : h) slot = &third;
  EXPECT_EQ(get(model), 0);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(h[i], i == 2 ? &third : nullptr) << "slot " << i;

  // A derived model keeps its handles in its parent.
  int error = 0;
  SolverModel *derived = ZKcreateModel(env, &error);
  link_derived_model(derived, model);
  int last = 0;
  void *given_last = &last;
  EXPECT_EQ(ZKsetModelJavaHandles(derived, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                  nullptr, nullptr, nullptr, nullptr, nullptr, &given_last),
            0);
  EXPECT_EQ(derived->java_handles, nullptr);
  // Reading through the parent finds the handle set through the derived model. The third slot
  // still has its old value, so a null argument leaves a slot unchanged.
  EXPECT_EQ(get(model), 0);
  EXPECT_EQ(h[11], &last);
  EXPECT_EQ(h[2], &third);
  EXPECT_EQ(ZKsetModelJavaHandles(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                  nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
            ZKERR_NULL_POINTER);
}

}  // namespace
