// The stage decomposition of a stochastic core: the stage order, the block-angularity check, the
// cones' stages and the stage blocks with their statistics, on small cores and on the core of
// the SMPS sample app0110.
#include <gtest/gtest.h>

#include <fstream>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "model/solver_model.h"
#include "model/stoc_data.h"
#include "model/stoc_params.h"
#include "model/stoc_record.h"
#include "model/stoc_stages.h"
#include "stochastic/spex.h"
#include "tests/stochastic/smps_fixture.h"
#include "tests/support/model_fixture.h"

namespace {

// One nonzero of a core matrix, placed by the caller's own row and column numbers, before any
// ordering by stage.
struct Entry {
  int row, col;
  double value;
};

// Loads min sum x s.t. the entries, every row 'L' with rhs 1 (row r's rhs is 1 + r, column c's
// upper bound 10 + c, so that the blocks' data show their origin).
void load_core(SolverModel *model, int m, int n, const std::vector<Entry> &entries) {
  // The matrix goes in by columns: for each column the whole entry list is scanned, so entries may
  // be given in any column order, and within a column they keep their list order.
  std::vector<int> begins(static_cast<size_t>(n) + 1, 0), rows;
  std::vector<double> values, costs(static_cast<size_t>(n), 1), rhs, upper;
  for (int c = 0; c < n; ++c) {
    for (const Entry &e : entries)
      if (e.col == c) {
        rows.push_back(e.row);
        values.push_back(e.value);
      }
    // The running count closes column c, so a column without entries gets equal begins. The
    // entries (0,0), (1,2), (0,1) give rows 0, 0, 1 and begins 0, 1, 2, 3.
    begins[c + 1] = static_cast<int>(rows.size());
    upper.push_back(10 + c);
  }
  for (int r = 0; r < m; ++r) rhs.push_back(1 + r);
  const std::string types(static_cast<size_t>(m), 'L');
  // A failed assertion here returns from this helper only; the calling test records the failure
  // but runs on.
  ASSERT_EQ(ZKloadLPData(model, m, n, 1, 0, costs.data(), rhs.data(), types.c_str(),
                         static_cast<int>(values.size()), begins.data(), nullptr, values.data(),
                         rows.data(), nullptr, upper.data()),
            0);
}

// Gives each test a model with an empty stochastic record and a log that collects its messages.
// The tests load a core, assign stages, decompose, and then read the results straight from the
// structure that s points to inside the record.
class StageBlocks : public ModelFixture {
 protected:
  void SetUp() override {
    ModelFixture::SetUp();
    ASSERT_EQ(spex_create_stoc_data(model), 0);
    data = model->stoc_data;
    s = &data->structure;
    log.clear();
    data->log_user = &log;
    // The lambda captures nothing and reaches the vector through log_user. Each call adds one
    // element, so a message is kept whole, with its line breaks.
    data->log_fn = [](StocData *, const char *text, void *user) {
      static_cast<std::vector<std::string> *>(user)->push_back(text);
    };
  }
  // Sets T and the stages of rows and columns.
  void stages(int T, const std::vector<int> &rows, const std::vector<int> &cols) {
    ASSERT_EQ(spex_set_num_stages(s, T), 0);
    // The counts come from the vectors and are not compared with the core here. A wrong length
    // passes this step and is refused only by the decomposition, which RefusalsBeforeTheBlocks
    // relies on.
    ASSERT_EQ(spex_load_row_stages(s, static_cast<int>(rows.size()), rows.data()), 0);
    ASSERT_EQ(spex_load_col_stages(s, static_cast<int>(cols.size()), cols.data()), 0);
  }
  // The whole message must match, including leading and trailing line breaks.
  bool logged(const std::string &line) const {
    for (const std::string &l : log)
      if (l == line) return true;
    return false;
  }
  // For messages with a tail that varies, such as a time. Searching backwards from position 0 can
  // match only at the start of the message.
  int count_logged_prefix(const std::string &prefix) const {
    int n = 0;
    for (const std::string &l : log) n += l.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
  }
  // Blocks are stored as a lower triangle, row stage by row stage, so row stage v starts after 1 +
  // 2 + ... + v blocks: block (2, 1) is at 3 + 1 = 4. The column stage m must not exceed v, since
  // (0, 1) would give index 1, which is block (1, 0).
  const StageBlock &block(int v, int m) const { return s->blocks[v * (v + 1) / 2 + m]; }

  StocData *data = nullptr;
  StocStructure *s = nullptr;
  std::vector<std::string> log;
};

TEST_F(StageBlocks, App0110CoreDecomposesIntoSixBlocks) {
  const std::string dir = std::string(ZK_TEST_FIXTURE_DIR) + "/stochastic/";
  ASSERT_EQ(ZKreadMPSFileFR(model, (dir + "app0110.cor").c_str(), 0, 0, 0), 0);
  ASSERT_EQ(model->num_rows, 25);
  ASSERT_EQ(model->num_cols, 60);
  ASSERT_EQ(model->num_nz, 96);
  int T = 0;
  std::vector<int> rows, cols;
  stages_from_time_file(model, dir + "app0110.time", &T, &rows, &cols);
  ASSERT_EQ(T, 3);
  ASSERT_EQ(ZKsetModelStocIntParameter(model, ZK_IPARAM_STOC_PRINT_LEVEL, 3), 0);
  stages(T, rows, cols);

  ASSERT_EQ(spex_decompose_core_matrix(s, model), 0);
  EXPECT_TRUE(logged("\nCore model (MPS) has 3 time stages, 6 blocks, 6 of which are nzs."));
  EXPECT_TRUE(logged("\nStage 1 has 4 cons, 8 vars (4 ints)."));
  EXPECT_TRUE(logged("\nGenerating block matrices\n"));
  EXPECT_EQ(count_logged_prefix("\nDone generating 6 block matrices, time: "), 1);
  EXPECT_EQ(s->rows_in_stage, (std::vector<int>{9, 4, 12}));
  EXPECT_EQ(s->cols_in_stage, (std::vector<int>{28, 8, 24}));
  EXPECT_EQ(s->ints_in_stage, (std::vector<int>{0, 4, 0}));
  // Row stages by column stages. The six counts on and below the diagonal add up to 96, the
  // nonzeros of the core, so no entry is lost or counted twice. The zeros above the diagonal are
  // never read.
  const int expected[3][3] = {{32, 0, 0}, {8, 8, 0}, {12, 4, 32}};
  for (int v = 0; v < 3; ++v)
    for (int m = 0; m <= v; ++m) {
      SCOPED_TRACE(::testing::Message() << "block (" << v << ", " << m << ")");
      const StageBlock &b = block(v, m);
      EXPECT_EQ(b.nonzeros, expected[v][m]);
      EXPECT_EQ(b.rows, s->rows_in_stage[v]);
      EXPECT_EQ(b.cols, s->cols_in_stage[m]);
      EXPECT_EQ(b.col_start.back(), b.nonzeros);
      EXPECT_EQ(s->block_pattern[v][m], 1);
    }
  // The element one past the last stage equals the number of nonzero blocks in this row stage,
  // here all three.
  EXPECT_EQ(s->block_pattern[2][3], 3);
  // Sums over each row stage's blocks: 32, then 8 + 8, then 12 + 4 + 32. The maximum below is one
  // more than the largest sum.
  EXPECT_EQ(s->nonzeros_in_stage, (std::vector<int>{32, 16, 48}));
  EXPECT_EQ(s->max_stage_nonzeros, 49);
  // Running totals of the stage sizes with one element more than there are stages; the last one is
  // the size of the core.
  EXPECT_EQ(s->row_stage_start, (std::vector<int>{0, 9, 13, 25}));
  EXPECT_EQ(s->col_stage_start, (std::vector<int>{0, 28, 36, 60}));
  EXPECT_NE(s->flags & kStocDecomposed, 0u);
  // The core is in stage order already: the maps are the identity.
  std::vector<int> identity(25);
  std::iota(identity.begin(), identity.end(), 0);
  EXPECT_EQ(s->row_to_user, identity);

  // A second call changes nothing.
  SolverModel *copy = s->core_copy;
  // With the log emptied first, an empty log afterwards shows that the second call did no work
  // that reports itself.
  log.clear();
  EXPECT_EQ(spex_decompose_core_matrix(s, model), 0);
  EXPECT_EQ(s->core_copy, copy);
  EXPECT_TRUE(log.empty());
}

TEST_F(StageBlocks, RowsAndColumnsAreOrderedByStage) {
  // Rows 1 and 3 and column 1 belong to stage 0; the blocks' data come from the caller's rows.
  load_core(model, 4, 2, {{0, 0, 1}, {1, 1, 2}, {2, 0, 3}, {2, 1, 4}, {3, 1, 5}});
  stages(2, {1, 0, 1, 0}, {1, 0});
  ASSERT_EQ(spex_decompose_core_matrix(s, model), 0);
  EXPECT_EQ(s->row_stage_start, (std::vector<int>{0, 2, 4}));
  for (int i = 0; i < 4; ++i) {
    // The two maps must be inverse to each other. Positions here count in stage order, so position
    // 0 is in stage 0 although the caller's row 0 is in stage 1.
    EXPECT_EQ(s->row_from_user[s->row_to_user[i]], i);
    EXPECT_EQ(spex_stage_of_row(s, i), i < 2 ? 0 : 1);
  }
  EXPECT_EQ(s->row_stage, (std::vector<int>{0, 0, 1, 1}));
  EXPECT_EQ(s->col_to_user, (std::vector<int>{1, 0}));
  const StageBlock &first = block(0, 0);  // rows 1, 3 by column 1: entries 2 and 5
  ASSERT_EQ(first.nonzeros, 2);
  // Comparing sums leaves the order of rows within a stage open.
  EXPECT_EQ(first.values[0] + first.values[1], 7);
  double rhs_first = first.rhs[0] + first.rhs[1];
  EXPECT_EQ(rhs_first, 2 + 4);  // rhs of caller rows 1 and 3
  EXPECT_EQ(first.upper, (std::vector<double>{11}));
  EXPECT_EQ(block(1, 0).nonzeros, 1);  // caller row 2, column 1: 4
  EXPECT_EQ(block(1, 0).values[0], 4);
  EXPECT_EQ(block(1, 1).nonzeros, 2);  // caller rows 0 and 2, column 0
}

// A core known to be in stage order comes with its stage starts only: nothing is reordered.
TEST_F(StageBlocks, StageStartsOfAnOrderedCore) {
  load_core(model, 3, 3, {{0, 0, 1}, {1, 0, 2}, {1, 1, 3}, {2, 2, 4}});
  ASSERT_EQ(spex_set_num_stages(s, 2), 0);
  // The starts are written directly, without loading stages per row: row 0 is stage 0 and rows 1
  // and 2 are stage 1. The decomposition has to derive row_stage and the stage sizes from them.
  s->row_stage_start = {0, 1, 3};
  s->col_stage_start = {0, 2, 3};
  ASSERT_EQ(spex_decompose_core_matrix(s, model), 0);
  EXPECT_EQ(s->flags & kStocReordered, 0u);
  EXPECT_TRUE(s->row_to_user.empty());
  EXPECT_EQ(s->row_stage, (std::vector<int>{0, 1, 1}));
  EXPECT_EQ(s->rows_in_stage, (std::vector<int>{1, 2}));
  EXPECT_EQ(s->cols_in_stage, (std::vector<int>{2, 1}));
  EXPECT_EQ(block(0, 0).nonzeros, 1);
  // Entries 2 and 3 of row 1 both land here because columns 0 and 1 are both in stage 0.
  EXPECT_EQ(block(1, 0).nonzeros, 2);
  EXPECT_EQ(block(1, 1).nonzeros, 1);
  EXPECT_EQ(block(1, 1).rhs, (std::vector<double>{2, 3}));
}

TEST_F(StageBlocks, StagesWithoutRowsOrColumns) {
  struct Case {
    const char *what;
    std::vector<int> rows, cols;
    int code;
  };
  const Case cases[] = {
      {"first stage without rows", {1, 1}, {0, 1}, 0},
      {"later stage without rows", {0, 0}, {0, 1}, ZKERR_STOC_STAGE_NO_ROWS},
      {"stage without columns", {0, 1}, {1, 1}, ZKERR_STOC_STAGE_NO_COLUMNS},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    // In both refused cases an entry also lies above the block diagonal, for example (1, 1) with
    // row stage 0 and column stage 1. The expected codes therefore also fix that an empty stage is
    // reported before broken block angularity.
    load_core(model, 2, 2, {{0, 0, 1}, {1, 1, 1}, {1, 0, 1}});
    stages(2, c.rows, c.cols);
    EXPECT_EQ(spex_decompose_core_matrix(s, model), c.code);
    EXPECT_EQ(logged("\n***Warning: No rows were assigned to stage 0.\n"), c.code == 0);
    EXPECT_EQ((s->flags & kStocDecomposed) != 0, c.code == 0);
  }
  // Without a log function the refusal is the same.
  fresh();
  data->log_fn = nullptr;
  load_core(model, 2, 2, {{0, 0, 1}, {1, 1, 1}});
  stages(2, {0, 1}, {1, 1});
  EXPECT_EQ(spex_decompose_core_matrix(s, model), ZKERR_STOC_STAGE_NO_COLUMNS);
}

TEST_F(StageBlocks, EntryOfAnEarlierRowThanItsColumnIsRefused) {
  // Entry (0, 1) has row stage 0 and column stage 1, so no block can hold it. The blocks then
  // receive two of the three entries, and that shortfall is the error logged.
  load_core(model, 2, 2, {{0, 0, 1}, {0, 1, 2}, {1, 1, 3}});
  stages(2, {0, 1}, {0, 1});
  EXPECT_EQ(spex_decompose_core_matrix(s, model), ZKERR_BAD_TOTAL_NONZEROS);
  EXPECT_EQ(count_logged_prefix("*** Warning: Block angularity of core matrix is violated by "
                                "A(0,1), (rstg,cstg):(0,1).\n"),
            1);
  EXPECT_TRUE(logged("\nError: Expecting 3 nonz, found 2..."));
  EXPECT_TRUE(logged("\nError: Core matrix is not block angular."));
  EXPECT_EQ(s->flags & kStocDecomposed, 0u);
}

TEST_F(StageBlocks, OneStageIsOneBlock) {
  load_core(model, 2, 3, {{0, 0, 1}, {1, 2, 1}, {0, 1, 1}});
  stages(1, {0, 0}, {0, 0, 0});
  ASSERT_EQ(spex_decompose_core_matrix(s, model), 0);
  EXPECT_TRUE(logged("\nCore model (MPS) has 1 time stages, 1 blocks, 1 of which are nzs."));
  ASSERT_EQ(s->blocks.size(), 1u);
  EXPECT_EQ(block(0, 0).nonzeros, 3);
  EXPECT_EQ(block(0, 0).col_start, (std::vector<int>{0, 1, 2, 3}));
  // A block starts with room for max(100, nnz / T / T) entries.
  EXPECT_EQ(spex_block_start_capacity(250, 3), 100);
  EXPECT_EQ(spex_block_start_capacity(90000, 3), 10000);
}

TEST_F(StageBlocks, RefusalsBeforeTheBlocks) {
  load_core(model, 2, 2, {{0, 0, 1}, {1, 1, 1}});
  EXPECT_EQ(spex_decompose_core_matrix(nullptr, model), ZKERR_NULL_POINTER);
  EXPECT_EQ(spex_decompose_core_matrix(s, nullptr), ZKERR_NULL_POINTER);
  EXPECT_EQ(spex_decompose_core_matrix(s, model), ZKERR_STOC_STAGES_NOT_SET);
  stages(2, {0, 1, 1}, {0, 1});  // three rows for a core of two
  EXPECT_EQ(spex_decompose_core_matrix(s, model), ZKERR_STOC_CORE_TIME_MISMATCH);
  stages(2, {0, 1}, {0, 1});
  // Both stage lists are already ascending, yet with ordering by stage switched off the call is
  // still refused.
  ASSERT_EQ(ZKsetModelStocIntParameter(model, ZK_IPARAM_CORE_ORDER_BY_STAGE, 0), 0);
  EXPECT_EQ(spex_decompose_core_matrix(s, model), ZKERR_STOC_BAD_TEMPORAL_ORDER);
  EXPECT_EQ(s->core_copy, nullptr);
}

// A stopped decomposition keeps the working copy of the decomposition before it (the stage
// code asks for a new one of a core it has mapped again).
TEST_F(StageBlocks, ProgressCallbackStopsTheBlockFill) {
  load_core(model, 2, 2, {{0, 0, 1}, {1, 1, 1}});
  stages(2, {0, 1}, {0, 1});
  ASSERT_EQ(spex_decompose_core_matrix(s, model), 0);
  SolverModel *first_copy = s->core_copy;
  // Without clearing this flag the second call would return at once, as for a core already
  // decomposed, and the callback would never run.
  s->flags &= ~kStocDecomposed;
  int calls = 0;
  ASSERT_EQ(ZKsetCallback(
                model,
                [](SolverModel *, int, void *user) {
                  ++*static_cast<int *>(user);
                  // A nonzero return asks for the stop, and the count of one below shows that the
                  // first request is obeyed.
                  return 1;
                },
                &calls),
            0);
  EXPECT_EQ(spex_decompose_core_matrix(s, model), ZKERR_USER_INTERRUPT);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(s->flags & kStocDecomposed, 0u);
  EXPECT_EQ(s->core_copy, first_copy);
  EXPECT_EQ(s->core_copy->num_nz, 2);
}

TEST_F(StageBlocks, ConesBelongToTheStageOfAllTheirColumns) {
  load_core(model, 3, 6, {{0, 0, 1}, {1, 1, 1}, {2, 2, 1}, {2, 3, 1}, {2, 4, 1}, {2, 5, 1}});
  stages(3, {0, 1, 2}, {0, 1, 2, 2, 2, 2});
  const char types[] = "QQ";
  const int begins[] = {0, 2, 4};
  const int members[] = {2, 3, 4, 5};
  ASSERT_EQ(ZKloadConeData(model, 2, types, begins, members), 0);
  ::testing::internal::CaptureStdout();
  ASSERT_EQ(spex_decompose_core_matrix(s, model), 0);
  // The cone lines go to standard output and not to the log function, hence the capture.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "\nCone 0 belongs to stage: 2\nCone 1 belongs to stage: 2");
  EXPECT_EQ(s->cone_stage, (std::vector<int>{2, 2}));
  const StageBlock &last = block(2, 2);
  EXPECT_EQ(last.cone_count, 2);
  EXPECT_EQ(last.cone_start, (std::vector<int>{0, 2, 4}));
  // Members are numbered within the block: core columns 2 to 5 become 0 to 3, as stage 2 starts at
  // column 2.
  EXPECT_EQ(last.cone_cols, (std::vector<int>{0, 1, 2, 3}));

  fresh();
  load_core(model, 3, 3, {{0, 0, 1}, {1, 1, 1}, {2, 2, 1}});
  stages(3, {0, 1, 2}, {0, 1, 2});
  // Columns 1 and 2 lie in stages 1 and 2, so the cone has no single stage; it is reported as -1
  // and the core is refused.
  const int across[] = {1, 2};
  const int one_begin[] = {0, 2};
  ASSERT_EQ(ZKloadConeData(model, 1, "Q", one_begin, across), 0);
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(spex_decompose_core_matrix(s, model), ZKERR_NOT_SUPPORTED);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "\nCone 0 belongs to stage: -1");
  EXPECT_EQ(s->flags & kStocDecomposed, 0u);
}

}  // namespace
