// The search with the rounding of relaxations switched on: small random MIPs and public instances
// end at the optimum that enumeration (or the published value) gives, every incumbent the
// rounding offers passes the model's check, and the rounding does run and find incumbents. The
// solve under its default settings rounds its relaxations too.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "mip/context/bnb_context.h"
#include "mip/heuristics/heuristic_family.h"
#include "mipdata/column_classes.h"
#include "model/solver_model.h"
#include "tests/mip/enumerated_optimum.h"
#include "tests/mip/search_run.h"
#include "tests/mip_aid/validity_oracle.h"
#include "tests/support/model_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

int g_runs = 0, g_found = 0;
int g_point_runs = 0, g_point_found = 0;  // the points the branching solves beside the nodes

// The rounding's calls and the points of them that became the incumbent, at its nodes and on the
// points the branching solves beside them (strong-branching children, tentative solves), added
// to the counts from the search's rows.
void count_rounding(const MipBnbContext &ctx) {
  const MipComponentCounters &nodes =
      ctx.components.of(MipFamily::kHeuristic, static_cast<int>(HeuristicId::kRounding));
  const MipComponentCounters &beside =
      ctx.components.of(MipFamily::kHeuristic, static_cast<int>(HeuristicId::kPointRounding));
  g_runs += static_cast<int>(nodes.calls + beside.calls);
  g_found += static_cast<int>(nodes.used + beside.used);
  g_point_runs += static_cast<int>(beside.calls);
  g_point_found += static_cast<int>(beside.used);
}

struct RoundingSearch : ModelFixture {
  zktest::TempFolder folder;

  // Solves the loaded model by branch and bound with the rounding (and the bits of
  // `prelevel_tree` added); the objective of the incumbent (1e30 when none) in the model's sense.
  double solve(int strong_branch_level = -1, int tree_bits = 0) {
    return run_search(
        model,
        [&](MipBnbContext &ctx) {
          if (strong_branch_level >= 0) ctx.settings.strong_branch_level = strong_branch_level;
          ctx.settings.prelevel_tree |= tree_bits;
          ctx.settings.relaxation_rounding = 1;
        },
        [](const MipBnbContext &ctx) {
          count_rounding(ctx);
          return incumbent_objective(ctx);
        });
  }
};

TEST_F(RoundingSearch, RandomMipsEndAtTheEnumeratedOptimum) {
  g_runs = g_found = 0;
  for (uint32_t seed = 1; seed <= 25; ++seed) {
    const DenseLp lp = search_test_mip(seed, 8, 5, 3, 5, 9);
    const double optimum = enumerated_optimum(lp, lp.lower, lp.upper);
    fresh();
    load_dense_lp(model, lp);
    EXPECT_NEAR(solve(), optimum, 1e-6) << "seed " << seed;
  }
  EXPECT_GT(g_runs, 10) << "the rounding ran";
  EXPECT_GT(g_found, 0) << "and found incumbents";
}

// Strong branching at every depth, and the fixing sets and row dives of the branching step with
// their tentative solves: the fractional points of their children and trial solves are rounded
// too, in either sense of the objective, and the searches still end at the enumerated optimum.
TEST_F(RoundingSearch, RoundedBranchingPointsKeepTheEnumeratedOptimum) {
  constexpr int kFixingSetsAndRowDives = 0x2000 | 0x4000;
  g_runs = g_found = g_point_runs = g_point_found = 0;
  for (uint32_t seed = 1; seed <= 30; ++seed) {
    DenseLp lp = search_test_mip(seed, 10, 4, 7, 3, 11);
    const double optimum = enumerated_optimum(lp, lp.lower, lp.upper);
    for (int twin = 0; twin < 2; ++twin) {
      if (twin) {
        lp.sense = -lp.sense;
        for (double &c : lp.costs) c = -c;
      }
      fresh();
      load_dense_lp(model, lp);
      const double got = solve(100, kFixingSetsAndRowDives);
      const std::string what = "seed " + std::to_string(seed) + " twin " + std::to_string(twin);
      if (optimum >= 1e30) {
        EXPECT_GE(got, 1e30) << what;
        continue;
      }
      EXPECT_NEAR(got, optimum * lp.sense, 1e-6) << what;
    }
  }
  EXPECT_GT(g_point_runs, 20) << "the branching's points were rounded";
  EXPECT_GT(g_point_found, 0) << "and the rounding found incumbents there";
}

// The column classes after a search: of the column data, which every step of the search may
// read, and the rounding's own.
struct ClassesSeen {
  std::vector<short> data, rounding;
  size_t columns;
};

// The rounding prepares classes for its passes alone: switched on, it leaves the column data's
// classes (read by the pumps, the separators and the branching) as they are with it off, so that
// the switch changes the rounding and nothing else.
TEST_F(RoundingSearch, TheSwitchLeavesTheClassesOfTheColumnDataAsTheyWere) {
  const auto classes_after = [&](int rounding) {
    return run_search(
        model, [&](MipBnbContext &ctx) { ctx.settings.relaxation_rounding = rounding; },
        [](const MipBnbContext &ctx) {
          return ClassesSeen{ctx.lpdata.col_class, ctx.heuristics.round_class,
                             static_cast<size_t>(ctx.lpdata.col_count)};
        });
  };
  struct Case {
    const char *name;  // a public file, or null for the random model of `seed`
    uint32_t seed;
  };
  const Case cases[] = {{"p0033", 0}, {"mod008", 0}, {nullptr, 3}, {nullptr, 11}};
  int classified = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name ? c.name : "seed " + std::to_string(c.seed));
    fresh();
    if (c.name)
      ASSERT_NO_FATAL_FAILURE(read_public_mip(model, folder, c.name));
    else
      load_dense_lp(model, search_test_mip(c.seed, 8, 5, 3, 5, 9));
    const ClassesSeen off = classes_after(0), on = classes_after(1);
    EXPECT_EQ(on.data, off.data);
    EXPECT_TRUE(off.rounding.empty());
    EXPECT_GE(on.rounding.size(), on.columns);
    classified += std::count_if(on.rounding.begin(), on.rounding.end(), [](short k) {
      return k == kColLockedUp || k == kColLockedDown;
    });
  }
  EXPECT_GT(classified, 0) << "the rounding's preparation classified columns";
}

struct PublicOptimum {
  const char *name;
  double optimum;
};

// One public file per test, so that each search has the test time limit to itself.
struct RoundingPublicSearch : RoundingSearch, ::testing::WithParamInterface<PublicOptimum> {};

TEST_P(RoundingPublicSearch, ReachesTheOptimum) {
  const PublicOptimum &c = GetParam();
  ASSERT_NO_FATAL_FAILURE(read_public_mip(model, folder, c.name));
  g_runs = g_found = 0;
  EXPECT_NEAR(solve(), c.optimum, 1e-6 * c.optimum);
  EXPECT_GT(g_found, 0) << "the rounding found incumbents";
}

// The rounding's calls in the statistics rows of the last solve of `model`.
double rounding_calls(SolverModel *model) {
  int rows = 0;
  EXPECT_EQ(ZKgetMIPStatisticsCount(model, &rows), 0);
  for (int r = 0; r < rows; ++r) {
    char name[ZK_MIP_STAT_NAME_LENGTH];
    int family = 0;
    double calls = 0, seconds = 0, found = 0, used = 0;
    EXPECT_EQ(ZKgetMIPStatisticsRow(model, r, name, &family, &calls, &seconds, &found, &used), 0);
    if (family == ZK_MIP_STAT_HEURISTIC && std::string(name) == "rounding") return calls;
  }
  return 0;
}

TEST_P(RoundingPublicSearch, TheDefaultSolveRoundsItsRelaxations) {
  const PublicOptimum &c = GetParam();
  ASSERT_NO_FATAL_FAILURE(read_public_mip(model, folder, c.name));
  int status = 0;
  ASSERT_EQ(ZKsolveMIP(model, &status), 0);
  EXPECT_EQ(status, 1);
  double objective = 0;
  ASSERT_EQ(ZKgetInfo(model, ZK_DINFO_MIP_OBJ, &objective), 0);
  EXPECT_NEAR(objective, c.optimum, 1e-6 * c.optimum);
  EXPECT_GT(rounding_calls(model), 0) << "the default solve rounded its relaxations";
}

INSTANTIATE_TEST_SUITE_P(Miplib, RoundingPublicSearch,
                         ::testing::Values(PublicOptimum{"p0033", 3089}, PublicOptimum{"stein27", 18},
                                           PublicOptimum{"mod008", 307}),
                         [](const ::testing::TestParamInfo<PublicOptimum> &info) {
                           return std::string(info.param.name);
                         });

}  // namespace
