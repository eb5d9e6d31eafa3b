// The knapsack root heuristic: when it runs, the bound an equality row gives (never a cutoff),
// the point of inequality rows that it offers, and random pure 0-1 models where every bound it
// raises stays at or below the enumerated optimum and every point it offers is feasible.
#include "mip/heuristics/knapsack_root_heuristic.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "mip/context/bnb_context.h"
#include "mip/tree/root_structure.h"
#include "tests/mip/enumerated_optimum.h"
#include "tests/mip/root_structure_fixture.h"
#include "tests/mip/search_run.h"
#include "tests/presolve/lp_model.h"
#include "tests/support/temp_folder.h"

namespace {

struct KnapsackRoot : RootStructureFixture {
  // The analysis as the root runs it; the heuristic's part is what these tests look at.
  void analyse() { ASSERT_EQ(bandb_analyze_root_structure(&ctx), 0); }
  bool has_incumbent() const { return ctx.outcome.mip_status == 3; }
};

// min -3 x0 - 2 x1 - 4 x2 - x3 s.t. 2 x0 + 3 x1 + 4 x2 + 5 x3 = 7, x1 + x2 >= 1: the equality's
// points of weight exactly 7 are {x1, x2} (-6) and {x0, x3} (-4); read as <= 7 the row allows
// {x0, x2} (-7). The row's optimum -7 is a bound, and a cutoff there would prune the optimum -6.
DenseLp one_equality() {
  return DenseLp{{{2, 3, 4, 5}, {0, 1, 1, 0}},
                 "EG",
                 {7, 1},
                 {-3, -2, -4, -1},
                 {0, 0, 0, 0},
                 {1, 1, 1, 1},
                 1,
                 "IIII"};
}

TEST_F(KnapsackRoot, AnEqualityRowRaisesTheBoundAndSetsNoCutoff) {
  ASSERT_NO_FATAL_FAILURE(load(one_equality()));
  ASSERT_NO_FATAL_FAILURE(analyse());
  EXPECT_EQ(ctx.branch.special_rows_pack_first, 1);
  EXPECT_NEAR(ctx.bounds.best_bound, -7, 1e-9);
  EXPECT_EQ(ctx.incumbent.usecutoffobj, 0);
  EXPECT_EQ(ctx.incumbent.incumbent_obj, 1e30);
  EXPECT_FALSE(has_incumbent());
}

TEST_F(KnapsackRoot, SkippedWhenTooWideOrWithAnIncumbent) {
  const DenseLp lp = one_equality();
  DenseLp wide = lp;
  wide.a[0].resize(kKnapsackRootMaxColumns + 1, 1.0);
  wide.a[1].resize(kKnapsackRootMaxColumns + 1, 0.0);
  wide.costs.resize(kKnapsackRootMaxColumns + 1, 1.0);
  wide.lower.resize(kKnapsackRootMaxColumns + 1, 0.0);
  wide.upper.resize(kKnapsackRootMaxColumns + 1, 1.0);
  wide.var_types.resize(kKnapsackRootMaxColumns + 1, 'I');
  ASSERT_NO_FATAL_FAILURE(load(wide));
  ASSERT_NO_FATAL_FAILURE(analyse());
  EXPECT_EQ(ctx.bounds.best_bound, -1e30) << "1001 columns";
  ASSERT_NO_FATAL_FAILURE(load(lp));
  ctx.incumbent.incumbent_obj = 10;
  ASSERT_NO_FATAL_FAILURE(analyse());
  EXPECT_EQ(ctx.bounds.best_bound, -1e30) << "an incumbent";
}

// Two rows over every column, each column only up-locked: the rows' solutions make a point,
// which is offered while primal heuristics are on; a set-packing row among them (class 3, not a
// knapsack) makes none.
TEST_F(KnapsackRoot, InequalityRowsMakeAPointOnlyWhenAllAreKnapsacks) {
  const DenseLp knapsacks{{{2, 3, 1, 2}, {3, 1, 2, 2}},
                          "LL",
                          {5, 5},
                          {-5, -4, -3, -2},
                          {0, 0, 0, 0},
                          {1, 1, 1, 1},
                          1,
                          "IIII"};
  ASSERT_NO_FATAL_FAILURE(load(knapsacks));
  ASSERT_NO_FATAL_FAILURE(analyse());
  ASSERT_TRUE(has_incumbent());
  EXPECT_GE(ctx.incumbent.incumbent_user_obj,
            enumerated_optimum(knapsacks, knapsacks.lower, knapsacks.upper) - 1e-9);
  ASSERT_NO_FATAL_FAILURE(load(knapsacks));
  ctx.settings.heu_level = 0;
  ASSERT_NO_FATAL_FAILURE(analyse());
  EXPECT_FALSE(has_incumbent()) << "primal heuristics off";
  DenseLp packing = knapsacks;
  packing.a[1] = {1, 1, 1, 1};
  packing.rhs[1] = 1;
  ASSERT_NO_FATAL_FAILURE(load(packing));
  ASSERT_NO_FATAL_FAILURE(analyse());
  EXPECT_FALSE(has_incumbent());
}

bool satisfies(const DenseLp &lp, const std::vector<double> &x) {
  for (size_t i = 0; i < lp.a.size(); ++i) {
    double act = 0;
    for (size_t j = 0; j < x.size(); ++j) act += lp.a[i][j] * x[j];
    const char t = lp.types[i];
    if (t == 'L'   ? act > lp.rhs[i] + 1e-9
        : t == 'G' ? act < lp.rhs[i] - 1e-9
                   : std::fabs(act - lp.rhs[i]) > 1e-9)
      return false;
  }
  return true;
}

TEST_F(KnapsackRoot, BoundsAndPointsOfRandomModelsHold) {
  int bounds = 0, points = 0;
  for (uint32_t seed = 1; seed <= 80; ++seed) {
    SCOPED_TRACE(seed);
    const DenseLp lp = dense_binary_model(seed, 7, 1 + seed % 3);
    const double optimum = enumerated_optimum(lp, lp.lower, lp.upper);  // internal sense
    ASSERT_NO_FATAL_FAILURE(load(lp));
    ASSERT_NO_FATAL_FAILURE(analyse());
    EXPECT_EQ(ctx.incumbent.usecutoffobj, 0);
    EXPECT_LE(ctx.bounds.best_bound, optimum + 1e-9);
    bounds += ctx.bounds.best_bound > -1e30;
    if (has_incumbent()) {
      ++points;
      EXPECT_TRUE(satisfies(lp, ctx.incumbent.incumbent_x));
      EXPECT_GE(ctx.incumbent.incumbent_user_obj * lp.sense, optimum - 1e-9);
    }
    // The whole search, with the heuristic at its root, ends at the optimum.
    fresh();
    load_dense_lp(model, lp);
    const double found = run_search(
        model, [](MipBnbContext &) {}, incumbent_objective);
    if (optimum < 1e30) {
      EXPECT_NEAR(found * lp.sense, optimum, 1e-6);
    }
  }
  EXPECT_GT(bounds, 10) << "equality rows raised the bound";
  EXPECT_GT(points, 3) << "inequality rows made points";
}

// The public files with knapsack rows keep their optimum: p0033 and stein27 (no row holds
// every column) and enigma, whose general 0-1 equality does.
TEST_F(KnapsackRoot, PublicFilesKeepTheirOptimum) {
  zktest::TempFolder folder;
  const struct {
    const char *name;
    double optimum;
  } cases[] = {{"p0033", 3089}, {"stein27", 18}, {"enigma", 0}};
  for (const auto &c : cases) {
    fresh();
    ASSERT_NO_FATAL_FAILURE(read_public_mip(model, folder, c.name));
    EXPECT_NEAR(run_search(
                    model, [](MipBnbContext &) {}, incumbent_objective),
                c.optimum, 1e-6)
        << c.name;
  }
}

}  // namespace
