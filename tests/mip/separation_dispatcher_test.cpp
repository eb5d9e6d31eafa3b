// The separation dispatcher: the room and level gates, the adaptation of the aggregation row
// limit, the flow path switch, the end of the cut time, the stop of the solve asked before each
// row, the closing variable-lower-bound cuts, and the validity of every cut it stores on random
// MIPs (the enumeration oracle).
#include <gtest/gtest.h>

#include <vector>

#include "core/timestamp.h"
#include "mip/cuts/aggregation_cuts.h"
#include "mip/cuts/separation_dispatcher.h"
#include "mip/cuts/separator_family.h"
#include "mip/cuts/variable_lower_bound_cuts.h"
#include "tests/mip/aggregation_fixture.h"
#include "tests/mip/cut_round_fixture.h"
#include "tests/mip_aid/validity_oracle.h"

namespace {

// Three pure-integer knapsack rows: rows the aggregation worker takes.
DenseLp integer_rows() {
  DenseLp lp;
  lp.a = {{3, 5, 7, 2, 0, 0}, {0, 4, 3, 0, 6, 1}, {2, 0, 0, 5, 3, 4}};
  lp.types = "LLL";
  lp.rhs = {11, 9, 10};
  lp.costs = {-5, -6, -8, -3, -4, -2};
  lp.lower.assign(6, 0);
  lp.upper.assign(6, 3);
  lp.var_types = "IIIIII";
  return lp;
}

struct Counters {
  int round_cuts = 0, reserved = 0, room = 100, reserve = 0, dispatch = 0, err = 0;
  SeparationCall call(CutRoundFixture &f, int level) {
    return f.call(&round_cuts, &reserved, &room, &reserve, &dispatch, &err, level);
  }
};

// Lists every row in the workspace's middle section, where the aggregation separator walks.
void list_rows_for_aggregation(CutRoundFixture &f) {
  const int m = f.mip.rows();
  for (int i = 0; i < m; ++i) f.ws.special_rows[i] = i;
  f.ws.special_rows_a = 0, f.ws.special_rows_b = m, f.ws.special_rows_c = 0;
}

TEST(SeparationDispatcher, NoRoomRunsNothing) {
  CutRoundFixture f;
  f.build(integer_rows());
  std::fill(f.ws.row_used, f.ws.row_used + f.mip.rows(), 7);
  Counters k;
  k.room = 0;
  EXPECT_EQ(divbandb_separate(k.call(f, kRoundAllBits)), 0);
  EXPECT_EQ(k.round_cuts, 0);
  EXPECT_EQ(f.pool_size(), 0);
  for (int i = 0; i < f.mip.rows(); ++i) EXPECT_EQ(f.ws.row_used[i], 7);
}

TEST(SeparationDispatcher, LevelTwoRunsOnlyTheGubFamily) {
  const struct {
    int level, result, limit_after;
  } cases[] = {{kCutLevelGubOnly, 1, 100}, {kCutLevelGubOnly | kCutBitAggregation, 0, 50}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.level);
    CutRoundFixture f;
    f.build(integer_rows());
    list_rows_for_aggregation(f);
    Counters k;
    EXPECT_EQ(divbandb_separate(k.call(f, c.level)), c.result);
    EXPECT_EQ(f.mip.ctx.cuts.agg_row_limit, c.limit_after);
  }
}

TEST(SeparationDispatcher, AggregationRowLimitHalvesWhileTheWorkerRuns) {
  const struct {
    int start;
    std::vector<int> after;
  } cases[] = {{100, {50, 25, 12, 6, 6}}, {15, {7}}, {10, {10}}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.start);
    CutRoundFixture f;
    f.build(integer_rows());
    f.mip.ctx.cuts.agg_row_limit = c.start;
    for (int expected : c.after) {
      list_rows_for_aggregation(f);
      Counters k;
      divbandb_separate(k.call(f, kCutBitAggregation));
      EXPECT_EQ(f.mip.ctx.cuts.agg_row_limit, expected);
    }
  }
}

TEST(SeparationDispatcher, FiveHundredRoundCutsSkipTheAggregationSeparator) {
  for (int cuts : {499, 500}) {
    SCOPED_TRACE(cuts);
    CutRoundFixture f;
    f.build(integer_rows());
    list_rows_for_aggregation(f);
    Counters k;
    k.round_cuts = cuts;
    k.room = 1000;
    divbandb_separate(k.call(f, kCutBitAggregation));
    EXPECT_EQ(f.mip.ctx.cuts.agg_row_limit, cuts < kAggregationSkipCuts ? 50 : 100);
  }
}

TEST(SeparationDispatcher, FewFlowPathCutsOnAnEarlyPassSwitchThemOff) {
  const struct { int pass_no, active_after; } cases[] = {{0, 0}, {2, 0}, {3, 1}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.pass_no);
    CutRoundFixture f;
    f.build(integer_rows());
    f.ws.flow_path_rows = {0};
    f.ws.flow_path_active = 1;
    Counters k;
    SeparationCall call = k.call(f, kCutBitFlowPaths);
    call.pass_no = c.pass_no;
    divbandb_separate(call);
    EXPECT_EQ(f.ws.flow_path_active, c.active_after);
  }
}

// Once the cut time has run out the pass ends after the row loop: neither the flow path step
// (which switches itself off after an early pass with few cuts) nor the aggregation worker
// (which halves the aggregation row limit) runs; with time left, or no limit, both run.
TEST(SeparationDispatcher, SeparatorsAfterTheRowLoopWaitForTheCutTime) {
  const struct {
    double limit;
    int flow_path_active, agg_row_limit;
  } cases[] = {{-1, 0, 50}, {1e6, 0, 50}, {0, 1, 100}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.limit);
    CutRoundFixture f;
    f.build(integer_rows());
    list_rows_for_aggregation(f);
    f.ws.flow_path_rows = {0};
    f.ws.flow_path_active = 1;
    Counters k;
    SeparationCall call = k.call(f, kCutBitFlowPaths | kCutBitAggregation);
    call.cut_start = tstamp_now();
    call.cut_time_limit = c.limit;
    divbandb_separate(call);
    EXPECT_EQ(k.err, 0);
    EXPECT_EQ(f.ws.flow_path_active, c.flow_path_active);
    EXPECT_EQ(f.mip.ctx.cuts.agg_row_limit, c.agg_row_limit);
  }
}

// The flow path rows of the small network design model reach the flow path separator: through
// the middle node the path cut 3 y4 + x1 + 3 y5 >= 3 is stored, and it holds.
TEST(SeparationDispatcher, FlowPathRowsGiveThePathCut) {
  CutRoundFixture f;
  f.build(flow_path_network(), false);
  f.mip.ctx.relax.snapshot.x = kFlowPathPoint;
  f.refresh_workspace(kFlowPathPoint);
  f.ws.flow_path_rows = {2, 3, 4};
  for (int r : f.ws.flow_path_rows) f.ws.row_marks[r] |= kRowMarkFlowPath;
  f.ws.flow_path_active = 1;
  Counters k;
  SeparationCall call = k.call(f, kCutBitFlowPaths);
  call.pass_no = 5;
  divbandb_separate(call);
  EXPECT_EQ(k.err, 0);
  EXPECT_EQ(f.stats.pflow_cuts, 1u);
  EXPECT_EQ(f.ws.row_used[2], 1);
  EXPECT_EQ(oracle_check_pool(f.mip, f.mip.lower(), f.mip.upper()), "");
}

// x_0 continuous in [0, 10] and y_1 binary: x_0 >= 2 y_1, or x_0 >= 2 (1 - y_1).
TEST(SeparationDispatcher, ClosingVariableLowerBoundCuts) {
  const struct {
    bool complemented;
    std::vector<double> coefs;
    double rhs;
  } cases[] = {{false, {-1, 2}, 0}, {true, {-1, -2}, -2}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.complemented);
    DenseLp lp;
    lp.a = {{1, c.complemented ? 2.0 : -2.0}};
    lp.types = "G";
    lp.rhs = {c.complemented ? 2.0 : 0.0};
    lp.costs = {1, 0};
    lp.lower = {0, 0};
    lp.upper = {10, 1};
    lp.var_types = "CB";
    CutRoundFixture f;
    f.build(lp, false);
    f.refresh_workspace({0.5, 0.5}, false);
    f.ws.vlb_coef[0] = 2;
    f.ws.vlb_link[0] = c.complemented ? 2 + 1 + 1 : 1 + 1;
    std::vector<double> x = {0.5, 0.5};
    Counters k;
    SeparationCall call = k.call(f, kRoundAllBits);
    call.x = x.data();
    EXPECT_EQ(divbandb_variable_lower_bound_cuts(call), 1);
    EXPECT_EQ(f.stats.disagg_cuts, 1u);
    const std::vector<OracleCut> pool = oracle_pool_cuts(f.mip.model);
    ASSERT_EQ(pool.size(), 1u);
    EXPECT_EQ(pool[0].cols, (std::vector<int>{0, 1}));
    EXPECT_EQ(pool[0].coefs, c.coefs);
    EXPECT_EQ(pool[0].sense, 'L');
    EXPECT_EQ(pool[0].rhs, c.rhs);
    EXPECT_EQ(oracle_check_pool(f.mip, f.mip.lower(), f.mip.upper()), "");
    // Not violated by more than the tolerance: no cut.
    x = {1.0, 0.5};
    EXPECT_EQ(divbandb_variable_lower_bound_cuts(call), 0);
  }
}

// The progress callback's calls, asking to stop from the given call on (0: never).
struct CallbackCalls {
  int calls = 0, stop_at = 0;
};

int count_calls(SolverModel *, int, void *data) {
  auto *c = static_cast<CallbackCalls *>(data);
  ++c->calls;
  return c->stop_at > 0 && c->calls >= c->stop_at ? 1 : 0;
}

// The row loop asks whether the solve must stop before each of its rows (the callback, due at
// every call, runs once a row at least), and a stop ends the pass at once: no separator after
// it calls the callback again, and the pass reports 2023. A time limit that has passed ends it
// with 2017 before any row's cut.
TEST(SeparationDispatcher, RowLoopAsksBeforeEveryRowAndAStopEndsThePass) {
  const struct {
    const char *what;
    int stop_at;
    bool time_passed;
    int err;
  } cases[] = {{"no stop", 0, false, 0},
               {"callback stop", 2, false, ZKERR_USER_INTERRUPT},
               {"time limit passed", 0, true, ZKERR_TIME_LIMIT}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    CutRoundFixture f;
    f.build(integer_rows());
    const int m = f.mip.rows();
    for (int i = 0; i < m; ++i) f.ws.special_rows[i] = i;
    f.ws.special_rows_a = m, f.ws.special_rows_b = 0, f.ws.special_rows_c = 0;
    CallbackCalls calls;
    calls.stop_at = c.stop_at;
    f.mip.model->progress_cb = count_calls;
    f.mip.model->progress_cb_data = &calls;
    f.mip.model->lp_params->callbackfreq = 0;
    f.mip.ctx.stats.start_time = tstamp_now();
    f.mip.ctx.settings.has_time_limit = c.time_passed;
    f.mip.ctx.settings.timlim = c.time_passed ? 0 : -1;
    Counters k;
    divbandb_separate(k.call(f, kRoundAllBits));
    EXPECT_EQ(k.err, c.err);
    if (c.stop_at > 0) {
      EXPECT_EQ(calls.calls, c.stop_at);
    }
    if (c.err == 0) {
      EXPECT_GE(calls.calls, m);
    }
    if (c.time_passed) {
      EXPECT_EQ(f.pool_size(), 0);
    }
  }
}

// Every cut of a dispatcher pass at the root holds for every integer point (random MIPs).
TEST(SeparationDispatcher, EveryStoredCutHoldsOnRandomMips) {
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    CutRoundFixture f;
    f.build(oracle_random_mip(seed, 6, 2, 5));
    if (::testing::Test::HasFatalFailure()) return;
    Counters k;
    divbandb_separate(k.call(f, kRoundAllBits | 0x4000));
    EXPECT_EQ(k.err, 0);
    EXPECT_EQ(oracle_check_pool(f.mip, f.mip.lower(), f.mip.upper()), "");
  }
}

// A pass counts one call for each member it walks to and the cuts each one added: at the GUB-only
// level only the GUB family runs; the members' found cuts add up to the round's cuts and their
// used cuts to the pool's.
TEST(SeparationDispatcher, PassCountsEveryMemberItRuns) {
  const struct {
    int level;
    SeparatorId last;
  } cases[] = {{kCutLevelGubOnly, SeparatorId::kClause},
               {kRoundAllBits, SeparatorId::kVariableLowerBound}};
  for (const auto &c : cases) {
    for (uint32_t seed = 1; seed <= 10; ++seed) {
      SCOPED_TRACE(::testing::Message() << "level " << c.level << " seed " << seed);
      CutRoundFixture f;
      f.build(oracle_random_mip(seed, 6, 2, 5));
      if (::testing::Test::HasFatalFailure()) return;
      MipComponentStats &stats = f.mip.ctx.components;
      separator_declare(stats);
      Counters k;
      divbandb_separate(k.call(f, c.level));
      long long found = 0, used = 0;
      for (int i = 0; i < kSeparatorCount; ++i) {
        const MipComponentCounters &row = stats.of(MipFamily::kSeparator, i);
        found += row.found;
        used += row.used;
        if (i == static_cast<int>(SeparatorId::kTableau) || i > static_cast<int>(c.last)) {
          EXPECT_EQ(row.calls, 0) << separator_entry(static_cast<SeparatorId>(i)).name;
        }
      }
      EXPECT_EQ(stats.of(MipFamily::kSeparator, static_cast<int>(SeparatorId::kClique)).calls, 1);
      EXPECT_EQ(found, k.round_cuts);
      EXPECT_EQ(used, f.pool_size());
    }
  }
}

}  // namespace
