// The objective pump: the size of its visited-point store; a model with fewer than two
// unit-range columns goes to the general-integer loop; and on random covering and mixed models, from the
// root relaxation's point and from a given one, every incumbent it makes holds the model, the
// incumbent never gets worse, and the model (objective, bounds, cut pool, basis) is the same
// after the run, errors and cuts of its own included.
#include "mip/heuristics/objective_pump.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/timestamp.h"
#include "mip/context/sets_rewrite.h"
#include "mip/tree/incumbent.h"
#include "tests/mip/root_pump_fixture.h"

namespace {

struct ObjectivePumpTest : RootPumpFixture {
  int run(const double *start, int variant, double time_limit = -1) {
    int found = -1;
    const int rc =
        bnbheu_objective_pump(&ctx, &found, start, time_limit, -1, variant, 0, 0, nullptr);
    EXPECT_EQ(found, 0);
    return rc;
  }
};

TEST(ObjectivePumpStore, HoldsOneMorePointThanTheIterationLimitUpToFiveHundred) {
  EXPECT_EQ(bnbheu_objective_pump_store_size(1000), 500);
  EXPECT_EQ(bnbheu_objective_pump_store_size(10), 11);
  EXPECT_EQ(bnbheu_objective_pump_store_size(499), 500);
  EXPECT_EQ(bnbheu_objective_pump_store_size(-1), 500);
}

// Rows over three binaries each, covering (>= 1) or packing with a slack binary (<= 1), costs
// of either sign; with `general` two columns range over 0..3.
DenseLp random_rows(uint32_t seed, int rows, int cols, bool general) {
  uint32_t state = seed * 2246822519u + 11u;
  const auto draw = [&state](int range) {
    state = state * 1664525u + 1013904223u;
    return static_cast<int>((state >> 16) % static_cast<uint32_t>(range));
  };
  DenseLp m;
  m.a.assign(rows, std::vector<double>(cols, 0));
  for (int i = 0; i < rows; ++i) {
    for (int k = 0; k < 3; ++k) m.a[i][draw(cols)] = 1 + (general ? draw(2) : 0);
    const bool cover = draw(3) != 0;
    m.types += cover ? 'G' : 'L';
    m.rhs.push_back(cover ? 1 : 2);
  }
  for (int j = 0; j < cols; ++j) m.costs.push_back(draw(11) - 3);
  m.lower.assign(cols, 0);
  m.upper.assign(cols, 1);
  m.var_types.assign(cols, 'B');
  if (general) {
    m.upper[0] = m.upper[1] = 3;
    m.var_types[0] = m.var_types[1] = 'I';
  }
  return m;
}

TEST_F(ObjectivePumpTest, RandomModelsComeBackAsTheyWereAndKeepTheirIncumbents) {
  int found_count = 0;
  for (uint32_t seed = 1; seed <= 24; ++seed) {
    for (const int variant : {kObjectivePumpDriver, kObjectivePumpFromRoot}) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << " variant " << variant);
      const DenseLp m = random_rows(seed, 7, 10, seed % 3 == 0);
      ASSERT_NO_FATAL_FAILURE(use(seed % 2 ? m : maximisation_twin(m)));
      ASSERT_NO_FATAL_FAILURE(solve_root());
      ctx.settings.fp_mode = 1;
      ctx.settings.fp_weight = 1;
      ctx.settings.fp_itr_limit = 60;
      const ModelPrint before = print_of(model);
      const double heuristic_time = tstamp_seconds(ctx.stats.heuristic_time);
      std::vector<double> start(ctx.relax.snapshot.x.begin(), ctx.relax.snapshot.x.end());
      for (double &v : start) v = 0.5;
      ASSERT_EQ(run(variant == kObjectivePumpFromRoot ? start.data() : nullptr, variant), 0);
      EXPECT_TRUE(print_of(model) == before);
      EXPECT_GE(tstamp_seconds(ctx.stats.heuristic_time), heuristic_time);
      if (ctx.outcome.mip_status != 3) continue;
      ++found_count;
      EXPECT_TRUE(dense_feasible(lp, ctx.incumbent.incumbent_x));
      EXPECT_NEAR(ctx.incumbent.incumbent_user_obj, dense_objective(lp, ctx.incumbent.incumbent_x),
                  1e-6);
      // A second run starts with the incumbent: it never makes it worse.
      const double first = ctx.incumbent.incumbent_user_obj;
      ASSERT_EQ(run(nullptr, variant), 0);
      EXPECT_TRUE(print_of(model) == before);
      EXPECT_LE(lp.sense * ctx.incumbent.incumbent_user_obj, lp.sense * first + 1e-9);
      EXPECT_TRUE(dense_feasible(lp, ctx.incumbent.incumbent_x));
    }
  }
  EXPECT_GT(found_count, 30);
}

// One binary beside general integers: the binary stage has nothing to pump, and the general
// loop takes the run over (with its auxiliary columns, gone afterwards).
TEST_F(ObjectivePumpTest, FewerThanTwoUnitColumnsGoToTheGeneralLoop) {
  const DenseLp m{{{1, 2, 3}}, "G", {4}, {1, 1, 1}, {0, 0, 0}, {1, 5, 5}, 1, "BII"};
  const MipModelEdits edits{&ZKaddVariables, &ZKaddConstraints, &ZKdeleteVariables,
                            &ZKdeleteConstraints, &ZKsolveMIP};
  for (const DenseLp &lp_model : {m, maximisation_twin(m)}) {
    SCOPED_TRACE(lp_model.sense);
    ASSERT_NO_FATAL_FAILURE(use(lp_model));
    ASSERT_NO_FATAL_FAILURE(solve_root());
    ctx.hooks.model_edits = &edits;
    ctx.settings.fp_mode = 1;
    ctx.settings.fp_itr_limit = 50;
    const int solves = ctx.stats.lp_count;
    const ModelPrint before = print_of(model);
    EXPECT_EQ(run(nullptr, kObjectivePumpDriver), 0);
    EXPECT_GT(ctx.stats.lp_count, solves);
    EXPECT_TRUE(print_of(model) == before);
    ASSERT_EQ(ctx.outcome.mip_status, 3);
    EXPECT_TRUE(dense_feasible(lp, ctx.incumbent.incumbent_x));
  }
}

}  // namespace
