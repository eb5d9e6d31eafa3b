// The parts of the duplicate-column reductions: the key orders and the merged-columns record,
// the bound redundancy test, the group bound tightening and the unit-ratio shifts.
#include "mippresolve/mip_parallel_groups.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mippresolve/mip_merged_columns.h"
#include "mippresolve/mip_postsolve.h"
#include "presolve/lp_presolve.h"
#include "tests/mip/parallel_columns_oracle.h"

namespace {

struct ParallelGroups : ParallelColumnsWork {};

// ---- Key orders and the record -------------------------------------------------------------

TEST(ColumnKeys, KeysWithinTheToleranceCompareEqualAndTheIndexBreaksTheirTie) {
  struct Case {
    double a, b;
    int by_key, by_index;  // with columns 3 (a) and 5 (b)
  };
  const std::vector<Case> cases = {
      {1.0, 1.0 + 5e-11, 0, -1}, {1.0 + 5e-11, 1.0, 0, -1}, {1.0, 1.0 + 2e-10, -1, -1},
      {1.0 + 2e-10, 1.0, 1, 1},  {-3.0, -3.0, 0, -1},
  };
  for (const Case &c : cases) {
    const ColumnKey a{3, 0, c.a}, b{5, 1, c.b};
    EXPECT_EQ(mipdup_compare_key(a, b), c.by_key) << c.a << " " << c.b;
    EXPECT_EQ(mipdup_compare_key_index(a, b), c.by_index) << c.a << " " << c.b;
    EXPECT_EQ(mipdup_compare_key_index(b, a), -c.by_index) << c.a << " " << c.b;
  }
}

// The record of a merge, replayed by the postsolve, splits the kept value within both columns'
// recorded bounds: x_t + f x_g = y, with the sign of f kept.
TEST(MergedColumnsRecord, ThePostsolveSplitsTheKeptValueWithinTheRecordedBounds) {
  struct Case {
    double f, y;
    int complement;
    std::vector<double> lower, upper;
  };
  const std::vector<Case> cases = {
      {-1.0, -2.0, 0, {0, 1}, {3, 4}},    // x1 - x0 = -2: x0 = 3, x1 = 1
      {-1.0, 4.0, 0, {0, 1}, {3, 4}},     // x1 - x0 = 4: x0 = 0, x1 = 4
      {0.5, 3.0, 0, {0, 0}, {4, 2}},      // x1 + x0 / 2 = 3
      {2.0, 7.0, 0, {0, -kInf}, {3, 2}},  // the kept column unbounded below
      {1.0, 5.0, 1, {0, 1}, {3, 4}},      // integer merge: complement mark
  };
  for (const Case &c : cases) {
    PresolveStack stack{};
    ASSERT_EQ(mippresl_create_stack(&stack, 4), 1);
    int32_t marks[2] = {0, 0};
    stack.col_marks = marks;
    ASSERT_EQ(mipdup_record_merged_columns(0, 1, 1, c.complement, c.f, c.lower.data(),
                                           c.upper.data(), &stack),
              1);
    EXPECT_EQ(stack.int_items[2], c.complement ? -2 : 1);
    EXPECT_EQ(stack.int_items[3], 8);
    EXPECT_EQ(std::vector<double>(stack.double_items, stack.double_items + 5),
              (std::vector<double>{c.lower[0], c.upper[0], c.lower[1], c.upper[1], c.f}));
    EXPECT_EQ(marks[0] & 0x40, 0x40);
    EXPECT_EQ(marks[1] & 0x40, 0x40);
    stack.col_marks = nullptr;
    stack.orig_ncols = stack.reduced_ncols = 2;
    double x[2] = {0, c.y};
    ASSERT_EQ(mippre_postsolve(stack, nullptr, x, x), 0);
    EXPECT_NEAR(x[1] + c.f * x[0], c.y, 1e-12) << c.f << " " << c.y;
    for (int j = 0; j < 2; ++j) {
      EXPECT_GE(x[j], c.lower[j] - 1e-9) << c.f << " " << c.y;
      EXPECT_LE(x[j], c.upper[j] + 1e-9) << c.f << " " << c.y;
    }
    mippresl_free_stack(&stack);
  }
}

// ---- Bound redundancy ------------------------------------------------------------------------

TEST_F(ParallelGroups, TheRedundancyTestReadsImpliedBoundsFromRowsWhoseOtherTermsAreFinite) {
  struct Case {
    const char *name;
    DenseLp lp;
    int lower_needed, upper_needed;
    double implied_lower, implied_upper;
  };
  const std::vector<Case> cases = {
      // x + y <= 4, y in [0, 10]: x in [0, 3] keeps its upper bound, x in [0, 5] does not.
      {"bound binds", {{{1, 1}}, "L", {4}, {0, 0}, {0, 0}, {3, 10}}, 1, 1, 0, 3},
      {"bound implied", {{{1, 1}}, "L", {4}, {0, 0}, {0, 0}, {5, 10}}, 1, 0, 0, 4},
      // -x - y >= -4 is the same row the other way round.
      {"negative coefficient", {{{-1, -1}}, "G", {-4}, {0, 0}, {0, 0}, {5, 10}}, 1, 0, 0, 4},
      // x + y = 4 also implies a lower bound 4 - 10 = -6, below x's own -8.
      {"equation", {{{1, 1}}, "E", {4}, {0, 0}, {-8, 0}, {5, 10}}, 0, 0, -6, 4},
      // y unbounded below: the row gives x nothing.
      {"other term infinite", {{{1, 1}}, "L", {4}, {0, 0}, {0, -kInf}, {5, 10}}, 1, 1, 0, 5},
      // Only infinite own bounds: never needed.
      {"free column", {{{1, 1}}, "G", {4}, {0, 0}, {-kInf, 0}, {kInf, 1}}, 0, 0, 3, kInf},
      // x's lower bound -1e17 would have to leave the sums to imply the upper one.
      {"cancellation", {{{1, 1}}, "L", {4}, {0, 0}, {-1e17, 0}, {5, 10}}, 1, 1, -1e17, 5},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    load(c.lp);
    const MipBoundRedundancy r = mipdup_bound_redundancy(&ctx(), 0);
    EXPECT_EQ(r.lower_needed, c.lower_needed);
    EXPECT_EQ(r.upper_needed, c.upper_needed);
    EXPECT_DOUBLE_EQ(r.implied_lower, c.implied_lower);
    EXPECT_DOUBLE_EQ(r.implied_upper, c.implied_upper);
  }
}

// ---- Group bound tightening ---------------------------------------------------------------------

struct GroupBounds : ParallelGroups {
  int run(int n, std::vector<int> list, int capacity = 8) {
    keys.assign(8, ColumnKey{});
    factors.assign(8, 0.0);
    marks.assign(lp().col_count, 0);
    const MipDuplicateWork work{keys.data(), factors.data(), capacity, marks.data()};
    return mipdup_group_dual_bounds(&ctx(), &stack(), nullptr, &counters(), n, list.data(), work);
  }
  std::vector<ColumnKey> keys;
  std::vector<double> factors;
  std::vector<int> marks;
};

TEST_F(GroupBounds, TheCostlierMemberIsFixedWhenNoRowNeedsTheGroupLarger) {
  struct Case {
    const char *name;
    double coef;  // of x0 and x1 in the first row
    int capacity;
    int result;
  };
  const std::vector<Case> cases = {
      {"rows only limit from above", 1, 8, kPassChanged},
      {"a coefficient of 1e-4", 1e-4, 8, kPassNoChange},
      {"a coefficient of 2000", 2000, 8, kPassNoChange},
      {"no room for the records", 1, 1, kPassNoChange},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    //   coef (x0 + x1) + y <= 12, 2 x0 + 2 x1 + y <= 25 (y integer in [0, 3]), x in [0, 5] with
    //   costs 1 and 2: no row asks Y = x0 + x1 to be large, and x1 costs more per unit.
    load(DenseLp{{{c.coef, c.coef, 1}, {2, 2, 1}},
                 "LL",
                 {12, 25},
                 {1, 2, -1},
                 {0, 0, 0},
                 {5, 5, 3},
                 1,
                 "CCI"});
    EXPECT_EQ(run(2, {0, 1}, c.capacity), c.result);
    if (c.result == kPassChanged) {
      EXPECT_LT(ctx().col_status[1], 0);
      EXPECT_EQ(ctx().lower[1], 0);
    } else {
      EXPECT_EQ(ctx().upper[0], 5);
      EXPECT_EQ(ctx().upper[1], 5);
    }
    EXPECT_EQ(round_trip(), "");
  }
}

// The costliest member is capped at what the rows allow the group's sum, the cheapest raised to
// what they force on it, and the costliest fixed where no row needs the sum larger.
TEST_F(GroupBounds, TheRowsLevelsMoveTheCheapestAndTheCostliestMember) {
  //   x0 + 2 x1 - y >= 3 and x0 + 2 x1 + y <= 8 (y integer in [0, 2]), x0 in [0, 6] of cost 1,
  //   x1 in [0, 4] of cost 3 (1.5 per unit of Y = x0 + 2 x1): Y <= 8 caps x1 at 1, Y >= 3 raises
  //   x0 to 3, and beyond Y = 5 the first row holds whatever y is: x1 goes to 0.
  load(DenseLp{{{1, 2, -1}, {1, 2, 1}}, "GL", {3, 8}, {1, 3, 0}, {0, 0, 0}, {6, 4, 2}, 1, "CCI"});
  EXPECT_EQ(run(2, {0, 1}), kPassChanged);
  EXPECT_NEAR(ctx().lower[0], 3, 1e-6);
  EXPECT_EQ(ctx().upper[0], 6);
  EXPECT_LT(ctx().col_status[1], 0);
  EXPECT_EQ(ctx().lower[1], 0);
  EXPECT_EQ(round_trip(), "");
}

// ---- Unit-ratio shifts ----------------------------------------------------------------------

TEST_F(ParallelGroups, TheUnitShiftMovesRangeOffTheCheaperWayUp) {
  //   x1 - x2 >= 3 and 2 x1 - 2 x2 >= 6, x1 in [0, 10] of cost 1, x2 in [0, 10] of cost 2:
  //   lowering x2 is the cheaper way up, so x2's upper bound 10 -> 0, then x1's lower 0 -> 3,
  //   and x2 is removed.
  for (bool integer : {false, true}) {
    SCOPED_TRACE(integer);
    fresh();
    load(DenseLp{
        {{1, -1}, {2, -2}}, "GG", {3, 6}, {1, 2}, {0, 0}, {10, 10}, 1, integer ? "II" : "CC"});
    std::vector<int> list = {0, 1};
    int count = 2;
    const int r = integer ? mipdup_integer_unit_shift(&ctx(), &stack(), nullptr, &counters(), 2,
                                                      &count, list.data())
                          : mipdup_unit_group_shift(&ctx(), &stack(), nullptr, &counters(), 2,
                                                    &count, list.data());
    EXPECT_EQ(r, kPassChanged);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(list[0], 0);
    EXPECT_EQ(ctx().lower[0], 3);
    EXPECT_EQ(ctx().upper[1], 0);
    EXPECT_LT(ctx().col_status[1], 0);
    if (integer) {
      EXPECT_EQ(ctx().ip->int_lower[0], 3);
    }
    EXPECT_EQ(round_trip(), "");
  }
}

// Nothing moves for a single member; a range of Y closed by no finite move leaves the second
// rule: members toward their cost-preferred bounds as far as the level of Y allows.
TEST_F(ParallelGroups, TheUnitShiftTightensTowardThePreferredBoundsWhenNoMoveCloses) {
  struct Case {
    const char *name;
    DenseLp lp;
    int members;
    int result;
    std::vector<double> lower, upper;
  };
  const std::vector<Case> cases = {
      {"one member",
       {{{1, 1}}, "L", {4}, {2, 1}, {0, 0}, {kInf, kInf}, 1, "CC"},
       1,
       kPassNoChange,
       {0, 0},
       {kInf, kInf}},
      // x0 + x1 <= 4, both unbounded above: lowering Y's maximum meets the infinite range of the
      // costlier x0 at once; both prefer 0, and neither needs more than 4.
      {"infinite range above",
       {{{1, 1}}, "L", {4}, {2, 1}, {0, 0}, {kInf, kInf}, 1, "CC"},
       2,
       kPassChanged,
       {0, 0},
       {4, 4}},
      // x0 - x1 >= 1, x0 in (-inf, 4] of cost -1, x1 in [0, 4] of cost 1: raising Y's minimum
      // meets x0's infinite range; at the preferred point (4, 0) Y is 4, so each may stay 3 away.
      {"infinite range below",
       {{{1, -1}}, "G", {1}, {-1, 1}, {-kInf, 0}, {4, 4}, 1, "CC"},
       2,
       kPassChanged,
       {1, 0},
       {4, 3}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    load(c.lp);
    std::vector<int> list = {0, 1};
    int count = 2;
    EXPECT_EQ(mipdup_unit_group_shift(&ctx(), &stack(), nullptr, &counters(), c.members, &count,
                                      list.data()),
              c.result);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(std::vector<double>(ctx().lower, ctx().lower + 2), c.lower);
    EXPECT_EQ(std::vector<double>(ctx().upper, ctx().upper + 2), c.upper);
    if (c.lp.upper[0] < kInf) {
      EXPECT_EQ(round_trip(), "");
    }
  }
}

}  // namespace
