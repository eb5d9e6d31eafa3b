// A variable fixed by a row of its own, X(1) = 1, in a nonlinear objective: the structural
// analyzer fixes it, so the solve takes the iterations of the same variable fixed by its
// bounds, with first derivatives alone and with exact second derivatives.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "callable_fixture.h"

namespace {

class NlpFixedVariableTest : public CallableTest {
 protected:
  // Solves the chained Rosenbrock function over 50 variables with X(1) fixed by `fixing`; the
  // iterations the solution report gives, -1 when it gives none.
  int iterations(const std::string &fixing, int secord) {
    const std::string script =
        "MODEL:\n"
        "SETS:\nS /1..50/: X;\nENDSETS\n"
        "MIN = @SUM(S(I) | I #LT# 50: 100 * (X(I + 1) - X(I)^2)^2 + (1 - X(I))^2);\n"
        "@FOR(S: @FREE(X));\n" +
        fixing +
        "\nEND\n"
        "SET SECORD " +
        std::to_string(secord) + "\nGO\nQUIT\n";
    EXPECT_EQ(run(script), TPO_OK);
    const std::string log = fileText("run.log");
    const std::string label = "Total solver iterations:";
    const size_t at = log.find(label);
    return at == std::string::npos ? -1 : std::stoi(log.substr(at + label.size()));
  }
};

TEST_F(NlpFixedVariableTest, ARowThatFixesAVariableCostsTheIterationsOfItsBounds) {
  for (const int secord : {0, 1}) {
    const int by_row = iterations("X(1) = 1;", secord);
    const int by_bounds = iterations("@BND(1, X(1), 1);", secord);
    ASSERT_GT(by_bounds, 0) << "SECORD " << secord;
    EXPECT_LE(std::abs(by_row - by_bounds), 2)
        << "SECORD " << secord << ": " << by_row << " against " << by_bounds;
  }
}

}  // namespace
