// The statistics query of the last integer solve on the public p0033, which the presolve
// reduces and the search branches on: the rows of the passes and components that ran, presolve
// passes first, the search's own rows among them, and the errors of the query.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/support/model_fixture.h"
#include "tests/support/mps_test_files.h"
#include "tests/support/temp_folder.h"
#include "zunka.h"

namespace {

using MipStatisticsTest = ModelFixture;

TEST_F(MipStatisticsTest, RowsOfTheSolveAreReadAfterIt) {
  int count = -1;
  EXPECT_EQ(ZKgetMIPStatisticsCount(nullptr, &count), ZKERR_NULL_POINTER);
  const zktest::TempFolder folder;
  const std::string path = folder.write("p0033.mps", mpstest::fixture_text("miplib3/p0033.mps.gz"));
  ASSERT_EQ(ZKreadMPSFile(model, path.c_str(), 1), 0);
  EXPECT_EQ(ZKgetMIPStatisticsCount(model, &count), ZKERR_INFO_NOT_AVAILABLE);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(ZKsolveMIP(model, nullptr), 0);
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_EQ(ZKgetMIPStatisticsCount(model, &count), 0);
  ASSERT_GT(count, 2);
  bool relaxation = false, tree = false, past_presolve = false;
  int presolve_rows = 0;
  double search_seconds = 0;
  for (int r = 0; r < count; ++r) {
    char name[ZK_MIP_STAT_NAME_LENGTH] = {};
    int family = -1;
    double calls = 0, seconds = -1, found = -1, used = -1;
    ASSERT_EQ(ZKgetMIPStatisticsRow(model, r, name, &family, &calls, &seconds, &found, &used), 0);
    SCOPED_TRACE(name);
    EXPECT_GT(calls, 0);  // rows never called are left out
    EXPECT_GE(found, 0);
    ASSERT_GE(family, ZK_MIP_STAT_SEARCH);
    ASSERT_LE(family, ZK_MIP_STAT_PRESOLVE);
    if (family == ZK_MIP_STAT_PRESOLVE) {
      EXPECT_FALSE(past_presolve);  // presolve passes come first
      EXPECT_LE(found, calls);
      EXPECT_GE(seconds, 0);
      ++presolve_rows;
      continue;
    }
    past_presolve = true;
    search_seconds += seconds;
    relaxation = relaxation || (family == ZK_MIP_STAT_SEARCH && std::string(name) == "relaxation");
    tree = tree || (family == ZK_MIP_STAT_SEARCH && std::string(name) == "tree and bookkeeping");
    if (family != ZK_MIP_STAT_SEARCH || std::string(name) != "tree and bookkeeping") {
      EXPECT_GE(seconds, 0);
    }
  }
  EXPECT_GT(presolve_rows, 0);
  EXPECT_TRUE(relaxation);
  EXPECT_TRUE(tree);
  EXPECT_GT(search_seconds, 0);
  EXPECT_LE(search_seconds, wall);
  EXPECT_EQ(
      ZKgetMIPStatisticsRow(model, count, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
      ZKERR_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(ZKgetMIPStatisticsRow(model, -1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
            ZKERR_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(ZKgetMIPStatisticsRow(model, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
            0);
  EXPECT_EQ(ZKgetMIPStatisticsRow(nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
            ZKERR_NULL_POINTER);
}

// The calls a row of the statistics reports, 0 when the row is left out (never called).
double calls_of(SolverModel *model, const std::string &row) {
  int count = 0;
  if (ZKgetMIPStatisticsCount(model, &count) != 0) return -1;
  for (int r = 0; r < count; ++r) {
    char name[ZK_MIP_STAT_NAME_LENGTH] = {};
    int family = -1;
    double calls = 0, seconds = 0, found = 0, used = 0;
    if (ZKgetMIPStatisticsRow(model, r, name, &family, &calls, &seconds, &found, &used) != 0)
      return -1;
    if (family == ZK_MIP_STAT_HEURISTIC && row == name) return calls;
  }
  return 0;
}

// bell5's tree finds several incumbents on a model with rows of one general integer and one
// continuous column: each new one is rounded again for a better one while the search goes on,
// though no limit stops the search.
TEST_F(MipStatisticsTest, TheTreeRoundsItsNewIncumbents) {
  const zktest::TempFolder folder;
  const std::string path = folder.write("bell5.mps", mpstest::fixture_text("miplib3/bell5.mps.gz"));
  ASSERT_EQ(ZKreadMPSFile(model, path.c_str(), 1), 0);
  ASSERT_EQ(ZKsolveMIP(model, nullptr), 0);
  EXPECT_GE(calls_of(model, "incumbent rounding"), 2);
}

}  // namespace
