// The instruction-list calls of the public interface, made from C.
#include <gtest/gtest.h>

extern "C" int c_api_instruct_load_call(void);
extern "C" int c_api_row_wise_call(void);
extern "C" int c_api_local_nlp_call(void);

TEST(CApiInstruct, LoadAndReadBackFromC) {
  EXPECT_EQ(c_api_instruct_load_call(), 0);
}
TEST(CApiInstruct, RowWiseBuilderFromC) {
  EXPECT_EQ(c_api_row_wise_call(), 0);
}
TEST(CApiInstruct, ANonlinearModelSolvesToItsLocalOptimumFromC) {
  EXPECT_EQ(c_api_local_nlp_call(), 0);
}
