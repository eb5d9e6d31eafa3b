// Run-time input of data and start values: answers typed at the terminal, retries, refusals,
// values already given, start values of variables without a column, and the host's dialogs.
#include "engine/core/data_input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/engine/recording_host.h"
#include "tests/engine/small_model.h"

namespace {

// The small model's variables 2, 3 and 4 (X( A), Y( A), X( B)) wait for their values.
class DataInputTest : public SmallModel {
 protected:
  // The base set-up comes first, since the blocks are made in the engine it prepares. Entries
  // count from 1, and a value of plus or minus kBigNum marks a variable that has none yet.
  void SetUp() override {
    SmallModel::SetUp();
    host.askOnTheCommandLine();
    e.tpo->VARPRIMAL = dblBlock({1, kBigNum, kBigNum, -kBigNum, 2, 3, 4});
    e.tpo->RTDATABLK = intBlock({2, 3, 4});
    e.tpo->NRTDATA = 3;
  }

  // Queues the answers and runs the questions, for data values when the first argument is 1 and
  // for start values when it is 0. The result is 0 when the questions came to their end and 1 when
  // they were broken off.
  int32_t ask(int32_t which, const std::vector<std::string> &answers) {
    for (const std::string &answer : answers) host.input.push_back(answer);
    int32_t status = -1;
    ASKVALUES(e.work, e.tpo, &which, &status);
    return status;
  }

  double value(int32_t j) const { return getBlkDbl(e.work, e.tpo, e.tpo->VARPRIMAL, j); }

  // Counts the screen lines that begin with the text; a match further along a line doesn't count.
  int32_t screenCount(const std::string &text) const {
    return static_cast<int32_t>(
        std::count_if(host.screen.begin(), host.screen.end(),
                      [&](const std::string &line) { return line.rfind(text, 0) == 0; }));
  }

  RecordingHost host;
};

TEST_F(DataInputTest, TerminalAnswersWithSignsAndExponentsAreStored) {
  EXPECT_EQ(ask(1, {"5", "- 7", "1e3"}), 0);
  EXPECT_EQ(value(2), 5.0);
  EXPECT_EQ(value(3), -7.0);
  EXPECT_EQ(value(4), 1000.0);
  EXPECT_EQ(screenCount(" Please input data values for the following variables:"), 1);
  EXPECT_EQ(screenCount("X( A) ?"), 1);
  EXPECT_EQ(screenCount("X( B) ?"), 1);
}

// "abc" is no number and 1e400 is beyond the range of a double. Each costs one more question for
// the same variable, so X( A) and Y( A) are both asked twice.
TEST_F(DataInputTest, AnUnreadableNumberIsAskedAgain) {
  EXPECT_EQ(ask(1, {"abc", "-2.5", "1e400", "4", "6"}), 0);
  EXPECT_EQ(screenCount("Invalid number, please retry!"), 2);
  EXPECT_EQ(screenCount("X( A) ?"), 2);
  EXPECT_EQ(screenCount("Y( A) ?"), 2);
  EXPECT_EQ(value(2), -2.5);
  EXPECT_EQ(value(3), 4.0);
  EXPECT_EQ(value(4), 6.0);
}

// The value given before the empty answer stays stored, the variable being asked keeps its mark,
// and the one after it isn't asked.
TEST_F(DataInputTest, AnEmptyAnswerStopsTheQuestions) {
  EXPECT_EQ(ask(1, {"5", ""}), 1);
  EXPECT_EQ(value(2), 5.0);
  EXPECT_EQ(value(3), kBigNum);
  EXPECT_EQ(screenCount("X( B) ?"), 0);
}

TEST_F(DataInputTest, AValueGivenBeforeIsNotAskedAgain) {
  // Variable 3 now holds a real value instead of the mark, so the second answer goes to variable
  // 4.
  putBlkDbl(e.work, e.tpo, e.tpo->VARPRIMAL, 3, 2.0);
  EXPECT_EQ(ask(1, {"5", "6"}), 0);
  EXPECT_EQ(screenCount("Y( A) ?"), 0);
  EXPECT_EQ(value(3), 2.0);
  EXPECT_EQ(value(4), 6.0);
}

TEST_F(DataInputTest, StartValuesAreAskedOnlyForVariablesWithAColumn) {
  // X( A) is column 1 of the generated model; X( B) was removed from it.
  e.tpo->GENPOSBLK = intBlock({11, 11, 12, 99, 13, 14, 15});
  // Positions are reduced by this offset: 11 gives column 1 for variable 2, while 99 gives 89,
  // beyond the five columns, so variable 4 is passed over and keeps its mark.
  e.tpo->GENOFFSET = 10;
  e.tpo->NGENCOLS = 5;
  e.tpo->RTSTARTBLK = intBlock({2, 4});
  e.tpo->NRTSTART = 2;
  EXPECT_EQ(ask(0, {"8"}), 0);
  EXPECT_EQ(screenCount(" Please input starting values for the following variables:"), 1);
  EXPECT_EQ(value(2), 8.0);
  EXPECT_EQ(value(4), -kBigNum);
  EXPECT_EQ(screenCount("X( B) ?"), 0);
}

// Entry 102 lies above the offset of 100 and stands for variable 2, which receives the 9.
TEST_F(DataInputTest, EntriesAboveTheVariableListOffsetAreReducedByIt) {
  e.tpo->VARLISTOFF = 100;
  e.tpo->RTDATABLK = intBlock({102});
  e.tpo->NRTDATA = 1;
  EXPECT_EQ(ask(1, {"9"}), 0);
  EXPECT_EQ(value(2), 9.0);
}

TEST_F(DataInputTest, TheGraphicalProgramAsksEachValueInItsDialog) {
  host.serveRunTimeDialogs();
  // Each pair is a cancel flag and a value. The second dialog is cancelled, so its 7.0 is not
  // used: the variable becomes 0, the status is 1 and the third variable is not asked.
  host.rtic_answers = {{0, 3.5}, {1, 7.0}};
  EXPECT_EQ(ask(1, {}), 1);
  EXPECT_EQ(host.callsNamed({"GETRTIC"}),
            (std::vector<std::string>{"GETRTIC(X( A),1)", "GETRTIC(Y( A),1)"}));
  EXPECT_EQ(value(2), 3.5);
  EXPECT_EQ(value(3), 0.0);  // cancelled
  EXPECT_EQ(value(4), -kBigNum);
  EXPECT_EQ(screenCount(" Please input"), 0);
}

}  // namespace
