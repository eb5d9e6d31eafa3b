// Upper bounds from the root's row duals: a variable-bound row x >= 2 y (or its complement form
// x >= 2 (1 - y)) with dual weight w leaves a point that beats the cutoff a slack of at most the
// gap over w, which caps the continuous x at 2 plus that slack; rows whose weight does not fit
// their sense, small weights, integer partners and a missing cutoff cap nothing.
#include "mip/propagation/dual_link_bounds.h"

#include <gtest/gtest.h>

#include <vector>

#include "mipdata/bb_records.h"
#include "tests/mip_aid/tiny_mip.h"

namespace {

struct LinkCase {
  const char *what;
  std::vector<double> row;  // coefficients of x and y
  double rhs;
  const char *var_types;
  double weight;  // the root's dual weight of the row
  bool cutoff;
  double cap;  // expected upper bound of x; 100 when left alone
};

TEST(DualLinkBounds, CapsThePartnerOfABinaryBySlackUnderTheGap) {
  // gap 1, factor 0.99 (relative gap 1/2), margin 1 + 1e-5: the slack is at most
  // (1 + 1e-5) / (0.99 w).
  const double slack_w2 = (1 + 1e-5) / (0.99 * 2);
  const LinkCase cases[] = {
      {"x >= 2 y", {1, -2}, 0, "CB", 2, true, 2 + slack_w2},
      {"x >= 2 (1 - y)", {1, 2}, 2, "CB", 2, true, 2 + slack_w2},
      {"a weight of the wrong sign", {1, -2}, 0, "CB", -2, true, 100},
      {"a weight too small to count", {1, -2}, 0, "CB", 1e-4, true, 100},
      {"an integer partner", {1, -2}, 0, "IB", 2, true, 100},
      {"no cutoff", {1, -2}, 0, "CB", 2, false, 100},
  };
  for (const LinkCase &c : cases) {
    const DenseLp lp{{c.row}, "G", {c.rhs}, {1, 0}, {0, 0}, {100, 1}, 1, c.var_types};
    TinyMip mip;
    ASSERT_EQ(mip.build(lp), 0) << c.what;
    MipBnbContext &ctx = mip.ctx;
    ctx.lpdata.row_class.assign(2, 0);
    ctx.lpdata.row_class[0] = static_cast<char>(kRowVariableBound);
    ctx.rcdata.rc_data_valid = 1;
    ctx.rcdata.row_dual_weight = {static_cast<float>(c.weight)};
    ctx.rcdata.root_objective = 0;
    ctx.settings.redcost_fix_cutoff = 0.99;
    if (c.cutoff) ctx.outcome.mip_status = 3, ctx.incumbent.incumbent_obj = 1;
    std::vector<double> lower = ctx.node.col_lower, upper = ctx.node.col_upper;
    const int changed = bandb_dual_link_bounds(&ctx, lower.data(), upper.data());
    EXPECT_EQ(changed, c.cap < 100 ? 1 : 0) << c.what;
    EXPECT_NEAR(upper[0], c.cap, 1e-9) << c.what;
    EXPECT_EQ(lower, ctx.node.col_lower) << c.what;
  }
}

}  // namespace
