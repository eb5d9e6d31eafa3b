// The pump's visited-point store: lookups against a plain list of the points seen (random
// sequences, both comparison modes), the empty key, general columns compared only with all_int,
// growth past the first capacities with every point kept in order, a revisit returning the
// previous visit's values, the rebase after a fixing pass, and the capped start size.
#include "mip/heuristics/pump_visit_store.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/mip/rounding_fixture.h"

namespace {

// Three binaries, a general integer in [0, 5] and a continuous column.
const DenseLp kModel{{{1, 1, 1, 1, 1}}, "L", {10},   {1, 1, 1, 1, 1}, {0, 0, 0, 0, 0},
                     {1, 1, 1, 5, 4},   1,   "BBBIC"};

struct PumpVisitStoreTest : RoundingFixture {
  PumpVisitStore store;
  std::vector<int> work;

  void SetUp() override {
    RoundingFixture::SetUp();
    build_classified(kModel);
    work.assign(2 * ctx.ipdata.int_col_count, 0);
  }
  void TearDown() override {
    bnbheu_cycle_store_free(&store);
    RoundingFixture::TearDown();
  }

  // A rounded point (per integer position) from values per column.
  std::vector<double> rounded(const std::vector<double> &by_column) const {
    std::vector<double> r(ctx.ipdata.int_col_count);
    for (int p = 0; p < ctx.ipdata.int_col_count; ++p) r[p] = by_column[ctx.ipdata.int_col_list[p]];
    return r;
  }

  int check(const std::vector<double> &by_column, double alpha, double dist, int all_int,
            double *prev_alpha = nullptr, double *prev_dist = nullptr) {
    double a = -1, d = -1;
    const std::vector<double> r = rounded(by_column);
    const int k =
        bnbheu_pump_cycle_check(&ctx, &store, r.data(), alpha, dist, &a, &d, work.data(), all_int);
    if (prev_alpha) *prev_alpha = a;
    if (prev_dist) *prev_dist = d;
    return k;
  }
};

// The key a plain list compares: the values above the lower bounds, general values only with
// all_int.
std::vector<int> naive_key(const std::vector<double> &x, int all_int) {
  std::vector<int> key;
  for (int j = 0; j < 4; ++j) {
    const int v = static_cast<int>(std::trunc(std::max(0.0, x[j])));
    if (v == 0) continue;
    key.push_back(j);
    key.push_back(j < 3 || all_int ? v : -1);
  }
  return key;
}

TEST_F(PumpVisitStoreTest, LookupsAgreeWithAPlainListOfThePointsSeen) {
  for (int all_int : {0, 1}) {
    SCOPED_TRACE(all_int);
    ASSERT_EQ(bnbheu_cycle_store_create(&store, 3, 2), 1);
    std::vector<std::vector<int>> seen;
    uint32_t state = 12345u + all_int;
    for (int step = 0; step < 400; ++step) {
      const auto draw = [&state](int range) {
        state = state * 1664525u + 1013904223u;
        return static_cast<double>((state >> 16) % static_cast<uint32_t>(range));
      };
      std::vector<double> x = {draw(2), draw(2), draw(2), draw(6), 0};
      x[3] += draw(10) / 10.0;  // the integer part counts
      const std::vector<int> key = naive_key(x, all_int);
      int expected = 0;
      for (size_t k = 0; k < seen.size() && expected == 0; ++k)
        if (seen[k] == key) expected = static_cast<int>(k) + 1;
      ASSERT_EQ(check(x, step, step, all_int), expected) << "step " << step;
      if (expected == 0) seen.push_back(key);
      ASSERT_EQ(store.count, seen.size());
    }
    bnbheu_cycle_store_free(&store);
  }
}

TEST_F(PumpVisitStoreTest, EmptyKeyAndGeneralColumns) {
  ASSERT_EQ(bnbheu_cycle_store_create(&store, 4, 4), 1);
  EXPECT_EQ(check({0, 0, 0, 0, 3}, 1, 2, 1), 0);
  EXPECT_EQ(check({0, 0, 0, 0, 0}, 1, 2, 1), 1) << "the all-lower point matches the empty key";
  EXPECT_EQ(check({0, 1, 0, 2, 0}, 1, 2, 0), 0);
  EXPECT_EQ(check({0, 1, 0, 4, 0}, 1, 2, 0), 2) << "general values differ: one point";
  EXPECT_EQ(check({0, 1, 0, 4, 0}, 1, 2, 1), 0) << "with all_int two points";
  EXPECT_EQ(check({0, 1, 0, 0, 0}, 1, 2, 0), 0) << "presence above the bound still counts";
  EXPECT_EQ(store.count, 4u);
}

TEST_F(PumpVisitStoreTest, GrowthKeepsEveryPointInOrder) {
  ASSERT_EQ(bnbheu_cycle_store_create(&store, 1, 1), 1);
  std::vector<std::vector<double>> points;
  for (int a = 0; a < 2; ++a)
    for (int b = 0; b < 2; ++b)
      for (int g = 0; g < 6; ++g) points.push_back({double(a), double(b), 1, double(g), 0});
  for (size_t k = 0; k < points.size(); ++k) ASSERT_EQ(check(points[k], 0.5, double(k), 1), 0);
  EXPECT_GT(store.capacity, 1u);
  EXPECT_GT(store.entry_capacity, 1u);
  for (size_t k = 0; k < points.size(); ++k) {
    double a = 0, d = 0;
    EXPECT_EQ(check(points[k], 0.5, 0, 1, &a, &d), static_cast<int>(k) + 1);
    EXPECT_EQ(d, double(k));
    EXPECT_EQ(store.visits[k], 2);
  }
}

TEST_F(PumpVisitStoreTest, ARevisitReturnsThePreviousVisitsValues) {
  ASSERT_EQ(bnbheu_cycle_store_create(&store, 2, 8), 1);
  double a = -1, d = -1;
  EXPECT_EQ(check({1, 0, 1, 0, 0}, 0.9, 7, 0, &a, &d), 0);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(d, 0);
  EXPECT_EQ(check({1, 0, 1, 0, 0}, 0.8, 6, 0, &a, &d), 1);
  EXPECT_EQ(a, 0.9);
  EXPECT_EQ(d, 7);
  EXPECT_EQ(check({1, 0, 1, 0, 0}, 0.7, 5, 0, &a, &d), 1);
  EXPECT_EQ(a, 0.8) << "the values of the last visit, not of the first";
  EXPECT_EQ(d, 6);
  EXPECT_EQ(store.visits[0], 3);
}

// After a fixing pass raised x0's lower bound to 1, the point stored with x0 at 1 is found
// again: x0 no longer appears in any key.
TEST_F(PumpVisitStoreTest, RebaseFollowsRaisedLowerBounds) {
  ASSERT_EQ(bnbheu_cycle_store_create(&store, 4, 8), 1);
  EXPECT_EQ(check({1, 0, 1, 3, 0}, 1, 1, 1), 0);
  EXPECT_EQ(check({0, 1, 0, 0, 0}, 1, 1, 1), 0);
  ctx.ipdata.int_lower[ctx.ipdata.int_map[0]] = 1;
  bnbheu_cycle_store_rebase(&ctx, &store);
  EXPECT_EQ(store.count, 2u);
  EXPECT_EQ(check({1, 0, 1, 3, 0}, 1, 1, 1), 1);
  EXPECT_EQ(check({1, 1, 0, 0, 0}, 1, 1, 1), 2);
}

TEST(PumpVisitStoreSizes, EntryRoomIsCappedWithoutOverflow) {
  EXPECT_EQ(bnbheu_cycle_store_entry_capacity(0), 0u);
  EXPECT_EQ(bnbheu_cycle_store_entry_capacity(10), 1000u);
  EXPECT_EQ(bnbheu_cycle_store_entry_capacity(30000000), size_t{1} << 20);
  PumpVisitStore store;
  ASSERT_EQ(bnbheu_cycle_store_create(&store, 5, 7), 1);
  EXPECT_EQ(store.start.size(), 6u);
  bnbheu_cycle_store_free(&store);
  EXPECT_EQ(store.capacity, 0u);
  EXPECT_EQ(store.entry_capacity, 0u);
  EXPECT_TRUE(store.entry_col.empty());
}

}  // namespace
