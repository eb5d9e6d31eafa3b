// The points of the pass loop at which the row divisor pass runs, with the integral-only flag and
// the rescale option each point gives it, over scripted passes: after the first call's steps,
// after the secondary loop's row, column, bound and knapsack passes reduced, after a round whose
// main stages reduced, once the main stages are quiet (coefficient or elimination bit) and after
// the implied-integer pass; its infeasible verdict ends the loop and a change at the quiet main
// stages starts another round.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/timestamp.h"
#include "mippresolve/mip_pass_loop.h"
#include "presolve/lp_presolve.h"
#include "tests/presolve/mip_dense_work.h"

namespace {

struct Sites {
  std::map<int, std::vector<int>> answers;  // per stage, then per call; 0 once used up
  std::map<int, size_t> used;
  std::vector<int> divider_answers;  // per divider call; 0 once used up
  int last_stage = -1;
  std::vector<std::string> calls;  // "stage:integral_only,rescale" per divider call
  std::vector<int> stages;
  PresolveCounters *counters = nullptr;

  int stage(int k) {
    last_stage = k;
    stages.push_back(k);
    const std::vector<int> &a = answers[k];
    size_t &u = used[k];
    const int r = u < a.size() ? a[u++] : 0;
    if (r == 1) --counters->rows;
    return r;
  }
  int divide(int integral_only, int rescale) {
    calls.push_back(std::to_string(last_stage) + ":" + std::to_string(integral_only) + "," +
                    std::to_string(rescale));
    const size_t k = calls.size() - 1;
    return k < divider_answers.size() ? divider_answers[k] : 0;
  }
};

template <int kStage>
int scripted(void *data) {
  return static_cast<Sites *>(data)->stage(kStage);
}

int scripted_divider(void *data, int integral_only, int rescale) {
  return static_cast<Sites *>(data)->divide(integral_only, rescale);
}

template <int... kStages>
void fill(MipPassTable *t, std::integer_sequence<int, kStages...>) {
  ((t->slots[kStages].run = scripted<kStages>), ...);
}

struct RowDivisorSites : DenseMipWork {
  int run(Sites *sites, int level) {
    fresh();
    load(DenseLp{{{1, 1}}, "L", {1}, {1, 1}, {0, 0}, {1, 1}, 1, "BB"});
    counters().model = model;
    counters().rows = counters().cols = 100;
    sites->counters = &counters();
    MipPassTable table = mippre_pass_table();
    table.data = sites;
    fill(&table, std::make_integer_sequence<int, kStageCount>{});
    table.slots[kStagePairReductions].run = nullptr;
    table.slots[kStageCliqueMerging].run = nullptr;
    table.slots[kStageCoverRows].run = nullptr;
    table.divide_rows = scripted_divider;
    MipPassLoopArgs a;
    a.ctx = &ctx();
    a.counters = &counters();
    a.level = level;
    a.t0 = tstamp_now();
    a.first_call = 1;
    return mippre_pass_loop(a, table, nullptr);
  }
};

std::string at(int stage, const char *args) {
  return std::to_string(stage) + ":" + args;
}

TEST_F(RowDivisorSites, EachPointGivesItsFlagAndRescaleOption) {
  struct Case {
    std::string name;
    int level;
    std::map<int, std::vector<int>> answers;
    std::vector<std::string> calls;
  };
  const std::vector<Case> cases = {
      {"nothing reduces: after the first call's steps, at the quiet main stages, after the "
       "implied integers",
       0x1fe,
       {},
       {at(kStageColumns, "1,-1"), at(kStageCoefficients, "0,8"),
        at(kStageImpliedIntegers, "1,8")}},
      {"without the coefficient bit the rescale option is 0",
       0x1f6,
       {},
       {at(kStageColumns, "1,-1"), at(kStageProbing, "0,0"), at(kStageImpliedIntegers, "1,0")}},
      {"without the coefficient and elimination bits the quiet main stages divide nothing",
       0x1e6,
       {},
       {at(kStageColumns, "1,-1"), at(kStageImpliedIntegers, "1,0")}},
      {"the bound pass of a round reduced",
       0x1e6,
       {{kStageBounds, {0, 1}}},
       {at(kStageColumns, "1,-1"), at(kStageBounds, "1,-1"), at(kStageImpliedIntegers, "1,0")}},
      {"the knapsack pass reduced",
       0x1e6,
       {{kStageKnapsack, {1}}},
       {at(kStageColumns, "1,-1"), at(kStageKnapsack, "1,-1"), at(kStageImpliedIntegers, "1,0")}},
      {"a main stage reduced: the round ends with integral rows, no rescaling",
       0x1e6,
       {{kStageIntegerEquations, {1}}},
       {at(kStageColumns, "1,-1"), at(kStageIntegerEquations, "1,0"),
        at(kStageImpliedIntegers, "1,0")}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Sites sites;
    sites.answers = c.answers;
    EXPECT_GE(run(&sites, c.level), 0);
    EXPECT_EQ(sites.calls, c.calls);
  }
}

TEST_F(RowDivisorSites, TheRowsAndColumnsReducingRunTheDividerBeforeTheirLog) {
  Sites sites;
  sites.answers = {{kStageRows, {0, 0, 1}}};
  EXPECT_EQ(run(&sites, 0x1e6), kPassChanged);
  ASSERT_GE(sites.calls.size(), 2u);
  EXPECT_EQ(sites.calls[1], at(kStageColumns, "1,-1"));
}

TEST_F(RowDivisorSites, AnEquationThatCannotHoldEndsTheLoop) {
  Sites sites;
  sites.divider_answers = {0, kPassInfeasible};
  EXPECT_EQ(run(&sites, 0x1fe), kPassInfeasible);
  EXPECT_EQ(sites.calls.size(), 2u);
}

TEST_F(RowDivisorSites, AChangeAtTheQuietMainStagesStartsAnotherRound) {
  Sites sites;
  sites.divider_answers = {0, 1};
  EXPECT_EQ(run(&sites, 0x1fe), kPassChanged);
  const std::vector<std::string> expected = {
      at(kStageColumns, "1,-1"), at(kStageCoefficients, "0,8"), at(kStageCoefficients, "1,0"),
      at(kStageCoefficients, "0,8"), at(kStageImpliedIntegers, "1,8")};
  EXPECT_EQ(sites.calls, expected);
}

}  // namespace
