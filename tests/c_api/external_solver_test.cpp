// Runs the C-compiled external-solver calls of external_solver_calls.c against the shared
// library.
#include <gtest/gtest.h>

extern "C" int c_api_external_solver_lifecycle(void);

TEST(CApiExternalSolver, InstallReplaceAndReleaseFromC) {
  EXPECT_EQ(c_api_external_solver_lifecycle(), 0);
}
