// The objective's step, grid and two-step lattice at the root: the table of the step rules, the
// lattice's corner in both senses, the public p0033, and searches with the lattice on that end
// at the enumerated optimum.
#include "mip/analysis/objective_step.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/timestamp.h"
#include "mip/context/bnb_context.h"
#include "mip/entry/mip_view_services.h"
#include "mip/tree/bnb_setup.h"
#include "mip/tree/context_release.h"
#include "tests/mip/enumerated_optimum.h"
#include "tests/mip/search_run.h"
#include "tests/mip_aid/search_context.h"
#include "tests/presolve/lp_model.h"
#include "tests/support/model_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

struct ObjectiveStep : ModelFixture {
  SearchContext ctx;
  zktest::TempFolder folder;

  void TearDown() override {
    bandb_free_context(&ctx);
    ModelFixture::TearDown();
  }
  void set_up_context() {
    BnbSetupArgs args;
    args.services = &mip_search_services();
    args.settings = model->mip_params;
    args.start_time = tstamp_now();
    ASSERT_EQ(bandb_setup(&ctx, model, nullptr, args), 0);
  }
  void analyse(const DenseLp &lp) {
    load_dense_lp(model, lp);
    ASSERT_NO_FATAL_FAILURE(set_up_context());
    ASSERT_EQ(bandb_objective_analysis(&ctx), 0);
  }
};

// One row over the given columns, all of them in [lower, upper].
DenseLp one_row(std::vector<double> costs, const char *types, double lower = 0, double upper = 3) {
  const size_t n = costs.size();
  return DenseLp{{std::vector<double>(n, 1.0)}, "G", {1},  costs, std::vector<double>(n, lower),
                 std::vector<double>(n, upper), 1,   types};
}

TEST_F(ObjectiveStep, StepRules) {
  const struct {
    const char *what;
    DenseLp lp;
    double grid, step;
    int lattice;
  } cases[] = {
      {"3 and 6", one_row({3, 6}, "II"), 3, 2.999, 1},
      {"a single column", one_row({0.37, 0}, "II"), 0.37, 0.369, 0},
      {"step 200", one_row({200, 400, 600}, "III"), 200, 199.8, 0},
      {"step 2", one_row({2, 4, 6}, "III"), 2, 1.999, 0},
      {"one costed continuous column", one_row({3, 6}, "IC"), 0, 0, 0},
      {"two magnitudes without a divisor", one_row({1, 0.3333333}, "II"), 0, 0, 1},
      {"an unbounded improving side", one_row({3, 6}, "II", -1e30), 3, 2.999, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    ctx = SearchContext{};
    ASSERT_NO_FATAL_FAILURE(analyse(c.lp));
    EXPECT_NEAR(ctx.bounds.obj_grid, c.grid, 1e-12);
    EXPECT_NEAR(ctx.bounds.obj_step, c.step, 1e-12);
    EXPECT_EQ(ctx.bounds.obj_lattice, c.lattice);
    bandb_free_context(&ctx);
  }
}

// A fixed column's cost moves every objective value: with a cost 0.5 fixed at 1 beside costs
// of 3, the values are 0.5 + 3 k, which a grid of 3 measured from the constant 0 would miss.
TEST_F(ObjectiveStep, FixedColumnsShrinkTheGrid) {
  DenseLp lp = one_row({3, 3, 0.5}, "III");
  lp.lower[2] = lp.upper[2] = 1;
  ASSERT_NO_FATAL_FAILURE(analyse(lp));
  EXPECT_NEAR(ctx.bounds.obj_grid, 0.5, 1e-12);
}

// The lattice's corner is the objective at the improving bound of every open column, fixed
// columns included, in either sense; a continuous column flagged integral-valued counts as
// integral.
TEST_F(ObjectiveStep, LatticeCorner) {
  const struct {
    int sense;
    double corner;
  } cases[] = {{1, 5 * 1 - 7 * 2 + 5 * 2}, {-1, 5 * 3 - 7 * 0 + 5 * 2}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.sense);
    fresh();
    ctx = SearchContext{};
    DenseLp lp{{{1, 1, 1}}, "L", {10}, {5, -7, 5}, {1, 0, 2}, {3, 2, 2}, c.sense, "IIC"};
    load_dense_lp(model, lp);
    ASSERT_NO_FATAL_FAILURE(set_up_context());
    ctx.lpdata.col_flags[2] |= kColIntegralValued;
    ASSERT_EQ(bandb_objective_analysis(&ctx), 0);
    EXPECT_EQ(ctx.ipdata.obj_int_only, 1);
    ASSERT_EQ(ctx.bounds.obj_lattice, 1);
    EXPECT_EQ(ctx.bounds.obj_lattice_steps[0], 5);
    EXPECT_EQ(ctx.bounds.obj_lattice_steps[1], 7);
    EXPECT_EQ(ctx.bounds.obj_lattice_const, c.corner);
    bandb_free_context(&ctx);
  }
}

TEST_F(ObjectiveStep, PublicP0033) {
  ASSERT_NO_FATAL_FAILURE(read_public_mip(model, folder, "p0033"));
  ASSERT_NO_FATAL_FAILURE(set_up_context());
  ASSERT_EQ(bandb_objective_analysis(&ctx), 0);
  EXPECT_EQ(ctx.bounds.obj_grid, 1);
  EXPECT_NEAR(ctx.bounds.obj_step, 0.999, 1e-12);
}

// Costs of two magnitudes (5 and 7, either sign, either sense): the search rounds its node
// bounds onto the lattice and still ends at the optimum that enumeration gives.
TEST_F(ObjectiveStep, LatticeSearchesEndAtTheEnumeratedOptimum) {
  int lattices = 0;
  for (uint32_t seed = 1; seed <= 30; ++seed) {
    DenseLp lp = oracle_random_mip(seed, 8, 0, 5);
    for (size_t j = 0; j < lp.costs.size(); ++j)
      lp.costs[j] = ((seed + j) % 2 ? 5.0 : 7.0) * ((seed * 3 + j) % 3 ? 1 : -1);
    lp.sense = seed % 2 ? 1 : -1;
    const double optimum = enumerated_optimum(lp, lp.lower, lp.upper);
    fresh();
    load_dense_lp(model, lp);
    const auto [objective, lattice] = run_search(
        model, [](MipBnbContext &) {},
        [](const MipBnbContext &c) {
          return std::make_pair(incumbent_objective(c), c.bounds.obj_lattice);
        });
    EXPECT_NEAR(objective * lp.sense, optimum, 1e-6) << "seed " << seed;
    lattices += lattice;
  }
  EXPECT_GT(lattices, 20) << "the lattice was found";
}

}  // namespace
