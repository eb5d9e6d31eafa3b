// Upper bounds from the root's row duals: a variable-bound row x >= 2 y (or its complement form
// x >= 2 (1 - y)) with dual weight w leaves a point that beats the cutoff a slack of at most the
// gap over w, which caps the continuous x at 2 plus that slack; rows whose weight does not fit
// their sense, small weights, integer partners and a missing cutoff cap nothing. The upper link
// row's weight raises a link record's lower link row.
#include "mip/propagation/dual_link_bounds.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/sparse_matrix.h"
#include "mipdata/bb_records.h"
#include "model/solver_model.h"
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

// x >= 2 y and x <= 100 y (the record's lower and upper link rows), x in [0, 100]: the upper
// row's dual weight -w leaves a point that beats the cutoff a slack 100 y - x of at most the gap
// over w, so with y = 1 such a point has x >= 100 - that slack, and the lower row becomes
// x >= t y with the record's value t (an integer x: the whole value at or above). Small
// weights, no cutoff, the caller's own model, a row the tree changed and a record without its
// upper row change nothing.
TEST(DualLinkCoefficients, TheUpperRowsSlackRaisesTheLowerLink) {
  const double t = 100 - (1 + 1e-5) / (0.99 * 2);
  const struct {
    const char *what;
    const char *var_types;
    double weight;
    bool cutoff, own_model;
    int lower_flags, upper_row;
    double coefficient;  // y's in the lower row, -2 when left alone
  } cases[] = {
      {"a continuous x", "CB", 2, true, true, 0, 1, -t},
      {"an integer x", "IB", 2, true, true, 0, 1, -100},
      {"a weight too small to count", "CB", 1e-4, true, true, 0, 1, -2},
      {"no cutoff", "CB", 2, false, true, 0, 1, -2},
      {"the caller's model", "CB", 2, true, false, 0, 1, -2},
      {"a row the tree changed", "CB", 2, true, true, kRowCoefChanged, 1, -2},
      {"no upper link row", "CB", 2, true, true, 0, -1, -2},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const DenseLp lp{{{1, -2}, {1, -100}}, "GL", {0, 0}, {1, 0}, {0, 0}, {100, 1}, 1,
                     c.var_types};
    TinyMip mip;
    ASSERT_EQ(mip.build(lp), 0);
    MipBnbContext &ctx = mip.ctx;
    ctx.rcdata.rc_data_valid = 1;
    ctx.rcdata.row_dual_weight = {1, static_cast<float>(-c.weight)};  // a <= row's is negative
    ctx.rcdata.root_objective = 0;
    ctx.settings.redcost_fix_cutoff = 0.99;
    if (c.cutoff) ctx.outcome.mip_status = 3, ctx.incumbent.incumbent_obj = 1;
    if (c.own_model) ctx.orig_model = mip.model;
    ctx.lpdata.row_flags[0] |= c.lower_flags;
    ctx.branch.implied_lower_list = {ImpliedLowerRecord{1, 0, 0, c.upper_row, 2}};
    int error = 0;
    const bool changes = c.coefficient != -2;
    EXPECT_EQ(bandb_dual_link_coefficients(&ctx, &error), changes ? 1 : 0);
    EXPECT_EQ(error, 0);
    const SparseMatrix *rows = ctx.lpdata.row_matrix;
    EXPECT_NEAR(rows->value[rows->start[0] + 1], c.coefficient, 1e-9);
    const SolverModel *m = mip.model;
    EXPECT_NEAR(m->a_values[m->col_begin[1]], c.coefficient, 1e-9) << "the working model's";
    EXPECT_NEAR(ctx.branch.implied_lower_list[0].value, changes ? -c.coefficient : 2, 1e-9);
    EXPECT_EQ(ctx.rcdata.row_dual_weight[0], changes ? 0 : 1);
    EXPECT_EQ(ctx.node.row_rhs[0], 0);
  }
}

}  // namespace
