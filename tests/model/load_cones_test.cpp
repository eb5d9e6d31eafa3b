// Loading cones: the stored layout, the membership marks, the refusals (each leaving the cones
// loaded before and their marks), replacement, and the exclusion of quadratic terms.
#include <gtest/gtest.h>

#include <vector>

#include "model/solution_records.h"
#include "tests/support/structure_fixture.h"
#include "tests/support/model_access.h"
#include "tests/support/test_heap.h"

namespace {

// Each test starts from a loaded LP with six columns, because cone members are column indices and
// the marks hold one entry per column. Cones then go in through the Cones helper or straight
// through ZKloadConeData, and the stored members are compared together with the marks. Both have
// to agree after a success as well as after a refusal, so tests of failure load a good cone first
// and look for it again afterwards.
struct LoadConeTest : ModelFixture {
  void SetUp() override {
    ModelFixture::SetUp();
    ASSERT_EQ(bare_lp("LL", 6).load(model), 0);
  }
};

TEST_F(LoadConeTest, StoresTypesMembersAndMarks) {
  // Begins need not start at 0: the stored begins run from 0.
  int begins[] = {2, 5, 7};
  // The two leading 9s sit before begins[0] = 2 and must not be read: 9 is no valid column here.
  // The first cone has 5 - 2 = 3 members (0, 3, 4), the second 7 - 5 = 2 (5, 1), kept in the given
  // order.
  int cols[] = {9, 9, 0, 3, 4, 5, 1};
  ASSERT_EQ(ZKloadConeData(model, 2, "QR", begins, cols), 0);
  EXPECT_EQ(model->num_cones, 2);
  EXPECT_EQ(model->cone_nz, 5);
  EXPECT_EQ(model->cone_nz_capacity, 5);
  EXPECT_EQ(std::vector<int>(model->cone_begin, model->cone_begin + 3),
            (std::vector<int>{0, 3, 5}));
  EXPECT_EQ(stored_cone(model, 0), (std::pair<char, std::vector<int>>{'Q', {0, 3, 4}}));
  EXPECT_EQ(stored_cone(model, 1), (std::pair<char, std::vector<int>>{'R', {5, 1}}));
  EXPECT_EQ(cone_marks(model), (std::vector<int>{1, 1, 0, 1, 1, 1}));
  // Starts at -1 so that the 5 below must have been written by the query.
  int nz = -1;
  ASSERT_EQ(ZKgetDimensions(model, nullptr, nullptr, nullptr, nullptr, nullptr, &nz, nullptr,
                            nullptr, nullptr, nullptr, nullptr),
            0);
  EXPECT_EQ(nz, 5);
  EXPECT_EQ(model->model_stats->cone_nonzeros, 5);
}

TEST_F(LoadConeTest, RefusalsLeaveTheConesLoadedBefore) {
  ASSERT_EQ(Cones().add('Q', {2, 3}).load(model), 0);
  struct Case {
    Cones cones;
    int code;
  };
  // R needs at least two members, whereas Q accepts one and refuses none. A column may appear once
  // across all cones: the fourth case repeats column 1 in a second cone, the fifth repeats column
  // 0 inside one cone. Index 6 is one past the last column. Where the bad cone comes second, the
  // valid first one must leave no trace.
  const Case cases[] = {
      {Cones().add('R', {0}), ZKERR_BAD_COLUMN_LENGTHS},
      {Cones().add('Q', {}), ZKERR_BAD_COLUMN_LENGTHS},
      {Cones().add('Q', {0}).add('X', {1}), ZKERR_BAD_CONSTRAINT_TYPE},
      {Cones().add('Q', {0, 1}).add('R', {4, 1}), ZKERR_COLUMN_INDEX_OUT_OF_RANGE},
      {Cones().add('Q', {0, 0}), ZKERR_COLUMN_INDEX_OUT_OF_RANGE},
      {Cones().add('Q', {6}), ZKERR_COLUMN_INDEX_OUT_OF_RANGE},
      {Cones().add('Q', {-1}), ZKERR_COLUMN_INDEX_OUT_OF_RANGE},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(c.cones.load(model), c.code) << c.cones.types;
    EXPECT_EQ(model->num_cones, 1);
    EXPECT_EQ(stored_cone(model, 0), (std::pair<char, std::vector<int>>{'Q', {2, 3}}));
    EXPECT_EQ(cone_marks(model), (std::vector<int>{0, 0, 1, 1, 0, 0}));
  }
  // Decreasing begins give a member count below the minimum; a negative first begin would read
  // before the member array.
  int falling[] = {3, 1};
  int negative[] = {-1, 1};
  int cols[] = {0, 1, 2, 3};
  EXPECT_EQ(ZKloadConeData(model, 1, "Q", falling, cols), ZKERR_BAD_COLUMN_LENGTHS);
  EXPECT_EQ(ZKloadConeData(model, 1, "Q", negative, cols), ZKERR_BAD_COLUMN_BEGINS);
  EXPECT_EQ(ZKloadConeData(model, 1, "Q", nullptr, cols), ZKERR_NULL_POINTER);
  EXPECT_EQ(ZKloadConeData(model, -1, "Q", falling, cols), ZKERR_BAD_COLUMN_LENGTHS);
  // With zero cones a null model is accepted and returns 0.
  EXPECT_EQ(ZKloadConeData(nullptr, 0, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(model->cone_nz, 2);
}

TEST_F(LoadConeTest, QuadraticTermsExcludeCones) {
  ASSERT_EQ(QcTerms().add(-1, 0, 0, 1.0).load(model), 0);
  EXPECT_EQ(Cones().add('Q', {0, 1}).load(model), ZKERR_MODEL_ALREADY_LOADED);
  EXPECT_EQ(model->num_cones, 0);
  // The refusal also leaves no mark array behind.
  EXPECT_EQ(model->col_cone_mark, nullptr);
  EXPECT_EQ(stored_terms(model), (std::vector<QcTerm>{{-1, 0, 0, 1.0}}));
}

TEST_F(LoadConeTest, SecondLoadReplacesConesAndDropsTheirNames) {
  ASSERT_EQ(Cones().add('Q', {0, 1}).add('Q', {2}).load(model), 0);
  char a[] = "ca", b[] = "cb";
  char *names[] = {a, b};
  ASSERT_EQ(
      ZKloadNameData(model, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, names),
      0);
  ASSERT_EQ(Cones().add('R', {5, 4, 3}).load(model), 0);
  EXPECT_EQ(model->num_cones, 1);
  EXPECT_EQ(stored_cone(model, 0), (std::pair<char, std::vector<int>>{'R', {5, 4, 3}}));
  EXPECT_EQ(cone_marks(model), (std::vector<int>{0, 0, 0, 1, 1, 1}));
  char name[8] = "x";
  // Cone 0 exists, so the index is valid; the query fails because the names "ca" and "cb" went
  // with the cones they belonged to.
  EXPECT_EQ(ZKgetConeNamei(model, 0, name), ZKERR_INFO_NOT_AVAILABLE);
}

TEST_F(LoadConeTest, FailedAllocationLeavesTheConesLoadedBefore) {
  ASSERT_EQ(Cones().add('Q', {2, 3}).load(model), 0);
  Cones cones = Cones().add('Q', {0, 1}).add('R', {2, 3, 4});
  // Primed with the failure code so that the loop is entered. Each round moves the refused
  // allocation one further until the load succeeds; the limit of 100 ends a load that keeps
  // failing, and the assertion after the loop then reports it.
  int rc = ZKERR_OUT_OF_MEMORY;
  for (int nth = 1; rc == ZKERR_OUT_OF_MEMORY && nth < 100; ++nth) {
    {
      // The inner block ends the refusal before the checks run.
      RefusingHeap heap(nth);
      rc = cones.load(model);
    }
    if (rc == ZKERR_OUT_OF_MEMORY) {
      EXPECT_EQ(stored_cone(model, 0), (std::pair<char, std::vector<int>>{'Q', {2, 3}})) << nth;
      EXPECT_EQ(cone_marks(model), (std::vector<int>{0, 0, 1, 1, 0, 0}));
    }
  }
  ASSERT_EQ(rc, 0);
  EXPECT_EQ(model->num_cones, 2);
}

TEST_F(LoadConeTest, ConeQueryChecksIndexAndState) {
  ASSERT_EQ(Cones().add('Q', {2, 3}).load(model), 0);
  EXPECT_EQ(ZKgetConeDatai(model, 1, nullptr, nullptr, nullptr), ZKERR_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(ZKgetConeDatai(model, -1, nullptr, nullptr, nullptr), ZKERR_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(ZKgetConeDatai(model, 0, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(ZKgetConeDatai(nullptr, 0, nullptr, nullptr, nullptr), ZKERR_NULL_POINTER);
  // The same index that was just answered is now refused, so the state decides here and not the
  // arguments.
  set_query_state(model, -1);
  EXPECT_EQ(ZKgetConeDatai(model, 0, nullptr, nullptr, nullptr), ZKERR_INFO_NOT_AVAILABLE);
  set_query_state(model, 0);
}

}  // namespace
