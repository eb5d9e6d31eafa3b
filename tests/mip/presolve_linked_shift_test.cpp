// The lower-bound shift of the columns a binary switches: which flagged columns are shifted to
// start at zero (bounds and the largest coefficient met so far keep the shift well scaled), and
// the postsolve giving them their values back.
#include "mippresolve/presolve_linked_shift.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mipdata/column_classes.h"
#include "tests/presolve/mip_dense_work.h"
#include "tests/presolve/mip_replay.h"

namespace {

struct LinkedShift : DenseMipWork {
  int run() { return mippre_shift_linked_lower_bounds(&ctx(), &stack()); }
};

TEST_F(LinkedShift, FlaggedColumnsWithWellScaledBoundsAreShifted) {
  struct Case {
    std::string name;
    double lower, upper, coef;
    bool flagged, shifted;
  };
  const std::vector<Case> cases = {
      {"l 5, u 20, coefficients up to 100", 5, 20, 100, true, true},
      {"a coefficient of 3000", 5, 20, 3000, true, false},
      {"l -10000 with coefficients below 1", -10000, 20, 0.5, true, true},
      {"l -10000.5", -10000.5, 20, 0.5, true, false},
      {"l 0", 0, 20, 1, true, false},
      {"u 10000", 5, 10000, 1, true, false},
      {"not flagged", 5, 20, 1, false, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    // Column 0 is the switched column, column 1 its binary: x - u b <= 0, x - l b >= 0.
    load(DenseLp{{{c.coef, -c.upper * c.coef}, {c.coef, -c.lower * c.coef}},
                 "LG",
                 {0, 0},
                 {1, 1},
                 {c.lower, 0},
                 {c.upper, 1},
                 1,
                 "CB"});
    if (c.flagged) lp().col_flags[0] |= kColOffsetSwitched;
    EXPECT_EQ(run(), c.shifted ? 1 : 0);
    EXPECT_DOUBLE_EQ(ctx().lower[0], c.shifted ? 0 : c.lower);
    if (!c.shifted) continue;
    EXPECT_DOUBLE_EQ(ctx().upper[0], c.upper - c.lower);
    std::vector<double> x = {0, 1};
    ASSERT_EQ(replay_mip_records(stack(), &x), "");
    EXPECT_DOUBLE_EQ(x[0], c.lower);
  }
}

// The largest coefficient is kept over the whole scan: after a column with a coefficient of
// 3000, one with lower bound 5 and coefficient 1 is refused too.
TEST_F(LinkedShift, TheLargestCoefficientCarriesOverToLaterColumns) {
  load(DenseLp{{{3000, 0}, {0, 1}}, "LL", {1e5, 100}, {1, 1}, {5, 5}, {20, 20}, 1, "CC"});
  lp().col_flags[0] |= kColOffsetSwitched;
  lp().col_flags[1] |= kColOffsetSwitched;
  EXPECT_EQ(run(), 0);
  fresh();
  load(DenseLp{{{0, 3000}, {1, 0}}, "LL", {1e5, 100}, {1, 1}, {5, 5}, {20, 20}, 1, "CC"});
  lp().col_flags[0] |= kColOffsetSwitched;
  lp().col_flags[1] |= kColOffsetSwitched;
  EXPECT_EQ(run(), 1);
  EXPECT_DOUBLE_EQ(ctx().lower[0], 0);
  EXPECT_DOUBLE_EQ(ctx().lower[1], 5);
}

}  // namespace
