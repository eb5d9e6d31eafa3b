// Solution files: the full report of the continuous and integer solutions (status lines, number
// texts, names, basis column, ranges, error block) and the short solution file.
#include "mip/entry/solution_report.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "io/solution_short.h"
#include "model/solution_records.h"
#include "tests/support/lp_fixture.h"
#include "tests/support/model_access.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tiny_lp.h"

namespace {

// Binary mode keeps line ends as written, so the tests compare the file's exact bytes. A file that
// can't be opened gives an empty text.
std::string file_text(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The report after its header (which carries the build's date), with the times it reports
// written as "T".
std::string body(const std::string &text) {
  // The continuous report has one space before the title and the integer one two, so one search
  // finds its text and the other gives npos, the largest size_t, which std::min passes over. With
  // neither title present substr throws.
  const size_t at = text.find("* PROBLEM NAME");
  const size_t integer_at = text.find("*  PROBLEM NAME");
  std::string rest = text.substr(std::min(at, integer_at));
  rest = std::regex_replace(rest, std::regex("\\([0-9.e+-]+ secs\\)"), "(T secs)");
  // Group 1 keeps the label and its padding; just the digits turn into T.
  return std::regex_replace(rest, std::regex("(TIME ELAPSED \\(s\\) += +)[0-9]+"), "$1T");
}

// min cost x subject to x <= 10 (or no entry at all), x fixed at 1 by its bounds.
LpData one_column_lp(double cost, bool with_entry) {
  LpData lp;
  lp.m = 1;
  lp.n = 1;
  // With x fixed at 1 the objective equals the cost, so a test picks the number to be printed
  // through `cost`.
  lp.costs = {cost};
  lp.rhs = {10};
  lp.types = "L";
  // Column j's entries run from begins[j] to begins[j + 1], so two zeros make an empty column and
  // a matrix without nonzeros.
  lp.begins = {0, with_entry ? 1 : 0};
  if (with_entry) {
    lp.values = {1};
    lp.rows = {0};
  }
  lp.lower = {1};
  lp.upper = {1};
  return lp;
}

struct ReportTest : ModelFixture {
  void SetUp() override {
    ModelFixture::SetUp();
    ASSERT_EQ(lp_data(mixed_lp()).load(model), 0);
  }
  // A new environment with an empty model.
  void empty() {
    // The base class's methods are named outright: ReportTest::SetUp would load the mixed LP
    // again. The folder and `path` stay, with a file written before.
    ModelFixture::TearDown();
    ModelFixture::SetUp();
  }
  // Leaves a basic optimum, which the basis column reports. A failed ASSERT ends just this helper,
  // and the calling test runs on.
  void solve() {
    int status = 0;
    ASSERT_EQ(ZKoptimize(model, 2, &status), 0);
    ASSERT_EQ(status, kSolStatusBasicOptimal);
  }
  void name() {
    char *rows[] = {const_cast<char *>("balance"), const_cast<char *>("cover"),
                    const_cast<char *>("demand")};
    // a_column_name has 13 characters, one more than the short file shows, which cuts it to
    // a_column_nam.
    char *cols[] = {const_cast<char *>("apples"), const_cast<char *>("b"),
                    const_cast<char *>("a_column_name")};
    ASSERT_EQ(ZKloadNameData(model, "mix", "cost", nullptr, nullptr, nullptr, rows, cols, nullptr),
              0);
  }
  // The tests use 1 for the short file and 2 for the full report with ranges; left unset, the full
  // report comes without them.
  void style(int value) {
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_SOL_REPORT_STYLE, value), 0);
  }
  // The integer solution x0 = 5 (the LP optimum) with column 0 integer.
  void integer_solution(int status) {
    ASSERT_EQ(ZKloadVarType(model, "ICC"), 0);
    // The record is filled by hand, without a search, so status, counts and values are known
    // exactly. It must be allocated before model->mip_solution is read.
    ASSERT_EQ(model_alloc_mipsolution(model), 0);
    MipSolution *mip = model->mip_solution;
    mip->status = status;
    // The costs 2, 3 and 1 listed in the ranges report give 15 at (5, 0, 5); the objective of 16
    // has 1 more that no column accounts for.
    mip->obj = 16;
    mip->x[0] = 5;
    mip->x[1] = 0;
    mip->x[2] = 5;
    mip->branch_count = 4;
    mip->lp_count = 7;
    mip->sim_iters = 12;
    // Different counts show up a swapped line, and they add to the total of 6 in the report.
    mip->cut_counts[kCutGomory] = 2;
    mip->cut_counts[kCutClique] = 1;
    mip->cut_counts[kCutContra] = 3;
  }
  // Once an integer solution exists, ZKwriteSolution reports it and not the continuous one. EXPECT
  // is used since ASSERT can't return from a function with a result; the file is read after an
  // error too, because some failing calls still write a report.
  std::string report(int expected = 0) {
    EXPECT_EQ(ZKwriteSolution(model, path.c_str()), expected);
    return file_text(path);
  }
  // Must stay above `path`: members are initialised in the order of declaration, and `path` is
  // made from it.
  zktest::TempFolder dir;
  std::string path = dir.path() + "/solution.txt";
};

TEST_F(ReportTest, HeaderNamesTheLibraryAndEndsWithARule) {
  name();
  solve();
  const std::string text = report();
  char version[256] = "";
  ZKgetVersionInfo(version, nullptr);
  // rfind from position 0 can match just at the start, so 0 means the text begins this way. The
  // comparison stops at the build date.
  EXPECT_EQ(text.rfind("* -----------------------------------------------------------------\n"
                       "*                    SOLUTION REPORT                               \n"
                       "* \n"
                       "* ZUNKA API Version " +
                           std::string(version) + " built on ",
                       0),
            0u);
  EXPECT_NE(text.find("-----------------------------------------------------------------\n* \n"
                      "* PROBLEM NAME     mix"),
            std::string::npos);
  EXPECT_EQ(text.find("*  Error"), std::string::npos);
}

TEST_F(ReportTest, LinearModelWithItsBasisAndRanges) {
  name();
  // Without presolve, so that the iteration count the report shows is the simplex's own.
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_LP_PRELEVEL, 0), 0);
  solve();
  style(2);
  // The numbers hang together: apples is basic, so the price of balance is its cost 2, and the
  // reduced costs are 3 - 2 = 1 and 1 - 2 = -1. Slack is the right-hand side minus the activity,
  // negative for the surplus of a >= row: cover has 2 - 5 = -3. The right-hand side of a row that
  // does not bind can rise by that surplus, 3 for cover and 2 for demand, before it does.
  EXPECT_EQ(body(report()),
            "* PROBLEM NAME     mix\n"
            "* \n"
            "*   LP GLOBAL OPTIMUM FOUND\n"
            "* \n"
            "*   ITERATIONS BY SIMPLEX METHOD =           1\n"
            "*   ITERATIONS BY BARRIER METHOD =           0\n"
            "*   ITERATIONS BY NLP METHOD     =           0\n"
            "*   TIME ELAPSED (s)             =           T\n"
            "* \n"
            "*   OBJECTIVE FUNCTION VALUE\n"
            "* \n"
            "*    1)                16.000000000\n"
            "* \n"
            "* VARIABLES                           VALUE             REDUCED COST            BASIS "
            "STATUS\n"
            "\n"
            "  apples                        5.000000000              0.000000000          "
            "ZK_BASTYPE_BAS \n"
            "  b                             0.000000000              1.000000000          "
            "ZK_BASTYPE_ATLO\n"
            "  a_column_name                 5.000000000             -1.000000000          "
            "ZK_BASTYPE_ATUP\n"
            "\n"
            "* CONSTRAINTS             SLACK OR SURPLUS              DUAL PRICES             BASIS "
            "STATUS\n"
            "\n"
            "  balance                       0.000000000              2.000000000          "
            "ZK_BASTYPE_ATLO\n"
            "  cover                        -3.000000000              0.000000000          "
            "ZK_BASTYPE_BAS \n"
            "  demand                       -2.000000000              0.000000000          "
            "ZK_BASTYPE_BAS \n"
            "\n"
            "*\n"
            "* OBJECTIVE COEFFICIENT RANGES (T secs)\n"
            "*\n"
            "*                                   CURRENT                ALLOWABLE                "
            "ALLOWABLE\n"
            "* VARIABLES                          COEFF.                 DECREASE                 "
            "INCREASE\n"
            "*\n"
            "* apples                                  2                        1                  "
            "      1\n"
            "* b                                       3                        1                  "
            "  1e+30\n"
            "* a_column_name                           1                    1e+30                  "
            "      1\n"
            "\n"
            "*\n"
            "* RIGHTHAND SIDE RANGES (T secs)\n"
            "*\n"
            "*                                   CURRENT                ALLOWABLE                "
            "ALLOWABLE\n"
            "* CONSTRAINTS                           RHS                 DECREASE                 "
            "INCREASE\n"
            "*\n"
            "* balance                                10                        3                  "
            "  1e+30\n"
            "* cover                                   2                    1e+30                  "
            "      3\n"
            "* demand                                  3                    1e+30                  "
            "      2\n"
            "\n"
            "* END OF REPORT\n");
}

TEST_F(ReportTest, FeasibleStatusGivesTheCountsWithoutAnOutcomeLine) {
  solve();
  load_lp_statuses(model, {.primal = kSolStatusFeasible});
  EXPECT_NE(report().find("* PROBLEM NAME\n* \n*   ITERATIONS BY SIMPLEX METHOD ="),
            std::string::npos);
}

TEST_F(ReportTest, NonlinearModelShowsNoBasisColumn) {
  solve();
  // One declared nonlinear entry is enough for the report to take the model as nonlinear. Just the
  // count is changed, with no nonlinear data behind it, so it goes back to 0 as soon as the report
  // is written.
  set_declared_counts(model, {.nlp_nz = 1});
  const std::string text = report();
  set_declared_counts(model, {.nlp_nz = 0});
  EXPECT_NE(text.find("*   NLP GLOBAL OPTIMUM FOUND"), std::string::npos);
  EXPECT_NE(text.find("REDUCED COST   \n\n"), std::string::npos);
  EXPECT_EQ(text.find("BASIS STATUS"), std::string::npos);
  EXPECT_EQ(text.find("ZK_BASTYPE"), std::string::npos);
}

// The report of a barrier solve shows the interior-point solution, without a basis column.
TEST_F(ReportTest, InteriorPointReport) {
  int status = 0;
  ASSERT_EQ(ZKoptimize(model, 3, &status), 0);
  ASSERT_EQ(ZKwriteSolutionOfType(model, path.c_str(), kReportInteriorPoint), 0);
  const std::string text = file_text(path);
  EXPECT_NE(text.find("*   LP_IPM GLOBAL OPTIMUM FOUND\n"), std::string::npos);
  EXPECT_NE(text.find("*    1)                16.000000000\n"), std::string::npos);
  EXPECT_EQ(text.find("BASIS STATUS"), std::string::npos);
  // The interior point is met within the barrier's tolerance (1e-8), not exactly.
  const size_t at = text.find("  C0000000 ");
  ASSERT_NE(at, std::string::npos);
  // The searched text is 11 characters long, so at + 11 is where the value's padding starts; stod
  // skips the spaces and stops at the next gap.
  EXPECT_NEAR(std::stod(text.substr(at + 11)), 5.0, 1e-8);
}

// Values from 1e11 on (in magnitude) are written in exponent form.
TEST_F(ReportTest, NumberTextOfTheObjective) {
  // -1e11 lies right on the limit and 5e10 below it. Both forms end at the same column, 28
  // characters after the "1)".
  const struct {
    double cost;
    const char *line;
  } cases[] = {{2e11, "*    1)        2.00000000000000e+11\n"},
               {5e10, "*    1)       50000000000.000000000\n"},
               {0.5, "*    1)                 0.500000000\n"},
               {-1e11, "*    1)       -1.00000000000000e+11\n"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.line);
    empty();
    ASSERT_EQ(one_column_lp(c.cost, true).load(model), 0);
    int status = 0;
    ASSERT_EQ(ZKoptimize(model, 2, &status), 0);
    EXPECT_NE(report().find(c.line), std::string::npos);
  }
}

TEST_F(ReportTest, InfeasibleModel) {
  empty();
  ASSERT_EQ(lp_data(infeasible_lp()).load(model), 0);
  int status = 0;
  ASSERT_EQ(ZKoptimize(model, 2, &status), 0);
  ASSERT_EQ(status, kSolStatusInfeasible);
  const std::string text = body(report());
  EXPECT_EQ(text.rfind("* PROBLEM NAME\n* \n*   LP SOLUTION INFEASIBLE\n* \n"
                       "*   OBJECTIVE FUNCTION VALUE\n",
                       0),
            0u);
  EXPECT_NE(text.find("  R0000001    "), std::string::npos);
  // The ranges of an infeasible LP do not exist: the objective block is left out without a
  // word, the right-hand-side block ends the report with its error.
  style(2);
  // The call fails and still leaves a whole report: error 2009 is the code returned, and the
  // closing line follows the error block.
  const std::string ranged = report(ZKERR_INFO_NOT_AVAILABLE);
  EXPECT_EQ(ranged.find("OBJECTIVE COEFFICIENT RANGES"), std::string::npos);
  EXPECT_NE(ranged.find("\n*  Error 2009 occured while writing solution report.\n"
                        "*  Error Message: "),
            std::string::npos);
  EXPECT_EQ(ranged.substr(ranged.size() - 17), "\n* END OF REPORT\n");
}

// Without the dual computation, duals and reduced costs are zero.
TEST_F(ReportTest, IntegerSolutionWithItsCountsAndGeneratedRowNames) {
  solve();
  integer_solution(kSolStatusOptimal);
  // Row i is written as R(i + 2), next after the objective's 1), while the continuous report gives
  // unnamed rows seven digits, as in R0000001. Columns count from C0000000.
  EXPECT_EQ(body(report()),
            "*  PROBLEM NAME\n"
            "* \n"
            "*   MILP GLOBAL OPTIMUM FOUND\n"
            "* \n"
            "*   ITERATIONS BY SIMPLEX METHOD    =          12\n"
            "*   ITERATIONS BY BARRIER METHOD    =           0\n"
            "*   ITERATIONS BY NLP METHOD        =           0\n"
            "*   TOTAL BRANCHES CREATED          =           4\n"
            "*   TOTAL NUMBER OF LPs SOLVED      =           7\n"
            "*   NUMBER OF CONTRA CUTS           =           3\n"
            "*   NUMBER OF OBJECTIVE CUTS        =           0\n"
            "*   NUMBER OF GUB CUTS              =           0\n"
            "*   NUMBER OF LIFTING CUTS          =           0\n"
            "*   NUMBER OF FLOW COVER CUTS       =           0\n"
            "*   NUMBER OF GOMORY CUTS           =           2\n"
            "*   NUMBER OF GCD CUTS              =           0\n"
            "*   NUMBER OF CLIQUE CUTS           =           1\n"
            "*   NUMBER OF DISAGGREGATION CUTS   =           0\n"
            "*   NUMBER OF PLANT LOCATION CUTS   =           0\n"
            "*   NUMBER OF LATTICE CUTS          =           0\n"
            "*   NUMBER OF COEFF. REDUCTION CUTS =           0\n"
            "*   TOTAL NUMBER OF CUTS GENERATED  =           6\n"
            "* \n"
            "*   OBJECTIVE FUNCTION VALUE\n"
            "* \n"
            "*    1)                16.000000000\n"
            "* \n"
            "* VARIABLES                     VALUE             REDUCED COST\n"
            "\n"
            "  C0000000                 5.000000000              0.000000000\n"
            "  C0000001                 0.000000000              0.000000000\n"
            "  C0000002                 5.000000000              0.000000000\n"
            "\n"
            "* CONSTRAINTS        SLACK OR SURPLUS              DUAL PRICES\n"
            "\n"
            "  R2                       0.000000000              0.000000000\n"
            "  R3                      -3.000000000              0.000000000\n"
            "  R4                      -2.000000000              0.000000000\n"
            "\n"
            "* END OF REPORT\n");
}

TEST_F(ReportTest, IntegerSolutionOutcomes) {
  solve();
  const struct {
    int status;
    const char *line;
  } cases[] = {{kSolStatusLocalOptimum, "*   MILP LOCAL OPTIMUM FOUND\n* \n*   ITERATIONS"},
               {kSolStatusInfeasible, "*   MILP SOLUTION INFEASIBLE\n* \n*   OBJECTIVE"},
               {kSolStatusUnbounded, "*   MILP SOLUTION UNBOUNDED\n* \n*   OBJECTIVE"},
               {kSolStatusFeasible, "*   MILP SOLUTION MAY BE NONOPTIMAL\n* \n*   OBJECTIVE"}};
  // One record serves all the cases, and just its status changes. The local optimum still prints
  // the iteration counts; the other three go from the outcome line straight to the objective.
  integer_solution(kSolStatusOptimal);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.line);
    model->mip_solution->status = c.status;
    EXPECT_NE(report().find(c.line), std::string::npos);
  }
  // solve() left a continuous solution in the model, so the integer type is asked for by name to
  // get the refusal.
  model->mip_solution->status = kSolStatusUnknown;
  EXPECT_EQ(ZKwriteSolutionOfType(model, path.c_str(), kReportInteger), ZKERR_INFO_NOT_AVAILABLE);
}

TEST_F(ReportTest, FailedDualComputationIsReportedAndReturned) {
  solve();
  integer_solution(kSolStatusOptimal);
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_DUAL_SOLUTION, 1), 0);
  // The LP with the integer column fixed at 20 is infeasible (x0 + x1 + x2 = 10, all >= 0).
  model->mip_solution->x[0] = 20;
  // The code is not fixed in the test: the same rc must come back from the call and stand twice in
  // the file, at the skipped dual computation and in the later error block.
  const int rc = ZKwriteSolution(model, path.c_str());
  ASSERT_NE(rc, 0);
  const std::string written = file_text(path);
  EXPECT_NE(written.find("\n*  Error " + std::to_string(rc) +
                         " in computing dual solution.\n*  Computation of dual solution is "
                         "skipped.\n* \n  C0000000 "),
            std::string::npos);
  EXPECT_NE(written.find("  R2  "), std::string::npos);
  EXPECT_NE(written.find("*  Error " + std::to_string(rc) + " occured while writing"),
            std::string::npos);
}

TEST_F(ReportTest, RefusalsAndTheirFiles) {
  // No continuous solution: nothing is written.
  EXPECT_EQ(ZKwriteSolution(model, path.c_str()), ZKERR_INFO_NOT_AVAILABLE);
  // The fixture, and with it the folder, is made anew for each test, so these checks hold just
  // while nothing has been written to `path`; no call in this test writes there.
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(ZKwriteSolutionOfType(model, path.c_str(), kReportInteger), ZKERR_INFO_NOT_AVAILABLE);
  EXPECT_FALSE(std::filesystem::exists(path));
  solve();
  EXPECT_EQ(ZKwriteSolution(nullptr, path.c_str()), ZKERR_NULL_POINTER);
  EXPECT_EQ(ZKwriteSolution(model, nullptr), ZKERR_NULL_POINTER);
  // 3 and 4 are the short files of the continuous and the integer solution.
  EXPECT_EQ(ZKwriteSolutionOfType(model, nullptr, 3), ZKERR_NULL_POINTER);
  EXPECT_EQ(ZKwriteSolutionOfType(nullptr, path.c_str(), 4), ZKERR_NULL_POINTER);
  EXPECT_EQ(ZKwriteSolution(model, (dir.path() + "/no/such/folder").c_str()),
            ZKERR_CANNOT_OPEN_FILE);
  // Another type writes nothing.
  EXPECT_EQ(ZKwriteSolutionOfType(model, path.c_str(), 7), 0);
  // So a return of 0 does not promise that a file exists.
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(ReportTest, ModelWithoutNonzerosIsUnknown) {
  empty();
  ASSERT_EQ(one_column_lp(1, false).load(model), 0);
  int status = 0;
  ASSERT_EQ(ZKoptimize(model, 2, &status), 0);
  // The solve returns 0 for the empty matrix; it is the report that fails, after writing a file
  // that says why.
  const std::string text = report(ZKERR_INFO_NOT_AVAILABLE);
  EXPECT_NE(text.find("\n*  UNKNOWN MODEL\n\n*  Error 2009 occured"), std::string::npos);
}

// Matches the log callback's form: user_data is the pointer given to ZKsetModelLogfunc, here the
// test's string, which gathers the messages in order.
int record_log(void *, const char *text, void *user_data) {
  *static_cast<std::string *>(user_data) += text;
  return 0;
}

TEST_F(ReportTest, LogGetsTheStartAndTheErrorWhenPrintingIsOn) {
  std::string log;
  ASSERT_EQ(ZKsetModelLogfunc(model, record_log, &log), 0);
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_LP_PRINTLEVEL, 0), 0);
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_PRINTLEVEL, 0), 0);
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_PRINTLEVEL, 0), 0);
  // No solution exists, so both calls fail in the same way; with the three levels at 0 even the
  // error is kept out of the log. Raising the LP level alone brings it back.
  EXPECT_EQ(ZKwriteSolution(model, path.c_str()), ZKERR_INFO_NOT_AVAILABLE);
  EXPECT_EQ(log, "");
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_LP_PRINTLEVEL, 1), 0);
  EXPECT_EQ(ZKwriteSolution(model, path.c_str()), ZKERR_INFO_NOT_AVAILABLE);
  EXPECT_EQ(log.rfind("\n\nWriting model solution.\n\nError 2009: ", 0), 0u);
}

// ---- Short solution file ------------------------------------------------------------------

TEST_F(ReportTest, ShortFileOfTheContinuousSolution) {
  name();
  solve();
  style(1);
  // BS, LL and UL stand for the same basis entries that the full report writes as BAS, ATLO and
  // ATUP. The first column has number 3.
  EXPECT_EQ(report(),
            "SOLUTION LP (OPTIMAL)\n"
            "PROBLEM NAME        mix\n"
            "OBJECTIVE VALUE     1.6000000000e+01\n"
            "\n\nNUMBER  ......COLUMNS...... AT ...ACTIVITY...\n"
            "     3  apples              BS   5.0000000000e+00\n"
            "     4  b                   LL   0.0000000000e+00\n"
            "     5  a_column_nam        UL   5.0000000000e+00\n");
  empty();
  ASSERT_EQ(lp_data(infeasible_lp()).load(model), 0);
  int status = 0;
  ASSERT_EQ(ZKoptimize(model, 2, &status), 0);
  // Type 3 writes a file for an infeasible LP, with two spaces in the heading, while the integer
  // type 4 refuses the infeasible status.
  ASSERT_EQ(ZKwriteSolutionOfType(model, path.c_str(), 3), 0);
  EXPECT_EQ(file_text(path).rfind("SOLUTION  LP (INFEASIBLE)\nPROBLEM NAME        \n", 0), 0u);
}

TEST_F(ReportTest, ShortFileOfTheIntegerSolution) {
  solve();
  style(1);
  EXPECT_EQ(ZKwriteSolutionOfType(model, path.c_str(), 4), ZKERR_INFO_NOT_AVAILABLE);
  integer_solution(kSolStatusBasicOptimal);
  // Labelled LP by the exports; integer columns are EQ.
  EXPECT_EQ(report().substr(0, 22), "SOLUTION LP (OPTIMAL)\n");
  EXPECT_NE(file_text(path).find("     3                      EQ   5.0000000000e+00\n"),
            std::string::npos);
  // A merely feasible point gives a heading with no outcome in brackets, where the blank before it
  // remains.
  model->mip_solution->status = kSolStatusFeasible;
  EXPECT_EQ(ZKwriteSolutionOfType(model, path.c_str(), 4), 0);
  EXPECT_EQ(file_text(path).substr(0, 13), "SOLUTION LP \n");
  model->mip_solution->status = kSolStatusInfeasible;
  EXPECT_EQ(ZKwriteSolutionOfType(model, path.c_str(), 4), ZKERR_INFO_NOT_AVAILABLE);
}

// The incumbent file of a search: the caller's values and bounds, labelled MIP.
TEST_F(ReportTest, IncumbentFileTakesTheCallersValuesAndBounds) {
  // The marks come from comparing values with bounds: 1 meets its lower bound (LL), 2 its upper
  // bound (UL), and 3 lies between 0 and 9 (BS).
  const double x[] = {1, 2, 3}, lower[] = {1, 0, 0}, upper[] = {9, 2, 9};
  // Nothing is solved first: objective and outcome are printed as passed, and 4.5 need not agree
  // with the costs at x.
  ASSERT_EQ(
      soluio_write_short(model, path.c_str(), x, 4.5, kShortUnbounded, nullptr, lower, upper, 1),
      0);
  EXPECT_EQ(file_text(path),
            "SOLUTION MIP (UNBOUNDED)\n"
            "PROBLEM NAME        \n"
            "OBJECTIVE VALUE     4.5000000000e+00\n"
            "\n\nNUMBER  ......COLUMNS...... AT ...ACTIVITY...\n"
            "     3                      LL   1.0000000000e+00\n"
            "     4                      UL   2.0000000000e+00\n"
            "     5                      BS   3.0000000000e+00\n");
}

}  // namespace
