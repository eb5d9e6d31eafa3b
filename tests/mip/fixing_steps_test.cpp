// The fixing steps of the fix-and-solve heuristic on small classified models: the packing
// member and leader steps (nothing near the zero side, leaders below one half, a leader fixed
// with its partners), the row-sign step's model-shape gate, the cost order against a
// contradicting incumbent, the linked pairs (a binary at 0.3 stays free), and the reduced-cost
// dive (a pass fixes a lower-sided general integer at its truncated value and never an
// upper-sided one below its bound; the bound visit alone fixes only the one-sided classes).
#include <gtest/gtest.h>

#include <vector>

#include "mip/heuristics/fixing_steps.h"
#include "mip/propagation/probe_closure.h"
#include "tests/mip/tree_fixture.h"

namespace {

struct FixingSteps : TreeFixture {
  void make(const DenseLp &lp) {
    fresh();
    build(lp, 16);
    classify_rows();
    ctx.settings.feas_tol = 1e-6;
    ctx.branch.special_rows.clear();
    for (int r = 0; r < ctx.lpdata.row_count; ++r) ctx.branch.special_rows.push_back(r);
    ctx.branch.special_rows_pack_first = 0;
    saved_lb = ctx.ipdata.int_lower;
    saved_ub = ctx.ipdata.int_upper;
    const int n = ctx.lpdata.col_count;
    pairs.resize(n + 1);
    records.resize(n + ctx.lpdata.row_count + 1);
    order.resize(n);
  }
  int lower(int j) const { return ctx.ipdata.int_lower[int_pos(j)]; }
  int upper(int j) const { return ctx.ipdata.int_upper[int_pos(j)]; }
  bool is_free(int j) const { return lower(j) < upper(j); }
  std::vector<int> saved_lb, saved_ub, order;
  std::vector<FixingPair> pairs;
  std::vector<FixingCandidate> records;
};

// x0 + x1 + x2 + x3 <= 1 over binaries.
const DenseLp kPacking{{{1, 1, 1, 1}}, "L",          {1}, {-1, -1, -1, -1},
                       {0, 0, 0, 0},   {1, 1, 1, 1}, 1,   "BBBB"};

TEST_F(FixingSteps, PackingMembersAndLeaders) {
  make(kPacking);
  ASSERT_EQ(static_cast<unsigned char>(ctx.lpdata.row_class[0]), kRowSetPacking);
  int count = 0;
  const std::vector<double> spread = {0.4, 0.3, 0.2, 0.1};
  EXPECT_EQ(bnbheu_fix_packing_members(&ctx, spread.data(), pairs.data(), &count, saved_lb.data(),
                                       saved_ub.data(), 10),
            kFixingDone);
  EXPECT_EQ(count, 0);
  for (int j = 0; j < 4; ++j) EXPECT_TRUE(is_free(j)) << j;
  // A member at 0 goes to its zero side.
  const std::vector<double> one_zero = {0.5, 0.0, 0.3, 0.2};
  EXPECT_EQ(bnbheu_fix_packing_members(&ctx, one_zero.data(), pairs.data(), &count, saved_lb.data(),
                                       saved_ub.data(), 10),
            kFixingDone);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(upper(1), 0);

  make(kPacking);
  count = 0;
  const std::vector<double> low = {0.3, 0.3, 0.2, 0.2};
  EXPECT_EQ(bnbheu_fix_packing_leaders(&ctx, low.data(), records.data(), &count, saved_lb.data(),
                                       saved_ub.data(), 10, 0),
            kFixingNothingToDo);
  EXPECT_EQ(count, 0);
  const std::vector<double> leading = {0.1, 0.8, 0.1, 0.0};
  EXPECT_EQ(bnbheu_fix_packing_leaders(&ctx, leading.data(), records.data(), &count,
                                       saved_lb.data(), saved_ub.data(), 10, 0),
            kFixingDone);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(lower(1), 1);
  for (int j : {0, 2, 3}) EXPECT_EQ(upper(j), 0) << j;
}

TEST_F(FixingSteps, RowSignsWaitForFewIntegerColumns) {
  make(kPacking);  // four integer columns, one row
  const std::vector<double> x = {1, 0, 0, 0}, scores = {5, 5, 5, 5};
  EXPECT_EQ(bnbheu_fix_by_row_signs(&ctx, records.data(), x.data(), scores.data(), 10), 0);
  for (int j = 0; j < 4; ++j) EXPECT_TRUE(is_free(j)) << j;
}

TEST_F(FixingSteps, CostOrderFollowsTheIncumbentOnly) {
  make(kPacking);
  const std::vector<double> x = {0, 0, 0, 0}, scores = {4, 3, 2, 1};
  const std::vector<int> statuses(4, -1);
  int force = -1, cost_fixed = 0;
  const std::vector<double> against = {1, 1, 1, 1};
  bnbheu_fix_by_cost_order(&ctx, scores.data(), saved_lb.data(), saved_ub.data(), statuses.data(),
                           0, 0, &force, x.data(), against.data(), 10, &cost_fixed, order.data(),
                           records.data());
  for (int j = 0; j < 4; ++j) EXPECT_TRUE(is_free(j)) << j;
  const std::vector<double> with = {0, 0, 1, 0};
  bnbheu_fix_by_cost_order(&ctx, scores.data(), saved_lb.data(), saved_ub.data(), statuses.data(),
                           0, 0, &force, x.data(), with.data(), 10, &cost_fixed, order.data(),
                           records.data());
  for (int j : {0, 1, 3}) EXPECT_EQ(upper(j), 0) << j;
  EXPECT_TRUE(is_free(2));
}

TEST_F(FixingSteps, LinkedPairsFixOnlyBinariesAtTheirBounds) {
  // y - 10 b <= 0 with y continuous in [0, 10]: y is bounded by the binary b.
  for (const auto &[value, fixed] :
       std::vector<std::pair<double, int>>{{0.3, -1}, {0.0, 0}, {1.0, 1}}) {
    make(DenseLp{{{-10, 1}}, "L", {0}, {1, -1}, {0, 0}, {1, 10}, 1, "BC"});
    ctx.cuts.var_bounds.vub_link_store.assign(2, 0);
    ctx.cuts.var_bounds.vub_link_store[1] = 0 + 1;
    const std::vector<double> x = {value, 10 * value}, scores = {2, 0};
    EXPECT_EQ(bnbheu_fix_linked_pairs(&ctx, records.data(), x.data(), scores.data(), 5),
              fixed < 0 ? 0 : 1)
        << value;
    if (fixed < 0) {
      EXPECT_TRUE(is_free(0)) << value;
    } else {
      EXPECT_EQ(lower(0), fixed) << value;
      EXPECT_EQ(upper(0), fixed) << value;
    }
  }
}

// General integers: c0 lower-sided (class 3) at 2.7, c1 upper-sided (class 4) at 3.4 below its
// bound 5, c2 of class 17 at 1, c3 of class 18 at its bound 5, c4 of class 6.
const DenseLp kGeneral{{{1, 1, 1, 1, 1}}, "L", {100},  {1, 1, 1, 1, 1}, {0, 0, 0, 0, 0},
                       {9, 5, 9, 5, 9},   1,   "IIIII"};

struct ReducedCostPass : FixingSteps {
  std::vector<double> x = {2.7, 3.4, 1.0, 5.0, 4.0}, scores = {1, -1, 1, -1, 1};
  void classes() {
    ctx.lpdata.col_class.assign(ctx.lpdata.col_count + 1, 0);
    const short cls[5] = {3, 4, 17, 18, 6};
    for (int j = 0; j < 5; ++j) ctx.lpdata.col_class[j] = cls[j];
  }
  ReducedCostDive dive(double smax) {
    ReducedCostDive in;
    in.x = x.data();
    in.scores = scores.data();
    in.saved_lb = saved_lb.data();
    in.saved_ub = saved_ub.data();
    in.smax = smax;
    in.gap = 1;
    in.target = 1e30;
    in.tol_gap = 1e-6;
    in.fix_target = 100;
    in.level = -1;
    in.limit = 100;
    in.order = order.data();
    in.records = records.data();
    return in;
  }
};

TEST_F(ReducedCostPass, PassFixesLowerSidedAtTheTruncatedValue) {
  make(kGeneral);
  classes();
  int no_solution = 0, fixed_out = 0, cost_fixed = 0;
  bnbheu_fix_by_reduced_cost(&ctx, dive(1), &no_solution, &fixed_out, &cost_fixed);
  EXPECT_EQ(no_solution, 0);
  EXPECT_EQ(lower(0), 2);
  EXPECT_EQ(upper(0), 2);
  EXPECT_TRUE(is_free(1));
}

TEST_F(ReducedCostPass, BoundVisitFixesOnlyOneSidedClasses) {
  make(kGeneral);
  classes();
  int no_solution = 0, fixed_out = 0, cost_fixed = 0;
  bnbheu_fix_by_reduced_cost(&ctx, dive(0), &no_solution, &fixed_out, &cost_fixed);
  EXPECT_EQ(lower(0), 2);
  EXPECT_TRUE(is_free(1));  // 3.4 rounds to 3, below its bound 5
  EXPECT_EQ(upper(2), 1);
  EXPECT_EQ(lower(3), 5);
  EXPECT_TRUE(is_free(4));
}

}  // namespace
