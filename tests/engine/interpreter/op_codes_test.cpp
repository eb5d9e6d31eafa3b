// The table of operations over every one of its codes: its listing name and the token that
// writes it, the argument count the compiler checks, and that the three evaluators of a row give
// one answer for the numeric codes: the interpreter's value, the translator's constant folding
// and the symbolic run's class of "f(constants) + x" (linear, or undefined where the interpreter
// meets a domain error or a value that is not a finite number).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/model_blocks.h"
#include "engine/core/workmem.h"
#include "engine/generator/xlatrow.h"
#include "engine/interpreter/instruction_interpreter.h"
#include "engine/interpreter/symbolic_row.h"
#include "engine/language/grammar_tables.h"
#include "engine/language/ilist.h"
#include "engine/language/op_codes.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/instruction_list.h"
#include "tests/engine/recording_host.h"

namespace {

constexpr int32_t kX = 1;  // the symbolic run's target variable

// Operand samples per arity, chosen to meet both the ordinary domain and its edges (negative
// numbers, numbers past 1, probabilities).
const std::vector<std::vector<double>> &samples(int32_t arity) {
  static const std::vector<std::vector<std::vector<double>>> by_arity = {
      {{}},
      {{0.3}, {-0.4}, {1.7}, {2.5}},
      {{0.05, 3}, {2.5, 1.5}, {-1, 2}, {3, 0.5}, {0.6, 0.2}},
      {{0.3, 1, 2}, {2, 5, 0.5}, {0.6, -1, 3}, {4, 10, 0.25}},
      {{0.3, 1, 2, 3}, {2, 5, 3, 1}, {10, 4, 3, 2}, {0.5, 0, 1, 2}},
  };
  return by_arity[static_cast<size_t>(arity)];
}

// The codes whose value is a function of numbers alone, which all three evaluators compute.
bool isNumeric(const OpCodeInfo &op) {
  switch (op.kind) {
    case OpKind::kArithmetic:
    case OpKind::kComparison:
    case OpKind::kLogical:
    case OpKind::kFunction:
    case OpKind::kConditional:
    case OpKind::kConstant:
      return true;
    default:
      return false;
  }
}

std::string describe(const OpCodeInfo &op, const std::vector<double> &a) {
  std::string s(ilistOpName(op.code));
  s += "(";
  for (size_t i = 0; i < a.size(); ++i) s += (i > 0 ? ", " : "") + std::to_string(a[i]);
  return s + ")";
}

class OpCodes : public ::testing::Test {
 protected:
  RecordingHost host;
  TestEngine e{200000};

  void SetUp() override {
    int32_t status = 0;
    const int32_t vars = 1;
    VARSPC(e.work, e.tpo, &vars, &status);
    ASSERT_EQ(status, 0);
    e.tpo->NVARS = 1;
  }

  // The interpreter's status and value of 0 + f(a): the leading 0 and the ADD take the value
  // only when f took exactly its arity from the stack.
  std::pair<int32_t, double> evaluate(int32_t code, const std::vector<double> &a) {
    List list;
    list.num(0.0);
    for (double v : a) list.num(v);
    list.op(code).op(kOpAdd);
    const int32_t start = 1;
    const auto end = static_cast<int32_t>(list.w.size());
    const int32_t count = 0;
    const int32_t options = 0;
    int32_t position = 0;
    int32_t status = -1;
    double accumulator = 0.0;
    double value = 0.0;
    EVALIL(e.work, e.tpo, list.w.data(), &start, &end, nullptr, &count, nullptr, &position,
           &options, &status, &accumulator, &value);
    return {status, value};
  }

  int32_t symbolicClass(int32_t code, const std::vector<double> &a) {
    List list;
    for (double v : a) list.num(v);
    list.op(code).op(kOpPushV, kX).op(kOpAdd).op(kOpEndRow, 0);
    ScalarRowCode row;
    row.code_start = 1;
    int32_t target = kX;
    int32_t result = -1;
    SYMROW(e.work, e.tpo, &row, &target, list.w.data(), &result);
    return result;
  }
};

TEST_F(OpCodes, EveryCodeIsListedAndWrittenByItsToken) {
  int32_t previous = kIlistLowest - 1;
  for (const OpCodeInfo &op : opCodeTable()) {
    const std::string name(ilistOpName(op.code));
    EXPECT_GT(op.code, previous) << name;
    previous = op.code;
    EXPECT_EQ(opCodeInfo(op.code), &op) << name;
    EXPECT_FALSE(isUnwrittenCode(op.code)) << op.code;
    EXPECT_GE(op.arity, op.kind == OpKind::kCounted ? -1 : 0) << name;
    EXPECT_EQ(op.arity < 0, op.kind == OpKind::kCounted) << name;
    if (op.code < kOpAbs) continue;
    const int32_t token = op.code - kOpAbs + kFirstFunctionToken;
    ASSERT_LE(token, kLastFunctionToken) << name;
    EXPECT_EQ(functionTokenCode(token), op.code) << name;
    EXPECT_EQ(functionArgumentCount(token), op.arity) << name;
    if (op.kind == OpKind::kFunction) {
      EXPECT_EQ(compilerTokenText(token), "@" + name + "(");
    }
  }
  EXPECT_EQ(opCodeInfo(kOpPushN), nullptr);
  EXPECT_EQ(opCodeInfo(kOpWrite), nullptr);
}

TEST_F(OpCodes, TheEvaluatorsAgreeOnEveryNumericCode) {
  int32_t checked = 0;
  for (const OpCodeInfo &op : opCodeTable()) {
    if (!isNumeric(op)) continue;
    bool has_value = false;  // a routine for the code gives a value for one sample at least
    for (const std::vector<double> &a : samples(op.arity)) {
      const std::string what = describe(op, a);
      const auto [status, value] = evaluate(op.code, a);
      ASSERT_TRUE(status == kEvalOk || status == kEvalDomain) << what << " status " << status;
      const bool defined = status == kEvalOk && std::isfinite(value);
      has_value = has_value || defined;
      const int32_t cls = symbolicClass(op.code, a);
      EXPECT_EQ(cls, defined ? kSymRowLinear : kSymRowUndefinedResult) << what << " = " << value;
      // The translator folds MAX and MIN only as the counted @SMAX and @SMIN that it gathers
      // from a loop's operands.
      if (op.code == kOpMax || op.code == kOpMin) continue;
      double folded = 0.0;
      const bool ok = foldOperation(e.tpo, op.code, a.data(), op.arity, &folded);
      EXPECT_EQ(ok, defined) << what << " = " << value;
      if (ok && defined) {
        EXPECT_DOUBLE_EQ(folded, value) << what;
      }
      ++checked;
    }
    EXPECT_TRUE(has_value) << ilistOpName(op.code) << " has no value for any sample";
  }
  EXPECT_GT(checked, 200);
}

}  // namespace
