// The root node loop: node fixing runs once the search has a cutoff or an incumbent, also when
// the rounding of the loop's own relaxation gave the first incumbent.
#include <gtest/gtest.h>

#include "core/timestamp.h"
#include "mip/context/bnb_context.h"
#include "mip/heuristics/heuristic_family.h"
#include "mip/tree/context_release.h"
#include "mip/tree/root_bookkeeping.h"
#include "tests/mip/heuristic_table.h"
#include "tests/mip/search_at_root.h"
#include "tests/mip_aid/search_context.h"
#include "tests/presolve/lp_model.h"
#include "tests/support/model_fixture.h"

namespace {

int g_rounding_calls = 0, g_fixing_calls = 0;
bool g_rounding_finds = false;

// A rounding that, when asked to, makes the relaxation's objective plus one the incumbent.
int stub_rounding(const MipView &view, HeuristicCall &call) {
  ++g_rounding_calls;
  if (!g_rounding_finds) return 0;
  MipBnbContext *ctx = view.records;
  ctx->outcome.mip_status = 3;
  ctx->incumbent.incumbent_obj = ctx->relax.snapshot.obj + 1;
  call.result = 1;
  return 0;
}

int count_fixing(const MipView &, PropagatorCall &) {
  ++g_fixing_calls;
  return 0;
}

int no_preprocess(const MipView &, PropagatorCall &call) {
  call.outcome = NodePreprocessOutcome{};
  return 0;
}

struct RootNodeLoop : ModelFixture {
  HeuristicTable heuristics{HeuristicId::kRounding, stub_rounding};
};

TEST_F(RootNodeLoop, NodeFixingFollowsTheFirstIncumbentOfItsRounding) {
  const struct {
    const char *name;
    bool finds;
    int fixings;
  } cases[] = {{"the rounding finds a point", true, 1},
               {"the rounding finds nothing: no cutoff to fix against", false, 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    SearchContext ctx;
    g_rounding_calls = g_fixing_calls = 0;
    g_rounding_finds = c.finds;
    // Two integer columns and a continuous one; the relaxation is 1.5, fractional.
    load_dense_lp(model, {{{1, 1, 1}}, "G", {1.5}, {1, 1, 2}, {0, 0, 0}, {3, 3, 10}, 1, "IIC"});
    ASSERT_NO_FATAL_FAILURE(search_setup(ctx, model));
    ctx.settings.relaxation_rounding = 1;
    ctx.settings.heu_level = 1;
    ctx.incumbent.usecutoffobj = 0;
    ctx.heuristics.members = heuristics.entries;
    ctx.propagation.slot(PropagatorId::kNodePreprocess) = no_preprocess;
    ctx.propagation.slot(PropagatorId::kNodeFixing) = count_fixing;
    ASSERT_NO_FATAL_FAILURE(search_solve_root(ctx));
    ASSERT_NE(ctx.outcome.mip_status, 3);
    // A root that took a minute: the loop's own re-solve never counts as too slow to go on.
    ctx.relax.root_relax_time = tstamp_from_ticks(60000);
    int error = 0;
    EXPECT_EQ(bandb_root_node_loop(&ctx, 0, 0, 1, &error), 0);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(g_rounding_calls, 1);
    EXPECT_EQ(g_fixing_calls, c.fixings);
    bandb_free_context(&ctx);
  }
}

}  // namespace
