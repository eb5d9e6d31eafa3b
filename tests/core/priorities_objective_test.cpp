// Branching priorities graded by the objective coefficients of the integer columns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/priorities_objective.h"
#include "tests/support/lp_fixture.h"

namespace {

// One row over n columns with the given costs and bounds, and the given type letters.
int load_columns(SolverModel *model, int sense, const std::vector<double> &costs,
                 const std::vector<double> &upper, const char *types) {
  LpData lp;
  lp.m = 1;
  lp.n = static_cast<int>(costs.size());
  lp.sense = sense;
  lp.costs = costs;
  lp.rhs = {100};
  lp.types = "L";
  // Each column has a single entry of 1 in row 0, so column j ends at entry j + 1.
  for (int j = 0; j < lp.n; ++j) {
    lp.rows.push_back(0);
    lp.values.push_back(1);
    lp.begins.push_back(j + 1);
  }
  lp.lower.assign(lp.n, 0.0);
  lp.upper = upper;
  int rc = lp.load(model);
  // The type letters are loaded only into a model that took the LP; otherwise the first error code
  // is returned.
  return rc != 0 ? rc : ZKloadVarType(model, types);
}

struct PrioritiesObjectiveTest : ModelFixture {
  // A model without a priority array gives an empty vector, which the cases use for "nothing
  // loaded".
  std::vector<int> priorities() const {
    const int n = model->num_cols;
    return model->var_priorities
               ? std::vector<int>(model->var_priorities, model->var_priorities + n)
               : std::vector<int>();
  }
};

// The largest key gets levels - 1, the next distinct key one less, and equal keys share a
// priority: costs 3, 1, 1 with 5 levels give 4, 3, 3. Maximizing turns the order of binaries
// round, but the integer column of cost 4 still ranks above the binary of cost 1.
TEST_F(PrioritiesObjectiveTest, GradedByKeyFromTheLargestDown) {
  struct Case {
    const char *what;
    int sense;
    std::vector<double> costs, upper;
    const char *types;
    int levels;
    std::vector<int> expected;  // empty: nothing loaded
  };
  const Case cases[] = {
      {"binaries 3, 1, 1 minimized", 1, {3, 1, 1}, {1, 1, 1}, "BBB", 5, {4, 3, 3}},
      {"binaries 3, 1, 1 maximized", -1, {3, 1, 1}, {1, 1, 1}, "BBB", 5, {3, 4, 4}},
      {"a continuous column keeps 0", 1, {3, 1, 5}, {1, 1, 1}, "BBC", 5, {4, 3, 0}},
      {"an integer keys on its cost", -1, {4, 1}, {10, 1}, "IB", 3, {2, 1}},
      {"the levels run out", 1, {3, 2, 1}, {1, 1, 1}, "BBB", 2, {}},
      {"the levels just reach", 1, {3, 2, 1}, {1, 1, 1}, "BBB", 4, {3, 2, 1}},
      {"no integer columns", 1, {3, 2}, {1, 1}, "CC", 5, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a fresh model, so priorities loaded by one case cannot pass for the result of
    // the next. The closing SetUp leaves a model for the fixture's own TearDown.
    TearDown();
    SetUp();
    ASSERT_EQ(load_columns(model, c.sense, c.costs, c.upper, c.types), 0);
    // Success is reported even when the levels do not suffice and no priorities are loaded.
    EXPECT_EQ(priorities_from_objective(model, c.levels), 0);
    EXPECT_EQ(priorities(), c.expected);
  }
}

TEST_F(PrioritiesObjectiveTest, FewerThanTwoLevelsClearThePriorities) {
  ASSERT_EQ(load_columns(model, 1, {3, 1}, {1, 1}, "BB"), 0);
  int given[] = {5, 6};
  // Priorities must exist beforehand, or the null pointer below would not show that they were
  // cleared.
  ASSERT_EQ(ZKloadVarPriorities(model, given), 0);
  EXPECT_EQ(priorities_from_objective(model, 1), 0);
  EXPECT_EQ(model->var_priorities, nullptr);
  EXPECT_EQ(priorities_from_objective(nullptr, 5), 2010);
}

}  // namespace
