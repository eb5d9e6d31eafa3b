// The event tree of a stochastic core: node counts and numbering, parents, children, the
// scenario maps and probabilities, the outcomes made absolute, the stage checks and the limits
// on the number of scenarios.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "model/stoc_info.h"
#include "model/stoc_nodes.h"
#include "tests/stochastic/staged_core.h"

namespace {

// Each test picks its core with two_stages() or three_stages(), adds its events and then calls
// init(). Events have to go in first, because init() numbers the nodes from the events it finds.
class EventTree : public StagedCore {
 protected:
  // The outcome count is taken from probs alone, so values must hold at least as many entries.
  int add_indep(int row, int col, std::vector<double> probs, std::vector<double> values,
                int rule = 0) {
    return spex_add_discrete_indep(s, tree, row, col, 0, static_cast<int>(probs.size()),
                                   probs.data(), values.data(), rule);
  }
  // An event of n equally likely outcomes 1 .. n on a right-hand side.
  int add_uniform(int row, int n) {
    std::vector<double> probs(static_cast<size_t>(n), 1.0 / n), values;
    for (int i = 1; i <= n; ++i) values.push_back(i);
    return add_indep(row, -5, probs, values);
  }
  int init() { return spex_initialize_event_tree(data); }
  // Cases that run in a loop need a new core each time, since init() is refused on a tree already
  // set up. Clearing the log keeps a message of one case from satisfying the check of the next.
  void restart() {
    fresh();
    log.clear();
  }
  int limit(int scenarios) {
    return ZKsetModelStocIntParameter(model, ZK_IPARAM_STOC_MAX_NUMSCENS, scenarios);
  }
  bool logged_prefix(const std::string &prefix) const {
    // rfind with start 0 can match only at position 0, so this is a starts-with test that doesn't
    // scan the rest of the line.
    for (const std::string &l : log)
      if (l.rfind(prefix, 0) == 0) return true;
    return false;
  }
  // spex_node_digits leaves its result in the shared tree->digits and reports how many entries
  // count for this node. Only that many are copied out, so the result survives the next call.
  std::vector<int> digits_of(int node, int *stage = nullptr) {
    int t = 0, events = 0;
    EXPECT_EQ(spex_node_digits(tree, node, &t, &events), 0);
    if (stage) *stage = t;
    return std::vector<int>(tree->digits.begin(), tree->digits.begin() + events);
  }
};

TEST_F(EventTree, OneEventOfThreeOutcomesBranchesTheRootIntoThreeScenarios) {
  two_stages();
  ASSERT_EQ(add_indep(3, -5, {0.2, 0.3, 0.5}, {1, 2, 3}), 0);
  ASSERT_EQ(init(), 0);
  EXPECT_EQ(tree->first_node, (std::vector<int>{0, 1, 4}));
  EXPECT_EQ(tree->parent_node, (std::vector<int>{-1, 0, 0, 0, -99}));
  // The children of node n run from first_child[n] to first_child[n + 1] - 1. The root gets 1 ..
  // 3; a leaf such as node 1 gets 4 .. 3, which is empty. The extra last entry lets the same
  // formula work for the last node, as it does in first_node.
  EXPECT_EQ(tree->first_child, (std::vector<int>{1, 4, 4, 4, 4}));
  EXPECT_EQ(data->scenario_total, 3);
  EXPECT_EQ(tree->scenario_prob, (std::vector<double>{0.2, 0.3, 0.5}));
  // successor links the scenarios that share a node of the given stage into a ring. At stage 0 all
  // three share the root, giving 0, 1, 2 and back to 0; at stage 1 each scenario is alone and
  // points to itself. predecessor runs the same ring backwards.
  EXPECT_EQ(tree->successor[0], (std::vector<int>{1, 2, 0}));
  EXPECT_EQ(tree->successor[1], (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(tree->predecessor[0], (std::vector<int>{2, 0, 1}));
  EXPECT_TRUE(data->flags & kStocTreeBuilt);

  // The set-up runs once: a second one is refused and changes nothing.
  const size_t lines = log.size();
  EXPECT_EQ(init(), ZKERR_STOC_TREE_ALREADY_INIT);
  EXPECT_EQ(tree->first_node, (std::vector<int>{0, 1, 4}));
  EXPECT_EQ(s->pos_where.size(), 1u);
  EXPECT_EQ(log.size(), lines);
}

TEST_F(EventTree, ScenariosNumberTheOutcomesStageByStage) {
  three_stages();
  ASSERT_EQ(add_uniform(1, 2), 0);
  ASSERT_EQ(add_uniform(2, 3), 0);
  ASSERT_EQ(init(), 0);
  // One root, 2 nodes in stage 1 and 2 * 3 = 6 leaves, so scenario k ends in node 3 + k. For k = 4
  // the digits are {1, 1} and the parent is node 2.
  EXPECT_EQ(tree->first_node, (std::vector<int>{0, 1, 3, 9}));
  double sum = 0;
  for (int k = 0; k < 6; ++k) {
    SCOPED_TRACE(k);
    // Scenario k = 3 * (stage-1 outcome) + (stage-2 outcome).
    EXPECT_EQ(digits_of(3 + k), (std::vector<int>{k / 3, k % 3}));
    EXPECT_EQ(tree->parent_node[3 + k], 1 + k / 3);
    sum += tree->scenario_prob[k];
  }
  EXPECT_NEAR(sum, 1.0, 1e-15);
  // Scenarios 0 .. 2 pass through node 1 and 3 .. 5 through node 2, so stage 1 has two rings of
  // three, while stage 0 has one ring of six.
  EXPECT_EQ(tree->successor[1], (std::vector<int>{1, 2, 0, 4, 5, 3}));
  EXPECT_EQ(tree->successor[0], (std::vector<int>{1, 2, 3, 4, 5, 0}));
}

TEST_F(EventTree, EventsOfOneStageMultiplyWithTheLaterOneTheFasterDigit) {
  two_stages();
  ASSERT_EQ(add_uniform(3, 2), 0);
  ASSERT_EQ(add_uniform(4, 3), 0);
  ASSERT_EQ(init(), 0);
  // Rows 3 and 4 both belong to stage 1, so the root branches once into 2 * 3 = 6 children instead
  // of gaining a level per event.
  EXPECT_EQ(tree->first_node, (std::vector<int>{0, 1, 7}));
  EXPECT_EQ(tree->first_child[0], 1);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(digits_of(1 + k), (std::vector<int>{k / 3, k % 3}));
}

TEST_F(EventTree, EventsOfOneStageKeepTheOrderTheyWereAddedIn) {
  three_stages();
  // Twenty certain events added alternately to stages 2 and 1; each value tells its order.
  for (int i = 0; i < 20; ++i) {
    const double value = i;
    // Odd i go to row 1 in stage 1, even i to row 2 in stage 2. One outcome of probability 1 each
    // keeps the tree at a single scenario, and events may share a position.
    ASSERT_EQ(add_indep(i % 2 == 0 ? 2 : 1, -5, {1.0}, {value}), 0);
  }
  ASSERT_EQ(init(), 0);
  std::vector<double> order;
  // Events are grouped by stage after init(), so the grouping must be stable: reordering within a
  // stage would change which digit belongs to which event.
  for (const StocEvent &event : tree->events) order.push_back(event.discrete->values[0]);
  EXPECT_EQ(order, (std::vector<double>{1, 3, 5, 7, 9, 11, 13, 15, 17, 19,
                                        0, 2, 4, 6, 8, 10, 12, 14, 16, 18}));
}

TEST_F(EventTree, AddedAndMultipliedOutcomesBecomeTheValuesTheyGive) {
  struct Case {
    int rule;
    std::vector<double> given, absolute;
  } cases[] = {
      {0, {1, 2}, {1, 2}},
      {1, {1, 2}, {5, 6}},  // row 3 has the right-hand side 4
      {2, {2, 3}, {8, 12}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.rule);
    restart();
    two_stages();
    ASSERT_EQ(add_indep(3, -5, {0.5, 0.5}, c.given, c.rule), 0);
    // A block adds or multiplies the same way, entry by entry: rows 3 and 4 (rhs 4 and 5).
    const std::vector<double> probs{1.0}, values{c.given[0], c.given[1]};
    // begin {0, 2} gives the single realization both entries, 0 and 1.
    const std::vector<int> begin{0, 2}, rows{3, 4}, cols{-5, -5};
    ASSERT_EQ(spex_add_discrete_blocks(s, tree, 1, 1, probs.data(), begin.data(), rows.data(),
                                       cols.data(), rows.data(), values.data(), c.rule),
              0);
    ASSERT_EQ(init(), 0);
    EXPECT_EQ(tree->events[0].discrete->values, c.absolute);
    // Rule 0 means replace. Once the values are absolute the rule must read 0, or the core value
    // would be applied a second time.
    EXPECT_EQ(tree->events[0].modify_rule, 0);
    // Row 4 starts from 5: rule 1 with 2 gives 7, rule 2 with 3 gives 15.
    const double block_rhs4 = c.rule == 1   ? 5 + c.given[1]
                              : c.rule == 2 ? 5 * c.given[1]
                                            : c.given[1];
    EXPECT_EQ(tree->events[1].block->realizations[0].values,
              (std::vector<double>{c.absolute[0], block_rhs4}));
    EXPECT_EQ(tree->events[1].modify_rule, 0);
    // The position table keeps the core values.
    EXPECT_EQ(s->pos_core_value, (std::vector<double>{4, 5}));
  }
}

TEST_F(EventTree, StagesAfterTheFirstNeedStochasticPositions) {
  three_stages();
  ASSERT_EQ(add_uniform(1, 2), 0);
  // Only stage 1 has an event here; the empty stage 2 stops the set-up before the initialized flag
  // is set.
  EXPECT_EQ(init(), ZKERR_STOC_STAGE_NO_PARAMS);
  EXPECT_TRUE(logged("\nError 2374 occured.\n"));
  EXPECT_FALSE(data->flags & kStocTreeInitialized);

  restart();
  two_stages();
  // Stage 0 is treated the other way round: random data there is accepted with a warning and
  // multiplies the roots.
  ASSERT_EQ(add_uniform(0, 2), 0);
  ASSERT_EQ(add_uniform(3, 2), 0);
  EXPECT_EQ(init(), 0);
  EXPECT_TRUE(logged("\n***Warning: Stage 0 is not expecting any stochastic parameters.\n"));
  // Two roots, each with two children.
  EXPECT_EQ(tree->first_node, (std::vector<int>{0, 2, 6}));
  EXPECT_EQ(tree->parent_node, (std::vector<int>{-1, -1, 0, 0, 1, 1, -99}));
}

TEST_F(EventTree, TheScenarioLimitWarnsAtSetUpAndRefusesTheNodes) {
  struct Case {
    int limit;
    bool warned;
    int ready;
  } cases[] = {{-1, false, 0}, {12, false, 0}, {10, true, ZKERR_STOC_TREE_TOO_LARGE}};
  // The tree has 3 * 4 = 12 scenarios. A limit of -1 does not restrict it, a limit equal to the
  // count still passes, and 10 is exceeded.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.limit);
    restart();
    two_stages();
    ASSERT_EQ(ZKsetModelStocIntParameter(model, ZK_IPARAM_STOC_PRINT_LEVEL, 2), 0);
    ASSERT_EQ(limit(c.limit), 0);
    ASSERT_EQ(add_uniform(3, 3), 0);
    ASSERT_EQ(add_uniform(4, 4), 0);
    EXPECT_EQ(init(), 0);
    EXPECT_EQ(logged("\n***Warning: Total scenarios (12) exceeds the default maximum of 10.\n"),
              c.warned);
    // Exceeding the limit does not fail init(); the refusal comes here, and first_child then stays
    // empty. The scenario total can still be queried.
    EXPECT_EQ(spex_event_tree_ready(data), c.ready);
    EXPECT_EQ(tree->first_child.empty(), c.ready != 0);
    EXPECT_FALSE(logged_prefix("\nError"));
    int scenarios = 0;
    EXPECT_EQ(spex_get_info(data, 2220, -1, &scenarios), 0);
    EXPECT_EQ(scenarios, 12);
  }
}

// A tree beyond the int range is set up without node arrays: its real counts stay, and it is
// refused for an exact solve (and so left to sampling) with 2360.
TEST_F(EventTree, NodeCountsBeyondTheIntRangeAreRefused) {
  for (int events : {30, 31}) {
    SCOPED_TRACE(events);
    restart();
    two_stages();
    for (int e = 0; e < events; ++e) ASSERT_EQ(add_uniform(3, 2), 0);
    EXPECT_EQ(init(), 0);
    EXPECT_FALSE(logged_prefix("\nError"));
    // Both counts are exact in a double. With 30 events the end index 1 + 2^30 still fits an int;
    // with 31 it is 2147483649, which does not, so first_node is left empty.
    EXPECT_EQ(tree->first_node_real[2], 1.0 + std::ldexp(1.0, events));
    EXPECT_EQ(spex_event_tree_ready(data), ZKERR_STOC_TREE_TOO_LARGE);
    if (events == 30)
      EXPECT_EQ(tree->first_node, (std::vector<int>{0, 1, 1 + (1 << 30)}));
    else
      EXPECT_TRUE(tree->first_node.empty());
  }
}

TEST_F(EventTree, ParametricEventsLeaveATreeToSample) {
  two_stages();
  ASSERT_EQ(ZKsetModelStocIntParameter(model, ZK_IPARAM_STOC_PRINT_LEVEL, 2), 0);
  const double params[2] = {0, 1};
  ASSERT_EQ(spex_add_param_dist_indep(s, tree, 3, -5, 0, 811, 2, params, 0), 0);
  EXPECT_EQ(init(), 0);
  EXPECT_TRUE(logged("\n***Warning: Continuous stochastic parameters exist. Sampling required.\n"));
  // Set-up succeeds, but a parametric event has no finite list of outcomes to branch on, so the
  // tree is refused with a different code than one that is merely too large.
  EXPECT_EQ(spex_event_tree_ready(data), ZKERR_STOC_TOO_MANY_SCENARIOS);
  double nodes = 0;
  EXPECT_EQ(spex_get_info(data, 2226, 1, &nodes), 0);
  // The real-valued query answers 1e30 for a stage that cannot be counted; the int query below
  // reports that no count is available.
  EXPECT_EQ(nodes, 1e30);
  int count = 0;
  EXPECT_EQ(spex_get_info(data, 2225, 1, &count), ZKERR_INFO_NOT_AVAILABLE);
}

}  // namespace
