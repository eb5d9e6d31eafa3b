// A one-model fixture for the classification tests: loads a small dense LP with its column
// types, builds the branch-and-bound records from it with fresh activity data, and runs the row
// and column classifications with the record's own bounds and right-hand sides.
#ifndef TESTS_MIP_BB_TEST_MODEL_H
#define TESTS_MIP_BB_TEST_MODEL_H

#include <gtest/gtest.h>

#include <vector>

#include "mipdata/bbipdata.h"
#include "mipdata/bblpdata.h"
#include "mipdata/column_classes.h"
#include "mipdata/row_classes.h"
#include "tests/presolve/lp_model.h"

struct BbTestModel : ModelFixture {
  BbLpData data;
  BbIpData ip;
  std::vector<int> mark, link, partner;
  BbRowClassResult result;

  void TearDown() override {
    bblpdata_free(&data);
    bbipdata_free(&ip);
    ModelFixture::TearDown();
  }
  // Starts again with `lp` in a new model; "B" columns are binaries, "I" general integers.
  void load(const DenseLp &lp) {
    bblpdata_free(&data);
    bbipdata_free(&ip);
    fresh();
    load_dense_lp(model, lp);
    ASSERT_EQ(bblpdata_create(model, 1, 1, &data, 0, 0, 0, 1e-9, 0, 0), 0);
    int not_integral = 0;
    ASSERT_EQ(bbipdata_create(model, &data, 0, 0, 0, 1e-6, 1e-9, &ip, 1, &not_integral), 0);
    std::vector<double> work(2 * data.col_count + data.row_count);
    ASSERT_EQ(bblpdata_reset_rows_model(&data, model, work.data(), 0, ip.int_map.data(),
                                        ip.int_lower.data(), ip.int_upper.data()),
              1);
    mark.assign(data.col_count, 7);
    link.assign(data.col_count, 7);
  }
  BbRowClassInput input(int with_implications = 0, double match_tol = 1e-9) {
    BbRowClassInput in;
    in.model = model;
    in.match_tol = match_tol;
    in.with_implications = with_implications;
    in.int_map = ip.int_map.data();
    in.int_lower = ip.int_lower.data();
    in.int_upper = ip.int_upper.data();
    in.lower = data.lower.data();
    in.upper = data.upper.data();
    in.col_mark = mark.data();
    in.col_row_link = link.data();
    return in;
  }
  int classify(int with_implications = 0, double match_tol = 1e-9) {
    return bblpdata_classify_rows(&data, data.row_class.data(), input(with_implications, match_tol),
                                  &result);
  }
  BbSingleRowInput single_input(int with_implications) {
    BbSingleRowInput in;
    in.with_implications = with_implications;
    in.int_map = ip.int_map.data();
    in.int_lower = ip.int_lower.data();
    in.int_upper = ip.int_upper.data();
    in.lower = data.lower.data();
    in.upper = data.upper.data();
    in.rhs = data.rhs.data();
    return in;
  }
  int classify_single(int row, int with_implications) {
    int infeasible = 0, integral = 0;
    return bblpdata_classify_row(&data, row, single_input(with_implications), &infeasible,
                                 &integral);
  }
  BbColClassInput col_input() {
    BbColClassInput in;
    in.model = model;
    in.row_classes = data.row_class.data();
    in.int_map = ip.int_map.data();
    in.lower = data.lower.data();
    in.upper = data.upper.data();
    return in;
  }
  // Classifies the columns after the rows.
  void classify_columns() {
    partner.assign(2 * data.col_count, 7);
    ASSERT_EQ(bblpdata_classify_columns(&data, data.col_class.data(), partner.data(), col_input()),
              0);
  }
  // Loads `lp` and classifies its rows, then its columns.
  void classify_all(const DenseLp &lp) {
    load(lp);
    ASSERT_EQ(classify(), 0);
    classify_columns();
  }
  int row_class(int i) const { return static_cast<unsigned char>(data.row_class[i]); }
};

#endif
