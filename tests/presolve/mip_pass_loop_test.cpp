// The pass loop of the MIP presolve over scripted passes: the order in which a round runs its
// stages, one log line per reducing pass, the end of the rounds (a quiet round, the implied
// integer pass starting one more, 21 rounds without a change of the counts), final results and
// stops of the progress callback, the level bits, and the binaries the log step counts.
#include "presolve/mip_pass_loop.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/timestamp.h"
#include "model/callback_dispatch.h"
#include "presolve/lp_presolve.h"
#include "tests/presolve/mip_dense_work.h"

namespace {

// Each stage answers from its script in turn (0 once the script is used up); every call is
// noted. A reduction may shrink the row count, as a real pass would.
struct Script {
  std::map<int, std::vector<int>> answers;
  std::map<int, size_t> used;
  std::vector<int> calls;
  PresolveCounters *counters = nullptr;
  bool shrink = true;  // a reducing answer takes out one row

  int answer(int stage) {
    calls.push_back(stage);
    const std::vector<int> &a = answers[stage];
    size_t &k = used[stage];
    const int r = k < a.size() ? a[k++] : 0;
    if ((r == 1 || r == 2) && shrink) --counters->rows;
    return r;
  }
};

template <int kStage>
int scripted(void *data) {
  return static_cast<Script *>(data)->answer(kStage);
}

template <int... kStages>
void fill(MipPassTable *t, std::integer_sequence<int, kStages...>) {
  ((t->slots[kStages].run = scripted<kStages>), ...);
}

int collect_line(SolverModel *, const char *text, void *data) {
  static_cast<std::string *>(data)->append(text);
  return 0;
}

int stop_progress(SolverModel *, int, void *) {
  return 1;
}

int count_progress(SolverModel *, int location, void *data) {
  EXPECT_EQ(location, kLocMip);
  ++*static_cast<int *>(data);
  return 0;
}

struct PassLoop : DenseMipWork {
  void SetUp() override {
    DenseMipWork::SetUp();
    load(DenseLp{{{1, 1}}, "L", {1}, {1, 1}, {0, 0}, {1, 1}, 1, "BB"});
    counters().model = model;
    counters().rows = 100;
    counters().cols = 100;
    script.counters = &counters();
    table = mippre_pass_table();
    table.data = &script;
    fill(&table, std::make_integer_sequence<int, kStageCount>{});
    model->log_cb = collect_line;
    model->log_cb_data = &log;
  }
  int run(int level = 0x1fe) {
    MipPassLoopArgs a;
    a.ctx = &ctx();
    a.counters = &counters();
    a.level = level;
    a.print = 1;
    a.t0 = tstamp_now();
    return mippre_pass_loop(a, table, &stats);
  }
  // The tags of the log lines, in order.
  std::vector<std::string> tags() const {
    std::vector<std::string> out;
    for (size_t p = log.find("\n "); p != std::string::npos; p = log.find("\n ", p + 1))
      out.push_back(log.substr(p + 2, 3));
    return out;
  }
  Script script;
  MipPassTable table{};
  MipPassLoopStats stats;
  std::string log;
};

const std::vector<int> kQuietRound = {
    kStageRows,           kStageColumns,          kStageBounds,         kStageKnapsack,
    kStageCliques,        kStageIntegerEquations, kStageIntegerRows,    kStageElimination,
    kStageProbing,        kStageCoefficients,     kStageTwoRowIntegers, kStageVariableBounds,
    kStageImpliedIntegers};

TEST_F(PassLoop, AQuietRoundRunsEveryStageOnceInScheduleOrder) {
  EXPECT_EQ(run(), kPassNoChange);
  EXPECT_EQ(script.calls, kQuietRound);
  EXPECT_EQ(stats.rounds, 1);
  EXPECT_TRUE(log.empty());
}

TEST_F(PassLoop, AReducingMainStageEndsTheRoundAndStartsAnother) {
  script.answers[kStageElimination] = {1};
  EXPECT_EQ(run(), kPassChanged);
  std::vector<int> first(kQuietRound.begin(), kQuietRound.begin() + 8);  // up to "eli"
  std::vector<int> expected = first;
  expected.insert(expected.end(), kQuietRound.begin(), kQuietRound.end());
  EXPECT_EQ(script.calls, expected);
  EXPECT_EQ(tags(), std::vector<std::string>{"eli"});
  EXPECT_EQ(stats.logged, 1);
  EXPECT_EQ(stats.rounds, 2);
}

TEST_F(PassLoop, TheSecondaryLoopRepeatsRowsAndColumnsAndLogsThemOnce) {
  // The row pass asks to go on twice: rows and columns run three times before the bound pass;
  // the bound pass reduces, so the cycle runs again; the knapsack pass only runs when the bound
  // pass found nothing.
  script.answers[kStageRows] = {2, 2, 0};
  script.answers[kStageBounds] = {1};
  EXPECT_EQ(run(), kPassChanged);
  const std::vector<int> secondary = {kStageRows,    kStageColumns, kStageRows,    kStageColumns,
                                      kStageRows,    kStageColumns, kStageBounds,  kStageRows,
                                      kStageColumns, kStageBounds,  kStageKnapsack};
  ASSERT_GE(script.calls.size(), secondary.size());
  EXPECT_EQ(std::vector<int>(script.calls.begin(), script.calls.begin() + 11), secondary);
  EXPECT_EQ(tags(), (std::vector<std::string>{"sp1", "spb"}));
  // The reducing round runs its main stages but not the implied-integer pass; the next is quiet.
  EXPECT_EQ(stats.rounds, 2);
}

TEST_F(PassLoop, TheImpliedIntegerPassStartsOneMoreRoundOnlyWhenItFindsSomething) {
  script.answers[kStageImpliedIntegers] = {1, 0};
  EXPECT_EQ(run(), kPassChanged);
  EXPECT_EQ(tags(), std::vector<std::string>{"spi"});
  EXPECT_EQ(stats.rounds, 2);
}

TEST_F(PassLoop, RoundsThatLeaveTheCountsAloneStopAfterTwentyOne) {
  script.shrink = false;
  script.answers[kStageCoefficients] = std::vector<int>(100, 1);
  EXPECT_EQ(run(), kPassChanged);
  EXPECT_EQ(stats.rounds, kMipStallRounds + 1);
  // A round that shrinks the model starts the count anew.
  script = Script{};
  script.counters = &counters();
  script.answers[kStageCoefficients] = std::vector<int>(100, 1);
  script.answers[kStageRows] = {0, 0, 0, 0, 0, 1};
  script.shrink = true;
  table.slots[kStageCoefficients].run = [](void *data) {
    auto *s = static_cast<Script *>(data);
    s->calls.push_back(kStageCoefficients);
    return s->used[kStageCoefficients]++ < 100 ? 1 : 0;
  };
  EXPECT_EQ(run(), kPassChanged);
  EXPECT_EQ(stats.rounds, kMipStallRounds + 1 + 6);
}

TEST_F(PassLoop, FinalResultsEndTheLoopAtOnce) {
  for (int result : {kPassInfeasible, kPassUnbounded, kPassNoMemory}) {
    for (int stage : {int(kStageColumns), int(kStageKnapsack), int(kStageProbing),
                      int(kStageImpliedIntegers)}) {
      script = Script{};
      script.counters = &counters();
      script.answers[stage] = {result};
      EXPECT_EQ(run(), result) << "stage " << stage;
      EXPECT_EQ(script.calls.back(), stage);
    }
  }
}

TEST_F(PassLoop, AStopOfTheProgressCallbackEndsTheLoop) {
  model->progress_cb = stop_progress;
  model->lp_params->callbackfreq = 0;
  script.answers[kStageRows] = {1};
  const int r = run();
  EXPECT_EQ(r, kPassStopped);
  EXPECT_EQ(tags(), std::vector<std::string>{"sp1"});
}

TEST_F(PassLoop, EveryReducingPassMakesOneProgressCallBesideTheOneOfEachRound) {
  int calls = 0;
  model->progress_cb = count_progress;
  model->progress_cb_data = &calls;
  model->lp_params->callbackfreq = 0;
  script.answers[kStageRows] = {1, 1};
  script.answers[kStageBounds] = {1};
  script.answers[kStageProbing] = {0, 1};
  script.answers[kStageImpliedIntegers] = {1};
  EXPECT_EQ(run(), kPassChanged);
  EXPECT_EQ(tags(), (std::vector<std::string>{"sp1", "spb", "sp1", "pro", "spi"}));
  EXPECT_EQ(stats.logged, 5);
  EXPECT_EQ(calls, stats.logged + stats.rounds);
}

TEST_F(PassLoop, TheLevelBitsSwitchGroupsOff) {
  // Without the basic bit neither the secondary loop nor the basic stages run.
  EXPECT_EQ(run(kMipLevelCliques | kMipLevelProbing), kPassNoChange);
  EXPECT_EQ(script.calls, (std::vector<int>{kStageCliques, kStageProbing}));
}

TEST_F(PassLoop, TheLogStepCountsColumnsThatBecameBinary) {
  // Both columns have 0-1 integer bounds but no binary mark; column 0 is removed.
  counters().bin_cols = 0;
  ctx().binary_marks[0] = ctx().binary_marks[1] = 0;
  ctx().col_status[0] = -1;
  EXPECT_EQ(mippre_log_pass(&ctx(), &counters(), "sp1", -1, tstamp_now(), 1), 0);
  EXPECT_EQ(counters().bin_cols, 1);
  EXPECT_EQ(ctx().binary_marks[1], 1);
  EXPECT_EQ(ctx().binary_marks[0], 0);
  EXPECT_NE(log.find("\n sp1 "), std::string::npos);
}

TEST_F(PassLoop, TheTimeLimitEndsTheLoopAtTheNextLogLine) {
  script.answers[kStageRows] = {1};
  MipPassLoopArgs a;
  a.ctx = &ctx();
  a.counters = &counters();
  a.level = 0x1fe;
  a.time_limit = 0;
  a.t0 = tstamp_now();
  EXPECT_EQ(mippre_pass_loop(a, table, nullptr), kPassTimeLimit);
}

}  // namespace
