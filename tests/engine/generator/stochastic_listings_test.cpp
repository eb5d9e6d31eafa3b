// The trace's stage listing of a stochastic program after compilation: each variable with its
// type and stage, then the constraints numbered from 1 without the objective.
#include "engine/generator/stochastic_listings.h"

#include <gtest/gtest.h>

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

}  // namespace
