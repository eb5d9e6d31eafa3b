// The gap test: the relative gap and the stop decision on a table of bounds and incumbents
// (minimising and maximising, infinite bounds, a zero incumbent, user cutoffs, sub-MIP bound
// modes), the absolute tolerance, the approximate-optimality allowance, the objective threshold
// and the time since the last incumbent; and the bounds a new point is judged against.
#include "mip/context/gap_test.h"

#include <gtest/gtest.h>

#include "core/timestamp.h"
#include "mip/context/bnb_context.h"
#include "tests/mip_aid/search_context.h"
#include "tests/support/model_fixture.h"

namespace {

// Calls bandb_gap_test and bandb_get_bounds on a hand-filled SearchContext, with no search behind
// it. Tolerances are set as model parameters and the rest goes straight into the context, so SetUp
// has to link the context to the model first. Bounds are held in minimising form and incumbents in
// user form: when maximising, incumbent 50 and bound -55 are compared as -50 against -55.
struct GapTest : ModelFixture {
  SearchContext ctx;
  void SetUp() override {
    ModelFixture::SetUp();
    ctx.model = model;
    ctx.stats.start_time = tstamp_now();
  }
  // An ASSERT in a helper returns from the helper only, so after a failed set the calling test
  // still runs on, with the old tolerance.
  void tolerances(double rel, double abs) {
    ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_MIP_RELOPTTOL, rel), 0);
    ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_MIP_ABSOPTTOL, abs), 0);
  }
};

TEST_F(GapTest, RelativeGapAndToleranceRules) {
  const struct {
    const char *name;
    double sign;
    int status;
    double incumbent, bound;
    int use_cutoff;
    double cutoff;
    int submip_mode;
    double parent_bound, rel_tol, abs_tol;
    // With a bound below a nonzero incumbent, the difference is divided by the larger magnitude:
    // -100 against -110 gives 10/110, not 10/100. A bound past the incumbent gives 0, and 1e30
    // stands for no gap at all.
    double gap;
    int result;
  } cases[] = {
      {"no incumbent", 1, 0, 1e30, 5, 0, 0, 0, 0, 1e-6, 0, 1e30, 0},
      {"no incumbent, infinite bound", 1, 0, 1e30, -1e30, 0, 0, 0, 0, 1e-6, 0, 1e30, 0},
      {"bound above incumbent", 1, 3, 100, 101, 0, 0, 0, 0, 1e-6, 0, 0, 1},
      {"zero incumbent, zero bound", 1, 3, 0, 0, 0, 0, 0, 0, 1e-6, 0, 0, 1},
      {"zero incumbent, bound -0.5", 1, 3, 0, -0.5, 0, 0, 0, 0, 1e-6, 0, 0.5, 0},
      {"gap 0.1 above 1e-2", 1, 3, 100, 90, 0, 0, 0, 0, 1e-2, 0, 0.1, 0},
      {"gap 0.005 below 1e-2", 1, 3, 100, 99.5, 0, 0, 0, 0, 1e-2, 0, 0.005, 1},
      {"absolute tolerance 0 never stops", 1, 3, 100, 99.99, 0, 0, 0, 0, 0, 0, 1e-4, 0},
      {"absolute tolerance 11 stops", 1, 3, 100, 90, 0, 0, 0, 0, 1e-2, 11, 0.1, 1},
      {"absolute tolerance 9 does not", 1, 3, 100, 90, 0, 0, 0, 0, 1e-2, 9, 0.1, 0},
      {"infinite bound", 1, 3, 10, -1e30, 0, 0, 0, 0, 1e-6, 0, 1, 0},
      {"negative incumbent", 1, 3, -100, -110, 0, 0, 0, 0, 1e-6, 0, 0.1 * 100 / 110, 0},
      {"maximising", -1, 3, 50, -55, 0, 0, 0, 0, 1e-6, 0, 5.0 / 55, 0},
      {"maximising, bound reached", -1, 3, 50, -50, 0, 0, 0, 0, 1e-6, 0, 0, 1},
      {"user cutoff tightens", 1, 3, 100, 90, 1, 95, 0, 0, 1e-6, 0, 5.0 / 95, 0},
      {"known cutoff, no incumbent", 1, 0, 1e30, 60, 2, 80, 0, 0, 1e-6, 0, 0.25, 0},
      {"sub-MIP takes the parent's bound", 1, 3, 100, 0, 0, 0, 1, 99, 1e-6, 0, 0.01, 0},
      {"sub-MIP takes the larger bound", 1, 3, 100, 99.5, 0, 0, 2, 0, 1e-2, 0, 0.005, 1},
  };
  // One context serves all rows, so each pass writes every field the table varies; a new column
  // needs its own assignment here or a value leaks into the next case.
  for (const auto &c : cases) {
    ctx.lpdata.obj_sign = c.sign;
    ctx.outcome.mip_status = c.status;
    ctx.incumbent.incumbent_user_obj = c.incumbent;
    ctx.bounds.best_bound = c.bound;
    ctx.incumbent.usecutoffobj = c.use_cutoff;
    ctx.incumbent.cutoffobj = c.cutoff;
    ctx.settings.submip_mode = c.submip_mode;
    ctx.bounds.parent_bound = c.parent_bound;
    tolerances(c.rel_tol, c.abs_tol);
    // Start values that no row expects, so a call that leaves either output unwritten fails.
    double gap = -1, left = 7;
    EXPECT_EQ(bandb_gap_test(&ctx, &gap, &left), c.result) << c.name;
    // The slack grows with the gap because a fixed 1e-12 would mean nothing at 1e30.
    EXPECT_NEAR(gap, c.gap, 1e-12 * (1 + c.gap)) << c.name;
    EXPECT_EQ(left, -1) << c.name;
  }
}

// The steps build on each other: each changes one or two settings and keeps the rest, so their
// order matters. The gap stays at (100 - 90) / 100 = 0.1 throughout.
TEST_F(GapTest, AllowancesThresholdAndStaleIncumbent) {
  tolerances(1e-9, 0);
  ctx.outcome.mip_status = 3;
  ctx.incumbent.incumbent_user_obj = 100;
  ctx.bounds.best_bound = 90;
  double gap = 0, left = 0;
  // Without an approximate-optimality limit neither the threshold nor the time since the last
  // incumbent is tested.
  ctx.settings.obj_threshold = 200;
  ctx.settings.last_sol_time_limit = 0;
  ctx.outcome.stop_cause = 1;
  EXPECT_EQ(bandb_gap_test(&ctx, &gap, &left), kGapContinue);

  ctx.settings.aopt_time_limit = 1000;
  EXPECT_EQ(bandb_gap_test(&ctx, &gap, &left), kGapApproximate);  // threshold reached
  EXPECT_EQ(left, -1);                                            // gap 0.1 above per_opt_tol
  // An incumbent of 100 does not reach 50 when minimising, so the threshold no longer answers
  // first and the time since the last incumbent decides.
  ctx.settings.obj_threshold = 50;
  EXPECT_EQ(bandb_gap_test(&ctx, &gap, &left), kGapStale);
  // With the time limit for a new incumbent still 0, this value alone switches the stale result
  // off. It stays set so that the steps below reach the gap allowance.
  ctx.outcome.stop_cause = -1;
  EXPECT_EQ(bandb_gap_test(&ctx, &gap, &left), kGapContinue);

  ctx.settings.per_opt_tol = 0.2;  // the gap allowance applies: 1000 s less the few used so far
  EXPECT_EQ(bandb_gap_test(&ctx, &gap, &left), kGapContinue);
  EXPECT_GT(left, 990);
  EXPECT_LE(left, 1000);
  ctx.settings.aopt_time_limit = 0;  // run out
  EXPECT_EQ(bandb_gap_test(&ctx, &gap, &left), kGapOptimal);
  EXPECT_EQ(left, 0);
}

// The gap is 0.01, inside aopt_gap, and only the open node count changes between cases: 501 nodes
// end the search, 500 do not.
TEST_F(GapTest, SubMipApproximateOptimality) {
  tolerances(1e-9, 0);
  ctx.outcome.mip_status = 3;
  ctx.incumbent.incumbent_user_obj = 100;
  ctx.bounds.best_bound = 99;
  ctx.settings.aopt_time_limit2 = 0;
  ctx.settings.aopt_gap = 0.05;
  const struct {
    int open_nodes;
    int result;
  } cases[] = {{501, kGapApproximate}, {500, kGapContinue}, {51, kGapContinue}};
  for (const auto &c : cases) {
    ctx.tree.open_count = c.open_nodes;
    double gap = 0, left = 0;
    EXPECT_EQ(bandb_gap_test(&ctx, &gap, &left), c.result) << c.open_nodes;
  }
}

// The bound comes back in minimising form but the reference in user form. When maximising, a
// cutoff of 45 beats the incumbent 40 while 35 loses to it; sub-MIP mode 2 takes the larger of -60
// and -50.
TEST_F(GapTest, BoundsForANewPoint) {
  ctx.lpdata.obj_sign = -1;
  ctx.incumbent.incumbent_user_obj = 40;
  ctx.bounds.best_bound = -60;
  ctx.bounds.parent_bound = -50;
  const struct {
    int status, use_cutoff, submip_mode;
    double cutoff, bound, reference;
  } cases[] = {
      {3, 0, 0, 45, -60, 40}, {3, 1, 0, 45, -60, 45}, {3, 1, 0, 35, -60, 40},
      {0, 1, 0, 45, -60, 45}, {0, 0, 2, 45, -50, 40},
  };
  for (const auto &c : cases) {
    ctx.outcome.mip_status = c.status;
    ctx.incumbent.usecutoffobj = c.use_cutoff;
    ctx.incumbent.cutoffobj = c.cutoff;
    ctx.settings.submip_mode = c.submip_mode;
    double bound = 0, reference = 0;
    bandb_get_bounds(&ctx, &bound, &reference);
    EXPECT_EQ(bound, c.bound);
    EXPECT_EQ(reference, c.reference);
  }
}

}  // namespace
