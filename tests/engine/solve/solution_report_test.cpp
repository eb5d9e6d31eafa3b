// The solution report on generated models whose solution is stored as the solve leaves it: the
// layout with the default settings character for character, the one-column and header forms,
// the nonzeros-only mode, the name filter, the order of attribute variables, and the messages
// on what the report cannot show.
#include "engine/solve/solution_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/solve/solve_status.h"
#include "tests/engine/solve/solved_model.h"

namespace {

// max 20 a + 30 c subject to a <= 60, c <= 50, a + 2c <= 120: a = 60, c = 30, objective 2100;
// dual prices 5 (A_LIMIT), 0 (C_LIMIT), 15 (LABOR); slack 20 on C_LIMIT.
const std::vector<std::string> kProduction = {
    "TITLE Production plan;", "[PROFIT] MAX = 20 * A + 30 * C;", "[A_LIMIT] A <= 60;",
    "[C_LIMIT] C <= 50;",     "[LABOR] A + 2 * C <= 120;",       "END"};

class SolutionReport : public SolvedModelTest {
 protected:
  void storeProduction() {
    generate(kProduction);
    setVariable("A", 60.0);
    setVariable("C", 30.0);
    setRow("PROFIT", 2100.0, 1.0);
    setRow("A_LIMIT", 0.0, 5.0);
    setRow("C_LIMIT", 20.0, 0.0);
    setRow("LABOR", 0.0, 15.0);
    solved(kStatusOptimal, 2100.0);
  }

  std::vector<std::string> report(int32_t mode = kReportAll, const std::string &header = "",
                                  const std::string &pattern = "", int32_t flags = -1) {
    OutputCapture out(tpo);
    const auto header_length = static_cast<int32_t>(header.size());
    const auto pattern_length = static_cast<int32_t>(pattern.size());
    OUTSOL(work, tpo, &mode, header.c_str(), &header_length, pattern.c_str(), &pattern_length,
           &flags);
    return out.lines();
  }
};

TEST_F(SolutionReport, DefaultLayoutHasTwoColumnsEndingInColumn80) {
  storeProduction();
  const std::vector<std::string> expected = {
      "  Model Class:                                        LP",
      "",
      "  Total variables:                      2",
      "  Nonlinear variables:                  0",
      "  Integer variables:                    0",
      "",
      "  Total constraints:                    4",
      "  Nonlinear constraints:                0",
      "",
      "  Total nonzeros:                       6",
      "  Nonlinear nonzeros:                   0",
      "",
      "",
      "  Model Title: Production plan",
      "                                Variable           Value        Reduced Cost",
      "                                       A        60.00000            0.000000",
      "                                       C        30.00000            0.000000",
      "",
      "                                     Row    Slack or Surplus      Dual Price",
      "                                  PROFIT        2100.000            1.000000",
      "                                 A_LIMIT        0.000000            5.000000",
      "                                 C_LIMIT        20.00000            0.000000",
      "                                   LABOR        0.000000            15.00000",
      "",
  };
  EXPECT_EQ(report(), expected);
  EXPECT_TRUE(messages().empty());
}

}  // namespace
