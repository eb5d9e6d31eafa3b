// The pseudo-cost pre-pick of strong branching: the unobserved candidates go behind the observed
// ones (all three arrays together), the best observed candidate by the scores against the
// incumbent or the basic scores, and the starting pseudo-costs before the tree search.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/branching/pseudo_costs.h"
#include "mip/branching/strong_prepick.h"
#include "tests/mip/tree_fixture.h"

namespace {

// Six general integers x0..x5 in [0, 10] (x5 in [0, 40]), one row, costs 1..6.
DenseLp prepick_lp() {
  DenseLp lp{{{1, 1, 1, 1, 1, 1}},     "L", {100},   {1, 2, 3, 4, 5, 6}, {0, 0, 0, 0, 0, 0},
             {10, 10, 10, 10, 10, 40}, 1,   "IIIIII"};
  return lp;
}

struct PrepickTest : TreeFixture {
  std::vector<int> cols, ints;
  std::vector<double> fracs;

  void SetUp() override {
    TreeFixture::SetUp();
    build(prepick_lp());
    ctx.settings.pseudo_cost_down = 1;
    ctx.settings.pseudo_cost_up = 6.25;
    ctx.lpdata.col_flags.assign(7, 0);
    ctx.lpdata.col_class.assign(7, 0);
    for (int k = 0; k < ctx.ipdata.int_col_count; ++k) {
      bnb_pscost_down(&ctx, k) = 1;
      bnb_pscost_up(&ctx, k) = 1;
    }
  }
  void observe(int column, unsigned char bits = kIntUpObserved | kIntDownObserved) {
    ctx.ipdata.int_stat_flags[int_pos(column)] |= bits;
  }
  void candidates(std::vector<int> c, std::vector<double> f) {
    cols = c;
    fracs = f;
    ints.assign(c.size(), 2);
  }
  int pick(double node_ref, int *moved) {
    return node_best_pscost_candidate(static_cast<int>(cols.size()), cols.data(), moved,
                                      fracs.data(), ints.data(), &ctx, node_ref);
  }
};

TEST_F(PrepickTest, UnobservedCandidatesMoveBehindTheObservedOnes) {
  candidates({0, 1, 2, 3, 4}, {0.1, 0.2, 0.3, 0.4, 0.45});
  int moved = -1;
  EXPECT_EQ(pick(0, &moved), -1);  // none observed
  EXPECT_EQ(moved, 5);
  observe(1);
  observe(3);
  observe(4, kIntUpObserved);  // one direction is not enough
  candidates({0, 1, 2, 3, 4}, {0.1, 0.2, 0.3, 0.4, 0.45});
  ints = {10, 11, 12, 13, 14};
  const int best = pick(0, &moved);
  EXPECT_EQ(moved, 3);
  std::vector<int> front(cols.begin(), cols.begin() + 2), back(cols.begin() + 2, cols.end());
  std::sort(front.begin(), front.end());
  std::sort(back.begin(), back.end());
  EXPECT_EQ(front, (std::vector<int>{1, 3}));
  EXPECT_EQ(back, (std::vector<int>{0, 2, 4}));
  for (size_t p = 0; p < cols.size(); ++p) {  // entries travel together
    EXPECT_EQ(ints[p], 10 + cols[p]);
    EXPECT_DOUBLE_EQ(fracs[p], 0.1 * (cols[p] + 1) - (cols[p] == 4 ? 0.05 : 0));
  }
  // Equal pseudo-costs: the more fractional x3 scores higher.
  ASSERT_GE(best, 0);
  EXPECT_EQ(cols[best], 3);
  int none = -1;
  EXPECT_EQ(node_best_pscost_candidate(0, cols.data(), &none, fracs.data(), ints.data(), &ctx, 0),
            -1);
  EXPECT_EQ(none, 0);
}

TEST_F(PrepickTest, IncumbentScoresRewardALargeDegradation) {
  for (int j = 0; j < 3; ++j) observe(j);
  ctx.incumbent.incumbent_obj = 10;
  ctx.outcome.mip_status = 3;
  // x1 has a large up pseudo-cost, x0 and x2 small ones: x1 wins under rules 0 and 3 and also
  // under the basic score of rule 1.
  bnb_pscost_up(&ctx, int_pos(1)) = 50;
  for (int rule : {0, 3, 1, 4}) {
    ctx.branch.pseudocost_rule = rule;
    candidates({0, 1, 2}, {0.5, 0.3, 0.5});
    int moved = -1;
    const int best = pick(4, &moved);
    EXPECT_EQ(moved, 0);
    ASSERT_GE(best, 0) << rule;
    EXPECT_EQ(cols[best], 1) << rule;
  }
}

TEST_F(PrepickTest, NonlinearRowColumnMultipliesTheLaterScores) {
  for (int j = 0; j < 3; ++j) observe(j);
  ctx.branch.pseudocost_rule = 4;
  // Without the flag x0 (larger pseudo-costs) beats x2; a nonlinear-row column x1 examined
  // between them lifts x2's score tenfold.
  bnb_pscost_down(&ctx, int_pos(0)) = bnb_pscost_up(&ctx, int_pos(0)) = 3;
  candidates({0, 1, 2}, {0.5, 0.5, 0.5});
  int moved = 0;
  int best = pick(0, &moved);
  EXPECT_EQ(cols[best], 0);
  ctx.lpdata.col_flags[1] = 0x10;
  bnb_pscost_down(&ctx, int_pos(1)) = bnb_pscost_up(&ctx, int_pos(1)) = 0.01f;
  candidates({0, 1, 2}, {0.5, 0.5, 0.5});
  best = pick(0, &moved);
  EXPECT_EQ(cols[best], 2);
}

TEST_F(PrepickTest, SecondPassWithALooserIntegralityTest) {
  for (int j = 0; j < 2; ++j) observe(j);
  ctx.branch.pseudocost_rule = 4;
  // Both without any pseudo-cost: the scores are the fractional terms only, and x0 (fraction
  // 0.05) beats x1 (fraction 0.01) in the first pass. The second pass multiplies by the weight
  // 6.25 only where the fraction exceeds 5e-4 times |integer value + 1|: x1 at 2, not x0 at 200,
  // so x1 wins.
  bnb_pscost_down(&ctx, 0) = bnb_pscost_up(&ctx, 0) = 0;
  bnb_pscost_down(&ctx, 1) = bnb_pscost_up(&ctx, 1) = 0;
  candidates({0, 1}, {0.05, 0.01});
  ints = {200, 2};
  int moved = 0;
  const int best = node_best_pscost_candidate_basic(2, cols.data(), &moved, fracs.data(),
                                                    ints.data(), &ctx, 1.0);
  EXPECT_EQ(cols[best], 1);
}

TEST_F(PrepickTest, StartingPseudoCostsFromTheReducedCosts) {
  const int n = 6;
  ctx.ipdata.int_stat_flags.assign(ctx.ipdata.int_stat_flags.size(), 0);
  // Without the root's data: both directions from the snapshot's reduced cost.
  ctx.relax.snapshot.dj = {1.5, -2, 0, 0.25, 0, -4};
  bandb_init_pseudocosts(&ctx);
  for (int j = 0; j < n; ++j) {
    const int k = int_pos(j);
    EXPECT_FLOAT_EQ(bnb_pscost_up(&ctx, k), std::fabs(ctx.relax.snapshot.dj[j])) << j;
    EXPECT_FLOAT_EQ(bnb_pscost_down(&ctx, k), std::fabs(ctx.relax.snapshot.dj[j])) << j;
    EXPECT_EQ(bnb_sb_count_up(&ctx, k), 0);
    EXPECT_EQ(bnb_sb_count_down(&ctx, k), 0);
  }
  // With them: the down pseudo-cost from the up cost, the up one from the down cost.
  ctx.rcdata.rc_up_cost = {1, 2, 3, 0, 0, 0};
  ctx.rcdata.rc_down_cost = {0, 0, 0, -4, -5, -6};
  ctx.rcdata.rc_data_valid = 1;
  bnb_sb_count_up(&ctx, 0) = 3;
  bandb_init_pseudocosts(&ctx);
  for (int j = 0; j < n; ++j) {
    const int k = int_pos(j);
    EXPECT_FLOAT_EQ(bnb_pscost_down(&ctx, k), ctx.rcdata.rc_up_cost[j]) << j;
    EXPECT_FLOAT_EQ(bnb_pscost_up(&ctx, k), -ctx.rcdata.rc_down_cost[j]) << j;
  }
  EXPECT_EQ(bnb_sb_count_up(&ctx, 0), 0);
  // No observation yet; each new one shifts the last into the previous slot.
  const auto &up = ctx.branch.pscost_up_last;
  ASSERT_EQ(up.size(), 2 * ctx.ipdata.int_obj_cost.size());
  EXPECT_EQ(up[2], -1);
  EXPECT_EQ(up[3], -1);
  bnb_push_last_observation(&ctx, 1, true, 3);
  EXPECT_EQ(up[2], -1);
  EXPECT_EQ(up[3], 3);
  bnb_push_last_observation(&ctx, 1, true, 5);
  bnb_push_last_observation(&ctx, 1, true, 7);
  EXPECT_EQ(up[2], 5);
  EXPECT_EQ(up[3], 7);
  EXPECT_EQ(ctx.branch.pscost_down_last[3], -1);
}

}  // namespace
