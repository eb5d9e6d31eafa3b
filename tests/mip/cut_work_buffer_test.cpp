// The separation round's scratch buffer: its sizing rule on a one-row model, growth only where a
// round needs more, the refusal of sizes beyond the int range and of failed allocations, and the
// orders of the sort comparators.
#include "mip/context/cut_work_buffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "tests/mip_aid/tiny_mip.h"
#include "tests/support/test_heap.h"

namespace {

// One row, one integer column: x0 <= 3.
DenseLp one_by_one() {
  return DenseLp{{{1}}, "L", {3}, {1}, {0}, {5}, 1, "I"};
}

struct WorkBufferTest : ::testing::Test {
  TinyMip mip;
  CutWorkBuffer buf;
  void SetUp() override { ASSERT_EQ(mip.build(one_by_one()), 0); }
  void TearDown() override { cutgen_workbuf_free(&buf); }
};

TEST_F(WorkBufferTest, ReserveOnAnEmptyBufferAllocatesZeroedArraysOfTheRuleSizes) {
  ASSERT_EQ(cutgen_workbuf_reserve(&mip.ctx, &buf, 0, 1000, 0, 0), 1);
  EXPECT_EQ(buf.double_capacity, 13005u);
  EXPECT_EQ(buf.int_capacity, 18015u);
  for (size_t k = 0; k < buf.double_capacity; ++k) ASSERT_EQ(buf.doubles[k], 0.0);
  for (size_t k = 0; k < buf.int_capacity; ++k) ASSERT_EQ(buf.ints[k], 0);
}

// A second reserve with the same arguments keeps both arrays; a longer candidate grows both to
// exactly the new sizes; a larger total length grows only the ints.
TEST_F(WorkBufferTest, ReserveGrowsOnlyTheArraysWhoseNeedRose) {
  ASSERT_EQ(cutgen_workbuf_reserve(&mip.ctx, &buf, 0, 1000, 0, 0), 1);
  const double *doubles = buf.doubles;
  const int32_t *ints = buf.ints;
  {
    RefusingHeap no_allocation(1, true);
    ASSERT_EQ(cutgen_workbuf_reserve(&mip.ctx, &buf, 0, 1000, 0, 0), 1);
    EXPECT_EQ(RefusingHeap::requests(), 0);
  }
  EXPECT_EQ(buf.doubles, doubles);
  EXPECT_EQ(buf.ints, ints);

  ASSERT_EQ(cutgen_workbuf_reserve(&mip.ctx, &buf, 0, 1000, 10, 0), 1);
  EXPECT_EQ(buf.double_capacity, 13005u + 20 * 1000 + 20);
  EXPECT_EQ(buf.int_capacity, 18015u + 20);
  const size_t doubles_now = buf.double_capacity;
  ASSERT_EQ(cutgen_workbuf_reserve(&mip.ctx, &buf, 0, 1000, 10, 500), 1);
  EXPECT_EQ(buf.double_capacity, doubles_now);
  EXPECT_EQ(buf.int_capacity, 18015u + 20 + 500);
  // Smaller needs never shrink the buffer.
  ASSERT_EQ(cutgen_workbuf_reserve(&mip.ctx, &buf, 0, 1, 0, 0), 1);
  EXPECT_EQ(buf.int_capacity, 18015u + 20 + 500);
}

// Long candidates of a large round would need more elements than an int offset reaches: in 32-bit
// arithmetic (2 longest + 11) candidates wraps and the round would carve arrays beyond a small
// buffer. The round is refused and the buffer stays as it was.
TEST_F(WorkBufferTest, SizesBeyondTheIntRangeAreRefused) {
  ASSERT_EQ(cutgen_workbuf_reserve(&mip.ctx, &buf, 0, 1000, 0, 0), 1);
  EXPECT_EQ(cutgen_workbuf_reserve(&mip.ctx, &buf, 0, 1000, 2000000, 0), 0);
  EXPECT_EQ(cutgen_workbuf_reserve(&mip.ctx, &buf, 0, 1000, 0, 2147483647), 0);
  EXPECT_EQ(cutgen_workbuf_reserve(&mip.ctx, &buf, -1, 1000, 0, 0), 0);
  EXPECT_EQ(buf.double_capacity, 13005u);
  EXPECT_EQ(buf.int_capacity, 18015u);
}

TEST_F(WorkBufferTest, FailedGrowthKeepsTheOldArraysAndCapacities) {
  ASSERT_EQ(cutgen_workbuf_reserve(&mip.ctx, &buf, 0, 1000, 0, 0), 1);
  {
    RefusingHeap refuse_next(1);
    EXPECT_EQ(cutgen_workbuf_reserve(&mip.ctx, &buf, 0, 1000, 10, 0), 0);
  }
  EXPECT_EQ(buf.double_capacity, 13005u);
  EXPECT_EQ(buf.int_capacity, 18015u);
  buf.doubles[buf.double_capacity - 1] = 1;  // the old arrays are still whole
  {
    RefusingHeap refuse_second(2);
    EXPECT_EQ(cutgen_workbuf_grow(&buf, 20000, 20000), 0);
  }
  EXPECT_EQ(buf.double_capacity, 20000u);
  EXPECT_EQ(buf.int_capacity, 18015u);
}

TEST(CutWorkBuffer, InitNeedsBothCountsAndFreeIsSafeOnEveryState) {
  CutWorkBuffer buf;
  EXPECT_EQ(cutgen_workbuf_init(&buf, 10, 0), 0);
  EXPECT_EQ(buf.doubles, nullptr);
  EXPECT_EQ(buf.double_capacity, 0u);
  // A missing int array is a failure; the doubles obtained stay for the free.
  EXPECT_EQ(cutgen_workbuf_init(&buf, 0, 10), 0);
  EXPECT_NE(buf.doubles, nullptr);
  EXPECT_EQ(buf.double_capacity, 10u);
  EXPECT_EQ(buf.int_capacity, 0u);
  cutgen_workbuf_free(&buf);
  EXPECT_EQ(buf.doubles, nullptr);
  EXPECT_EQ(buf.double_capacity, 0u);
  cutgen_workbuf_free(&buf);
  {
    RefusingHeap refuse_ints(2);
    EXPECT_EQ(cutgen_workbuf_init(&buf, 10, 10), 0);
  }
  EXPECT_EQ(buf.double_capacity, 10u);
  EXPECT_EQ(buf.ints, nullptr);
  cutgen_workbuf_free(&buf);
  ASSERT_EQ(cutgen_workbuf_init(&buf, 3, 4), 1);
  EXPECT_EQ(buf.int_capacity, 3u);
  EXPECT_EQ(buf.double_capacity, 4u);
  cutgen_workbuf_free(&buf);
}

template <typename T>
void sort(std::vector<T> &v, int (*cmp)(const void *, const void *)) {
  std::qsort(v.data(), v.size(), sizeof(T), cmp);
}

TEST(CutComparators, OrdersAndTieBreaks) {
  std::vector<int32_t> literals{3, -1, 0, -3};
  sort(literals, cutgen_cmp_literal);
  EXPECT_EQ(literals[0] == -1 ? literals[1] : literals[0], 0);
  EXPECT_EQ(literals[0] + literals[1], -1);
  EXPECT_EQ(literals[2], -3);
  EXPECT_EQ(literals[3], 3);
  const int32_t v = 0, not_v = ~0;
  EXPECT_EQ(cutgen_cmp_literal(&v, &not_v), 0);

  std::vector<CutRowScore> rows{{4, 1, 0.5f}, {5, 2, 0.5f}, {7, 0, 0.25f}};
  sort(rows, cutgen_cmp_row_score);
  EXPECT_EQ(rows[0].row, 7);
  EXPECT_EQ(rows[1].row, 5);
  EXPECT_EQ(rows[2].row, 4);

  std::vector<CutIntPair> pairs{{3, 2}, {1, 2}, {9, 1}};
  sort(pairs, cutgen_cmp_pair_second);
  EXPECT_EQ(pairs[0].first, 9);
  EXPECT_EQ(pairs[1].first, 1);
  EXPECT_EQ(pairs[2].first, 3);
  sort(pairs, cutgen_cmp_pair_first);
  EXPECT_EQ(pairs[0].first, 1);
  EXPECT_EQ(pairs[2].first, 9);

  std::vector<int32_t> ints{5, -2, 3};
  sort(ints, cutgen_cmp_int);
  EXPECT_EQ(ints, (std::vector<int32_t>{-2, 3, 5}));

  std::vector<CutFloatDoubleKey> keyed{{1, 0.5f, 1.0}, {2, 0.5f, 3.0}, {3, 0.1f, 0.0}};
  sort(keyed, cutgen_cmp_float_then_double);
  EXPECT_EQ(keyed[0].item, 3);
  EXPECT_EQ(keyed[1].item, 2);
  EXPECT_EQ(keyed[2].item, 1);

  // A key that is not a number compares equal and falls to the tie-break.
  const CutFloatKey a{1, std::nanf("")}, b{2, 0.5f}, c{3, 0.25f};
  EXPECT_EQ(cutgen_cmp_float_key(&a, &b), 0);
  EXPECT_EQ(cutgen_cmp_float_key(&c, &b), -1);
  const CutFloatDoubleKey p{1, std::nanf(""), 1.0}, q{2, 0.5f, 2.0};
  EXPECT_EQ(cutgen_cmp_float_then_double(&p, &q), 1);
}

}  // namespace
