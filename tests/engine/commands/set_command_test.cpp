// The engine parameter commands: SET by name and by number, its refusals and questions, the
// change rows and the shown values, SET DEFAULT, the hurdle's special forms, BIP, and PARMSET.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/commands/set_command.h"
#include "engine/settings/engine_params.h"
#include "tests/engine/command_fixture.h"

namespace {

class SetCommandTest : public CommandTest {
 protected:
  // The screen lines of one run of the command loop on the given lines.
  std::vector<std::string> screenOf(const std::vector<std::string> &lines) {
    host.screen.clear();
    host.calls.clear();
    run(lines);
    return host.screen;
  }
};

const std::string kHeader = "   Parameter        Old Value     New Value";

TEST_F(SetCommandTest, RealChangeShowsOldAndNewValueInGeneralFields) {
  EXPECT_EQ(
      screenOf({"SET ILFTOL 1E-6"}),
      (std::vector<std::string>{"", kHeader, "    ILFTOL         0.300000E-05  0.100000E-05", ""}));
  EXPECT_EQ(tpo->ILFTOL, 1e-6);
  EXPECT_EQ(tpo->PARMDVAL[1], 1e-6);
}

TEST_F(SetCommandTest, ChangeRowsByKindOfParameter) {
  const struct {
    std::vector<std::string> lines;
    const char *row;
  } cases[] = {
      {{"SET ITRLIM 3E9"}, "    ITRLIM             0    2147483640"},  // cut to MAXINT
      {{"set itrslw 10"}, "    ITRSLW             5            10"},   // typed in lower case
      {{"SET 9 25"}, "    ITRLIM             0            25"},        // by number
      {{"SET SPMAXS -1"}, "    SPMAXS         40000            -1"},   // its lower limit is -1
      {{"SET", "RELINT", "0.5"}, "    RELINT         0.800000E-05  0.500000"},
      {{"SET BIGMVL 1E8"}, "    BIGMVL         0.100000E+09  0.100000E+09"},
      {{"SET CUTOFF 0"}, "    CUTOFF         0.100000E-08   0.00000"},
      {{"SET HURDLE 100"}, "    HURDLE              NONE       100.000"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.row);
    PARMDEFAULTS(tpo);
    const std::vector<std::string> screen = screenOf(c.lines);
    ASSERT_GE(screen.size(), 3u);
    EXPECT_EQ(screen[screen.size() - 3], kHeader);
    EXPECT_EQ(screen[screen.size() - 2], c.row);
    EXPECT_TRUE(messages().empty());
  }
}

TEST_F(SetCommandTest, HurdleIsSetClearedAndSetNegative) {
  const struct {
    const char *line;
    const char *row;
    int32_t flag;
    double value;
  } steps[] = {
      {"SET HURDLE 100", "    HURDLE              NONE       100.000", 1, 100.0},
      {"SET HURDLE 250", "    HURDLE           100.000       250.000", 1, 250.0},
      {"SET HURDLE NONE", "    HURDLE           250.000          NONE", 0, 0.0},
      {"SET HURDLE NONE", "    HURDLE              NONE          NONE", 0, 0.0},
      {"SET 16 -5", "    HURDLE              NONE      -5.00000", 1, -5.0},
  };
  for (const auto &step : steps) {
    SCOPED_TRACE(step.line);
    const std::vector<std::string> screen = screenOf({step.line});
    ASSERT_EQ(screen.size(), 4u);
    EXPECT_EQ(screen[2], step.row);
    EXPECT_EQ(tpo->HURDLEFLAG, step.flag);
    EXPECT_EQ(tpo->HURDLEVAL, step.value);
  }
}

TEST_F(SetCommandTest, EveryWordStartingWithDefaulRestoresTheDefaults) {
  for (const char *word : {"DEFAULT", "DEFAULTS", "defaul"}) {
    SCOPED_TRACE(word);
    run({"SET ITRSLW 10", "SET ILFTOL 1E-6"});
    EXPECT_EQ(screenOf({std::string("SET ") + word}),
              (std::vector<std::string>{"", "  Default parameter values restored.", ""}));
    EXPECT_EQ(tpo->ITRSLW, 5);
    EXPECT_EQ(tpo->ILFTOL, 3e-6);
  }
}

// A refusal ends the command: the line after it, here a second SET, runs as the next command
// instead of being taken as another answer.
TEST_F(SetCommandTest, NumbersThatAreNoParameterAreRefusedAndEndTheCommand) {
  for (const char *number : {"121", "0", "2.5", "1E400"}) {
    SCOPED_TRACE(number);
    PARMDEFAULTS(tpo);
    const std::vector<std::string> screen =
        screenOf({std::string("SET ") + number, "SET ITRSLW 10"});
    EXPECT_EQ(messages(), (std::vector<int32_t>{128}));
    ASSERT_GE(screen.size(), 2u);
    EXPECT_EQ(screen[0], "  The parameter index must be between 1 and120.");
    EXPECT_EQ(std::count(screen.begin(), screen.end(), "Parameter?"), 0);
    EXPECT_EQ(tpo->ITRSLW, 10);
  }
}

TEST_F(SetCommandTest, UnknownNameShowsItsSixCharactersAndEndsTheCommand) {
  const std::vector<std::string> screen = screenOf({"SET ILF 1E-6", "SET ILFTOL 2E-6"});
  EXPECT_EQ(messages(), (std::vector<int32_t>{130}));
  EXPECT_EQ(screen[0], "  The following parameter name was not recognized: ILF 1E");
  EXPECT_EQ(std::count(screen.begin(), screen.end(), "Parameter?"), 0);
  EXPECT_EQ(tpo->ILFTOL, 2e-6);
}

TEST_F(SetCommandTest, RefusedValuesNameTheRangeAndEndTheCommand) {
  const struct {
    const char *line;
    const char *kind;
    const char *range;
  } cases[] = {
      {"SET ILFTOL 1E-20",
       "  A decimal value was expected in the range of:", "       1.00000000000000E-016 to +inf."},
      {"SET ITRSLW 2.5",
       "  An integer value was expected in the range of:", "            2 to +inf."},
      {"SET ITRSLW 1",
       "  An integer value was expected in the range of:", "            2 to +inf."},
      {"SET LINLEN 50",
       "  An integer value was expected in the range of:", "           64 to          800"},
      {"SET ILFTOL X",
       "  A decimal value was expected in the range of:", "       1.00000000000000E-016 to +inf."},
      {"SET ITRLIM 1E400",
       "  An integer value was expected in the range of:", "            0 to +inf."},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.line);
    PARMDEFAULTS(tpo);
    const std::vector<std::string> screen = screenOf({c.line, "SET SPMAXS 7"});
    EXPECT_EQ(messages(), (std::vector<int32_t>{129}));
    // The message, its blank line, SET's blank line, then the next line's command.
    ASSERT_GE(screen.size(), 7u);
    EXPECT_EQ(screen[0], "  The parameter value is not valid.");
    EXPECT_EQ(screen[1], c.kind);
    EXPECT_EQ(screen[2], c.range);
    EXPECT_EQ(screen[3], "");
    EXPECT_EQ(screen[4], "");
    EXPECT_EQ(screen[6], kHeader);
    EXPECT_EQ(std::count(screen.begin(), screen.end(), "New value?"), 0);
    EXPECT_EQ(tpo->ILFTOL, 3e-6);
    EXPECT_EQ(tpo->ITRSLW, 5);
    EXPECT_EQ(tpo->LINLEN, 85);
    EXPECT_EQ(tpo->SPMAXS, 7);
  }
}

TEST_F(SetCommandTest, NoValueShowsTheCurrentAndTheDefaultValue) {
  const struct {
    std::vector<std::string> lines;
    std::vector<std::string> shown;
  } cases[] = {
      {{"SET ILFTOL 1E-6", "SET ILFTOL", ""},
       {"  Current value for parameter ILFTOL is:    1.00000000000000E-006",
        "         Default value for parameter is:    3.00000000000000E-006", ""}},
      {{"SET ITRSLW", ""},
       {"  Current value for parameter ITRSLW is:            5",
        "         Default value for parameter is:            5", ""}},
      {{"SET HURDLE", ""},
       {"  Current value for parameter HURDLE is: NONE",
        "         Default value for parameter is: NONE", ""}},
      {{"BIP 7", "SET HURDLE", ""},
       {"  Current value for parameter HURDLE is:         7.00000000000000",
        "         Default value for parameter is: NONE", ""}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.lines[0]);
    PARMDEFAULTS(tpo);
    const std::vector<std::string> screen = screenOf(c.lines);
    ASSERT_GE(screen.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(screen.end() - 3, screen.end()), c.shown);
  }
}

TEST_F(SetCommandTest, WorkingValueChangedDirectlyIsSeenBySet) {
  run({"TERS"});
  const std::vector<std::string> screen = screenOf({"SET TERSEO 2"});
  EXPECT_EQ(screen[2], "    TERSEO             1             2");
}

TEST_F(SetCommandTest, InputThatEndsWhileAskingEndsTheCommand) {
  // The host has no more lines when SET asks for the value: SET shows the parameter and the loop
  // ends.
  run({"SET ILFTOL"});
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(tpo->ILFTOL, 3e-6);
  EXPECT_TRUE(screenHas("  Current value for parameter ILFTOL is:    3.00000000000000E-006"));
}

TEST_F(SetCommandTest, BipSetsAndClearsTheHurdleThroughItsWorkingValues) {
  EXPECT_EQ(screenOf({"BIP 100"}),
            (std::vector<std::string>{" Bound on integer solution:       100.00000", ""}));
  EXPECT_EQ(tpo->HURDLEFLAG, 1);
  EXPECT_EQ(tpo->HURDLEVAL, 100.0);
  EXPECT_EQ(tpo->PARMIVAL[kHurdleParm], 0);  // the arrays follow at the next gather
  EXPECT_EQ(screenOf({"BIP -2.5E12"}),
            (std::vector<std::string>{" Bound on integer solution:     -0.25000000E+13", ""}));
  EXPECT_EQ(screenOf({"BIP NONE"}),
            (std::vector<std::string>{" Bound on integer solution: NONE", ""}));
  EXPECT_EQ(tpo->HURDLEFLAG, 0);
  EXPECT_EQ(tpo->HURDLEVAL, -2.5e12);
}

TEST_F(SetCommandTest, BipWithoutANumberOrNoneIsDisregarded) {
  for (const std::vector<std::string> &lines :
       {std::vector<std::string>{"BIP NONE X"}, {"BIP", ""}, {"BIP X"}}) {
    SCOPED_TRACE(lines[0]);
    host.calls.clear();
    run(lines);
    EXPECT_EQ(messages(), (std::vector<int32_t>{61}));
    EXPECT_EQ(tpo->HURDLEFLAG, 0);
  }
}

TEST_F(SetCommandTest, ParmsetChecksNameAndLimits) {
  const struct {
    const char *name;
    int32_t ivalue;
    double rvalue;
    int32_t status;
    std::vector<int32_t> messages;
  } cases[] = {
      {"ITRSLW", 2, 0.0, kParmSetDone, {}},
      {"ITRSLW", 1, 0.0, kParmSetRefused, {129}},
      {"LINLEN", 801, 0.0, kParmSetRefused, {129}},
      {"ILFTOL", 0, 1e-16, kParmSetDone, {}},
      {"ILFTOL", 0, std::nan(""), kParmSetRefused, {129}},
      {"RELINT", 0, 1.5, kParmSetRefused, {129}},
      {"HURDLE", 2, 5.0, kParmSetRefused, {129}},
      {"HURDLE", 1, -1e300, kParmSetDone, {}},
      {"XXXXXX", 1, 1.0, kParmSetUnknown, {130}},
      {"DEFAUL", 0, 0.0, kParmSetDone, {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    host.calls.clear();
    int32_t status = -1;
    PARMSET(tpo, c.name, &c.ivalue, &c.rvalue, &status);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(messages(), c.messages);
  }
}

TEST_F(SetCommandTest, ParmsetRefusalChangesNothing) {
  const int32_t bad = 1;
  const double unused = 0.0;
  int32_t status = 0;
  PARMSET(tpo, "ITRSLW", &bad, &unused, &status);
  EXPECT_EQ(tpo->PARMIVAL[7], 5);
  EXPECT_EQ(tpo->ITRSLW, 5);
  EXPECT_EQ(tpo->MSGINT[1], 7);
}

}  // namespace
