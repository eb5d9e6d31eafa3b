// The configuration file: FREEZE and PUTCONFIG write the header and the changed lines only,
// GETCONFIG reads them back, bad lines and their status, the places searched and their order,
// the stored place, GETCFGLOC, message 132 at the start of a run, the start-up command file and
// its switch, and the parameter exchange with the graphical host (RETTOLS, RECTOLS).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/commands/config_file.h"
#include "engine/commands/engine_entry.h"
#include "engine/settings/engine_params.h"
#include "engine/settings/parm_exchange.h"
#include "tests/engine/command_fixture.h"

namespace {

constexpr const char *kVariables[] = {"TARPO64_12_CNF_FILE", "TARPO64_12_HOME", "TARPO64_12_AUTOQX",
                                      "TARPO_TRACE_DIR"};
const std::string kHeader = "! TARPO Custom Configuration Data:";

// Runs each test in its own folder with none of the engine's variables set; puts everything
// back afterwards.
class ConfigFileTest : public CommandTest {
 protected:
  ConfigFileTest() : saved_dir_(std::filesystem::current_path()) {
    for (const char *name : kVariables) {
      if (const char *value = std::getenv(name)) saved_[name] = value;
      unsetenv(name);
    }
    std::filesystem::current_path(dir_);
  }
  ~ConfigFileTest() override {
    std::filesystem::current_path(saved_dir_);
    for (const char *name : kVariables) unsetenv(name);
    for (const auto &[name, value] : saved_) setenv(name.c_str(), value.c_str(), 1);
  }

  // GETCONFIG as the engine's own callers make it: two empty folders.
  std::pair<int32_t, int32_t> readConfig() {
    const int32_t empty = 0;
    const int32_t scan = 199;
    int32_t found = -1;
    int32_t status = -1;
    GETCONFIG(tpo, "", &empty, "", &empty, &scan, &found, &status);
    return {found, status};
  }

  int32_t writeConfig(const std::string &folder1 = "", const std::string &folder2 = "") {
    const auto length1 = static_cast<int32_t>(folder1.size());
    const auto length2 = static_cast<int32_t>(folder2.size());
    const int32_t scan = 260;
    int32_t status = 1;
    PUTCONFIG(tpo, folder1.c_str(), &length1, folder2.c_str(), &length2, &scan, &status);
    return status;
  }

  std::string location() const { return std::string(tpo->CFGLOC); }

 private:
  std::filesystem::path saved_dir_;
  std::map<std::string, std::string> saved_;
};

TEST_F(ConfigFileTest, FreezeWritesTheHeaderAndTheChangedLinesOnly) {
  run({"SET ITRSLW 10", "SET ILFTOL 1E-7", "SET HURDLE 100", "SET TERSEO 2", "SET TERSEO 0"});
  host.screen.clear();
  run({"FREEZE"});
  EXPECT_EQ(host.screen, (std::vector<std::string>{
                             "", " Parameters successfully saved to file:", "   TARPO.CNF", ""}));
  EXPECT_EQ(fileLines("TARPO.CNF"),
            (std::vector<std::string>{kHeader, "ILFTOL=  0.10000000E-06", "ITRSLW=  10",
                                      "HURDLE=   100.00000    "}));
  EXPECT_EQ(location(), "TARPO.CNF");
}

TEST_F(ConfigFileTest, FileReadsBackToTheSameSettingsAndTheSameFile) {
  run({"SET ITRSLW 10", "SET ILFTOL 1E-7", "SET HURDLE -2.5", "SET SPMAXS -1", "SET GLBVBD 1E12",
       "FREEZE"});
  const std::vector<std::string> written = fileLines("TARPO.CNF");
  PARMDEFAULTS(tpo);
  std::memset(tpo->CFGLOC, 0, sizeof tpo->CFGLOC);
  EXPECT_EQ(readConfig(), std::make_pair(1, 0));
  EXPECT_EQ(tpo->ITRSLW, 10);
  EXPECT_EQ(tpo->ILFTOL, 1e-7);
  EXPECT_EQ(tpo->HURDLEFLAG, 1);
  EXPECT_EQ(tpo->HURDLEVAL, -2.5);
  EXPECT_EQ(tpo->SPMAXS, -1);
  EXPECT_EQ(tpo->GLBVBD, 1e12);
  std::filesystem::remove(path("TARPO.CNF"));
  EXPECT_EQ(writeConfig(), kConfigWritten);
  EXPECT_EQ(fileLines("TARPO.CNF"), written);
}

TEST_F(ConfigFileTest, AllDefaultsGiveTheHeaderAlone) {
  EXPECT_EQ(writeConfig(), kConfigWritten);
  EXPECT_EQ(fileLines("TARPO.CNF"), (std::vector<std::string>{kHeader}));
}

TEST_F(ConfigFileTest, LinesAreReadByTheirParametersType) {
  const struct {
    const char *text;
    int32_t status;
    std::vector<int32_t> messages;
    int32_t itrslw;
    double ilftol;
  } cases[] = {
      {"ILFTOL=  1E-7\n", 0, {}, 5, 1e-7},
      {"ilftol=  1E-7\n", 0, {}, 5, 3e-6},  // not a name: passed over
      {"ITRSLW=  2.5\n", 1, {}, 5, 3e-6},
      {"ITRSLW=  +7,8\n", 0, {}, 7, 3e-6},
      {"ITRSLW=  7 / later text\n", 0, {}, 7, 3e-6},
      {"ITRSLW=  99999999999\n", 1, {}, 5, 3e-6},
      {"ILFTOL=  5\n", 0, {}, 5, 5.0},
      {"ILFTOL=  1.5D-7\n", 0, {}, 5, 1.5e-7},
      {"ILFTOL=  .5e-6\r\n", 0, {}, 5, 0.5e-6},
      {"ILFTOL =  1E-7\n", 1, {}, 5, 3e-6},  // the "=" stays in the value text
      {"ILFTOL=  0\nITRSLW=  9\n", 1, {129}, 9, 3e-6},
      {"ILFTOL=  NAN\n", 1, {}, 5, 3e-6},
      {"ILFTOL=  1E400\n", 1, {}, 5, 3e-6},
      // A name with no value is a bad line, and the lines after it still apply.
      {"ITRSLW=\nILFTOL=  2E-6\n", 1, {}, 5, 2e-6},
      {"! comment\n\n   \nITRSLW=  8", 0, {}, 8, 3e-6},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    PARMDEFAULTS(tpo);
    host.calls.clear();
    file("TARPO.CNF", c.text);
    EXPECT_EQ(readConfig(), std::make_pair(1, c.status));
    EXPECT_EQ(messages(), c.messages);
    EXPECT_EQ(tpo->ITRSLW, c.itrslw);
    EXPECT_EQ(tpo->ILFTOL, c.ilftol);
  }
}

TEST_F(ConfigFileTest, PlacesAreSearchedInTheirOrderAndTheFirstFileFoundCounts) {
  std::filesystem::create_directories(path("home"));
  file("named.cnf", "ITRSLW=  11\n");
  file("home/TARPO.CNF", "ITRSLW=  12\n");
  file("TARPO.CNF", "ITRSLW=  13\n");
  setenv("TARPO64_12_CNF_FILE", path("named.cnf").c_str(), 1);
  setenv("TARPO64_12_HOME", path("home").c_str(), 1);
  const struct {
    const char *unset;
    int32_t itrslw;
    std::string place;
  } steps[] = {{nullptr, 11, path("named.cnf")},
               {"TARPO64_12_CNF_FILE", 12, path("home") + "/TARPO.CNF"},
               {"TARPO64_12_HOME", 13, "TARPO.CNF"}};
  for (const auto &step : steps) {
    SCOPED_TRACE(step.itrslw);
    if (step.unset != nullptr) unsetenv(step.unset);
    PARMDEFAULTS(tpo);
    EXPECT_EQ(readConfig(), std::make_pair(1, 0));
    EXPECT_EQ(tpo->ITRSLW, step.itrslw);
    EXPECT_EQ(location(), step.place);
  }
}

TEST_F(ConfigFileTest, BadFileFoundFirstIsReportedAndNotPassedOver) {
  file("bad.cnf", "ITRSLW=  x\n");
  file("TARPO.CNF", "ITRLIM=  4\n");
  setenv("TARPO64_12_CNF_FILE", path("bad.cnf").c_str(), 1);
  EXPECT_EQ(readConfig(), std::make_pair(1, 1));
  EXPECT_EQ(tpo->ITRLIM, 0);
  EXPECT_EQ(location(), path("bad.cnf"));
}

TEST_F(ConfigFileTest, NoFileAnywhereLeavesTheDefaultsAndNoPlace) {
  setenv("TARPO64_12_CNF_FILE", path("missing.cnf").c_str(), 1);
  EXPECT_EQ(readConfig(), std::make_pair(0, 0));
  EXPECT_EQ(location(), "");
  char text[kCfgLocLen];
  GETCFGLOC(tpo, text);
  EXPECT_STREQ(text, " ");
}

TEST_F(ConfigFileTest, LowerCaseFileNameIsFoundWhenTheUpperCaseOneIsMissing) {
  file("tarpo.cnf", "ITRSLW=  6\n");
  EXPECT_EQ(readConfig(), std::make_pair(1, 0));
  EXPECT_EQ(tpo->ITRSLW, 6);
  EXPECT_EQ(location(), "tarpo.cnf");
}

TEST_F(ConfigFileTest, FoldersJoinWithOneSlash) {
  EXPECT_EQ(CFGJOIN(""), "TARPO.CNF");
  EXPECT_EQ(CFGJOIN("dir"), "dir/TARPO.CNF");
  EXPECT_EQ(CFGJOIN("dir/"), "dir/TARPO.CNF");
  // The home folder takes a slash or a backslash as its end.
  std::filesystem::create_directories(path("home"));
  file("home/TARPO.CNF", "ITRSLW=  12\n");
  setenv("TARPO64_12_HOME", (path("home") + "/").c_str(), 1);
  EXPECT_EQ(readConfig(), std::make_pair(1, 0));
  EXPECT_EQ(location(), path("home") + "/TARPO.CNF");
}

TEST_F(ConfigFileTest, FolderArgumentsEndAtTheirNulOrTheScanLengthAndLoseTrailingBlanks) {
  std::filesystem::create_directories(path("first"));
  std::filesystem::create_directories(path("second"));
  file("first/TARPO.CNF", "ITRSLW=  21\n");
  std::filesystem::current_path(path("second"));  // no file in the current folder
  const std::string first = path("first") + "   ";
  const auto length = static_cast<int32_t>(first.size());
  const std::string second = path("second") + std::string("\0junk", 5);
  const auto second_length = static_cast<int32_t>(second.size());
  const int32_t scan = 260;
  int32_t found = 0;
  int32_t status = 0;
  GETCONFIG(tpo, first.c_str(), &length, second.data(), &second_length, &scan, &found, &status);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(tpo->ITRSLW, 21);
  EXPECT_EQ(location(), path("first") + "/TARPO.CNF");
}

TEST_F(ConfigFileTest, WritingGoesToTheStoredPlaceWithoutSearching) {
  file("TARPO.CNF", "ITRSLW=  6\n");
  readConfig();
  std::filesystem::remove(path("TARPO.CNF"));
  setenv("TARPO64_12_CNF_FILE", path("elsewhere.cnf").c_str(), 1);
  EXPECT_EQ(writeConfig(), kConfigWritten);
  EXPECT_EQ(fileLines("TARPO.CNF"), (std::vector<std::string>{kHeader, "ITRSLW=  6"}));
  EXPECT_FALSE(std::filesystem::exists(path("elsewhere.cnf")));
}

TEST_F(ConfigFileTest, StoredPlaceThatCannotBeWrittenIsKept) {
  const std::string place = path("no/such/folder/TARPO.CNF");
  std::strcpy(tpo->CFGLOC, place.c_str());
  EXPECT_EQ(writeConfig(), kConfigNotWritten);
  EXPECT_EQ(location(), place);
}

TEST_F(ConfigFileTest, SearchWritesTheFirstPlaceThatCanBeWritten) {
  setenv("TARPO64_12_CNF_FILE", path("no/such/x.cnf").c_str(), 1);
  setenv("TARPO64_12_HOME", std::string(400, 'h').c_str(), 1);  // too long for the place field
  EXPECT_EQ(writeConfig(), kConfigWritten);
  EXPECT_EQ(location(), "TARPO.CNF");
}

TEST_F(ConfigFileTest, FreezeWithNowhereToWriteSaysSo) {
  // A current folder that no longer exists cannot take a new file.
  std::filesystem::create_directories(path("gone"));
  std::filesystem::current_path(path("gone"));
  std::filesystem::remove(path("gone"));
  run({"FREEZE"});
  EXPECT_EQ(messages(), (std::vector<int32_t>{131}));
  EXPECT_TRUE(screenHas("  Unable to write parameters to configuration file."));
  EXPECT_EQ(location(), "");
}

TEST_F(ConfigFileTest, LocationIsHandedOverWithoutTrailingBlanks) {
  std::memset(tpo->CFGLOC, ' ', sizeof tpo->CFGLOC);
  std::memcpy(tpo->CFGLOC, "/a/TARPO.CNF", 12);
  char text[kCfgLocLen];
  GETCFGLOC(tpo, text);
  EXPECT_STREQ(text, "/a/TARPO.CNF");
}

// ---- At the start of a run ----

class ConfigAtStartTest : public ConfigFileTest {
 protected:
  ConfigAtStartTest() {
    tpo->WORKADDR = nullptr;
    tpo->MXMEMB = 1;
  }
  void runScript(const std::vector<std::string> &lines) {
    for (const std::string &line : lines) host.input.push_back(line);
    void *context = nullptr;
    TARPO(tpo, &context);
  }
};

TEST_F(ConfigAtStartTest, BadLineGivesMessage132AndTheGoodLinesApply) {
  file("TARPO.CNF", kHeader + "\nITRSLW=  2.5\nITRLIM=  40\n");
  runScript({"QUIT"});
  EXPECT_EQ(messages(), (std::vector<int32_t>{132}));
  EXPECT_TRUE(screenHas("   One or more errors occurred while reading configuration file."));
  EXPECT_EQ(tpo->ITRLIM, 40);
}

TEST_F(ConfigAtStartTest, StartUpCommandFileRunsUnlessTurnedOff) {
  const struct {
    const char *setting;
    int32_t terse;
  } cases[] = {{nullptr, 1}, {"1", 1}, {"0", 0}, {"no", 0}, {"OFF", 0}};
  file("AUTOQX.DAT", "TERS\n");
  for (const auto &c : cases) {
    SCOPED_TRACE(c.setting != nullptr ? c.setting : "unset");
    if (c.setting != nullptr) setenv("TARPO64_12_AUTOQX", c.setting, 1);
    tpo->TERSEO = 0;
    runScript({"QUIT"});
    EXPECT_EQ(tpo->TERSEO, c.terse);
  }
}

// ---- The parameter exchange with the graphical host ----

struct ParameterTable {
  int32_t count = 0;
  int32_t types[kNumParms], ivalues[kNumParms], idefaults[kNumParms], ilower[kNumParms],
      iupper[kNumParms];
  double rvalues[kNumParms], rdefaults[kNumParms], rlower[kNumParms], rupper[kNumParms];

  explicit ParameterTable(TPOTYPE *tpo) {
    RETTOLS(tpo, &count, types, rvalues, rdefaults, rlower, rupper, ivalues, idefaults, ilower,
            iupper);
  }
};

TEST_F(ConfigFileTest, HostReceivesTheTableWithItsCodingAndTheWorkingValues) {
  run({"TERS", "BIP 3"});
  const ParameterTable table(tpo);
  EXPECT_EQ(table.count, kNumParms);
  EXPECT_EQ(table.types[0], kParmReal);
  EXPECT_EQ(table.rdefaults[0], 3e-6);
  EXPECT_EQ(table.rlower[0], 1e-16);
  EXPECT_EQ(table.rupper[0], -1.0);
  EXPECT_EQ(table.ivalues[22], 1);  // TERSEO, changed directly
  EXPECT_EQ(table.iupper[21], 800);
  const int h = kHurdleParm - 1;
  EXPECT_EQ(table.types[h], kParmSpecial);
  EXPECT_EQ(table.ivalues[h], 1);
  EXPECT_EQ(table.rvalues[h], 3.0);
  EXPECT_EQ(table.rdefaults[h], 0.0);
  EXPECT_EQ(table.rlower[h], 1.0);
  EXPECT_EQ(table.rupper[h], -1.0);
  EXPECT_EQ(table.iupper[h], 1);
  for (int k = 110; k < kNumParms; ++k) EXPECT_EQ(table.rupper[k], -1.0) << k + 1;
}

TEST_F(ConfigFileTest, HostValuesAreTakenBackUncheckedAndAtMost120) {
  ParameterTable table(tpo);
  table.ivalues[6] = 1;  // ITRSLW below its limit: the options sheet checks, not the engine
  table.rvalues[0] = 2e-6;
  std::vector<int32_t> ints(table.ivalues, table.ivalues + kNumParms);
  std::vector<double> reals(table.rvalues, table.rvalues + kNumParms);
  ints.resize(500, 99);
  reals.resize(500, 99.0);
  const int32_t count = 500;
  RECTOLS(tpo, &count, reals.data(), ints.data());
  EXPECT_EQ(tpo->ITRSLW, 1);
  EXPECT_EQ(tpo->ILFTOL, 2e-6);
  EXPECT_EQ(tpo->HEUCUT, 0);
  const int32_t none = -3;
  RECTOLS(tpo, &none, reals.data(), ints.data());
  EXPECT_EQ(tpo->ITRSLW, 1);
}

}  // namespace
