// The settings, session and report commands: TRACE, PAGE, WIDTH, IPTOL, TIME, PAUS, DBUID,
// DBPWD, SOLU, NONZ, RANGE, SMPS, SMPI and SCENE, through the command loop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine_clock.h"
#include "engine/core/message_catalogue.h"
#include "tests/engine/command_fixture.h"

namespace {

using SettingCommandTest = CommandTest;

// Builds the four screen lines that an accepted setting leaves: a blank line, the old value, the
// new value and a blank line. The values must come already padded, because nothing is formatted
// here: "       5" gives " New value:       5".
std::vector<std::string> oldAndNew(const std::string &old_value, const std::string &new_value) {
  return {"", " Old value:" + old_value, " New value:" + new_value, ""};
}

// One row of the settings table. The first input string is the command and a second one answers
// its prompt. The pointer to member lets a single loop check different TPOTYPE settings, and an
// empty list of shown lines skips the screen check.
struct SettingCase {
  std::vector<std::string> input;
  int32_t TPOTYPE::*field;
  int32_t expected;
  std::vector<int32_t> messages;
  std::vector<std::string> shown;  // the screen's last lines
};

// Out-of-range values are treated differently by each command: TRACE 9 is stored as 5, while WIDTH
// 63 and WIDTH 801 keep the 85 and give message 106. Fractions are cut, so WIDTH 64.5 becomes 64.
// A sign may stand apart from its digits, so the answer "- 3" gives -3.
TEST_F(SettingCommandTest, IntegerSettingsCheckTheirValues) {
  const std::vector<SettingCase> cases = {
      {{"TRACE 9"}, &TPOTYPE::TRACELVL, 5, {}, oldAndNew("       0", "       5")},
      {{"TRACE -2"}, &TPOTYPE::TRACELVL, -2, {}, oldAndNew("       0", "      -2")},
      {{"TRACE", "- 3"}, &TPOTYPE::TRACELVL, -3, {}, oldAndNew("       0", "      -3")},
      {{"TRACE ABC"}, &TPOTYPE::TRACELVL, 0, {}, {}},
      {{"PAGE 3E9"}, &TPOTYPE::LENPAG, 0, {61}, {}},
      {{"PAGE 30"}, &TPOTYPE::LENPAG, 30, {}, oldAndNew("       0", "      30")},
      {{"PAGE", ""}, &TPOTYPE::LENPAG, 0, {61}, {}},
      {{"WIDTH 63"}, &TPOTYPE::LINLEN, 85, {106}, {}},
      {{"WIDTH 801"}, &TPOTYPE::LINLEN, 85, {106}, {}},
      {{"WIDTH X"}, &TPOTYPE::LINLEN, 85, {106}, {}},
      {{"WIDTH 64.5"}, &TPOTYPE::LINLEN, 64, {}, oldAndNew("      85", "      64")},
      {{"WIDTH", ""}, &TPOTYPE::LINLEN, 85, {61}, {}},
  };
  for (const SettingCase &c : cases) {
    SCOPED_TRACE(c.input.front());
    // Each case starts from freshly initialised settings. Without this the 5 stored by TRACE 9
    // would show up as the old value of the next case, which expects 0.
    INIT(tpo);
    INTMEM(engine.work, tpo);
    tpo->WORKADDR = engine.work;
    // The recorded calls and the screen pile up over runs, so both are emptied, or the exact
    // message list would include those of earlier cases.
    host.calls.clear();
    host.screen.clear();
    run(c.input);
    EXPECT_EQ(tpo->*c.field, c.expected);
    EXPECT_EQ(messages(), c.messages);
    if (!c.shown.empty()) {
      // This must stop the test before the next statement: with fewer screen lines than expected,
      // end() minus the count would point before the first line.
      ASSERT_GE(host.screen.size(), c.shown.size());
      EXPECT_EQ(std::vector<std::string>(host.screen.end() - c.shown.size(), host.screen.end()),
                c.shown);
    }
  }
}

TEST_F(SettingCommandTest, PageReadsAWordOrASignAsZero) {
  for (const char *line : {"PAGE ABC", "PAGE -5"}) {
    // The page length starts at 20, so that a 0 afterwards proves the command stored it. Unlike
    // PAGE 3E9, these inputs are accepted and give no message.
    tpo->LENPAG = 20;
    run({line});
    EXPECT_EQ(tpo->LENPAG, 0) << line;
    EXPECT_TRUE(screenHas(" New value:       0"));
  }
  EXPECT_TRUE(messages().empty());
}

TEST_F(SettingCommandTest, WidthLimitsNameTheirNumbers) {
  run({"WIDTH 63"});
  EXPECT_TRUE(screenHas("  Minimum and maximum values for width are:   64  800"));
}

// Both ends are checked closely: 1 is accepted, and 1.0000001 and -0.5 are refused. The third
// refusal comes from an IPTOL without a value whose prompt gets an empty answer.
TEST_F(SettingCommandTest, IntegerToleranceTakesValuesFromZeroToOne) {
  run({"IPTOL 1"});
  EXPECT_DOUBLE_EQ(tpo->IPTOLR, 1.0);
  EXPECT_TRUE(screenHas(" New value:          1.00000000"));
  run({"IPTOL 1.0000001", "IPTOL -0.5", "IPTOL", ""});
  EXPECT_EQ(messages(), (std::vector<int32_t>{61, 61, 61}));
  run({"IPTOL 0.25"});
  // The old value is still 1.0, so the three refused inputs did not touch IPTOLR.
  EXPECT_TRUE(screenHas(" Old value:          1.00000000"));
  EXPECT_TRUE(screenHas(" New value:          0.25000000"));
}

// A fixed local time of five seconds, not minutes, past midnight on 2 March 2024. The fields run
// from year down to millisecond.
LocalDateTime fivePastMidnight() {
  return {2024, 3, 2, 0, 0, 5, 0};
}

// The start is 82795 seconds into 1 March and the clock stands at second 5 of 2 March. The elapsed
// time is 86400 + 5 - 82795 = 3610 seconds, shown as 1 hour, 0 minutes and 10 seconds. Without the
// day number the difference would be negative.
TEST_F(SettingCommandTest, TimeCountsAcrossMidnight) {
  setEngineClockSource(fivePastMidnight);
  const int32_t day = 1, month = 3, year = 2024;
  int32_t weekday = 0;
  DATESERIAL(&day, &month, &year, &tpo->STARTDAY, &weekday);
  tpo->STARTSEC = 86395.0 - 3600.0;  // 22:59:55 the day before
  run({"TIME"});
  // The clock source outlives this test, so it is reset here, or later tests would read the fixed
  // time.
  setEngineClockSource(nullptr);
  EXPECT_TRUE(screenHas("  Cumulative HR:MIN:SEC =   1: 0:10.00"));
}

// The second number handed to PAWS is the length of the text. Leading blanks count: two blanks and
// the 22 characters of the sentence make 24. The text keeps its typed case.
TEST_F(SettingCommandTest, PauseHandsTheTextAfterTheCommandWordToTheHost) {
  run({"PAUS"});
  EXPECT_EQ(host.callsNamed({"PAWS"}).back(), "PAWS(800,0)");
  EXPECT_EQ(host.pause_text, "");
  run({"PAUSE  Press a key when ready"});
  EXPECT_EQ(host.callsNamed({"PAWS"}).back(), "PAWS(800,24)");
  EXPECT_EQ(host.pause_text, "  Press a key when ready");
  run({"PAUS now"});
  EXPECT_EQ(host.pause_text, " now");
  // Asked to stop: every take file is closed.
  host.pause_halt = 1;
  // The take file holds a TERS after the PAUS. It must never run, which the zero in TERSEO shows
  // at the end.
  OPENTAKE(tpo, file("pause.tsx", "PAUS\nTERS\n").c_str());
  // No input is given, so the commands come from the open take file.
  run({});
  EXPECT_EQ(messages(), std::vector<int32_t>{73});
  EXPECT_EQ(tpo->TAKEDEPTH, 0);
  EXPECT_EQ(tpo->TERSEO, 0);
}

// A text typed as the answer to a prompt is kept whole, blank and case included, so "Ann Smith"
// has length 9. The 200 characters are cut to 127, and a terminating zero must follow them, since
// the comparison reads the field as a C string.
TEST_F(SettingCommandTest, DatabaseLoginTextsKeepAtMost127Characters) {
  const std::string long_answer(200, 'k');
  run({"DBUID", "Ann Smith", "DBPWD", long_answer});
  EXPECT_EQ(std::string(tpo->DBUSERID), "Ann Smith");
  EXPECT_EQ(tpo->DBUSERLEN, 9);
  EXPECT_EQ(tpo->DBPASSLEN, 127);
  EXPECT_EQ(std::string(tpo->DBPASSWD), long_answer.substr(0, 127));
  // The password leaves the command line once it is stored.
  EXPECT_EQ(std::string(tpo->CMDRAW, 10), std::string(10, ' '));
  // An empty answer clears the stored user id instead of keeping the earlier one, and both the
  // length and the text must show it.
  run({"DBUID", ""});
  EXPECT_EQ(tpo->DBUSERLEN, 0);
  EXPECT_EQ(tpo->DBUSERID[0], '\0');
  // On the command line itself the texts keep their case too: database roles are case-sensitive.
  run({"DBUID dbUser_7", "dbpwd Se-cr3T"});
  EXPECT_EQ(std::string(tpo->DBUSERID), "dbUser_7");
  EXPECT_EQ(std::string(tpo->DBPASSWD), "Se-cr3T");
}

TEST_F(SettingCommandTest, ScenarioIndexMustBeWhole) {
  enterModel();
  // A whole index reaches the scenario model, which the model, not stochastic, refuses.
  run({"SCENE 2.5", "SCENE -3", "SCENE", "x"});
  EXPECT_EQ(messages(), (std::vector<int32_t>{61, 317}));
}

TEST_F(SettingCommandTest, SolutionReportsNeedASolution) {
  // One line of model text but no solution: each of the two report commands is refused with 104.
  tpo->NLINES = 1;
  run({"SOLU", "NONZ 'T' X"});
  EXPECT_EQ(messages(), (std::vector<int32_t>{104, 104}));
  EXPECT_TRUE(screenHas("  and doesn't contain any variables and constraints."));
  // With a solution held the report runs: in the header form it shows the header and no
  // messages.
  tpo->NSOLVARS = 2;
  tpo->SOLVSTAT = 1;
  run({"NONZ 'T' X"});
  // The recorded messages were not cleared, so the same two numbers mean that the last NONZ added
  // none.
  EXPECT_EQ(messages(), (std::vector<int32_t>{104, 104}));
  EXPECT_TRUE(screenHas(" T"));
}

// Each row passes the checks of the rows before it and fails the next one. The third row has
// integers, a quadratic row and DUALCO 1 all at once, yet gives just 121, so the integer check
// comes before those behind 232 and 122.
TEST_F(SettingCommandTest, RangeChecksComeInOrder) {
  struct RangeCase {
    int32_t lines, variables, integers, quadratic, dual;
    std::vector<int32_t> messages;
  };
  // Past the checks, a solution that was never solved for this text is not reportable (92) and
  // has no ranges (237).
  const std::vector<RangeCase> cases = {
      {0, 1, 0, 0, 2, {5}},   {1, 0, 0, 0, 2, {88}},  {1, 1, 1, 1, 1, {121}},
      {1, 1, 0, 1, 1, {232}}, {1, 1, 0, 0, 1, {122}}, {1, 1, 0, 0, 2, {92, 237}},
  };
  for (const RangeCase &c : cases) {
    host.calls.clear();
    tpo->NLINES = c.lines;
    tpo->NSOLVARS = c.variables;
    tpo->NSOLINT = c.integers;
    tpo->NQUADROWS = c.quadratic;
    tpo->DUALCO = c.dual;
    run({"RANGE"});
    EXPECT_EQ(messages(), c.messages) << c.messages.back();
  }
}

// There is no current model, so nothing may be written. Opening the target before that check would
// empty model.mps and leave an empty new.mps behind, and the two file checks would catch it.
TEST_F(SettingCommandTest, ModelFileCommandsLeaveAFileAloneWhenTheyHaveNothingToWrite) {
  file("model.mps", "old contents\n");
  run({"SMPS " + path("model.mps"), "SMPI " + path("model.mps"), "SMPS " + path("new.mps"),
       "SMPI " + path("missing/new.mps"), "SMPI"});
  EXPECT_EQ(fileLines("model.mps"), std::vector<std::string>{"old contents"});
  EXPECT_FALSE(std::filesystem::exists(path("new.mps")));
  EXPECT_TRUE(screenHas("  There is no current model."));
  EXPECT_EQ(messages(), (std::vector<int32_t>{5, 5, 5, 7}));
}

}  // namespace
