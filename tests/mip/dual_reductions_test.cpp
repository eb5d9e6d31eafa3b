// Dual reductions: on random integer MIPs with set-packing and set-covering rows, and on random
// ones with a knapsack row and a row with an odd binary, the root's reductions and the integer
// pass's dual section keep an optimum (enumeration) and the activity sums equal a recompute; the
// pair rule drops the dearer literal (of two equal ones the other column's), the single-row rule
// fixes a column at the bound its objective prefers in both working bounds, and a dual bound caps a
// column where every row it could violate holds.
#include "mip/propagation/dual_reductions.h"

#include <gtest/gtest.h>

#include <vector>

#include "mip/propagation/node_bound_propagation.h"
#include "mipdata/bblpdata.h"
#include "model/solver_model.h"
#include "tests/mip/enumerated_optimum.h"
#include "tests/mip_aid/tiny_mip.h"
#include "tests/mip_aid/validity_oracle.h"

namespace {

// A random pure integer MIP with a packing row and a covering row over its first columns made
// 0-1, and costs of both signs.
DenseLp random_model(uint32_t seed) {
  DenseLp lp = oracle_random_mip(seed, 6, 0, 3);
  const int n = static_cast<int>(lp.costs.size());
  for (int j = 0; j < 4; ++j) lp.upper[j] = 1;
  std::vector<double> pack(n, 0), cover(n, 0);
  pack[0] = pack[1] = 1, pack[2] = seed % 2 ? 1 : 0;
  cover[2] = cover[3] = 1;
  lp.a.push_back(pack), lp.types += 'L', lp.rhs.push_back(1);
  lp.a.push_back(cover), lp.types += 'G', lp.rhs.push_back(1);
  for (int j = 0; j < n; ++j) lp.costs[j] = double((seed * 5 + j * 7) % 7) - 3;
  // Every row keeps a feasible point: the random rows were built around one, which the packing
  // and covering rows may exclude; then the test skips the model.
  return lp;
}

// Columns 0-3 (0-1) and 6 (integer in [0, 2]) in a knapsack row of random coefficients of both
// signs, L or G; columns 4, 5 (unit) and 7 (odd, coefficient -2 or -3) in a row with an odd
// binary, L or G; columns 6 and 7 also in a third row. Costs of both signs.
DenseLp random_knapsack_model(uint32_t seed) {
  uint32_t state = seed * 2654435761u + 12345u;
  const auto next = [&state](int range) {
    state = state * 1664525u + 1013904223u;
    return static_cast<int>((state >> 16) % static_cast<uint32_t>(range));
  };
  std::vector<double> knap(8, 0), odd(8, 0), link(8, 0);
  for (int j : {0, 1, 2, 3, 6}) knap[j] = (next(6) + 1) * (next(5) == 0 ? -1 : 1);
  const bool odd_greater = next(2) == 1;
  const double s = odd_greater ? -1 : 1;
  odd[4] = odd[5] = s, odd[7] = -s * (2 + next(2));
  link[6] = link[7] = 1;
  const bool knap_less = next(2) == 0;
  DenseLp lp;
  lp.a = {knap, odd, link};
  lp.types = std::string(knap_less ? "L" : "G") + (odd_greater ? "G" : "L") + "L";
  lp.rhs = {double(next(9) + (knap_less ? 2 : 1)), s * next(2), double(1 + next(2))};
  for (int j = 0; j < 8; ++j) lp.costs.push_back(double(next(9)) - 4);
  lp.lower.assign(8, 0);
  lp.upper = {1, 1, 1, 1, 1, 1, 2, 1};
  lp.sense = next(2) == 0 ? 1 : -1;
  lp.var_types = "IIIIIIII";
  return lp;
}

std::vector<int> redundant_rows(TinyMip &mip) {
  std::vector<int> marks(mip.rows(), 0);
  EXPECT_EQ(
      bandb_check_row_activities(&mip.ctx, &mip.ctx.lpdata, 1e-6, 1e-10, marks.data(),
                                 mip.ctx.node.col_lower.data(), mip.ctx.node.col_upper.data()),
      0);
  return marks;
}

void expect_sums_fresh(TinyMip &mip, const std::vector<double> &lower,
                       const std::vector<double> &upper) {
  BbLpData copy = mip.ctx.lpdata;
  std::vector<double> work(mip.rows() + 1);
  ASSERT_EQ(bblpdata_reset_rows(&copy, mip.model, work.data(), 0, lower.data(), upper.data(),
                                mip.ctx.ipdata.int_map.data(), mip.ctx.ipdata.int_lower.data(),
                                mip.ctx.ipdata.int_upper.data()),
            1);
  for (int i = 0; i < mip.rows(); ++i) {
    if (mip.ctx.lpdata.row_flags[i] & kRowStale) continue;
    EXPECT_NEAR(mip.ctx.lpdata.min_residual[i], copy.min_residual[i], 1e-9) << i;
    EXPECT_NEAR(mip.ctx.lpdata.max_residual[i], copy.max_residual[i], 1e-9) << i;
  }
}

std::vector<double> int_bounds(const TinyMip &mip, bool lower) {
  std::vector<double> b(mip.cols());
  for (int j = 0; j < mip.cols(); ++j) {
    const int p = bnb_int_index(&mip.ctx, j);
    b[j] = lower ? mip.ctx.ipdata.int_lower[p] : mip.ctx.ipdata.int_upper[p];
  }
  return b;
}

TEST(DualReductions, RootReductionsKeepAnOptimum) {
  int checked = 0, reduced = 0;
  for (uint32_t seed = 1; seed <= 80; ++seed) {
    const DenseLp lp = random_model(seed);
    const double optimum = enumerated_optimum(lp, lp.lower, lp.upper);
    if (optimum >= 1e30) continue;
    TinyMip mip;
    ASSERT_EQ(mip.build(lp), 0);
    const std::vector<int> marks = redundant_rows(mip);
    std::vector<int> active(mip.cols(), 0);
    std::vector<double> lower = lp.lower, upper = lp.upper;
    int int_changed = 0;
    RootDualWork work;
    ASSERT_EQ(bandb_size_root_dual_work(&mip.ctx, &work), 0);
    const int n = bandb_root_dual_reductions(&mip.ctx, marks.data(), active.data(), &work,
                                             lower.data(), upper.data(), &int_changed);
    ++checked;
    reduced += n > 0;
    EXPECT_EQ(int_changed, n > 0 ? 1 : 0);
    EXPECT_EQ(enumerated_optimum(lp, int_bounds(mip, true), int_bounds(mip, false)), optimum)
        << "seed " << seed;
    EXPECT_EQ(lower, int_bounds(mip, true)) << "the working bounds follow, seed " << seed;
    EXPECT_EQ(upper, int_bounds(mip, false)) << "seed " << seed;
    expect_sums_fresh(mip, lp.lower, lp.upper);
  }
  EXPECT_GT(checked, 30);
  EXPECT_GT(reduced, 10);
}

TEST(DualReductions, KnapsackAndOddBinaryRulesKeepAnOptimum) {
  int checked = 0, reduced = 0;
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    const DenseLp lp = random_knapsack_model(seed);
    const double optimum = enumerated_optimum(lp, lp.lower, lp.upper);
    if (optimum >= 1e30) continue;
    TinyMip mip;
    ASSERT_EQ(mip.build(lp), 0);
    const std::vector<int> marks = redundant_rows(mip);
    std::vector<int> active(mip.cols(), 0);
    std::vector<double> lower = lp.lower, upper = lp.upper;
    int int_changed = 0;
    RootDualWork work;
    ASSERT_EQ(bandb_size_root_dual_work(&mip.ctx, &work), 0);
    reduced += bandb_root_dual_reductions(&mip.ctx, marks.data(), active.data(), &work,
                                          lower.data(), upper.data(), &int_changed);
    ++checked;
    EXPECT_EQ(enumerated_optimum(lp, lower, upper), optimum) << "seed " << seed;
    expect_sums_fresh(mip, lp.lower, lp.upper);
  }
  EXPECT_GT(checked, 150);
  EXPECT_GT(reduced, 300);
}

// Each column only in r0 (r1 never binds). An L row: the heaviest 0-1 column goes when the
// lighter ones at no more cost over-fill the row without it; a heavy column that pays more than
// the others stays. A G row: the lightest goes when the others, no dearer, still fill the row;
// a cheap light column that the others would replace at a higher cost stays.
TEST(DualReductions, KnapsackRuleDropsAColumnOthersStandInFor) {
  const struct {
    const char *what;
    char type;
    double a0, rhs, c0, c12;
    double up0;
  } cases[] = {
      {"L: the heavy column pays less", 'L', 5, 6, -4, -5, 0},
      {"L: the heavy column pays most", 'L', 5, 6, -100, -5, 1},
      {"G: the light column costs more", 'G', 1, 3, 2, 1, 0},
      {"G: the light column is cheapest", 'G', 1, 1, 1, 10, 1},
  };
  for (const auto &c : cases) {
    const DenseLp lp{{{c.a0, 3, 3}, {1, 1, 1}},
                     std::string(1, c.type) + "L",
                     {c.rhs, 5},
                     {c.c0, c.c12, c.c12},
                     {0, 0, 0},
                     {1, 1, 1},
                     1,
                     "BBB"};
    TinyMip mip;
    ASSERT_EQ(mip.build(lp), 0);
    const std::vector<int> marks = redundant_rows(mip);
    ASSERT_EQ(marks[1], 1);
    std::vector<int> active(3);
    std::vector<double> lower = lp.lower, upper = lp.upper;
    int int_changed = 0;
    RootDualWork work;
    ASSERT_EQ(bandb_size_root_dual_work(&mip.ctx, &work), 0);
    bandb_root_dual_reductions(&mip.ctx, marks.data(), active.data(), &work, lower.data(),
                               upper.data(), &int_changed);
    EXPECT_EQ(upper[0], c.up0) << c.what;
    EXPECT_EQ(enumerated_optimum(lp, lower, upper), enumerated_optimum(lp, lp.lower, lp.upper))
        << c.what;
  }
}

// x0 + x1 - 3 z <= 0, each column only there: x1 (cost 0) goes to 0 by the single-row rule;
// x0 pays 2 and z costs 1, so x0 = z = 1 is an optimum, which the pair rule fixes.
TEST(DualReductions, OddBinaryPairRuleSetsBothColumns) {
  const DenseLp lp{
      {{1, 1, -3}, {1, 1, 1}}, "LL", {0, 5}, {-2, 0, 1}, {0, 0, 0}, {1, 1, 1}, 1, "BBB"};
  TinyMip mip;
  ASSERT_EQ(mip.build(lp), 0);
  const std::vector<int> marks = redundant_rows(mip);
  std::vector<int> active(3);
  std::vector<double> lower = lp.lower, upper = lp.upper;
  int int_changed = 0;
  RootDualWork work;
  ASSERT_EQ(bandb_size_root_dual_work(&mip.ctx, &work), 0);
  bandb_root_dual_reductions(&mip.ctx, marks.data(), active.data(), &work, lower.data(),
                             upper.data(), &int_changed);
  EXPECT_EQ(lower, (std::vector<double>{1, 0, 1}));
  EXPECT_EQ(upper, (std::vector<double>{1, 0, 1}));
}

TEST(DualReductions, PassSectionKeepsAnOptimum) {
  int checked = 0, reduced = 0;
  for (uint32_t seed = 1; seed <= 160; ++seed) {
    const DenseLp lp = seed % 2 ? random_model(seed / 2 + 1) : random_knapsack_model(seed);
    const double optimum = enumerated_optimum(lp, lp.lower, lp.upper);
    if (optimum >= 1e30) continue;
    TinyMip mip;
    ASSERT_EQ(mip.build(lp), 0);
    const std::vector<int> marks = redundant_rows(mip);
    std::vector<int> active(mip.cols(), 0);
    std::vector<double> lower = lp.lower, upper = lp.upper;
    IntPassInput in;
    in.lower = lower.data(), in.upper = upper.data();
    in.redundant_rows = marks.data(), in.active_row_count = active.data();
    IntRecordTarget t;
    t.lower = lower.data(), t.upper = upper.data();
    int result = 0;
    ASSERT_EQ(bandb_dual_section(&mip.ctx, in, t, &result), 0);
    ++checked;
    reduced += result > 0;
    EXPECT_EQ(enumerated_optimum(lp, mip.lower(), mip.upper()), optimum) << "seed " << seed;
  }
  EXPECT_GT(checked, 60);
  EXPECT_GT(reduced, 20);
}

// x0 + x1 <= 1 (the only active row of both: r1 never binds), costs of a minimising model.
TEST(DualReductions, PairRuleDropsTheDearerLiteral) {
  const struct {
    const char *what;
    double c0, c1;
    double up0, up1;
  } cases[] = {
      {"the dearer is x0", -3, -5, 0, 1},
      {"the dearer is x1", -5, -3, 1, 0},
      {"equal costs: the other column", -4, -4, 1, 0},
  };
  for (const auto &c : cases) {
    const DenseLp lp{{{1, 1}, {1, 1}}, "LL", {1, 5}, {c.c0, c.c1}, {0, 0}, {1, 1}, 1, "BB"};
    TinyMip mip;
    ASSERT_EQ(mip.build(lp), 0);
    const std::vector<int> marks = redundant_rows(mip);
    ASSERT_EQ(marks[1], 1);
    std::vector<int> active(2);
    std::vector<double> lower = lp.lower, upper = lp.upper;
    int int_changed = 0;
    RootDualWork work;
    ASSERT_EQ(bandb_size_root_dual_work(&mip.ctx, &work), 0);
    EXPECT_EQ(bandb_root_dual_reductions(&mip.ctx, marks.data(), active.data(), &work, lower.data(),
                                         upper.data(), &int_changed),
              1)
        << c.what;
    EXPECT_EQ(upper[0], c.up0) << c.what;
    EXPECT_EQ(upper[1], c.up1) << c.what;
    EXPECT_EQ(lower[0] + lower[1], 0) << c.what;
  }
}

// x0 + x1 <= 1 is x0's only row; x1 also has r1: x1 - x2 <= 0, which lowering x1 never
// violates. A dearer x1 is dropped; a cheaper one stays, and the optimum with it.
TEST(DualReductions, DominanceDropsADearerLiteralWhoseOtherRowsAllowIt) {
  const struct { double c0, c1, up1; } cases[] = {{-5, -3, 0}, {-3, -5, 1}};
  for (const auto &c : cases) {
    const DenseLp lp{
        {{1, 1, 0}, {0, 1, -1}}, "LL", {1, 0}, {c.c0, c.c1, 0}, {0, 0, 0}, {1, 1, 1}, 1, "BBB"};
    TinyMip mip;
    ASSERT_EQ(mip.build(lp), 0);
    const std::vector<int> marks = redundant_rows(mip);
    std::vector<int> active(3);
    std::vector<double> lower = lp.lower, upper = lp.upper;
    int int_changed = 0;
    RootDualWork work;
    ASSERT_EQ(bandb_size_root_dual_work(&mip.ctx, &work), 0);
    bandb_root_dual_reductions(&mip.ctx, marks.data(), active.data(), &work, lower.data(),
                               upper.data(), &int_changed);
    EXPECT_EQ(upper[1], c.up1) << c.c1;
    EXPECT_EQ(enumerated_optimum(lp, lower, upper), enumerated_optimum(lp, lp.lower, lp.upper));
  }
}

// x integer in [0, 5] with cost -1 in one G row x + y >= 2 (y binary): raising x only helps, so x
// goes to 5; both working bounds show it.
TEST(DualReductions, SingleRowRuleFixesAtThePreferredBound) {
  const DenseLp lp{{{1, 1}, {1, -1}}, "GL", {2, 10}, {-1, 0}, {0, 0}, {5, 1}, 1, "IB"};
  TinyMip mip;
  ASSERT_EQ(mip.build(lp), 0);
  const std::vector<int> marks = redundant_rows(mip);
  ASSERT_EQ(marks[1], 1);
  std::vector<int> active(2);
  std::vector<double> lower = lp.lower, upper = lp.upper;
  int int_changed = 0;
  RootDualWork work;
  ASSERT_EQ(bandb_size_root_dual_work(&mip.ctx, &work), 0);
  bandb_root_dual_reductions(&mip.ctx, marks.data(), active.data(), &work, lower.data(),
                             upper.data(), &int_changed);
  EXPECT_EQ(lower[0], 5);
  EXPECT_EQ(upper[0], 5);
  EXPECT_EQ(active[0], 1);
}

// x integer in [0, 10] with cost 1, y in [0, 1] with cost 2: r0 x + y >= 3 holds whatever y is
// once x >= 3, and nothing else holds x up: x <= 3. r1 x - 2 y >= -30 never binds; with r1 an
// equality the dual bound is not taken.
TEST(DualReductions, DualBoundCapsAColumn) {
  for (const char *types : {"GG", "GE"}) {
    const DenseLp lp{{{1, 1}, {1, -2}}, types, {3, -30}, {1, 2}, {0, 0}, {10, 1}, 1, "IC"};
    TinyMip mip;
    ASSERT_EQ(mip.build(lp), 0);
    std::vector<int> marks(2, 0), active(2);
    std::vector<double> lower = lp.lower, upper = lp.upper;
    int int_changed = 0;
    RootDualWork work;
    ASSERT_EQ(bandb_size_root_dual_work(&mip.ctx, &work), 0);
    bandb_root_dual_reductions(&mip.ctx, marks.data(), active.data(), &work, lower.data(),
                               upper.data(), &int_changed);
    EXPECT_EQ(upper[0], types[1] == 'G' ? 3 : 10) << types;
    EXPECT_EQ(lower[0], 0) << types;
  }
}

}  // namespace
