// The MIP record pushers: each record's layout read back from the stack, what the removal and
// the transformation do to the working copy, the conflict graph and the counters, and pushes
// that fail without changing anything.
#include "mippresolve/mip_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/presolve/mip_context.h"
#include "tests/presolve/stack_records.h"
#include "tests/support/model_fixture.h"
#include "tests/support/test_heap.h"

namespace {

using Ints = std::vector<int32_t>;
using Doubles = std::vector<double>;

// pusher_lp() with x1 and x2 integer.
struct MipRecords : ModelFixture {
  // Presolve works on a copy of the model, so the LP is loaded before the working copy is built
  // from it. Columns 1 and 2 are the integer ones and take integer slots 0 and 1, which is why
  // later checks read x2's integer bounds at index 1.
  void SetUp() override {
    ModelFixture::SetUp();
    ASSERT_EQ(pusher_lp().load(model), 0);
    mip.build(model, {1, 2});
    // Removing an integer column lowers this count, so it has to start at the number of integer
    // columns given to the build.
    mip.work.counters.int_cols = 2;
  }
  PresolveStack &stack() { return mip.work.stack; }
  BbLpData &lp() { return mip.work.ctx.lp; }
  // The view points into the working column matrix and copies nothing, so it shows the entries as
  // they stand and must not outlive that matrix.
  SparseVectorView column(int j) const {
    const SparseMatrix *cw = mip.work.ctx.lp.col_matrix;
    return {cw->start[j + 1] - cw->start[j], cw->index + cw->start[j], cw->value + cw->start[j]};
  }
  MipWork mip;
};

TEST_F(MipRecords, ShiftAndSubstitutionRecordsMarkTheirColumns) {
  // The record pushers return 1 on success and 0 when the push fails.
  ASSERT_EQ(mippresl_record_shift(&mip.ctx, &stack(), 1, 0.5), 1);
  EXPECT_EQ(mip.ctx.changed, 1);
  const int32_t cols[] = {0, 2, 1};
  const double coefs[] = {1.5, 0.0, -3.0};  // the zero entry and column 1 itself are not listed
  ASSERT_EQ(mippresl_record_substitution(&mip.ctx, &stack(), -1, 7, 6, {3, cols, coefs}, 1, -3), 1);
  const std::vector<StackRecord> r = mip_stack_records(stack());
  ASSERT_EQ(r.size(), 2u);
  // The kind code is the last integer of a record, here 9 after the column number, so a reader
  // starting at the top of the stack meets the kind first.
  EXPECT_EQ(r[0].ints, (Ints{1, 9}));
  EXPECT_EQ(r[0].doubles, (Doubles{0.5}));
  // The listed column comes first, then the length of the list, the row argument, the substituted
  // column and the kind 5. The length is 1 because two of the three entries passed in were left
  // out.
  EXPECT_EQ(r[1].ints, (Ints{0, 1, 0, 1, 5}));
  // The listed coefficient 1.5 is followed by the substituted column's own -3, the right-hand side
  // 6 and the bounds -1 and 7.
  EXPECT_EQ(r[1].doubles, (Doubles{1.5, -3, 6, -1, 7}));
  // Column 2 is marked although its zero coefficient kept it off the list; column 1 is marked as
  // the shifted and substituted one.
  EXPECT_EQ(mip.marks, (std::vector<int32_t>{kColRecorded, kColRecorded, kColRecorded}));
  EXPECT_EQ(mip.dropped_columns(), (std::vector<int>{1}));  // the substituted column's edges go
}

TEST_F(MipRecords, ColumnRemovedAtItsValueLeavesItsRowsAndTheObjective) {
  const double constant = lp().obj_constant;
  const int terms0 = lp().term_count[0], obj_terms = lp().obj_term_count;
  const int nnz = mip.work.counters.nnz;
  ASSERT_EQ(
      mippresl_elim_remove_column_at_value(&mip.ctx, &stack(), 0, &mip.work.counters, column(0)),
      1);
  const std::vector<StackRecord> r = mip_stack_records(stack());
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].ints, (Ints{0, 3}));
  EXPECT_EQ(r[0].doubles, (Doubles{2}));
  // The value 2 moves to the right-hand side of each row that holds x0: r0 gives 4 - 1 * 2 = 2 and
  // r1 gives 1 - 1 * 2 = -1, while r2 has no x0 and stays at 0.
  EXPECT_EQ(mip.work.rhs, (Doubles{2, -1, 0}));
  EXPECT_EQ(lp().term_count[0], terms0 - 1);
  EXPECT_EQ(lp().obj_term_count, obj_terms - 1);
  // The cost 1 times the value 2 goes into the constant, which keeps the objective of the
  // remaining columns comparable with the original one.
  EXPECT_DOUBLE_EQ(lp().obj_constant, constant + 2);
  EXPECT_EQ(mip.work.status[0], -1);
  EXPECT_EQ(mip.work.counters.cols, 2);
  EXPECT_EQ(mip.work.counters.nnz, nnz - 2);
  EXPECT_EQ(mip.dropped_columns(), (std::vector<int>{0}));
}

TEST_F(MipRecords, AFixedColumnIsRecordedAsAnIntegerWhenItsValueFits) {
  // A value that fits an int is pushed on the integer stack as value, column, kind 4. A value
  // beyond the int range, such as 3e9, and a continuous value go on the double stack with kind 3.
  struct Case {
    const char *name;
    int j;
    double value;
    bool binary;
    Ints ints;
    Doubles doubles;
    int int_cols;
  };
  const Case cases[] = {
      {"integer at 3", 2, 3, false, {3, 2, 4}, {}, 1},
      {"binary at 1", 1, 1, true, {1, 1, 4}, {}, 1},
      {"integer at 3e9", 2, 3e9, false, {2, 3}, {3e9}, 1},
      {"continuous", 0, 2, false, {0, 3}, {2}, 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    MipWork fresh;
    fresh.build(model, {1, 2});
    fresh.work.counters.int_cols = 2;
    fresh.work.counters.bin_cols = 1;
    // The flag and the count are set up in every case, so the cases that remove another column
    // also show that x1's binary bookkeeping is left alone.
    fresh.binary[1] = 1;
    fresh.work.lower[c.j] = fresh.work.upper[c.j] = c.value;
    // The integer bound is capped at 2e9 because converting 3e9 to int is undefined. The record
    // must still carry 3e9, so the value has to come from the double bounds.
    if (fresh.ip.int_map[c.j] >= 0)
      fresh.ip.int_lower[fresh.ip.int_map[c.j]] = static_cast<int>(std::min(c.value, 2e9));
    const SparseMatrix *cw = fresh.work.ctx.lp.col_matrix;
    const SparseVectorView col{cw->start[c.j + 1] - cw->start[c.j], cw->index + cw->start[c.j],
                               cw->value + cw->start[c.j]};
    ASSERT_EQ(mippresl_elim_remove_fixed_column(&fresh.ctx, &fresh.work.stack, c.j,
                                                &fresh.work.counters, col),
              1);
    const std::vector<StackRecord> r = mip_stack_records(fresh.work.stack);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].ints, c.ints);
    EXPECT_EQ(r[0].doubles, c.doubles);
    // A binary column counts among the integer columns too, so removing it lowers both counts.
    EXPECT_EQ(fresh.work.counters.int_cols, c.int_cols);
    EXPECT_EQ(fresh.work.counters.bin_cols, c.binary ? 0 : 1);
    EXPECT_EQ(fresh.binary[1], c.binary ? 0 : 1);
    // A column already removed is left alone.
    ASSERT_EQ(mippresl_elim_remove_fixed_column(&fresh.ctx, &fresh.work.stack, c.j,
                                                &fresh.work.counters, col),
              1);
    EXPECT_EQ(mip_stack_records(fresh.work.stack).size(), 1u);
  }
}

TEST_F(MipRecords, AColumnWrittenFromItsRowMovesItsCostOntoTheOthers) {
  // x2 from r1 (x0 - x2 = 1): x0 takes the cost 1 - 1 * (2 / -1) = 3.
  const int nnz = mip.work.counters.nnz;
  const int status0 = mip.work.status[0];
  ASSERT_EQ(mippresl_record_column_from_row(&mip.ctx, &stack(), mip.work.costs.data(), 1, 1, 2,
                                            -1.0, &mip.work.counters, -1),
            1);
  const std::vector<StackRecord> r = mip_stack_records(stack());
  ASSERT_EQ(r.size(), 1u);
  // The layout is that of a substitution record: x0 listed, length 1, the row argument -1, the
  // column x2 and kind 5. The doubles are x0's coefficient 1, x2's -1, the right-hand side 1 and
  // x2's bounds 0 and 10.
  EXPECT_EQ(r[0].ints, (Ints{0, 1, -1, 2, 5}));
  EXPECT_EQ(r[0].doubles, (Doubles{1, -1, 1, 0, 10}));
  EXPECT_DOUBLE_EQ(mip.work.costs[0], 3);
  // x0 loses its entry in r1, which takes one off both its status and the nonzero count.
  EXPECT_EQ(mip.work.status[0], status0 - 1);
  EXPECT_EQ(mip.work.counters.nnz, nnz - 1);
  EXPECT_EQ(mip.marks[0], kColRecorded);
  EXPECT_EQ(mip.marks[2], kColRecorded);
  EXPECT_EQ(mip.dropped_columns(), (std::vector<int>{2}));
}

TEST_F(MipRecords, ATransformedColumnChangesItsRowsBoundsAndCost) {
  // With x2 = a + b x', a row's right-hand side drops by coefficient * a and its coefficient is
  // multiplied by b. For a = 1, b = 2, r1 gets 1 + 1 = 2 and -2, r2 gets 0 - 3 = -3 and 6, and the
  // bounds (0 - 1) / 2 and (10 - 1) / 2 round inward to 0 and 4. A negative b swaps the bounds: 1
  // - 3 x' gives [-3, 1/3], rounded to [-3, 0].
  struct Case {
    const char *name;
    double a, b, upper;
    Doubles rhs, coefs, bounds;
    int int_lower, int_upper;
  };
  // x2 with coefficients -1 in r1 and 3 in r2, bounds [0, 10] (integer), cost 2.
  const Case cases[] = {
      {"x2 = 1 + 2 x'", 1, 2, 10, {4, 2, -3}, {-2, 6}, {0, 4}, 0, 4},
      {"x2 = -x'", 0, -1, 10, {4, 1, 0}, {1, -3}, {-10, 0}, -10, 0},
      // x' in [1/3, 11/3]: the integer bounds round inward, and they replace the double ones.
      {"x2 = -1 + 3 x'", -1, 3, 10, {4, 0, 3}, {-3, 9}, {1, 3}, 1, 3},
      {"x2 = 1 - 3 x'", 1, -3, 10, {4, 2, -3}, {3, -9}, {-3, 0}, -3, 0},
      {"x2 = -x', no upper bound",
       0,
       -1,
       1e30,
       {4, 1, 0},
       {1, -3},
       {-1e30, 0},
       -kIntPlusInfinity,
       0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    MipWork fresh;
    // The bound is changed in the model before the build, since the working copy takes its bounds
    // from there. Each case sets it anew, so the infinite one cannot leak into another case.
    ASSERT_EQ(ZKmodifyUpperBounds(model, 1, std::vector<int>{2}.data(), &c.upper), 0);
    fresh.build(model, {1, 2});
    const double constant = fresh.work.ctx.lp.obj_constant;
    // Success is 0 here, unlike the 1 of the other pushers; running out of memory gives 3.
    ASSERT_EQ(mippresl_transform_column(&fresh.ctx, &fresh.work.stack, 2, c.a, c.b), 0);
    const std::vector<StackRecord> r = mip_stack_records(fresh.work.stack);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].ints, (Ints{2, 10}));
    EXPECT_EQ(r[0].doubles, (Doubles{c.a, c.b}));
    EXPECT_EQ(fresh.work.rhs, c.rhs);
    const BbLpData &lp = fresh.work.ctx.lp;
    const SparseMatrix *cw = lp.col_matrix, *rw = lp.row_matrix;
    EXPECT_EQ((Doubles{cw->value[cw->start[2]], cw->value[cw->start[2] + 1]}), c.coefs);
    // The coefficients are stored by column and by row, and both copies have to change together.
    EXPECT_EQ(rw->value[rw->start[2]], c.coefs[1]);  // r2 holds x2 alone
    // Activity sums formed with the old coefficients and bounds no longer fit the row, so it must
    // be flagged for a recompute.
    EXPECT_TRUE(lp.row_flags[1] & kRowStale);
    EXPECT_EQ(lp.row_class[2], kRowMixed);
    EXPECT_EQ((Doubles{fresh.work.lower[2], fresh.work.upper[2]}), c.bounds);
    EXPECT_EQ(fresh.ip.int_lower[1], c.int_lower);
    EXPECT_EQ(fresh.ip.int_upper[1], c.int_upper);
    EXPECT_DOUBLE_EQ(lp.obj_constant, constant + 2 * c.a);
    EXPECT_DOUBLE_EQ(fresh.work.costs[2], 2 * c.b);
    EXPECT_TRUE(lp.obj_flags & kRowStale);
    EXPECT_EQ(fresh.ctx.changed, 1);
    EXPECT_EQ(fresh.marks[2], kColRecorded);
  }
}

TEST_F(MipRecords, AFailedPushChangesNothing) {
  // An empty stack must allocate for every push; the heap refuses it.
  mippresl_free_stack(&stack());
  ASSERT_EQ(mippresl_create_stack(&stack(), 0), 1);
  stack().col_marks = mip.marks.data();
  // These copies are taken ahead of the pushes, so that a change made by any of them shows up in
  // the comparisons below.
  const Doubles rhs = mip.work.rhs, lower = mip.work.lower, upper = mip.work.upper;
  const std::vector<int32_t> status = mip.work.status;
  const PresolveCounters counters = mip.work.counters;
  const int32_t cols[] = {0};
  const double coefs[] = {1};
  RefusingHeap heap(1, true);
  EXPECT_EQ(mippresl_record_shift(&mip.ctx, &stack(), 1, 1), 0);
  EXPECT_EQ(
      mippresl_elim_remove_column_at_value(&mip.ctx, &stack(), 0, &mip.work.counters, column(0)),
      0);
  EXPECT_EQ(mippresl_elim_remove_fixed_column(&mip.ctx, &stack(), 1, &mip.work.counters, column(1)),
            0);
  EXPECT_EQ(mippresl_record_substitution(&mip.ctx, &stack(), 0, 1, 1, {1, cols, coefs}, 1, 2), 0);
  EXPECT_EQ(mippresl_record_column_from_row(&mip.ctx, &stack(), mip.work.costs.data(), 1, 1, 2,
                                            -1.0, &mip.work.counters, 0),
            0);
  EXPECT_EQ(mippresl_transform_column(&mip.ctx, &stack(), 2, 1, 2), 3);
  // Both tops stay at 0, so no push left half a record behind, such as its integers without its
  // doubles.
  EXPECT_EQ(stack().int_top, 0);
  EXPECT_EQ(stack().double_top, 0);
  // Removing x0 would have given {2, -1, 0} and the transformation {4, 2, -3}. Room for the record
  // therefore has to be secured before the model is touched.
  EXPECT_EQ(mip.work.rhs, rhs);
  EXPECT_EQ(mip.work.lower, lower);
  EXPECT_EQ(mip.work.upper, upper);
  EXPECT_EQ(mip.work.status, status);
  // A completed column-from-row push would have raised x0's cost to 3, and the transformation
  // would have doubled x2's to 4.
  EXPECT_EQ(mip.work.costs, (Doubles{1, 0, 2}));
  EXPECT_EQ(mip.work.counters.cols, counters.cols);
  EXPECT_EQ(mip.work.counters.nnz, counters.nnz);
  EXPECT_EQ(mip.ctx.changed, 0);
  EXPECT_TRUE(mip.dropped_columns().empty());
  EXPECT_EQ(mip.marks, (std::vector<int32_t>{0, 0, 0}));
}

}  // namespace
