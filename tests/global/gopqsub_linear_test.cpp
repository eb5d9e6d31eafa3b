// The linear part of the quadratic sub-model: bounds from rows of one entry, which only ever
// tighten a column's own bounds, and the merging of the triplet list into columns.
#include "global/gopqsub_linear.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/test_heap.h"
#include "zunka.h"

namespace {

TEST(GopqsubLinear, SingletonRowsTightenAndNeverLoosenBounds) {
  struct Case {
    const char *what;
    double a;
    char type;
    double rhs;
    char quad;
    double lower, upper;  // the column's bounds after, from [0, 5]
  };
  const Case cases[] = {
      {"x <= 10 leaves 5", 1, 'L', 10, 0, 0, 5},
      {"2x <= 6", 2, 'L', 6, 0, 0, 3},
      {"x >= -3 leaves 0", 1, 'G', -3, 0, 0, 5},
      {"-x <= -2 is a lower bound", -1, 'L', -2, 0, 2, 5},
      {"-2x >= -4 is an upper bound", -2, 'G', -4, 0, 0, 2},
      {"3x = 6 fixes", 3, 'E', 6, 0, 2, 2},
      {"x = 9 would leave no value and changes nothing", 1, 'E', 9, 0, 0, 5},
      {"x >= 6 likewise", 1, 'G', 6, 0, 0, 5},
      {"a row with quadratic terms", 1, 'L', 1, 1, 0, 5},
      {"a free row", 1, 'N', 1, 0, 0, 5},
      {"a zero coefficient", 0, 'L', 1, 0, 0, 5},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const int32_t beg[] = {0, 1, 3};  // row 1 has two entries and is no singleton
    const int32_t col[] = {0, 0, 1};
    const double val[] = {c.a, 1, 1};
    const double rhs[] = {c.rhs, 0};
    const char types[] = {c.type, 'E'};
    const char quad[] = {c.quad, 0};
    double lower[] = {0, -1};
    double upper[] = {5, 1};
    gopqsub_singleton_bounds(2, beg, col, val, rhs, types, quad, lower, upper);
    EXPECT_EQ(lower[0], c.lower);
    EXPECT_EQ(upper[0], c.upper);
    EXPECT_EQ(lower[1], -1);
    EXPECT_EQ(upper[1], 1);
  }
}

TEST(GopqsubLinear, TripletsOfOneRowAndColumnMergeIntoTheFirst) {
  // Column 0: rows 2, 0, 2 (merged), column 1 empty, column 2: row 1 with value 0 kept.
  const int32_t rows[] = {2, 1, 0, 2};
  const int32_t cols[] = {0, 2, 0, 0};
  const double vals[] = {1.5, 0, 4, 2.5};
  SubMatrix a;
  ASSERT_EQ(gopqsub_triplets_to_columns(3, 3, 4, rows, cols, vals, &a), 0);
  EXPECT_EQ(a.nnz, 3);
  EXPECT_EQ(std::vector<int32_t>(a.len.get(), a.len.get() + 3), (std::vector<int32_t>{2, 0, 1}));
  EXPECT_EQ(a.begin[0], 0);
  EXPECT_EQ(a.begin[2], 3);
  EXPECT_EQ(a.rows[0], 2);
  EXPECT_EQ(a.values[0], 4.0);
  EXPECT_EQ(a.rows[1], 0);
  EXPECT_EQ(a.values[1], 4.0);
  EXPECT_EQ(a.rows[3], 1);
  EXPECT_EQ(a.values[3], 0.0);

  RefusingHeap heap(5);
  SubMatrix b;
  EXPECT_EQ(gopqsub_triplets_to_columns(3, 3, 4, rows, cols, vals, &b), ZKERR_OUT_OF_MEMORY);
}

}  // namespace
