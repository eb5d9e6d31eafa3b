// Implied integrality and the windows of periodic arguments, through the rows of a relaxed model.
#include "global/consprop_implied.h"
#include "global/consprop_windows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "tests/support/nlp_fixture.h"
#include "zunka.h"

namespace {

constexpr double kInf = 1e30;

class RelaxedRowsTest : public NlpModelFixture {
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

TEST_F(RelaxedRowsTest, RowsTypeTheirResultsAndOperands) {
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
TEST_F(RelaxedRowsTest, APassSeesTheIntegersOfThePassBefore) {
  load("CICC", {{EP_PUSH_VAR, 2, EP_PUSH_VAR, 0, EP_MULTIPLY, EP_PUSH_VAR, 3, EP_MINUS},
                {EP_PUSH_VAR, 1, EP_PUSH_VAR, 1, EP_PLUS, EP_PUSH_VAR, 0, EP_MINUS},
                {EP_PUSH_VAR, 0, EP_PUSH_VAR, 1, EP_PLUS, EP_PUSH_VAR, 2, EP_MINUS}});
  ASSERT_EQ(consprop_implied_integers(model), 0);
  EXPECT_EQ(types(), "IIII");
}

// A condition becomes binary only when its bounds lie in [0, 1] and no other row reads it: a
// condition in [2, 5] made binary would empty the box.
TEST_F(RelaxedRowsTest, ConditionBecomesBinaryOnlyWhereThatChangesNothing) {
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

TEST_F(RelaxedRowsTest, VectorOperatorsAreRefused) {
  load("CCC", {{EP_PUSH_VAR, 0, EP_PUSH_VAR, 1, EP_SUMPROD, 1, 1, EP_PUSH_VAR, 2, EP_MINUS}});
  EXPECT_EQ(consprop_implied_integers(model), ZKERR_INSTRUCT_SYNTAX_ERROR);
  EXPECT_EQ(ZKERR_INSTRUCT_SYNTAX_ERROR, 2067);
}

// The windows of periodic arguments, which the search also takes at its start: x0 enters only
// sin(x0) (x0 is read by the objective and the first row otherwise, so x1 is the argument here).
TEST_F(RelaxedRowsTest, PeriodicArgumentGetsOneWindow) {
  constexpr double kTwoPi = 6.283185307179586, kPi = kTwoPi / 2;
  struct Case {
    double lo, hi, start, want_lo, want_hi;
    char type;
  };
  const Case cases[] = {
      {10, 100, 50, 50 - kPi, 50 + kPi, 'C'},
      {10, 100, 99, 99 - kTwoPi, 99, 'C'},
      {10, 100, 12, 12, 12 + kTwoPi, 'C'},
      {-3, 50, 7, 0, kTwoPi, 'C'},
      {-3, 3, 1, -3, 3, 'C'},
      {10, 100, 50, 10, 100, 'I'},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.start);
    load(std::string("C") + c.type + "C", {{EP_PUSH_VAR, 1, EP_SIN, EP_PUSH_VAR, 2, EP_MINUS}});
    NlpVarTable &v = model->nlp_code->vars;
    v.lower[1] = c.lo;
    v.upper[1] = c.hi;
    v.start[1] = c.start;
    ASSERT_EQ(consprop_wide_special_args(model, model, nullptr, 2, PackedTimeStamp{}), 0);
    EXPECT_NEAR(v.lower[1], c.want_lo, 1e-12);
    EXPECT_NEAR(v.upper[1], c.want_hi, 1e-12);
  }
}

TEST_F(RelaxedRowsTest, SignArgumentAndArgumentsReadElsewhere) {
  load("CCCC", {{EP_PUSH_VAR, 1, EP_SIGN, EP_PUSH_VAR, 2, EP_MINUS}});
  NlpVarTable *v = &model->nlp_code->vars;
  ASSERT_EQ(consprop_wide_special_args(model, model, nullptr, 2, PackedTimeStamp{}), 0);
  EXPECT_EQ(v->lower[1], -1);
  EXPECT_EQ(v->upper[1], 1);
  // x1 also enters a linear row, and an auxiliary x3 has no window of its own.
  load("CCCC",
       {{EP_PUSH_VAR, 1, EP_PUSH_VAR, 3, EP_PLUS, EP_PUSH_VAR, 0, EP_MINUS},
        {EP_PUSH_VAR, 1, EP_SIN, EP_PUSH_VAR, 2, EP_MINUS},
        {EP_PUSH_VAR, 3, EP_COS, EP_PUSH_VAR, 2, EP_MINUS}},
       -100, 100);
  v = &model->nlp_code->vars;
  ASSERT_EQ(consprop_wide_special_args(model, model, nullptr, 3, PackedTimeStamp{}), 0);
  for (int j : {1, 3}) {
    EXPECT_EQ(v->lower[j], -100);
    EXPECT_EQ(v->upper[j], 100);
  }
}

}  // namespace
