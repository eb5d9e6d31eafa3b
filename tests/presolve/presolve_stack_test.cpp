// The record stack: growth, reservation, failure without damage, and the LP record pushers.
#include <gtest/gtest.h>

#include "presolve/lp_passes.h"
#include "presolve/presolve_stack.h"
#include "tests/presolve/work_copy.h"
#include "tests/support/model_fixture.h"
#include "tests/support/test_heap.h"

namespace {

TEST(PresolveStack, PushGrowsByHalfPlusRequestWhenTheSideWouldFill) {
  struct Case {
    int capacity, top, k, capacity_after;
  };
  const Case cases[] = {
      {10, 5, 4, 10},  // 9 < 10: fits
      {10, 5, 5, 21},  // exactly fills: grows to 5 + 16
      {10, 9, 3, 19},
      {0, 0, 3, 4},  // an empty stack first gets k + 1
  };
  for (const Case &c : cases) {
    PresolveStack s{};
    ASSERT_EQ(mippresl_create_stack(&s, c.capacity), 1);
    ASSERT_NE(mippresl_stack_push_ints(&s, c.top), nullptr);
    ASSERT_NE(mippresl_stack_push_doubles(&s, c.top), nullptr);
    const int cap_before = s.int_capacity;
    int32_t *ints = mippresl_stack_push_ints(&s, c.k);
    double *doubles = mippresl_stack_push_doubles(&s, c.k);
    ASSERT_NE(ints, nullptr);
    ASSERT_NE(doubles, nullptr);
    if (c.capacity > 0 || c.top > 0) {
      EXPECT_EQ(s.int_capacity, c.capacity_after) << c.capacity << " " << c.top << " " << c.k;
      EXPECT_EQ(s.double_capacity, c.capacity_after);
    } else {
      EXPECT_EQ(cap_before, 1);  // the push of 0 entries already allocated one
    }
    EXPECT_EQ(s.int_top, c.top + c.k);
    EXPECT_EQ(ints, s.int_items + c.top);
    for (int i = 0; i < c.k; ++i) ints[i] = i, doubles[i] = i;  // every slot is writable
    mippresl_free_stack(&s);
  }
}

TEST(PresolveStack, CreateWithNothingThenFirstPushAllocatesRequestPlusOne) {
  PresolveStack s{};
  ASSERT_EQ(mippresl_create_stack(&s, 0), 1);
  EXPECT_EQ(s.int_capacity, 0);
  EXPECT_EQ(s.int_items, nullptr);
  ASSERT_NE(mippresl_stack_push_ints(&s, 3), nullptr);
  EXPECT_EQ(s.int_capacity, 4);
  mippresl_free_stack(&s);
}

TEST(PresolveStack, ReserveResizesExactlyAboveTheTopOnly) {
  PresolveStack s{};
  ASSERT_EQ(mippresl_create_stack(&s, 10), 1);
  ASSERT_NE(mippresl_stack_push_ints(&s, 6), nullptr);
  EXPECT_EQ(mippresl_stack_reserve_ints(&s, 4), 1);  // below the top: nothing changes
  EXPECT_EQ(s.int_capacity, 10);
  EXPECT_EQ(mippresl_stack_reserve_ints(&s, 25), 1);
  EXPECT_EQ(s.int_capacity, 25);
  EXPECT_EQ(mippresl_stack_reserve_ints(&s, 7), 1);  // downward to top + 1
  EXPECT_EQ(s.int_capacity, 7);
  EXPECT_EQ(s.int_top, 6);
  EXPECT_EQ(mippresl_stack_reserve_doubles(&s, 3), 1);
  EXPECT_EQ(s.double_capacity, 3);
  mippresl_free_stack(&s);
}

TEST(PresolveStack, FailuresLeaveTheStackAsItWas) {
  PresolveStack s{};
  {
    RefusingHeap heap(2);  // the double side of the creation
    EXPECT_EQ(mippresl_create_stack(&s, 8), 0);
  }
  EXPECT_EQ(s.int_items, nullptr);
  EXPECT_EQ(s.int_capacity, 0);
  ASSERT_EQ(mippresl_create_stack(&s, 4), 1);
  {
    RefusingHeap heap(1);
    EXPECT_EQ(mippresl_stack_push_ints(&s, 4), nullptr);
  }
  EXPECT_EQ(s.int_top, 0);
  EXPECT_EQ(s.int_capacity, 4);
  {
    // A record whose double side cannot grow advances neither side.
    RefusingHeap heap(2);
    int32_t *ints;
    double *doubles;
    EXPECT_FALSE(presolve_push_record(&s, 9, 9, &ints, &doubles));
  }
  EXPECT_EQ(s.int_top, 0);
  EXPECT_EQ(s.double_top, 0);
  mippresl_free_stack(&s);
  EXPECT_EQ(s.int_items, nullptr);
}

struct Pushers : ModelFixture {
  void SetUp() override {
    ModelFixture::SetUp();
    ASSERT_EQ(pusher_lp().load(model), 0);
    work.build(model);
  }
  WorkCopy work;
};

TEST_F(Pushers, ColumnRemovedAtItsValueUpdatesRowsObjectiveAndCounts) {
  const int32_t rows[] = {0, 1};
  const double coefs[] = {1, 1};
  const SparseVectorView column{2, rows, coefs};
  ASSERT_EQ(geneli_remove_column_from_vector(&work.ctx, &work.stack, 0, column, &work.counters, -1,
                                             -1, 0.0, 3.0, 0, -1),
            1);
  EXPECT_EQ(work.top_ints(8), (std::vector<int32_t>{0, 1, -1, -1, 2, -1, 0, 3}));
  EXPECT_EQ(work.top_doubles(6), (std::vector<double>{1, 1, 0, 3, 1, 2}));
  EXPECT_EQ(work.rhs, (std::vector<double>{2, -1, 0}));
  EXPECT_DOUBLE_EQ(work.ctx.lp.obj_constant, 2.0);
  EXPECT_EQ(work.status[0], -1);
  EXPECT_EQ(work.counters.cols, 2);
  EXPECT_EQ(work.counters.nnz, 3);
  EXPECT_EQ(work.ctx.lp.term_count[1], 1);  // x2 left in the equation
}

TEST_F(Pushers, CountIsComplementedWhenBothBoundsCameFromOneSingletonRow) {
  struct Case {
    int row_lower, row_upper, flag;
    int32_t count;
  };
  // Row 1 holds two terms, so only the caller's flag complements the count (k = 2: row 2 and
  // the pivot row 1).
  const Case cases[] = {{1, 1, 1, ~2}, {1, 1, 0, 2}, {0, 1, 1, 2}, {-1, -1, 1, 2}};
  for (const Case &c : cases) {
    work.status[2] = 2;
    ASSERT_EQ(geneli_remove_column_with_row(&work.ctx, &work.stack, 2, nullptr, c.row_lower,
                                            c.row_upper, 0, 10, c.flag, -1, 1, -1.0),
              1);
    const std::vector<int32_t> ints = work.top_ints(8);
    EXPECT_EQ(ints[4], c.count) << c.row_lower << c.row_upper << c.flag;
    EXPECT_EQ(ints[4] < 0 ? ~ints[4] : ints[4], 2);  // the reader recovers k
    // The pivot row is listed last and left out of the row updates, and flagged stale.
    EXPECT_EQ(ints[0], 2);
    EXPECT_EQ(ints[1], 1);
    EXPECT_TRUE(work.ctx.lp.row_flags[1] & kRowStale);
  }
  EXPECT_EQ(work.rhs[1], 1.0);
}

TEST_F(Pushers, RowRemovalFlagsTheRowAndAdjustsItsColumns) {
  ASSERT_EQ(geneli_record_row_removal(1, &work.ctx, &work.stack, &work.counters, 1), 1);
  EXPECT_EQ(work.top_ints(2), (std::vector<int32_t>{1, 2}));
  EXPECT_TRUE(work.ctx.lp.row_flags[1] & kRowIgnored);
  EXPECT_EQ(work.ctx.lp.row_class[1], kRowClassDeleted);
  EXPECT_EQ(work.status, (std::vector<int32_t>{1, 1, 1}));
  EXPECT_EQ(work.counters.rows, 2);
  EXPECT_EQ(work.counters.nnz, 3);
}

TEST_F(Pushers, ForcingAndCombinationRecords) {
  work.status[1] = -1;  // a removed column is not listed
  ASSERT_EQ(geneli_record_forcing_row(&work.ctx, &work.stack, 0, 1), 1);
  EXPECT_EQ(work.top_ints(8), (std::vector<int32_t>{0, 0, 2, 2, 1, 1, 0, 12}));
  ASSERT_EQ(geneli_record_forcing_row(&work.ctx, &work.stack, 1, -1), 1);
  EXPECT_EQ(work.top_ints(6), (std::vector<int32_t>{0, 2, 2, -1, 1, 12}));
  EXPECT_EQ(work.top_doubles(2), (std::vector<double>{1, -1}));
  const int32_t cols[] = {0, 1};
  const double coefs[] = {3, 4};
  ASSERT_EQ(geneli_record_forcing_pair(&work.ctx, &work.stack, 0, 2, cols, coefs), 1);
  EXPECT_EQ(work.top_ints(5), (std::vector<int32_t>{0, 1, -1, 0, 12}));
  const int32_t copied = 7;
  ASSERT_EQ(geneli_record_row_combination(&work.stack, 0, 2, 1, 0.5, 1, &copied), 1);
  EXPECT_EQ(work.top_ints(6), (std::vector<int32_t>{7, 1, 0, 2, 1, 13}));
  EXPECT_EQ(work.top_doubles(1), (std::vector<double>{0.5}));
}

TEST_F(Pushers, EliminationRecordsListOnlyLiveEntries) {
  // x2 through r1 (x0 - x2 = 1), optionally with x0; the vectors also hold a zero entry and the
  // equation row itself, which are not recorded.
  struct Case {
    const char *name;
    int partner;
    bool x0_removed;
    std::vector<int32_t> ints;
    std::vector<double> doubles;
  };
  const Case cases[] = {
      {"with the row's other column",
       0,
       false,
       {0, 2, 2, 0, 2, 2, 2, 2, 0, 1, 5},
       {1, -1, 3, 1, 1, 2, 2, 2, 1, 10, 0}},
      {"alone", -1, false, {0, 2, 2, 2, 2, 2, -1, 1, 5}, {1, -1, 3, 2, 1, 10, 0}},
      {"a removed column left out", -1, true, {2, 2, 1, 2, 2, -1, 1, 5}, {-1, 3, 2, 1, 10, 0}},
  };
  const int32_t row_cols[] = {0, 2, 1}, col_rows[] = {2, 1}, partner_rows[] = {0};
  const double row_coefs[] = {1, -1, 0}, col_coefs[] = {3, -1}, partner_coefs[] = {1};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    work.status[0] = c.x0_removed ? -1 : 2;
    const int top = work.stack.int_top, dtop = work.stack.double_top;
    ASSERT_EQ(geneli_record_elimination_vectors(&work.ctx, &work.stack, 1, 2, c.partner,
                                                {3, row_cols, row_coefs}, {2, col_rows, col_coefs},
                                                {1, partner_rows, partner_coefs}),
              1);
    const int ni = static_cast<int>(c.ints.size()), nd = static_cast<int>(c.doubles.size());
    EXPECT_EQ(work.stack.int_top - top, ni);
    EXPECT_EQ(work.stack.double_top - dtop, nd);
    EXPECT_EQ(work.top_ints(ni), c.ints);
    EXPECT_EQ(work.top_doubles(nd), c.doubles);
    int size_i = 0, size_d = 0;
    ASSERT_TRUE(
        presolve_lp_record_size(work.stack.int_items, work.stack.int_top, &size_i, &size_d));
    EXPECT_EQ(size_i, ni);
    EXPECT_EQ(size_d, nd);
  }
}

TEST_F(Pushers, QuadraticEliminationListsTheRowThenTheColumnsOtherRows) {
  // x2 through r1 (x0 - x2 = 1), its other row r2; the term pairs it with x1 (q = 0.5).
  ASSERT_EQ(geneli_record_quadratic_elimination(&work.ctx, &work.stack, 1, 2, 1, 0.5), 1);
  EXPECT_EQ(work.top_ints(9), (std::vector<int32_t>{0, 2, 2, 2, 2, 2, 1, 1, 16}));
  EXPECT_EQ(work.top_doubles(8), (std::vector<double>{1, -1, 3, 0.5, 2, 1, 10, 0}));
  int ni = 0, nd = 0;
  ASSERT_TRUE(presolve_lp_record_size(work.stack.int_items, work.stack.int_top, &ni, &nd));
  EXPECT_EQ(ni, 9);
  EXPECT_EQ(nd, 8);
}

// x0 enters r0 nonlinearly: fixing it keeps its r0 entry out of r0's rhs (the reduced model's
// function holds it) and lowers r0's count of nonlinear entries; its linear r1 entry moves into
// r1's rhs as usual.
TEST_F(Pushers, ANonlinearColumnLeavesItsFunctionsRowsRhsAlone) {
  WorkCopy nl;
  const int begins[] = {0, 1, 1}, counts[] = {1, 0, 0}, rows[] = {0};
  const double values[] = {1};
  ASSERT_EQ(ZKloadNLPData(model, begins, counts, values, rows, 0, nullptr, nullptr), 0);
  nl.build(model);
  nl.ctx.lp.row_flags[0] |= kRowNonlinear;
  std::vector<int32_t> nl_counts = {1, 0, 0}, nl_rows(3);
  nl.stack.row_nl_counts = nl_counts.data();
  nl.stack.nl_rows = nl_rows.data();
  nl.stack.model = model;
  nl.stack.orig_ncols = 3;
  ASSERT_TRUE(nl.ctx.lp.col_flags[0] & kColNonlinear);
  const int32_t entry_rows[] = {0, 1};
  const double coefs[] = {1, 1};
  const int terms0 = nl.ctx.lp.term_count[0];
  ASSERT_EQ(geneli_remove_column_from_vector(&nl.ctx, &nl.stack, 0, {2, entry_rows, coefs},
                                             &nl.counters, -1, -1, 2.0, 2.0, 0, -1),
            1);
  EXPECT_EQ(nl.rhs, (std::vector<double>{4, -1, 0}));
  EXPECT_EQ(nl_counts, (std::vector<int32_t>{0, 0, 0}));
  EXPECT_EQ(nl.ctx.lp.term_count[0], terms0 - 1);
  EXPECT_EQ(nl.counters.nnz, 3);
}

}  // namespace
