// Implied integrality through the defining rows of a relaxed model.
#include "global/consprop_implied.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "tests/support/nlp_fixture.h"
#include "zunka.h"

namespace {

constexpr double kInf = 1e30;

class ImpliedIntegerTest : public NlpModelFixture {
 protected:
  // Variables of `types` with bounds [lo, hi] each; constraint row 0 defines nothing, the
  // defining rows follow.
  void load(const std::string &types, const std::vector<std::vector<int>> &rows, double lo = -10,
            double hi = 10) {
    ASSERT_EQ(ZKdeleteModel(&model), 0);
    int error = 0;
    model = ZKcreateModel(env, &error);
    ASSERT_EQ(error, 0);
    CodeModel m;
    m.num_vars = static_cast<int>(types.size());
    m.numbers = numbers;
    m.objective({EP_PUSH_VAR, 0});
    m.constraint('N', {EP_PUSH_VAR, 0});
    m.lower.assign(types.size(), lo);
    m.upper.assign(types.size(), hi);
    m.var_types = types;
    ASSERT_EQ(m.load(model), 0);
    InstructionList *list = model->nlp_code->lists[1];
    list->num_rows = 0;
    list->code_len = 0;
    size_t words = 2;
    for (const auto &r : rows) words += r.size();
    ASSERT_EQ(loadnlp_reserve_list(list, 1 + static_cast<int64_t>(rows.size()), words), 0);
    const int32_t first[] = {EP_PUSH_VAR, 0};
    loadnlp_append_row(list, 'N', first, 2);
    for (const auto &r : rows)
      loadnlp_append_row(list, 'E', r.data(), static_cast<int32_t>(r.size()));
    list->first_def_row = 1;
    for (int i = 1; i < list->num_rows; ++i) list->row_kind[i] = kRowKindNonlinear;
  }
  std::string types() const {
    const NlpVarTable &v = model->nlp_code->vars;
    return std::string(v.types, v.types + v.count);
  }
  std::vector<double> numbers;
};

TEST_F(ImpliedIntegerTest, RowsTypeTheirResultsAndOperands) {
  struct Case {
    const char *what;
    std::string types;
    std::vector<int> row;
    std::string want;
  };
  const Case cases[] = {
      {"sum of integers",
       "IIC",
       {EP_PUSH_VAR, 0, EP_PUSH_VAR, 1, EP_PLUS, EP_PUSH_VAR, 2, EP_MINUS},
       "III"},
      {"difference gives the operand",
       "ICI",
       {EP_PUSH_VAR, 0, EP_PUSH_VAR, 1, EP_MINUS, EP_PUSH_VAR, 2, EP_MINUS},
       "III"},
      {"product of a continuous",
       "ICC",
       {EP_PUSH_VAR, 0, EP_PUSH_VAR, 1, EP_MULTIPLY, EP_PUSH_VAR, 2, EP_MINUS},
       "ICC"},
      {"comparison",
       "CCC",
       {EP_PUSH_VAR, 0, EP_PUSH_VAR, 1, EP_LTHAN, EP_PUSH_VAR, 2, EP_MINUS},
       "CCB"},
      {"integer part", "CC", {EP_PUSH_VAR, 0, EP_FLOOR, EP_PUSH_VAR, 1, EP_MINUS}, "CI"},
      {"abs of an integer result", "CI", {EP_PUSH_VAR, 0, EP_ABS, EP_PUSH_VAR, 1, EP_MINUS}, "II"},
      {"sine", "IC", {EP_PUSH_VAR, 0, EP_SIN, EP_PUSH_VAR, 1, EP_MINUS}, "IC"},
      {"max of integers",
       "IIC",
       {EP_PUSH_VAR, 0, EP_PUSH_VAR, 1, EP_MAX, 2, EP_PUSH_VAR, 2, EP_MINUS},
       "III"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    load(c.types, {c.row});
    ASSERT_EQ(consprop_implied_integers(model), 0);
    EXPECT_EQ(types(), c.want);
  }
}

// x2 = x0 + x1 types x2, and a second pass then types x3 = x2 x0.
TEST_F(ImpliedIntegerTest, APassSeesTheIntegersOfThePassBefore) {
  load("CICC", {{EP_PUSH_VAR, 2, EP_PUSH_VAR, 0, EP_MULTIPLY, EP_PUSH_VAR, 3, EP_MINUS},
                {EP_PUSH_VAR, 1, EP_PUSH_VAR, 1, EP_PLUS, EP_PUSH_VAR, 0, EP_MINUS},
                {EP_PUSH_VAR, 0, EP_PUSH_VAR, 1, EP_PLUS, EP_PUSH_VAR, 2, EP_MINUS}});
  ASSERT_EQ(consprop_implied_integers(model), 0);
  EXPECT_EQ(types(), "IIII");
}

// A condition becomes binary only when its bounds lie in [0, 1] and no other row reads it: a
// condition in [2, 5] made binary would empty the box.
TEST_F(ImpliedIntegerTest, ConditionBecomesBinaryOnlyWhereThatChangesNothing) {
  // x2 = IF(x3, x0, x1); the objective and the first row read x0.
  const std::vector<int> if_row = {EP_PUSH_VAR, 3,     EP_PUSH_VAR, 0, EP_PUSH_VAR,
                                   1,           EP_IF, EP_PUSH_VAR, 2, EP_MINUS};
  load("IICC", {if_row}, 0, 1);
  ASSERT_EQ(consprop_implied_integers(model), 0);
  EXPECT_EQ(types(), "IIIB");
  load("IICC", {if_row}, 2, 5);
  ASSERT_EQ(consprop_implied_integers(model), 0);
  EXPECT_EQ(types(), "IIIC");
  load("IICCC", {if_row, {EP_PUSH_VAR, 3, EP_SIN, EP_PUSH_VAR, 4, EP_MINUS}}, 0, 1);
  ASSERT_EQ(consprop_implied_integers(model), 0);
  EXPECT_EQ(types(), "IIICC");
}

TEST_F(ImpliedIntegerTest, VectorOperatorsAreRefused) {
  load("CCC", {{EP_PUSH_VAR, 0, EP_PUSH_VAR, 1, EP_SUMPROD, 1, 1, EP_PUSH_VAR, 2, EP_MINUS}});
  EXPECT_EQ(consprop_implied_integers(model), ZKERR_INSTRUCT_SYNTAX_ERROR);
  EXPECT_EQ(ZKERR_INSTRUCT_SYNTAX_ERROR, 2067);
}

}  // namespace
