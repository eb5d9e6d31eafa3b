// Binary-row clique cuts on tiny MIPs: the heavy literals with the best light one, the fixing of
// a literal that overflows the capacity alone, a complemented literal, columns already used in
// the same dispatcher call, rows that are not all binary, a light literal too light to overflow
// the capacity, and a seeded fuzzer over random binary rows at the root and below it. Every
// stored cut is checked by the validity oracle.
#include "mip/cuts/binrow_clique_cuts.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "mip/context/separation_workspace.h"
#include "mip/cuts/add_cut.h"
#include "model/cut_pool.h"
#include "tests/mip_aid/tiny_mip.h"
#include "tests/mip_aid/validity_oracle.h"

namespace {

constexpr double kTau = 1e-4;

DenseLp one_row(std::vector<double> row, char type, double rhs, std::string var_types = "") {
  const size_t n = row.size();
  if (var_types.empty()) var_types.assign(n, 'B');
  std::vector<double> upper(n, 1);
  for (size_t j = 0; j < n; ++j)
    if (var_types[j] != 'B') upper[j] = 3;
  return DenseLp{{std::move(row)},          std::string(1, type), {rhs}, std::vector<double>(n, 0),
                 std::vector<double>(n, 0), std::move(upper),     1,     std::move(var_types)};
}

struct BinRowFixture {
  TinyMip mip;
  SeparationWorkspace ws;
  std::vector<double> lower, upper;
  std::vector<int> row_used = std::vector<int>(1, 0);
  CutCandidate cand;
  int cut_count = 0;

  void build(const DenseLp &lp) {
    ASSERT_EQ(mip.build(lp), 0);
    lower = mip.lower(), upper = mip.upper();
    ws.lower = lower.data(), ws.upper = upper.data();
    ws.row_used = row_used.data();
  }
  int separate(const std::vector<double> &x, int direction = 1) {
    const int n = mip.cols();
    std::vector<int> cols(n), list(n);
    std::vector<double> scratch(n);
    for (int j = 0; j < n; ++j) cols[j] = j;
    return divbandb_binrow_clique_cuts(&mip.ctx, &ws, n, cols.data(), mip.lp().a[0].data(),
                                       scratch.data(), mip.lp().rhs[0], direction, x.data(), kTau,
                                       &cut_count, 100, list.data(), &cand, 0);
  }
  std::string pool_check() { return oracle_check_pool(mip, mip.lower(), mip.upper()); }
  // Every proposed fixing as a one-column cut, checked against the feasible points.
  bool fixings_are_valid() {
    for (int i = 0; i < cand.bound_count; ++i) {
      const int code = cand.bound_cols[i];
      OracleCut c;
      c.cols = {code >= 0 ? code : ~code};
      c.coefs = {1};
      c.sense = code >= 0 ? 'L' : 'G';
      c.rhs = cand.bound_values[i];
      if (!oracle_check_cut(mip.lp(), c, mip.lower(), mip.upper()).valid) return false;
    }
    return true;
  }
};

// 5 y1 + 5 y2 + y3 <= 5 at (0.6, 0.3, 0.5): y1 and y2 are heavy, y3 the light literal; the
// clique y1 + y2 + y3 <= 1 is stored as a clique of binaries and its columns are marked used.
// -5 y1 + y2 <= 0 at (0.3, 0.5) reads y1 as its complement with capacity 5: -y1 + y2 <= 0.
TEST(BinRowCliqueCuts, HeavyLiteralsAndTheBestLightOneFormTheClique) {
  const struct {
    DenseLp lp;
    std::vector<double> x;
    std::vector<double> coefs;
    double rhs;
  } cases[] = {
      {one_row({5, 5, 1}, 'L', 5), {0.6, 0.3, 0.5}, {1, 1, 1}, 1},
      {one_row({-5, 1}, 'L', 0), {0.3, 0.5}, {-1, 1}, 0},
  };
  for (const auto &c : cases) {
    BinRowFixture f;
    f.build(c.lp);
    EXPECT_EQ(f.separate(c.x), 1);
    const auto cuts = oracle_pool_cuts(f.mip.model);
    ASSERT_EQ(cuts.size(), 1u);
    EXPECT_EQ(cuts[0].coefs, c.coefs);
    EXPECT_EQ(cuts[0].rhs, c.rhs);
    EXPECT_EQ(cuts[0].flags & (kCutFlagClique | kCutFlagBinaryOnly),
              kCutFlagClique | kCutFlagBinaryOnly);
    for (int j = 0; j < f.mip.cols(); ++j)
      EXPECT_TRUE(f.mip.ctx.lpdata.col_flags[j] & kColBinRowCliqueUsed);
    EXPECT_EQ(f.pool_check(), "");
  }
}

// 7 y1 + 2 y2 <= 5: y1 alone overflows the capacity, so its upper bound 0 is proposed and no cut
// is stored. Read as -7 y1 - 2 y2 >= -5 with direction -1 the same; with the complement,
// -7 y1 + 2 y2 <= -2 (capacity 5) proposes the lower bound 1 for y1 (code ~0).
TEST(BinRowCliqueCuts, ALiteralThatOverflowsTheCapacityIsProposedFixed) {
  const struct {
    DenseLp lp;
    int direction;
    int code;
    double value;
  } cases[] = {
      {one_row({7, 2}, 'L', 5), 1, 0, 0},
      {one_row({-7, -2}, 'G', -5), -1, 0, 0},
      {one_row({-7, 2}, 'L', -2), 1, ~0, 1},
  };
  for (const auto &c : cases) {
    BinRowFixture f;
    f.build(c.lp);
    EXPECT_EQ(f.separate({0.5, 0.5}, c.direction), 0);
    EXPECT_EQ(f.cut_count, 0);
    ASSERT_EQ(f.cand.bound_count, 1);
    EXPECT_EQ(f.cand.bound_cols[0], c.code);
    EXPECT_EQ(f.cand.bound_values[0], c.value);
    EXPECT_TRUE(f.fixings_are_valid());
  }
}

// A heavy column that lies in a clique cut of this dispatcher call marks the row used and gives
// nothing; a row with a general-integer entry, or a point that satisfies the clique, gives
// nothing either.
TEST(BinRowCliqueCuts, UsedColumnsRowsNotAllBinaryAndSatisfiedCliquesGiveNothing) {
  {
    BinRowFixture f;
    f.build(one_row({5, 5, 1}, 'L', 5));
    f.mip.ctx.lpdata.col_flags[1] |= kColBinRowCliqueUsed;
    EXPECT_EQ(f.separate({0.6, 0.3, 0.5}), 0);
    EXPECT_EQ(f.row_used[0], 1);
  }
  const struct {
    const char *name;
    DenseLp lp;
    std::vector<double> x;
  } cases[] = {
      {"general integer", one_row({5, 5, 1}, 'L', 5, "BBI"), {0.6, 0.3, 0.5}},
      {"satisfied", one_row({5, 5, 1}, 'L', 5), {0.4, 0.3, 0.2}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    BinRowFixture f;
    f.build(c.lp);
    EXPECT_EQ(f.separate(c.x), 0);
    EXPECT_EQ(f.cut_count, 0);
    EXPECT_EQ(f.row_used[0], 0);
  }
}

// 5 y1 + 5e-10 y2 <= 5: y1 is heavy and y2 light, but y1 = y2 = 1 exceeds the capacity by less
// than the feasibility tolerance, so the two do not conflict and no clique joins them.
TEST(BinRowCliqueCuts, ALightLiteralTooLightToOverflowTheCapacityJoinsNoClique) {
  BinRowFixture f;
  f.build(one_row({5, 5e-10}, 'L', 5));
  EXPECT_EQ(f.separate({0.9, 0.9}), 0);
  EXPECT_EQ(f.cut_count, 0);
  EXPECT_EQ(f.pool_check(), "");
}

// Random binary rows of 2 to 6 entries with weights that often fill the capacity (or overflow it),
// either sign and either reading, at random points; at the root and below it (local cuts). The
// proposed fixings are checked too.
TEST(BinRowCliqueCuts, RandomBinaryRowsGiveOnlyValidCuts) {
  int stored = 0, fixings = 0;
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    std::mt19937 rng(seed);
    const int n = 2 + static_cast<int>(rng() % 5);
    const double b = 1 + static_cast<double>(rng() % 6);
    std::vector<double> row(n), x(n);
    double rhs = b;
    for (int j = 0; j < n; ++j) {
      double w = rng() % 2 ? b : 1 + static_cast<double>(rng() % static_cast<int>(b));
      if (rng() % 8 == 0) w = b + 1 + static_cast<double>(rng() % 3);
      row[j] = rng() % 4 == 0 ? -w : w;
      if (row[j] < 0) rhs += row[j];
      x[j] = (rng() % 11) / 10.0;
    }
    const int direction = seed % 3 == 0 ? -1 : 1;
    if (direction < 0) {
      for (double &a : row) a = -a;
      rhs = -rhs;
    }
    BinRowFixture f;
    f.build(one_row(row, direction < 0 ? 'G' : 'L', rhs));
    f.mip.at_node(static_cast<int>(seed % 2), 5);
    f.separate(x, direction);
    stored += f.cut_count;
    fixings += f.cand.bound_count;
    ASSERT_EQ(f.pool_check(), "") << "seed " << seed;
    ASSERT_TRUE(f.fixings_are_valid()) << "seed " << seed;
  }
  EXPECT_GT(stored, 30);
  EXPECT_GT(fixings, 10);
}

}  // namespace
