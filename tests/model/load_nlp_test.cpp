// Loading the structure of a nonlinear part: nonlinear entries that the matrix lacks added with
// value 0 in row order, positions, counts and the objective columns, refusals that change
// nothing (the linear data included), replacement, and the queries of the structure.
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/structure_fixture.h"
#include "tests/support/test_heap.h"

namespace {

// Lays a nonlinear structure over a small LP and compares the model's fields and the query results
// with values worked out by hand. SetUp loads the four-row, four-column LP first, because the
// entries of a structure are matched by row and column with a matrix that is already there. Most
// tests then load structure() or a variation of it through NlpData and read the result back. Tests
// that need another matrix or an empty model create a second model in the same environment.
struct LoadNlpTest : ModelFixture {
  // small_lp(): rows E L G N; x0: r0 1, r1 2; x1: r2 3, r0 -1; x2 empty; x3: r3 5, r1 0.5.
  void SetUp() override {
    ModelFixture::SetUp();
    ASSERT_EQ(small_lp().load(model), 0);
  }
  // Column 0 nonlinear in rows 1 and 3 (row 3 missing from the matrix), column 1 in row 0,
  // column 3 in row 1; columns 2 and 0 in the objective.
  NlpData structure() const {
    // Column 0 lists its rows as 3, 1 and the objective lists its columns as 2, 0, while the
    // stored form ascends, so tests built on this input cover the sorting too.
    NlpData d;
    d.column({3, 1}).column({0}).column({}).column({1});
    d.obj_cols = {2, 0};
    return d;
  }
};

TEST_F(LoadNlpTest, MissingEntriesAreAddedWithValueZeroInRowOrder) {
  ASSERT_EQ(structure().load(model), 0);
  // The LP has 6 entries. Of the 4 nonlinear ones, just row 3 of column 0 is not among them, so 6
  // + 1 = 7.
  EXPECT_EQ(model->num_nz, 7);
  int count = 0;
  // One element more than column 0 will have. The query writes three entries, and the last 0 in
  // the expected vectors is the untouched fourth element.
  std::vector<int> rows(4);
  std::vector<double> values(4);
  ASSERT_EQ(ZKgetLPVariableDataj(model, 0, nullptr, nullptr, nullptr, nullptr, &count, rows.data(),
                                 values.data()),
            0);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(rows, (std::vector<int>{0, 1, 3, 0}));
  EXPECT_EQ(values, (std::vector<double>{1, 2, 0, 0}));
  // A position is an offset from the start of the entry's own column, after sorting by row. Column
  // 0 holds rows 0, 1, 3, so its nonlinear rows 1 and 3 are at offsets 1 and 2. In columns 1 and 3
  // the nonlinear entry comes first, at offset 0.
  EXPECT_EQ(std::vector<int>(model->nlp_slot_pos, model->nlp_slot_pos + 4),
            (std::vector<int>{1, 2, 0, 0}));
  // Counts per row: row 1 is nonlinear in columns 0 and 3 and therefore has 2, and row 2 has none.
  EXPECT_EQ(std::vector<int>(model->nlp_row_count, model->nlp_row_count + 4),
            (std::vector<int>{1, 2, 0, 1}));
  EXPECT_EQ(model->nlp_nz, 4);
  EXPECT_EQ(model->nlp_obj_nz, 2);
  // Rows 0, 1 and 3 have nonlinear entries, and the objective counts as one more, which gives 4.
  EXPECT_EQ(model->num_nlp_cons, 4);
  // Column 2 has no nonlinear entry in any row but counts because it is in the objective.
  EXPECT_EQ(model->num_nlp_vars, 4);
  EXPECT_EQ(model->nlp_col_order[0], 1);
  EXPECT_EQ(model->nlp_col_order[2], 2);
  EXPECT_EQ(model->lp_params->nlp_convex, 0);
  EXPECT_EQ(model->model_stats->nlp_nonzeros, 4);
}

TEST_F(LoadNlpTest, WholeStructureComesBack) {
  NlpData d = structure();
  // These belong to columns 2 and 0 in that order, so sorting the columns has to move the values
  // along: column 0 comes back with 8 and column 2 with 7.
  d.obj_values = {7.0, 8.0};
  ASSERT_EQ(d.load(model), 0);
  std::vector<int> begin(5), counts(4), rows(4), obj_cols(2);
  std::vector<double> values(4), obj_values(2);
  int obj_count = -1;
  char flags[4];
  ASSERT_EQ(ZKgetNLPData(model, begin.data(), counts.data(), values.data(), rows.data(), &obj_count,
                         obj_cols.data(), obj_values.data(), flags),
            0);
  // Five begins for four columns: the last one is the total. The empty column 2 starts and ends at
  // 3.
  EXPECT_EQ(begin, (std::vector<int>{0, 2, 3, 3, 4}));
  EXPECT_EQ(counts, (std::vector<int>{2, 1, 0, 1}));
  EXPECT_EQ(rows, (std::vector<int>{1, 3, 0, 1}));
  // No coefficients were given with the structure, so these are the matrix values: 2, -1 and 0.5
  // from the LP and 0 for the added entry.
  EXPECT_EQ(values, (std::vector<double>{2, 0, -1, 0.5}));
  EXPECT_EQ(obj_count, 2);
  EXPECT_EQ(obj_cols, (std::vector<int>{0, 2}));
  EXPECT_EQ(obj_values, (std::vector<double>{8.0, 7.0}));
  // The flags cover nonlinear entries in rows only. Column 2 stays 0 although it is nonlinear in
  // the objective.
  EXPECT_EQ(std::vector<char>(flags, flags + 4), (std::vector<char>{1, 1, 0, 1}));
  // Objective coefficients are written only with the columns.
  obj_values = {-1, -1};
  ASSERT_EQ(ZKgetNLPData(model, nullptr, nullptr, nullptr, nullptr, &obj_count, nullptr,
                         obj_values.data(), nullptr),
            0);
  EXPECT_EQ(obj_values, (std::vector<double>{-1, -1}));
  int ocount = 0;
  ASSERT_EQ(ZKgetNLPObjectiveData(model, &ocount, obj_cols.data(), obj_values.data()), 0);
  EXPECT_EQ(ocount, 2);
  EXPECT_EQ(obj_values, (std::vector<double>{8.0, 7.0}));
}

TEST_F(LoadNlpTest, GivenCoefficientsGoIntoTheMatrix) {
  NlpData d;
  // Row 1 of column 0 already has the value 2 in the matrix, and the given -2.0 replaces it. Row 3
  // is new and enters with 4.5 instead of 0.
  d.column({3, 1}, {4.5, -2.0}).column({}).column({}).column({});
  ASSERT_EQ(d.load(model), 0);
  int count = 0;
  // Two elements are enough, since this query returns the nonlinear entries and leaves out the
  // linear one in row 0.
  std::vector<int> rows(2);
  std::vector<double> values(2);
  ASSERT_EQ(ZKgetNLPVariableDataj(model, 0, &count, rows.data(), values.data()), 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(rows, (std::vector<int>{1, 3}));
  EXPECT_EQ(values, (std::vector<double>{-2.0, 4.5}));
  // Rows 1 and 3 count and nothing is added for the objective, as no objective columns were given.
  EXPECT_EQ(model->num_nlp_cons, 2);
  EXPECT_EQ(model->num_nlp_vars, 1);
}

TEST_F(LoadNlpTest, RefusalsChangeNothing) {
  // A structure is loaded beforehand, so the checks show that a refused load keeps the old
  // structure as well as the matrix.
  ASSERT_EQ(structure().load(model), 0);
  const LpSnapshot before = snapshot(model);
  struct Case {
    NlpData data;
    int code;
  };
  NlpData bad_obj = structure();
  bad_obj.obj_cols = {1, 4};
  NlpData twice_obj = structure();
  twice_obj.obj_cols = {1, 1};
  // In several cases a valid index precedes the bad one (row 2 before row 4, objective column 1
  // before column 4), so a load that stored entries while still checking would show up in the
  // snapshot.
  const Case cases[] = {
      {NlpData().column({2, 4}).column({}).column({}).column({}), ZKERR_INDEX_OUT_OF_RANGE},
      {NlpData().column({2, 0, 2}).column({}).column({}).column({}), ZKERR_INDEX_DUPLICATE},
      {NlpData().column({}).column({-1}).column({}).column({}), ZKERR_INDEX_OUT_OF_RANGE},
      {bad_obj, ZKERR_INDEX_OUT_OF_RANGE},
      {twice_obj, ZKERR_INDEX_DUPLICATE},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(c.data.load(model), c.code);
    EXPECT_EQ(snapshot(model), before);
    EXPECT_EQ(model->nlp_nz, 4);
    EXPECT_EQ(model->nlp_obj_nz, 2);
    EXPECT_EQ(model->status, kModelStatusLoaded);
  }
  NlpData d = structure();
  EXPECT_EQ(
      ZKloadNLPData(model, nullptr, d.counts.data(), nullptr, d.rows.data(), 0, nullptr, nullptr),
      ZKERR_NULL_POINTER);
  // One objective column is announced but no array is passed. With a count of 0, as in the call
  // above, the array may be null.
  EXPECT_EQ(ZKloadNLPData(model, d.begins.data(), d.counts.data(), nullptr, d.rows.data(), 1,
                          nullptr, nullptr),
            ZKERR_NULL_POINTER);
  EXPECT_EQ(ZKloadNLPData(model, d.begins.data(), d.counts.data(), nullptr, d.rows.data(), -1,
                          nullptr, nullptr),
            ZKERR_BAD_COLUMN_LENGTHS);
  EXPECT_EQ(snapshot(model), before);
}

TEST_F(LoadNlpTest, QuadraticTermsRefuseTheStructureAndTheModelKeepsItsData) {
  // Row -1 is no row of the matrix, yet one term there is enough to exclude a nonlinear structure.
  ASSERT_EQ(QcTerms().add(-1, 0, 0, 1.0).load(model), 0);
  const LpSnapshot before = snapshot(model);
  EXPECT_EQ(structure().load(model), ZKERR_MODEL_ALREADY_LOADED);
  // The structure would have added row 3 to column 0, so an equal snapshot shows that the refusal
  // comes before the matrix is extended.
  EXPECT_EQ(snapshot(model), before);
  EXPECT_EQ(model->status, kModelStatusLoaded);
  EXPECT_EQ(model->qc_nz, 1);
  EXPECT_EQ(model->nlp_col_begin, nullptr);
  // And the other way round: with a structure, terms and cones are refused.
  int error = -1;
  SolverModel *other = ZKcreateModel(env, &error);
  ASSERT_EQ(small_lp().load(other), 0);
  ASSERT_EQ(structure().load(other), 0);
  EXPECT_EQ(QcTerms().add(-1, 0, 0, 1.0).load(other), ZKERR_MODEL_ALREADY_LOADED);
  EXPECT_EQ(Cones().add('Q', {0}).load(other), ZKERR_MODEL_ALREADY_LOADED);
}

TEST_F(LoadNlpTest, SecondLoadReplacesTheStructure) {
  ASSERT_EQ(structure().load(model), 0);
  NlpData d;
  // The entry in row 2 of column 1 exists in the LP. The structure replaces the old one as a
  // whole: counts and objective columns start again from nothing and are not merged.
  d.column({}).column({2}).column({}).column({});
  ASSERT_EQ(d.load(model), 0);
  EXPECT_EQ(model->nlp_nz, 1);
  EXPECT_EQ(model->nlp_obj_nz, 0);
  EXPECT_EQ(std::vector<int>(model->nlp_row_count, model->nlp_row_count + 4),
            (std::vector<int>{0, 0, 1, 0}));
  EXPECT_EQ(model->num_nlp_cons, 1);
  EXPECT_EQ(model->num_nlp_vars, 1);
  int count = -1;
  ASSERT_EQ(ZKgetNLPObjectiveData(model, &count, nullptr, nullptr), 0);
  EXPECT_EQ(count, 0);
}

TEST_F(LoadNlpTest, FailedAllocationChangesNothing) {
  const LpSnapshot before = snapshot(model);
  int rc = ZKERR_OUT_OF_MEMORY;
  // Repeats the load with nth = 1, 2, 3 and so on, moving the refused allocation further along
  // until a load gets through. The limit of 100 keeps the loop finite, and the check of rc after
  // it catches any other outcome.
  for (int nth = 1; rc == ZKERR_OUT_OF_MEMORY && nth < 100; ++nth) {
    {
      // The block ends the heap's lifetime before the checks, so that the allocations made by
      // snapshot() are not refused.
      RefusingHeap heap(nth);
      rc = structure().load(model);
    }
    if (rc == ZKERR_OUT_OF_MEMORY) {
      EXPECT_EQ(snapshot(model).rows.size(), before.rows.size()) << nth;
      EXPECT_EQ(model->nlp_col_begin, nullptr);
    }
  }
  ASSERT_EQ(rc, 0);
  EXPECT_EQ(model->num_nz, 7);
}

TEST_F(LoadNlpTest, ColumnQueryReturnsItsNonlinearEntriesInOrder) {
  // A column whose nonlinear entries are its second and fourth entries.
  LpData lp = bare_lp("LLLLL", 2);
  lp.begins = {0, 5, 5};
  lp.rows = {0, 1, 2, 3, 4};
  lp.values = {1, 2, 3, 4, 5};
  int error = -1;
  SolverModel *m = ZKcreateModel(env, &error);
  ASSERT_EQ(lp.load(m), 0);
  NlpData d;
  d.column({3, 1}).column({});
  ASSERT_EQ(d.load(m), 0);
  int count = -1;
  std::vector<int> rows(2);
  std::vector<double> values(2);
  ASSERT_EQ(ZKgetNLPVariableDataj(m, 0, &count, rows.data(), values.data()), 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(rows, (std::vector<int>{1, 3}));
  EXPECT_EQ(values, (std::vector<double>{2, 4}));
  // Column 2 is the first index past the two columns. Below, column 1 is valid but empty, which is
  // a success with count 0.
  EXPECT_EQ(ZKgetNLPVariableDataj(m, 2, &count, nullptr, nullptr), ZKERR_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(ZKgetNLPVariableDataj(m, 0, nullptr, nullptr, nullptr), ZKERR_NULL_POINTER);
  ASSERT_EQ(ZKgetNLPVariableDataj(m, 1, &count, nullptr, nullptr), 0);
  EXPECT_EQ(count, 0);
}

TEST_F(LoadNlpTest, RowQueryGivesColumnsAscendingWithTheirCoefficients) {
  NlpData d;
  // The 6.0 replaces the 2 in row 1 of column 0. Column 2 is empty in the LP, so its 0.0 becomes a
  // stored entry, and the row query must report it although its value is zero.
  d.column({1}, {6.0}).column({0}, {-1.0}).column({1}, {0.0}).column({1, 3}, {0.5, 5.0});
  ASSERT_EQ(d.load(model), 0);
  struct Case {
    int row;
    std::vector<int> cols;
    std::vector<double> values;
  };
  // Row 1 is asked for twice, the second time after other rows, so its answer must not depend on
  // the queries before it. Row 2 has a linear entry in column 1 but no nonlinear one, hence the
  // empty answer.
  const Case sweep[] = {{0, {1}, {-1}},
                        {1, {0, 2, 3}, {6.0, 0.0, 0.5}},
                        {2, {}, {}},
                        {3, {3}, {5}},
                        {1, {0, 2, 3}, {6.0, 0.0, 0.5}}};
  for (const Case &c : sweep) {
    int count = -1;
    std::vector<int> cols(4, -1);
    std::vector<double> values(4, -9);
    ASSERT_EQ(ZKgetNLPConstraintDatai(model, c.row, &count, cols.data(), values.data()), 0);
    // Must stop the test on a mismatch, because count sets the size of both vectors in the next
    // lines.
    ASSERT_EQ(count, static_cast<int>(c.cols.size())) << c.row;
    cols.resize(count);
    values.resize(count);
    EXPECT_EQ(cols, c.cols) << c.row;
    EXPECT_EQ(values, c.values) << c.row;
  }
  EXPECT_EQ(ZKgetNLPConstraintDatai(model, 4, nullptr, nullptr, nullptr), ZKERR_INDEX_OUT_OF_RANGE);
}

TEST_F(LoadNlpTest, RowWithoutNonlinearEntriesBuildsNoPattern) {
  NlpData d;
  d.column({1}).column({}).column({}).column({});
  ASSERT_EQ(d.load(model), 0);
  int count = -1;
  int cols[4];
  ASSERT_EQ(ZKgetNLPConstraintDatai(model, 2, &count, cols, nullptr), 0);
  EXPECT_EQ(count, 0);
  // Row 2 has a nonlinear count of 0, so the query can answer without the row-wise matrix, and the
  // pointer stays null.
  EXPECT_EQ(model->rowwise_matrix1, nullptr);
}

TEST_F(LoadNlpTest, StructureWithoutEntriesGivesZeroBeginsAndCounts) {
  NlpData d;
  d.column({}).column({}).column({}).column({});
  ASSERT_EQ(d.load(model), 0);
  // A structure without entries still counts as loaded: the begins exist, whereas a model with no
  // structure has a null pointer here.
  ASSERT_NE(model->nlp_col_begin, nullptr);
  // The outputs start at -1 and the flags at 9, so zeros found afterwards were written by the
  // query.
  std::vector<int> begin(5, -1), counts(4, -1);
  char flags[4] = {9, 9, 9, 9};
  ASSERT_EQ(ZKgetNLPData(model, begin.data(), counts.data(), nullptr, nullptr, nullptr, nullptr,
                         nullptr, flags),
            0);
  EXPECT_EQ(begin, (std::vector<int>{0, 0, 0, 0, 0}));
  EXPECT_EQ(counts, (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(std::vector<char>(flags, flags + 4), (std::vector<char>{0, 0, 0, 0}));
}

TEST_F(LoadNlpTest, QueriesRefuseAModelWithoutData) {
  int error = -1;
  SolverModel *empty = ZKcreateModel(env, &error);
  int count = 0;
  EXPECT_EQ(
      ZKgetNLPData(empty, nullptr, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr),
      ZKERR_INFO_NOT_AVAILABLE);
  EXPECT_EQ(ZKgetNLPObjectiveData(empty, &count, nullptr, nullptr), ZKERR_INFO_NOT_AVAILABLE);
  EXPECT_EQ(ZKgetNLPConstraintDatai(empty, 0, &count, nullptr, nullptr), ZKERR_INFO_NOT_AVAILABLE);
  EXPECT_EQ(ZKgetNLPVariableDataj(empty, 0, &count, nullptr, nullptr), ZKERR_INFO_NOT_AVAILABLE);
  // A model loaded from matrix data has no instruction lists.
  EXPECT_EQ(ZKgetInstruct(model, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                          nullptr, nullptr, nullptr, nullptr, nullptr),
            ZKERR_INFO_NOT_AVAILABLE);
}

}  // namespace
