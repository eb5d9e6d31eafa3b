// The clean-ups of the cut pool: the weak-cut drop (an empty pool, clique and GUB cuts and
// remembered cuts stay, inside the tree only the current round's cuts go, the round's
// statistics and the counted-cut totals forget what went, the remembered positions behind a
// dropped cut move down, the pool's room comes back) and the removal of loose cuts (tolerance 0
// removes every candidate and zeroes a remembered slot of a removed cut, a tolerance keeps the
// candidates that are not loose, the relaxation is solved again).
#include "mip/cuts/pool_cleanup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "mip/context/cut_statistics.h"
#include "mip/cuts/add_cut.h"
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

struct CleanupTest : ::testing::Test {
  TinyMip mip;
  std::vector<int> list = std::vector<int>(64);
  CutStatistics stats;
  int round_dropped = 0, lp_status = -1;

  void SetUp() override {
    ASSERT_EQ(build_with_relaxation(&mip, ten_binaries()), 0);
    ASSERT_TRUE(relaxation_solved(solve_relaxation(&mip)));
  }
  // An inactive cut over the first `length` binaries, sum <= rhs (slack at every point when rhs
  // exceeds 5), of the given type and flags; returns its index.
  int add(int length, double rhs, uint8_t type = kCutTypeGomory, uint8_t flags = 0) {
    std::vector<int> cols(length);
    std::vector<double> coefs(length, 1.0);
    for (int j = 0; j < length; ++j) cols[j] = j;
    const int begin[] = {0, length};
    const char sense = 'L';
    const int8_t inactive = 0;
    EXPECT_EQ(cutpool_add_cuts(mip.model, 1, &inactive, &sense, begin, coefs.data(), cols.data(),
                               &rhs, 0),
              0);
    const int k = pool_size() - 1;
    cutpool_set_types(mip.model, 1, &k, &type);
    if (flags) cutpool_set_flags(mip.model, 1, &k, &flags);
    if (flags & kCutFlagCounted) {
      ++mip.ctx.cuts.counted_cuts;
      mip.ctx.cuts.counted_cut_nnz += length;
    }
    return k;
  }
  int pool_size() {
    int k = 0;
    cutpool_get_status(mip.model, &k, nullptr);
    return k;
  }
  double rhs_of(int k) {
    double r = 0;
    cutpool_get_rhs(mip.model, 1, &k, &r);
    return r;
  }
  int drop(int round_cuts) {
    return divbandb_drop_weak_cuts(&mip.ctx, round_cuts, list.data(), &stats, &round_dropped);
  }
  int remove(std::vector<int> candidates, double tol, int *removed, int *remaining) {
    return divbandb_remove_loose_cuts(&mip.ctx, list.data(), removed, remaining,
                                      mip.ctx.relax.snapshot.x.data(), tol, candidates.data(),
                                      static_cast<int>(candidates.size()), &lp_status);
  }
};

TEST_F(CleanupTest, EmptyPoolTouchesNothing) {
  EXPECT_EQ(drop(0), 0);
  EXPECT_EQ(round_dropped, 0);
  int removed = 0, remaining = 0;
  EXPECT_EQ(remove({}, 0, &removed, &remaining), 0);
  EXPECT_EQ(lp_status, -1);
}

TEST_F(CleanupTest, CliqueAndRememberedCutsStayAndPositionsMoveDown) {
  add(6, 8);                                  // 0: weak, goes
  add(6, 8, kCutTypeClique);                  // 1: a weak GUB cut, stays
  add(6, 8, kCutTypeClique, kCutFlagClique);  // 2: a weak clique cut, stays
  add(6, 8);                                  // 3: weak, goes
  add(6, 8);                                  // 4: weak but remembered, stays
  add(6, 8);                                  // 5: weak, goes
  add(6, 7);                                  // 6: weak, goes
  int *slots = mip.ctx.cuts.remembered_cuts;
  slots[kRememberedBoundCutFirst] = -5;  // cut 4
  slots[kRememberedNodeCutFirst] = 3;    // cut 2
  EXPECT_EQ(drop(7), 4);
  EXPECT_EQ(round_dropped, 4);
  EXPECT_EQ(pool_size(), 3);
  EXPECT_EQ(slots[kRememberedBoundCutFirst], -3);
  EXPECT_EQ(slots[kRememberedNodeCutFirst], 2);
  // A second drop finds only what must stay.
  EXPECT_EQ(drop(3), 0);
}

TEST_F(CleanupTest, DroppingCutThreeMovesSlotMinusSixToMinusFive) {
  for (int k = 0; k < 6; ++k) k == 3 ? add(6, 8) : add(10, 5);
  // Only cut 3 is slack at the relaxation's point (sum y = 5).
  int *slots = mip.ctx.cuts.remembered_cuts;
  slots[2] = -6;
  EXPECT_EQ(drop(6), 1);
  EXPECT_EQ(pool_size(), 5);
  EXPECT_EQ(slots[2], -5);
  EXPECT_EQ(rhs_of(3), 5);
}

// Cuts of earlier rounds older than three solves go at the root, never inside the tree.
TEST_F(CleanupTest, InsideTheTreeOnlyTheRoundsCutsGo) {
  for (const bool tree : {false, true}) {
    const int first = pool_size();
    add(6, 8);  // of an earlier round
    add(6, 8);  // of an earlier round
    add(6, 9);  // of this round
    mip.model->cut_pool->age[first] = mip.model->cut_pool->age[first + 1] = 4;
    if (tree) {
      mip.at_node(2, 1);
      mip.ctx.tree.in_tree = 1;
    }
    EXPECT_EQ(drop(1), tree ? 1 : 3);
    EXPECT_EQ(pool_size(), tree ? first + 2 : first);
  }
  EXPECT_EQ(rhs_of(0), 8);
  EXPECT_EQ(rhs_of(1), 8);
}

// Each dropped cut of the round takes one off the counter its type and counted flag name.
TEST_F(CleanupTest, RoundStatisticsForgetTheDroppedCuts) {
  struct Case {
    uint8_t type, flags;
    uint32_t CutStatistics::*counter;
  };
  const Case cases[] = {
      {kCutTypeFlow, 0, &CutStatistics::flow_cuts},
      {kCutTypeFlow, kCutFlagCounted, &CutStatistics::flow_basis_cuts},
      {kCutTypeLift, 0, &CutStatistics::lift_cuts},
      {kCutTypeLift, kCutFlagCounted, &CutStatistics::lift_basis_cuts},
      {kCutTypeDisaggregation, kCutFlagCounted, &CutStatistics::disagg_cuts},
      {kCutTypeImpliedBound, 0, &CutStatistics::disagg_cuts},
      {6, 0, &CutStatistics::latice_cuts},
      {6, kCutFlagCounted, &CutStatistics::latice_basis_cuts},
      {kCutTypeGomory, 0, &CutStatistics::mir_cuts},
      {kCutTypeGomory, kCutFlagCounted, &CutStatistics::gomory_cuts},
      {kCutTypeCoefficient, 0, &CutStatistics::coef_cuts},
      {kCutTypeCoefficient, kCutFlagCounted, &CutStatistics::coef_basis_cuts},
      {kCutTypeGcd, 0, &CutStatistics::gcd_cuts},
      {kCutTypeGcd, kCutFlagCounted, &CutStatistics::gcd_basis_cuts},
      {kCutTypeDisjunctive, 0, &CutStatistics::disjun_cuts},
      {kCutTypeDisjunctive, kCutFlagCounted, &CutStatistics::disjun_basis_cuts},
      {kCutTypeCover, 0, &CutStatistics::cover_cuts},
      {kCutTypeCover, kCutFlagCounted, &CutStatistics::cover_basis_cuts},
      {kCutTypeFlowPath, kCutFlagCounted, &CutStatistics::pflow_cuts},
  };
  for (const Case &c : cases) {
    TinyMip &m = mip;
    stats = CutStatistics{};
    stats.*c.counter = 2;
    const int old = add(6, 8, c.type, c.flags);  // of an earlier round: no statistics
    mip.model->cut_pool->age[old] = 4;
    add(6, 8, c.type, c.flags);
    const int counted = m.ctx.cuts.counted_cuts;
    round_dropped = 0;
    EXPECT_EQ(drop(1), 2) << int(c.type) << " " << int(c.flags);
    EXPECT_EQ(round_dropped, 1);
    EXPECT_EQ(stats.*c.counter, 1u) << int(c.type) << " " << int(c.flags);
    EXPECT_EQ(m.ctx.cuts.counted_cuts, c.flags ? counted - 2 : counted);
    EXPECT_EQ(pool_size(), old);
    CutStatistics others{};
    others.*c.counter = stats.*c.counter;
    EXPECT_EQ(std::memcmp(&others, &stats, sizeof stats), 0);
  }
  // A counter at 0 stays there.
  stats = CutStatistics{};
  add(6, 8, kCutTypeCover);
  EXPECT_EQ(drop(1), 1);
  EXPECT_EQ(stats.cover_cuts, 0u);
}

TEST_F(CleanupTest, DroppedCutsGiveTheirRoomBack) {
  mip.ctx.cuts.row_limit = mip.rows() + 4;
  std::vector<int> cols(6);
  std::vector<double> coefs(6, 1.0);
  for (int j = 0; j < 6; ++j) cols[j] = j;
  int count = 0;
  for (int k = 0; k < 3; ++k)
    ASSERT_EQ(divbandb_add_cut(&mip.ctx, 10, 1, 1e-10, 8, 6, cols.data(), coefs.data(), &count, 0,
                               nullptr, 0, "GMRY"),
              1);
  EXPECT_EQ(divbandb_add_cut(&mip.ctx, 10, 1, 1e-10, 8, 6, cols.data(), coefs.data(), &count, 0,
                             nullptr, 0, "GMRY"),
            -1);
  cutpool_deactivate_cuts(mip.model, 3, std::vector<int>{0, 1, 2}.data());
  EXPECT_EQ(drop(3), 3);
  EXPECT_EQ(divbandb_add_cut(&mip.ctx, 10, 1, 1e-10, 8, 6, cols.data(), coefs.data(), &count, 0,
                             nullptr, 0, "GMRY"),
            1);
  EXPECT_LE(pool_size(), 3);
}

TEST_F(CleanupTest, ToleranceZeroRemovesEveryCandidate) {
  add(6, 5);                                   // 0: binding at the point
  add(3, 8, kCutTypeClique);                   // 1
  add(6, 8, kCutTypeGomory, kCutFlagCounted);  // 2
  add(6, 5);                                   // 3: binding
  int *slots = mip.ctx.cuts.remembered_cuts;
  slots[kRememberedObjectiveCut] = 1;   // cut 0
  slots[kRememberedBoundCutFirst] = 4;  // cut 3
  int removed = 1, remaining = 4;
  EXPECT_EQ(remove({0, 1, 2, 2}, 0, &removed, &remaining), 3);
  EXPECT_EQ(removed, 4);
  EXPECT_EQ(remaining, 1);
  EXPECT_EQ(pool_size(), 1);
  EXPECT_EQ(mip.ctx.cuts.counted_cuts, 0);
  // The remembered cut that went leaves its slot empty; the one that stayed moved to 0.
  EXPECT_EQ(slots[kRememberedObjectiveCut], 0);
  EXPECT_EQ(slots[kRememberedBoundCutFirst], 1);
  EXPECT_TRUE(relaxation_solved(lp_status));
}

TEST_F(CleanupTest, ToleranceKeepsTheCandidatesThatAreNotLoose) {
  add(10, 4);  // 0: violated at the point (sum y = 5)
  add(6, 8);   // 1: loose
  int removed = 0, remaining = 2;
  EXPECT_EQ(remove({0, 1}, 1e-6, &removed, &remaining), 1);
  EXPECT_EQ(pool_size(), 1);
  EXPECT_EQ(rhs_of(0), 4);
}

}  // namespace
