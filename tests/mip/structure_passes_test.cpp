// Structure passes on small classified models: variable-bound pairs and their checks, rows that
// can be made tight, and lower-bound proposals from integer equality rows.
#include "mip/analysis/structure_passes.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/mip/bb_test_model.h"

namespace {

constexpr double kInf = 1e30;

struct StructureTest : BbTestModel {
  VbPairList pairs;
  std::vector<int> work;

  void TearDown() override {
    bblpdata_free_vb_pairs(&pairs);
    BbTestModel::TearDown();
  }
  int find_pairs() {
    work.assign(data.col_count, 7);
    return bblpdata_find_vb_pairs(&data, &ip, data.lower.data(), data.upper.data(), data.rhs.data(),
                                  &pairs, work.data());
  }
  int check_pair(const int *counts = nullptr) {
    return bblpdata_check_vb_pair(0, &data, &ip, data.lower.data(), data.upper.data(),
                                  data.rhs.data(), &pairs, counts);
  }
  int mark_tight(std::vector<int> *locks) {
    BbTightRowInput in;
    in.row_classes = data.row_class.data();
    in.col_classes = data.col_class.data();
    in.ip = &ip;
    in.lower = data.lower.data();
    in.upper = data.upper.data();
    in.rhs = data.rhs.data();
    locks->assign(data.col_count, 7);
    int marked = 0;
    EXPECT_EQ(bblpdata_mark_tight_rows(&data, in, &marked, locks->data()), 0);
    return marked;
  }
};

TEST_F(StructureTest, VariableBoundPairOfTwoRows) {
  // x - 10y <= 0 (row 0) and x - 2y >= 0 (row 1), x in [0, 10], y binary: 2y <= x <= 10y.
  classify_all({{{1, -10}, {1, -2}}, "LG", {0, 0}, {0, 0}, {0, 0}, {10, 1}, 1, "CB"});
  ASSERT_EQ(find_pairs(), 1);
  const VbPair &p = pairs.items[0];
  EXPECT_EQ(p.switch_col, 1);
  EXPECT_EQ(p.switched_col, 0);
  EXPECT_EQ(p.lower_row, 1);
  EXPECT_EQ(p.upper_row, 0);
  EXPECT_DOUBLE_EQ(p.ratio, 2);
  EXPECT_NE(data.row_flags[0] & kRowVbPair, 0);
  EXPECT_NE(data.row_flags[1] & kRowVbPair, 0);
  EXPECT_EQ(pairs.column_pair[0], 1);
  EXPECT_EQ(pairs.column_pair[1], 1);
  EXPECT_EQ(work, (std::vector<int>{1, 0}));
  EXPECT_EQ(check_pair(), 1);
  const std::vector<int> counts = {2, 1};
  EXPECT_EQ(check_pair(counts.data()), 0);
  data.lower[0] = 1;
  EXPECT_EQ(check_pair(), 0);
  bblpdata_free_vb_pairs(&pairs);
  EXPECT_EQ(pairs.count, 0);
  EXPECT_TRUE(pairs.items.empty());
}

TEST_F(StructureTest, CostedBinarySwitchesAnIntegerColumn) {
  // x - 5y <= 0 with a general integer x and a binary y that costs.
  classify_all({{{1, -5}}, "L", {0}, {0, 3}, {0, 0}, {10, 1}, 1, "IB"});
  ASSERT_NE(data.col_flags[1] & kColSwitch, 0);
  ASSERT_EQ(find_pairs(), 1);
  EXPECT_EQ(pairs.items[0].lower_row, -1);
  EXPECT_EQ(pairs.items[0].upper_row, -1);
  EXPECT_DOUBLE_EQ(pairs.items[0].ratio, 1.0);
  EXPECT_EQ(check_pair(), 1);
}

TEST_F(StructureTest, NoSwitchNoPair) {
  classify_all({{{1, 1}}, "L", {1}, {0, 0}, {0, 0}, {1, 1}, 1, "BB"});
  EXPECT_EQ(find_pairs(), 0);
}

TEST_F(StructureTest, TightSetPackingRow) {
  struct Case {
    const char *name;
    std::vector<double> costs;
    int marked;
  } cases[] = {
      // Raising either column makes the row tight at no cost.
      {"free", {0, 0}, 1},
      {"x1 costs", {1, 0}, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    classify_all({{{1, 1}}, "L", {1}, c.costs, {0, 0}, {1, 1}, 1, "BB"});
    std::vector<int> locks;
    EXPECT_EQ(mark_tight(&locks), c.marked);
    EXPECT_EQ((data.row_flags[0] & kRowTight) != 0, c.marked == 1);
    EXPECT_EQ(locks, (std::vector<int>{0, 0}));
  }
}

// A covering row x1 + x2 + x3 >= 1 over binaries in no other row but x1 + x2 + x3 <= 2
// (each column locked once each way). It can be made tight when all but at most one column can
// fall at no cost; columns that want to stay at 1 keep it above 1 at every optimum.
TEST_F(StructureTest, TightSetCoveringRow) {
  struct Case {
    const char *name;
    std::vector<double> costs;
    bool tight;
  } cases[] = {
      {"every column can fall", {0, 0, 0}, true},
      {"one column wants to stay at 1", {-1, 0, 1}, true},
      {"two columns want to stay at 1", {-1, -1, 1}, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    classify_all({{{1, 1, 1}, {1, 1, 1}}, "GL", {1, 2}, c.costs, {0, 0, 0}, {1, 1, 1}, 1, "BBB"});
    std::vector<int> locks;
    mark_tight(&locks);
    EXPECT_EQ((data.row_flags[0] & kRowTight) != 0, c.tight);
    EXPECT_EQ(locks, (std::vector<int>{1, 1, 1}));
  }
}

TEST_F(StructureTest, TightMixedRow) {
  // Row 0: z1 + z2 - s <= 0 over binaries z with s costing 1; row 1: z1 + z2 >= 1. Some
  // optimum has s = z1 + z2: s can fall to what the binaries take, within its bounds.
  classify_all(
      {{{1, 1, -1}, {1, 1, 0}}, "LG", {0, 1}, {0, 0, 1}, {0, 0, 0}, {1, 1, 100}, 1, "BBC"});
  ASSERT_EQ(row_class(0), kRowMixed);
  std::vector<int> locks;
  // The covering row is tight too: each binary can fall by one at no cost.
  EXPECT_EQ(mark_tight(&locks), 2);
  EXPECT_NE(data.row_flags[0] & kRowTight, 0);
  EXPECT_NE(data.row_flags[1] & kRowTight, 0);
  EXPECT_EQ(locks, (std::vector<int>{1, 1, 1}));
}

// A mixed row over binaries z1, z2 of no cost in no other row and s in [0, 4] of cost 1: s rests
// where the row stops it unless its lower bound stops it first. In a z1 + a z2 + 2 s >= b that
// happens where the binaries fill the row alone, and the row is then slack at an optimum.
TEST_F(StructureTest, TightMixedRowOnlyWhereTheBinariesCannotFillIt) {
  struct Case {
    const char *name;
    double a, b;
    bool tight;
  } cases[] = {
      // 2 z1 + 2 z2 + 2 s >= 1: z1 = 1, s = 0 is optimal with the row 1 above 1.
      {"the binaries fill it", 2, 1, false},
      // z1 + z2 + 2 s >= 3: s >= 0.5 wherever the binaries stand, so s meets the row.
      {"s always meets it", 1, 3, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    classify_all({{{c.a, c.a, 2}}, "G", {c.b}, {0, 0, 1}, {0, 0, 0}, {1, 1, 4}, 1, "BBC"});
    ASSERT_EQ(row_class(0), kRowMixed);
    std::vector<int> locks;
    mark_tight(&locks);
    EXPECT_EQ((data.row_flags[0] & kRowTight) != 0, c.tight);
  }
}

TEST_F(StructureTest, EqualityRowProposals) {
  struct Case {
    const char *name;
    double upper;
    double rhs;
    int result;
    std::vector<int> proposals;
    int row_mark;
  } cases[] = {
      // Unbounded columns: nothing to measure the other side against.
      {"unbounded", kInf, 0, 0, {0, 0, 0}, 0},
      // With bounds, a nonzero left side is at least 2, so 6z must reach it: z >= 1.
      {"bounded", 10, 0, 1, {0, 0, 1}, 4},
      // A right-hand side other than 0 is never used.
      {"nonzero right-hand side", 10, 6, 0, {0, 0, 0}, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    classify_all(
        {{{3, 2, -6}}, "E", {c.rhs}, {0, 0, 0}, {0, 0, 0}, {c.upper, c.upper, c.upper}, 1, "III"});
    ASSERT_EQ(row_class(0), kRowInteger);
    std::vector<int> proposals(3, 7), marks(1, 7);
    EXPECT_EQ(bblpdata_equality_lower_bounds(&data, &ip, data.rhs.data(), nullptr, proposals.data(),
                                             marks.data(), nullptr, 1e-9),
              c.result);
    // Proposals are by integer index; the columns are all general integers in column order.
    EXPECT_EQ(proposals, c.proposals);
    EXPECT_EQ(marks[0], c.row_mark);
  }
}

TEST_F(StructureTest, MarksInEqualityRows) {
  struct Case {
    const char *name;
    std::vector<int> marks;
    std::vector<double> values;  // empty: no current solution
    std::vector<int> expected;
  } cases[] = {
      // All at the smallest mark: the first of equal columns drops below it.
      {"all at mu", {0, 0, 0}, {}, {-1, 0, 0}},
      // With a solution, the value nearest to integral decides.
      {"nearest to integral", {0, 0, 0}, {0.5, 0.2, 0.3}, {0, -1, 0}},
      // Another shared value present: the columns at the smallest mark take it.
      {"others share a value", {0, 0, 2}, {}, {2, 2, 2}},
      {"others differ", {0, 2, 3}, {}, {0, 2, 3}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // x1 + x2 + x3 = 1 over binaries: a set-packing equality.
    classify_all({{{1, 1, 1}}, "E", {1}, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, 1, "BBB"});
    ASSERT_EQ(row_class(0), kRowSetPacking);
    BbMarkInput in;
    in.ip = &ip;
    in.lower = data.lower.data();
    in.upper = data.upper.data();
    in.row_classes = data.row_class.data();
    in.values = c.values.empty() ? nullptr : c.values.data();
    std::vector<int> marks = c.marks;
    bblpdata_adjust_marks(&data, in, marks.data());
    EXPECT_EQ(marks, c.expected);
  }
}

TEST_F(StructureTest, MarksInIntegerInequalityRows) {
  // x + y <= 7 over general integers in [0, 10] that only this row locks: x drops below mu.
  classify_all({{{1, 1}}, "L", {7}, {0, 0}, {0, 0}, {10, 10}, 1, "II"});
  ASSERT_EQ(row_class(0), kRowUnitInteger);
  BbMarkInput in;
  in.ip = &ip;
  in.lower = data.lower.data();
  in.upper = data.upper.data();
  in.row_classes = data.row_class.data();
  std::vector<int> marks = {0, 0};
  bblpdata_adjust_marks(&data, in, marks.data());
  EXPECT_EQ(marks, (std::vector<int>{-1, 0}));
  // The general integer's wider range wins over the binaries.
  classify_all({{{1, 1, 1}}, "L", {2}, {0, 0, 0}, {0, 0, 0}, {1, 1, 10}, 1, "BBI"});
  ASSERT_EQ(row_class(0), kRowUnitInteger);
  marks = {0, 0, 0};
  in.ip = &ip;
  in.lower = data.lower.data();
  in.upper = data.upper.data();
  in.row_classes = data.row_class.data();
  bblpdata_adjust_marks(&data, in, marks.data());
  EXPECT_EQ(marks, (std::vector<int>{0, 0, -1}));
}

}  // namespace
