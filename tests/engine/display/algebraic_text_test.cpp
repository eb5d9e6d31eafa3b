// CODETOALG on hand-made instruction code with the caller's names X, Y, Z, A, B, C (columns 0
// to 5): plain form adds parentheses by precedence, source form (after EP_USRCOD -101) keeps the
// generator's marks and puts the relation back; words without text form fail with status 3.
#include "engine/display/algebraic_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/heap_alloc.h"
#include "engine/core/workmem.h"
#include "tests/engine/engine_fixture.h"
#include "zunka.h"

namespace {

// Builds short instruction programs, runs CODETOALG on them and compares the text, or the failure
// status joined with the word left in MSGINT[1]. Code collects words and numbers through chained
// calls; text() in the fixture hands both arrays to the converter and folds either outcome into
// one string, so each table needs a single comparison. The fixture must have allocated the name
// characters and their ends before text() runs. The constants are column numbers from 0, in the
// order of the letters in that name block.
constexpr int32_t X = 0, Y = 1, Z = 2, A = 3, B = 4, C = 5;

// Code words with their numbers: var(j), num(v), op(code[, operand]).
struct Code {
  std::vector<int32_t> words;
  std::vector<double> numbers;
  Code &var(int32_t j) {
    words.insert(words.end(), {EP_PUSH_VAR, j});
    return *this;
  }
  Code &num(double v) {
    // The operand is the array size before the push, so it is the zero-based index of the value
    // appended next; the first num(3) gives the operand 0.
    words.insert(words.end(), {EP_PUSH_NUM, static_cast<int32_t>(numbers.size())});
    numbers.push_back(v);
    return *this;
  }
  // Appends the bare word without checking it, so a case can also end in an opcode whose operand
  // is absent.
  Code &op(int32_t code) {
    words.push_back(code);
    return *this;
  }
  // The operand goes in as given, which lets cases reach negative number operands and indexes
  // outside the array.
  Code &op(int32_t code, int32_t operand) {
    words.insert(words.end(), {code, operand});
    return *this;
  }
  Code &source() { return op(EP_USRCOD, -101); }
};

class CodeToAlgebra : public ::testing::Test {
 protected:
  void SetUp() override {
    names = e.alloc(kTypeChar, 6);
    std::memcpy(blkBytes(e.work, e.tpo, names), "XYZABC", 6);
    // Running ends of the one-letter names: Z, the third name, ends at 3.
    ends = e.ints({1, 2, 3, 4, 5, 6});
  }

  // The text of the code, or the status and remembered word as "status:word".
  std::string text(const Code &code, int32_t relation = kRelationMinimize) {
    // The call takes addresses of untyped pointers, hence the casts; the case tables are const, so
    // nothing may be written through them.
    void *words = const_cast<int32_t *>(code.words.data());
    void *numbers = const_cast<double *>(code.numbers.data());
    const auto number_count = static_cast<int32_t>(code.numbers.size());
    const auto count = static_cast<int32_t>(code.words.size());
    const int32_t start = 1, caller_names = 1;
    void *result = nullptr;
    int32_t length = -1, status = -1;
    // One test runs many cases on the same engine, so a word from an earlier failure would
    // otherwise show up here; the empty program's "3:0" depends on this reset.
    e.tpo->MSGINT[1] = 0;
    CODETOALG(e.work, e.tpo, &words, &numbers, &number_count, &start, &count, &result, &length,
              &relation, &caller_names, &names, &ends, &status);
    // A failed conversion must hand back no text, so this path has nothing to release.
    if (status != kAlgebraicDone) {
      EXPECT_EQ(result, nullptr);
      return std::to_string(status) + ":" + std::to_string(e.tpo->MSGINT[1]);
    }
    // Copied by the reported length, without relying on a terminator, and before the block is
    // released.
    std::string out(static_cast<const char *>(result), static_cast<size_t>(length));
    RLSHEAP(&result);
    return out;
  }

  TestEngine e{20000};
  int32_t names = 0;
  int32_t ends = 0;
};

TEST_F(CodeToAlgebra, ExpressionsReadAsTheModellingLanguage) {
  // A right operand of equal precedence keeps its parentheses after minus or times, as in X - ( Y
  // + Z), while a left one does not. With a relation, plain form appends "<= 0"; source form moves
  // the last subtracted term across, so X + Y - 4 with equality reads X + Y = 4.
  const struct {
    Code code;
    int32_t relation;
    const char *text;
  } cases[] = {
      {Code().var(X).var(Y).op(EP_MULTIPLY).num(3).op(EP_MINUS), kRelationLessEqual,
       " X * Y - 3 <= 0"},
      {Code().var(X).var(Y).op(EP_PLUS).var(Z).op(EP_MULTIPLY), kRelationMinimize, " ( X + Y) * Z"},
      {Code().var(X).var(Y).var(Z).op(EP_MULTIPLY).op(EP_MULTIPLY), kRelationMinimize,
       " X * ( Y * Z)"},
      {Code().var(X).var(Y).op(EP_PLUS).var(Z).op(EP_MINUS), kRelationMinimize, " X + Y - Z"},
      {Code().var(X).var(Y).var(Z).op(EP_PLUS).op(EP_MINUS), kRelationMinimize, " X - ( Y + Z)"},
      {Code().var(X).var(Y).op(EP_DIVIDE).var(Z).op(EP_POWER), kRelationMaximize, " ( X / Y) ^ Z"},
      {Code().var(X).op(EP_NEGATE), kRelationMinimize, " - ( X)"},
      {Code().source().var(X).op(EP_NEGATE), kRelationMinimize, " - X"},
      {Code().source().var(X).var(Y).op(EP_PLUS).num(4).op(EP_MINUS), kRelationEqual, " X + Y = 4"},
      {Code().source().var(Y).var(X).num(2).op(EP_POWER).op(EP_MINUS).num(3).op(EP_MINUS),
       kRelationGreaterEqual, " Y - X ^ 2 >= 3"},
      {Code().source().var(X).var(Y).op(EP_PLUS).op(EP_USRCOD, -200).var(Z).op(EP_MULTIPLY),
       kRelationMinimize, " ( X + Y) * Z"},
      {Code().source().var(X).var(Y).op(EP_POWER).op(EP_USRCOD, -201), kRelationMinimize,
       " @POW( X,  Y)"},
      {Code().num(0).var(X).op(EP_PLUS), kRelationMinimize, " X"},
      {Code().num(1).var(X).op(EP_MULTIPLY), kRelationMinimize, " X"},
      {Code().var(A).var(B).var(C).op(EP_USER, 3), kRelationMinimize, " @USER( A,  B,  C)"},
      {Code().op(EP_PI), kRelationMinimize, " @PI()"},
      {Code().var(X).op(EP_PI).op(EP_PLUS), kRelationMinimize, " X + @PI()"},
      {Code().var(A).var(B).var(C).op(EP_IF), kRelationMinimize, " @IF( A,  B,  C)"},
      {Code().var(X).op(EP_LN), kRelationLessEqual, " @LOG( X) <= 0"},
      {Code().var(X).op(EP_PUSH_NUM, -6).op(EP_PLUS).op(EP_PUSH_NUM, -3).op(EP_MINUS),
       kRelationMinimize, " X + 1 - 1e+30"},
      {Code().num(-0.0).num(2.5).op(EP_MINUS), kRelationMinimize, " 0 - 2.5"},
  };
  for (const auto &c : cases) EXPECT_EQ(text(c.code, c.relation), c.text);
}

// Status 3 remembers the word: an opcode without text form, an operator short of operands, an
// operand past the end, a number outside the array or a settings-dependent special number.
TEST_F(CodeToAlgebra, WordsWithoutTextFormFailWithTheWordRemembered) {
  // A bad operand is reported by its opcode, not its value: var(9) exceeds the six names and gives
  // 1063, the push itself.
  const struct {
    Code code;
    const char *result;
  } cases[] = {
      {Code().var(X).op(EP_PERCENT), "3:1015"},
      {Code().var(X).var(Y).op(EP_SUM, 2), "3:1055"},
      {Code().var(X).op(EP_VLOOKUP, 1), "3:1073"},
      {Code().var(X).op(999), "3:999"},
      {Code().var(X).op(EP_PLUS), "3:1001"},
      {Code().op(EP_SQRT), "3:1019"},
      {Code().var(X).var(Y).op(EP_MAX, 3), "3:1058"},
      {Code().op(EP_PUSH_VAR), "3:1063"},
      {Code().var(9), "3:1063"},
      {Code().op(EP_PUSH_NUM, 4), "3:1062"},
      {Code().op(EP_PUSH_NUM, -1), "3:1062"},
      {Code(), "3:0"},
  };
  for (const auto &c : cases) EXPECT_EQ(text(c.code), c.result);
}

// Far more pending operands than the stack's first capacity of 256.
TEST_F(CodeToAlgebra, DeepExpressionsGrowTheStack) {
  Code code;
  std::string expected;
  // All 600 operands are pushed before the first operator, so they are pending together; 599
  // additions then join them. The sums nest to the right, yet the expected text has no
  // parentheses.
  for (int32_t i = 0; i < 600; ++i) code.var(i % 2 == 0 ? X : Y);
  for (int32_t i = 1; i < 600; ++i) code.op(EP_PLUS);
  for (int32_t i = 0; i < 600; ++i) expected += i % 2 == 0 ? (i == 0 ? " X" : " + X") : " + Y";
  EXPECT_EQ(text(code), expected);
}

void *refuse(void *, size_t) {
  return nullptr;
}

TEST_F(CodeToAlgebra, AHeapFailureIsStatusTwo) {
  const EngineAllocator failing{refuse, std::free};
  setEngineAllocator(&failing);
  const std::string result = text(Code().var(X).var(Y).op(EP_PLUS));
  // Restored before the check and before the local allocator goes out of scope, so teardown and
  // later tests do not meet the refusing one.
  setEngineAllocator(nullptr);
  // Compares the status alone; the word after the colon is left open.
  EXPECT_EQ(result.substr(0, 2), "2:");
}

}  // namespace
