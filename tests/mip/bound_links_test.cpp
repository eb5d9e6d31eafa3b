// The variable-bound links of the root: which literal is primary and how it is stored, when the
// array doubles, and random models where every stored link holds at every feasible point (the
// enumeration oracle checks x <= u l for each link of x to literal l).
#include "mip/analysis/bound_links.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "mip/context/bnb_context.h"
#include "tests/mip/root_structure_fixture.h"
#include "tests/mip_aid/validity_oracle.h"
#include "tests/presolve/lp_model.h"

namespace {

struct BoundLinks : RootStructureFixture {
  void build(const DenseLp &lp, const std::vector<double> &root_x = {}) {
    ASSERT_NO_FATAL_FAILURE(load(lp));
    ctx.relax.snapshot.x = root_x.empty() ? std::vector<double>(lp.costs.size(), 0.5) : root_x;
    ASSERT_EQ(bandb_build_bound_links(&ctx), 0);
  }
};

// Adds column j's row x_j - u y <= 0 (or x_j + u y <= u for the complement of y).
void add_switch_row(DenseLp *lp, int j, int y, double u, bool complement) {
  std::vector<double> row(lp->costs.size(), 0.0);
  row[j] = 1;
  row[y] = complement ? u : -u;
  lp->a.push_back(row);
  lp->types += 'L';
  lp->rhs.push_back(complement ? u : 0);
}

TEST_F(BoundLinks, APureBinaryModelGetsNone) {
  ASSERT_NO_FATAL_FAILURE(build(
      DenseLp{{{1, -1, 0}, {0, 1, 1}}, "LL", {0, 1}, {1, 1, 1}, {0, 0, 0}, {1, 1, 1}, 1, "III"}));
  EXPECT_TRUE(ctx.branch.col_partner.empty());
}

// Column x (0) in [0, 10] with binaries y1, y2, y3 (1, 2, 3): x <= 10 y1, x <= 10 y2 and
// x <= 10 (1 - y3). Root weights 0.3 for y1, 0.7 for y2, 1 - 0.6 for the complement of y3.
// The primary is the lightest literal; a later one only fills an empty second slot.
TEST_F(BoundLinks, TheLightestLiteralIsPrimary) {
  DenseLp lp{{}, "", {}, {1, 1, 1, 1}, {0, 0, 0, 0}, {10, 1, 1, 1}, 1, "CIII"};
  add_switch_row(&lp, 0, 1, 10, false);
  add_switch_row(&lp, 0, 2, 10, false);
  ASSERT_NO_FATAL_FAILURE(build(lp, {5, 0.3, 0.7, 0.6}));
  const int n = 4;
  ASSERT_EQ(ctx.branch.col_partner.size(), 2u * n) << "one of one linked column has two";
  EXPECT_EQ(ctx.branch.col_partner[0], -(1 + 1)) << "y1, negated: two candidates";
  EXPECT_EQ(ctx.branch.col_partner[n + 0], 2 + 1) << "y2 second";
  EXPECT_EQ(ctx.branch.col_links_single, 0);
  add_switch_row(&lp, 0, 3, 10, true);
  ASSERT_NO_FATAL_FAILURE(build(lp, {5, 0.3, 0.7, 0.6}));
  EXPECT_EQ(ctx.branch.col_partner[0], -(1 + 1));
  EXPECT_EQ(ctx.branch.col_partner[n + 0], -(2 + 1))
      << "a third candidate lighter than the second does not replace it; negated: three";
}

// Twenty continuous columns switched by y_a, the first `multi` of them also by y_b: ten of
// twenty with two candidates keep one array, eleven make it double.
TEST_F(BoundLinks, ElevenMultiLinkedColumnsDoubleTheArray) {
  for (const int multi : {10, 11}) {
    SCOPED_TRACE(multi);
    const int n = 22, ya = 20, yb = 21;
    DenseLp lp{{},
               "",
               {},
               std::vector<double>(n, 1.0),
               std::vector<double>(n, 0.0),
               std::vector<double>(n, 5.0),
               1,
               std::string(20, 'C') + "II"};
    lp.upper[ya] = lp.upper[yb] = 1;
    for (int j = 0; j < 20; ++j) add_switch_row(&lp, j, ya, 5, false);
    for (int j = 0; j < multi; ++j) add_switch_row(&lp, j, yb, 5, false);
    ASSERT_NO_FATAL_FAILURE(build(lp));
    EXPECT_EQ(ctx.branch.col_partner.size(), multi == 10 ? size_t{n} : 2u * n);
  }
}

// Random MIPs with switching rows of one column, of a group (class 7) and rows that hand a
// switched column's literal on: every stored literal l of a column x bounds it as x <= u l.
TEST_F(BoundLinks, EveryStoredLinkHoldsAtEveryFeasiblePoint) {
  int links = 0;
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE(seed);
    DenseLp lp = oracle_random_mip(seed, 5, 4, 2);
    for (int y = 0; y < 3; ++y) lp.upper[y] = 1;
    const int c0 = 5;
    add_switch_row(&lp, c0, seed % 3, 4, seed % 2 == 0);
    add_switch_row(&lp, c0 + 1, (seed + 1) % 3, 4, seed % 4 == 1);
    std::vector<double> group(lp.costs.size(), 0.0);
    group[c0 + 2] = 1;
    group[c0 + 3] = 2;
    group[seed % 3] = -(4 + static_cast<double>(seed % 5));  // room for both only with y at 1
    if (seed % 2) group[c0 + 1] = -1;  // ... or beside the negative entry: no link then
    lp.a.push_back(group);
    lp.types += 'L';
    lp.rhs.push_back(0);
    std::vector<double> hand_on(lp.costs.size(), 0.0);
    hand_on[c0 + 3] = 1;
    hand_on[c0] = -1;
    lp.a.push_back(hand_on);
    lp.types += 'L';
    lp.rhs.push_back(0);
    ASSERT_NO_FATAL_FAILURE(build(lp));
    const int n = static_cast<int>(lp.costs.size());
    const std::vector<int> &partner = ctx.branch.col_partner;
    std::vector<OracleCut> cuts;
    for (size_t slot = 0; slot < partner.size(); ++slot) {
      const int x = static_cast<int>(slot % n), code = std::abs(partner[slot]);
      if (code == 0 || (!ctx.branch.col_partner_coef.empty() && ctx.branch.col_partner_coef[x]))
        continue;
      const int literal = code - 1, y = literal % n;
      const bool complement = literal >= n;
      const double u = lp.upper[x];
      cuts.push_back(OracleCut{{x, y}, {1, complement ? u : -u}, 'L', complement ? u : 0});
    }
    links += static_cast<int>(cuts.size());
    const std::vector<OracleVerdict> verdicts = oracle_check_cuts(lp, cuts, lp.lower, lp.upper);
    for (size_t k = 0; k < cuts.size(); ++k)
      EXPECT_TRUE(verdicts[k].valid && verdicts[k].error.empty())
          << "link of column " << cuts[k].cols[0] << " to literal of " << cuts[k].cols[1];
  }
  EXPECT_GT(links, 150) << "the rows made links";
}

}  // namespace
