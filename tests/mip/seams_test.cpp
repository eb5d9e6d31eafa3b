// The seams through which the components that take part in every node meet the search: a
// routine registered in a seam is the one the search calls, and the working data a component
// keeps behind its seam goes back through the component's own release with the context.
#include <gtest/gtest.h>

#include "core/timestamp.h"
#include "mip/bnb_context.h"
#include "mip/bnb_setup.h"
#include "mip/context_release.h"
#include "mip/incumbent.h"
#include "model/solver_model.h"
#include "tests/presolve/lp_model.h"
#include "tests/support/model_fixture.h"

namespace {

//   min x0 + x1  s.t. x0 + x1 >= 1, x0 and x1 integer in [0, 2]
DenseLp one_row() {
  return DenseLp{{{1, 1}}, "G", {1}, {1, 1}, {0, 0}, {2, 2}, 1, "II"};
}

struct SeamsTest : ModelFixture {
  MipBnbContext ctx;
  void SetUp() override {
    ModelFixture::SetUp();
    load_dense_lp(model, one_row());
    BnbSetupArgs args;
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

int fixing_spy(MipBnbContext *, int mode, int *error) {
  *error = 0;
  ++g_fixing_calls;
  g_fixing_mode = mode;
  return 0;
}

// An accepted incumbent whose finder asks for node fixing runs the registered fixing, in the
// finder's mode; a refused point runs nothing.
TEST_F(SeamsTest, RegisteredNodeFixingRunsAfterAnAcceptedIncumbent) {
  g_fixing_calls = 0;
  ctx.propagation.node_fixing = fixing_spy;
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
  ctx.propagation.node_fixing = fixing_spy;
  ctx.heuristics.data = &heuristics_data;
  ctx.heuristics.release = release_second;
  ctx.cuts.separation.data = &cuts_data;
  ctx.cuts.separation.release = release_third;
  EXPECT_EQ(bandb_free_context(&ctx), 0);
  EXPECT_EQ(g_released[0], 1);
  EXPECT_EQ(g_released[1], 2);
  EXPECT_EQ(g_released[2], 3);
  EXPECT_EQ(ctx.propagation.data, nullptr);
  EXPECT_EQ(ctx.propagation.node_fixing, &bandb_node_fixing);
  EXPECT_EQ(bandb_free_context(&ctx), 0);
  EXPECT_EQ(g_released[0], 1);
}

}  // namespace
