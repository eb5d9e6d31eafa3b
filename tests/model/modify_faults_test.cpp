// Allocation failures inside the model changes: the Nth allocation of each change is refused,
// once and from then on, for N = 1, 2, ... until the change succeeds. Every run must end with
// success or 2001; after 2001 the model must hold the rows, columns and entries it held before,
// keep its storage consistent, and solve.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "api/range_rows.h"
#include "model/range_slacks.h"
#include "model/solution_records.h"
#include "tests/support/lp_fixture.h"
#include "tests/support/model_access.h"
#include "tests/support/test_heap.h"

namespace {

using Change = std::function<int(SolverModel *)>;

struct FaultsTest : ModelFixture {
  // A solved model with names and range values.
  void prepare() {
    ASSERT_EQ(lp_data(max_lp()).load(model), 0);
    char *rows[2] = {const_cast<char *>("cap"), const_cast<char *>("mix")};
    char *cols[2] = {const_cast<char *>("x"), const_cast<char *>("y")};
    ASSERT_EQ(
        ZKloadNameData(model, nullptr, nullptr, nullptr, nullptr, nullptr, rows, cols, nullptr), 0);
    ASSERT_EQ(mem_calloc_doubles(&model->ranges, 2, __FILE__, __LINE__), 0);
    write_in_place(model, ModelArray::kRange, 0, 1.0);
    int status = 0;
    ASSERT_EQ(ZKoptimize(model, 2, &status), 0);
  }

  // The storage invariants of the column-wise matrix and the names.
  void expect_consistent() {
    int64_t entries = 0;
    for (int j = 0; j < model->num_cols; ++j) {
      ASSERT_LE(model->col_begin[j] + model->col_len[j], model->col_begin[j + 1]) << j;
      for (int k = model->col_begin[j]; k < model->col_begin[j] + model->col_len[j]; ++k)
        ASSERT_TRUE(model->a_rows[k] >= 0 && model->a_rows[k] < model->num_rows) << j;
      entries += model->col_len[j];
    }
    EXPECT_EQ(entries, model->num_nz);
    EXPECT_LE(model->col_begin[model->num_cols], model->nz_storage);
    for (int i = 0; i < model->num_rows; ++i) {
      char name[64];
      EXPECT_EQ(ZKgetConstraintNamei(model, i, name), 0);
    }
    int status = 0;
    EXPECT_EQ(ZKoptimize(model, 2, &status), 0);
  }

  // Runs `change` under refusals; `setup` (when given) runs before, with the process heap.
  void run(const char *what, const Change &change, const Change &setup = nullptr) {
    for (bool persistent : {false, true}) {
      for (int nth = 1;; ++nth) {
        SCOPED_TRACE(std::string(what) + " refusal " + std::to_string(nth) +
                     (persistent ? " on" : " once"));
        ModelFixture::TearDown();
        ModelFixture::SetUp();
        prepare();
        if (setup) {
          ASSERT_EQ(setup(model), 0);
        }
        const int rows = model->num_rows, cols = model->num_cols, nz = model->num_nz;
        int rc;
        {
          RefusingHeap heap(nth, persistent);
          rc = change(model);
        }
        ASSERT_TRUE(rc == 0 || rc == ZKERR_OUT_OF_MEMORY) << rc;
        if (rc == ZKERR_OUT_OF_MEMORY) {
          EXPECT_EQ(model->num_rows, rows);
          EXPECT_EQ(model->num_cols, cols);
          EXPECT_EQ(model->num_nz, nz);
        }
        expect_consistent();
        if (rc == 0 || nth > 200) break;
      }
    }
  }
};

TEST_F(FaultsTest, AddingRows) {
  run("rows", [](SolverModel *m) {
    const int begins[3] = {0, 2, 3};
    const int cols[3] = {0, 1, 1};
    const double values[3] = {1, 1, 2};
    char *names[2] = {const_cast<char *>("r2"), const_cast<char *>("r3")};
    return ZKaddConstraints(m, 2, "LG", names, begins, values, cols, nullptr);
  });
}

TEST_F(FaultsTest, AddingColumns) {
  run("columns", [](SolverModel *m) {
    const int begins[3] = {0, 2, 3};
    const int rows[3] = {0, 1, 1};
    const double values[3] = {1, 1, 2};
    char *names[2] = {const_cast<char *>("z0"), const_cast<char *>("z1")};
    return ZKaddVariables(m, 2, "CI", names, begins, nullptr, values, rows, nullptr, nullptr,
                          nullptr);
  });
}

TEST_F(FaultsTest, DeletingRowsAndColumns) {
  run("delete rows", [](SolverModel *m) {
    const int row = 0;
    return ZKdeleteConstraints(m, 1, &row);
  });
  run("delete columns", [](SolverModel *m) {
    const int col = 0;
    return ZKdeleteVariables(m, 1, &col);
  });
}

TEST_F(FaultsTest, InsertingCoefficientsAndSpreadingColumns) {
  // Column 0 has no free slot for the entry in the new row 2: the later column moves.
  run(
      "insert",
      [](SolverModel *m) {
        const int rows[1] = {2};
        const double values[1] = {5};
        return ZKmodifyAj(m, 0, 1, rows, values);
      },
      [](SolverModel *m) {
        return ZKaddConstraints(m, 1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
      });
  run("spread", [](SolverModel *m) {
    const int extra[2] = {3, 3};
    return ZKaddEmptySpacesAcolumns(m, extra);
  });
}

TEST_F(FaultsTest, RangeRowsToSlacks) {
  run("ranges", [](SolverModel *m) { return ranges_rows_to_slacks(m, nullptr); });
}

}  // namespace
