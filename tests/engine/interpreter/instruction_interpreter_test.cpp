// The instruction-list interpreter on hand-assembled lists: every operation against known
// values, the power rule, texts and their wildcards, set loops and jumps, the limits of the
// stack, the loops, the index list and the texts, and deferred errors carried to the result.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/core/model_blocks.h"
#include "engine/core/model_release.h"
#include "engine/interpreter/instruction_interpreter.h"
#include "engine/interpreter/set_conditions.h"
#include "engine/language/ilist.h"
#include "engine/language/set_store.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/instruction_list.h"
#include "tests/engine/recording_host.h"
#include "tests/engine/set_builder.h"

namespace {

// Hand-assembled instruction lists go through run() to EVALIL, and the results come back in this
// struct. The position is also an input: run() puts the stop argument there before the call, and
// afterwards it tells where the run ended. For a text result the value is its length, so tests
// that need the characters add a comparison to the list. Errors met on the way travel with the
// spoilt value and show in the status when that value is the result, while others end the run at
// once. Blocks that describe sets, rows, variables or scenarios must be filled before a list
// refers to them.
struct Outcome {
  double value;
  int32_t status;
  int32_t position;
  double accumulator;
  int32_t returned;
};

class Interpreter : public ::testing::Test {
 protected:
  RecordingHost host;
  TestEngine e{200000};

  // Positions count from 1, so the size of the list is also the position of its last word. The
  // indices are the caller's index values, read by PUSHX; the three aux words are read by PUSHATX,
  // where entries 2 and 3 give 8 and 9.
  Outcome run(const List &list, std::vector<int32_t> indices = {}, int32_t stop = 0,
              int32_t options = 0) {
    const int32_t start = 1;
    const auto end = static_cast<int32_t>(list.w.size());
    const auto count = static_cast<int32_t>(indices.size());
    const int32_t aux[3] = {7, 8, 9};
    Outcome o{};
    o.position = stop;
    o.returned = EVALIL(e.work, e.tpo, list.w.data(), &start, &end, indices.data(), &count, aux,
                        &o.position, &options, &o.status, &o.accumulator, &o.value);
    return o;
  }

  // Set 1 = {1, 2, 3}, set 2 empty, both primitive; set 3 of dimension 2 over (1, 1) with the
  // member tuples (1, 2) and (3, 1).
  void makeSets() {
    int32_t status = 0;
    SETSPC(e.work, e.tpo, &status);
    ASSERT_EQ(status, 0);
    e.tpo->NSETS = 3;
    // A set's dimension is the difference between its entry and the next one, so three sets need
    // four entries: set 3 has 3 - 1 = 2, while sets 1 and 2 have 0 and are primitive.
    column(kLXSTUB, {1, 1, 1, 3});
    column(kNNTRYS, {3, 0, 2});
    column(kINXNTR, {1, 4, 1});
    e.tpo->NDXSTB = block({1, 1});
    e.tpo->NDXSTBCNT = 2;
    e.tpo->NDRVEL = block({1, 2, 3, 1});
    // For set 3 the 0 marks a listed set whose tuples stand in NDRVEL, from the position in
    // INXNTR.
    column(kSETDNS, {-1, -1, 0});
    // Marks the sets as computed already, so that loops and membership tests can use them at once.
    column(kSETEVL, {1, 1, 1});
  }
  // Entries count from 1, and the column blocks must exist, so SETSPC has to run first.
  void column(int32_t which, std::initializer_list<int32_t> values) {
    int32_t g = 1;
    for (int32_t v : values) putBlkInt(e.work, e.tpo, e.tpo->SETIBLK[which], g++, v);
  }
  int32_t block(std::initializer_list<int32_t> values) {
    const int32_t blk = e.alloc(kTypeInt, static_cast<int32_t>(values.size()));
    int32_t i = 1;
    for (int32_t v : values) putBlkInt(e.work, e.tpo, blk, i++, v);
    return blk;
  }
  // Compared before and after runs to show that no block stays behind.
  int64_t freeWords() const { return e.tpo->BLK.MEMFREE; }
};

// The arguments are pushed in the order written, so the last one is on top of the stack when the
// operation runs.
struct Case {
  const char *name;
  std::vector<double> args;
  int32_t code;
  double value;
  int32_t status;
};

TEST_F(Interpreter, EveryNumericOperationGivesItsValueOrItsDomainError) {
  const double pi = 3.141592653589793;
  // A row with status 5 expects the negative amount that a domain error leaves as its value: SQRT
  // of -4 gives -4 - 1 = -5. Some results are limited or rounded in ways worth knowing: EXP of 800
  // is held at 1e307 without an error, FLOOR goes towards zero, so -2.7 gives -2, MOD keeps the
  // sign of the dividend, and WRAP maps into 1 to n, so 0 wraps to 5 for n = 5.
  const std::vector<Case> cases = {
      {"NEGATE", {2}, 21, -2, 0},
      {"NOT 0", {0}, 22, 1, 0},
      {"NOT 3", {3}, 22, 0, 0},
      {"ADD", {2, 3}, 31, 5, 0},
      {"SUB", {2, 3}, 32, -1, 0},
      {"MUL", {2, 3}, 33, 6, 0},
      {"DIV", {3, 2}, 34, 1.5, 0},
      {"DIV tiny", {3, 1e-31}, 34, -1, 5},
      {"POW", {2, 10}, 35, 1024, 0},
      {"0^0", {0, 0}, 35, -2, 5},
      {"0^3", {0, 3}, 35, 0, 0},
      {"(-8)^(1/3)", {-8, 1.0 / 3}, 35, -7 - (1 - 1.0 / 3), 5},
      {"(-2)^3", {-2, 3}, 82, -8, 0},
      {"(-2)^2", {-2, 2}, 82, 4, 0},
      {"10^400", {10, 400}, 35, -798, 5},
      {"0.5^2000", {0.5, 2000}, 35, 0, 0},
      {"CMPEQ", {2, 2}, 36, 1, 0},
      {"CMPNE", {2, 2}, 37, 0, 0},
      {"CMPLE", {2, 3}, 38, 1, 0},
      {"CMPGE", {2, 3}, 39, 0, 0},
      {"CMPLT", {3, 3}, 40, 0, 0},
      {"CMPGT", {4, 3}, 41, 1, 0},
      {"AND", {4, 0}, 42, 0, 0},
      {"OR", {4, 0}, 43, 1, 0},
      {"MAX", {4, 7}, 44, 7, 0},
      {"MIN", {4, 7}, 45, 4, 0},
      {"ABS", {-4}, 51, 4, 0},
      {"SIN", {pi / 2}, 52, 1, 0},
      {"COS", {0}, 53, 1, 0},
      {"TAN", {0}, 54, 0, 0},
      {"LOG", {std::exp(2.0)}, 55, 2, 0},
      {"LOG tiny", {1e-31}, 55, 1e-31 - 1, 5},
      {"EXP", {1}, 56, std::exp(1.0), 0},
      {"EXP 800", {800}, 56, 1e307, 0},
      {"EXP -800", {-800}, 56, 1e-307, 0},
      {"FPA", {0, 4}, 57, 4, 0},
      {"FPA 10%", {0.1, 2}, 57, (1 - 1 / 1.21) / 0.1, 0},
      {"FPA domain", {-1, 2}, 57, -1.9 - 1.1, 5},
      {"FPL", {0.1, 2}, 58, 1 / 1.21, 0},
      {"PSN", {0}, 59, 0.5, 0},
      {"PSL", {0}, 60, 0.3989422803 - 0, 0},
      {"LGM", {5}, 70, std::log(24.0), 0},
      {"SIGN", {-3}, 71, -1, 0},
      {"FLOOR", {-2.7}, 72, -2, 0},
      {"FLOOR huge", {3e9 + 0.5}, 72, 3e9 + 0.5, 0},
      {"WRAP 0", {0, 5}, 74, 5, 0},
      {"WRAP 7", {7, 5}, 74, 2, 0},
      {"WRAP -1", {-1, 5}, 74, 4, 0},
      {"WRAP domain", {3, 0}, 74, -1, 5},
      {"SQRT", {9}, 81, 3, 0},
      {"SQRT domain", {-4}, 81, -5, 5},
      {"SQR", {-3}, 83, 9, 0},
      {"MOD", {-7, 3}, 84, -1, 0},
      {"MOD domain", {7, 0}, 84, -1, 5},
      {"NORMSINV", {0.5}, 107, 0, 0},
      {"NORMSINV domain", {1.5}, 107, -1, 5},
      {"LOG10", {1000}, 108, 3, 0},
      {"PI", {}, 109, pi, 0},
      {"ATAN2", {1, 1}, 110, pi / 4, 0},
      {"ATAN2 domain", {0, 0}, 110, -2, 5},
      {"ATAN", {1}, 111, pi / 4, 0},
      {"ASIN", {1}, 112, pi / 2, 0},
      {"ACOS", {1}, 113, 0, 0},
      {"NORMSDENS", {0}, 114, 0.3989422804014327, 0},
      {"NORMINV", {0.5, 10, 2}, 115, 10, 0},
      {"NORMINV domain", {0.5, 10, -2}, 115, -3, 5},
      {"TRIAINV", {0.5, 0, 1, 2}, 116, 1, 0},
      {"TRIAINV domain", {0.5, 2, 1, 0}, 116, -2 - 1 - 1, 5},
      {"EXPOINV", {0.5, 2}, 117, 2 * std::log(2.0), 0},
      {"EXPOINV domain", {-0.5, 2}, 117, -0.5, 5},
      {"UNIFINV", {0.25, 2, 6}, 118, 3, 0},
      {"UNIFINV domain", {1.5, 6, 2}, 118, -4 - 1, 5},
      {"SINH", {0}, 120, 0, 0},
      {"COSH", {0}, 121, 1, 0},
      {"TANH", {0}, 122, 0, 0},
      {"ASINH", {0}, 123, 0, 0},
      {"ACOSH", {2}, 124, std::acosh(2.0), 0},
      {"ACOSH 1", {1}, 124, 1 - 1.1, 5},
      {"ATANH", {0.5}, 125, std::atanh(0.5), 0},
      {"ATANH domain", {-1}, 125, -1, 5},
      {"LOGB", {8, 2}, 126, 3, 0},
      {"LOGB base 1", {8, 1}, 126, -1, 5},
      {"PUSH INF", {}, kOpPushInf, 1e307, 0},
      {"PEL", {1, 1}, 62, 0.5, 0},
      {"PEB", {1, 2}, 63, 1.0 / 3, 0},
      {"PEB s <= A", {3, 2}, 63, 1, 0},
      {"PPL", {1, 1}, 65, std::exp(-1.0), 0},
      {"PFS", {1, 1, 1}, 66, 0.5, 0},
      {"PFS domain", {1, 0, 1}, 66, -102, 5},
      {"PTD", {3, 0}, 67, 0.5, 0},
      {"PCX", {2, 2}, 68, 1 - std::exp(-1.0), 0},
      {"PFD", {1, 1, 1}, 69, 0.5, 0},
      {"PHG", {10, 5, 2, 0}, 73, 2.0 / 9, 0},
      {"RAND", {0.5}, 77, 0.6729787988588214, 0},
      {"STATUS", {}, 86, 1, 0},
      {"ITERS", {}, 92, 17, 0},
      {"OBJBND", {}, 128, -12.5, 0},
      {"SPNMSCEN", {}, 131, 3, 0},
  };
  // STATUS, ITERS, OBJBND and SPNMSCEN take no operands and report engine state, so it is set
  // before the loop. The last three come back unchanged, while STATUS is expected to be 1 with 3
  // stored here.
  e.tpo->SOLVSTAT = 3;
  e.tpo->ITERS = 17;
  e.tpo->SOLOBJ[kSolBound] = -12.5;
  e.tpo->SPNSCEN = 3;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    List list;
    for (double a : c.args) list.num(a);
    list.op(c.code);
    const Outcome o = run(list);
    EXPECT_EQ(o.status, c.status);
    // The tolerance is relative for values above 1 in size and absolute below that.
    EXPECT_NEAR(o.value, c.value, 1e-7 * std::max(1.0, std::fabs(c.value)));
  }
  // There is no fixed value to compare with, so only the status and the sign are checked.
  const Outcome time = run(List().op(127));
  EXPECT_EQ(time.status, 0);
  EXPECT_GE(time.value, 0);
}

TEST_F(Interpreter, StatisticalFunctionsAgreeWithTheLibraryAndFeedTheAccumulator) {
  // The chance is (1 + 4 + 6) / 16 = 11/16.
  Outcome o = run(List().nums({0.5, 4, 2}).op(61));  // P(X <= 2), X ~ binomial(4, 1/2)
  EXPECT_EQ(o.status, 0);
  EXPECT_NEAR(o.value, 11.0 / 16, 1e-6);
  o = run(List().nums({1, 2}).op(64));  // Poisson(1) at 2
  EXPECT_NEAR(o.value, std::exp(-1.0) * 2.5, 1e-6);
  o = run(List().num(1.5).op(59));
  EXPECT_DOUBLE_EQ(o.accumulator, 1.5);
  // The accumulator adds up the arguments, not the results: -3 + 2 = -1, while the two signs on
  // the stack add up to 0.
  o = run(List().num(-3).op(71).num(2).op(71).op(kOpAdd));
  EXPECT_DOUBLE_EQ(o.accumulator, -1);
  // The operand is the number of entries taken: the largest, 9, less the smallest, 3, gives 6.
  o = run(List().nums({3, 9, 4}).op(kOpSMax, 3).nums({3, 9, 4}).op(kOpSMin, 3).op(kOpSub));
  EXPECT_DOUBLE_EQ(o.value, 6);
}

TEST_F(Interpreter, UserFunctionReplacesItsArgumentsOrPushesItsValue) {
  e.tpo->USERKNOWN = 1;  // the value the user gave once stands for every call
  e.tpo->USERVALUE = 6.5;
  // Two arguments are replaced by one value, which leaves 10 + 6.5. With operand 0 below nothing
  // is taken off and the sum is the same.
  EXPECT_EQ(run(List().nums({10, 1, 2}).op(kOpUser, 2).op(kOpAdd)).value, 16.5);
  EXPECT_EQ(run(List().num(10).op(kOpUser, 0).op(kOpAdd)).value, 16.5);
  EXPECT_EQ(run(List().num(1).str("A").op(kOpUser, 2)).status, kEvalWrongKind);
}

TEST_F(Interpreter, MultinvPicksTheFirstValueWhoseCumulativeProbabilityReachesP) {
  const auto multinv = [&](double p) {
    // The operand counts all entries: p, then three probabilities, then their three values, so 1 +
    // 2 * 3 = 7. The cumulative probabilities are 0.2, 0.7 and 1, and reaching p exactly is
    // enough, so 0.2 still gives 10 while 0.6 gives 20.
    return run(List().nums({p, 0.2, 0.5, 0.3, 10, 20, 30}).op(119, 7)).value;
  };
  EXPECT_EQ(multinv(0), 10);
  EXPECT_EQ(multinv(0.2), 10);
  EXPECT_EQ(multinv(0.6), 20);
  EXPECT_EQ(multinv(0.95), 30);
  // A single probability of 1.5 is out of range, so the result is a domain error.
  const Outcome o = run(List().nums({0.5, 1.5, 10}).op(119, 3));
  EXPECT_EQ(o.status, kEvalDomain);
  EXPECT_DOUBLE_EQ(o.value, -1);
}

TEST_F(Interpreter, TextsConcatenateRepeatAndCompareWithWildcards) {
  // Insists on status 0 before handing back the value; otherwise the value left by an error could
  // pass for a comparison result.
  const auto truth = [&](const List &l) {
    const Outcome o = run(l);
    EXPECT_EQ(o.status, 0);
    return o.value;
  };
  // The value of a text result is its length, here 2 + 2.
  EXPECT_EQ(run(List().str("ab").str("cd").op(kOpAdd)).value, 4);
  EXPECT_EQ(truth(List().str("ab").str("cd").op(kOpAdd).str("abcd").op(kOpCmpEq)), 1);
  EXPECT_EQ(run(List().num(3).str("ab").op(kOpMul)).value, 6);
  EXPECT_EQ(truth(List().num(3).str("ab").op(kOpMul).str("ababab").op(kOpCmpEq)), 1);
  // A negative repeat count gives an empty text, whose length (code 90) is 0.
  EXPECT_EQ(truth(List().num(-2).str("ab").op(kOpMul).op(90)), 0);
  // Repetition needs the number below the text; the other order is refused as a mix of kinds.
  EXPECT_EQ(run(List().str("ab").num(3).op(kOpMul)).status, kEvalTextMix);
  EXPECT_EQ(run(List().str("ab").num(3).op(kOpAdd)).status, kEvalTextMix);
  // Comparison ignores case, and the pattern may be either operand: on top here, below in the x*
  // case further down.
  EXPECT_EQ(truth(List().str("ABC").str("a%c").op(kOpCmpEq)), 1);
  EXPECT_EQ(truth(List().str("AB").str("ABC").op(kOpCmpLt)), 1);
  EXPECT_EQ(truth(List().str("AB").str("ABC").op(kOpCmpGe)), 0);
  EXPECT_EQ(truth(List().str("x*").str("xyz").op(kOpCmpEq)), 1);
  EXPECT_EQ(truth(List().str("b").str("A").op(kOpCmpGt)), 1);
  EXPECT_EQ(truth(List().str("abc").op(90)), 3);
  EXPECT_EQ(run(List().str("a").str("b").op(kOpAnd)).status, kEvalTextMix);
  EXPECT_EQ(run(List().str("a").num(1).op(kOpCmpEq)).status, kEvalTextMix);
}

TEST_F(Interpreter, OperandsOfTheWrongKindEndTheRun) {
  // Each list places a text where a number is needed, or the reverse for DUAL. Code 90, checked
  // after the loop, has a status of its own for a number.
  const std::vector<std::pair<const char *, List>> cases = {
      {"SUB", List().str("a").num(1).op(kOpSub)},
      {"MAX", List().num(1).str("a").op(kOpMax)},
      {"ABS", List().str("a").op(51)},
      {"FPA", List().num(1).str("a").op(57)},
      {"SMAX", List().num(1).str("a").op(kOpSMax, 2)},
      {"IF", List().str("a").nums({1, 2}).op(80)},
      {"IFGOTO", List().str("a").op(kOpIfGoto, 1)},
      {"NEWLINE of a text", List().str("a").op(91)},
      {"DUAL of a number", List().num(1).op(85)},
  };
  for (const auto &[name, list] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(run(list).status, kEvalWrongKind);
  }
  EXPECT_EQ(run(List().num(1).op(90)).status, kEvalNotText);
}

TEST_F(Interpreter, NewlineMakesUpTo256BreaksOfTheChosenKind) {
  EXPECT_EQ(run(List().num(0).op(91)).value, 0);
  // The count is cut to 2, and by default each break is two characters long, which makes 4.
  EXPECT_EQ(run(List().num(2.9).op(91)).value, 4);
  EXPECT_EQ(run(List().num(300).op(91)).value, 512);
  // Option 1 selects breaks of one character, so the limit of 256 breaks gives 256 characters
  // instead of 512.
  EXPECT_EQ(run(List().num(300).op(91), {}, 0, 1).value, 256);
  EXPECT_EQ(run(List().num(-5).op(91)).value, 0);
}

TEST_F(Interpreter, FormatAcceptsOnlyCheckedSpecifications) {
  // The expected text and a comparison are added to a copy of the list, so the interpreter itself
  // judges the formatted characters and not just their number.
  const auto formatted = [&](const List &l, const std::string &expected) {
    List check = l;
    check.str(expected).op(kOpCmpEq);
    const Outcome o = run(check);
    EXPECT_EQ(o.status, 0);
    return o.value == 1;
  };
  EXPECT_TRUE(formatted(List().num(3.14159).str("%.2f").op(89), "3.14"));
  // The format may stand below or above its value. Blanks before it are dropped and the width of 6
  // gives three blanks and 2.2, since 2.25 lies exactly halfway and rounds to the even digit. The
  // next case shows that a missing percent sign is supplied.
  EXPECT_TRUE(formatted(List().str("  %6.1F").num(2.25).op(89), "   2.2"));
  EXPECT_TRUE(formatted(List().num(2).str("5.1f").op(89), "  2.0"));
  EXPECT_TRUE(formatted(List().str("abc").str("%5s").op(89), "  abc"));
  // Two texts: the top is tried as the format first, then the other way round.
  EXPECT_TRUE(formatted(List().str("%4s").str("xy").op(89), "  xy"));
  // A conversion that does not suit the operand is refused: %d for any number, %5s for a number.
  // So are two numbers with no format between them and a width of three digits.
  EXPECT_EQ(run(List().num(1).str("%d").op(89)).status, kEvalBadFormat);
  EXPECT_EQ(run(List().num(1).str("%5s").op(89)).status, kEvalBadFormat);
  EXPECT_EQ(run(List().nums({1, 2}).op(89)).status, kEvalBadFormat);
  EXPECT_EQ(run(List().num(1).str("%123f").op(89)).status, kEvalBadFormat);

  // XFMTCHK returns 1 for a number format, 2 for a text format and 0 for one it refuses. It
  // changes the buffer in place, turning the conversion letter F into f, so it needs a writable
  // array and not a literal.
  char format[16] = "%+-8.3F";
  EXPECT_EQ(XFMTCHK(format), 0);  // two flags
  std::strcpy(format, "%+8.3F");
  EXPECT_EQ(XFMTCHK(format), 1);
  EXPECT_STREQ(format, "%+8.3f");
  std::strcpy(format, "%-12S");
  EXPECT_EQ(XFMTCHK(format), 2);
  std::strcpy(format, "%.");
  EXPECT_EQ(XFMTCHK(format), 0);
  std::strcpy(format, "%fx");
  EXPECT_EQ(XFMTCHK(format), 0);
}

TEST_F(Interpreter, ScenarioProbabilitiesComeFromTheScenarioTable) {
  // Three scenarios of records 2 + 1 variable + 1 row; the probabilities 0.5, 0.3 and 0.2.
  e.tpo->STOCIND = 1;
  e.tpo->SPNSCEN = 3;
  e.tpo->SCENVARS = 1;
  e.tpo->SCENROWS = 1;
  // Each record is 2 + 1 + 1 = 4 numbers long and starts with its probability, so scenario 2
  // begins at entry 5, which holds 0.3.
  e.tpo->SCENBLK = e.doubles({0.5, 9, 1, 2, 0.3, 9, 1, 2, 0.2, 9, 1, 2});
  const struct {
    double k;
    double probability;
  } cases[] = {{1, 0.5}, {2, 0.3},      {3, 0.2},      {3 - 1e-7, 0.2}, {2.5, 0},
               {0, 0},   {1 - 1e-7, 0}, {3 + 1e-7, 0}, {4, 0},          {-1, 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.k);
    const Outcome o = run(List().num(c.k).op(132));
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.value, c.probability);
  }
  EXPECT_EQ(run(List().str("A").op(132)).status, kEvalWrongKind);
  EXPECT_EQ(run(List().nums({1, 0}).op(kOpDiv).op(132)).status, kEvalDomain);

  e.tpo->SCENBLK = 0;
  EXPECT_EQ(run(List().num(1).op(132)).value, 0) << "no solutions kept";
  // Room for one record only, while SPNSCEN still says 3: scenario 2 passes the count but not the
  // size of the block, and reads as 0.
  e.tpo->SCENBLK = e.doubles({0.5, 9, 1, 2});
  EXPECT_EQ(run(List().num(2).op(132)).value, 0) << "a count larger than the table";
  e.tpo->SPNSCEN = 0;
  EXPECT_EQ(run(List().num(1).op(132)).value, 0) << "no scenarios";
  e.tpo->SPNSCEN = 1;
  e.tpo->STOCIND = -1;
  EXPECT_EQ(run(List().num(1).op(132)).value, 0) << "not a stochastic program";
}

TEST_F(Interpreter, ConditionalValueKeepsOnlyTheChosenBranchesError) {
  // @IF(1, 5, 1/0): the spoilt branch is not chosen.
  Outcome o = run(List().nums({1, 5, 1, 0}).op(kOpDiv).op(80));
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.value, 5);
  o = run(List().nums({0, 5, 1, 0}).op(kOpDiv).op(80));
  EXPECT_EQ(o.status, kEvalDomain);
  EXPECT_EQ(o.value, -1);
  // Here the condition itself is spoilt, so neither branch can be chosen and its error is the
  // result.
  o = run(List().nums({1, 0}).op(kOpDiv).nums({5, 6}).op(80));
  EXPECT_EQ(o.status, kEvalDomain);
}

TEST_F(Interpreter, DeferredErrorsTravelWithTheValueAndTheLatestWins) {
  // 2 + 3 / 1e-40: the sum is skipped and the result is the error value of the division.
  Outcome o = run(List().nums({2, 3, 1e-40}).op(kOpDiv).op(kOpAdd));
  EXPECT_EQ(o.status, kEvalDomain);
  EXPECT_DOUBLE_EQ(o.value, -1);
  // Three numbers of three words each fill positions 1 to 9, so the DIV is at 10.
  EXPECT_EQ(e.tpo->MSGINT[3], 10);  // the DIV's position

  // A domain error (record 1) merged with a text error (record 2) reports the text error.
  o = run(List().nums({1, 0}).op(kOpDiv).str("a").op(kOpNegate).op(kOpAdd));
  EXPECT_EQ(o.status, kEvalTextMix);
  // The other way round, the domain error is the later one and carries its line.
  o = run(List().str("a").op(kOpNegate).op(kOpLineMark, 42).num(-1).op(81).op(kOpAdd));
  EXPECT_EQ(o.status, kEvalDomain);
  EXPECT_DOUBLE_EQ(o.value, -2);
  EXPECT_EQ(e.tpo->STMTLINE, 42);

  // A spoilt value that does not reach the end leaves no status.
  o = run(List().nums({1, 0}).op(kOpDiv).op(kOpPushZ, 1).num(7).op(kOpAdd));
  EXPECT_EQ(o.status, 0);
  // A spoilt right operand of a comparison spoils its outcome.
  o = run(List().nums({2, 1, 0}).op(kOpDiv).op(kOpCmpGt));
  EXPECT_EQ(o.status, kEvalDomain);
  // A spoilt condition ends the run with its error.
  o = run(List().nums({1, 0}).op(kOpDiv).op(kOpIfGoto, 4).num(5).num(6));
  EXPECT_EQ(o.status, kEvalDomain);
}

// Rows 1..3 of row attribute 1 over set 1 (members 1, 2, 3) and row 4, the scalar row
// attribute 2; no solution yet, so every slack reads 0.
TEST_F(Interpreter, RowElementsTakeTheirSubscriptsAndMissingRowsAreDeferredErrors) {
  makeSets();
  int32_t status = 0;
  int32_t rows = 4;
  e.tpo->NROWS = rows;
  ROWSPC(e.work, e.tpo, &rows, &status);
  ASSERT_EQ(status, 0);
  // Each record holds the number of subscripts, then the index sets, then the members: (1, 1, 2)
  // is one subscript over set 1 with member 2. The starting positions 1, 4 and 7 go into
  // kRowTuple, and 0 there means a scalar row.
  e.tpo->ROWTUPBLK = block({1, 1, 1, 1, 1, 2, 1, 1, 3});
  const int32_t names[] = {1, 1, 1, 2};
  const int32_t tuples[] = {1, 4, 7, 0};
  for (int32_t i = 1; i <= rows; ++i) {
    putBlkInt(e.work, e.tpo, e.tpo->ROWIBLK[kRowNameNo], i, names[i - 1]);
    putBlkInt(e.work, e.tpo, e.tpo->ROWIBLK[kRowTuple], i, tuples[i - 1]);
  }
  // The subscript is taken off the stack: 7 + slack of row 2.
  Outcome o = run(List().num(7).num(2).op(kOpPushSr, 1).op(kOpAdd));
  EXPECT_EQ(o.status, 0);
  EXPECT_DOUBLE_EQ(o.value, 7);
  // A scalar row attribute takes no subscript.
  o = run(List().num(7).op(kOpPushSr, 2).op(kOpAdd));
  EXPECT_EQ(o.status, 0);
  EXPECT_DOUBLE_EQ(o.value, 7);
  // No row 5 of attribute 1: the value carries error 11 naming the attribute.
  o = run(List().num(5).op(kOpPushSr, 1));
  EXPECT_EQ(o.status, kEvalNoRow);
  EXPECT_EQ(e.tpo->MSGINT[1], 1);
}

TEST_F(Interpreter, RunsReleaseEveryBlockTheyTake) {
  const int64_t before = freeWords();
  // Two ways out of a run are covered: this list reaches its end with a spoilt value, and the next
  // one is stopped by an operand of the wrong kind while a text is still held.
  run(List().str("abc").str("def").op(kOpAdd).nums({1, 0}).op(kOpDiv).op(kOpAdd));
  run(List().str("abc").num(1).op(kOpSub));
  EXPECT_EQ(freeWords(), before);
}

TEST_F(Interpreter, MarkersEndOrSkipAsTheirCodesSay) {
  Outcome o = run(List().num(4).op(kOpEndRow, 0).num(5));
  EXPECT_EQ(o.value, 4);
  // ENDROW stands at 4 with its operand at 5, and the position reported is the one after them.
  EXPECT_EQ(o.position, 6);
  o = run(List().num(4).op(kOpBegRow).op(kOpNopParen, 41).op(kOpAdd));
  EXPECT_EQ(o.status, kEvalIllegalCode);  // BEGROW runs on: ADD finds one entry
  // With 1 passed in as the position, BEGROW ends the run and reports its own place, 4; with 0, as
  // above, the run goes on past it.
  o = run(List().num(4).op(kOpBegRow).num(5).op(kOpAdd), {}, 1);
  EXPECT_EQ(o.value, 4);
  EXPECT_EQ(o.position, 4);
  o = run(List().op(kOpPushAtx, 2).op(kOpPushAtx, 3).op(kOpMul).op(-5));
  EXPECT_EQ(o.value, 72);
}

TEST_F(Interpreter, CodesWithoutAnOperationAreReportedAndStopTheRun) {
  const Outcome o = run(List().num(1).op(kOpSolve, 0).num(2));
  EXPECT_EQ(o.status, kEvalIllegalCode);
  ASSERT_FALSE(host.screen.empty());
  // The code is shown as a number, so this text changes if kOpSolve is given another value.
  EXPECT_EQ(host.screen.back(), "? FATAL ERROR - ILLEGAL OP CODE:        17");
}

TEST_F(Interpreter, TheStackHolds512Entries) {
  // A full stack of 512 is allowed as a result, but an ADD needs one entry of room: it works on
  // 511 and fails on 512.
  EXPECT_EQ(run(List().op(kOpPushZ, 512)).status, 0);
  Outcome o = run(List().op(kOpPushZ, 511).op(kOpAdd));
  EXPECT_EQ(o.status, 0);
  o = run(List().op(kOpPushZ, 512).op(kOpAdd));
  EXPECT_EQ(o.status, kEvalTooComplex);
  EXPECT_EQ(e.tpo->MSGLAST, kMsgTooComplex);
  EXPECT_EQ(run(List().op(kOpPushZ, 513)).status, kEvalTooComplex);
}

TEST_F(Interpreter, A257thTextEndsTheRun) {
  List texts;
  for (int i = 0; i < 256; ++i) texts.str("t");
  EXPECT_EQ(run(texts).status, 0);
  // The same list grows by one text. A text of one letter takes three words, so next() - 3 below
  // is the position of the instruction that went over the limit.
  texts.str("u");
  EXPECT_EQ(run(texts).status, kEvalTooManyTexts);
  EXPECT_EQ(e.tpo->MSGINT[1], texts.next() - 3);
}

TEST_F(Interpreter, IndexValuesAndSetLoops) {
  makeSets();
  // @SUM(set 1: index) + 10 * the caller's second index value.
  const auto sumOver = [](int32_t set) {
    List l;
    l.op(kOpPushZ, 1).op(kOpSetup, set);
    const int32_t getnext = l.next();
    l.op(kOpGetNext, 0).op(kOpPushX, 3).op(kOpAdd);
    // Jumps count from the operand's position, one past the GOTO code. With the operand at 11, 5 -
    // 11 = -6 leads back to GETNEXT.
    const int32_t back = l.next() + 1;
    l.op(kOpGoto, getnext - back);
    // The exit is known only once the body is complete. The words count from 0, so w[getnext] is
    // the operand at position getnext + 1; here it becomes 12 - 6 = 6, which leads to POPSET at
    // 12.
    l.w[getnext] = l.next() - (getnext + 1);
    l.op(kOpPopSet).op(kOpPushX, 2).num(10).op(kOpMul).op(kOpAdd);
    return l;
  };
  EXPECT_EQ(run(sumOver(1), {5, 4}).value, 6 + 40);
  EXPECT_EQ(run(sumOver(2), {5, 4}).value, 40);  // empty: the body never runs

  // A loop over a set of dimension 2 writes both members of each tuple.
  List pairs;
  // No index values come from the caller, so the tuple fills entries 1 and 2. Each pass adds 10 *
  // first + second, that is 12 for (1, 2) and 31 for (3, 1).
  pairs.op(kOpPushZ, 1).op(kOpSetup, 3);
  const int32_t g = pairs.next();
  pairs.op(kOpGetNext, 0).op(kOpPushX, 1).num(10).op(kOpMul).op(kOpPushX, 2).op(kOpAdd);
  pairs.op(kOpAdd);
  const int32_t b = pairs.next() + 1;
  pairs.op(kOpGoto, g - b);
  pairs.w[g] = pairs.next() - (g + 1);
  pairs.op(kOpPopSet);
  EXPECT_EQ(run(pairs).value, 12 + 31);

  // Membership and ordinals.
  EXPECT_EQ(run(List().nums({3, 1}).op(kOpIndex, 3)).value, 2);
  EXPECT_EQ(run(List().nums({2, 2}).op(kOpIn, 3)).value, 0);
  EXPECT_EQ(run(List().num(2).op(kOpIn, 1)).value, 1);
  EXPECT_EQ(run(List().num(3).op(kOpIndex, 1)).value, 3);
  EXPECT_EQ(run(List().op(kOpSize, 3)).value, 2);
  EXPECT_EQ(run(List().str("a").num(1).op(kOpIn, 3)).status, kEvalWrongKind);
}

// A condition whose evaluation fails, so that its set cannot be computed.
int32_t failingCondition(WORKAREA *, TPOTYPE *, const int32_t *, const int32_t *, const int32_t *,
                         const int32_t *, const int32_t *, const int32_t *, const int32_t *,
                         const int32_t *, int32_t *status, double *, double *) {
  *status = 1;
  return 0;
}

TEST_F(Interpreter, DerivedSetsAreComputedBySizeAndOtherwiseNotReady) {
  SetBuilder sets{e};
  const int32_t s = sets.declare("S", {});
  const int32_t l = sets.declare("L", {s, s});
  const int32_t c = sets.declare("C", {s}, 0, {kOpPushAtx, 1});
  ASSERT_EQ(sets.define(s, {"A", "B", "C"}), kSetMembDone);

  // Membership in a set not computed yet is spoilt; the operands are replaced all the same.
  for (const int32_t code : {kOpIn, kOpIndex}) {
    // Were an operand left behind or the spoilt value lost, the product with 7 would come out with
    // status 0.
    const Outcome o = run(List().nums({1, 2}).op(code, l).num(7).op(kOpMul));
    EXPECT_EQ(o.status, kEvalSetNotReady) << code;
    EXPECT_EQ(e.tpo->MSGDBL[1], l);
  }

  // SIZE computes the set when it has not been computed yet, as the flag checked next shows. From
  // then on membership works: (3, 2) is member (3 - 1) * 3 + 2 = 8.
  EXPECT_EQ(run(List().op(kOpSize, l)).value, 9);
  EXPECT_EQ(sets.word(kSETEVL, l), 1);
  EXPECT_EQ(run(List().nums({3, 2}).op(kOpIndex, l)).value, 8);

  e.tpo->SERVICES.evaluate_condition = failingCondition;
  const Outcome o = run(List().op(kOpSize, c));
  // Put back at once, so that later evaluation in this test does not meet the failing service.
  e.tpo->SERVICES.evaluate_condition = evaluateSetCondition;
  EXPECT_EQ(o.status, kEvalSetNotReady);
  EXPECT_EQ(e.tpo->MSGDBL[1], c);
  EXPECT_EQ(run(List().op(kOpSize, 99)).status, kEvalSetNotReady);
}

TEST_F(Interpreter, MemberNamesOfPrimitiveAndDerivedSets) {
  SetBuilder sets{e};
  const int32_t s = sets.declare("S", {});
  const int32_t t = sets.declare("T", {});
  const int32_t l = sets.declare("L", {s, t});
  ASSERT_EQ(sets.define(s, {"WH1", "WH2"}), kSetMembDone);
  ASSERT_EQ(sets.define(t, {"JAN", "FEB"}), kSetMembDone);
  int32_t status = -1;
  // The derived set has to be computed before its members can be named; PUSHSETN is tried only on
  // computed sets here.
  EVLATT(e.work, e.tpo, &l, &status);
  ASSERT_EQ(status, 0);

  struct NameCase {
    List list;
    std::string text;
  };
  const std::vector<NameCase> names = {
      {List().num(2).op(kOpPushSetN, s), "WH2"},
      {List().num(1.2).op(kOpPushSetN, t), "JAN"},
      {List().nums({1, 2}).op(kOpPushSetN, l), "WH1   FEB"},
  };
  for (const NameCase &c : names) {
    // First the length is compared, then the characters. Comparison alone ignores case and knows
    // wildcards, so the two checks together are stricter.
    EXPECT_EQ(run(c.list).value, static_cast<double>(c.text.size())) << c.text;
    List same = c.list;
    EXPECT_EQ(run(same.str(c.text).op(kOpCmpEq)).value, 1) << c.text;
  }

  // No such member: spoilt, and the spoilt value carried through the text operation after it.
  for (const List &bad :
       {List().num(3).op(kOpPushSetN, s), List().nums({2, 0}).op(kOpPushSetN, l)}) {
    List spoilt = bad;
    EXPECT_EQ(run(spoilt.str("x").op(kOpAdd)).status, kEvalBadName);
  }
  EXPECT_EQ(e.tpo->MSGINT[1], l);
  EXPECT_EQ(run(List().str("a").num(1).op(kOpPushSetN, l)).status, kEvalWrongKind);
  // A spoilt subscript is carried instead of a name.
  EXPECT_EQ(run(List().nums({1, 1, 0}).op(kOpDiv).op(kOpPushSetN, l)).status, kEvalDomain);
  const int64_t before = freeWords();
  run(List().nums({2, 1}).op(kOpPushSetN, l));
  EXPECT_EQ(freeWords(), before);  // the name's block goes with the run's other texts
}

TEST_F(Interpreter, WriteMovesTheStackIntoTheOutputItems) {
  // Each item is a pair of 64-bit numbers: the kind, 0 for a number and 1 for a text, and the
  // place, counted from 1, in the list of numbers or in the text bytes.
  const auto item = [this](int32_t i) {
    int64_t pair[2];
    std::memcpy(pair, blkBytes(e.work, e.tpo, e.tpo->OUTITEMBLK) + 16 * (i - 1), sizeof pair);
    return std::vector<int64_t>{pair[0], pair[1]};
  };
  for (const int32_t code : {kOpWrite, kOpWriteFor}) {
    const Outcome o = run(List().num(2.5).str("ab").str("cde").num(-1).op(code, 3).num(4));
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.value, 4);  // the stack was emptied, and the run went on
    EXPECT_EQ(e.tpo->OUTTARGET, 3);
    ASSERT_EQ(e.tpo->OUTITEMCNT, 4);
    EXPECT_EQ(item(1), (std::vector<int64_t>{0, 1}));
    EXPECT_EQ(item(2), (std::vector<int64_t>{1, 1}));
    // The text ab takes three bytes with its closing zero and is padded to four, so cde starts at
    // byte 5. It fills four bytes itself, which makes the total of 8 checked below.
    EXPECT_EQ(item(3), (std::vector<int64_t>{1, 5}));
    EXPECT_EQ(item(4), (std::vector<int64_t>{0, 2}));
    EXPECT_EQ(e.tpo->OUTNUMCNT, 2);
    EXPECT_EQ(getBlkDbl(e.work, e.tpo, e.tpo->OUTNUMBLK, 2), -1);
    EXPECT_EQ(e.tpo->OUTTEXTLEN, 8);
    EXPECT_EQ(std::string(blkBytes(e.work, e.tpo, e.tpo->OUTTEXTBLK), 8),
              std::string("ab\0\0cde\0", 8));
  }

  // A spoilt entry stops the move and is the run's error; the items before it stay.
  Outcome o = run(List().num(7).nums({1, 0}).op(kOpDiv).num(5).op(kOpWrite, 1).num(9));
  EXPECT_EQ(o.status, kEvalDomain);
  EXPECT_EQ(e.tpo->OUTITEMCNT, 1);
  EXPECT_EQ(getBlkDbl(e.work, e.tpo, e.tpo->OUTNUMBLK, 1), 7);

  // The lists grow past their first size; the next run starts them empty.
  EXPECT_EQ(run(List().op(kOpPushZ, 300).op(kOpWrite, 1)).status, 0);
  EXPECT_EQ(e.tpo->OUTITEMCNT, 300);
  EXPECT_EQ(item(300), (std::vector<int64_t>{0, 300}));
  // A list without WRITE is enough to reset the counts; the blocks themselves stay until RECOVR
  // releases them.
  run(List().num(1));
  EXPECT_EQ(e.tpo->OUTITEMCNT, 0);
  EXPECT_EQ(e.tpo->OUTNUMCNT, 0);

  RECOVR(e.work, e.tpo);
  EXPECT_EQ(e.tpo->OUTITEMBLK, 0);
  EXPECT_EQ(e.tpo->OUTNUMBLK, 0);
  EXPECT_EQ(e.tpo->OUTTEXTBLK, 0);
}

TEST_F(Interpreter, LoopAndIndexLimits) {
  makeSets();
  List deep;
  for (int i = 0; i < 20; ++i) deep.op(kOpSetup, 1);
  // Two limits are tested apart. The 20 open loops use one index each, so 40 values from the
  // caller fill the index list to 60 and 41 exceed it. A 21st loop is refused even with no values
  // from the caller.
  EXPECT_EQ(run(deep, std::vector<int32_t>(40, 1)).status, 0);
  EXPECT_EQ(run(deep, std::vector<int32_t>(41, 1)).status, kEvalTooComplex);
  deep.op(kOpSetup, 1);
  EXPECT_EQ(run(deep).status, kEvalTooComplex);
  EXPECT_EQ(run(List().num(1), std::vector<int32_t>(61, 1)).status, kEvalTooComplex);
  EXPECT_EQ(run(List().num(1), std::vector<int32_t>(60, 1)).status, 0);
}

TEST_F(Interpreter, JumpsAreRelativeToTheirOperand) {
  // IFGOTO over "PUSHN 5" when the condition is 0; a jump to position 0 ends the run.
  EXPECT_EQ(run(List().nums({7, 0}).op(kOpIfGoto, 4).num(5)).value, 7);
  EXPECT_EQ(run(List().nums({7, 1}).op(kOpIfGoto, 4).num(5).op(kOpAdd)).value, 12);
  // The operand is at 5 and 5 - 5 = 0, which ends the run. The position reported is that of the
  // GOTO, 4.
  Outcome o = run(List().num(7).op(kOpGoto, -5).num(5));
  EXPECT_EQ(o.value, 7);
  EXPECT_EQ(o.position, 4);
}

TEST_F(Interpreter, VariablesAndReferences) {
  int32_t status = 0;
  const int32_t vars = 3;
  VARSPC(e.work, e.tpo, &vars, &status);
  ASSERT_EQ(status, 0);
  e.tpo->NVARS = 3;
  if (e.tpo->VARPRIMAL == 0) e.tpo->VARPRIMAL = e.alloc(kTypeDouble, 3);
  for (int32_t j = 1; j <= 3; ++j) putBlkDbl(e.work, e.tpo, e.tpo->VARPRIMAL, j, 10.0 * j);
  // The class decides what EVALIL returns: reading variable 2, of class 3, gives -1 below, while
  // reading variables 1 and 3, of classes 4 and 5, gives 0.
  e.tpo->GENCLSBLK = block({4, 3, 5});
  Outcome o = run(List().op(kOpPushV, 1).op(kOpPushV, 3).op(kOpAdd));
  EXPECT_EQ(o.value, 40);
  EXPECT_EQ(o.returned, 0);
  o = run(List().op(kOpPushV, 2));
  EXPECT_EQ(o.value, 20);
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.returned, -1);
  e.tpo->DUALCO = 0;
  EXPECT_EQ(run(List().op(kOpPushV, 1).op(85)).status, kEvalNoDuals);
  // The operation needs to know which variable its operand came from, and a plain number does not
  // carry that. MSGINT[1] tells which function complained: 4 for code 93, and 2 and 3 for codes 87
  // and 88 further down.
  EXPECT_EQ(run(List().num(1).op(93)).status, kEvalNotReference);
  EXPECT_EQ(e.tpo->MSGINT[1], 4);
  // Code 162 leaves a second copy of the top entry, so the ADD gives 20 + 20.
  EXPECT_EQ(run(List().op(kOpPushV, 2).op(162).op(kOpAdd)).value, 40);

  // Ranges: a plain value is no reference; without range values (none made, or no solve that
  // made them) the value carries error 14; variable 2 is column 1 of the generated model.
  EXPECT_EQ(run(List().num(1).op(87)).status, kEvalNotReference);
  EXPECT_EQ(e.tpo->MSGINT[1], 2);
  EXPECT_EQ(run(List().num(1).op(88)).status, kEvalNotReference);
  EXPECT_EQ(e.tpo->MSGINT[1], 3);
  EXPECT_EQ(run(List().op(kOpPushV, 2).op(87)).status, kEvalNoRanges);
  // Only variable 2 has a column; the 0 for variable 1 makes its range request fail at the end,
  // even with both blocks in place.
  e.tpo->GENPOSBLK = block({0, 1, 0});
  e.tpo->GENOFFSET = 0;
  e.tpo->VRNGUPBLK = e.alloc(kTypeDouble, 1);
  e.tpo->VRNGLOBLK = e.alloc(kTypeDouble, 1);
  // As the solve stores them: the increase in the first block, the decrease in the second.
  putBlkDbl(e.work, e.tpo, e.tpo->VRNGLOBLK, 1, 2.5);
  putBlkDbl(e.work, e.tpo, e.tpo->VRNGUPBLK, 1, 0.75);
  EXPECT_EQ(run(List().op(kOpPushV, 2).op(87)).status, kEvalNoRanges);  // no solve made them
  // The range blocks alone are not enough: with DUALCO at 0 the same request failed just above,
  // and now it reads 2.5.
  e.tpo->DUALCO = 2;
  EXPECT_EQ(run(List().op(kOpPushV, 2).op(87)).value, 2.5);
  EXPECT_EQ(run(List().op(kOpPushV, 2).op(88)).value, 0.75);
  EXPECT_EQ(run(List().op(kOpPushV, 1).op(88)).status, kEvalNoRanges);  // not generated
}

}  // namespace
