// The steps of the root structure analysis over columns and rows: locks, lock rows and the
// model's kind, the column-class counts, the on/off and big-M columns of the report, and, with
// the search's structures on, the set-packing slots, integer slack rows, rows made equalities
// and flow records, checked against enumeration of small models.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "mip/analysis/bound_links.h"
#include "mip/analysis/root_classes.h"
#include "mip/analysis/root_locks.h"
#include "mip/analysis/root_priorities.h"
#include "mip/context/bnb_context.h"
#include "mip/tree/root_structure.h"
#include "mipdata/column_classes.h"
#include "model/cut_pool.h"
#include "model/param_access.h"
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
  ctx.settings.search_structure = 1;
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
  ctx.settings.search_structure = 1;
  ctx.relax.snapshot.x.assign(5, 0.5);
  ASSERT_EQ(bandb_analyze_root_structure(&ctx), 0);
  const BnbBranchState &br = ctx.branch;
  EXPECT_EQ(ctx.root_analysis.gub_count, 2);
  EXPECT_EQ(br.pack_slot_rows, (std::vector<int>{0, 1}));
  EXPECT_EQ(br.row_pack_slot, (std::vector<int>{1, 2, 0, 0, 0}));
  EXPECT_EQ(br.col_pack_row, (std::vector<int>{1, 1, 1, 2, 0}));
  EXPECT_EQ(br.gubs_disjoint, 0) << "y2 lies in both rows";
  const int n = 5;
  for (int i = 0; i < 4; ++i) EXPECT_EQ(ctx.ipdata.int_map[n + i], i) << "row " << i;
  EXPECT_EQ(ctx.ipdata.int_map[n + 4], -1) << "a fractional coefficient";
}

// The set-packing slots and marks that the branching reads are made without the structures of
// the search too (the set-packing split had none to read).
TEST_F(RootAnalysis, SetPackingMarksWithoutTheSearchStructures) {
  ASSERT_NO_FATAL_FAILURE(load(DenseLp{{{1, 1, 1, 0}, {0, 0, 1, 1}, {2, 3, 0, 1}},
                                       "LLL",
                                       {1, 1, 4},
                                       {-1, -1, -1, -1},
                                       {0, 0, 0, 0},
                                       {1, 1, 1, 1},
                                       1,
                                       "IIII"}));
  ctx.relax.snapshot.x.assign(4, 0.5);
  ASSERT_EQ(bandb_analyze_root_structure(&ctx), 0);
  const BnbBranchState &br = ctx.branch;
  EXPECT_EQ(ctx.root_analysis.gub_count, 2);
  EXPECT_EQ(br.row_pack_slot, (std::vector<int>{1, 2, 0}));
  EXPECT_EQ(br.col_pack_row, (std::vector<int>{1, 1, 1, 2}));
}

// The column classes reach the search's column data with or without the search's structures:
// the pumps, the shift and polish moves and the fixing driver read them there, and a class 0
// would tell them every column is locked both ways.
// Rows x0 + x1 <= 1, x0 - x2 <= 0, x1 + x3 = 1, x2 + x3 + x4 >= 1, columns binary.
TEST_F(RootAnalysis, TheColumnClassesReachTheSearchWithoutItsStructures) {
  const DenseLp lp{{{1, 1, 0, 0, 0}, {1, 0, -1, 0, 0}, {0, 1, 0, 1, 0}, {0, 0, 1, 1, 1}},
                   "LLEG",
                   {1, 0, 1, 1},
                   {1, 1, 1, 1, 1},
                   {0, 0, 0, 0, 0},
                   {1, 1, 1, 1, 1},
                   1,
                   "IIIII"};
  for (const int search : {0, 1}) {
    SCOPED_TRACE(search ? "search structures on" : "search structures off");
    ASSERT_NO_FATAL_FAILURE(load(lp));
    ctx.settings.search_structure = search;
    ctx.relax.snapshot.x.assign(5, 0.5);
    ASSERT_EQ(bandb_analyze_root_structure(&ctx), 0);
    const std::vector<short> &own = ctx.root_analysis.col_class;
    ASSERT_EQ(own.size(), 5u);
    EXPECT_EQ(own[0], kColLockedUp) << "x0 only has up locks";
    EXPECT_EQ(own[4], kColLockedDown) << "x4 only has down locks";
    EXPECT_EQ(std::vector<short>(ctx.lpdata.col_class.begin(), ctx.lpdata.col_class.begin() + 5),
              own);
  }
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
        model, [](MipBnbContext &c) { c.settings.search_structure = 1; },
        [&](const MipBnbContext &c) {
          equalities += c.root_analysis.rows_made_equal;
          return incumbent_objective(c);
        });
    EXPECT_NEAR(found * lp.sense, best, 1e-6);
  }
  EXPECT_GT(equalities, 0) << "some rows became equalities";
}

// Random MIPs with switched columns, set-packing rows over the switches and rows the switched
// columns must cover: every implied-lower record (from the on/off columns and the flow rows)
// holds at every feasible point, x >= value wherever its trigger is 1.
TEST_F(RootAnalysis, EveryImpliedLowerRecordHoldsAtEveryFeasiblePoint) {
  int records = 0, flow_records = 0, flow_rows = 0;
  for (uint32_t seed = 1; seed <= 50; ++seed) {
    SCOPED_TRACE(seed);
    DenseLp lp = oracle_random_mip(seed, 4, 3, 1);
    for (int y = 0; y < 3; ++y) lp.upper[y] = 1;
    const int n = static_cast<int>(lp.costs.size());
    const auto add_row = [&](std::vector<double> row, char type, double rhs) {
      lp.a.push_back(row);
      lp.types += type;
      lp.rhs.push_back(rhs);
    };
    // x_{4+k} <= 4 y_k for k = 0, 1, 2, and x_4 >= (1 + seed % 2) y_0.
    for (int k = 0; k < 3; ++k) {
      std::vector<double> row(n, 0.0);
      row[4 + k] = 1;
      row[k] = -4;
      add_row(row, 'L', 0);
    }
    std::vector<double> lower_row(n, 0.0);
    lower_row[4] = 1;
    lower_row[0] = -(1.0 + seed % 2);
    add_row(lower_row, 'G', 0);
    std::vector<double> pack(n, 0.0);
    pack[0] = pack[1] = 1;
    if (seed % 3 == 0) pack[2] = 1;
    add_row(pack, 'L', 1);
    std::vector<double> cover(n, 0.0);
    cover[4] = 1 + static_cast<double>(seed % 3);
    cover[5] = 2;
    if (seed % 4 == 1) cover[3] = -1;  // an integer beside them: rest counts its lower bound
    add_row(cover, 'G', 1 + static_cast<double>(seed % 2));
    ASSERT_NO_FATAL_FAILURE(load(lp));
    ctx.settings.search_structure = 1;
    ctx.relax.snapshot.x.assign(n, 0.5);
    ASSERT_EQ(bandb_analyze_root_structure(&ctx), 0);
    for (int i = 0; i < ctx.lpdata.row_count; ++i)
      flow_rows += (ctx.lpdata.row_flags[i] & 0x10000) != 0;
    std::vector<OracleCut> cuts;
    for (const ImpliedLowerRecord &r : ctx.branch.implied_lower_list) {
      // x - value y >= 0 with y binary: x >= value where y is 1.
      cuts.push_back(OracleCut{{r.target, r.trigger}, {1, -r.value}, 'G', 0});
      flow_records += r.lower_row < 0;
      EXPECT_NE(ctx.branch.implied_lower_of[r.trigger] - 1, &r - &ctx.branch.implied_lower_list[0])
          << "a record bounds its target, never its trigger";
      EXPECT_EQ(ctx.branch.implied_lower_of[r.target] - 1, &r - &ctx.branch.implied_lower_list[0]);
    }
    records += static_cast<int>(cuts.size());
    const std::vector<OracleVerdict> verdicts = oracle_check_cuts(lp, cuts, lp.lower, lp.upper);
    for (size_t k = 0; k < cuts.size(); ++k)
      EXPECT_TRUE(verdicts[k].valid && verdicts[k].error.empty())
          << "record of column " << cuts[k].cols[0] << " by " << cuts[k].cols[1];
  }
  EXPECT_GT(records - flow_records, 40) << "on/off columns made records";
  EXPECT_GT(flow_records, 20) << "cover rows made records";
  EXPECT_GT(flow_rows, 0) << "rows were marked as flow rows";
}

// A costed binary y alone in its switching row with an integer x: at every optimum y = 1 only
// with x >= 1 (for the complement: y = 0 only with x >= 1).
TEST_F(RootAnalysis, SingletonLinksHoldAtEveryOptimum) {
  const struct {
    const char *what;
    std::vector<double> row;
    char type;
    double rhs, cost_y;
    int literal;  // expected stored literal of x, 0 none
  } cases[] = {
      {"x <= 3 y, y costs", {1, -3, 0}, 'L', 0, 2, 2},
      {"x <= 3 - 3 y, y pays", {1, 3, 0}, 'L', 3, -2, 3 + 1 + 1},
      {"x <= 3 y, y pays: no link", {1, -3, 0}, 'L', 0, -2, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // Columns x (integer, [0, 3]), y (binary), z (binary); z + x >= 1 makes x worth having.
    DenseLp lp{{c.row, {1, 0, 1}},
               std::string(1, c.type) + "G",
               {c.rhs, 1},
               {1, c.cost_y, 4},
               {0, 0, 0},
               {3, 1, 1},
               1,
               "III"};
    ASSERT_NO_FATAL_FAILURE(load(lp));
    ASSERT_EQ(bandb_singleton_column_links(&ctx), 1);
    const std::vector<int> &lit = ctx.root_analysis.implied_lb_literal;
    EXPECT_EQ(lit.empty() ? 0 : lit[0], c.literal);
  }
}

TEST_F(RootAnalysis, PrioritiesFromClasses) {
  // y0 binary, z1 general integer [0, 5], x2 continuous alone in an inequality (class 3 or 4).
  const DenseLp lp{
      {{1, 1, 1}, {2, 1, 0}}, "LL", {6, 4}, {-1, -1, 0}, {0, 0, 0}, {1, 5, 10}, 1, "IIC"};
  const struct {
    int branch_prio;
    std::vector<int> expected;
  } cases[] = {{0, {1, 1, 0}}, {4, {2, 1, 0}}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.branch_prio);
    ASSERT_NO_FATAL_FAILURE(load(lp));
    ctx.settings.branch_prio = c.branch_prio;
    ASSERT_EQ(bandb_classify_root_columns(&ctx), 0);
    ASSERT_EQ(bandb_root_priorities(&ctx), 0);
    EXPECT_EQ(ctx.branch.col_priority, c.expected);
  }
}

// Once a cut takes x2 in, x2 no longer sits alone in its row: the priorities computed again
// after the cuts drop its rule (and with no rule left, the model's own, none here, stand). A
// cut over the others changes nothing, nor does the update outside branch_prio 0 and 3.
TEST_F(RootAnalysis, PrioritiesAfterTheCutsCountTheirEntries) {
  const DenseLp lp{
      {{1, 1, 1}, {2, 1, 0}}, "LL", {6, 4}, {-1, -1, 0}, {0, 0, 0}, {1, 5, 10}, 1, "IIC"};
  const struct {
    const char *what;
    int branch_prio;
    std::vector<double> cut;  // over y0, z1, x2: cut . (y0, z1, x2) <= 5
    std::vector<int> expected;
  } cases[] = {
      {"a cut over x2", 0, {0, 1, 1}, {}},
      {"a cut over x2, branch_prio 3", 3, {0, 1, 1}, {}},
      {"a cut over y0 and z1", 0, {1, 1, 0}, {1, 1, 0}},
      {"a cut over x2, branch_prio 4", 4, {0, 1, 1}, {2, 1, 0}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(load(lp));
    ctx.settings.branch_prio = c.branch_prio;
    ASSERT_EQ(bandb_classify_root_columns(&ctx), 0);
    ASSERT_EQ(bandb_root_priorities(&ctx), 0);
    std::vector<int> cols;
    std::vector<double> coefs;
    for (int j = 0; j < 3; ++j)
      if (c.cut[j] != 0) cols.push_back(j), coefs.push_back(c.cut[j]);
    const int begin[] = {0, static_cast<int>(cols.size())};
    const double rhs[] = {5};
    ASSERT_EQ(cutpool_add_cuts(model, 1, nullptr, "L", begin, coefs.data(), cols.data(), rhs, 0),
              0);
    ASSERT_EQ(bandb_update_priorities(&ctx), 0);
    EXPECT_EQ(ctx.branch.col_priority, c.expected);
  }
}

TEST_F(RootAnalysis, IntegerToleranceOfAPureIntegerModel) {
  const struct {
    const char *what;
    const char *types;
    int use_int_zero_tol;
    double inttol;
  } cases[] = {{"pure integer, asked for", "II", 1, 1e-9},
               {"pure integer, not asked for", "II", 0, 1e-6},
               {"a continuous column", "IC", 1, 1e-6}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(
        load(DenseLp{{{2, 3}}, "L", {7}, {-1, -1}, {0, 0}, {3, 3}, 1, c.types}));
    ctx.settings.use_int_zero_tol = c.use_int_zero_tol;
    ctx.settings.inttol = 1e-6;
    ctx.relax.snapshot.x.assign(2, 0.5);
    ASSERT_EQ(bandb_analyze_root_structure(&ctx), 0);
    EXPECT_EQ(ctx.settings.inttol, c.inttol);
    double param = 0;
    model_get_double_param(model, ZK_DPARAM_MIP_INTTOL, &param);
    EXPECT_EQ(param, 1e-6) << "the caller's parameter stays";
  }
}

// x0 + x1 <= 1 over binaries without cost: some optimum makes the row tight, so it becomes an
// equality in the row data and the model; the single-column row x2 <= 1 stays.
TEST_F(RootAnalysis, ATightRowBecomesAnEquality) {
  ASSERT_NO_FATAL_FAILURE(load(
      DenseLp{{{1, 1, 0}, {0, 0, 1}}, "LL", {1, 1}, {0, 0, -1}, {0, 0, 0}, {1, 1, 1}, 1, "III"}));
  ctx.settings.search_structure = 1;
  ctx.relax.snapshot.x.assign(3, 0.5);
  ASSERT_EQ(bandb_analyze_root_structure(&ctx), 0);
  EXPECT_EQ(ctx.root_analysis.rows_made_equal, 1);
  EXPECT_EQ(ctx.lpdata.row_sense[0], kSenseEqual);
  EXPECT_EQ(model->con_types[0], 'E');
  EXPECT_EQ(model->con_types[1], 'L');
}

// Column 0 a general integer x in [0, 5], 1 a binary y, 2 an integer z in [0, 6], 3 a binary w;
// x - 5y <= 0 switches x, x + z >= 2 holds it up from below; extra rows lift the retyping.
DenseLp flow_model(const std::vector<std::vector<double>> &extra, const std::string &types,
                   const std::vector<double> &rhs) {
  DenseLp lp{{{1, -5, 0, 0}, {1, 0, 1, 0}},
             "LG",
             {0, 2},
             {-1, 2, 1, 1},
             {0, 0, 0, 0},
             {5, 1, 6, 1},
             1,
             "IBIB"};
  lp.a.insert(lp.a.end(), extra.begin(), extra.end());
  lp.types += types;
  lp.rhs.insert(lp.rhs.end(), rhs.begin(), rhs.end());
  return lp;
}

TEST_F(RootAnalysis, FlowColumnsAreRetypedWhereOnlyTheirSwitchesHoldThemUp) {
  const struct {
    const char *name;
    DenseLp lp;
    bool flow;      // x is a flow column (kColFlowColumn)
    short retyped;  // its class afterwards
  } cases[] = {
      {"only x - 5y <= 0 holds x up: class 15 becomes 21", flow_model({}, "", {}), true,
       kColFlowLinked},
      {"x + w <= 4 holds x up and switches nothing", flow_model({{1, 0, 0, 1}}, "L", {4}), false,
       kColLockedBoth},
      {"an equality row of x", flow_model({{1, 0, -1, 0}}, "E", {0}), false, kColLockedEquality},
      {"a group row switches x: class 14 becomes 22",
       DenseLp{{{-1, 2, 0, 0}, {1, 0, 1, -12}},
               "LL",
               {0, 0},
               {1, -2, -1, 1},
               {0, 0, 0, 0},
               {5, 1, 6, 1},
               1,
               "IBIB"},
       false, kColFlowGrouped},
  };
  for (const auto &c : cases) {
    for (const int search : {0, 1}) {
      SCOPED_TRACE(std::string(c.name) + (search ? ", search" : ""));
      ASSERT_NO_FATAL_FAILURE(load(c.lp));
      ctx.settings.search_structure = search;
      ctx.relax.snapshot.x.assign(4, 0.5);
      ASSERT_EQ(bandb_analyze_root_structure(&ctx), 0);
      const short cls = ctx.root_analysis.col_class[0];
      EXPECT_EQ(cls, c.retyped);
      EXPECT_EQ((ctx.lpdata.col_flags[0] & kColFlowColumn) != 0, c.flow);
      EXPECT_EQ(ctx.lpdata.col_class[0], cls) << "the search reads the retyped class";
      int counted = 0;
      for (const int n : ctx.root_analysis.colclass_count) counted += n;
      EXPECT_GT(counted, 0);
      const double best = enumerated_optimum(c.lp, c.lp.lower, c.lp.upper);
      fresh();
      load_dense_lp(model, c.lp);
      const double found = run_search(
          model, [&](MipBnbContext &m) { m.settings.search_structure = search; },
          [](const MipBnbContext &m) { return incumbent_objective(m); });
      EXPECT_NEAR(found, best, 1e-6);
    }
  }
}

// Levels 0..3 of the objective's magnitudes: the costed integer columns keep their order
// without the gaps the continuous column leaves, the uncosted integer column drops to 0.
TEST_F(RootAnalysis, ObjectiveLevelsOfTheIntegerColumns) {
  ASSERT_NO_FATAL_FAILURE(
      load(DenseLp{{{1, 1, 1, 1}}, "L", {3}, {1, 0, 5, 9}, {0, 0, 0, 0}, {1, 1, 1, 1}, 1, "IICI"}));
  ctx.lpdata.obj_level = {1, 2, 2, 3};
  ctx.lpdata.obj_level_count = 4;
  bandb_renumber_objective_levels(&ctx);
  EXPECT_EQ(ctx.lpdata.obj_level, (std::vector<int>{1, 0, 2, 2}));
  EXPECT_EQ(ctx.lpdata.obj_level_count, 3);
}

// Random pure integer MIPs with switching rows x_k <= 3 y_k (or x_k <= 3 - 3 y_k), the binaries
// in no other row, and a demand on the x: asking x_k >= 1 wherever a reverse link's literal is
// on keeps the enumerated optimum. (Without the binary's lock and cost conditions the links cut
// it off.)
TEST_F(RootAnalysis, ReverseLinksKeepAnOptimum) {
  int links = 0;
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE(seed);
    DenseLp lp = search_test_mip(seed, 6, 2, 5, 3, 7);
    const int n = 6;
    for (std::vector<double> &row : lp.a) std::fill(row.begin(), row.begin() + 3, 0.0);
    lp.a.push_back({0, 0, 0, 1, 1, 1});  // a demand that holds each x up from 0
    lp.types += 'G';
    lp.rhs.push_back(1 + seed % 3);
    for (int k = 0; k < 3; ++k) {
      lp.costs[k] = static_cast<double>((seed + k) % 5) - 2;
      lp.upper[k] = 1;
      lp.upper[3 + k] = 3;
      std::vector<double> row(n, 0.0);
      const bool complement = (seed + k) % 3 == 0;
      row[3 + k] = 1;
      row[k] = complement ? 3 : -3;
      lp.a.push_back(row);
      lp.types += 'L';
      lp.rhs.push_back(complement ? 3 : 0);
    }
    ASSERT_NO_FATAL_FAILURE(load(lp));
    ctx.relax.snapshot.x.assign(n, 0.5);
    ASSERT_EQ(bandb_analyze_root_structure(&ctx), 0);
    DenseLp linked = lp;
    for (int y = 0; y < static_cast<int>(ctx.root_analysis.reverse_links.size()); ++y) {
      const int code = ctx.root_analysis.reverse_links[y];
      if (code == 0) continue;
      ++links;
      std::vector<double> row(n, 0.0);
      row[std::abs(code) - 2 * n - 1] = 1;
      row[y] = code > 0 ? -1 : 1;
      linked.a.push_back(row);
      linked.types += 'G';
      linked.rhs.push_back(code > 0 ? 0 : 1);
    }
    EXPECT_EQ(enumerated_optimum(linked, lp.lower, lp.upper),
              enumerated_optimum(lp, lp.lower, lp.upper));
  }
  EXPECT_GT(links, 8) << "switching rows gave reverse links";
}

}  // namespace
