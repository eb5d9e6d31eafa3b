// Questions about the nodes and scenarios of an event tree: the stage of a node, scenario
// probabilities and paths (both kept once found), where a node's columns and rows start in the
// implicit deterministic equivalent and how many non-anticipativity rows the explicit one has.
#include <gtest/gtest.h>

#include <vector>

#include "model/stoc_info.h"
#include "model/stoc_nodes.h"
#include "tests/stochastic/staged_core.h"

namespace {

class NodeQueries : public StagedCore {
 protected:
  // A core of the given rows and columns per stage: row i of stage t holds column i mod cols(t)
  // of its stage.
  void sized(const std::vector<int> &rows, const std::vector<int> &cols) {
    std::vector<Entry> entries;
    std::vector<int> row_stages, col_stages;
    int first_col = 0;
    for (size_t t = 0; t < rows.size(); ++t) {
      for (int i = 0; i < rows[t]; ++i) {
        entries.push_back({static_cast<int>(row_stages.size()), first_col + i % cols[t], 1.0});
        row_stages.push_back(static_cast<int>(t));
      }
      for (int j = 0; j < cols[t]; ++j) col_stages.push_back(static_cast<int>(t));
      first_col += cols[t];
    }
    load(entries, row_stages, col_stages, static_cast<int>(rows.size()));
  }
  // An event of the given probabilities on the right-hand side of `row`.
  void event(int row, const std::vector<double> &probs) {
    const std::vector<double> values(probs.size(), 1.0);
    ASSERT_EQ(spex_add_discrete_indep(s, tree, row, -5, 0, static_cast<int>(probs.size()),
                                      probs.data(), values.data(), 0),
              0);
  }
  int info(int item, int index = -1) {
    int value = -7;
    EXPECT_EQ(spex_get_info(data, item, index, &value), 0) << item;
    return value;
  }
};

TEST(NodeStage, IsTheFirstStageWhoseNodesReachBeyondTheNode) {
  ::EventTree t;
  t.first_node = {0, 1, 4, 10};
  struct Case {
    int node, stage, rc;
  } cases[] = {{-3, -1, 0},
               {0, 0, 0},
               {1, 1, 0},
               {3, 1, 0},
               {4, 2, 0},
               {9, 2, 0},
               {10, -1, ZKERR_INTERNAL_ERROR}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.node);
    int stage = 99;
    EXPECT_EQ(spex_stage_of_node(&t, c.node, &stage), c.rc);
    EXPECT_EQ(stage, c.stage);
  }
}

TEST_F(NodeQueries, NodesStartWhereTheNodesOfEarlierStagesEnd) {
  sized({2, 3, 4}, {2, 3, 1});
  event(2, {0.2, 0.3, 0.5});
  event(5, {0.5, 0.5});
  ASSERT_EQ(spex_initialize_event_tree(data), 0);
  ASSERT_EQ(tree->first_node, (std::vector<int>{0, 1, 4, 10}));
  // Rows: node 5 is the second of stage 2, after 1 x 2 and 3 x 3 rows.
  EXPECT_EQ(info(2229, 5), 1 * 2 + 3 * 3 + (5 - 4) * 4);
  // Columns 2, 3 and 1 per stage.
  const int columns[] = {0, 2, 5, 8, 11, 12, 13, 14, 15, 16};
  for (int node = 0; node < 10; ++node) EXPECT_EQ(info(2228, node), columns[node]) << node;
  EXPECT_EQ(info(2228, -1), -1);
  int first = 0;
  EXPECT_EQ(spex_node_col_offset(data, 10, &first), ZKERR_INTERNAL_ERROR);
  EXPECT_EQ(first, -1);
  EXPECT_EQ(info(2230), 1 * 2 + 3 * 3 + 6 * 1);
  EXPECT_EQ(info(2232), 1 * 2 + 3 * 3 + 6 * 4);
  EXPECT_EQ(info(2219, 7), 2);
}

TEST_F(NodeQueries, ScenarioProbabilitiesMultiplyTheirOutcomesAndAreKept) {
  three_stages();
  event(1, {0.5, 0.5});
  event(2, {0.2, 0.8});
  ASSERT_EQ(spex_initialize_event_tree(data), 0);
  double p = 0;
  ASSERT_EQ(spex_scenario_probability(tree, 3, &p), 0);
  EXPECT_DOUBLE_EQ(p, 0.5 * 0.8);
  // The kept value answers, not the events.
  tree->events[1].discrete->probs[1] = 0.1;
  ASSERT_EQ(spex_scenario_probability(tree, 3, &p), 0);
  EXPECT_DOUBLE_EQ(p, 0.4);
  ASSERT_EQ(spex_node_probability(tree, 3 + 3, &p), 0);
  EXPECT_DOUBLE_EQ(p, 0.05);
  EXPECT_EQ(spex_scenario_probability(tree, 4, &p), ZKERR_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(spex_node_probability(tree, 7, nullptr), 0);
}

TEST_F(NodeQueries, AScenarioPathRunsFromItsLeafToTheRootAndIsKept) {
  two_stages();
  event(3, {0.2, 0.3, 0.5});
  ASSERT_EQ(spex_initialize_event_tree(data), 0);
  int nodes[2] = {-1, -1}, count = 0;
  ASSERT_EQ(spex_node_list_by_scenario(s, tree, 2, nodes, &count), 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(std::vector<int>(nodes, nodes + 2), (std::vector<int>{3, 0}));
  // Asked again, the kept path answers without the tree.
  tree->parent_node[3] = 77;
  nodes[1] = -1;
  ASSERT_EQ(spex_node_list_by_scenario(s, tree, 2, nodes, &count), 0);
  EXPECT_EQ(nodes[1], 0);
  EXPECT_EQ(spex_node_list_by_scenario(s, tree, 3, nodes, &count), ZKERR_INDEX_OUT_OF_RANGE);
}

TEST_F(NodeQueries, NonAnticipativityRowsTieTheScenariosOfEachNode) {
  sized({1, 1}, {4, 1});
  event(1, {0.2, 0.3, 0.5});
  ASSERT_EQ(spex_initialize_event_tree(data), 0);
  EXPECT_EQ(info(2239), 4 * (3 - 1));
  EXPECT_EQ(info(2236), 8 + 3 * 2);
  EXPECT_EQ(info(2234), 3 * 5);

  fresh();
  sized({2}, {3});
  ASSERT_EQ(spex_initialize_event_tree(data), 0);
  EXPECT_EQ(info(2239), 0);
  EXPECT_EQ(info(2220), 1);
}

}  // namespace
