// The stage assignment of a stochastic core: the stage count, row and column stages and their
// getters.
#include "model/stoc_stages.h"

#include <gtest/gtest.h>

#include <vector>

#include "model/solver_model.h"
#include "model/stoc_data.h"
#include "model/stoc_record.h"
#include "tests/support/model_fixture.h"

namespace {

// Every test starts with a fresh stochastic record and works on its structure through s. The
// pointer leads into that record, so it is valid only as long as the record is not released or
// created again.
class StocStages : public ModelFixture {
 protected:
  void SetUp() override {
    ModelFixture::SetUp();
    ASSERT_EQ(spex_create_stoc_data(model), 0);
    s = &model->stoc_data->structure;
  }
  std::vector<int> row_stages() {
    // -9 is not a stage the loaders accept, so an entry the getter leaves unwritten is noticed.
    std::vector<int> out(static_cast<size_t>(s->row_count), -9);
    EXPECT_EQ(spex_get_row_stages(model->stoc_data, out.data()), 0);
    return out;
  }
  StocStructure *s = nullptr;
};

TEST_F(StocStages, LoadsNeedTheStageCountFirst) {
  const int stages[] = {0, 0};
  int out[2] = {};
  EXPECT_EQ(spex_load_row_stages(s, 2, stages), ZKERR_STOC_STAGES_NOT_SET);
  EXPECT_EQ(spex_load_col_stages(s, 2, stages), ZKERR_STOC_STAGES_NOT_SET);
  EXPECT_EQ(spex_get_row_stages(model->stoc_data, out), ZKERR_STOC_STAGES_NOT_SET);
  EXPECT_EQ(spex_set_num_stages(s, 0), ZKERR_STOC_BAD_CORE_STAGES);
  EXPECT_EQ(spex_set_num_stages(s, -2), ZKERR_STOC_BAD_CORE_STAGES);
  EXPECT_EQ(spex_set_num_stages(nullptr, 2), ZKERR_NULL_POINTER);
  // Once the count is known the getters change their answer: the stages are no longer unset, but
  // no rows or columns have been loaded yet.
  ASSERT_EQ(spex_set_num_stages(s, 2), 0);
  EXPECT_EQ(spex_get_row_stages(model->stoc_data, out), ZKERR_INFO_NOT_AVAILABLE);
  EXPECT_EQ(spex_get_col_stages(model->stoc_data, out), ZKERR_INFO_NOT_AVAILABLE);
  EXPECT_EQ(spex_load_row_stages(s, 2, nullptr), ZKERR_NULL_POINTER);
  EXPECT_EQ(spex_get_row_stages(model->stoc_data, nullptr), ZKERR_NULL_POINTER);
}

TEST_F(StocStages, RefusedStageKeepsTheRowsBefore) {
  ASSERT_EQ(spex_set_num_stages(s, 3), 0);
  // With three stages 0 to 2 are valid, and -1 marks a row whose stage is still to be deduced. The
  // 3 at position 3 stops the load, so the 1 after it is not stored and both rows read back as -1.
  const int stages[] = {2, -1, 0, 3, 1};
  EXPECT_EQ(spex_load_row_stages(s, 5, stages), ZKERR_STOC_BAD_STAGE_INDEX);
  EXPECT_EQ(row_stages(), (std::vector<int>{2, -1, 0, -1, -1}));
  EXPECT_NE(s->flags & kStocStageToDeduce, 0u);
  // Only rows with a known stage are counted: row 2 in stage 0 and row 0 in stage 2.
  EXPECT_EQ(s->rows_in_stage, (std::vector<int>{1, 0, 1}));
  const int below[] = {0, -2};
  EXPECT_EQ(spex_load_col_stages(s, 2, below), ZKERR_STOC_BAD_STAGE_INDEX);
}

TEST_F(StocStages, ReloadReplacesAndRecounts) {
  ASSERT_EQ(spex_set_num_stages(s, 2), 0);
  const int first[] = {0, 1, 1, 1};
  const int second[] = {0, 0, 1};
  ASSERT_EQ(spex_load_row_stages(s, 4, first), 0);
  EXPECT_EQ(s->rows_in_stage, (std::vector<int>{1, 3}));
  // The second load is shorter and replaces the first one completely. If the counts were not
  // cleared they would add up to {3, 4} instead of {2, 1}.
  ASSERT_EQ(spex_load_row_stages(s, 3, second), 0);
  EXPECT_EQ(s->rows_in_stage, (std::vector<int>{2, 1}));
  EXPECT_EQ(row_stages(), (std::vector<int>{0, 0, 1}));
  EXPECT_EQ(s->flags & kStocStageToDeduce, 0u);
  // Uses only the first three entries of the array, 0, 1 and 1, which gives one column in stage 0
  // and two in stage 1.
  ASSERT_EQ(spex_load_col_stages(s, 3, first), 0);
  EXPECT_EQ(s->cols_in_stage, (std::vector<int>{1, 2}));
  std::vector<int> cols(3);
  ASSERT_EQ(spex_get_col_stages(model->stoc_data, cols.data()), 0);
  EXPECT_EQ(cols, (std::vector<int>{0, 1, 1}));
}

TEST_F(StocStages, LookupPrefersTheStageStarts) {
  ASSERT_EQ(spex_set_num_stages(s, 2), 0);
  const int stages[] = {1, 0, 1};
  ASSERT_EQ(spex_load_row_stages(s, 3, stages), 0);
  EXPECT_EQ(spex_stage_of_row(s, 0), 1);
  EXPECT_EQ(spex_stage_of_row(s, 1), 0);
  EXPECT_EQ(spex_stage_of_row(s, -1), -1);
  EXPECT_EQ(spex_stage_of_row(s, 3), -1);
  // Stage t now covers the rows from entry t up to, but not including, entry t + 1: row 0 is in
  // stage 0, rows 1 and 2 are in stage 1. This contradicts the loaded stage 1 of row 0 on purpose,
  // so the answer 0 shows which source is used.
  s->row_stage_start = {0, 1, 3};
  EXPECT_EQ(spex_stage_of_row(s, 0), 0);
  EXPECT_EQ(spex_stage_of_row(s, 2), 1);
  EXPECT_EQ(spex_stage_of_row(s, 3), -1);
}

}  // namespace
