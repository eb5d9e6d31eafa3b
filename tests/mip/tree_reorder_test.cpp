// The tree reordering after a pruned node: searches with it on reach the enumerated optimum of
// random small MIPs and the published optimum of public files, while it places opposite
// decisions in their trees.
#include <gtest/gtest.h>

#include <cstdint>

#include "mip/bnb_context.h"
#include "tests/mip/enumerated_optimum.h"
#include "tests/mip/search_run.h"
#include "tests/support/model_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

struct ReorderSearch : ModelFixture {
  zktest::TempFolder folder;
  int placements = 0;

  // Branch and bound with the reordering at `level` (0 off); the incumbent's objective.
  double solve(int level) {
    return run_search(
        model, [level](MipBnbContext &ctx) { ctx.settings.tree_reorder_level = level; },
        [this](const MipBnbContext &ctx) {
          placements += ctx.stats.reorder_placements;
          return incumbent_objective(ctx);
        });
  }
};

TEST_F(ReorderSearch, RandomMipsEndAtTheEnumeratedOptimum) {
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    const DenseLp lp = search_test_mip(seed, 9, 6, 3, 7, 11);
    const double optimum = enumerated_optimum(lp, lp.lower, lp.upper);
    for (const int level : {1, 10}) {
      fresh();
      load_dense_lp(model, lp);
      EXPECT_NEAR(solve(level), optimum, 1e-6) << "seed " << seed << " level " << level;
    }
  }
  EXPECT_GT(placements, 0) << "the reordering placed opposite decisions";
}

TEST_F(ReorderSearch, PublicInstancesReachTheirOptimum) {
  const struct {
    const char *name;
    double optimum;
  } cases[] = {{"p0033", 3089}, {"stein27", 18}, {"egout", 568.101}};
  for (const auto &c : cases) {
    fresh();
    ASSERT_NO_FATAL_FAILURE(read_public_mip(model, folder, c.name));
    EXPECT_NEAR(solve(10), c.optimum, 1e-5 * c.optimum) << c.name;
  }
  EXPECT_GT(placements, 0);
}

}  // namespace
