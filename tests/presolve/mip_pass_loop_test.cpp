// The pass loop of the MIP presolve over scripted passes: the order in which a round runs its
// stages, one log line per reducing pass, the end of the rounds (a quiet round, the implied
// integer pass starting one more, 21 rounds without a change of the counts), final results and
// stops of the progress callback, the level bits, and the binaries the log step counts.
#include "mippresolve/mip_pass_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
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
  MipSlackSwitch *slack = nullptr;
  std::vector<int> allow_seen;  // the slack switch at each call of the column slot
  int candidate = 0;            // what the column slot reports as its slack candidate
  int removed_columns = 0;      // what a reducing duplicate-column pass takes out
  std::vector<int> levels;      // the level of each call of the clique merging

  int answer(int stage) {
    calls.push_back(stage);
    if (stage == kStageColumns && slack) {
      allow_seen.push_back(slack->allow);
      slack->candidate = candidate;
    }
    const std::vector<int> &a = answers[stage];
    size_t &k = used[stage];
    const int r = k < a.size() ? a[k++] : 0;
    if ((r == 1 || r == 2) && shrink) --counters->rows;
    if (r == 1 && stage == kStageDuplicateColumns) counters->cols -= removed_columns;
    return r;
  }
};

template <int kStage>
int scripted(void *data) {
  return static_cast<Script *>(data)->answer(kStage);
}

int scripted_merging(void *data, int level) {
  auto *script = static_cast<Script *>(data);
  script->levels.push_back(level);
  return script->answer(kStageCliqueMerging);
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
    // The clique block's passes open the late rounds; their own tests switch them on.
    table.slots[kStagePairReductions].run = nullptr;
    table.slots[kStageCliqueMerging].run = nullptr;
    table.slots[kStageCoverRows].run = nullptr;
    model->log_cb = collect_line;
    model->log_cb_data = &log;
  }
  int run(int level = 0x1fe, int first_call = 0, int main_call = 1) {
    MipPassLoopArgs a;
    a.ctx = &ctx();
    a.counters = &counters();
    a.level = level;
    a.print = 1;
    a.t0 = tstamp_now();
    a.first_call = first_call;
    a.main_call = main_call;
    a.slack = script.slack;
    a.counts = counts;
    return mippre_pass_loop(a, table, &stats);
  }
  int count(int stage) const {
    return static_cast<int>(std::count(script.calls.begin(), script.calls.end(), stage));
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
  MipPassCounts *counts = nullptr;
  std::string log;
};

// With the clique bit the quiet secondary loop ends with the pair and set packing step; with the
// duplicate bit a quiet round runs the duplicate passes before the implied integers.
const std::vector<int> kQuietRound = {
    kStageRows,           kStageColumns,          kStageBounds,
    kStageKnapsack,       kStagePairEquations,    kStageSetPacking,
    kStageCliques,        kStageIntegerEquations, kStageIntegerRows,
    kStageElimination,    kStageProbing,          kStageCoefficients,
    kStageTwoRowIntegers, kStageVariableBounds,   kStageOneBinaryRows,
    kStageDualFixing,     kStageDuplicateColumns, kStageDuplicateRows,
    kStageImpliedIntegers};

// With counters every run of a slot is added to its row, the level passes' too: its runs, the
// runs that reduced and the rows they took out (one per reduction here), over several calls.
TEST_F(PassLoop, CountersAddEveryRunOfEachSlot) {
  std::vector<MipPassCounts> rows(kStageCount);
  counts = rows.data();
  table.slots[kStageCliqueMerging].run_at_level = scripted_merging;
  script.answers[kStageRows] = {2, 0};
  script.answers[kStageProbing] = {1};
  script.answers[kStageCliqueMerging] = {1};
  run(0x1fe, 1);
  run();
  for (int k = 0; k < kStageCount; ++k) {
    SCOPED_TRACE(mippre_stage_name(static_cast<MipPassStage>(k)));
    EXPECT_EQ(rows[k].runs, count(k));
    EXPECT_GE(rows[k].seconds, 0);
    const int reductions = k == kStageRows || k == kStageProbing || k == kStageCliqueMerging;
    EXPECT_EQ(rows[k].reduced, reductions);
    EXPECT_EQ(rows[k].removed, reductions);
  }
  EXPECT_GT(rows[kStageCliqueMerging].runs, 0);
  EXPECT_EQ(std::string(mippre_stage_name(kStageProbing)), "pro probing");
}

TEST_F(PassLoop, AQuietRoundRunsEveryStageOnceInScheduleOrder) {
  EXPECT_EQ(run(), kPassNoChange);
  EXPECT_EQ(script.calls, kQuietRound);
  EXPECT_EQ(stats.rounds, 1);
  EXPECT_TRUE(log.empty());
}

// (An elimination or probing success also brings the duplicate passes forward in the next round:
// AnEliminationSuccessBringsTheDuplicatePassesForward.)
TEST_F(PassLoop, AReducingMainStageEndsTheRoundAndStartsAnother) {
  script.answers[kStageCoefficients] = {1};
  EXPECT_EQ(run(), kPassChanged);
  std::vector<int> first(kQuietRound.begin(), kQuietRound.begin() + 12);  // up to "coe"
  std::vector<int> expected = first;
  expected.insert(expected.end(), kQuietRound.begin(), kQuietRound.end());
  EXPECT_EQ(script.calls, expected);
  EXPECT_EQ(tags(), std::vector<std::string>{"coe"});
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

// The level bit that lifts the stall limit leaves one: a pass that reports a change every round
// without taking anything out ends after one round per row and column of the model at the start
// (100 and 100 here), and a round that shrinks the model starts the count anew.
TEST_F(PassLoop, WithTheStallLimitLiftedRoundsThatLeaveTheCountsAloneStopAfterTheModelsSize) {
  const int level = 0x1fe | kMipLevelNoRepeatLimits;
  script.shrink = false;
  script.answers[kStageCoefficients] = std::vector<int>(1000, 1);
  EXPECT_EQ(run(level), kPassChanged);
  EXPECT_EQ(stats.rounds, 200 + 1);
  script = Script{};
  script.counters = &counters();
  script.answers[kStageRows] = std::vector<int>(51, 0);
  script.answers[kStageRows].push_back(1);
  script.shrink = true;
  table.slots[kStageCoefficients].run = [](void *data) {
    auto *s = static_cast<Script *>(data);
    s->calls.push_back(kStageCoefficients);
    return s->used[kStageCoefficients]++ < 1000 ? 1 : 0;
  };
  EXPECT_EQ(run(level), kPassChanged);
  EXPECT_EQ(stats.rounds, 52 + 200 + 1);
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

// The first call cleans up ("sp0") and rescales ("sca"), then runs rows and columns with slack
// elimination allowed, the bound pass and rows and columns again, before the first round with
// the switch as it was.
TEST_F(PassLoop, TheFirstCallRunsTheFirstRoundStepsBeforeTheRounds) {
  MipSlackSwitch slack;
  script.slack = &slack;
  script.answers[kStageFirstRound] = {1};
  script.answers[kStageScaling] = {1};
  script.answers[kStageRows] = {1};
  script.answers[kStageBounds] = {1};
  EXPECT_EQ(run(0x1fe, 1), kPassChanged);
  const std::vector<int> steps = {kStageFirstRound, kStageScaling, kStageRows,
                                  kStageColumns,    kStageBounds,  kStageRows,
                                  kStageColumns,    kStageRows,    kStageColumns};
  ASSERT_GE(script.calls.size(), steps.size());
  EXPECT_EQ(std::vector<int>(script.calls.begin(), script.calls.begin() + 9), steps);
  ASSERT_GE(script.allow_seen.size(), 3u);
  EXPECT_EQ(script.allow_seen[0], 1);
  EXPECT_EQ(script.allow_seen[1], 1);
  EXPECT_EQ(script.allow_seen[2], 0) << "the rounds start with the switch off";
  EXPECT_EQ(slack.allow, 0);
  const std::vector<std::string> t = tags();
  ASSERT_GE(t.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(t.begin(), t.begin() + 4),
            (std::vector<std::string>{"sp0", "sca", "sp1", "spb"}));
  // The first round owes one run of each duplicate pass; without the first call they run in the
  // quiet round only.
  EXPECT_EQ(count(kStageDuplicateColumns), 1);
}

// A round that reduced nothing turns the slack elimination on once, in the main call, when the
// column pass met a candidate: one more round runs with it.
TEST_F(PassLoop, TheGraphsPairPassRunsAfterTheFirstBoundPassAndInTheLateRounds) {
  table.slots[kStagePairReductions].run = scripted<kStagePairReductions>;
  script.answers[kStagePairReductions] = {0, 1};
  EXPECT_EQ(run(0x1fe, 1), kPassChanged);
  // Once in the first steps, right after the bound pass; then the first quiet round opens the
  // late rounds, in which it runs before the two-row integers: it reduces once, and the round
  // after is quiet.
  const auto first = std::find(script.calls.begin(), script.calls.end(), kStagePairReductions);
  ASSERT_NE(first, script.calls.end());
  EXPECT_EQ(*(first - 1), kStageBounds);
  EXPECT_EQ(count(kStagePairReductions), 3);
  EXPECT_EQ(count(kStageImpliedIntegers), 1);
  EXPECT_EQ(tags(), std::vector<std::string>{"sgc"});
  EXPECT_EQ(stats.rounds, 3);
  // Without a graph, or without the clique bit, it never runs and no round is added.
  for (const bool graph : {false, true}) {
    script = Script{};
    script.counters = &counters();
    ctx().graph = graph ? mip.graph : nullptr;
    EXPECT_EQ(run(graph ? 0x17e : 0x1fe, 1), kPassNoChange);
    EXPECT_EQ(count(kStagePairReductions), 0);
    EXPECT_EQ(stats.rounds, 1);
  }
}

// Without a graph the clique block is the clique merging, then, when it found nothing, the cover
// rows; the merging gets level 1 at its first call, 2 after a change, 0 when nothing changed
// since the block last found nothing, and stops after kCliqueMergingRuns successes.
TEST_F(PassLoop, TheCliqueBlockMergesCliquesThenReducesCoverRows) {
  const struct {
    const char *name;
    std::vector<int> merging, cover;
    std::vector<int> levels;
    int cover_calls;
  } cases[] = {
      {"merging succeeds whenever asked", {1, 1, 1, 1, 1, 1, 1}, {}, {1, 2, 2, 2, 2}, 1},
      {"the cover rows reduce once", {}, {1}, {1, 2}, 2},
      {"nothing reduces", {}, {}, {1, 0}, 2},
  };
  for (const auto &c : cases) {
    script = Script{};
    script.counters = &counters();
    ctx().graph = nullptr;
    table.slots[kStageCliqueMerging].run_at_level = scripted_merging;
    table.slots[kStageCoverRows].run = scripted<kStageCoverRows>;
    script.answers[kStageCliqueMerging] = c.merging;
    script.answers[kStageCoverRows] = c.cover;
    run(0x1fe, 1);
    EXPECT_EQ(script.levels, c.levels) << c.name;
    EXPECT_EQ(count(kStageCoverRows), c.cover_calls) << c.name;
    // The first call runs right after the bound pass.
    const auto first = std::find(script.calls.begin(), script.calls.end(), kStageCliqueMerging);
    ASSERT_NE(first, script.calls.end()) << c.name;
    EXPECT_EQ(*(first - 1), kStageBounds) << c.name;
  }
  // Without the clique bit neither runs.
  script = Script{};
  script.counters = &counters();
  run(0x17e, 1);
  EXPECT_TRUE(script.levels.empty());
  EXPECT_EQ(count(kStageCoverRows), 0);
}

TEST_F(PassLoop, ASlackCandidateTurnsTheSlackEliminationOnOnce) {
  for (int main_call : {1, 0}) {
    SCOPED_TRACE(main_call);
    MipSlackSwitch slack;
    script = Script{};
    script.counters = &counters();
    script.slack = &slack;
    script.candidate = 1;
    EXPECT_EQ(run(0x1fe, 0, main_call), kPassNoChange);
    EXPECT_EQ(stats.rounds, main_call ? 2 : 1);
    EXPECT_EQ(slack.allow, main_call);
    EXPECT_EQ(script.allow_seen.back(), main_call);
  }
}

// The duplicate-column pass runs three times before a success must earn more: a success raises
// the limit while it is below 4, later only when it removed more than 10 columns; an elimination
// success grants a pass at its limit one more run. It runs in rounds that reduced nothing, and
// not right after its own success, so the coefficient pass reduces every other round here.
TEST_F(PassLoop, TheDuplicatePassesRunWithinTheirLimits) {
  struct Case {
    std::vector<int> answers;
    int removed;
    std::vector<int> elimination;
    int quiet_rounds;  // the implied-integer pass starts this many more quiet rounds
    int runs;
  };
  const std::vector<int> nine_zeros_then_one = {0, 0, 0, 0, 0, 0, 0, 0, 1};
  const std::vector<Case> cases = {
      {{}, 0, {}, 5, 3},                       // finding nothing: three runs
      {std::vector<int>(8, 1), 10, {}, 0, 4},  // the first success raises the limit to 4
      {{1, 1, 1, 1, 1, 0}, 11, {}, 0, 6},      // each removal of 11 raises it again
      {std::vector<int>(8, 1), 1, nine_zeros_then_one, 0, 5},  // the elimination grants one
  };
  std::vector<int> alternating;
  for (int k = 0; k < 8; ++k) alternating.insert(alternating.end(), {0, 1});
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.removed << " columns a run");
    script = Script{};
    script.counters = &counters();
    script.shrink = false;
    script.removed_columns = c.removed;
    script.answers[kStageDuplicateColumns] = c.answers;
    script.answers[kStageCoefficients] = c.quiet_rounds > 0 ? std::vector<int>{} : alternating;
    script.answers[kStageElimination] = c.elimination;
    script.answers[kStageImpliedIntegers] = std::vector<int>(c.quiet_rounds, 1);
    counters().cols = 1000;
    run();
    EXPECT_EQ(count(kStageDuplicateColumns), c.runs);
  }
}

// After an elimination success the next round runs the duplicate passes before the integer rows,
// and not again at its end.
TEST_F(PassLoop, AnEliminationSuccessBringsTheDuplicatePassesForward) {
  script.answers[kStageElimination] = {1};
  EXPECT_EQ(run(), kPassChanged);
  std::vector<int> second(script.calls.begin() + 10, script.calls.end());
  const std::vector<int> expected = {
      kStageRows,           kStageColumns,          kStageBounds,
      kStageKnapsack,       kStagePairEquations,    kStageSetPacking,
      kStageCliques,        kStageIntegerEquations, kStageDuplicateColumns,
      kStageDuplicateRows,  kStageIntegerRows,      kStageElimination,
      kStageProbing,        kStageCoefficients,     kStageTwoRowIntegers,
      kStageVariableBounds, kStageOneBinaryRows,    kStageDualFixing,
      kStageImpliedIntegers};
  EXPECT_EQ(second, expected);
}

// A pair or set packing step that reports a change but takes nothing out of the model ends the
// secondary loop's cycles, so that the stall limit of the rounds still ends the loop.
TEST_F(PassLoop, APairStepThatTakesNothingOutEndsTheSecondaryCycles) {
  script.shrink = false;
  script.answers[kStagePairEquations] = std::vector<int>(1000, 1);
  EXPECT_EQ(run(), kPassChanged);
  EXPECT_EQ(stats.rounds, kMipStallRounds + 1);
  EXPECT_EQ(count(kStagePairEquations), kMipStallRounds + 1);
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
