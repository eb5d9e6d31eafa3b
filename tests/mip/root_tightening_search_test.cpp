// The search with the root bound tightening switched on: small random MIPs and public instances
// end at the optimum that enumeration (or the published value) gives, and the tightening does
// run at the root; a root relaxation solved again after it is read like the first.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "mip/context/bnb_context.h"
#include "mip/propagation/root_tightening.h"
#include "model/solver_model.h"
#include "tests/mip/enumerated_optimum.h"
#include "tests/mip/search_run.h"
#include "tests/mip_aid/validity_oracle.h"
#include "tests/support/model_fixture.h"
#include "tests/support/temp_folder.h"
#include "zunka.h"

namespace {

int g_runs = 0, g_changes = 0;

// The tightening as the root passes call it, counted.
int counted_tightening(const MipView &view, PropagatorCall &call) {
  ++g_runs;
  const int r = bandb_root_tighten_bounds(view.records, &call.error);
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
          ctx.propagation.slot(PropagatorId::kRootTightening) = counted_tightening;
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

// Models of two independent blocks whose relaxation rounding stores a part of each block before
// the root tightening runs. The dual reductions then fixed a column of objective 0 at 2 where the
// stored part of its block had 1: that block's search, pruned against its part, found nothing
// better, and the point composed of that part and the other block's optimum broke the new bound,
// so 96.5 was reported optimal instead of 98.5.
TEST_F(ModelFixture, StoredBlockPartsKeepTheOptimumThroughTheRootTightening) {
  const std::vector<std::pair<int, int>> tightening = {
      {ZK_IPARAM_MIP_PRELEVEL, 0},
      {ZK_IPARAM_MIP_CUTLEVEL_TOP, 0},
      {ZK_IPARAM_MIP_PRELEVEL_TREE, ZK_MIP_TREE_INT_TIGHTENING | ZK_MIP_TREE_DUAL_REDUCTIONS}};
  const struct {
    const char *what;
    std::vector<std::pair<int, int>> parameters;
  } settings[] = {
      {"default", {}},
      {"default without the rounding",
       {{ZK_IPARAM_MIP_PRELEVEL_TREE, 686 | ZK_MIP_TREE_NO_RELAX_ROUNDING}}},
      {"root tightening with the dual reductions and the rounding", tightening},
  };
  const std::string path =
      std::string(ZK_TEST_FIXTURE_DIR) + "/mps/random_mip/root_tightening_cuts_off_optimum.mps";
  for (const auto &setting : settings) {
    SCOPED_TRACE(setting.what);
    fresh();
    ASSERT_EQ(ZKreadMPSFile(model, path.c_str(), 0), 0);
    for (const auto &[id, value] : setting.parameters)
      ASSERT_EQ(ZKsetModelIntParameter(model, id, value), 0) << id;
    int status = -1;
    ASSERT_EQ(ZKsolveMIP(model, &status), 0);
    ASSERT_EQ(status, 1);
    double objective = 0;
    ASSERT_EQ(ZKgetInfo(model, ZK_DINFO_MIP_OBJ, &objective), 0);
    EXPECT_NEAR(objective, 98.5, 1e-8 * 98.5);
  }
}

}  // namespace
