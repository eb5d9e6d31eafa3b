// Appending to a model loaded from instruction lists (ZKaddInstruct) and turning matrix data into
// instruction lists (ZKloadData2Inst).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "tests/support/nlp_fixture.h"

namespace {

using AddInstructTest = NlpModelFixture;

// minimize x0 + 2 x1;  r0: x0 + x1 >= 1
CodeModel base_model() {
  CodeModel m;
  m.num_vars = 2;
  // Each pair is a coefficient and a variable index, and the last argument is the right-hand side.
  m.constraint('G', m.affine({{1, 0}, {1, 1}}, 1));
  m.objective(m.affine({{1, 0}, {2, 1}}, 0));
  m.lower = {0, 0};
  m.upper = {10, 10};
  return m;
}

// The addition: a variable x2 in [0, 5], the row r1: x1 - 3 x2 <= 4, and the objective term
// 5 x2 + 1. Its numbers are its own (indices from 0); variables count over the whole model.
struct Addition {
  CodeModel part;
  Addition() {
    // Only the new variable is counted here, although the code below refers to it as variable 2,
    // its index in the combined model.
    part.num_vars = 1;
    part.constraint('L', part.affine({{1, 1}, {-3, 2}}, 4));
    // The last argument acts as a right-hand side in the objective too, so -1 becomes the constant
    // +1 that the test later finds in obj_const.
    part.objective(part.affine({{5, 2}}, -1));
    part.lower = {0};
    part.upper = {5};
  }
  // The object keeps its own arrays, so a test can damage one Addition and leave another intact.
  int add(SolverModel *model, int objectives = 1) const {
    const CodeModel &p = part;
    return ZKaddInstruct(model, static_cast<int>(p.con_len.size()), objectives, p.num_vars,
                         static_cast<int>(p.numbers.size()), &p.sense, p.con_types.data(), nullptr,
                         p.code.data(), static_cast<int>(p.code.size()), nullptr, p.numbers.data(),
                         nullptr, p.obj_begin.data(), p.obj_len.data(), p.con_begin.data(),
                         p.con_len.data(), p.lower.data(), p.upper.data());
  }
};

std::vector<double> column_values(const SolverModel *m, int j) {
  // Two pointers cannot form a list of doubles, so the braces pick the range constructor and copy
  // col_len[j] values.
  return {m->a_values + m->col_begin[j], m->a_values + m->col_begin[j] + m->col_len[j]};
}

TEST_F(AddInstructTest, AppendsRowsVariablesAndAnObjectiveTerm) {
  ASSERT_EQ(base_model().load(model), 0);
  char r0[] = "supply", x0[] = "a", x1[] = "b";
  char *rows[] = {r0};
  char *cols[] = {x0, x1};
  ASSERT_EQ(ZKloadNameData(model, "title", nullptr, nullptr, nullptr, nullptr, rows, cols, nullptr),
            0);
  Addition addition;
  ASSERT_EQ(addition.add(model), 0);
  EXPECT_EQ(model->num_rows, 2);
  EXPECT_EQ(model->num_cols, 3);
  EXPECT_EQ(std::string(model->con_types, 2), "GL");
  EXPECT_EQ(model->rhs[1], 4);
  // The new variable occurs only in the new row, so its column holds the single coefficient -3.
  EXPECT_EQ(column_values(model, 2), (std::vector<double>{-3}));
  EXPECT_EQ(model->obj_coef[2], 5);
  EXPECT_EQ(model->obj_const, 1);
  EXPECT_EQ(model->upper[2], 5);
  EXPECT_EQ(model->instr_loaded, 1);
  EXPECT_EQ(model->instr_loading, 0);
  // One objective row: the old program, the new one, EP_PLUS.
  const InstructionList &obj = *model->nlp_code->lists[0];
  // List 0 holds the objective and list 1 the constraints. The addition must not create a second
  // objective row: both programs leave a value and the closing EP_PLUS sums them. row_end is
  // exclusive, hence the -1.
  ASSERT_EQ(obj.num_rows, 1);
  EXPECT_EQ(obj.code[obj.row_end[0] - 1], EP_PLUS);
  // The addition numbers its constants from 0, so they must join the model's pool: five from the
  // base model and five new ones.
  EXPECT_EQ(model->nlp_code->numbers.count, 5 + 5);
  // The names stay; the new row and variable have none.
  char name[64];
  ASSERT_EQ(ZKgetConstraintNamei(model, 0, name), 0);
  EXPECT_STREQ(name, "supply");
  ASSERT_EQ(ZKgetVariableNamej(model, 1, name), 0);
  EXPECT_STREQ(name, "b");
  ASSERT_EQ(ZKgetVariableNamej(model, 2, name), 0);
  EXPECT_STREQ(name, "");
}

TEST_F(AddInstructTest, NothingToAddChangesNothing) {
  ASSERT_EQ(base_model().load(model), 0);
  // With all counts 0 the null arrays are accepted, because there is nothing to read from them.
  EXPECT_EQ(ZKaddInstruct(model, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, 0, nullptr,
                          nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
            0);
  EXPECT_EQ(model->num_rows, 1);
}

TEST_F(AddInstructTest, RefusalsAndFailuresLeaveTheModelAsItWas) {
  Addition addition;
  EXPECT_EQ(addition.add(nullptr), ZKERR_NULL_POINTER);
  // An addition needs a model that already holds instruction lists; the fixture's empty model does
  // not.
  EXPECT_EQ(addition.add(model), ZKERR_INSTRUCT_NOT_LOADED);
  ASSERT_EQ(base_model().load(model), 0);
  EXPECT_EQ(addition.add(model, 2), ZKERR_INSTRUCT_WRONG_COUNTS);
  // The combined model has variables 0 to 2, so an operand naming variable 9 is a syntax error.
  // The sizes are compared afterwards to show that no part of the row or the variable remained.
  Addition bad;
  bad.part.code[bad.part.con_begin[0] + 3] = 9;  // an operand turned into variable 9
  EXPECT_EQ(bad.add(model), ZKERR_INSTRUCT_SYNTAX_ERROR);
  EXPECT_EQ(model->num_rows, 1);
  EXPECT_EQ(model->num_cols, 2);
  EXPECT_EQ(model->instr_loaded, 1);
  EXPECT_EQ(model->nlp_code->vars.count, 2);
  // A stop at the end report takes the addition back too.
  ZKsetCallback(
      model, [](SolverModel *, int location, void *) { return location == 9 ? 1 : 0; }, nullptr);
  // This addition is valid, so the stop is the only reason to take it back, and the row list and
  // old costs must be as before.
  EXPECT_EQ(addition.add(model), ZKERR_USER_INTERRUPT);
  EXPECT_EQ(model->num_rows, 1);
  EXPECT_EQ(model->nlp_code->lists[1]->num_rows, 1);
  EXPECT_EQ(model->obj_coef[1], 2);
}

TEST_F(AddInstructTest, MatrixDataBecomeInstructionListsThatLoadTheSameModel) {
  // maximize 3 x0 + x1 + 0.5 * 2 x0^2 + x0 x1 + 7
  //   r0: 2 x0 + x1 <= 4      r1: x1 = 1      r2: (empty) >= -2
  const double costs[] = {3, 1}, rhs[] = {4, 1, -2}, values[] = {2, 1, 1};
  // Column 0 has one entry, 2 in row 0; column 1 has entries 1 in rows 0 and 1. Row 2 has none,
  // which checks that an empty row still gets a program.
  const int begins[] = {0, 1, 3}, rows[] = {0, 0, 1};
  ASSERT_EQ(ZKloadLPData(model, 3, 2, -1, 7.0, costs, rhs, "LEG", 3, begins, nullptr, values, rows,
                         nullptr, nullptr),
            0);
  model->qc_nz = 2;  // the quadratic terms as the quadratic loader stores them
  // Row -1 marks objective terms. The square is stored with coefficient 2 because the factor 0.5
  // applies to it, while the mixed term x0 x1 is stored with its plain coefficient 1.
  int32_t term_row[] = {-1, -1}, col1[] = {0, 0}, col2[] = {0, 1};
  double coef[] = {2, 1};
  model->qc_term_row = term_row;
  model->qc_term_col1 = col1;
  model->qc_term_col2 = col2;
  model->qc_term_coef = coef;
  ASSERT_EQ(ZKloadData2Inst(model), 0);
  // The arrays are locals of this test, so the model must let go of them before they go out of
  // scope.
  model->qc_nz = 0;
  model->qc_term_row = model->qc_term_col1 = model->qc_term_col2 = nullptr;
  model->qc_term_coef = nullptr;
  EXPECT_EQ(model->instr_loaded, 1);
  EXPECT_EQ(ZKloadData2Inst(model), ZKERR_MODEL_ALREADY_LOADED);
  const NlpCode &c = *model->nlp_code;
  EXPECT_EQ(c.lists[0]->row_type[0], 'G');
  // The quadratic terms make the objective row nonlinear, while r0, which has none, stays linear.
  EXPECT_EQ(c.lists[0]->row_kind[0], kRowKindNonlinear);
  EXPECT_EQ(c.lists[1]->row_kind[0], kRowKindLinear);
  EXPECT_EQ(std::string(c.lists[1]->row_type, 3), "LEG");

  // Loading the lists into a new model gives back the linear part, the quadratic objective as
  // nonlinear entries of x0 and x1.
  int words = 0, nums = c.numbers.count;
  // Both lists are written into the one code array, so it needs room for the sum of their lengths.
  for (int l = 0; l < 2; ++l) words += c.lists[l]->code_len;
  std::vector<int> code(words), con_begin(3), con_len(3);
  std::vector<double> numbers(nums), lower(2), upper(2);
  int sense = 0, obj_begin = 0, obj_len = 0;
  char con_types[3];
  ASSERT_EQ(ZKgetInstruct(model, &sense, con_types, nullptr, code.data(), numbers.data(), nullptr,
                          &obj_begin, &obj_len, con_begin.data(), con_len.data(), lower.data(),
                          upper.data()),
            0);
  int error = 0;
  SolverModel *copy = ZKcreateModel(env, &error);
  ASSERT_EQ(ZKloadNLPCode(copy, 3, 1, 2, nums, &sense, con_types, nullptr, code.data(), words,
                          nullptr, numbers.data(), nullptr, &obj_begin, &obj_len, con_begin.data(),
                          con_len.data(), lower.data(), upper.data()),
            0);
  EXPECT_EQ(copy->obj_sense, -1);
  EXPECT_EQ(copy->obj_const, 7);
  EXPECT_EQ(copy->obj_coef[0], 3);
  // x0 and x1 both occur in quadratic terms, so the objective has two nonlinear entries; the three
  // matrix entries come back unchanged.
  EXPECT_EQ(copy->nlp_obj_nz, 2);
  EXPECT_EQ(std::vector<double>(copy->rhs, copy->rhs + 3), (std::vector<double>{4, 1, -2}));
  EXPECT_EQ(copy->num_nz, 3);
}

TEST_F(AddInstructTest, MatrixConversionRefusals) {
  EXPECT_EQ(ZKloadData2Inst(nullptr), ZKERR_NULL_POINTER);
  // Without matrix data there is nothing to convert.
  EXPECT_EQ(ZKloadData2Inst(model), ZKERR_INFO_NOT_AVAILABLE);
  const double costs[] = {1}, rhs[] = {1}, values[] = {1};
  const int begins[] = {0, 1}, rows[] = {0};
  ASSERT_EQ(ZKloadLPData(model, 1, 1, 1, 0, costs, rhs, "L", 1, begins, nullptr, values, rows,
                         nullptr, nullptr),
            0);
  // The model borrows the address of a local here, so the pointer is reset below before the test
  // ends.
  double range = 2;
  model->ranges = &range;
  EXPECT_EQ(ZKloadData2Inst(model), ZKERR_NOT_SUPPORTED);
  model->ranges = nullptr;
  // A refused conversion must not leave the model marked as loaded from instructions.
  EXPECT_EQ(model->instr_loaded, 0);
}

}  // namespace
