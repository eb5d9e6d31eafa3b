// The slack columns of the MIP presolve (its level bit) in whole solves: random mixed MIPs solved
// with the slacks against the same MIPs solved without presolve, and random pure integer MIPs
// against enumeration; the optimum stays, the caller's point satisfies the original model, and
// both slack steps ("sp2", "sps") do run on these models.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "mippresolve/mip_pass_loop.h"
#include "mippresolve/mip_slack_columns.h"
#include "tests/mip_aid/validity_oracle.h"
#include "tests/presolve/lp_model.h"
#include "tests/presolve/mip_replay.h"
#include "tests/presolve/random_small_mip.h"
#include "tests/support/model_fixture.h"
#include "zunka.h"

namespace {

constexpr int kDefaultLevel = 1022;

std::vector<std::string> g_lines;
int collect_line(void *, const char *text, void *) {
  g_lines.emplace_back(text);
  return 0;
}

int lines_with(const char *tag) {
  int count = 0;
  for (const std::string &line : g_lines) count += line.find(tag) != std::string::npos;
  return count;
}

struct Solved {
  int status = 0;
  double objective = 0;
  std::vector<double> x;
};

struct SlackPresolve : ModelFixture {
  Solved solve(const DenseLp &lp, int level) {
    fresh();
    load_dense_lp(model, lp);
    Solved s;
    EXPECT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_PRELEVEL, level), 0);
    EXPECT_EQ(ZKsetModelLogfunc(model, collect_line, nullptr), 0);
    EXPECT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_PREPRINTLEVEL, 1), 0);
    EXPECT_EQ(ZKsolveMIP(model, &s.status), 0);
    if (s.status != 1) return s;
    s.x.resize(lp.costs.size());
    EXPECT_EQ(ZKgetInfo(model, ZK_DINFO_MIP_OBJ, &s.objective), 0);
    EXPECT_EQ(ZKgetMIPPrimalSolution(model, s.x.data()), 0);
    return s;
  }
};

TEST_F(SlackPresolve, RandomMixedMipsKeepTheOptimumOfTheSolveWithoutPresolve) {
  g_lines.clear();
  for (uint32_t seed = 0; seed < 300; ++seed) {
    DenseLp lp = oracle_random_mip(seed, 3 + seed % 3, 1 + seed % 3, 2 + seed % 3);
    // Every other model leaves its continuous columns unbounded above, so that rows may block
    // a column's move on one side only.
    if (seed % 2)
      for (size_t j = 0; j < lp.var_types.size(); ++j)
        if (lp.var_types[j] == 'C') lp.upper[j] = 1e30;
    const Solved plain = solve(lp, 0);
    const Solved slacks = solve(lp, kDefaultLevel | kMipLevelSlackColumns);
    ASSERT_EQ(slacks.status, plain.status) << seed;
    if (plain.status != 1) continue;
    EXPECT_NEAR(slacks.objective, plain.objective, 1e-6) << seed;
    EXPECT_EQ(mip_point_violation(lp, slacks.x), "") << seed;
  }
  EXPECT_GT(lines_with(" sp2 "), 0);
  EXPECT_GT(lines_with(" sps "), 0);
}

TEST_F(SlackPresolve, RandomIntegerMipsKeepTheEnumeratedOptimum) {
  std::mt19937 gen(20261226);
  for (int trial = 0; trial < 200; ++trial) {
    const DenseLp lp = random_small_mip(gen, {});
    const double optimum = brute_force_minimum(lp);
    const Solved s = solve(lp, kDefaultLevel | kMipLevelSlackColumns);
    if (optimum == std::numeric_limits<double>::infinity()) {
      EXPECT_EQ(s.status, 3) << trial;
      continue;
    }
    ASSERT_EQ(s.status, 1) << trial;
    EXPECT_NEAR(lp.sense * s.objective, optimum, 1e-9) << trial;
    EXPECT_EQ(mip_point_violation(lp, s.x), "") << trial;
  }
}

}  // namespace
