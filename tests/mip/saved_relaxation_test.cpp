// The saved relaxation's value over the global box: from the solved relaxation of
//   min -2 x0 - x1  s.t.  x0 + x1 <= 1.5, x in [0, 1]
// (x* = (1, 0.5), z = -2.5, row dual -1, reduced costs (-1, 0)) the dual value is
// z - d x* = -1.5, and the bound over the box is -1.5 - 1 = -2.5, which the narrower box
// x0 <= 0 lifts to -1.5. A cut that holds only in a subtree and is active makes the value
// unusable elsewhere; an inactive one (a free row) or a global cut does not.
#include "mip/propagation/saved_relaxation.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "model/cut_pool.h"
#include "model/query_solution.h"
#include "model/solver_model.h"
#include "tests/mip_aid/tiny_mip.h"
#include "zunka.h"

namespace {

TEST(SavedRelaxation, BoundsTheObjectiveOverTheGlobalBoxUnlessALocalRowIsActive) {
  const struct {
    const char *what;
    bool cut, active, local;
    int on;
    int global;
  } cases[] = {
      {"no cuts", false, false, false, 1, 1},
      {"an active local cut", true, true, true, 1, 0},
      {"an inactive local cut", true, false, true, 1, 1},
      {"an active global cut", true, true, false, 1, 1},
      {"the tightening off", false, false, false, 0, 0},
  };
  for (const auto &c : cases) {
    const DenseLp lp{{{1, 1}}, "L", {1.5}, {-2, -1}, {0, 0}, {1, 1}, 1, "CC"};
    TinyMip mip;
    ASSERT_EQ(mip.build(lp), 0) << c.what;
    if (c.cut) {
      const int begin[] = {0, 1}, columns[] = {0};
      const double values[] = {1}, rhs[] = {1};
      const int8_t status[] = {static_cast<int8_t>(c.active ? 1 : 0)};
      ASSERT_EQ(cutpool_add_cuts(mip.model, 1, status, "L", begin, values, columns, rhs, 0), 0);
      if (c.local) mip.model->cut_pool->flags[0] |= kCutFlagLocal;
    }
    int status = 0;
    ASSERT_EQ(ZKoptimize(mip.model, 0, &status), 0) << c.what;
    MipBnbContext &ctx = mip.ctx;
    ctx.settings.root_tightening = c.on;
    ctx.branch.saved_redcost.assign(2, 0.0);
    ASSERT_EQ(query_reduced_costs(mip.model, ctx.branch.saved_redcost.data()), 0);
    ctx.branch.saved_redcost_valid = 1;
    bandb_note_saved_relaxation(&ctx);
    EXPECT_EQ(ctx.branch.saved_redcost_global, c.global) << c.what;
    double bound = 0;
    EXPECT_EQ(bandb_saved_relaxation_bound(&ctx, &bound), c.global == 1) << c.what;
    if (c.global != 1) continue;
    EXPECT_NEAR(ctx.branch.saved_redcost_dual_value, -1.5, 1e-9) << c.what;
    EXPECT_NEAR(bound, -2.5, 1e-9) << c.what;
    ctx.node.col_upper[0] = 0;
    ASSERT_TRUE(bandb_saved_relaxation_bound(&ctx, &bound)) << c.what;
    EXPECT_NEAR(bound, -1.5, 1e-9) << c.what;
  }
}

}  // namespace
