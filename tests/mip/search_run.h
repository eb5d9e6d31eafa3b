// One branch-and-bound search over a loaded model, for the tests of a kind of search work: the
// context is set up, `configure` switches the work on (and may count its calls), the search runs
// branch and bound only, and `read` takes what the test needs from the context before it is
// released. Also the models those tests search: random small MIPs with their costs varied by the
// seed, dense pure 0-1 models, and public MIPLIB 3 files.
#ifndef TESTS_MIP_SEARCH_RUN_H
#define TESTS_MIP_SEARCH_RUN_H

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/timestamp.h"
#include "mip/context/bnb_context.h"
#include "mip/entry/mip_view_services.h"
#include "mip/tree/bnb_setup.h"
#include "mip/tree/bnb_solve.h"
#include "mip/tree/context_release.h"
#include "model/solver_model.h"
#include "tests/mip_aid/search_context.h"
#include "tests/mip_aid/validity_oracle.h"
#include "tests/support/mps_test_files.h"
#include "tests/support/temp_folder.h"
#include "zunka.h"

// With `rc` the search's code goes there (a limit may stop it), else it must be 0.
template <typename Configure, typename Read>
auto run_search(SolverModel *model, Configure configure, Read read, int *rc = nullptr) {
  SearchContext ctx;
  BnbSetupArgs args;
  args.services = &mip_search_services();
  args.settings = model->mip_params;
  args.start_time = tstamp_now();
  EXPECT_EQ(bandb_setup(&ctx, model, nullptr, args), 0);
  ctx.settings.solver_type = 1;  // branch and bound only: no few-row or enumeration paths
  ctx.settings.cut_level_top = 0;  // nor the root cuts, which settle many models at the root
  // nor the rounding of relaxations, which finds the optimum of many of these small models at the
  // root or the first nodes, before the search work under test has run
  ctx.settings.relaxation_rounding = 0;
  configure(ctx);
  const int code = bandb_solve(&ctx, 1);
  if (rc)
    *rc = code;
  else
    EXPECT_EQ(code, 0);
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

// A pure 0-1 model of `n` columns whose rows all hold every column, feasible at a point of the
// seed; row types and the sense (a third maximise) from the seed.
inline DenseLp dense_binary_model(uint32_t seed, int n, int m) {
  DenseLp lp;
  uint32_t r = seed * 2654435761u + 12345u;
  auto next = [&r](int mod) {
    r = r * 1103515245u + 12345u;
    return static_cast<int>((r >> 16) % mod);
  };
  std::vector<double> point(n);
  for (int j = 0; j < n; ++j) point[j] = next(2);
  const char types[] = {'L', 'G', 'E'};
  for (int i = 0; i < m; ++i) {
    std::vector<double> row(n);
    double act = 0;
    for (int j = 0; j < n; ++j) {
      row[j] = (1 + next(7)) * (next(4) == 0 ? -1 : 1);
      act += row[j] * point[j];
    }
    const char t = types[next(3)];
    lp.a.push_back(row);
    lp.types += t;
    lp.rhs.push_back(act + (t == 'L' ? next(3) : t == 'G' ? -next(3) : 0));
  }
  for (int j = 0; j < n; ++j) lp.costs.push_back(next(11) - 5);
  lp.lower.assign(n, 0);
  lp.upper.assign(n, 1);
  lp.sense = seed % 3 ? 1 : -1;
  lp.var_types = std::string(n, 'I');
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
