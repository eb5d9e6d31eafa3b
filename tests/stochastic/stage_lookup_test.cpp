// The stage of a row or column, the block position of a random entry with its core value, and
// the distribution-name table in both directions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/stochastic/staged_core.h"

namespace {

using StageLookup = StagedCore;

// The starts {0, 3, 5} are half-open ranges: stage 0 holds rows 0 to 2 and stage 1 rows 3 and 4,
// so row 5 has no stage. A kind of 0 in the table reads col_stage instead, where a stored -1 gives
// the same answer as an index out of range.
TEST_F(StageLookup, StageOfAnIndexComesFromTheStartsOrTheStageArrays) {
  StocStructure st;
  st.stage_count = 2;
  st.row_stage_start = {0, 3, 5};
  st.row_stage = {1, 1, 1, 0, 0};  // not read while the starts are set
  st.col_stage = {0, 1, -1};
  struct Case {
    int index, kind, expected;
  } cases[] = {
      {0, kStageOfRow, 0},  {2, kStageOfRow, 0},   {3, kStageOfRow, 1}, {4, kStageOfRow, 1},
      {5, kStageOfRow, -1}, {-1, kStageOfRow, -1}, {1, 0, 1},           {2, 0, -1},
      {3, 0, -1},           {-2, 0, -1},
  };
  for (const Case &c : cases)
    EXPECT_EQ(spexio_stage_of_index(&st, c.index, c.kind), c.expected)
        << c.index << " kind " << c.kind;
  // Without starts the lookup falls back to row_stage. Row 0 has stage 1 there but stage 0 by the
  // starts, so the answer shows which source was read.
  st.row_stage_start.clear();
  EXPECT_EQ(spexio_stage_of_index(&st, 0, kStageOfRow), 1);
  st.row_stage.clear();
  EXPECT_EQ(spexio_stage_of_index(&st, 0, kStageOfRow), -1);
}

// The expected core values follow from two_stages: column 3 has bounds [3, 13], row 4 has
// right-hand side 5, and the entries (4, 1) and (2, 1) are 7 and 4.
TEST_F(StageLookup, PositionsReportTheirCoreValues) {
  two_stages();
  struct Case {
    int stage, row, col;
    int block, local, kind;
    double core_value;
  } cases[] = {
      {1, -3, 3, 2, 1, -3, 13},  // upper bound of column 3
      {1, -1, 3, 2, 1, -1, 13},  // a fixed value reads the upper bound too
      {1, -2, 3, 2, 1, -2, 3},  {0, -4, 1, 0, 1, -4, 1},
      {1, 4, -5, 2, 1, -5, 5},  {1, 4, 1, 1, -1, 0, 7},    // coefficient of the off-diagonal block
      {0, 2, 1, 0, -1, 0, 4},   {1, 7, -8, 7, 7, -8, -1},  // a parameter reference has no core
                                                           // value
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.row << ", " << c.col);
    // The block, local and kind start at values the table does not expect, so an output left
    // unwritten shows up.
    int block = -1, local = -2;
    int8_t kind = 9;
    double value = -1;
    ASSERT_EQ(spexio_block_position(s, c.stage, c.row, c.col, &block, &local, &kind, &value), 0);
    EXPECT_EQ(block, c.block);
    // A local of -1 in the table means that the position within the block is not compared.
    if (c.local >= 0) {
      EXPECT_EQ(local, c.local);
    }
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(value, c.core_value);
  }
  int block = 0, local = 0;
  int8_t kind = 0;
  // Row 4 has entries in columns 1 and 3 only, so column 2 is not found and local comes back as
  // -1. The value pointer may be null.
  EXPECT_EQ(spexio_block_position(s, 1, 4, 2, &block, &local, &kind, nullptr), 2310);
  EXPECT_EQ(local, -1);
  EXPECT_EQ(spexio_block_position(s, 1, -4, -8, &block, &local, &kind, nullptr), 2015);
}

// The words are case-sensitive, as "normal" gets the code of an unknown word, and section 19 gives
// DISCRETE, LINTRAN and NORMAL other codes. Those codes do not lead back to their words: 703, 709
// and 710 all read "UNKNOWN".
TEST_F(StageLookup, DistributionWordsAndCodes) {
  struct Word {
    const char *word;
    int section, code;
  } words[] = {
      {"NORMAL", 0, 811},  {"normal", 0, 711},          {"DISCRETE", 0, 702},  {"UNIFORM", 5, 816},
      {"LINTRAN", 0, 711}, {"UNKNOWN", 0, 711},         {"DISCRETE", 19, 703}, {"LINTRAN", 19, 709},
      {"NORMAL", 19, 710}, {"STABLE_PARETIAN", 0, 813},
  };
  for (const Word &w : words)
    EXPECT_EQ(spexio_distribution_code(w.word, w.section), w.code) << w.word << " " << w.section;
  struct Name {
    int code;
    const char *word;
  } names[] = {
      {811, "NORMAL"},  {702, "DISCRETE"}, {701, "BINOMIAL"}, {818, "WILCOXON"}, {703, "UNKNOWN"},
      {709, "UNKNOWN"}, {710, "UNKNOWN"},  {711, "UNKNOWN"},  {0, "UNKNOWN"},
  };
  for (const Name &n : names) {
    char text[32] = "x";
    EXPECT_EQ(spexio_distribution_name(n.code, text), 0);
    EXPECT_STREQ(text, n.word) << n.code;
  }
}

}  // namespace
