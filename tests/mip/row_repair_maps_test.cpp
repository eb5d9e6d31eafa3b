// The repair-column map (largest room, ties by cost, rows skipped by their sense or flags, the
// equality-row rules) and the cone-row map (largest |x| per row, coefficient sign, no cones),
// each case in both senses.
#include "mip/heuristics/row_repair_maps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "mip/heuristics/row_repair_toolkit.h"
#include "tests/mip/rounding_fixture.h"

namespace {

struct RowRepairMapsTest : RoundingFixture {
  std::vector<int> pick(const std::vector<double> &x) {
    std::vector<int> rows;
    for (int i = 0; i < ctx.lpdata.row_count; ++i) rows.push_back(i);
    std::vector<int> map(ctx.lpdata.row_count, 99);
    bnbround_pick_row_repair_columns(&ctx, rows.data(), static_cast<int>(rows.size()), x.data(),
                                     map.data());
    // The map picked on its reads, read last row first, gives the same entries.
    std::vector<int> area(ctx.lpdata.row_count, 99);
    RepairColumnMap lazy;
    bnbround_begin_repair_map(&ctx, rows.data(), static_cast<int>(rows.size()), x.data(),
                              area.data(), &lazy);
    for (int i = ctx.lpdata.row_count - 1; i >= 0; --i)
      EXPECT_EQ(bnbround_repair_map_entry(&lazy, i), map[i]) << "row " << i;
    return map;
  }
  void set_row_flag(int i, int flag, bool on) {
    int &f = ctx.lpdata.row_flags[i];
    f = on ? (f | flag) : (f & ~flag);
  }
};

TEST_F(RowRepairMapsTest, InequalityRowTakesTheColumnOfLargestRoom) {
  // One row over three integers in [0, 3]: in a >= row they may rise (class 4), in a <= row
  // fall (class 3); the room is |a| times the distance to that bound.
  struct Case {
    const char *name;
    char type;
    std::vector<double> coefs, costs, x;
    bool nonlinear;
    int expected;
  } cases[] = {
      {"largest room", 'G', {1, 2, 1}, {1, 1, 1}, {1, 1, 1}, false, 2},
      {"all at their upper bounds", 'G', {1, 2, 1}, {1, 1, 1}, {3, 3, 3}, false, 0},
      {"tie: the smaller |cost|", 'L', {1, 1, 1}, {3, -1, 2}, {2, 2, 2}, false, 2},
      {"tie of costs: the earlier", 'L', {1, 1, 1}, {2, 2, 2}, {2, 2, 2}, false, 1},
      {"room up to 1e-5 does not count", 'G', {1, 1, 1}, {1, 1, 1}, {3, 3 - 5e-6, 3}, false, 0},
      {"a nonlinear row is skipped", 'G', {1, 2, 1}, {1, 1, 1}, {1, 1, 1}, true, 0},
  };
  for (const Case &c : cases) {
    for (int sense : {1, -1}) {
      SCOPED_TRACE(std::string(c.name) + (sense > 0 ? " (min)" : " (max)"));
      const DenseLp m{{c.coefs},
                      std::string(1, c.type),
                      {c.type == 'G' ? 1.0 : 5.0},
                      c.costs,
                      {0, 0, 0},
                      {3, 3, 3},
                      1,
                      "III"};
      build_classified(sense > 0 ? m : maximisation_twin(m));
      ASSERT_FALSE(HasFatalFailure());
      set_row_flag(0, kRowNonlinear, c.nonlinear);
      EXPECT_EQ(pick(c.x), std::vector<int>{c.expected});
    }
  }
}

TEST_F(RowRepairMapsTest, EqualityRowNeedsAFlagAndOneSidedOtherRows) {
  // Row 0: x0 + x1 = 2; x0 also in x0 <= 2 (lowering it breaks nothing there), x1 only in row 0.
  // At (1, 1) x0 may fall by 1, x1 rise by 4 (bound 5) or fall by 1. Row 1 is no repair row.
  const DenseLp m{{{1, 1}, {1, 0}}, "EL", {2, 2}, {1, 1}, {0, 0}, {3, 5}, 1, "II"};
  for (int flag : {0, kRowHasAbsorbingColumn, kRowPartnerCovered}) {
    for (int sense : {1, -1}) {
      SCOPED_TRACE(std::to_string(flag) + (sense > 0 ? " (min)" : " (max)"));
      build_classified(sense > 0 ? m : maximisation_twin(m));
      ASSERT_FALSE(HasFatalFailure());
      ctx.lpdata.row_flags[0] &=
          ~(kRowHasAbsorbingColumn | kRowPartnerCovered | kRowActsLess | kRowActsGreater);
      set_row_flag(0, flag, flag != 0);
      std::vector<int> map(2, 99);
      const int rows[] = {0};
      const double x[] = {1, 1};
      bnbround_pick_row_repair_columns(&ctx, rows, 1, x, map.data());
      EXPECT_EQ(map, (std::vector<int>{flag ? 2 : 0, 0}));
      std::vector<int> area(2, 99);
      RepairColumnMap lazy;
      bnbround_begin_repair_map(&ctx, rows, 1, x, area.data(), &lazy);
      EXPECT_EQ(bnbround_repair_map_entry(&lazy, 1), 0);
      EXPECT_EQ(bnbround_repair_map_entry(&lazy, 0), flag ? 2 : 0);
    }
  }
}

TEST_F(RowRepairMapsTest, RepairRowsAreTheRowsWithAColumnThatMayTakeUpTheirChange) {
  // Row 0: x0 + x1 (type) 1 over two integers in [0, 3], each in that row only; row 1: x0 <= 3
  // keeps x0 in two rows, so that x1 is the one column of row 0 alone.
  struct Case {
    const char *name;
    char type;
    int class0, class1, flag;
    bool listed;
  } cases[] = {
      {"a column that rises freely", 'G', kColLockedDown, kColLockedBoth, 0, true},
      {"a column that falls freely", 'L', kColLockedBoth, kColLockedUp, 0, true},
      {"no column with a free side", 'G', kColLockedBoth, kColLockedBoth, 0, false},
      {"a nonlinear row", 'G', kColLockedDown, kColLockedDown, kRowNonlinear, false},
      {"an equality without a flag", 'E', kColLockedDown, kColLockedDown, 0, false},
      {"an equality whose partner is covered", 'E', kColLockedBoth, kColLockedBoth,
       kRowPartnerCovered, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    build_classified({{{1, 1}, {1, 0}}, std::string(1, c.type) + "L", {1, 3}, {1, 1}, {0, 0},
                      {3, 3}, 1, "II"});
    ASSERT_FALSE(HasFatalFailure());
    ctx.heuristics.round_class[0] = c.class0;
    ctx.heuristics.round_class[1] = c.class1;
    ctx.lpdata.row_flags[0] &=
        ~(kRowHasAbsorbingColumn | kRowPartnerCovered | kRowActsLess | kRowActsGreater);
    set_row_flag(0, c.flag, c.flag != 0);
    std::vector<int> rows = {99};
    bnbround_list_repair_rows(&ctx, &rows);
    EXPECT_EQ(std::find(rows.begin(), rows.end(), 0) != rows.end(), c.listed);
    EXPECT_EQ(std::find(rows.begin(), rows.end(), 99), rows.end());
  }
}

TEST_F(RowRepairMapsTest, NoRepairRowsLeaveTheMapAlone) {
  const DenseLp m{{{1, 1}}, "L", {2}, {1, 1}, {0, 0}, {3, 3}, 1, "II"};
  build_classified(m);
  ASSERT_FALSE(HasFatalFailure());
  std::vector<int> map = {7};
  const double x[] = {1, 1};
  bnbround_pick_row_repair_columns(&ctx, nullptr, 0, x, map.data());
  EXPECT_EQ(map, std::vector<int>{7});
}

TEST_F(RowRepairMapsTest, ConeRowMapKeepsTheMemberOfLargestValue) {
  // Row 0: y0 - y1 + x = 1 with the continuous cone members y0, y1 in that row only.
  struct Case {
    const char *name;
    bool cones;
    std::vector<double> point;
    int found, entry;
  } cases[] = {
      {"y1 larger: negative coefficient", true, {0.5, 2, 1}, 2, ~1},
      {"y0 larger: positive coefficient", true, {3, 2, 1}, 2, 1},
      {"y1 too close to zero", true, {0.5, 5e-6, 1}, 1, 1},
      {"no cone columns: map untouched", false, {0.5, 2, 1}, 0, 7},
  };
  const DenseLp m{{{1, -1, 1}}, "E", {1}, {1, 1, 1}, {0, 0, 0}, {5, 5, 1}, 1, "CCI"};
  for (const Case &c : cases) {
    for (int sense : {1, -1}) {
      SCOPED_TRACE(std::string(c.name) + (sense > 0 ? " (min)" : " (max)"));
      build_classified(sense > 0 ? m : maximisation_twin(m));
      ASSERT_FALSE(HasFatalFailure());
      ctx.lpdata.cone_count = c.cones ? 1 : 0;
      ctx.lpdata.cone_members = c.cones ? 2 : 0;
      if (c.cones)
        ctx.lpdata.col_flags[0] |= kColConeMember, ctx.lpdata.col_flags[1] |= kColConeMember;
      ctx.work.cone_row_map = {7};
      EXPECT_EQ(bnbround_map_cone_rows(&ctx, c.point.data()), c.found);
      EXPECT_EQ(ctx.work.cone_row_map, std::vector<int>{c.entry});
    }
  }
}

}  // namespace
