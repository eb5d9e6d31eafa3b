// Model statistics: the counts and ranges in the record, the report lines by print level, the
// number formatter, the bad-scale marks, the working-copy silence, and the closing reports of
// the optimizer and the global optimizer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/param_blocks.h"
#include "model/model_stats.h"
#include "model/solution_records.h"
#include "tests/support/lp_fixture.h"
#include "tests/support/model_access.h"

namespace {

// Appends the text to the string passed as user data, so output written in several pieces can be
// compared as one text.
int collect(void *, const char *text, void *user_data) {
  static_cast<std::string *>(user_data)->append(text);
  return 0;
}

struct StatsTest : ModelFixture {
  void SetUp() override {
    // The base fixture must run first because it provides the model on which the log function is
    // set.
    ModelFixture::SetUp();
    ASSERT_EQ(ZKsetModelLogfunc(model, collect, &log), 0);
  }
  void set_print_level(int level) {
    EXPECT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_LP_PRINTLEVEL, level), 0);
  }

  std::string log;
};

// Rows E, E, L, N, G; columns with the five bound kinds: (0, inf) lb, (-inf, 5) ub,
// (-inf, inf) free, (2, 2) fixed, (0, 10) boxed. Each column has one entry in row j.
LpData bound_kinds_lp() {
  LpData lp;
  lp.m = 5;
  lp.n = 5;
  lp.costs = {1, 0, 0, 0, 0};
  lp.rhs = {1, 1, 1, 0, 1};
  lp.types = "EELNG";
  lp.begins = {0, 1, 2, 3, 4, 5};
  lp.rows = {0, 1, 2, 3, 4};
  lp.values = {1, 1, 1, 1, 1};
  // The value 1e30 with either sign marks a missing bound, which is how the statistics tell a
  // one-sided or free column from a boxed one.
  lp.lower = {0, -1e30, -1e30, 2, 0};
  lp.upper = {1e30, 5, 1e30, 2, 10};
  return lp;
}

TEST_F(StatsTest, CountsRowsByTypeAndVariablesByBounds) {
  // The level is set before loading because the load itself writes the report. The density in the
  // expected text is 5 entries out of 5 × 5 places, or 20 percent. The fixed column has its own
  // count beside the boxed one, and the N row is shown apart as "ne".
  set_print_level(1);
  ASSERT_EQ(bound_kinds_lp().load(model), 0);
  const ModelStats &s = *model->model_stats;
  EXPECT_EQ(s.rows_le, 1);
  EXPECT_EQ(s.rows_ge, 1);
  EXPECT_EQ(s.rows_eq, 2);
  EXPECT_EQ(s.rows_ne, 1);
  EXPECT_EQ(s.vars_lb, 1);
  EXPECT_EQ(s.vars_ub, 1);
  EXPECT_EQ(s.vars_free, 1);
  EXPECT_EQ(s.vars_fixed, 1);
  EXPECT_EQ(s.vars_boxed, 1);
  EXPECT_EQ(s.nonzeros, 5);
  EXPECT_EQ(log,
            "\nNumber of constraints:       5    le:       1, ge:       1, eq:       2, rn:       "
            "0 (ne:1)"
            "\nNumber of variables  :       5    lb:       1, ub:       1, fr:       1, bx:       "
            "1 (fx:1)"
            "\nNumber of nonzeroes  :       5    density=20(%)\n");
}

TEST_F(StatsTest, AnUnknownRowTypeStopsTheSizesSection) {
  ASSERT_EQ(bound_kinds_lp().load(model), 0);
  set_print_level(2);
  log.clear();
  // Row 3 was of type N. The three rows before it are valid, yet the log stays empty, so the types
  // are all checked before the first line is written.
  write_row_type_in_place(model, 3, 'R');
  EXPECT_EQ(model_report_sizes(model), ZKERR_BAD_CONSTRAINT_TYPE);
  EXPECT_EQ(log, "");
}

TEST_F(StatsTest, DensityOfATenByTenDiagonal) {
  set_print_level(1);
  LpData lp;
  lp.m = lp.n = 10;
  lp.costs.assign(10, 1);
  lp.rhs.assign(10, 1);
  lp.types = std::string(10, 'L');
  // The loop below pushes the complete list of 11 column starts, including the leading 0, so
  // whatever the list holds beforehand has to go. Ten entries in 10 × 10 places give 10 percent.
  lp.begins.clear();
  for (int j = 0; j <= 10; ++j) lp.begins.push_back(j);
  for (int j = 0; j < 10; ++j) lp.rows.push_back(j);
  lp.values.assign(10, 2);
  ASSERT_EQ(lp.load(model), 0);
  EXPECT_NE(log.find("density=10(%)\n"), std::string::npos) << log;
}

TEST_F(StatsTest, RangeTableAtPrintLevelTwoMarksBadScaling) {
  set_print_level(2);
  LpData lp;
  lp.m = 2;
  lp.n = 2;
  lp.costs = {0, 0};
  lp.rhs = {0, 0};
  lp.types = "LL";
  lp.begins = {0, 1, 2};
  lp.rows = {0, 1};
  // The ratio of the largest to the smallest entry is 1e5 / 1e-5 = 1e10, enough for the bad-scale
  // flag.
  lp.values = {1e-5, 1e5};
  ASSERT_EQ(lp.load(model), 0);
  const ModelStats &s = *model->model_stats;
  EXPECT_EQ(s.bad_scale, 1);
  EXPECT_EQ(s.bad_scale_scaled, 1);
  // Zeros do not count in a range, so an all-zero cost vector has no smallest or largest value and
  // both ends are reported as 1e-100. The upper bounds, which this LP does not set, give 1e30
  // instead.
  EXPECT_EQ(s.c_min, 1e-100);
  EXPECT_EQ(s.c_max, 1e-100);
  EXPECT_EQ(s.u_min, 1e30);
  EXPECT_EQ(s.scaled_ranges[0], 1e5);
  EXPECT_NE(log.find("\nAbs. Ranges     :         Min.          Max.    Condition."),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("\nMatrix Coef. (A):      0.00001    1.0000e+05    1.0000e+10 (badly scaled)"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("\nObj. Vector  (c):  1.0000e-100"), std::string::npos) << log;
  EXPECT_NE(log.find("\nBadScale Measure: 1\n\n"), std::string::npos) << log;
}

TEST_F(StatsTest, ModerateRatiosSetNoFlagAndPrintLevelOneShowsNoTable) {
  set_print_level(1);
  LpData lp;
  lp.m = 2;
  lp.n = 2;
  lp.costs = {1, 2};
  lp.rhs = {0, 0};
  lp.types = "LL";
  lp.begins = {0, 1, 2};
  lp.rows = {0, 1};
  // Here the ratio is 1e4 / 1e-4 = 1e8, which stays below the limit that 1e10 exceeded in the test
  // above.
  lp.values = {1e-4, 1e4};
  ASSERT_EQ(lp.load(model), 0);
  EXPECT_EQ(model->model_stats->bad_scale, 0);
  EXPECT_EQ(log.find("Abs. Ranges"), std::string::npos);
}

TEST_F(StatsTest, NothingIsPrintedAtLevelZeroOrWithoutALog) {
  set_print_level(0);
  ASSERT_EQ(bound_kinds_lp().load(model), 0);
  EXPECT_EQ(log, "");
  // The print level silences the text only; the counts in the record are still filled.
  EXPECT_EQ(model->model_stats->rows_eq, 2);
}

TEST_F(StatsTest, AWorkingCopyIsNotReported) {
  set_print_level(2);
  ASSERT_EQ(bound_kinds_lp().load(model), 0);
  log.clear();
  // Marking a MIP solve as running makes the model count as a working copy. The report then
  // returns 0 but neither prints nor updates the record, so `sos1_members` stays 0 until the mark
  // is removed.
  set_running_solve(model, RunningSolve::kMip, true);
  model->set_types = static_cast<char *>(std::calloc(1, 1));
  model->set_begin = static_cast<int32_t *>(std::calloc(2, sizeof(int32_t)));
  model->set_types[0] = 1;
  // The starts are 0 and 2: one set of type 1 with two members. The report line counts members,
  // which is why it says 2 and not 1.
  model->set_begin[1] = 2;
  model->num_sets = 1;
  EXPECT_EQ(model_report_sos_counts(model), 0);
  EXPECT_EQ(log, "");
  EXPECT_EQ(model->model_stats->sos1_members, 0);
  set_running_solve(model, RunningSolve::kMip, false);
  EXPECT_EQ(model_report_sos_counts(model), 0);
  EXPECT_EQ(model->model_stats->sos1_members, 2);
  EXPECT_EQ(log, "\nSOS variables        : type-1:2, type-2:0, type-3:0");
}

TEST_F(StatsTest, IntegerLinesAfterTypes) {
  set_print_level(1);
  ASSERT_EQ(bound_kinds_lp().load(model), 0);
  log.clear();
  // Columns 1 and 3 become integer and column 4 binary. With one entry per column, they touch two
  // rows and one row. Binary columns are not included in the integer count.
  ASSERT_EQ(ZKloadVarType(model, "CICIB"), 0);
  EXPECT_EQ(log,
            "\nBinary variables     :       1 (in 1 constraints)"
            "\nInteger variables    :       2 (in 2 constraints)\n");
}

TEST_F(StatsTest, FullReportCompletesTheRecord) {
  ASSERT_EQ(bound_kinds_lp().load(model), 0);
  set_declared_counts(model, {.semicont = 3});
  ASSERT_EQ(model_report_statistics(model), 0);
  EXPECT_EQ(model->model_stats->complete, 1);
  EXPECT_EQ(model->model_stats->semicont, 3);
  // The count was declared without any semicontinuous data behind it, so it is put back before the
  // model is used further. Without the statistics record the two calls below report that the
  // information is not available.
  set_declared_counts(model, {.semicont = 0});
  mem_free_and_null(&model->model_stats);
  EXPECT_EQ(model_report_sizes(model), ZKERR_INFO_NOT_AVAILABLE);
  EXPECT_EQ(model_stats_available(model), ZKERR_INFO_NOT_AVAILABLE);
}

struct FormatCase {
  double value;
  int width;
  int precision;
  const char *text;
};

// The cases lie around the switch between notations: 99999 and 0.00002 stay fixed, while 123456
// and 0.000001 take an exponent. Zero stays fixed although it is smaller than both. In exponent
// form a precision of 5 gives four decimals, as in 1.2346e+05.
const FormatCase kFormats[] = {
    {123.456, 12, 5, "   123.45600"},  {123456.0, 12, 5, "  1.2346e+05"},
    {0.000001, 12, 5, "  1.0000e-06"}, {0.0, 12, 5, "     0.00000"},
    {0.00002, 12, 5, "     0.00002"},  {99999.0, 12, 5, " 99999.00000"},
    {-2.5, 8, 2, "   -2.50"},
};

// The table cases share slot 1, so a result is compared before the next call formats into it. The
// oversized width of 40 is cut to 31 characters, 27 blanks and "1.00", which makes 32 bytes with
// the NUL.
TEST_F(StatsTest, NumberFormats) {
  for (const FormatCase &c : kFormats)
    EXPECT_STREQ(model_format_number(model, 1, c.value, c.width, c.precision), c.text)
        << c.value << " " << c.width;
  // A width beyond the slot is cut so that the text and its NUL fit.
  EXPECT_EQ(std::string(model_format_number(model, 0, 1.0, 40, 2)), std::string(27, ' ') + "1.00");
  EXPECT_STREQ(model_mark_badly_scaled(model, 3, 1e10, 1e-9), "(badly scaled)");
  EXPECT_STREQ(model_mark_badly_scaled(model, 3, 1e8, 1e-9), "");
}

TEST_F(StatsTest, RangeRulesWithoutValues) {
  double a_max, a_min, c_max, c_min;
  // With no rows, columns or arrays, the matrix range keeps its starting values, 0 for the maximum
  // and 1e30 for the minimum, while the cost range is reported as 1e-100.
  model_matrix_ranges(0, 0, nullptr, nullptr, nullptr, nullptr, &a_max, &a_min, &c_max, &c_min);
  EXPECT_EQ(a_max, 0.0);
  EXPECT_EQ(a_min, 1e30);
  EXPECT_EQ(c_max, 1e-100);
  // Gathered value by value: zeros never count, the vectors' values only below their limit.
  ModelAbsRange matrix, cost;
  // Magnitudes are gathered, so -3 gives the minimum 3 and 7 the maximum; the 0 is skipped and
  // does not pull the minimum down.
  for (double v : {0.0, -3.0, 7.0}) matrix.add(v);
  EXPECT_EQ(matrix.hi, 7.0);
  EXPECT_EQ(matrix.lo, 3.0);
  for (double v : {1e30, -4.0, 0.0}) cost.add_below(v, 1e30);
  cost.report(1e-100, &c_max, &c_min);
  EXPECT_EQ(c_max, 4.0);
  EXPECT_EQ(c_min, 4.0);
  ModelAbsRange none;
  // The limit is compared with the magnitude and is exclusive, so -1e30 is left out. The range
  // stays empty and `report` writes its first argument to both ends.
  none.add_below(-1e30, 1e30);
  none.report(1e-100, &c_max, &c_min);
  EXPECT_EQ(c_max, 1e-100);
  EXPECT_EQ(c_min, 1e-100);
}

TEST_F(StatsTest, SolverStatisticsLines) {
  ASSERT_EQ(small_lp().load(model), 0);
  set_print_level(0);
  // Both the LP and the NLP print level are set to 0 here, and the report is then refused before
  // any solution is looked for.
  EXPECT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_PRINTLEVEL, 0), 0);
  EXPECT_EQ(model_report_solver_stats(model), ZKERR_INFO_NOT_AVAILABLE);
  set_print_level(1);
  ASSERT_EQ(model_alloc_lpsolution(model), 0);
  int simplex_word = 2, unknown = 7, no_error = 0, iterations = 12, optimal = 1;
  double primal_objective = 2.5, dual_objective = 2.0;
  ASSERT_EQ(ZKloadModelStatus(model, &unknown, &no_error), 0);
  ASSERT_EQ(
      ZKloadSolutionInfo(model, &simplex_word, nullptr, &iterations, nullptr, nullptr, &optimal,
                         &optimal, &optimal, &primal_objective, &dual_objective, nullptr, nullptr),
      0);
  // Of four refactorizations three are ok and one is for stability, hence the shares 75.00 and
  // 25.00. The gap line further down is 2.5 - 2.0 = 0.5.
  set_refactor_counts(model, 4, 3, 1);
  log.clear();
  ASSERT_EQ(model_report_solver_stats(model), 0);
  EXPECT_EQ(log,
            "\n\nUsed Method        = 1 \nUsed Time          = 0 "
            "\nRefactors (ok,stb) = 4 (75.00,25.00) \nSimplex   Iters    = 12 "
            "\nBarrier   Iters    = 0 \nNonlinear Iters    = 0 \nPrimal Status      = 1 "
            "\nDual   Status      = 1 \nBasis  Status      = 1 "
            "\nPrimal Objective   = 2.5 \nDual   Objective   = 2 "
            "\nDuality Gap        = 5.000000e-01 \nPrimal Infeas      = 0.000000e+00 "
            "\nDual   Infeas      = 0.000000e+00 \n\n\nModel status is unknown (7).\n");
}

TEST_F(StatsTest, SolverStatisticsWithoutASolutionEndWithTheErrorLine) {
  ASSERT_EQ(small_lp().load(model), 0);
  set_print_level(1);
  log.clear();
  // No solution record was allocated. The report still prints its lines, with 12345600 where the
  // objective would be, and only then adds the error line and returns the error.
  EXPECT_EQ(model_report_solver_stats(model), ZKERR_INTERNAL_ERROR);
  EXPECT_NE(log.find("\nPrimal Objective   = 12345600 "), std::string::npos) << log;
  EXPECT_NE(log.find("\nModel status is unknown (14).\n\nError in retrieving solution stats.\n"),
            std::string::npos)
      << log;
}

TEST_F(StatsTest, GlobalSummaryOfAnInfeasibleModel) {
  ASSERT_EQ(small_lp().load(model), 0);
  ASSERT_EQ(model_alloc_gopsolution(model), 0);
  // Only the status, the box count and the bound are set. The zero factor count has to print
  // shares of 0.00 and not the result of dividing by zero.
  model->gop_solution->status = 3;
  model->gop_solution->boxes = 7;
  model->gop_solution->best_bound = -1e30;
  log.clear();
  ASSERT_EQ(model_report_gop_summary(model), 0);
  EXPECT_EQ(log,
            " Problem is infeasible\n"
            " Objective value              :                  1e+30\n"
            " Best Bound                   :                 -1e+30\n"
            " Factors (ok,stb)             :                      0 (0.00,0.00)\n"
            " Simplex iterations           :                      0\n"
            " Barrier iterations           :                      0\n"
            " Nonlinear iterations         :                      0\n"
            " Box iterations               :                      0\n"
            " Total number of boxes        :                      7\n"
            " Max. Depth                   :                      0\n"
            " Total time (sec.)            :                      0\n"
            " \n\n");
}

TEST_F(StatsTest, GlobalSummaryWithoutASolutionOrALog) {
  ASSERT_EQ(small_lp().load(model), 0);
  log.clear();
  EXPECT_EQ(model_report_gop_summary(model), ZKERR_INTERNAL_ERROR);
  EXPECT_EQ(log, "\nError in retrieving solution stats.\n");
  // The solution is still missing, yet the code returned differs from the one above: the log
  // function is checked first, and without it nothing is looked up.
  ASSERT_EQ(ZKsetModelLogfunc(model, nullptr, nullptr), 0);
  EXPECT_EQ(model_report_gop_summary(model), ZKERR_INFO_NOT_AVAILABLE);
}

}  // namespace
