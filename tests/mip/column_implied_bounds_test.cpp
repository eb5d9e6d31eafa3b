// Implied bounds of one column from the maintained row sums and the objective under the cutoff:
// every bound found holds at every feasible integer point (the enumeration oracle), the limits on
// first bounds and the pack flag, the objective sides, and the exact re-derivation that corrects
// a drifted sum and marks its row stale.
#include "mip/propagation/column_implied_bounds.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/mip_aid/tiny_mip.h"
#include "tests/mip_aid/validity_oracle.h"

namespace {

// The query for column j over the fixture's current bounds (integer columns by their int bounds).
ColumnBoundQuery query_of(const TinyMip &mip, int j, double cutoff = 0) {
  const MipBnbContext &ctx = mip.ctx;
  ColumnBoundQuery q;
  q.column = j;
  q.cost = mip.lp().costs[j];
  q.cutoff = cutoff;
  q.lower = ctx.node.col_lower.data();
  q.upper = ctx.node.col_upper.data();
  const int p = bnb_int_index(&ctx, j);
  q.lo = p >= 0 ? ctx.ipdata.int_lower[p] : ctx.node.col_lower[j];
  q.up = p >= 0 ? ctx.ipdata.int_upper[p] : ctx.node.col_upper[j];
  q.lo_finite = p >= 0 ? q.lo > kIntLowerInfinite : q.lo > -kActivityInfinity;
  q.up_finite = p >= 0 ? q.up < kIntUpperInfinite : q.up < kActivityInfinity;
  return q;
}

// Both steps over every row of column j, with the objective row first when `objective`.
ColumnImpliedBounds implied(TinyMip &mip, int j, bool objective, double cutoff = 0) {
  const ColumnBoundQuery q = query_of(mip, j, cutoff);
  ColumnImpliedBounds b;
  bandb_column_implied_bounds(&mip.ctx, q, objective ? -1 : 0, bandb_column_length(&mip.ctx, j),
                              bandb_column_rows(&mip.ctx, j), bandb_column_values(&mip.ctx, j), &b);
  bandb_column_bound_from_row(&mip.ctx, q, &b);
  return b;
}

// The bounds found, as one-column cuts for the oracle.
std::vector<OracleCut> as_cuts(int j, const ColumnImpliedBounds &b) {
  std::vector<OracleCut> cuts;
  if (b.found_lower) cuts.push_back({{j}, {1}, 'G', b.implied_lower});
  if (b.found_upper) cuts.push_back({{j}, {1}, 'L', b.implied_upper});
  return cuts;
}

// The MIP with the objective bounded by the cutoff, for checking bounds that rest on it.
DenseLp with_cutoff_row(DenseLp lp, double cutoff) {
  lp.a.push_back(lp.costs);
  lp.types.push_back(lp.sense > 0 ? 'L' : 'G');
  lp.rhs.push_back(cutoff);
  return lp;
}

TEST(ColumnImpliedBounds, EveryBoundFoundHoldsAtEveryFeasiblePoint) {
  int found = 0;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    DenseLp lp = oracle_random_mip(seed, 4, 1, 3);
    for (size_t j = 0; j < lp.costs.size(); ++j) lp.costs[j] = static_cast<double>(j % 3) - 1;
    TinyMip mip;
    ASSERT_EQ(mip.build(lp), 0) << seed;
    // The cutoff 0: the all-zero point and others at most 0 stay.
    for (int j = 0; j < mip.cols(); ++j) {
      for (bool objective : {false, true}) {
        const ColumnImpliedBounds b = implied(mip, j, objective, 0.0);
        const std::vector<OracleCut> cuts = as_cuts(j, b);
        found += static_cast<int>(cuts.size());
        const DenseLp checked = objective ? with_cutoff_row(lp, 0.0) : lp;
        for (const OracleVerdict &v : oracle_check_cuts(checked, cuts, lp.lower, lp.upper, 1e-9)) {
          EXPECT_TRUE(v.error.empty()) << v.error;
          EXPECT_TRUE(v.valid) << "seed " << seed << " column " << j << " excess " << v.excess;
        }
      }
    }
  }
  EXPECT_GT(found, 20);  // the fuzz reaches the derivation, not only "nothing found"
}

// x integer [0, 10], y continuous with the bounds of each case; r0: x + y <= 4.
DenseLp one_row(double y_lower, double y_upper, double rhs) {
  return DenseLp{{{1, 1}}, "L", {rhs}, {0, 0}, {0, y_lower}, {10, y_upper}, 1, "IC"};
}

TEST(ColumnImpliedBounds, LimitsOfTheCandidates) {
  const struct {
    const char *name;
    DenseLp lp;
    int column;
    int found_upper;
    double upper;
  } cases[] = {
      {"y's minimum contribution is finite", one_row(0, 10, 4), 0, 1, 4},
      {"y's minimum contribution is infinite", one_row(-1e30, 10, 4), 0, 0, 10},
      {"a first upper bound above 1e8 is not taken",
       DenseLp{{{1, 1}}, "L", {2e8}, {0, 0}, {0, 0}, {1e30, 1e30}, 1, "CC"}, 0, 0, 1e30},
      {"a first upper bound below 1e8 is",
       DenseLp{{{1, 1}}, "L", {5e7}, {0, 0}, {0, 0}, {1e30, 1e30}, 1, "CC"}, 0, 1, 5e7},
  };
  for (const auto &c : cases) {
    TinyMip mip;
    ASSERT_EQ(mip.build(c.lp), 0) << c.name;
    const ColumnImpliedBounds b = implied(mip, c.column, false);
    EXPECT_EQ(b.found_upper, c.found_upper) << c.name;
    EXPECT_DOUBLE_EQ(b.implied_upper, c.upper) << c.name;
    EXPECT_EQ(b.found_lower, 0) << c.name;
    EXPECT_EQ(b.upper_row, c.found_upper ? 0 : kImpliedByNone) << c.name;
  }
}

TEST(ColumnImpliedBounds, SetPackingSourceSetsThePackFlag) {
  const DenseLp lp{{{1, 1, 1}, {2, 1, 0}}, "LL", {1, 2}, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, 1, "BBB"};
  for (int cls : {kRowSetPacking, kRowSetPackingReversed, kRowBinaryKnapsack}) {
    TinyMip mip;
    ASSERT_EQ(mip.build(lp), 0);
    mip.ctx.lpdata.row_class[0] = static_cast<char>(cls);
    mip.ctx.lpdata.row_class[1] = static_cast<char>(kRowBinaryKnapsack);
    const ColumnImpliedBounds b = implied(mip, 2, false);
    EXPECT_EQ(b.found_upper, 1) << cls;
    EXPECT_EQ(b.upper_row, 0) << cls;
    EXPECT_EQ(b.pack_flag, cls == kRowBinaryKnapsack ? 0 : 1) << cls;
  }
}

// min x + y, x and y in [0, 10], one free row: the cutoff bounds both from above (the candidate is
// taken whether or not it improves on the column's bound); the best bound 15 bounds them from below
// only when the objective has a grid.
TEST(ColumnImpliedBounds, ObjectiveRowUnderTheCutoffAndTheBestBound) {
  const struct {
    int sense;
    double cutoff, best_bound, grid;
    int found_lower, found_upper;
    double lower, upper;
  } cases[] = {
      {1, 3, -1e30, 0, 0, 1, 0, 3},
      {1, 30, 15, 0, 0, 1, 0, 30},
      {1, 30, 15, 1, 1, 1, 5, 30},
      // Maximising: the cutoff is a lower limit of the objective, the best bound (internal
      // sense, -8) an upper one.
      {-1, 17, -1e30, 0, 1, 0, 7, 10},
      {-1, -1e30, -8, 1, 0, 1, 0, 8},
  };
  for (const auto &c : cases) {
    const DenseLp lp{{{1, 1}}, "N", {0}, {1, 1}, {0, 0}, {10, 10}, c.sense, "II"};
    TinyMip mip;
    ASSERT_EQ(mip.build(lp), 0);
    mip.ctx.bounds.best_bound = c.best_bound;
    mip.ctx.bounds.obj_grid = c.grid;
    const ColumnImpliedBounds b = implied(mip, 0, true, c.cutoff);
    EXPECT_EQ(b.found_lower, c.found_lower) << c.sense << " " << c.cutoff << " " << c.grid;
    EXPECT_EQ(b.found_upper, c.found_upper) << c.sense << " " << c.cutoff << " " << c.grid;
    EXPECT_DOUBLE_EQ(b.implied_lower, c.lower) << c.sense << " " << c.cutoff;
    EXPECT_DOUBLE_EQ(b.implied_upper, c.upper) << c.sense << " " << c.cutoff;
    EXPECT_EQ(b.upper_row, b.found_upper ? kImpliedByObjective : kImpliedByNone);
    EXPECT_EQ(b.lower_row, b.found_lower ? kImpliedByObjective : kImpliedByNone);
  }
}

// A maintained sum that drifted: the bound from it is re-derived exactly, the row marked stale;
// a sum that is exact loses its inexact mark and keeps the row fresh.
TEST(ColumnImpliedBounds, DriftedSumsAreCorrectedAndMarkTheRowStale) {
  for (double drift : {0.0, 1e-6, -1e-6}) {
    TinyMip mip;
    ASSERT_EQ(mip.build(one_row(0, 10, 4)), 0);
    BbLpData &ld = mip.ctx.lpdata;
    ld.min_residual[0] += drift;
    ld.row_flags[0] |= kRowInexact;
    ld.row_flags[0] &= ~kRowStale;
    const ColumnBoundQuery q = query_of(mip, 0);
    ColumnImpliedBounds b;
    bandb_column_implied_bounds(&mip.ctx, q, 0, bandb_column_length(&mip.ctx, 0),
                                bandb_column_rows(&mip.ctx, 0), bandb_column_values(&mip.ctx, 0),
                                &b);
    EXPECT_DOUBLE_EQ(b.implied_upper, 4 + drift);
    bandb_column_bound_from_row(&mip.ctx, q, &b);
    EXPECT_EQ(b.found_upper, 1) << drift;
    EXPECT_DOUBLE_EQ(b.implied_upper, 4) << drift;
    EXPECT_EQ((ld.row_flags[0] & kRowStale) != 0, drift != 0) << drift;
    EXPECT_EQ((ld.row_flags[0] & kRowInexact) != 0, drift != 0) << drift;
  }
}

// A row of an exact class is trusted as it is.
TEST(ColumnImpliedBounds, ExactClassRowsAreNotRederived) {
  TinyMip mip;
  ASSERT_EQ(mip.build(one_row(0, 10, 4)), 0);
  BbLpData &ld = mip.ctx.lpdata;
  ld.row_class[0] = static_cast<char>(kRowUnitInteger);
  ld.min_residual[0] += 1e-6;
  ld.row_flags[0] |= kRowInexact;
  const ColumnImpliedBounds b = implied(mip, 0, false);
  EXPECT_DOUBLE_EQ(b.implied_upper, 4 + 1e-6);
  EXPECT_EQ(ld.row_flags[0] & kRowStale, 0);
}

}  // namespace
