// The engine's copy of the model loaded into the solver library, built from models that the
// engine compiles and generates: the library's numbering shifted by the objective row, the
// maximized objective stored with the opposite sign, the bound entries, the nonlinear entries,
// and the failures that leave no copy behind.
#include "engine/display/solver_model_copy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/model_release.h"
#include "tests/engine/display/generated_copy.h"

namespace {

using Entry = std::pair<int32_t, double>;

class ModelCopyTest : public GeneratedCopy {
 protected:
  // The entries of column j: (row, value).
  std::vector<Entry> column(int32_t j) const {
    std::vector<Entry> out;
    for (int32_t e = copyInt(kPullStarts, j); e < copyInt(kPullStarts, j + 1); ++e) {
      out.emplace_back(copyInt(kPullRows, e), copyDbl(kPullValues, e));
    }
    return out;
  }
  std::vector<int32_t> ints(int32_t k, int32_t n) const {
    std::vector<int32_t> out;
    for (int32_t i = 1; i <= n; ++i) out.push_back(copyInt(k, i));
    return out;
  }
  std::vector<double> doubles(int32_t k, int32_t n) const {
    std::vector<double> out;
    for (int32_t i = 1; i <= n; ++i) out.push_back(copyDbl(k, i));
    return out;
  }
};

// MAX = 3 X + 5 Z with X in [2, 10]; C1: X + 2 Y <= 4; C2: Y - Z >= 1. The columns come in the
// order the variables are met (X, Z, Y), the constraints as engine rows 2 and 3.
TEST_F(ModelCopyTest, ALinearModelIsCopiedWithTheObjectiveAsRowOne) {
  ASSERT_TRUE(generate({"MAX = 3 * X + 5 * Z;", "[C1] X + 2 * Y <= 4;", "[C2] Y - Z >= 1;",
                        "@BND(2, X, 10);", "END"}))
      << screen();
  ASSERT_EQ(copyRows(e.tpo), 3);
  ASSERT_EQ(copyColumns(e.tpo), 3);
  // The maximized objective's coefficients are stored negated; Y's objective coefficient of 0
  // leaves no entry in row 1.
  EXPECT_EQ(column(1), (std::vector<Entry>{{1, -3.0}, {2, 1.0}}));
  EXPECT_EQ(column(2), (std::vector<Entry>{{1, -5.0}, {3, -1.0}}));
  EXPECT_EQ(column(3), (std::vector<Entry>{{2, 2.0}, {3, 1.0}}));
  EXPECT_EQ(e.tpo->PULLCNT[kPullEntryCount], 6);
  EXPECT_EQ(ints(kPullRowTypes, 3), (std::vector<int32_t>{-1, 1, -1}));
  EXPECT_EQ(doubles(kPullRhs, 3), (std::vector<double>{0.0, 4.0, 1.0}));
  EXPECT_EQ(doubles(kPullObjective, 3), (std::vector<double>{3.0, 5.0, 0.0}));
  EXPECT_EQ(ints(kPullRowNl, 3), (std::vector<int32_t>{0, 0, 0}));
  EXPECT_EQ(ints(kPullColNl, 3), (std::vector<int32_t>{0, 0, 0}));
  // Bounds 2 and 10 give the upper entry 8; an infinite upper bound stays as it is.
  EXPECT_EQ(copyDbl(kPullLower, 1), 2.0);
  EXPECT_EQ(copyDbl(kPullUpper, 1), 8.0);
  EXPECT_EQ(copyDbl(kPullLower, 2), 0.0);
  EXPECT_GE(copyDbl(kPullUpper, 2), 1e30);
}

// A product of two variables gives both a nonlinear entry (row negated, value 1) in its row and
// flags the row and the columns; the linear row beside it keeps its linear entries. A nonlinear
// objective gives its columns the entry -1 (1 once maximized) and flags row 1.
TEST_F(ModelCopyTest, NonlinearTermsBecomeNegativeRowEntries) {
  struct Case {
    const char *objective;
    std::vector<Entry> x_entries;
    int32_t objective_flag;
  };
  const Case cases[] = {
      {"MIN = X + Y;", {{1, 1.0}, {-2, 1.0}, {3, 1.0}}, 0},
      {"MIN = X * Y;", {{-1, 1.0}, {-2, 1.0}, {3, 1.0}}, 1},
      {"MAX = X * Y;", {{-1, -1.0}, {-2, 1.0}, {3, 1.0}}, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.objective);
    ASSERT_TRUE(generate({c.objective, "[P] X * Y >= 4;", "[L] X + 2 * Y <= 10;", "END"}))
        << screen();
    ASSERT_EQ(copyColumns(e.tpo), 2);
    std::vector<Entry> x = column(1);
    std::sort(x.begin(), x.end(),
              [](const Entry &a, const Entry &b) { return std::abs(a.first) < std::abs(b.first); });
    EXPECT_EQ(x, c.x_entries);
    EXPECT_EQ(ints(kPullRowNl, 3), (std::vector<int32_t>{c.objective_flag, 1, 0}));
    EXPECT_EQ(ints(kPullColNl, 2), (std::vector<int32_t>{1, 1}));
    EXPECT_EQ(copyDbl(kPullObjective, 1), 1.0);
  }
}

// Quadratic terms (here put on a generated linear model in the library): a column's quadratic
// rows come first as nonlinear entries and its linear entry in such a row is left out; the
// objective's quadratic columns get the entry -1 in place of their cost.
TEST_F(ModelCopyTest, QuadraticTermsReplaceTheLinearEntriesOfTheirRow) {
  e.tpo->LINEAR = 1;
  ASSERT_TRUE(generate({"MIN = X + Y;", "[P] X + 2 * Y <= 3;", "[L] X + Y >= 1;", "END"}))
      << screen();
  auto *model = static_cast<SolverModel *>(e.tpo->SOLVMODEL);
  const int rows[] = {-1, 0}, cols1[] = {0, 0}, cols2[] = {0, 1};
  const double values[] = {1.0, 1.0};
  ASSERT_EQ(ZKloadQCData(model, 2, rows, cols1, cols2, values), 0);
  int32_t status = -1;
  PULLMODEL(e.work, e.tpo, &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(e.tpo->PULLCNT[kPullQuadCount], 2);
  EXPECT_EQ(column(1), (std::vector<Entry>{{-1, 1.0}, {-2, 1.0}, {3, 1.0}}));
  EXPECT_EQ(column(2), (std::vector<Entry>{{1, 1.0}, {-2, 1.0}, {3, 1.0}}));
  EXPECT_EQ(ints(kPullRowNl, 3), (std::vector<int32_t>{1, 1, 0}));
  EXPECT_EQ(ints(kPullColNl, 2), (std::vector<int32_t>{1, 1}));
  EXPECT_EQ(doubles(kPullObjective, 2), (std::vector<double>{1.0, 1.0}));
}

TEST_F(ModelCopyTest, AModelWithoutObjectiveHasAnEmptyMinimizedRowOne) {
  ASSERT_TRUE(generate({"X + Y >= 1;", "X - Y <= 3;", "END"})) << screen();
  ASSERT_EQ(copyRows(e.tpo), 3);
  EXPECT_EQ(copyInt(kPullRowTypes, 1), 1);
  for (int32_t j = 1; j <= 2; ++j) {
    for (const Entry &entry : column(j)) EXPECT_NE(std::abs(entry.first), 1);
    EXPECT_EQ(copyDbl(kPullObjective, j), 0.0);
  }
}

// A failing library routine is named for message 191, and no copy is left to be read.
TEST_F(ModelCopyTest, AFailedLibraryQueryLeavesNoCopy) {
  ASSERT_TRUE(generate({"MIN = X + Y;", "X + Y >= 1;", "END"})) << screen();
  void *held = e.tpo->SOLVMODEL;
  e.tpo->SOLVMODEL = nullptr;
  int32_t status = -1;
  PULLMODEL(e.work, e.tpo, &status);
  e.tpo->SOLVMODEL = held;
  EXPECT_EQ(status, kPullSolverFailed);
  EXPECT_EQ(std::string(e.tpo->MSGTEXT, 15), "ZKgetDimensions");
  EXPECT_NE(e.tpo->MSGINT[1], 0);
  EXPECT_EQ(copyRows(e.tpo), 0);
  EXPECT_EQ(e.tpo->PULLBLK[kPullValues], 0);
}

// Short work memory: status 1, no copy, and every block taken for it is given back.
TEST_F(ModelCopyTest, ShortWorkMemoryLeavesNoCopyAndNoBlocks) {
  ASSERT_TRUE(generate({"MIN = X + Y;", "X + Y >= 1;", "END"})) << screen();
  RLSSCALAR(e.tpo);
  const int64_t free_before = e.tpo->BLK.MEMFREE;
  int32_t filler = 0;
  ASSERT_EQ(setBlock(e.work, e.tpo, kTypeInt, static_cast<int32_t>(free_before - 64), &filler),
            kBlkGranted);
  int32_t status = -1;
  PULLMODEL(e.work, e.tpo, &status);
  EXPECT_EQ(status, kPullNoMemory);
  EXPECT_EQ(copyRows(e.tpo), 0);
  RLSBLK(e.tpo, &filler);
  EXPECT_EQ(e.tpo->BLK.MEMFREE, free_before);
  PULLMODEL(e.work, e.tpo, &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(copyRows(e.tpo), 2);
}

// The copy goes with the generated model, and the next generation makes it again.
TEST_F(ModelCopyTest, TheCopyIsReleasedWithTheGeneratedModel) {
  ASSERT_TRUE(generate({"MIN = X + Y;", "X + Y >= 1;", "END"})) << screen();
  EXPECT_EQ(copyRows(e.tpo), 2);
  RLSMOD(e.tpo);
  EXPECT_EQ(copyRows(e.tpo), 0);
  EXPECT_EQ(copyColumns(e.tpo), 0);
  ASSERT_TRUE(generate({"MIN = X + Y + Z;", "X + Y >= 1;", "Y + Z >= 1;", "END"})) << screen();
  EXPECT_EQ(copyRows(e.tpo), 3);
  EXPECT_EQ(copyColumns(e.tpo), 3);
}

}  // namespace
