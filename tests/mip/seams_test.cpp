// The seams through which the components that take part in every node meet the search: a
// routine registered in a seam is the one the search calls, and the working data a component
// keeps behind its seam goes back through the component's own release with the context.
#include <gtest/gtest.h>

#include <vector>

#include "core/timestamp.h"
#include "mip/context/bnb_context.h"
#include "mip/entry/mip_view_services.h"
#include "mip/propagation/propagator_family.h"
#include "mip/tree/bnb_setup.h"
#include "mip/tree/context_release.h"
#include "mip/tree/incumbent.h"
#include "model/solver_model.h"
#include "tests/mip_aid/search_context.h"
#include "tests/presolve/lp_model.h"
#include "tests/support/model_fixture.h"

namespace {

//   min x0 + x1  s.t. x0 + x1 >= 1, x0 and x1 integer in [0, 2]
DenseLp one_row() {
  return DenseLp{{{1, 1}}, "G", {1}, {1, 1}, {0, 0}, {2, 2}, 1, "II"};
}

struct SeamsTest : ModelFixture {
  SearchContext ctx;
  void SetUp() override {
    ModelFixture::SetUp();
    load_dense_lp(model, one_row());
    BnbSetupArgs args;
    args.services = &mip_search_services();
    args.settings = model->mip_params;
    args.start_time = tstamp_now();
    ASSERT_EQ(bandb_setup(&ctx, model, nullptr, args), 0);
  }
  void TearDown() override {
    bandb_free_context(&ctx);
    ModelFixture::TearDown();
  }
};

int g_fixing_calls = 0;
int g_fixing_mode = -1;

int fixing_spy(const MipView &, PropagatorCall &call) {
  call.error = 0;
  ++g_fixing_calls;
  g_fixing_mode = call.mode;
  return 0;
}

// An accepted incumbent whose finder asks for node fixing runs the registered fixing, in the
// finder's mode; a refused point runs nothing.
TEST_F(SeamsTest, RegisteredNodeFixingRunsAfterAnAcceptedIncumbent) {
  g_fixing_calls = 0;
  ctx.propagation.slot(PropagatorId::kNodeFixing) = fixing_spy;
  const double infeasible[2] = {0, 0};
  int error = -1;
  bandb_new_incumbent(&ctx, infeasible, 0, -1, 0, 1, 1, -1, &error, kFoundAtRoot);
  EXPECT_EQ(g_fixing_calls, 0);
  const double x[2] = {1, 0};
  bandb_new_incumbent(&ctx, x, 1, -1, 0, 1, 1, -1, &error, kFoundAtRoot);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(g_fixing_calls, 1);
  EXPECT_EQ(g_fixing_mode, 1);
}

int g_member_result = 0;

int applying_member(const MipView &, PropagatorCall &call) {
  return propagator_counted(call, g_member_result);
}
int proposing_member(const MipView &, PropagatorCall &call) {
  call.changes = 2;
  return 3;
}

// The propagator driver counts each call of a member under the member's row: the changes it
// reports as found, those it applied as used, a proof of infeasibility as one of each. A call
// record used again starts with no counts, and a member never called keeps its row.
TEST_F(SeamsTest, ThePropagatorDriverCountsEachMembersCallsAndChanges) {
  ctx.propagation.slot(PropagatorId::kReducedCostFixing) = applying_member;
  ctx.propagation.slot(PropagatorId::kImpliedIntBounds) = proposing_member;
  PropagatorCall call;
  for (const int result : {3, 0, -1}) {
    g_member_result = result;
    EXPECT_EQ(
        propagator_run(&ctx, PropagatorId::kReducedCostFixing, MipCallPlace::kNodeStart, call),
        result);
  }
  EXPECT_EQ(propagator_run(&ctx, PropagatorId::kImpliedIntBounds, MipCallPlace::kBranching, call),
            3);
  std::vector<MipComponentRow> rows;
  for (const MipComponentRow &row : ctx.components.rows())
    if (row.family == MipFamily::kPropagator) rows.push_back(row);
  ASSERT_EQ(static_cast<int>(rows.size()), kPropagatorCount);
  for (int i = 0; i < kPropagatorCount; ++i)
    EXPECT_STREQ(rows[i].name, propagator_entry(static_cast<PropagatorId>(i)).name);
  const struct {
    PropagatorId id;
    long long calls, found, used;
  } expected[] = {
      {PropagatorId::kReducedCostFixing, 3, 4, 4},
      {PropagatorId::kImpliedIntBounds, 1, 2, 0},
      {PropagatorId::kNodeFixing, 0, 0, 0},
  };
  for (const auto &e : expected) {
    const MipComponentCounters &c = rows[static_cast<int>(e.id)].counts;
    SCOPED_TRACE(rows[static_cast<int>(e.id)].name);
    EXPECT_EQ(c.calls, e.calls);
    EXPECT_EQ(c.found, e.found);
    EXPECT_EQ(c.used, e.used);
  }
}

int g_released[3] = {};

void release_first(void *data) {
  g_released[0] += *static_cast<int *>(data);
}
void release_second(void *data) {
  g_released[1] += *static_cast<int *>(data);
}
void release_third(void *data) {
  g_released[2] += *static_cast<int *>(data);
}

// Each component's data goes back once, through its own release, and the seams start again
// from what nothing registered gives.
TEST_F(SeamsTest, ComponentDataIsReleasedWithTheContext) {
  int propagation_data = 1, heuristics_data = 2, cuts_data = 3;
  g_released[0] = g_released[1] = g_released[2] = 0;
  ctx.propagation.data = &propagation_data;
  ctx.propagation.release = release_first;
  ctx.propagation.slot(PropagatorId::kNodeFixing) = fixing_spy;
  ctx.heuristics.data = &heuristics_data;
  ctx.heuristics.release = release_second;
  ctx.cuts.separation.data = &cuts_data;
  ctx.cuts.separation.release = release_third;
  EXPECT_EQ(bandb_free_context(&ctx), 0);
  EXPECT_EQ(g_released[0], 1);
  EXPECT_EQ(g_released[1], 2);
  EXPECT_EQ(g_released[2], 3);
  EXPECT_EQ(ctx.propagation.data, nullptr);
  EXPECT_EQ(ctx.propagation.slot(PropagatorId::kNodeFixing),
            propagator_entry(PropagatorId::kNodeFixing).run);
  EXPECT_EQ(bandb_free_context(&ctx), 0);
  EXPECT_EQ(g_released[0], 1);
}

}  // namespace
