// The PICTURE display on models that the engine compiles and generates: the exact picture of a
// transport model and of a production model (a maximized objective shown with the model's
// signs), the magnitude symbols, strips of a wide model, the packed name lists that the
// graphical picture reads, a row name too long for its column, and short work memory.
#include "engine/display/matrix_picture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/display/solver_model_copy.h"
#include "tests/engine/display/display_models.h"
#include "tests/engine/display/generated_copy.h"

namespace {

using Lines = std::vector<std::string>;

class MatrixPicture : public GeneratedCopy {
 protected:
  Lines picture() {
    OutputCapture out(e.tpo);
    MATPIC(e.work, e.tpo);
    return out.lines();
  }
};

TEST(MagnitudeSymbol, WholeNumbersShowTheirDigitAndOthersTheirDecade) {
  struct Case {
    double value;
    char symbol;
  };
  const Case cases[] = {{3.0, '3'},      {-3.0, '3'},  {1.0, '1'},    {9.0, '9'},     {3.5, 'A'},
                        {9.5, 'A'},      {10.0, 'B'},  {-0.02, 'U'},  {0.1, 'T'},     {0.5, 'T'},
                        {0.0, 'Z'},      {1e-7, 'Z'},  {1e-6, 'Y'},   {5e-5, 'X'},    {2e-4, 'W'},
                        {0.004, 'V'},    {250.0, 'C'}, {1200.0, 'D'}, {45000.0, 'E'}, {1e5, 'F'},
                        {999999.0, 'F'}, {1e6, 'G'},   {2e6, 'G'},    {1e300, 'G'}};
  for (const Case &c : cases) {
    EXPECT_EQ(magnitudeSymbol(c.value), c.symbol) << c.value;
  }
}

// Rows at positions that are multiples of 3 get a guide mark every 3 characters, the others
// every 6; the entries are written over them.
TEST_F(MatrixPicture, TheTransportModelPicture) {
  ASSERT_TRUE(generate(kTransportModel)) << screen();
  EXPECT_EQ(
      picture(),
      (Lines{"", "             V V V V V V", "             O O O O O O", "             L L L L L L",
             "             ( ( ( ( ( (", "             W W W W W W", "             1 1 1 2 2 2",
             "             , , , , , ,", "             C C C C C C", "             1 2 3 1 2 3",
             "             ) ) ) ) ) )", "", "          1: 6 2 6 4 9 5  MIN",
             "    SUP(W1): 1 1 1 '      < B", "    SUP(W2): '  '  1 1'1  < B",
             " DEMAND(C1): 1     1      = B", " DEMAND(C2): ' 1   ' 1    = B",
             " DEMAND(C3): '  '1 '  '1  = B", ""}));
}

// The maximized objective is stored negated and shown with the model's signs; a negative
// coefficient or right-hand side puts "-" before its symbol; column names end on one line.
TEST_F(MatrixPicture, TheProductionModelPicture) {
  ASSERT_TRUE(generate(kProductionModel)) << screen();
  EXPECT_EQ(picture(), (Lines{"", "             E", "             X", "         S D T",
                              "         T L R", "         D X A", "", " PROFIT: B B    MAX",
                              "  LABOR: 1 2    < C", " STDCAP: 1  '   < B", " DLXCAP: ' 1    < B",
                              "    MIX: T-1    >-B", "    MIN: 1 1'1  > V", ""}));
}

TEST_F(MatrixPicture, NonlinearEntriesShowAQuestionMark) {
  ASSERT_TRUE(generate(kNonlinearProductionModel)) << screen();
  EXPECT_EQ(picture(), (Lines{"", "         S D", "         T L", "         D X", "",
                              " PROFIT: ? ?  MAX", "  LABOR: 1 2  < C", "    CAP: ? ?  < D", ""}));
}

// Without an objective, row 1 is empty: no name and no sense.
TEST_F(MatrixPicture, AModelWithoutObjectiveShowsAnEmptyFirstRow) {
  ASSERT_TRUE(generate({"[FIRST] X + Y >= 1;", "[LAST] X - 2 * Y <= 3;", "END"})) << screen();
  EXPECT_EQ(picture(), (Lines{"", "        X Y", "", "      : '", " FIRST: 1 1  > 1",
                              "  LAST: 1-2  < 3", ""}));
}

// A line width of 80 with row names of 10 characters leaves room for 33 columns a strip; the
// last strip also shows the rows' types and right-hand sides.
TEST_F(MatrixPicture, AWideModelIsDrawnInStrips) {
  e.tpo->LINLEN = 80;
  ASSERT_TRUE(generate({"SETS:", "S / 1..40 /: X;", "ENDSETS", "MIN = @SUM(S(I): X(I));",
                        "[ABCDEFGHIJ] @SUM(S(I): X(I)) >= 1;", "END"}))
      << screen();
  std::string ones;
  for (int32_t j = 1; j <= 33; ++j) ones += "1 ";
  ones.pop_back();
  const std::string indent(13, ' ');
  EXPECT_EQ(picture(),
            (Lines{"", indent + "                  X X X X X X X X X X X X X X X X X X X X X X X X",
                   indent + "X X X X X X X X X ( ( ( ( ( ( ( ( ( ( ( ( ( ( ( ( ( ( ( ( ( ( ( (",
                   indent + "( ( ( ( ( ( ( ( ( 1 1 1 1 1 1 1 1 1 1 2 2 2 2 2 2 2 2 2 2 3 3 3 3",
                   indent + "1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 1 2 3",
                   indent + ") ) ) ) ) ) ) ) ) ) ) ) ) ) ) ) ) ) ) ) ) ) ) ) ) ) ) ) ) ) ) ) )", "",
                   "          1: " + ones, " ABCDEFGHIJ: " + ones, "", indent + "X X X X X X X",
                   indent + "( ( ( ( ( ( (", indent + "3 3 3 3 3 3 4", indent + "4 5 6 7 8 9 0",
                   indent + ") ) ) ) ) ) )", "", "          1: 1 1 1 1 1 1 1  MIN",
                   " ABCDEFGHIJ: 1 1 1 1 1 1 1  > 1", ""}));
}

// A row name longer than half the line width pushes the rest of its line to the right.
TEST_F(MatrixPicture, ARowNameLongerThanItsColumnIsWrittenWhole) {
  e.tpo->LINLEN = 64;
  const std::string name = "R123456789012345678901234567890123456789";
  ASSERT_TRUE(generate({"MIN = X + Y;", "[" + name + "] X - Y >= 2;", "END"})) << screen();
  const Lines lines = picture();
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[3], std::string(32, ' ') + "1: 1 1  MIN");
  EXPECT_EQ(lines[4], " " + name + ": 1-1  > 2");
}

TEST_F(MatrixPicture, TheNameListsDropBlanksAndGiveTheirEnds) {
  ASSERT_TRUE(generate(kTransportModel)) << screen();
  struct Case {
    int32_t kind;
    std::string text;
    std::vector<int32_t> ends;
    int32_t longest;
  };
  const Case cases[] = {
      {0, "1SUP(W1)SUP(W2)DEMAND(C1)DEMAND(C2)DEMAND(C3)", {1, 8, 15, 25, 35, 45}, 10},
      {1,
       "VOL(W1,C1)VOL(W1,C2)VOL(W1,C3)VOL(W2,C1)VOL(W2,C2)VOL(W2,C3)",
       {10, 20, 30, 40, 50, 60},
       10},
  };
  int32_t chars = 0, ends = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.kind);
    int32_t count = 0, longest = 0, status = -1;
    const int32_t held = chars;
    GETNOPT(e.work, e.tpo, &c.kind, &chars, &ends, &count, &longest, &status);
    ASSERT_EQ(status, 0);
    if (held != 0) {
      EXPECT_EQ(chars, held);
    }
    EXPECT_EQ(count, 6);
    EXPECT_EQ(longest, c.longest);
    EXPECT_EQ(blockText(e.work, e.tpo, chars, 1, static_cast<int32_t>(c.text.size())), c.text);
    std::vector<int32_t> got;
    for (int32_t i = 1; i <= count; ++i) got.push_back(getBlkInt(e.work, e.tpo, ends, i));
    EXPECT_EQ(got, c.ends);
  }
  RLSBLK(e.tpo, &chars);
  RLSBLK(e.tpo, &ends);
}

// Short work memory: the message, nothing drawn, every block given back.
TEST_F(MatrixPicture, ShortWorkMemoryDrawsNothing) {
  ASSERT_TRUE(generate(kTransportModel)) << screen();
  const int64_t free_before = e.tpo->BLK.MEMFREE;
  int32_t filler = 0;
  ASSERT_EQ(setBlock(e.work, e.tpo, kTypeInt, static_cast<int32_t>(free_before - 8), &filler),
            kBlkGranted);
  const int64_t free_filled = e.tpo->BLK.MEMFREE;
  const Lines lines = picture();
  EXPECT_EQ(e.tpo->BLK.MEMFREE, free_filled);
  RLSBLK(e.tpo, &filler);
  EXPECT_EQ(lines, (Lines{"", " [Error Code:    0]", "", "  The model generator ran out of memory.",
                          "  For a larger work memory, SET MXMEMB to the megabytes wanted and",
                          "  FREEZE; the new size takes effect when TARPO next starts.", ""}));
}

}  // namespace
