// Runs the C-compiled parameter calls of c_api_param_calls.c against the shared library.
#include <gtest/gtest.h>

extern "C" int c_api_param_calls(void);

TEST(CApi, ParameterCallsFromC) {
  EXPECT_EQ(c_api_param_calls(), 0);
}
