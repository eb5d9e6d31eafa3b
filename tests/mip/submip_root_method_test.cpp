// The root method a solve hands its sub-MIPs: after a root that the automatic method choice left
// to the barrier, the restart's and the restricted sub-MIP's roots take the barrier too
// (ZK_IPARAM_MIP_TOPOPT 3 in the settings they start from); after a simplex root, or under a
// method the user chose, the sub-MIP's choice is the solve's. The model's parameter reads the
// caller's choice while they run, and the model's parameters are never written.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "mip/context/bnb_context.h"
#include "mip/heuristics/submip_resolve.h"
#include "mip/heuristics/submip_restricted.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "tests/mip/enumerated_optimum.h"
#include "tests/mip/heuristic_context_fixture.h"
#include "tests/mip/search_run.h"

namespace {

// The root method parameter of the model the sub-MIP was started on, as the sub-MIP's reports
// found it, and whether the sub-MIP ran the barrier (its iterations come back to the solve).
struct MethodWatch {
  const SolverModel *model = nullptr;
  std::set<int> topopt;
  bool barrier = false;
};

int watch_methods(SolverModel *, int, void *data) {
  auto *w = static_cast<MethodWatch *>(data);
  w->topopt.insert(w->model->mip_params->mip_topopt);
  return 0;
}

std::vector<unsigned char> params_of(const SolverModel *model) {
  std::vector<unsigned char> b(sizeof(MipParamBlock));
  std::memcpy(b.data(), model->mip_params, sizeof(MipParamBlock));
  return b;
}

struct RootMethodRun : HeuristicContextRun {
  // The routine under test on `lp` after a root solved by root_method under TOPOPT topopt.
  MethodWatch run(const DenseLp &dense, bool restart, int root_method, int topopt) {
    MethodWatch w;
    start(dense);
    if (HasFatalFailure()) return w;
    model->mip_params->mip_topopt = topopt;
    ctx.params.mip_topopt = topopt;
    ctx.relax.topopt = topopt;
    ctx.relax.root_lp_method = root_method;
    ctx.settings.has_time_limit = 1;  // the sub-MIP reports its start
    ctx.settings.timlim = 3600;
    w.model = model;
    EXPECT_EQ(ZKsetCallback(model, watch_methods, &w), 0);
    const std::vector<unsigned char> before = params_of(model);
    const double barrier_iterations = ctx.stats.bar_iters;
    if (restart) {
      EXPECT_EQ(bnbheu_submip_resolve(&ctx), 0);
    } else {
      std::vector<double> saved_point(dense.costs.size());
      std::vector<int> cuts(8, -1);
      int error = 0, exhausted = -1, optimal = -1, stopped_early = -1, no_solution = -1,
          improved = 0, presolve_solved = -1;
      bnbheu_solve_restricted_submip(&ctx, saved_point.data(), 10, 36000, 36000, 0, &error,
                                     &exhausted, &optimal, &stopped_early, &no_solution, &improved,
                                     &presolve_solved, nullptr, nullptr, nullptr, 0, cuts.data());
      EXPECT_EQ(error, 0);
    }
    EXPECT_EQ(ZKsetCallback(model, nullptr, nullptr), 0);
    w.barrier = ctx.stats.bar_iters > barrier_iterations;
    EXPECT_EQ(params_of(model), before) << "the caller's parameters are back";
    return w;
  }
};

TEST_F(RootMethodRun, SubMipRootTakesTheBarrierAfterAnAutomaticBarrierRoot) {
  struct Case {
    const char *what;
    int root_method, topopt;
    int seen;  // the model's TOPOPT while the sub-MIP runs: the caller's
    bool barrier;
  } cases[] = {
      {"automatic choice, barrier root", 3, 0, 0, true},
      {"automatic choice, dual root", 2, 0, 0, false},
      {"automatic choice, root not solved", -1, 0, 0, false},
      {"dual chosen by the user", 3, 2, 2, false},
  };
  for (const bool restart : {true, false}) {
    for (const Case &c : cases) {
      for (uint32_t seed = 1; seed <= 3; ++seed) {
        // Rows over every column: the sub-MIP's presolve leaves a search to do.
        const DenseLp lp = dense_binary_model(seed, 20, 5);
        SCOPED_TRACE(std::string(c.what) + (restart ? ", restart" : ", restricted") + ", seed " +
                     std::to_string(seed));
        const MethodWatch w = run(lp, restart, c.root_method, c.topopt);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_FALSE(w.topopt.empty()) << "the sub-MIP did not start";
        EXPECT_EQ(w.topopt, std::set<int>{c.seen});
        EXPECT_EQ(w.barrier, c.barrier);
      }
    }
  }
}

}  // namespace
