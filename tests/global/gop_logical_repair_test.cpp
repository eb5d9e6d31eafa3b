// The repair of IF and comparison auxiliaries at a relaxation point.
#include "global/gop_logical_repair.h"

#include <gtest/gtest.h>

#include <vector>

#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "tests/support/nlp_fixture.h"
#include "zunka.h"

namespace {

// Variables: 0 condition, 1 IF value, 2 comparison operand, 3 comparison value. Numbers: 0 is
// 2.5, 1 is -4, 2 is 3.
class LogicalRepairTest : public NlpModelFixture {
 protected:
  void load(const std::vector<std::vector<int32_t>> &rows) {
    CodeModel m;
    m.num_vars = 4;
    m.numbers = {2.5, -4, 3};
    m.objective({EP_PUSH_VAR, 0});
    m.constraint('N', {EP_PUSH_VAR, 0});
    m.lower.assign(4, -10);
    m.upper.assign(4, 10);
    ASSERT_EQ(m.load(model), 0);
    // The rows go into the list as the relaxation writes them: the loader would rewrite them.
    InstructionList *list = model->nlp_code->lists[1];
    list->num_rows = 0;
    list->code_len = 0;
    ASSERT_EQ(loadnlp_reserve_list(list, static_cast<int64_t>(rows.size()), 64), 0);
    for (const auto &row : rows)
      loadnlp_append_row(list, 'E', row.data(), static_cast<int32_t>(row.size()));
    int error = 0;
    empty = ZKcreateModel(env, &error);
    ASSERT_EQ(error, 0);
  }
  SolverModel *empty = nullptr;
};

const std::vector<int32_t> kIfRow = {EP_PUSH_VAR, 0,     EP_PUSH_NUM, 0, EP_PUSH_NUM,
                                     1,           EP_IF, EP_PUSH_VAR, 1, EP_MINUS};

std::vector<int32_t> compare_row(int op, bool variable_first) {
  std::vector<int32_t> w = variable_first ? std::vector<int32_t>{EP_PUSH_VAR, 2, EP_PUSH_NUM, 2}
                                          : std::vector<int32_t>{EP_PUSH_NUM, 2, EP_PUSH_VAR, 2};
  w.insert(w.end(), {op, EP_PUSH_VAR, 3, EP_MINUS});
  return w;
}

TEST_F(LogicalRepairTest, IfAuxiliaryFollowsItsBranch) {
  load({kIfRow});
  struct Case {
    double cond, value;
    double cond_after, value_after;
  };
  const Case cases[] = {
      {0.3, 2.5001, 1, 2.5},  // at the then value within WIDTOL
      {0.7, -4, 0, -4},
      {0.5, 0.5, 0.5, 0.5},  // between the branches: unchanged
  };
  for (const Case &c : cases) {
    double x[] = {c.cond, c.value, 0, 0};
    ASSERT_EQ(gopbbman_repair_logical_point(empty, model, x), 0);
    EXPECT_EQ(x[0], c.cond_after) << c.value;
    EXPECT_EQ(x[1], c.value_after) << c.value;
  }
}

TEST_F(LogicalRepairTest, ComparisonOperandTakesTheTruthValue) {
  struct Case {
    int op;
    bool variable_first;
    double operand, truth;
    double expected;
  };
  const double off = 3e-6;
  const Case cases[] = {
      {EP_LTHAN, true, 3, 0.9999999, 3 - off},  // P < 3 true: P moves below 3
      {EP_LTHAN, true, 2, 1, 2},                // already holds
      {EP_LTHAN, true, 5, 0, 5},                // false and holds false
      {EP_LTHAN, true, 1, 0, 3},                // false: P moves to 3
      {EP_EQUAL, true, 7, 1, 3},
      {EP_EQUAL, true, 3, 0, 3 + off},
      {EP_NOT_EQUAL, true, 3, 1, 3 + off},
      {EP_LTOREQ, true, 5, 1, 3},
      {EP_LTOREQ, true, 3, 0, 3 + off},
      {EP_GTHAN, true, 3, 1, 3 + off},
      {EP_GTOREQ, true, 3, 0, 3 - off},
      {EP_GTOREQ, false, 5, 1, 3},        // 3 >= Q true: Q moves to 3
      {EP_LTOREQ, false, 3, 0, 3 - off},  // 3 <= Q false: Q moves below 3
      {EP_LTHAN, true, 1, 0.5, 1},        // neither true nor false: unchanged
  };
  for (const Case &c : cases) {
    load({compare_row(c.op, c.variable_first)});
    double x[] = {0, 0, c.operand, c.truth};
    ASSERT_EQ(gopbbman_repair_logical_point(empty, model, x), 0);
    EXPECT_NEAR(x[2], c.expected, 1e-15) << c.op << " " << c.operand << " " << c.truth;
    ASSERT_EQ(ZKdeleteModel(&empty), 0);
    ASSERT_EQ(ZKdeleteModel(&model), 0);
    int error = 0;
    model = ZKcreateModel(env, &error);
  }
}

TEST_F(LogicalRepairTest, OnlyTheRowsTheRelaxationAdded) {
  load({kIfRow, compare_row(EP_EQUAL, true)});
  // A model of the same rows stands for the original: none of them is the relaxation's.
  double x[] = {0.3, 2.5, 7, 1};
  ASSERT_EQ(gopbbman_repair_logical_point(model, model, x), 0);
  EXPECT_EQ(x[0], 0.3);
  EXPECT_EQ(x[2], 7);
}

}  // namespace
