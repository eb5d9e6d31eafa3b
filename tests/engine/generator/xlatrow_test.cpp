// The translation of one row into instruction code: constant rows, unrolled @SUM and @MAX loops
// with their reductions, known variables, random parameters, the folding rules inside subscripts
// and conditions, and the limits and faults that end a row.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/generator/xlatrow.h"
#include "tests/engine/generator/generated_model.h"
#include "tests/engine/recording_host.h"
#include "zunka.h"

namespace {

// gtest builds a new fixture for each test, so the model starts fresh there, while several calls
// of translate within one test share its number pool and code. Variables count from 1 in a List
// and from 0 in the emitted code: kOpPushV 2 comes out as EP_PUSH_VAR, 1.
class Translation : public ::testing::Test {
 protected:
  RecordingHost host;
  GeneratedModel m;

  // The list is taken by value, so the end-of-row code goes onto a copy and the caller's row stays
  // as built. An empty tuple passes a count of 0.
  int32_t translate(List list, std::vector<int32_t> tuple = {}) {
    list.op(kOpEndRow, 0);
    m.e.tpo->INSBLK = m.block(list.w);
    const int32_t start = 1;
    const auto count = static_cast<int32_t>(tuple.size());
    return XLATROW(m.e.work, m.e.tpo, &start, tuple.data(), &count);
  }
  // The code after the row's leading marker, which every test checks first.
  std::vector<int32_t> body() {
    std::vector<int32_t> code = m.code();
    EXPECT_GE(code.size(), 2u);
    EXPECT_EQ(code[0], EP_USRCOD);
    EXPECT_EQ(code[1], kMarkRowStart);
    return std::vector<int32_t>(code.begin() + 2, code.end());
  }
};

TEST_F(Translation, AConstantRowIsOneNumber) {
  ASSERT_EQ(translate(List().num(5)), kXlatDone);
  // The word after EP_PUSH_NUM is a slot in the number pool, not the value: 5 lies in slot 0.
  EXPECT_EQ(m.code(), (std::vector<int32_t>{EP_USRCOD, kMarkRowStart, EP_PUSH_NUM, 0}));
  EXPECT_EQ(m.numbers(), std::vector<double>{5});
}

TEST_F(Translation, SumOverASetIsUnrolledAndMarked) {
  ASSERT_EQ(translate(loop(List(), kOpPushZ, kSetI, element(kSetI, 1), kOpAdd, 41)), kXlatDone);
  EXPECT_EQ(body(),
            (std::vector<int32_t>{EP_PUSH_NUM, 0, EP_PUSH_VAR, 0, EP_PLUS, EP_PUSH_VAR, 1, EP_PLUS,
                                  EP_PUSH_VAR, 2, EP_PLUS, EP_USRCOD, kMarkSumEnd}));
  EXPECT_EQ(m.numbers(), std::vector<double>{0});
}

TEST_F(Translation, MaxOverASetDropsItsSeedAndReducesAtTheEnd) {
  ASSERT_EQ(translate(loop(List(), kOpMax, kSetI, element(kSetI, 1), kOpMax, 66)), kXlatDone);
  // A seed of 0 would be wrong for a maximum of negative terms, so only the members are pushed,
  // and the 3 behind EP_MAX is their number.
  EXPECT_EQ(body(),
            (std::vector<int32_t>{EP_PUSH_VAR, 0, EP_PUSH_VAR, 1, EP_PUSH_VAR, 2, EP_MAX, 3}));
}

TEST_F(Translation, MaxOverThreeHundredMembersReducesBy128) {
  ASSERT_EQ(translate(loop(List(), kOpMax, kSetJ, element(kSetJ, 1), kOpMax, 66)), kXlatDone);
  const std::vector<int32_t> code = body();
  std::vector<int32_t> reductions;
  std::vector<int32_t> pushed_before;
  int32_t pushes = 0;
  // The stride of 2 relies on this body holding only two-word instructions, EP_PUSH_VAR and EP_MAX
  // with their operands. A one-word instruction would put the walk out of step.
  for (size_t i = 0; i < code.size(); i += 2) {
    if (code[i] == EP_PUSH_VAR) ++pushes;
    if (code[i] == EP_MAX) {
      reductions.push_back(code[i + 1]);
      pushed_before.push_back(pushes);
    }
  }
  // The second reduction counts the first one's result among its 128 operands.
  EXPECT_EQ(reductions, (std::vector<int32_t>{128, 128, 46}));
  // The first reduction follows 128 pushes and leaves one value. Another 127 pushes make 128
  // operands again, at 255 pushes in all; the last 45 and that result make the 46.
  EXPECT_EQ(pushed_before, (std::vector<int32_t>{128, 255, 300}));
}

TEST_F(Translation, MaxOverAnEmptySetFails) {
  // With no seed and no members there would be nothing on the stack to reduce, so the row ends
  // with its own status instead of code.
  EXPECT_EQ(translate(loop(List(), kOpMax, kSetEmpty, element(kSetEmpty, 1), kOpMax, 66)),
            kXlatEmptyMaxMin);
}

TEST_F(Translation, KnownVariablesBecomeNumbers) {
  // Fixing variable 2 swaps its push for a number but does not renumber the others: variable 3 is
  // still column 2. The product is emitted, not folded, because variable 3 is unknown.
  m.fix(2, 7.5);
  ASSERT_EQ(translate(List().op(kOpPushV, 2).op(kOpPushV, 3).op(kOpMul)), kXlatDone);
  EXPECT_EQ(body(), (std::vector<int32_t>{EP_PUSH_NUM, 0, EP_PUSH_VAR, 2, EP_MULTIPLY}));
  EXPECT_EQ(m.numbers(), std::vector<double>{7.5});
}

TEST_F(Translation, ColumnsCountFromTheFixedVariablesAndRandomParametersComeLast) {
  // With an offset of 2, variable 3 becomes 3 - 2 - 1 = 0 and variable 300 becomes 297. Variable
  // 302 lies past the 300 columns, so it is a random parameter, at 302 - 300 - 1 = 1.
  m.e.tpo->GENOFFSET = 2;
  m.e.tpo->NGENCOLS = 300;
  m.e.tpo->STOCIND = 1;
  m.e.tpo->NRANDOM = 2;
  ASSERT_EQ(translate(List().op(kOpPushV, 3).op(kOpPushV, 300).op(kOpPushV, 302)), kXlatDone);
  EXPECT_EQ(body(), (std::vector<int32_t>{EP_PUSH_VAR, 0, EP_PUSH_VAR, 297, EP_PUSH_SVAR, 1}));
}

TEST_F(Translation, SubscriptsAreComputedAndPickTheElement) {
  List row;
  // Code 72 is @FLOOR, so the subscript is 2 + 1 = 3, which picks variable 3, column 2. This
  // arithmetic is done during translation and leaves nothing in the code or the number pool.
  row.op(kOpBegSubscr).num(2.7).op(72).num(1).op(kOpAdd).op(kOpEndSubscr).op(kOpPushS, 1);
  // kOpPushS needs a second operand, the set its subscript is looked up in, which is appended by
  // hand here and in the test for a subscript outside its set.
  row.w.push_back(kSetI);
  ASSERT_EQ(translate(row), kXlatDone);
  EXPECT_EQ(body(), (std::vector<int32_t>{EP_PUSH_VAR, 2}));
  EXPECT_TRUE(m.numbers().empty());
}

TEST_F(Translation, AnIndexValueOfTheRowIsANumber) {
  ASSERT_EQ(translate(List().op(kOpPushX, 1), {2}), kXlatDone);
  EXPECT_EQ(m.numbers(), std::vector<double>{2});
}

TEST_F(Translation, MembershipPositionAndSizeAreAlwaysComputed) {
  struct Case {
    const char *name;
    List row;
    double value;
  };
  const std::vector<Case> cases = {
      {"2 in I", List().op(kOpBegSubscr).num(2).op(kOpEndSubscr).op(kOpIn, kSetI), 1},
      {"5 in I", List().op(kOpBegSubscr).num(5).op(kOpEndSubscr).op(kOpIn, kSetI), 0},
      {"index of 2 in I", List().op(kOpBegSubscr).num(2).op(kOpEndSubscr).op(kOpIndex, kSetI), 2},
      {"size of J", List().op(kOpSize, kSetJ), 300},
  };
  for (const Case &c : cases) {
    ASSERT_EQ(translate(c.row), kXlatDone) << c.name;
    ASSERT_EQ(body().size(), 2u) << c.name;
    EXPECT_EQ(m.numbers().back(), c.value) << c.name;
    // Rewinds the code so that the next row again starts at the leading marker and body() sees it
    // alone. The number pool is not rewound, hence back() above.
    m.e.tpo->LPDATCNT[kSclCode] = 0;
  }
}

// The analysis refuses a row whose subscript leaves its set; the translator meets one only in
// the branch of @IF that is not taken, and pushes 0 for it.
TEST_F(Translation, ASubscriptOutsideItsSetPushesZero) {
  List row;
  row.op(kOpBegSubscr).num(4).op(kOpEndSubscr).op(kOpPushS, 1);
  row.w.push_back(kSetI);
  ASSERT_EQ(translate(row), kXlatDone);
  ASSERT_EQ(body().size(), 2u);
  EXPECT_EQ(m.numbers().back(), 0);
}

TEST_F(Translation, AFalseConditionSkipsItsTerm) {
  // @IF-less condition: (1 > 2) guards x(1); x(2) follows unconditionally.
  List row;
  row.op(kOpBegCnd).num(1).num(2).op(41).op(kOpEndCnd);
  // Remembers where the jump's operand will stand, counted from 1, since its distance is known
  // only once the guarded term has been added.
  const int32_t jump = row.next() + 1;
  row.op(kOpIfGoto, 0).op(kOpPushV, 1);
  // The distance counts from the operand's own position to the code after the guarded term; the -
  // 1 turns the position into a vector index.
  row.w[static_cast<size_t>(jump - 1)] = row.next() - jump;
  row.op(kOpPushV, 2);
  ASSERT_EQ(translate(row), kXlatDone);
  EXPECT_EQ(body(), (std::vector<int32_t>{EP_PUSH_VAR, 1}));
}

TEST_F(Translation, AFoldingFailureNamesItsCode) {
  List row;
  row.op(kOpBegCnd).num(0).op(55).op(kOpEndCnd).op(kOpIfGoto, 2).op(kOpPushV, 1);
  m.e.tpo->SCLERRPOS = 0;
  EXPECT_EQ(translate(row), kXlatFoldFailed);
  // The position points at the failing code 55, @LOG of 0, counted in words from the start of the
  // list at 1.
  EXPECT_EQ(m.e.tpo->SCLERRPOS, 5);
}

TEST_F(Translation, FunctionsAreEmittedOutsideConditions) {
  ASSERT_EQ(translate(List().op(kOpPushV, 1).num(2).op(82).op(kOpPushV, 2).op(55).op(kOpAdd)),
            kXlatDone);
  // No operand has to be known here, so both functions become instructions. The power from code 82
  // is followed by a marker, which the expected code must include.
  EXPECT_EQ(body(), (std::vector<int32_t>{EP_PUSH_VAR, 0, EP_PUSH_NUM, 0, EP_POWER, EP_USRCOD,
                                          kMarkPowFunction, EP_PUSH_VAR, 1, EP_LN, EP_PLUS}));
}

TEST_F(Translation, CountedFunctionsCarryTheirCount) {
  ASSERT_EQ(translate(List().op(kOpPushV, 1).op(kOpPushV, 2).op(kOpSMin, 2)), kXlatDone);
  EXPECT_EQ(body(), (std::vector<int32_t>{EP_PUSH_VAR, 0, EP_PUSH_VAR, 1, EP_MIN, 2}));
}

TEST_F(Translation, LineMarksRecordTheModelLine) {
  ASSERT_EQ(translate(List().op(kOpLineMark, 42).num(1)), kXlatDone);
  EXPECT_EQ(m.e.tpo->STMTLINE, 42);
}

TEST_F(Translation, LimitsEndTheRow) {
  List deep;
  for (int32_t k = 0; k < 21; ++k) deep.op(kOpSetup, kSetI);
  EXPECT_EQ(translate(deep), kXlatTooManyLoops);

  List tall;
  // Opening a subscript makes the numbers pile up as values being computed, where outside it they
  // would be emitted as pushes.
  tall.op(kOpBegSubscr);
  for (int32_t k = 0; k < 513; ++k) tall.num(1);
  EXPECT_EQ(translate(tall), kXlatStackFull);

  EXPECT_EQ(translate(List().num(1), std::vector<int32_t>(61, 1)), kXlatTooManyIndices);
}

TEST_F(Translation, ListsItCannotTranslateEndWithTheirMessage) {
  struct Case {
    const char *name;
    List row;
    const char *message;
  };
  const std::vector<Case> cases = {
      {"a statement code", List().op(85), "UNSUPPORTED FUNCTION"},
      {"a code out of range", List().op(500), "UNSUPPORTED FUNCTION"},
      {"a zero push of two", List().op(kOpPushZ, 2), "MULTIPLE 0 PUSH"},
  };
  for (const Case &c : cases) {
    // Messages pile up on the recorded screen, so without this an earlier case's message could
    // pass for this one's.
    host.screen.clear();
    EXPECT_EQ(translate(c.row), kXlatBadList) << c.name;
    ASSERT_FALSE(host.screen.empty()) << c.name;
    EXPECT_EQ(host.screen.back(), c.message) << c.name;
  }
}

TEST_F(Translation, AnUnknownVariableCannotBeComputed) {
  List row;
  // A condition is decided while the row is translated, so it needs the variable's value, and
  // variable 1 has not been fixed.
  row.op(kOpBegCnd).op(kOpPushV, 1).op(kOpEndCnd).op(kOpIfGoto, 2).num(1);
  EXPECT_EQ(translate(row), kXlatUnknownVariable);
  EXPECT_EQ(m.e.tpo->SCLERRPOS, 2);
}

// The folding rules, value by value: a failure is any operation outside its domain and any result
// that is not a finite number.
TEST(Folding, ValuesAndFailures) {
  TestEngine e{1000};
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char *name;
    int32_t code;
    // In the order they are pushed; their number is passed along as the count. @MULTINV splits its
    // list by that count: seven operands are one probability, three weights and three values.
    std::vector<double> operands;
    double value;  // NaN: the folding fails
  };
  const double fails = std::nan("");
  // Underflow folds to 0 while overflow fails. @FLOOR cuts toward zero, so -2.7 gives -2, and 3e9
  // fails as it exceeds the 32-bit integer range. @MULTINV returns the value where the running sum
  // reaches the probability: for 0.5, 0.3 falls short and 0.7 reaches it, giving 20. With 0.99 the
  // sum stops at 0.6 and the last value is used.
  const std::vector<Case> cases = {
      {"2 ^ -1", 35, {2, -1}, 0.5},
      {"(-2) ^ 3", 35, {-2, 3}, -8},
      {"(-2) ^ 0.5", 35, {-2, 0.5}, fails},
      {"0 ^ 0", 35, {0, 0}, fails},
      {"0 ^ -1", 82, {0, -1}, fails},
      {"0 ^ 2", 82, {0, 2}, 0},
      {"0.5 ^ -5000 overflows", 35, {0.5, -5000}, fails},
      {"10 ^ -500 underflows", 35, {10, -500}, 0},
      {"10 ^ 400", 35, {10, 400}, fails},
      {"@LOG(0)", 55, {0}, fails},
      {"@EXP(-800)", 56, {-800}, 0},
      {"@EXP(800)", 56, {800}, fails},
      {"1 / 0", 34, {1, 0}, fails},
      {"1e200 * 1e200", 33, {1e200, 1e200}, fails},
      {"@SQR(1e200)", 83, {1e200}, fails},
      {"@MOD(5, 0)", 84, {5, 0}, fails},
      {"@MOD(7, 4)", 84, {7, 4}, 3},
      {"@ASIN(2)", 112, {2}, fails},
      {"@ACOS(1)", 113, {1}, 0},
      {"@FLOOR(-2.7)", 72, {-2.7}, -2},
      {"@FLOOR(3e9)", 72, {3e9}, fails},
      {"@SQRT(-1)", 81, {-1}, fails},
      {"@WRAP(7, 3)", 74, {7, 3}, 1},
      {"@SIGN(-3)", 71, {-3}, -1},
      {"@IF(0, 1, 2)", 80, {0, 1, 2}, 2},
      {"3 >= 3", 39, {3, 3}, 1},
      {"0 #OR# 0", 43, {0, 0}, 0},
      {"@SMAX(1, 5, 2)", 75, {1, 5, 2}, 5},
      {"@SMIN(1, 5, 2)", 76, {1, 5, 2}, 1},
      {"@MULTINV(0.5; 0.3, 0.4, 0.3; 10, 20, 30)", 119, {0.5, 0.3, 0.4, 0.3, 10, 20, 30}, 20},
      {"@MULTINV(0.99; 0.3, 0.3; 10, 20)", 119, {0.99, 0.3, 0.3, 10, 20}, 20},
      {"@MULTINV with a probability 1.5", 119, {0.5, 1.5, 0.3, 10, 20}, fails},
      {"@FPA(0, 5)", 57, {0, 5}, 5},
      {"@FPL(-0.1, 5)", 58, {-0.1, 5}, fails},
      {"@NORMSINV(1.5)", 107, {1.5}, fails},
      {"@ACOSH(1)", 124, {1}, fails},
      {"@ATANH(1)", 125, {1}, fails},
      {"@LOGB(8, 2)", 126, {8, 2}, 3},
      {"@LOGB(8, 1)", 126, {8, 1}, fails},
      {"@ATAN2(0, 0)", 110, {0, 0}, fails},
      {"@PI()", 109, {}, 3.141592653589793},
      {"@TAN near pi/2 stays finite", 54, {1.5707963267948966}, std::tan(1.5707963267948966)},
      {"a non-finite operand", 31, {inf, 1}, fails},
  };
  for (const Case &c : cases) {
    double result = -1;
    const bool folded = foldOperation(e.tpo, c.code, c.operands.data(),
                                      static_cast<int32_t>(c.operands.size()), &result);
    // NaN compares unequal even to itself, so the marker for an expected failure has to be tested
    // with isnan.
    if (std::isnan(c.value)) {
      EXPECT_FALSE(folded) << c.name << " gave " << result;
    } else {
      ASSERT_TRUE(folded) << c.name;
      // The tolerance is absolute up to 1 and relative above it: 2e-11 for 20, and about 1.6e4 for
      // the tangent near pi/2, which is about 1.6e16.
      EXPECT_NEAR(result, c.value, 1e-12 * std::max(1.0, std::fabs(c.value))) << c.name;
    }
  }
}

}  // namespace
