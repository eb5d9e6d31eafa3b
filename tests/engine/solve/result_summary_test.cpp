// The result summary after each solve status, with the default settings character for
// character: its lines, the messages it shows, and the expected-value block of a stochastic
// program.
#include "engine/solve/result_summary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/model_release.h"
#include "engine/solve/solve_status.h"
#include "tests/engine/solve/solved_model.h"

namespace {

class ResultSummary : public SolvedModelTest {
 protected:
  void SetUp() override {
    SolvedModelTest::SetUp();
    generate({"MAX = 20 * A + 30 * C;", "A <= 60;", "C <= 50;", "A + 2 * C <= 120;", "END"});
    solved(kStatusOptimal, 2100.0, 3);
  }

  // The summary's own lines: the engine messages it shows (which go to the output unit too) are
  // checked through messages().
  std::vector<std::string> summary() {
    OutputCapture out(tpo);
    RESULTSUMMARY(work, tpo);
    std::vector<std::string> lines = out.lines();
    std::vector<std::string> own;
    for (size_t k = 0; k < lines.size(); ++k) {
      if (k + 1 < lines.size() && lines[k].empty() && lines[k + 1].starts_with(" [Error Code:")) {
        k += 3;
        while (k < lines.size() && !lines[k].empty()) ++k;
        continue;
      }
      own.push_back(lines[k]);
    }
    return own;
  }
};

const char *const kObjective = "  Objective value:                              2100.000";
const char *const kInfeasibilities = "  Infeasibilities:                              0.000000";
const char *const kIterations = "  Total solver iterations:                             3";

TEST_F(ResultSummary, EachStatusHasItsLines) {
  struct Case {
    int32_t status;
    int32_t solver_kind;
    std::vector<std::string> lines;
    std::vector<int32_t> messages;
  };
  const char *const bound = "  Objective bound:                              2200.000";
  const char *const steps = "  Extended solver steps:                               4";
  const std::vector<Case> cases = {
      {1,
       4,
       {"  Global optimal solution found.", kObjective, kInfeasibilities, kIterations, ""},
       {}},
      // A multistart solve counts its steps but has no bound.
      {8,
       2,
       {"  Local optimal solution found.", kObjective, kInfeasibilities, steps, kIterations, ""},
       {}},
      {5,
       3,
       {"  Feasible solution found.", kObjective, bound, kInfeasibilities, steps, kIterations, ""},
       {}},
      {10,
       1,
       {"  Feasible solution found.", kObjective, bound, kInfeasibilities, steps, kIterations, ""},
       {}},
      // Message 81 is the status line: its text is not written a second time.
      {3, 4, {kInfeasibilities, kIterations, ""}, {81}},
      {9, 4, {"  Solution is locally infeasible", kInfeasibilities, kIterations, ""}, {201}},
      {4, 4, {"  Model is unbounded", ""}, {82}},
      {6, 4, {""}, {193}},
      // The library knows no error row of this solve.
      {11, 4, {""}, {172}},
      // Statuses without a summary of their own end without the closing blank line.
      {2, 4, {}, {193}},
      {7, 4, {}, {193}},
      {12, 4, {}, {193}},
      {13, 4, {}, {193}},
      {14, 4, {}, {193}},
  };
  tpo->SOLOBJ[kSolBound] = 2200.0;
  tpo->SOLVPROGI[kProgSteps] = 4;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.status);
    host.calls.clear();
    tpo->SOLVSTAT = c.status;
    tpo->SOLVKIND = c.solver_kind;
    EXPECT_EQ(summary(), c.lines);
    EXPECT_EQ(messages(), c.messages);
  }
}

TEST_F(ResultSummary, NothingAtTheQuietOutputLevels) {
  tpo->SOLVSTAT = 3;
  for (int32_t level : {2, 3}) {
    tpo->TERSEO = level;
    EXPECT_TRUE(summary().empty());
  }
  EXPECT_TRUE(messages().empty());
}

// Without an objective there is no objective line; undefined values leave their lines out.
TEST_F(ResultSummary, LeavesOutWhatTheModelOrTheSolveDoesNotHave) {
  tpo->OBJROW = 0;
  tpo->SOLOBJ[kSolInfeasibility] = -tpo->BIGNUM;
  EXPECT_EQ(summary(),
            (std::vector<std::string>{"  Global optimal solution found.", kIterations, ""}));
}

// Dual values asked for but missing: message 196, unless the model has integer variables.
TEST_F(ResultSummary, WarnsWhenDualValuesAreMissing) {
  tpo->SOLINDIC = 0;
  summary();
  EXPECT_EQ(messages(), (std::vector<int32_t>{196}));
  host.calls.clear();
  tpo->NGENINT = 2;
  summary();
  EXPECT_TRUE(messages().empty());
  tpo->NGENINT = 0;
  tpo->DUALCO = 0;
  summary();
  EXPECT_TRUE(messages().empty());
}

TEST_F(ResultSummary, AStochasticProgramShowsItsExpectedValues) {
  tpo->STOCIND = 0;
  tpo->SPXVAL = 1;
  tpo->SPRESULT[kSpEv] = 2050.0;
  tpo->SPRESULT[kSpEvpi] = 12.5;
  const std::vector<std::string> expected = {
      "  Global optimal solution found.",
      "  Objective value:                              2050.000",
      kInfeasibilities,
      kIterations,
      "",
      "  Expected value of:",
      "     Objective (EV):                                         2050.000",
      "     Wait-and-see model's objective (WS):                             N/A",
      "     Perfect information (EVPI = |EV - WS|):                 12.50000",
      "",
  };
  EXPECT_EQ(summary(), expected);
  // Indicator 1: the mean-outcome lines too.
  tpo->STOCIND = 1;
  tpo->SPRESULT[kSpEm] = 2000.0;
  tpo->SPRESULT[kSpEvmu] = 50.0;
  const std::vector<std::string> lines = summary();
  ASSERT_EQ(lines.size(), expected.size() + 2);
  EXPECT_EQ(lines[9], "     Policy based on mean outcome (EM):                      2000.000");
  EXPECT_EQ(lines[10], "     Modeling uncertainty (EVMU = |EM - EV|):                50.00000");
  // Released: an ordinary model again.
  RLSSTOCH(tpo);
  EXPECT_EQ(summary().size(), 5u);
}

TEST_F(ResultSummary, AnInfeasibleStochasticProgramNamesWhereItFailed) {
  tpo->STOCIND = 0;
  tpo->SPXVAL = 0;
  tpo->SOLVSTAT = 3;
  tpo->SPNSCEN = 4;
  tpo->SPFAILSCEN = 3;
  EXPECT_EQ(summary()[0], "  Infeasible scenario index:                           3");
  tpo->SPFAILSCEN = 0;
  EXPECT_EQ(summary()[0], "  Infeasibilities found in non-anticipativity constraints.");
  tpo->SPFAILSCEN = -1;
  EXPECT_EQ(summary()[0], kInfeasibilities);
}

}  // namespace
