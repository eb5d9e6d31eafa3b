// The integer bound tightening pass: at the root every bound it sets keeps every feasible point
// (without a cutoff) or every point at least as good as the incumbent (with one), checked by
// enumeration; the activity sums equal a recompute afterwards; the rounding margin; a column
// whose rows are all redundant goes to the bound its objective prefers; crossing bounds; the
// multiple rule; and the one-column form that applies nothing.
#include "mip/propagation/int_tightening_pass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "mip/propagation/dual_fixing.h"
#include "mipdata/bblpdata.h"
#include "model/solver_model.h"
#include "tests/mip/enumerated_optimum.h"
#include "tests/mip_aid/tiny_mip.h"
#include "tests/mip_aid/validity_oracle.h"

namespace {

struct Pass {
  std::vector<double> lower, upper;
  std::vector<int> active;
  IntPassInput in;
  int result = 0, error = 0;
};

Pass run_pass(TinyMip &mip, const int *redundant = nullptr, MultipleRules *rules = nullptr) {
  Pass p;
  p.lower = mip.ctx.node.col_lower, p.upper = mip.ctx.node.col_upper;
  p.active.assign(mip.cols(), 0);
  p.in.lower = p.lower.data(), p.in.upper = p.upper.data();
  p.in.redundant_rows = redundant;
  p.in.active_row_count = p.active.data();
  p.in.rules = rules;
  mip.ctx.settings.prelevel_tree = 0x2;
  p.result = bandb_int_tightening_pass(&mip.ctx, p.in, &p.error);
  return p;
}

// The model's integer bounds now, as one-column cuts.
std::vector<OracleCut> bound_cuts(const TinyMip &mip) {
  std::vector<OracleCut> cuts;
  for (int j = 0; j < mip.cols(); ++j) {
    if (bnb_int_index(&mip.ctx, j) < 0) continue;
    cuts.push_back({{j}, {1}, 'G', mip.model->lower[j]});
    cuts.push_back({{j}, {1}, 'L', mip.model->upper[j]});
  }
  return cuts;
}

// Activity sums of every fresh row equal a recompute.
void expect_sums_fresh(TinyMip &mip) {
  BbLpData copy = mip.ctx.lpdata;
  std::vector<double> work(mip.rows() + 1);
  ASSERT_EQ(bblpdata_reset_rows(&copy, mip.model, work.data(), 0, mip.ctx.node.col_lower.data(),
                                mip.ctx.node.col_upper.data(), mip.ctx.ipdata.int_map.data(),
                                mip.ctx.ipdata.int_lower.data(), mip.ctx.ipdata.int_upper.data()),
            1);
  const BbLpData &ld = mip.ctx.lpdata;
  for (int i = 0; i < mip.rows(); ++i) {
    if (ld.row_flags[i] & kRowStale) continue;
    EXPECT_EQ(ld.min_finite[i], copy.min_finite[i]) << i;
    EXPECT_EQ(ld.max_finite[i], copy.max_finite[i]) << i;
    EXPECT_NEAR(ld.min_residual[i], copy.min_residual[i], 1e-9) << i;
    EXPECT_NEAR(ld.max_residual[i], copy.max_residual[i], 1e-9) << i;
  }
}

TEST(IntTighteningPass, RootBoundsKeepEveryFeasiblePoint) {
  int tightened = 0;
  for (uint32_t seed = 1; seed <= 30; ++seed) {
    const DenseLp lp = oracle_random_mip(seed, 4, 1, 3);
    TinyMip mip;
    ASSERT_EQ(mip.build(lp), 0);
    const Pass p = run_pass(mip);
    ASSERT_EQ(p.error, 0);
    ASSERT_GE(p.result, 0) << "the fuzz MIPs are feasible, seed " << seed;
    tightened += p.result > 0;
    for (const OracleVerdict &v : oracle_check_cuts(lp, bound_cuts(mip), lp.lower, lp.upper)) {
      EXPECT_TRUE(v.error.empty()) << v.error;
      EXPECT_TRUE(v.valid) << "seed " << seed;
    }
    for (int j = 0; j < mip.cols(); ++j) {
      EXPECT_EQ(p.lower[j], mip.model->lower[j]) << seed << " " << j;
      EXPECT_EQ(p.upper[j], mip.model->upper[j]) << seed << " " << j;
    }
    expect_sums_fresh(mip);
  }
  EXPECT_GT(tightened, 3);
}

// With an incumbent of value v the bounds keep every feasible point of value v or better.
TEST(IntTighteningPass, CutoffBoundsKeepEveryPointAsGoodAsTheIncumbent) {
  int checked = 0, tightened = 0;
  for (uint32_t seed = 1; seed <= 30; ++seed) {
    DenseLp lp = oracle_random_mip(seed, 4, 0, 3);
    for (size_t j = 0; j < lp.costs.size(); ++j) lp.costs[j] = (seed + j) % 4 + 1.0;
    TinyMip mip;
    ASSERT_EQ(mip.build(lp), 0);
    const double incumbent = 4;
    mip.ctx.outcome.mip_status = 3;
    mip.ctx.incumbent.incumbent_obj = incumbent;
    const Pass p = run_pass(mip);
    ASSERT_EQ(p.error, 0);
    if (p.result < 0) continue;  // nothing as good as the incumbent may exist
    ++checked;
    tightened += p.result > 0;
    DenseLp with_cutoff = lp;
    with_cutoff.a.push_back(lp.costs);
    with_cutoff.types.push_back('L');
    with_cutoff.rhs.push_back(incumbent);
    for (const OracleVerdict &v :
         oracle_check_cuts(with_cutoff, bound_cuts(mip), lp.lower, lp.upper)) {
      EXPECT_TRUE(v.error.empty()) << v.error;
      EXPECT_TRUE(v.valid) << "seed " << seed;
    }
  }
  EXPECT_GT(checked, 10);
  EXPECT_GT(tightened, 3);
}

// x integer in [0, 10], y continuous in [0, 1]; r0: x + y >= rhs.
TEST(IntTighteningPass, RoundingMarginOfAnImpliedLowerBound) {
  const struct {
    double rhs;
    double lower;
  } cases[] = {{3.00005, 2}, {3.001, 3}, {3.0, 2}, {2.9999, 2}};
  for (const auto &c : cases) {
    TinyMip mip;
    ASSERT_EQ(mip.build(DenseLp{{{1, 1}}, "G", {c.rhs}, {0, 0}, {0, 0}, {10, 1}, 1, "IC"}), 0);
    mip.ctx.settings.inttol = 1e-6;
    const Pass p = run_pass(mip);
    EXPECT_EQ(mip.model->lower[0], c.lower) << c.rhs;
    EXPECT_EQ(p.result > 0, c.lower > 0) << c.rhs;
  }
}

// x, y integer in [1, 5]: with every row redundant a column goes to the bound its cost prefers
// (cost 0: the lower bound).
TEST(IntTighteningPass, ColumnsOfRedundantRowsFollowTheirObjective) {
  const struct {
    int sense;
    double cost;
    double fixed_at;
  } cases[] = {{1, 0, 1}, {1, 2, 1}, {1, -2, 5}, {-1, 2, 5}, {-1, -2, 1}};
  for (const auto &c : cases) {
    TinyMip mip;
    ASSERT_EQ(mip.build(DenseLp{{{1, 1}}, "L", {100}, {c.cost, 0}, {1, 1}, {5, 5}, c.sense, "II"}),
              0);
    const int redundant[] = {1};
    const Pass p = run_pass(mip, redundant);
    EXPECT_EQ(mip.model->lower[0], c.fixed_at) << c.sense << " " << c.cost;
    EXPECT_EQ(mip.model->upper[0], c.fixed_at) << c.sense << " " << c.cost;
    EXPECT_EQ(p.active[0], 0);
  }
}

TEST(IntTighteningPass, CrossingBoundsProveInfeasibility) {
  // 2 x >= 3 and 2 x <= 3.5 leave no integer x.
  TinyMip mip;
  ASSERT_EQ(mip.build(DenseLp{{{2}, {2}}, "GL", {3, 3.5}, {0}, {0}, {10}, 1, "I"}), 0);
  EXPECT_EQ(run_pass(mip).result, -1);
}

TEST(IntTighteningPass, MultipleRuleMovesBothBounds) {
  // x integer in [1, 7] with the rule 2 x divisible by 4: x in [2, 6].
  TinyMip mip;
  ASSERT_EQ(mip.build(DenseLp{{{1}}, "L", {100}, {0}, {1}, {7}, 1, "I"}), 0);
  MultipleRules rules;
  rules.mult_coef = {2}, rules.mult_div = {4};
  const Pass p = run_pass(mip, nullptr, &rules);
  EXPECT_GT(p.result, 0);
  EXPECT_EQ(mip.model->lower[0], 2);
  EXPECT_EQ(mip.model->upper[0], 6);
}

TEST(IntTighteningPass, TheOneColumnFormAppliesNothing) {
  TinyMip mip;
  ASSERT_EQ(mip.build(DenseLp{{{1, 1}}, "G", {3.001}, {0, 0}, {0, 0}, {10, 1}, 1, "IC"}), 0);
  int lower = -7, upper = -7;
  EXPECT_EQ(bandb_implied_int_bounds(&mip.ctx, 0, &lower, &upper), 1);
  EXPECT_EQ(lower, 3);
  EXPECT_EQ(upper, -7);
  EXPECT_EQ(mip.ctx.ipdata.int_lower[bnb_int_index(&mip.ctx, 0)], 0);
  EXPECT_EQ(mip.model->lower[0], 0);
}

TEST(IntMultipleRule, RoundsToTheAllowedValues) {
  TinyMip mip;
  ASSERT_EQ(mip.build(DenseLp{{{1}}, "L", {100}, {0}, {1}, {7}, 1, "I"}), 0);
  const struct {
    int a, d, lo, up, lo_limit, up_limit, want_lo, want_up;
  } cases[] = {
      {2, 4, 1, 7, 1, 7, 2, 6},        // the allowed values are the even ones
      {3, 2, 1, 9, 1, 9, 2, 8},        // 3 x divisible by 2
      {2, 4, 2, 6, 2, 6, 2, 6},        // already allowed: unchanged
      {2, 4, 1, 1, 1, 1, 2, 0},        // none fits: the limit plus one, minus one
      {5, 1000003, 1, 7, 1, 7, 8, 0},  // a large divisor in one step
      {2, 4, -3, -1, -3, -1, -2, -2},  // negative values
  };
  for (const auto &c : cases) {
    int lo = c.lo, up = c.up;
    bandb_round_int_bounds_to_multiple(&mip.ctx, 0, c.a, c.d, &lo, &up, c.lo_limit, c.up_limit);
    EXPECT_EQ(lo, c.want_lo) << c.a << " " << c.d << " " << c.lo;
    EXPECT_EQ(up, c.want_up) << c.a << " " << c.d << " " << c.up;
  }
  int lo = 1, up = 7;
  bandb_round_column_to_multiple(&mip.ctx, 0, 2, 4, &lo, &up);
  EXPECT_EQ(lo, 2);
  EXPECT_EQ(up, 6);
}

// Dual fixing keeps an optimum: the best value within the new bounds is the MIP's.
TEST(IntTighteningPass, DualFixingKeepsAnOptimum) {
  int fixed = 0;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    DenseLp lp = oracle_random_mip(seed, 5, 0, 3);
    for (size_t j = 0; j < lp.costs.size(); ++j) lp.costs[j] = double((seed * 7 + j * 3) % 5) - 2;
    TinyMip mip;
    ASSERT_EQ(mip.build(lp), 0);
    const std::vector<int> redundant(mip.rows(), 0);
    std::vector<double> lower = mip.ctx.node.col_lower, upper = mip.ctx.node.col_upper;
    std::vector<int> active(mip.cols(), 0);
    IntPassInput in;
    in.lower = lower.data(), in.upper = upper.data();
    in.redundant_rows = redundant.data();
    in.active_row_count = active.data();
    mip.ctx.settings.prelevel_tree = 0x20;
    int error = 0;
    const int r = bandb_int_tightening_pass(&mip.ctx, in, &error);
    ASSERT_EQ(error, 0);
    ASSERT_GE(r, 0);
    fixed += r > 0;
    EXPECT_EQ(enumerated_optimum(lp, mip.lower(), mip.upper()),
              enumerated_optimum(lp, lp.lower, lp.upper))
        << "seed " << seed;
  }
  EXPECT_GT(fixed, 5);
}

// x0, x1 binary: r0: x0 + x1 <= 1 (an L row that lowering never violates), r1 (case 3 only):
// x0 - x1 = 0.
TEST(DualFixing, DirectionFromTheObjectiveAndTheRows) {
  const struct {
    const char *name;
    double cost;
    bool equality_row;
    bool with_edge;
    int direction;
  } cases[] = {
      {"non-negative pull, only L rows with positive coefficients: at the lower bound", 1, false,
       false, 1},
      {"negative pull against the L row: no fixing", -1, false, false, 0},
      {"an equality row blocks it", 1, true, false, 0},
      {"zero cost: the row gives the direction", 0, false, false, 1},
      {"zero cost with a conflict edge on the literal: never fixed", 0, false, true, 0},
      {"a cost with a conflict edge: the edge does not matter", 1, false, true, 1},
  };
  for (const auto &c : cases) {
    DenseLp lp{{{1, 1}}, "L", {1}, {c.cost, 0}, {0, 0}, {1, 1}, 1, "BB"};
    if (c.equality_row) {
      lp.a.push_back({1, -1});
      lp.types += "E";
      lp.rhs.push_back(0);
    }
    TinyMip mip;
    ASSERT_EQ(mip.build(lp), 0) << c.name;
    ConflictGraph *g = bnbgraph_create(2, 4);
    if (c.with_edge) {
      EXPECT_EQ(bnbgraph_add_edge(g, 0 + 2, 1, 1, 0), 1);
    }
    EXPECT_EQ(bandb_dual_fix_direction(&mip.ctx, 0, nullptr, g), c.direction) << c.name;
    bnbgraph_free(&g);
  }
}

}  // namespace
