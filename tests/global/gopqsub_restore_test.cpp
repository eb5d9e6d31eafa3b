// Recovery of the columns that the quadratic sub-problem eliminated through equality rows: the
// store is written here as the sub-problem leaves it, and each eliminated column must solve its
// row at the solution of the others.
#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>
#include <vector>

#include "global/gopqsub.h"
#include "model/model_free.h"
#include "model/solver_model.h"
#include "tests/support/nlp_fixture.h"
#include "tests/support/test_heap.h"
#include "zunka.h"

namespace {

class GopqsubRestore : public NlpModelFixture {
 protected:
  // Loads the rows given densely (one coefficient per column), all equalities, no costs.
  void load_rows(const std::vector<std::vector<double>> &rows, const std::vector<double> &rhs) {
    const int m = static_cast<int>(rows.size());
    const int n = static_cast<int>(rows[0].size());
    std::vector<int> begins{0}, lengths, index;
    std::vector<double> values;
    for (int j = 0; j < n; ++j) {
      for (int i = 0; i < m; ++i)
        if (rows[i][j] != 0.0) {
          index.push_back(i);
          values.push_back(rows[i][j]);
        }
      lengths.push_back(static_cast<int>(index.size()) - begins.back());
      begins.push_back(static_cast<int>(index.size()));
    }
    const std::vector<double> costs(n, 0.0), lower(n, -1e30), upper(n, 1e30);
    const std::string types(m, 'E');
    ASSERT_EQ(ZKloadLPData(model, m, n, 1, 0.0, costs.data(), rhs.data(), types.data(),
                           static_cast<int>(index.size()), begins.data(), lengths.data(),
                           values.data(), index.data(), lower.data(), upper.data()),
              0);
  }
  // The store as the sub-problem writes it: (row, eliminated column) in elimination order.
  void store(const std::vector<std::pair<int, int>> &records) {
    EliminationStore &s = model->elimination_store;
    s.rows = static_cast<int *>(std::malloc(sizeof(int) * records.size()));
    s.cols = static_cast<int *>(std::malloc(sizeof(int) * records.size()));
    for (size_t k = 0; k < records.size(); ++k) {
      s.rows[k] = records[k].first;
      s.cols[k] = records[k].second;
    }
    s.count = static_cast<int>(records.size());
  }
};

TEST_F(GopqsubRestore, EachEliminatedColumnSolvesItsRow) {
  struct Case {
    const char *what;
    std::vector<std::vector<double>> rows;
    std::vector<double> rhs;
    std::vector<std::pair<int, int>> records;
    std::vector<double> x;
    std::vector<double> want;
  };
  const Case cases[] = {
      {"nothing eliminated", {{1, 1}}, {4}, {}, {3, 7}, {3, 7}},
      {"dropped slack of x + s = 4", {{1, 1}}, {4}, {{0, 1}}, {3, 0}, {3, 1}},
      {"objective folding through 2x + 4y = 8", {{2, 4}}, {8}, {{0, 0}}, {0, 1.5}, {1, 1.5}},
      // x was eliminated through row 0 first, y through row 1 later: y must be recovered before
      // x reads it.
      {"chain x + y = 4, y - z = 1",
       {{1, 1, 0}, {0, 1, -1}},
       {4, 1},
       {{0, 0}, {1, 1}},
       {9, 9, 2},
       {1, 3, 2}},
      // A record that no longer fits the model is passed over.
      {"stale records", {{1, 1}}, {4}, {{0, 5}, {3, 0}}, {3, 7}, {3, 7}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    int error = 0;
    model = ZKcreateModel(env, &error);
    ASSERT_EQ(error, 0);
    load_rows(c.rows, c.rhs);
    if (!c.records.empty()) store(c.records);
    std::vector<double> x = c.x;
    ASSERT_EQ(gopqsub_restore_eliminated(model, x.data()), 0);
    EXPECT_EQ(x, c.want);
  }
}

TEST_F(GopqsubRestore, QuadraticTermsOfTheRowCountHalfTheirDiagonalValue) {
  // x^2 + y^2 - z + 2 x y = 0 stored as (x, x, 2), (y, y, 2), (x, y, 2); z eliminated.
  load_rows({{0, 0, -1}}, {0});
  const int rows[] = {0, 0, 0};
  const int c1[] = {0, 1, 0};
  const int c2[] = {0, 1, 1};
  const double v[] = {2, 2, 2};
  ASSERT_EQ(ZKloadQCData(model, 3, rows, c1, c2, v), 0);
  store({{0, 2}});
  std::vector<double> x = {1.5, -2, 0};
  ASSERT_EQ(gopqsub_restore_eliminated(model, x.data()), 0);
  EXPECT_DOUBLE_EQ(x[2], 1.5 * 1.5 + 4 + 2 * 1.5 * -2);
  EXPECT_EQ(x[0], 1.5);
  EXPECT_EQ(x[1], -2);
}

TEST_F(GopqsubRestore, ErrorsLeaveTheValuesAndTheStoreGoesWithTheSolverData) {
  load_rows({{1, 1}}, {4});
  store({{0, 1}});
  std::vector<double> x = {3, 0};
  EXPECT_EQ(gopqsub_restore_eliminated(model, nullptr), ZKERR_NULL_POINTER);
  {
    RefusingHeap heap(1);
    EXPECT_EQ(gopqsub_restore_eliminated(model, x.data()), ZKERR_OUT_OF_MEMORY);
  }
  EXPECT_EQ(x[1], 0);
  model_free_solver_memory(model);
  EXPECT_EQ(model->elimination_store.count, 0);
  EXPECT_EQ(model->elimination_store.rows, nullptr);
  ASSERT_EQ(gopqsub_restore_eliminated(model, x.data()), 0);
  EXPECT_EQ(x[1], 0);
}

}  // namespace
