// The backward rules through their dispatcher: the table of known narrowings, the dispatcher's
// row forms, modes and recording, and the soundness oracle over every rule.
#include "global/consprop_backward.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "global/consprop_changed_list.h"
#include "global/consprop_rules.h"
#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "tests/support/nlp_fixture.h"
#include "tests/support/propagation_oracle.h"
#include "zunka.h"

namespace {

constexpr int kY = 0, kZ = 1, kX = 2;
constexpr double kInf = 1e30;

// A model of variables y, z, x (and any more asked for) whose one constraint row is `row`.
class BackwardRowTest : public NlpModelFixture {
 protected:
  // A fresh model; with `second` the row is constraint row 1 (behind a row that defines
  // nothing), so that it can run in conditional mode as row -1.
  void load_row(const std::vector<int> &row, int num_vars = 3, bool second = false) {
    fresh_model();
    CodeModel m;
    m.num_vars = num_vars;
    m.numbers = numbers;
    m.objective({EP_PUSH_VAR, kX});
    m.constraint('N', {EP_PUSH_VAR, kX});
    m.lower.assign(num_vars, -kInf);
    m.upper.assign(num_vars, kInf);
    m.start.assign(num_vars, 0.5);
    ASSERT_EQ(m.load(model), 0);
    // The rows go into the list as written: the loader would reformulate them.
    InstructionList *list = model->nlp_code->lists[1];
    list->num_rows = 0;
    list->code_len = 0;
    ASSERT_EQ(loadnlp_reserve_list(list, 2, 1 + row.size() + 2), 0);
    const int32_t first[] = {EP_PUSH_VAR, kX};
    if (second) loadnlp_append_row(list, 'N', first, 2);
    loadnlp_append_row(list, 'E', row.data(), static_cast<int32_t>(row.size()));
  }
  void fresh_model() {
    ASSERT_EQ(ZKdeleteModel(&model), 0);
    int error = 0;
    model = ZKcreateModel(env, &error);
    ASSERT_EQ(error, 0);
  }
  int number(double v) {
    numbers.push_back(v);
    return static_cast<int>(numbers.size()) - 1;
  }
  NlpVarTable &vars() { return model->nlp_code->vars; }
  void set(int v, double lo, double hi) {
    vars().lower[v] = lo;
    vars().upper[v] = hi;
  }
  int run(int signed_row, int *infeasible, ChangedVarList *list = nullptr, int *last = nullptr) {
    *infeasible = 0;
    return consprop_backward_row(model, signed_row, 0, last, list, infeasible);
  }
  std::vector<double> numbers;
};

std::vector<int> unary_row(int op) {
  return {EP_PUSH_VAR, kY, op, EP_PUSH_VAR, kX, EP_MINUS};
}
std::vector<int> binary_row(int op) {
  return {EP_PUSH_VAR, kY, EP_PUSH_VAR, kZ, op, EP_PUSH_VAR, kX, EP_MINUS};
}

struct KnownCase {
  const char *what;
  int op;
  double exponent_or_base;  // EP_POWER: the number; otherwise unused
  bool number_base;
  double a, b, p, q, r, s;  // result, y, z
  bool infeasible;
  double lo, hi, zlo, zhi;  // expected y (and z)
};

TEST_F(BackwardRowTest, KnownNarrowings) {
  const double e = std::exp(1.0);
  const KnownCase cases[] = {
      {"multiply", EP_MULTIPLY, 0, false, 2, 4, 1, 10, 1, 2, false, 1, 4, 1, 2},
      {"divide, divisor through 0", EP_DIVIDE, 0, false, 1, 2, 1, 10, -1, 1, false, 1, 10, -1, 1},
      {"divide, divisor from 0", EP_DIVIDE, 0, false, -kInf, kInf, 1, 10, 0, 5, false, 1, 10, 1e-29,
       5},
      {"square", EP_POWER, 2, false, 4, 9, -10, 10, 0, 0, false, -3, 3, 0, 0},
      {"square, positive", EP_POWER, 2, false, 4, 9, 0, 10, 0, 0, false, 2, 3, 0, 0},
      {"cube", EP_POWER, 3, false, -8, 27, -10, 10, 0, 0, false, -10, 3, 0, 0},
      {"two to the y", EP_POWER, 2, true, 1, 8, -10, 10, 0, 0, false, 0, 3, 0, 0},
      {"negative base", EP_POWER, -2, true, 1, 8, -10, 10, 0, 0, false, -10, 10, 0, 0},
      {"sqrt", EP_SQRT, 0, false, 2, 3, -1, 100, 0, 0, false, 4, 9, 0, 0},
      {"sqr", EP_SQR, 0, false, 4, 9, -10, 10, 0, 0, false, -3, 3, 0, 0},
      {"exp of a non-positive", EP_EXP, 0, false, -5, 0, -10, 10, 0, 0, true, 0, 0, 0, 0},
      {"abs inside the hole", EP_ABS, 0, false, 3, 5, -2, 2, 0, 0, true, 0, 0, 0, 0},
      {"abs at the edge", EP_ABS, 0, false, 3, 5, -2, 3, 0, 0, false, 3, 3, 0, 0},
      {"cosh", EP_COSH, 0, false, 1, std::cosh(2.0), -5, 5, 0, 0, false, -2, 2, 0, 0},
      {"ln", EP_LN, 0, false, 0, 1, -3, 100, 0, 0, false, 1, e, 0, 0},
      {"psl below 0", EP_PSL, 0, false, -2, -1, -3, 3, 0, 0, true, 0, 0, 0, 0},
  };
  for (const KnownCase &c : cases) {
    SCOPED_TRACE(c.what);
    numbers.clear();
    if (c.op == EP_POWER && c.number_base)
      load_row({EP_PUSH_NUM, number(c.exponent_or_base), EP_PUSH_VAR, kY, EP_POWER, EP_PUSH_VAR, kX,
                EP_MINUS});
    else if (c.op == EP_POWER)
      load_row({EP_PUSH_VAR, kY, EP_PUSH_NUM, number(c.exponent_or_base), EP_POWER, EP_PUSH_VAR, kX,
                EP_MINUS});
    else if (c.op == EP_MULTIPLY || c.op == EP_DIVIDE)
      load_row(binary_row(c.op));
    else
      load_row(unary_row(c.op));
    set(kX, c.a, c.b);
    set(kY, c.p, c.q);
    set(kZ, c.r, c.s);
    int infeasible = 0;
    ASSERT_EQ(run(0, &infeasible), 0);
    EXPECT_EQ(infeasible, c.infeasible ? 1 : 0);
    if (c.infeasible) continue;
    const double tol = 1e-11 * std::max(1.0, std::fabs(c.hi));
    EXPECT_NEAR(vars().lower[kY], c.lo, tol);
    EXPECT_NEAR(vars().upper[kY], c.hi, tol);
    EXPECT_LE(vars().lower[kY], c.lo);  // outward rounding never cuts the true end
    EXPECT_GE(vars().upper[kY], c.hi);
    EXPECT_EQ(vars().lower[kZ], c.zlo);
    EXPECT_EQ(vars().upper[kZ], c.zhi);
  }
}

TEST_F(BackwardRowTest, RootDomainInNormalAndConditionalMode) {
  load_row(unary_row(EP_SQRT));
  int infeasible = 0;
  set(kX, 0, 2);
  set(kY, -4, 9);
  ASSERT_EQ(run(0, &infeasible), 0);  // row 0 always runs in normal mode
  EXPECT_EQ(vars().lower[kY], 0);
  EXPECT_GE(vars().upper[kY], 4);
  EXPECT_LT(vars().upper[kY], 4 + 1e-12);
  // In conditional mode the lower bound stays; only the upper bound can shrink.
  load_row(unary_row(EP_SQRT), 3, true);
  set(kX, 0, 2);
  set(kY, -4, 9);
  ASSERT_EQ(run(-1, &infeasible), 0);
  EXPECT_EQ(infeasible, 0);
  EXPECT_EQ(vars().lower[kY], -4);
  EXPECT_LT(vars().upper[kY], 4 + 1e-12);
  set(kY, -4, -1);
  ASSERT_EQ(run(-1, &infeasible), 0);
  EXPECT_EQ(infeasible, 0);
  EXPECT_EQ(vars().lower[kY], -4);
  EXPECT_EQ(vars().upper[kY], -1);
  ASSERT_EQ(run(1, &infeasible), 0);
  EXPECT_EQ(infeasible, 1);
  EXPECT_EQ(vars().lower[kY], 0);  // already written when the upper bound proved negative
}

TEST_F(BackwardRowTest, FractionalPowerHasTheRootDomain) {
  for (double k : {2.5, 3.0}) {
    numbers.clear();
    load_row({EP_PUSH_VAR, kY, EP_PUSH_NUM, number(k), EP_POWER, EP_PUSH_VAR, kX, EP_MINUS});
    set(kX, -8, 32);
    set(kY, -4, 9);
    int infeasible = 0;
    ASSERT_EQ(run(0, &infeasible), 0);
    EXPECT_EQ(infeasible, 0);
    if (k == 2.5) {
      EXPECT_GE(vars().lower[kY], 0);
    } else {
      EXPECT_EQ(vars().lower[kY], -4);  // no domain handling for a whole exponent
    }
  }
}

TEST_F(BackwardRowTest, RecordsOperandsWithTheirModes) {
  numbers.clear();
  load_row({EP_PUSH_VAR, 3, EP_PUSH_VAR, kY, EP_PUSH_VAR, kZ, EP_IF, EP_PUSH_VAR, kX, EP_MINUS}, 4);
  ChangedVarList list{4, static_cast<int *>(std::malloc(4 * sizeof(int)))};
  int last = -1, infeasible = 0;
  ASSERT_EQ(consprop_backward_row(model, 0, 1, &last, &list, &infeasible), 0);
  // Condition with the row's sign, branches negated; y (index 0) lies below nbase.
  ASSERT_EQ(last, 1);
  EXPECT_EQ(list.items[0], 3);
  EXPECT_EQ(list.items[1], -kZ);
  // A plus row records both operands and leaves their bounds.
  load_row(binary_row(EP_PLUS));
  set(kY, 0.5, 2.5);
  vars().types[kY] = 'I';
  last = 2;
  ASSERT_EQ(consprop_backward_row(model, 0, 0, &last, &list, &infeasible), 0);
  EXPECT_EQ(list.capacity, 8);  // grown before storing at slot 3
  EXPECT_EQ(last, 4);
  EXPECT_EQ(list.items[3], kY);
  EXPECT_EQ(list.items[4], kZ);
  EXPECT_EQ(vars().lower[kY], 1);  // rounded for the integer type
  EXPECT_EQ(vars().upper[kY], 2);
  std::free(list.items);
}

TEST_F(BackwardRowTest, RefusesVectorOperatorsAndIgnoresOtherForms) {
  load_row({EP_PUSH_VAR, kY, EP_PUSH_VAR, kZ, EP_SUMPROD, EP_PUSH_VAR, kX, EP_MINUS});
  int infeasible = 0;
  EXPECT_EQ(run(0, &infeasible), ZKERR_INSTRUCT_SYNTAX_ERROR);
  load_row({EP_PUSH_VAR, kY, EP_PUSH_VAR, kX, EP_PLUS});  // not a defining row
  EXPECT_EQ(run(0, &infeasible), 0);
  load_row({EP_PUSH_VAR, kY, EP_PUSH_VAR, kZ, EP_MULTIPLY, EP_PUSH_VAR, kX, EP_MINUS});
  set(kX, 2, 4);
  set(kY, 1, 10);
  set(kZ, 1, 2);
  EXPECT_EQ(run(5, &infeasible), 0);  // no such row
  EXPECT_EQ(vars().upper[kY], 10);
}

TEST_F(BackwardRowTest, MaxWithANumberAndMoreOperandsThanTheScratchHolds) {
  load_row({EP_PUSH_VAR, kY, EP_PUSH_NUM, number(5), EP_PUSH_VAR, kZ, EP_MAX, 3, EP_PUSH_VAR, kX,
            EP_MINUS});
  set(kY, 0, 10);
  set(kZ, 1, 9);
  set(kX, 0, 4);
  int infeasible = 0;
  ASSERT_EQ(run(0, &infeasible), 0);
  EXPECT_EQ(infeasible, 1);
  set(kX, 0, 6);
  ASSERT_EQ(run(0, &infeasible), 0);
  EXPECT_EQ(infeasible, 0);
  EXPECT_EQ(vars().upper[kY], 6);
  EXPECT_EQ(vars().upper[kZ], 6);
  // 1500 operands: the interpreter's interval stacks are grown to hold them.
  const int n = 1500;
  std::vector<int> row;
  for (int j = 0; j < n; ++j) row.insert(row.end(), {EP_PUSH_VAR, 1 + j});
  row.insert(row.end(), {EP_MAX, n, EP_PUSH_VAR, 0, EP_MINUS});
  numbers.clear();
  load_row(row, n + 1);
  for (int j = 0; j <= n; ++j) set(j, 0, 100);
  set(0, 0, 7);
  ASSERT_EQ(run(0, &infeasible), 0);
  EXPECT_EQ(infeasible, 0);
  for (int j = 1; j <= n; ++j) ASSERT_EQ(vars().upper[j], 7) << j;
}

TEST_F(BackwardRowTest, NormalDensityNearItsPeakKeepsValidBounds) {
  load_row(unary_row(EP_NORMDENS));
  int infeasible = 0;
  // Between the literal 0.3989422803 and the true peak 0.39894228040143...: the bound must be
  // a number, and y = 1e-5 (density 0.3989422803814...) must stay.
  set(kX, 0.39894228035, 1);
  set(kY, -3, 3);
  ASSERT_EQ(run(0, &infeasible), 0);
  EXPECT_EQ(infeasible, 0);
  EXPECT_FALSE(std::isnan(vars().lower[kY]) || std::isnan(vars().upper[kY]));
  EXPECT_LE(vars().lower[kY], -1e-5);
  EXPECT_GE(vars().upper[kY], 1e-5);
  EXPECT_LT(vars().upper[kY], 1e-3);
}

// Every rule: no feasible point is ever removed.
TEST_F(BackwardRowTest, EveryRuleKeepsEverySampledFeasiblePoint) {
  struct Row {
    const char *what;
    std::vector<int> code;
    int operands;
  };
  std::vector<Row> rows;
  for (int op :
       {EP_ABS, EP_SQRT, EP_LOG, EP_LN, EP_LOGX, EP_LNX, EP_EXP, EP_PSN, EP_PSL, EP_NORMDENS,
        EP_NORMSINV, EP_SQR, EP_SINH, EP_COSH, EP_TANH, EP_ASINH, EP_ACOSH, EP_ATANH})
    rows.push_back({"unary", unary_row(op), 1});
  for (int op : {EP_MULTIPLY, EP_DIVIDE, EP_LOGB, EP_PLUS})
    rows.push_back({"binary", binary_row(op), 2});
  for (double k : {2.0, 3.0, -1.0, -2.0, 0.5, 2.5, 1.0 / 3, 4.0, 0.0})
    rows.push_back({"power",
                    {EP_PUSH_VAR, kY, EP_PUSH_NUM, number(k), EP_POWER, EP_PUSH_VAR, kX, EP_MINUS},
                    1});
  for (double c : {2.0, 0.5, 10.0, 1.0})
    rows.push_back({"number power",
                    {EP_PUSH_NUM, number(c), EP_PUSH_VAR, kY, EP_POWER, EP_PUSH_VAR, kX, EP_MINUS},
                    1});
  rows.push_back(
      {"max", {EP_PUSH_VAR, kY, EP_PUSH_VAR, kZ, EP_MAX, 2, EP_PUSH_VAR, kX, EP_MINUS}, 2});
  rows.push_back(
      {"min", {EP_PUSH_VAR, kY, EP_PUSH_VAR, kZ, EP_MIN, 2, EP_PUSH_VAR, kX, EP_MINUS}, 2});
  unsigned seed = 1;
  for (const Row &row : rows) {
    load_row(row.code, 3, true);
    propagation_oracle::RowUnderTest r{model, 1, {}, kX};
    for (int k = 0; k < row.operands; ++k) r.operands.push_back(k);
    for (int mode : {0, 1}) {
      const std::string failure = propagation_oracle::check_random_boxes(
          r, 150, seed++,
          [&]() {
            int infeasible = 0;
            EXPECT_EQ(
                consprop_backward_row(model, mode == 0 ? 1 : -1, 0, nullptr, nullptr, &infeasible),
                0);
            return infeasible != 0;
          },
          100);
      EXPECT_EQ(failure, "") << row.what << " " << row.code[row.code.size() - 4] << " "
                             << row.code[2];
    }
  }
}

}  // namespace
