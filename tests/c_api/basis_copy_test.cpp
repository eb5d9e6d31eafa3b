// Runs the C-compiled calls of basis_copy_calls.c against the shared library.
#include <gtest/gtest.h>

extern "C" int c_api_basis_copy_calls(void);
extern "C" int c_api_loaded_solution_calls(void);

TEST(CApi, ACopyTakesTheOptimalBasisFromC) {
  EXPECT_EQ(c_api_basis_copy_calls(), 0);
}
TEST(CApi, StartPointsSolutionsAndBlocksLoadedFromC) {
  EXPECT_EQ(c_api_loaded_solution_calls(), 0);
}
