// Reading SMPS file sets: app0110, the public sets and our farmer and newsvendor sets read with
// their counts, the reader's error table as one-line faults of app0110 (each with its code and
// the line ZKgetFileError gives), the line layer's edge cases, and the names the SMPS writers use.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "model/solver_model.h"
#include "model/stoc_record.h"
#include "stochastic/smps_lines.h"
#include "stochastic/smps_read.h"
#include "tests/support/model_fixture.h"
#include "tests/support/temp_folder.h"
#include "zunka.h"

namespace {

// Reads SMPS and SMPI file sets into a model and checks the counts, names and values that arrive,
// and the error code and line number when a file is faulty. Most fault tests follow one path:
// lines_of loads a good fixture, one passage is changed, joined text goes to a temporary folder
// and the copy is read like any other set. A fresh model precedes each read in the loops over sets
// and faults, so nothing from one read reaches the next. The later tests go below the exports, to
// the STOCH reader, the writers' names and finally the line layer alone.
const std::string kDir = std::string(ZK_TEST_FIXTURE_DIR) + "/stochastic/";
constexpr int kFreeMps = 0;

// Binary mode keeps carriage returns in the lines, so a copy of a file has the same line ends as
// the fixture.
std::vector<std::string> lines_of(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Puts a line feed after every line, the last one included, even where the fixture's file ended
// without one.
std::string joined(const std::vector<std::string> &lines) {
  std::string text;
  for (const std::string &line : lines) text += line + "\n";
  return text;
}

// The log arrives in pieces, so each is appended to the string whose address was registered as the
// user pointer.
int collect_log(void *, const char *text, void *user) {
  *static_cast<std::string *>(user) += text;
  return 0;
}

class SmpsRead : public ModelFixture {
 protected:
  int read_set(const std::string &base, int format = kFreeMps) {
    return ZKreadSMPSFile(model, (base + ".cor").c_str(), (base + ".time").c_str(),
                          (base + ".stoch").c_str(), format);
  }
  int info(int item) {
    int value = -1;
    EXPECT_EQ(ZKgetStocInfo(model, item, -1, &value), 0) << item;
    return value;
  }
  // Starts from NAN because a comparison with NAN fails: a right-hand side that was not delivered
  // cannot pass as a value.
  double rhs_of(SolverModel *m, const char *row) {
    int i = -1;
    EXPECT_EQ(ZKgetConstraintIndex(m, row, &i), 0) << row;
    char type = 0;
    double rhs = NAN;
    EXPECT_EQ(ZKgetLPConstraintDatai(m, i, &type, &rhs, nullptr, nullptr, nullptr), 0);
    return rhs;
  }
  // The right-hand side of `row` in scenario k's model.
  double scenario_rhs(int k, const char *row) {
    // Builds a model of scenario k, copies the one number needed and deletes the model again, so
    // callers get a plain value and own nothing.
    int error = -1;
    SolverModel *s = ZKgetScenarioModel(model, k, &error);
    EXPECT_EQ(error, 0);
    const double rhs = s ? rhs_of(s, row) : NAN;
    ZKdeleteModel(&s);
    return rhs;
  }
  // Returns the stored message and writes the line number through the pointer. The buffer starts
  // zeroed, so an absent message gives an empty string.
  std::string file_error(int *line) {
    char text[ZK_FILE_ERROR_TEXT_SIZE] = {};
    EXPECT_EQ(ZKgetFileError(model, line, text), 0);
    return text;
  }
};

TEST_F(SmpsRead, App0110ReadsWithItsLogLinesCountsNamesAndAddedScenarioValues) {
  std::string log;
  // The log function and the print level must be set before the read, since the lines tested below
  // are written while the files are read.
  ASSERT_EQ(ZKsetModelLogfunc(model, collect_log, &log), 0);
  ASSERT_EQ(ZKsetModelStocIntParameter(model, ZK_IPARAM_STOC_PRINT_LEVEL, 2), 0);
  ASSERT_EQ(read_set(kDir + "app0110"), 0);
  for (const char *expected :
       {"\nReading core model in MPS format from ",
        "Core model has 25 cons, 60 vars, 96 nzs and 4 integers.\n",
        "\nReading time structure from ", "Core model contains 3 explicit stages.\n",
        "\nReading stochastic data from "})
    EXPECT_NE(log.find(expected), std::string::npos) << expected << "\n" << log;
  EXPECT_EQ(info(ZK_IINFO_STOC_NUM_STAGES), 3);
  EXPECT_EQ(info(2220), 9);   // scenarios
  // One root, three nodes in the middle stage and nine leaves.
  EXPECT_EQ(info(2223), 13);  // nodes
  EXPECT_EQ(info(ZK_IINFO_NUM_SPARS), 16);
  for (int k = 0; k < 9; ++k) {
    double p = 0;
    ASSERT_EQ(ZKgetProbabilityByScenario(model, k, &p), 0);
    EXPECT_EQ(p, 0.111 / 0.999) << k;  // 0.11111111111111112: the file's 0.111, normalised
  }
  // The value -9 is used because -1 is a real answer, the parent of a scenario that branches from
  // the root.
  int parent = -9, stage = -9;
  ASSERT_EQ(ZKgetScenario(model, 1, &parent, &stage, nullptr, nullptr, nullptr, nullptr, nullptr,
                          nullptr, nullptr),
            0);
  // Scenario 1 follows scenario 0 through stages 0 and 1 and parts from it at stage 2, while
  // scenario 3 opens a new branch at stage 1.
  EXPECT_EQ(parent, 0);
  EXPECT_EQ(stage, 2);
  ASSERT_EQ(ZKgetScenario(model, 3, &parent, &stage, nullptr, nullptr, nullptr, nullptr, nullptr,
                          nullptr, nullptr),
            0);
  EXPECT_EQ(parent, -1);
  EXPECT_EQ(stage, 1);
  char name[ZK_STOC_NAME_SIZE] = {};
  // Indices count from 0 and the file's names from 1, so index 4 is SCEN05 and stage 2 is STAGE-3.
  ASSERT_EQ(ZKgetScenarioName(model, 4, name), 0);
  EXPECT_STREQ(name, "SCEN05");
  ASSERT_EQ(ZKgetStageName(model, 2, name), 0);
  EXPECT_STREQ(name, "STAGE-3");
  int index = -1;
  ASSERT_EQ(ZKgetStageIndex(model, "ROOT", &index), 0);
  EXPECT_EQ(index, 0);
  // ADD: the core's value plus the scenario's.
  EXPECT_NEAR(scenario_rhs(0, "D00102"), 2.0, 1e-12);
  EXPECT_NEAR(scenario_rhs(0, "D00402"), 2.0, 1e-12);
  EXPECT_NEAR(scenario_rhs(0, "D00103"), 3.0, 1e-12);
  EXPECT_NEAR(scenario_rhs(1, "D00103"), 2.0, 1e-12);
  StocData *sd = model->stoc_data;
  // The names are kept without their folder, although the read was given full paths.
  EXPECT_EQ(sd->core_file, "app0110.cor");
  EXPECT_EQ(sd->time_file, "app0110.time");
  EXPECT_EQ(sd->stoc_file, "app0110.stoch");
  EXPECT_EQ(sd->time_problem_name, "APP");
  EXPECT_EQ(sd->stoc_problem_name, "APP");
  EXPECT_EQ(sd->last_error, 0);
}

// Expected counts of one set, the root included among the nodes: a two-stage set with three
// scenarios has 1 + 3 = 4.
struct SetCase {
  const char *base;
  int format;
  int stages, scenarios, nodes;
};

TEST_F(SmpsRead, PublicSetsAndOurFarmerAndNewsvendorReadWithTheirCounts) {
  // bug: lower-case names, short indentation, trailing blanks, CRLF lines and no line feed
  // after the core's ENDATA. newsvendor: an explicit TIME file whose first period has no row.
  const SetCase cases[] = {{"smps/KandW3R", kFreeMps, 3, 9, 13},
                           {"smps/app0110R", kFreeMps, 3, 9, 13},
                           {"smps/bug", kFreeMps, 2, 2, 3},
                           {"smps/farmer", kFreeMps, 2, 3, 4},
                           {"smps/newsvendor", kFreeMps, 2, 3, 4}};
  for (const SetCase &c : cases) {
    fresh();
    ASSERT_EQ(read_set(kDir + c.base, c.format), 0) << c.base;
    EXPECT_EQ(info(ZK_IINFO_STOC_NUM_STAGES), c.stages) << c.base;
    EXPECT_EQ(info(2220), c.scenarios) << c.base;
    EXPECT_EQ(info(2223), c.nodes) << c.base;
  }
  // The newsvendor's demand is one INDEP parameter of three outcomes.
  int n = 0, row = -9, col = 0;
  double probs[3] = {}, values[3] = {};
  ASSERT_EQ(ZKgetDiscreteIndep(model, 0, nullptr, nullptr, &row, &col, nullptr, &n, probs, values,
                               nullptr),
            0);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(row, 1);
  // The column -5 stands for the right-hand side, so the random value is that of row 1, DEMAND.
  EXPECT_EQ(col, -5);
  EXPECT_EQ(std::vector<double>(values, values + 3), (std::vector<double>{50, 100, 250}));
  EXPECT_EQ(std::vector<double>(probs, probs + 3), (std::vector<double>{0.3, 0.4, 0.3}));
  // The third outcome replaces the core's value, so the tolerance can be zero.
  EXPECT_NEAR(scenario_rhs(2, "DEMAND"), 250, 0);
  // The farmer's yields are one block of three realizations of three entries.
  fresh();
  ASSERT_EQ(read_set(kDir + "smps/farmer"), 0);
  int stage = -1, entries = 0;
  ASSERT_EQ(ZKgetDiscreteBlocks(model, 0, nullptr, &stage, &n, nullptr, nullptr), 0);
  EXPECT_EQ(stage, 1);
  EXPECT_EQ(n, 3);
  // Asks for the last of the three realizations. The values array is reused and has room for
  // exactly its three entries.
  ASSERT_EQ(ZKgetDiscreteBlockOutcomes(model, 0, 2, &entries, nullptr, nullptr, nullptr, values),
            0);
  EXPECT_EQ(entries, 3);
  EXPECT_EQ(std::vector<double>(values, values + 3), (std::vector<double>{2, 2.4, 16}));
}

// An instruction-list core: the TIME file gives its parameter a period and a core value, the
// STOCH file names the parameter by INST.
TEST_F(SmpsRead, SmpiSetReadsItsParameterAndItsOutcomes) {
  const std::string base = kDir + "smps/newsvendor_mpi";
  ASSERT_EQ(ZKreadSMPIFile(model, (base + ".mpi").c_str(), (base + ".time").c_str(),
                           (base + ".stoch").c_str()),
            0);
  int stage = -1;
  double value = 0;
  // Both numbers come from the SPARS section of the TIME file, whose line puts D into the period
  // MARKET with the value 100.
  ASSERT_EQ(ZKgetStocParData(model, &stage, &value), 0);
  EXPECT_EQ(stage, 1);
  EXPECT_EQ(value, 100);
  EXPECT_EQ(info(2220), 3);
  int n = 0, col = 0, stv = -1;
  ASSERT_EQ(ZKgetDiscreteIndep(model, 0, nullptr, nullptr, nullptr, &col, &stv, &n, nullptr,
                               nullptr, nullptr),
            0);
  // The column -8 marks an instruction-list parameter in place of a matrix position, and the
  // parameter itself is then given by its index, 0.
  EXPECT_EQ(col, -8);
  EXPECT_EQ(stv, 0);
  EXPECT_EQ(n, 3);
  // Faults of a set around an instruction-list core, each one change of the fixture.
  const struct {
    const char *what, *ext;
    std::string from, to;
    int code;
  } faults[] = {
      {"no SPARS section", "time", "SPARS\n    D         MARKET         100\n", "",
       ZKERR_STOC_PARAM_NOT_IN_TIME},
      {"a parameter given twice", "time", "    D         MARKET         100\n",
       "    D         MARKET         100\n    D         MARKET         100\n",
       ZKERR_STOC_CORE_TIME_MISMATCH},
      {"unknown parameter", "stoch", "INST      D               50", "INST      Q               50",
       ZKERR_INDEX_OUT_OF_RANGE},
      {"INST without its name", "stoch", "    INST      D               50   MARKET         0.3",
       "    INST", ZKERR_STOC_MPI_STOC_ERROR},
      // A right-hand side of an instruction-list core has no place in a scenario.
      {"right-hand side in a scenario", "stoch",
       "INDEP         DISCRETE\n    INST      D               50   MARKET         0.3\n"
       "    INST      D              100   MARKET         0.4\n"
       "    INST      D              250   MARKET         0.3\n",
       "SCENARIOS     DISCRETE\n SC S1 ROOT 1 MARKET\n    RHS  DEMAND  5\n",
       ZKERR_STOC_MPI_STOC_ERROR},
  };
  for (const auto &f : faults) {
    fresh();
    zktest::TempFolder folder;
    // All three files are written each time, since the reader needs the complete set, but only the
    // one with the case's extension is changed.
    for (const char *ext : {"mpi", "time", "stoch"}) {
      std::string text = joined(lines_of(base + "." + ext));
      if (std::string(ext) == f.ext) {
        const size_t at = text.find(f.from);
        // If the fixture no longer contains the passage, the test stops here instead of reading an
        // unchanged set.
        ASSERT_NE(at, std::string::npos) << f.what;
        text.replace(at, f.from.size(), f.to);
      }
      folder.write(std::string("set.") + ext, text);
    }
    EXPECT_EQ(ZKreadSMPIFile(model, folder.file("set.mpi").c_str(), folder.file("set.time").c_str(),
                             folder.file("set.stoch").c_str()),
              f.code)
        << f.what;
  }
}

TEST_F(SmpsRead, WithoutTimeFileOnlyTheCoreIsRead) {
  const std::string stoch = kDir + "app0110.stoch";
  // The STOCH path is valid and still has no effect: without stages there is nothing to attach
  // scenarios to, so the read succeeds with no stages and no scenarios.
  ASSERT_EQ(ZKreadSMPSFile(model, (kDir + "app0110.cor").c_str(), nullptr, stoch.c_str(), kFreeMps),
            0);
  EXPECT_EQ(model->num_rows, 25);
  EXPECT_EQ(model->stoc_data->structure.stage_count, 0);
  EXPECT_FALSE(model->stoc_data->structure.flags & kStocDecomposed);
  EXPECT_EQ(model->stoc_data->event_tree.scenario_count, 0);
}

// One fault of a file of app0110: the file ("cor", "time", "stoch"), the line (counted from 1)
// replaced by `text`, or removed when `remove` is set.
struct Fault {
  const char *what;
  const char *file;
  // A negative number picks the last line, whatever the length of the file.
  int line;
  const char *text;
  bool remove;
  int code;
  int error_line;  // -1: the last line of the faulty file
};

TEST_F(SmpsRead, OneLineFaultsOfApp0110GiveTheirCodesAndLines) {
  // Both strings must outlive the table, which keeps only pointers to their characters. They are
  // 279 and 267 characters long, over the limit of 255. The blanks in the second count too,
  // because a character follows them.
  const std::string long_line = "    RHS       D00102          -0.667   " + std::string(240, 'x');
  const std::string long_periods = "PERIODS       LP" + std::string(250, ' ') + "x";
  const Fault faults[] = {
      {"first line", "stoch", 1, "XXX           APP", false, ZKERR_STOC_MISSING_TOKEN, 1},
      {"unknown parent", "stoch", 3, " SC SCEN01    NOPE             0.111   STAGE-2", false,
       ZKERR_STOC_MISSING_ROOT, 3},
      {"unknown period", "stoch", 3, " SC SCEN01    ROOT             0.111   STAGE-9", false,
       ZKERR_INDEX_OUT_OF_RANGE, 3},
      {"scenario twice", "stoch", 20, " SC SCEN01    SCEN01           0.111   STAGE-3", false,
       ZKERR_INTERNAL_ERROR, 20},
      {"no ENDATA", "stoch", -1, "", true, ZKERR_STOC_STOC_ERROR, -1},
      {"unknown row", "stoch", 4, "    RHS       D00999          1.0", false,
       ZKERR_ROW_TOKEN_NOT_FOUND, 4},
      {"line over 255", "stoch", 4, long_line.c_str(), false, ZKERR_STOC_STOC_ERROR, 4},
      {"unknown column", "time", 3, "    ZZZ       K01                      ROOT", false,
       ZKERR_STOC_TIME_ERROR, 3},
      {"TIME without ENDATA", "time", 6, "", true, ZKERR_STOC_TIME_ERROR, 5},
      {"periods out of order", "time", 4, "    I00103    D00103                   STAGE-2", false,
       ZKERR_STOC_BAD_TEMPORAL_ORDER, 0},
      {"TIME line over 255", "time", 2, long_periods.c_str(), false, ZKERR_STOC_TIME_ERROR, 2},
  };
  for (const Fault &f : faults) {
    fresh();
    zktest::TempFolder folder;
    for (const char *ext : {"cor", "time", "stoch"}) {
      std::vector<std::string> lines = lines_of(kDir + "app0110." + ext);
      if (std::string(ext) == f.file) {
        const size_t at = f.line < 0 ? lines.size() - 1 : static_cast<size_t>(f.line - 1);
        if (f.remove)
          lines.erase(lines.begin() + static_cast<long>(at));
        else
          lines[at] = f.text;
        if (std::string(ext) == "time" && f.code == ZKERR_STOC_BAD_TEMPORAL_ORDER)
          lines[4] = "    I00102    D00102                   STAGE-3";
      }
      folder.write(std::string("app0110.") + ext, joined(lines));
    }
    EXPECT_EQ(read_set(folder.file("app0110")), f.code) << f.what;
    int line = -9;
    file_error(&line);
    // For the removed ENDATA the expected line is counted in the file as written, where one line
    // is gone. The reader notices the fault only after reading the last line that is left.
    const int expected =
        f.error_line >= 0
            ? f.error_line
            : static_cast<int>(lines_of(folder.file(std::string("app0110.") + f.file)).size());
    EXPECT_EQ(line, expected) << f.what;
    // The code must also stay in the model's stochastic record after the call has returned it.
    EXPECT_EQ(model->stoc_data->last_error, f.code) << f.what;
  }
}

TEST_F(SmpsRead, MissingFilesGiveTheirOpenCodes) {
  zktest::TempFolder folder;
  // The folder exists and is empty, so the absent paths fail at opening the file and not at an
  // earlier step.
  const std::string present = kDir + "app0110", absent = folder.file("none");
  // One file is absent in each case and the other two are good, so the code tells which of the
  // three could not be opened.
  const struct {
    std::string core, time, stoch;
    int code;
  } cases[] = {{absent, present, present, ZKERR_STOC_CANNOT_OPEN_CORE},
               {present, absent, present, ZKERR_STOC_CANNOT_OPEN_TIME},
               {present, present, absent, ZKERR_STOC_CANNOT_OPEN_STOC}};
  for (const auto &c : cases) {
    fresh();
    EXPECT_EQ(ZKreadSMPSFile(model, (c.core + ".cor").c_str(), (c.time + ".time").c_str(),
                             (c.stoch + ".stoch").c_str(), kFreeMps),
              c.code);
  }
}

// Faults the reader guards against beyond the table: each file is a fixture's with one change.
TEST_F(SmpsRead, LongBlockNamesEmptyExplicitSectionsAndBadSectionOrdersAreRefused) {
  const struct {
    const char *what, *base, *ext;
    // Strings and not character pointers, because some replacements begin with a NUL byte. Those
    // are built with an explicit length, such as 6 for the NUL and STOCH; without it the text
    // would end before its first character.
    std::string from, to;
    int code, error_line;
  } cases[] = {
      {"block name of 16", "smps/farmer", "stoch", " BL YIELD ", " BL YIELD67890123456 ",
       ZKERR_STOC_STOC_ERROR, 3},
      {"ROWS without entries", "smps/newsvendor", "time",
       "    SOLD      MARKET\n    DEMAND    MARKET\n", "", ZKERR_STOC_TIME_ERROR, 0},
      {"CHANCE first", "smps/newsvendor", "stoch", "INDEP         DISCRETE", "CHANCE",
       ZKERR_STOC_STOC_ERROR, 2},
      {"entry before BL", "smps/farmer", "stoch", " BL YIELD     SELL      0.333333333333\n", "",
       ZKERR_INTERNAL_ERROR, 3},
      {"only NAME and ENDATA", "smps/newsvendor", "stoch",
       "INDEP         DISCRETE\n    RHS       DEMAND          50   MARKET         0.3\n"
       "    RHS       DEMAND         100   MARKET         0.4\n"
       "    RHS       DEMAND         250   MARKET         0.3\n",
       "", ZKERR_STOC_STOC_ERROR, 2},
      // Data without a field: the pre-scan of the scenario names, and the main passes, once
      // read a null first field.
      {"a line that begins with a NUL byte", "smps/newsvendor", "stoch",
       "    RHS       DEMAND         100", std::string("\0SC  S1  ROOT  1  MARKET", 24),
       ZKERR_STOC_STOC_ERROR, 4},
      {"a first line that begins with a NUL byte", "smps/newsvendor", "stoch",
       "STOCH         NEWSVENDOR", std::string("\0STOCH", 6), ZKERR_STOC_MISSING_TOKEN, 1},
      {"a TIME line that begins with a NUL byte", "smps/newsvendor", "time", "    MARKET\n",
       std::string("\0    MARKET\n", 12), ZKERR_STOC_TIME_ERROR, 4},
  };
  for (const auto &c : cases) {
    fresh();
    zktest::TempFolder folder;
    for (const char *ext : {"cor", "time", "stoch"}) {
      std::string text = joined(lines_of(kDir + c.base + "." + ext));
      if (std::string(ext) == c.ext) {
        const size_t at = text.find(c.from);
        // Keeps a case from passing or failing for the wrong reason when its passage is not in the
        // fixture.
        ASSERT_NE(at, std::string::npos) << c.what;
        text.replace(at, c.from.size(), c.to);
      }
      folder.write(std::string("set.") + ext, text);
    }
    EXPECT_EQ(read_set(folder.file("set")), c.code) << c.what;
    int line = -9;
    file_error(&line);
    EXPECT_EQ(line, c.error_line) << c.what;
  }
}

// The modify word MULTIPLY is built: a scenario's value multiplies the core's.
TEST_F(SmpsRead, MultiplyScalesTheCoreValues) {
  zktest::TempFolder folder;
  for (const char *ext : {"cor", "time", "stoch"}) {
    std::string text = joined(lines_of(kDir + "app0110." + ext));
    // Only the modify word changes; the scenarios' numbers stay as they are and get another
    // meaning.
    if (std::string(ext) == "stoch") text.replace(text.find("ADD"), 3, "MULTIPLY");
    folder.write(std::string("app0110.") + ext, text);
  }
  ASSERT_EQ(read_set(folder.file("app0110")), 0);
  // The core model keeps its own right-hand side of 2.667, so the product can be formed from it.
  // Scenario 0 then has 2.667 * -0.667, about -1.779, where ADD gives 2.
  const double core = rhs_of(model, "D00102");
  EXPECT_NEAR(scenario_rhs(0, "D00102"), core * -0.667, 1e-12);
}

// An objective name as the first row of the first period stands for row 0.
TEST_F(SmpsRead, ObjectiveAsFirstRowOfAPeriodIsRowZero) {
  zktest::TempFolder folder;
  for (const char *ext : {"cor", "time", "stoch"}) {
    std::string text = joined(lines_of(kDir + "app0110." + ext));
    // The blank after K01 is part of the search and makes it four characters, the length of COST,
    // so the fields behind it do not move.
    if (std::string(ext) == "time") text.replace(text.find("K01 "), 4, "COST");
    folder.write(std::string("app0110.") + ext, text);
  }
  ASSERT_EQ(read_set(folder.file("app0110")), 0);
  // The first period still begins at row 0 and the stages share out the core's 25 rows as 9 + 4 +
  // 12.
  EXPECT_EQ(model->stoc_data->structure.rows_in_stage, (std::vector<int>{9, 4, 12}));
}

// A failed STOCH read drops the events it had not finished: the next read does not add them.
TEST_F(SmpsRead, UnfinishedEventsOfAFailedReadAreDropped) {
  const std::string base = kDir + "smps/newsvendor";
  // Core and stages are read without a STOCH file, so that the STOCH reader can then be called
  // twice on the same record.
  ASSERT_EQ(
      ZKreadSMPSFile(model, (base + ".cor").c_str(), (base + ".time").c_str(), nullptr, kFreeMps),
      0);
  zktest::TempFolder folder;
  // Two outcomes of DEMAND are read before the third line names an unknown row, so the failure
  // comes while an event is still being collected.
  const std::string bad = folder.write(
      "bad.stoch",
      "STOCH\nINDEP         DISCRETE\n    RHS       DEMAND          50   MARKET   0.3\n"
      "    RHS       DEMAND         100   MARKET   0.4\n    RHS       NOPE    1\n");
  EXPECT_EQ(spexio_read_stoch(model->stoc_data, bad.c_str()), ZKERR_ROW_TOKEN_NOT_FOUND);
  ASSERT_EQ(spexio_read_stoch(model->stoc_data, (base + ".stoch").c_str()), 0);
  // Outcomes left over from the failed read would show here as a second event or below as more
  // than three outcomes.
  EXPECT_EQ(model->stoc_data->event_tree.event_count, 1);
  int n = 0;
  ASSERT_EQ(ZKgetDiscreteIndep(model, 0, nullptr, nullptr, nullptr, nullptr, nullptr, &n, nullptr,
                               nullptr, nullptr),
            0);
  EXPECT_EQ(n, 3);
}

TEST_F(SmpsRead, WriterNamesOfPositionsAndOfModelsWithoutNames) {
  // One row and three columns with one coefficient each, loaded without names, so the writers have
  // to make up their own.
  const double cost[3] = {1, 1, 1}, rhs[1] = {1}, values[3] = {1, 1, 1};
  const int begin[4] = {0, 1, 2, 3}, rows[3] = {0, 0, 0};
  ASSERT_EQ(ZKloadLPData(model, 1, 3, 1, 0, cost, rhs, "L", 3, begin, nullptr, values, rows,
                         nullptr, nullptr),
            0);
  char name[ZK_STOC_NAME_SIZE] = {};
  // Negative indices stand for positions outside the matrix and get fixed names, such as RHS1 for
  // column -5. Ordinary indices give a letter and seven digits, so column 2 becomes C0000002.
  // Negative numbers without a meaning are refused.
  const struct {
    bool row;
    int index;
    int code;
    const char *name;
  } cases[] = {{false, -5, 0, "RHS1"},    {false, -3, ZKERR_COLUMN_INDEX_OUT_OF_RANGE, ""},
               {false, 2, 0, "C0000002"}, {true, -4, 0, "OBJ1"},
               {true, -2, 0, "BND1"},     {true, -7, ZKERR_ROW_INDEX_OUT_OF_RANGE, ""},
               {true, 0, 0, "R0000000"}};
  for (const auto &c : cases) {
    // Cleared before each call, so the empty name expected of a refused index shows that nothing
    // was written.
    name[0] = '\0';
    const int rc =
        c.row ? spexio_row_name(model, c.index, name) : spexio_column_name(model, c.index, name);
    EXPECT_EQ(rc, c.code) << c.row << " " << c.index;
    EXPECT_STREQ(name, c.name) << c.row << " " << c.index;
  }
  // With a model read from files the same positions carry the files' names, so -5 gives RHS where
  // the nameless model gave RHS1.
  fresh();
  ASSERT_EQ(read_set(kDir + "app0110"), 0);
  ASSERT_EQ(spexio_column_name(model, -5, name), 0);
  EXPECT_STREQ(name, "RHS");
  ASSERT_EQ(spexio_row_name(model, -4, name), 0);
  EXPECT_STREQ(name, "COST");
  ASSERT_EQ(spexio_row_name(model, -1, name), 0);
  EXPECT_STREQ(name, "BOUND1");
}

// The line layer on its own.
class LineLayer : public ::testing::Test {
 protected:
  // The data lines of `text` with their numbers, split into six fields.
  std::vector<std::pair<int, std::vector<std::string>>> read_all(const std::string &text) {
    const std::string path = folder.write("lines.txt", text);
    LineFile in;
    // Binary mode again, so that the carriage returns of the test texts reach the line layer on
    // every platform.
    in.file = std::fopen(path.c_str(), "rb");
    std::vector<std::pair<int, std::vector<std::string>>> lines;
    for (;;) {
      // The chunk and the reader live in one LineFile through the whole loop, because a block read
      // from the file can hold several lines and part of another.
      spexio_read_line(in.file, &in.chunk, &in.reader);
      if (!in.has_line()) break;
      spexio_split_six_fields(&in.reader);
      std::vector<std::string> fields;
      for (int k = 0; k < in.reader.count; ++k) fields.emplace_back(in.reader.fields[k]);
      // The number counts the file's lines, skipped ones included, which is what error messages
      // need.
      lines.emplace_back(in.chunk.line_number, fields);
    }
    return lines;
  }
  zktest::TempFolder folder;
};

TEST_F(LineLayer, LineEndsCommentsFieldsAndChunkBoundaries) {
  using Lines = std::vector<std::pair<int, std::vector<std::string>>>;
  EXPECT_EQ(read_all("A B\r\n* note\n \t \n   *x y\r\nlast"),
            (Lines{{1, {"A", "B"}}, {4, {"*x", "y"}}, {5, {"last"}}}));
  // The seventh field is dropped without an error.
  EXPECT_EQ(read_all("1 2 3 4 5 6 7\n"), (Lines{{1, {"1", "2", "3", "4", "5", "6"}}}));
  // A line that crosses the end of the first chunk comes whole from the next one.
  const std::string filler(kLineChunkSize - 5, ' ');
  const Lines crossing = read_all("*" + filler + "\nCROSS ING\n");
  // The filler line is itself a comment, so only the line after it is returned, with number 2.
  ASSERT_EQ(crossing.size(), 1u);
  EXPECT_EQ(crossing[0], (std::pair<int, std::vector<std::string>>{2, {"CROSS", "ING"}}));
  // The last line without a line feed, beginning a new chunk.
  const Lines last = read_all("*" + filler + "\nFINAL");
  EXPECT_EQ(last, (Lines{{2, {"FINAL"}}}));
}

TEST_F(LineLayer, TimePrescanSeesKeywordsInTheFirstColumnOnly) {
  // Writes the text to a file and runs only the counting pass over it, so the counts can be seen
  // without a model.
  auto prescan = [&](const std::string &text, TimeCounts *counts) {
    LineFile in;
    in.file = std::fopen(folder.write("t.time", text).c_str(), "rb");
    return spexio_section_keyword(in.file, &in.chunk, &in.reader, counts);
  };
  TimeCounts counts;
  // The indented PERIODS opens nothing; a period whose name begins with "SP" in the first
  // column opens the stochastic parameters.
  ASSERT_EQ(prescan("TIME X\n PERIODS\n    C0 R0 P0\nPERIODS LP\n    C1 R1 P1\n    C2 R2 P2\n"
                    "SPOT\n    A B\nENDATA\n",
                    &counts),
            0);
  // C1 and C2 are counted; C0 stands below the indented PERIODS, which is not taken as a section.
  EXPECT_EQ(counts.periods, 2);
  // The line A B below SPOT is the one parameter counted.
  EXPECT_EQ(counts.stoc_pars, 1);
  EXPECT_EQ(counts.explicit_form, 0);
  // ROWS needs EXPLICIT periods; a line indented by a tab is tested, one indented by a blank
  // is not.
  EXPECT_EQ(prescan("PERIODS LP\n    C1 R1 P1\n ROWS\n", &counts), 0);
  EXPECT_EQ(prescan("PERIODS LP\n    C1 R1 P1\n\tROWS\n", &counts), ZKERR_STOC_TIME_ERROR);
  ASSERT_EQ(prescan("PERIODS EXPLICIT\n    P1\nROWS\n    R1 P1\nCOLUMNS\n    C1 P1\n    C2 P1\n",
                    &counts),
            0);
  EXPECT_EQ(counts.explicit_form, 1);
  // One line stands below ROWS and two below COLUMNS, each counted for its own section.
  EXPECT_EQ(counts.rows, 1);
  EXPECT_EQ(counts.cols, 2);
}

}  // namespace
