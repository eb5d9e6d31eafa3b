// BUILDLISTTABLE: the host's grids of sets, attributes, row families and individually named
// variables, read back as the host reads them, and the failures that leave no block behind.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/io/list_exports.h"
#include "tests/engine/recording_host.h"
#include "tests/engine/small_model.h"

namespace {

// A table read back: headers, and cells row by row (texts as they are, numbers as "n:" and
// their "%.17g" text).
struct Table {
  int32_t result = 0;
  // The value -7 marks an output that the call did not write; a real count cannot be negative.
  int32_t rows = -7;
  int32_t columns = -7;
  int32_t text_length = -7;
  int32_t number_count = -7;
  // In the order of the arguments: the kind of each cell, its reference, the cell texts, the
  // numbers, the header texts and the start of each header. A block number of 0 means no block.
  int32_t blocks[6] = {0, 0, 0, 0, 0, 0};
  int64_t header_capacity = 0;  // characters of the header block
  std::vector<std::string> headers;
  std::vector<std::vector<std::string>> cells;
};

// Seventeen significant digits tell any two doubles apart, and the prefix keeps the number 5 from
// passing for the text 5.
std::string numberText(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "n:%.17g", v);
  return text;
}

class ListTables : public SolvedModel {
 protected:
  RecordingHost host;

  // Builds the table, reads it as the host does and releases its blocks.
  Table build(int32_t kind, const char *name) {
    Table t;
    // A value that the checks below never expect, so a message number found afterwards was set by
    // this build and not by an earlier one.
    e.tpo->MSGLAST = -1;
    int32_t *b = t.blocks;
    t.result = BUILDLISTTABLE(e.work, e.tpo, &kind, name, 0, &b[0], &b[1], &b[2], &b[3], &b[4],
                              &b[5], &t.rows, &t.columns, &t.text_length, &t.number_count);
    // Some kinds return -1 and build nothing. Their row and column counts stay negative, and there
    // are no blocks to read.
    if (t.result != 0 && t.rows >= 0 && t.columns >= 0) read(t);
    // Has to come after reading. It runs after failures too, where a block number of 0 stands for
    // nothing to release.
    for (int32_t &blk : t.blocks) RLSBLK(e.tpo, &blk);
    return t;
  }

  void read(Table &t) {
    // A word of a block holds four characters.
    if (t.blocks[4] != 0) t.header_capacity = 4 * blkWords(e.tpo, t.blocks[4]);
    for (int32_t c = 1; c <= t.columns; ++c) {
      // Header starts count characters from 1, hence the - 1.
      t.headers.emplace_back(blkBytes(e.work, e.tpo, t.blocks[4]) +
                             getBlkInt(e.work, e.tpo, t.blocks[5], c) - 1);
    }
    for (int32_t r = 1; r <= t.rows; ++r) {
      std::vector<std::string> row;
      for (int32_t c = 1; c <= t.columns; ++c) {
        // Cells are numbered from 1 row by row: in a table of 7 columns, row 2 and column 3 give 7
        // + 3 = 10.
        const int32_t cell = (r - 1) * t.columns + c;
        const int32_t ref = getBlkInt(e.work, e.tpo, t.blocks[1], cell);
        // Kind 0 makes the reference a character position in the text block; otherwise it is an
        // index into the number block.
        if (getBlkInt(e.work, e.tpo, t.blocks[0], cell) == 0) {
          EXPECT_LE(ref, t.text_length);
          row.emplace_back(blkBytes(e.work, e.tpo, t.blocks[2]) + ref - 1);
        } else {
          EXPECT_LE(ref, t.number_count);
          row.push_back(numberText(getBlkDbl(e.work, e.tpo, t.blocks[3], ref)));
        }
      }
      t.cells.push_back(row);
    }
  }

  using Rows = std::vector<std::vector<std::string>>;
};

TEST_F(ListTables, AttributeGridsInBothForms) {
  const Table all = build(kTableAttributeAll, "X");
  // Success is -1 and failure is 0.
  EXPECT_EQ(all.result, -1);
  EXPECT_EQ(all.rows, 2);
  EXPECT_EQ(all.columns, 7);
  EXPECT_EQ(all.headers, (std::vector<std::string>{"VARIABLE", "PRIMAL", "DUAL", "LOWER", "UPPER",
                                                   "TYPE", "CLASS"}));
  // X( A) is free (stored as bounds 0 and -BIGNUM); X( B) is fixed.
  EXPECT_EQ(all.cells, (Rows{{"X( A)", "n:1", "n:0.5", "-INFINITY", "+INFINITY", "C", "L"},
                             {"X( B)", "n:0", "n:0.5", "n:0", "+INFINITY", "C", "F"}}));
  // Infinite bounds are texts, so X( A) has only its primal and dual value as numbers, while X( B)
  // adds its lower bound: 2 + 3.
  EXPECT_EQ(all.number_count, 5);
  // Each text counts with its NUL, row by row: the name, the infinite bounds, the type and the
  // class. Repeated texts are stored again, which makes 50.
  EXPECT_EQ(all.text_length, 6 + 10 + 10 + 2 + 2 + 6 + 10 + 2 + 2);

  const Table primal = build(kTableAttributePrimal, "Y");
  EXPECT_EQ(primal.headers, (std::vector<std::string>{"VARIABLE", "PRIMAL"}));
  EXPECT_EQ(primal.cells, (Rows{{"Y( A)", "n:0"}, {"Y( B)", "n:-3"}}));  // 2e-8 is tiny
}

TEST_F(ListTables, AnAttributeOfThreeMembersHasTwentyOneCells) {
  // Gives the set behind FLOW a third member. The following lines supply what belongs to it: the
  // index pairs and one more variable.
  putBlkInt(e.work, e.tpo, e.tpo->SETIBLK[kNNTRYS], 3, 3);
  // The pairs are (1, 2), (2, 1) and (1, 1), which read as A Q, B P and A P in the grid.
  e.tpo->NDRVEL = intBlock({1, 2, 2, 1, 1, 1});
  e.tpo->NVARS = 8;
  // A finite bound this low is still shown as -INFINITY, as the first row proves.
  putBlkDbl(e.work, e.tpo, e.tpo->GENLOBLK, 6, -2e307);
  const Table t = build(kTableAttributeAll, "FLOW");
  EXPECT_EQ(t.rows, 3);
  EXPECT_EQ(t.columns, 7);
  ASSERT_EQ(t.cells.size(), 3u);
  EXPECT_EQ(t.cells[0], (std::vector<std::string>{"FLOW( A, Q)", "n:0", "n:0.5", "-INFINITY",
                                                  "+INFINITY", "C", "L"}));
  EXPECT_EQ(t.cells[1][6], "N");  // a nonlinear column
  EXPECT_EQ(t.cells[2][0], "FLOW( A, P)");
}

TEST_F(ListTables, NamedVariableGrids) {
  EXPECT_EQ(build(kTableScalarAll, "Z0").cells,
            (Rows{{"Z0", "n:5", "n:0.5", "n:0", "n:9", "I", "L"}}));
  EXPECT_EQ(build(kTableScalarPrimal, "z0").result, 0);  // names are upper case
  // Kinds that list every named variable do not look at the name.
  const Table every = build(kTableAllScalarsPrimal, "ignored");
  EXPECT_EQ(every.cells, (Rows{{"Z0", "n:5"}}));
}

TEST_F(ListTables, AModelWithoutNamedVariablesGivesOnlyTheHeaders) {
  e.tpo->SCLNAMES.COUNT = 0;
  const Table t = build(kTableAllScalarsPrimal, "");
  // An empty list is a success with headers and no rows, not a failure.
  EXPECT_EQ(t.result, -1);
  EXPECT_EQ(t.rows, 0);
  EXPECT_EQ(t.headers, (std::vector<std::string>{"VARIABLE", "PRIMAL"}));
  // The length covers the texts of the cells only; the header texts are not counted in it.
  EXPECT_EQ(t.text_length, 0);
  EXPECT_EQ(t.number_count, 0);
}

TEST_F(ListTables, RowFamilyGrids) {
  const Table slack = build(kTableRowFamilySlack, "DEM");
  EXPECT_EQ(slack.headers, (std::vector<std::string>{"ROW", "SLACK"}));
  // The rows come in the order of the family, with B before A, and not sorted by member.
  EXPECT_EQ(slack.cells, (Rows{{"DEM( B)", "n:3"}, {"DEM( A)", "n:-4"}}));

  const Table all = build(kTableRowFamilyAll, "DEM");
  EXPECT_EQ(all.headers, (std::vector<std::string>{"ROW", "SLACK", "DUAL", "TYPE", "CLASS"}));
  EXPECT_EQ(all.cells,
            (Rows{{"DEM( B)", "n:3", "n:2", "<", "L"}, {"DEM( A)", "n:-4", "n:0", ">", "L"}}));
  // An objective shows its direction in the TYPE column, where the other rows show their relation.
  EXPECT_EQ(build(kTableRowFamilyAll, "TOTAL").cells, (Rows{{"TOTAL", "n:10", "n:1", "MAX", "N"}}));
}

TEST_F(ListTables, AllRowsInFamilyOrderWithEveryRowType) {
  // The changed senses bring out the TYPE texts that the family grids above do not reach: an empty
  // one, = and MIN.
  setRowColumn(kRowSense, {3, -2, 0});
  setRowColumn(kRowGenPos, {10, 12, 14});  // generated rows 0 and 4 are outside the model
  const Table t = build(kTableAllRowsAll, "");
  EXPECT_EQ(t.cells, (Rows{{"DEM( B)", "n:3", "n:2", "", "F"},
                           {"DEM( A)", "n:-4", "n:0", "=", "F"},
                           {"TOTAL", "n:10", "n:1", "MIN", "N"}}));
  EXPECT_EQ(build(kTableAllRowsSlack, "").rows, 3);
}

TEST_F(ListTables, SetGrids) {
  // A set is found by its lower-case name, unlike the variable z0 above, and the header shows the
  // stored spelling.
  const Table primitive = build(kTableSet, "i");
  EXPECT_EQ(primitive.headers, std::vector<std::string>{"I"});
  EXPECT_EQ(primitive.cells, (Rows{{"A"}, {"B"}}));
  EXPECT_EQ(primitive.number_count, 0);

  // The name ends at the parenthesis. A derived set gets one column for each set it is built from,
  // and its header names those sets.
  const Table derived = build(kTableSet, "IJ(x)");
  EXPECT_EQ(derived.headers, (std::vector<std::string>{"I", "J"}));
  EXPECT_EQ(derived.cells, (Rows{{"A", "Q"}, {"B", "P"}}));

  // The set's own column comes first, followed by one column per attribute.
  const Table with_attributes = build(kTableSetAttributes, "I");
  EXPECT_EQ(with_attributes.headers, (std::vector<std::string>{"I", "X", "Y"}));
  EXPECT_EQ(with_attributes.cells, (Rows{{"A", "n:1", "n:0"}, {"B", "n:0", "n:-3"}}));
  // Two members with two attributes each; the member names are texts.
  EXPECT_EQ(with_attributes.number_count, 4);

  // A set without attributes: the same grid as kind 1, and no number block.
  const Table bare = build(kTableSetAttributes, "J");
  EXPECT_EQ(bare.cells, build(kTableSet, "J").cells);
  EXPECT_EQ(bare.headers, std::vector<std::string>{"J"});
  EXPECT_EQ(bare.number_count, 0);
}

TEST_F(ListTables, ManyLongAttributeNamesFitTheHeaderBlock) {
  TPOTYPE *t = e.tpo;
  // A working copy of the set name table. Inserting may change its blocks and slot count, so these
  // are written back below; otherwise the model would go on using the old ones.
  NAMETAB sets{t->SETNAMBLK, t->NSETS, t->SETCAP, t->SETSLOTBLK, t->SETNSLOT};
  insert(sets, "K");
  t->SETNAMBLK = sets.NAMBLK;
  t->SETSLOTBLK = sets.SLOTBLK;
  t->SETNSLOT = sets.NSLOT;
  t->NSETS = 4;
  insert(t->MEMBNAMES, "K1");
  std::string last;
  for (int32_t a = 1; a <= 130; ++a) {
    // Sixty letters and a number from 1001 to 1130 make distinct names of 64 characters, and the
    // last one is kept for the check.
    last = std::string(60, 'N') + std::to_string(1000 + a);
    insert(t->ATTRNAMES, last.c_str());
  }
  t->NATTR = 3 + 130;
  putBlkInt(e.work, t, t->SETIBLK[kLXSTUB], 4, 3);
  putBlkInt(e.work, t, t->SETIBLK[kLASTUB], 4, 4);
  putBlkInt(e.work, t, t->SETIBLK[kINXNTR], 4, 5);
  // One member, so the grid has a single row and its size lies in the columns.
  putBlkInt(e.work, t, t->SETIBLK[kNNTRYS], 4, 1);
  putBlkInt(e.work, t, t->SETIBLK[kINANTR], 4, 1);
  const Table grid = build(kTableSetAttributes, "K");
  EXPECT_EQ(grid.result, -1);
  // The column of the set and one for each of the 130 attributes.
  EXPECT_EQ(grid.columns, 131);
  ASSERT_EQ(grid.headers.size(), 131u);
  EXPECT_EQ(grid.headers.back(), last);
  // K needs 2 characters with its NUL and each attribute 65, which is 8452 in all.
  EXPECT_GE(grid.header_capacity, 2 + 130 * 65);
  EXPECT_EQ(grid.cells[0][0], "K1");
}

TEST_F(ListTables, KindsThatBuildNothing) {
  for (int32_t kind : {0, 9, 13, 18, -1}) {
    const Table t = build(kind, "X");
    // A kind that is not served still returns -1. The counts of rows and columns stay unwritten,
    // whereas the text and number counts are set to 0.
    EXPECT_EQ(t.result, -1) << kind;
    EXPECT_EQ(t.rows, -7) << kind;
    EXPECT_EQ(t.columns, -7) << kind;
    EXPECT_EQ(t.text_length, 0) << kind;
    EXPECT_EQ(t.number_count, 0) << kind;
  }
}

TEST_F(ListTables, FailuresShowTheirMessageAndLeaveNoBlock) {
  struct Case {
    int32_t kind;
    const char *name;
    int32_t message;
  };
  // A set that is not found gives message 24, other names give 102. Names that exist as another
  // kind of item fail as well, such as the attribute X asked for as a set.
  const Case cases[] = {
      {kTableSet, "NOPE", 24},          {kTableSetAttributes, "X", 24},
      {kTableAttributeAll, "DEM", 102}, {kTableRowFamilySlack, "X", 102},
      {kTableScalarAll, "X", 102},      {kTableAttributePrimal, "", 102},
  };
  for (const Case &c : cases) {
    const int32_t free_numbers = e.tpo->BLK.SLOTFREE;
    int32_t kind = c.kind;
    int32_t b[6] = {0, 0, 0, 0, 0, 0};
    // The last two start at -1 only as a filler; the checks here are on the result, the message
    // and the blocks.
    int32_t rows = 0, columns = 0, text_length = -1, number_count = -1;
    EXPECT_EQ(BUILDLISTTABLE(e.work, e.tpo, &kind, c.name, 0, &b[0], &b[1], &b[2], &b[3], &b[4],
                             &b[5], &rows, &columns, &text_length, &number_count),
              0)
        << c.kind << " " << c.name;
    EXPECT_EQ(e.tpo->MSGLAST, c.message) << c.kind << " " << c.name;
    // The caller gets no block number after a failure, so it has nothing to release.
    for (int32_t blk : b) EXPECT_EQ(blk, 0);
    EXPECT_EQ(e.tpo->BLK.SLOTFREE, free_numbers);
  }
  // Message 102 finds the name, ended by a blank, in the command line.
  build(kTableAttributeAll, "DEM");
  EXPECT_EQ(std::string(e.tpo->CMDLINE, 4), "DEM ");
}

TEST_F(ListTables, RowsWithTooManyIndicesCannotBeListed) {
  giveFamilyIndices(1, 33);
  const int32_t free_numbers = e.tpo->BLK.SLOTFREE;
  // The grid of all rows fails too, because the family with 33 indices is among them.
  for (int32_t kind : {kTableRowFamilyAll, kTableAllRowsSlack}) {
    const Table t = build(kind, "DEM");
    EXPECT_EQ(t.result, 0);
    EXPECT_EQ(e.tpo->MSGLAST, 142);
    EXPECT_EQ(e.tpo->BLK.SLOTFREE, free_numbers);
  }
  // The limit applies to the family being listed, so TOTAL can still be built while DEM cannot.
  EXPECT_EQ(build(kTableRowFamilyAll, "TOTAL").result, -1);
}

TEST_F(ListTables, OutOfWorkMemoryAtEveryStepLeavesNoBlock) {
  int32_t ballast = 0;
  const int32_t words = static_cast<int32_t>(e.tpo->BLK.MEMFREE);
  // Takes nearly all the free memory, so the amount left for a build can be set exactly.
  ASSERT_EQ(setBlock(e.work, e.tpo, kTypeInt, words - 2, &ballast), 0);
  for (int32_t kind : {kTableSetAttributes, kTableAttributeAll, kTableRowFamilyAll,
                       kTableAllRowsAll, kTableAllScalarsAll}) {
    int32_t failures = 0;
    // Each turn leaves 40 words more, which moves the point of failure through the successive
    // steps of the build until it succeeds.
    for (int32_t spare = 0; spare <= 3000; spare += 40) {
      // Passing the number of the existing block changes its size, so there is one ballast block
      // throughout.
      ASSERT_EQ(setBlock(e.work, e.tpo, kTypeInt, words - 2 - spare, &ballast), 0);
      // Measured after the ballast is in place, since its size changes in each turn.
      const int32_t free_numbers = e.tpo->BLK.SLOTFREE;
      const int64_t free_words = e.tpo->BLK.MEMFREE;
      const Table t = build(kind, kind == kTableSetAttributes  ? "I"
                                  : kind == kTableRowFamilyAll ? "DEM"
                                                               : "X");
      if (t.result == 0) {
        ++failures;
        // Running out of memory leaves 0 here instead of the -1 that build() stored before the
        // call.
        EXPECT_EQ(e.tpo->MSGLAST, 0) << kind << " " << spare;
      }
      // Holds after success as well as failure, because build() gives back whatever the call
      // returned.
      EXPECT_EQ(e.tpo->BLK.SLOTFREE, free_numbers) << kind << " " << spare;
      EXPECT_EQ(e.tpo->BLK.MEMFREE, free_words) << kind << " " << spare;
    }
    // Without a single failure the loop would have tested nothing for this kind.
    EXPECT_GT(failures, 0) << kind;
    // The ballast still leaves the 3000 words of the last turn, which must be enough for the full
    // grid and shows that the failed builds did no lasting harm.
    EXPECT_EQ(build(kind, kind == kTableSetAttributes  ? "I"
                          : kind == kTableRowFamilyAll ? "DEM"
                                                       : "X")
                  .result,
              -1)
        << kind;
  }
}

}  // namespace
