// Explicit scenarios: the tree they form, their branching rules, the getter, and scenarios
// refused without leaving probability or entries behind.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/stochastic/staged_core.h"

namespace {

// Adds explicit scenarios to a three-stage core and checks the tree that grows from them, calling
// the spex_ functions directly with numeric error codes. Most tests go through add, which turns a
// list of entries into the parallel arrays of spex_add_scenario. Scenarios must be added in
// sequence from 0, and a later one refers to an earlier one as its parent. Where an add must be
// refused, fingerprint is taken before and after it, so a change to the counts or probabilities
// shows up as a different string.
class Scenarios : public StagedCore {
 protected:
  void SetUp() override {
    StagedCore::SetUp();
    three_stages();
  }
  // An entry is a row, a column and a value, and the row array is handed over twice to fill both
  // index positions around the columns. By default there are no entries and the rule is 0.
  int add(int scenario, int parent, int branch, double prob, std::vector<Entry> entries = {},
          int rule = 0) {
    std::vector<int> rows, cols;
    std::vector<double> values;
    for (const Entry &e : entries) {
      rows.push_back(e.row);
      cols.push_back(e.col);
      values.push_back(e.value);
    }
    return spex_add_scenario(s, tree, scenario, parent, branch, prob,
                             static_cast<int>(entries.size()), rows.data(), cols.data(),
                             rows.data(), values.data(), rule);
  }
  // Covers the scenario count, the probability total and each stored node's probability, entry
  // count and child count. Entry values are left out. Without a builder, as before the first
  // accepted add, only the first two numbers are printed.
  std::string fingerprint() const {
    std::ostringstream out;
    out << tree->scenario_count << ' ' << tree->scenario_prob_total;
    if (const ScenarioBuilder *b = tree->scenario_builder.get()) {
      out << ' ' << b->nodes.size() << ' ' << b->leaves.size();
      for (const auto &node : b->nodes)
        out << ' ' << node->probability << '/' << node->entries.count() << '/'
            << node->children.size();
    }
    return out.str();
  }
  // The first stored node lies in stage 2, so two steps up reach stage 0. Scenario 0 must have
  // been added, or there is no builder to start from.
  const ScenarioNode *root() const { return tree->scenario_builder->nodes.front()->parent->parent; }
};

TEST_F(Scenarios, NodeProbabilitiesSumTheScenariosThroughThem) {
  // All three branch at stage 1, so the root gets three children with 0.5, 0.25 and 0.25 and
  // itself holds their sum, 1. These are binary fractions, which is why the sums can be compared
  // exactly.
  ASSERT_EQ(add(0, -1, 1, 0.5, {{1, -5, 2}, {2, -5, 3}}), 0);
  ASSERT_EQ(add(1, 0, 1, 0.25, {{1, -5, 4}}), 0);
  ASSERT_EQ(add(2, 0, 1, 0.25, {{1, -5, 5}, {2, 1, 6}}), 0);
  const ScenarioNode *r = root();
  EXPECT_EQ(r->stage, 0);
  EXPECT_EQ(r->probability, 1.0);
  ASSERT_EQ(r->children.size(), 3u);
  EXPECT_EQ(r->children[0]->probability, 0.5);
  EXPECT_EQ(r->children[1]->probability, 0.25);
  EXPECT_EQ(r->children[2]->probability, 0.25);
  EXPECT_EQ(tree->scenario_prob_total, 1.0);
  // With three stages a scenario's leaf hangs directly below its stage-1 node.
  EXPECT_EQ(tree->scenario_builder->leaves[2]->parent, r->children[2]);
}

TEST_F(Scenarios, BranchingStagesFollowTheTree) {
  ASSERT_EQ(add(0, -1, 1, 0.5, {{1, -5, 1}}), 0);
  struct Case {
    int scenario, parent, branch;
    std::vector<Entry> entries;
    int expected;
  } refused[] = {
      {1, -1, 0, {}, 2015},           // before scenario 0's branching stage
      {1, 0, 0, {}, 2015},            // the root does not branch
      {1, 0, 2, {{1, -5, 1}}, 2015},  // an entry of stage 1 in a stage-2 branch
      {2, 0, 1, {}, 2312},            // out of sequence
      {1, 1, 1, {}, 2012},            // parent not below the scenario
      {1, -2, 1, {}, 2012},          {1, 0, 3, {}, 2012},  // no stage 3
      {1, 0, 1, {{2, 0, 1}}, 2310},                        // not an entry of the core
      {1, 0, 1, {{7, -5, 1}}, 2012},
  };
  for (const Case &c : refused) {
    SCOPED_TRACE(testing::Message() << c.scenario << " " << c.parent << " " << c.branch);
    // Taken anew for each case, so a failure names the one refused add that changed the tree.
    const std::string before = fingerprint();
    EXPECT_EQ(add(c.scenario, c.parent, c.branch, 0.25, c.entries), c.expected);
    EXPECT_EQ(fingerprint(), before);
  }
  // Branching at stage 2 shares scenario 0's stage-1 node. The parent is given as -1 here, yet the
  // getter names scenario 0, the one whose node is shared.
  ASSERT_EQ(add(1, -1, 2, 0.25, {{2, -5, 9}}), 0);
  // Starting values that differ from the expected 0 and 2, so an output left unwritten is noticed.
  int parent = 7, branch = -1;
  ASSERT_EQ(spex_get_scenario(s, tree, 1, &parent, &branch, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr, nullptr),
            0);
  EXPECT_EQ(parent, 0);
  EXPECT_EQ(branch, 2);
  // A scenario states its differences from its parent: without entries of its own it holds the
  // parent's from its branching stage on, and nothing of the refused adds.
  ASSERT_EQ(add(2, 1, 1, 0.25), 0);
  int count = -1, rows[4] = {}, cols[4] = {};
  double values[4] = {};
  ASSERT_EQ(spex_get_scenario(s, tree, 2, &parent, &branch, nullptr, &count, rows, cols, nullptr,
                              values, nullptr),
            0);
  EXPECT_EQ(parent, -1);  // it branches where scenario 0 does
  EXPECT_EQ(branch, 1);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(std::vector<int>(rows, rows + 2), (std::vector<int>{1, 2}));
  EXPECT_EQ(std::vector<int>(cols, cols + 2), (std::vector<int>{-5, -5}));
  // The 1 is scenario 0's stage-1 value, which scenario 1 shares, and the 9 is scenario 1's own
  // stage-2 value. Scenario 2 takes over both through its parent, scenario 1.
  EXPECT_EQ(std::vector<double>(values, values + 2), (std::vector<double>{1, 9}));
}

TEST_F(Scenarios, ScenarioZeroCannotSetStagesBeforeItsBranchingStage) {
  const std::string before = fingerprint();
  // The second entry lies in row 0, a stage-0 row, while the scenario branches at stage 1. The
  // first entry would be valid, so the refusal covers the whole scenario.
  EXPECT_EQ(add(0, -1, 1, 1.0, {{1, -5, 1}, {0, -5, 2}}), 2015);
  EXPECT_EQ(fingerprint(), before);
  // A refused first add does not even leave an empty builder.
  EXPECT_EQ(tree->scenario_builder, nullptr);
}

TEST_F(Scenarios, ArgumentsOutsideTheirRangesAreRefused) {
  // Probabilities outside 0 to 1, a negative entry count and rules other than 0, 1 and 2 are
  // refused. The accepted case stands last because it really adds scenario 0, while the others
  // must meet an empty tree.
  struct Case {
    double prob;
    int entries, rule, expected;
  } cases[] = {
      {1.5, 0, 0, 2024}, {-0.5, 0, 0, 2024}, {0.5, -1, 0, 2024},
      {0.5, 0, 3, 2024}, {0.5, 0, -1, 2024}, {0.0, 0, 2, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.expected);
    const std::string before = fingerprint();
    EXPECT_EQ(spex_add_scenario(s, tree, 0, -1, 0, c.prob, c.entries, nullptr, nullptr, nullptr,
                                nullptr, c.rule),
              c.expected);
    if (c.expected != 0) {
      EXPECT_EQ(fingerprint(), before);
    }
  }
  EXPECT_EQ(spex_add_scenario(nullptr, tree, 1, -1, 0, 1, 0, nullptr, nullptr, nullptr, nullptr, 0),
            2309);
  // Only scenario 0 exists by now, so asking for scenario 1 is out of range.
  EXPECT_EQ(spex_get_scenario(s, tree, 1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr, nullptr),
            2012);
  EXPECT_EQ(spex_get_scenario(s, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr, nullptr),
            2010);
}

TEST_F(Scenarios, GetterGivesScenarioZeroInStageOrder) {
  // The stage-1 entry is given last but comes back first. The other two keep the order in which
  // they were given, so the values return as 6, 7, 8.
  ASSERT_EQ(add(0, -1, 1, 0.75, {{2, 1, 7}, {-4, 2, 8}, {1, -5, 6}}, 1), 0);
  int parent = 7, branch = -1, count = 0, rule = -1;
  double prob = 0;
  int rows[3] = {}, cols[3] = {};
  double values[3] = {};
  ASSERT_EQ(spex_get_scenario(s, tree, 0, &parent, &branch, &prob, &count, rows, cols, nullptr,
                              values, &rule),
            0);
  EXPECT_EQ(parent, -1);
  EXPECT_EQ(branch, 1);
  EXPECT_EQ(prob, 0.75);
  EXPECT_EQ(rule, 1);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(std::vector<int>(rows, rows + 3), (std::vector<int>{1, 2, -4}));
  EXPECT_EQ(std::vector<int>(cols, cols + 3), (std::vector<int>{-5, 1, 2}));
  EXPECT_EQ(std::vector<double>(values, values + 3), (std::vector<double>{6, 7, 8}));
}

}  // namespace
