// The custom solver-library settings: the APISET command with its questions, refusals and
// listing, the list's store and clear, and the hand-over to a real solver environment and model.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/commands/api_settings.h"
#include "engine/solve/solver_params.h"
#include "tests/engine/command_fixture.h"
#include "zunka.h"

namespace {

// Commands typed through the loop fill a list of settings in the work memory, and the tests
// compare both the screen lines and the stored doubles. The last test passes such a list on to a
// real environment and model through READAPIPAR, which is the step that gives the settings an
// effect in the library.
class ApiSettingsTest : public CommandTest {
 protected:
  // Screen and calls are forgotten first, so the lines returned and a following messages() cover
  // this run alone.
  std::vector<std::string> screenOf(const std::vector<std::string> &lines) {
    host.screen.clear();
    host.calls.clear();
    run(lines);
    return host.screen;
  }

  // Settings count from 1 and take three doubles each: field 1 is the identifier, 2 the type, 3
  // the value. The value of the second setting is thus at 3 * (2 - 1) + 3 = 6.
  double entry(int32_t k, int32_t field) const {
    return getBlkDbl(engine.work, tpo, tpo->APIBLK, 3 * (k - 1) + field);
  }
};

// The opening blank line is absent when the listing follows the identifier prompt, so that case
// spells out its lines instead of using listing().
const std::vector<std::string> kListHead = {"", "  Custom Zunka API Parameter Settings:", "",
                                            "    Index    Type           Value"};

std::vector<std::string> listing(std::vector<std::string> rows) {
  std::vector<std::string> lines = kListHead;
  lines.insert(lines.end(), rows.begin(), rows.end());
  lines.push_back("");
  return lines;
}

TEST_F(ApiSettingsTest, EmptyAnswerWithAnEmptyListShowsOneBlankLine) {
  EXPECT_EQ(screenOf({"APISET", ""}), (std::vector<std::string>{"API Parameter ID? ", ""}));
  EXPECT_TRUE(messages().empty());
}

// Setting 5 again replaces its type and value in place: it stays ahead of 7, and three commands
// leave two settings.
TEST_F(ApiSettingsTest, SettingsAreListedInTheOrderOfFirstSetting) {
  EXPECT_EQ(screenOf({"APISET 5 INT 3"}), listing({"        5    int                3"}));
  run({"APISET 7 double -3"});
  EXPECT_EQ(screenOf({"APISET 5 DOUBLE 1E-7"}), listing({"        5    double      0.100000E-06",
                                                         "        7    double      -3.00000"}));
  EXPECT_EQ(tpo->APICOUNT, 2);
  EXPECT_EQ(entry(1, 1), 5.0);
  // The type is stored as a number too, 1 for DOUBLE.
  EXPECT_EQ(entry(1, 2), 1.0);
  // The exact comparison shows that the stored value is the parsed one and not the rounded text of
  // the listing.
  EXPECT_EQ(entry(1, 3), 1e-7);
  EXPECT_EQ(entry(2, 3), -3.0);
  // A change to the list requests a new generation of the model.
  EXPECT_EQ(tpo->FORCEGEN, -1);
  // An empty answer to the identifier lists them.
  EXPECT_EQ(screenOf({"APISET", ""}),
            (std::vector<std::string>{
                "API Parameter ID? ", "  Custom Zunka API Parameter Settings:", "",
                "    Index    Type           Value", "        5    double      0.100000E-06",
                "        7    double      -3.00000", ""}));
}

// A refused answer repeats the question that failed and keeps the answers before it. After a bad
// identifier the next line gives all three parts, after a bad type it gives type and value, and
// after a bad value just the value.
TEST_F(ApiSettingsTest, BadAnswersAreRefusedAndAskedAgain) {
  // Numbers too large are not refused but limited: 1E400 is beyond the range of a double and
  // becomes 2147483640 as an INT and 1e307 as a DOUBLE, which the listing writes as 0.1E+308.
  const struct {
    std::vector<std::string> lines;
    std::vector<int32_t> messages;
    const char *text;
    double stored;
  } cases[] = {
      {{"APISET 2.5", "5 INT 1"}, {228}, "  Invalid API parameter index.", 1.0},
      {{"APISET 0", "5 INT 1"}, {228}, "  Invalid API parameter index.", 1.0},
      {{"APISET XYZ", "5 INT 1"}, {228}, "  Invalid API parameter index.", 1.0},
      {{"APISET 5 INTEGER", "INT 1"}, {229}, "  Invalid API parameter type.", 1.0},
      {{"APISET 5 INT 1.5", "2"}, {230}, "  Invalid API parameter value.", 2.0},
      {{"APISET 5 INT X", "-4"}, {230}, "  Invalid API parameter value.", -4.0},
      {{"APISET 5 INT 1E400"}, {}, "        5    int       2147483640", 2147483640.0},
      {{"APISET 5 INT -1E400"}, {}, "        5    int      -2147483640", -2147483640.0},
      {{"APISET 5 DOUBLE 1E400"}, {}, "        5    double     0.100000E+308", 1e307},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.lines[0]);
    // Starting from an empty list makes the count of one below prove that the refused answer
    // stored nothing.
    APICLEAR(tpo);
    screenOf(c.lines);
    EXPECT_EQ(messages(), c.messages);
    EXPECT_TRUE(screenHas(c.text));
    // An ASSERT, because entry() has no setting to read when the list is empty.
    ASSERT_EQ(tpo->APICOUNT, 1);
    EXPECT_EQ(entry(1, 3), c.stored);
  }
}

TEST_F(ApiSettingsTest, NoAnswerToTypeOrValueEndsWithoutAChange) {
  // The third case has no second line, so the input itself ends while the type is being asked for.
  for (const std::vector<std::string> &lines :
       {std::vector<std::string>{"APISET 5", ""}, {"APISET 5 INT", ""}, {"APISET 5"}}) {
    SCOPED_TRACE(lines.back());
    screenOf(lines);
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(tpo->APICOUNT, 0);
  }
}

TEST_F(ApiSettingsTest, DefaultEmptiesTheListAndSaysSoEvenWhenItWasEmpty) {
  const std::vector<std::string> restored = {"", "  Default Zunka API parameter values restored.",
                                             ""};
  EXPECT_EQ(screenOf({"APISET DEFAULT"}), restored);
  EXPECT_EQ(tpo->FORCEGEN, 0);  // an empty list changes nothing
  run({"APISET 9 INT 1"});
  // Storing setting 9 has already raised the flag; it is reset so that the -1 below can come only
  // from the clearing.
  tpo->FORCEGEN = 0;
  EXPECT_EQ(screenOf({"apiset default"}), restored);
  EXPECT_EQ(tpo->APICOUNT, 0);
  EXPECT_EQ(tpo->APIBLK, 0);
  EXPECT_EQ(tpo->FORCEGEN, -1);
}

TEST_F(ApiSettingsTest, ListThatCannotGrowStaysAsItWas) {
  // A work memory with room for one double only.
  TestEngine small(64);
  const int32_t id = 5;
  const int32_t type = 0;
  const double value = 1.0;
  int32_t status = 0;
  int32_t filler = 0;
  // The filler takes everything but two units, while a setting needs three doubles, so the list's
  // block cannot be granted.
  ASSERT_EQ(setBlock(small.work, small.tpo, kTypeInt,
                     static_cast<int32_t>(small.tpo->BLK.MEMFREE - 2), &filler),
            kBlkGranted);
  APISTORE(small.work, small.tpo, &id, &type, &value, &status);
  // The failure is reported through status alone, and neither the count nor the block handle has
  // moved.
  EXPECT_EQ(status, 1);
  EXPECT_EQ(small.tpo->APICOUNT, 0);
  EXPECT_EQ(small.tpo->APIBLK, 0);
}

// The settings reach a real solver environment and model; the library's parameter file of the
// current folder is read first, and a setting neither accepts is reported.
TEST_F(ApiSettingsTest, HandOverSetsEnvironmentAndModelAndReportsRefusals) {
  int error = 0;
  SolverEnv *env = ZKcreateEnv(&error, nullptr);
  ASSERT_NE(env, nullptr);
  SolverModel *model = ZKcreateModel(env, &error);
  ASSERT_NE(model, nullptr);
  tpo->SOLVENV = env;
  tpo->SOLVMODEL = model;
  // The parameter file is looked for in the current folder, a setting of the whole process, so the
  // test moves to its temporary folder and later returns.
  const std::filesystem::path saved = std::filesystem::current_path();
  std::filesystem::current_path(dir_);
  // The level 7 is not among the custom settings, so finding it in the model proves that the file
  // was read.
  file("ZUNKA.PAR", "ZK_IPARAM_MIP_PRELEVEL = 7\n");

  // One double setting, one integer setting and an identifier that neither the environment nor the
  // model accepts.
  run({"APISET " + std::to_string(ZK_DPARAM_SOLVER_FEASTOL) + " DOUBLE 1E-6",
       "APISET " + std::to_string(ZK_IPARAM_MIP_BRANCHDIR) + " INT 1", "APISET 99999 INT 4"});
  // Drops what the APISET commands showed, leaving only the messages of the hand-over.
  host.screen.clear();
  host.calls.clear();
  READAPIPAR(engine.work, tpo);
  std::filesystem::current_path(saved);

  int level = 0;
  int branch = 0;
  int env_branch = 0;
  double feasibility = 0.0;
  EXPECT_EQ(ZKgetModelIntParameter(model, ZK_IPARAM_MIP_PRELEVEL, &level), 0);
  EXPECT_EQ(level, 7);
  EXPECT_EQ(ZKgetModelIntParameter(model, ZK_IPARAM_MIP_BRANCHDIR, &branch), 0);
  EXPECT_EQ(branch, 1);
  // The same setting is read from the environment as well, since the hand-over writes to both.
  EXPECT_EQ(ZKgetEnvIntParameter(env, ZK_IPARAM_MIP_BRANCHDIR, &env_branch), 0);
  EXPECT_EQ(env_branch, 1);
  EXPECT_EQ(ZKgetModelDouParameter(model, ZK_DPARAM_SOLVER_FEASTOL, &feasibility), 0);
  EXPECT_EQ(feasibility, 1e-6);
  EXPECT_EQ(messages(), (std::vector<int32_t>{231, 191}));
  EXPECT_TRUE(screenHas(" Reading API parameters from: ZUNKA.PAR"));
  EXPECT_TRUE(screenHas("  Unable to set Zunka API paramter:"));
  EXPECT_TRUE(screenHas("       id:        99999"));
  EXPECT_TRUE(screenHas("  ZUNKA API routine: ZKset*Parameter"));
  // A refused setting is reported but stays in the list.
  EXPECT_EQ(tpo->APICOUNT, 3);

  // The handles are taken out of the state first, so that DELETEZUNKA in the fixture's destructor
  // does not meet objects already deleted here.
  tpo->SOLVMODEL = nullptr;
  tpo->SOLVENV = nullptr;
  // The model goes before the environment it was created in.
  ZKdeleteModel(&model);
  ZKdeleteEnv(&env);
}

}  // namespace
