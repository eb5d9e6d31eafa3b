// Progress reports: the model counters of the status updates, the generator and solver progress
// records, the progress callback's interrupt request in its two ways back to the engine (the
// latched flag and the request word of the progress record), and the values the callback reads.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "callable_fixture.h"
#include "engine/core/progress_fields.h"

namespace {

// A progress callback that answers from a list (0 after it) and counts its calls.
struct ProgressAnswers {
  std::vector<int> answers;
  int calls = 0;
  int vars_seen = -1;
};

int answerProgress(TpoEnv *env, int reserved, void *user_data) {
  auto *p = static_cast<ProgressAnswers *>(user_data);
  EXPECT_EQ(reserved, 0);
  ZKgetCallbackInfoTpo(env, TPO_INFO_NUM_VARS, &p->vars_seen);
  const int answer = p->calls < static_cast<int>(p->answers.size()) ? p->answers[p->calls] : 0;
  ++p->calls;
  return answer;
}

class ProgressTest : public CallableTest {
 protected:
  ProgressTest() { ZKsetCallbackSolverTpo(env, answerProgress, &progress); }
  void **ctx() { return &slot_; }
  void update(int code, int value) { tarpd::STATUPD(ctx(), &code, &value); }
  int info(int code) {
    int value = -1;
    EXPECT_EQ(ZKgetCallbackInfoTpo(env, code, &value), TPO_OK);
    return value;
  }
  int interrupt() {
    int flag = -1;
    tarpd::USERINTERRUPT(ctx(), &flag);
    return flag;
  }

  ProgressAnswers progress;

 private:
  void *slot_ = env;
};

TEST_F(ProgressTest, StatusUpdateStoresTheCounterOfItsCode) {
  const struct {
    int code;
    int info_code;
  } cases[] = {
      {1, TPO_INFO_NUM_VARS},     {-2, TPO_INFO_NUM_CONS},       {3, TPO_INFO_NUM_NONZEROS},
      {4, TPO_INFO_NUM_INT_VARS}, {5, TPO_INFO_NUM_NL_NONZEROS}, {6, TPO_INFO_NUM_NL_CONS},
      {-7, TPO_INFO_NUM_NL_VARS},
  };
  int value = 10;
  for (const auto &c : cases) {
    update(c.code, ++value);
    EXPECT_EQ(info(c.info_code), value) << c.code;
  }
  EXPECT_EQ(progress.calls, 7);
  // The callback reads the value just reported.
  update(1, 99);
  EXPECT_EQ(progress.vars_seen, 99);
}

TEST_F(ProgressTest, StartOfASolveResetsTheCountersWithoutACall) {
  update(1, 5);
  update(8, 3);  // no counter of its own: stored nowhere, but reported
  update(0, 1);  // end of a model action: only a call
  EXPECT_EQ(progress.calls, 3);
  EXPECT_EQ(info(TPO_INFO_NUM_VARS), 5);
  update(0, 0);
  EXPECT_EQ(progress.calls, 3);
  EXPECT_EQ(info(TPO_INFO_NUM_VARS), 0);
}

TEST_F(ProgressTest, WithoutProgressCallbackNothingIsStored) {
  ZKsetCallbackSolverTpo(env, nullptr, nullptr);
  update(1, 5);
  EXPECT_EQ(info(TPO_INFO_NUM_VARS), 0);
  int record[1 + 16] = {};
  double values[1 + 6] = {};
  record[kProgNonzeros] = 40;
  record[kProgInterrupt] = 1;
  tarpd::WATSUPGEN(ctx(), record, values);
  EXPECT_EQ(record[kProgInterrupt], 0);
  EXPECT_EQ(info(TPO_INFO_NUM_NONZEROS), 0);
}

TEST_F(ProgressTest, InterruptRequestIsLatchedUntilTheNextSolveStarts) {
  progress.answers = {1, 0, 0};
  EXPECT_EQ(interrupt(), 0);
  update(1, 10);
  EXPECT_EQ(interrupt(), 1);
  update(2, 20);
  update(3, 30);
  EXPECT_EQ(interrupt(), 1);
  update(0, 0);
  EXPECT_EQ(interrupt(), 0);
}

TEST_F(ProgressTest, ProgressRecordsCarryValuesInAndTheInterruptRequestOut) {
  int record[1 + 16] = {};
  double values[1 + 6] = {};
  record[kProgIterations] = 12;
  record[kProgSteps] = 3;
  record[kProgNonzeros] = 40;
  record[kProgNlNonzeros] = 4;
  record[kProgNlConstraints] = 2;
  record[kProgNlVariables] = 1;
  values[kProgInfeasibility] = 0.5;
  values[kProgObjective] = 7.25;
  values[kProgBound] = 6.0;
  values[kProgBestObjective] = 7.5;
  progress.answers = {1, 0};
  tarpd::NWATSUPC(ctx(), record, values);
  EXPECT_EQ(record[kProgInterrupt], 1);
  EXPECT_EQ(info(TPO_INFO_ITERATIONS), 12);
  EXPECT_EQ(info(TPO_INFO_STEPS), 3);
  double d = 0.0;
  EXPECT_EQ(ZKgetCallbackInfoTpo(env, TPO_INFO_BOUND, &d), TPO_OK);
  EXPECT_EQ(d, 6.0);
  EXPECT_EQ(ZKgetCallbackInfoTpo(env, TPO_INFO_BEST_OBJECTIVE, &d), TPO_OK);
  EXPECT_EQ(d, 7.5);

  tarpd::WATSUPGEN(ctx(), record, values);
  EXPECT_EQ(record[kProgInterrupt], 0);
  EXPECT_EQ(info(TPO_INFO_NUM_NONZEROS), 40);
  EXPECT_EQ(info(TPO_INFO_NUM_NL_NONZEROS), 4);
  EXPECT_EQ(info(TPO_INFO_NUM_NL_CONS), 2);
  EXPECT_EQ(info(TPO_INFO_NUM_NL_VARS), 1);
  // The request word is rewritten at every report; it does not touch the latch.
  EXPECT_EQ(interrupt(), 0);
}

// Every incumbent the integer solve finds reaches the engine at once: the solver callback reads
// the latest incumbent's values while the solve runs, before the engine takes the final solution.
struct IncumbentReads {
  std::vector<std::vector<double>> values;
};

int readIncumbent(TpoEnv *env, int, void *user_data) {
  double x[2] = {-1.0, -1.0};
  if (ZKgetCallbackVarPrimalTpo(env, "X", x) == TPO_OK) {
    static_cast<IncumbentReads *>(user_data)->values.push_back({x[0], x[1]});
  }
  return 0;
}

class IncumbentTest : public CallableTest {};

TEST_F(IncumbentTest, TheSolverCallbackReadsTheIncumbentDuringAnIntegerSolve) {
  IncumbentReads reads;
  ZKsetCallbackSolverTpo(env, readIncumbent, &reads);
  EXPECT_EQ(run("MODEL:\n"
                "SETS: S /1..2/: X; ENDSETS\n"
                "MAX = 3 * X(1) + 2 * X(2);\n"
                "X(1) + X(2) <= 4.5;\n"
                "X(1) <= 2.5;\n"
                "@FOR(S: @GIN(X));\n"
                "END\n"
                "GO\n"
                "QUIT\n"),
            TPO_OK);
  ASSERT_FALSE(reads.values.empty()) << "no incumbent was readable during the solve";
  // Every value read is an integer point of the model; the last is the optimum (2, 2).
  for (const std::vector<double> &x : reads.values) {
    EXPECT_EQ(x[0], std::round(x[0]));
    EXPECT_EQ(x[1], std::round(x[1]));
    EXPECT_LE(x[0] + x[1], 4.5);
  }
  EXPECT_EQ(reads.values.back(), (std::vector<double>{2.0, 2.0}));
}

}  // namespace
