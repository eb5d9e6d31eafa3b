// Range rows turned into equations with bounded slack columns, by the convention model files use,
// and the range values handed back by ZKgetRangeData.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/range_rows.h"
#include "core/alloc.h"
#include "model/range_slacks.h"
#include "tests/support/lp_fixture.h"
#include "tests/support/model_access.h"

namespace {

// Six rows on one column x: L (b 10, range 4), E (range -3), E (range 3), G (a range of 0
// given), E (a range of 0 given), N (a range given).
struct RangesTest : ModelFixture {
  void SetUp() override {
    ModelFixture::SetUp();
    LpData lp;
    lp.m = 6;
    lp.n = 1;
    lp.costs = {1};
    lp.rhs = {10, 5, 5, 2, 1, 0};
    lp.types = "LEEGEN";
    lp.begins = {0, 6};
    lp.values = {1, 1, 1, 1, 1, 1};
    lp.rows = {0, 1, 2, 3, 4, 5};
    ASSERT_EQ(lp.load(model), 0);
    ASSERT_EQ(mem_calloc_doubles(&model->ranges, 6, __FILE__, __LINE__), 0);
    const double ranges[6] = {4, -3, 3, 0, 0, 7};
    for (int i = 0; i < 6; ++i) write_in_place(model, ModelArray::kRange, i, ranges[i]);
  }
  std::string col_name(int j) {
    char name[64] = "?";
    EXPECT_EQ(ZKgetVariableNamej(model, j, name), 0);
    return name;
  }
  double coefficient(int j) const { return model->a_values[model->col_begin[j]]; }
  int row_of(int j) const { return model->a_rows[model->col_begin[j]]; }
};

TEST_F(RangesTest, RangeRowsBecomeEquationsWithBoundedSlacks) {
  const int given[6] = {1, 1, 1, 1, 1, 1};
  ASSERT_EQ(ranges_rows_to_slacks(model, given), 0);
  // Slacks for rows 0 to 3; the equation with range 0 and the free row get none.
  ASSERT_EQ(model->num_cols, 5);
  const struct {
    int row;
    double coefficient, upper;
  } expected[4] = {{0, 1, 4}, {1, 1, 3}, {2, -1, 3}, {3, -1, 0}};
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    const int j = 1 + k;
    EXPECT_EQ(row_of(j), expected[k].row);
    EXPECT_EQ(coefficient(j), expected[k].coefficient);
    EXPECT_EQ(model->lower[j], 0.0);
    EXPECT_EQ(model->upper[j], expected[k].upper);
    EXPECT_EQ(model->obj_coef[j], 0.0);
  }
  EXPECT_EQ(col_name(1), "slk00000");
  EXPECT_EQ(col_name(2), "slk00001");
  EXPECT_EQ(col_name(4), "slk00003");
  EXPECT_EQ(std::string(model->con_types, 6), "EEEEEN");
  EXPECT_EQ(model->rhs[0], 10.0) << "right-hand sides stay";
  EXPECT_EQ(model->ranges[0], 4.0) << "range values stay";
  EXPECT_EQ(model->model_stats->rows_range, 4);
}

// The activity interval of each range row is what the file meant.
TEST_F(RangesTest, TheEquationsHoldTheRangesIntervals) {
  const int given[6] = {1, 1, 1, 1, 1, 1};
  ASSERT_EQ(ranges_rows_to_slacks(model, given), 0);
  // Row 0 (L, b 10, range 4): x + s = 10, 0 <= s <= 4: x in [6, 10]. Minimise and maximise x
  // on row 0 alone: drop the others by making them free.
  const int others[5] = {1, 2, 3, 4, 5};
  const char free_rows[5] = {'N', 'N', 'N', 'N', 'N'};
  ASSERT_EQ(ZKmodifyConstraintType(model, 5, others, free_rows), 0);
  int status = 0;
  ASSERT_EQ(ZKoptimize(model, 2, &status), 0);
  EXPECT_NEAR(model->lp_solution->x[0], 6.0, 1e-9);
  const int x = 0;
  const double minus_one = -1.0;
  ASSERT_EQ(ZKmodifyObjective(model, 1, &x, &minus_one), 0);
  ASSERT_EQ(ZKoptimize(model, 2, &status), 0);
  EXPECT_NEAR(model->lp_solution->x[0], 10.0, 1e-9);
}

TEST_F(RangesTest, WithoutRangeRowsTheModelIsUntouched) {
  for (int i = 0; i < 6; ++i) write_in_place(model, ModelArray::kRange, i, 0.0);
  model->model_stats->rows_range = 9;
  ASSERT_EQ(ranges_rows_to_slacks(model, nullptr), 0);
  EXPECT_EQ(model->num_cols, 1);
  EXPECT_EQ(std::string(model->con_types, 6), "LEEGEN");
  EXPECT_EQ(model->model_stats->rows_range, 0);
}

TEST_F(RangesTest, RangeValuesAreHandedBack) {
  std::vector<double> ranges(6, -1.0);
  ASSERT_EQ(ZKgetRangeData(model, ranges.data()), 0);
  EXPECT_EQ(ranges, (std::vector<double>{4, -3, 3, 0, 0, 7}));
  EXPECT_EQ(ZKgetRangeData(model, nullptr), 0);
  EXPECT_EQ(ZKgetRangeData(nullptr, ranges.data()), ZKERR_NULL_POINTER);
  set_query_state(model, -1);
  EXPECT_EQ(ZKgetRangeData(model, ranges.data()), ZKERR_INFO_NOT_AVAILABLE);
  set_query_state(model, 0);
  mem_free_and_null(&model->ranges);
  EXPECT_EQ(ZKgetRangeData(model, ranges.data()), ZKERR_INFO_NOT_AVAILABLE);
}

TEST_F(RangesTest, AddedRowsGetARangeOfZeroAndDeletedRowsTakeTheirsAlong) {
  ASSERT_EQ(ZKaddConstraints(model, 1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  std::vector<double> ranges(7, -1.0);
  ASSERT_EQ(ZKgetRangeData(model, ranges.data()), 0);
  EXPECT_EQ(ranges[6], 0.0);
  const int row = 0;
  ASSERT_EQ(ZKdeleteConstraints(model, 1, &row), 0);
  ASSERT_EQ(ZKgetRangeData(model, ranges.data()), 0);
  EXPECT_EQ(ranges[0], -3.0);
}

TEST(RangeSlackNames, NumbersOfSixDigitsAreWrittenInFull) {
  char name[16];
  EXPECT_EQ(range_slack_name(0, name, sizeof name), 8);
  EXPECT_STREQ(name, "slk00000");
  EXPECT_EQ(range_slack_name(123456, name, sizeof name), 9);
  EXPECT_STREQ(name, "slk123456");
  EXPECT_EQ(range_slack_name(123456, nullptr, 0), 9);
}

}  // namespace
