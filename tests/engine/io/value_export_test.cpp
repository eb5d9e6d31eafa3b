// Value export: the member names of sets as text, and the values of named objects written to a
// host pointer (PTROUT) or into a block (BLKOUT), with the message and status of each failure.
#include "engine/io/value_export.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/recording_host.h"
#include "tests/engine/small_model.h"

namespace {

class ValueExport : public SolvedModel {
 protected:
  RecordingHost host;

  // PTROUT of the name and code to pointer 3; the status, with MSGLAST -1 when no message.
  int32_t ptrout(const char *name, int32_t code) {
    e.tpo->MSGLAST = -1;
    const int32_t pointer = 3;
    int32_t status = -9;
    PTROUT(e.work, e.tpo, &pointer, name, &code, &status);
    return status;
  }
  std::vector<double> written() const {
    return host.pointer_writes.empty() ? std::vector<double>{} : host.pointer_writes.back().values;
  }
  std::string setNames(int32_t k, int32_t *status) {
    int32_t blk = 0;
    int32_t length = -1;
    SETNAMES(e.work, e.tpo, &k, &blk, &length, status);
    std::string text;
    if (*status == kSetNamesDone) {
      text.assign(blkBytes(e.work, e.tpo, blk), static_cast<size_t>(length));
      EXPECT_EQ(blkWords(e.tpo, blk) * 4, (length + 7) / 8 * 8);  // shrunk to the text
    }
    RLSBLK(e.tpo, &blk);  // the block is the caller's on every status
    return text;
  }
};

TEST_F(ValueExport, MemberNamesOfPrimitiveAndDerivedSets) {
  int32_t status = -1;
  EXPECT_EQ(setNames(1, &status), std::string("A\nB\n\0", 5));
  EXPECT_EQ(status, kSetNamesDone);
  // A two-dimensional set of three members: two lines per member.
  putBlkInt(e.work, e.tpo, e.tpo->SETIBLK[kNNTRYS], 3, 3);
  e.tpo->NDRVEL = intBlock({1, 2, 2, 1, 1, 1});
  EXPECT_EQ(setNames(3, &status), std::string("A\nQ\nB\nP\nA\nP\n\0", 13));
  EXPECT_EQ(status, kSetNamesDone);
  EXPECT_EQ(setNames(4, &status), "");
  EXPECT_EQ(status, kSetNamesNoSet);
  EXPECT_EQ(setNames(0, &status), "");
  EXPECT_EQ(status, kSetNamesNoSet);
}

TEST_F(ValueExport, MemberNamesWithoutRoomForTheirText) {
  int32_t ballast = 0;
  ASSERT_EQ(
      setBlock(e.work, e.tpo, kTypeInt, static_cast<int32_t>(e.tpo->BLK.MEMFREE) - 100, &ballast),
      0);
  const int32_t free_numbers = e.tpo->BLK.SLOTFREE;
  int32_t status = -1;
  EXPECT_EQ(setNames(1, &status), "");
  EXPECT_EQ(status, kSetNamesNoMemory);
  EXPECT_EQ(e.tpo->BLK.SLOTFREE, free_numbers);
}

TEST_F(ValueExport, SingleValues) {
  e.tpo->SOLVSTAT = 2;
  e.tpo->ITERS = 17;
  e.tpo->SOLVPROGD[3] = 42.5;
  const struct {
    int32_t code;
    double value;
  } cases[] = {{kExportStatus, 3}, {kExportIterations, 17}, {kExportObjBound, 42.5}};
  for (const auto &c : cases) {
    EXPECT_EQ(ptrout("anything", c.code), kExportDone);
    EXPECT_EQ(written(), std::vector<double>{c.value}) << c.code;
  }
  EXPECT_EQ(ptrout("", kExportElapsed), kExportDone);
  EXPECT_EQ(written().size(), 1u);
  EXPECT_EQ(host.pointer_writes.back().pointer, 3);
  EXPECT_EQ(e.tpo->MSGLAST, -1);
}

TEST_F(ValueExport, ValuesOfAttributesScalarsAndRows) {
  const struct {
    const char *name;
    int32_t code;
    std::vector<double> values;
  } cases[] = {
      {"X", kExportPrimal, {1, 0}},
      {"Y", 4, {0, -3}},  // 2e-8 is tiny
      {"FLOW", kExportPrimal, {0, 4}},
      {"Z0", kExportPrimal, {5}},
      {"Z0", kExportReducedCost, {0.5}},
      {"X", kExportVarLower, {2, 1e30}},  // X(B) is fixed
      {"FLOW", 7, {60, 70}},
      {"DEM", kExportSlack, {3, -4}},
      {"DEM", kExportDual, {2, 0}},
      {"DEM", kExportRowLower, {2, 4}},
      {"TOTAL", kExportRowUpper, {1e30}},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(ptrout(c.name, c.code), kExportDone) << c.name << " " << c.code;
    EXPECT_EQ(written(), c.values) << c.name << " " << c.code;
  }
  EXPECT_EQ(e.tpo->MSGLAST, -1);
}

TEST_F(ValueExport, FailuresShowTheirMessageAndWriteNothing) {
  const struct {
    const char *name;
    int32_t code;
    int32_t status;
    int32_t message;
  } cases[] = {
      {"NOPE", kExportPrimal, kExportUnknown, 102},
      {"I", kExportPrimal, kExportUnknown, 102},    // a set
      {"DEM", kExportPrimal, kExportUnknown, 102},  // a variable code with rows
      {"X", kExportSlack, kExportUnknown, 102},     // a row code with an attribute
      {"X", 12, kExportUnknown, 102},
      {"X", -5, kExportUnknown, 102},
  };
  const int32_t free_numbers = e.tpo->BLK.SLOTFREE;
  for (const auto &c : cases) {
    EXPECT_EQ(ptrout(c.name, c.code), c.status) << c.name << " " << c.code;
    EXPECT_EQ(e.tpo->MSGLAST, c.message) << c.name << " " << c.code;
  }
  // The name stands in the command line, where message 102 shows it.
  EXPECT_EQ(std::string(e.tpo->CMDLINE, 4), "X   ");
  EXPECT_TRUE(host.pointer_writes.empty());
  EXPECT_EQ(e.tpo->BLK.SLOTFREE, free_numbers);
}

TEST_F(ValueExport, ValuesTheSolveDidNotProduce) {
  const int32_t free_numbers = e.tpo->BLK.SLOTFREE;
  e.tpo->RNGTHRESH = 1;  // DEM( B) was substituted out of the generated model
  EXPECT_EQ(ptrout("DEM", kExportRowLower), kExportSubstituted);
  EXPECT_EQ(e.tpo->MSGLAST, 141);
  EXPECT_EQ(ptrout("DEM", kExportSlack), kExportDone);
  e.tpo->SOLINDIC = 1;
  EXPECT_EQ(ptrout("X", kExportVarUpper), kExportNoRanges);
  EXPECT_EQ(e.tpo->MSGLAST, 184);
  EXPECT_EQ(ptrout("DEM", kExportRowUpper), kExportNoRanges);
  EXPECT_EQ(e.tpo->BLK.SLOTFREE, free_numbers);
  giveFamilyIndices(1, 33);
  const int32_t free_after_tuples = e.tpo->BLK.SLOTFREE;
  EXPECT_EQ(ptrout("DEM", kExportSlack), kExportTooManyIdx);
  EXPECT_EQ(e.tpo->MSGLAST, 142);
  EXPECT_EQ(host.pointer_writes.size(), 1u);
  EXPECT_EQ(e.tpo->BLK.SLOTFREE, free_after_tuples);
}

TEST(ValueExportBeforeASolve, ReducedCostsGiveMessage140) {
  RecordingHost host;
  TestEngine e(20000);
  int32_t status = 0;
  SETSPC(e.work, e.tpo, &status);
  insertName(e.work, e.tpo, e.tpo->ATTRNAMES, "X", 1);
  e.tpo->NATTR = 1;
  const int32_t pointer = 1;
  const int32_t code = kExportReducedCost;
  PTROUT(e.work, e.tpo, &pointer, "X", &code, &status);
  EXPECT_EQ(status, kExportNoDuals);
  EXPECT_EQ(e.tpo->MSGLAST, 140);
  EXPECT_TRUE(host.pointer_writes.empty());
  EXPECT_TRUE(host.callsNamed({"PUTPTRVALS"}).empty());
}

TEST_F(ValueExport, RefusedPointerWriteGivesMessage107) {
  host.pointer_result = 1;
  EXPECT_EQ(ptrout("X", kExportPrimal), kExportUnknown);
  EXPECT_EQ(e.tpo->MSGLAST, 107);
  EXPECT_EQ(e.tpo->MSGINT[1], 3);
  EXPECT_EQ(ptrout("X", kExportStatus), kExportUnknown);
  EXPECT_EQ(e.tpo->MSGLAST, 107);
}

TEST_F(ValueExport, BlockOutputAtOffsetAndStride) {
  int32_t blk = 0;
  int32_t capacity = 0;
  int32_t last = -1;
  int32_t status = -1;
  const int32_t primal = kExportPrimal;
  const int32_t offset = 2;
  const int32_t stride = 3;
  BLKOUT(e.work, e.tpo, &blk, &capacity, "X", &primal, &offset, &stride, &last, &status);
  EXPECT_EQ(status, kExportDone);
  EXPECT_EQ(last, 5);
  EXPECT_EQ(capacity, 2 * 3 + 2 + 256);
  EXPECT_EQ(getBlkDbl(e.work, e.tpo, blk, 2), 1.0);
  EXPECT_EQ(getBlkDbl(e.work, e.tpo, blk, 5), 0.0);

  // A single value at an offset past the block grows it to twice the offset plus 64.
  const int32_t iterations = kExportIterations;
  const int32_t far = 400;
  e.tpo->ITERS = 9;
  BLKOUT(e.work, e.tpo, &blk, &capacity, "", &iterations, &far, &stride, &last, &status);
  EXPECT_EQ(status, kExportDone);
  EXPECT_EQ(last, 400);
  EXPECT_EQ(capacity, 864);
  EXPECT_EQ(getBlkDbl(e.work, e.tpo, blk, 400), 9.0);
  EXPECT_EQ(getBlkDbl(e.work, e.tpo, blk, 2), 1.0);

  // Elapsed time and objective bound go to pointers only; bad offsets write nothing.
  const int32_t elapsed = kExportElapsed;
  BLKOUT(e.work, e.tpo, &blk, &capacity, "", &elapsed, &offset, &stride, &last, &status);
  EXPECT_EQ(status, kExportUnknown);
  const int32_t zero = 0;
  BLKOUT(e.work, e.tpo, &blk, &capacity, "X", &primal, &zero, &stride, &last, &status);
  EXPECT_EQ(status, kExportUnknown);
  RLSBLK(e.tpo, &blk);
}

TEST_F(ValueExport, EveryOutOfMemoryPathReleasesItsBlocks) {
  int32_t rows = 2000;
  int32_t status = 0;
  ROWSPC(e.work, e.tpo, &rows, &status);
  e.tpo->NROWS = rows;
  for (int32_t i = 1; i <= rows; ++i) putBlkInt(e.work, e.tpo, e.tpo->ROWIBLK[kRowNameNo], i, 2);
  int32_t ballast = 0;
  int32_t words = static_cast<int32_t>(e.tpo->BLK.MEMFREE);
  ASSERT_EQ(setBlock(e.work, e.tpo, kTypeInt, words - 2, &ballast), 0);
  // Free memory from none up to plenty: each call either works or reports the lack of memory,
  // and leaves the work memory as it found it.
  int32_t failures = 0;
  for (int32_t spare = 0; spare <= 40000; spare += 500) {
    int32_t size = words - 2 - spare;
    ASSERT_EQ(setBlock(e.work, e.tpo, kTypeInt, size, &ballast), 0);
    const int32_t free_numbers = e.tpo->BLK.SLOTFREE;
    const int64_t free_words = e.tpo->BLK.MEMFREE;
    const int32_t result = ptrout("TOTAL", kExportSlack);
    EXPECT_TRUE(result == kExportDone || (result == kExportNoMemory && e.tpo->MSGLAST == 0))
        << spare;
    EXPECT_EQ(e.tpo->BLK.SLOTFREE, free_numbers);
    EXPECT_EQ(e.tpo->BLK.MEMFREE, free_words);
    if (result == kExportNoMemory) ++failures;
  }
  EXPECT_GT(failures, 1);
  EXPECT_EQ(written().size(), 2000u);
}

}  // namespace
