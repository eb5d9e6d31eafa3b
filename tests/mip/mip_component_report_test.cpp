// The statistics report of an integer solve: the record keeps one row per presolve pass and per
// component that ran, presolve passes first and rows never called left out; the search's rows
// add up to the search's time by construction; the log shows their table from the developer
// print level on.
#include "mip/context/mip_component_report.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "mip/context/mip_search_rows.h"
#include "model/solution_records.h"
#include "tests/support/model_fixture.h"
#include "tests/support/mps_test_files.h"
#include "tests/support/temp_folder.h"
#include "zunka.h"

namespace {

// A family of the test's own: the families of the search declare theirs at its set-up.
struct Entry {
  const char *name;
};
constexpr Entry kMembers[] = {{"never called"}, {"called"}};

constexpr int kRelaxation = mip_search_row(MipSearchRow::kRelaxation);
constexpr int kTree = mip_search_row(MipSearchRow::kTree);

std::unique_ptr<MipSolution> empty_record() {
  return std::make_unique<MipSolution>();
}

TEST(MipComponentReportTest, RecordKeepsTheRowsThatRanWithThePresolvePassesFirst) {
  MipComponentStats stats;
  mip_search_rows_declare(stats);
  stats.declare(MipFamily::kSeparator, kMembers);
  {
    MipComponentCall call(stats, MipFamily::kSeparator, 1);
    call.found(5);
    call.used(3);
  }
  { MipComponentCall call(stats, MipFamily::kSearch, kRelaxation); }
  mip_search_rows_close(stats, 1.0);
  std::vector<MipPassCounts> passes(kStageCount);
  passes[kStageProbing] = MipPassCounts{4, 2, 7, 0.5};
  MipComponentReport report;
  mip_report_take_passes(passes.data(), &report);
  report.components = stats.rows();
  auto mip = empty_record();
  mip->stat_row_count = 9;  // the rows of an earlier solve go
  mip_report_store(report, mip.get());
  const struct {
    const char *name;
    int family;
    double calls, found, used;
  } expected[] = {
      {"pro probing", ZK_MIP_STAT_PRESOLVE, 4, 2, 7},
      {"relaxation", ZK_MIP_STAT_SEARCH, 1, 0, 0},
      {"tree and bookkeeping", ZK_MIP_STAT_SEARCH, 1, 0, 0},
      {"called", ZK_MIP_STAT_SEPARATOR, 1, 5, 3},
  };
  ASSERT_EQ(mip->stat_row_count, 4);
  for (int r = 0; r < 4; ++r) {
    SCOPED_TRACE(r);
    const MipStatRow &row = mip->stat_rows[r];
    EXPECT_EQ(std::string(row.name), expected[r].name);
    EXPECT_EQ(row.family, expected[r].family);
    EXPECT_EQ(row.calls, expected[r].calls);
    EXPECT_EQ(row.found, expected[r].found);
    EXPECT_EQ(row.used, expected[r].used);
  }
  EXPECT_EQ(mip->stat_rows[0].seconds, 0.5);
  EXPECT_DOUBLE_EQ(
      mip->stat_rows[1].seconds + mip->stat_rows[2].seconds + mip->stat_rows[3].seconds, 1.0);
}

// The tree row takes what the other rows do not hold, nested calls included, so that the rows
// add up to the search's time whatever it was.
TEST(MipComponentReportTest, SearchRowsAddUpToTheSearchTime) {
  MipComponentStats stats;
  mip_search_rows_declare(stats);
  stats.declare(MipFamily::kHeuristic, kMembers);
  const auto start = std::chrono::steady_clock::now();
  for (int k = 0; k < 3; ++k) {
    MipComponentCall heuristic(stats, MipFamily::kHeuristic, 0);
    MipComponentCall relaxation(stats, MipFamily::kSearch, kRelaxation);
  }
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  mip_search_rows_close(stats, wall);
  EXPECT_NEAR(stats.total_seconds(), wall, 1e-12);
  EXPECT_EQ(stats.of(MipFamily::kSearch, kTree).calls, 1);
  EXPECT_GE(stats.of(MipFamily::kSearch, kTree).seconds, 0);
  EXPECT_EQ(stats.of(MipFamily::kSearch, kRelaxation).calls, 3);
}

TEST(MipComponentReportTest, LogTableHasOneLinePerRowAndTheSums) {
  auto mip = empty_record();
  EXPECT_TRUE(mip_report_lines(*mip).empty());
  MipComponentStats stats;
  mip_search_rows_declare(stats);
  mip_search_rows_close(stats, 0.25);
  std::vector<MipPassCounts> passes(kStageCount);
  passes[kStageRows] = MipPassCounts{3, 1, 2, 0.125};
  MipComponentReport report;
  mip_report_take_passes(passes.data(), &report);
  report.components = stats.rows();
  mip_report_store(report, mip.get());
  const std::vector<std::string> lines = mip_report_lines(*mip);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "\nComponent statistics (exclusive seconds):\n");
  EXPECT_EQ(lines[2].rfind("presolve    sp1 rows ", 0), 0u);
  EXPECT_NE(lines[2].find("      0.125 "), std::string::npos);
  EXPECT_EQ(lines[3].rfind("search      tree and bookkeeping ", 0), 0u);
  EXPECT_EQ(lines[4], "Presolve passes: 0.125 seconds\n");
  EXPECT_EQ(lines[5], "Search rows    : 0.250 seconds\n");
}

std::vector<std::string> g_lines;

int collect_line(void *, const char *text, void *) {
  g_lines.emplace_back(text);
  return 0;
}

struct MipStatisticsLogTest : ModelFixture {
  // Reads the public p0033, which the presolve reduces and the search branches on.
  void read_p0033() {
    const std::string path =
        folder.write("p0033.mps", mpstest::fixture_text("miplib3/p0033.mps.gz"));
    ASSERT_EQ(ZKreadMPSFile(model, path.c_str(), 1), 0);
  }
  const zktest::TempFolder folder;
};

// The table shows from the developer print level on; below it the log has nothing of it.
TEST_F(MipStatisticsLogTest, TableShowsFromTheDeveloperPrintLevel) {
  for (const int print_level : {1, 4, 5}) {
    SCOPED_TRACE(print_level);
    fresh();
    g_lines.clear();
    read_p0033();
    ASSERT_EQ(ZKsetModelLogfunc(model, collect_line, nullptr), 0);
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_PRINTLEVEL, print_level), 0);
    ASSERT_EQ(ZKsolveMIP(model, nullptr), 0);
    int count = 0;
    ASSERT_EQ(ZKgetMIPStatisticsCount(model, &count), 0);
    std::size_t head = g_lines.size();
    for (std::size_t k = 0; k < g_lines.size(); ++k)
      if (g_lines[k] == "\nComponent statistics (exclusive seconds):\n") head = k;
    if (print_level < 5) {
      EXPECT_EQ(head, g_lines.size());
    } else {
      // The heading, the column names, the rows and the two sums.
      ASSERT_LT(head, g_lines.size());
      EXPECT_GE(g_lines.size() - head, static_cast<std::size_t>(count) + 4);
    }
  }
}

}  // namespace
