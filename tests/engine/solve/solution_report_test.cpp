// The solution report on generated models whose solution is stored as the solve leaves it: the
// layout with the default settings character for character, the one-column and header forms,
// the nonzeros-only mode, the name filter, the order of attribute variables, and the messages
// on what the report cannot show.
#include "engine/solve/solution_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/model_release.h"
#include "engine/core/model_text.h"
#include "engine/core/progress_fields.h"
#include "engine/core/workmem.h"
#include "engine/solve/solve_status.h"
#include "engine/solve/stochastic_reports.h"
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

// Without dual values the second column goes, and the names get the room of one column.
TEST_F(SolutionReport, OneColumnWithoutDualValues) {
  storeProduction();
  tpo->TERSEO = 1;
  tpo->SOLINDIC = 0;
  const std::vector<std::string> expected = {
      "",
      " [Error Code:  196]",
      "",
      "  A dual solution does not exist for this model.  Only the",
      "  primal will be displayed.",
      "",
      "",
      "  Model Title: Production plan",
      "                                                    Variable           Value",
      "                                                           A        60.00000",
      "                                                           C        30.00000",
      "",
      "                                                         Row    Slack or Surplus",
      "                                                      PROFIT        2100.000",
      "                                                     A_LIMIT        0.000000",
      "                                                     C_LIMIT        20.00000",
      "                                                       LABOR        0.000000",
      "",
  };
  EXPECT_EQ(report(), expected);
  EXPECT_EQ(messages(), (std::vector<int32_t>{196}));
  // Messages off: no message, and the variables keep their reduced-cost column.
  host.calls.clear();
  const std::vector<std::string> quiet = report(kReportAll, "", "", 0);
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(quiet[2],
            "                                Variable           Value        Reduced Cost");
  EXPECT_EQ(quiet[6],
            "                                                         Row    Slack or Surplus");
}

// Each setting that takes the second column away: no dual computations, K-best solutions, an
// integer model without duals (which also keeps message 196 back).
TEST_F(SolutionReport, SettingsThatLeaveOneColumn) {
  storeProduction();
  tpo->TERSEO = 1;
  const std::string one_column =
      "                                                    Variable           Value";
  tpo->DUALCO = 0;
  EXPECT_EQ(report()[2], one_column);
  tpo->DUALCO = 1;
  tpo->NEXTBEST = 3;
  EXPECT_EQ(report()[2], one_column);
  tpo->NEXTBEST = 0;
  tpo->SOLINDIC = 0;
  tpo->NGENINT = 1;
  EXPECT_EQ(report()[2], one_column);
  EXPECT_TRUE(messages().empty());
}

// The header form: the header line, then bare number columns.
TEST_F(SolutionReport, HeaderFormHasNoTitlesAndNoNames) {
  storeProduction();
  const std::vector<std::string> expected = {
      " Plan of the week",
      "         60.00000            0.000000",
      "         30.00000            0.000000",
      "         2100.000            1.000000",
      "         0.000000            5.000000",
      "         20.00000            0.000000",
      "         0.000000            15.00000",
      "",
  };
  tpo->TERSEO = 1;
  EXPECT_EQ(report(kReportAll, "Plan of the week"), expected);
}

// Nonzeros only: variables at zero (or within CUTOFF of it) and rows with slack are left out.
TEST_F(SolutionReport, NonzerosModeListsNonzeroVariablesAndBindingRows) {
  storeProduction();
  tpo->TERSEO = 1;
  setVariable("C", 1e-10);
  setRow("LABOR", 1e-12, 15.0);
  const std::vector<std::string> expected = {
      "",
      "  Model Title: Production plan",
      "                                Variable           Value        Reduced Cost",
      "                                       A        60.00000            0.000000",
      "",
      "                                     Row    Slack or Surplus      Dual Price",
      "                                 A_LIMIT        0.000000            5.000000",
      "                                   LABOR        0.000000            15.00000",
      "",
  };
  EXPECT_EQ(report(kReportNonzeros), expected);
  // Any other mode: nonzero variables, every row.
  EXPECT_EQ(report(2).size(), expected.size() + 2);
}

// Attribute variables are listed attribute by attribute although they are stored member by
// member; the name filter picks an attribute with all its members, and leaves out the
// model-class block.
TEST_F(SolutionReport, AttributesInOrderAndTheNameFilter) {
  generate({"SETS:", "S / S1 S2 /: X, XY;", "ENDSETS", "MIN = @SUM(S(I): X(I) + 2 * XY(I));",
            "@FOR(S(I): X(I) + XY(I) >= I);", "END"});
  setVariable("X( S1)", 1.0);
  setVariable("X( S2)", 2.0);
  setVariable("XY( S1)", 0.0, 1.0);
  setVariable("XY( S2)", 0.0, 1.0);
  solved(kStatusOptimal, 3.0);
  tpo->TERSEO = 1;
  const std::vector<std::string> all = report(kReportAll);
  const std::vector<std::string> variables(all.begin(), all.begin() + 5);
  EXPECT_EQ(variables,
            (std::vector<std::string>{
                "                                Variable           Value        Reduced Cost",
                "                                  X( S1)        1.000000            0.000000",
                "                                  X( S2)        2.000000            0.000000",
                "                                 XY( S1)        0.000000            1.000000",
                "                                 XY( S2)        0.000000            1.000000",
            }));
  tpo->TERSEO = 0;
  EXPECT_EQ(report(kReportAll, "", "x"),
            (std::vector<std::string>{
                "                                Variable           Value        Reduced Cost",
                "                                  X( S1)        1.000000            0.000000",
                "                                  X( S2)        2.000000            0.000000",
                "",
            }));
  EXPECT_EQ(report(kReportAll, "", "X( s2 )").size(), 3u);
}

TEST_F(SolutionReport, NumbersWithExponentsAlignOnTheirMantissas) {
  storeProduction();
  tpo->TERSEO = 1;
  setVariable("A", 12345678.0, -0.5);
  setVariable("C", 0.0000123, 0.0);
  const std::vector<std::string> lines = report();
  EXPECT_EQ(lines[3],
            "                                       A       0.1234568E+08      -0.5000000");
  EXPECT_EQ(lines[4],
            "                                       C       0.1230000E-04        0.000000");
}

// A line width that leaves no room for the names: message 239 and nothing else.
TEST_F(SolutionReport, TooNarrowForTheNames) {
  storeProduction();
  tpo->TERSEO = 1;
  tpo->LINLEN = 64;
  tpo->PRECIS = 17;
  EXPECT_EQ(report(),
            (std::vector<std::string>{"", " [Error Code:  239]", "",
                                      "  A report is too wide to display. Increase the page",
                                      "  width limit and try again.", ""}));
  EXPECT_EQ(messages(), (std::vector<int32_t>{239}));
}

// A solution that does not fit the current text is still shown, after message 92; a missing
// attribute table ends the report after the scalar variables with message 88.
TEST_F(SolutionReport, WarningsOnWhatTheReportCannotVouchFor) {
  storeProduction();
  tpo->TERSEO = 1;
  ASSERT_EQ(appendModelLine(work, tpo, "! changed;"), TextStatus::kDone);
  const std::vector<std::string> warned = report();
  EXPECT_EQ(warned[3], "  Warning: The current solution may be nonoptimal/infeasible");
  EXPECT_EQ(warned.size(), 18u);  // the message, then the report as before
  EXPECT_EQ(messages(), (std::vector<int32_t>{92}));
  keepModelLines(tpo, tpo->NLINES - 1);
  host.calls.clear();
  tpo->NNONUNIQ = 2;
  report();
  EXPECT_EQ(messages(), (std::vector<int32_t>{66}));
  tpo->NNONUNIQ = 0;

  host.calls.clear();
  tpo->NSETS = 1;
  RLSBLK(tpo, &tpo->SETIBLK[kLASTUB]);
  const std::vector<std::string> cut = report();
  ASSERT_EQ(cut.size(), 10u);
  EXPECT_EQ(cut[4], "                                       C        30.00000            0.000000");
  EXPECT_EQ(cut[8], "  Solution is currently undefined.");
  EXPECT_EQ(messages(), (std::vector<int32_t>{88}));
}

// Each listed item goes to the graphical host with its two values.
TEST_F(SolutionReport, TheHostReceivesEveryListedItem) {
  storeProduction();
  tpo->TERSEO = 1;
  report(kReportNonzeros);
  EXPECT_EQ(host.callsNamed({"RECVAR"}),
            (std::vector<std::string>{"RECVAR(A,60,0)", "RECVAR(C,30,0)", "RECVAR(A_LIMIT,0,5)",
                                      "RECVAR(LABOR,0,15)"}));
}

// A stochastic program lists the stage-0 part only, without the objective row and in one
// column; once released, the model reports as an ordinary one.
TEST_F(SolutionReport, AStochasticProgramListsItsFirstStage) {
  storeProduction();
  tpo->TERSEO = 1;
  tpo->STOCIND = 1;
  tpo->VARSTGBLK = engine.ints({0, 1});
  // C_LIMIT belongs to stage 1; LABOR has no stage of its own and counts as stage 0.
  tpo->ROWSTGBLK = engine.ints({0, 0, 1, MAXINT});
  const std::vector<std::string> expected = {
      "",
      "  Model Title: Production plan",
      "",
      " Stage 0 Solution",
      " ----------------",
      "                                                    Variable           Value",
      "                                                           A        60.00000",
      "",
      "                                                         Row    Slack or Surplus",
      "                                                     A_LIMIT        0.000000",
      "                                                       LABOR        0.000000",
      "",
  };
  EXPECT_EQ(report(), expected);
  RLSSTOCH(tpo);
  EXPECT_EQ(report().size(), 12u);
}

// A two-stage program whose demand C is a random variable of stage 1 (normal, mean 100,
// deviation 15), A's stage declared and the rows' stages inferred but A_LIMIT's: after its
// variable and row sections the report shows the staging and the distribution report, the stages
// and the names ending in column LINLEN - 9; a name filter or a report without messages leaves
// them out. The scenario reports follow, and the library's refusal to count the scenarios of a
// model it holds no stochastic data for is the solution report's message 191.
TEST_F(SolutionReport, AStochasticProgramShowsItsStagesAndDistributions) {
  storeProduction();
  tpo->TERSEO = 1;
  tpo->STOCIND = 0;
  tpo->SPSTAGES = 2;
  tpo->NRANDOM = 1;
  const int32_t a = variable("A"), c = variable("C");
  ASSERT_LT(a, c);
  tpo->VARSTGBLK = engine.ints({0, -1});
  tpo->VARSTGMARK = engine.ints({1, 1});
  tpo->ROWSTGBLK = engine.ints({1, 0, 1, 1});
  tpo->ROWSTGMARK = engine.ints({0, 1, 0, 0});
  tpo->SPDATBLK = engine.doubles({2, 0, 0, 1, static_cast<double>(c), 100, 15});
  tpo->SPDATCNT = 7;
  tpo->SPDSTPOS = engine.ints({1});
  tpo->SPDSTCNT = 1;
  const std::vector<std::string> lines = report();
  const std::vector<std::string> expected = {
      "",
      " Staging Report",
      " --------------",
      "",
      "                                             Random Variable           Stage",
      "                                                           C               1",
      "",
      "                                                    Variable           Stage",
      "                                                           A               0",
      "",
      "                                                         Row           Stage",
      "                                                      PROFIT               1*",
      "                                                     A_LIMIT               0",
      "                                                     C_LIMIT               1*",
      "                                                       LABOR               1*",
      "",
      "                                                      (*) Stage was inferred",
      "",
      " Random Variable Distribution Report",
      " -----------------------------------",
      "",
      "                                               Random Variable      Distribution",
      "                                                             C      NORMAL,100,15",
      "",
      // The scenario reports ask the library for the scenarios, which it has none of here.
      " [Error Code:  191]",
      "",
      "  The ZUNKA API returned the following error code:        2009",
      "  ZUNKA API routine: ZKgetStocInfo",
      "  Requested information is not available.",
      "",
      "",
  };
  ASSERT_GE(lines.size(), expected.size());
  EXPECT_EQ(
      std::vector<std::string>(lines.end() - static_cast<ptrdiff_t>(expected.size()), lines.end()),
      expected);
  for (const std::string &line : lines) EXPECT_LE(line.size(), 85u) << line;
  // A name filter, or a report without messages, leaves the staging and distribution reports
  // out, not the scenario reports.
  EXPECT_EQ(report(kReportAll, "", "A").size(), 8u + 7u);
  EXPECT_EQ(report(kReportAll, "", "", 0).size(), lines.size() - 23u);
}

// The distribution texts: parametric ones with their parameters (a triangular one's stored
// first, third, second), a table's name and the variable's place in it when it has several.
TEST_F(SolutionReport, DistributionTexts) {
  storeProduction();
  const int32_t a = variable("A"), c = variable("C");
  const auto jc = static_cast<double>(c);
  struct Case {
    std::vector<double> data;
    int32_t j;
    std::string text;
  };
  const std::vector<Case> cases = {
      {{2, 0, 0, 1, jc, 100, 15}, c, "NORMAL,100,15"},
      {{4, 0, 0, 1, jc, 1, 3, 2}, c, "TRIANG,1,2,3"},
      {{6, 0, 0, 1, jc, 2.5}, c, "POISSON,2.5"},
      {{2, 0, 0, 1, jc, 100, 15}, a, ""},
  };
  for (const Case &k : cases) {
    tpo->SPDATBLK = engine.doubles({0, 0, 0, 0, 0, 0, 0, 0});
    for (size_t i = 0; i < k.data.size(); ++i) {
      putBlkDbl(work, tpo, tpo->SPDATBLK, static_cast<int64_t>(i) + 1, k.data[i]);
    }
    tpo->SPDATCNT = static_cast<int32_t>(k.data.size());
    tpo->SPDSTPOS = engine.ints({1});
    tpo->SPDSTCNT = 1;
    EXPECT_EQ(DISTTEXT(work, tpo, k.j), k.text) << k.text;
  }
}

// The incumbent's values of a variable or attribute, while an integer or global solve has one.
TEST_F(SolutionReport, IncumbentValuesByName) {
  generate({"SETS:", "S / S1 S2 S3 S4 S5 /: X;", "ENDSETS", "MIN = Z + @SUM(S(I): X(I));",
            "@FOR(S(I): X(I) >= I);", "Z >= 1;", "END"});
  for (int32_t m = 1; m <= 5; ++m) setVariable("X( S" + std::to_string(m) + ")", m);
  setVariable("Z", 1.5);
  const auto primal = [&](const char *name, std::vector<double> &values) {
    const int32_t up_to_blank = 0;
    values.assign(6, -1.0);
    return GETVARPRIMAL(tpo, name, &up_to_blank, values.data());
  };
  std::vector<double> values;
  // Outside an integer or global solve, or before its first incumbent: no values.
  EXPECT_EQ(primal("X", values), kPrimalNoValues);
  tpo->SOLVKIND = 3;
  tpo->SOLVPROGD[kProgBestObjective] = tpo->BIGNUM;
  EXPECT_EQ(primal("X", values), kPrimalNoValues);
  tpo->SOLVPROGD[kProgBestObjective] = 16.5;
  EXPECT_EQ(primal("x more", values), kPrimalDone);
  EXPECT_EQ(values, (std::vector<double>{1, 2, 3, 4, 5, -1}));
  EXPECT_EQ(primal("Z", values), kPrimalDone);
  EXPECT_EQ(values[0], 1.5);
  for (const char *other : {"S", "Y", "X(1)", "", "9Z"}) {
    EXPECT_EQ(primal(other, values), kPrimalUnknownName) << other;
  }
  tpo->WORKADDR = nullptr;
  EXPECT_EQ(primal("Z", values), kPrimalNoValues);
  tpo->WORKADDR = work;
}

}  // namespace
