// The matrix layer: compaction, room for entries, activity bookkeeping and implied bounds, on
// the small LP of the pusher tests.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "presolve/presolve_matrix.h"
#include "tests/presolve/work_copy.h"
#include "tests/support/model_fixture.h"

namespace {

struct Matrix : ModelFixture {
  void SetUp() override {
    ModelFixture::SetUp();
    ASSERT_EQ(pusher_lp().load(model), 0);
    work.build(model);
  }
  BbLpData &lp() { return work.ctx.lp; }
  const int *cstart() { return lp().col_matrix->start; }
  WorkCopy work;
};

TEST_F(Matrix, CompactionOfRemovedColumnsLeavesEmptyRanges) {
  work.status = {-1, -1, -1};
  ASSERT_EQ(mippresl_compact_columns(&lp(), work.status.data(), 1), 1);
  for (int k = 0; k <= 3; ++k) EXPECT_EQ(cstart()[k], 0);
  for (int i = 0; i <= 3; ++i) EXPECT_EQ(lp().row_matrix->start[i], 0);
}

TEST_F(Matrix, CompactionDropsFreeSlotsAndDeletedRowsButKeepsNaN) {
  lp().col_matrix->value[0] = std::numeric_limits<double>::quiet_NaN();  // x0 in r0
  lp().col_matrix->value[2] = 0.0;                                       // x1 in r0: free slot
  lp().row_flags[2] |= kRowIgnored;                                      // x2's entry in r2 dead
  ASSERT_EQ(mippresl_compact_columns(&lp(), work.status.data(), 1), 1);
  EXPECT_EQ(std::vector<int>(cstart(), cstart() + 4), (std::vector<int>{0, 2, 2, 3}));
  EXPECT_TRUE(std::isnan(lp().col_matrix->value[0]));
  EXPECT_EQ(lp().row_matrix->start[3], 3);
}

TEST_F(Matrix, CompactionKeepsWhatStandsBeforeTheFirstChange) {
  // x0: r0 1, r1 1; x1: r0 2; x2: r1 -1, r2 3 (slots 0..4).
  struct Case {
    const char *name;
    int removed_column;  // -1: none
    int deleted_row;     // -1: none
    int offset;          // the copy starts this many slots in
    std::vector<int> starts, rows;
    std::vector<double> values;
  };
  const Case cases[] = {
      {"nothing to drop", -1, -1, 0, {0, 2, 3, 5}, {0, 1, 0, 1, 2}, {1, 1, 2, -1, 3}},
      {"last entry dead", -1, 2, 0, {0, 2, 3, 4}, {0, 1, 0, 1}, {1, 1, 2, -1}},
      {"middle column removed", 1, -1, 0, {0, 2, 2, 4}, {0, 1, 1, 2}, {1, 1, -1, 3}},
      {"copy starting one slot in", -1, -1, 1, {0, 2, 3, 5}, {0, 1, 0, 1, 2}, {1, 1, 2, -1, 3}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    WorkCopy copy;
    copy.build(model);
    BbLpData &data = copy.ctx.lp;
    SparseMatrix *cw = data.col_matrix;
    if (c.offset > 0) {
      std::memmove(cw->index + c.offset, cw->index, sizeof(int) * 5);
      std::memmove(cw->value + c.offset, cw->value, sizeof(double) * 5);
      for (int k = 0; k <= 3; ++k) cw->start[k] += c.offset;
    }
    if (c.removed_column >= 0) copy.status[c.removed_column] = -1;
    if (c.deleted_row >= 0) data.row_flags[c.deleted_row] |= kRowIgnored;
    ASSERT_EQ(mippresl_compact_columns(&data, copy.status.data(), 0), 1);
    EXPECT_EQ(std::vector<int>(cw->start, cw->start + 4), c.starts);
    EXPECT_EQ(std::vector<int>(cw->index, cw->index + cw->start[3]), c.rows);
    EXPECT_EQ(std::vector<double>(cw->value, cw->value + cw->start[3]), c.values);
  }
}

TEST_F(Matrix, ColumnReserveReusesBorrowsOrMoves) {
  // Enough dead slots inside the column: nothing moves.
  lp().row_flags[1] |= kRowIgnored;
  const int end = cstart()[3];
  ASSERT_EQ(mippresl_column_reserve(&lp(), work.status.data(), 2, 1, 1), 1);
  EXPECT_EQ(cstart()[3], end);
  EXPECT_EQ(lp().col_matrix->index[cstart()[2]], 2);  // the live entry first, then the free slot
  EXPECT_EQ(lp().col_matrix->value[cstart()[2] + 1], 0.0);
  lp().row_flags[1] &= ~kRowIgnored;

  // Left neighbour removed and long enough: column 1 takes its last two slots.
  work.status[0] = -1;
  ASSERT_EQ(mippresl_column_reserve(&lp(), work.status.data(), 1, 2, 2), 1);
  EXPECT_EQ(cstart()[1], 0);
  EXPECT_EQ(lp().col_matrix->value[0], 2.0);
  EXPECT_EQ(lp().col_matrix->value[1], 0.0);
  EXPECT_EQ(lp().col_matrix->value[2], 0.0);
}

TEST_F(Matrix, ColumnReserveFallsThroughShortNeighboursToAMove) {
  work.status[0] = work.status[2] = -1;  // both neighbours of column 1 removed, two long each
  const int end = cstart()[3];
  ASSERT_EQ(mippresl_column_reserve(&lp(), work.status.data(), 1, 3, 5), 1);
  EXPECT_EQ(cstart()[2] - cstart()[1], 6);  // one entry and the wanted five slots
  EXPECT_EQ(cstart()[3], end + 5);
  EXPECT_EQ(lp().col_matrix->value[cstart()[1]], 2.0);
  EXPECT_EQ(lp().col_matrix->index[cstart()[2]], 1);  // column 2 moved intact
  EXPECT_EQ(lp().col_matrix->value[cstart()[2] + 1], 3.0);
  // More than the free space: refused, nothing changed.
  EXPECT_EQ(mippresl_column_reserve(&lp(), work.status.data(), 1, 100, 100), 0);
  EXPECT_EQ(cstart()[3], end + 5);
}

TEST_F(Matrix, ANaNEntryIsLiveForReservation) {
  lp().col_matrix->value[cstart()[1]] = std::numeric_limits<double>::quiet_NaN();
  ASSERT_EQ(mippresl_column_reserve(&lp(), work.status.data(), 1, 1, 1), 1);
  EXPECT_EQ(cstart()[2] - cstart()[1], 2);  // the entry kept, one slot added
  EXPECT_TRUE(std::isnan(lp().col_matrix->value[cstart()[1]]));
}

TEST_F(Matrix, RowReserveReturnsAtOnceWhenTheRowEndsInFreeSlots) {
  SparseMatrix *rw = lp().row_matrix;
  const int end = rw->start[3];
  rw->value[rw->start[1] + 1] = 0.0;  // r1's last entry a free slot
  ASSERT_EQ(mippresl_row_reserve(&lp(), work.status.data(), 1, 1), 1);
  EXPECT_EQ(rw->start[3], end);
  ASSERT_EQ(mippresl_row_reserve(&lp(), work.status.data(), 0, 3), 1);  // moves r1, r2 by 3
  EXPECT_EQ(rw->start[1] - rw->start[0], 5);
  EXPECT_EQ(rw->start[3], end + 3);
}

TEST_F(Matrix, EnsureColumnSpaceRefusesWhatCompactionCannotFree) {
  const int room = lp().col_matrix->nz_capacity - cstart()[3];
  EXPECT_EQ(mippresl_ensure_column_space(&lp(), work.status.data(), 0, room + 1), 0);
  EXPECT_EQ(cstart()[1], 2);
  lp().row_flags[2] |= kRowIgnored;  // compaction frees one slot
  ASSERT_EQ(mippresl_ensure_column_space(&lp(), work.status.data(), 0, room + 1), 1);
  EXPECT_EQ(cstart()[1], 2 + room + 1);
  EXPECT_EQ(cstart()[3], lp().col_matrix->nz_capacity);
}

struct RowSums {
  int nterms, nmin, nmax;
  double rmin, rmax;
  bool operator==(const RowSums &) const = default;
};
RowSums sums(const BbLpData &lp, int i) {
  return {lp.term_count[i], lp.min_finite[i], lp.max_finite[i], lp.min_residual[i],
          lp.max_residual[i]};
}

TEST_F(Matrix, ActivityUpdatesMirrorEachOther) {
  WorkCopy other;
  other.build(model);
  // 3 -> -2 is the term leaving with 3 and joining with -2.
  mippresl_activity_change_coef(&lp(), 1, 3, -2, 0, 10, 1, 1);
  mippresl_activity_add_bounds(&other.ctx.lp, 1, 3, 0, 10, 1, 1);
  mippresl_activity_remove_bounds(&other.ctx.lp, 1, -2, 0, 10, 1, 1);
  EXPECT_EQ(sums(lp(), 1), sums(other.ctx.lp, 1));
  // 0 -> 5 raises the term count and both finite counts.
  const RowSums before = sums(lp(), 0);
  mippresl_activity_change_coef(&lp(), 0, 0, 5, 1, 2, 1, 1);
  const RowSums after = sums(lp(), 0);
  EXPECT_EQ(after.nterms, before.nterms + 1);
  EXPECT_EQ(after.nmin, before.nmin + 1);
  EXPECT_EQ(after.nmax, before.nmax + 1);
  EXPECT_DOUBLE_EQ(after.rmin, before.rmin - 5);
  EXPECT_DOUBLE_EQ(after.rmax, before.rmax - 10);
  // A term leaving and joining again restores the sums.
  mippresl_activity_add_bounds(&lp(), 0, 5, 1, 2, 1, 1);
  EXPECT_EQ(sums(lp(), 0), before);
}

TEST_F(Matrix, LargeUpdatesFlagTheRowStale) {
  struct Case {
    double a, bound, resid_after;
    bool stale;
  };
  const Case cases[] = {
      {2e7, 10, 1.0, true},    // change 2e8 from a small bound
      {200, 1e6, 1.0, false},  // the same change from a large bound
      {2e6, 1e6, 1.0, true},   // 2e12 exceeds 1e11 times the residual
      {2e7, 10, 1e12, false},  // the residual dwarfs the change
  };
  for (const Case &c : cases) {
    lp().row_flags[0] &= ~kRowStale;
    lp().min_residual[0] = c.resid_after - c.a * c.bound;
    const int stale_before = lp().stale_count;
    mippresl_activity_add_bounds(&lp(), 0, c.a, c.bound, 0, 1, 0);
    EXPECT_EQ((lp().row_flags[0] & kRowStale) != 0, c.stale) << c.a << " " << c.bound;
    EXPECT_EQ(lp().stale_count, stale_before + (c.stale ? 1 : 0));
  }
}

TEST_F(Matrix, ImpliedBoundsFromCompleteRows) {
  double lo = 0, up = 0;
  // r0: x0 + 2 x1 <= 4 with x0 = 2 gives x1 <= 1.
  EXPECT_EQ(mippresl_implied_column_bounds(&lp(), nullptr, work.lower.data(), work.upper.data(),
                                           work.rhs.data(), 1, nullptr, &lo, &up),
            kImpliedUpper);
  EXPECT_DOUBLE_EQ(up, 1.0);
  EXPECT_DOUBLE_EQ(lo, 0.0);
  // r1: x0 - x2 = 1 gives x2 = 1; a skipped row gives nothing.
  EXPECT_EQ(mippresl_implied_column_bounds(&lp(), nullptr, work.lower.data(), work.upper.data(),
                                           work.rhs.data(), 2, nullptr, &lo, &up),
            kImpliedLower | kImpliedUpper);
  EXPECT_DOUBLE_EQ(lo, 1.0);
  EXPECT_DOUBLE_EQ(up, 1.0);
  const int32_t skip[] = {0, 1, 0};
  EXPECT_EQ(mippresl_implied_column_bounds(&lp(), nullptr, work.lower.data(), work.upper.data(),
                                           work.rhs.data(), 2, skip, &lo, &up),
            0);
  // A stale row is not used.
  lp().row_flags[1] |= kRowStale;
  EXPECT_EQ(mippresl_implied_column_bounds(&lp(), nullptr, work.lower.data(), work.upper.data(),
                                           work.rhs.data(), 2, nullptr, &lo, &up),
            0);
}

}  // namespace
