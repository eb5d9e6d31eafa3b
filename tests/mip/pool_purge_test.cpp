// The purge of aged cuts: only at the root, only long counted cuts that are inactive and slack at
// the point; the counters forget them, the relaxation is solved again, and the remembered
// positions of the cuts behind them (the lattice cuts' included) move to their new places.
#include "mip/cuts/pool_purge.h"

#include <gtest/gtest.h>

#include <vector>

#include "model/cut_pool.h"
#include "tests/mip/cut_relax_fixture.h"

namespace {

// Ten binaries y0..y9, r0: sum y <= 5; minimise -sum y.
DenseLp ten_binaries() {
  const int n = 10;
  return DenseLp{{std::vector<double>(n, 1.0)},
                 "L",
                 {5},
                 std::vector<double>(n, -1.0),
                 std::vector<double>(n, 0.0),
                 std::vector<double>(n, 1.0),
                 1,
                 std::string(n, 'B')};
}

struct PurgeTest : ::testing::Test {
  TinyMip mip;
  std::vector<int> list = std::vector<int>(10);
  int count = 0, lp_status = -1;

  void SetUp() override {
    ASSERT_EQ(build_with_relaxation(&mip, ten_binaries()), 0);
    ASSERT_TRUE(relaxation_solved(solve_relaxation(&mip)));
  }
  // A cut over the first `length` binaries: sum <= rhs, counted, inactive when asked.
  void add(int length, double rhs, bool counted, bool inactive) {
    std::vector<int> cols(length);
    std::vector<double> coefs(length, 1.0);
    for (int j = 0; j < length; ++j) cols[j] = j;
    const int begin[] = {0, length};
    const char sense = 'L';
    ASSERT_EQ(
        cutpool_add_cuts(mip.model, 1, nullptr, &sense, begin, coefs.data(), cols.data(), &rhs, 0),
        0);
    int k = 0;
    cutpool_get_status(mip.model, &k, nullptr);
    --k;
    if (counted) {
      const uint8_t f = kCutFlagCounted;
      cutpool_set_flags(mip.model, 1, &k, &f);
      ++mip.ctx.cuts.counted_cuts;
      mip.ctx.cuts.counted_cut_nnz += length;
    }
    if (inactive) cutpool_deactivate_cuts(mip.model, 1, &k);
  }
  int purge() { return divbandb_purge_aged_cuts(&mip.ctx, list.data(), &count, &lp_status); }
  int pool_size() {
    int k = 0;
    cutpool_get_status(mip.model, &k, nullptr);
    return k;
  }
};

TEST_F(PurgeTest, AgedCutsGoAndTheRememberedPositionsFollow) {
  add(10, 9, true, true);    // 0: purged
  add(3, 2.5, false, true);  // 1: short, kept (the lattice hull cut)
  add(10, 9, true, false);   // 2: active, kept
  add(10, 9, true, true);    // 3: purged
  add(10, 8, false, true);   // 4: not counted, kept (a bound cut)
  int *slots = mip.ctx.cuts.remembered_cuts;
  slots[kRememberedBoundCutFirst] = 2;      // hull: cut 1
  slots[kRememberedBoundCutFirst + 3] = 5;  // cut 4
  EXPECT_EQ(purge(), 2);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(pool_size(), 3);
  EXPECT_EQ(mip.ctx.cuts.counted_cuts, 1);
  EXPECT_EQ(mip.ctx.cuts.counted_cut_nnz, 10);
  EXPECT_EQ(slots[kRememberedBoundCutFirst], 1);
  EXPECT_EQ(slots[kRememberedBoundCutFirst + 3], 3);
  EXPECT_TRUE(relaxation_solved(lp_status));
  EXPECT_DOUBLE_EQ(mip.ctx.relax.relax_primal_objective, -5);
}

TEST_F(PurgeTest, BelowTheRootNothingIsTouched) {
  add(10, 9, true, true);
  mip.at_node(1, 0);
  EXPECT_EQ(purge(), 0);
  EXPECT_EQ(pool_size(), 1);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(lp_status, -1);
}

}  // namespace
