// One-binary cuts on tiny MIPs: the variable-bound cut of a row whose binary leaves no slack, the
// tight-binary stage, the choice of the binary, rows with one or several unbounded entries,
// columns already used in the same separation call, rows without a usable binary, the local
// mark below the root and a seeded fuzzer over random mixed rows. Every
// stored cut is checked by the validity oracle.
#include "mip/cuts/one_binary_cuts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "mip/context/cut_arith.h"
#include "model/cut_pool.h"
#include "tests/mip_aid/tiny_mip.h"
#include "tests/mip_aid/validity_oracle.h"

namespace {

constexpr double kTau = 1e-4;
constexpr double kInf = 1e30;

DenseLp one_row(std::vector<double> row, char type, double rhs, std::string var_types,
                std::vector<double> upper) {
  const size_t n = row.size();
  return DenseLp{{std::move(row)},          std::string(1, type), {rhs}, std::vector<double>(n, 0),
                 std::vector<double>(n, 0), std::move(upper),     1,     std::move(var_types)};
}

struct OneBinFixture {
  TinyMip mip;
  int cut_count = 0;

  void build(const DenseLp &lp) { ASSERT_EQ(mip.build(lp), 0); }
  // The row as written (every column), read with `direction`.
  int separate(const std::vector<double> &x, int direction = 1) {
    const int n = mip.cols();
    std::vector<int> cols(n), list(n);
    for (int j = 0; j < n; ++j) cols[j] = j;
    std::vector<double> scratch(n);
    std::vector<CutKeyRecord> records(2 * n + 1);
    const auto lower = mip.lower(), upper = mip.upper();
    return divbandb_onebin_cut(&mip.ctx, n, cols.data(), mip.lp().a[0].data(), scratch.data(),
                               mip.lp().rhs[0], direction, lower.data(), upper.data(), x.data(),
                               kTau, &cut_count, 100, list.data(), n, records.data(),
                               static_cast<int>(records.size()));
  }
  std::vector<OracleCut> cuts() { return oracle_pool_cuts(mip.model); }
  std::string pool_check() { return oracle_check_pool(mip, mip.lower(), mip.upper()); }
};

// The cut as "c0 x0 + ... <= rhs" over its non-zero entries.
std::string describe(const OracleCut &c) {
  std::string s;
  for (size_t k = 0; k < c.cols.size(); ++k) {
    if (c.coefs[k] == 0) continue;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%+gx%d ", c.coefs[k], c.cols[k]);
    s += buf;
  }
  char buf[32];
  std::snprintf(buf, sizeof buf, "%c %g", c.sense, c.rhs);
  return s + buf;
}

// Each row with the point it is separated at and the one cut it gives (or none):
//  - x1 + x2 + 10 y <= 10 on [0, 10]^2: with y at 1 nothing is left for x1, x1 + 10 y <= 10,
//    offered only when the point violates it;
//  - x1 + x2 + 10 y1 + 10 y2 <= 10 on [0, 5]^2: either binary at 1 leaves the row tight, so
//    x1 + 5 y1 + 5 y2 <= 5 (the tight-binary stage, over every position of the row);
//  - x + 10 y1 + 10 y2 <= 10 with x unbounded above: no tight-binary cut bounds x (its range is
//    infinite); y2 keeps its range from y1's literal, 10 y1 + 10 y2 <= 10;
//  - 10 y - e <= 2 with e >= 0 unbounded: y at 1 needs e >= 8, -e + 8 y <= 0; with two such
//    entries -e1 - e2 + 8 y <= 0; the same row read as -10 y + e >= -2 (direction -1);
//  - binaries at 0.5 and 0.45 (scores 0.5 and 0.55): the first is kept with equal coefficients,
//    the second wins with a larger coefficient (within 0.1) or a score below 0.9 times 0.5.
TEST(OneBinaryCuts, EachStageGivesItsCutOnAWorkedRow) {
  const struct {
    const char *name;
    DenseLp lp;
    std::vector<double> x;
    int direction;
    int result;
    const char *cut;
  } cases[] = {
      {"variable bound",
       one_row({1, 1, 10}, 'L', 10, "CCB", {10, 10, 1}),
       {6, 0, 0.5},
       1,
       1,
       "+1x0 +10x2 L 10"},
      {"satisfied", one_row({1, 1, 10}, 'L', 10, "CCB", {10, 10, 1}), {4, 0, 0.5}, 1, 0, ""},
      {"tight binaries",
       one_row({1, 1, 10, 10}, 'L', 10, "CCBB", {5, 5, 1, 1}),
       {4, 0, 0.5, 0.4},
       1,
       1,
       "+1x0 +5x2 +5x3 L 5"},
      {"unbounded beside tight binaries",
       one_row({1, 10, 10}, 'L', 10, "CBB", {kInf, 1, 1}),
       {1, 0.6, 0.6},
       1,
       1,
       "+10x1 +10x2 L 10"},
      {"one unbounded",
       one_row({10, -1}, 'L', 2, "BC", {1, kInf}),
       {0.5, 1},
       1,
       1,
       "+8x0 -1x1 L 0"},
      {"one unbounded read as G",
       one_row({-10, 1}, 'G', -2, "BC", {1, kInf}),
       {0.5, 1},
       -1,
       1,
       "+8x0 -1x1 L 0"},
      {"two unbounded",
       one_row({10, -1, -1}, 'L', 2, "BCC", {1, kInf, kInf}),
       {0.5, 1, 1},
       1,
       1,
       "+8x0 -1x1 -1x2 L 0"},
      {"first binary kept",
       one_row({1, 10, 10}, 'L', 15, "CBB", {10, 1, 1}),
       {8, 0.5, 0.45},
       1,
       1,
       "+1x0 +5x1 L 10"},
      {"larger coefficient",
       one_row({1, 10, 11}, 'L', 15, "CBB", {10, 1, 1}),
       {8, 0.5, 0.45},
       1,
       1,
       "+1x0 +6x2 L 10"},
      {"clearly better score",
       one_row({1, 10, 10}, 'L', 15, "CBB", {10, 1, 1}),
       {8, 0.5, 0.6},
       1,
       1,
       "+1x0 +5x2 L 10"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    OneBinFixture f;
    f.build(c.lp);
    EXPECT_EQ(f.separate(c.x, c.direction), c.result);
    const auto cuts = f.cuts();
    ASSERT_EQ(cuts.size(), c.result ? 1u : 0u);
    if (c.result) {
      EXPECT_EQ(describe(cuts[0]), c.cut);
    }
    EXPECT_EQ(f.pool_check(), "");
  }
}

// Rows that give nothing: no binary, a chosen binary within the integrality tolerance of 0 or
// 1, and a column already used by a one-binary cut of this separation call (until the marks
// are cleared).
TEST(OneBinaryCuts, UsedColumnsAndUnusableBinariesGiveNothing) {
  const struct {
    const char *name;
    DenseLp lp;
    std::vector<double> x;
  } cases[] = {
      {"no binary", one_row({1, 1, 10}, 'L', 10, "CCI", {10, 10, 2}), {6, 0, 0.5}},
      {"binary near 0", one_row({1, 1, 10}, 'L', 10, "CCB", {10, 10, 1}), {6, 0, 1e-6}},
      {"binary near 1", one_row({1, 1, 10}, 'L', 10, "CCB", {10, 10, 1}), {6, 0, 1 - 1e-6}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    OneBinFixture f;
    f.build(c.lp);
    EXPECT_EQ(f.separate(c.x), 0);
    EXPECT_EQ(f.cut_count, 0);
  }
  OneBinFixture f;
  f.build(one_row({1, 1, 10}, 'L', 10, "CCB", {10, 10, 1}));
  EXPECT_EQ(f.separate({6, 7, 0.5}), 1);
  EXPECT_EQ(f.cut_count, 2);
  EXPECT_TRUE(f.mip.ctx.lpdata.col_flags[0] & kColOneBinaryUsed);
  EXPECT_EQ(f.separate({6, 7, 0.5}), 0);
  f.mip.ctx.lpdata.col_flags[0] &= ~kColOneBinaryUsed;
  f.mip.ctx.lpdata.col_flags[1] &= ~kColOneBinaryUsed;
  EXPECT_EQ(f.separate({6, 7, 0.5}), 1);
  EXPECT_EQ(f.pool_check(), "");
}

// Below the root the bounds handed in are the node's: x1 + x2 + 10 y <= 12 with x2 fixed at 2
// by the node gives x1 + 10 y <= 10, which holds at every point of the node but cuts off
// x1 = 2, x2 = 0, y = 1 of the whole model. It is stored local.
TEST(OneBinaryCuts, ACutFromTheNodesBoundsIsLocalBelowTheRoot) {
  OneBinFixture f;
  f.build(one_row({1, 1, 10}, 'L', 12, "CCB", {10, 10, 1}));
  const int col = 1;
  const double two = 2;
  ASSERT_EQ(ZKmodifyLowerBounds(f.mip.model, 1, &col, &two), 0);
  f.mip.at_node(2, 4);
  EXPECT_EQ(f.separate({6, 2, 0.5}), 1);
  const auto cuts = f.cuts();
  ASSERT_EQ(cuts.size(), 1u);
  EXPECT_TRUE(cuts[0].flags & kCutFlagLocal);
  const auto global_lower = f.mip.lp().lower;
  EXPECT_FALSE(oracle_check_cut(f.mip.lp(), cuts[0], global_lower, f.mip.lp().upper).valid);
  EXPECT_EQ(f.pool_check(), "");
}

// Random rows of one or two binaries and one to three other columns (continuous or integer,
// some continuous ones unbounded), coefficients -6 .. 6, in both readings, at random points;
// at the root and below it.
TEST(OneBinaryCuts, RandomMixedRowsGiveOnlyValidCuts) {
  int stored = 0;
  for (uint32_t seed = 1; seed <= 800; ++seed) {
    std::mt19937 rng(seed);
    const int bins = 1 + static_cast<int>(rng() % 2), others = 1 + static_cast<int>(rng() % 3);
    const int n = bins + others;
    std::vector<double> row(n), upper(n, 1), x(n);
    std::string types;
    // Every other seed makes the other columns push the activity down, often from their lower
    // bound, as the covering and unbounded cuts need.
    const bool covering = seed % 4 >= 2;
    for (int j = 0; j < n; ++j) {
      row[j] = static_cast<double>(static_cast<int>(rng() % 13) - 6);
      if (row[j] == 0) row[j] = 3;
      if (j < bins) {
        types += 'B';
        x[j] = (1 + rng() % 9) / 10.0;
        continue;
      }
      if (covering) row[j] = -std::fabs(row[j]);
      const bool integer = rng() % 3 == 0;
      types += integer ? 'I' : 'C';
      upper[j] = integer ? 1 + rng() % 3 : (rng() % 4 == 0 ? kInf : 1 + rng() % 8);
      x[j] = (rng() % 11) / 10.0 * std::min(upper[j], 8.0);
      if (covering && rng() % 2) x[j] = 0;
    }
    double rhs = static_cast<double>(static_cast<int>(rng() % 17) - (covering ? 12 : 4));
    const int direction = seed % 2 ? 1 : -1;
    if (direction < 0) {
      for (double &a : row) a = -a;
      rhs = -rhs;
    }
    OneBinFixture f;
    f.build(one_row(row, direction < 0 ? 'G' : 'L', rhs, types, upper));
    f.mip.at_node(static_cast<int>(seed % 3 == 0), 9);
    f.separate(x, direction);
    stored += f.cut_count;
    ASSERT_EQ(f.pool_check(), "") << "seed " << seed;
  }
  EXPECT_GT(stored, 40);
}

}  // namespace
