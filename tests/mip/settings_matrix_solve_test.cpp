// The whole MIP solve under a table of settings (presolve level bits off by default, strong
// branching, heuristic and cut levels, each switch bit of the tree presolve level, node
// selection, branching rules and directions) on random
// small pure integer models: general integers, packing rows over binaries that give the conflict
// graph work, and packing rows mixed with knapsack rows over nine and over thirteen binaries. Each
// model and its twin of the other objective sense must reach the optimum found by enumeration, with
// a point that satisfies the original model, and an infeasible model must be reported infeasible.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tests/presolve/lp_model.h"
#include "tests/presolve/mip_replay.h"
#include "tests/presolve/random_clique_rows.h"
#include "tests/presolve/random_small_mip.h"
#include "tests/support/model_fixture.h"
#include "zunka.h"

// Seeds per model family and setting; a longer hunt builds the test with a larger count.
#ifndef ZK_SETTINGS_MATRIX_SEEDS
#define ZK_SETTINGS_MATRIX_SEEDS 20
#endif

namespace {

constexpr int kDefaultLevel = 1022;
// Every presolve level bit that is off by default, 0x2000000 (reserved) left out.
constexpr int kEveryLevelBit = kDefaultLevel | 0x1 | 0x400 | 0x800 | 0x1000 | 0x2000 | 0x4000 |
                               0x8000 | 0x10000 | 0x20000 | 0x40000 | 0x80000 | 0x100000 |
                               0x200000 | 0x400000 | 0x800000 | 0x1000000 | 0x4000000 | 0x8000000 |
                               0x10000000;
constexpr int kEveryBit = std::numeric_limits<int>::max();

struct Setting {
  std::string name;
  std::vector<std::pair<int, int>> parameters;
};

// Packing rows over n binaries with two knapsack rows of weights 1 to 6 over them, one of
// capacity about half their weight, one asking for about a quarter of it.
DenseLp random_packing_knapsack_mip(std::mt19937 &gen, int n) {
  DenseLp lp = random_clique_rows_model(gen, n, n / 2 + 1, 6);
  std::uniform_int_distribution<int> weight(1, 6);
  for (int k = 0; k < 2; ++k) {
    std::vector<double> row(n, 0.0);
    double total = 0;
    for (int j = 0; j < n; ++j)
      if (gen() % 3 != 0) total += row[j] = weight(gen);
    lp.a.push_back(row);
    lp.types += k == 0 ? 'L' : 'G';
    lp.rhs.push_back(std::floor(total / (k == 0 ? 2.0 : 4.0)));
  }
  return lp;
}

DenseLp random_model(std::mt19937 &gen, int family) {
  if (family == 0) return random_small_mip(gen, RandomMipShape{});
  if (family == 1) return random_clique_rows_model(gen, 10, 6, 5);
  return random_packing_knapsack_mip(gen, family == 2 ? 9 : 13);
}

struct SettingsMatrixSolve : ModelFixture, ::testing::WithParamInterface<Setting> {
  // Solves `lp` under the setting and checks the result against enumeration.
  void expect_enumerated_result(const DenseLp &lp) {
    const double best = brute_force_minimum(lp);
    fresh();
    load_dense_lp(model, lp);
    for (const auto &[id, value] : GetParam().parameters)
      ASSERT_EQ(ZKsetModelIntParameter(model, id, value), 0) << id;
    int status = 0;
    ASSERT_EQ(ZKsolveMIP(model, &status), 0);
    if (std::isinf(best)) {
      EXPECT_EQ(status, 3);
      return;
    }
    ASSERT_EQ(status, 1);
    double objective = 0;
    std::vector<double> x(lp.costs.size());
    ASSERT_EQ(ZKgetInfo(model, ZK_DINFO_MIP_OBJ, &objective), 0);
    ASSERT_EQ(ZKgetMIPPrimalSolution(model, x.data()), 0);
    EXPECT_NEAR(lp.sense * objective, best, 1e-6 * (1 + std::fabs(best)));
    EXPECT_EQ(mip_point_violation(lp, x), "");
    EXPECT_NEAR(mip_objective(lp, x), objective, 1e-6 * (1 + std::fabs(best)));
  }
};

TEST_P(SettingsMatrixSolve, RandomModelsAndTheirTwinsReachTheEnumeratedOptimum) {
  for (int family = 0; family < 4; ++family) {
    std::mt19937 gen(7100 + family);
    for (int seed = 0; seed < ZK_SETTINGS_MATRIX_SEEDS; ++seed) {
      DenseLp lp = random_model(gen, family);
      for (int twin = 0; twin < 2; ++twin) {
        SCOPED_TRACE("family " + std::to_string(family) + " seed " + std::to_string(seed) +
                     (twin ? " max" : " min"));
        lp.sense = twin ? -1 : 1;
        expect_enumerated_result(lp);
        ASSERT_FALSE(HasFailure());
      }
    }
  }
}

std::vector<Setting> settings_table() {
  std::vector<Setting> table = {
      {"PresolveOff", {{ZK_IPARAM_MIP_PRELEVEL, 0}}},
      {"EveryPresolveBit", {{ZK_IPARAM_MIP_PRELEVEL, kEveryLevelBit}}},
      {"StrongBranchingOff", {{ZK_IPARAM_MIP_STRONGBRANCHLEVEL, 0}}},
      {"StrongBranchingHigh",
       {{ZK_IPARAM_MIP_STRONGBRANCHLEVEL, 30}, {ZK_IPARAM_MIP_STRONGBRANCHDONUM, 10}}},
      {"HeuristicsOff", {{ZK_IPARAM_MIP_HEULEVEL, 0}}},
      {"HeuristicsHighest", {{ZK_IPARAM_MIP_HEULEVEL, 12}}},
      {"CutsOff", {{ZK_IPARAM_MIP_CUTLEVEL_TOP, 0}, {ZK_IPARAM_MIP_CUTLEVEL_TREE, 0}}},
      {"EveryCut",
       {{ZK_IPARAM_MIP_CUTLEVEL_TOP, kEveryBit}, {ZK_IPARAM_MIP_CUTLEVEL_TREE, kEveryBit}}},
      {"EveryTreePresolveBit", {{ZK_IPARAM_MIP_PRELEVEL_TREE, kEveryBit}}},
      {"SearchWithoutRootHelp",
       {{ZK_IPARAM_MIP_PRELEVEL, 0},
        {ZK_IPARAM_MIP_CUTLEVEL_TOP, 0},
        {ZK_IPARAM_MIP_HEULEVEL, 0},
        {ZK_IPARAM_MIP_STRONGBRANCHLEVEL, 0}}},
  };
  static const char *const kBits[] = {"1",       "400",     "800",     "1000",    "2000",
                                      "4000",    "8000",    "10000",   "20000",   "40000",
                                      "80000",   "100000",  "200000",  "400000",  "800000",
                                      "1000000", "4000000", "8000000", "10000000"};
  for (const char *bit : kBits)
    table.push_back({std::string("PresolveBit") + bit,
                     {{ZK_IPARAM_MIP_PRELEVEL, kDefaultLevel | std::stoi(bit, nullptr, 16)}}});
  constexpr int kDefaultTreeLevel = 686;
  static const std::pair<const char *, int> kTreeSwitches[] = {
      {"NodePropagation", ZK_MIP_TREE_NODE_PROPAGATION},
      {"NodeProbing", ZK_MIP_TREE_NODE_PROBING},
      {"NoRootTightening", ZK_MIP_TREE_NO_ROOT_TIGHTENING},
      {"GraphWalk", ZK_MIP_TREE_GRAPH_WALK},
      {"NoNodeVubRows", ZK_MIP_TREE_NO_NODE_VUB_ROWS},
      {"ChildPresolve", ZK_MIP_TREE_CHILD_PRESOLVE},
      {"FixingSets", ZK_MIP_TREE_FIXING_SETS},
      {"RowDives", ZK_MIP_TREE_ROW_DIVES},
      {"ObjectiveBranching", ZK_MIP_TREE_OBJECTIVE_BRANCHING},
      {"LiteralSets", ZK_MIP_TREE_LITERAL_SETS},
      {"ObjectiveRows", ZK_MIP_TREE_OBJECTIVE_ROWS},
      {"NoSubtreeRedcost", ZK_MIP_TREE_NO_SUBTREE_REDCOST},
      {"IntCompaction", ZK_MIP_TREE_INT_COMPACTION},
      {"SlackCutDrop", ZK_MIP_TREE_SLACK_CUT_DROP},
      {"GraphCuts", ZK_MIP_TREE_GRAPH_CUTS},
      {"NoRelaxRounding", ZK_MIP_TREE_NO_RELAX_ROUNDING},
      {"RedcostSearch", ZK_MIP_TREE_REDCOST_SEARCH},
      {"NoFixingDriver", ZK_MIP_TREE_NO_FIXING_DRIVER},
      {"FixingImplications", ZK_MIP_TREE_FIXING_IMPLICATIONS},
      {"NoRestart", ZK_MIP_TREE_NO_RESTART},
      {"SbHotStart", ZK_MIP_TREE_SB_HOT_START},
      {"NoSbDualEstimates", ZK_MIP_TREE_NO_SB_DUAL_ESTIMATES},
      {"SbFewestFractional", ZK_MIP_TREE_SB_FEWEST_FRACTIONAL},
      {"RootStructure", ZK_MIP_TREE_ROOT_STRUCTURE},
  };
  // Without the presolve, which settles many of these models before any search, so that each
  // switched step meets a tree.
  for (const auto &[name, bit] : kTreeSwitches)
    table.push_back(
        {std::string("TreeSwitch") + name,
         {{ZK_IPARAM_MIP_PRELEVEL_TREE, kDefaultTreeLevel | bit}, {ZK_IPARAM_MIP_PRELEVEL, 0}}});
  for (int rule = 0; rule <= 6; ++rule)
    table.push_back({"NodeSelection" + std::to_string(rule), {{ZK_IPARAM_MIP_NODESELRULE, rule}}});
  for (int rule = 1; rule <= 3; ++rule) {
    table.push_back({"BranchRule" + std::to_string(rule), {{ZK_IPARAM_MIP_BRANCHRULE, rule}}});
    table.push_back({"BranchDirection" + std::to_string(rule), {{ZK_IPARAM_MIP_BRANCHDIR, rule}}});
  }
  return table;
}

INSTANTIATE_TEST_SUITE_P(Settings, SettingsMatrixSolve, ::testing::ValuesIn(settings_table()),
                         [](const ::testing::TestParamInfo<Setting> &info) {
                           return info.param.name;
                         });

}  // namespace
