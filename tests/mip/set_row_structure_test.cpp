// The set-row structure analysis: on random set-partitioning models every set row gets at most
// one representative, a column represents at most one row and sits in it on the row's active
// side (its fraction toward the inactive side below 0.49); an incumbent stops every assignment;
// a model without set rows gets marks only from its class 3/4 columns.
#include "mip/heuristics/set_row_structure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "tests/mip/rounding_fixture.h"

namespace {

struct SetRowStructureTest : RoundingFixture {
  std::vector<int> assign, counts;
  std::vector<double> scratch;

  void use(const DenseLp &m) {
    build_classified(m);
    ASSERT_FALSE(HasFatalFailure());
    ctx.root_analysis.pure_integer = 1;
    assign.assign(m.costs.size(), 7);
    counts.assign(m.costs.size() + 2 * m.a.size(), 0);
    scratch.assign(m.costs.size() + m.a.size(), 0);
  }
  int analyse(const std::vector<double> &x) {
    return bnbheu_set_row_structure(&ctx, assign.data(), x.data(), counts.data(), scratch.data());
  }
};

// Equality rows over binaries, each column in one to three rows.
DenseLp random_partitioning(uint32_t seed, int rows, int cols) {
  uint32_t state = seed * 2654435761u + 11u;
  const auto draw = [&state](int range) {
    state = state * 1664525u + 1013904223u;
    return static_cast<int>((state >> 16) % static_cast<uint32_t>(range));
  };
  DenseLp m;
  m.a.assign(rows, std::vector<double>(cols, 0));
  for (int i = 0; i < rows; ++i) {
    m.a[i][draw(cols)] = 1;
    m.a[i][draw(cols)] = 1;
    m.a[i][draw(cols)] = 1;
  }
  m.types.assign(rows, 'E');
  m.rhs.assign(rows, 1);
  for (int j = 0; j < cols; ++j) m.costs.push_back(1 + draw(5));
  m.lower.assign(cols, 0);
  m.upper.assign(cols, 1);
  m.var_types.assign(cols, 'B');
  return m;
}

TEST_F(SetRowStructureTest, RepresentativesOnRandomPartitioningModels) {
  int assigned_models = 0;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    const DenseLp m = random_partitioning(seed, 6, 9);
    use(m);
    uint32_t state = seed;
    std::vector<double> x(9);
    for (double &v : x) {
      state = state * 1664525u + 1013904223u;
      v = ((state >> 16) % 101) / 100.0;
    }
    const int result = analyse(x);
    ASSERT_GE(result, 0);
    ASSERT_LE(result, 2);
    std::set<int> rows_seen;
    for (int j = 0; j < 9; ++j) {
      if (assign[j] <= 0) continue;
      ASSERT_EQ(result, 1);
      const int r = assign[j] - 1;
      EXPECT_TRUE(rows_seen.insert(r).second) << "row " << r << " has two representatives";
      EXPECT_NE(m.a[r][j], 0) << "a representative lies in its row";
      double whole = 0;
      EXPECT_LT(std::modf(x[j], &whole), 0.49) << "toward the inactive side";
    }
    assigned_models += !rows_seen.empty();
  }
  EXPECT_GT(assigned_models, 20);
}

TEST_F(SetRowStructureTest, AnIncumbentStopsTheAssignment) {
  use(random_partitioning(3, 6, 9));
  ctx.incumbent.incumbent_obj = 5;
  const std::vector<double> x(9, 0.2);
  analyse(x);
  for (int v : assign) EXPECT_LE(v, 0);
}

// No set rows: x0 + x1 <= 1 holds two class-3 columns that live only in a packing row; the
// general integers x2 and x3 are held both ways (2 x2 + 3 x3 <= 9, x2 + x3 >= 1).
TEST_F(SetRowStructureTest, WithoutSetRowsOnlyPackingColumnsAreMarked) {
  const DenseLp m{{{1, 1, 0, 0}, {0, 0, 2, 3}, {0, 0, 1, 1}},
                  "LLG",
                  {1, 9, 1},
                  {1, 1, 1, 1},
                  {0, 0, 0, 0},
                  {1, 1, 3, 3},
                  1,
                  "BBII"};
  use(m);
  ASSERT_EQ(col_class(0), 3);
  ASSERT_EQ(col_class(2), 6);
  const std::vector<double> x = {0.5, 0.5, 0.5, 0.5};
  EXPECT_EQ(analyse(x), 2);
  EXPECT_EQ(assign, (std::vector<int>{-1, -1, 0, 0}));
  ctx.incumbent.incumbent_obj = 5;
  EXPECT_EQ(analyse(x), 0) << "with an incumbent the marks are not used";
  EXPECT_EQ(assign, (std::vector<int>{0, 0, 0, 0}));
}

}  // namespace
