// Solutions computed elsewhere loaded into a model (statuses, primal and dual values, solve
// information) and block structures given to a model.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/solution_records.h"
#include "tests/support/lp_fixture.h"
#include "tests/support/model_access.h"

namespace {

// Rows G, L, E, N over columns x0, x1:
//   r0: x0 + x1 >= 2,  r1: x0 - x1 <= 1,  r2: 2 x0 = 3,  r3: x1 (free row);
// costs (1, 2), constant 0.5.
LpData four_row_lp() {
  // Entries are stored column by column: column j owns positions begins[j] up to begins[j + 1] -
  // 1. Column 0 thus has rows 0, 1, 2 with values 1, 1, 2, and column 1 has rows 0, 1, 3 with 1,
  // -1, 1. The six entries are what the block structure test counts.
  LpData lp;
  lp.m = 4;
  lp.n = 2;
  lp.constant = 0.5;
  lp.costs = {1, 2};
  lp.rhs = {2, 1, 3, 0};
  lp.types = "GLEN";
  lp.begins = {0, 3, 6};
  lp.rows = {0, 1, 2, 0, 1, 3};
  lp.values = {1, 1, 2, 1, -1, 1};
  return lp;
}

// user_data must point to a std::string that outlives the registration; messages are appended, so
// a test that compares the whole text depends on everything logged since the string was last
// empty.
int collect_log(void *, const char *text, void *user_data) {
  *static_cast<std::string *>(user_data) += text;
  return 0;
}

struct SolutionLoadTest : ModelFixture {
  void SetUp() override {
    ModelFixture::SetUp();
    ASSERT_EQ(four_row_lp().load(model), 0);
    // Registered after the LP is loaded, so messages of that load cannot end up in log and the
    // exact comparisons in the block structure tests start from an empty string.
    ASSERT_EQ(ZKsetModelLogfunc(model, collect_log, &log), 0);
  }
  std::string log;
};

// A pair is accepted or refused as a whole as far as the model status goes; the error codes probe
// both ends of the accepted range, 2001 and 2383, and values outside it.
TEST_F(SolutionLoadTest, ModelStatusAndErrorCode) {
  struct Case {
    int status, error, rc;
  };
  const Case cases[] = {{14, 0, 0},   {1, 2001, 0},    {13, 0, 2025},   {8, 0, 2025},
                        {9, 0, 2025}, {2, 2500, 2025}, {2, 2000, 2025}, {7, 2383, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.status) + " " + std::to_string(c.error));
    // Each case starts from the pair (14, 0), so a value that a refused call leaves alone can be
    // told from one it stored. The casts are there because the function takes pointers to
    // non-const int.
    ASSERT_EQ(ZKloadModelStatus(model, const_cast<int *>(&cases[0].status),
                                const_cast<int *>(&cases[0].error)),
              0);
    int status = c.status, error = c.error;
    EXPECT_EQ(ZKloadModelStatus(model, &status, &error), c.rc);
    const bool error_accepted = c.error == 0 || (c.error >= 2001 && c.error <= 2383);
    // An error code outside the range leaves the 0 of the starting pair: after (2, 2500) the model
    // still has error 0 and status 14.
    EXPECT_EQ(model->last_solve_error, error_accepted ? c.error : 0);
    EXPECT_EQ(model->lp_solution->model_status, c.rc == 0 ? c.status : 14);
  }
  int status = 1, error = 0;
  EXPECT_EQ(ZKloadModelStatus(nullptr, &status, &error), 2010);
}

// The null arguments stand for objective, slacks and infeasibility; each is then derived from x
// and the loaded rows.
TEST_F(SolutionLoadTest, PrimalSolutionWithComputedSlacksObjectiveAndInfeasibility) {
  int status = 5;
  double x[] = {1, 0.5};
  ASSERT_EQ(ZKloadPrimalSolution(model, &status, nullptr, x, nullptr, nullptr), 0);
  const LpSolution *sol = model->lp_solution;
  EXPECT_EQ(sol->primal_status, 5);
  // Slacks b - a x: 2 - 1.5, 1 - 0.5, 3 - 2, 0 - 0.5.
  EXPECT_EQ(std::vector<double>(sol->slacks, sol->slacks + 4),
            (std::vector<double>{0.5, 0.5, 1, -0.5}));
  // The constant 0.5, then 1 * 1 for x0 and 2 * 0.5 for x1.
  EXPECT_DOUBLE_EQ(sol->pobj, 0.5 + 1 + 1);
  // The G row is short by 0.5 and the E row by 1; the L row holds and the N row counts nothing.
  EXPECT_DOUBLE_EQ(sol->pinfeas, 1.5);
  double out[2];
  ASSERT_EQ(ZKgetPrimalSolution(model, out), 0);
  EXPECT_EQ(out[1], 0.5);
}

// The same objective is checked through the direct evaluation and through a loaded solution, first
// linear and then with quadratic terms.
TEST_F(SolutionLoadTest, ObjectiveValueAtAPoint) {
  double x[] = {1, 0.5}, value = -1;
  ASSERT_EQ(ZKcalcObjFunc(model, x, &value), 0);
  EXPECT_DOUBLE_EQ(value, 0.5 + 1 + 1);
  // 1/2 * 4 x0^2 + 3 x0 x1 in the objective.
  int rows[] = {-1, -1}, cols1[] = {0, 0}, cols2[] = {0, 1};
  // Row -1 addresses the objective. The diagonal entry is halved, giving 0.5 * 4 * 1 = 2, while
  // the off-diagonal one counts in full, 3 * 1 * 0.5 = 1.5; with the linear 2.5 this makes 6.
  double values[] = {4, 3};
  ASSERT_EQ(ZKloadQCData(model, 2, rows, cols1, cols2, values), 0);
  ASSERT_EQ(ZKcalcObjFunc(model, x, &value), 0);
  EXPECT_DOUBLE_EQ(value, 2.5 + 2 + 1.5);
  int status = 1;
  ASSERT_EQ(ZKloadPrimalSolution(model, &status, nullptr, x, nullptr, nullptr), 0);
  EXPECT_DOUBLE_EQ(model->lp_solution->pobj, 6.0);

  // Reset to -1 before each refused call, because the output must be overwritten with 0 even when
  // the model or the point is null.
  value = -1;
  EXPECT_EQ(ZKcalcObjFunc(nullptr, x, &value), 2010);
  EXPECT_EQ(value, 0);
  value = -1;
  EXPECT_EQ(ZKcalcObjFunc(model, nullptr, &value), 2010);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(ZKcalcObjFunc(model, x, nullptr), 2010);
}

// The slacks deliberately do not match x: at the origin they would be 2, 1, 3, 0 and the
// infeasibility 5. The expected 0.85 therefore shows that given slacks are used as they are.
TEST_F(SolutionLoadTest, PrimalInfeasibilityFromGivenSlacks) {
  int status = 12;
  double x[] = {0, 0}, objective = 7;
  // G slack 0.5, L slack -0.25, E slack -0.1 at tolerance 1e-6.
  double slacks[] = {0.5, -0.25, -0.1, 4};
  EXPECT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_NLP_FEASTOL, 1e-6), 0);
  ASSERT_EQ(ZKloadPrimalSolution(model, &status, &objective, x, slacks, nullptr), 0);
  // A positive G slack, a negative L slack and an E slack of either sign count by their size: 0.5
  // + 0.25 + 0.1. The 4 of the free row adds nothing.
  EXPECT_DOUBLE_EQ(model->lp_solution->pinfeas, 0.85);
  EXPECT_EQ(model->lp_solution->pobj, 7);
  // A given infeasibility takes precedence over the sum from the slacks.
  double infeasibility = 3;
  ASSERT_EQ(ZKloadPrimalSolution(model, &status, &objective, x, slacks, &infeasibility), 0);
  EXPECT_EQ(model->lp_solution->pinfeas, 3);
}

// Loading primal status 13 also discards the dual side: the dual status 2 and the multipliers
// loaded just before are gone, yet y can still be read and holds zeros.
TEST_F(SolutionLoadTest, PrimalStatus13StartsAFreshRecord) {
  int status = 2, none = 13;
  double x[] = {1, 1}, y[] = {1, 2, 3, 4};
  ASSERT_EQ(ZKloadPrimalSolution(model, &status, nullptr, x, nullptr, nullptr), 0);
  ASSERT_EQ(ZKloadDualSolution(model, &status, nullptr, y, nullptr, nullptr), 0);
  ASSERT_EQ(ZKloadPrimalSolution(model, &none, nullptr, x, nullptr, nullptr), 0);
  EXPECT_EQ(model->lp_solution->primal_status, 13);
  EXPECT_NE(model->lp_solution->dual_status, 2);
  EXPECT_EQ(model->lp_solution->y[3], 0);
}

TEST_F(SolutionLoadTest, RefusedPrimalStatusKeepsTheEarlierSolution) {
  int status = 2, bad = 14;
  double x[] = {1, 1};
  ASSERT_EQ(ZKloadPrimalSolution(model, &status, nullptr, x, nullptr, nullptr), 0);
  EXPECT_EQ(ZKloadPrimalSolution(model, &bad, nullptr, x, nullptr, nullptr), 2025);
  EXPECT_EQ(model->lp_solution->primal_status, 2);
  EXPECT_EQ(ZKloadPrimalSolution(model, &status, nullptr, nullptr, nullptr, nullptr), 2010);
}

// Unlike the primal tests, everything is supplied here, so the values must arrive unchanged; the
// refusals cover a bad status, null multipliers and a call made in the query state.
TEST_F(SolutionLoadTest, DualSolution) {
  int status = 2, bad = 7;
  double y[] = {1, 2, 3, 4}, dj[] = {5, 6}, dobj = 9, dinf = 0.5;
  ASSERT_EQ(ZKloadDualSolution(model, &status, &dobj, y, dj, &dinf), 0);
  const LpSolution *sol = model->lp_solution;
  EXPECT_EQ(std::vector<double>(sol->y, sol->y + 4), (std::vector<double>{1, 2, 3, 4}));
  EXPECT_EQ(std::vector<double>(sol->dj, sol->dj + 2), (std::vector<double>{5, 6}));
  EXPECT_EQ(sol->dobj, 9);
  EXPECT_EQ(sol->dinfeas, 0.5);
  EXPECT_EQ(ZKloadDualSolution(model, &bad, &dobj, y, dj, &dinf), 2025);
  EXPECT_EQ(ZKloadDualSolution(model, &status, &dobj, nullptr, dj, &dinf), 2010);
  set_query_state(model, 1);  // as inside a callback
  EXPECT_EQ(ZKloadDualSolution(model, &status, &dobj, y, dj, &dinf), 2015);
  set_query_state(model, 0);
}

// The values go in through one call and are read back one item at a time. The method does not come
// back as loaded: 3 reads as 2.
TEST_F(SolutionLoadTest, SolutionInfoLandsOnTheInformationItems) {
  int method = 3, sim = 10, bar = 20, nlp = 30, pstat = 5, dstat = 6, bstat = 14;
  double pobj = 1.5, dobj = 2.5, pinf = 0.1, dinf = 0.2;
  ASSERT_EQ(ZKloadSolutionInfo(model, &method, nullptr, &sim, &bar, &nlp, &pstat, &dstat, &bstat,
                               &pobj, &dobj, &pinf, &dinf),
            0);
  struct IntItem {
    int item, expected;
  };
  for (IntItem c :
       {IntItem{ZK_IINFO_METHOD, 2}, IntItem{ZK_IINFO_SIM_ITER, 10}, IntItem{ZK_IINFO_BAR_ITER, 20},
        IntItem{ZK_IINFO_NLP_ITER, 30}, IntItem{ZK_IINFO_PRIMAL_STATUS, 5},
        IntItem{ZK_IINFO_DUAL_STATUS, 6}, IntItem{ZK_IINFO_BASIC_STATUS, 14}}) {
    int value = -1;
    EXPECT_EQ(ZKgetInfo(model, c.item, &value), 0) << c.item;
    EXPECT_EQ(value, c.expected) << c.item;
  }
  // The same getter serves integer and floating-point items, so the type of the variable passed
  // must fit the item asked for.
  double value = 0;
  ASSERT_EQ(ZKgetInfo(model, ZK_DINFO_DINFEAS, &value), 0);
  EXPECT_EQ(value, 0.2);
  // Absent values are left alone.
  ASSERT_EQ(ZKloadSolutionInfo(model, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr, nullptr, nullptr, nullptr),
            0);
  // The 10 from the first call survives a call in which every value is null.
  EXPECT_EQ(model->lp_solution->sim_iters, 10);
  set_query_state(model, 1);
  EXPECT_EQ(ZKloadSolutionInfo(model, &method, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr, nullptr, nullptr, nullptr),
            2015);
  set_query_state(model, 0);
}

// ---- Block structures ------------------------------------------------------------------------

std::vector<int> list_of(const BlockStructure *b, int kind, int block, const int32_t *counts) {
  // A block without members has a null list, which becomes an empty vector here; otherwise
  // counts[block] is the list's length.
  const int32_t *list = b->block_lists[kind][block];
  return list ? std::vector<int>(list, list + counts[block]) : std::vector<int>();
}

// Block numbers are given per row and per column; the model builds the member lists in ascending
// order from them. Both columns are in block 1, so block 0 has rows but no column list.
TEST_F(SolutionLoadTest, BlockStructureListsRowsColumnsAndNonzeros) {
  int rows[] = {1, 0, 1, 2}, cols[] = {1, 1};
  ASSERT_EQ(ZKloadBlockStructure(model, 3, rows, cols, 4), 0);
  const BlockStructure *b = model->block_structure;
  EXPECT_EQ(b->num_blocks, 3);
  EXPECT_EQ(b->type, 4);
  EXPECT_EQ(list_of(b, kBlockRowList, 1, b->rows_per_block), (std::vector<int>{0, 2}));
  EXPECT_EQ(list_of(b, kBlockRowList, 0, b->rows_per_block), (std::vector<int>{1}));
  EXPECT_EQ(list_of(b, kBlockColList, 1, b->cols_per_block), (std::vector<int>{0, 1}));
  EXPECT_EQ(b->block_lists[kBlockColList][0], nullptr);
  // Entries are counted under the block of their column: all six go to block 1, although rows 1
  // and 3 belong to blocks 0 and 2.
  EXPECT_EQ(std::vector<int>(b->nz_per_block, b->nz_per_block + 3), (std::vector<int>{0, 6, 0}));
  EXPECT_EQ(log, "\nLoaded block stage structure...");
  int got_rows[4], got_cols[2], blocks = 0, type = 0;
  ASSERT_EQ(ZKgetBlockStructure(model, &blocks, got_rows, got_cols, &type), 0);
  EXPECT_EQ(std::vector<int>(got_rows, got_rows + 4), (std::vector<int>{1, 0, 1, 2}));
}

// Block numbers run from 0 to blocks - 1, so with two blocks both 2 and -1 are refused with 2012,
// while a bad block count or type gives 2025.
TEST_F(SolutionLoadTest, BlockStructureRefusalsLeaveNone) {
  struct Case {
    int blocks, type, row0, rc;
  };
  const Case cases[] = {
      {2, 7, 0, 2025}, {0, 1, 0, 2025}, {2, -1, 0, 2025}, {2, 1, 2, 2012}, {2, 1, -1, 2012}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.blocks) + " " + std::to_string(c.type));
    int good_rows[] = {0, 0, 1, 1}, cols[] = {0, 1};
    // A valid structure is in place before each refusal, so the null pointer afterwards proves
    // that a failed load drops the earlier one.
    ASSERT_EQ(ZKloadBlockStructure(model, 2, good_rows, cols, 0), 0);
    // Removes the success message of the valid load, leaving just the failure text to compare.
    log.clear();
    int rows[] = {c.row0, 0, 1, 1};
    EXPECT_EQ(ZKloadBlockStructure(model, c.blocks, rows, cols, c.type), c.rc);
    EXPECT_EQ(model->block_structure, nullptr);
    EXPECT_EQ(log,
              "\nFailed to load block stage structure (error: " + std::to_string(c.rc) + ")...");
  }
  int rows[] = {0, 0, 0, 0};
  EXPECT_EQ(ZKloadBlockStructure(model, 1, rows, nullptr, 0), 2010);
}

// Stage s covers the indices from begin[s] up to but not including begin[s + 1], so each array has
// one entry more than there are stages: with {0, 3, 5}, row 3 is the first of stage 1.
TEST(TemporalBlockStructure, StagesFromBeginArrays) {
  int error = 0;
  SolverEnv *env = ZKcreateEnv(&error, nullptr);
  SolverModel *model = ZKcreateModel(env, &error);
  // 5 rows and 6 columns, no entries.
  LpData lp;
  lp.m = 5;
  lp.n = 6;
  lp.costs.assign(6, 0.0);
  lp.rhs.assign(5, 0.0);
  lp.types = "LLLLL";
  // Seven equal offsets describe six empty columns; the stages depend on the dimensions alone.
  lp.begins.assign(7, 0);
  ASSERT_EQ(lp.load(model), 0);
  int row_begin[] = {0, 3, 5}, col_begin[] = {0, 4, 6};
  ASSERT_EQ(ZKloadTemporalBlockStructure(model, 2, row_begin, col_begin, 2), 0);
  const BlockStructure *b = model->block_structure;
  EXPECT_EQ(std::vector<int>(b->row_block, b->row_block + 5), (std::vector<int>{0, 0, 0, 1, 1}));
  EXPECT_EQ(std::vector<int>(b->col_block, b->col_block + 6), (std::vector<int>{0, 0, 0, 0, 1, 1}));
  EXPECT_EQ(std::vector<int>(b->row_stage_begin, b->row_stage_begin + 3),
            (std::vector<int>{0, 3, 5}));
  EXPECT_EQ(std::vector<int>(b->col_stage_begin, b->col_stage_begin + 3),
            (std::vector<int>{0, 4, 6}));
  // Ranges beyond the model are clipped; a row no range covers is refused.
  int wide_rows[] = {-2, 3, 9}, short_cols[] = {0, 4, 5};
  // Clipped to the five rows, -2 to 3 covers rows 0 to 2 and 3 to 9 covers rows 3 and 4, so every
  // row has a stage.
  EXPECT_EQ(ZKloadTemporalBlockStructure(model, 2, wide_rows, col_begin, 2), 0);
  // The last column range ends at 5, which leaves column 5 without a stage.
  EXPECT_EQ(ZKloadTemporalBlockStructure(model, 2, row_begin, short_cols, 2), 2012);
  EXPECT_EQ(model->block_structure, nullptr);
  EXPECT_EQ(ZKloadTemporalBlockStructure(model, 0, row_begin, col_begin, 2), 2025);
  // Loads a valid structure again, so that the null check after the negative stage count has
  // something to lose.
  EXPECT_EQ(ZKloadTemporalBlockStructure(model, 2, row_begin, col_begin, 2), 0);
  EXPECT_EQ(ZKloadTemporalBlockStructure(model, -1, row_begin, col_begin, 2), 2025);
  EXPECT_EQ(model->block_structure, nullptr);
  EXPECT_EQ(ZKloadTemporalBlockStructure(model, 2, nullptr, col_begin, 2), 2010);
  ZKdeleteEnv(&env);
}

}  // namespace
