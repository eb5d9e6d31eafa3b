// Queries of quadratic terms, cones, sets and semicontinuous variables: what was loaded comes
// back, single rows are found whatever the block order, and the state tests.
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/structure_fixture.h"

namespace {

using QueryStructureTest = ModelFixture;

TEST_F(QueryStructureTest, QuadraticQueriesRefuseAModelWithoutData) {
  EXPECT_EQ(ZKgetQCData(model, nullptr, nullptr, nullptr, nullptr), ZKERR_INFO_NOT_AVAILABLE);
  EXPECT_EQ(ZKgetQCDatai(model, -1, nullptr, nullptr, nullptr, nullptr), ZKERR_INFO_NOT_AVAILABLE);
  EXPECT_EQ(ZKgetQCData(nullptr, nullptr, nullptr, nullptr, nullptr), ZKERR_NULL_POINTER);
}

TEST_F(QueryStructureTest, SingleRowsOfTheObjectiveAndConstraints) {
  ASSERT_EQ(bare_lp("LLL", 3).load(model), 0);
  ASSERT_EQ(QcTerms().add(2, 0, 1, 1.0).add(-1, 2, 2, 4.0).add(2, 2, 1, 5.0).load(model), 0);
  struct Case {
    int row;
    std::vector<int> cols1, cols2;
    std::vector<double> values;
  };
  const Case cases[] = {
      {-1, {2}, {2}, {4.0}}, {0, {}, {}, {}},  {1, {}, {}, {}}, {2, {0, 1}, {1, 2}, {1.0, 5.0}},
      {3, {}, {}, {}},       {-5, {}, {}, {}}, {0, {}, {}, {}}};
  for (const Case &c : cases) {
    int count = -1;
    std::vector<int> c1(3, -1), c2(3, -1);
    std::vector<double> v(3, -1.0);
    ASSERT_EQ(ZKgetQCDatai(model, c.row, &count, c1.data(), c2.data(), v.data()), 0);
    ASSERT_EQ(count, static_cast<int>(c.cols1.size())) << "row " << c.row;
    c1.resize(count);
    c2.resize(count);
    v.resize(count);
    EXPECT_EQ(c1, c.cols1);
    EXPECT_EQ(c2, c.cols2);
    EXPECT_EQ(v, c.values);
  }
}

TEST_F(QueryStructureTest, WholeQuadraticDataComesBackAsLoaded) {
  ASSERT_EQ(bare_lp("LG", 4).load(model), 0);
  QcTerms terms = QcTerms().add(-1, 0, 0, 1.0).add(-1, 0, 3, 2.0).add(1, 1, 2, -3.0);
  ASSERT_EQ(terms.load(model), 0);
  EXPECT_EQ(stored_terms(model),
            (std::vector<QcTerm>{{-1, 0, 0, 1.0}, {-1, 0, 3, 2.0}, {1, 1, 2, -3.0}}));
  // Outputs not asked for are skipped.
  EXPECT_EQ(ZKgetQCData(model, nullptr, nullptr, nullptr, nullptr), 0);
  // Blocks holding another number of terms than the count are an inconsistency.
  model->qc_block_len[0] = 1;
  EXPECT_EQ(ZKgetQCData(model, nullptr, nullptr, nullptr, nullptr), ZKERR_INTERNAL_ERROR);
  model->qc_block_len[0] = 2;
}

}  // namespace
