// The per-heuristic counters: which calls count as improvements and what the best gain keeps
// (a first incumbent is an improvement without a gain), the statistics lines, which name only
// the heuristics that were called, and the counters of whole searches on public files, whose
// seconds add up to the search's heuristic time.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/timestamp.h"
#include "mip/heuristic_stats.h"
#include "tests/mip/search_run.h"
#include "tests/support/model_fixture.h"

namespace {

constexpr double kNone = 1e30;

TEST(HeuristicStatsTest, CallsImprovementsAndBestGain) {
  const struct {
    const char *what;
    double seconds, before, after;
    int improvements;
    double best_gain;
  } calls[] = {
      // Running totals after each call.
      {"nothing found, no incumbent", 0.5, kNone, kNone, 0, 0},
      {"a first incumbent: no gain to measure", 0.25, kNone, 40, 1, 0},
      {"an improvement by 15", 0.25, 40, 25, 2, 15},
      {"the incumbent kept", 1, 25, 25, 2, 15},
      {"a smaller improvement keeps the best gain", 0, 25, 20, 3, 15},
      {"a worse value is no improvement", 0, 20, 30, 3, 15},
  };
  HeuristicCounter counter;
  double seconds = 0;
  int count = 0;
  for (const auto &c : calls) {
    SCOPED_TRACE(c.what);
    heuristic_stats_count_call(&counter, c.seconds, c.before, c.after);
    seconds += c.seconds;
    EXPECT_EQ(counter.calls, ++count);
    EXPECT_DOUBLE_EQ(counter.seconds, seconds);
    EXPECT_EQ(counter.improvements, c.improvements);
    EXPECT_DOUBLE_EQ(counter.best_gain, c.best_gain);
  }
}

TEST(HeuristicStatsTest, LinesNameTheHeuristicsThatWereCalled) {
  HeuristicStats stats;
  EXPECT_TRUE(heuristic_stats_lines(stats).empty());
  heuristic_stats_count_call(&stats.of(HeuristicKind::kRounding), 0.5, 12, 10);
  heuristic_stats_count_call(&stats.of(HeuristicKind::kRounding), 0.25, 10, 10);
  heuristic_stats_count_call(&stats.of(HeuristicKind::kFixingDriver), 2, kNone, 11);
  const std::vector<std::string> expected = {
      "Rounding heuristic: calls 2, seconds 0.75, improved 1, best gain 2\n",
      "Fixing driver heuristic: calls 1, seconds 2.00, improved 1, best gain 0\n"};
  EXPECT_EQ(heuristic_stats_lines(stats), expected);
}

struct SearchHeuristics {
  HeuristicStats kinds;
  double seconds = -1;  // the search's heuristic time
  double objective = 1e30;
};

// A search with the model's root cuts and with the root heuristics, which run inside integer
// solves only.
SearchHeuristics search_with_heuristics(SolverModel *model, int *rc = nullptr) {
  const int cut_level = model->mip_params->mip_cutlevel_top;
  return run_search(
      model,
      [cut_level](MipBnbContext &ctx) {
        ctx.settings.cut_level_top = cut_level;
        ctx.model->mip_active = 1;
      },
      [](const MipBnbContext &ctx) {
        return SearchHeuristics{ctx.stats.heuristics, tstamp_seconds(ctx.stats.heuristic_time),
                                incumbent_objective(ctx)};
      },
      rc);
}

struct HeuristicStatsSearch : ModelFixture {};

// Searches of public files with their root cuts and heuristics on: every heuristic call counts
// its time in the solve's heuristic time and under its kind, so the kinds' seconds add up to
// that time; every call is counted once, and a call never improves more than once.
TEST_F(HeuristicStatsSearch, KindsAddUpToTheSearchesHeuristicTime) {
  zktest::TempFolder folder;
  const struct {
    const char *name;
    double optimum;
  } files[] = {{"p0033", 3089}, {"lseu", 1120}, {"mod008", 307}};
  int calls = 0;
  for (const auto &f : files) {
    SCOPED_TRACE(f.name);
    fresh();
    ASSERT_NO_FATAL_FAILURE(read_public_mip(model, folder, f.name));
    const SearchHeuristics seen = search_with_heuristics(model);
    EXPECT_NEAR(seen.objective, f.optimum, 1e-6 * f.optimum);
    double seconds = 0;
    for (const HeuristicCounter &c : seen.kinds.kinds) {
      seconds += c.seconds;
      calls += c.calls;
      EXPECT_LE(c.improvements, c.calls);
      EXPECT_GE(c.seconds, 0);
    }
    EXPECT_NEAR(seconds, seen.seconds, 1e-6);
    EXPECT_EQ(seen.kinds.of(HeuristicKind::kRootPump).calls +
                  seen.kinds.of(HeuristicKind::kBigMPump).calls,
              1);
  }
  EXPECT_GT(calls, 3);
}

// Searches under a short time limit, of a file where the fixing driver keeps searching until its
// cap (rout) and one where the root pump keeps pumping until its limit (danoint): the driver
// holds to its cap of two thirds of the time left, the root pump to half of the time limit, and
// all heuristics together to the limit. The slack covers the last relaxation or node a heuristic
// may finish after its deadline, not a heuristic that runs to the solve's limit.
TEST_F(HeuristicStatsSearch, NoHeuristicRunsPastItsBudget) {
  constexpr double kLimit = 1.5, kSlack = 0.25;
  zktest::TempFolder folder;
  double busiest = 0;
  for (const char *name : {"rout", "danoint"}) {
    SCOPED_TRACE(name);
    fresh();
    ASSERT_NO_FATAL_FAILURE(read_public_mip(model, folder, name));
    ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_MIP_TIMLIM, kLimit), 0);
    int rc = 0;
    const SearchHeuristics seen = search_with_heuristics(model, &rc);
    EXPECT_TRUE(rc == 0 || rc == ZKERR_TIME_LIMIT) << rc;
    EXPECT_LE(seen.seconds, kLimit + kSlack);
    EXPECT_LE(seen.kinds.of(HeuristicKind::kFixingDriver).seconds, 2 * kLimit / 3 + kSlack);
    EXPECT_LE(seen.kinds.of(HeuristicKind::kRootPump).seconds, kLimit / 2 + kSlack);
    for (const HeuristicCounter &c : seen.kinds.kinds) busiest = std::max(busiest, c.seconds);
  }
  // The limits were what stopped them.
  EXPECT_GT(busiest, kLimit / 4);
}

}  // namespace
