// Copies of a model's matrix into sparse matrices (column-wise, row-wise, the nonlinear pattern)
// with the keep rule, their refusals, and the duplicate-column search on the model's own columns.
#include "model/sparse_matrix_model.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "model/duplicate_columns.h"
#include "model/solver_model.h"
#include "tests/support/diag_capture.h"
#include "tests/support/model_access.h"
#include "tests/support/model_builder.h"
#include "tests/support/test_heap.h"
#include "zunka.h"

namespace {

using Entry = std::pair<int, double>;
using Vectors = std::vector<std::vector<Entry>>;

// Turns a matrix into lists that can be compared whole, reading vector j from start[j] up to
// start[j + 1]. A matrix without values yields 0.0 for its entries, so a pattern is compared by
// its indices.
Vectors vectors_of(const SparseMatrix *m) {
  Vectors out(m->num_vectors);
  for (int j = 0; j < m->num_vectors; ++j)
    for (int k = m->start[j]; k < m->start[j + 1]; ++k)
      out[j].emplace_back(m->index[k], m->value ? m->value[k] : 0.0);
  return out;
}

// Fills a model through load, then asks for copies of its matrix. The copies belong to the test,
// which releases them with lmatrix_free; the environment is deleted in TearDown.
struct ModelCopyTest : ::testing::Test {
  void SetUp() override {
    int error = -1;
    env = ZKcreateEnv(&error, nullptr);
    model = ZKcreateModel(env, &error);
    ASSERT_NE(model, nullptr);
  }
  void TearDown() override { ZKdeleteEnv(&env); }

  // Loads columns (stored from `begins`, so that free slots may follow a column) and, per column,
  // the positions of its nonlinear entries.
  void load(int nrow, const Vectors &columns, const std::vector<std::vector<int>> &nonlinear,
            const std::vector<int> &begins = {}) {
    std::vector<int> begin, len, rows, nlp_begin, nlp_len, slots;
    std::vector<double> values;
    for (size_t j = 0; j < columns.size(); ++j) {
      // Without begins the columns are packed. With them, a begin must not lie before the end of
      // the previous column, or the resize below would cut off entries already stored.
      const int b = begins.empty() ? static_cast<int>(rows.size()) : begins[j];
      // Free slots get row -1 and value 99.0, so a copy that reads them is noticed. With begins
      // {0, 5, 7} and two entries in column 0, slots 2 to 4 are filled this way.
      rows.resize(b, -1);
      values.resize(b, 99.0);
      begin.push_back(b);
      len.push_back(static_cast<int>(columns[j].size()));
      for (const Entry &e : columns[j]) {
        rows.push_back(e.first);
        values.push_back(e.second);
      }
      nlp_begin.push_back(static_cast<int>(slots.size()));
      // Positions count from the start of their own column, and columns past the end of the list
      // have no nonlinear entries, so an empty list loads a purely linear model.
      nlp_len.push_back(j < nonlinear.size() ? static_cast<int>(nonlinear[j].size()) : 0);
      if (j < nonlinear.size()) slots.insert(slots.end(), nonlinear[j].begin(), nonlinear[j].end());
    }
    build_columns(model, {nrow, begin, len, rows, values, {}, {}});
    build_nonlinear(model, {nlp_begin, nlp_len, slots, {}, {}});
  }

  // 3 rows, 3 columns; the entry of row 1 in column 1 and the one of column 2 are nonlinear.
  void load_example() {
    // Six entries, three of them tiny or zero: the 0.0 of column 0 is linear and may be dropped,
    // while the 1e-12 of column 1 and the 0.0 of column 2 are nonlinear and must stay.
    load(3, {{{0, 1.0}, {2, 0.0}}, {{0, 2.0}, {1, 1e-12}, {2, 3.0}}, {{1, 0.0}}}, {{}, {1}, {0}});
  }

  SolverEnv *env = nullptr;
  SolverModel *model = nullptr;
};

TEST_F(ModelCopyTest, ColumnWiseCopyDropsSmallLinearEntries) {
  load_example();
  int dropped = -1;
  SparseMatrix *m = lmatrix_load_model_columns(model, 2, 1e-9, 5, 1, 1, &dropped);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(dropped, 1);
  // The extra room is added to the model's counts: 3 + 2 vectors and 6 + 5 nonzeros. The dropped
  // entry still counts, so the second sum is 11 and not 10.
  EXPECT_EQ(m->vector_capacity, 5);
  EXPECT_EQ(m->nz_capacity, 11);
  // The small nonlinear entries stay, written as 1.0.
  EXPECT_EQ(vectors_of(m), (Vectors{{{0, 1.0}}, {{0, 2.0}, {1, 1.0}, {2, 3.0}}, {{1, 1.0}}}));
  lmatrix_free(&m);

  // With the fifth argument 0 the small nonlinear entries keep their stored values, 1e-12 and 0.0,
  // instead of being written as 1.0.
  m = lmatrix_load_model_columns(model, 0, 1e-9, 0, 0, 1, &dropped);
  EXPECT_EQ(vectors_of(m), (Vectors{{{0, 1.0}}, {{0, 2.0}, {1, 1e-12}, {2, 3.0}}, {{1, 0.0}}}));
  lmatrix_free(&m);
}

TEST_F(ModelCopyTest, ColumnWiseCopyWithZeroToleranceKeepsEverything) {
  load_example();
  int dropped = -1;
  SparseMatrix *m = lmatrix_load_model_columns(model, 0, 0.0, 0, 1, 0, &dropped);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(dropped, 0);
  // Only entries not above the tolerance are rewritten: at tolerance zero the nonlinear 1e-12
  // keeps its value and the nonlinear 0.0 becomes 1.0. The linear 0.0 stays because drop_zeros is
  // off.
  EXPECT_EQ(vectors_of(m),
            (Vectors{{{0, 1.0}, {2, 0.0}}, {{0, 2.0}, {1, 1e-12}, {2, 3.0}}, {{1, 1.0}}}));
  lmatrix_free(&m);
  // With zero tolerance and drop_zeros the exact zeros go, unless nonlinear.
  m = lmatrix_load_model_columns(model, 0, 0.0, 0, 0, 1, &dropped);
  EXPECT_EQ(dropped, 1);
  EXPECT_EQ(vectors_of(m), (Vectors{{{0, 1.0}}, {{0, 2.0}, {1, 1e-12}, {2, 3.0}}, {{1, 0.0}}}));
  lmatrix_free(&m);
}

TEST_F(ModelCopyTest, ColumnsHonourTheColumnLengthsNotTheBegins) {
  // Column 0 ends at slot 2 but column 1 begins at slot 4. Taking the next begin as the end of a
  // column would copy two filler entries with row -1.
  load(4, {{{0, 1.0}, {3, 2.0}}, {{1, 5.0}}}, {}, {0, 4});
  int dropped = -1;
  SparseMatrix *m = lmatrix_load_model_columns(model, 0, 0.0, 0, 0, 0, &dropped);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(vectors_of(m), (Vectors{{{0, 1.0}, {3, 2.0}}, {{1, 5.0}}}));
  lmatrix_free(&m);
}

TEST_F(ModelCopyTest, RowWiseCopyListsEachRowInColumnOrder) {
  load_example();
  SparseMatrix *m = lmatrix_load_model_rows(model, 1, 2, 1, 1e-9, 1);
  ASSERT_NE(m, nullptr);
  // Room is 3 + 1 rows and 6 + 2 nonzeros, again counted before the linear zero is dropped. Unlike
  // the column-wise copy above, the nonlinear entries come back with their stored values.
  EXPECT_EQ(m->vector_capacity, 4);
  EXPECT_EQ(m->nz_capacity, 8);
  EXPECT_EQ(vectors_of(m), (Vectors{{{0, 1.0}, {1, 2.0}}, {{1, 1e-12}, {2, 0.0}}, {{1, 3.0}}}));
  lmatrix_free(&m);

  // Without values the array stays null and the zeros listed below come from vectors_of. Nothing
  // is dropped, so row 2 keeps its entry in column 0.
  m = lmatrix_load_model_rows(model, 0, 0, 0, 0.0, 0);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->value, nullptr);
  EXPECT_EQ(vectors_of(m),
            (Vectors{{{0, 0.0}, {1, 0.0}}, {{1, 0.0}, {2, 0.0}}, {{0, 0.0}, {1, 0.0}}}));
  lmatrix_free(&m);
}

TEST_F(ModelCopyTest, NonlinearPatternHoldsOnlyTheNonlinearEntries) {
  load_example();
  SparseMatrix *m = lmatrix_nlp_pattern(model, 1);
  ASSERT_NE(m, nullptr);
  // The pattern is stored by row, with column numbers as indices: both nonlinear entries lie in
  // row 1, and rows 0 and 2 are present but empty.
  EXPECT_EQ(vectors_of(m), (Vectors{{}, {{1, 1e-12}, {2, 0.0}}, {}}));
  lmatrix_free(&m);
  m = lmatrix_nlp_pattern(model, 0);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->value, nullptr);
  lmatrix_free(&m);
}

TEST_F(ModelCopyTest, RefusedModels) {
  int dropped = -1;
  EXPECT_EQ(lmatrix_load_model_columns(nullptr, 0, 0.0, 0, 0, 0, &dropped), nullptr);
  EXPECT_EQ(lmatrix_load_model_columns(model, 0, 0.0, 0, 0, 0, &dropped), nullptr);  // no data
  EXPECT_EQ(lmatrix_load_model_rows(model, 0, 0, 1, 0.0, 0), nullptr);
  EXPECT_EQ(lmatrix_nlp_pattern(model, 1), nullptr);
  load_example();
  // The same model has data by now, so the state is the one reason for this refusal; it is set
  // back so that the later cases fail on their arguments alone.
  set_query_state(model, -1);
  EXPECT_EQ(lmatrix_load_model_rows(model, 0, 0, 1, 0.0, 0), nullptr);
  set_query_state(model, 0);
  // Negative extra room is refused: -1 would leave 2 vectors for 3 columns, and -7 would bring the
  // nonzero capacity to 6 - 7 = -1.
  EXPECT_EQ(lmatrix_load_model_columns(model, -1, 0.0, 0, 0, 0, &dropped), nullptr);
  EXPECT_EQ(lmatrix_load_model_columns(model, 0, 0.0, -7, 0, 0, &dropped), nullptr);
  EXPECT_EQ(lmatrix_load_model_rows(model, 0, -7, 1, 0.0, 0), nullptr);
}

TEST_F(ModelCopyTest, EmptyDimensionsGiveNull) {
  load(0, {{}, {}}, {});
  // The empty copy is still an allocated matrix that has to be freed, so callers must tell null, a
  // refusal, from zero vectors.
  SparseMatrix *rows = lmatrix_load_model_rows(model, 0, 0, 1, 0.0, 0);
  ASSERT_NE(rows, nullptr);  // no rows is a valid row-wise copy
  EXPECT_EQ(rows->num_vectors, 0);
  lmatrix_free(&rows);
  EXPECT_EQ(lmatrix_nlp_pattern(model, 1), nullptr);
  set_declared_counts(model, {.cols = 0});
  int dropped = -1;
  EXPECT_EQ(lmatrix_load_model_columns(model, 0, 0.0, 0, 0, 0, &dropped), nullptr);
}

TEST_F(ModelCopyTest, ColumnsLongerThanTheNonzeroCountAreReportedAndNotCopied) {
  DiagCapture diag;
  load_example();
  // The column lengths add up to 2 + 3 + 1 = 6 while the model now declares 4, so arrays sized by
  // the declared count would be overrun. The message reports both numbers.
  set_declared_counts(model, {.nz = 4});
  int dropped = -1;
  EXPECT_EQ(lmatrix_load_model_columns(model, 0, 0.0, 0, 0, 0, &dropped), nullptr);
  EXPECT_EQ(diag.text(),
            "\n fatal error to short vector load acol\n ZKgetLPData needs reprogramming"
            "\n Anonzeros=4 tnnz=6 ");
  EXPECT_EQ(lmatrix_load_model_rows(model, 0, 0, 1, 0.0, 0), nullptr);
}

TEST_F(ModelCopyTest, RefusedMemoryGivesNull) {
  load_example();
  // Lambdas without captures convert to plain function pointers, so the model is passed in as an
  // argument.
  const std::vector<SparseMatrix *(*)(SolverModel *)> copies = {
      [](SolverModel *m) {
        int d = 0;
        return lmatrix_load_model_columns(m, 0, 0.0, 0, 0, 0, &d);
      },
      [](SolverModel *m) { return lmatrix_load_model_rows(m, 0, 0, 1, 0.0, 0); },
      [](SolverModel *m) { return lmatrix_nlp_pattern(m, 1); },
  };
  for (size_t c = 0; c < copies.size(); ++c) {
    int refused = 0;
    for (int nth = 1; nth <= 6; ++nth) {
      RefusingHeap heap(nth);
      SparseMatrix *m = copies[c](model);
      // Once nth passes the last allocation the copy succeeds and is freed here; on a refused pass
      // the free gets a null matrix. At least two refusals show that a failure after the first
      // allocation is covered too.
      if (!m) ++refused;
      lmatrix_free(&m);
    }
    EXPECT_GE(refused, 2) << "copy " << c;
  }
}

TEST_F(ModelCopyTest, DuplicateSearchOnTheModelsColumnsNeedsSortedColumns) {
  // Column 1 is twice column 0, column 2 has the same rows with other values; free slots
  // follow column 0.
  load(4, {{{0, 1.0}, {2, 3.0}}, {{0, 2.0}, {2, 6.0}}, {{0, 1.0}, {2, 1.0}}}, {}, {0, 5, 7});
  std::vector<int> work(lmatrix_duplicate_work_size(4, 3)), link(3);
  // The search relies on the sorted flag and does not check the rows itself: these columns are in
  // order, yet nothing is found until cols_sorted is set.
  EXPECT_EQ(lmatrix_model_duplicate_columns(model, 4, work.data(), link.data(), nullptr, 0, 1e-10),
            0);
  model->cols_sorted = 1;
  EXPECT_EQ(lmatrix_model_duplicate_columns(model, 4, work.data(), link.data(), nullptr, 0, 1e-10),
            1);
  // Column 1 matches column 0 because 2/1 and 6/3 are both 2. Column 2 gives 1 and 1/3, so it
  // belongs to no pair and its link is 0. The next search overwrites link, so it has to be
  // compared first.
  EXPECT_EQ(link, (std::vector<int>{-2, 3, 0}));
  EXPECT_GT(lmatrix_model_duplicate_columns(model, 4, work.data(), link.data(), nullptr, 1, 1e-10),
            0);
  EXPECT_EQ(link, (std::vector<int>{-2, 0, -3}));
  EXPECT_EQ(lmatrix_model_duplicate_columns(nullptr, 4, work.data(), link.data(), nullptr, 0, 0.0),
            0);
}

}  // namespace
