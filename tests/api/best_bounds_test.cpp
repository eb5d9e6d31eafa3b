// The read-only queries of implied bounds and of duplicate columns on small models.
#include <gtest/gtest.h>

#include <vector>

#include "tests/presolve/lp_model.h"
#include "zunka.h"

namespace {

// Checks two queries against small dense models whose answers can be worked out by hand: the
// bounds that rows imply for each variable, and the groups of columns that duplicate one another.
// The tests load a model through the fixture, call the export with arrays they own and compare
// what it filled in. Null arguments are covered beside the normal results.
constexpr double kInf = 1e30;

using BestBoundsTest = ModelFixture;

TEST_F(BestBoundsTest, PropagatesRowsAndRoundsIntegers) {
  struct Case {
    const char *name;
    DenseLp lp;
    std::vector<double> lower, upper;
  } cases[] = {
      {"sum", {{{1, 1}}, "L", {4}, {0, 0}, {0, 0}, {10, 10}}, {0, 0}, {4, 4}},
      {"integer", {{{2}}, "L", {7}, {0}, {0}, {10}, 1, "I"}, {0}, {3}},
      // The rounding margin is 1e-4: 3.99995 counts as 4, 3.9998 does not.
      {"within margin", {{{2}}, "L", {7.9999}, {0}, {0}, {10}, 1, "I"}, {0}, {4}},
      {"beyond margin", {{{2}}, "L", {7.9996}, {0}, {0}, {10}, 1, "I"}, {0}, {3}},
      // x >= 2.5 from the second row, rounded to 3, then y <= 7 - 3 from the first.
      {"chained",
       {{{1, 1}, {2, 0}}, "LG", {7, 5}, {0, 0}, {0, 0}, {10, 10}, 1, "IC"},
       {3, 0},
       {7, 4}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    load_dense_lp(model, c.lp);
    const size_t n = c.lp.costs.size();
    // No expected bound is negative, so a -1 left after the call reveals an entry that was not
    // written.
    std::vector<double> lower(n, -1), upper(n, -1);
    ASSERT_EQ(ZKgetBestBounds(model, lower.data(), upper.data()), 0);
    EXPECT_EQ(lower, c.lower);
    EXPECT_EQ(upper, c.upper);
    std::vector<double> model_upper(n);
    ASSERT_EQ(ZKgetLPData(model, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                          nullptr, nullptr, nullptr, model_upper.data()),
              0);
    EXPECT_EQ(model_upper, c.lp.upper);  // the model keeps its bounds
  }
}

TEST_F(BestBoundsTest, EitherArrayMayBeNull) {
  load_dense_lp(model, {{{1, 1}}, "L", {4}, {0, 0}, {0, 0}, {10, kInf}});
  std::vector<double> upper(2, -1);
  EXPECT_EQ(ZKgetBestBounds(model, nullptr, upper.data()), 0);
  // With the other variable at its lower bound 0, x + y <= 4 leaves 4 - 0 = 4 for each, which
  // replaces both the finite bound 10 and kInf.
  EXPECT_EQ(upper, (std::vector<double>{4, 4}));
  EXPECT_EQ(ZKgetBestBounds(model, nullptr, nullptr), 0);
  EXPECT_EQ(ZKgetBestBounds(nullptr, nullptr, upper.data()), ZKERR_NULL_POINTER);
}

struct Groups {
  int count = -1;
  std::vector<std::vector<int>> members;
};

// Group k occupies columns[starts[k]] up to, but not including, columns[starts[k + 1]], hence n +
// 1 starts for at most n groups. If the call fails without setting count, it stays -1 and the loop
// does not run.
Groups duplicate_groups(SolverModel *model, int n, int proportional) {
  Groups g;
  std::vector<int> starts(n + 1, -1), columns(n, -1);
  EXPECT_EQ(ZKgetDuplicateColumns(model, proportional, &g.count, starts.data(), columns.data()), 0);
  for (int k = 0; k < g.count; ++k)
    g.members.emplace_back(columns.begin() + starts[k], columns.begin() + starts[k + 1]);
  return g;
}

TEST_F(BestBoundsTest, DuplicateColumnsByPatternOrProportion) {
  // Columns 0, 2 and 4 share rows 0 and 1 (4 = 2 * column 0, 2 is not proportional); 3 and 5
  // are empty; 1 is alone.
  load_dense_lp(model, {{{1, 1, 3, 0, 2, 0}, {2, 0, 1, 0, 4, 0}},
                        "LL",
                        {9, 9},
                        std::vector<double>(6, 0.0),
                        std::vector<double>(6, 0.0),
                        std::vector<double>(6, 1.0)});
  // Columns 3 and 5 have the same empty pattern, yet the single expected group shows that empty
  // columns are not reported as duplicates.
  Groups pattern = duplicate_groups(model, 6, 0);
  ASSERT_EQ(pattern.count, 1);
  ASSERT_EQ(pattern.members.size(), 1u);
  // Size and first member are pinned here; the order of the other two is left open.
  EXPECT_EQ(pattern.members[0].size(), 3u);
  EXPECT_EQ(pattern.members[0][0], 0);
  Groups proportional = duplicate_groups(model, 6, 1);
  ASSERT_EQ(proportional.count, 1);
  EXPECT_EQ(proportional.members[0], (std::vector<int>{0, 4}));
}

TEST_F(BestBoundsTest, NoDuplicatesNoGroups) {
  load_dense_lp(model, {{{1, 0}, {0, 1}}, "LL", {1, 1}, {0, 0}, {0, 0}, {1, 1}});
  EXPECT_EQ(duplicate_groups(model, 2, 0).count, 0);
  int count = -1, starts[3], columns[2];
  EXPECT_EQ(ZKgetDuplicateColumns(model, 0, &count, nullptr, columns), ZKERR_NULL_POINTER);
  EXPECT_EQ(ZKgetDuplicateColumns(nullptr, 0, &count, starts, columns), ZKERR_NULL_POINTER);
}

}  // namespace
