// The heuristic time budget over a table of model shapes (the worked example of a small model,
// the level raise and its minimum-time proposal, a heuristic sub-MIP, a model without rows or
// cuts, a time limit that has passed, a large model and independent blocks), and the special-row
// lists that give the budget its row groups.
#include <gtest/gtest.h>

#include <vector>

#include "mip/analysis/special_row_lists.h"
#include "mip/heuristics/heuristic_budget.h"
#include "mipdata/bb_records.h"

namespace {

// 200 rows, 300 columns, 100 integer columns, no cuts, root 0.5 s, presolve 1 s, level 0, no
// time limit, the small-model room above 200, and 95 columns fixed: 350 -> 500 -> 1000
// hundredths, 10 s. The model's level 4 leaves the level alone.
HeuristicBudgetInput small_model() {
  HeuristicBudgetInput in;
  in.root_time = 0.5;
  in.presolve_time = 1;
  in.rows = 200;
  in.cols = 300;
  in.num_int = in.num_bin = 100;
  in.model_heu_level = 4;
  in.extra_row_count = 500;
  return in;
}

TEST(HeuristicBudgetTest, BudgetTable) {
  struct Case {
    const char *name;
    HeuristicBudgetInput in;
    int num_fixed;
    double budget, time_left, min_time;
    int level;
  };
  std::vector<Case> cases;
  cases.push_back({"worked example", small_model(), 95, 10, 36000, 0, -1});
  {
    HeuristicBudgetInput in = small_model();
    in.model_heu_level = 3;
    cases.push_back({"raised level proposes a minimum time", in, 95, 20, 36000, 40, 4});
    in.model_min_time = 5;
    cases.push_back({"a set minimum time stands", in, 95, 20, 36000, 5, 4});
    in.model_min_time = 0;
    in.heuristic_submip = 1;
    cases.push_back({"heuristic sub-MIP: no raise, no proposal", in, 95, 10, 36000, 0, -1});
  }
  {
    HeuristicBudgetInput in = small_model();
    in.in_fixing_driver = 1;
    cases.push_back({"inside the fixing driver: at least 60 s", in, 95, 60, 36000, 0, -1});
    in.has_time_limit = 1;
    in.time_limit = 100;
    in.elapsed = 20;
    cases.push_back({"inside the fixing driver: at most half the time left", in, 95, 40, 80, 0,
                     -1});
  }
  {
    // 50 hundredths, tripled, and the largest factor 3 where rows and cuts would divide by 0.
    HeuristicBudgetInput in;
    in.cols = in.num_int = 10;
    in.extra_row_count = 10;
    in.model_heu_level = 5;
    cases.push_back({"no rows and no cuts", in, 0, 4.5, 36000, 0, -1});
  }
  {
    HeuristicBudgetInput in = small_model();
    in.has_time_limit = 1;
    in.time_limit = 10;
    in.elapsed = 20;
    cases.push_back({"time limit passed, few columns free", in, 95, 0, 0, 0, -1});
    cases.push_back({"time limit passed, many columns free", in, 0, 1, 0, 0, -1});
  }
  {
    HeuristicBudgetInput in;
    in.root_time = 5;
    in.rows = 1500;
    in.cols = 3000;
    in.num_int = in.num_bin = 2000;
    in.model_heu_level = 3;
    cases.push_back({"large model", in, 0, 105, 36000, 0, -1});
    in.unsolved_blocks = 3;
    cases.push_back({"unsolved blocks double it", in, 0, 210, 36000, 0, -1});
  }
  for (const Case &c : cases) {
    const HeuristicBudget b = bnbheu_budget_of(c.in, c.num_fixed, 0);
    EXPECT_DOUBLE_EQ(b.budget, c.budget) << c.name;
    EXPECT_DOUBLE_EQ(b.time_left, c.time_left) << c.name;
    EXPECT_DOUBLE_EQ(b.min_time, c.min_time) << c.name;
    EXPECT_EQ(b.heu_level, c.level) << c.name;
  }
}

TEST(SpecialRowListsTest, GroupsByClassAndTeardown) {
  BbLpData lp;
  lp.row_count = 6;
  lp.row_class = {kRowOddBinaryForcing,
                  kRowOneBinaryTight,
                  kRowBinarySwitch,
                  kRowOneBinaryTight,
                  kRowMixed,
                  kRowOneBinaryMixed,
                  0};
  const std::vector<double> rhs = {0, 1e-12, 5, 2, 0, 1};
  SpecialRowLists lists;
  ASSERT_EQ(bnbheu_build_special_row_lists(lp, rhs.data(), &lists), 0);
  EXPECT_EQ(lists.num_group1, 1);
  EXPECT_EQ(lists.num_group2, 2);
  EXPECT_EQ(lists.num_group3, 2);
  EXPECT_EQ(lists.group2, 2);
  EXPECT_EQ(lists.group3, 6);
  EXPECT_EQ(lists.rows, (std::vector<int>{0, 0, 1, 0, 2, 0, 3, 5}));
  bnbheu_free_special_row_lists(&lists);
  EXPECT_TRUE(lists.rows.empty());
  bnbheu_free_special_row_lists(&lists);
  EXPECT_TRUE(lists.rows.empty());

  lp.row_class = {kRowMixed, kRowMixed, kRowMixed, kRowMixed, kRowMixed, kRowMixed, 0};
  ASSERT_EQ(bnbheu_build_special_row_lists(lp, rhs.data(), &lists), 0);
  EXPECT_EQ(lists.num_group1 + lists.num_group2 + lists.num_group3, 0);
  EXPECT_TRUE(lists.rows.empty());
  bnbheu_free_special_row_lists(&lists);
}

}  // namespace
