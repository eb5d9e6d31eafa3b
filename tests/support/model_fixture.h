// An environment with one model, made before each test and deleted after it.
#ifndef TESTS_SUPPORT_MODEL_FIXTURE_H
#define TESTS_SUPPORT_MODEL_FIXTURE_H

#include <gtest/gtest.h>

#include "zunka.h"

struct ModelFixture : ::testing::Test {
  void SetUp() override {
    int error = -1;
    env = ZKcreateEnv(&error, nullptr);
    ASSERT_NE(env, nullptr);
    model = ZKcreateModel(env, &error);
    ASSERT_NE(model, nullptr);
  }
  void TearDown() override { EXPECT_EQ(ZKdeleteEnv(&env), 0); }
  // Starts again with a new environment and model (for tests that loop over cases).
  void fresh() {
    TearDown();
    SetUp();
  }

  SolverEnv *env = nullptr;
  SolverModel *model = nullptr;
};

#endif
