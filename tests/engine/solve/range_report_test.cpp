// The range report on models solved by the library, with the ranges the solve fetches: the
// layout with the default settings character for character, unlimited and nonlinear items, items
// the generator kept out of the loaded model, a model without constraints, and the messages.
#include "engine/solve/range_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/workmem.h"
#include "engine/solve/solve_status.h"
#include "tests/engine/solve/solved_model.h"

namespace {

class RangeReport : public SolvedModelTest {
 protected:
  // max 20 a + 30 c subject to a <= 60, c <= 50, a + 2c <= 120; optimum a = 60, c = 30. The
  // coefficient of a may fall by 5 (to 15, where c takes over) and rise without limit; that of c
  // may rise by 10 and fall by 30. A_LIMIT may move from 20 to 120, C_LIMIT down to 30, LABOR
  // from 60 to 160.
  void solveProduction(const std::vector<std::string> &extra = {}) {
    std::vector<std::string> lines = {"[PROFIT] MAX = 20 * A + 30 * C;", "[A_LIMIT] A <= 60;",
                                      "[C_LIMIT] C <= 50;", "[LABOR] A + 2 * C <= 120;"};
    lines.insert(lines.end(), extra.begin(), extra.end());
    lines.push_back("END");
    generate(lines);
    solved(kStatusOptimal, 2100.0);
    solveForRanges();
  }

  std::vector<std::string> report() {
    OutputCapture out(tpo);
    RANGERPT(work, tpo);
    return out.lines();
  }
};

TEST_F(RangeReport, DefaultLayoutEndsInColumn85) {
  solveProduction();
  const std::vector<std::string> expected = {
      "",
      " Ranges in which the basis is unchanged:",
      "",
      "                                       Objective Coefficient Ranges:",
      "",
      "                                        Current        Allowable        Allowable",
      "                      Variable      Coefficient         Increase         Decrease",
      "                             A         20.00000         INFINITY         5.000000",
      "                             C         30.00000         10.00000         30.00000",
      "",
      "                                           Righthand Side Ranges:",
      "",
      "                                        Current        Allowable        Allowable",
      "                           Row              RHS         Increase         Decrease",
      "                       A_LIMIT         60.00000         60.00000         40.00000",
      "                       C_LIMIT         50.00000         INFINITY         20.00000",
      "                         LABOR         120.0000         40.00000         60.00000",
      "",
  };
  EXPECT_EQ(report(), expected);
  EXPECT_TRUE(messages().empty());
}

// A nonlinear column shows "NONLINEAR" where its coefficient would stand, and its allowances.
TEST_F(RangeReport, NonlinearItemsShowNoCurrentValue) {
  solveProduction();
  tpo->GENNLCOLBLK = engine.ints({0, 1});
  const std::vector<std::string> lines = report();
  EXPECT_EQ(lines[8],
            "                             C        NONLINEAR         10.00000         30.00000");
}

// A variable that the generator fixed is not in the loaded model and has no line.
TEST_F(RangeReport, VariablesKeptOutOfTheLoadedModelHaveNoLine) {
  solveProduction({"[FIXED] B = 5;"});
  const std::vector<std::string> lines = report();
  ASSERT_EQ(lines.size(), 18u);
  EXPECT_EQ(lines[7],
            "                             A         20.00000         INFINITY         5.000000");
  EXPECT_EQ(lines[8],
            "                             C         30.00000         10.00000         30.00000");
}

TEST_F(RangeReport, AModelWithoutConstraintsHasNoRighthandSideSection) {
  generate({"[COST] MIN = 3 * X;", "END"});
  solved(kStatusOptimal, 0.0);
  solveForRanges();
  EXPECT_EQ(report(),
            (std::vector<std::string>{
                "",
                " Ranges in which the basis is unchanged:",
                "",
                "                                       Objective Coefficient Ranges:",
                "",
                "                                        Current        Allowable        Allowable",
                "                      Variable      Coefficient         Increase         Decrease",
                "                             X         3.000000         INFINITY         3.000000",
            }));
}

TEST_F(RangeReport, RefusesWithoutRangesOrRoomForTheNames) {
  generate({"MAX = X;", "X <= 1;", "END"});
  solved(kStatusOptimal, 1.0);
  report();
  EXPECT_EQ(messages(), (std::vector<int32_t>{237}));
  solveForRanges();
  host.calls.clear();
  tpo->LINLEN = 64;
  tpo->PRECIS = 17;
  report();
  EXPECT_EQ(messages(), (std::vector<int32_t>{239}));
}

}  // namespace
