// Tree-search support: the best bound refreshed from the open nodes never falls, the published
// bound under each sub-MIP mode, the progress line's header and formats, the tolerance test,
// the enumeration step's moves to the root and back, and the local-branching start.
#include "mip/context/best_bound.h"
#include "mip/context/gap_test.h"
#include "mip/tree/tree_search_support.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "core/timestamp.h"
#include "mip/nodes/node_order.h"
#include "mip/nodes/tree_path.h"
#include "mip/tree/tree_setup.h"
#include "model/solution_records.h"
#include "tests/mip/heuristic_table.h"
#include "tests/mip/tree_fixture.h"

namespace {

// collect_line has no use for its handle arguments, so the logged text reaches the tests through
// this global. SetUp empties it, because the tests check exact line counts and fixed indices.
std::vector<std::string> g_lines;

// Copies the text into a string, so an entry stays valid whatever the logger does with its buffer
// afterwards.
int collect_line(void *, const char *text, void *) {
  g_lines.emplace_back(text);
  return 0;
}

// Two integer columns in [0, 10] with x0 + x1 <= 20. The row can never cut anything off, since 10
// + 10 = 20, so the tests set bounds and objectives by hand.
DenseLp one_row() {
  return DenseLp{{{1, 1}}, "L", {20}, {1, 1}, {0, 0}, {10, 10}, 1, "II"};
}

struct SupportTest : TreeFixture {
  void SetUp() override {
    TreeFixture::SetUp();
    build(one_row());
    // The tests read and write model->mip_solution directly, so the record must exist before any
    // of them runs.
    ASSERT_EQ(model_alloc_mipsolution(model), 0);
    ASSERT_EQ(heap_init(&ctx.tree.open_heap, node_cmp_bound_depth, nullptr, 0), 0);
    g_lines.clear();
  }
  // Sets the bound before the insertion, because the heap orders nodes by it; changing it
  // afterwards would leave the node in a stale position. The open count is kept apart from the
  // heap and has to be raised here.
  int open_node(double bound) {
    const int n = add_node(-1);
    ctx.tree.pool.nodes[n].bound = bound;
    EXPECT_EQ(heap_insert(&ctx.tree.open_heap, n, &ctx.tree.pool), 0);
    ++ctx.tree.open_count;
    return n;
  }
};

// With bounds 5 and 1 open, the smallest is 1, below the present 2, so 2 stays. Once the node of
// bound 1 is gone and one of bound 4 is in the dive list, the smallest is 4 and the bound rises.
TEST_F(SupportTest, RefreshedBoundNeverFalls) {
  ctx.bounds.best_bound = 2;
  const double preset = model->mip_solution->best_bound;
  bandb_refresh_best_bound(&ctx);  // no open node: nothing changes or is published
  EXPECT_EQ(ctx.bounds.best_bound, 2);
  EXPECT_EQ(model->mip_solution->best_bound, preset);
  open_node(5);
  const int low = open_node(1);
  bandb_refresh_best_bound(&ctx);
  EXPECT_EQ(ctx.bounds.best_bound, 2);
  ASSERT_EQ(heap_remove(&ctx.tree.open_heap, low, &ctx.tree.pool), 0);
  // This node is in the dive list but not in the heap. If the refresh looked at the heap alone, it
  // would arrive at 5 instead of 4.
  ctx.tree.dive_list[0][0] = add_node(-1);
  ctx.tree.pool.nodes[ctx.tree.dive_list[0][0]].bound = 4;
  ctx.tree.dive_count[0] = 1;
  bandb_refresh_best_bound(&ctx);
  EXPECT_EQ(ctx.bounds.best_bound, 4);
  EXPECT_EQ(model->mip_solution->best_bound, 4);
  EXPECT_EQ(model->mip_solution->active_nodes, ctx.tree.open_count);
}

TEST_F(SupportTest, PublishedBoundFollowsTheSubMipMode) {
  ctx.lpdata.obj_sign = -1;  // maximising: the record holds the model's sense
  // Large enough not to limit the published value, so the table shows the effect of the mode
  // alone.
  ctx.bounds.bound_limit = 1e30;
  const struct {
    int mode;
    double expected;
  } cases[] = {{0, 7}, {1, 123}, {2, 7}};
  for (const auto &c : cases) {
    // A marker set again for each case: mode 1 must leave it untouched, while modes 0 and 2
    // overwrite it with 7.
    model->mip_solution->best_bound = 123;
    ctx.settings.submip_mode = c.mode;
    bandb_publish_best_bound(&ctx, 7);
    EXPECT_EQ(model->mip_solution->best_bound, c.expected) << c.mode;
  }
  ctx.settings.submip_mode = 0;
  ctx.bounds.bound_limit = -9;  // internal -7 is limited to -9: the model sees 9
  bandb_publish_best_bound(&ctx, 7);
  EXPECT_EQ(model->mip_solution->best_bound, 9);
}

TEST_F(SupportTest, ProgressLinesFollowTheHeaderEvery25Lines) {
  ASSERT_EQ(ZKsetModelLogfunc(model, collect_line, nullptr), 0);
  ctx.settings.print_level = 1;
  ctx.stats.start_time = tstamp_now();
  EXPECT_EQ(bandb_log_progress(&ctx), 0);
  EXPECT_TRUE(g_lines.empty());  // no incumbent yet
  // Status 3 makes the incumbent objective count; with the earlier status the logger printed
  // nothing.
  ctx.outcome.mip_status = 3;
  ctx.incumbent.incumbent_user_obj = 3089;
  ctx.bounds.best_bound = 3000;
  ctx.stats.branch_count = 12;
  ctx.tree.open_count = 5;
  ctx.stats.lp_count = 40;
  for (int k = 0; k < 26; ++k) ASSERT_EQ(bandb_log_progress(&ctx), 0);
  // The header takes two entries and comes twice: entries 0 and 1, then 25 progress lines in 2 to
  // 26, the header again in 27 and 28, and the 26th progress line in 29.
  ASSERT_EQ(g_lines.size(), 26u + 4u);
  EXPECT_EQ(g_lines[0],
            "\n\n#BRANCHs  #NODEs    #LPs    BEST BOUND      BEST  IP     RGAP    TIME  OPTIME\n");
  EXPECT_EQ(g_lines[1],
            "(CUTPASS) (NUMCUT)            (SUMFP)                                   (CODE)\n");
  EXPECT_EQ(g_lines[27].substr(0, 9), "\n\n#BRANCH");
  // The relative gap is taken against the incumbent: (3089 - 3000) / 3089 = 0.0288, printed as
  // 2.9e-02. Only the elapsed time varies between runs, so it alone is matched by digits.
  const std::regex line(
      R"(\n       12      5       40   3\.000000e\+03   3\.089000e\+03 2\.9e-02  \d+\.\d\d  \(\*H\)  )");
  EXPECT_TRUE(std::regex_match(g_lines[2], line)) << g_lines[2];
  // Nothing in this test publishes the bound itself, so logging a line must also store it in the
  // model's record.
  EXPECT_EQ(model->mip_solution->best_bound, 3000);
}

TEST_F(SupportTest, ProgressLineFormsByLogModeAndKind) {
  ASSERT_EQ(ZKsetModelLogfunc(model, collect_line, nullptr), 0);
  ctx.settings.print_level = 1;
  ctx.outcome.mip_status = 3;
  ctx.incumbent.incumbent_user_obj = 10;
  ctx.bounds.best_bound = -2.5;
  ctx.stats.lp_count = 7;
  // A count other than 0 keeps the header away, so each case yields exactly one line.
  ctx.progress.log_line_count = 1;
  ctx.stats.start_time = tstamp_now();
  // The gap allowance applies (gap below 2) and has about 1000 seconds left.
  ctx.settings.aopt_time_limit = 1000;
  ctx.settings.per_opt_tol = 2;
  // Log mode 1 prints no incumbent or gap. Mode 2 shows log_best_ip, giving (4 + 2.5) / 4 = 1.6,
  // while mode 0 shows the incumbent, giving (10 + 2.5) / 10 = 1.25. In a pump the sum 0.5
  // replaces the node counts and bound. The last case has a cut pass set, yet mode 0 keeps the
  // ordinary columns.
  const struct {
    int log_mode, cut_pass, pump, submip_mode;
    const char *pattern;
  } cases[] = {
      {1, 1, 0, 0, R"(\nC\(   2\) \(     9\)        7  -2\.500000e\+00 {25}\d+\.\d\d  0\.00 )"},
      {1, 0, 1, 0, R"(\n {17}       7    \(5\.0e-01\) {27}\d+\.\d\d  0\.00 )"},
      {2, 0, 0, 0,
       R"(\n        0      0        7  -2\.500000e\+00   4\.000000e\+00 1\.6e\+00  \d+\.\d\d  0\.00  \(\d+\.\d\dopt\))"},
      {0, 0, 1, 0,
       R"(\n {17}       7    \(5\.0e-01\)     1\.000000e\+01 1\.2e\+00  \d+\.\d\d  \(\*H\)  \(\d+\.\d\dopt\))"},
      {0, 1, 0, 1,
       R"(\n        0      0        7   1\.000000e\+00   1\.000000e\+01 9\.0e-01  \d+\.\d\d  \(\*H-\) \(\d+\.\d\dopt\))"},
  };
  for (const auto &c : cases) {
    g_lines.clear();
    ctx.progress.log_mode = c.log_mode;
    ctx.progress.in_cut_pass = c.cut_pass;
    ctx.progress.cut_pass = 2;
    ctx.progress.cut_pass_cuts = 9;
    ctx.progress.in_pump = c.pump;
    ctx.progress.pump_sum = 0.5;
    ctx.progress.log_best_ip = 4;
    ctx.settings.submip_mode = c.submip_mode;
    // Shown as the bound only under sub-MIP mode 1, where the gap becomes (10 - 1) / 10 = 0.9.
    ctx.bounds.parent_bound = 1;
    ASSERT_EQ(bandb_log_progress(&ctx), 0);
    ASSERT_EQ(g_lines.size(), 1u);
    EXPECT_TRUE(std::regex_match(g_lines[0], std::regex(c.pattern))) << g_lines[0];
  }
}

TEST_F(SupportTest, ToleranceTestReadsTheModelsSettings) {
  ctx.outcome.mip_status = 3;
  ctx.incumbent.incumbent_user_obj = 100;
  // Either tolerance is enough. Against the incumbent 100, a bound of 90 leaves a relative gap of
  // 0.1, which fails 1e-2, but the absolute gap of 10 passes once the absolute tolerance is 11.
  const struct {
    double best_bound, reltol, abstol;
    int met;
  } cases[] = {{99.5, 1e-2, 0, 1}, {90, 1e-2, 0, 0}, {90, 1e-2, 11, 1}, {100, 1e-9, 0, 1}};
  for (const auto &c : cases) {
    ctx.bounds.best_bound = c.best_bound;
    ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_MIP_RELOPTTOL, c.reltol), 0);
    ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_MIP_ABSOPTTOL, c.abstol), 0);
    EXPECT_EQ(bandb_user_tolerance_met(&ctx), c.met) << c.best_bound << " " << c.abstol;
  }
  // The last case left a gap of 0, so the refusal here comes from the status and not from the
  // distance.
  ctx.outcome.mip_status = 0;
  EXPECT_EQ(bandb_user_tolerance_met(&ctx), 0);  // neither incumbent nor cutoff
}

TEST_F(SupportTest, EnumerationStepRunsAtTheRootAndComesBack) {
  const int root = add_node(-1);
  ctx.tree.root_node = root;
  const int child = add_node(root, int_upper(0, 3, 10));
  ctx.tree.cur_node = root;
  // Applies the child's change to the model, lowering the upper bound of x0 from 10 to 3. The two
  // values later tell whether the step stood at the root or at the child.
  ASSERT_EQ(node_switch_path(root, child, &ctx, nullptr), 0);
  ctx.tree.cur_node = child;
  // Static storage lets the lambda below write the value without a capture.
  static double seen_upper;
  static const HeuristicTable enumeration(HeuristicId::kFractionalEnumeration,
                                          [](const MipView &view, HeuristicCall &call) {
                                            seen_upper = view.records->model->upper[0];
                                            call.result = 1;
                                            return 0;
                                          });
  ctx.heuristics.members = enumeration.entries;
  // Stands in for the LP solve and reports status 3 without touching the model, so any bound
  // change seen afterwards comes from the moves in the tree.
  ctx.hooks.solve_relaxation = [](MipBnbContext *, int *status, double, double) {
    *status = 3;
    return 0;
  };
  // Start values that differ from the expected results, so an output left unwritten is noticed.
  int error = -1, outcome = -1;
  EXPECT_EQ(bandb_node_enum_step(&ctx, &error, &outcome, 1, 0), 1);
  EXPECT_EQ(seen_upper, 10);  // at the root
  // The bound is 3 again, so the child's change was applied anew on the way back.
  EXPECT_EQ(model->upper[0], 3);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(outcome, 1);
}

TEST_F(SupportTest, LocalBranchingStartsOnlyAtAPointTheRelaxationReaches) {
  const struct {
    int rule, status, use_cutoff;
    double cutoff, incumbent, relaxation;
    bool started;
  } cases[] = {
      {4, 3, 0, 0, 10, 10, true},  // the incumbent is the relaxation's objective
      {6, 3, 0, 0, 10, 10, true},
      {4, 3, 0, 0, 40, 10, false},    // a first heuristic point far above the relaxation
      {1, 3, 0, 0, 10, 10, false},    // another selection rule
      {4, 0, 0, 0, 10, 10, false},    // neither incumbent nor cutoff
      {4, 0, 1, 10, 1e30, 10, true},  // the cutoff is reached
      {4, 0, 1, 40, 1e30, 10, false},
  };
  for (const auto &c : cases) {
    // A started case gives the heap another key and replaces the comparator, so heap, count and
    // comparator are all set afresh for the next case.
    heap_free(&ctx.tree.open_heap);
    ctx.tree.open_count = 0;
    ASSERT_EQ(heap_init(&ctx.tree.open_heap, node_cmp_bound_depth, nullptr, 0), 0);
    open_node(3);
    open_node(5);
    // Deliberately different from node_cmp_bound_depth, so that the check below can tell a
    // switched comparator from one left alone.
    ctx.tree.node_cmp = node_cmp_estimate;
    ctx.settings.nodeselrule = c.rule;
    ctx.outcome.mip_status = c.status;
    ctx.incumbent.usecutoffobj = c.use_cutoff;
    ctx.incumbent.cutoffobj = c.cutoff;
    ctx.incumbent.incumbent_user_obj = c.incumbent;
    ctx.relax.snapshot.obj = c.relaxation;
    EXPECT_EQ(bandb_local_branching_start(&ctx), c.started) << c.rule << " " << c.incumbent;
    const NodeHeap &heap = ctx.tree.open_heap;
    EXPECT_EQ(heap.key == bandb_incumbent_box_distance, c.started);
    EXPECT_EQ(ctx.tree.node_cmp == node_cmp_bound_depth, c.started);
    EXPECT_EQ(heap.count + heap.ovf_count, 2);  // the open nodes stay open either way
  }
}

}  // namespace
