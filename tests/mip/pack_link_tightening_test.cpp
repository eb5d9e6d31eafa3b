// Pack-link bounds: a row whose positive side is made of columns switched by the binaries of one
// set-packing row bounds the columns of its other side by the largest single literal's share;
// rows whose side is not of that form keep their bounds; the bounds keep every point of random
// rows; the root tightening reaches the rule.
#include "mip/propagation/pack_link_tightening.h"

#include <gtest/gtest.h>

#include <vector>

#include "mip/analysis/bound_links.h"
#include "mip/propagation/root_tightening.h"
#include "model/solver_model.h"
#include "tests/mip_aid/tiny_mip.h"
#include "tests/mip_aid/validity_oracle.h"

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
       [](TinyMip &m) {
         m.ctx.branch.col_partner_coef.assign(5, 0);
         m.ctx.branch.col_partner_coef[kX1] = 2;
       },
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

// Random rows over three switched columns: y1 + y2 + y3 <= 1, x_k <= u_k y_k (u_k in 2..5),
// z1 continuous in [0, 20], z2 integer in [0, 10], and a >= row (or its <= negation) of
// positive coefficients on the x and negative ones on z1 and z2, with one x or z sometimes out.
// Every upper bound the rule gives holds at every point of the model (the oracle checks
// z <= bound as a cut), and the rule fires on a good share of the seeds.
TEST(PackLinkTightening, KeepsEveryPointOfRandomRows) {
  int fired = 0;
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    uint32_t state = seed * 2654435761u;
    const auto draw = [&state](int lo, int hi) {
      state = state * 1664525u + 1013904223u;
      return lo + static_cast<int>((state >> 16) % static_cast<uint32_t>(hi - lo + 1));
    };
    // Columns y1 y2 y3 x1 x2 x3 z1 z2.
    DenseLp lp{{{1, 1, 1, 0, 0, 0, 0, 0}}, "L", {1}, std::vector<double>(8, 0),
               std::vector<double>(8, 0), {1, 1, 1, 5, 5, 5, 20, 10}, 1, "BBBCCCCI"};
    for (int k = 0; k < 3; ++k) {
      std::vector<double> row(8, 0);
      row[k] = -draw(2, 5), row[3 + k] = 1;
      lp.a.push_back(row), lp.types += 'L', lp.rhs.push_back(0);
    }
    const bool less = draw(0, 1) == 1;
    const double s = less ? -1 : 1;
    std::vector<double> row(8, 0);
    for (int k = 3; k < 6; ++k) row[k] = s * draw(0, 4);
    row[6] = -s * draw(0, 3), row[7] = -s * draw(1, 3);
    lp.a.push_back(row), lp.types += less ? 'L' : 'G', lp.rhs.push_back(s * draw(-3, 3));
    TinyMip mip;
    ASSERT_EQ(mip.build(lp), 0);
    BnbBranchState &br = mip.ctx.branch;
    br.col_pack_row.assign(8, 0);
    br.col_pack_row[0] = br.col_pack_row[1] = br.col_pack_row[2] = 1;
    br.col_partner.assign(8, 0);
    for (int k = 0; k < 3; ++k) br.col_partner[3 + k] = k + 1;
    mip.ctx.lpdata.row_class[4] = kRowMixed;
    mip.ctx.lpdata.row_flags[4] |= kRowFlowStructure;
    std::vector<double> lower = mip.ctx.node.col_lower, upper = mip.ctx.node.col_upper;
    fired += bandb_pack_link_tightening(&mip.ctx, lower.data(), upper.data());
    for (int j = 0; j < 8; ++j) {
      if (upper[j] == lp.upper[j]) continue;
      OracleCut cut;
      cut.cols = {j}, cut.coefs = {1}, cut.sense = 'L', cut.rhs = upper[j];
      const OracleVerdict v = oracle_check_cut(lp, cut, lp.lower, lp.upper);
      EXPECT_TRUE(v.valid && v.error.empty()) << "seed " << seed << ", column " << j;
    }
  }
  EXPECT_GT(fired, 10);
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
