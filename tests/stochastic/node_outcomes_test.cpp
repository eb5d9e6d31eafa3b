// Making a node current: the outcomes its events take are written into the stage blocks of
// its stage, the core values coming back first when another node of the stage was current.
#include <gtest/gtest.h>

#include <vector>

#include "model/stoc_nodes.h"
#include "tests/stochastic/staged_core.h"

namespace {

class NodeOutcomes : public StagedCore {
 protected:
  void SetUp() override {
    StagedCore::SetUp();
    two_stages();
  }
  int add_indep(int row, std::vector<double> probs, std::vector<double> values) {
    return spex_add_discrete_indep(s, tree, row, -5, 0, static_cast<int>(probs.size()),
                                   probs.data(), values.data(), 0);
  }
  // The right-hand sides the stage blocks hold for rows 0 .. 4.
  std::vector<double> rhs() const {
    std::vector<double> all = s->blocks[0].rhs;
    all.insert(all.end(), s->blocks[2].rhs.begin(), s->blocks[2].rhs.end());
    return all;
  }
  // Stage 1: a block whose first realization sets row 3 to 30, its second row 4 to 50.
  void add_block() {
    const std::vector<double> probs{0.25, 0.75}, values{30, 50};
    const std::vector<int> begin{0, 1, 2}, rows{3, 4}, cols{-5, -5};
    ASSERT_EQ(spex_add_discrete_blocks(s, tree, 1, 2, probs.data(), begin.data(), rows.data(),
                                       cols.data(), rows.data(), values.data(), 0),
              0);
  }
};

TEST_F(NodeOutcomes, ANodeOfTwoEventsTakesOneOutcomeOfEach) {
  ASSERT_EQ(add_indep(0, {0.2, 0.3, 0.5}, {10, 20, 30}), 0);
  ASSERT_EQ(add_indep(1, {0.4, 0.6}, {-1, -2}), 0);
  add_block();
  ASSERT_EQ(spex_initialize_event_tree(data), 0);
  ASSERT_EQ(tree->first_node, (std::vector<int>{0, 6, 18}));
  const double first[] = {10, 20, 30}, second[] = {-1, -2};
  const double p_first[] = {0.2, 0.3, 0.5}, p_second[] = {0.4, 0.6};
  for (int p = 0; p < 6; ++p) {
    SCOPED_TRACE(p);
    double prob = 0;
    ASSERT_EQ(spex_load_node_outcomes(s, tree, p, &prob), 0);
    EXPECT_DOUBLE_EQ(prob, p_first[p / 2] * p_second[p % 2]);
    EXPECT_EQ(rhs(), (std::vector<double>{first[p / 2], second[p % 2], 3, 4, 5}));
    EXPECT_EQ(s->current_node[0], p);
  }
  // A stage-1 node writes its own stage only and multiplies the probabilities of its path.
  double prob = 0;
  ASSERT_EQ(spex_load_node_outcomes(s, tree, 6 + 11, &prob), 0);
  EXPECT_DOUBLE_EQ(prob, 0.5 * 0.6 * 0.75);
  EXPECT_EQ(rhs(), (std::vector<double>{30, -2, 3, 4, 50}));
}

TEST_F(NodeOutcomes, AnotherNodeOfTheStageFindsTheCoreValuesFirst) {
  add_block();
  ASSERT_EQ(spex_initialize_event_tree(data), 0);
  double prob = 0;
  ASSERT_EQ(spex_load_node_outcomes(s, tree, 1, &prob), 0);
  EXPECT_EQ(rhs(), (std::vector<double>{1, 2, 3, 30, 5}));
  EXPECT_DOUBLE_EQ(prob, 0.25);

  // The current node again: only its probability, nothing written.
  s->blocks[2].rhs[0] = -7;
  ASSERT_EQ(spex_load_node_outcomes(s, tree, 1, &prob), 0);
  EXPECT_DOUBLE_EQ(prob, 0.25);
  EXPECT_EQ(s->blocks[2].rhs[0], -7);

  ASSERT_EQ(spex_load_node_outcomes(s, tree, 2, &prob), 0);
  EXPECT_EQ(rhs(), (std::vector<double>{1, 2, 3, 4, 50}));
  EXPECT_DOUBLE_EQ(prob, 0.75);

  // Keeping outcomes, the new ones go over the old.
  tree->flags |= kTreeKeepOutcomes;
  ASSERT_EQ(spex_load_node_outcomes(s, tree, 1, &prob), 0);
  EXPECT_EQ(rhs(), (std::vector<double>{1, 2, 3, 30, 50}));

  ASSERT_EQ(spex_restore_stage_core_values(s, 1), 0);
  EXPECT_EQ(rhs(), (std::vector<double>{1, 2, 3, 4, 5}));
  EXPECT_EQ(s->current_node[1], -1);
}

TEST_F(NodeOutcomes, AFixedValueSetsBothBounds) {
  // Column 2 has the bounds [2, 12]; both come back, each its own.
  const std::vector<double> probs{0.5, 0.5}, values{7, 8};
  ASSERT_EQ(spex_add_discrete_indep(s, tree, -1, 2, 0, 2, probs.data(), values.data(), 0), 0);
  ASSERT_EQ(spex_initialize_event_tree(data), 0);
  double prob = 0;
  ASSERT_EQ(spex_load_node_outcomes(s, tree, 2, &prob), 0);
  EXPECT_EQ(s->blocks[2].lower[0], 8);
  EXPECT_EQ(s->blocks[2].upper[0], 8);
  ASSERT_EQ(spex_restore_stage_core_values(s, 1), 0);
  EXPECT_EQ(s->blocks[2].lower[0], 2);
  EXPECT_EQ(s->blocks[2].upper[0], 12);
  // A stage without stochastic positions has nothing to restore.
  ASSERT_EQ(spex_restore_stage_core_values(s, 0), 0);
}

TEST_F(NodeOutcomes, NodesOutsideTheTreeOrUnderAParametricEventAreRefused) {
  add_block();
  ASSERT_EQ(spex_initialize_event_tree(data), 0);
  double prob = 0;
  EXPECT_EQ(spex_load_node_outcomes(s, tree, 3, &prob), ZKERR_INTERNAL_ERROR);
  EXPECT_EQ(spex_load_node_outcomes(s, tree, -1, &prob), ZKERR_INTERNAL_ERROR);
  // A parametric event of stage 1 behind the block, as a sampled tree's source would hold.
  StocEvent &event = tree->events.emplace_back();
  event.kind = 811;
  event.stage = 1;
  event.param = std::make_unique<StocParamData>();
  ++tree->event_count;
  EXPECT_EQ(spex_load_node_outcomes(s, tree, 1, &prob), ZKERR_NOT_SUPPORTED);
  EXPECT_EQ(s->current_node[1], -1);
  EXPECT_EQ(spex_node_probability(tree, 1, &prob), ZKERR_STOC_NODE_PROB_CONTINUOUS);
}

}  // namespace
