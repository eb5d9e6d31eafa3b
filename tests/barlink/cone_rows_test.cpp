// Cone forms of quadratic blocks: one row per form (a row bounded from below and a maximised
// objective read in the direction that bounds a convex set), the negative code for unequal
// squares, and the classification made once until the quadratic data change.
#include <gtest/gtest.h>

#include <map>

#include "barlink/cone_rows.h"
#include "model/solver_model.h"
#include "tests/support/tiny_lp.h"

namespace {

struct Term {
  int row, col1, col2;
  double value;
};

// Three columns, six rows (types below) and the objective maximised.
const Term kTerms[] = {
    {0, 0, 0, 1},   {0, 1, 1, 1},  {0, 2, 2, -1},  // x0^2 + x1^2 - x2^2 <= 0
    {1, 0, 0, 1},   {1, 1, 1, 1},                  // x0^2 + x1^2 <= 1
    {2, 0, 0, -1},  {2, 1, 1, -3},                 // -x0^2 - 3 x1^2 >= -1
    {3, 0, 0, 1},   {3, 1, 2, -2},                 // x0^2 - 2 x1 x2 <= 0
    {4, 1, 2, 1},                                  // x1 x2 >= 1
    {5, 0, 1, 1},                                  // x0 x1 <= 1
    {-1, 0, 0, -1},                                // max -x0^2
};

const std::map<int, int> kExpectedForm = {
    {0, kConeQuadratic},  {1, kConeSumOfSquares}, {2, -kConeSumOfSquares}, {3, kConeRotated},
    {4, kConeHyperbolic}, {5, kConeNone},         {-1, kConeSumOfSquares},
};

struct ConeRows : ModelFixture {
  void load() {
    TinyLp lp{-1,           0.0, {1, 1, 1}, {0, 1, -1, 0, 1, 1}, "LLGLGL",
              {0, 0, 0, 0}, {},  {},        {0, 0, 0},           {kInf, kInf, kInf}};
    ASSERT_EQ(load_tiny_lp(model, lp), 0);
    load_terms();
  }
  void load_terms() {
    std::vector<int> rows, cols1, cols2;
    std::vector<double> values;
    for (const Term &t : kTerms) {
      rows.push_back(t.row);
      cols1.push_back(t.col1);
      cols2.push_back(t.col2);
      values.push_back(t.value);
    }
    ASSERT_EQ(ZKloadQCData(model, static_cast<int>(rows.size()), rows.data(), cols1.data(),
                           cols2.data(), values.data()),
              0);
  }
  std::map<int, int> forms() const {
    std::map<int, int> by_row;
    for (int k = 0; k < model->qc_num_blocks; ++k)
      by_row[model->qc_block_row[k]] = model->qc_block_aux[k];
    return by_row;
  }
};

TEST_F(ConeRows, EachBlockGetsItsFormOnce) {
  load();
  EXPECT_EQ(model->qc_cone_state, 0);
  barlink_detect_cone_rows(model);
  EXPECT_EQ(model->qc_cone_state, -1);
  EXPECT_EQ(forms(), kExpectedForm);
  // Classified already: a second call leaves the codes alone.
  model->qc_block_aux[0] = 99;
  barlink_detect_cone_rows(model);
  EXPECT_EQ(model->qc_block_aux[0], 99);
  // A new load of the terms asks for a new classification.
  load_terms();
  EXPECT_EQ(model->qc_cone_state, 0);
  barlink_detect_cone_rows(model);
  EXPECT_EQ(forms(), kExpectedForm);
}

TEST_F(ConeRows, AModelWithoutTermsIsMarkedClassified) {
  ASSERT_EQ(load_tiny_lp(model, max_lp()), 0);
  barlink_detect_cone_rows(model);
  EXPECT_EQ(model->qc_cone_state, -1);
  barlink_detect_cone_rows(nullptr);
}

}  // namespace
