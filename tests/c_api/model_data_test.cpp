// Runs the C-compiled loading and query calls of model_data_calls.c against the shared library.
#include <gtest/gtest.h>

extern "C" int c_api_load_and_query(void);

TEST(CApiModelData, LoadQueryAndInformationFromC) {
  EXPECT_EQ(c_api_load_and_query(), 0);
}
