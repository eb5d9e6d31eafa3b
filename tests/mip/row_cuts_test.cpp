// The row cut separator's two-variable rows (class 12): a tight row x <= 5 y is combined with the
// tight partner rows of y and of x so that both columns cancel, and the combined row goes to the
// flow covers; a row with any column outside the block being solved is left alone. Every cut
// stored holds for every integer point (the enumeration oracle).
#include "mip/cuts/row_cuts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mip/cuts/separation_dispatcher.h"
#include "mip/cuts/separation_row_loop.h"
#include "tests/mip/cut_round_fixture.h"
#include "tests/mip_aid/validity_oracle.h"

namespace {

enum { kX, kY, kX3, kX4, kY3, kY4, kW, kF, kCols };
enum { kVubRow, kPartnerOfY, kPartnerOfX, kRows = 5 };

// x - 5 y + f <= 0 (f fixed at 0), 5 y + 5 w = 5, x - x3 - x4 >= 0, x3 <= 3 y3, x4 <= 3 y4;
// x in [0, 4], gains 4 on x3 and x4, costs 2 on y, 10 on y3 and y4, 1 on w. At the relaxation's
// point x = 4 and y = 0.8 the first row is tight, and so are its partners: the row of y and
// the row of x combine into x3 + x4 + 5 w <= 5.
DenseLp two_variable_model() {
  DenseLp lp;
  lp.a = {{1, -5, 0, 0, 0, 0, 0, 1},
          {0, 5, 0, 0, 0, 0, 5, 0},
          {1, 0, -1, -1, 0, 0, 0, 0},
          {0, 0, 1, 0, -3, 0, 0, 0},
          {0, 0, 0, 1, 0, -3, 0, 0}};
  lp.types = "LEGLL";
  lp.rhs = {0, 5, 0, 0, 0};
  lp.costs = {0, 2, -4, -4, 10, 10, 1, 0};
  lp.lower.assign(kCols, 0);
  lp.upper = {4, 1, 3, 3, 1, 1, 1, 0};
  lp.var_types = "CBCCBBBC";
  return lp;
}

TEST(RowCuts, TwoVariableRowCombinesItsPartnerRows) {
  const struct {
    const char *name;
    int blocks;      // 0: none; else two blocks, the first being solved
    int block_of_f;  // the block of the fixed column f
    bool combined;
  } cases[] = {{"no blocks", 0, 0, true},
               {"fixed column in the solved block", 2, 1, true},
               {"fixed column in another block", 2, 2, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    CutRoundFixture f;
    f.build(two_variable_model());
    if (::testing::Test::HasFatalFailure()) return;
    MipBnbContext &ctx = f.mip.ctx;
    ASSERT_EQ(ctx.lpdata.row_class[kVubRow], kRowVariableBound);
    BnbBlockState &b = ctx.blocks;
    b.block_count = c.blocks;
    b.cur_block = c.blocks ? 0 : -1;
    b.col_block.assign(kCols, 1);
    b.col_block[kF] = c.block_of_f;
    for (int i = 0; i < kRows; ++i) f.ws.special_rows[i] = i;
    f.ws.special_rows_a = kRows, f.ws.special_rows_b = 0, f.ws.special_rows_c = 0;
    int round_cuts = 0, reserved = 0, room = 100, reserve = 0, dispatch = 0, err = 0;
    const SeparationCall call = f.call(&round_cuts, &reserved, &room, &reserve, &dispatch, &err,
                                       kRoundAllBits & ~kCutBitFlowPaths);
    EXPECT_EQ(divbandb_row_cuts(call, 0, 0), 0);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(round_cuts, c.combined ? 1 : 0);
    EXPECT_EQ(f.ws.row_used[kPartnerOfY], c.combined ? 1 : 0);
    EXPECT_EQ(f.ws.row_used[kPartnerOfX], c.combined ? 1 : 0);
    EXPECT_EQ(oracle_check_pool(f.mip, f.mip.lower(), f.mip.upper()), "");
  }
}

// x1 + x2 + 10 y = 10 with x1 in [0, 5], x2 in [0, 6], y binary: y = 1 empties the row and y = 0
// fills both columns to at least 4 and 5. The relaxation's point x1 = 5, x2 = 0, y = 0.5 breaks
// x1 <= 5 - 5 y of the 'L' reading and x2 >= 5 - 5 y of the 'G' reading; an equation gets both,
// a 'G' row only the second. Both hold for every integer point (the enumeration oracle).
// The same holds for the separation pass's row loop.
TEST(RowCuts, OneBinaryCutsTakeBothReadingsOfATwoSidedRow) {
  const struct {
    char type;
    bool row_loop;
    int cuts;
  } cases[] = {{'E', false, 2}, {'G', false, 1}, {'E', true, 2}, {'G', true, 1}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(1, c.type) + (c.row_loop ? " row loop" : " row cuts"));
    DenseLp lp;
    lp.a = {{1, 1, 10}};
    lp.types = std::string(1, c.type);
    lp.rhs = {10};
    lp.costs = {-1, 1, 0.01};
    lp.lower = {0, 0, 0};
    lp.upper = {5, 6, 1};
    lp.var_types = "CCB";
    CutRoundFixture f;
    f.build(lp);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_NEAR(f.mip.ctx.relax.snapshot.x[2], 0.5, 1e-9);
    f.ws.special_rows[0] = 0;
    f.ws.special_rows_a = 1, f.ws.special_rows_b = 0, f.ws.special_rows_c = 0;
    int round_cuts = 0, reserved = 0, room = 100, reserve = 0, dispatch = 0, err = 0;
    const SeparationCall call = f.call(&round_cuts, &reserved, &room, &reserve, &dispatch, &err,
                                       kRoundAllBits & ~kCutBitFlowPaths);
    if (c.row_loop) {
      int first_integer = 0;
      divbandb_separation_row_loop(call, -1, 0, &first_integer);
    } else {
      divbandb_row_cuts(call, 0, 0);
    }
    EXPECT_EQ(err, 0);
    EXPECT_EQ(round_cuts, c.cuts);
    EXPECT_EQ(f.stats.disagg_cuts, c.cuts);
    EXPECT_EQ(f.ws.row_used[0], 1);
    EXPECT_EQ(oracle_check_pool(f.mip, f.mip.lower(), f.mip.upper()), "");
  }
}

}  // namespace
