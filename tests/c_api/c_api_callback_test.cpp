// Runs the C-compiled callback setter calls of c_api_callback_calls.c against the shared
// library.
#include <gtest/gtest.h>

extern "C" int c_api_callback_calls(void);

TEST(CApi, CallbackSettersFromC) {
  EXPECT_EQ(c_api_callback_calls(), 0);
}
