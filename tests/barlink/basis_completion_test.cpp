// The crossover's basis completion: the variables kept from an order of preference make a
// nonsingular basis, the order is kept where it can be, and columns dependent on those before
// them are passed over for the slacks of the rows they leave uncovered.
#include "barlink/basis_completion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/tiny_lp.h"

namespace {

// Three rows; columns given by their entries (row, value), all costs 0 and bounds [0, 1].
TinyLp three_rows(const std::vector<std::vector<std::pair<int, double>>> &columns) {
  TinyLp lp{1, 0.0, {}, {1, 1, 1}, "EEE", {0}, {}, {}, {}, {}};
  for (const auto &column : columns) {
    for (const auto &[row, value] : column) {
      lp.rows.push_back(row);
      lp.values.push_back(value);
    }
    lp.begin.push_back(static_cast<int>(lp.rows.size()));
    lp.cost.push_back(0.0);
    lp.lower.push_back(0.0);
    lp.upper.push_back(1.0);
  }
  return lp;
}

struct Case {
  std::string what;
  std::vector<std::vector<std::pair<int, double>>> columns;
  std::vector<int> preference;  // columns 0.., slacks from the number of columns on
  std::vector<int> kept;
};

struct BasisCompletion : ModelFixture, ::testing::WithParamInterface<Case> {};

TEST_P(BasisCompletion, KeepsTheIndependentVariablesInTheOrderPreferred) {
  const Case &c = GetParam();
  ASSERT_EQ(load_tiny_lp(model, three_rows(c.columns)), 0);
  EXPECT_EQ(independent_basis(model, c.preference), c.kept);
}

// Columns of four: x0 = e0 + e1, x1 = e1 + e2, x2 = x0 + x1 (dependent on both), x3 = 2 x0.
const std::vector<std::vector<std::pair<int, double>>> kColumns = {
    {{0, 1.0}, {1, 1.0}},
    {{1, 1.0}, {2, 1.0}},
    {{0, 1.0}, {1, 2.0}, {2, 1.0}},
    {{0, 2.0}, {1, 2.0}},
};

INSTANTIATE_TEST_SUITE_P(
    Cases, BasisCompletion,
    ::testing::Values(
        Case{"all_slacks", kColumns, {4, 5, 6, 0, 1}, {4, 5, 6}},
        Case{"columns_then_one_slack", kColumns, {0, 1, 4, 5, 6}, {0, 1, 4}},
        Case{"a_sum_of_two_is_passed_over", kColumns, {0, 1, 2, 6, 5, 4}, {0, 1, 6}},
        Case{"a_multiple_is_passed_over", kColumns, {3, 0, 4, 5, 6}, {3, 4, 6}},
        Case{"the_dependent_one_is_the_last_of_three", kColumns, {2, 0, 1, 4, 5, 6}, {2, 0, 4}},
        // With x0 = e0 + e1 and e0 kept, e1 depends on them.
        Case{"a_slack_dependent_on_those_kept_is_passed_over", kColumns, {0, 4, 5, 6}, {0, 4, 6}},
        Case{"too_few_independent_gives_nothing", kColumns, {0, 2, 3, 1}, {}}),
    [](const ::testing::TestParamInfo<Case> &info) { return info.param.what; });

}  // namespace
