// The tree search with bound propagation at its nodes switched on: small random MIPs and public
// instances end at the optimum that enumeration (or the published value) gives, as with the
// switch off, and the propagation does run below the root.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/timestamp.h"
#include "mip/bnb_context.h"
#include "mip/bnb_setup.h"
#include "mip/bnb_solve.h"
#include "mip/context_release.h"
#include "model/solver_model.h"
#include "tests/mip/enumerated_optimum.h"
#include "tests/mip_aid/validity_oracle.h"
#include "tests/support/model_fixture.h"
#include "tests/support/mps_test_files.h"
#include "tests/support/temp_folder.h"

namespace {

int g_propagations = 0;

// The propagation as the search calls it, counted.
int counted_propagation(MipBnbContext *ctx, int node, int *error) {
  ++g_propagations;
  return bandb_node_propagate(ctx, node, error);
}

struct PropagatingSearch : ModelFixture {
  zktest::TempFolder folder;

  // Solves the loaded model by branch and bound, with node propagation when `propagate`; the
  // objective of the incumbent (1e30 when none) in the model's sense.
  double solve(bool propagate) {
    MipBnbContext ctx;
    BnbSetupArgs args;
    args.settings = model->mip_params;
    args.start_time = tstamp_now();
    EXPECT_EQ(bandb_setup(&ctx, model, nullptr, args), 0);
    ctx.settings.node_propagation = propagate ? 1 : 0;
    ctx.settings.solver_type = 1;  // branch and bound only: no few-row or enumeration paths
    ctx.propagation.propagate_node = counted_propagation;
    EXPECT_EQ(bandb_solve(&ctx, 1), 0);
    const bool found = ctx.outcome.mip_status >= 3 && ctx.outcome.mip_status <= 5;
    const double objective = found ? ctx.incumbent.incumbent_user_obj : 1e30;
    bandb_free_context(&ctx);
    return objective;
  }
};

TEST_F(PropagatingSearch, RandomMipsEndAtTheEnumeratedOptimum) {
  g_propagations = 0;
  for (uint32_t seed = 1; seed <= 25; ++seed) {
    DenseLp lp = oracle_random_mip(seed, 8, 0, 5);
    for (size_t j = 0; j < lp.costs.size(); ++j) lp.costs[j] = double((seed * 3 + j * 5) % 9) - 4;
    const double optimum = enumerated_optimum(lp, lp.lower, lp.upper);
    fresh();
    load_dense_lp(model, lp);
    EXPECT_NEAR(solve(true), optimum, 1e-6) << "seed " << seed;
  }
  EXPECT_GT(g_propagations, 10) << "the propagation ran at nodes";
}

TEST_F(PropagatingSearch, PublicInstancesReachTheirOptimum) {
  const struct {
    const char *name;
    double optimum;
  } cases[] = {{"p0033", 3089}, {"stein27", 18}, {"flugpl", 1201500}};
  for (const auto &c : cases) {
    fresh();
    const std::string path =
        folder.write(std::string(c.name) + ".mps",
                     mpstest::fixture_text(std::string("miplib3/") + c.name + ".mps.gz"));
    ASSERT_EQ(ZKreadMPSFile(model, path.c_str(), 1), 0);
    g_propagations = 0;
    EXPECT_NEAR(solve(true), c.optimum, 1e-6 * c.optimum) << c.name;
    EXPECT_GT(g_propagations, 0) << c.name;
  }
}

}  // namespace
