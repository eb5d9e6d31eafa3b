// One branch-and-bound search over a loaded model, for the tests of a kind of search work: the
// context is set up, `configure` switches the work on (and may count its calls), the search runs
// branch and bound only, and `read` takes what the test needs from the context before it is
// released. Also the models those tests search: random small MIPs with their costs varied by the
// seed, and public MIPLIB 3 files.
#ifndef TESTS_MIP_SEARCH_RUN_H
#define TESTS_MIP_SEARCH_RUN_H

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/timestamp.h"
#include "mip/bnb_context.h"
#include "mip/bnb_setup.h"
#include "mip/bnb_solve.h"
#include "mip/context_release.h"
#include "model/solver_model.h"
#include "tests/mip_aid/validity_oracle.h"
#include "tests/support/mps_test_files.h"
#include "tests/support/temp_folder.h"
#include "zunka.h"

template <typename Configure, typename Read>
auto run_search(SolverModel *model, Configure configure, Read read) {
  MipBnbContext ctx;
  BnbSetupArgs args;
  args.settings = model->mip_params;
  args.start_time = tstamp_now();
  EXPECT_EQ(bandb_setup(&ctx, model, nullptr, args), 0);
  ctx.settings.solver_type = 1;  // branch and bound only: no few-row or enumeration paths
  ctx.settings.cut_level_top = 0;  // nor the root cuts, which settle many models at the root
  configure(ctx);
  EXPECT_EQ(bandb_solve(&ctx, 1), 0);
  const auto result = read(ctx);
  bandb_free_context(&ctx);
  return result;
}

// The objective of the search's incumbent in the model's sense, 1e30 when it found none.
inline double incumbent_objective(const MipBnbContext &ctx) {
  const bool found = ctx.outcome.mip_status >= 3 && ctx.outcome.mip_status <= 5;
  return found ? ctx.incumbent.incumbent_user_obj : 1e30;
}

// The validity oracle's random MIP of `seed` with its costs set to (seed * a + j * b) % m - m / 2.
inline DenseLp search_test_mip(uint32_t seed, int cols, int rows, int a, int b, int m) {
  DenseLp lp = oracle_random_mip(seed, cols, 0, rows);
  for (size_t j = 0; j < lp.costs.size(); ++j) lp.costs[j] = double((seed * a + j * b) % m) - m / 2;
  return lp;
}

// Reads the public MIPLIB 3 file `name` (without its extension) into `model`.
inline void read_public_mip(SolverModel *model, zktest::TempFolder &folder, const char *name) {
  const std::string path =
      folder.write(std::string(name) + ".mps",
                   mpstest::fixture_text(std::string("miplib3/") + name + ".mps.gz"));
  ASSERT_EQ(ZKreadMPSFile(model, path.c_str(), 1), 0);
}

#endif
