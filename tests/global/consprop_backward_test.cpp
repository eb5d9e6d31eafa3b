// The backward rules through their dispatcher: the table of known narrowings, the dispatcher's
// row forms, modes and recording, and the soundness oracle over every rule.
#include "global/consprop_backward.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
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
constexpr double kPi = 3.141592653589793;

// A row for the soundness oracle: its code and the number of its operands (variables 0, 1, ...).
struct OracleRow {
  const char *what;
  std::vector<int> code;
  int operands;
};

// A row with its result and operand intervals, and the operands it must leave (or infeasible).
struct LogicCase {
  const char *what;
  std::vector<int> row;
  double a, b;
  std::vector<double> lo, hi;  // operands in the order of the row
  std::vector<char> types;
  bool infeasible;
  std::vector<double> want_lo, want_hi;
};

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
  // Every row through the oracle in both modes: `trials` random boxes of `samples` points each.
  void check_rows(const std::vector<OracleRow> &rows, int trials, int samples) {
    unsigned seed = 1;
    for (const OracleRow &row : rows) {
      load_row(row.code, 3, true);
      propagation_oracle::RowUnderTest r{model, 1, {}, kX};
      for (int k = 0; k < row.operands; ++k) r.operands.push_back(k);
      for (int mode : {1, -1}) {
        const std::string failure = propagation_oracle::check_random_boxes(
            r, trials, seed++,
            [&]() {
              int infeasible = 0;
              EXPECT_EQ(consprop_backward_row(model, mode, 0, nullptr, nullptr, &infeasible), 0);
              return infeasible != 0;
            },
            samples);
        EXPECT_EQ(failure, "") << row.what << " " << row.code[row.code.size() - 4] << " "
                               << row.code[2];
      }
    }
  }
  void set(int v, double lo, double hi) {
    vars().lower[v] = lo;
    vars().upper[v] = hi;
  }
  int run(int signed_row, int *infeasible, ChangedVarList *list = nullptr, int *last = nullptr) {
    *infeasible = 0;
    return consprop_backward_row(model, signed_row, 0, last, list, infeasible);
  }
  template <size_t N>
  void check_cases(const LogicCase (&cases)[N], double rel_tol);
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
      {"sin over the whole range", EP_SIN, 0, false, -1, 1, 0, 1, 0, 0, false, 0, 1, 0, 0},
      {"sin, y over a period", EP_SIN, 0, false, 0.5, 1, -4, 2.5, 0, 0, false, -4, 2.5, 0, 0},
      // The hull of the feasible points: sin 3 < 0.5, so the upper end is the crossing 5 pi / 6.
      {"sin reaching 1", EP_SIN, 0, false, 0.5, 1, 0, 3, 0, 0, false, kPi / 6, 5 * kPi / 6, 0, 0},
      {"sin from 0 to one half", EP_SIN, 0, false, 0, 0.5, 0, 1, 0, 0, false, 0, kPi / 6, 0, 0},
      {"sin, one crossing", EP_SIN, 0, false, -0.5, 0.5, 0, 1, 0, 0, false, 0, kPi / 6, 0, 0},
      {"sin, feasible lower end", EP_SIN, 0, false, 0.5, 0.6, 2.5, 7, 0, 0, false, 2.5,
       2 * kPi + std::asin(0.6), 0, 0},
      {"sin, feasible upper end", EP_SIN, 0, false, -0.111, 0.928, -2.101, 2.885, 0, 0, false,
       std::asin(-0.111), 2.885, 0, 0},
      {"sin above the range", EP_SIN, 0, false, 2, 3, -1, 1, 0, 0, true, 0, 0, 0, 0},
      {"sin missing the box", EP_SIN, 0, false, 0.9, 1, 2.5, 3, 0, 0, true, 0, 0, 0, 0},
      {"cos", EP_COS, 0, false, 0, 0.5, 0, 3, 0, 0, false, kPi / 3, kPi / 2, 0, 0},
      {"cos, two pieces", EP_COS, 0, false, 0.5, 1, -3, 3, 0, 0, false, -kPi / 3, kPi / 3, 0, 0},
      {"tan on a far branch", EP_TAN, 0, false, std::tan(10.0), std::tan(10.5), 10, 10.5, 0, 0,
       false, 10, 10.5, 0, 0},
      {"tan narrows on its branch", EP_TAN, 0, false, 0, 1, -1, 1.5, 0, 0, false, 0, kPi / 4, 0, 0},
      {"tan over a pole", EP_TAN, 0, false, 0, 1, 1, 2, 0, 0, false, 1, 2, 0, 0},
      {"asin", EP_ASIN, 0, false, 0, kPi / 2, -2, 2, 0, 0, false, 0, 1, 0, 0},
      {"asin outside its range", EP_ASIN, 0, false, 2, 3, -1, 1, 0, 0, true, 0, 0, 0, 0},
      {"acos", EP_ACOS, 0, false, 0, kPi / 2, -1, 1, 0, 0, false, std::cos(kPi / 2), 1, 0, 0},
      {"atan", EP_ATAN, 0, false, -kPi / 4, kPi / 4, -5, 5, 0, 0, false, -1, 1, 0, 0},
      {"atan up to its limit", EP_ATAN, 0, false, 0, kPi / 2, -5, kInf, 0, 0, false, 0, kInf, 0, 0},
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
  std::vector<OracleRow> rows;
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
  check_rows(rows, 150, 100);
}

// The trigonometric and logical rules over the same shapes of boxes (those narrower than a
// period have their own test below).
TEST_F(BackwardRowTest, TrigonometricAndLogicalRulesKeepEverySampledFeasiblePoint) {
  std::vector<OracleRow> rows;
  for (int op :
       {EP_SIN, EP_COS, EP_TAN, EP_ASIN, EP_ACOS, EP_ATAN, EP_NOT, EP_SIGN, EP_FLOOR, EP_INT})
    rows.push_back({"unary", unary_row(op), 1});
  for (int op : {EP_EQUAL, EP_NOT_EQUAL, EP_LTOREQ, EP_GTOREQ, EP_LTHAN, EP_GTHAN, EP_AND, EP_OR})
    rows.push_back({"comparison", binary_row(op), 2});
  for (int op : {EP_VAND, EP_VOR})
    rows.push_back(
        {"vector logic", {EP_PUSH_VAR, kY, EP_PUSH_VAR, kZ, op, 2, EP_PUSH_VAR, kX, EP_MINUS}, 2});
  check_rows(rows, 80, 60);
}

// The periodic rules over operand intervals shorter than a period, where they narrow: centres
// near 0 and far out, widths from 1e-7 to nearly 2 pi, integer operands in every third box, and
// result intervals between the values at two sampled points.
TEST_F(BackwardRowTest, PeriodicRulesKeepEveryFeasiblePointWithinAPeriod) {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> unit(0, 1);
  for (int op : {EP_SIN, EP_COS, EP_TAN}) {
    load_row(unary_row(op), 3, true);
    propagation_oracle::RowUnderTest r{model, 1, {kY}, kX};
    for (int t = 0; t < 300; ++t) {
      const bool integer = t % 3 == 2;
      const double centre = (unit(rng) - 0.5) * (t % 4 == 0 ? 2000 : 20);
      const double width = t % 5 == 0 ? 1e-7 : unit(rng) * 6.28;
      propagation_oracle::Box box{{centre - width / 2}, {centre + width / 2}, {'C'}};
      if (integer) {
        box.lower[0] = std::floor(box.lower[0]);
        box.upper[0] = std::max(box.lower[0], std::floor(box.upper[0]));
        box.types[0] = 'I';
      }
      const auto points = propagation_oracle::sample_points(box, 60, &rng);
      std::vector<double> values;
      for (const auto &pt : points) {
        double v = 0;
        if (propagation_oracle::row_value(r, pt, &v)) values.push_back(v);
      }
      ASSERT_FALSE(values.empty());
      double a = values[static_cast<size_t>(unit(rng) * values.size()) % values.size()];
      double b = values[static_cast<size_t>(unit(rng) * values.size()) % values.size()];
      if (a > b) std::swap(a, b);
      if (t % 5 == 1) b = a;
      for (int mode : {1, -1}) {
        const std::string failure =
            propagation_oracle::check_narrowing(r, box, a, b, points, [&]() {
              int infeasible = 0;
              EXPECT_EQ(consprop_backward_row(model, mode, 0, nullptr, nullptr, &infeasible), 0);
              return infeasible != 0;
            });
        ASSERT_EQ(failure, "") << "operator " << op;
      }
    }
  }
}

// In conditional mode asin keeps the part of its operand outside [-1, 1].
TEST_F(BackwardRowTest, ArcSineKeepsItsOutsideInConditionalMode) {
  load_row(unary_row(EP_ASIN), 3, true);
  int infeasible = 0;
  set(kX, 0, 0.5);
  set(kY, -0.5, 3);
  ASSERT_EQ(run(-1, &infeasible), 0);
  EXPECT_EQ(infeasible, 0);
  EXPECT_NEAR(vars().lower[kY], 0, 1e-12);
  EXPECT_EQ(vars().upper[kY], 3);
  set(kY, -0.5, 3);
  ASSERT_EQ(run(1, &infeasible), 0);
  EXPECT_NEAR(vars().upper[kY], std::sin(0.5), 1e-11);
}

// Runs each case's row in normal mode: the narrowed operands lie just outside the wanted ends,
// within `rel_tol` of them.
template <size_t N>
void BackwardRowTest::check_cases(const LogicCase (&cases)[N], double rel_tol) {
  for (const LogicCase &c : cases) {
    SCOPED_TRACE(c.what);
    load_row(c.row, 4);
    std::vector<int> operands;
    for (size_t k = 0; k + 3 < c.row.size(); k += 2)
      if (c.row[k] == EP_PUSH_VAR) operands.push_back(c.row[k + 1]);
    set(kX, c.a, c.b);
    for (size_t k = 0; k < c.lo.size(); ++k) {
      set(operands[k], c.lo[k], c.hi[k]);
      vars().types[operands[k]] = c.types.empty() ? 'C' : c.types[k];
    }
    int infeasible = 0;
    ASSERT_EQ(run(0, &infeasible), 0);
    EXPECT_EQ(infeasible, c.infeasible ? 1 : 0);
    if (c.infeasible) continue;
    for (size_t k = 0; k < c.want_lo.size(); ++k) {
      const double tol = rel_tol * std::max(1.0, std::fabs(c.want_hi[k]));
      EXPECT_LE(vars().lower[operands[k]], c.want_lo[k]) << k;
      EXPECT_NEAR(vars().lower[operands[k]], c.want_lo[k], tol) << k;
      EXPECT_GE(vars().upper[operands[k]], c.want_hi[k]) << k;
      EXPECT_NEAR(vars().upper[operands[k]], c.want_hi[k], tol) << k;
    }
  }
}

// The comparisons, logical operators, EP_IF, sign and integer parts on known cases; the
// variables of the row are those of the operand positions, then x.
TEST_F(BackwardRowTest, LogicalRulesOnKnownCases) {
  constexpr int kW = 3;
  const std::vector<int> if_row = {EP_PUSH_VAR, kY,    EP_PUSH_VAR, kZ, EP_PUSH_VAR,
                                   kW,          EP_IF, EP_PUSH_VAR, kX, EP_MINUS};
  const std::vector<int> vand_row = {EP_PUSH_VAR, kY, EP_PUSH_VAR, kZ, EP_PUSH_VAR, kW,
                                     EP_VAND,     3,  EP_PUSH_VAR, kX, EP_MINUS};
  const LogicCase cases[] = {
      {"y >= z holds", binary_row(EP_GTOREQ), 1, 1, {0, 3}, {5, 8}, {}, false, {3, 3}, {5, 5}},
      {"y >= z undecided", binary_row(EP_GTOREQ), 0, 1, {0, 3}, {5, 8}, {}, false, {0, 3}, {5, 8}},
      {"y < z fails", binary_row(EP_LTHAN), 0, 0, {0, 3}, {2, 4}, {}, true, {}, {}},
      {"y = z holds", binary_row(EP_EQUAL), 1, 1, {0, 3}, {5, 8}, {}, false, {3, 3}, {5, 5}},
      {"y = z fails on one point", binary_row(EP_EQUAL), 0, 0, {2, 2}, {2, 2}, {}, true, {}, {}},
      {"or with one undecided",
       binary_row(EP_OR),
       1,
       1,
       {0, 0},
       {0, 1},
       {'C', 'I'},
       false,
       {0, 1},
       {0, 1}},
      {"or of a continuous operand",
       binary_row(EP_OR),
       1,
       1,
       {-3, -1},
       {-2, 4},
       {},
       false,
       {-3, 1e-300},
       {-2, 4}},
      {"and false",
       vand_row,
       0,
       0,
       {1, 1, 0},
       {1, 1, 1},
       {'C', 'C', 'B'},
       false,
       {1, 1, 0},
       {1, 1, 0}},
      {"and true forces every operand",
       binary_row(EP_AND),
       1,
       1,
       {0, -2},
       {1, 3},
       {'B', 'C'},
       false,
       {1, 1e-300},
       {1, 3}},
      {"not false", unary_row(EP_NOT), 0, 0, {0}, {5}, {}, false, {0}, {5}},
      {"not false at 0", unary_row(EP_NOT), 0, 0, {0}, {0}, {}, true, {}, {}},
      {"sign positive", unary_row(EP_SIGN), 1, 1, {-2}, {5}, {}, false, {0}, {5}},
      {"sign positive of a tiny y",
       unary_row(EP_SIGN),
       1,
       1,
       {-2},
       {1e-17},
       {},
       false,
       {0},
       {1e-17}},
      {"sign beside its values", unary_row(EP_SIGN), 0.2, 0.7, {-2}, {5}, {}, true, {}, {}},
      {"floor toward zero", unary_row(EP_FLOOR), -2.5, 2, {-10}, {10}, {}, false, {-3}, {3}},
      {"int", unary_row(EP_INT), -2.5, 2, {-10}, {10}, {}, false, {-2}, {3}},
      // floor(y) = -2 for y in [-2, -1): the upper end is b + 1, not b.
      {"int of a whole negative end",
       unary_row(EP_INT),
       -3,
       -2,
       {-10},
       {10},
       {},
       false,
       {-3},
       {-1}},
      {"if, else cannot give it",
       if_row,
       5,
       6,
       {-3, 5, 0},
       {3, 10, 1},
       {},
       false,
       {-3, 5, 0},
       {3, 6, 1}},
      {"if, then cannot give it",
       if_row,
       0,
       0.5,
       {0, 2, 0},
       {1, 3, 4},
       {'B', 'C', 'C'},
       false,
       {0, 2, 0},
       {0, 3, 0.5}},
      // The value pass takes any nonzero condition as true, however small.
      {"if with a condition near 0",
       if_row,
       5,
       6,
       {0, 5, 0},
       {1e-7, 10, 1},
       {},
       false,
       {0, 5, 0},
       {1e-7, 6, 1}},
      {"if with a tiny condition",
       if_row,
       2,
       3,
       {1e-12, 2, 0},
       {1e-11, 3, 4},
       {},
       false,
       {1e-12, 2, 0},
       {1e-11, 3, 4}},
      {"if with a binary condition",
       if_row,
       5,
       6,
       {0, 5, 0},
       {1, 10, 1},
       {'B', 'C', 'C'},
       false,
       {1, 5, 0},
       {1, 6, 1}},
  };
  check_cases(cases, 1e-12);
}

// EP_IF through the oracle: a condition variable, then- and else-values.
TEST_F(BackwardRowTest, ConditionalValueKeepsEverySampledFeasiblePoint) {
  constexpr int kW = 3;
  load_row({EP_PUSH_VAR, kY, EP_PUSH_VAR, kZ, EP_PUSH_VAR, kW, EP_IF, EP_PUSH_VAR, kX, EP_MINUS}, 4,
           true);
  propagation_oracle::RowUnderTest r{model, 1, {kY, kZ, kW}, kX};
  for (int mode : {1, -1}) {
    const std::string failure = propagation_oracle::check_random_boxes(
        r, 150, 11u + static_cast<unsigned>(mode),
        [&]() {
          int infeasible = 0;
          EXPECT_EQ(consprop_backward_row(model, mode, 0, nullptr, nullptr, &infeasible), 0);
          return infeasible != 0;
        },
        60);
    EXPECT_EQ(failure, "");
  }
}

// The two-operand special functions and atan2 on known cases.
TEST_F(BackwardRowTest, SpecialFunctionRulesOnKnownCases) {
  const double pi = kPi;
  const LogicCase cases[] = {
      // A load at or above the servers has delay probability 1, so a result that may be 1 keeps
      // the load above the servers.
      {"delay that may be 1", binary_row(EP_PEB), 0, 1, {2, 0}, {9, 5}, {}, false, {2, 0}, {9, 5}},
      {"delay below 1", binary_row(EP_PEB), 0, 0.9, {2, 0}, {9, 5}, {}, false, {2, 2}, {5, 5}},
      {"delay below 1, load above the servers",
       binary_row(EP_PEB),
       0,
       0.9,
       {6, 0},
       {9, 5},
       {},
       true,
       {},
       {}},
      {"loss of negative operands",
       binary_row(EP_PEL),
       0,
       1,
       {-2, -1},
       {3, 4},
       {},
       false,
       {0, 0},
       {3, 4}},
      {"poisson above 1", binary_row(EP_PPS), 1.5, 2, {0, 0}, {3, 3}, {}, true, {}, {}},
      {"annuity below 0", binary_row(EP_FPA), -5, -1, {0, 0}, {3, 3}, {}, true, {}, {}},
      {"discount", binary_row(EP_FPL), 0.2, 2, {-1, -3}, {1, 3}, {}, false, {0, 0}, {1, 3}},
      {"modulus positive",
       binary_row(EP_MOD),
       2,
       2.5,
       {-10, -1},
       {10, 10},
       {},
       false,
       {2, 2},
       {10, 10}},
      {"modulus negative",
       binary_row(EP_MOD),
       -3,
       -2,
       {-10, -10},
       {10, 10},
       {},
       false,
       {-10, -10},
       {-2, 10}},
      {"modulus beyond the divisor", binary_row(EP_MOD), 3, 4, {0, -2}, {10, 2}, {}, true, {}, {}},
      {"modulus through 0",
       binary_row(EP_MOD),
       -1,
       1,
       {-10, -10},
       {10, 10},
       {},
       false,
       {-10, -10},
       {10, 10}},
      // wrap(y, z) = mod(y - 1, z) + 1.
      {"wrap", binary_row(EP_WRAP), 3, 4, {-10, 1}, {10, 10}, {}, false, {3, 2}, {10, 10}},
      {"angle of a negative abscissa",
       binary_row(EP_ATAN2),
       0,
       0.1,
       {-1, -5},
       {1, 5},
       {},
       false,
       {-1, -5},
       {1, 5}},
      {"angle from 0 up",
       binary_row(EP_ATAN2),
       0,
       pi / 4,
       {1, -10},
       {2, 10},
       {},
       false,
       {1, 0},
       {2, 2}},
      {"angle of one sign",
       binary_row(EP_ATAN2),
       pi / 4,
       pi / 3,
       {1, 0},
       {2, 1.5},
       {},
       false,
       {1, 1},
       {1.5, 1.5}},
      {"angle beyond its range", binary_row(EP_ATAN2), 2, 3, {1, -1}, {2, 1}, {}, true, {}, {}},
  };
  check_cases(cases, 1e-10);
}

// The two-operand special functions and atan2 through the oracle, with a number as the divisor of
// the modulus besides a variable one.
TEST_F(BackwardRowTest, SpecialFunctionRulesKeepEverySampledFeasiblePoint) {
  std::vector<OracleRow> rows;
  for (int op : {EP_PEL, EP_PEB, EP_PPS, EP_FPA, EP_FPL, EP_MOD, EP_WRAP, EP_ATAN2})
    rows.push_back({"special", binary_row(op), 2});
  for (double k : {3.0, -0.7, 2 * kPi})
    for (int op : {EP_MOD, EP_WRAP})
      rows.push_back({"number divisor",
                      {EP_PUSH_VAR, kY, EP_PUSH_NUM, number(k), op, EP_PUSH_VAR, kX, EP_MINUS},
                      1});
  check_rows(rows, 120, 80);
}

}  // namespace
