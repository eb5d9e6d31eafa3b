// The root steps after the root cuts: the restart decisions at the root and from the tree over
// their tables of cases; a restart forced on random MIPs (the remaining problem solved as a
// sub-MIP in place of the tree) against enumeration, with a user cutoff or a first incumbent, and on public files; the small-model
// enumeration at the root against enumeration; and the root re-solve on an integral root.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "mip/context/bnb_context.h"
#include "mip/entry/mip_view_services.h"
#include "mip/entry/submip_solve.h"
#include "mip/heuristics/submip_resolve.h"
#include "mip/relaxation/relax_solve.h"
#include "mip/tree/incumbent.h"
#include "mip/tree/root_bookkeeping.h"
#include "mip/tree/root_steps.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "tests/mip/enumerated_optimum.h"
#include "tests/mip/search_run.h"
#include "tests/mip_aid/search_context.h"
#include "tests/presolve/lp_model.h"
#include "tests/presolve/mip_replay.h"
#include "tests/presolve/random_small_mip.h"
#include "tests/support/model_fixture.h"

namespace {

struct RootStepsTest : ModelFixture {};

// The restart decision on a context that only carries the counts it reads: a gap of about 1 %
// (incumbent 101, bound 100, minimising), heuristic level 3, no cuts.
TEST_F(RootStepsTest, RestartDecisionTable) {
  struct Case {
    const char *name;
    int ints, fixed, rows, cols, heu_level;
    int submip, submip_mode, sparse, relax, disabled, requested;
    double bound;
    int incumbent;
    int wanted;
  } cases[] = {
      {"large model, a quarter fixed", 10000, 2500, 300, 10000, 3, 0, 0, 0, 0, 0, 0, 100, 1, 1},
      {"large model, a fifth fixed", 10000, 2000, 300, 10000, 3, 0, 0, 0, 0, 0, 0, 100, 1, 0},
      {"a sixth fixed, relaxed", 10000, 1700, 300, 10000, 3, 0, 0, 0, 1, 0, 0, 100, 1, 1},
      {"heuristic level 1", 10000, 2500, 300, 10000, 1, 0, 0, 0, 0, 0, 0, 100, 1, 0},
      {"restart disabled", 10000, 2500, 300, 10000, 3, 0, 0, 0, 0, 1, 0, 100, 1, 0},
      {"re-solve requested", 10000, 2500, 300, 10000, 3, 0, 0, 0, 0, 0, 1, 100, 1, 0},
      {"gap closed", 10000, 2500, 300, 10000, 3, 0, 0, 0, 0, 0, 0, 101 - 1e-4, 1, 0},
      {"no incumbent", 10000, 2500, 300, 10000, 3, 0, 0, 0, 0, 0, 0, 100, 0, 1},
      {"small model, over a quarter", 40, 11, 50, 100, 3, 0, 0, 0, 0, 0, 0, 100, 1, 1},
      {"small model, 100 rows", 40, 11, 100, 100, 3, 0, 0, 0, 0, 0, 0, 100, 1, 0},
      {"over half fixed", 40, 21, 500, 9000, 3, 0, 0, 0, 0, 0, 0, 100, 1, 1},
      {"over half fixed, 5 left", 10, 5, 50, 100, 3, 0, 0, 0, 0, 0, 0, 100, 1, 0},
      {"sparse, half fixed", 40, 20, 50, 100, 3, 0, 0, 1, 0, 0, 0, 100, 1, 0},
      {"sub-MIP mode 1", 40, 21, 50, 100, 3, 1, 1, 0, 0, 0, 0, 100, 1, 0},
      {"sub-MIP mode 2", 40, 21, 50, 100, 3, 1, 2, 0, 0, 0, 0, 100, 1, 1},
  };
  auto decide = [&](const Case &c) {
    SearchContext ctx;
    ctx.model = model;
    ctx.lpdata.obj_sign = 1;
    ctx.lpdata.row_count = c.rows;
    ctx.lpdata.col_count = c.cols;
    ctx.ipdata.int_col_count = c.ints;
    ctx.ipdata.int_lower.assign(c.ints, 0);
    ctx.ipdata.int_upper.assign(c.ints, 1);
    for (int p = 0; p < c.fixed; ++p) ctx.ipdata.int_upper[p] = 0;
    ctx.settings.heu_level = c.heu_level;
    ctx.settings.is_submip = c.submip;
    ctx.settings.submip_mode = c.submip_mode;
    ctx.settings.sparse_int_mode = c.sparse;
    ctx.outcome.restart_relax_flag = c.relax;
    ctx.outcome.restart_disabled = c.disabled;
    ctx.outcome.resolve_request = c.requested;
    ctx.bounds.best_bound = ctx.bounds.parent_bound = c.bound;
    if (c.incumbent) {
      ctx.outcome.mip_status = 3;
      ctx.incumbent.incumbent_obj = ctx.incumbent.incumbent_user_obj = 101;
    }
    EXPECT_EQ(bandb_fixed_integer_count(&ctx), c.fixed) << c.name;
    const int wanted = bandb_restart_wanted(&ctx);
    // A yes is remembered: the root's cut rounds stop preprocessing for the restart to come.
    EXPECT_EQ(ctx.outcome.restart_probe, wanted) << c.name;
    return wanted;
  };
  for (const Case &c : cases) EXPECT_EQ(decide(c), c.wanted) << c.name;
  // A restart is one sub-MIP deeper: none beyond the nesting limit.
  ASSERT_EQ(model_alloc_mipsolution(model), 0);
  const Case &nested = cases[std::size(cases) - 1];
  model->mip_solution->submip_depth = kSubMipNestingLimit;
  EXPECT_EQ(decide(nested), 1);
  model->mip_solution->submip_depth = kSubMipNestingLimit + 1;
  EXPECT_EQ(decide(nested), 0);
}

// The restart from the tree on a context that only carries the counts it reads: 100 integer
// columns (binaries), the given number fixed by the global bounds, incumbent 101 and bound 100
// (a gap of about 1 %, minimising), or bound 80 for the integer-feasible node's larger gap.
TEST_F(RootStepsTest, TreeRestartDecisionTable) {
  struct Case {
    const char *name;
    int after_incumbent, fixed, open, lps;
    double bound;
    int sparse, disabled, requested, submip_mode, off;
    int wanted;
    int at_root = 0, fixed_at_node = 100;
    int submip_lps = 0;  // relaxations of the heuristics' sub-MIPs, in the count beside lps
  } cases[] = {
      {"after an incumbent, 51 of 100 fixed", 1, 51, 10, 100, 100, 0, 0, 0, 0, 0, 1},
      {"half fixed", 1, 50, 10, 100, 100, 0, 0, 0, 0, 0, 0},
      {"1000 open nodes", 1, 51, 1000, 100, 100, 0, 0, 0, 0, 0, 0},
      {"1000 relaxations", 1, 51, 10, 1000, 100, 0, 0, 0, 0, 0, 0},
      {"1000 relaxations of sub-MIPs", 1, 51, 10, 100, 100, 0, 0, 0, 0, 0, 1, 0, 100, 1000},
      {"integer node, 1000 of sub-MIPs", 0, 51, 10, 100, 80, 0, 0, 0, 0, 0, 1, 0, 100, 1000},
      {"gap closed", 1, 51, 10, 100, 101 - 1e-4, 0, 0, 0, 0, 0, 0},
      {"sparse integers", 1, 51, 10, 100, 100, 1, 0, 0, 0, 0, 0},
      {"restart disabled", 1, 51, 10, 100, 100, 0, 1, 0, 0, 0, 0},
      {"re-solve requested", 1, 51, 10, 100, 100, 0, 0, 1, 0, 0, 0},
      {"heuristic sub-MIP", 1, 51, 10, 100, 100, 0, 0, 0, 1, 0, 0},
      {"switched off", 1, 51, 10, 100, 100, 0, 0, 0, 0, 1, 0},
      {"integer node, gap 1 %", 0, 51, 10, 100, 100, 0, 0, 0, 0, 0, 0},
      {"integer node, gap 20 %", 0, 51, 10, 100, 80, 0, 0, 0, 0, 0, 1},
      {"integer node, 3000 open", 0, 51, 3000, 100, 80, 0, 0, 0, 0, 0, 0},
      {"integer node, 6000 open", 0, 51, 6000, 100, 80, 0, 0, 0, 0, 0, 1},
      {"integral root, 21 fixed, 79 free", 0, 21, 1, 1000, 100, 0, 0, 0, 0, 0, 1, 1, 21},
      {"integral root, 20 fixed", 0, 20, 1, 100, 100, 0, 0, 0, 0, 0, 0, 1, 20},
      {"integral root, 6 free", 0, 21, 1, 100, 100, 0, 0, 0, 0, 0, 1, 1, 94},
      {"integral root, 5 free", 0, 21, 1, 100, 100, 0, 0, 0, 0, 0, 0, 1, 95},
      {"integral root, 2 open", 0, 21, 2, 100, 100, 0, 0, 0, 0, 0, 0, 1, 21},
      {"integral root, gap closed", 0, 21, 1, 100, 101 - 1e-4, 0, 0, 0, 0, 0, 0, 1, 21},
      {"integral node below the root", 0, 21, 1, 100, 100, 0, 0, 0, 0, 0, 0, 0, 21},
      {"integral root of a sub-MIP", 0, 21, 1, 100, 100, 0, 0, 0, 2, 0, 0, 1, 21},
  };
  for (const Case &c : cases) {
    SearchContext ctx;
    ctx.model = model;
    ctx.lpdata.obj_sign = 1;
    ctx.lpdata.col_count = 100;
    ctx.ipdata.int_col_count = 100;
    ctx.ipdata.int_col_list.resize(100);
    ctx.node.col_lower.assign(100, 0);
    ctx.node.col_upper.assign(100, 1);
    for (int p = 0; p < 100; ++p) ctx.ipdata.int_col_list[p] = p;
    for (int p = 0; p < c.fixed; ++p) ctx.node.col_upper[p] = 0;
    ctx.ipdata.int_lower.assign(100, 0);
    ctx.ipdata.int_upper.assign(100, 1);
    for (int p = 0; p < c.fixed_at_node; ++p) ctx.ipdata.int_upper[p] = 0;
    ctx.tree.root_node = 0;
    ctx.tree.open_count = c.open;
    ctx.relax.relax_solves = c.lps;
    ctx.stats.lp_count = c.lps + c.submip_lps;
    ctx.settings.sparse_int_mode = c.sparse;
    ctx.settings.is_submip = c.submip_mode;
    ctx.settings.submip_mode = 1;
    ctx.settings.tree_restart = !c.off;
    ctx.outcome.restart_disabled = c.disabled;
    ctx.outcome.resolve_request = c.requested;
    ctx.bounds.best_bound = ctx.bounds.parent_bound = c.bound;
    ctx.outcome.mip_status = 3;
    ctx.incumbent.incumbent_obj = ctx.incumbent.incumbent_user_obj = 101;
    EXPECT_EQ(bandb_tree_restart_wanted(&ctx, c.after_incumbent, c.at_root ? 0 : 7), c.wanted)
        << c.name;
  }
}

// A random MIP of five integer columns with `extra` binaries beside it that cost 9 each and sit
// in no row: the root's reduced costs fix them for good once an incumbent is close enough, so
// that most integer columns are fixed while the search goes on. `sense` -1: the maximising twin.
DenseLp mip_with_costly_binaries(uint32_t seed, int extra, int sense) {
  DenseLp lp = search_test_mip(seed, 5, 4, 3, 5, 9);
  for (int k = 0; k < extra; ++k) {
    lp.costs.push_back(9);
    lp.lower.push_back(0);
    lp.upper.push_back(1);
    lp.var_types.push_back('B');
    for (std::vector<double> &row : lp.a) row.push_back(0);
  }
  if (sense < 0) {
    lp.sense = -1;
    for (double &c : lp.costs) c = -c;
  }
  return lp;
}

// Searches without heuristics, so that the incumbents come from the tree's integer nodes, which
// ask for the restart from the tree: every search ends at the enumerated optimum with a bound
// that does not pass it, and some restart.
TEST_F(RootStepsTest, RestartFromTheTreeAgreesWithEnumeration) {
  int restarts = 0;
  for (uint32_t seed = 1; seed <= 150; ++seed) {
    for (const int sense : {1, -1}) {
      const DenseLp lp = mip_with_costly_binaries(seed, 6, sense);
      const double best = enumerated_optimum(lp, lp.lower, lp.upper);
      fresh();
      load_dense_lp(model, lp);
      struct Seen {
        int status = 0, restarts = 0;
        double objective = 1e30, bound = -1e30;
      };
      const Seen seen = run_search(
          model, [](MipBnbContext &ctx) { ctx.settings.heu_level = 0; },
          [](const MipBnbContext &ctx) {
            return Seen{ctx.outcome.mip_status, ctx.stats.tree_restarts, incumbent_objective(ctx),
                        ctx.bounds.best_bound};
          });
      restarts += seen.restarts;
      if (best >= 1e30) {
        EXPECT_EQ(seen.status, 2) << "seed " << seed << " sense " << sense;
        continue;
      }
      EXPECT_EQ(seen.status, 4) << "seed " << seed << " sense " << sense;
      EXPECT_NEAR(seen.objective * sense, best, 1e-6) << "seed " << seed << " sense " << sense;
      EXPECT_LE(seen.bound, best + 1e-6) << "seed " << seed << " sense " << sense;
    }
  }
  EXPECT_GT(restarts, 0);
}

// Small dense 0-1 models with the root's heuristics on, both senses: on some of them the node
// that asks for the restart from the tree is the last open one, whose end removed the root; the
// search then ends there, at the enumerated optimum, with no error.
TEST_F(RootStepsTest, ARestartAskedByTheLastOpenNodeEndsTheSearch) {
  for (uint32_t seed = 1; seed <= 80; ++seed) {
    const DenseLp lp = dense_binary_model(seed, 7, 1 + seed % 3);
    const double best = enumerated_optimum(lp, lp.lower, lp.upper);
    fresh();
    load_dense_lp(model, lp);
    const double found = run_search(
        model, [](MipBnbContext &ctx) { ctx.settings.tree_restart = 1; }, incumbent_objective);
    if (best >= 1e30) {
      EXPECT_EQ(found, 1e30) << "seed " << seed;
    } else {
      EXPECT_NEAR(found * lp.sense, best, 1e-6) << "seed " << seed;
    }
  }
}

TEST_F(RootStepsTest, RestartHeuristicLevel) {
  struct Case {
    int h0;
    double gap;
    bool submip;
    int level;
  } cases[] = {{1, 0.5, false, 1},   {3, 0.5, false, 5},  {5, 0.5, false, 8},
               {3, 0.005, false, 4}, {3, 1e-5, false, 3}, {2, 1e-5, false, 3},
               {3, 0.05, true, 2},   {3, 0.5, true, 5}};
  for (const Case &c : cases)
    EXPECT_EQ(bnbheu_restart_heuristic_level(c.h0, c.gap, c.submip), c.level)
        << c.h0 << " " << c.gap;
}

// A restart forced at the root on random MIPs that the root does not settle, minimising and
// maximising: the answer of the sub-MIP that replaces the tree agrees with enumeration, also when
// the search starts from a user cutoff just worse than the optimum.
TEST_F(RootStepsTest, ForcedRestartAgreesWithEnumeration) {
  int solved = 0;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    DenseLp lp = search_test_mip(seed, 8, 5, 3, 5, 9);
    lp.sense = seed % 2 ? 1 : -1;
    const double best = enumerated_optimum(lp, lp.lower, lp.upper);
    for (const bool cutoff : {false, true}) {
      if (cutoff && best >= 1e30) continue;
      fresh();
      load_dense_lp(model, lp);
      if (cutoff) {
        ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_USECUTOFFOBJ, 1), 0);
        ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_MIP_CUTOFFOBJ, (best + 0.5) * lp.sense),
                  0);
      }
      struct Seen {
        int status = 0;
        double objective = 1e30;
      };
      const Seen seen = run_search(
          model, [](MipBnbContext &ctx) { ctx.outcome.resolve_request = 1; },
          [](const MipBnbContext &ctx) {
            return Seen{ctx.outcome.mip_status, incumbent_objective(ctx)};
          });
      if (best >= 1e30) {
        EXPECT_EQ(seen.status, 2) << seed;
        continue;
      }
      ASSERT_EQ(seen.status, 4) << "seed " << seed << " cutoff " << cutoff;
      EXPECT_NEAR(seen.objective * lp.sense, best, 1e-6) << seed;
      std::vector<double> x(model->mip_solution->x, model->mip_solution->x + lp.costs.size());
      EXPECT_EQ(mip_point_violation(lp, x), "") << seed;
      ++solved;
    }
  }
  EXPECT_GT(solved, 60);
}

// A restart forced after a first incumbent, the worst feasible point or the optimum itself:
// the sub-MIP's better point replaces the worst one, and the optimum stands when the sub-MIP
// finds nothing better; either way the solve ends optimal at the enumerated optimum.
TEST_F(RootStepsTest, ForcedRestartFromAnIncumbent) {
  int runs = 0;
  for (uint32_t seed = 1; seed <= 30; ++seed) {
    DenseLp lp = search_test_mip(seed, 8, 5, 3, 5, 9);
    lp.sense = seed % 2 ? 1 : -1;
    double best = 1e30, worst = -1e30;
    std::vector<double> best_x, worst_x;
    enumerate_feasible_points(lp, lp.lower, lp.upper,
                              [&](const std::vector<double> &x, double obj) {
                                if (obj < best) best = obj, best_x = x;
                                if (obj > worst) worst = obj, worst_x = x;
                              });
    if (best >= 1e30) continue;
    for (const std::vector<double> *first : {&worst_x, &best_x}) {
      fresh();
      load_dense_lp(model, lp);
      struct Seen {
        int status = 0;
        double objective = 1e30;
      };
      const Seen seen = run_search(
          model,
          [&](MipBnbContext &ctx) {
            int error = 0;
            double objective = 0;
            for (size_t j = 0; j < lp.costs.size(); ++j) objective += lp.costs[j] * (*first)[j];
            bandb_new_incumbent(&ctx, first->data(), objective, -1, 0, 0, 0, -1.0, &error,
                                kFoundAtRoot);
            ASSERT_EQ(error, 0);
            ASSERT_EQ(ctx.outcome.mip_status, 3);
            ctx.outcome.resolve_request = 1;
          },
          [](const MipBnbContext &ctx) {
            return Seen{ctx.outcome.mip_status, incumbent_objective(ctx)};
          });
      ASSERT_EQ(seen.status, 4) << "seed " << seed;
      EXPECT_NEAR(seen.objective * lp.sense, best, 1e-6) << seed;
      const MipSolution *mip = model->mip_solution;
      std::vector<double> x(mip->x, mip->x + lp.costs.size());
      EXPECT_EQ(mip_point_violation(lp, x), "") << seed;
      ++runs;
    }
  }
  EXPECT_GT(runs, 40);
}

// The small-model enumeration after the root relaxation of random small MIPs: when it settles
// the root, optimal at the enumerated optimum, or infeasible exactly when enumeration finds no
// point.
TEST_F(RootStepsTest, RootEnumerationAgreesWithEnumeration) {
  std::mt19937 gen(1213);
  RandomMipShape shape;
  shape.max_width = 1;
  int settled = 0;
  for (int trial = 0; trial < 60; ++trial) {
    const DenseLp lp = random_small_mip(gen, shape);
    const double best = enumerated_optimum(lp, lp.lower, lp.upper);
    fresh();
    load_dense_lp(model, lp);
    SearchContext ctx;
    BnbSetupArgs args;
    args.services = &mip_search_services();
    args.settings = model->mip_params;
    args.start_time = tstamp_now();
    ASSERT_EQ(bandb_setup(&ctx, model, nullptr, args), 0);
    ASSERT_EQ(bandb_refresh_row_data(&ctx), 0);
    ASSERT_EQ(bandb_load_row_matrix(&ctx), 0);
    int status = 0, below = 0;
    bandb_solve_relaxation(&ctx, &status, -1, -1, kRelaxCallRoot, ctx.work.work_i.data(), 0,
                           &below, 0, -1e30, 1);
    int error = 0;
    const bool usable = (status == kRelaxOptimal || status == kRelaxBasicOptimal) &&
                        bandb_relaxation_outcome(&ctx, status, 1, &error) == kOutcomeUsable;
    if (usable && ctx.outcome.mip_status != 3 && bandb_root_enumeration(&ctx, &error)) {
      EXPECT_EQ(error, 0);
      ++settled;
      if (best >= 1e30) {
        EXPECT_EQ(ctx.outcome.mip_status, 2) << trial;
      } else {
        EXPECT_EQ(ctx.outcome.mip_status, 4) << trial;
        EXPECT_NEAR(ctx.incumbent.incumbent_user_obj * lp.sense, best, 1e-6) << trial;
      }
    }
    bandb_restore_model(&ctx);
    bandb_free_context(&ctx);
  }
  EXPECT_GT(settled, 20);
}

// A root re-solve whose point is integral and beats the cutoff takes it and settles the root as
// optimal.
TEST_F(RootStepsTest, IntegralRootSettlesAsOptimal) {
  //   min x0 + 2 x1  s.t. x0 + x1 >= 1, binaries: the relaxation's point (1, 0) is integral.
  load_dense_lp(model, DenseLp{{{1, 1}}, "G", {1}, {1, 2}, {0, 0}, {1, 1}, 1, "BB"});
  SearchContext ctx;
  BnbSetupArgs args;
  args.services = &mip_search_services();
  args.settings = model->mip_params;
  args.start_time = tstamp_now();
  ASSERT_EQ(bandb_setup(&ctx, model, nullptr, args), 0);
  ASSERT_EQ(bandb_refresh_row_data(&ctx), 0);
  ASSERT_EQ(bandb_load_row_matrix(&ctx), 0);
  int error = -1;
  EXPECT_EQ(bandb_root_resolve_step(&ctx, &error), 1);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(ctx.outcome.mip_status, 4);
  EXPECT_EQ(model->mip_solution->status, 1);
  EXPECT_DOUBLE_EQ(ctx.incumbent.incumbent_user_obj, 1);
  bandb_restore_model(&ctx);
  bandb_free_context(&ctx);
}

// A restart forced at the root of public files: the sub-MIP on the presolved remaining problem
// reaches the published optimum.
struct PublicRestart {
  const char *name;
  double optimum;
};

class ForcedRestartOnPublicFiles : public RootStepsTest,
                                   public ::testing::WithParamInterface<PublicRestart> {};

TEST_P(ForcedRestartOnPublicFiles, ReachesThePublishedOptimum) {
  zktest::TempFolder folder;
  read_public_mip(model, folder, GetParam().name);
  const auto seen = run_search(
      model, [](MipBnbContext &ctx) { ctx.outcome.resolve_request = 1; },
      [](const MipBnbContext &ctx) {
        return std::pair<int, double>(ctx.outcome.mip_status, incumbent_objective(ctx));
      });
  EXPECT_EQ(seen.first, 4);
  EXPECT_NEAR(seen.second, GetParam().optimum, 1e-6 * (1 + std::fabs(GetParam().optimum)));
}

INSTANTIATE_TEST_SUITE_P(Files, ForcedRestartOnPublicFiles,
                         ::testing::Values(PublicRestart{"p0033", 3089},
                                           PublicRestart{"egout", 568.1007},
                                           PublicRestart{"vpm1", 20},
                                           PublicRestart{"lseu", 1120},
                                           PublicRestart{"mod008", 307},
                                           PublicRestart{"stein27", 18}),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
