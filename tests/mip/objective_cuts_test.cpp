// The objective cut: the target's rounding to the objective's granularity, the cut made from a
// lattice objective (checked by the validity oracle against the optimal set), the update of a
// remembered cut with the half-step rule of inactive cuts, the entry tests, the update slot the
// search calls, and a deleted cut that is no longer remembered.
#include "mip/cuts/objective_cuts.h"

#include <gtest/gtest.h>

#include <vector>

#include "mip/analysis/objective_step.h"
#include "mip/cuts/separator_family.h"
#include "model/cut_pool.h"
#include "tests/mip/cut_relax_fixture.h"
#include "tests/mip_aid/search_context.h"
#include "tests/mip_aid/validity_oracle.h"

namespace {

struct TargetCase {
  double bound;
  double t;
  bool strong;
};

// Granularity 1 with a positive step: 10.2 goes up to 11; 10.004 lies within 0.005 of 10 and
// stays at 10, still a strong change; exactly 10 is no change.
TEST(ObjectiveCutTarget, RoundsTheBoundToTheGranularity) {
  SearchContext ctx;
  ctx.bounds.obj_grid = 1;
  ctx.bounds.obj_step = 0.999;
  const TargetCase cases[] = {{10.2, 11, true}, {10.004, 10, true}, {10, 10, false}};
  for (const TargetCase &c : cases) {
    SCOPED_TRACE(c.bound);
    const ObjectiveCutTarget t = divbandb_objective_cut_target(&ctx, c.bound, 0);
    EXPECT_TRUE(t.rounded);
    EXPECT_EQ(t.t, c.t);
    EXPECT_EQ(t.strong, c.strong);
  }
  // No granularity: the bound itself, rounded only when a new cut is forced.
  ctx.bounds.obj_grid = ctx.bounds.obj_step = 0;
  EXPECT_FALSE(divbandb_objective_cut_target(&ctx, 10.2, 0).rounded);
  const ObjectiveCutTarget forced = divbandb_objective_cut_target(&ctx, 10.2, 2);
  EXPECT_TRUE(forced.rounded && forced.strong);
  EXPECT_EQ(forced.t, 10.2);
}

// min 2 x0 + 2 x1 over x0 + x1 >= 2.25, x integer in [0, 15]: the relaxation gives 4.5, every
// integer objective is even, the optimum is 6 (x0 + x1 = 3).
DenseLp lattice_mip() {
  return DenseLp{{{1, 1}}, "G", {2.25}, {2, 2}, {0, 0}, {15, 15}, 1, "II"};
}

struct ObjectiveCutTest : ::testing::Test {
  TinyMip mip;
  int limit = 10, count = 0, lp_status = -1, node_done = -1, outcome = -1;

  void SetUp() override {
    ASSERT_EQ(build_with_relaxation(&mip, lattice_mip()), 0);
    ASSERT_EQ(bandb_objective_analysis(&mip.ctx), 0);
    ASSERT_TRUE(relaxation_solved(solve_relaxation(&mip)));
    mip.ctx.bounds.best_bound = mip.ctx.relax.snapshot.obj;
  }
  int call(int force_new, int resolve, int add_inactive = 0, int cut_level = kCutLevelObjective) {
    return divbandb_objective_cuts(&mip.ctx, force_new, 0, resolve, &limit, &count, &lp_status,
                                   &node_done, add_inactive, cut_level, 1, &outcome);
  }
  double remembered_rhs() {
    const int k = mip.ctx.cuts.remembered_cuts[kRememberedObjectiveCut] - 1;
    double r = 0;
    cutpool_get_rhs(mip.model, 1, &k, &r);
    return r;
  }
  // Every optimal point (objective 6) satisfies every cut of the pool.
  void expect_optimal_set_kept() {
    const std::vector<OracleCut> cuts = oracle_pool_cuts(mip.model);
    DenseLp optimal = lattice_mip();
    optimal.a.push_back({2, 2});
    optimal.types += "E";
    optimal.rhs.push_back(6);
    for (const OracleVerdict &v : oracle_check_cuts(optimal, cuts, optimal.lower, optimal.upper))
      EXPECT_TRUE(v.valid && v.feasible_points > 0) << v.error;
  }
};

TEST_F(ObjectiveCutTest, LatticeObjectiveGivesAPinnedCutAndABetterBound) {
  ASSERT_EQ(mip.ctx.bounds.obj_grid, 2);
  EXPECT_EQ(call(0, 1), 0);
  EXPECT_EQ(outcome, kObjectiveCutAdded);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(mip.ctx.cuts.remembered_cuts[kRememberedObjectiveCut], 1);
  const OracleCut cut = oracle_pool_cuts(mip.model)[0];
  EXPECT_EQ(cut.sense, 'G');
  EXPECT_EQ(cut.rhs, 6);
  EXPECT_EQ(cut.coefs, (std::vector<double>{2, 2}));
  EXPECT_TRUE(cut.flags & kCutFlagPinned);
  EXPECT_TRUE(relaxation_solved(lp_status));
  EXPECT_DOUBLE_EQ(mip.ctx.bounds.best_bound, 6);
  // The re-solved point is a vertex of x0 + x1 = 3: integral, so it is the incumbent.
  EXPECT_EQ(node_done, 1);
  EXPECT_DOUBLE_EQ(mip.ctx.incumbent.incumbent_user_obj, 6);
  expect_optimal_set_kept();
  // The same bound again: the remembered cut stays as it is, no second cut.
  EXPECT_EQ(call(0, 1), 0);
  EXPECT_EQ(outcome, kObjectiveCutNothing);
  EXPECT_EQ(count, 1);
}

int g_fixing_calls = 0;
int g_fixing_error = 0;

int fixing_spy(const MipView &, PropagatorCall &call) {
  ++g_fixing_calls;
  call.error = g_fixing_error;
  return 0;
}

// With fixing after the re-solve, the reduced-cost fixing runs on the re-solved relaxation, and a
// change the working model refused there is the call's error, not dropped.
TEST_F(ObjectiveCutTest, TheFixingAfterTheResolveReportsARefusedChange) {
  mip.ctx.propagation.slot(PropagatorId::kReducedCostFixing) = fixing_spy;
  g_fixing_calls = 0, g_fixing_error = 2015;
  EXPECT_EQ(divbandb_objective_cuts(&mip.ctx, 0, 1, 1, &limit, &count, &lp_status, &node_done, 0,
                                    kCutLevelObjective, 1, &outcome),
            2015);
  EXPECT_EQ(g_fixing_calls, 1);
  EXPECT_EQ(outcome, kObjectiveCutAdded);
}

// The update of a remembered cut of rhs 6: a lower target changes nothing, unless the cut is
// kept inactive and the target dropped by half an objective step (rhs then unchanged: no strong
// change without a granularity).
TEST_F(ObjectiveCutTest, RememberedCutMovesOnlyUp) {
  ASSERT_EQ(call(2, 0), 0);
  ASSERT_EQ(outcome, kObjectiveCutAdded);
  ASSERT_EQ(remembered_rhs(), 6);
  mip.ctx.bounds.obj_grid = mip.ctx.bounds.obj_step = 0;
  mip.ctx.bounds.best_bound = 5.9;
  EXPECT_EQ(call(0, 1), 0);
  EXPECT_EQ(outcome, kObjectiveCutNothing);
  mip.ctx.bounds.obj_step = 0.2;
  EXPECT_EQ(call(0, 1, 1), 0);
  EXPECT_EQ(outcome, kObjectiveCutUpdated);
  EXPECT_EQ(remembered_rhs(), 6);
  EXPECT_DOUBLE_EQ(mip.ctx.objective_cuts.cut_bound, 5.9);
}

// The search's update slot raises the remembered cut when the best bound rose.
TEST_F(ObjectiveCutTest, UpdateSlotRaisesTheRememberedCut) {
  separator_install(mip.ctx.cuts.separation);
  // Nothing remembered: nothing.
  mip.ctx.cuts.separation.objective_cuts(&mip.ctx, MipCallPlace::kBestBound, 0, -1);
  EXPECT_EQ(oracle_pool_cuts(mip.model).size(), 0u);
  mip.ctx.bounds.best_bound = 2.5;
  ASSERT_EQ(call(2, 0), 0);
  ASSERT_EQ(remembered_rhs(), 4);
  mip.ctx.bounds.best_bound = 4.5;
  mip.ctx.cuts.separation.objective_cuts(&mip.ctx, MipCallPlace::kBestBound, 0, -1);
  EXPECT_EQ(remembered_rhs(), 6);
  EXPECT_DOUBLE_EQ(mip.ctx.bounds.best_bound, 6);
  expect_optimal_set_kept();
}

TEST_F(ObjectiveCutTest, DeletedCutIsNoLongerRemembered) {
  separator_install(mip.ctx.cuts.separation);
  ASSERT_EQ(call(2, 0), 0);
  const int gone[] = {0};
  ASSERT_EQ(cutpool_delete_cuts(mip.model, 1, gone), 0);
  EXPECT_EQ(mip.ctx.cuts.remembered_cuts[kRememberedObjectiveCut], 0);
  mip.ctx.bounds.best_bound = 4.5;
  mip.ctx.cuts.separation.objective_cuts(&mip.ctx, MipCallPlace::kBestBound, 0, -1);
  EXPECT_EQ(oracle_pool_cuts(mip.model).size(), 0u);
}

struct EntryCase {
  const char *what;
  void (*set)(MipBnbContext *);
};

TEST_F(ObjectiveCutTest, NoObjectiveCutWhereItCannotHelpOrHold) {
  const EntryCase cases[] = {
      {"cut level without the objective bit", [](MipBnbContext *) {}},
      {"bound beyond 1e7", [](MipBnbContext *c) { c->bounds.best_bound = 2e7; }},
      {"independent blocks", [](MipBnbContext *c) { c->blocks.block_count = 2; }},
      {"quadratic objective", [](MipBnbContext *c) { c->lpdata.obj_nonlinear_terms = 1; }},
      {"further solutions wanted",
       [](MipBnbContext *c) { c->objective_cuts.optimality_cuts_off = 1; }},
      {"one objective coefficient", [](MipBnbContext *c) { c->lpdata.obj_count = 1; }},
  };
  for (const EntryCase &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(build_with_relaxation(&mip, lattice_mip()), 0);
    ASSERT_EQ(bandb_objective_analysis(&mip.ctx), 0);
    mip.ctx.bounds.best_bound = 4.5;
    c.set(&mip.ctx);
    const int level = c.set == cases[0].set ? 0 : kCutLevelObjective;
    EXPECT_EQ(call(2, 0, 0, level), 0);
    EXPECT_EQ(outcome, kObjectiveCutNothing);
    EXPECT_EQ(oracle_pool_cuts(mip.model).size(), 0u);
  }
}

}  // namespace
