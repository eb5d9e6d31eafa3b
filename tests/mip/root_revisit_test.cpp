// The root revisit of the tree search: the decision over the tree's size, the gap and the time
// since the last revisit, and one revisit's run of the heuristic driver at the raised level.
#include "mip/tree/root_revisit.h"

#include <gtest/gtest.h>

#include "mip/context/mip_view.h"
#include "tests/mip/cut_round_fixture.h"
#include "tests/mip/heuristic_table.h"
#include "tests/mip_aid/validity_oracle.h"

namespace {

// A large tree of a top-level search with an incumbent 5 % above the bound, two seconds after
// its start under a 60 s limit, no revisit yet.
RootRevisitInputs grown_tree() {
  RootRevisitInputs in;
  in.open = 12000;
  in.lp = 60000;
  in.gap = 0.05;
  in.has_incumbent = 1;
  in.heu_level = 3;
  in.seconds = 2;
  in.root_centiseconds = 1;
  in.time_limit = 60;
  return in;
}

TEST(RootRevisit, DecisionFollowsTheTreeTheGapAndTheClock) {
  const struct {
    const char *name;
    void (*change)(RootRevisitInputs *);
    bool wanted;
    int long_wait;
  } cases[] = {
      {"large tree, many relaxations", [](RootRevisitInputs *) {}, true, 0},
      {"heuristic level 2", [](RootRevisitInputs *in) { in->heu_level = 2; }, false, 0},
      {"small tree early", [](RootRevisitInputs *in) { in->open = 3000; }, false, 0},
      {"medium tree early, few relaxations",
       [](RootRevisitInputs *in) { in->open = 8000, in->lp = 40000; }, false, 0},
      // Past the first wait (T1 = min(100, 0.5 x 60 + 8) = 38 s) a tree of 1501 nodes is enough.
      {"medium tree after the first wait",
       [](RootRevisitInputs *in) { in->open = 1501, in->seconds = 39; }, true, 0},
      {"small tree after the first wait, many relaxations",
       [](RootRevisitInputs *in) { in->open = 1500, in->seconds = 39; }, false, 0},
      {"no incumbent, no time limit, past 7.5 s",
       [](RootRevisitInputs *in) {
         in->has_incumbent = 0, in->time_limit = -1, in->open = 1600, in->seconds = 8;
       },
       true, 0},
      {"no incumbent early on a medium tree",
       [](RootRevisitInputs *in) { in->has_incumbent = 0, in->open = 3001, in->lp = 100; }, true,
       0},
      {"gap closed", [](RootRevisitInputs *in) { in->gap = 1e-5; }, false, 0},
      {"small gap on a large tree", [](RootRevisitInputs *in) { in->gap = 2e-4; }, true, 0},
      {"the bound moved lately on a small tree",
       [](RootRevisitInputs *in) { in->open = 4000, in->ref_open = 4600, in->seconds = 39; }, false,
       0},
      {"sub-MIP of mode 1 before any revisit",
       [](RootRevisitInputs *in) { in->is_submip = 1, in->submip_mode = 1; }, false, 0},
      {"second revisit too soon",
       [](RootRevisitInputs *in) { in->count = 1, in->last_lp = 20000, in->open = 16000; }, false,
       0},
      {"second revisit after 50000 more relaxations",
       [](RootRevisitInputs *in) {
         in->count = 1, in->last_lp = 5000, in->open = 16000, in->gap = 0.001;
       },
       true, 0},
      {"long wait on few relaxations",
       [](RootRevisitInputs *in) {
         in->time_limit = 3000, in->lp = 400, in->open = 12000, in->seconds = 700;
       },
       true, 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    RootRevisitInputs in = grown_tree();
    c.change(&in);
    int long_wait = -1;
    EXPECT_EQ(bandb_root_revisit_wanted(in, &long_wait), c.wanted);
    EXPECT_EQ(long_wait, c.long_wait);
  }
}

int g_level = 0, g_param = 0, g_with_relaxation = -1, g_answer = 0;

int recording_driver(const MipView &view, HeuristicCall &call) {
  g_level = view.records->settings.heu_level;
  g_param = view.records->params.mip_heulevel;
  g_with_relaxation = call.with_relaxation;
  call.result = g_answer;
  return 0;
}

// The driver runs without the relaxation at twice the level plus one (the model's level too, one
// more step after a long wait) while the gap is above a hundredth, at level 2 below it; both
// levels come back, and a revisit that changed nothing counts twice.
TEST(RootRevisit, RunRaisesTheDriversLevelAndCountsItsOutcome) {
  static HeuristicTable table(HeuristicId::kFixingDriver, recording_driver);
  const struct {
    const char *name;
    bool incumbent_near_bound;
    int long_wait, answer;
    int level, param, count;
  } cases[] = {{"no incumbent", false, 0, 0, 7, 7, 2},
               {"no incumbent, long wait", false, 1, 1, 8, 9, 1},
               {"incumbent at the bound", true, 0, 2, 2, 2, 1}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    CutRoundFixture f;
    f.build(oracle_random_mip(4, 7, 2, 5));
    if (::testing::Test::HasFatalFailure()) return;
    MipBnbContext &ctx = f.mip.ctx;
    ctx.heuristics.members = table.entries;
    ctx.settings.fixing_driver = 1;
    ctx.settings.heu_level = ctx.params.mip_heulevel = 3;
    ctx.settings.root_cut_limit = 100;
    ctx.tree.cur_node = ctx.tree.root_node = -1;
    if (c.incumbent_near_bound) {
      ctx.outcome.mip_status = 3;
      ctx.bounds.best_bound = 10;
      ctx.incumbent.incumbent_obj = 10.05;
    }
    g_level = g_param = 0;
    g_with_relaxation = -1;
    g_answer = c.answer;
    RootRevisitState state;
    ctx.stats.lp_count = 123;
    EXPECT_EQ(bandb_root_revisit(&ctx, &state, c.long_wait), 0);
    EXPECT_EQ(g_level, c.level);
    EXPECT_EQ(g_param, c.param);
    EXPECT_EQ(g_with_relaxation, 0);
    EXPECT_EQ(ctx.settings.heu_level, 3);
    EXPECT_EQ(ctx.params.mip_heulevel, 3);
    EXPECT_EQ(state.count, c.count);
    EXPECT_EQ(state.last_lp, 123);
  }
}

}  // namespace
