// The packed basis store: the mode chosen for a model's shape, random bases packed and unpacked
// unchanged in each mode, padding rows, slot reuse and growth, malformed slots, and a simplex
// basis that, packed and loaded again, restarts the solve at its optimum.
#include "mip/context/packed_basis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

#include "tests/presolve/lp_model.h"
#include "tests/support/public_lps.h"
#include "zunka.h"

namespace {

// Status codes as passed to and from the store: 0 or more is basic, -1 at lower, -2 at upper, -3
// free. Rows use just 0 and -1 here.
struct Basis {
  std::vector<int> cols, rows;
};

// A random basis with exactly m basic entries; nonbasic columns at lower, at upper or free (the
// store without a model reads free and between bounds alike), nonbasic rows at their bound.
Basis random_basis(int n, int m, std::mt19937 &rng) {
  // Columns take the numbers 0 to n - 1 and rows n to n + m - 1. The first m numbers of the
  // shuffled order become basic, which gives exactly m distinct basic entries however they fall
  // between columns and rows. With n = 40, the number 43 is row 3.
  std::vector<int> order(n + m);
  std::iota(order.begin(), order.end(), 0);
  std::shuffle(order.begin(), order.end(), rng);
  Basis b{std::vector<int>(n), std::vector<int>(m, -1)};
  const int col_codes[] = {-1, -2, -3};
  // Each column first gets a nonbasic code; the loop below overwrites those that were drawn as
  // basic.
  for (int j = 0; j < n; ++j) b.cols[j] = col_codes[rng() % 3];
  for (int k = 0; k < m; ++k) {
    const int v = order[k];
    if (v < n)
      b.cols[v] = 0;
    else
      b.rows[v - n] = 0;
  }
  return b;
}

// Equality as far as the store keeps it: basic entries need only agree in being nonnegative, since
// their value carries no status, while nonbasic columns must match code for code and nonbasic rows
// must read -1. Both vectors must be at least as long as those of a; longer tails are ignored.
bool same_basis(const Basis &a, const std::vector<int> &cols, const std::vector<int> &rows) {
  for (size_t j = 0; j < a.cols.size(); ++j)
    if ((a.cols[j] >= 0) != (cols[j] >= 0) || (a.cols[j] < 0 && a.cols[j] != cols[j])) return false;
  for (size_t i = 0; i < a.rows.size(); ++i)
    if ((a.rows[i] >= 0) != (rows[i] >= 0) || (a.rows[i] < 0 && rows[i] != -1)) return false;
  return true;
}

// TearDown also runs after a failed ASSERT, which leaves the test body early. Some tests have
// freed the store themselves by then, so freeing must tolerate a second call.
struct StoreTest : ::testing::Test {
  BasisPackStore store;
  void TearDown() override { node_basis_store_free(&store); }
};

TEST_F(StoreTest, ModeFollowsTheShapeOfTheModel) {
  // In bit mode the slot sizes agree with two bits a column, one bit a row, each part rounded up
  // to bytes, and one byte more: 250 + 13 + 1 = 264 for 1000 x 100, and 8 + 4 + 1 = 13 for 32 x
  // 27. List mode has no fixed slot size and reports 0.
  const struct {
    int n, m, reserve, bit_mode, variant, slot_bytes;
  } cases[] = {{1000, 100, 0, 1, 0, 264},
               {10, 10000, 0, 0, 2, 0},
               {1000, 10, 0, 0, 0, 0},
               {32, 27, 0, 1, 0, 13}};
  for (const auto &c : cases) {
    ASSERT_EQ(node_basis_store_init(&store, 10, c.n, c.m, c.reserve), 0);
    EXPECT_EQ(store.bit_mode, c.bit_mode) << c.n << " x " << c.m;
    EXPECT_EQ(store.list_variant, c.variant) << c.n << " x " << c.m;
    EXPECT_EQ(store.slot_bytes, c.slot_bytes) << c.n << " x " << c.m;
    node_basis_store_free(&store);
  }
}

TEST_F(StoreTest, RandomBasesRoundTripInEveryMode) {
  const struct { int n, m; } shapes[] = {{40, 8}, {1000, 10}, {10, 10000}};
  const unsigned seed = 7;
  std::mt19937 rng(seed);
  for (const auto &shape : shapes) {
    ASSERT_EQ(node_basis_store_init(&store, 4, shape.n, shape.m, 0), 0);
    // The store starts with 4 slots and 33 of the 50 trials keep theirs, so allocation has to grow
    // it, while the slots released below give later trials something to reuse.
    for (int trial = 0; trial < 50; ++trial) {
      const Basis b = random_basis(shape.n, shape.m, rng);
      int kind = 0;
      // The size and kind found here must reach both the allocation and the pack call unchanged,
      // as the pack checks the basis against them.
      const int ints = node_basis_pack_size(&store, b.cols.data(), shape.m, shape.n, &kind);
      const int slot = node_basis_store_alloc_slot(&store, ints, 1);
      ASSERT_GE(slot, 0);
      ASSERT_EQ(
          node_basis_pack(&store, slot, b.cols.data(), b.rows.data(), shape.m, shape.n, ints, kind),
          0);
      // 99 is no nonbasic code, so a nonbasic entry that unpacking fails to write shows up as a
      // mismatch.
      std::vector<int> cols(shape.n, 99), rows(shape.m, 99);
      int packed = -1;
      ASSERT_EQ(node_basis_unpack(&store, slot, cols.data(), rows.data(), shape.m, shape.n, &packed,
                                  nullptr),
                1);
      EXPECT_EQ(packed, shape.m);
      ASSERT_TRUE(same_basis(b, cols, rows))
          << shape.n << " x " << shape.m << " trial " << trial << " seed " << seed;
      if (trial % 3 == 0) node_basis_store_free_slot(&store, slot);
    }
    node_basis_store_free(&store);
  }
}

TEST_F(StoreTest, RowsBeyondThosePackedComeBackBasic) {
  ASSERT_EQ(node_basis_store_init(&store, 2, 8, 5, 3), 0);  // 8 row bits
  ASSERT_EQ(store.bit_mode, 1);
  // Three basic columns and two basic rows make the five basic entries that five rows require.
  const std::vector<int> cols = {0, 0, 0, -1, -1, -2, -1, -1}, rows = {-1, -1, 0, -1, 0};
  const int slot = node_basis_store_alloc_slot(&store, 2, 0);
  EXPECT_EQ(node_basis_pack(&store, slot, cols.data(), rows.data(), 5, 8, 2, 0), 0);
  std::vector<int> c(8), r(7);
  int packed = 0;
  // Seven rows are asked for although five were packed; the count returned stays 5 and rows 5 and
  // 6 come back as 0, as rows added after packing would.
  EXPECT_EQ(node_basis_unpack(&store, slot, c.data(), r.data(), 7, 8, &packed, nullptr), 1);
  EXPECT_EQ(packed, 5);
  EXPECT_EQ(r, (std::vector<int>{-1, -1, 0, -1, 0, 0, 0}));
  // Too few basic entries: the bit basis is refused.
  const std::vector<int> short_rows = {-1, -1, -1, -1, 0};
  EXPECT_EQ(node_basis_pack(&store, slot, cols.data(), short_rows.data(), 5, 8, 2, 0), 1);
  // The slot held a good basis until the refused pack; after it the slot no longer unpacks.
  EXPECT_EQ(node_basis_unpack(&store, slot, c.data(), r.data(), 5, 8, nullptr, nullptr), 0);
}

TEST_F(StoreTest, ReleasedListSlotServesASmallerRequest) {
  ASSERT_EQ(node_basis_store_init(&store, 4, 1000, 10, 0), 0);
  ASSERT_EQ(store.bit_mode, 0);
  const int big = node_basis_store_alloc_slot(&store, 50, 0);
  std::vector<int> cols(1000, -1), rows(10, 0);
  // The slot was requested with 50 ints but is packed with 12, and it is the packed size that its
  // release adds to the garbage count.
  ASSERT_EQ(node_basis_pack(&store, big, cols.data(), rows.data(), 10, 1000, 12, 1), 0);
  node_basis_store_free_slot(&store, big);
  EXPECT_EQ(store.garbage, 12);
  EXPECT_EQ(node_basis_store_alloc_slot(&store, 40, 0), big);
  // Reuse subtracts the requested 40 from a count of 12, giving -28: the counter can go negative
  // and must not be taken for an amount of free room.
  EXPECT_EQ(store.garbage, 12 - 40);
}

TEST_F(StoreTest, FullStoreGrowsOnlyWhenAsked) {
  ASSERT_EQ(node_basis_store_init(&store, 2, 40, 8, 0), 0);
  EXPECT_GE(node_basis_store_alloc_slot(&store, 2, 0), 0);
  EXPECT_GE(node_basis_store_alloc_slot(&store, 2, 0), 0);
  // With growth off, a full store answers -1 and keeps its capacity; the same request with growth
  // on doubles it to 4 and hands out index 2.
  EXPECT_EQ(node_basis_store_alloc_slot(&store, 2, 0), -1);
  EXPECT_EQ(store.slot_capacity, 2);
  EXPECT_EQ(node_basis_store_alloc_slot(&store, 2, 1), 2);
  EXPECT_EQ(store.slot_capacity, 4);
  EXPECT_EQ(node_basis_store_alloc_slot(&store, 2, 3), 3);
}

TEST_F(StoreTest, ListPoolCompactsAndKeepsLiveSlots) {
  // Slot k holds k columns at upper (exceptions), so each request is larger than any released
  // slot and the pool fills until released storage is compacted away.
  ASSERT_EQ(node_basis_store_init(&store, 2, 1000, 10, 0), 0);
  const std::vector<int> rows(10, 0);
  auto cols_of = [](int k) {
    std::vector<int> cols(1000, -1);
    std::fill(cols.begin(), cols.begin() + k, -2);
    return cols;
  };
  std::vector<int> slots;
  for (int k = 0; k < 60; ++k) {
    const std::vector<int> cols = cols_of(k);
    // The size is 12 for a basis without exceptions plus one for each of the k columns at upper.
    const int slot = node_basis_store_alloc_slot(&store, 12 + k, 1);
    ASSERT_GE(slot, 0);
    ASSERT_EQ(node_basis_pack(&store, slot, cols.data(), rows.data(), 10, 1000, 12 + k, 1), 0);
    slots.push_back(slot);
    // Each odd k releases the slot before it, so the even slots go and the 30 odd ones stay live.
    if (k % 2) node_basis_store_free_slot(&store, slots[k - 1]);
  }
  // All requests together come to 720 + 1770 = 2490 ints, which is what the pool would need if
  // nothing were reclaimed.
  EXPECT_LT(store.pool_capacity, 60 * 12 + 60 * 59 / 2);  // compaction took back released room
  for (int k = 1; k < 60; k += 2) {
    std::vector<int> c(1000), r(10);
    ASSERT_EQ(node_basis_unpack(&store, slots[k], c.data(), r.data(), 10, 1000, nullptr, nullptr),
              1);
    // No column is basic here, so the codes can be compared exactly; compaction may move a slot's
    // data but must keep its index and contents.
    EXPECT_EQ(c, cols_of(k)) << k;
    EXPECT_TRUE(std::all_of(r.begin(), r.end(), [](int v) { return v >= 0; })) << k;
  }
}

TEST_F(StoreTest, InconsistentPackIsRefusedWithoutWritingPastTheSlot) {
  ASSERT_EQ(node_basis_store_init(&store, 4, 1000, 10, 0), 0);
  std::vector<int> cols(1000, -1), rows(10, 0);
  const int a = node_basis_store_alloc_slot(&store, 12, 0);
  const int b = node_basis_store_alloc_slot(&store, 12, 0);
  // Slot b gets a valid basis before the bad packs into a, so that the last check can show b still
  // readable after them.
  ASSERT_EQ(node_basis_pack(&store, b, cols.data(), rows.data(), 10, 1000, 12, 1), 0);
  // The stated size of 20 exceeds the 12 ints allocated to the slot.
  EXPECT_EQ(node_basis_pack(&store, a, cols.data(), rows.data(), 10, 1000, 20, 1), 2015);
  cols[3] = -2;  // one exception more than the size says
  EXPECT_EQ(node_basis_pack(&store, a, cols.data(), rows.data(), 10, 1000, 12, 1), 2015);
  std::vector<int> c(1000), r(10);
  EXPECT_EQ(node_basis_unpack(&store, a, c.data(), r.data(), 10, 1000, nullptr, nullptr), 0);
  EXPECT_EQ(node_basis_unpack(&store, b, c.data(), r.data(), 10, 1000, nullptr, nullptr), 1);
}

TEST_F(StoreTest, ReferenceByteCountsAndSaturates) {
  ASSERT_EQ(node_basis_store_init(&store, 1, 40, 8, 0), 0);
  const int slot = node_basis_store_alloc_slot(&store, 2, 0);
  EXPECT_EQ(node_basis_store_refcount(&store, -1), -1);
  for (int k = 0; k < 300; ++k) node_basis_store_addref(&store, slot);
  EXPECT_EQ(node_basis_store_refcount(&store, slot), 255);
  node_basis_store_release(&store, slot);
  // Once at 255 the count sticks: the true number of references is lost, so a release must not
  // lower it, or the slot could reach zero while still in use.
  EXPECT_EQ(node_basis_store_refcount(&store, slot), 255);
}

struct SimplexRoundTrip : PublicLpFixture {};

TEST_F(SimplexRoundTrip, PackedBasisRestartsAtTheOptimum) {
  // The row reserve alone switches the same model between the modes: 0 gives bit mode, 10000 list
  // mode.
  for (int reserve : {0, 10000}) {
    read("netlib/afiro.mps.gz");
    int status = 0, n = 0, m = 0;
    ASSERT_EQ(ZKoptimize(model, 2, &status), 0);
    ASSERT_EQ(ZKgetDimensions(model, &n, &m, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr, nullptr),
              0);
    std::vector<int> cols(n), rows(m);
    ASSERT_EQ(ZKgetBasis(model, cols.data(), rows.data()), 0);
    BasisPackStore store;
    ASSERT_EQ(node_basis_store_init(&store, 4, n, m, reserve), 0);
    EXPECT_EQ(store.bit_mode, reserve == 0 ? 1 : 0);
    int kind = 0;
    const int ints = node_basis_pack_size(&store, cols.data(), m, n, &kind);
    const int slot = node_basis_store_alloc_slot(&store, ints, 0);
    ASSERT_EQ(node_basis_pack(&store, slot, cols.data(), rows.data(), m, n, ints, kind), 0);
    std::vector<int> c(n), r(m);
    // Passing the model lets unpacking use its bounds to settle nonbasic codes that the packed
    // form does not tell apart.
    ASSERT_EQ(node_basis_unpack(&store, slot, c.data(), r.data(), m, n, nullptr, model), 1);
    node_basis_store_free(&store);
    // A new model carries nothing over from the first solve, so zero iterations below can be
    // credited to the loaded basis.
    fresh();
    read("netlib/afiro.mps.gz");
    ASSERT_EQ(ZKloadBasis(model, c.data(), r.data()), 0);
    ASSERT_EQ(ZKoptimize(model, 2, &status), 0);
    int iters = -1;
    double obj = 0;
    ASSERT_EQ(ZKgetSolutionInfo(model, nullptr, nullptr, &iters, nullptr, nullptr, nullptr, nullptr,
                                nullptr, &obj, nullptr, nullptr, nullptr),
              0);
    EXPECT_EQ(iters, 0) << "reserve " << reserve;
    EXPECT_NEAR(obj, -4.6475314286e+02, 1e-6);
  }
}

}  // namespace

namespace {

struct FreeColumnTest : ModelFixture {};

TEST_F(FreeColumnTest, UnpackingTellsFreeColumnsFromBoundedOnes) {
  // x0 in [0, 4], x1 free; one row x0 + x1 <= 3 with its slack basic.
  const DenseLp lp{{{1, 1}}, "L", {3}, {1, 1}, {0, -1e30}, {4, 1e30}};
  // The model is loaded but not solved, since the test needs its bounds and no solution.
  load_dense_lp(model, lp);
  for (int reserve : {0, 2000}) {
    BasisPackStore store;
    ASSERT_EQ(node_basis_store_init(&store, 2, 2, 1, reserve), 0);
    // x0 lies between its bounds (-4) and x1 is free (-3); the basic slack is the one basic entry
    // that one row needs.
    const std::vector<int> cols = {-4, -3}, rows = {0};
    int kind = 0;
    const int ints = node_basis_pack_size(&store, cols.data(), 1, 2, &kind);
    const int slot = node_basis_store_alloc_slot(&store, ints, 0);
    ASSERT_EQ(node_basis_pack(&store, slot, cols.data(), rows.data(), 1, 2, ints, kind), 0);
    std::vector<int> c(2), r(1);
    ASSERT_EQ(node_basis_unpack(&store, slot, c.data(), r.data(), 1, 2, nullptr, model), 1);
    EXPECT_EQ(c, cols) << "bit mode " << store.bit_mode;
    // The same slot read without a model gives -3 for both columns, so the difference between -4
    // and -3 comes from the model's bounds and not from the packed data.
    ASSERT_EQ(node_basis_unpack(&store, slot, c.data(), r.data(), 1, 2, nullptr, nullptr), 1);
    EXPECT_EQ(c, (std::vector<int>{-3, -3})) << "bit mode " << store.bit_mode;
    node_basis_store_free(&store);
  }
}

}  // namespace
