// The driver's services one by one on a set-up context: the meaning of each relaxation status,
// the time allowance, the bound publication, the bounds variable-bound rows let relax, the
// incumbent update's acceptance and cutoff rules, the next-node choice, the node bases, the
// benign node, and the node trace lines.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/timestamp.h"
#include "mip/analysis/objective_step.h"
#include "mip/context/bnb_context.h"
#include "mip/cuts/cut_row_ops.h"
#include "mip/entry/mip_view_services.h"
#include "mip/nodes/node_bases.h"
#include "mip/nodes/tree_path.h"
#include "mip/relaxation/relax_solve.h"
#include "mip/tree/bnb_setup.h"
#include "mip/tree/context_release.h"
#include "mip/tree/incumbent.h"
#include "mip/tree/node_outcome.h"
#include "mip/tree/node_select.h"
#include "mip/tree/node_work.h"
#include "mip/tree/root_bookkeeping.h"
#include "mip/tree/tree_search.h"
#include "mip/tree/tree_setup.h"
#include "model/cut_pool.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "tests/mip/search_at_root.h"
#include "tests/mip_aid/search_context.h"
#include "tests/presolve/lp_model.h"
#include "tests/support/model_fixture.h"

namespace {

std::vector<std::string> g_lines;
int g_progress_calls = 0;
int g_mip_calls = 0;
int g_mip_answer = 0;

int collect_line(void *, const char *text, void *) {
  g_lines.emplace_back(text);
  return 0;
}

int count_progress(SolverModel *, int, void *) {
  ++g_progress_calls;
  return 0;
}

int count_incumbent(SolverModel *, void *, double, const double *) {
  ++g_mip_calls;
  return g_mip_answer;
}

//   min x0 + x1 + 2 x2  s.t. x0 + x1 + x2 >= 1.5, integers in [0, 3], x2 continuous in [0, 10]
DenseLp three_columns() {
  return DenseLp{{{1, 1, 1}}, "G", {1.5}, {1, 1, 2}, {0, 0, 0}, {3, 3, 10}, 1, "IIC"};
}

struct DriverTest : ModelFixture {
  SearchContext ctx;
  void SetUp() override {
    ModelFixture::SetUp();
    g_lines.clear();
    g_progress_calls = g_mip_calls = g_mip_answer = 0;
  }
  void TearDown() override {
    bandb_free_context(&ctx);
    ModelFixture::TearDown();
  }
  void setup(const DenseLp &lp, int print_level = 0) {
    load_dense_lp(model, lp);
    ASSERT_EQ(ZKsetModelLogfunc(model, collect_line, nullptr), 0);
    ASSERT_EQ(ZKsetCallback(model, count_progress, nullptr), 0);
    ASSERT_EQ(ZKsetMIPCallback(model, count_incumbent, nullptr), 0);
    BnbSetupArgs args;
    args.services = &mip_search_services();
    args.settings = model->mip_params;
    args.start_time = tstamp_now();
    args.print_level = print_level;
    ASSERT_EQ(bandb_setup(&ctx, model, nullptr, args), 0);
    ctx.incumbent.mip_callback = model->mip_cb;
    ctx.incumbent.mip_callback_data = model->mip_cb_data;
    // The node mechanics without the rounding heuristic, whose incumbents would prune the nodes
    // these cases look at.
    ctx.settings.relaxation_rounding = 0;
  }
  // The root relaxation solved and stored as the tree's root.
  void solve_root() { ASSERT_NO_FATAL_FAILURE(search_solve_root(ctx)); }
  // A node of the pool below `parent` with an integer bound change, not linked anywhere.
  int node(int parent, double bound, uint8_t kind = kChangeIntUpper, int column = 0) {
    int n = -1;
    EXPECT_EQ(node_pool_alloc(&ctx.tree.pool, &n), 0);
    node_init(&ctx.tree.pool, n, parent, parent < 0 ? 0 : ctx.tree.pool.nodes[parent].depth + 1);
    ctx.tree.pool.nodes[n].bound = bound;
    ctx.tree.pool.nodes[n].change = BnbChangeRecord{0, 1, column, 0, kind};
    return n;
  }
};

// Every status of a relaxation solve and what the driver makes of it.
TEST_F(DriverTest, RelaxationOutcomeTable) {
  struct Case {
    int status, root;
    int result, error, end_reason, mip_status;
    const char *line;
  };
  const Case cases[] = {
      {kRelaxInfeasible, 1, kOutcomeSettled, 0, 0, 2, nullptr},
      {kRelaxCutOff, 0, kOutcomeSettled, 0, 0, 2, nullptr},
      {kRelaxUnbounded, 1, kOutcomeSettled, 0, 0, 1, nullptr},
      {kRelaxFailed, 1, kOutcomeSettled, 0, 5, 0, "Solver failed at the root node.\n"},
      {kRelaxFailed, 0, kOutcomeSettled, 0, 5, 0, "\nBENIGN on the top. \n"},
      {25, 1, kOutcomeRestored, ZKERR_INTERNAL_ERROR, 3, 0, nullptr},
      {kRelaxNotConvex, 1, kOutcomeSettled, 0, 6, 0,
       "Solver found root node not Convex (use NLP solver).\n"},
      {kRelaxMethodUnsuitable, 1, kOutcomeSettled, ZKERR_UNKNOWN_SOLVER, 8, 0,
       "Given topopt solver can not be used on given problem.\n"},
      {ZKERR_OUT_OF_MEMORY, 1, kOutcomeRestored, ZKERR_OUT_OF_MEMORY, 3, 0, nullptr},
      {ZKERR_ITERATION_LIMIT, 1, kOutcomeRestored, ZKERR_ITERATION_LIMIT, 7, 0, nullptr},
      {ZKERR_TIME_LIMIT, 1, kOutcomeRestored, ZKERR_TIME_LIMIT, 1, 0, nullptr},
      {ZKERR_USER_INTERRUPT, 1, kOutcomeSettled, ZKERR_USER_INTERRUPT, 2, 0, nullptr},
      {777, 1, kOutcomeSettled, ZKERR_INTERNAL_ERROR, 3, 0, nullptr},
  };
  setup(three_columns(), 2);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.status);
    g_lines.clear();
    ctx.outcome.end_reason = 3;
    ctx.outcome.mip_status = 0;
    int error = -1;
    EXPECT_EQ(bandb_relaxation_outcome(&ctx, c.status, c.root, &error), c.result);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(ctx.outcome.end_reason, c.end_reason);
    EXPECT_EQ(ctx.outcome.mip_status, c.mip_status);
    if (c.line) {
      ASSERT_EQ(g_lines.size(), 1u);
      EXPECT_EQ(g_lines[0], c.line);
    } else {
      EXPECT_TRUE(g_lines.empty());
    }
  }
}

TEST_F(DriverTest, SolvedRootLogsItsObjectiveAndRaisesTheBound) {
  setup(three_columns(), 2);
  int status = 0, below = 0;
  bandb_solve_relaxation(&ctx, &status, -1, -1, kRelaxCallRoot, nullptr, 0, &below, 0, -1e30, 1);
  ASSERT_TRUE(status == kRelaxOptimal || status == kRelaxBasicOptimal);
  g_lines.clear();
  int error = -1;
  EXPECT_EQ(bandb_relaxation_outcome(&ctx, status, 1, &error), kOutcomeUsable);
  EXPECT_EQ(error, 0);
  ASSERT_EQ(g_lines.size(), 1u);
  EXPECT_EQ(g_lines[0], "\nInitial continuous objective: 1.500000\n");
  EXPECT_DOUBLE_EQ(ctx.bounds.best_bound, 1.5);
  EXPECT_DOUBLE_EQ(model->mip_solution->best_bound, 1.5);
  EXPECT_EQ(ctx.relax.relax_valid, 1);
}

// Columns where the two points agree count at that value, the others at their cheaper bound.
TEST_F(DriverTest, ObjectiveBoundOverTheBox) {
  setup(three_columns());
  const double a[3] = {1, 2, 0.5}, b[3] = {1, 0, 0.25};
  // x0 fixed at 1 (cost 1), x1 and x2 at their lower bounds 0.
  EXPECT_DOUBLE_EQ(bandb_objective_bound(&ctx, a, b), 1);
  const double c[3] = {1, 2, 0.5};
  EXPECT_DOUBLE_EQ(bandb_objective_bound(&ctx, a, c), 1 + 2 + 2 * 0.5);
}

TEST_F(DriverTest, TimeBudgetOfSubSteps) {
  setup(three_columns());
  const struct {
    double limit, allowance, extra;
  } cases[] = {{10, 600, 5}, {0.1, 600, 0.1}, {-1, 600, 600}, {100, 2, 2}, {0.05, 600, 0.1}};
  for (const auto &c : cases) {
    const PackedTimeStamp before = tstamp_now();
    const double budget = bandb_time_budget(&ctx, c.limit, c.allowance);
    const PackedTimeStamp after = tstamp_now();
    const double lo = tstamp_seconds(tstamp_diff(&before, &ctx.stats.start_time));
    const double hi = tstamp_seconds(tstamp_diff(&after, &ctx.stats.start_time));
    EXPECT_GE(budget, lo + c.extra - 1e-9) << c.limit;
    EXPECT_LE(budget, hi + c.extra + 1e-9) << c.limit;
  }
}

TEST_F(DriverTest, SameBoundTwiceCallsTheCallbackOnce) {
  setup(three_columns());
  EXPECT_EQ(bandb_update_best_bound(&ctx, 1.25, nullptr, -1, 0, 1), 0);
  EXPECT_EQ(g_progress_calls, 1);
  EXPECT_DOUBLE_EQ(model->mip_solution->best_bound, 1.25);
  EXPECT_EQ(bandb_update_best_bound(&ctx, 1.25, nullptr, -1, 0, 0), 0);
  EXPECT_EQ(g_progress_calls, 1);  // returned before publishing anything
  EXPECT_EQ(bandb_update_best_bound(&ctx, 1.25, nullptr, -1, 0, 1), 0);  // forced
  EXPECT_EQ(g_progress_calls, 2);
  // A lower bound never lowers the best bound.
  EXPECT_EQ(bandb_update_best_bound(&ctx, 1.0, nullptr, -1, 0, 0), 0);
  EXPECT_DOUBLE_EQ(ctx.bounds.best_bound, 1.25);
}

// y <= 50 z with y continuous in [0, 50] and z binary: the row keeps y's limit, so the model's
// bound moves just beyond it (50 + max(0.5, 1)), and back when the model is restored.
TEST_F(DriverTest, LinkedContinuousBoundIsRelaxedAndRestored) {
  setup(DenseLp{{{1, -50}}, "L", {0}, {-1, 10}, {0, 0}, {50, 1}, 1, "CI"});
  EXPECT_EQ(bandb_relax_linked_bounds(&ctx, 1), 1);
  double upper[2] = {0, 0};
  ASSERT_EQ(ZKgetLPData(model, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                        nullptr, nullptr, nullptr, upper),
            0);
  EXPECT_DOUBLE_EQ(upper[0], 51);
  EXPECT_DOUBLE_EQ(upper[1], 1);
  EXPECT_DOUBLE_EQ(ctx.node.col_upper[0], 50);  // the search's own bounds stay
  EXPECT_EQ(bandb_restore_model(&ctx), 0);
  ASSERT_EQ(ZKgetLPData(model, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                        nullptr, nullptr, nullptr, upper),
            0);
  EXPECT_DOUBLE_EQ(upper[0], 50);
}

// Acceptance: better than the incumbent and within the user's cutoff; ties are rejected. Every
// point offered satisfies the model (the claimed objectives are the caller's).
TEST_F(DriverTest, IncumbentAcceptanceAndPublication) {
  setup(three_columns());
  const double x[3] = {2, 0, 0};
  int error = -1;
  bandb_new_incumbent(&ctx, x, 2, -1, 0, 0, 0, -1, &error, kFoundAtRoot);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(ctx.outcome.mip_status, 3);
  EXPECT_EQ(g_mip_calls, 1);
  MipSolution *mip = model->mip_solution;
  EXPECT_EQ(mip->status, 5);
  EXPECT_EQ(mip->obj, 2);
  EXPECT_EQ(mip->x[0], 2);
  EXPECT_EQ(mip->ltype, 5);
  EXPECT_EQ(ctx.incumbent.new_incumbent_pending, 1);
  EXPECT_LT(ctx.incumbent.incumbent_obj, 2);
  EXPECT_GT(ctx.incumbent.incumbent_obj, 2 - 1e-4);
  const double same[3] = {1, 1, 0};
  bandb_new_incumbent(&ctx, same, 2, -1, 0, 0, 0, -1, &error, kFoundAtRoot);
  EXPECT_EQ(g_mip_calls, 1);  // a tie is no improvement
  EXPECT_EQ(mip->x[0], 2);
  // The block-check offset is taken off the published location.
  const double better_x[3] = {1, 0, 0.5};
  bandb_new_incumbent(&ctx, better_x, 1.5, -1, 0, 0, 0, -1, &error, 105);
  EXPECT_EQ(mip->ltype, 5);
  const double best_x[3] = {0, 2, 0};
  bandb_new_incumbent(&ctx, best_x, 1.4, -1, 0, 0, 0, -1, &error, -105);
  EXPECT_EQ(mip->ltype, -5);
  EXPECT_EQ(g_mip_calls, 3);
  // The user's routine asking to stop: the point is kept all the same.
  g_mip_answer = 1;
  const double last_x[3] = {0, 0, 1.5};
  bandb_new_incumbent(&ctx, last_x, 1.3, -1, 0, 0, 0, -1, &error, kFoundAtRoot);
  EXPECT_EQ(error, ZKERR_USER_INTERRUPT);
  EXPECT_EQ(mip->obj, 1.3);
}

TEST_F(DriverTest, UserCutoffRejectsWorsePointsWithoutIncumbent) {
  setup(three_columns());
  ctx.incumbent.usecutoffobj = 1;
  ctx.incumbent.cutoffobj = 1.8;
  const double x[3] = {2, 0, 0};
  int error = 0;
  bandb_new_incumbent(&ctx, x, 2, -1, 0, 0, 0, -1, &error, kFoundAtRoot);
  EXPECT_EQ(ctx.outcome.mip_status, 0);
  EXPECT_EQ(g_mip_calls, 0);
}

// The cutoff a new incumbent leaves, in the minimising sense.
TEST_F(DriverTest, CutoffRules) {
  setup(three_columns());
  // Objectives of 1e8 and beyond: the objective itself.
  EXPECT_EQ(bandb_cutoff_after(&ctx, 1e30, 3e8), 3e8);
  // Granularity 1 with the smallest improvement 0.999: 10.3 lies off the lattice.
  ctx.bounds.obj_step = 0.999;
  ctx.bounds.obj_grid = 1;
  ctx.settings.relopttol = 1e-6;
  EXPECT_NEAR(bandb_cutoff_after(&ctx, 1e30, 10.3), 9.001103, 1e-9);
  // The cutoff only falls: a lower one stands.
  EXPECT_EQ(bandb_cutoff_after(&ctx, 5, 10.3), 5);
  // A minimum absolute step above the objective step raises a cutoff below w - 0.9999 s.
  ctx.bounds.obj_step = 0;
  ctx.bounds.obj_grid = 0;
  ctx.settings.min_abs_obj_step = 2;
  EXPECT_NEAR(bandb_cutoff_after(&ctx, 5, 10), 10 - 0.9999 * 2, 1e-12);
  EXPECT_LT(bandb_cutoff_after(&ctx, 1e30, 10), 10);
  ctx.settings.min_abs_obj_step = 0;
  const double c = bandb_cutoff_after(&ctx, 1e30, 10);
  EXPECT_LT(c, 10);
  EXPECT_GT(c, 10 - 1e-3);
}

// The dive list: four children without a clear winner, then a clear winner among three.
TEST_F(DriverTest, NextNodeFromTheDiveList) {
  setup(three_columns());
  solve_root();
  const int root = ctx.tree.root_node;
  ctx.tree.dive_count[0] = 0;
  ctx.bounds.best_bound = 10;
  // The first child is best but within 0.1 % of the second: it is set aside. Among the other
  // three the first is clearly best: it is chosen and the two others are set aside too.
  const int a = node(root, 10), b = node(root, 10.005), c = node(root, 11), d = node(root, 12);
  for (int n : {a, b, c, d}) {
    ctx.tree.pool.nodes[n].flags |= kNodeInDive;
    ctx.tree.dive_list[0][ctx.tree.dive_count[0]++] = n;
  }
  ctx.tree.open_count = 5;
  int load = -1;
  ASSERT_EQ(bandb_select_next_node(&ctx, 0, &load), 0);
  EXPECT_EQ(ctx.tree.cur_node, b);
  EXPECT_EQ(ctx.tree.dive_count[0], 0);
  ASSERT_EQ(ctx.tree.dive_count[1], 3);
  EXPECT_EQ(ctx.tree.dive_list[1][0], a);
  EXPECT_EQ(ctx.tree.dive_list[1][1], c);
  EXPECT_EQ(ctx.tree.dive_list[1][2], d);
  EXPECT_FALSE(ctx.tree.pool.nodes[b].flags & kNodeInDive);
  // With the dive list empty, the stack's top comes next and its basis is loaded.
  ASSERT_EQ(bandb_select_next_node(&ctx, 0, &load), 0);
  EXPECT_EQ(ctx.tree.cur_node, d);
  EXPECT_EQ(load, 1);
  EXPECT_EQ(ctx.tree.dive_steps, 1);
}

TEST_F(DriverTest, SetRowLinkPicksTheUpChild) {
  setup(three_columns());
  solve_root();
  const int root = ctx.tree.root_node;
  ctx.tree.dive_count[0] = 0;
  const int down = node(root, 1, kChangeIntUpper, 0), up = node(root, 2, kChangeIntLower, 0);
  const int third = node(root, 1);  // set aside first, as no clear winner
  ctx.tree.dive_list[0][0] = third;
  ctx.tree.dive_list[0][1] = down;
  ctx.tree.dive_list[0][2] = up;
  ctx.tree.dive_count[0] = 3;
  ctx.work.bin_work.assign(4, 0);
  ctx.work.bin_work[0] = -1;  // column 0 in set row 0, negative link
  int load = -1;
  ASSERT_EQ(bandb_select_next_node(&ctx, 0, &load), 0);
  EXPECT_EQ(ctx.tree.cur_node, up);
  EXPECT_EQ(ctx.tree.dive_list[0][0], down);
}

TEST_F(DriverTest, SetAsideStackIsThinnedAndFull) {
  setup(three_columns());
  solve_root();
  const int root = ctx.tree.root_node;
  ctx.tree.dive_count[0] = 0;
  ctx.bounds.best_bound = 5;
  const int a = node(root, 5), b = node(root, 6), c = node(root, 7);
  for (int n : {a, b, c}) {
    ctx.tree.pool.nodes[n].flags |= kNodeInDive;
    ctx.tree.dive_list[1][ctx.tree.dive_count[1]++] = n;
  }
  // Three children without a clear winner: the first is set aside; of [a, b, c] a (at the
  // best bound) and c stay, b goes to the heap.
  const int k0 = node(root, 8), k1 = node(root, 8), k2 = node(root, 8);
  for (int n : {k0, k1, k2}) ctx.tree.dive_list[0][ctx.tree.dive_count[0]++] = n;
  int load = -1;
  ASSERT_EQ(bandb_select_next_node(&ctx, 0, &load), 0);
  ASSERT_EQ(ctx.tree.dive_count[1], 3);
  EXPECT_EQ(ctx.tree.dive_list[1][0], a);
  EXPECT_EQ(ctx.tree.dive_list[1][1], c);
  EXPECT_EQ(ctx.tree.dive_list[1][2], k0);
  EXPECT_TRUE(ctx.tree.pool.nodes[b].flags & kNodeInHeap);
  EXPECT_EQ(ctx.tree.dive_count[0], 1);
  // Once 100000 records were handed out, a node set aside goes to the heap instead.
  ctx.tree.dive_count[0] = 0;
  const int m0 = node(root, 8), m1 = node(root, 8), m2 = node(root, 8);
  for (int n : {m0, m1, m2}) ctx.tree.dive_list[0][ctx.tree.dive_count[0]++] = n;
  ctx.tree.pool.used = 100000;
  ASSERT_EQ(bandb_select_next_node(&ctx, 0, &load), 0);
  EXPECT_EQ(ctx.tree.dive_count[1], 3);
  EXPECT_TRUE(ctx.tree.pool.nodes[m0].flags & kNodeInHeap);
}

// Costs only on integer columns: the objective moves in steps of their common divisor.
TEST_F(DriverTest, ObjectiveStepOfIntegerCosts) {
  const struct {
    std::vector<double> costs;
    const char *types;
    double grid, step;
  } cases[] = {
      {{6, 9, 15}, "III", 3, 2.999},
      {{0.5, 1.5, 0}, "IIC", 0.5, 0.499},
      {{250, 500, 750}, "III", 250, 249.75},
      {{6, 9, 15}, "IIC", 0, 0},  // a cost on a continuous column: no step
      {{1, 0.3333333, 1}, "III", 0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.costs[0]);
    TearDown();
    SetUp();
    setup(DenseLp{{{1, 1, 1}}, "G", {1}, c.costs, {0, 0, 0}, {3, 3, 3}, 1, c.types});
    EXPECT_EQ(bandb_objective_analysis(&ctx), 0);
    EXPECT_NEAR(ctx.bounds.obj_grid, c.grid, 1e-9);
    EXPECT_NEAR(ctx.bounds.obj_step, c.step, 1e-9);
  }
}

TEST_F(DriverTest, ObjectiveGcdOfOpenColumns) {
  setup(DenseLp{{{1, 1, 1}}, "G", {1}, {6, 9, 15}, {0, 0, 0}, {3, 3, 3}, 1, "III"});
  ctx.ipdata.obj_int_only = 1;
  ctx.bounds.obj_step = 1;
  ctx.bounds.obj_grid = 1;
  double g = 0;
  EXPECT_EQ(bandb_objective_gcd_test(&ctx, &g), 1);
  EXPECT_EQ(g, 3);
  // Without an integral objective, nothing is tested.
  ctx.ipdata.obj_int_only = 0;
  g = -1;
  EXPECT_EQ(bandb_objective_gcd_test(&ctx, &g), 0);
  EXPECT_EQ(g, -1);
}

// A stored basis comes back as it was; a node without one says so only at print level 4 and
// only below the root.
TEST_F(DriverTest, NodeBasesRoundTrip) {
  setup(three_columns(), 3);
  solve_root();
  const int root = ctx.tree.root_node;
  std::vector<int> cols(3), rows(1), after_cols(3), after_rows(1);
  ASSERT_EQ(ZKgetBasis(model, cols.data(), rows.data()), 0);
  const int child = node(root, 1.5);
  ASSERT_GE(bandb_save_node_basis(&ctx, child), 0);
  const int other_cols[3] = {-1, -1, -1}, other_rows[1] = {0};
  ASSERT_EQ(ZKloadBasis(model, const_cast<int *>(other_cols), const_cast<int *>(other_rows)), 0);
  EXPECT_EQ(bandb_load_node_basis(&ctx, child, 0, nullptr), 1);
  ASSERT_EQ(ZKgetBasis(model, after_cols.data(), after_rows.data()), 0);
  EXPECT_EQ(after_cols, cols);
  EXPECT_EQ(after_rows, rows);
  EXPECT_EQ(ctx.relax.relax_valid, 2);
  const int bare = node(root, 1.5);
  ctx.tree.pool.nodes[bare].basis_slot = -1;
  g_lines.clear();
  EXPECT_EQ(bandb_load_node_basis(&ctx, bare, 0, nullptr), 0);
  EXPECT_TRUE(g_lines.empty());
  ctx.settings.print_level = 4;
  EXPECT_EQ(bandb_load_node_basis(&ctx, bare, 0, nullptr), 0);
  ASSERT_EQ(g_lines.size(), 1u);
  EXPECT_EQ(g_lines[0], "\n no basic on this node \n");
  ctx.tree.pool.nodes[root].basis_slot = -1;
  EXPECT_EQ(bandb_load_node_basis(&ctx, root, 0, nullptr), 0);
  EXPECT_EQ(g_lines.size(), 1u);
}

// The pool's cuts follow the bases of the tree. Each solve ages the active cuts by its basis (a
// binding row back to 0, a basic one a year older); a node's stored basis, once loaded, makes the
// cuts it holds binding active again and, with an age limit, takes out of the relaxation the cuts
// of 3 or more entries whose rows stayed basic that long, the short ones staying. The cuts leave
// the relaxation, not the pool, and its optimum stays.
struct PoolCutsTest : DriverTest {
  void follow_bases(int age_limit) {
    setup(three_columns());
    model->cut_rows_flag = 1;
    model->mip_active = 1;
    bandb_install_cut_row_ops(&ctx);
    // cut 0: x0 + x1 + x2 >= 2 (binding at the optimum 2); cut 1: x0 + x1 + x2 <= 9 and
    // cut 2: x0 + x1 <= 8, both slack.
    const int begin[] = {0, 3, 6, 8}, columns[] = {0, 1, 2, 0, 1, 2, 0, 1};
    const double values[] = {1, 1, 1, 1, 1, 1, 1, 1}, rhs[] = {2, 9, 8};
    ASSERT_EQ(cutpool_add_cuts(model, 3, nullptr, "GLL", begin, values, columns, rhs, 0), 0);
    solve_root();
    ASSERT_DOUBLE_EQ(ctx.relax.relax_primal_objective, 2);
    ctx.settings.makecut_inactive_count = age_limit;
    const CutPool *pool = model->cut_pool;
    for (int solve = 0; solve < 2; ++solve) bandb_age_pool_cuts(&ctx);
    EXPECT_EQ(pool->age[0], 0);
    EXPECT_EQ(pool->age[1], 2);
    EXPECT_EQ(pool->age[2], 2);
    const int child = node(ctx.tree.root_node, 2);
    ASSERT_GE(bandb_save_node_basis(&ctx, child), 0);
    const int binding = 0;
    ASSERT_EQ(cutpool_deactivate_cuts(model, 1, &binding), 0);
    EXPECT_EQ(bandb_match_cuts_to_basis(&ctx, bandb_load_node_basis(&ctx, child, 0, nullptr)), 1);
    EXPECT_EQ(pool->status[0], 1);
    EXPECT_EQ(pool->status[1], age_limit > 0 ? 0 : 1);
    EXPECT_EQ(pool->status[2], 1);
    EXPECT_EQ(pool->count, 3);
    int status = 0, below = 0;
    bandb_solve_relaxation(&ctx, &status, -1, -1, kRelaxCallTree, ctx.work.work_i.data(), 1, &below,
                           0, -1e30, 1);
    ASSERT_TRUE(status == kRelaxOptimal || status == kRelaxBasicOptimal);
    EXPECT_DOUBLE_EQ(ctx.relax.relax_primal_objective, 2);
    // A basis that predates a cut of the pool says nothing about that cut: nothing changes.
    const int loose = 1;
    ASSERT_EQ(cutpool_deactivate_cuts(model, 1, &loose), 0);
    EXPECT_EQ(bandb_match_cuts_to_basis(&ctx, model->num_rows + 2), 0);
    EXPECT_EQ(pool->status[1], 0);
  }
};

TEST_F(PoolCutsTest, AgedLongCutsLeaveTheRelaxation) {
  follow_bases(2);
}

TEST_F(PoolCutsTest, WithoutAnAgeLimitCutsOnlyComeBack) {
  follow_bases(0);
}

// Cuts of 50 or more entries leave the relaxation as soon as a loaded basis holds them basic,
// young as they are; a short young cut stays, and so does a dense cut the basis holds binding.
// Without an age limit nothing leaves.
TEST_F(PoolCutsTest, DenseBasicCutsLeaveAtOnce) {
  const int n = 60;
  for (int age_limit : {20, 0}) {
    SCOPED_TRACE(age_limit);
    TearDown();
    SetUp();
    DenseLp lp{{std::vector<double>(n, 1.0)},
               "G",
               {1.5},
               std::vector<double>(n, 1.0),
               std::vector<double>(n, 0.0),
               std::vector<double>(n, 3.0),
               1,
               std::string(n, 'I')};
    setup(lp);
    model->cut_rows_flag = 1;
    model->mip_active = 1;
    bandb_install_cut_row_ops(&ctx);
    // cut 0: the sum of all columns <= 500 (slack); cut 1: x0 + x1 + x2 <= 9 (slack); cut 2: the
    // sum of all columns >= 2 (binding at the optimum 2).
    std::vector<int> begin{0, n, n + 3, 2 * n + 3}, columns;
    for (int j = 0; j < n; ++j) columns.push_back(j);
    for (int j = 0; j < 3; ++j) columns.push_back(j);
    for (int j = 0; j < n; ++j) columns.push_back(j);
    const std::vector<double> values(columns.size(), 1.0);
    const double rhs[] = {500, 9, 2};
    ASSERT_EQ(cutpool_add_cuts(model, 3, nullptr, "LLG", begin.data(), values.data(),
                               columns.data(), rhs, 0),
              0);
    solve_root();
    ASSERT_DOUBLE_EQ(ctx.relax.relax_primal_objective, 2);
    ctx.settings.makecut_inactive_count = age_limit;
    const CutPool *pool = model->cut_pool;
    const int child = node(ctx.tree.root_node, 2);
    ASSERT_GE(bandb_save_node_basis(&ctx, child), 0);
    bandb_match_cuts_to_basis(&ctx, bandb_load_node_basis(&ctx, child, 0, nullptr));
    EXPECT_EQ(pool->status[0], age_limit > 0 ? 0 : 1);
    EXPECT_EQ(pool->status[1], 1);
    EXPECT_EQ(pool->status[2], 1);
    EXPECT_EQ(pool->count, 3);
    int status = 0, below = 0;
    bandb_solve_relaxation(&ctx, &status, -1, -1, kRelaxCallTree, ctx.work.work_i.data(), 1, &below,
                           0, -1e30, 1);
    ASSERT_TRUE(status == kRelaxOptimal || status == kRelaxBasicOptimal);
    EXPECT_DOUBLE_EQ(ctx.relax.relax_primal_objective, 2);
  }
}

// An unbounded or failed node relaxation sends the node back to the heap flagged benign, with
// status 20 for the tree search.
TEST_F(DriverTest, BenignNodeGoesBackToTheHeap) {
  setup(three_columns());
  solve_root();
  const int child = node(ctx.tree.root_node, 1.5);
  ctx.tree.cur_node = child;
  NodeWorkResult work;
  NodeFinishInput in;
  in.node = child;
  NodeFinishState state;
  int status = kRelaxUnbounded;
  EXPECT_EQ(bandb_finish_node(&ctx, &status, &work, in, &state), 0);
  EXPECT_EQ(status, kRelaxFailed);
  EXPECT_TRUE(ctx.tree.pool.nodes[child].flags & kNodeBenign);
  EXPECT_TRUE(ctx.tree.pool.nodes[child].flags & kNodeInHeap);
  EXPECT_EQ(ctx.relax.numerics_mode, 2);
  EXPECT_EQ(ctx.tree.pool.nodes[child].basis_slot, -1);
  // Stop codes end the search with their end reasons.
  const struct {
    int status, rc, end_reason;
  } stops[] = {{ZKERR_USER_INTERRUPT, ZKERR_USER_INTERRUPT, 2},
               {ZKERR_TIME_LIMIT, ZKERR_TIME_LIMIT, 1},
               {ZKERR_ITERATION_LIMIT, ZKERR_ITERATION_LIMIT, 7}};
  for (const auto &s : stops) {
    int st = s.status;
    NodeFinishState fs;
    EXPECT_EQ(bandb_finish_node(&ctx, &st, &work, in, &fs), s.rc);
    EXPECT_EQ(fs.stop, 1);
    EXPECT_EQ(ctx.outcome.end_reason, s.end_reason);
  }
}

// With whole-number objective values a node's bound is rounded up when that prunes it; else it
// keeps its raw relaxation value and is branched.
TEST_F(DriverTest, SolvedNodeBoundIsRoundedOnlyWhenThatPrunes) {
  setup(three_columns());
  solve_root();
  int load = 0;
  ASSERT_EQ(bandb_select_next_node(&ctx, 0, &load), 0);
  ASSERT_EQ(ctx.tree.cur_node, ctx.tree.root_node);
  NodeWorkResult work;
  int worked = kRelaxOptimal;
  ASSERT_EQ(bandb_node_work(&ctx, -1, 0, &worked, &work), 0);
  ASSERT_GT(work.frac_count, 0);
  ctx.bounds.obj_step = 1;
  ctx.bounds.obj_grid = 1;
  NodeFinishInput in;
  in.node = ctx.tree.root_node;
  NodeFinishState state;
  int status = kRelaxOptimal;
  ASSERT_EQ(bandb_finish_node(&ctx, &status, &work, in, &state), 0);
  EXPECT_DOUBLE_EQ(ctx.tree.pool.nodes[ctx.tree.root_node].bound,
                   1.5);                 // raw: 2 would prune nothing
  EXPECT_EQ(ctx.tree.dive_count[0], 2);  // branched
  // A child with the same relaxation against a cutoff of 1.999: rounded to 2 and pruned.
  ASSERT_EQ(bandb_select_next_node(&ctx, 0, &load), 0);
  const int child = ctx.tree.cur_node;
  ASSERT_NE(child, ctx.tree.root_node);
  ASSERT_EQ(node_switch_path(ctx.tree.last_node, child, &ctx, nullptr), 0);
  ctx.incumbent.incumbent_obj = 1.999;
  const int open_before = ctx.tree.open_count;
  in.node = child;
  status = kRelaxOptimal;
  NodeFinishState again;
  ASSERT_EQ(bandb_finish_node(&ctx, &status, &work, in, &again), 0);
  EXPECT_EQ(ctx.tree.open_count, open_before - 1);
  EXPECT_EQ(ctx.tree.cur_node,
            ctx.tree.root_node);  // the pruned child is gone, the model at the root
}

// With more than five slightly fractional candidates among more than five, those move to the
// integral part before branching; with five they stay.
TEST_F(DriverTest, SlightlyFractionalCandidatesMoveWhenThereAreMany) {
  for (const int slight : {6, 5}) {
    SCOPED_TRACE(slight);
    TearDown();
    SetUp();
    const int n = 16;
    DenseLp lp{{std::vector<double>(n, 1)},
               "G",
               {1.5},
               std::vector<double>(n, 1),
               std::vector<double>(n, 0),
               std::vector<double>(n, 3),
               1,
               std::string(n, 'I')};
    setup(lp);
    solve_root();
    int load = 0;
    ASSERT_EQ(bandb_select_next_node(&ctx, 0, &load), 0);
    NodeWorkResult work;
    int worked = kRelaxOptimal;
    ASSERT_EQ(bandb_node_work(&ctx, -1, 0, &worked, &work), 0);
    for (int j = 0; j < n; ++j) ctx.ipdata.int_fractional_list[j] = j;
    work.frac_count = n;
    work.nslight = slight;
    work.nextra = 0;
    NodeFinishInput in;
    in.node = ctx.tree.root_node;
    NodeFinishState state;
    int status = kRelaxOptimal;
    ASSERT_EQ(bandb_finish_node(&ctx, &status, &work, in, &state), 0);
    EXPECT_EQ(work.frac_count, slight > 5 ? n - slight : n);
    EXPECT_EQ(work.nextra, slight > 5 ? slight : 0);
  }
}

// Nothing open: the search ends at once, the model at the root, and the bound rises to the
// incumbent.
TEST_F(DriverTest, EmptyTreeEndsAtOnceWithTheBoundRaised) {
  setup(three_columns());
  solve_root();
  ctx.tree.pool.nodes[ctx.tree.root_node].flags &= static_cast<uint8_t>(~kNodeInDive);
  ctx.tree.dive_count[0] = 0;
  ctx.tree.open_count = 0;
  const double x[3] = {0, 0, 1.5};
  int error = 0;
  bandb_new_incumbent(&ctx, x, 3, -1, 0, 0, 0, -1, &error, kFoundAtRoot);
  ctx.outcome.end_reason = 3;
  EXPECT_EQ(bandb_tree_search(&ctx, -1, 1), 0);
  EXPECT_EQ(ctx.outcome.end_reason, 0);
  EXPECT_EQ(ctx.stats.branch_count, 0);
  EXPECT_DOUBLE_EQ(ctx.bounds.best_bound, 3);
}

TEST_F(DriverTest, NodeTraceLineFormats) {
  setup(three_columns());
  solve_root();
  const int root = ctx.tree.root_node;
  ctx.bounds.best_bound = 2.5;
  struct Case {
    uint8_t kind;
    int index;
    const char *line;
  };
  const Case cases[] = {
      {kChangeIntUpper, 1, "\n nnum=     1 pnum=     0  j=     1 dir=U bound=1.250000e+00 ninf=3"},
      {kChangeIntLower, 2, "\n nnum=     2 pnum=     0  j=     2 dir=D bound=1.250000e+00 ninf=3"},
      {kChangeFixingsOnly, -1, "\n nnum=     3 pnum=     0  i=     0 dir=U bound=1.250000e+00"},
      {kChangeFixingsOnly, -2, "\n nnum=     4 pnum=     0  i=     0 dir=D bound=1.250000e+00"},
      {kChangeCutGe, 7, "\n nnum=     5 pnum=     0  i=     7 dir=CG bound=1.250000e+00"},
      {kChangeRaiseCoef, 4, "\n nnum=     6 pnum=     0  i=     4 dir=COEG bound=1.250000e+00"},
      {kChangeRhs, 0, "\n nnum=     7 pnum=     0  j=    -1 TOP   bound=2.500000e+00"},
  };
  for (const Case &c : cases) {
    const int n = node(root, 1.25, c.kind, c.index);
    ctx.tree.pool.nodes[n].frac_count = 3;
    EXPECT_EQ(bandb_node_trace_line(&ctx, n), c.line);
  }
}

}  // namespace
