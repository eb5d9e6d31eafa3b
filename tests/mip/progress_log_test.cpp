// The progress log: the exact rows for each kind (plain, tagged incumbent, heuristic incumbent,
// bound only) and each head (tree, cut pass, feasibility pump), the source tags with and without
// the sub-MIP minus marker, the maximising sense and the print multiplier, the header every 25
// calls whether printed or not, and the publication of counters and bound.
#include "mip/context/progress_log.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "core/timestamp.h"
#include "mip/context/bnb_context.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "tests/mip_aid/search_context.h"
#include "tests/support/model_fixture.h"

namespace {

// Global because the log callback is registered with a null user pointer. It outlives each
// fixture, so SetUp and the case loop must clear it. One element is one callback call, so its size
// counts the pieces written, not newline characters.
std::vector<std::string> g_lines;

int collect_line(void *, const char *text, void *) {
  g_lines.emplace_back(text);
  return 0;
}

// The expected row as a pattern: "TT" stands for the elapsed seconds, which the test cannot fix.
bool row_matches(const std::string &row, const std::string &expected) {
  // Everything but the time is compared literally and over the whole string, so the leading
  // newline, column padding and trailing blanks count too.
  std::string pattern;
  for (size_t k = 0; k < expected.size(); ++k) {
    if (expected.compare(k, 2, "TT") == 0) {
      pattern += R"(\d+\.\d\d)";
      // Skips the second T; the loop's own increment passes the first.
      ++k;
      continue;
    }
    // Rows hold regex operators: unescaped, the + in "3.000000e+03" would repeat the e, and "(*K)"
    // would not be a literal tag.
    if (std::string("\\^$.|?*+()[]{}").find(expected[k]) != std::string::npos) pattern += '\\';
    pattern += expected[k];
  }
  return std::regex_match(row, std::regex(pattern));
}

// The numbers give distinct, checkable columns: bound 3000 and incumbent 3089 give a gap of 89 /
// 3089 = 2.9e-02, where dividing by 3000 would print 3.0e-02.
struct ProgressLogTest : ModelFixture {
  SearchContext ctx;
  void SetUp() override {
    ModelFixture::SetUp();
    // The published counters live in this record, which the tests read and write through
    // model->mip_solution, so it must exist before a call.
    ASSERT_EQ(model_alloc_mipsolution(model), 0);
    ASSERT_EQ(ZKsetModelLogfunc(model, collect_line, nullptr), 0);
    ctx.model = model;
    ctx.ipdata.int_col_count = 2;
    ctx.settings.print_level = 1;
    ctx.stats.start_time = tstamp_now();
    ctx.progress.log_line_count = 1;  // past the header
    ctx.stats.branch_count = 12;
    ctx.tree.open_count = 5;
    ctx.stats.lp_count = 40;
    ctx.bounds.best_bound = 3000;
    ctx.incumbent.incumbent_user_obj = 3089;
    ctx.outcome.mip_status = 3;
    ctx.progress.cut_pass = 2;
    ctx.progress.cut_pass_cuts = 9;
    ctx.progress.pump_sum = 0.5;
    // Drops rows left by an earlier test and whatever the setup itself logged.
    g_lines.clear();
  }
};

// The blanks stand in for the incumbent and gap columns up to the time: 3 + 12 + 1 + 7 + 2 = 25
// characters after a bound, 27 after the pump's sum, which is followed by two more spaces.
TEST_F(ProgressLogTest, RowsByKindHeadAndSource) {
  const std::string b25(25, ' '), b27(27, ' ');
  const struct {
    const char *name;
    int kind, source, status, cut_pass, pump, submip_mode, log_mode, use_cutoff;
    std::string row;
  } cases[] = {
      {"plain", 0, 0, 3, 0, 0, 0, 0, 0,
       "\n       12      5       40   3.000000e+03   3.089000e+03 2.9e-02  TT  0.00  "},
      {"search", 1, 4, 3, 0, 0, 0, 0, 0,
       "\n       12      5       40   3.000000e+03   3.089000e+03 2.9e-02  TT  (*SRH) "},
      {"search, parent's bound", 1, 4, 3, 0, 0, 1, 0, 0,
       "\n       12      5       40   3.050000e+03   3.089000e+03 1.3e-02  TT  (*SRH-) "},
      {"knapsack", 1, 2, 3, 0, 0, 0, 0, 0,
       "\n       12      5       40   3.000000e+03   3.089000e+03 2.9e-02  TT  (*K) "},
      {"unknown source", 1, 99, 3, 0, 0, 0, 0, 0,
       "\n       12      5       40   3.000000e+03   3.089000e+03 2.9e-02  TT  (*) "},
      {"heuristic", 2, 0, 3, 0, 0, 0, 0, 0,
       "\n       12      5       40   3.000000e+03   3.089000e+03 2.9e-02  TT  (*H)  "},
      {"heuristic, parent's bound", 2, 0, 3, 0, 0, 1, 0, 0,
       "\n       12      5       40   3.050000e+03   3.089000e+03 1.3e-02  TT  (*H-) "},
      {"tagged during a cut pass", 1, 6, 3, 1, 0, 0, 0, 0,
       "\n       12      5       40   3.000000e+03   3.089000e+03 2.9e-02  TT  (*C) "},
      {"plain during a cut pass", 0, 201, 3, 1, 0, 0, 0, 0,
       "\nC(   2) (     9)       40   3.000000e+03   3.089000e+03 2.9e-02  TT  0.00  "},
      {"pump", 1, 12, 3, 0, 1, 0, 0, 0,
       "\n                       40    (5.0e-01)     3.089000e+03 2.9e-02  TT  (*FP) "},
      {"bound only", 0, 0, 0, 0, 0, 0, 0, 0,
       "\n       12      5       40   3.000000e+03" + b25 + "TT  0.00 "},
      {"bound only, cut pass", 0, 202, 0, 1, 0, 0, 0, 0,
       "\nC(   2) (     9)       40   3.000000e+03" + b25 + "TT  0.00 "},
      {"bound only, cut pass, parent's bound", 0, 202, 0, 1, 0, 1, 0, 0,
       "\n       12      5       40   3.050000e+03" + b25 + "TT  0.00 (-)"},
      {"bound only, pump", 0, 0, 0, 0, 1, 0, 0, 0,
       "\n                       40    (5.0e-01)" + b27 + "TT  0.00 "},
      {"bound only, categorizing", 0, 20, 0, 0, 0, 0, 0, 0,
       "\n       12      5       40   3.000000e+03" + b25 + "TT  0.00 (CAT)"},
      {"no incumbent column in log mode 1", 1, 4, 3, 0, 0, 0, 1, 0,
       "\n       12      5       40   3.000000e+03" + b25 + "TT  0.00 "},
      {"cutoff shown in place of the incumbent", 1, 4, 3, 0, 0, 0, 0, 2,
       "\n       12      5       40   3.000000e+03   3.050000e+03 1.6e-02  TT  0.00  "},
  };
  // All cases share one context, so every varied field is set again each time. The line counter
  // runs on from 1; a 25th case would meet it at 25, print the header and break the one-line
  // check.
  for (const auto &c : cases) {
    g_lines.clear();
    ctx.outcome.mip_status = c.status;
    ctx.progress.in_cut_pass = c.cut_pass;
    ctx.progress.in_pump = c.pump;
    ctx.settings.submip_mode = c.submip_mode;
    // The parent's 3050 is set for every case but shows only with submip_mode 1, where the gap
    // becomes 39 / 3089 = 1.3e-02.
    ctx.bounds.parent_bound = 3050;
    ctx.progress.log_mode = c.log_mode;
    ctx.incumbent.usecutoffobj = c.use_cutoff;
    // Used only by the case with use_cutoff 2: 3050 replaces 3089, the gap is 50 / 3050 = 1.6e-02,
    // and the source tag gives way to the plain ending.
    ctx.incumbent.cutoffobj = 3050;
    ASSERT_EQ(bandb_progress_log(&ctx, c.kind, -1, c.source), 0);
    ASSERT_EQ(g_lines.size(), 1u) << c.name;
    EXPECT_TRUE(row_matches(g_lines[0], c.row)) << c.name << ": [" << g_lines[0] << "]";
  }
}

TEST_F(ProgressLogTest, MaximisingRowsShowTheModelsSenseTimesTheMultiplier) {
  ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_OBJPRINTMUL, 2), 0);
  ctx.lpdata.obj_sign = -1;
  // The incumbent is already in the model's sense, while the bound below is in the minimising
  // sense and gets its sign flipped: 55 * 2 = 110 against 50 * 2 = 100. The gap is 10 / 110 =
  // 9.1e-02, relative to the larger value.
  ctx.incumbent.incumbent_user_obj = 50;
  ctx.bounds.best_bound = -55;
  ASSERT_EQ(bandb_progress_log(&ctx, kProgressIncumbent, -1, kSourceTree), 0);
  ASSERT_EQ(g_lines.size(), 1u);
  EXPECT_TRUE(row_matches(
      g_lines[0], "\n       12      5       40   1.100000e+02   1.000000e+02 9.1e-02  TT  (*T) "))
      << g_lines[0];
  // The published bound has the sign flipped but not the print multiplier: 55, not 110.
  EXPECT_EQ(model->mip_solution->best_bound, 55);
  EXPECT_EQ(model->mip_solution->lp_count, 40);
  EXPECT_EQ(model->mip_solution->branch_count, 12);
  EXPECT_EQ(model->mip_solution->active_nodes, 5);
}

TEST_F(ProgressLogTest, HeaderEvery25CallsPrintedOrNot) {
  ctx.progress.log_line_count = 0;
  ctx.settings.print_level = 0;
  // These silent calls take the counter from 0 to 25, so the next call is due a header.
  for (int k = 0; k < 25; ++k) ASSERT_EQ(bandb_progress_log(&ctx, 0, -1, 0), 0);
  EXPECT_TRUE(g_lines.empty());
  ctx.settings.print_level = 1;
  ctx.lpdata.has_nonlinear = 1;
  ASSERT_EQ(bandb_progress_log(&ctx, 0, -1, 0), 0);
  // Two header strings and the row itself.
  ASSERT_EQ(g_lines.size(), 3u);
  EXPECT_EQ(g_lines[0],
            "\n\n#BRANCHs  #NODEs    #NLPs   BEST BOUND      BEST  IP     RGAP    TIME  OPTIME\n");
  EXPECT_EQ(g_lines[1],
            "(CUTPASS) (NUMCUT)            (SUMFP)                                   (CODE)\n");
  // The counter is now 26, so only a row is added.
  ASSERT_EQ(bandb_progress_log(&ctx, 0, -1, 0), 0);
  EXPECT_EQ(g_lines.size(), 4u);
  EXPECT_EQ(ctx.progress.log_line_count, 27);
}

TEST_F(ProgressLogTest, ModelWithoutIntegersWritesAndPublishesNothing) {
  ctx.ipdata.int_col_count = 0;
  // An impossible count as a marker: publishing would overwrite it with the context's 40.
  model->mip_solution->lp_count = -7;
  ASSERT_EQ(bandb_progress_log(&ctx, 0, -1, 0), 0);
  EXPECT_TRUE(g_lines.empty());
  EXPECT_EQ(model->mip_solution->lp_count, -7);
  // Still the value from SetUp: such a call does not advance the header count either.
  EXPECT_EQ(ctx.progress.log_line_count, 1);
}

}  // namespace
