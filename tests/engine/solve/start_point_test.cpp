// The start point and the branching priorities handed to a real solver model, built from the
// engine's per-variable values, its column map and the priority list.
#include "engine/solve/start_point.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/model_tables.h"
#include "engine/core/tpotype.h"
#include "tests/engine/solve/solver_model_fixture.h"

namespace {

class StartPointTest : public SolverModelTest {
 protected:
  // Engine variables with their values and solver columns (0: fixed by the structural analyzer,
  // no column); the columns are counted with the offset 100 the generator may use.
  void variables(const std::vector<double> &values, const std::vector<int32_t> &columns,
                 int32_t passed) {
    const auto n = static_cast<int32_t>(values.size());
    tpo->NVARS = n;
    tpo->VARPRIMAL = engine.alloc(kTypeDouble, n);
    tpo->GENPOSBLK = engine.alloc(kTypeInt, n);
    tpo->GENOFFSET = 100;
    tpo->NGENCOLS = passed;
    for (int32_t j = 1; j <= n; ++j) {
      putBlkDbl(engine.work, tpo, tpo->VARPRIMAL, j, values[j - 1]);
      putBlkInt(engine.work, tpo, tpo->GENPOSBLK, j,
                columns[j - 1] == 0 ? 0 : 100 + columns[j - 1]);
    }
  }
  void priorities(const std::vector<std::pair<int32_t, int32_t>> &entries) {
    const auto n = static_cast<int32_t>(entries.size());
    tpo->EXTABBLK[kPriorityList] = engine.alloc(kTypeInt, 2 * n);
    tpo->EXTABCNT[kPriorityList] = n;
    for (int32_t k = 1; k <= n; ++k) {
      putBlkInt(engine.work, tpo, tpo->EXTABBLK[kPriorityList], 2 * k - 1, entries[k - 1].first);
      putBlkInt(engine.work, tpo, tpo->EXTABBLK[kPriorityList], 2 * k, entries[k - 1].second);
    }
  }
  std::vector<double> startPoint(int n) {
    std::vector<double> x(n, -99.0);
    EXPECT_EQ(ZKgetVarStartPoint(model, x.data()), 0);
    return x;
  }
};

// Engine variables 1 (fixed), 2, 3 give columns 2 and 1; column 3 was added by the generator and
// column 4 is its dummy.
TEST_F(StartPointTest, ColumnsGetTheirVariablesValuesAddedColumnsTheMarkerAndTheDummyZero) {
  loadLP({1, 1, 1, 1});
  variables({7.0, 2.5, -1.5}, {0, 2, 1}, 2);
  tpo->SCLDUMMY = 1;
  tpo->NGENINT = 1;
  const int64_t free_before = tpo->BLK.MEMFREE;
  int32_t status = -1;
  PASSSTART(engine.work, tpo, &status);
  EXPECT_EQ(status, kStartDone);
  EXPECT_EQ(startPoint(4), (std::vector<double>{-1.5, 2.5, 1.2345678806304932, 0.0}));
  EXPECT_EQ(tpo->BLK.MEMFREE, free_before);  // the array is released
}

TEST_F(StartPointTest, LinearModelGetsNoStartPoint) {
  loadLP({1, 1});
  variables({3.0, 4.0}, {1, 2}, 2);
  int32_t status = -1;
  PASSSTART(engine.work, tpo, &status);
  EXPECT_EQ(status, kStartDone);
  std::vector<double> x(2);
  EXPECT_EQ(ZKgetVarStartPoint(model, x.data()), ZKERR_INFO_NOT_AVAILABLE);
}

TEST_F(StartPointTest, TraceLevelOnePrintsOneLinePerColumnBeforeTheDummy) {
  loadLP({1, 1, 1});
  variables({0.5, 2.0}, {1, 2}, 2);
  tpo->SCLDUMMY = 1;
  tpo->NGENNLROWS = 1;
  tpo->TRACELVL = 1;
  OutputCapture output(tpo);
  int32_t status = -1;
  PASSSTART(engine.work, tpo, &status);
  EXPECT_EQ(output.lines(),
            (std::vector<std::string>{" PASSING POINT:            1       0.500000000000000",
                                      " PASSING POINT:            2        2.00000000000000"}));
}

TEST_F(StartPointTest, NoWorkMemoryGivesStatusOne) {
  TestEngine small(64);
  small.tpo->SOLVMODEL = model;
  small.tpo->NGENINT = 1;
  loadLP({1, 1, 1, 1, 1, 1, 1, 1});
  int32_t filler = 0;
  ASSERT_EQ(setBlock(small.work, small.tpo, kTypeInt,
                     static_cast<int32_t>(small.tpo->BLK.MEMFREE - 2), &filler),
            kBlkGranted);
  int32_t status = -1;
  PASSSTART(small.work, small.tpo, &status);
  EXPECT_EQ(status, kStartNoMemory);
  small.tpo->EXTABCNT[kPriorityList] = 1;
  PASSPRIO(small.work, small.tpo, &status);
  EXPECT_EQ(status, kStartNoMemory);
  small.tpo->SOLVMODEL = nullptr;
}

TEST_F(StartPointTest, PrioritiesByColumn) {
  loadLP({1, 1, 1, 1});
  variables({0, 0, 0, 0}, {0, 3, 1, 2}, 3);
  // Variable 1 has no column (fixed): its priority is dropped. Variable 3 twice: the later wins.
  // Column 4 (added by the generator) and column 2 have none: 0.
  priorities({{1, 9}, {3, 5}, {2, 4}, {3, 6}});
  std::vector<int32_t> array(4, -1);
  priorityArray(engine.work, tpo, 4, array.data());
  EXPECT_EQ(array, (std::vector<int32_t>{6, 0, 4, 0}));
  int32_t status = -1;
  PASSPRIO(engine.work, tpo, &status);
  EXPECT_EQ(status, kStartDone);
}

TEST_F(StartPointTest, RefusedPrioritiesAreReportedWithTheFunction) {
  loadLP({1, 1});
  variables({0, 0}, {1, 2}, 2);
  priorities({{2, -3}});  // the library refuses negative priorities
  int32_t status = -1;
  PASSPRIO(engine.work, tpo, &status);
  EXPECT_EQ(status, kStartLibraryError);
  EXPECT_EQ(std::string(tpo->MSGTEXT, 19), "ZKloadVarPriorities");
  EXPECT_EQ(tpo->MSGINT[1], ZKERR_INDEX_OUT_OF_RANGE);
}

TEST_F(StartPointTest, NoPriorityDeclarationsPassNothing) {
  int32_t status = -1;
  tpo->SOLVMODEL = nullptr;  // nothing reaches the library
  PASSPRIO(engine.work, tpo, &status);
  EXPECT_EQ(status, kStartDone);
}

}  // namespace
