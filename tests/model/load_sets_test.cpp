// Loading sets and semicontinuous variables: what is stored and read back, the refusals (each
// changing nothing), and the bounds of semicontinuous columns.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "model/solution_records.h"
#include "tests/support/model_access.h"
#include "tests/support/structure_fixture.h"
#include "tests/support/test_heap.h"

namespace {

// Checks two kinds of data that restrict columns: sets of columns, and semicontinuous variables
// with an activation bound. Both may be loaded once per model, so every test starts from the fresh
// LP of SetUp, and a refused load must leave no trace that would block the next attempt. Column 3
// gets the bounds 1 and 5, which lets the tests see whether a semicontinuous load has changed
// them. The helpers stored_sets() and stored_semicont() give the loaded data back for comparison.
struct LoadSetsTest : ModelFixture {
  void SetUp() override {
    ModelFixture::SetUp();
    LpData lp = bare_lp("LL", 6);
    lp.lower = {0, 0, 0, 1, -2, 0};
    lp.upper = {9, 9, 9, 5, 8, 1e30};
    ASSERT_EQ(lp.load(model), 0);
  }
};

TEST_F(LoadSetsTest, SetsComeBackAsLoaded) {
  // The third set has no members, which type 4 allows. The members stay in the given order, as {5,
  // 4, 3} and {2, 1} show.
  Sets sets = Sets().add(1, {0, 2}).add(2, {5, 4, 3}).add(4, {}, 3).add(3, {1}).add(4, {2, 1}, 0);
  ASSERT_EQ(sets.load(model), 0);
  EXPECT_EQ(stored_sets(model),
            (std::vector<StoredSet>{
                {1, 1, {0, 2}}, {2, 0, {5, 4, 3}}, {4, 3, {}}, {3, 0, {1}}, {4, 0, {2, 1}}}));
  int num_sets = -1, num_members = -1;
  char types[5];
  // Room for 2 + 3 + 0 + 1 + 2 = 8 members.
  std::vector<int> limits(5), counts(5), begins(5, -1), members(8);
  ASSERT_EQ(ZKgetSETSData(model, &num_sets, &num_members, types, limits.data(), counts.data(),
                          begins.data(), members.data()),
            0);
  EXPECT_EQ(num_sets, 5);
  EXPECT_EQ(num_members, 8);
  // The types are the character codes 1 to 4 without a terminator, so the length has to be given.
  EXPECT_EQ(std::string(types, 5), sets.types);
  // Type 1 reads back with limit 1 and types 2 and 3 with 0. For type 4 it is the number given,
  // which may be 0.
  EXPECT_EQ(limits, (std::vector<int>{1, 0, 3, 0, 0}));
  EXPECT_EQ(counts, (std::vector<int>{2, 3, 0, 1, 2}));
  // Running sums of the counts. The empty third set shares its begin, 5, with the set after it,
  // and there is no closing entry for the total.
  EXPECT_EQ(begins, (std::vector<int>{0, 2, 5, 5, 6}));
  EXPECT_EQ(members, (std::vector<int>{0, 2, 5, 4, 3, 1, 2, 1}));
  // Without the member output every begin is 0.
  ASSERT_EQ(
      ZKgetSETSData(model, nullptr, nullptr, nullptr, nullptr, nullptr, begins.data(), nullptr), 0);
  EXPECT_EQ(begins, (std::vector<int>{0, 0, 0, 0, 0}));
  // Counts the members of type 2 sets, here the three of the second set.
  EXPECT_EQ(model->model_stats->sos2_members, 3);
}

TEST_F(LoadSetsTest, RefusalsChangeNothing) {
  struct Case {
    Sets sets;
    int code;
  };
  // A type 2 set needs at least two members, types 1 and 3 at least one. The last case repeats
  // column 1 within one set, which is reported with the same code as an index outside the columns.
  const Case cases[] = {
      {Sets().add(2, {1}), ZKERR_BAD_COLUMN_LENGTHS},
      {Sets().add(1, {}), ZKERR_BAD_COLUMN_LENGTHS},
      {Sets().add(3, {}), ZKERR_BAD_COLUMN_LENGTHS},
      {Sets().add(5, {1}), ZKERR_BAD_CONSTRAINT_TYPE},
      {Sets().add(0, {1}), ZKERR_BAD_CONSTRAINT_TYPE},
      {Sets().add(4, {1}, -1), ZKERR_INPUT_OUT_OF_RANGE},
      {Sets().add(1, {1, 6}), ZKERR_COLUMN_INDEX_OUT_OF_RANGE},
      {Sets().add(1, {1, 3, 1}), ZKERR_COLUMN_INDEX_OUT_OF_RANGE},
  };
  for (const Case &c : cases) {
    // The type is printed as a number because the codes are control characters.
    EXPECT_EQ(c.sets.load(model), c.code) << int(c.sets.types[0]);
    EXPECT_EQ(model->num_sets, 0);
    EXPECT_EQ(model->set_types, nullptr);
  }
  // A cardinality set needs its bound.
  int begins[] = {0, 1};
  int cols[] = {2};
  char type4[] = {4};
  EXPECT_EQ(ZKloadSETSData(model, 1, type4, nullptr, begins, cols), ZKERR_NULL_POINTER);
  int negative[] = {-1, 1};
  // Type 1 needs no limits, so the null array is accepted and the negative begin is what gets
  // reported.
  EXPECT_EQ(ZKloadSETSData(model, 1, "\x01", nullptr, negative, cols), ZKERR_BAD_COLUMN_BEGINS);
  int falling[] = {1, 0};
  int card[] = {1};
  // The limit is supplied here, so the refusal comes from the length 0 - 1 = -1. A length of 0
  // would be valid for type 4.
  EXPECT_EQ(ZKloadSETSData(model, 1, type4, card, falling, cols), ZKERR_BAD_COLUMN_LENGTHS);
  EXPECT_EQ(model->num_sets, 0);
}

TEST_F(LoadSetsTest, ColumnMayBeInSeveralSetsButSetsLoadOnce) {
  // Column 4 is in both sets, which is allowed. A repeat is refused only within one set.
  ASSERT_EQ(Sets().add(1, {4, 1}).add(2, {4, 0}).load(model), 0);
  EXPECT_EQ(Sets().add(1, {2}).load(model), ZKERR_MODEL_ALREADY_LOADED);
  EXPECT_EQ(stored_sets(model), (std::vector<StoredSet>{{1, 1, {4, 1}}, {2, 0, {4, 0}}}));
  // Without a type 4 set no limits are stored. The 1 read back for the first set follows from its
  // type.
  EXPECT_EQ(model->set_card, nullptr);
}

TEST_F(LoadSetsTest, SemicontinuousVariableKeepsItsActivationBoundAside) {
  int cols[] = {3, 0};
  double lower[] = {2.0, 0.5};
  double upper[] = {10.0, 4.0};
  ASSERT_EQ(ZKloadSemiContData(model, 2, cols, lower, upper), 0);
  EXPECT_EQ(stored_semicont(model), (std::vector<SemiCont>{{3, 2.0, 10.0}, {0, 0.5, 4.0}}));
  // The column's lower bound drops from 1 to 0 so that the variable can be zero. The activation
  // bound 2 is kept apart, and the upper bound 10 goes straight into the column.
  EXPECT_EQ(model->lower[3], 0.0);
  EXPECT_EQ(model->upper[3], 10.0);
  // The place in the loaded list counted from 1, with 0 for ordinary columns: column 3 was given
  // first and column 0 second.
  EXPECT_EQ(model->semicont_index[3], 1);
  EXPECT_EQ(model->semicont_index[0], 2);
  EXPECT_EQ(model->semicont_index[1], 0);
  // The loading flag must be back at 0 after the call, as the bound modifiers treat these columns
  // differently during a load.
  EXPECT_EQ(model->sc_loading, 0);
  EXPECT_EQ(model->model_stats->semicont, 2);
  // The upper bound read back is the column's own: a later change shows.
  write_in_place(model, ModelArray::kUpper, 3, 7.0);
  EXPECT_EQ(stored_semicont(model)[0], (SemiCont{3, 2.0, 7.0}));
  // The bound modifiers refuse semicontinuous columns outside the loaders.
  double one = 1.0;
  EXPECT_EQ(ZKmodifyUpperBounds(model, 1, cols, &one), ZKERR_INPUT_OUT_OF_RANGE);
}

TEST_F(LoadSetsTest, SemicontinuousRefusalsChangeNothing) {
  struct Case {
    std::vector<int> cols;
    std::vector<double> lower, upper;
    int code;
  };
  // Several cases name column 3 with acceptable bounds before the bad entry. Its bounds must still
  // be 1 and 5 afterwards, so nothing may be written until the whole list has been checked.
  const Case cases[] = {
      {{3, 6}, {1, 1}, {2, 2}, ZKERR_COLUMN_INDEX_OUT_OF_RANGE},
      {{-1}, {1}, {2}, ZKERR_COLUMN_INDEX_OUT_OF_RANGE},
      {{3, 1, 3}, {1, 1, 1}, {2, 2, 2}, ZKERR_INDEX_DUPLICATE},
      {{3}, {1}, {std::nan("")}, ZKERR_INPUT_OUT_OF_RANGE},
      {{3}, {std::nan("")}, {2}, ZKERR_INPUT_OUT_OF_RANGE},
      // A negative activation bound, as the changes of the variables refuse it.
      {{3}, {-1e30}, {2}, ZKERR_INPUT_OUT_OF_RANGE},
      {{3}, {-0.5}, {2}, ZKERR_INPUT_OUT_OF_RANGE},
      {{3}, {1}, {-1}, ZKERR_INPUT_OUT_OF_RANGE},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(ZKloadSemiContData(model, static_cast<int>(c.cols.size()), c.cols.data(),
                                 c.lower.data(), c.upper.data()),
              c.code);
    EXPECT_EQ(model->num_semicont, 0);
    EXPECT_EQ(model->semicont_index, nullptr);
    EXPECT_EQ(model->lower[3], 1.0);
    EXPECT_EQ(model->upper[3], 5.0);
  }
  int col = 2;
  double value = 1.0;
  EXPECT_EQ(ZKloadSemiContData(model, 1, &col, nullptr, &value), ZKERR_NULL_POINTER);
  // Equal activation and upper bounds are accepted. The same call again is refused, since
  // semicontinuous data is not replaced.
  ASSERT_EQ(ZKloadSemiContData(model, 1, &col, &value, &value), 0);
  EXPECT_EQ(ZKloadSemiContData(model, 1, &col, &value, &value), ZKERR_MODEL_ALREADY_LOADED);
  // As with quadratic terms, a count of 0 succeeds even without a model.
  EXPECT_EQ(ZKloadSemiContData(nullptr, 0, nullptr, nullptr, nullptr), 0);
}

TEST_F(LoadSetsTest, QueriesAnswerWithoutData) {
  int error = -1;
  SolverModel *empty = ZKcreateModel(env, &error);
  ASSERT_NE(empty, nullptr);
  int count = -1;
  // A model without data simply has no sets, so this is a success with count 0, unlike the
  // nonlinear queries, which refuse such a model.
  EXPECT_EQ(ZKgetSETSData(empty, &count, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(ZKgetSemiContData(empty, &count, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(ZKgetSETSDatai(empty, 0, nullptr, nullptr, nullptr, nullptr), ZKERR_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(ZKgetSETSData(nullptr, &count, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
            ZKERR_NULL_POINTER);
  EXPECT_EQ(ZKgetSemiContData(nullptr, &count, nullptr, nullptr, nullptr), ZKERR_NULL_POINTER);
}

TEST_F(LoadSetsTest, FailedAllocationChangesNothing) {
  Sets sets = Sets().add(4, {0, 1}, 1).add(2, {2, 3});
  int rc = ZKERR_OUT_OF_MEMORY;
  for (int nth = 1; rc == ZKERR_OUT_OF_MEMORY && nth < 100; ++nth) {
    {
      RefusingHeap heap(nth);
      rc = sets.load(model);
    }
    if (rc == ZKERR_OUT_OF_MEMORY) {
      EXPECT_EQ(model->num_sets, 0) << nth;
    }
  }
  ASSERT_EQ(rc, 0);
  int cols[] = {3, 4};
  double lower[] = {2.0, 1.0}, upper[] = {10.0, 3.0};
  // Set back so that the second loop is entered.
  rc = ZKERR_OUT_OF_MEMORY;
  for (int nth = 1; rc == ZKERR_OUT_OF_MEMORY && nth < 100; ++nth) {
    {
      RefusingHeap heap(nth);
      rc = ZKloadSemiContData(model, 2, cols, lower, upper);
    }
    if (rc == ZKERR_OUT_OF_MEMORY) {
      EXPECT_EQ(model->num_semicont, 0) << nth;
      // Column 3 is first in the list, so a load that failed halfway through its writes would show
      // 10 here.
      EXPECT_EQ(model->upper[3], 5.0);
    }
  }
  ASSERT_EQ(rc, 0);
  EXPECT_EQ(stored_semicont(model), (std::vector<SemiCont>{{3, 2.0, 10.0}, {4, 1.0, 3.0}}));
}

}  // namespace
