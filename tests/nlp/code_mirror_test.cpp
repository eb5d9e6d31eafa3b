// The instruction lists of a model loaded as instruction lists follow its column additions and
// deletions: added columns become variables with their linear terms written into the code,
// deleted linear columns leave the code as the number 0 (trailing zero terms dropped, gaps
// closed), nonlinear columns are kept. The rows are evaluated by a small postfix evaluator of
// the opcodes these programs use, before and after each change. Also the operand predicates and
// the compaction of the row-writing toolkit.
#include <gtest/gtest.h>

#include <vector>

#include "model/nlp_code.h"
#include "model/opcodes.h"
#include "model/solver_model.h"
#include "nlp/linearz_code.h"
#include "tests/support/model_access.h"
#include "tests/support/nlp_fixture.h"

namespace {

// Evaluates row `row` of list `which` (0 objective, 1 constraints) at x: the opcodes of affine
// and product programs only.
double evaluate(const SolverModel *model, int which, int row, const std::vector<double> &x) {
  const NlpCode *code = model->nlp_code;
  const InstructionList *list = code->lists[which];
  std::vector<double> stack;
  for (int at = list->row_begin[row]; at < list->row_end[row];) {
    const int op = list->code[at];
    auto pop = [&stack] {
      double v = stack.back();
      stack.pop_back();
      return v;
    };
    switch (op) {
      case EP_PUSH_NUM: {
        bool ok = false;
        stack.push_back(loadnlp_number_value(code, list->code[at + 1], &ok));
        EXPECT_TRUE(ok);
        at += 2;
        continue;
      }
      case EP_PUSH_VAR:
        stack.push_back(x.at(list->code[at + 1]));
        at += 2;
        continue;
      case EP_MULTIPLY: {
        double b = pop(), a = pop();
        stack.push_back(a * b);
        break;
      }
      case EP_PLUS: {
        double b = pop(), a = pop();
        stack.push_back(a + b);
        break;
      }
      case EP_MINUS: {
        double b = pop(), a = pop();
        stack.push_back(a - b);
        break;
      }
      default:
        ADD_FAILURE() << "opcode " << op << " at " << at;
        return 0;
    }
    ++at;
  }
  EXPECT_EQ(stack.size(), 1u);
  return stack.empty() ? 0 : stack.back();
}

// min x0 * x1 + 2 x2  s.t.  r0: 3 x2 + x0 - 5 <= 0,  r1: x0 * x0 + x1 - 4 <= 0.
struct MirrorTest : NlpModelFixture {
  void SetUp() override {
    NlpModelFixture::SetUp();
    CodeModel m;
    m.num_vars = 3;
    std::vector<int> objective = {EP_PUSH_VAR, 0, EP_PUSH_VAR, 1, EP_MULTIPLY};
    std::vector<int> linear = m.affine({{2.0, 2}}, 0.0);
    objective.insert(objective.end(), linear.begin(), linear.end());
    objective.push_back(EP_PLUS);
    m.objective(objective);
    m.constraint('L', m.affine({{3.0, 2}, {1.0, 0}}, 5.0));
    std::vector<int> r1 = {EP_PUSH_VAR, 0, EP_PUSH_VAR, 0, EP_MULTIPLY};
    std::vector<int> tail = m.affine({{1.0, 1}}, 4.0);
    r1.insert(r1.end(), tail.begin(), tail.end());
    r1.push_back(EP_PLUS);
    m.constraint('L', r1);
    m.lower = {0, 0, 0};
    m.upper = {10, 10, 10};
    ASSERT_EQ(m.load(model), 0);
    ASSERT_EQ(model->instr_loaded, 1);
    ASSERT_GT(model->nlp_nz + model->nlp_obj_nz, 0);
  }
  const NlpVarTable &vars() const { return model->nlp_code->vars; }
};

TEST_F(MirrorTest, AddedColumnsBecomeVariablesWithTheirTermsInTheCode) {
  const std::vector<double> x = {1, 2, 3};
  ASSERT_NEAR(evaluate(model, 0, 0, x), 8.0, 1e-12);
  const int begins[3] = {0, 2, 2};
  const int rows[2] = {1, 0};
  const double values[2] = {6, 4}, costs[2] = {7, 0}, lower[2] = {1, 0}, upper[2] = {3, 1e30};
  ASSERT_EQ(
      ZKaddVariables(model, 2, "IC", nullptr, begins, nullptr, values, rows, costs, lower, upper),
      0);
  ASSERT_EQ(vars().count, 5);
  EXPECT_EQ(vars().lower[3], 1.0);
  EXPECT_EQ(vars().upper[4], 1e30);
  EXPECT_EQ(vars().start[3], 2.0);
  EXPECT_EQ(vars().start[4], 0.0);
  const std::vector<double> y = {1, 2, 3, 10, 100};
  EXPECT_NEAR(evaluate(model, 0, 0, y), 8.0 + 70.0, 1e-12);
  EXPECT_NEAR(evaluate(model, 1, 0, y), 9 + 1 - 5 + 40.0, 1e-12);
  EXPECT_NEAR(evaluate(model, 1, 1, y), 1 + 2 - 4 + 60.0, 1e-12);
  // The rows still lie one after another in the code.
  const InstructionList *list = model->nlp_code->lists[1];
  EXPECT_LE(list->row_end[0], list->row_begin[1]);
  EXPECT_EQ(list->row_end[1], list->code_len);
}

TEST_F(MirrorTest, DeletedLinearColumnsLeaveTheCodeAndNonlinearOnesStay) {
  const int cols[2] = {2, 0};  // x2 is linear; x0 enters nonlinearly and is kept
  ASSERT_EQ(ZKdeleteVariables(model, 2, cols), 0);
  ASSERT_EQ(model->num_cols, 2);
  ASSERT_EQ(vars().count, 2);
  const std::vector<double> x = {1, 2};
  // The objective's trailing term 2 * x2 went as a whole; r0 keeps 3 * 0 in front of x0.
  EXPECT_NEAR(evaluate(model, 0, 0, x), 2.0, 1e-12);
  EXPECT_EQ(model->nlp_code->lists[0]->row_len[0], 5);
  EXPECT_NEAR(evaluate(model, 1, 0, x), 1.0 - 5.0, 1e-12);
  EXPECT_NEAR(evaluate(model, 1, 1, x), 1.0 + 2.0 - 4.0, 1e-12);
  // The gaps are closed.
  const InstructionList *list = model->nlp_code->lists[0];
  EXPECT_EQ(list->code_len, list->row_end[0]);
}

TEST_F(MirrorTest, AWorkingModelOfTheGlobalSolverKeepsItsCodeAlone) {
  set_running_solve(model, RunningSolve::kGlobalWork, true);
  const int col = 2;
  ASSERT_EQ(ZKdeleteVariables(model, 1, &col), 0);
  EXPECT_EQ(model->num_cols, 2);
  EXPECT_EQ(vars().count, 3);
}

TEST(RowWritingToolkit, OperandLayoutOfTheOpcodes) {
  const struct {
    int opcode;
    int one, two, vector;
  } cases[] = {
      {EP_PUSH_NUM, 1, 0, 0},  {EP_PUSH_VAR, 1, 0, 0}, {EP_PLUS, 0, 0, 0},
      {EP_SUMPROD, 0, 1, 0},   {EP_VLOOKUP, 0, 1, 0},  {EP_VPUSH_VAR, 0, 0, 1},
      {EP_VPUSH_NUM, 0, 0, 1}, {EP_NO_OP, 0, 0, 0},    {12345, 0, 0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.opcode);
    EXPECT_EQ(linearz_takes_one_operand(c.opcode) != 0, c.one != 0);
    EXPECT_EQ(linearz_is_sumprod_vlookup(c.opcode) != 0, c.two != 0);
    EXPECT_EQ(linearz_is_vector_push(c.opcode) != 0, c.vector != 0);
  }
  const int32_t code[6] = {EP_VPUSH_VAR, 3, 0, 1, 2, EP_PLUS};
  EXPECT_EQ(linearz_instruction_words(code, 0, 6), 5);
  EXPECT_EQ(linearz_instruction_words(code, 0, 3), 3) << "never past the end";
}

TEST(RowWritingToolkit, CompactionClosesBlankWordsAndGaps) {
  InstructionList *list = nullptr;
  ASSERT_EQ(loadnlp_init_instruction_list(&list, 2), 0);
  ASSERT_EQ(loadnlp_reserve_list(list, 2, 20), 0);
  // Row 0: PUSH_VAR 0, NO_OP, PUSH_NUM 0 (variable 0 and number 0 are operands, not blanks);
  // three blank words between the rows; row 1: PUSH_VAR 1.
  const int32_t row0[5] = {EP_PUSH_VAR, 0, EP_NO_OP, EP_PUSH_NUM, 0};
  loadnlp_append_row(list, 'L', row0, 5);
  const int32_t gap[3] = {EP_NO_OP, EP_NO_OP, EP_NO_OP};
  std::copy(gap, gap + 3, list->code + list->code_len);
  list->code_len += 3;
  const int32_t row1[2] = {EP_PUSH_VAR, 1};
  loadnlp_append_row(list, 'G', row1, 2);
  ASSERT_EQ(list->row_begin[1], 8);
  ASSERT_EQ(linearz_compact_list(list), 0);
  EXPECT_EQ(list->row_begin[0], 0);
  EXPECT_EQ(list->row_len[0], 4);
  EXPECT_EQ(list->row_begin[1], 4);
  EXPECT_EQ(list->row_end[1], 6);
  EXPECT_EQ(list->code_len, 6);
  const int32_t expected[6] = {EP_PUSH_VAR, 0, EP_PUSH_NUM, 0, EP_PUSH_VAR, 1};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(list->code[k], expected[k]) << k;
  loadnlp_free_instruction_list(&list);
}

}  // namespace
