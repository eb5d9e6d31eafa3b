// The debug solution: a point read from its file by column name (and refused cleanly when the
// file does not fit the model), the steps that cut it off named where they are made (a cut by
// its separator's tag through the ordinary cut-adding path, a bound change by the propagation
// slot that made it, at its node and depth), the steps that may remove it left alone (a box that
// excludes it, an incumbent as good), and whole solves of public MIPLIB 3 files under their
// optimal points with no step reported.
#include "mip/context/debug_solution.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "mip/branching/branch_children.h"
#include "mip/context/bnb_context.h"
#include "mip/context/node_pool.h"
#include "mip/context/sets_rewrite.h"
#include "mip/context/submip_lent_rows.h"
#include "mip/cuts/add_cut.h"
#include "mip/entry/mip_view_services.h"
#include "mip/nodes/node_changes.h"
#include "mip/propagation/node_tightening.h"
#include "mip/tree/incumbent.h"
#include "mippresolve/mip_merged_columns.h"
#include "mippresolve/mip_presolve_seam.h"
#include "mippresolve/mip_records.h"
#include "model/cut_pool.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "tests/mip/random_mip_models.h"
#include "tests/mip/search_run.h"
#include "tests/mip_aid/search_context.h"
#include "tests/mip_aid/tiny_mip.h"
#include "tests/presolve/mip_context.h"
#include "tests/support/model_fixture.h"
#include "tests/support/mps_test_files.h"
#include "tests/support/temp_folder.h"
#include "zunka.h"

namespace {

// min -2 x0 - x1 - 4 y  s.t.  r0: x0 + x1 + 2 y <= 5,  r1: x0 - x1 <= 1,  x0, x1 integer in
// [0, 3], y binary. With y = 1, x0 + x1 <= 3 and x0 <= x1 + 1 give (2, 1): -9; with y = 0 the
// best is (3, 2): -8. The optimum (2, 1, 1) at -9 is the debug point.
DenseLp small_mip() {
  return DenseLp{
      {{1, 1, 2}, {1, -1, 0}}, "LL", {5, 1}, {-2, -1, -4}, {0, 0, 0}, {3, 3, 1}, 1, "IIB"};
}

const std::vector<double> kOptimum = {2, 1, 1};
constexpr double kOptimalObjective = -9;

// Sets an environment setting for the time of a test.
class ScopedSetting {
 public:
  ScopedSetting(const char *name, const std::string &value) : name_(name) {
    setenv(name, value.c_str(), 1);
  }
  ~ScopedSetting() { unsetenv(name_); }
  ScopedSetting(const ScopedSetting &) = delete;
  ScopedSetting &operator=(const ScopedSetting &) = delete;

 private:
  const char *name_;
};

struct DebugSolutionTest : ::testing::Test {
  TinyMip mip;
  MipDebugSolution debug;

  void SetUp() override {
    ASSERT_EQ(mip.build(small_mip()), 0);
    debug = MipDebugSolution{};
    debug.x = kOptimum;
    debug.objective = kOptimalObjective;
  }
  void attach() {
    mipdebug_attach(&mip.ctx, &debug);
    ASSERT_EQ(mip.ctx.debug, &debug);
    ASSERT_EQ(mipdebug_first_violation(&debug), nullptr) << debug.first.what;
  }
  // A fresh search whose debug solution is `point` of cost `objective`.
  void restart_with(const std::vector<double> &point, double objective) {
    SetUp();
    debug.x = point;
    debug.objective = objective;
    attach();
  }
  // Moves the search to `node` at `depth` (0: the root, where no node is current).
  void at_node(int depth, int node) {
    mip.at_node(depth, node);
    if (depth > 0) mip.ctx.tree.pool.nodes[node].depth = depth;
  }
  // Stores x0 + x1 <= rhs in the cut pool as a branch's trial row (no cut); returns its index.
  int pool_row(double rhs) {
    const int cols[] = {0, 1};
    const double coefs[] = {1, 1};
    int stored = 0, count = 0;
    const MipDebugTentativeRows trial(&mip.ctx);
    divbandb_add_cut(&mip.ctx, 100, 1, 1e-10, rhs, 2, cols, coefs, &stored, 0, nullptr, 0,
                     "BRANCH");
    cutpool_get_status(mip.model, &count, nullptr);
    return count - 1;
  }
  // Tightens the integer upper bound of column j the way the node changes do.
  void tighten_upper(int j, int value) {
    MipBnbContext *ctx = &mip.ctx;
    const int p = ctx->ipdata.int_map[j];
    BnbChangeRecord rec{static_cast<double>(ctx->ipdata.int_upper[p]), double(value), j, 0,
                        kChangeIntUpper};
    int infeasible = 0;
    ASSERT_EQ(node_tighten_int_upper(&rec, ctx, 0, 0, &infeasible), 0);
  }
};

TEST_F(DebugSolutionTest, CutsThatRemoveThePointAreNamedByTagNodeAndDepth) {
  struct Case {
    const char *name;
    int depth, node;
    double incumbent;     // the cutoff, internal sense
    int narrowed_column;  // -1: none; else its upper bound goes to 0 first (box excludes point)
    std::vector<int> cols;
    std::vector<double> coefs;
    double rhs;
    const char *tag;
    bool reported;
    double amount;
  };
  const Case cases[] = {
      {"valid cut at the root", 0, -1, 1e30, -1, {0, 1}, {1, 1}, 3, "GMRY", false, 0},
      {"cut off at the root", 0, -1, 1e30, -1, {0, 1}, {1, 1}, 2, "GMRY", true, 1},
      {"one-variable cut at the root", 0, -1, 1e30, -1, {0}, {1}, 1, "IBOU", true, 1},
      {"cut off below the root", 2, 3, 1e30, -1, {0, 2}, {1, 2}, 3, "KCOVER", true, 1},
      {"node box excludes the point", 2, 3, 1e30, 2, {0, 1}, {1, 1}, 2, "GMRY", false, 0},
      {"incumbent as good", 0, -1, kOptimalObjective, -1, {0, 1}, {1, 1}, 2, "GMRY", false, 0},
      {"incumbent worse than the point", 0, -1, -8, -1, {0, 1}, {1, 1}, 2, "FLOW", true, 1},
      {"cut of large terms off by one unit",
       0,
       -1,
       1e30,
       -1,
       {0, 1},
       {1e10, 1e10},
       29999999999,
       "GMRY",
       true,
       1},
      {"cut of large terms within their rounding",
       0,
       -1,
       1e30,
       -1,
       {0, 1},
       {1e10, 1e10},
       29999999999.999,
       "GMRY",
       false,
       0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    attach();
    at_node(c.depth, c.node);
    mip.ctx.incumbent.incumbent_obj = c.incumbent;
    if (c.narrowed_column >= 0) tighten_upper(c.narrowed_column, 0);
    int count = 0;
    std::vector<double> residual = mip.residual_rhs();
    divbandb_add_cut(&mip.ctx, 100, 1, 1e-10, c.rhs, static_cast<int>(c.cols.size()), c.cols.data(),
                     c.coefs.data(), &count, 0, residual.data(), 0, c.tag);
    const MipDebugViolation *v = mipdebug_first_violation(&debug);
    ASSERT_EQ(v != nullptr, c.reported);
    if (!v) continue;
    EXPECT_EQ(v->origin, c.tag);
    EXPECT_EQ(v->node, c.node);
    EXPECT_EQ(v->depth, c.depth > 0 ? c.depth : -1);
    EXPECT_NEAR(v->amount, c.amount, 1e-9);
  }
}

TEST_F(DebugSolutionTest, ProbeTrialRowsAreNoCuts) {
  attach();
  const int cols[] = {0, 1};
  const double coefs[] = {1, 1};
  int count = 0;
  {
    // A probe's trial row x0 + x1 <= 2 that the point breaks: the probe may refute it.
    const MipDebugTentativeRows trial(&mip.ctx);
    divbandb_add_cut(&mip.ctx, 100, 1, 1e-10, 2, 2, cols, coefs, &count, 0, nullptr, 0, "CARD");
  }
  EXPECT_EQ(mipdebug_first_violation(&debug), nullptr);
  divbandb_add_cut(&mip.ctx, 100, 1, 1e-10, 2, 2, cols, coefs, &count, 0, nullptr, 0, "CARD");
  const MipDebugViolation *v = mipdebug_first_violation(&debug);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->origin, "CARD");
}

// A heuristic's own rows (offered as tentative rows inside its region) steer its search and may
// cut the point off: they are not reported. Once one does, the point lies outside the region the
// heuristic searches, and the cuts made there (deleted with its rows) are not checked until the
// region ends; while its rows hold the point, a cut made inside that removes the point is
// reported as anywhere else, and so is one made after the region.
TEST_F(DebugSolutionTest, AHeuristicsOwnRowsAreNoCutsWhileItsRegionKeepsTheCheck) {
  const int both[] = {0, 1}, first[] = {0};
  const double ones[] = {1, 1};
  struct Case {
    const char *name;
    double own_rhs;        // the heuristic's row x0 + x1 <= own_rhs (the point has 3)
    bool reported_inside;  // the cut x0 <= 1 made inside the region
  };
  const Case cases[] = {
      {"its row cuts the point off", 2, false},
      {"its row holds the point", 3, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    attach();
    int count = 0;
    {
      const MipDebugHeuristicRegion region(&mip.ctx);
      {
        const MipDebugTentativeRows own(&mip.ctx);
        divbandb_add_cut(&mip.ctx, 100, 1, 1e-10, c.own_rhs, 2, both, ones, &count, 0, nullptr, 0,
                         "HEU");
      }
      EXPECT_EQ(mipdebug_first_violation(&debug), nullptr);
      divbandb_add_cut(&mip.ctx, 100, 1, 1e-10, 1, 1, first, ones, &count, 0, nullptr, 0, "GMRY");
      const MipDebugViolation *v = mipdebug_first_violation(&debug);
      ASSERT_EQ(v != nullptr, c.reported_inside);
      if (v) {
        EXPECT_EQ(v->origin, "GMRY");
      }
    }
    if (c.reported_inside) continue;
    divbandb_add_cut(&mip.ctx, 100, 1, 1e-10, 1, 1, first, ones, &count, 0, nullptr, 0, "FLOW");
    const MipDebugViolation *v = mipdebug_first_violation(&debug);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->origin, "FLOW");
  }
}

// Stand-ins of the propagation slots: each makes the bound change a faulty component would, the
// integer upper bound of x0 to 1 (the point has 2), or to 2 (the point stays).
int g_new_upper = 1;
int g_result = 1;

int tighten_x0(MipBnbContext *ctx) {
  const int p = ctx->ipdata.int_map[0];
  BnbChangeRecord rec{static_cast<double>(ctx->ipdata.int_upper[p]), double(g_new_upper), 0, 0,
                      kChangeIntUpper};
  int infeasible = 0;
  node_tighten_int_upper(&rec, ctx, 0, 0, &infeasible);
  return g_result;
}
int fake_change(const MipView &view, PropagatorCall &) {
  return tighten_x0(view.records);
}
int fake_preprocess(const MipView &view, PropagatorCall &call) {
  call.outcome.changes = tighten_x0(view.records);
  return 0;
}
int fake_implied(const MipView &, PropagatorCall &call) {
  call.implied_lower = 0;
  call.implied_upper = g_new_upper;
  return g_result < 0 ? -1 : 2;
}

TEST_F(DebugSolutionTest, BoundChangesThatRemoveThePointAreNamedByTheirSlot) {
  using Id = PropagatorId;
  struct Case {
    Id id;
    const char *origin;
    int new_upper, result;
    bool reported;
  };
  const Case cases[] = {
      {Id::kNodeFixing, "node fixing (tree)", 1, 1, true},
      {Id::kNodeFixing, "node fixing (tree)", 2, 1, false},
      {Id::kNodeFixing, "node fixing (tree)", 2, -1, true},
      {Id::kRootProbing, "probing", 1, 1, true},
      {Id::kNodePreprocess, "node preprocessing", 1, 1, true},
      {Id::kNodePropagation, "node propagation", 1, 1, true},
      {Id::kNodePropagation, "node propagation", 2, -1, true},
      {Id::kRootTightening, "root tightening", 1, 1, true},
      {Id::kReducedCostFixing, "reduced-cost fixing", 1, 1, true},
      {Id::kReducedCostFixing, "reduced-cost fixing", 2, 1, false},
      {Id::kImpliedIntBounds, "implied integer bounds", 1, 1, true},
      {Id::kImpliedIntBounds, "implied integer bounds", 2, 1, false},
      {Id::kImpliedIntBounds, "implied integer bounds", 2, -1, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.origin) + " to " + std::to_string(c.new_upper) + " returning " +
                 std::to_string(c.result));
    SetUp();
    NodePropagationSeam &seam = mip.ctx.propagation;
    for (PropagatorRun &run : seam.run) run = fake_change;
    seam.slot(Id::kNodePreprocess) = fake_preprocess;
    seam.slot(Id::kImpliedIntBounds) = fake_implied;
    attach();
    at_node(3, 5);
    g_new_upper = c.new_upper;
    g_result = c.result;
    PropagatorCall call;
    call.mode = 1;
    call.first_pass = 1;
    call.node = 5;
    call.column = 0;
    propagator_run(&mip.ctx, c.id, MipCallPlace::kNodeStart, call);
    const MipDebugViolation *v = mipdebug_first_violation(&debug);
    ASSERT_EQ(v != nullptr, c.reported);
    if (!v) continue;
    EXPECT_EQ(v->origin, c.origin);
    EXPECT_EQ(v->node, 5);
    EXPECT_EQ(v->depth, 3);
    if (c.result > 0) {
      EXPECT_NE(v->what.find("upper bound of column 0"), std::string::npos);
    }
  }
}

TEST_F(DebugSolutionTest, PrunedNodeHoldingThePointIsReported) {
  attach();
  at_node(2, 4);
  mipdebug_check_node_bound(&mip.ctx, kOptimalObjective - 1);
  EXPECT_EQ(mipdebug_first_violation(&debug), nullptr);
  EXPECT_EQ(debug.node_holds.at(4), 1);
  mipdebug_check_prune(&mip.ctx, "pruned node");
  const MipDebugViolation *v = mipdebug_first_violation(&debug);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->origin, "pruned node");
  EXPECT_EQ(v->node, 4);
  EXPECT_EQ(v->depth, 2);
  EXPECT_EQ(v->what.find("pool cut"), std::string::npos) << v->what;
}

// While the search works inside one of independent blocks, a node's bound counts that block's
// part of the objective only: block 0 = {x0, x1} holds -5 of the point's -9, block 1 = {y} the
// other -4. A bound above the whole objective but below the part keeps the point; one above the
// part removes it, unless the block already holds a part as good (its cutoff at the point's part).
TEST_F(DebugSolutionTest, NodeBoundsInsideABlockAreMeasuredByTheBlocksPart) {
  const struct {
    const char *name;
    int block;
    double bound, cutoff;
    bool reported;
  } cases[] = {
      {"below the part, above the whole", 0, -6, 1e30, false},
      {"above the part", 0, -4.5, 1e30, true},
      {"above the part, a part as good stored", 0, -4.5, -5, false},
      {"above the other block's part", 1, -3.5, 1e30, true},
      {"below the other block's part", 1, -4.5, 1e30, false},
      {"no block: above the whole", -1, -8.5, 1e30, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    BnbBlockState &bl = mip.ctx.blocks;
    bl.block_count = 2;
    bl.cur_block = c.block;
    bl.block_columns = {0, 1, 2};
    bl.block_column_end = {2, 3};
    bl.block_cutoff = {1e30, 1e30};
    if (c.block >= 0) bl.block_cutoff[c.block] = c.cutoff;
    attach();
    at_node(2, 4);
    mipdebug_check_node_bound(&mip.ctx, c.bound);
    const MipDebugViolation *v = mipdebug_first_violation(&debug);
    ASSERT_EQ(v != nullptr, c.reported) << (v ? v->what : "");
    if (v) {
      EXPECT_EQ(v->origin, "node relaxation");
    }
  }
}

// A cut that breaks the point by less than the check's tolerance is no violation when it comes,
// but once a node that holds the point is pruned it is the first suspect, and the report names it.
TEST_F(DebugSolutionTest, APruneNamesTheCutThatBreaksThePointMost) {
  attach();
  at_node(2, 4);
  const int cols[] = {0, 1};
  const double coefs[] = {1, 1};
  int count = 0;
  std::vector<double> residual = mip.residual_rhs();
  divbandb_add_cut(&mip.ctx, 100, 1, 1e-10, 3 - 5e-7, 2, cols, coefs, &count, 0, residual.data(), 0,
                   "GMRY");
  ASSERT_EQ(mipdebug_first_violation(&debug), nullptr);
  mipdebug_check_prune(&mip.ctx, "pruned node");
  const MipDebugViolation *v = mipdebug_first_violation(&debug);
  ASSERT_NE(v, nullptr);
  EXPECT_NE(v->what.find("pool cut 0 (type 7) breaks it by 5"), std::string::npos) << v->what;
}

// An objective-cut step that offers b + c + d <= 2, which cuts off the optimum, through the
// ordinary cut-adding path: the search records it under the cut's tag and, with the stop on,
// fails with 2015 instead of settling the model.
void offer_invalid_cut(MipBnbContext *ctx, MipCallPlace, int, int) {
  const int cols[] = {1, 2, 3};
  const double coefs[] = {1, 1, 1};
  int count = 0;
  divbandb_add_cut(ctx, 100, 1, 1e-10, 2, 3, cols, coefs, &count, 0, nullptr, 0, "FAKE");
}

TEST(DebugSolutionSearch, RemovalStopsTheSearchWhenAsked) {
  // min -8a - 11b - 6c - 4d  s.t.  5a + 7b + 4c + 3d <= 14, binary: the relaxation is
  // fractional, the optimum (0, 1, 1, 1) at -21.
  const DenseLp knapsack{{{5, 7, 4, 3}}, "L",          {14}, {-8, -11, -6, -4},
                         {0, 0, 0, 0},   {1, 1, 1, 1}, 1,    "BBBB"};
  for (const bool stop : {false, true}) {
    SCOPED_TRACE(stop ? "stop" : "go on");
    TinyMip mip;
    ASSERT_EQ(mip.build(knapsack), 0);
    MipDebugSolution debug;
    debug.x = {0, 1, 1, 1};
    debug.objective = -21;
    debug.stop_on_violation = stop;
    int rc = -1;
    const std::string origin = run_search(
        mip.model,
        [&](MipBnbContext &ctx) {
          ctx.cuts.separation.objective_cuts = offer_invalid_cut;
          mipdebug_attach(&ctx, &debug);
        },
        [&](MipBnbContext &) { return debug.has_violation ? debug.first.origin : ""; }, &rc);
    EXPECT_EQ(origin, "FAKE");
    EXPECT_EQ(rc, stop ? ZKERR_INTERNAL_ERROR : 0);
  }
}

// The few-row solver settles the knapsack below at the root (its optimum -21 at (0, 1, 1, 1)):
// it claims that no point beats the one it offered, or, when a user cutoff of -22 refuses that
// point, that no point beats the cutoff. A point said to be better than the claim is reported
// under the solver's name; one as good, or one the cutoff leaves out, is not.
TEST(DebugSolutionSearch, FewRowSolverClaimsAreChecked) {
  const DenseLp knapsack{{{5, 7, 4, 3}}, "L",          {14}, {-8, -11, -6, -4},
                         {0, 0, 0, 0},   {1, 1, 1, 1}, 1,    "BBBB"};
  const struct {
    const char *what;
    double point_objective;  // the objective the point is said to have
    bool cutoff;             // a user cutoff of -22
    bool reported;
  } cases[] = {
      {"settled optimum as good as the point", -21, false, false},
      {"settled optimum worse than the point", -22, false, true},
      {"settled without a point under the cutoff, the point beats it", -23, true, true},
      {"settled without a point under the cutoff, the point does not beat it", -21, true, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    TinyMip mip;
    ASSERT_EQ(mip.build(knapsack), 0);
    MipDebugSolution debug;
    debug.x = {0, 1, 1, 1};
    debug.objective = c.point_objective;
    const std::string origin = run_search(
        mip.model,
        [&](MipBnbContext &ctx) {
          ctx.settings.solver_type = 0;
          if (c.cutoff) {
            ctx.incumbent.usecutoffobj = 1;
            ctx.incumbent.cutoffobj = -22;
          }
          mipdebug_attach(&ctx, &debug);
        },
        [&](MipBnbContext &ctx) {
          EXPECT_EQ(incumbent_objective(ctx), c.cutoff ? 1e30 : -21);
          return debug.has_violation ? debug.first.origin : "";
        });
    EXPECT_EQ(origin, c.reported ? "few-row solver" : "");
  }
}

// The covering of a five-cycle by x0..x4 with z = x0 + x1 + x2 (z keeps the few-row routes from
// settling it first), under the costs given.
DenseLp cycle_covering(const std::vector<double> &costs) {
  return DenseLp{{{1, 1, 0, 0, 0, 0},
                  {0, 1, 1, 0, 0, 0},
                  {0, 0, 1, 1, 0, 0},
                  {0, 0, 0, 1, 1, 0},
                  {1, 0, 0, 0, 1, 0},
                  {-1, -1, -1, 0, 0, 1}},
                 "GGGGGE",
                 {1, 1, 1, 1, 1, 0},
                 costs,
                 {0, 0, 0, 0, 0, 0},
                 {1, 1, 1, 1, 1, 10},
                 1,
                 "IIIIII"};
}

// A search that enumerates the covering to its end claims that no point beats the one it
// offered: the enumeration solver (optimum 7 at x = (1, 1, 0, 1, 0), z = 2) and, under the
// default solver with the heuristics off, the root's enumeration (equal costs: the relaxation is
// fractional at 2.5, the optimum 3.01 at x = (0, 1, 0, 1, 1), z = 1). A point said to be better
// is reported under the solver's name; one as good is not.
TEST(DebugSolutionSearch, EnumerationClaimsAreChecked) {
  const struct {
    const char *origin;
    int solver_type;
    std::vector<double> costs, point;
    double optimum;
  } solvers[] = {
      {"enumeration solver", 2, {3, 2, 4, 1, 5, 0.5}, {1, 1, 0, 1, 0, 2}, 7},
      {"root enumeration", 0, {1, 1, 1, 1, 1, 0.01}, {0, 1, 0, 1, 1, 1}, 3.01},
  };
  for (const auto &solver : solvers) {
    for (const bool better : {false, true}) {
      SCOPED_TRACE(std::string(solver.origin) + (better ? ", point said better" : ", as good"));
      TinyMip mip;
      ASSERT_EQ(mip.build(cycle_covering(solver.costs)), 0);
      MipDebugSolution debug;
      debug.x = solver.point;
      debug.objective = solver.optimum - (better ? 1 : 0);
      const std::string origin = run_search(
          mip.model,
          [&](MipBnbContext &ctx) {
            ctx.settings.solver_type = solver.solver_type;
            if (solver.solver_type == 0) ctx.settings.heu_level = 0;
            mipdebug_attach(&ctx, &debug);
          },
          [&](MipBnbContext &ctx) {
            EXPECT_NEAR(incumbent_objective(ctx), solver.optimum, 1e-9);
            return debug.has_violation ? debug.first.origin : "";
          });
      EXPECT_EQ(origin, better ? solver.origin : "");
    }
  }
}

// A solver of independent parts fixes x0 and x1 at what it claims is their part's best: a part
// as good as the point's or better moves the point there when the rows hold; a worse part, or
// one that breaks a row, is reported under the solver's name.
TEST_F(DebugSolutionTest, PartFixingsAreChecked) {
  const struct {
    const char *what;
    std::vector<double> point;
    double objective;
    std::vector<double> part;
    bool reported;
    std::vector<double> after;
    double after_objective;
  } cases[] = {
      {"the point's own part", kOptimum, -9, {2, 1}, false, kOptimum, -9},
      {"a better part that holds the rows", {2, 1, 0}, -5, {3, 2}, false, {3, 2, 0}, -8},
      {"a worse part", kOptimum, -9, {1, 2}, true, kOptimum, -9},
      {"a better part that breaks a row", kOptimum, -9, {3, 0}, true, kOptimum, -9},
  };
  const std::vector<double> costs = small_mip().costs;
  const int cols[] = {0, 1};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    restart_with(c.point, c.objective);
    mipdebug_check_part_fixing(&mip.ctx, 2, cols, c.part.data(), costs.data(),
                               "few-row block solver");
    EXPECT_EQ(debug.has_violation, c.reported);
    if (c.reported) {
      EXPECT_EQ(debug.first.origin, "few-row block solver");
    }
    EXPECT_EQ(debug.x, c.after);
    EXPECT_EQ(debug.objective, c.after_objective);
  }
}

// A dual reduction keeps some optimum, not every point: the point follows a move past it when
// it then still holds the rows and costs no more, else the check ends without a report.
TEST_F(DebugSolutionTest, DualMovesPastThePointMoveItOrEndTheCheck) {
  const struct {
    const char *what;
    std::vector<double> point;
    double objective;
    int column;
    bool is_lower;
    double value;
    std::vector<double> after;
    double after_objective;
    bool left;
  } cases[] = {
      {"a bound short of the point", kOptimum, -9, 0, false, 2, kOptimum, -9, false},
      {"a cheaper point that holds the rows", {2, 1, 0}, -5, 2, true, 1, kOptimum, -9, false},
      {"a dearer point", kOptimum, -9, 0, false, 1, kOptimum, -9, true},
      {"a point that breaks a row", kOptimum, -9, 0, true, 3, kOptimum, -9, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    restart_with(c.point, c.objective);
    mipdebug_follow_dual_move(&mip.ctx, c.column, c.is_lower, c.value, "dual test");
    EXPECT_EQ(debug.x, c.after);
    EXPECT_EQ(debug.objective, c.after_objective);
    EXPECT_EQ(debug.left_by_dual, c.left);
    // Once the point is left, a claim against it is no longer checked.
    mipdebug_check_bound_claim(&mip.ctx, 100, "bound test");
    EXPECT_EQ(debug.has_violation, !c.left);
  }
}

// min -2 y - z  s.t.  r0: w - x <= 0 with x fixed at 1 (never violated),  r1: y + z - 2 w <= 1,
// r2: 3 y + 2 z <= 4, all binary; w costs nothing and only r1 can object to it, so the root's
// dual reductions fix it at 1. The optimum -2 at y = 1, z = 0 holds with w at 0 or 1: the
// point with w = 0 follows the fixing, and the search ends at -2 with nothing reported.
TEST(DebugSolutionSearch, RootDualFixingMovesThePointToTheOptimumItKeeps) {
  const DenseLp model{{{-1, 1, 0, 0}, {0, -2, 1, 1}, {0, 0, 3, 2}},
                      "LLL",
                      {0, 1, 4},
                      {0, 0, -2, -1},
                      {1, 0, 0, 0},
                      {1, 1, 1, 1},
                      1,
                      "BBBB"};
  TinyMip mip;
  ASSERT_EQ(mip.build(model), 0);
  MipDebugSolution debug;
  debug.x = {1, 0, 1, 0};
  debug.objective = -2;
  const std::string origin = run_search(
      mip.model,
      [&](MipBnbContext &ctx) {
        ctx.settings.root_tightening = 1;
        ctx.settings.prelevel_tree |= 0x22;
        mipdebug_attach(&ctx, &debug);
      },
      [&](MipBnbContext &ctx) {
        EXPECT_EQ(incumbent_objective(ctx), -2);
        return debug.has_violation ? debug.first.origin : "";
      });
  EXPECT_EQ(origin, "");
  EXPECT_EQ(debug.x[1], 1);
}

// min -2 y - z  s.t.  r0: 3 y + 2 z <= 4,  r1: w + y <= 5, y and z binary, w integer in [0, 3]
// at no cost. r1 cannot bind, so the root tightening moves w, whose every row is redundant, to
// the bound its cost prefers (its lower bound, 0), which keeps some optimum, not every point (with
// the dual reductions off). The optimum -2 at y = 1, z = 0 holds at any w: the point with w = 2
// follows the move, and the search ends at -2 with nothing reported.
TEST(DebugSolutionSearch, RootMoveOfAColumnOfRedundantRowsMovesThePoint) {
  const DenseLp model{{{0, 3, 2}, {1, 1, 0}}, "LL", {4, 5}, {0, -2, -1}, {0, 0, 0}, {3, 1, 1},
                      1,  "IBB"};
  TinyMip mip;
  ASSERT_EQ(mip.build(model), 0);
  MipDebugSolution debug;
  debug.x = {2, 1, 0};
  debug.objective = -2;
  const std::string origin = run_search(
      mip.model,
      [&](MipBnbContext &ctx) {
        ctx.settings.root_tightening = 1;
        ctx.settings.prelevel_tree = (ctx.settings.prelevel_tree | 0x2) & ~0x20;
        mipdebug_attach(&ctx, &debug);
      },
      [&](MipBnbContext &ctx) {
        EXPECT_EQ(incumbent_objective(ctx), -2);
        return debug.has_violation ? debug.first.origin + ": " + debug.first.what : "";
      });
  EXPECT_EQ(origin, "");
  EXPECT_EQ(debug.x[0], 0);
}

// The branch of node 4 (the current node, whose box holds the point (2, 1, 1)) into nodes 1
// and 2; node 3, when used, lies below node 2 (a change-only node inserted above a child).
TEST_F(DebugSolutionTest, BranchWhoseChildrenLoseThePointIsReported) {
  struct Change {
    uint8_t kind;
    int column;
    double value;
    int fixing;  // 0: none; else the fixing entry c + 1 (column c at 1) or -(c + 1) (at 0)
  };
  struct Case {
    const char *name;
    Change down, up;
    double up_bound;   // node 2's bound; the parent's bound is -10
    bool grandchild;   // node 3 below node 2 fixes y at 0
    const char *what;  // empty: nothing reported
  };
  const Change x0_at_most_1{kChangeIntUpper, 0, 1, 0}, x0_at_least_2{kChangeIntLower, 0, 2, 0};
  const Case cases[] = {
      {"a split that keeps the point", x0_at_most_1, x0_at_least_2, -10, false, ""},
      {"a split that leaves a gap",
       x0_at_most_1,
       {kChangeIntLower, 0, 3, 0},
       -10,
       false,
       "no child of the node holds the point"},
      {"the holding child's bound above the point", x0_at_most_1, x0_at_least_2, -8.5, false,
       "the child 2 that holds the point has bound -8.5 above the point's objective"},
      {"fixings of y on both sides",
       {kChangeFixingsOnly, 0, 0, -3},
       {kChangeFixingsOnly, 0, 0, 3},
       -10,
       false,
       ""},
      {"y fixed at 0 on both sides",
       {kChangeFixingsOnly, 0, 0, -3},
       {kChangeFixingsOnly, 0, 0, -3},
       -10,
       false,
       "no child of the node holds the point"},
      {"the node below the holding child excludes the point", x0_at_most_1, x0_at_least_2, -10,
       true, "no child of the node holds the point"},
      {"a split on x0 + x1 that keeps the point",
       {kChangeCutLe, -1, 2, 0},
       {kChangeCutGe, -1, 3, 0},
       -10,
       false,
       ""},
      {"a split on x0 + x1 that leaves a gap",
       {kChangeCutLe, -1, 2, 0},
       {kChangeCutGe, -1, 4, 0},
       -10,
       false,
       "no child of the node holds the point"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    attach();
    at_node(1, 4);
    // The pool row x0 + x1 <= 3 that the row splits read (column -1) with their own sides.
    const int row = pool_row(3);
    BnbNodePool &pool = mip.ctx.tree.pool;
    const auto make = [&](int node, int parent, const Change &change, double bound) {
      BnbNode &n = pool.nodes[node];
      n.parent = parent;
      n.bound = bound;
      const int index = change.column >= 0 ? change.column : mip.ctx.lpdata.row_count + row;
      n.change = BnbChangeRecord{0, change.value, index, 0, change.kind};
      if (change.fixing == 0) return;
      int e = -1;
      ASSERT_EQ(node_pool_alloc_bin(&pool, &e), 0);
      pool.bins[e] = BnbBinNode{change.fixing > 0 ? change.fixing - 1 : ~(-change.fixing - 1), -1};
      n.fix_head = e;
    };
    pool.nodes[4].bound = -10;
    make(1, 4, c.down, -10);
    make(2, 4, c.up, c.up_bound);
    pool.nodes[4].child0 = 1;
    pool.nodes[4].child1 = 2;
    pool.nodes[4].flags |= kNodeChild0 | kNodeChild1;
    if (c.grandchild) {
      make(3, 2, {kChangeFixingsOnly, 0, 0, -3}, -10);
      pool.nodes[2].child0 = 3;
      pool.nodes[2].flags |= kNodeChild0;
    }
    mipdebug_check_branch(&mip.ctx, 4);
    const MipDebugViolation *v = mipdebug_first_violation(&debug);
    ASSERT_EQ(v != nullptr, *c.what != 0) << (v ? v->what : "");
    if (!v) continue;
    EXPECT_EQ(v->origin, "branching");
    EXPECT_EQ(v->what, c.what);
    EXPECT_EQ(v->node, 4);
  }
}

// A row a branch holds in a subtree belongs to the box of the subtree's nodes: below the side
// x0 + x1 <= 2, which the point (3 there) breaks, nothing the node does removes the point.
TEST_F(DebugSolutionTest, BranchRowsExcludingThePointLeaveTheNodeUnchecked) {
  for (const bool active : {true, false}) {
    SCOPED_TRACE(active ? "the side row active" : "the side row inactive");
    SetUp();
    attach();
    at_node(2, 4);
    const int row = pool_row(2);
    const uint8_t flag = kCutFlagBranch;
    cutpool_set_flags(mip.model, 1, &row, &flag);
    if (!active) {
      ASSERT_EQ(cutpool_deactivate_cuts(mip.model, 1, &row), 0);
    }
    EXPECT_EQ(mipdebug_box_now(&mip.ctx).local, !active);
    mipdebug_check_prune(&mip.ctx, "pruned node");
    EXPECT_EQ(mipdebug_first_violation(&debug) != nullptr, !active);
  }
}

// A node whose relaxation point is offered as an incumbent and taken at an objective worse than
// the point's closes on it, which removes the point when the node's box holds it; one whose
// point is refused (it breaks a row) stays open while integers are free in its box.
TEST_F(DebugSolutionTest, NodeClosedOnItsOfferedPointIsChecked) {
  struct Case {
    const char *name;
    std::vector<double> offered;
    double objective;
    bool box_excludes_point;  // x0 <= 1 at the node first
    const char *origin;       // empty: nothing reported
  };
  const Case cases[] = {
      // The refused point proves nothing of the box, whose integers are free: the node stays
      // open for the branch, and nothing is removed.
      {"refused point, the box holds the optimum", {3, 3, 1}, -13, false, ""},
      {"refused point, the box excludes the optimum", {3, 3, 1}, -13, true, ""},
      {"taken point worse than the optimum", {3, 2, 0}, -8, false, "node closed at its point"},
      {"taken point, the box excludes the optimum", {1, 0, 1}, -6, true, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    ASSERT_EQ(model_alloc_mipsolution(mip.model), 0);
    attach();
    at_node(2, 4);
    if (c.box_excludes_point) tighten_upper(0, 1);
    int error = 0;
    bandb_new_incumbent(&mip.ctx, c.offered.data(), c.objective, 4, 0, 0, 0, -1.0, &error,
                        kFoundInTree);
    EXPECT_EQ(error, 0);
    const MipDebugViolation *v = mipdebug_first_violation(&debug);
    ASSERT_EQ(v != nullptr, *c.origin != 0) << (v ? v->origin : "");
    if (!v) continue;
    EXPECT_EQ(v->origin, c.origin);
    EXPECT_EQ(v->node, 4);
  }
}

// A step inside node tightening that goes around the checked slots (the set rows' partner
// fixing, the row test) is named by the tightening as a whole.
int g_unchecked_calls = 0;
int unchecked_propagation(const MipView &view, PropagatorCall &) {
  ++g_unchecked_calls;
  return tighten_x0(view.records);
}

TEST_F(DebugSolutionTest, NodeTighteningThatRemovesThePointIsReported) {
  for (const int new_upper : {2, 1}) {
    SCOPED_TRACE(new_upper);
    SetUp();
    attach();
    at_node(1, 4);
    mip.ctx.propagation.slot(PropagatorId::kNodePropagation) = unchecked_propagation;
    mip.ctx.settings.prelevel_tree |= 0x2;
    g_new_upper = new_upper;
    g_result = 1;
    g_unchecked_calls = 0;
    int error = 0, full_pass = 0;
    bandb_node_tightening(&mip.ctx, -1, 0, 4, 1, &error, &full_pass);
    EXPECT_EQ(error, 0);
    ASSERT_GT(g_unchecked_calls, 0);
    const MipDebugViolation *v = mipdebug_first_violation(&debug);
    ASSERT_EQ(v != nullptr, new_upper == 1);
    if (!v) continue;
    EXPECT_EQ(v->origin, "node tightening");
    EXPECT_NE(v->what.find("upper bound of column 0"), std::string::npos) << v->what;
  }
}

// What a sub-MIP proves and the search then uses: a region searched to its end (the current box
// with the rows lent to the sub-MIP) holds nothing better than the sub-MIP's best, and a bound
// it raises the search's best bound to.
TEST_F(DebugSolutionTest, SubMipClaimsAreCheckedAgainstThePoint) {
  struct Case {
    const char *name;
    bool lent_row;       // x0 + x1 <= 2 lent to the sub-MIP: the point (3 there) is outside
    bool narrowed;       // x0 <= 1 in the box: the point is outside
    double region_best;  // internal sense, 1e30: none found
    double incumbent;    // the cutoff after the sub-MIP
    bool reported;
  };
  const Case cases[] = {
      {"region proved empty holds the point", false, false, 1e30, 1e30, true},
      {"region's best worse than the point", false, false, -8, -8, true},
      {"region's best as good as the point", false, false, -9, -9, false},
      {"a lent row keeps the point out", true, false, 1e30, 1e30, false},
      {"the box keeps the point out", false, true, 1e30, 1e30, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    attach();
    at_node(2, 4);
    if (c.narrowed) tighten_upper(0, 1);
    SubMipLentRows rows;
    const int cols[] = {0, 1};
    const double coefs[] = {1, 1};
    rows.add('L', 2, 2, cols, coefs);
    const bool held = mipdebug_region_holds(&mip.ctx, c.lent_row ? &rows : nullptr);
    mip.ctx.incumbent.incumbent_obj = c.incumbent;
    mipdebug_check_region_claim(&mip.ctx, held, c.region_best, "restricted sub-MIP");
    const MipDebugViolation *v = mipdebug_first_violation(&debug);
    ASSERT_EQ(v != nullptr, c.reported);
    if (v) {
      EXPECT_EQ(v->origin, "restricted sub-MIP");
    }
  }
  for (const double bound : {-9.0, -8.5}) {
    SCOPED_TRACE(bound);
    SetUp();
    attach();
    mipdebug_check_bound_claim(&mip.ctx, bound, "objective level search");
    const MipDebugViolation *v = mipdebug_first_violation(&debug);
    ASSERT_EQ(v != nullptr, bound > kOptimalObjective);
    if (v) {
      EXPECT_NEAR(v->amount, 0.5, 1e-12);
    }
  }
}

// min -x0 - 2 x1 - 3 x2 - y  s.t.  x0 + x1 + x2 <= 4,  x2 + y <= 6,  x in [0, 3], y in [0, 5],
// with the SOS1 set {x0, x1, x2} and y semicontinuous from 2. The rewriting appends the binaries
// of x0, x1, x2 (columns 4 to 6) and of y (column 7). The optimum (0, 0, 3, 3) at -12.
struct DebugSolutionSets : ModelFixture {
  void load() {
    const DenseLp lp{
        {{1, 1, 1, 0}, {0, 0, 1, 1}}, "LL", {4, 6}, {-1, -2, -3, -1}, {0, 0, 0, 0}, {3, 3, 3, 5}};
    load_dense_lp(model, lp);
    const char types[] = {1};
    const int begins[] = {0, 3}, members[] = {0, 1, 2};
    ASSERT_EQ(ZKloadSETSData(model, 1, types, nullptr, begins, members), 0);
    const int sc[] = {3};
    const double threshold[] = {2}, upper[] = {5};
    ASSERT_EQ(ZKloadSemiContData(model, 1, sc, threshold, upper), 0);
  }
  void rewrite() {
    const MipModelEdits edits = {ZKaddVariables, ZKaddConstraints, ZKdeleteVariables,
                                 ZKdeleteConstraints, ZKsolveMIP};
    ASSERT_EQ(bnbsolve_insert_sets_sc(model, nullptr, edits), 0);
    ASSERT_EQ(model->num_cols, 8);
  }
  // A search over the rewritten model with `debug` attached, its point first carried into the
  // binaries of the rewriting.
  void attach_search(SearchContext *ctx, MipDebugSolution *debug) {
    ASSERT_TRUE(mipdebug_follow_rewriting(debug, model, 4));
    BnbSetupArgs args;
    args.services = &mip_search_services();
    args.settings = model->mip_params;
    args.start_time = tstamp_now();
    ASSERT_EQ(bandb_setup(ctx, model, nullptr, args), 0);
    mipdebug_attach(ctx, debug);
    ASSERT_EQ(ctx->debug, debug);
  }
};

TEST_F(DebugSolutionSets, PointCarriesIntoTheBinariesOfTheRewriting) {
  struct Case {
    const char *name;
    std::vector<double> point;
    std::vector<double> binaries;  // empty: the point is refused
  };
  const Case cases[] = {
      {"the optimum", {0, 0, 3, 3}, {0, 0, 1, 1}},
      {"y at 0", {0, 0, 3, 0}, {0, 0, 1, 0}},
      {"x1 the set's member", {0, 2, 0, 5}, {0, 1, 0, 1}},
      {"two members of the set away from 0", {0, 1, 3, 2}, {}},
      {"y between 0 and its threshold", {0, 0, 3, 1}, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    load();
    rewrite();
    std::string log;
    ZKsetModelLogfunc(model, mpstest::append_log_line, &log);
    MipDebugSolution debug;
    debug.x = c.point;
    debug.log_model = model;
    const bool kept = mipdebug_follow_rewriting(&debug, model, 4);
    ASSERT_EQ(kept, !c.binaries.empty()) << log;
    if (!kept) {
      EXPECT_NE(log.find("of the sets' rewriting"), std::string::npos) << log;
      continue;
    }
    std::vector<double> expected = c.point;
    expected.insert(expected.end(), c.binaries.begin(), c.binaries.end());
    EXPECT_EQ(debug.x, expected);
  }
}

TEST_F(DebugSolutionSets, StepsOnTheRewritingAreCheckedAndTheSolveKeepsTheOptimum) {
  load();
  {
    // The whole solve, the point read by the names of a model without names.
    const zktest::TempFolder folder;
    std::string log;
    ZKsetModelLogfunc(model, mpstest::append_log_line, &log);
    const ScopedSetting file(kDebugSolutionSetting,
                             folder.write("sets.sol", "C0 0\nC1 0\nC2 3\nC3 3\n"));
    const ScopedSetting stop(kDebugStopSetting, "1");
    int status = 0;
    EXPECT_EQ(ZKsolveMIP(model, &status), 0);
    EXPECT_NE(log.find("Debug solution " + folder.file("sets.sol") + " read"), std::string::npos)
        << log;
    EXPECT_EQ(log.find("Debug solution removed"), std::string::npos) << log;
    EXPECT_EQ(log.find("the check is off"), std::string::npos) << log;
    double found = 0;
    ZKgetInfo(model, ZK_DINFO_MIP_OBJ, &found);
    EXPECT_NEAR(found, -12, 1e-9);
    ZKsetModelLogfunc(model, nullptr, nullptr);
  }
  rewrite();
  struct Case {
    const char *name;
    int column;
    double upper;  // the cut x_column <= upper
    bool reported;
  };
  const Case cases[] = {
      {"the set binary of x2 at 0", 6, 0, true},
      {"the binary of y at 0", 7, 0, true},
      {"y below its threshold", 3, 1, true},
      {"the binary of x1 at 0", 5, 0, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    MipDebugSolution debug;
    debug.x = {0, 0, 3, 3};
    debug.objective = -12;
    SearchContext ctx;
    ASSERT_NO_FATAL_FAILURE(attach_search(&ctx, &debug));
    const double one = 1;
    int count = 0;
    divbandb_add_cut(&ctx, 100, 1, 1e-10, c.upper, 1, &c.column, &one, &count, 0, nullptr, 0,
                     "FAKE");
    const MipDebugViolation *v = mipdebug_first_violation(&debug);
    EXPECT_EQ(v != nullptr, c.reported);
    bandb_free_context(&ctx);
  }
}

// A bound change on a binary of the rewriting that the point's members leave free moves the
// point's binaries: with the SOS1 set at 0, the binary of x0 raised to 1 keeps the point
// (0, 0, 0, 3); with x2 on, the set has no room for it, and raising it removes (0, 0, 3, 3).
TEST_F(DebugSolutionSets, BoundChangesOnFreeBinariesOfTheRewritingMoveThePoint) {
  load();
  rewrite();
  const struct {
    const char *name;
    std::vector<double> point;
    double objective;
    bool reported;
  } cases[] = {
      {"the set at 0", {0, 0, 0, 3}, -3, false},
      {"x2 on", {0, 0, 3, 3}, -12, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    MipDebugSolution debug;
    debug.x = c.point;
    debug.objective = c.objective;
    SearchContext ctx;
    ASSERT_NO_FATAL_FAILURE(attach_search(&ctx, &debug));
    const MipDebugBox before = mipdebug_box_now(&ctx);
    ASSERT_TRUE(before.global);
    ctx.node.col_lower.at(4) = 1;
    mipdebug_box_after(&ctx, before, "a step");
    const MipDebugViolation *v = mipdebug_first_violation(&debug);
    ASSERT_EQ(v != nullptr, c.reported) << (v ? v->what : "");
    if (v) {
      EXPECT_EQ(v->origin, "a step");
    } else {
      EXPECT_EQ(debug.x.at(4), 1);
    }
    bandb_free_context(&ctx);
  }
}

TEST_F(DebugSolutionTest, PresolvePassesThatRemoveThePointAreNamedByTheirTag) {
  struct Case {
    const char *name;
    int taken_out;     // -1: none; else that column leaves the model at 0
    double upper0;     // the bound the pass leaves on x0 (the point has 2)
    int use_cutoff;    // the presolve's cutoff, -9 (the point's objective), when set
    bool merged;       // the taken-out column was first merged into x0 (x0 then carries x0 - x1)
    int dual;          // -1: none; else the column a dual reduction of the pass moved
    double equation0;  // 0: r0 as built; else r0 becomes x0 + x1 + 2 y = equation0 (the point: 5)
    const char *what;  // empty: nothing reported
    bool left;         // the check ends: a dual reduction left the point
  };
  const Case cases[] = {
      {"bounds that keep the point", -1, 2, 0, false, -1, 0, "", false},
      {"bound below the point", -1, 1, 0, false, -1, 0, "upper bound of column 0", false},
      {"column taken out at 0, the point has 1", 1, 3, 0, false, -1, 0,
       "column 1 taken out at 0 (the point has 1)", false},
      {"column taken out where the point is", 0, 3, 0, false, -1, 0, "", false},
      {"a cutoff the point does not beat", -1, 1, 1, false, -1, 0, "", false},
      {"a column merged into x0, then closed at 0", 1, 3, 0, true, -1, 0, "", false},
      {"a dual reduction took column 1 out at 0", 1, 3, 0, false, 1, 0, "", true},
      {"a dual reduction bounded x0 below the point", -1, 1, 0, false, 0, 0, "", true},
      {"a dual reduction made a row of its column tight, the point leaves it slack", -1, 3, 0,
       false, 2, 6, "", true},
      {"a dual reduction that keeps the point hides no removal", -1, 1, 0, false, 2, 0,
       "upper bound of column 0", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    MipWork w;
    w.build(mip.model, {0, 1, 2});
    w.work.stack.orig_ncols = 3;
    if (c.merged) {
      ASSERT_TRUE(mipdup_record_merged_columns(c.taken_out, 0, 0, 0, -1.0, w.work.lower.data(),
                                               w.work.upper.data(), &w.work.stack));
    }
    if (c.taken_out >= 0) {
      int32_t *ints = nullptr;
      double *doubles = nullptr;
      ASSERT_TRUE(presolve_push_record(&w.work.stack, 2, 1, &ints, &doubles));
      ints[0] = c.taken_out;
      ints[1] = kMipRecFixed;
      doubles[0] = c.taken_out == 0 ? 2 : 0;
      w.work.status[c.taken_out] = -1;
    }
    w.work.upper[0] = c.upper0;
    if (c.equation0 != 0) {
      w.work.rhs[0] = c.equation0;
      w.work.ctx.lp.row_sense[0] = kSenseEqual;
    }
    w.ctx.watch = mipdebug_presolve_watch(&debug, mip.model);
    w.ctx.watch.use_cutoff = c.use_cutoff;
    w.ctx.watch.cutoff = kOptimalObjective;
    if (c.dual >= 0) mippresl_declare_dual_move(&w.ctx, c.dual);
    w.ctx.watch.after_pass(w.ctx.watch.data, &w.ctx, "sp1");
    EXPECT_EQ(debug.left_by_dual, c.left);
    if (c.left) {
      // Nothing after the dual reduction is checked: y = 1 bounded to 0 goes unreported.
      w.work.upper[2] = 0;
      w.ctx.watch.after_pass(w.ctx.watch.data, &w.ctx, "sp1");
    }
    const MipDebugViolation *v = mipdebug_first_violation(&debug);
    ASSERT_EQ(v != nullptr, *c.what != 0);
    if (!v) continue;
    EXPECT_EQ(v->origin, "MIP presolve pass sp1");
    EXPECT_EQ(v->what, c.what);
  }
}

// A pass that takes a column out at another value than the point's keeps a point as good when
// that column alone moves there, the model's rows and bounds still hold, and it costs no more (as
// a reduction arguing from the costs may choose): the point follows. At (2, 1, 1) moving x0 to 1
// keeps r0 (4 <= 5) and r1 (0 <= 1); moving x1 to 0 breaks r1 (2 > 1), moving y to 0 keeps the
// rows but costs 4 more.
TEST_F(DebugSolutionTest, PresolveFixingsThatKeepAPointAsGoodMoveThePoint) {
  const struct {
    const char *name;
    int column;
    double at, cost;  // the value it is taken out at, and its cost in the model
    const char *what;  // empty: the point follows
  } cases[] = {
      {"x0 to 1 at no cost", 0, 1, 0, ""},
      {"x0 to 1 at a cost", 0, 1, -2, "column 0 taken out at 1 (the point has 2)"},
      {"x1 to 0 breaks r1", 1, 0, 0, "column 1 taken out at 0 (the point has 1)"},
      {"y to 0 at its cost", 2, 0, -4, "column 2 taken out at 0 (the point has 1)"},
      {"y to 0 at no cost", 2, 0, 0, ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    mip.model->obj_coef[c.column] = c.cost;
    MipWork w;
    w.build(mip.model, {0, 1, 2});
    w.work.stack.orig_ncols = 3;
    int32_t *ints = nullptr;
    double *doubles = nullptr;
    ASSERT_TRUE(presolve_push_record(&w.work.stack, 2, 1, &ints, &doubles));
    ints[0] = c.column;
    ints[1] = kMipRecFixed;
    doubles[0] = c.at;
    w.work.status[c.column] = -1;
    w.ctx.watch = mipdebug_presolve_watch(&debug, mip.model);
    w.ctx.watch.after_pass(w.ctx.watch.data, &w.ctx, "sp1");
    const MipDebugViolation *v = mipdebug_first_violation(&debug);
    ASSERT_EQ(v != nullptr, *c.what != 0);
    if (v) {
      EXPECT_EQ(v->what, c.what);
    } else {
      EXPECT_EQ(debug.x[c.column], c.at);
    }
  }
}

// A presolve that shows the model infeasible removes the point: the report names the pass that
// said so, when one did.
TEST_F(DebugSolutionTest, PresolveInfeasibilityNamesItsPass) {
  for (const char *pass : {"", "sp3"}) {
    SCOPED_TRACE(pass);
    SetUp();
    const MipPassWatch watch = mipdebug_presolve_watch(&debug, mip.model);
    if (*pass) watch.declared_infeasible(watch.data, pass);
    mipdebug_check_presolve(&debug, MipPresolveOutcome::kInfeasible, nullptr, mip.model, nullptr,
                            false, 0);
    const MipDebugViolation *v = mipdebug_first_violation(&debug);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->origin, *pass ? "MIP presolve pass sp3" : "MIP presolve");
    EXPECT_EQ(v->what, "the model declared infeasible");
  }
}

// The verdict a solve ends with against the point (objective -9, minimised; maximised as 9): an
// optimum worse than the point beyond the tolerances, or "infeasible" while the point beats the
// cutoff the solve had, is reported; a verdict within the tolerances, one the cutoff explains,
// and the verdicts that claim nothing about the point (a limited run's point, unbounded) are not.
TEST(DebugSolutionVerdict, FinalVerdictsWorseThanThePointAreReported) {
  constexpr int kOptimal = ZK_STATUS_OPTIMAL, kInfeasible = ZK_STATUS_INFEASIBLE;
  const struct {
    const char *what;
    int sense;
    MipDebugVerdict verdict;  // status, objective, has_cutoff, cutoff, abs_tol, rel_tol
    bool reported;
  } cases[] = {
      {"optimal at the point's objective", 1, {kOptimal, -9, false, 0, 0, 1e-6}, false},
      {"optimal a whole unit worse", 1, {kOptimal, -8, false, 0, 0, 1e-6}, true},
      {"optimal worse within the relative tolerance",
       1,
       {kOptimal, -8.9999, false, 0, 0, 1e-4},
       false},
      {"optimal worse within the absolute tolerance",
       1,
       {kOptimal, -8, false, 0, 1.5, 1e-6},
       false},
      {"optimal better than the point", 1, {kOptimal, -10, false, 0, 0, 1e-6}, false},
      {"maximised, optimal a unit worse", -1, {kOptimal, 8, false, 0, 0, 1e-6}, true},
      {"maximised, optimal at the point", -1, {kOptimal, 9, false, 0, 0, 1e-6}, false},
      {"infeasible", 1, {kInfeasible, 0, false, 0, 0, 1e-6}, true},
      {"infeasible under a cutoff the point beats", 1, {kInfeasible, 0, true, -8, 0, 1e-6}, true},
      {"infeasible under a cutoff the point misses",
       1,
       {kInfeasible, 0, true, -10, 0, 1e-6},
       false},
      {"a limited run's worse point", 1, {ZK_STATUS_FEASIBLE, -8, false, 0, 0, 1e-6}, false},
      {"unbounded", 1, {ZK_STATUS_UNBOUNDED, 0, false, 0, 0, 1e-6}, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    MipDebugSolution debug;
    debug.x = kOptimum;
    debug.sense = c.sense;
    debug.objective = c.sense * kOptimalObjective;
    debug.objective_size = 9;
    mipdebug_check_verdict(&debug, c.verdict);
    const MipDebugViolation *v = mipdebug_first_violation(&debug);
    ASSERT_EQ(v != nullptr, c.reported);
    if (v) {
      EXPECT_EQ(v->origin, "final verdict");
    }
  }
}

// A point whose objective sums terms of 1e11 to 13 is known to some 1e-4 only: a verdict off by
// that rounding is no fault, one off by a unit is.
TEST(DebugSolutionVerdict, ToleranceCoversTheRoundingOfLargeObjectiveTerms) {
  for (const double found : {13 - 6e-5, 12.0}) {
    SCOPED_TRACE(found);
    MipDebugSolution debug;
    debug.sense = -1;
    debug.objective = 13;
    debug.objective_size = 2e11;
    mipdebug_check_verdict(&debug, {ZK_STATUS_OPTIMAL, found, false, 0, 0, 1e-6});
    EXPECT_EQ(mipdebug_first_violation(&debug) != nullptr, found == 12.0);
  }
}

TEST_F(DebugSolutionTest, FileIsReadByColumnNameAndRefusedWhenItDoesNotFit) {
  const zktest::TempFolder folder;
  // The model has no names: its columns are C0, C1, C2 as the solution writer names them.
  const std::string good = folder.write("good.sol", "# point\n\nC0 2\r\n1 C1 1\nC2   1.0\n");
  std::string why;
  const auto read = mipdebug_read_file(good.c_str(), mip.model, 3, &why);
  ASSERT_NE(read, nullptr) << why;
  EXPECT_EQ(read->x, kOptimum);
  EXPECT_EQ(read->objective, kOptimalObjective);

  const struct {
    const char *content, *why;
  } bad[] = {
      {"C0 2\nC1 1\nC7 1\n", "no column named C7"},
      {"C0 2\nC1 1\n", "no value for column 2"},
      {"C0 2\nC1 one\nC2 1\n", "no number: one"},
      {"C0 2 1 1\n", "expected a column name and a value"},
      {"C0 3\nC1 2\nC2 1\n", "row 0"},
      {"C0 1.5\nC1 1\nC2 1\n", "integrality of column 0"},
      {"C0 4\nC1 3\nC2 0\n", "upper bound of column 0"},
  };
  for (const auto &c : bad) {
    SCOPED_TRACE(c.content);
    const std::string path = folder.write("bad.sol", c.content);
    EXPECT_EQ(mipdebug_read_file(path.c_str(), mip.model, 3, &why), nullptr);
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
  }
  EXPECT_EQ(mipdebug_read_file(folder.file("none.sol").c_str(), mip.model, 3, &why), nullptr);
  EXPECT_NE(why.find("cannot open"), std::string::npos) << why;

  // Through the environment: the refusal is one line of the log, and the solve goes on unchecked.
  std::string log;
  ZKsetModelLogfunc(mip.model, mpstest::append_log_line, &log);
  const ScopedSetting setting(kDebugSolutionSetting, folder.write("bad.sol", "C0 2\n"));
  EXPECT_EQ(mipdebug_from_environment(mip.model, 3), nullptr);
  EXPECT_NE(log.find("not used: no value for column 1"), std::string::npos) << log;
  ZKsetModelLogfunc(mip.model, nullptr, nullptr);
}

// The published optimum of a public file as a debug solution file: "<name> <value>" lines from
// the fixture's index lines (columns at 0 are left out there).
std::string debug_file_of_optimum(SolverModel *model, const std::string &name, double *objective) {
  std::istringstream in(mpstest::fixture_text("miplib3_optima/" + name + ".txt"));
  std::string word;
  in >> word >> *objective;
  int n = 0;
  ZKgetInfo(model, ZK_IINFO_NUM_VARS, &n);
  std::vector<double> x(static_cast<size_t>(n), 0.0);
  int j = 0;
  double v = 0;
  while (in >> j >> v) x.at(static_cast<size_t>(j)) = v;
  std::string text;
  char column[256];
  for (int k = 0; k < n; ++k) {
    EXPECT_EQ(ZKgetVariableNamej(model, k, column), 0);
    std::ostringstream line;
    line.precision(17);
    line << column << ' ' << x[k] << '\n';
    text += line.str();
  }
  return text;
}

// Solves the model with the point file `point` as the debug solution and the stop setting on;
// the model's log goes to *log (which must tell the point was read), its objective to *found.
// Returns the solve's code.
int solve_under_point(SolverModel *model, const std::string &point, std::string *log,
                      double *found) {
  ZKsetModelLogfunc(model, mpstest::append_log_line, log);
  int status = 0, rc = 0;
  {
    const ScopedSetting file(kDebugSolutionSetting, point);
    const ScopedSetting stop(kDebugStopSetting, "1");
    rc = ZKsolveMIP(model, &status);
  }
  EXPECT_NE(log->find("Debug solution " + point + " read"), std::string::npos) << *log;
  ZKgetInfo(model, ZK_DINFO_MIP_OBJ, found);
  return rc;
}

// Solves the public file `name` under the integer parameters `settings` with its optimal point
// as the debug solution and the stop setting on; the model's log goes to *log, its objective to
// *found and the optimum to *objective. Returns the solve's code.
int solve_under_optimum(const char *name, const std::vector<std::pair<int, int>> &settings,
                        std::string *log, double *found, double *objective) {
  const zktest::TempFolder folder;
  int error = 0;
  SolverEnv *env = ZKcreateEnv(&error, nullptr);
  EXPECT_NE(env, nullptr);
  if (!env) return error;
  SolverModel *model = ZKcreateModel(env, &error);
  const std::string mps =
      folder.write(std::string(name) + ".mps",
                   mpstest::fixture_text(std::string("miplib3/") + name + ".mps.gz"));
  EXPECT_EQ(ZKreadMPSFile(model, mps.c_str(), 1), 0);
  for (const auto &[id, value] : settings) EXPECT_EQ(ZKsetModelIntParameter(model, id, value), 0);
  const std::string point =
      folder.write("optimum.sol", debug_file_of_optimum(model, name, objective));
  const int rc = solve_under_point(model, point, log, found);
  ZKdeleteEnv(&env);
  return rc;
}

// Four independent blocks of 0-1 columns, searched one block at a time: the search proves the
// optimum -5422 (the sum of the blocks' optima) with that optimum as the debug solution and
// nothing reported, though every block's nodes have bounds far above the whole objective.
TEST(DebugSolutionSearch, TheOptimumSurvivesASearchBlockByBlock) {
  const std::string path = std::string(ZK_TEST_FIXTURE_DIR) +
                           "/mps/random_mip/independent_blocks_local_cuts_wrong_optimum.mps";
  const zktest::TempFolder folder;
  int error = 0;
  SolverEnv *env = ZKcreateEnv(&error, nullptr);
  ASSERT_NE(env, nullptr);
  SolverModel *model = ZKcreateModel(env, &error);
  ASSERT_EQ(ZKreadMPSFile(model, path.c_str(), 0), 0);
  int status = 0, n = 0;
  ASSERT_EQ(ZKsolveMIP(model, &status), 0);
  ASSERT_EQ(ZKgetInfo(model, ZK_IINFO_NUM_VARS, &n), 0);
  std::vector<double> x(static_cast<size_t>(n));
  ASSERT_EQ(ZKgetMIPPrimalSolution(model, x.data()), 0);
  std::string text;
  char column[256];
  for (int j = 0; j < n; ++j) {
    ASSERT_EQ(ZKgetVariableNamej(model, j, column), 0);
    text += std::string(column) + " " + std::to_string(std::lround(x[j])) + "\n";
  }
  const std::string point = folder.write("optimum.sol", text);
  SolverModel *again = ZKcreateModel(env, &error);
  ASSERT_EQ(ZKreadMPSFile(again, path.c_str(), 0), 0);
  std::string log;
  double objective = 0;
  EXPECT_EQ(solve_under_point(again, point, &log, &objective), 0);
  EXPECT_EQ(log.find("Debug solution removed"), std::string::npos) << log;
  ASSERT_EQ(ZKgetInfo(again, ZK_DINFO_MIP_OBJ, &objective), 0);
  EXPECT_NEAR(objective, -5422, 1e-6);
  ZKdeleteEnv(&env);
}

// Generated models (the families' draws at scale 800) solved under their optimum with the stop
// on, where the check once reported removals that were its own: the set binaries the presolve's
// duplicate columns place otherwise (SOS2), the presolve's cost arguments (every level bit:
// singleton columns' dual step, empty columns, dominance, the sign dual fixing; with presolve
// off, the semi-integer sub-MIP's unit shifts).
TEST(DebugSolutionSearch, OptimaOfGeneratedModelsSurviveTheSettingsThatOnceMovedTheCheck) {
  const struct {
    MipKind kind;
    int draw;   // the draw of the kind's generator, as the family files number them
    int level;  // the presolve level, -1 the default
  } cases[] = {
      {MipKind::kSos2, 1, -1},
      {MipKind::kBinary, 0, 0x7FFFFFFE},
      {MipKind::kFreeColumns, 1, 0x7FFFFFFE},
      {MipKind::kSetCover, 0, 0x7FFFFFFE},
      {MipKind::kSemiInteger, 0, 0},
  };
  int error = 0;
  SolverEnv *env = ZKcreateEnv(&error, nullptr);
  ASSERT_NE(env, nullptr);
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(mip_kind_name(c.kind)) + " " + std::to_string(c.draw) + " level " +
                 std::to_string(c.level));
    std::mt19937 gen(800 * 1000 + static_cast<int>(c.kind));
    RandomMip mip;
    for (int m = 0; m <= c.draw; ++m) mip = random_mip(gen, c.kind, 800);
    SolverModel *model = ZKcreateModel(env, &error);
    ASSERT_EQ(load_random_mip(model, mip), "");
    int status = 0, n = 0;
    ASSERT_EQ(ZKsolveMIP(model, &status), 0);
    ASSERT_EQ(status, 1);
    double optimum = 0;
    ASSERT_EQ(ZKgetInfo(model, ZK_DINFO_MIP_OBJ, &optimum), 0);
    ASSERT_EQ(ZKgetInfo(model, ZK_IINFO_NUM_VARS, &n), 0);
    std::vector<double> x(static_cast<size_t>(n));
    ASSERT_EQ(ZKgetMIPPrimalSolution(model, x.data()), 0);
    // The generated models have no names: the point names the columns as the reader does.
    std::string text;
    for (int j = 0; j < n; ++j) {
      std::ostringstream line;
      line.precision(17);
      line << 'C' << j << ' ' << x[j] << '\n';
      text += line.str();
    }
    ZKdeleteModel(&model);
    const zktest::TempFolder folder;
    const std::string point = folder.write("optimum.sol", text);
    SolverModel *again = ZKcreateModel(env, &error);
    ASSERT_EQ(load_random_mip(again, mip), "");
    if (c.level >= 0) {
      ASSERT_EQ(ZKsetModelIntParameter(again, ZK_IPARAM_MIP_PRELEVEL, c.level), 0);
    }
    std::string log;
    double found = 0;
    EXPECT_EQ(solve_under_point(again, point, &log, &found), 0);
    EXPECT_EQ(log.find("Debug solution removed"), std::string::npos) << log;
    EXPECT_NEAR(found, optimum, 1e-6 * (std::fabs(optimum) + 1));
    ZKdeleteModel(&again);
  }
  ZKdeleteEnv(&env);
}

TEST(DebugSolutionPublicFiles, OptimalPointsSurviveTheDefaultSolve) {
  for (const char *name : {"p0033", "flugpl", "egout", "vpm1", "gt2"}) {
    SCOPED_TRACE(name);
    std::string log;
    double found = 0, objective = 0;
    EXPECT_EQ(solve_under_optimum(name, {}, &log, &found, &objective), 0);
    EXPECT_EQ(log.find("Debug solution removed"), std::string::npos) << log;
    EXPECT_NEAR(found, objective, 1e-6 * std::max(1.0, std::fabs(objective)));
  }
}

// The slack columns the presolve appends to inequality rows take the values the point leaves
// their rows: bell5's optimum has 238 of room in a row that the slack turns into an equation.
TEST(DebugSolutionPublicFiles, PresolveSlackColumnsCarryThePointsRoom) {
  const int slack_level = 0x1050C4BE;  // the slack columns (0x400000) with the passes they need
  std::string log;
  double found = 0, objective = 0;
  solve_under_optimum("bell5",
                      {{ZK_IPARAM_MIP_PRELEVEL, slack_level}, {ZK_IPARAM_MIP_BRANCH_LIMIT, 1}},
                      &log, &found, &objective);
  EXPECT_EQ(log.find("Debug solution removed"), std::string::npos) << log;
}

}  // namespace
