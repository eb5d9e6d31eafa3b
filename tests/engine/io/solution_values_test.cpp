// Solution values as reports read them: the report zero tolerance, the engine status code, the
// sign rules of slacks, and the rows of a row family gathered with their values and ranges.
#include "engine/io/solution_values.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/engine/small_model.h"

namespace {

// Reads solution values through the functions that reports use and checks how raw engine numbers
// are turned into shown ones. Status and tolerance tests work on a bare engine; the others start
// from a solved small model and change its fields or blocks before reading again. Values of single
// rows and variables come from GETRSOL and GETVSOL, while RowList collects the rows of a whole
// family into blocks that it holds until it goes out of scope.
TEST(SolutionValues, TinyValuesBecomeZeroAtTheReportTolerance) {
  TestEngine e(64);
  e.tpo->CUTOFF = 1e-7;
  struct Case {
    double in, out;
  };
  // The tolerance itself still counts as tiny, for both signs: 1e-7 becomes 0 and 2e-7 stays.
  const Case cases[] = {{-1e-8, 0.0}, {1e-7, 0.0}, {-1e-7, 0.0}, {2e-7, 2e-7}, {-3.0, -3.0}};
  for (const Case &c : cases) {
    double v = c.in;
    ZEROTINY(e.tpo, &v);
    EXPECT_EQ(v, c.out) << c.in;
  }
}

TEST(SolutionValues, EngineStatusCodesOfTheModelStatus) {
  TestEngine e(64);
  // Pairs of model status and expected code. Statuses without a code of their own, among them 2, 7
  // and values outside the range such as -1 and 99, give 3.
  const int32_t map[][2] = {{1, 0},  {3, 1}, {4, 2}, {5, 4},  {6, 5}, {8, 6},  {9, 7},  {10, 8},
                            {11, 9}, {2, 3}, {7, 3}, {12, 3}, {0, 3}, {-1, 3}, {13, 3}, {99, 3}};
  for (const auto &m : map) {
    e.tpo->SOLVSTAT = m[0];
    // No case expects -1, so a call that writes nothing fails the check.
    int32_t code = -1;
    GETSTAT(e.tpo, &code);
    EXPECT_EQ(code, m[1]) << "model status " << m[0];
  }
  TestEngine fresh(64);  // INIT leaves status 12: no solve yet
  int32_t code = -1;
  GETSTAT(fresh.tpo, &code);
  EXPECT_EQ(code, 3);
}

class RowValues : public SolvedModel {
 protected:
  std::pair<double, double> row(int32_t i, int32_t flags = 0) {
    // No test expects -99, so a value left unwritten is noticed.
    double slack = -99;
    double dual = -99;
    GETRSOL(e.work, e.tpo, &i, &slack, &dual, &flags);
    return {slack, dual};
  }
};

// With SLACKSIGN 1, sense 0 shows minus the absolute slack, so 3 and -3 both give -3; sense -1
// turns the sign round, and sense 1 keeps it. With SLACKSIGN 0 the stored value is shown as it is.
TEST_F(RowValues, SlackSignsFollowTheRowSense) {
  struct Case {
    int32_t sense;
    double slack;
    int32_t sign_flag;
    double shown;
  };
  const Case cases[] = {
      {0, 3, 1, -3},  {0, -3, 1, -3}, {-1, -3, 1, 3},  {-1, 3, 1, -3},
      {1, -3, 1, -3}, {0, 3, 0, 3},   {-1, -3, 0, -3},
  };
  for (const Case &c : cases) {
    setRowColumn(kRowSense, {c.sense});
    putBlkDbl(e.work, e.tpo, e.tpo->ROWSLACK, 1, c.slack);
    e.tpo->SLACKSIGN = c.sign_flag;
    EXPECT_EQ(row(1).first, c.shown) << c.sense << " " << c.slack << " " << c.sign_flag;
  }
}

TEST_F(RowValues, DualPricesNeedDualValuesAndTheirBlock) {
  EXPECT_EQ(row(3), std::make_pair(-4.0, -1e-9));
  // Flag 1 applies the report tolerance: the dual of -1e-9 becomes 0, the slack of -4 is far above
  // it.
  EXPECT_EQ(row(3, 1), std::make_pair(-4.0, 0.0));
  e.tpo->SOLINDIC = 0;
  EXPECT_EQ(row(1), std::make_pair(3.0, 0.0));
  // Dual values are switched on again so that the missing block alone accounts for the zero that
  // follows.
  e.tpo->SOLINDIC = 1;
  e.tpo->ROWDUAL = 0;
  EXPECT_EQ(row(1), std::make_pair(3.0, 0.0));
  e.tpo->ROWSLACK = 0;
  EXPECT_EQ(row(1), std::make_pair(0.0, 0.0));
}

TEST_F(RowValues, VariableValuesWithAndWithoutTheTolerance) {
  double primal = 0;
  double reduced = 0;
  int32_t j = 3;
  const int32_t raw = 0;
  const int32_t zero_tiny = 1;
  GETVSOL(e.work, e.tpo, &j, &primal, &reduced, &raw);
  EXPECT_EQ(primal, 2e-8);
  EXPECT_EQ(reduced, 0.5);
  GETVSOL(e.work, e.tpo, &j, &primal, &reduced, &zero_tiny);
  EXPECT_EQ(primal, 0.0);
}

// The five blocks of a ROWLIST call read back.
struct Gathered {
  int32_t status;
  std::vector<int32_t> rows;
  std::vector<std::vector<double>> values;  // per row: slack, dual, lower, upper
};

class RowFamilies : public SolvedModel {
 protected:
  Gathered gather(int32_t k) {
    RowList list(e.tpo);
    Gathered g;
    g.status = list.gather(e.work, k);
    // The numbers are copied out here because the list and its blocks do not outlive this
    // function.
    for (int32_t n = 1; n <= list.count; ++n) {
      g.rows.push_back(getBlkInt(e.work, e.tpo, list.rows, n));
      g.values.push_back(
          {getBlkDbl(e.work, e.tpo, list.slacks, n), getBlkDbl(e.work, e.tpo, list.duals, n),
           getBlkDbl(e.work, e.tpo, list.lower, n), getBlkDbl(e.work, e.tpo, list.upper, n)});
    }
    return g;
  }
};

TEST_F(RowFamilies, RowsOfAFamilyWithTheirValuesAndRanges) {
  const Gathered dem = gather(1);
  EXPECT_EQ(dem.status, kRowListDone);
  EXPECT_EQ(dem.rows, (std::vector<int32_t>{1, 3}));
  // The ranges of generated rows 1 and 3, kept after the objective's entry.
  EXPECT_EQ(dem.values[0], (std::vector<double>{3, 2, 2, 20}));
  EXPECT_EQ(dem.values[1], (std::vector<double>{-4, 0, 4, 40}));  // dual -1e-9 is tiny

  const Gathered total = gather(2);  // the objective row
  EXPECT_EQ(total.values[0], (std::vector<double>{10, 1, 1e30, 1e30}));

  e.tpo->SOLINDIC = 0;  // no dual values: no ranges either
  EXPECT_EQ(gather(1).values[0], (std::vector<double>{3, 0, 0, 0}));
}

// One row without ranges changes the status of the whole family, yet its rows are still delivered:
// row 1 has zeros for both ranges, row 3 keeps 4 and 40.
TEST_F(RowFamilies, SubstitutedRowsHaveNoRanges) {
  e.tpo->RNGTHRESH = 1;
  const Gathered dem = gather(1);
  EXPECT_EQ(dem.status, kRowListSubstituted);
  EXPECT_EQ(dem.values[0], (std::vector<double>{3, 2, 0, 0}));
  EXPECT_EQ(dem.values[1], (std::vector<double>{-4, 0, 4, 40}));
}

TEST_F(RowFamilies, FamiliesThatCannotBeListed) {
  EXPECT_EQ(gather(0).status, kRowListNoFamily);
  // The model has families 1 and 2, so 0 and 3 lie just outside on either side.
  EXPECT_EQ(gather(3).status, kRowListNoFamily);
  giveFamilyIndices(1, 32);
  EXPECT_EQ(gather(1).status, kRowListDone);
  // A family may have 32 indices. With 33 the call stops before it gathers a row.
  giveFamilyIndices(1, 33);
  const Gathered over = gather(1);
  EXPECT_EQ(over.status, kRowListTooManyIdx);
  EXPECT_TRUE(over.rows.empty());
}

TEST_F(RowFamilies, BlocksGrowPastTheirFirstCapacityAndShrinkToTheCount) {
  int32_t rows = 200;
  int32_t status = 0;
  ROWSPC(e.work, e.tpo, &rows, &status);
  ASSERT_EQ(status, 0);
  e.tpo->NROWS = rows;
  // Puts every row into family 2, including those that belonged to family 1, so the list has to
  // hold 200 rows.
  for (int32_t i = 1; i <= rows; ++i) putBlkInt(e.work, e.tpo, e.tpo->ROWIBLK[kRowNameNo], i, 2);
  RowList list(e.tpo);
  EXPECT_EQ(list.gather(e.work, 2), kRowListSubstituted);  // rows 4..200 are not generated
  EXPECT_EQ(list.count, 200);
  EXPECT_EQ(list.capacity, 200);
  EXPECT_EQ(getBlkInt(e.work, e.tpo, list.rows, 200), 200);
  // A double takes two words, so 200 slacks fill 400 with no spare room left.
  EXPECT_EQ(blkWords(e.tpo, list.slacks), 400);
}

TEST_F(RowFamilies, OutOfMemoryIsReportedAndTheBlocksAreTheCallers) {
  int32_t rows = 200;
  int32_t status = 0;
  ROWSPC(e.work, e.tpo, &rows, &status);
  e.tpo->NROWS = rows;
  for (int32_t i = 1; i <= rows; ++i) putBlkInt(e.work, e.tpo, e.tpo->ROWIBLK[kRowNameNo], i, 2);
  int32_t ballast = 0;
  // Leaves about 1000 words. The list would need 200 for the row numbers and 4 * 400 for the
  // values, 1800 together.
  int32_t words = static_cast<int32_t>(e.tpo->BLK.MEMFREE) - 1000;
  ASSERT_EQ(setBlock(e.work, e.tpo, kTypeInt, words, &ballast), 0);
  // Taken after the ballast and before the list, so only the list's own blocks can change the
  // count.
  const int32_t free_numbers = e.tpo->BLK.SLOTFREE;
  {
    // The inner scope ends the list before the count is compared; its blocks are given back at
    // that point, even though gathering failed.
    RowList list(e.tpo);
    EXPECT_EQ(list.gather(e.work, 2), kRowListNoMemory);
  }
  EXPECT_EQ(e.tpo->BLK.SLOTFREE, free_numbers);
}

}  // namespace
