// The scalar model dump: the instruction listing of a row, and the whole dump of small models
// with the dummy objective and the dummy constraint.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/name_hash.h"
#include "engine/generator/scalar_dump.h"
#include "engine/generator/scalarize.h"
#include "tests/engine/generator/generated_model.h"
#include "tests/engine/recording_host.h"
#include "zunka.h"

namespace {

// Builds small models row by row, turns them into scalar code and compares the text printed from
// it with the expected lines. SetUp gives the model two columns named X and Y; a test then adds
// its rows, closes them with finishRows and calls SCALARIZEMODEL, because LISTCODE and DMPSCLR
// print from the store which that call fills. Output is collected by an OutputCapture created
// before the printing call.
class ScalarDump : public ::testing::Test {
 protected:
  RecordingHost host;
  GeneratedModel m;
  TPOTYPE *tpo = m.e.tpo;

  void SetUp() override {
    // The last argument is the length of the name, so the column number comes from the order of
    // insertion: X goes in first and is shown for column 1.
    ASSERT_EQ(insertName(m.e.work, tpo, tpo->SCLNAMES, "X", 1), 0);
    ASSERT_EQ(insertName(m.e.work, tpo, tpo->SCLNAMES, "Y", 1), 0);
    // With two columns, a dummy variable gets number 2 in the code, which counts columns from 0.
    tpo->NGENCOLS = 2;
  }
  std::vector<std::string> dump() {
    OutputCapture out(tpo);
    DMPSCLR(m.e.work, tpo);
    return out.lines();
  }
  // Matches whole lines, so leading and inner blanks count.
  static bool has(const std::vector<std::string> &lines, const std::string &text) {
    return std::find(lines.begin(), lines.end(), text) != lines.end();
  }
};

TEST_F(ScalarDump, ARowListsOneLinePerInstruction) {
  m.addRow(List().op(kOpPushV, 1).num(2.5).op(kOpMul), kRowMinimize);
  m.finishRows();
  ASSERT_EQ(SCALARIZEMODEL(m.e.work, tpo), 0);
  // The seven objective words come first. The closing EP_PUSH_VAR 2 belongs to the dummy
  // constraint and lies outside the range SCLOBJBEG, SCLOBJLEN, so the listing below does not show
  // it.
  EXPECT_EQ(m.code(), (std::vector<int32_t>{EP_USRCOD, -101, EP_PUSH_VAR, 0, EP_PUSH_NUM, 0,
                                            EP_MULTIPLY, EP_PUSH_VAR, 2}));
  OutputCapture out(tpo);
  const int32_t start = tpo->SCLOBJBEG;
  const int32_t count = tpo->SCLOBJLEN;
  LISTCODE(m.e.work, tpo, &start, &count);
  EXPECT_EQ(out.lines(),
            (std::vector<std::string>{"  USER CODE:-101", "   PUSHVAR                X",
                                      "   PUSHNUM                     2.5", "   MULTIPLY"}));
}

TEST_F(ScalarDump, AModelWithoutConstraintsEndsWithTheDummyConstraint) {
  m.addRow(List().op(kOpPushV, 1).num(2.5).op(kOpMul), kRowMinimize);
  m.finishRows();
  ASSERT_EQ(SCALARIZEMODEL(m.e.work, tpo), 0);
  const int32_t width = tpo->LINLEN;
  const std::vector<std::string> lines = dump();
  // The dump must leave the caller's line length as it was, or later output would change its
  // width.
  EXPECT_EQ(tpo->LINLEN, width);
  // The code words are numbered on across the rows: the objective takes 1 to 7, so the constraint
  // starts at 8. Word 6 is an index into the numbers, whose value 2.5 appears only among the
  // constants.
  const std::vector<std::string> code_part = {"",
                                              "",
                                              " OBJECTIVE ROW:",
                                              "   1)   1070",
                                              "   2)   -101",
                                              "   3)   1063",
                                              "   4)   0",
                                              "   5)   1062",
                                              "   6)   0",
                                              "   7)   1003",
                                              "",
                                              "",
                                              " CONSTRAINT:1",
                                              "   8)   1063",
                                              "   9)   2",
                                              "",
                                              ""};
  // Must stop the test here, as the copy below would run past the end of a shorter dump.
  ASSERT_GE(lines.size(), code_part.size());
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + code_part.size()), code_part);
  EXPECT_TRUE(has(lines, " VARIABLES IN SCALAR MODEL:"));
  EXPECT_TRUE(has(lines, " CONSTANTS IN SCALAR MODEL:"));
  EXPECT_TRUE(has(lines, "  0        2.5"));
  EXPECT_TRUE(has(lines, " *** OBJECTIVE FUNCTION SCALAR LIST ***"));
  EXPECT_TRUE(has(lines, " ROW TYPE          : L"));
  const std::vector<std::string> tail = {
      " CONSTRAINT SCALAR INS LIST   : 1", "  TARPO INTERNAL ROW: <Dummy Constraint>",
      " ROW TYPE          : E", std::string(72, '-'), "   PUSHVAR                <Dummy_Variable>"};
  EXPECT_EQ(std::vector<std::string>(lines.end() - 5, lines.end()), tail);
}

TEST_F(ScalarDump, AModelWithoutAnObjectiveShowsNoObjectiveSection) {
  m.addRow(List().op(kOpPushV, 1).op(kOpPushV, 2).op(kOpAdd), kRowGreater);
  m.finishRows();
  ASSERT_EQ(SCALARIZEMODEL(m.e.work, tpo), 0);
  const std::vector<std::string> lines = dump();
  // Skips the two blank lines. The objective code is still written, as a push of number 0,
  // although its instruction listing is left out.
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.begin() + 5),
            (std::vector<std::string>{" OBJECTIVE ROW:", "   1)   1062", "   2)   0"}));
  EXPECT_FALSE(has(lines, " *** OBJECTIVE FUNCTION SCALAR LIST ***"));
  EXPECT_TRUE(has(lines, " CONSTRAINT SCALAR INS LIST   : 1"));
  EXPECT_TRUE(has(lines, " TARPO ROW NAME    : 1"));
  EXPECT_TRUE(has(lines, " ROW TYPE          : G"));
  // The last line comes from the model's own row: with a constraint present no dummy row follows.
  EXPECT_EQ(lines.back(), "   PLUS");
}

}  // namespace
