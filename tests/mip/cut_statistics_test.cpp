// The cut statistics of a phase: counting by tag, the report through the model's log routine and
// the transfer into the MIP solution's counters; and the separation workspace's build, release
// and choice of flow-path rows.
#include "mip/context/cut_statistics.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "mip/context/separation_workspace.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "tests/mip_aid/tiny_mip.h"
#include "tests/support/model_fixture.h"

namespace {

int collect(void *, const char *text, void *lines) {
  static_cast<std::vector<std::string> *>(lines)->push_back(text);
  return 0;
}

struct CutReportTest : ModelFixture {
  std::vector<std::string> report(const CutStatistics &s) {
    std::vector<std::string> lines;
    EXPECT_EQ(ZKsetModelLogfunc(model, collect, &lines), 0);
    divbandb_cut_report(&s, model);
    EXPECT_EQ(ZKsetModelLogfunc(model, nullptr, nullptr), 0);
    return lines;
  }
};

TEST_F(CutReportTest, OnlyCliqueCutsGiveOneLineWithoutEmptyLines) {
  CutStatistics s;
  s.clique_cuts = 4;
  EXPECT_EQ(report(s), std::vector<std::string>{"\n Clique cuts added          :4"});
  CutStatistics planloc;
  planloc.planloc_cuts = 2;
  EXPECT_EQ(report(planloc), std::vector<std::string>{"\n Planloc cuts added         :2"});
}

TEST_F(CutReportTest, PairsShareOneLineAndTheOrderIsTheReportsOwn) {
  CutStatistics s;
  s.flow_cuts = 2;
  s.flos_cuts = 3;
  s.obj_cuts = 1;
  s.contra_cuts = 7;
  s.gomory_cuts = 9;
  s.mir_cuts = 5;
  s.flow_basis_cuts = 1;
  s.flos_basis_cuts = 1;
  s.ecardinality_cuts = 6;
  s.spare = 99;  // never printed
  const std::vector<std::string> expected = {
      "\n",
      "\n Contra cuts added          :7",
      "\n Obj cuts added             :1",
      "\n Flow cuts added            :5",
      "\n Flow cuts added            :2 (basis)",
      "\n MIR cuts added             :5",
      "\n Gomory cuts added          :9",
      "\n ECardinality cuts added    :6",
      "\n",
  };
  EXPECT_EQ(report(s), expected);
}

TEST_F(CutReportTest, NothingWithoutCutsOrWithoutALogRoutine) {
  EXPECT_TRUE(report(CutStatistics{}).empty());
  CutStatistics s;
  s.gub_cuts = 3;
  divbandb_cut_report(&s, model);  // no log routine: nothing happens
}

// A stored row cut counts under its tag's counter: the first exact match, nothing for others.
TEST(CutStatistics, RowCutsCountByExactTag) {
  const struct {
    const char *tag;
    uint32_t CutStatistics::*counter;
  } cases[] = {
      {"LATC", &CutStatistics::latice_cuts}, {"GMRY", &CutStatistics::mir_cuts},
      {"MIGC", &CutStatistics::disjun_cuts}, {"COFR", &CutStatistics::coef_cuts},
      {"GCDC", &CutStatistics::gcd_cuts},    {"LIFT", &CutStatistics::lift_cuts},
      {"COV", &CutStatistics::cover_cuts},   {"FLOS", &CutStatistics::flos_cuts},
      {"FLOW", &CutStatistics::flow_cuts},   {"FLOP", &CutStatistics::pflow_cuts},
  };
  for (const auto &c : cases) {
    CutStatistics s;
    EXPECT_EQ(divbandb_count_row_cut(&s, c.tag), 1) << c.tag;
    EXPECT_EQ(s.*c.counter, 1u) << c.tag;
  }
  for (const char *other :
       {"GMRY RU", "COVER", "GUB1", "gmry", "", static_cast<const char *>(nullptr)}) {
    CutStatistics s;
    const CutStatistics zero;
    EXPECT_EQ(divbandb_count_row_cut(&s, other), 0);
    EXPECT_EQ(std::memcmp(&s, &zero, sizeof s), 0);
  }
}

struct CutInfoTest : ModelFixture {
  void SetUp() override {
    ModelFixture::SetUp();
    ASSERT_EQ(model_alloc_mipsolution(model), 0);
  }
};

// The families that one information item reports are summed into its counter; the transfer adds
// to what the counters hold and works without a log routine.
TEST_F(CutInfoTest, CountersAddIntoTheMipSolution) {
  CutStatistics s;
  uint32_t *all = &s.obj_cuts;
  for (int k = 0; k < 28; ++k) all[k] = k + 1;
  model->mip_solution->cut_counts[kCutGomory] = 100;
  divbandb_cut_stats_to_info(&s, model);
  const int32_t *c = model->mip_solution->cut_counts;
  EXPECT_EQ(c[kCutObjective], 1);
  EXPECT_EQ(c[kCutContra], 2);
  EXPECT_EQ(c[kCutGubCover], 3);
  EXPECT_EQ(c[kCutLift], 4 + 20);  // lift + lift (basis)
  EXPECT_EQ(c[kCutFlowCover],
            5 + 21 + 7 + 6 + 22);                   // flow, flow (basis), pflow, flos, flos (basis)
  EXPECT_EQ(c[kCutGomory], 100 + 8 + 9 + 10 + 19);  // gomory, mir, disjun, disjun (basis)
  EXPECT_EQ(c[kCutGcd], 11 + 23);
  EXPECT_EQ(c[kCutClique], 13);
  EXPECT_EQ(c[kCutDisaggregation], 14);
  EXPECT_EQ(c[kCutPlantLocation], 15);
  EXPECT_EQ(c[kCutLattice], 16 + 24);
  EXPECT_EQ(c[kCutCoefReduction], 17 + 25);
  EXPECT_EQ(c[kCutKnapsackSurrogate], 18 + 26);
  EXPECT_EQ(c[kCutCardGub], 27 + 28);
}

TEST(CutInfo, NoMipSolutionNoChange) {
  CutStatistics s;
  s.obj_cuts = 1;
  divbandb_cut_stats_to_info(&s, nullptr);
}

// x0 + x1 + x2 - 4 y0 = 0 (a flow row on a variable-upper-bounded x0), x0 - 3 y0 <= 0,
// x1 + x2 <= 5, x0 + x1 + x2 + y0 <= 9.
DenseLp flow_rows() {
  return DenseLp{{{1, 1, 1, -4}, {1, 0, 0, -3}, {0, 1, 1, 0}, {1, 1, 1, 1}},
                 "ELLL",
                 {0, 0, 5, 9},
                 {0, 0, 0, 1},
                 {0, 0, 0, 0},
                 {3, 4, 4, 1},
                 1,
                 "CCCB"};
}

TEST(SeparationWorkspace, BuildSizesAndLayout) {
  TinyMip mip;
  ASSERT_EQ(mip.build(flow_rows()), 0);
  SeparationWorkspace ws;
  ASSERT_EQ(divbandb_sepwork_init(&ws, &mip.ctx, 0), 1);
  const int m = 4, n = 4, n_int = 1, a = m + 1;  // empty pool, extra 0: cut room m + 1
  EXPECT_EQ(ws.cut_room, a);
  EXPECT_EQ(ws.int_capacity,
            std::max(std::max(m + 1, a) + a + 5 * m + 4 * n, 2 * n + 3 * n_int + a + 1));
  EXPECT_EQ(ws.rows_plus_cols, m + n);
  EXPECT_EQ(ws.vub_link - ws.vlb_link, n + m);
  EXPECT_EQ(ws.row_link_c - ws.vlb_link, 3 * n + 4 * m);
  EXPECT_EQ(ws.row_used - ws.vlb_link, 4 * n + 6 * m + 1);
  EXPECT_EQ(ws.col_marks - ws.row_marks, m);
  EXPECT_EQ(ws.col_values - ws.row_rhs, m);
  EXPECT_EQ(ws.items - ws.col_list, n);
  EXPECT_EQ(ws.lower, mip.model->lower);
  for (int k = 0; k < ws.int_capacity; ++k) ASSERT_EQ(ws.int_block[k], 0);
  divbandb_sepwork_free(&ws);
  EXPECT_EQ(ws.row_marks, nullptr);
  EXPECT_EQ(ws.col_marks, nullptr);
  EXPECT_EQ(ws.vlb_link, nullptr);
  EXPECT_TRUE(ws.int_block.empty());
  divbandb_sepwork_free(&ws);  // a second release is harmless
}

// A cut room whose sizes pass the int range is refused, not wrapped into a short block.
TEST(SeparationWorkspace, RoomBeyondTheIntRangeIsRefused) {
  TinyMip mip;
  ASSERT_EQ(mip.build(flow_rows()), 0);
  SeparationWorkspace ws;
  EXPECT_EQ(divbandb_sepwork_init(&ws, &mip.ctx, 2147483600), 0);
  divbandb_sepwork_free(&ws);
}

// Room for more cuts: the int block grows as a build with that room would size it, keeping its
// contents in their places and zeroing the column scratch; a room already there changes nothing,
// and a room whose sizes pass the int range is refused with the workspace as it was.
TEST(SeparationWorkspace, CutRoomGrowsInPlaceOrIsRefused) {
  TinyMip mip;
  ASSERT_EQ(mip.build(flow_rows()), 0);
  SeparationWorkspace ws;
  ASSERT_EQ(divbandb_sepwork_init(&ws, &mip.ctx, 0), 1);
  const int m = 4, n = 4, n_int = 1;
  ws.vlb_link[2] = 3;
  ws.row_link_c[1] = 7;
  ws.col_scratch[0] = 5;
  const int room = ws.cut_room;
  EXPECT_EQ(divbandb_sepwork_grow_cut_room(&ws, &mip.ctx, 0), 1);
  EXPECT_EQ(ws.cut_room, room);
  EXPECT_EQ(ws.col_scratch[0], 5);
  ASSERT_EQ(divbandb_sepwork_grow_cut_room(&ws, &mip.ctx, 50), 1);
  const int a = 50 + m + 1;
  EXPECT_EQ(ws.cut_room, a);
  EXPECT_EQ(ws.int_capacity,
            std::max(std::max(m + 1, a) + a + 5 * m + 4 * n, 2 * n + 3 * n_int + a + 1));
  EXPECT_EQ(ws.vlb_link, ws.int_block.data());
  EXPECT_EQ(ws.vlb_link[2], 3);
  EXPECT_EQ(ws.row_link_c[1], 7);
  EXPECT_EQ(ws.col_scratch[0], 0);
  EXPECT_EQ(ws.row_used - ws.vlb_link, 4 * n + 6 * m + 1);
  const int *block = ws.vlb_link;
  EXPECT_EQ(divbandb_sepwork_grow_cut_room(&ws, &mip.ctx, 2147483600), 0);
  EXPECT_EQ(ws.cut_room, a);
  EXPECT_EQ(ws.vlb_link, block);
  divbandb_sepwork_free(&ws);
}

TEST(SeparationWorkspace, FlowPathRowsNeedMixedEntriesAndNoLonelyColumn) {
  TinyMip mip;
  ASSERT_EQ(mip.build(flow_rows()), 0);
  mip.ctx.lpdata.row_class.assign(5, 9);
  SeparationWorkspace ws;
  ASSERT_EQ(divbandb_sepwork_init(&ws, &mip.ctx, 0), 1);
  ws.vub_link[0] = 2;  // x0 has a variable upper bound (row 1)
  // Row 0: P_b = 1 (x0), P_o = 2, N_o = 1 (y0): an equation with both kinds on the plus side.
  // Row 3: P_b = 1, P_o = 3, but nothing negative: not a path. Rows 1 and 2 are too short.
  EXPECT_EQ(divbandb_select_flow_path_rows(&ws, &mip.ctx), 1);
  EXPECT_EQ(ws.flow_path_rows, std::vector<int>{0});
  EXPECT_EQ(ws.row_marks[0], kRowMarkFlowPath);
  EXPECT_EQ(ws.row_marks[3], 0);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(ws.list_block[k], 0);  // the row list is zeroed again

  // A variable-bound coefficient scaled by its bound makes x0 an ordinary column: without a
  // variable-upper-bounded entry the row is no path.
  ws.col_marks[0] = kColMarkScaledBound;
  EXPECT_EQ(divbandb_select_flow_path_rows(&ws, &mip.ctx), 0);
  EXPECT_TRUE(ws.flow_path_rows.empty());
  ws.col_marks[0] = 0;

  // Classes that never carry a path, and ignored rows, are no candidates.
  mip.ctx.lpdata.row_class[0] = 12;
  EXPECT_EQ(divbandb_select_flow_path_rows(&ws, &mip.ctx), 0);
  EXPECT_TRUE(ws.flow_path_rows.empty());
  divbandb_sepwork_free(&ws);
}

TEST(SeparationWorkspace, NoRowOfThreeEntriesNoFlowPathRows) {
  TinyMip mip;
  ASSERT_EQ(mip.build(DenseLp{
                {{1, -4, 0}, {0, 1, 1}}, "EL", {0, 1}, {0, 1, 0}, {0, 0, 0}, {4, 1, 4}, 1, "CBC"}),
            0);
  mip.ctx.lpdata.row_class.assign(3, 9);
  SeparationWorkspace ws;
  ASSERT_EQ(divbandb_sepwork_init(&ws, &mip.ctx, 0), 1);
  EXPECT_EQ(divbandb_select_flow_path_rows(&ws, &mip.ctx), 0);
  EXPECT_TRUE(ws.flow_path_rows.empty());
  divbandb_sepwork_free(&ws);
}

// x2 occurs only in row 0: a free column in no other row keeps the row out.
TEST(SeparationWorkspace, ColumnInNoOtherRowRejectsTheRow) {
  TinyMip mip;
  ASSERT_EQ(mip.build(DenseLp{{{1, 1, 1, -4}, {1, 1, 0, -3}},
                              "EL",
                              {0, 0},
                              {0, 0, 0, 1},
                              {0, 0, 0, 0},
                              {3, 4, 4, 1},
                              1,
                              "CCCB"}),
            0);
  mip.ctx.lpdata.row_class.assign(3, 9);
  SeparationWorkspace ws;
  ASSERT_EQ(divbandb_sepwork_init(&ws, &mip.ctx, 0), 1);
  ws.vub_link[0] = 2;
  EXPECT_EQ(divbandb_select_flow_path_rows(&ws, &mip.ctx), 0);
  EXPECT_TRUE(ws.flow_path_rows.empty());
  divbandb_sepwork_free(&ws);
}

}  // namespace
