// Changing a nonlinear structure in place: entries declared nonlinear (added to the matrix where
// missing), room reserved for later ones, and columns added to and removed from the nonlinear
// objective, with the counts of nonlinear rows and variables following.
#include <gtest/gtest.h>

#include <vector>

#include "model/solution_records.h"
#include "tests/support/structure_fixture.h"
#include "tests/support/model_access.h"

namespace {

// Column j's nonlinear rows, as ZKgetNLPVariableDataj gives them.
std::vector<int> nonlinear_rows(SolverModel *model, int col) {
  // Starting at -1 lets a call that leaves the count alone yield an empty list below, where the
  // uninformative zeros of the buffer would otherwise pass for row 0.
  int count = -1;
  // The extra element keeps data() a real pointer even for a model without rows.
  std::vector<int> rows(model->num_rows + 1);
  EXPECT_EQ(ZKgetNLPVariableDataj(model, col, &count, rows.data(), nullptr), 0);
  rows.resize(count < 0 ? 0 : count);
  return rows;
}

// Gives the columns of the nonlinear objective in stored order, so comparing with a sorted list
// also tests that they ascend. The values are not asked for, hence the null last argument.
std::vector<int> objective_cols(SolverModel *model) {
  int count = -1;
  std::vector<int> cols(model->num_cols + 1);
  EXPECT_EQ(ZKgetNLPObjectiveData(model, &count, cols.data(), nullptr), 0);
  cols.resize(count < 0 ? 0 : count);
  return cols;
}

struct ModifyNlpTest : ModelFixture {
  // small_lp(): rows E L G N; x0: r0 1, r1 2; x1: r2 3, r0 -1; x2 empty; x3: r3 5, r1 0.5.
  void SetUp() override {
    ModelFixture::SetUp();
    ASSERT_EQ(small_lp().load(model), 0);
  }
  // The vectors come by value because the call takes their data() as plain pointers. Leaving out
  // values passes null, which is a case of its own: the listed coefficients are then set to 0.
  int add_aj(int col, std::vector<int> rows, std::vector<double> values = {}) {
    return ZKaddNLPAj(model, col, static_cast<int>(rows.size()), rows.data(),
                      values.empty() ? nullptr : values.data());
  }
  // Column 0 nonlinear in row 1, column 3 in row 3; column 2 in the objective.
  void load_structure() {
    // Both constraint entries sit on coefficients that small_lp() already has, so the matrix keeps
    // its 6 entries. The counts start at 2 nonlinear entries, 3 nonlinear variables (0, 2, 3) and
    // 3 nonlinear constraints (rows 1 and 3 plus the objective).
    NlpData d;
    d.column({1}).column({}).column({}).column({3});
    d.obj_cols = {2};
    ASSERT_EQ(d.load(model), 0);
  }
};

TEST_F(ModifyNlpTest, FirstEntriesMakeTheStructure) {
  // Column 0 holds rows 0 and 1, so row 1 has its 2 overwritten by 4 while row 3 is inserted with
  // 6. That one insertion takes the matrix from 6 to 7 entries.
  ASSERT_EQ(add_aj(0, {1, 3}, {4.0, 6.0}), 0);
  EXPECT_EQ(nonlinear_rows(model, 0), (std::vector<int>{1, 3}));
  EXPECT_EQ(model->num_nz, 7);
  EXPECT_EQ(model->nlp_nz, 2);
  EXPECT_EQ(model->nlp_row_count[1], 1);
  EXPECT_EQ(model->nlp_row_count[3], 1);
  EXPECT_EQ(model->num_nlp_cons, 2);
  EXPECT_EQ(model->num_nlp_vars, 1);
  EXPECT_EQ(model->lp_params->nlp_convex, 0);
  std::vector<double> values(2);
  int count = 0;
  ASSERT_EQ(ZKgetNLPVariableDataj(model, 0, &count, nullptr, values.data()), 0);
  EXPECT_EQ(values, (std::vector<double>{4.0, 6.0}));
}

TEST_F(ModifyNlpTest, NewEntriesMergeIntoTheColumnAndMoveLaterColumns) {
  load_structure();
  // Row 1 of column 0 is nonlinear already; rows 0 and 3 are new (3 missing from the matrix).
  ASSERT_EQ(add_aj(0, {0, 1, 3}), 0);
  EXPECT_EQ(nonlinear_rows(model, 0), (std::vector<int>{0, 1, 3}));
  EXPECT_EQ(nonlinear_rows(model, 3), (std::vector<int>{3}));
  // Column 0 comes first in the matrix and now has rows 0, 1 and 3, so its nonlinear entries point
  // at positions 0, 1 and 2.
  EXPECT_EQ(std::vector<int>(model->nlp_slot_pos + model->nlp_col_begin[0],
                             model->nlp_slot_pos + model->nlp_col_begin[0] + 3),
            (std::vector<int>{0, 1, 2}));
  // Two entries were there and two are new; row 1, listed again, is not counted twice. Row 3 now
  // has two nonlinear entries, from columns 0 and 3.
  EXPECT_EQ(model->nlp_nz, 4);
  EXPECT_EQ(std::vector<int>(model->nlp_row_count, model->nlp_row_count + 4),
            (std::vector<int>{1, 1, 0, 2}));
  EXPECT_EQ(model->num_nlp_cons, 4);  // rows 0, 1, 3 and the objective
  EXPECT_EQ(model->num_nlp_vars, 3);
  // Values NULL: the listed coefficients become 0.
  std::vector<double> values(3);
  // Row 1 was nonlinear before the call and still loses its coefficient 2, so null values reset
  // old entries as well as new ones.
  int count = 0;
  ASSERT_EQ(ZKgetNLPVariableDataj(model, 0, &count, nullptr, values.data()), 0);
  EXPECT_EQ(values, (std::vector<double>{0, 0, 0}));
  // A column of the objective only counts once among the nonlinear variables.
  ASSERT_EQ(add_aj(2, {2}), 0);
  EXPECT_EQ(model->num_nlp_vars, 3);
}

// In {0, 4} a good row precedes the bad one, so a routine that wrote while checking would leave
// row 0 changed. The model has 4 rows and 4 columns, which makes index 4 the first one out of
// range for both.
TEST_F(ModifyNlpTest, RefusalsComeBeforeAnyChange) {
  load_structure();
  const LpSnapshot before = snapshot(model);
  struct Case {
    int col;
    std::vector<int> rows;
    int code;
  };
  const Case cases[] = {
      {0, {3, 3}, ZKERR_INDEX_DUPLICATE},    {0, {2, 1}, ZKERR_INDEX_NOT_ASCENDING},
      {0, {0, 4}, ZKERR_INDEX_OUT_OF_RANGE}, {0, {-1}, ZKERR_INDEX_OUT_OF_RANGE},
      {4, {0}, ZKERR_INDEX_OUT_OF_RANGE},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(add_aj(c.col, c.rows), c.code);
    EXPECT_EQ(snapshot(model), before);
    EXPECT_EQ(model->nlp_nz, 2);
  }
  EXPECT_EQ(ZKaddNLPAj(model, 0, 1, nullptr, nullptr), ZKERR_NULL_POINTER);
  int error = -1;
  // Quadratic terms and a nonlinear structure exclude each other. A second model is used so that
  // the refusal comes from the quadratic term, not from the structure loaded above.
  SolverModel *quadratic = ZKcreateModel(env, &error);
  ASSERT_EQ(small_lp().load(quadratic), 0);
  ASSERT_EQ(QcTerms().add(-1, 0, 0, 1.0).load(quadratic), 0);
  int row = 0, col = 1;
  EXPECT_EQ(ZKaddNLPAj(quadratic, 0, 1, &row, nullptr), ZKERR_MODEL_ALREADY_LOADED);
  EXPECT_EQ(ZKaddNLPobj(quadratic, 1, &col, nullptr), ZKERR_MODEL_ALREADY_LOADED);
  // Removing from a nonlinear objective that does not exist succeeds, and must not create the
  // structure as a side effect.
  EXPECT_EQ(ZKdeleteNLPobj(quadratic, 1, &col), 0);
  EXPECT_EQ(quadratic->nlp_col_begin, nullptr);
}

TEST_F(ModifyNlpTest, ReservedRoomKeepsLaterColumnsInPlace) {
  load_structure();
  // Zero extra room for every column has to leave the begins as they are.
  std::vector<int> enough(4, 0);
  const std::vector<int> begins(model->nlp_col_begin, model->nlp_col_begin + 5);
  ASSERT_EQ(ZKaddEmptySpacesNLPAcolumns(model, enough.data()), 0);
  EXPECT_EQ(std::vector<int>(model->nlp_col_begin, model->nlp_col_begin + 5), begins);
  // The begins were {0, 1, 1, 1, 2}. Two more places for column 0 and one for column 2 give
  // lengths 3, 0, 1, 1, and so the begins {0, 3, 3, 4, 5}.
  std::vector<int> extra = {2, 0, 1, 0};
  ASSERT_EQ(ZKaddEmptySpacesNLPAcolumns(model, extra.data()), 0);
  EXPECT_EQ(std::vector<int>(model->nlp_col_begin, model->nlp_col_begin + 5),
            (std::vector<int>{0, 3, 3, 4, 5}));
  // Reserved places are room, not entries, so queries must stop at the used part of a column.
  EXPECT_EQ(nonlinear_rows(model, 0), (std::vector<int>{1}));
  EXPECT_EQ(nonlinear_rows(model, 3), (std::vector<int>{3}));
  // The reserved room takes the new entries without moving column 3.
  ASSERT_EQ(add_aj(0, {0, 3}), 0);
  EXPECT_EQ(std::vector<int>(model->nlp_col_begin, model->nlp_col_begin + 5),
            (std::vector<int>{0, 3, 3, 4, 5}));
  EXPECT_EQ(nonlinear_rows(model, 0), (std::vector<int>{0, 1, 3}));
  EXPECT_EQ(nonlinear_rows(model, 3), (std::vector<int>{3}));
  EXPECT_EQ(ZKaddEmptySpacesNLPAcolumns(model, nullptr), ZKERR_NULL_POINTER);
}

// Reserving room on a plain linear model creates the structure, with lengths 1, 0, 0, 2. The two
// entries then added to column 3 fill its room exactly, so the end stays at 3.
TEST_F(ModifyNlpTest, RoomCanBeReservedBeforeAnyStructure) {
  std::vector<int> extra = {1, 0, 0, 2};
  ASSERT_EQ(ZKaddEmptySpacesNLPAcolumns(model, extra.data()), 0);
  ASSERT_NE(model->nlp_col_begin, nullptr);
  EXPECT_EQ(std::vector<int>(model->nlp_col_begin, model->nlp_col_begin + 5),
            (std::vector<int>{0, 1, 1, 1, 3}));
  ASSERT_EQ(add_aj(3, {1, 3}), 0);
  EXPECT_EQ(nonlinear_rows(model, 3), (std::vector<int>{1, 3}));
  EXPECT_EQ(model->nlp_col_begin[4], 3);
}

TEST_F(ModifyNlpTest, ObjectiveColumnsAddedStayAscending) {
  load_structure();
  // These columns fall on both sides of column 2, which is already stored, so the new ones must be
  // merged in rather than appended.
  std::vector<int> cols = {0, 1, 3};
  std::vector<double> costs = {7.0, 8.0, 9.0};
  ASSERT_EQ(ZKaddNLPobj(model, 3, cols.data(), costs.data()), 0);
  EXPECT_EQ(objective_cols(model), (std::vector<int>{0, 1, 2, 3}));
  // nlp_col_order holds a column's place in the objective list counted from 1; 0 is left to mean
  // that the column is not in it.
  EXPECT_EQ(std::vector<int>(model->nlp_col_order, model->nlp_col_order + 4),
            (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(model->obj_coef[1], 8.0);
  EXPECT_EQ(model->num_nlp_vars, 4);  // column 1 is new among them
  // The objective already counted as one nonlinear constraint next to rows 1 and 3, so further
  // columns in it do not raise the number.
  EXPECT_EQ(model->num_nlp_cons, 3);
  // Columns already there: only their costs change.
  std::vector<int> again = {1, 2};
  std::vector<double> more = {-1.0, -2.0};
  ASSERT_EQ(ZKaddNLPobj(model, 2, again.data(), more.data()), 0);
  EXPECT_EQ(objective_cols(model), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(model->obj_coef[2], -2.0);
  struct Case {
    std::vector<int> cols;
    int code;
  };
  const Case cases[] = {{{1, 1}, ZKERR_INDEX_DUPLICATE},
                        {{2, 1}, ZKERR_INDEX_NOT_ASCENDING},
                        {{4}, ZKERR_INDEX_OUT_OF_RANGE}};
  for (const Case &c : cases)
    EXPECT_EQ(ZKaddNLPobj(model, static_cast<int>(c.cols.size()), c.cols.data(), nullptr), c.code);
  EXPECT_EQ(model->nlp_obj_nz, 4);
}

TEST_F(ModifyNlpTest, ObjectiveColumnsRemovedCloseUp) {
  load_structure();
  std::vector<int> cols = {0, 1, 3};
  ASSERT_EQ(ZKaddNLPobj(model, 3, cols.data(), nullptr), 0);
  // An optimal status is planted so that the change to kSolStatusDataChanged below is visible.
  ASSERT_EQ(model_alloc_lpsolution(model), 0);
  load_lp_statuses(model, {.model = kSolStatusBasicOptimal});
  // Unlike the adding call, removal accepts a repeated and unsorted list; column 1 is taken out
  // once.
  std::vector<int> gone = {1, 2, 1};
  ASSERT_EQ(ZKdeleteNLPobj(model, 3, gone.data()), 0);
  EXPECT_EQ(objective_cols(model), (std::vector<int>{0, 3}));
  EXPECT_EQ(model->nlp_col_order[1], 0);
  // Column 3 moves from place 4 to place 2 when columns 1 and 2 go, so the places must be
  // renumbered along with the list.
  EXPECT_EQ(model->nlp_col_order[3], 2);
  EXPECT_EQ(model->num_nlp_vars, 2);  // columns 0 and 3 keep their constraint entries
  EXPECT_EQ(model->lp_solution->model_status, kSolStatusDataChanged);
  // Column 0 is in the objective and listed first, yet it must survive, because the whole list is
  // checked before anything is removed.
  std::vector<int> bad = {0, 4};
  EXPECT_EQ(ZKdeleteNLPobj(model, 2, bad.data()), ZKERR_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(model->nlp_obj_nz, 2);
  std::vector<int> rest = {0, 3};
  ASSERT_EQ(ZKdeleteNLPobj(model, 2, rest.data()), 0);
  EXPECT_EQ(model->nlp_obj_nz, 0);
  EXPECT_EQ(model->num_nlp_cons, 2);  // the objective no longer counts
  EXPECT_EQ(ZKdeleteNLPobj(model, 0, nullptr), 0);
}

}  // namespace
