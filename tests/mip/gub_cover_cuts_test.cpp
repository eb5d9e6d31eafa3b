// GUB cover cuts on tiny MIPs: a knapsack row over two set-packing pairs, the overlap flag that
// stays once set, loose rows and rows without a shared GUB passed over, and a seeded fuzzer over
// random knapsack rows and GUBs (complemented members included). Every stored cut is checked by
// the validity oracle.
#include "mip/cuts/gub_cover_cuts.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "mip/context/separation_workspace.h"
#include "mipdata/row_classes.h"
#include "tests/mip_aid/tiny_mip.h"
#include "tests/mip_aid/validity_oracle.h"

namespace {

constexpr double kMinViolation = 1e-4;

DenseLp binaries(int n, std::vector<std::vector<double>> a, std::string types,
                 std::vector<double> rhs) {
  return DenseLp{std::move(a),
                 std::move(types),
                 std::move(rhs),
                 std::vector<double>(n, 0),
                 std::vector<double>(n, 0),
                 std::vector<double>(n, 1),
                 1,
                 std::string(n, 'B')};
}

struct GubFixture {
  TinyMip mip;
  SeparationWorkspace ws;
  int cut_count = 0;

  ~GubFixture() { divbandb_sepwork_free(&ws); }

  // Classifies the rows; `candidates` get the candidate flag of the classification.
  void build(const DenseLp &lp, const std::vector<int> &candidates) {
    ASSERT_EQ(mip.build(lp), 0);
    BbLpData &d = mip.ctx.lpdata;
    BbRowClassInput in;
    in.model = mip.model;
    in.int_map = mip.ctx.ipdata.int_map.data();
    in.int_lower = mip.ctx.ipdata.int_lower.data();
    in.int_upper = mip.ctx.ipdata.int_upper.data();
    std::vector<double> bound_work(2 * d.col_count);
    in.bound_work = bound_work.data();
    BbRowClassResult out;
    ASSERT_EQ(bblpdata_classify_rows(&d, d.row_class.data(), in, &out), 0);
    for (int r : candidates) d.row_flags[r] |= kRowManyPackingColumns;
    ASSERT_EQ(divbandb_sepwork_init(&ws, &mip.ctx, 10), 1);
    const auto residual = mip.residual_rhs();
    std::copy(residual.begin(), residual.end(), ws.row_rhs);
  }
  int separate(const std::vector<double> &x, int depth = 0) {
    mip.at_node(depth, 1);
    return cutgen_gub_cover_cuts(&mip.ctx, &ws, x.data(), 100, &cut_count, kMinViolation);
  }
  bool overlap(int r) const { return mip.ctx.lpdata.row_flags[r] & kRowGubOverlap; }
};

// 2 x0 + 3 x1 + 2 x2 + 3 x3 <= 4 with x0 + x1 <= 1 and x2 + x3 <= 1, at a point where the row is
// tight: the cut is violated there and holds for every feasible point.
TEST(GubCoverCuts, AKnapsackOverTwoPairsGivesAViolatedValidCut) {
  GubFixture f;
  f.build(binaries(4, {{2, 3, 2, 3}, {1, 1, 0, 0}, {0, 0, 1, 1}}, "LLL", {4, 1, 1}), {0});
  const std::vector<double> x = {0.4, 0.4, 0.4, 0.4};
  EXPECT_EQ(f.separate(x), 1);
  EXPECT_TRUE(f.overlap(0));
  const auto cuts = oracle_pool_cuts(f.mip.model);
  ASSERT_EQ(cuts.size(), 1u);
  EXPECT_GT(oracle_violation(cuts[0], x), kMinViolation);
  EXPECT_EQ(oracle_check_pool(f.mip, f.mip.lower(), f.mip.upper()), "");
}

// A row whose binaries share no GUB never gets the flag; once two of them are found in one GUB
// the flag stays, and rows with slack 0.5 or more in their binaries are passed over.
TEST(GubCoverCuts, TheOverlapFlagIsSetOnceAndLooseRowsArePassedOver) {
  {
    GubFixture f;
    f.build(binaries(4, {{2, 3, 2, 3}, {1, 0, 1, 0}}, "LL", {4, 1}), {0});
    f.mip.ctx.lpdata.row_class[1] = static_cast<char>(kRowSkipped);
    EXPECT_EQ(f.separate({0.4, 0.4, 0.4, 0.4}), 0);
    EXPECT_FALSE(f.overlap(0));
  }
  GubFixture f;
  f.build(binaries(4, {{2, 3, 2, 3}, {1, 1, 0, 0}, {0, 0, 1, 1}}, "LLL", {4, 1, 1}), {0});
  EXPECT_EQ(f.separate({0.1, 0.1, 0.1, 0.1}), 0);
  EXPECT_FALSE(f.overlap(0));
  EXPECT_EQ(f.separate({0.4, 0.4, 0.4, 0.4}), 1);
  EXPECT_TRUE(f.overlap(0));
  f.mip.ctx.lpdata.row_class[1] = static_cast<char>(kRowSkipped);
  f.mip.ctx.lpdata.row_class[2] = static_cast<char>(kRowSkipped);
  EXPECT_EQ(f.separate({0.4, 0.4, 0.4, 0.4}), 0);
  EXPECT_TRUE(f.overlap(0));
}

// 2 y0 + 3 y1 + 5 y2 + 6 y3 + 6 y4 + y5 = 11 with the pairs (y0, y1), (y2, y3), (y4, y5) in
// set-packing rows, both sides within 0.5 of the point's activity, padded with columns fixed at 0
// to `length` entries. Below the root (size limit d = 100) a row of fewer than d entries is tried
// on both sides, one of exactly d entries on its upper side only, a longer one not at all.
TEST(GubCoverCuts, AnEquationIsTriedOnBothSidesUpToTheSizeLimit) {
  const struct { int length, cuts; } cases[] = {{99, 2}, {100, 1}, {101, 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.length);
    const int n = c.length;
    std::vector<double> knap(n, 1);
    const double w[] = {2, 3, 5, 6, 6, 1};
    std::copy(std::begin(w), std::end(w), knap.begin());
    std::vector<std::vector<double>> a = {knap};
    for (int g = 0; g < 3; ++g) {
      std::vector<double> pair(n, 0);
      pair[2 * g] = pair[2 * g + 1] = 1;
      a.push_back(pair);
    }
    DenseLp lp{a,
               "ELLL",
               {11, 1, 1, 1},
               std::vector<double>(n, 0),
               std::vector<double>(n, 0),
               std::vector<double>(n, 0),
               1,
               std::string(6, 'B') + std::string(n - 6, 'C')};
    std::fill(lp.upper.begin(), lp.upper.begin() + 6, 1);
    GubFixture f;
    f.build(lp, {0});
    std::vector<double> x(n, 0);
    const double at[] = {0.552, 0.689, 0.848, 0.490, 0.105, 0.282};
    std::copy(std::begin(at), std::end(at), x.begin());
    EXPECT_EQ(f.separate(x, 1), c.cuts);
  }
}

// Random knapsack rows (some coefficients negative) over 8 binaries with random GUB rows, some
// with complemented members, at random points, at the root and below it.
TEST(GubCoverCuts, EveryCutOnRandomKnapsacksWithGubsHoldsForEveryFeasiblePoint) {
  size_t stored = 0;
  for (uint32_t seed = 1; seed <= 80; ++seed) {
    std::mt19937 rng(seed);
    const int n = 8;
    std::uniform_int_distribution<int> weight(-2, 7), col(0, n - 1), coin(0, 3);
    DenseLp lp = binaries(n, {}, "", {});
    std::vector<double> knap(n);
    double total = 0;
    for (double &a : knap) {
      a = weight(rng);
      total += std::max(a, 0.0);
    }
    lp.a.push_back(knap);
    lp.types += seed % 3 == 0 ? 'E' : 'L';
    lp.rhs.push_back(std::floor(total / 2));
    for (int g = 0; g < 3; ++g) {
      std::vector<double> row(n, 0);
      double rhs = 1;
      for (int t = 0; t < 3; ++t) {
        const int j = col(rng);
        if (row[j] != 0) continue;
        row[j] = coin(rng) == 0 ? -1 : 1;
        if (row[j] < 0) rhs -= 1;
      }
      lp.a.push_back(row);
      lp.types += 'L';
      lp.rhs.push_back(rhs);
    }
    std::uniform_real_distribution<double> value(0, 1);
    std::vector<double> x(n);
    for (double &v : x) v = value(rng) < 0.3 ? 1 : value(rng);
    for (int depth : {0, 1}) {
      GubFixture f;
      f.build(lp, {0});
      f.separate(x, depth);
      stored += oracle_pool_cuts(f.mip.model).size();
      EXPECT_EQ(oracle_check_pool(f.mip, f.mip.lower(), f.mip.upper()), "")
          << "seed " << seed << " depth " << depth;
    }
  }
  EXPECT_GT(stored, 10u);
}

}  // namespace
