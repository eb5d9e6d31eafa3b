// The trace's stage listing of a stochastic program after compilation: each variable with its
// type and stage, then the constraints numbered from 1 without the objective.
#include "engine/generator/stochastic_listings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/engine/generating_engine.h"

namespace {

// A two-stage program: X is planted before the demand D is known, Y bought after.
const std::vector<std::string> kTwoStage = {"MIN = X + 2 * Y;",
                                            "[COVER] X + Y >= D;",
                                            "[LIMIT] X <= 10;",
                                            "@SPSTGVAR( 0, X);",
                                            "@SPSTGRNDV( 1, D);",
                                            "@SPTABLESHAPE( 'T', 2, 1);",
                                            "@SPTABLEOUTC( 'T', 0.5, 4);",
                                            "@SPTABLEOUTC( 'T', 0.5, 12);",
                                            "@SPTABLERNDV( 'T', D);"};

class StochasticListings : public GeneratingEngine {};

TEST_F(StochasticListings, TraceListsTheStagesAfterCompilation) {
  e.tpo->TRACELVL = 1;
  std::vector<std::string> lines;
  {
    OutputCapture out(e.tpo);
    ASSERT_TRUE(generate(kTwoStage)) << screen();
    lines = out.lines();
  }
  const std::string dashes = "    ----------------------------------------------------------------";
  const std::vector<std::string> expected = {
      "   STAGE DETERMINATION AFTER COMPILATION:",
      "",
      "    VARIABLE  TYPE  STAGE   NAME",
      dashes,
      "         1)   SP        0   X",
      "         2)   SP        1   Y",
      "         3)   RV        1   D",
      "",
      "    CONSTRAINT STAGE   NAME",
      dashes,
      "         1)        1   COVER",
      "         2)        0   LIMIT",
  };
  ASSERT_GE(lines.size(), expected.size());
  EXPECT_EQ(
      std::vector<std::string>(lines.end() - static_cast<ptrdiff_t>(expected.size()), lines.end()),
      expected);
}

// At trace level 2 the generation lists the whole stochastic data: the stage count, the core
// and the random variables, the rows, the distributions defined (parametric ones with their
// parameters as the library takes them, the outcome table with its outcomes), each random
// variable with the live distribution that holds it, the live distributions with their
// instances, and the correlations.
TEST_F(StochasticListings, TraceListsTheStochasticDataAfterGeneration) {
  e.tpo->TRACELVL = 2;
  std::vector<std::string> lines;
  {
    OutputCapture out(e.tpo);
    ASSERT_TRUE(generate({"MIN = X + 2 * Y + Z;", "[COVER] X + Y >= D;", "[MORE] Y + Z >= E + F;",
                          "@SPSTGVAR( 0, X);", "@SPSTGRNDV( 1, D); @SPSTGRNDV( 1, E);",
                          "@SPSTGRNDV( 1, F);", "@SPTABLESHAPE( 'T', 2, 1);",
                          "@SPTABLEOUTC( 'T', 0.25, 4);", "@SPTABLEOUTC( 'T', 0.75, 12);",
                          "@SPTABLEINST( 'T', 'DEMAND');", "@SPTABLERNDV( 'DEMAND', D);",
                          "@SPDISTNORM( 10, 2, E);", "@SPDISTTRIA( 1, 2, 3, F);",
                          "@SPCORRKENDALL( E, F, 0.3);"}))
        << screen();
    lines = out.lines();
  }
  const auto at = std::find(lines.begin(), lines.end(), "    STOCHASTIC PROGRAMMING DATA:");
  ASSERT_NE(at, lines.end());
  const std::vector<std::string> listed(at, lines.end());
  for (const char *line : {
           "    NUMBER OF STAGES: 2",
           "         4)   RV        1   D",
           "         2)        1   MORE",
           "    DIST:  1   TYPE: SPDISTNORM         PARAMS:         10         2",
           "    DIST:  2   TYPE: SPDISTTRIA         PARAMS:          1         3         2",
           "    DIST:  3   TYPE:  1   DIM:  1   SCENES:  2   DECLARED:  2",
           "        0.25              4",
           "         4)   D                                        1",
           "         1)   T                                     DEMAND",
           "                D",
           "    CORRELATION TYPE: KENDALL",
           "    E                      F                               0.3",
       }) {
    EXPECT_NE(std::find(listed.begin(), listed.end(), line), listed.end()) << line;
  }
}

}  // namespace
