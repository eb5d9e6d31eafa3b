// The change lists of a scenario: a node's outcomes by the mixed-radix split of its index, only
// the stages whose node differs from the one the lists were filled from, and the refusals.
#include <gtest/gtest.h>

#include <vector>

#include "tests/stochastic/staged_core.h"

namespace {

// Three stages of one row and column each: stage 1 sets row 1's right-hand side to 10, 20 or 30
// (0.2, 0.3, 0.5); a block of stage 2 sets row 2's right-hand side to -1 and its coefficient in
// column 1 to 7 (0.4), or the right-hand side to -2 and column 2's cost to 9 (0.6).
class ScenarioChangeLists : public StagedCore {
 protected:
  void SetUp() override {
    StagedCore::SetUp();
    three_stages();
    const std::vector<double> probs{0.2, 0.3, 0.5}, values{10, 20, 30};
    ASSERT_EQ(spex_add_discrete_indep(s, tree, 1, -5, 0, 3, probs.data(), values.data(), 0), 0);
    const std::vector<double> block_probs{0.4, 0.6}, block_values{-1, 7, -2, 9};
    const std::vector<int> begin{0, 2, 4}, rows{2, 2, 2, -4}, cols{-5, 1, -5, 2}, stvs(4, 0);
    ASSERT_EQ(spex_add_discrete_blocks(s, tree, 2, 2, block_probs.data(), begin.data(), rows.data(),
                                       cols.data(), stvs.data(), block_values.data(), 0),
              0);
    ASSERT_EQ(spex_initialize_event_tree(data), 0);
    ASSERT_EQ(tree->first_node, (std::vector<int>{0, 1, 4, 10}));
  }
  using Pairs = std::vector<std::pair<int, double>>;
  static Pairs pairs(const ChangeList &l) {
    Pairs p;
    for (int i = 0; i < l.count(); ++i) p.emplace_back(l.index[i], l.value[i]);
    return p;
  }
  ScenarioChanges c;
};

TEST_F(ScenarioChangeLists, AScenarioTakesTheOutcomesOfItsDigitsAndLaterOnlyWhatDiffers) {
  // Scenario 2 is stage-2 node 6: digit 0 of the block (2 mod 2), then digit 1 of the stage-1
  // event (1 mod 3).
  double prob = 0;
  ASSERT_EQ(spex_collect_scenario_changes(&c, s, tree, 2, &prob), 0);
  EXPECT_DOUBLE_EQ(prob, 0.3 * 0.4);
  EXPECT_EQ(pairs(c.rhs_changes), (Pairs{{2, -1}, {1, 20}}));
  EXPECT_EQ(pairs(c.coef_changes[1]), (Pairs{{2, 7}}));
  EXPECT_TRUE(c.obj_changes.value.empty());
  EXPECT_EQ(c.stage_changed, (std::vector<int>{0, 0, 0}));
  // Scenario 3 shares the stage-1 node: only stage 2 changes, and it must be reset first.
  ASSERT_EQ(spex_collect_scenario_changes(&c, s, tree, 3, &prob), 0);
  EXPECT_DOUBLE_EQ(prob, 0.3 * 0.6);
  EXPECT_EQ(pairs(c.rhs_changes), (Pairs{{2, -2}}));
  EXPECT_EQ(pairs(c.obj_changes), (Pairs{{2, 9}}));
  EXPECT_TRUE(c.coef_changes[1].value.empty());
  EXPECT_EQ(c.stage_changed, (std::vector<int>{0, 0, 1}));
  // The same scenario again: nothing to change, and its probability all the same.
  ASSERT_EQ(spex_collect_scenario_changes(&c, s, tree, 3, &prob), 0);
  EXPECT_DOUBLE_EQ(prob, 0.3 * 0.6);
  EXPECT_TRUE(c.rhs_changes.value.empty());
  EXPECT_TRUE(c.obj_changes.value.empty());
}

TEST_F(ScenarioChangeLists, TheRootAddsNothingAndRefusalsNameTheirCause) {
  double prob = 0;
  ASSERT_EQ(spex_collect_node_changes(&c, s, tree, 0, &prob), 0);
  EXPECT_EQ(prob, 1);
  EXPECT_TRUE(c.rhs_changes.value.empty());
  EXPECT_EQ(spex_collect_node_changes(&c, s, tree, 10, &prob), ZKERR_INTERNAL_ERROR);
  EXPECT_EQ(spex_collect_scenario_changes(&c, s, tree, 6, &prob), ZKERR_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(spex_collect_scenario_changes(&c, nullptr, tree, 0, &prob), ZKERR_NULL_POINTER);
  // A stochastic parameter of instruction lists has no place in the lists.
  EXPECT_EQ(spex_add_change(&c, s, 1, 2, kStocPosParameter, 0, 1), ZKERR_INTERNAL_ERROR);
  EXPECT_EQ(spex_add_change(&c, s, 1, -1, kStocPosObjective, 0, 1), ZKERR_INTERNAL_ERROR);
  ASSERT_EQ(spex_add_change(&c, s, 1, 2, kStocPosFixed, 0, 4), 0);
  EXPECT_EQ(pairs(c.lower_changes), (Pairs{{1, 4}}));
  EXPECT_EQ(pairs(c.upper_changes), (Pairs{{1, 4}}));
}

}  // namespace
