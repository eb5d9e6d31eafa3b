// Runs the C-compiled calls of c_api_calls.c against the shared library.
#include <gtest/gtest.h>

extern "C" int c_api_version_call(void);
extern "C" int c_api_error_message_call(void);
extern "C" int c_api_file_error_call(void);

TEST(CApi, VersionCallFromC) { EXPECT_EQ(c_api_version_call(), 0); }
TEST(CApi, ErrorMessageCallFromC) { EXPECT_EQ(c_api_error_message_call(), 0); }
TEST(CApi, FileErrorCallFromC) { EXPECT_EQ(c_api_file_error_call(), 0); }
