// Runs the C-compiled calls of basis_dual_calls.c against the shared library.
#include <gtest/gtest.h>

extern "C" int c_api_basis_calls(void);
extern "C" int c_api_dual_calls(void);

TEST(CApi, BasisAlgebraRangesAndRaysFromC) {
  EXPECT_EQ(c_api_basis_calls(), 0);
}
TEST(CApi, TheExplicitDualAndTheDualRouteFromC) {
  EXPECT_EQ(c_api_dual_calls(), 0);
}
