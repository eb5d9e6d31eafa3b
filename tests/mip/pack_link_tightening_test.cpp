// Pack-link bounds: a row whose positive side is made of columns switched by the binaries of one
// set-packing row bounds the columns of its other side by the largest single literal's share;
// rows whose side is not of that form keep their bounds; the root tightening reaches the rule.
#include "mip/propagation/pack_link_tightening.h"

#include <gtest/gtest.h>

#include <vector>

#include "mip/analysis/bound_links.h"
#include "mip/propagation/root_tightening.h"
#include "model/solver_model.h"
#include "tests/mip_aid/tiny_mip.h"

namespace {

constexpr int kDefaultTreeLevel = 686;
constexpr int kY1 = 0, kY2 = 1, kX1 = 2, kX2 = 3, kZ = 4;

// y1 + y2 <= 1 over binaries; x1 <= 5 y1 and x2 <= 5 y2 over x in [0, 5]; z in [0, 20] with
// 2 x1 + 3 x2 - z >= b (or its negation as a <= row). At most one of x1, x2 is on, so
// z <= max(10, 15) - b, where the activity alone gives 25 - b.
DenseLp model(bool less, double b, char z_type) {
  const double s = less ? -1 : 1;
  return DenseLp{{{1, 1, 0, 0, 0}, {-5, 0, 1, 0, 0}, {0, -5, 0, 1, 0}, {0, 0, 2 * s, 3 * s, -s}},
                 less ? "LLLL" : "LLLG",
                 {1, 0, 0, s * b},
                 {0, 0, 0, 0, 0},
                 {0, 0, 0, 0, 0},
                 {1, 1, 5, 5, 20},
                 1,
                 std::string("BBCC") + z_type};
}

// The marks and links the root analysis would give the fixture.
void link(TinyMip &mip) {
  BnbBranchState &br = mip.ctx.branch;
  br.col_pack_row.assign(5, 0);
  br.col_pack_row[kY1] = br.col_pack_row[kY2] = 1;
  br.col_partner.assign(5, 0);
  br.col_partner[kX1] = kY1 + 1, br.col_partner[kX2] = kY2 + 1;
  mip.ctx.lpdata.row_class[3] = kRowContinuous;
  mip.ctx.lpdata.row_flags[3] |= kRowFlowStructure;
}

TEST(PackLinkTightening, BoundsTheOtherSideByTheLargestLiteral) {
  const struct {
    const char *what;
    bool less;
    double b;
    char z_type;
    void (*change)(TinyMip &);
    double z_upper;
  } cases[] = {
      {"a >= row", false, 0, 'C', [](TinyMip &) {}, 15},
      {"the same row as a <= row", true, 0, 'C', [](TinyMip &) {}, 15},
      {"an integer z, rounded down", false, 0.5, 'I', [](TinyMip &) {}, 14},
      {"literals of two set-packing rows", false, 0, 'C',
       [](TinyMip &m) { m.ctx.branch.col_pack_row[kY2] = 2; }, 20},
      {"the complement's orientation", false, 0, 'C',
       [](TinyMip &m) { m.ctx.branch.col_pack_row[kY2] = -1; }, 20},
      {"a positive column without a link", false, 0, 'C',
       [](TinyMip &m) { m.ctx.branch.col_partner[kX2] = 0; }, 20},
      {"one literal for both", false, 0, 'C',
       [](TinyMip &m) { m.ctx.branch.col_partner[kX2] = kY1 + 1; }, 20},
      {"a link to a general integer", false, 0, 'C',
       [](TinyMip &m) { m.ctx.branch.col_partner_coef.assign(5, 0), m.ctx.branch.col_partner_coef[kX1] = 2; },
       20},
      {"a row without the flow mark", false, 0, 'C',
       [](TinyMip &m) { m.ctx.lpdata.row_flags[3] &= ~kRowFlowStructure; }, 20},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    TinyMip mip;
    ASSERT_EQ(mip.build(model(c.less, c.b, c.z_type)), 0);
    link(mip);
    c.change(mip);
    std::vector<double> lower = mip.ctx.node.col_lower, upper = mip.ctx.node.col_upper;
    EXPECT_EQ(bandb_pack_link_tightening(&mip.ctx, lower.data(), upper.data()),
              c.z_upper < 20 ? 1 : 0);
    EXPECT_NEAR(upper[kZ], c.z_upper, 1e-9);
    EXPECT_EQ(upper[kX1], 5);
    EXPECT_EQ(upper[kX2], 5);
    if (c.z_type == 'I') {
      EXPECT_EQ(mip.ctx.ipdata.int_upper[bnb_int_index(&mip.ctx, kZ)], c.z_upper);
    }
  }
}

// The root tightening runs the rule when the integer pass finds nothing: z's clear tightening
// reaches the global bounds, and the working model keeps 20. Without bit 0x2 nothing runs.
TEST(PackLinkTightening, TheRootTighteningReachesIt) {
  for (const bool on : {false, true}) {
    TinyMip mip;
    ASSERT_EQ(mip.build(model(false, 0, 'C')), 0);
    link(mip);
    mip.ctx.settings.prelevel_tree = (kDefaultTreeLevel & ~0x20) & (on ? ~0 : ~0x2);
    mip.ctx.structure.row_slack_cap.assign(mip.rows(), 1e30);
    int error = 0;
    bandb_root_tighten_bounds(&mip.ctx, &error);
    EXPECT_EQ(error, 0);
    EXPECT_NEAR(mip.ctx.node.col_upper[kZ], on ? 15 : 20, 1e-9) << on;
    EXPECT_EQ(mip.model->upper[kZ], 20) << on;
  }
}

}  // namespace
