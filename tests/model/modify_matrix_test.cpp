// Matrix coefficients and column storage: ZKmodifyAj and ZKdeleteAj (entries in row order, the
// nonlinear positions following, later columns moved only for a shortfall), the free slots that
// ZKaddEmptySpacesAcolumns reserves, and the room ZKsetProbAllocSizes sets.
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <vector>

#include "core/alloc.h"
#include "model/load_linear.h"
#include "model/modify.h"
#include "model/solution_records.h"
#include "simplex/simplex_work.h"
#include "tests/support/lp_fixture.h"
#include "tests/support/model_builder.h"

namespace {

// Rows 0..7 (all 'L', rhs 10); column 0 holds rows 2, 5, 7; column 1 holds rows 1, 3.
LpData sparse_lp() {
  LpData lp;
  lp.m = 8;
  lp.n = 2;
  lp.costs = {1, 1};
  lp.rhs = std::vector<double>(8, 10.0);
  lp.types = "LLLLLLLL";
  lp.begins = {0, 3, 5};
  lp.values = {2, 5, 7, 1, 3};
  lp.rows = {2, 5, 7, 1, 3};
  return lp;
}

struct MatrixTest : ModelFixture {
  void SetUp() override {
    ModelFixture::SetUp();
    ASSERT_EQ(sparse_lp().load(model), 0);
  }
  // Column j as (row, value) pairs.
  std::vector<std::pair<int, double>> column(int j) const {
    std::vector<std::pair<int, double>> entries;
    for (int k = model->col_begin[j]; k < model->col_begin[j] + model->col_len[j]; ++k)
      entries.emplace_back(model->a_rows[k], model->a_values[k]);
    return entries;
  }
  using Entries = std::vector<std::pair<int, double>>;
  // Column 0's rows 5 and 7 are nonlinear entries (slot offsets 1 and 2), with room for ten
  // nonlinear entries.
  void make_nonlinear() {
    const int begins[2] = {0, 2}, counts[2] = {2, 0}, rows[2] = {5, 7};
    ASSERT_EQ(ZKloadNLPData(model, begins, counts, nullptr, rows, 0, nullptr, nullptr), 0);
    ASSERT_EQ(ZKsetProbAllocSizes(model, -1, -1, -1, -1, -1, 10), 0);
    ASSERT_EQ(model->nlp_slot_pos[0], 1);
    ASSERT_EQ(model->nlp_slot_pos[1], 2);
  }
};

TEST_F(MatrixTest, NewRowsLandInRowOrderAndListedRowsTakeTheirValues) {
  const int rows[3] = {6, 2, 0};
  const double values[3] = {60, 20, 1};
  ASSERT_EQ(ZKmodifyAj(model, 0, 3, rows, values), 0);
  EXPECT_EQ(column(0), (Entries{{0, 1}, {2, 20}, {5, 5}, {6, 60}, {7, 7}}));
  EXPECT_EQ(column(1), (Entries{{1, 1}, {3, 3}})) << "the later column moved intact";
  EXPECT_EQ(model->num_nz, 7);
  // Values NULL store 0 in the listed entries, which stay entries.
  const int row = 6;
  ASSERT_EQ(ZKmodifyAj(model, 0, 1, &row, nullptr), 0);
  EXPECT_EQ(column(0)[3], std::make_pair(6, 0.0));
  EXPECT_EQ(model->num_nz, 7);
}

TEST_F(MatrixTest, AColumnWithoutFreeSlotsMovesTheLaterColumnsByTheShortfallOnly) {
  const int extra[2] = {0, 3};
  ASSERT_EQ(ZKaddEmptySpacesAcolumns(model, extra), 0);
  EXPECT_EQ(model->col_begin[2] - model->col_begin[1], 5) << "column 1 holds 3 free slots";
  const int32_t begin1 = model->col_begin[1];
  const int rows[2] = {0, 4};
  const double values[2] = {1, 4};
  ASSERT_EQ(ZKmodifyAj(model, 1, 2, rows, values), 0);
  EXPECT_EQ(model->col_begin[1], begin1) << "free slots were used; nothing moved";
  EXPECT_EQ(column(1), (Entries{{0, 1}, {1, 1}, {3, 3}, {4, 4}}));
  ASSERT_EQ(ZKmodifyAj(model, 0, 1, rows, values), 0);
  EXPECT_EQ(model->col_begin[1], begin1 + 1);
  EXPECT_EQ(column(1), (Entries{{0, 1}, {1, 1}, {3, 3}, {4, 4}}));
}

TEST_F(MatrixTest, InsertionsMoveTheNonlinearPositionsSoTheyNameTheSameRows) {
  make_nonlinear();
  const int row = 3;
  const double value = 3.0;
  ASSERT_EQ(ZKmodifyAj(model, 0, 1, &row, &value), 0);
  // Rows 2, 3, 5, 7: the nonlinear entries 5 and 7 now sit at offsets 2 and 3.
  EXPECT_EQ(model->nlp_slot_pos[0], 2);
  EXPECT_EQ(model->nlp_slot_pos[1], 3);
}

TEST_F(MatrixTest, RefusalsLeaveTheColumnAndTheCallersRowsAlone) {
  const int rows[3] = {6, 0, 6};
  EXPECT_EQ(ZKmodifyAj(model, 0, 3, rows, nullptr), ZKERR_INDEX_DUPLICATE);
  EXPECT_EQ(rows[0], 6);
  EXPECT_EQ(ZKmodifyAj(model, 2, 1, rows, nullptr), ZKERR_INDEX_OUT_OF_RANGE);
  const int bad[2] = {0, 8};
  EXPECT_EQ(ZKmodifyAj(model, 0, 2, bad, nullptr), ZKERR_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(ZKmodifyAj(model, 0, 1, nullptr, nullptr), ZKERR_NULL_POINTER);
  EXPECT_EQ(column(0), (Entries{{2, 2}, {5, 5}, {7, 7}}));
  // A row already in the column and listed twice takes the last value.
  const int twice[2] = {5, 5};
  const double values[2] = {1, 2};
  ASSERT_EQ(ZKmodifyAj(model, 0, 2, twice, values), 0);
  EXPECT_EQ(column(0), (Entries{{2, 2}, {5, 2}, {7, 7}}));
}

TEST_F(MatrixTest, ACoefficientChangeReleasesTheWorkAndKeepsTheBasisAsAStart) {
  int status = 0;
  ASSERT_EQ(ZKoptimize(model, 2, &status), 0);
  ASSERT_NE(model->simplex_work, nullptr);
  ASSERT_EQ(modify_set_coefficient(model, 4, 1, 2.0), 0);
  EXPECT_EQ(model->simplex_work, nullptr);
  EXPECT_EQ(model->lp_solution->basis_status, kSolStatusDataChanged);
  EXPECT_EQ(model->cut_pool_in_sync, 0);
  EXPECT_EQ(column(1), (Entries{{1, 1}, {3, 3}, {4, 2}}));
  EXPECT_EQ(modify_set_coefficient(model, 8, 1, 2.0), ZKERR_INDEX_OUT_OF_RANGE);
}

// min -x - y + z over x + 2y + z <= 4, 3x + y <= 6, x + y <= 10 (columns x, y, z; the optimum
// x = 1.6, y = 1.2 has both x and y basic, z nonbasic at 0, objective -2.8).
LpData kept_work_lp() {
  LpData lp;
  lp.m = 3;
  lp.n = 3;
  lp.costs = {-1, -1, 1};
  lp.rhs = {4, 6, 10};
  lp.types = "LLL";
  lp.begins = {0, 3, 6, 7};
  lp.values = {1, 3, 1, 2, 1, 1, 1};
  lp.rows = {0, 1, 2, 0, 1, 2, 0};
  return lp;
}

struct KeptWorkTest : ModelFixture {
  double objective() {
    std::vector<double> x(3);
    EXPECT_EQ(ZKgetSolution(model, 11, x.data()), 0);
    return -x[0] - x[1] + x[2];
  }
};

// A change of the values of entries the column holds goes into the kept simplex work and its
// engine, whose re-solve must find the new optimum; a value that becomes zero leaves the work's
// column and releases the work.
TEST_F(KeptWorkTest, AnInPlaceValueChangeKeepsTheWorkAndTheReSolveFindsTheNewOptimum) {
  struct Case {
    const char *what;
    int col, row;
    double value;
    bool kept;
    double objective;
  };
  const Case cases[] = {
      {"basic column, binding row", 0, 1, 1.0, true, -4.0},
      {"basic column, other binding row", 0, 0, 2.0, true, -2.0},
      {"nonbasic column", 2, 0, 5.0, true, -2.8},
      {"nonbasic column made attractive", 2, 0, -3.0, true, -6.0 + 8.0 / 3.0},
      {"entry set to zero", 1, 0, 0.0, false, -6.0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    ASSERT_EQ(kept_work_lp().load(model), 0);
    // The first change sorts the columns' entries, which releases the work: sorted beforehand.
    ASSERT_EQ(load_sort_columns(model), 0);
    int status = 0;
    ASSERT_EQ(ZKoptimize(model, 2, &status), 0);
    EXPECT_NEAR(objective(), -2.8, 1e-9);
    ASSERT_NE(model->simplex_work, nullptr);
    ASSERT_EQ(modify_set_coefficient(model, c.row, c.col, c.value), 0);
    EXPECT_EQ(model->simplex_work != nullptr, c.kept);
    EXPECT_EQ(model->lp_solution->basis_status, kSolStatusDataChanged);
    for (const int method : {2, 1}) {
      ASSERT_EQ(ZKoptimize(model, method, &status), 0);
      EXPECT_NEAR(objective(), c.objective, 1e-9) << "method " << method;
    }
  }
}

TEST_F(MatrixTest, DeletionsCloseUpTheColumnAndItsNonlinearPositions) {
  make_nonlinear();
  const int none[2] = {0, 4};
  ASSERT_EQ(ZKdeleteAj(model, 0, 2, none), 0);
  EXPECT_EQ(column(0), (Entries{{2, 2}, {5, 5}, {7, 7}}));
  EXPECT_EQ(model->status, kModelStatusLoaded);
  const int rows[3] = {5, 2, 5};
  ASSERT_EQ(ZKdeleteAj(model, 0, 3, rows), 0);
  EXPECT_EQ(column(0), (Entries{{7, 7}}));
  EXPECT_EQ(model->num_nz, 3);
  EXPECT_EQ(model->nlp_col_len[0], 1);
  EXPECT_EQ(model->nlp_slot_pos[0], 0) << "row 7 moved to offset 0";
  EXPECT_EQ(model->nlp_row_count[5], 0);
  EXPECT_EQ(model->nlp_nz, 1);
  const int last = 7;
  ASSERT_EQ(ZKdeleteAj(model, 0, 1, &last), 0);
  EXPECT_EQ(model->num_nlp_vars, 0) << "the column lost its last nonlinear entry";
  EXPECT_EQ(ZKdeleteAj(model, 0, 1, nullptr), ZKERR_NULL_POINTER);
}

TEST_F(MatrixTest, ReservedSlotsAlreadyFreeChangeNothing) {
  const int extra[2] = {2, 0};
  ASSERT_EQ(ZKaddEmptySpacesAcolumns(model, extra), 0);
  const int32_t storage = model->nz_storage;
  const int32_t begin1 = model->col_begin[1];
  ASSERT_EQ(ZKaddEmptySpacesAcolumns(model, extra), 0);
  EXPECT_EQ(model->nz_storage, storage);
  EXPECT_EQ(model->col_begin[1], begin1);
  EXPECT_EQ(column(0), (Entries{{2, 2}, {5, 5}, {7, 7}}));
  EXPECT_EQ(column(1), (Entries{{1, 1}, {3, 3}}));
  EXPECT_EQ(ZKaddEmptySpacesAcolumns(nullptr, extra), ZKERR_NULL_POINTER);
}

TEST_F(MatrixTest, RoomNeverFallsBelowWhatIsInUse) {
  ASSERT_EQ(ZKsetProbAllocSizes(model, 100, 50, -1, 500, -1, -1), 0);
  EXPECT_EQ(model->col_capacity, 100);
  EXPECT_EQ(model->row_capacity, 50);
  EXPECT_EQ(model->nz_storage, 500);
  ASSERT_EQ(ZKsetProbAllocSizes(model, 1, 1, -1, 1, -1, -1), 0);
  EXPECT_EQ(model->col_capacity, 2);
  EXPECT_EQ(model->row_capacity, 8);
  EXPECT_GE(model->nz_storage, model->col_begin[2]);
  EXPECT_EQ(column(0), (Entries{{2, 2}, {5, 5}, {7, 7}}));
  EXPECT_EQ(model->rhs[7], 10.0);
  // Nonlinear room: made on demand; size 0 with no entries frees it; below the entries in use
  // it changes nothing.
  ASSERT_EQ(ZKsetProbAllocSizes(model, -1, -1, -1, -1, -1, 5), 0);
  EXPECT_NE(model->nlp_col_begin, nullptr);
  ASSERT_EQ(ZKsetProbAllocSizes(model, -1, -1, -1, -1, -1, 0), 0);
  EXPECT_EQ(model->nlp_col_begin, nullptr);
  make_nonlinear();
  ASSERT_EQ(ZKsetProbAllocSizes(model, -1, -1, -1, -1, -1, 1), 0);
  EXPECT_EQ(model->nlp_nz_capacity, 10);
  EXPECT_EQ(ZKsetProbAllocSizes(nullptr, 1, 1, 1, 1, 1, 1), ZKERR_NULL_POINTER);
}

TEST_F(MatrixTest, RoomBeyondTheMachineIsRefusedWithoutTouchingTheModel) {
  constexpr int kMax = std::numeric_limits<int>::max();
  const int sizes[][6] = {{kMax, -1, -1, -1, -1, -1}, {kMax, kMax, kMax, kMax, kMax, kMax}};
  const int capacity = model->col_capacity;
  for (const auto &s : sizes) {
    EXPECT_EQ(ZKsetProbAllocSizes(model, s[0], s[1], s[2], s[3], s[4], s[5]), ZKERR_OUT_OF_MEMORY);
    EXPECT_EQ(model->col_capacity, capacity);
    EXPECT_EQ(column(0), (Entries{{2, 2}, {5, 5}, {7, 7}}));
  }
}

TEST_F(MatrixTest, QuadraticRoomIsMadeMovedAndReleased) {
  ASSERT_EQ(ZKsetProbAllocSizes(model, -1, -1, 4, -1, 10, -1), 0);
  EXPECT_EQ(model->qc_block_capacity, 4);
  EXPECT_EQ(model->qc_nz_capacity, 10);
  ASSERT_NE(model->qc_row_block, nullptr);
  set_quadratic_blocks(model, {{-1, 0, 2}});
  ASSERT_EQ(ZKsetProbAllocSizes(model, -1, -1, 8, -1, -1, -1), 0);
  EXPECT_EQ(model->qc_block_len[0], 2);
  EXPECT_EQ(model->qc_block_row[0], -1);
  EXPECT_EQ(model->qc_block_row, model->qc_block_len + 8);
  set_quadratic_blocks(model, {});
  ASSERT_EQ(ZKsetProbAllocSizes(model, -1, -1, 0, -1, -1, -1), 0);
  EXPECT_EQ(model->qc_block_len, nullptr);
  EXPECT_EQ(model->qc_term_row, nullptr);
  EXPECT_EQ(model->qc_block_capacity, 0);
}

}  // namespace
