// Runs the C-compiled structure calls of structure_calls.c against the shared library.
#include <gtest/gtest.h>

extern "C" int c_api_quadratic_and_cones(void);
extern "C" int c_api_sets_and_semicont(void);
extern "C" int c_api_nonlinear_structure(void);

TEST(CApiStructure, QuadraticTermsAndConesFromC) {
  EXPECT_EQ(c_api_quadratic_and_cones(), 0);
}
TEST(CApiStructure, SetsAndSemicontinuousVariablesFromC) {
  EXPECT_EQ(c_api_sets_and_semicont(), 0);
}
TEST(CApiStructure, NonlinearStructureFromC) {
  EXPECT_EQ(c_api_nonlinear_structure(), 0);
}
