// Runs the C-compiled environment and model calls of env_model_calls.c against the shared
// library.
#include <gtest/gtest.h>

extern "C" int c_api_env_model_lifecycle(void);
extern "C" int c_api_log_and_handles(void);

TEST(CApiEnvModel, LifecycleFromC) {
  EXPECT_EQ(c_api_env_model_lifecycle(), 0);
}
TEST(CApiEnvModel, LogRoutinesAndHandlesFromC) {
  EXPECT_EQ(c_api_log_and_handles(), 0);
}
