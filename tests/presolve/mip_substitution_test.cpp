// Bulk substitution: relations x_b = w x_a - rho and two-entry equations. Eliminated columns
// leave their rows to the kept column (entries combined, cancelled or new, in row order), the
// records give them back, and substitutions that would lose a bound or integrality, or need
// more room than there is, are given up.
#include "mippresolve/mip_substitution.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/presolve/mip_dense_work.h"
#include "tests/presolve/mip_round_trip.h"
#include "tests/support/test_heap.h"

namespace {

struct Substitute : DenseMipWork {
  void load_model(const DenseLp &model) {
    fresh();
    load(model);
    lp().col_class.assign(model.costs.size() + 1, 1);
  }
  int relations(std::vector<MipColumnRelation> *list) {
    return mipeli_substitute_columns(&ctx(), &stack(), nullptr, &counters(), list->data(),
                                     static_cast<int>(list->size()));
  }
  int doubletons(const std::vector<int> &rows, int room = 100) {
    return mipeli_substitute_doubletons(&ctx(), &stack(), nullptr, &counters(), room, rows.data(),
                                        static_cast<int>(rows.size()));
  }
  // Column j's entries in the column-wise copy (row, value), which must be in row order and
  // match the row-wise copy.
  std::vector<std::pair<int, double>> column(int j) {
    std::vector<std::pair<int, double>> out;
    const SparseMatrix *cw = lp().col_matrix;
    for (int p = cw->start[j]; p < cw->start[j + 1]; ++p) {
      if (!out.empty()) {
        EXPECT_LT(out.back().first, cw->index[p]) << "column " << j;
      }
      out.push_back({cw->index[p], cw->value[p]});
      const SparseMatrix *rw = lp().row_matrix;
      int found = 0;
      for (int q = rw->start[cw->index[p]]; q < rw->start[cw->index[p] + 1]; ++q)
        if (rw->index[q] == j && rw->value[q] == cw->value[p]) ++found;
      EXPECT_EQ(found, 1) << "row-wise copy of column " << j;
    }
    return out;
  }
  static MipColumnRelation relation(int kept, int removed, double w, double rho) {
    MipColumnRelation r;
    r.kept = kept;
    r.removed = removed;
    r.w = w;
    r.rho = rho;
    return r;
  }
};

// x_2 = x_0 between binaries (the equation that implies it cancels): a row holding both gets
// their sum, a row of x_2 alone gains x_0.
TEST_F(Substitute, ARelationMovesTheRemovedColumnOntoTheKeptOne) {
  const DenseLp model{{{1, 1, 1}, {1, 0, -1}, {0, 1, 2}, {1, 1, 0}},
                      "LELL",
                      {2, 0, 2, 2},
                      {-1, -2, 3},
                      {0, 0, 0},
                      {1, 1, 1},
                      1,
                      "BBB"};
  load_model(model);
  const int nnz = counters().nnz, cols = counters().cols;
  std::vector<MipColumnRelation> list = {relation(0, 2, 1, 0)};
  ASSERT_EQ(relations(&list), kSubstituteMade);
  EXPECT_EQ(list[0].state, kRelationTaken);
  EXPECT_EQ(ctx().col_status[2], -1);
  using E = std::vector<std::pair<int, double>>;
  EXPECT_EQ(column(0), (E{{0, 2}, {2, 2}, {3, 1}}));
  EXPECT_EQ(ctx().col_status[0], 3);
  EXPECT_EQ(counters().nnz, nnz - 3);  // row 0 merged, row 1 cancelled, row 2 moved
  EXPECT_EQ(counters().cols, cols - 1);
  EXPECT_DOUBLE_EQ(ctx().costs[0], 2);
  EXPECT_EQ(lp().term_count[1], 0) << "the equation x0 = x2 cancelled";
  EXPECT_EQ(mip_round_trip(ctx(), stack(), model, kSubstituteMade), "");
}

// x_1 = 2 x_0 - 1 with x_1 in [0, 10] and x_0 in [0, 1] would need x_0 >= 0.5: given up,
// continuous or integer; an integer x_1 written through a continuous x_0 or with a fractional
// multiplier is given up too.
TEST_F(Substitute, ARelationThatWouldLoseABoundOrIntegralityIsGivenUp) {
  struct Case {
    std::string types;
    double upper1, w, rho;
  };
  for (const Case &c :
       {Case{"CC", 10, 2, 1}, Case{"II", 10, 2, 1}, Case{"CI", 10, 1, 0}, Case{"II", 1, 0.5, 0}}) {
    SCOPED_TRACE(c.types + " w " + std::to_string(c.w));
    const DenseLp model{{{1, 1}}, "L", {4}, {1, 1}, {0, 0}, {1, c.upper1}, 1, c.types};
    load_model(model);
    std::vector<MipColumnRelation> list = {relation(0, 1, c.w, c.rho)};
    EXPECT_EQ(relations(&list), kSubstituteNone);
    EXPECT_EQ(list[0].state, kRelationTaken);
    EXPECT_EQ(ctx().col_status[1], 1);
    EXPECT_EQ(stack().int_top, 0);
  }
}

// Relations sharing a column wait for the next round; a relation of a removed column is dropped.
TEST_F(Substitute, RelationsSharingAColumnTakeTurns) {
  const DenseLp model{{{1, -1, 0, 0}, {1, 0, -1, 0}, {0, 1, 1, 1}, {0, 1, 0, 1}},
                      "EELL",
                      {0, 0, 2, 1},
                      {-1, -1, -1, -1},
                      {0, 0, 0, 0},
                      {1, 1, 1, 1},
                      1,
                      "BBBB"};
  load_model(model);
  std::vector<MipColumnRelation> list = {relation(0, 1, 1, 0), relation(0, 2, 1, 0),
                                         relation(1, 3, 1, 0)};
  ASSERT_EQ(relations(&list), kSubstituteMade);
  EXPECT_EQ(list[0].state, kRelationTaken);
  EXPECT_EQ(list[1].state, kRelationTaken);
  EXPECT_EQ(list[2].state, kRelationDropped) << "column 1 went in the first round";
  EXPECT_EQ(ctx().col_status[1], -1);
  EXPECT_EQ(ctx().col_status[2], -1);
  EXPECT_EQ(ctx().col_status[3], 2);
  EXPECT_EQ(mip_round_trip(ctx(), stack(), model, kSubstituteMade), "");
}

// x0 + x1 = 1, x1 + x2 = 1, x2 + x3 = 1 over binaries: the first row uses x0 and x1, which block
// the second; the third is taken.
TEST_F(Substitute, TwoEntryRowsUseTheirColumnsOnce) {
  const DenseLp model{{{1, 1, 0, 0, 0}, {0, 1, 1, 0, 0}, {0, 0, 1, 1, 0}, {1, 2, 1, 2, 1}},
                      "EEEL",
                      {1, 1, 1, 4},
                      {3, -1, 2, 1, -2},
                      {0, 0, 0, 0, 0},
                      {1, 1, 1, 1, 1},
                      1,
                      "BBBBB"};
  load_model(model);
  const int rows = counters().rows;
  ASSERT_EQ(doubletons({0, 1, 2}), kSubstituteMade);
  EXPECT_EQ(lp().row_flags[0] & kRowIgnored, kRowIgnored);
  EXPECT_EQ(lp().row_flags[1] & kRowIgnored, 0);
  EXPECT_EQ(lp().row_flags[2] & kRowIgnored, kRowIgnored);
  EXPECT_EQ(counters().rows, rows - 2);
  EXPECT_EQ(mip_round_trip(ctx(), stack(), model, kSubstituteMade), "");
  for (int j = 0; j < 5; ++j)
    if (ctx().col_status[j] >= 0) column(j);
}

// A substitution needs room for the entries the kept column gains; an eliminated integer column
// needs a whole multiplier.
TEST_F(Substitute, ATwoEntryRowIsGivenUpWithoutRoomOrIntegrality) {
  //   x0 + x1 = 1 (x1 in two more rows, x0 in one), x0 + x2 <= 1, x1 + x2 <= 1.
  const DenseLp packing{{{1, 1, 0}, {0, 1, 1}, {1, 1, 1}},
                        "ELL",
                        {1, 1, 2},
                        {1, 1, 1},
                        {0, 0, 0},
                        {1, 1, 1},
                        1,
                        "BBB"};
  load_model(packing);
  EXPECT_EQ(doubletons({0}, 2), kSubstituteNone) << "x0's slice must be shorter than the room";
  EXPECT_EQ(doubletons({0}, 3), kSubstituteMade);
  //   2 x0 + 4 x1 = 4: x0 = 2 - 2 x1 stays whole, x1 = 1 - x0 / 2 does not.
  const DenseLp halves{{{2, 4}, {1, 1}, {0, 1}}, "ELL", {4, 3, 1}, {1, 1}, {0, 0}, {2, 1}, 1, "II"};
  load_model(halves);
  ASSERT_EQ(doubletons({0}), kSubstituteMade);
  EXPECT_EQ(ctx().col_status[0], -1) << "x0 is written through x1";
  EXPECT_EQ(mip_round_trip(ctx(), stack(), halves, kSubstituteMade), "");
  const DenseLp odd{{{2, 3}, {1, 1}, {1, 1}}, "ELL", {3, 3, 2}, {1, 1}, {0, 0}, {3, 1}, 1, "II"};
  load_model(odd);
  EXPECT_EQ(doubletons({0}), kSubstituteNone);
}

// A failed push is out of memory, never "nothing substituted".
TEST_F(Substitute, AFailedPushIsOutOfMemory) {
  const DenseLp model{{{1, 1, 0}, {1, 1, 1}, {0, 1, 1}},
                      "ELL",
                      {1, 2, 1},
                      {1, 2, 1},
                      {0, 0, 0},
                      {1, 1, 1},
                      1,
                      "BBB"};
  for (int kind = 0; kind < 2; ++kind) {
    SCOPED_TRACE(kind);
    bool refused = false;
    for (int n = 1;; ++n) {
      ASSERT_LT(n, 50);
      load_model(model);
      mippresl_free_stack(&stack());
      ASSERT_EQ(mippresl_create_stack(&stack(), 0), 1);
      stack().col_marks = mip.marks.data();
      std::vector<MipColumnRelation> list = {relation(1, 2, 1, 0)};
      int rc;
      {
        RefusingHeap heap(n, true);
        rc = kind == 0 ? doubletons({0}) : relations(&list);
      }
      if (rc == kSubstituteMade) break;
      EXPECT_EQ(rc, kSubstituteNoMemory);
      refused = true;
    }
    EXPECT_TRUE(refused);
  }
}

}  // namespace
