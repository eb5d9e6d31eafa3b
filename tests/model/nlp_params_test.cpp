// The nonlinear solvers' settings as a model's parameter exports show them: the defaults a
// fresh model copies from its environment, the integer view of the iteration limit, and the
// values the setters refuse.
#include <gtest/gtest.h>

#include "zunka.h"

namespace {

struct NlpParams : ::testing::Test {
  void SetUp() override {
    int error = -1;
    env = ZKcreateEnv(&error, nullptr);
    ASSERT_EQ(error, 0);
    model = ZKcreateModel(env, &error);
    ASSERT_EQ(error, 0);
  }
  void TearDown() override { ZKdeleteEnv(&env); }
  SolverEnv *env = nullptr;
  SolverModel *model = nullptr;
};

TEST_F(NlpParams, FreshModelHoldsTheDefaults) {
  int i = 0;
  double d = 0;
  ASSERT_EQ(ZKgetModelIntParameter(model, ZK_IPARAM_NLP_ITRLMT, &i), 0);
  EXPECT_EQ(i, 20000);
  ASSERT_EQ(ZKgetModelDouParameter(model, ZK_DPARAM_NLP_FEASTOL, &d), 0);
  EXPECT_EQ(d, 1e-6);
  ASSERT_EQ(ZKgetModelDouParameter(model, ZK_DPARAM_NLP_PSTEP_FINITEDIFF, &d), 0);
  EXPECT_EQ(d, 5e-7);
  ASSERT_EQ(ZKgetModelIntParameter(model, ZK_IPARAM_NLP_SOLVER, &i), 0);
  EXPECT_EQ(i, 7);
}

// No limit is stored as -1 and read through the integer view as the largest int.
TEST_F(NlpParams, UnlimitedIterationsReadAsTheLargestInt) {
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_ITRLMT, -1), 0);
  int i = 0;
  double d = 0;
  ASSERT_EQ(ZKgetModelIntParameter(model, ZK_IPARAM_NLP_ITRLMT, &i), 0);
  EXPECT_EQ(i, 2147483647);
  ASSERT_EQ(ZKgetModelDouParameter(model, 228, &d), 0);
  EXPECT_EQ(d, -1.0);
  // The environment's block is not the model's.
  ASSERT_EQ(ZKgetEnvIntParameter(env, ZK_IPARAM_NLP_ITRLMT, &i), 0);
  EXPECT_EQ(i, 20000);
}

TEST_F(NlpParams, OutOfRangeValuesAreRefusedAndTheOldValueKept) {
  struct IntCase {
    int id;
    int value;
    int old;
  };
  const IntCase ints[] = {{ZK_IPARAM_NLP_SOLVER, 3, 7},         {ZK_IPARAM_NLP_SOLVER, 11, 7},
                          {ZK_IPARAM_NLP_STALL_ITRLMT, 1, 100}, {ZK_IPARAM_NLP_ITRLMT, -2, 20000},
                          {ZK_IPARAM_NLP_DERIV_DIFFTYPE, 4, 0}, {ZK_IPARAM_NLP_SUBSOLVER, -1, 0}};
  for (const IntCase &c : ints) {
    EXPECT_EQ(ZKsetModelIntParameter(model, c.id, c.value), ZKERR_PARAMETER_OUT_OF_RANGE)
        << c.id << " = " << c.value;
    int i = 0;
    ASSERT_EQ(ZKgetModelIntParameter(model, c.id, &i), 0);
    EXPECT_EQ(i, c.old) << c.id;
  }
  struct DoubleCase {
    int id;
    double value;
    double old;
  };
  const DoubleCase doubles[] = {{ZK_DPARAM_NLP_FEASTOL, 0.0, 1e-6},
                                {ZK_DPARAM_NLP_FEASTOL, 1.0, 1e-6},
                                {ZK_DPARAM_NLP_PSTEP_FINITEDIFF, 0.0, 5e-7}};
  for (const DoubleCase &c : doubles) {
    EXPECT_EQ(ZKsetModelDouParameter(model, c.id, c.value), ZKERR_PARAMETER_OUT_OF_RANGE)
        << c.id << " = " << c.value;
    double d = 0;
    ASSERT_EQ(ZKgetModelDouParameter(model, c.id, &d), 0);
    EXPECT_EQ(d, c.old) << c.id;
  }
}

}  // namespace
