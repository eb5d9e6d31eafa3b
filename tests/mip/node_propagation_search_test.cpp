// The tree search with bound propagation at its nodes switched on: small random MIPs and public
// instances end at the optimum that enumeration (or the published value) gives, as with the
// switch off, and the propagation does run below the root.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mip/context/bnb_context.h"
#include "mip/propagation/node_bound_propagation.h"
#include "model/solver_model.h"
#include "tests/mip/enumerated_optimum.h"
#include "tests/mip/search_run.h"
#include "tests/mip_aid/validity_oracle.h"
#include "tests/support/model_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

int g_propagations = 0;

// The propagation as the search calls it, counted.
int counted_propagation(const MipView &view, PropagatorCall &call) {
  ++g_propagations;
  return bandb_node_propagate(view.records, call.node, &call.error);
}

struct PropagatingSearch : ModelFixture {
  zktest::TempFolder folder;

  // Solves the loaded model by branch and bound, with node propagation when `propagate`; the
  // objective of the incumbent (1e30 when none) in the model's sense.
  double solve(bool propagate) {
    return run_search(
        model,
        [propagate](MipBnbContext &ctx) {
          ctx.settings.node_propagation = propagate ? 1 : 0;
          ctx.propagation.slot(PropagatorId::kNodePropagation) = counted_propagation;
        },
        incumbent_objective);
  }
};

TEST_F(PropagatingSearch, RandomMipsEndAtTheEnumeratedOptimum) {
  g_propagations = 0;
  for (uint32_t seed = 1; seed <= 25; ++seed) {
    const DenseLp lp = search_test_mip(seed, 8, 5, 3, 5, 9);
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
    ASSERT_NO_FATAL_FAILURE(read_public_mip(model, folder, c.name));
    g_propagations = 0;
    EXPECT_NEAR(solve(true), c.optimum, 1e-6 * c.optimum) << c.name;
    EXPECT_GT(g_propagations, 0) << c.name;
  }
}

}  // namespace
