// The value table of a stochastic core: lookups by exact value, appended values and their room,
// and the number table of an instruction-list core copy kept at the same indices.
#include <gtest/gtest.h>

#include <vector>

#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "model/stoc_data.h"
#include "model/stoc_record.h"
#include "stochastic/spex.h"
#include "tests/support/model_fixture.h"
#include "tests/support/nlp_fixture.h"

namespace {

class ValueTable : public ModelFixture {
 protected:
  void SetUp() override {
    ModelFixture::SetUp();
    ASSERT_EQ(spex_create_stoc_data(model), 0);
    s = &model->stoc_data->structure;
    s->value_table = {2.5, -1.0, 7.0};
    s->core_value_count = 3;
  }
  int index_of(double x) {
    int index = -1;
    return spex_find_value(s, x, &index) ? index : -1;
  }
  StocStructure *s = nullptr;
};

TEST_F(ValueTable, CoreNumbersAreReusedAndNewValuesAppended) {
  ASSERT_EQ(spex_add_value(s, -1.0), 0);
  EXPECT_EQ(s->added_count, 0);
  EXPECT_EQ(index_of(-1.0), 1);
  ASSERT_EQ(spex_add_value(s, 4.0), 0);
  EXPECT_EQ(index_of(4.0), 3);
  ASSERT_EQ(spex_add_value(s, 0.1 + 0.2), 0);
  ASSERT_EQ(spex_add_value(s, 0.3), 0);  // compared exactly: another entry
  EXPECT_EQ(index_of(0.1 + 0.2), 4);
  EXPECT_EQ(index_of(0.3), 5);
  ASSERT_EQ(spex_add_value(s, 4.0), 0);
  EXPECT_EQ(s->added_count, 3);
  EXPECT_EQ(index_of(99.0), -1);
}

TEST_F(ValueTable, RoomGrowsByTenAndSortedValuesAreSearched) {
  for (int k = 0; k < 10; ++k) ASSERT_EQ(spex_add_value(s, 100.0 + k), 0);
  EXPECT_EQ(s->added_capacity, 10);
  EXPECT_EQ(s->value_table.size(), 13u);
  ASSERT_EQ(spex_add_value(s, 50.0), 0);  // the eleventh
  EXPECT_EQ(s->added_capacity, 20);
  EXPECT_EQ(s->value_table.size(), 23u);
  EXPECT_EQ(index_of(50.0), 13);
  EXPECT_FALSE(s->added_sorted);
  // Sorted added values are found by binary search, misses included.
  s->value_table = {2.5, 10, 20, 30, 40, 0, 0};
  s->core_value_count = 1;
  s->added_count = 4;
  s->added_capacity = 6;
  s->added_sorted = true;
  EXPECT_EQ(index_of(30), 3);
  EXPECT_EQ(index_of(2.5), 0);
  EXPECT_EQ(index_of(25), -1);
  EXPECT_EQ(index_of(50), -1);
  ASSERT_EQ(spex_add_value(s, 5), 0);
  EXPECT_FALSE(s->added_sorted);
  EXPECT_EQ(index_of(5), 5);
}

TEST_F(ValueTable, InstructionListCopyReceivesEachValueAtItsIndex) {
  // The copy: min x s.t. x - 2.5 >= 0, one number in its table.
  int error = -1;
  SolverModel *copy = ZKcreateModel(env, &error);
  ASSERT_NE(copy, nullptr);
  CodeModel m;
  m.num_vars = 1;
  m.objective({EP_PUSH_VAR, 0});
  m.constraint('G', {EP_PUSH_VAR, 0, EP_PUSH_NUM, 0, EP_MINUS});
  m.numbers = {2.5};
  ASSERT_EQ(m.load(copy), 0);
  spex_detach_work_model(copy);
  s->core_copy = copy;  // the record frees it
  s->value_table = {2.5};
  s->core_value_count = 1;
  const int before = copy->nlp_code->numbers.count;
  ASSERT_EQ(spex_add_value(s, 2.5), 0);
  EXPECT_EQ(copy->nlp_code->numbers.count, before);
  ASSERT_EQ(spex_add_value(s, 8.0), 0);
  ASSERT_EQ(copy->nlp_code->numbers.count, before + 1);
  EXPECT_EQ(index_of(8.0), before);
  EXPECT_EQ(copy->nlp_code->numbers.values[index_of(8.0)], 8.0);
}

}  // namespace
