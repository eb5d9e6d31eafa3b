// The steps of the root structure analysis over columns and rows: locks, lock rows and the
// model's kind, the column-class counts, the on/off and big-M columns of the report, and, with
// the search's structures on, the set-packing slots, integer slack rows, rows made equalities
// and flow records, checked against enumeration of small models.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "mip/bnb_context.h"
#include "mip/bound_links.h"
#include "mip/root_classes.h"
#include "mip/root_locks.h"
#include "mip/root_structure.h"
#include "model/solver_model.h"
#include "tests/mip/enumerated_optimum.h"
#include "tests/mip/root_structure_fixture.h"
#include "tests/mip/search_run.h"
#include "tests/mip_aid/validity_oracle.h"
#include "tests/presolve/lp_model.h"

namespace {

using RootAnalysis = RootStructureFixture;

std::vector<std::string> g_lines;

int collect_line(void *, const char *text, void *) {
  g_lines.emplace_back(text);
  return 0;
}

bool logged(const char *text) {
  return std::find(g_lines.begin(), g_lines.end(), text) != g_lines.end();
}

// Rows x0 + x1 <= 1 (L), x0 - x2 >= -1 (G), x1 + x2 = 1 (E), columns binary.
TEST_F(RootAnalysis, LocksCountInequalityEntriesBySide) {
  ASSERT_NO_FATAL_FAILURE(load(DenseLp{{{1, 1, 0}, {1, 0, -1}, {0, 1, 1}},
                                       "LGE",
                                       {1, -1, 1},
                                       {1, 1, 1},
                                       {0, 0, 0},
                                       {1, 1, 1},
                                       1,
                                       "III"}));
  ASSERT_EQ(bandb_count_locks(&ctx), 0);
  EXPECT_EQ(ctx.lpdata.col_up_locks, (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(ctx.lpdata.col_down_locks, (std::vector<int>{1, 0, 0}));
}

TEST_F(RootAnalysis, ModelKinds) {
  const struct {
    const char *what;
    DenseLp lp;
    int kind;
  } cases[] = {
      {"set packing only",
       DenseLp{{{1, 1, 0}, {0, 1, 1}}, "LL", {1, 1}, {-1, -1, -1}, {0, 0, 0}, {1, 1, 1}, 1, "III"},
       2},
      {"a partitioning row per column",
       DenseLp{{{1, 1, 0, 0}, {0, 0, 1, 1}},
               "EE",
               {1, 1},
               {1, 2, 3, 4},
               {0, 0, 0, 0},
               {1, 1, 1, 1},
               1,
               "IIII"},
       4},
      {"a column in two partitioning rows",
       DenseLp{{{1, 1, 0}, {0, 1, 1}}, "EE", {1, 1}, {1, 2, 3}, {0, 0, 0}, {1, 1, 1}, 1, "III"}, 1},
      {"a knapsack row leaves the kind unknown",
       DenseLp{{{3, 2, 4}}, "L", {5}, {-1, -1, -1}, {0, 0, 0}, {1, 1, 1}, 1, "III"}, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(load(c.lp));
    ctx.root_analysis.model_kind = 0;
    bandb_detect_model_kind(&ctx);
    EXPECT_EQ(ctx.root_analysis.model_kind, c.kind);
  }
}

// x0 continuous in [0, 10] with x0 <= 10 y1 and x0 >= 3 y1 (an on/off column, threshold 3 for
// the integer copy x2 <= 10 y3, x2 >= 2.5 y3), and a big-M row x4 - 1e9 y5 <= 0 beside the
// continuous x0: the report names both kinds of column at print level 3.
DenseLp onoff_and_big_m() {
  return DenseLp{{{1, -10, 0, 0, 0, 0},
                  {1, -3, 0, 0, 0, 0},
                  {0, 0, 1, -10, 0, 0},
                  {0, 0, 1, -2.5, 0, 0},
                  {1, 0, 0, 0, 1, -1e9},
                  {0, 1, 0, 1, 0, 1}},
                 "LGLGLG",
                 {0, 0, 0, 0, 0, 1},
                 {1, 5, 1, 5, 1, 7},
                 {0, 0, 0, 0, 0, 0},
                 {10, 1, 10, 1, 1e9, 1},
                 1,
                 "CIIICI"};
}

TEST_F(RootAnalysis, ReportNamesOnOffAndBigMColumns) {
  ASSERT_NO_FATAL_FAILURE(load(onoff_and_big_m()));
  ASSERT_EQ(ZKsetModelLogfunc(model, collect_line, nullptr), 0);
  g_lines.clear();
  ctx.settings.print_level = 3;
  ASSERT_EQ(bandb_analyze_root_structure(&ctx), 0);
  EXPECT_EQ(ctx.root_analysis.onoff_count, 2);
  EXPECT_EQ(ctx.root_analysis.bigm_count, 1);
  EXPECT_TRUE(ctx.lpdata.col_flags[5] & kColStrictIntTol);
  EXPECT_TRUE(logged("\nVariables stat:"));
  EXPECT_TRUE(logged("\n Semicont vars             :2\n"));
  EXPECT_TRUE(logged("\n bigM vars             :1\n"));
  const int p2 = bnb_int_index(&ctx, 2);
  ASSERT_FALSE(ctx.root_analysis.semicont_threshold.empty());
  EXPECT_EQ(ctx.root_analysis.semicont_threshold[p2], 3);
  EXPECT_TRUE(ctx.branch.implied_lower_list.empty()) << "records only for the search's structures";
  ctx.root_analysis.search_structure = 1;
  ASSERT_EQ(bandb_analyze_root_structure(&ctx), 0);
  ASSERT_EQ(ctx.branch.implied_lower_list.size(), 2u);
  EXPECT_EQ(ctx.branch.implied_lower_list[ctx.branch.implied_lower_of[0] - 1].value, 3);
  EXPECT_EQ(ctx.branch.implied_lower_list[ctx.branch.implied_lower_of[2] - 1].trigger, 3);
}

TEST_F(RootAnalysis, QuietReportWithoutSuchColumns) {
  ASSERT_NO_FATAL_FAILURE(
      load(DenseLp{{{1, 1, 1}}, "L", {1}, {-1, -2, -3}, {0, 0, 0}, {1, 1, 1}, 1, "III"}));
  ASSERT_EQ(ZKsetModelLogfunc(model, collect_line, nullptr), 0);
  g_lines.clear();
  ctx.settings.print_level = 3;
  ASSERT_EQ(bandb_analyze_root_structure(&ctx), 0);
  EXPECT_TRUE(logged("\nConstraints stat:"));
  EXPECT_FALSE(logged("\nVariables stat:"));
  EXPECT_EQ(ctx.root_analysis.pure_integer, 1);
  EXPECT_EQ(ctx.root_analysis.int_obj_max, 3);
  EXPECT_EQ(ctx.root_analysis.int_obj_min, 1);
}

// Two set-packing rows y0 + y1 + y2 <= 1 and y2 + y3 <= 1, a knapsack row 2 y0 + 3 y1 <= 4 and
// an integer row y0 + 2 z4 <= 5 whose slack is whole.
TEST_F(RootAnalysis, SetPackingSlotsAndIntegerSlackRows) {
  ASSERT_NO_FATAL_FAILURE(load(DenseLp{
      {{1, 1, 1, 0, 0}, {0, 0, 1, 1, 0}, {2, 3, 0, 0, 0}, {1, 0, 0, 0, 2}, {0.5, 0, 0, 0, 1}},
      "LLLLL",
      {1, 1, 4, 5, 2.5},
      {-1, -1, -1, -1, -1},
      {0, 0, 0, 0, 0},
      {1, 1, 1, 1, 3},
      1,
      "IIIII"}));
  ctx.root_analysis.search_structure = 1;
  ctx.relax.snapshot.x.assign(5, 0.5);
  ASSERT_EQ(bandb_analyze_root_structure(&ctx), 0);
  const BnbBranchState &br = ctx.branch;
  EXPECT_EQ(ctx.root_analysis.gub_count, 2);
  EXPECT_EQ(br.pack_slot_rows, (std::vector<int>{0, 1}));
  EXPECT_EQ(br.row_pack_slot, (std::vector<int>{1, 2, 0, 0, 0}));
  EXPECT_EQ(br.col_pack_row, (std::vector<int>{1, 1, 1, 2, 0}));
  EXPECT_EQ(br.pack_branching, 0) << "y2 lies in both rows";
  const int n = 5;
  for (int i = 0; i < 4; ++i) EXPECT_EQ(ctx.ipdata.int_map[n + i], i) << "row " << i;
  EXPECT_EQ(ctx.ipdata.int_map[n + 4], -1) << "a fractional coefficient";
}

// Random pure integer MIPs searched with the search's structures on (rows made equalities,
// priorities, set-packing slots, integer slack rows, on/off records): every search ends at the
// enumerated optimum.
TEST_F(RootAnalysis, TheSearchStructuresKeepTheOptimum) {
  int equalities = 0;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    DenseLp lp = search_test_mip(seed, 6, 4, 7, 3, 9);
    std::vector<double> pack(6, 0.0);
    pack[seed % 6] = pack[(seed + 2) % 6] = 1;
    lp.a.push_back(pack);
    lp.types += 'L';
    lp.rhs.push_back(1);
    fresh();
    load_dense_lp(model, lp);
    const double best = enumerated_optimum(lp, lp.lower, lp.upper);
    const auto found = run_search(
        model, [](MipBnbContext &c) { c.root_analysis.search_structure = 1; },
        [&](const MipBnbContext &c) {
          equalities += c.root_analysis.rows_made_equal;
          return incumbent_objective(c);
        });
    EXPECT_NEAR(found * lp.sense, best, 1e-6);
  }
  EXPECT_GT(equalities, 0) << "some rows became equalities";
}

}  // namespace
