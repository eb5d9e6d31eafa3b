// The compiled instruction list: exact word layouts of statements, texts, loops and @WRITE lists,
// the stepping rule every reader shares, and the code table.
#include "engine/language/ilist.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/engine/engine_fixture.h"

namespace {

// These tests append codes and operands to a compiled instruction list word by word and compare
// the stored words, jump offsets and expression starts with hand-counted values. Each list test
// calls startIlist on a fresh engine before it writes, because the appended words and the counters
// NUMINS and NUMEXP live in that engine's shared work area. Positions count from 1. Codes and
// operands are plain integers in one sequence, so a reader finds the next code only by stepping
// from a known code start with nextCodePosition.
std::vector<int32_t> mainList(const TestEngine &e) {
  std::vector<int32_t> words;
  for (int32_t p = 1; p <= e.tpo->NUMINS; ++p) words.push_back(ilistWord(e.work, e.tpo, p));
  return words;
}

// Copies the bytes of the double rather than converting its value, so the two words come in the
// machine's own memory order and the expected lists need no fixed byte order.
std::vector<int32_t> halves(double value) {
  int32_t h[2];
  std::memcpy(h, &value, sizeof value);
  return {h[0], h[1]};
}

// The positions at which codes start, stepping from first while the position is at most last.
std::vector<int32_t> codeStarts(const TestEngine &e, int32_t blk, int32_t first, int32_t last) {
  std::vector<int32_t> starts;
  // The start position must hold a code: starting on an operand would read it as a code and put
  // every later step out of place.
  for (int32_t p = first; p <= last; p = nextCodePosition(e.work, e.tpo, blk, p)) {
    starts.push_back(p);
  }
  return starts;
}

// Returns void because ASSERT_EQ needs it. A failed assertion leaves only this helper, so the
// calling test goes on.
void put(TestEngine &e, std::initializer_list<int32_t> words) {
  for (int32_t w : words) ASSERT_EQ(putIlistWord(e.work, e.tpo, w), 0);
}

TEST(InstructionList, EmptyModelHasOneStartEntry) {
  TestEngine e(100000);
  ASSERT_EQ(startIlist(e.work, e.tpo), 0);
  EXPECT_EQ(e.tpo->NUMEXP, 0);
  EXPECT_EQ(e.tpo->NUMINS, 0);
  // The start table runs one entry ahead of the expressions: with none stored, entry 1 already
  // gives the position where the first will begin.
  EXPECT_EQ(expressionStart(e.work, e.tpo, 1), 1);
}

TEST(InstructionList, ObjectiveAndConstraintAreExactWordSequences) {
  TestEngine e(100000);
  ASSERT_EQ(startIlist(e.work, e.tpo), 0);
  ASSERT_EQ(reserveIlist(e.work, e.tpo), 0);
  const int32_t x = 1, y = 2;
  // MAX = 2 * X;  on line 1
  put(e, {kOpBegRow, kOpLineMark, 1, kOpPushN});
  ASSERT_EQ(putIlistNumber(e.work, e.tpo, 2.0), 0);
  put(e, {kOpPushV, x, kOpMul, kOpEndRow, kRowMaximize});
  // The last argument is the position of the expression's first word: 1 here, and 12 for the next
  // one, since this one fills words 1 to 11.
  ASSERT_EQ(endIlistExpression(e.work, e.tpo, 1), 0);
  // X + Y >= 4;  on line 2
  put(e, {kOpBegRow, kOpLineMark, 2, kOpPushV, x, kOpPushV, y, kOpAdd, kOpPushN});
  ASSERT_EQ(putIlistNumber(e.work, e.tpo, 4.0), 0);
  put(e, {kOpSub, kOpEndRow, kRowGreater});
  ASSERT_EQ(endIlistExpression(e.work, e.tpo, 12), 0);

  const auto two = halves(2.0), four = halves(4.0);
  // The value -1 appears both as the BEGROW code and as the row type after the last ENDROW, so a
  // search by value cannot tell codes from operands.
  const std::vector<int32_t> expected = {
      -1, -16, 1, 1, two[0], two[1], 2, 1,  33, 0,       2,                    // 11 words
      -1, -16, 2, 2, 1,      2,      2, 31, 1,  four[0], four[1], 32, 0, -1};  // 14 words
  EXPECT_EQ(mainList(e), expected);
  EXPECT_EQ(e.tpo->NUMEXP, 2);
  EXPECT_EQ(expressionStart(e.work, e.tpo, 2), 12);
  EXPECT_EQ(expressionStart(e.work, e.tpo, 3), 26);
  // PUSHN at 20 is followed by the two halves of 4.0, so the next code is at 23; ENDROW at 24 owns
  // word 25.
  EXPECT_EQ(codeStarts(e, e.tpo->INSBLK, 12, 25),
            (std::vector<int32_t>{12, 13, 15, 17, 19, 20, 23, 24}));
}

TEST(InstructionList, TextsPackFourCharactersToAWord) {
  struct Case {
    std::string text;
    int32_t words;
  };
  // The code and the length take two words, and the characters a quarter of their number rounded
  // up: 5 characters give 2 + 2 = 4 words, 9 give 2 + 3 = 5.
  for (const Case &c : {Case{"", 2}, Case{"ABCDE", 4}, Case{"ABCDEFGHI", 5}}) {
    TestEngine e(100000);
    ASSERT_EQ(startIlist(e.work, e.tpo), 0);
    put(e, {kOpPushStr});
    ASSERT_EQ(putIlistText(e.work, e.tpo, c.text), 0);
    EXPECT_EQ(e.tpo->NUMINS, c.words) << c.text;
    EXPECT_EQ(nextCodePosition(e.work, e.tpo, e.tpo->INSBLK, 1), c.words + 1) << c.text;
    EXPECT_EQ(ilistWord(e.work, e.tpo, 2), static_cast<int32_t>(c.text.size()));
    // An empty text ends at its length word, so there is no word 3 to read.
    if (!c.text.empty()) {
      int32_t first = ilistWord(e.work, e.tpo, 3);
      EXPECT_EQ(first & 0xff, 'A');  // first character in the lowest byte
    }
  }
}

TEST(InstructionList, ClosingALoopLeadsGetNextToPopSet) {
  TestEngine e(100000);
  ASSERT_EQ(startIlist(e.work, e.tpo), 0);
  // @SUM( S: X) over set 3: PUSHZ 1, SETUP 3, GETNEXT ?, LINEMARK 1, PUSHV 1, ADD.
  put(e, {kOpPushZ, 1, kOpSetup, 3, kOpGetNext, 0, kOpLineMark, 1, kOpPushV, 1, kOpAdd});
  const int32_t p = 6;  // the GETNEXT operand
  ASSERT_EQ(closeSetLoop(e.work, e.tpo, p), 0);
  // N = 11: word 12 GOTO, word 13 back to the GETNEXT code (6 - 14 = -8 from 13 is 5), 14 POPSET.
  EXPECT_EQ(ilistWord(e.work, e.tpo, 12), kOpGoto);
  EXPECT_EQ(13 + ilistWord(e.work, e.tpo, 13), 5);
  EXPECT_EQ(ilistWord(e.work, e.tpo, 14), kOpPopSet);
  // Offsets count from the operand's own position, not from its code: word 6 holds 8, and 6 + 8 =
  // 14.
  EXPECT_EQ(p + ilistWord(e.work, e.tpo, p), 14);  // an exhausted loop continues at POPSET
}

TEST(InstructionList, JumpPatchLeadsToTheNextWord) {
  TestEngine e(100000);
  ASSERT_EQ(startIlist(e.work, e.tpo), 0);
  put(e, {kOpIfGoto, kJumpControl, kOpPushV, 1});
  // Four words are stored, so the target is position 5, which is not yet written; the operand at 2
  // becomes 3.
  patchJumpToNext(e.work, e.tpo, 2);
  EXPECT_EQ(2 + ilistWord(e.work, e.tpo, 2), 5);
}

TEST(InstructionList, ReaderStepsOverOperandsOfEveryLayout) {
  TestEngine e(100000);
  ASSERT_EQ(startIlist(e.work, e.tpo), 0);
  // ODBC output with two objects on two lines: the line-mark pair between them does not count.
  put(e, {kOpOdbc, 1, 2, 2, 4, 1, kOpLineMark, 7, 5, 1});
  put(e, {kOpOle, 0, 1, 3});    // input: no pairs
  put(e, {kOpSolve, 2, 1, 2});  // two submodels
  put(e, {kOpSmps, 1});         // one submodel and a file name of 5
  // The name takes a length word and two packed words, so the submodel after it is word 24 and
  // PUSHS starts at 25.
  ASSERT_EQ(putIlistText(e.work, e.tpo, "A.SMP"), 0);
  put(e, {1});
  put(e, {kOpPushS, 1, 2, kOpNopParen, 41, kOpPopSet, kOpDupeTos});
  EXPECT_EQ(codeStarts(e, e.tpo->INSBLK, 1, e.tpo->NUMINS),
            (std::vector<int32_t>{1, 11, 15, 19, 25, 28, 30, 31}));
}

TEST(InstructionList, MembershipConditionOfTwoIndices) {
  // &1 #NE# &2 is stored as PUSH ATX 1, PUSH ATX 2, CMPNE.
  TestEngine e(100000);
  ASSERT_EQ(startIlist(e.work, e.tpo), 0);
  put(e, {kOpPushAtx, 1, kOpPushAtx, 2, kOpCmpNe});
  EXPECT_EQ(mainList(e), (std::vector<int32_t>{12, 1, 12, 2, 37}));
}

TEST(InstructionList, CalcSectionLeavesTheListAsItWas) {
  TestEngine e(100000);
  ASSERT_EQ(startIlist(e.work, e.tpo), 0);
  put(e, {kOpBegRow, kOpPushV, 1, kOpEndRow, 0});
  ASSERT_EQ(endIlistExpression(e.work, e.tpo, 1), 0);
  put(e, {kOpPushV, 1, kOpSet, 1});
  ASSERT_EQ(endIlistExpression(e.work, e.tpo, 6), 0);
  // Removes words 6 to 9 along with their expression; entry 2 of the start table stays at 6, where
  // the next expression will begin.
  dropLastExpression(e.work, e.tpo);
  EXPECT_EQ(e.tpo->NUMEXP, 1);
  EXPECT_EQ(e.tpo->NUMINS, 5);
  EXPECT_EQ(expressionStart(e.work, e.tpo, 2), 6);
}

TEST(InstructionList, WriteListsMoveOutOfTheMainList) {
  TestEngine e(100000);
  ASSERT_EQ(startIlist(e.work, e.tpo), 0);
  put(e, {kOpBegRow, kOpPushV, 1, kOpPushV, 2});
  // Moves everything from position 4 to the end, here PUSHV 2, and cuts the main list back to 3
  // words. The next words written therefore start at 4 again.
  ASSERT_EQ(moveToWriteList(e.work, e.tpo, 4), 0);
  put(e, {kOpPushZ, 1});
  ASSERT_EQ(moveToWriteList(e.work, e.tpo, 4), 0);
  EXPECT_EQ(e.tpo->NUMINS, 3);
  EXPECT_EQ(e.tpo->NUMWRT, 2);
  EXPECT_EQ(getBlkInt(e.work, e.tpo, e.tpo->WRTPTR, 1), 1);
  EXPECT_EQ(getBlkInt(e.work, e.tpo, e.tpo->WRTPTR, 2), 3);
  // As with expressions, one extra entry marks the end: list 2 runs from word 3 up to, but not
  // including, word 5.
  EXPECT_EQ(getBlkInt(e.work, e.tpo, e.tpo->WRTPTR, 3), 5);
  EXPECT_EQ(getBlkInt(e.work, e.tpo, e.tpo->WRTBLK, 1), kOpPushV);
  EXPECT_EQ(getBlkInt(e.work, e.tpo, e.tpo->WRTBLK, 3), kOpPushZ);
}

TEST(InstructionList, EveryTokenFindsFreeWordsAndGrowthFailsCleanly) {
  TestEngine e(100000);
  ASSERT_EQ(startIlist(e.work, e.tpo), 0);
  ASSERT_EQ(reserveIlist(e.work, e.tpo), 0);
  EXPECT_EQ(e.tpo->INSCAP, 1000);
  // Sets the count directly instead of writing 744 words. The 256 words left of 1000 are already
  // too few, so the reserve adds another 1000.
  e.tpo->NUMINS = 744;
  ASSERT_EQ(reserveIlist(e.work, e.tpo), 0);
  EXPECT_EQ(e.tpo->INSCAP, 2000);

  TestEngine small(1600);
  ASSERT_EQ(startIlist(small.work, small.tpo), 0);
  ASSERT_EQ(reserveIlist(small.work, small.tpo), 0);
  small.tpo->NUMINS = 800;
  EXPECT_EQ(reserveIlist(small.work, small.tpo), kIlistNoMemoryStatus);
  // A refused growth leaves the capacity as it was, so the list still matches the block it has.
  EXPECT_EQ(small.tpo->INSCAP, 1000);
}

TEST(InstructionList, CodeTable) {
  EXPECT_EQ(ilistOpName(kOpCorrSpearman), "SPCORRLPEAR");
  EXPECT_EQ(ilistOpName(kOpCorrPearson), "SPCORRLPEAR");
  EXPECT_EQ(ilistOpName(kOpCorrKendall), "SPCORRLKEND");
  EXPECT_EQ(ilistOpName(kOpPriority), "PRIORITY");
  EXPECT_EQ(ilistOpName(kOpNopParen), "NOP )");
  EXPECT_EQ(ilistOpName(kOpPushInf), "PUSH INF");
  EXPECT_EQ(ilistOpName(kOpStats), "STATS");
  EXPECT_EQ(ilistOpName(95), "INDEX");
  EXPECT_EQ(ilistOpName(132), "SPPRSCEN");
  EXPECT_EQ(ilistOpName(169), "");
  EXPECT_EQ(ilistOpName(-62), "");
  EXPECT_TRUE(isUnwrittenCode(18));
  EXPECT_TRUE(isUnwrittenCode(133));
  EXPECT_TRUE(isUnwrittenCode(158));
  // Together with 158 above, this pins the exact edge between the two answers.
  EXPECT_FALSE(isUnwrittenCode(159));
  // Row types are the operands of ENDROW; 2 is the word the MAX row stores in the first list test.
  EXPECT_EQ(rowTypeName(2), "MX");
  EXPECT_EQ(rowTypeName(-16), "");
}

}  // namespace
