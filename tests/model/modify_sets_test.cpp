// Adding, replacing and deleting sets; adding, changing and removing semicontinuous
// variables. Refusals change nothing, and the set modifiers' scratch marks are all clear
// afterwards.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "model/solution_records.h"
#include "tests/support/structure_fixture.h"

namespace {

// Eight columns, so index 8 is the first one out of range. Columns 3 and 5 have lower bounds 1 and
// -1 so that a change of the lower bound to 0 can be seen on them.
struct ModifySetsTest : ModelFixture {
  void SetUp() override {
    ModelFixture::SetUp();
    LpData lp = bare_lp("LL", 8);
    lp.lower = {0, 0, 0, 1, 0, -1, 0, 0};
    lp.upper = {9, 9, 9, 5, 6, 7, 8, 9};
    ASSERT_EQ(lp.load(model), 0);
  }
  int add(const Sets &s) {
    return ZKaddSETS(model, s.count(), s.types.data(), s.cards(), s.begins.data(), s.members());
  }
  std::vector<int> begins() const {
    // There is one begin more than there are sets; the last one is the end of the storage,
    // including any free room.
    return {model->set_begin, model->set_begin + model->num_sets + 1};
  }
  // The scratch array has three marks per column and may not be allocated yet, which counts as
  // clear. A mark left behind could make a later call take a column for a duplicate.
  bool marks_clear() const {
    if (!model->set_work) return true;
    for (int k = 0; k < 3 * model->num_cols; ++k)
      if (model->set_work[k] != 0) return false;
    return true;
  }
  int modify_semicont(std::vector<int> cols, std::vector<double> lower, std::vector<double> upper) {
    return ZKmodifySemiContVars(model, static_cast<int>(cols.size()), cols.data(), lower.data(),
                                upper.data());
  }
};

TEST_F(ModifySetsTest, ColumnMayJoinSetsOfSeveralAdditions) {
  // Members keep the order given, {4, 0}, as it is not sorted by column. Column 4 then joins sets
  // in the same later call and is no duplicate, since that is judged within one set.
  ASSERT_EQ(add(Sets().add(1, {4, 0})), 0);
  ASSERT_EQ(add(Sets().add(2, {4, 1}).add(3, {4})), 0);
  EXPECT_EQ(stored_sets(model),
            (std::vector<StoredSet>{{1, 1, {4, 0}}, {2, 0, {4, 1}}, {3, 0, {4}}}));
  EXPECT_EQ(begins(), (std::vector<int>{0, 2, 4, 5}));
  EXPECT_EQ(model->set_nz, 5);
  EXPECT_EQ(model->status, kModelStatusLoaded);
  EXPECT_TRUE(marks_clear());
  // Cardinalities arriving later: the earlier sets get 0, a type-4 set its own.
  ASSERT_EQ(add(Sets().add(4, {7, 6}, 2)), 0);
  // The type 1 set is read back with cardinality 1 above, though its own entry in set_card is 0.
  EXPECT_EQ(std::vector<int>(model->set_card, model->set_card + 4), (std::vector<int>{0, 0, 0, 2}));
  EXPECT_EQ(stored_set(model, 3), (StoredSet{4, 2, {7, 6}}));
  EXPECT_EQ(model->model_stats->card_members, 2);
}

TEST_F(ModifySetsTest, RefusedAdditionsChangeNothing) {
  ASSERT_EQ(add(Sets().add(1, {0, 1})), 0);
  struct Case {
    Sets sets;
    int code;
  };
  // The first set of a two-set case is valid, so it would remain if sets were stored one by one. A
  // type 2 set needs more than one member. A repeated member gives the column-index code here,
  // while ZKmodifySET has a code of its own for it.
  const Case cases[] = {
      {Sets().add(1, {2}).add(2, {3}), ZKERR_BAD_COLUMN_LENGTHS},
      {Sets().add(1, {2}).add(7, {3}), ZKERR_BAD_CONSTRAINT_TYPE},
      {Sets().add(1, {2, 3, 2}), ZKERR_COLUMN_INDEX_OUT_OF_RANGE},
      {Sets().add(1, {2, 8}), ZKERR_COLUMN_INDEX_OUT_OF_RANGE},
      {Sets().add(4, {2}, -3), ZKERR_INPUT_OUT_OF_RANGE},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(add(c.sets), c.code);
    EXPECT_EQ(stored_sets(model), (std::vector<StoredSet>{{1, 1, {0, 1}}}));
    EXPECT_TRUE(marks_clear());
  }
  int begins[] = {0, 1};
  int cols[] = {2};
  // A type 4 set cannot do without cardinalities, so leaving them out is an error for it.
  EXPECT_EQ(ZKaddSETS(model, 1, "\x04", nullptr, begins, cols), ZKERR_NULL_POINTER);
  EXPECT_EQ(ZKaddSETS(model, 1, "\x01", nullptr, nullptr, cols), ZKERR_NULL_POINTER);
  EXPECT_EQ(ZKaddSETS(nullptr, 0, nullptr, nullptr, nullptr, nullptr), 0);
}

TEST_F(ModifySetsTest, ShorterMembersLeaveFreeRoomLongerOnesMoveLaterSets) {
  ASSERT_EQ(Sets().add(1, {0, 1, 2}).add(2, {3, 4}).add(4, {5}, 1).load(model), 0);
  // Two members in a room of three leave the begins alone, so the later sets need not move.
  int two[] = {2, 0};
  ASSERT_EQ(ZKmodifySET(model, 1, 0, 2, two), 0);
  EXPECT_EQ(begins(), (std::vector<int>{0, 3, 5, 6}));
  EXPECT_EQ(stored_set(model, 0), (StoredSet{1, 1, {2, 0}}));
  // Five members exceed the room of three by two, so the later begins 3, 5, 6 become 5, 7, 8. The
  // members of the later sets must move along unchanged.
  int five[] = {7, 6, 5, 1, 3};
  ASSERT_EQ(ZKmodifySET(model, 1, 0, 5, five), 0);
  EXPECT_EQ(begins(), (std::vector<int>{0, 5, 7, 8}));
  EXPECT_EQ(stored_sets(model),
            (std::vector<StoredSet>{{1, 1, {7, 6, 5, 1, 3}}, {2, 0, {3, 4}}, {4, 1, {5}}}));
  EXPECT_EQ(model->set_nz, 8);
  // A cardinality set may become empty.
  ASSERT_EQ(ZKmodifySET(model, 4, 2, 0, nullptr), 0);
  EXPECT_EQ(stored_set(model, 2), (StoredSet{4, 1, {}}));
  EXPECT_TRUE(marks_clear());
}

TEST_F(ModifySetsTest, RefusedReplacementsChangeNothing) {
  ASSERT_EQ(Sets().add(2, {0, 1, 2}).load(model), 0);
  struct Case {
    int type;
    int index;
    std::vector<int> cols;
    int code;
  };
  // The list mixes faults of the members, the set index and the type. Index 1 is refused because
  // there is one set, and it shares its code with a bad column. Type 2 needs two members and type
  // 1 needs one.
  const Case cases[] = {
      {2, 0, {4, 5, 4}, ZKERR_INDEX_DUPLICATE},
      {2, 0, {4, 8}, ZKERR_COLUMN_INDEX_OUT_OF_RANGE},
      {2, 1, {4, 5}, ZKERR_COLUMN_INDEX_OUT_OF_RANGE},
      {2, 0, {4}, ZKERR_BAD_COLUMN_LENGTHS},
      {1, 0, {}, ZKERR_BAD_COLUMN_LENGTHS},
      {0, 0, {4}, ZKERR_BAD_CONSTRAINT_TYPE},
  };
  for (const Case &c : cases) {
    // An empty vector may give a null data(). The dummy keeps the pointer valid, so the refusal is
    // due to the length alone.
    int dummy = 0;
    EXPECT_EQ(ZKmodifySET(model, static_cast<char>(c.type), c.index,
                          static_cast<int>(c.cols.size()), c.cols.empty() ? &dummy : c.cols.data()),
              c.code);
    EXPECT_EQ(stored_sets(model), (std::vector<StoredSet>{{2, 0, {0, 1, 2}}}));
    EXPECT_TRUE(marks_clear());
  }
}

TEST_F(ModifySetsTest, SemicontinuousVariablesAddedAndChanged) {
  // Column 3 exists, but as long as the model has no semicontinuous variable this call refuses it;
  // after the load below the same column is accepted.
  EXPECT_EQ(modify_semicont({3}, {2.0}, {10.0}), ZKERR_COLUMN_INDEX_OUT_OF_RANGE);
  int col = 0;
  double lower = 1.0, upper = 4.0;
  ASSERT_EQ(ZKloadSemiContData(model, 1, &col, &lower, &upper), 0);
  // Column 0 is changed where it stands and column 3 is appended, so the stored order is 0, 3 and
  // not the order of the call. Column 3 gets the bounds [0, 10] in place of [1, 5].
  ASSERT_EQ(modify_semicont({3, 0}, {2.0, 0.5}, {10.0, 3.0}), 0);
  EXPECT_EQ(stored_semicont(model), (std::vector<SemiCont>{{0, 0.5, 3.0}, {3, 2.0, 10.0}}));
  EXPECT_EQ(model->lower[3], 0.0);
  EXPECT_EQ(model->upper[3], 10.0);
  // The index is the place in the semicontinuous list counted from 1, with 0 for ordinary columns.
  EXPECT_EQ(model->semicont_index[3], 2);
  EXPECT_EQ(model->sc_loading, 0);
  EXPECT_EQ(model->model_stats->semicont, 2);
  // Refusals come before any change.
  EXPECT_EQ(modify_semicont({5, 8}, {1.0, 1.0}, {2.0, 2.0}), ZKERR_COLUMN_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(modify_semicont({5}, {-1.0}, {2.0}), ZKERR_INPUT_OUT_OF_RANGE);
  EXPECT_EQ(modify_semicont({5}, {1.0}, {std::nan("")}), ZKERR_INPUT_OUT_OF_RANGE);
  EXPECT_EQ(modify_semicont({5}, {1.0}, {-2.0}), ZKERR_INPUT_OUT_OF_RANGE);
  EXPECT_EQ(model->num_semicont, 2);
  // Column 5 was valid in the first refused call, so its lower bound would have become 0 if it had
  // been handled before column 8 was checked.
  EXPECT_EQ(model->lower[5], -1.0);
  EXPECT_EQ(ZKmodifySemiContVars(model, 0, nullptr, nullptr, nullptr), 0);
}

TEST_F(ModifySetsTest, RemovedByPositionSemicontinuousVariablesBecomeOrdinary) {
  int cols[] = {6, 2, 4};
  double lower[] = {1.0, 2.0, 3.0}, upper[] = {5.0, 6.0, 4.0};
  ASSERT_EQ(ZKloadSemiContData(model, 3, cols, lower, upper), 0);
  // These are places in the list, not columns. Place 0 is column 6 and is removed once despite the
  // repeat; 7 and -1 are passed over without an error.
  int positions[] = {0, 0, 7, -1};
  ASSERT_EQ(ZKdeleteSemiContVars(model, 4, positions), 0);
  EXPECT_EQ(stored_semicont(model), (std::vector<SemiCont>{{2, 2.0, 6.0}, {4, 3.0, 4.0}}));
  EXPECT_EQ(model->semicont_index[6], 0);
  EXPECT_EQ(model->semicont_index[2], 1);
  EXPECT_EQ(model->semicont_index[4], 2);
  EXPECT_EQ(model->lower[6], 0.0);
  // The column keeps the semicontinuous upper bound 5 and does not get back the 8 it had before
  // loading.
  EXPECT_EQ(model->upper[6], 5.0);
  double one = 1.0;
  EXPECT_EQ(ZKmodifyUpperBounds(model, 1, &cols[0], &one), 0);
  // The places refer to the shortened list, where 0 is column 2 and 1 is column 4. With the list
  // empty, its arrays are freed and the pointers must be null.
  int rest[] = {1, 0};
  ASSERT_EQ(ZKdeleteSemiContVars(model, 2, rest), 0);
  EXPECT_EQ(model->num_semicont, 0);
  EXPECT_EQ(model->semicont_index, nullptr);
  EXPECT_EQ(model->semicont_cols, nullptr);
  EXPECT_EQ(ZKdeleteSemiContVars(model, 1, nullptr), ZKERR_NULL_POINTER);
  EXPECT_EQ(ZKdeleteSemiContVars(model, 0, nullptr), 0);
}

TEST_F(ModifySetsTest, DeletedSetsCloseUpAndTheLastOneFreesTheMembers) {
  ASSERT_EQ(Sets().add(1, {0, 1, 2}).add(4, {3, 4}, 2).add(2, {5, 6}).load(model), 0);
  // Set 0 shrinks to one member but keeps its room of three, so the deletion has to cope with free
  // places in front of the deleted set.
  int shorter[] = {1};
  ASSERT_EQ(ZKmodifySET(model, 1, 0, 1, shorter), 0);
  int listed[] = {1, -1, 1};
  ASSERT_EQ(ZKdeleteSETS(model, 3, listed), 0);
  // Set 1 goes and the last set moves from 5 to 3. Set 0 still owns places 0 to 2, while set_nz
  // counts the 3 members in use and not the 5 places.
  EXPECT_EQ(begins(), (std::vector<int>{0, 3, 5}));
  EXPECT_EQ(stored_sets(model), (std::vector<StoredSet>{{1, 1, {1}}, {2, 0, {5, 6}}}));
  EXPECT_EQ(model->set_nz, 3);
  int all[] = {0, 1};
  ASSERT_EQ(ZKdeleteSETS(model, 2, all), 0);
  EXPECT_EQ(model->num_sets, 0);
  EXPECT_EQ(model->set_cols, nullptr);
  EXPECT_EQ(model->set_nz, 0);
  // Sets may be added again.
  ASSERT_EQ(add(Sets().add(1, {7})), 0);
  EXPECT_EQ(stored_sets(model), (std::vector<StoredSet>{{1, 1, {7}}}));
}

}  // namespace
