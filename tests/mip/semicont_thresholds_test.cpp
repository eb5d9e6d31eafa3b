// The semi-continuous levels of the integer columns and the rules of the implied-range step that
// read them: the set-up takes the levels from the model's semicontinuous integer columns, and at
// the root a column at 0 that must leave 0 takes at least its level, one that cannot reach its
// level stays at 0; every bound still keeps every feasible point that beats the cutoff.
#include "mip/propagation/node_fixing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/timestamp.h"
#include "mip/context/bnb_context.h"
#include "mip/entry/mip_view_services.h"
#include "mip/tree/bnb_setup.h"
#include "mip/tree/context_release.h"
#include "model/solver_model.h"
#include "tests/mip_aid/search_context.h"
#include "tests/mip_aid/tiny_mip.h"
#include "tests/mip_aid/validity_oracle.h"
#include "tests/support/model_fixture.h"

namespace {

struct SemicontLevels : ModelFixture {};

// Levels by threshold and column type; the array stays empty without a level above 1.
TEST_F(SemicontLevels, TheSetUpTakesTheModelsSemicontinuousIntegerColumns) {
  const struct {
    const char *what;
    double threshold;
    char type;
    int level;  // -1: the record keeps no levels
  } cases[] = {
      {"a fractional threshold rounds up", 2.5, 'I', 3},
      {"an integral threshold", 4, 'I', 4},
      {"a threshold just above an integer", 3 + 1e-9, 'I', 3},
      {"a threshold of 1 restricts nothing", 1, 'I', -1},
      {"a continuous column has no integer position", 2.5, 'C', -1},
  };
  for (const auto &c : cases) {
    fresh();
    const std::string types = std::string("I") + c.type;
    load_dense_lp(model, DenseLp{{{1, 1}}, "L", {20}, {1, 1}, {0, 0}, {3, 10}, 1, types});
    const int cols[] = {1};
    const double lower[] = {c.threshold}, upper[] = {10};
    ASSERT_EQ(ZKloadSemiContData(model, 1, cols, lower, upper), 0) << c.what;
    SearchContext ctx;
    BnbSetupArgs args;
    args.services = &mip_search_services();
    args.settings = model->mip_params;
    args.start_time = tstamp_now();
    ASSERT_EQ(bandb_setup(&ctx, model, nullptr, args), 0) << c.what;
    const std::vector<int> &level = ctx.ipdata.int_min_level;
    if (c.level < 0) {
      EXPECT_TRUE(level.empty()) << c.what;
    } else {
      ASSERT_GE(static_cast<int>(level.size()), 2) << c.what;
      EXPECT_EQ(level[bnb_int_index(&ctx, 0)], 0) << c.what;
      EXPECT_EQ(level[bnb_int_index(&ctx, 1)], c.level) << c.what;
    }
    bandb_free_context(&ctx);
  }
}

void set_root_fixing(TinyMip &mip, double cutoff, double bound, const std::vector<double> &dj) {
  mip.ctx.outcome.mip_status = 3;
  mip.ctx.incumbent.incumbent_obj = cutoff;
  mip.ctx.settings.redcost_fix_cutoff = 0.99;
  mip.ctx.settings.prelevel_tree = 0x2;
  mip.ctx.settings.root_tightening = 1;
  mip.ctx.relax.root_reduced_costs = dj;
  mip.ctx.relax.root_reduced_costs_valid = 1;
  mip.ctx.relax.root_objective_for_fixing = bound;
}

// x0 integer in [0, 6] of level 4 (cost 0.1, the bound 0 and the incumbent at 0.597: the reduced
// cost leaves x0 its range, the objective under the cutoff gives x0 <= 5), x1 integer in [0, 3].
// x0 - x1 >= 1 makes x0 leave 0, so it takes at least its level; x0 + x1 <= 3 keeps it below its
// level, so it stays at 0 (a fixing); both together leave no value, and the column is left
// alone. Without the level, or off its lower bound 0, the rows' range stands.
TEST(SemicontThresholds, TheImpliedRangeStepReadsTheLevel) {
  const std::vector<double> leave{1, -1}, below{1, 1};
  const struct {
    const char *what;
    std::vector<std::vector<double>> rows;
    std::string types;
    std::vector<double> rhs;
    int level;
    double x0_lower_bound, x0_lower, x0_upper;
  } cases[] = {
      {"must leave 0: at least the level", {leave}, "G", {1}, 4, 0, 4, 5},
      {"the same without a level", {leave}, "G", {1}, 0, 0, 1, 5},
      {"cannot reach the level: 0", {below}, "L", {3}, 4, 0, 0, 0},
      {"the same without a level", {below}, "L", {3}, 0, 0, 0, 3},
      {"no value left: alone", {leave, below}, "GL", {1, 3}, 4, 0, 0, 6},
      {"off its lower bound 0: no level", {below}, "L", {3}, 4, 1, 1, 3},
  };
  for (const auto &c : cases) {
    const DenseLp lp{c.rows, c.types, c.rhs, {0.1, 0}, {c.x0_lower_bound, 0}, {6, 3}, 1, "II"};
    TinyMip mip;
    ASSERT_EQ(mip.build(lp), 0) << c.what;
    set_root_fixing(mip, 0.597, 0.1 * c.x0_lower_bound, {0.1, 0});
    if (c.level) {
      mip.ctx.ipdata.int_min_level.assign(mip.ctx.ipdata.int_lower.size(), 0);
      mip.ctx.ipdata.int_min_level[bnb_int_index(&mip.ctx, 0)] = c.level;
    }
    int error = -1;
    const bool moved = c.x0_lower != c.x0_lower_bound || c.x0_upper != 6;
    EXPECT_EQ(bandb_node_fixing(&mip.ctx, 0, &error), moved ? 1 : 0) << c.what;
    EXPECT_EQ(error, 0) << c.what;
    EXPECT_EQ(mip.ctx.node.col_lower[0], c.x0_lower) << c.what;
    EXPECT_EQ(mip.ctx.node.col_upper[0], c.x0_upper) << c.what;
    EXPECT_EQ(mip.upper()[0], c.x0_upper) << c.what;
  }
}

// A random MIP with a semicontinuous integer column x3 in [0, 6] of level 3, written as the
// solve rewrites it (binary z: x3 - 6 z <= 0, x3 - 3 z >= 0), so that the oracle's points are
// exactly those of the semicontinuous model.
DenseLp semicontinuous_mip(uint32_t seed) {
  DenseLp lp = oracle_random_mip(seed, 4, 0, 3);
  lp.upper[3] = 6;
  for (auto &row : lp.a) row.push_back(0);
  std::vector<double> upper_link(5, 0), lower_link(5, 0);
  upper_link[3] = 1, upper_link[4] = -6;
  lower_link[3] = 1, lower_link[4] = -3;
  lp.a.push_back(upper_link), lp.a.push_back(lower_link);
  lp.types += "LG";
  lp.rhs.push_back(0), lp.rhs.push_back(0);
  lp.costs.assign(5, 0);
  for (int j = 0; j < 4; ++j) lp.costs[j] = double((seed + 3 * j) % 7) - 3;
  lp.costs[3] = seed % 2 ? 0.5 : -0.5;
  lp.lower.push_back(0), lp.upper.push_back(1);
  lp.var_types = "IIIIB";
  return lp;
}

// The box bound of the model in the internal sense.
double box_bound(const DenseLp &lp) {
  double z = 0;
  for (size_t j = 0; j < lp.costs.size(); ++j) {
    const double c = lp.costs[j] * lp.sense;
    z += std::min(c * lp.lower[j], c * lp.upper[j]);
  }
  return z;
}

struct LevelRun {
  std::vector<double> lower, upper;
  int error = 0;
};

LevelRun run_with_level(const DenseLp &lp, double cutoff, int level) {
  TinyMip mip;
  EXPECT_EQ(mip.build(lp), 0);
  set_root_fixing(mip, cutoff, box_bound(lp), lp.costs);
  if (level) {
    mip.ctx.ipdata.int_min_level.assign(mip.ctx.ipdata.int_lower.size(), 0);
    mip.ctx.ipdata.int_min_level[bnb_int_index(&mip.ctx, 3)] = level;
  }
  LevelRun run;
  bandb_node_fixing(&mip.ctx, 0, &run.error);
  run.lower = mip.ctx.node.col_lower, run.upper = mip.ctx.node.col_upper;
  return run;
}

TEST(SemicontThresholds, LevelsKeepEveryPointThatBeatsTheCutoff) {
  int changed = 0;
  for (uint32_t seed = 1; seed <= 80; ++seed) {
    const DenseLp lp = semicontinuous_mip(seed);
    const double cutoff = box_bound(lp) + 0.5 * (1 + seed % 6);
    const LevelRun with = run_with_level(lp, cutoff, 3), without = run_with_level(lp, cutoff, 0);
    ASSERT_EQ(with.error, 0) << "seed " << seed;
    DenseLp better = lp;
    std::vector<double> objective_row = lp.costs;
    for (double &c : objective_row) c *= lp.sense;
    better.a.push_back(objective_row);
    better.types.push_back('L');
    better.rhs.push_back(cutoff - 1e-7);
    std::vector<OracleCut> cuts;
    for (int j = 0; j < 5; ++j) {
      cuts.push_back({{j}, {1}, 'G', with.lower[j]});
      cuts.push_back({{j}, {1}, 'L', with.upper[j]});
    }
    for (const OracleVerdict &v : oracle_check_cuts(better, cuts, lp.lower, lp.upper)) {
      EXPECT_TRUE(v.error.empty()) << v.error;
      EXPECT_TRUE(v.valid) << "seed " << seed;
    }
    changed += with.lower != without.lower || with.upper != without.upper;
  }
  EXPECT_GT(changed, 3) << "the level narrowed some column";
}

}  // namespace
