// Adding, replacing and deleting cones: appended cones with their names, refusals that leave
// every membership mark as it was, a replacement inside the cone's slot range moving nothing and
// a longer one moving the later cones, deleted cones leaving no room behind.
#include <gtest/gtest.h>

#include <vector>

#include "model/solution_records.h"
#include "tests/support/structure_fixture.h"

namespace {

using ConeData = std::pair<char, std::vector<int>>;

struct ModifyConeTest : ModelFixture {
  void SetUp() override {
    ModelFixture::SetUp();
    ASSERT_EQ(bare_lp("LL", 10).load(model), 0);
  }
  int add(const Cones &c, char *const *names = nullptr) {
    return ZKaddCones(model, c.count(), c.types.data(), names, c.begins.data(), c.members());
  }
  std::vector<int> begins() const {
    return {model->cone_begin, model->cone_begin + model->num_cones + 1};
  }
};

TEST_F(ModifyConeTest, AddedConesFollowTheLoadedOnes) {
  ASSERT_EQ(Cones().add('Q', {0, 1}).load(model), 0);
  ASSERT_EQ(add(Cones().add('R', {2, 3, 4}).add('Q', {9})), 0);
  EXPECT_EQ(model->num_cones, 3);
  EXPECT_EQ(model->cone_nz, 6);
  EXPECT_EQ(begins(), (std::vector<int>{0, 2, 5, 6}));
  EXPECT_EQ(stored_cone(model, 1), (ConeData{'R', {2, 3, 4}}));
  EXPECT_EQ(stored_cone(model, 2), (ConeData{'Q', {9}}));
  EXPECT_EQ(cone_marks(model), (std::vector<int>{1, 1, 1, 1, 1, 0, 0, 0, 0, 1}));
  EXPECT_EQ(model->status, kModelStatusLoaded);
  // A model without cones gets its first ones.
  int error = -1;
  SolverModel *other = ZKcreateModel(env, &error);
  ASSERT_EQ(bare_lp("L", 3).load(other), 0);
  Cones c = Cones().add('Q', {2, 0});
  ASSERT_EQ(ZKaddCones(other, 1, c.types.data(), nullptr, c.begins.data(), c.members()), 0);
  EXPECT_EQ(stored_cone(other, 0), (ConeData{'Q', {2, 0}}));
}

TEST_F(ModifyConeTest, RefusedAdditionsLeaveEveryMarkAsItWas) {
  ASSERT_EQ(Cones().add('Q', {0, 1}).load(model), 0);
  const std::vector<int> marks = cone_marks(model);
  struct Case {
    Cones cones;
    int code;
  };
  const Case cases[] = {
      {Cones().add('Q', {2, 3}).add('R', {4}), ZKERR_BAD_COLUMN_LENGTHS},
      {Cones().add('Q', {2, 3}).add('Q', {4, 1}), ZKERR_COLUMN_INDEX_OUT_OF_RANGE},
      {Cones().add('Q', {2, 3}).add('Q', {4, 3}), ZKERR_COLUMN_INDEX_OUT_OF_RANGE},
      {Cones().add('Q', {2, 10}), ZKERR_COLUMN_INDEX_OUT_OF_RANGE},
      {Cones().add('Q', {2}).add('S', {4}), ZKERR_BAD_CONSTRAINT_TYPE},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(add(c.cones), c.code) << c.cones.types;
    EXPECT_EQ(cone_marks(model), marks);
    EXPECT_EQ(model->num_cones, 1);
  }
  int error = -1;
  SolverModel *quadratic = ZKcreateModel(env, &error);
  ASSERT_EQ(bare_lp("L", 3).load(quadratic), 0);
  ASSERT_EQ(QcTerms().add(-1, 0, 0, 1.0).load(quadratic), 0);
  Cones c = Cones().add('Q', {1});
  EXPECT_EQ(ZKaddCones(quadratic, 1, c.types.data(), nullptr, c.begins.data(), c.members()),
            ZKERR_MODEL_ALREADY_LOADED);
  EXPECT_EQ(quadratic->col_cone_mark, nullptr);
}

TEST_F(ModifyConeTest, NamesOfAddedConesAreFoundByName) {
  ASSERT_EQ(Cones().add('Q', {0}).add('Q', {1}).load(model), 0);
  char a[] = "first", b[] = "";
  char *names[] = {a, b};
  ASSERT_EQ(add(Cones().add('Q', {2}).add('R', {3, 4}), names), 0);
  char name[16] = "x";
  ASSERT_EQ(ZKgetConeNamei(model, 1, name), 0);
  EXPECT_STREQ(name, "");
  ASSERT_EQ(ZKgetConeNamei(model, 2, name), 0);
  EXPECT_STREQ(name, "first");
  ASSERT_EQ(ZKgetConeNamei(model, 3, name), 0);
  EXPECT_STREQ(name, "");
  int index = -1;
  ASSERT_EQ(ZKgetConeIndex(model, "first", &index), 0);
  EXPECT_EQ(index, 2);
  // A later addition without names gives its cones empty names.
  char c[] = "later";
  char *more[] = {c};
  ASSERT_EQ(add(Cones().add('Q', {5})), 0);
  ASSERT_EQ(add(Cones().add('Q', {6}), more), 0);
  ASSERT_EQ(ZKgetConeIndex(model, "later", &index), 0);
  EXPECT_EQ(index, 5);
  ASSERT_EQ(ZKgetConeNamei(model, 4, name), 0);
  EXPECT_STREQ(name, "");
}

TEST_F(ModifyConeTest, NamesWithANullEntryAreRefusedBeforeAnyChange) {
  ASSERT_EQ(Cones().add('Q', {0}).load(model), 0);
  char a[] = "a";
  char *names[] = {a, nullptr};
  EXPECT_EQ(add(Cones().add('Q', {2}).add('R', {3, 4}), names), ZKERR_NULL_POINTER);
  EXPECT_EQ(model->num_cones, 1);
  EXPECT_EQ(model->conename_text, nullptr);
  EXPECT_EQ(cone_marks(model), (std::vector<int>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(ModifyConeTest, ShorterMembersLeaveFreeRoomLongerOnesMoveLaterCones) {
  ASSERT_EQ(Cones().add('Q', {0, 1, 2}).add('R', {3, 4}).add('Q', {5}).load(model), 0);
  int two[] = {2, 0};
  ASSERT_EQ(ZKmodifyCone(model, 'Q', 0, 2, two), 0);
  EXPECT_EQ(begins(), (std::vector<int>{0, 3, 5, 6}));
  EXPECT_EQ(stored_cone(model, 0), (ConeData{'Q', {2, 0}}));
  EXPECT_EQ(model->cone_nz, 5);
  EXPECT_EQ(cone_marks(model), (std::vector<int>{1, 0, 1, 1, 1, 1, 0, 0, 0, 0}));
  int five[] = {6, 7, 8, 1, 9};
  ASSERT_EQ(ZKmodifyCone(model, 'Q', 0, 5, five), 0);
  EXPECT_EQ(begins(), (std::vector<int>{0, 5, 7, 8}));
  EXPECT_EQ(stored_cone(model, 0), (ConeData{'Q', {6, 7, 8, 1, 9}}));
  EXPECT_EQ(stored_cone(model, 1), (ConeData{'R', {3, 4}}));
  EXPECT_EQ(stored_cone(model, 2), (ConeData{'Q', {5}}));
  EXPECT_EQ(model->cone_nz, 8);
  EXPECT_GE(model->cone_nz_capacity, 8);
  EXPECT_EQ(cone_marks(model), (std::vector<int>{0, 1, 0, 1, 1, 1, 1, 1, 1, 1}));
}

TEST_F(ModifyConeTest, RefusedReplacementsChangeNothing) {
  ASSERT_EQ(Cones().add('Q', {0, 1, 2}).add('R', {3, 4}).load(model), 0);
  const std::vector<int> marks = cone_marks(model);
  struct Case {
    char type;
    int index;
    std::vector<int> cols;
    int code;
  };
  const Case cases[] = {
      {'Q', 0, {5, 3}, ZKERR_COLUMN_INDEX_OUT_OF_RANGE},
      {'Q', 0, {5, 6, 5}, ZKERR_COLUMN_INDEX_OUT_OF_RANGE},
      {'Q', 0, {5, 10}, ZKERR_COLUMN_INDEX_OUT_OF_RANGE},
      {'Q', 2, {5}, ZKERR_COLUMN_INDEX_OUT_OF_RANGE},
      {'Q', -1, {5}, ZKERR_COLUMN_INDEX_OUT_OF_RANGE},
      {'R', 1, {5}, ZKERR_BAD_COLUMN_LENGTHS},
      {'Q', 1, {5}, ZKERR_BAD_COLUMN_LENGTHS},
      {'Q', 1, {}, ZKERR_BAD_COLUMN_LENGTHS},
      {'C', 1, {5}, ZKERR_BAD_CONSTRAINT_TYPE},
  };
  for (const Case &c : cases) {
    int dummy = 0;
    EXPECT_EQ(ZKmodifyCone(model, c.type, c.index, static_cast<int>(c.cols.size()),
                           c.cols.empty() ? &dummy : c.cols.data()),
              c.code)
        << c.index;
    EXPECT_EQ(cone_marks(model), marks);
    EXPECT_EQ(stored_cone(model, 0), (ConeData{'Q', {0, 1, 2}}));
    EXPECT_EQ(stored_cone(model, 1), (ConeData{'R', {3, 4}}));
  }
  EXPECT_EQ(ZKmodifyCone(model, 'Q', 0, 1, nullptr), ZKERR_NULL_POINTER);
  // The cone's own members may come back in another order.
  int same[] = {2, 1, 0};
  EXPECT_EQ(ZKmodifyCone(model, 'Q', 0, 3, same), 0);
  EXPECT_EQ(cone_marks(model), marks);
}

TEST_F(ModifyConeTest, DeletedConesLeaveNoRoomAndTheirNamesGo) {
  ASSERT_EQ(Cones().add('Q', {0, 1, 2}).add('R', {3, 4}).add('Q', {5}).load(model), 0);
  char a[] = "a", b[] = "b", c[] = "c";
  char *names[] = {a, b, c};
  ASSERT_EQ(
      ZKloadNameData(model, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, names),
      0);
  int shorter[] = {0, 1};
  ASSERT_EQ(ZKmodifyCone(model, 'Q', 0, 2, shorter), 0);
  int listed[] = {1, 1, 7};
  ASSERT_EQ(ZKdeleteCones(model, 3, listed), 0);
  // Cone 0 keeps its range with its free slot; cone 2 moves down behind it.
  EXPECT_EQ(begins(), (std::vector<int>{0, 3, 4}));
  EXPECT_EQ(stored_cone(model, 1), (ConeData{'Q', {5}}));
  EXPECT_EQ(cone_marks(model), (std::vector<int>{1, 1, 0, 0, 0, 1, 0, 0, 0, 0}));
  EXPECT_EQ(model->cone_nz, 3);
  char name[8];
  ASSERT_EQ(ZKgetConeNamei(model, 1, name), 0);
  EXPECT_STREQ(name, "c");
  int index = -1;
  EXPECT_EQ(ZKgetConeIndex(model, "b", &index), ZKERR_INDEX_OUT_OF_RANGE);
}

TEST_F(ModifyConeTest, DeletingTheOnlyConeLetsQuadraticTermsIn) {
  ASSERT_EQ(Cones().add('Q', {0, 1}).load(model), 0);
  ASSERT_EQ(model_alloc_lpsolution(model), 0);
  ASSERT_NE(model->lp_solution->cone_values, nullptr);
  int only = 0;
  ASSERT_EQ(ZKdeleteCones(model, 1, &only), 0);
  EXPECT_EQ(model->num_cones, 0);
  EXPECT_EQ(model->cone_cols, nullptr);
  EXPECT_EQ(model->col_cone_mark, nullptr);
  EXPECT_EQ(model->lp_solution->cone_values, nullptr);
  ASSERT_EQ(QcTerms().add(-1, 0, 0, 1.0).load(model), 0);
  // And cones come back once the terms are gone.
  int objective = -1;
  ASSERT_EQ(ZKdeleteQCterms(model, 1, &objective), 0);
  ASSERT_EQ(add(Cones().add('R', {2, 3})), 0);
  EXPECT_EQ(stored_cone(model, 0), (ConeData{'R', {2, 3}}));
}

}  // namespace
