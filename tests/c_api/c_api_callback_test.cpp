// Runs the C-compiled callback setter, callback query and formatted report calls of
// c_api_callback_calls.c against the shared library.
#include <gtest/gtest.h>

extern "C" int c_api_callback_calls(void);
extern "C" int c_api_callback_query_calls(void);

TEST(CApi, CallbackSettersFromC) {
  EXPECT_EQ(c_api_callback_calls(), 0);
}
TEST(CApi, CallbackQueriesAndFormattedReportsFromC) {
  EXPECT_EQ(c_api_callback_query_calls(), 0);
}
