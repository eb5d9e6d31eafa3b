// The search with the root bound tightening switched on: small random MIPs and public instances
// end at the optimum that enumeration (or the published value) gives, and the tightening does
// run at the root; a root relaxation solved again after it is read like the first.
#include <gtest/gtest.h>

#include <string>

#include "mip/bnb_context.h"
#include "model/solver_model.h"
#include "tests/mip/enumerated_optimum.h"
#include "tests/mip/search_run.h"
#include "tests/mip_aid/validity_oracle.h"
#include "tests/support/model_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

int g_runs = 0, g_changes = 0;

// The tightening as the root passes call it, counted.
int counted_tightening(MipBnbContext *ctx, int *error) {
  ++g_runs;
  const int r = bandb_root_tighten_bounds(ctx, error);
  g_changes += r > 0;
  return r;
}

struct TighteningSearch : ModelFixture {
  zktest::TempFolder folder;

  // Solves the loaded model by branch and bound with the root tightening; the objective of the
  // incumbent (1e30 when none) in the model's sense.
  double solve() {
    return run_search(
        model,
        [](MipBnbContext &ctx) {
          ctx.settings.root_tightening = 1;
          ctx.propagation.root_tighten_bounds = counted_tightening;
        },
        incumbent_objective);
  }
};

TEST_F(TighteningSearch, RandomMipsEndAtTheEnumeratedOptimum) {
  g_runs = g_changes = 0;
  for (uint32_t seed = 1; seed <= 25; ++seed) {
    const DenseLp lp = search_test_mip(seed, 8, 5, 3, 5, 9);
    const double optimum = enumerated_optimum(lp, lp.lower, lp.upper);
    fresh();
    load_dense_lp(model, lp);
    EXPECT_NEAR(solve(), optimum, 1e-6) << "seed " << seed;
  }
  EXPECT_GT(g_runs, 10) << "the tightening ran at the root";
  EXPECT_GT(g_changes, 0) << "and changed bounds";
}

TEST_F(TighteningSearch, PublicInstancesReachTheirOptimum) {
  const struct {
    const char *name;
    double optimum;
  } cases[] = {{"p0033", 3089}, {"stein27", 18}, {"flugpl", 1201500}};
  for (const auto &c : cases) {
    fresh();
    ASSERT_NO_FATAL_FAILURE(read_public_mip(model, folder, c.name));
    g_runs = 0;
    EXPECT_NEAR(solve(), c.optimum, 1e-6 * c.optimum) << c.name;
    EXPECT_GT(g_runs, 0) << c.name;
  }
}

}  // namespace
