// The STATS report on models that the engine compiles and generates: the exact report of a
// transport model, a production model and a nonlinear one; the counts against an independent
// count of the MPS file that the library writes for the same loaded model; and the edge cases
// of the counting, the coefficient range and its poor-scaling warning.
#include "engine/display/model_statistics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/names.h"
#include "engine/display/solver_model_copy.h"
#include "tests/engine/display/display_models.h"
#include "tests/engine/display/generated_copy.h"
#include "tests/support/temp_folder.h"

namespace {

using Lines = std::vector<std::string>;

class ModelStatistics : public GeneratedCopy {
 protected:
  Lines stats() {
    OutputCapture out(e.tpo);
    MODSTATS(e.work, e.tpo);
    return out.lines();
  }
  std::string rowName(int32_t i) const {
    char name[64];
    int32_t length = sizeof name;
    ROWNAME(e.work, e.tpo, &i, name, &length);
    return std::string(name, static_cast<size_t>(length));
  }
  std::string variableName(int32_t j) const {
    char name[64];
    int32_t length = sizeof name;
    VARNAME(e.work, e.tpo, &j, name, &length);
    return std::string(name, static_cast<size_t>(length));
  }
};

TEST_F(ModelStatistics, TheTransportModelReport) {
  ASSERT_TRUE(generate(kTransportModel)) << screen();
  EXPECT_EQ(stats(),
            (Lines{"", " Rows=       6 Vars=       6  ( all are linear)",
                   " Integer vars=       0 Binary vars=       0",
                   " Nonzeros=       23 Const nonz=       12(       12 are +- 1) Density= 0.548",
                   " Smallest and largest elements in abs value=    1.00000        40.0000",
                   " No. < :       2 No. =:       3 No. > :       0, Obj= MIN, GUBs <=       3",
                   " Single cols=    0", ""}));
}

// 17 nonzeros: 11 stored entries, five right-hand sides and the objective constant. The GUB
// weights are 6 on LABOR, MIX and MIN and 3 on the capacity rows, the total 18: three rows
// cover it, which leaves 6 - 3 - 1 = 2.
TEST_F(ModelStatistics, TheProductionModelReport) {
  ASSERT_TRUE(generate(kProductionModel)) << screen();
  EXPECT_EQ(stats(),
            (Lines{"", " Rows=       6 Vars=       3  ( all are linear)",
                   " Integer vars=       2 Binary vars=       1",
                   " Nonzeros=       17 Const nonz=        9(        7 are +- 1) Density= 0.708",
                   " Smallest and largest elements in abs value=   0.400000E-02    120.000",
                   " No. < :       3 No. =:       0 No. > :       2, Obj= MAX, GUBs <=       2",
                   " Single cols=    1", ""}));
}

// Both columns sit in the nonlinear objective and in CAP's product: entries -1, LABOR's and
// -3 each; 6 entries and two right-hand sides make 8 nonzeros over 3 x 3.
TEST_F(ModelStatistics, TheNonlinearProductionModelReport) {
  ASSERT_TRUE(generate(kNonlinearProductionModel)) << screen();
  EXPECT_EQ(
      stats(),
      (Lines{" Rows=       3 Vars=       2", " Integer vars=       1 Binary vars=       0",
             " Nonl rows=       2 Nonl vars=       2 Nonl constraints=       1",
             " Nonzeros=        8 Constraint nonz=        4 Density=0.889",
             " Smallest and largest elements in abs value=    1.00000        1500.00",
             " No. < :       2 No. =:       0 No. > :       0, Obj= MAX Single cols=    0", ""}));
}

// ---- The counts against the MPS file of the same loaded model ----

// What an MPS file holds, counted from its text alone.
struct MpsCounts {
  std::string objective;
  bool maximized = false;
  std::map<std::string, char> row_types;  // constraint rows
  std::map<std::string, std::vector<std::pair<std::string, double>>> columns;
  std::vector<std::string> column_order;
  std::set<std::string> integers;
  std::set<std::string> binaries;
  std::vector<std::pair<std::string, double>> rhs;

  explicit MpsCounts(const std::string &path) {
    std::ifstream in(path);
    std::string line, section;
    bool integer_section = false;
    while (std::getline(in, line)) {
      if (line.rfind("*    MAX", 0) == 0) maximized = true;
      if (line.empty() || line[0] == '*') continue;
      std::istringstream words(line);
      std::vector<std::string> w;
      for (std::string t; words >> t;) w.push_back(t);
      if (line[0] != ' ') {
        section = w[0];
        continue;
      }
      if (section == "ROWS") {
        if (w[0] == "N") {
          objective = w[1];
        } else {
          row_types[w[1]] = w[0][0];
        }
      } else if (section == "COLUMNS") {
        if (w.size() >= 3 && w[1] == "'MARKER'") {
          integer_section = w[2] == "'INTORG'";
          continue;
        }
        if (columns.count(w[0]) == 0) column_order.push_back(w[0]);
        for (size_t k = 1; k + 1 < w.size(); k += 2) {
          columns[w[0]].emplace_back(w[k], std::strtod(w[k + 1].c_str(), nullptr));
        }
        if (integer_section) integers.insert(w[0]);
      } else if (section == "RHS") {
        for (size_t k = 1; k + 1 < w.size(); k += 2) {
          rhs.emplace_back(w[k], std::strtod(w[k + 1].c_str(), nullptr));
        }
      } else if (section == "BOUNDS" && w[0] == "BV") {
        binaries.insert(w[2]);
        integers.insert(w[2]);
      }
    }
  }
};

// The number after `label` in the first line of the report that holds it.
double after(const Lines &report, const std::string &label) {
  for (const std::string &line : report) {
    if (const size_t p = line.find(label); p != std::string::npos) {
      return std::strtod(line.c_str() + p + label.size(), nullptr);
    }
  }
  ADD_FAILURE() << "no " << label;
  return -1.0;
}

// The two magnitudes of the report.
std::pair<double, double> magnitudes(const Lines &report) {
  for (const std::string &line : report) {
    if (const size_t p = line.find("abs value="); p != std::string::npos) {
      char *end = nullptr;
      const double smallest = std::strtod(line.c_str() + p + 10, &end);
      return {smallest, std::strtod(end, nullptr)};
    }
  }
  ADD_FAILURE() << "no magnitudes";
  return {-1.0, -1.0};
}

TEST_F(ModelStatistics, TheCountsAgreeWithTheModelsMpsFile) {
  const Lines *models[] = {&kTransportModel, &kProductionModel, &kAssignmentModel};
  for (const Lines *model : models) {
    SCOPED_TRACE((*model)[0]);
    ASSERT_TRUE(generate(*model)) << screen();
    zktest::TempFolder folder;
    const std::string path = folder.path() + "/model.mps";
    ASSERT_EQ(ZKwriteMPSFile(static_cast<SolverModel *>(e.tpo->SOLVMODEL), path.c_str(), 0), 0);
    const MpsCounts mps(path);
    const Lines report = stats();

    int64_t entries = 0, constraint_entries = 0, unit = 0, single = 0;
    double smallest = 1e308, largest = 0.0;
    for (const auto &[name, entries_of] : mps.columns) {
      if (entries_of.size() <= 1) ++single;
      for (const auto &[row, value] : entries_of) {
        ++entries;
        smallest = std::min(smallest, std::fabs(value));
        largest = std::max(largest, std::fabs(value));
        if (row == mps.objective) continue;
        ++constraint_entries;
        if (std::fabs(value) == 1.0) ++unit;
      }
    }
    int64_t rhs_nonzeros = 0;
    for (const auto &[row, value] : mps.rhs) {
      if (value == 0.0) continue;
      ++rhs_nonzeros;
      if (row == mps.objective) continue;
      smallest = std::min(smallest, std::fabs(value));
      largest = std::max(largest, std::fabs(value));
    }
    std::map<char, int> types;
    for (const auto &[row, type] : mps.row_types) ++types[type];
    const auto rows = static_cast<double>(mps.row_types.size() + 1);
    const auto vars = static_cast<double>(mps.column_order.size());
    const auto nonzeros = static_cast<double>(entries + rhs_nonzeros);

    EXPECT_EQ(after(report, " Rows="), rows);
    EXPECT_EQ(after(report, " Vars="), vars);
    EXPECT_EQ(after(report, " Integer vars="), static_cast<double>(mps.integers.size()));
    EXPECT_EQ(after(report, " Binary vars="), static_cast<double>(mps.binaries.size()));
    EXPECT_EQ(after(report, " Nonzeros="), nonzeros);
    EXPECT_EQ(after(report, " Const nonz="), static_cast<double>(constraint_entries));
    EXPECT_EQ(after({report[3]}, "("), static_cast<double>(unit));
    EXPECT_NEAR(after(report, " Density="), nonzeros / (rows * (vars + 1.0)), 5e-4);
    EXPECT_EQ(after(report, " No. < :"), types['L']);
    EXPECT_EQ(after(report, " No. =:"), types['E']);
    EXPECT_EQ(after(report, " No. > :"), types['G']);
    EXPECT_EQ(after(report, " Single cols="), static_cast<double>(single));
    const auto [shown_smallest, shown_largest] = magnitudes(report);
    EXPECT_NEAR(shown_smallest, smallest, smallest * 1e-5);
    EXPECT_NEAR(shown_largest, largest, largest * 1e-5);
    EXPECT_NE(report[5].find(mps.maximized ? "Obj= MAX" : "Obj= MIN"), std::string::npos);
  }
}

TEST_F(ModelStatistics, WithoutAGeneratedModelMessage104IsShown) {
  EXPECT_EQ(stats(), (Lines{"", " [Error Code:  104]", "",
                            "  Model not solved yet, or the model has been solved",
                            "  and doesn't contain any variables and constraints.", ""}));
}

// Row 1 stays in the copy without an objective: the linear report leaves it out of its row
// count, the nonlinear report does not.
TEST_F(ModelStatistics, AModelWithoutObjectiveCountsItsRowsByItsLayout) {
  struct Case {
    const char *row;
    std::string rows_line;
  };
  const Case cases[] = {
      {"X + Y >= 1;", " Rows=       2 Vars=       2  ( all are linear)"},
      {"X * Y >= 1;", " Rows=       3 Vars=       2"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.row);
    ASSERT_TRUE(generate({c.row, "X - Y <= 3;", "END"})) << screen();
    const Lines report = stats();
    EXPECT_NE(std::find(report.begin(), report.end(), c.rows_line), report.end());
    ASSERT_GE(report.size(), 6u);
    EXPECT_NE(report[5].find("Obj= N/A"), std::string::npos) << report[5];
  }
}

TEST_F(ModelStatistics, OnlyCoefficientsOfExactlyOneCountAsUnits) {
  ASSERT_TRUE(generate({"MIN = X + Y + Z;", "X - Y + 0.9999999 * Z >= 1;", "END"})) << screen();
  const Lines report = stats();
  ASSERT_GE(report.size(), 4u);
  EXPECT_EQ(report[3],
            " Nonzeros=        7 Const nonz=        3(        2 are +- 1) Density= 0.875");
}

// The generator adds a constraint and a variable to a model of one row; the report leaves them
// out: one row, a GUB bound of 0 and the density over that row.
TEST_F(ModelStatistics, AModelOfTheObjectiveAlone) {
  ASSERT_TRUE(generate({"MIN = 3 * X + 4;", "@BND(2, X, 10);", "END"})) << screen();
  EXPECT_EQ(stats(),
            (Lines{"", " Rows=       1 Vars=       1  ( all are linear)",
                   " Integer vars=       0 Binary vars=       0",
                   " Nonzeros=        2 Const nonz=        0(        0 are +- 1) Density= 1.000",
                   " Smallest and largest elements in abs value=    3.00000        3.00000",
                   " No. < :       0 No. =:       0 No. > :       0, Obj= MIN, GUBs <=       0",
                   " Single cols=    1", ""}));
}

// The positions come back as engine rows and variables (0 for a right-hand side), past the
// variable and the row that the structural analysis fixed.
TEST_F(ModelStatistics, TheCoefficientRangeNamesEngineRowsAndVariables) {
  ASSERT_TRUE(
      generate({"X = 3;", "MIN = Z + W;", "[A] Z + 1000 * W >= X;", "[B] Z >= 0.001;", "END"}))
      << screen();
  ASSERT_EQ(e.tpo->GENOFFSET, 1);
  CoefficientRange range;
  const int32_t no_warning = 0;
  COEFRANGE(e.work, e.tpo, &no_warning, &range);
  EXPECT_EQ(range.largest, 1000.0);
  EXPECT_EQ(rowName(range.largest_row), "A");
  EXPECT_EQ(variableName(range.largest_column), "W");
  EXPECT_EQ(range.smallest, 0.001);
  EXPECT_EQ(rowName(range.smallest_row), "B");
  EXPECT_EQ(range.smallest_column, 0);
}

// Ties keep the first met: the right-hand sides come before the columns, the columns in order.
// In the transport model 40 (SUP(W2)'s right-hand side) is the largest, and the first 1 is
// VOL(W1, C1) in SUP(W1), met after the right-hand sides' smallest, 15.
TEST_F(ModelStatistics, TheCoefficientRangeKeepsTheFirstOfEqualMagnitudes) {
  ASSERT_TRUE(generate(kTransportModel)) << screen();
  CoefficientRange range;
  const int32_t no_warning = 0;
  COEFRANGE(e.work, e.tpo, &no_warning, &range);
  EXPECT_EQ(range.largest, 40.0);
  EXPECT_EQ(rowName(range.largest_row), "SUP( W2)");
  EXPECT_EQ(range.largest_column, 0);
  EXPECT_EQ(range.smallest, 1.0);
  EXPECT_EQ(rowName(range.smallest_row), "SUP( W1)");
  EXPECT_EQ(variableName(range.smallest_column), "VOL( W1, C1)");
}

// Without an objective the constraints sit one row further down the copy; the last of them
// is searched too.
TEST_F(ModelStatistics, TheCoefficientRangeOfAModelWithoutObjectiveReachesItsLastRow) {
  ASSERT_TRUE(generate({"[FIRST] X + Y >= 1;", "[LAST] X + 500 * Y <= 7;", "END"})) << screen();
  CoefficientRange range;
  const int32_t no_warning = 0;
  COEFRANGE(e.work, e.tpo, &no_warning, &range);
  EXPECT_EQ(range.largest, 500.0);
  EXPECT_EQ(rowName(range.largest_row), "LAST");
}

// After every generation: largest 1e6 on Y in B, smallest 1, the right-hand side of A.
TEST_F(ModelStatistics, APoorlyScaledModelIsReportedWhenGenerated) {
  struct Case {
    double limit;
    bool warns;
  };
  const Case cases[] = {{1e5, true}, {1e7, false}, {0.0, false}, {-1.0, false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.limit);
    e.tpo->SCALEW = c.limit;
    host.screen.clear();
    host.pending.clear();
    ASSERT_TRUE(generate({"MIN = X + Y;", "[A] X + Y >= 1;", "[B] X + 1000000 * Y >= 1;", "END"}))
        << screen();
    const std::string shown = screen();
    EXPECT_EQ(shown.find("poorly scaled") != std::string::npos, c.warns) << shown;
    if (c.warns) {
      EXPECT_NE(shown.find("   Largest coef: 1000000\n    On variable: Y\n         In row: B\n"
                           "  Smallest coef: 1\n    On variable: <right-hand side>\n"
                           "         In row: A\n"),
                std::string::npos)
          << shown;
    }
    // The next text is generated anew.
    e.tpo->MREGEN = 1;
  }
}

TEST_F(ModelStatistics, TheStatisticsRoutineAnswersWithItsStatus) {
  const int32_t print = 1, quiet = 0;
  int32_t status = -1;
  GENSTATS(e.work, e.tpo, &print, &status);
  EXPECT_EQ(status, kStatsNoModel);
  ASSERT_TRUE(generate(kTransportModel)) << screen();
  {
    OutputCapture out(e.tpo);
    GENSTATS(e.work, e.tpo, &quiet, &status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(out.lines().empty());
  }
  // Short work memory: message 0, and the blocks it took are given back.
  const int64_t free_before = e.tpo->BLK.MEMFREE;
  int32_t filler = 0;
  ASSERT_EQ(setBlock(e.work, e.tpo, kTypeInt, static_cast<int32_t>(free_before - 4), &filler),
            kBlkGranted);
  const int64_t free_filled = e.tpo->BLK.MEMFREE;
  EXPECT_EQ(stats(),
            (Lines{"", " [Error Code:    0]", "", "  The model generator ran out of memory.",
                   "  For a larger work memory, SET MXMEMB to the megabytes wanted and",
                   "  FREEZE; the new size takes effect when TARPO next starts.", ""}));
  EXPECT_EQ(e.tpo->BLK.MEMFREE, free_filled);
  RLSBLK(e.tpo, &filler);
}

// The binary count comes from the library; when it cannot be read the report is not shown.
TEST_F(ModelStatistics, AFailedLibraryCountIsReportedInsteadOfTheStatistics) {
  ASSERT_TRUE(generate(kProductionModel)) << screen();
  void *held = e.tpo->SOLVMODEL;
  e.tpo->SOLVMODEL = nullptr;
  const Lines report = stats();
  e.tpo->SOLVMODEL = held;
  std::string all;
  for (const std::string &line : report) all += line + "\n";
  EXPECT_NE(all.find("ZUNKA API routine: ZKgetInfo"), std::string::npos) << all;
  EXPECT_EQ(all.find("Rows="), std::string::npos) << all;
}

}  // namespace
