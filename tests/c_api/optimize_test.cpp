// Runs the C-compiled optimizer calls of optimize_calls.c against the shared library.
#include <gtest/gtest.h>

extern "C" int c_api_optimize_calls(void);
extern "C" int c_api_optimize_stop_call(void);

TEST(CApi, OptimizeAndReadTheSolutionFromC) {
  EXPECT_EQ(c_api_optimize_calls(), 0);
}
TEST(CApi, AProgressRoutineStopsTheSolveFromC) {
  EXPECT_EQ(c_api_optimize_stop_call(), 0);
}
