// The instruction list listing: the line of each kind of code, damaged lists, and the sections
// of the whole model's listing.
#include "engine/language/ilist_listing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/name_hash.h"
#include "engine/language/ilist.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/set_builder.h"

namespace {

using Lines = std::vector<std::string>;

// Supplies a model with a few names and an open instruction list. Tests append words to the list
// and compare the captured listing line by line, including the word position at which each code
// starts.
class ListingTest : public ::testing::Test {
 protected:
  ListingTest() {
    // Names are numbered in the order of insertion within their own table: X is 1 and Y is 2, COST
    // is 1 and FLOW is 2. The operands in the tests refer to these numbers, so a new name belongs
    // at the end.
    for (const char *name : {"X", "Y"}) insertName(e.work, e.tpo, e.tpo->SCLNAMES, name, 1);
    for (const char *name : {"COST", "FLOW"}) insertName(e.work, e.tpo, e.tpo->ATTRNAMES, name, 4);
    insertName(e.work, e.tpo, e.tpo->ROWNAMES, "CAP", 3);
    insertName(e.work, e.tpo, e.tpo->SUBNAMES, "MAIN", 4);
    // Has to agree with the number of attribute names inserted above.
    e.tpo->NATTR = 2;
    EXPECT_EQ(startIlist(e.work, e.tpo), 0);
  }

  // A failed ASSERT here leaves only this helper; the calling test carries on with a shorter list.
  void put(std::initializer_list<int32_t> words) {
    for (int32_t w : words) ASSERT_EQ(putIlistWord(e.work, e.tpo, w), 0);
  }
  Lines list(int32_t first, int32_t last) {
    // The capture must exist before the listing is written, and its lines are read while it is
    // still alive.
    OutputCapture out(e.tpo);
    LISTILIST(e.work, e.tpo, &e.tpo->INSBLK, &first, &last);
    return out.lines();
  }
  // NUMINS is the position of the last word in use, so this range covers the whole list.
  Lines listAll() { return list(1, e.tpo->NUMINS); }

  TestEngine e{1 << 16};
  // Refers to e and must stay declared after it, since members are constructed in the order of
  // declaration.
  SetBuilder sets{e};
};

TEST_F(ListingTest, ConstraintListsOneLinePerCode) {
  // X + Y >= 4;
  put({kOpBegRow, kOpLineMark, 1, kOpPushV, 1, kOpPushV, 2, kOpAdd, kOpPushN});
  // The number takes two words, 10 and 11, which is why SUB is listed at 12. The right side is
  // subtracted from the left, and the relation follows as the operand of ENDROW, with -1 shown as
  // GT.
  ASSERT_EQ(putIlistNumber(e.work, e.tpo, 4.0), 0);
  put({kOpSub, kOpEndRow, -1});
  ASSERT_EQ(e.tpo->NUMINS, 14);
  EXPECT_EQ(listAll(), (Lines{
                           "         1)   BEGROW",
                           "         2)   LINEMARK           1",
                           "         4)   PUSHV          X",
                           "         6)   PUSHV          Y",
                           "         8)   ADD",
                           "         9)   PUSHN              4.0000000",
                           "        12)   SUB",
                           "        13)   ENDROW               GT",
                       }));
}

TEST_F(ListingTest, OperandLayoutsByCode) {
  struct Case {
    std::vector<int32_t> words;
    Lines lines;
  };
  const int32_t s = sets.declare("PLANTS", {}, 2);
  // The operands below name this set as 1, so another number would spoil the expected lines.
  ASSERT_EQ(s, 1);
  // Some layouts differ from a code with one operand. NOP ) is listed at its operand's position,
  // 2. PUSHS has two operands but shows only the attribute. RANK starts with a count, so 2, 2, 1
  // means two attributes, FLOW and COST. An ENDROW relation outside the known ones is shown as a
  // number after "*****>", and the listing goes on.
  const Case cases[] = {
      {{kOpEndRow, 2}, {"         1)   ENDROW               MX"}},
      {{kOpEndRow, 7}, {"         1)   ENDROW         *****>      7"}},
      {{kOpEndRow, -16}, {"         1)   ENDROW         *****>    -16"}},
      {{-34, -32}, {"         1)   SPCORRLPEAR", "         2)   SPCORRLPEAR"}},
      {{kOpNopParen, 41}, {"         2)   NOP )           41"}},
      {{kOpPushS, 2, 1}, {"         1)   PUSHS          FLOW"}},
      {{kOpSetup, 1, kOpIndex, 1},
       {"         1)   SETUP          PLANTS", "         3)   INDEX          PLANTS"}},
      {{kOpPushSr, 1, kOpPushSubm, 1},
       {"         1)   PUSHSR         CAP", "         3)   PUSHSUBM       MAIN"}},
      {{kOpGenScen, 3}, {"         1)   GENSCEN              3"}},
      {{kOpPshStRef, 1, kOpPshAtRef, 1},
       {"         1)   PSHSTREF", "                    PLANTS", "         3)   PSHATREF",
        "                    COST"}},
      {{kOpRank, 2, 2, 1},
       {"         1)   RANK", "                    FLOW", "                    COST"}},
      {{kOpSolve, 0, kOpGen, 1, 1},
       {"         1)   SOLVE", "         3)   GEN", "                    MAIN"}},
  };
  for (const Case &c : cases) {
    // Setting the count to 0 starts the list again at word 1. Otherwise the words of the case
    // before would be listed too, and all positions would shift.
    e.tpo->NUMINS = 0;
    for (int32_t w : c.words) ASSERT_EQ(putIlistWord(e.work, e.tpo, w), 0);
    EXPECT_EQ(listAll(), c.lines) << c.lines.front();
  }
}

TEST_F(ListingTest, TextOfNineCharactersIsOneLineAndTheNextCodeFollowsFiveWordsOn) {
  ASSERT_EQ(putIlistWord(e.work, e.tpo, kOpPushStr), 0);
  // The text is stored as its length and then four characters a word. Nine characters need three
  // words, so code, length and text fill words 1 to 5, and ADD stands at 6.
  ASSERT_EQ(putIlistText(e.work, e.tpo, "NINE CHRS"), 0);
  put({kOpAdd});
  EXPECT_EQ(listAll(), (Lines{"         1)   PUSH STR                9", "         6)   ADD"}));
}

TEST_F(ListingTest, FileNamesOfExportStatements) {
  ASSERT_EQ(putIlistWord(e.work, e.tpo, kOpSmpi), 0);
  ASSERT_EQ(putIlistWord(e.work, e.tpo, 1), 0);
  ASSERT_EQ(putIlistText(e.work, e.tpo, "OUT.MPI"), 0);
  // The first 1 finishes the SMPI statement, whose words are the code, a 1, the length, two words
  // for seven characters and this 1. That makes six, so SMPS is listed at 7.
  put({1, kOpSmps, 1});
  ASSERT_EQ(putIlistText(e.work, e.tpo, "OUT"), 0);
  put({1});
  EXPECT_EQ(listAll(), (Lines{
                           "         1)   SMPI",
                           "                FILE NAME LEN:             7",
                           "                FILE NAME:  OUT.MPI",
                           "                SUBMODEL LIST:",
                           "                    MAIN",
                           "         7)   SMPS                    3",
                           "                    MAIN",
                       }));
}

TEST_F(ListingTest, OutputLinkListsExactlyItsObjectsAcrossLineMarks) {
  // The count of 3 is followed by three pairs: 5 and 0, then -1 twice for @STATUS(), then -3 twice
  // for @TIME(). The line marks between them are neither listed nor counted as objects. The
  // listing must step over all of this to find ADD at 15.
  put({kOpOle, 1, 2, 3, 5, 0, kOpLineMark, 7, -1, -1, kOpLineMark, 8, -3, -3, kOpAdd});
  // An input link has no pairs after its counts, so the next code follows directly, at 16 + 4 =
  // 20.
  put({kOpOdbc, 0, 2, 1, kOpAdd});
  EXPECT_EQ(listAll(), (Lines{
                           "         1)   OLE         OUTPUT     LHS=       2   RHS=       3",
                           "                OBJ=           5 MOD=           0",
                           "                @STATUS()",
                           "                @TIME()",
                           "        15)   ADD",
                           "        16)   ODBC        INPUT      LHS=       2   RHS=       1",
                           "        20)   ADD",
                       }));
}

// In each case the ADD before the damage is listed and the ADD after it is not, because the words
// that follow can no longer be relied on to start a code. An operand that is no valid name number
// and a zero second operand of PUSHS end in different messages.
TEST_F(ListingTest, DamagedListsEndTheRange) {
  struct Case {
    std::vector<int32_t> words;
    std::string last_line;
  };
  const Case cases[] = {
      {{kOpAdd, kOpPushV, 0, kOpAdd}, "*** HALTING TRANSLATION DUE TO ERROR ***"},
      {{kOpAdd, kOpPushSubm, -1, kOpAdd}, "*** HALTING TRANSLATION DUE TO ERROR ***"},
      {{kOpAdd, kOpPushS, 1, 0, kOpAdd}, " ********* I LIST BAD **********"},
  };
  for (const Case &c : cases) {
    e.tpo->NUMINS = 0;
    for (int32_t w : c.words) ASSERT_EQ(putIlistWord(e.work, e.tpo, w), 0);
    EXPECT_EQ(listAll(), (Lines{"         1)   ADD", c.last_line}));
  }
}

TEST_F(ListingTest, CodesOutsideTheTableShowTheSeriousErrorAndEndTheRange) {
  for (int32_t code : {169, -62, 133, 158}) {
    e.tpo->NUMINS = 0;
    put({kOpAdd, code, kOpAdd});
    const Lines lines = listAll();
    ASSERT_GE(lines.size(), 2u) << code;
    EXPECT_EQ(lines.front(), "         1)   ADD");
    // The lines are joined so that the search does not depend on which of them holds the message.
    std::string rest;
    for (size_t i = 1; i < lines.size(); ++i) rest += lines[i];
    EXPECT_NE(rest.find("serious error"), std::string::npos) << code << rest;
    // A second ADD would mean that the listing went on past the unknown code.
    EXPECT_EQ(rest.find(")   ADD"), std::string::npos) << code;
  }
}

TEST_F(ListingTest, ModelListingHasASectionPerListWithItsHeader) {
  // Two expressions, the second empty; a condition on set 2 only; one submodel; one @WRITE list.
  put({kOpBegRow, kOpEndRow, 4});
  // The last argument is the first word of the expression. The first expression fills words 1 to
  // 3; the second starts at 4, where nothing has been put yet, and so is empty.
  ASSERT_EQ(endIlistExpression(e.work, e.tpo, 1), 0);
  ASSERT_EQ(endIlistExpression(e.work, e.tpo, 4), 0);
  const int32_t s = sets.declare("S", {});
  // L is set 2, and its condition takes five words: two codes with an operand each and the
  // comparison, listed at 1, 3 and 5.
  sets.declare("L", {s, s}, 0, {kOpPushAtx, 1, kOpPushAtx, 2, kOpCmpNe});
  e.tpo->NUMSUBM = 1;
  // Two words for the one submodel, its first and last expression, shown under the expression
  // pointers.
  e.tpo->SUBMPTR = e.alloc(kTypeInt, 2);
  putBlkInt(e.work, e.tpo, e.tpo->SUBMPTR, 1, 1);
  putBlkInt(e.work, e.tpo, e.tpo->SUBMPTR, 2, 2);
  // Must be taken before the words are put, as it marks where the @WRITE part begins. From there
  // on the words move to a list of their own, which is numbered from 1 again.
  const int32_t start = e.tpo->NUMINS + 1;
  put({kOpPushN});
  ASSERT_EQ(putIlistNumber(e.work, e.tpo, -0.5), 0);
  ASSERT_EQ(moveToWriteList(e.work, e.tpo, start), 0);
  OutputCapture out(e.tpo);
  LISTMODEL(e.work, e.tpo);
  EXPECT_EQ(out.lines(), (Lines{
                             "",
                             "    EXPRESSION:      1",
                             "    ------------------",
                             "         1)   BEGROW",
                             "         2)   ENDROW               ST",
                             "",
                             "    EXPRESSION:      2",
                             "    ------------------",
                             "",
                             "",
                             "    SET CONDITION ON SET:      2",
                             "    ------------------",
                             "         1)   PUSH ATX           1",
                             "         3)   PUSH ATX           2",
                             "         5)   CMPNE",
                             "",
                             " SUBMODEL:                               EXPRESSION POINTERS:",
                             "   MAIN                                       1           2",
                             "",
                             "    @WRITE() INS LIST:      1",
                             "    ------------------",
                             "         1)   PUSHN            -0.50000000",
                         }));
}

// With no expressions, conditions, submodels or @WRITE lists, not even a blank line or a header is
// written.
TEST_F(ListingTest, ModelWithoutConditionsListsNoConditionSection) {
  sets.declare("S", {});
  OutputCapture out(e.tpo);
  LISTMODEL(e.work, e.tpo);
  EXPECT_EQ(out.lines(), Lines{});
}

}  // namespace
