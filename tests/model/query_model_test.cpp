// Model data queries: what was loaded comes back exactly (whole, by column, by row, names),
// look-ups by name, dimensions, environment links, the refusals and the counting routines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/query_model.h"
#include "tests/support/lp_fixture.h"
#include "tests/support/model_access.h"

namespace {

// Checks that a model answers questions about its own data: the loaded matrix, types, bounds and
// names, the name look-ups, and the links to its environment. SetUp loads the 4-row, 4-column
// small LP into the inherited model before each test, and tests that need another shape create a
// second model in the same env. Many outputs start at a value no right answer gives, such as -1, 7
// or "junk", so a getter that leaves them alone is noticed. Some tests set declared counts or the
// query state by hand, which reaches special cases without running a solve.
struct QueryModelTest : ModelFixture {
  void SetUp() override {
    // The base set-up runs first because the load works on the inherited model. A failed ASSERT in
    // SetUp is fatal, so the test body is then not run on a half-prepared model.
    ModelFixture::SetUp();
    ASSERT_EQ(small_lp().load(model), 0);
  }

  // Names all four rows and columns but passes null for the range name and the cone names, which
  // later checks rely on. Row and column names do not overlap, so a look-up in the wrong kind
  // cannot succeed by chance.
  void load_names() {
    char r0[] = "r0", r1[] = "r1", r2[] = "r2", r3[] = "obj";
    char *rows[] = {r0, r1, r2, r3};
    char x0[] = "x", x1[] = "yy", x2[] = "z", x3[] = "w";
    char *cols[] = {x0, x1, x2, x3};
    ASSERT_EQ(ZKloadNameData(model, "small", "cost", "b", nullptr, "bnd", rows, cols, nullptr), 0);
  }
};

TEST_F(QueryModelTest, LpDataComesBackAsLoaded) {
  const LpData lp = small_lp();
  int sense = 0;
  double constant = 0;
  std::vector<double> costs(4), rhs(4), values(6), lower(4), upper(4);
  std::vector<int> begins(5), lengths(4), rows(6);
  // Room for exactly four codes and no terminating zero, so the comparison below builds its string
  // with an explicit length.
  char types[4];
  ASSERT_EQ(ZKgetLPData(model, &sense, &constant, costs.data(), rhs.data(), types, begins.data(),
                        lengths.data(), values.data(), rows.data(), lower.data(), upper.data()),
            0);
  EXPECT_EQ(sense, 1);
  EXPECT_EQ(constant, 1.5);
  EXPECT_EQ(costs, lp.costs);
  EXPECT_EQ(rhs, lp.rhs);
  EXPECT_EQ(std::string(types, 4), "ELGN");
  EXPECT_EQ(begins, lp.begins);
  // Column 2 has no entries: its length is 0 and it begins where column 3 does, so the begins are
  // 0, 2, 4, 4, 6.
  EXPECT_EQ(lengths, (std::vector<int>{2, 2, 0, 2}));
  EXPECT_EQ(values, lp.values);
  EXPECT_EQ(rows, lp.rows);
  EXPECT_EQ(lower, lp.lower);
  EXPECT_EQ(upper, lp.upper);
}

TEST_F(QueryModelTest, LpDataPacksColumnsThatHaveSpareRoom) {
  LpData lp;
  lp.m = 2;
  lp.n = 2;
  lp.costs = {0, 0};
  lp.rhs = {0, 0};
  lp.types = "LL";
  // Column 0 owns slots 0 to 2 but uses one, and column 1 owns slots 3 to 5 but uses two. Only
  // slots 0, 3 and 4 hold entries; the zeros in between are filler that must not come back.
  // Packed, the lengths 1 and 2 give begins 0, 1, 3.
  lp.begins = {0, 3, 6};
  lp.lengths = {1, 2};
  lp.rows = {1, 0, 0, 0, 1, 0};
  lp.values = {4, 0, 0, 5, 6, 0};
  lp.nnz = 3;
  int error = 0;
  SolverModel *gaps = ZKcreateModel(env, &error);
  ASSERT_EQ(lp.load(gaps), 0);
  std::vector<int> begins(3, -1), rows(3);
  std::vector<double> values(3);
  // Outputs passed as null are skipped, so a caller can ask for the packed matrix alone.
  ASSERT_EQ(ZKgetLPData(gaps, nullptr, nullptr, nullptr, nullptr, nullptr, begins.data(), nullptr,
                        values.data(), rows.data(), nullptr, nullptr),
            0);
  EXPECT_EQ(begins, (std::vector<int>{0, 1, 3}));
  EXPECT_EQ(values, (std::vector<double>{4, 5, 6}));
  EXPECT_EQ(rows, (std::vector<int>{1, 0, 1}));
  // Without entries asked for, every begin is 0.
  ASSERT_EQ(ZKgetLPData(gaps, nullptr, nullptr, nullptr, nullptr, nullptr, begins.data(), nullptr,
                        nullptr, nullptr, nullptr, nullptr),
            0);
  EXPECT_EQ(begins, (std::vector<int>{0, 0, 0}));
}

TEST_F(QueryModelTest, OneColumnAtATime) {
  char type = 0;
  double cost = 0, lower = 0, upper = 0, values[2];
  int count = 0, rows[2];
  ASSERT_EQ(ZKloadVarType(model, "CICB"), 0);
  ASSERT_EQ(ZKgetLPVariableDataj(model, 1, &type, &cost, &lower, &upper, &count, rows, values), 0);
  EXPECT_EQ(type, 'I');
  EXPECT_EQ(cost, -2.0);
  EXPECT_EQ(lower, -1e30);
  EXPECT_EQ(count, 2);
  // Entries come back in the order they were loaded: column 1 lists row 2 before row 0, so
  // values[1] is the -1 of row 0.
  EXPECT_EQ(rows[0], 2);
  EXPECT_EQ(values[1], -1.0);
  char all[4];
  ASSERT_EQ(ZKgetVarType(model, all), 0);
  EXPECT_EQ(std::string(all, 4), "CICB");
  // The columns run from 0 to 3, so 4 is the first index refused.
  EXPECT_EQ(
      ZKgetLPVariableDataj(model, 4, &type, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
      ZKERR_INDEX_OUT_OF_RANGE);
}

// The rows of small_lp: row -> (columns, values).
const std::vector<std::pair<std::vector<int>, std::vector<double>>> kRows = {
    {{0, 1}, {1, -1}}, {{0, 3}, {2, 0.5}}, {{1}, {3}}, {{3}, {5}}};

// Fetches row i and compares it with kRows. The buffers hold four entries, the most a row of this
// model can have, and are cut to the returned count before comparing, so unused slots play no
// part. The row number is streamed into the messages because the tests call this in a loop.
void expect_row(SolverModel *model, int i) {
  int count = -1;
  std::vector<int> cols(4, -1);
  std::vector<double> values(4);
  char type = 0;
  double rhs = 0;
  ASSERT_EQ(ZKgetLPConstraintDatai(model, i, &type, &rhs, &count, cols.data(), values.data()), 0);
  ASSERT_EQ(count, static_cast<int>(kRows[i].first.size())) << "row " << i;
  cols.resize(count);
  values.resize(count);
  EXPECT_EQ(cols, kRows[i].first) << "row " << i;
  EXPECT_EQ(values, kRows[i].second) << "row " << i;
  EXPECT_EQ(type, "ELGN"[i]);
}

TEST_F(QueryModelTest, RowsInAnyOrderComeBackSorted) {
  for (int i = 0; i < 4; ++i) expect_row(model, i);
  // Column 1 was loaded with row 2 ahead of row 0, and the row reads leave the model marked as
  // having sorted columns.
  EXPECT_EQ(model->cols_sorted, 1);
  // Jumps backwards, repeats row 2 and returns to row 0, so an answer must not depend on rows
  // being asked for in rising order.
  for (int i : {3, 0, 2, 2, 1, 0}) expect_row(model, i);
}

TEST_F(QueryModelTest, RowCountOnAModelWithoutColumnsBuildsNothing) {
  LpData lp;
  lp.m = 2;
  lp.rhs = {1, 2};
  lp.types = "LG";
  int error = 0;
  SolverModel *empty = ZKcreateModel(env, &error);
  ASSERT_EQ(lp.load(empty), 0);
  int count = -1;
  // Column and value buffers may be null when just the count is wanted. Starting count at -1 shows
  // that the 0 was really written.
  ASSERT_EQ(ZKgetLPConstraintDatai(empty, 1, nullptr, nullptr, &count, nullptr, nullptr), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(empty->col_cursor, nullptr);
}

TEST_F(QueryModelTest, ConstraintDataAndTheCallbackRule) {
  char type = 0, nonlinear = 9;
  double rhs = 0;
  ASSERT_EQ(ZKgetConstraintDatai(model, 2, &type, &nonlinear, &rhs), 0);
  EXPECT_EQ(type, 'G');
  EXPECT_EQ(nonlinear, 0);
  EXPECT_EQ(rhs, 3.0);
  // The query state limits which rows may be read. State 2 already refuses row 0, while state 4
  // answers for row 1 and refuses row 2.
  set_query_state(model, 2);  // a callback runs: no row is final yet
  EXPECT_EQ(ZKgetConstraintDatai(model, 0, &type, nullptr, nullptr), ZKERR_INFO_NOT_AVAILABLE);
  set_query_state(model, 4);
  EXPECT_EQ(ZKgetConstraintDatai(model, 1, &type, nullptr, nullptr), 0);
  EXPECT_EQ(ZKgetConstraintDatai(model, 2, &type, nullptr, nullptr), ZKERR_INFO_NOT_AVAILABLE);
}

TEST_F(QueryModelTest, RefusalsComeInTheirOrder) {
  int error = 0;
  SolverModel *empty = ZKcreateModel(env, &error);
  double value = 0;
  EXPECT_EQ(ZKgetLPData(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                        nullptr, nullptr, nullptr, nullptr),
            ZKERR_NULL_POINTER);
  EXPECT_EQ(ZKgetLPData(empty, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                        nullptr, nullptr, nullptr, nullptr),
            ZKERR_INFO_NOT_AVAILABLE);
  // Index 9 is out of range too, but a model without data is reported first. On the loaded model
  // the same index gives the range error, and a valid index with a null output gives the
  // null-pointer error.
  EXPECT_EQ(query_get_cost(empty, 9, &value), ZKERR_INFO_NOT_AVAILABLE);
  EXPECT_EQ(query_get_cost(model, 9, &value), ZKERR_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(query_get_cost(model, 0, nullptr), ZKERR_NULL_POINTER);
  ASSERT_EQ(query_get_upper_bound(model, 0, &value), 0);
  EXPECT_EQ(value, 4.0);
  // A negative query state forbids the read altogether and is checked ahead of the index, so 9
  // does not produce the range error here.
  set_query_state(model, -1);
  EXPECT_EQ(query_get_lower_bound(model, 9, &value), ZKERR_INFO_NOT_AVAILABLE);
}

TEST_F(QueryModelTest, NamesComeBackWholeAndOneByOne) {
  load_names();
  char title[16], obj[16], rhs[16], range[16] = "junk", bound[16];
  // Each text buffer takes all names of its kind with their terminating zeros: 3 + 3 + 3 + 4 = 13
  // bytes for the rows and 2 + 3 + 2 + 2 = 9 for the columns.
  char row_text[32], col_text[32];
  char *row_names[4], *col_names[4];
  ASSERT_EQ(
      ZKgetNameData(model, title, obj, rhs, range, bound, row_names, row_text, col_names, col_text),
      0);
  EXPECT_STREQ(title, "small");
  // No range name was loaded, which is reported as an empty string instead of leaving "junk" in
  // the buffer.
  EXPECT_STREQ(range, "");
  EXPECT_STREQ(row_names[3], "obj");
  EXPECT_STREQ(col_names[1], "yy");
  char name[16] = "junk";
  ASSERT_EQ(ZKgetConstraintNamei(model, 2, name), 0);
  EXPECT_STREQ(name, "r2");
  EXPECT_EQ(ZKgetVariableNamej(model, 4, name), ZKERR_INDEX_OUT_OF_RANGE);
  // The refused call still empties the buffer, which held "r2" from the call before, so no old
  // name can pass for an answer.
  EXPECT_STREQ(name, "");
  // A null model gives "not available" in the name getters, whereas ZKgetLPData reports a null
  // pointer for it.
  EXPECT_EQ(ZKgetVariableNamej(nullptr, 0, name), ZKERR_INFO_NOT_AVAILABLE);
  EXPECT_EQ(ZKgetConeNamei(model, 0, name), ZKERR_INFO_NOT_AVAILABLE);
  EXPECT_EQ(ZKgetVariableNamej(model, 0, nullptr), ZKERR_NULL_POINTER);
}

// The single names are written before the row text is checked, so a refused call can have changed
// part of its output: title turns from "junk" into an empty string.
TEST_F(QueryModelTest, NameTextOfAKindNeverLoadedIsRefusedAfterTheSingleNames) {
  char title[16] = "junk", text[16];
  EXPECT_EQ(ZKgetNameData(model, title, nullptr, nullptr, nullptr, nullptr, nullptr, text, nullptr,
                          nullptr),
            ZKERR_INFO_NOT_AVAILABLE);
  EXPECT_STREQ(title, "");
}

TEST_F(QueryModelTest, LookUpByName) {
  load_names();
  int index = 7;
  ASSERT_EQ(ZKgetVariableIndex(model, "yy", &index), 0);
  EXPECT_EQ(index, 1);
  ASSERT_EQ(ZKgetConstraintIndex(model, "obj", &index), 0);
  EXPECT_EQ(index, 3);
  // Rows and columns are looked up separately, and each kind has its own not-found code. A miss
  // also sets index to -1, so it does not keep the 3 found just before.
  EXPECT_EQ(ZKgetVariableIndex(model, "r0", &index), ZKERR_COLUMN_TOKEN_NOT_FOUND);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(ZKgetConstraintIndex(model, "x", &index), ZKERR_ROW_TOKEN_NOT_FOUND);
  EXPECT_EQ(ZKgetConeIndex(model, "x", &index), ZKERR_INFO_NOT_AVAILABLE);
  EXPECT_EQ(ZKgetVariableIndex(model, nullptr, &index), ZKERR_NULL_POINTER);

  // New names drop the table built from the old ones.
  char a[] = "a", b[] = "b", c[] = "c", d[] = "d";
  char *cols[] = {a, b, c, d};
  ASSERT_EQ(
      ZKloadNameData(model, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, cols, nullptr),
      0);
  // The earlier look-ups ran with the old names, so a table left over from them would miss "c" and
  // still answer 1 for "yy".
  ASSERT_EQ(ZKgetVariableIndex(model, "c", &index), 0);
  EXPECT_EQ(index, 2);
  EXPECT_EQ(ZKgetVariableIndex(model, "yy", &index), ZKERR_COLUMN_TOKEN_NOT_FOUND);
}

// Names of a fixed-format file fill their 8 columns with blanks; they are found as written
// without the blanks too, and a name that differs in more than trailing blanks is not.
TEST_F(QueryModelTest, FixedFieldNamesAreFoundWithoutTheirTrailingBlanks) {
  char x01[] = "X01     ", x02[] = "X02", longer[] = "LONGNAME9", r[] = "R09     ";
  char *cols[] = {x01, x02, longer, r};
  ASSERT_EQ(
      ZKloadNameData(model, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, cols, nullptr),
      0);
  // Blanks are forgiven in one direction. The stored "X01" is padded to 8 characters and is found
  // with any of the paddings tried, but "X02" was stored without blanks and is not found when the
  // query adds them. A bare prefix such as "R0" does not match "R09".
  const struct {
    const char *name;
    int rc;
    int index;
  } cases[] = {
      {"X01", 0, 0},
      {"X01     ", 0, 0},
      {"X01 ", 0, 0},
      {"X02", 0, 1},
      {"X02     ", ZKERR_COLUMN_TOKEN_NOT_FOUND, -1},
      {"LONGNAME9", 0, 2},
      {"R09", 0, 3},
      {"R0", ZKERR_COLUMN_TOKEN_NOT_FOUND, -1},
      {"", ZKERR_COLUMN_TOKEN_NOT_FOUND, -1},
  };
  for (const auto &c : cases) {
    // Reset for each case, because a find must write the column number and a miss must write -1.
    int index = 7;
    EXPECT_EQ(ZKgetVariableIndex(model, c.name, &index), c.rc) << '"' << c.name << '"';
    EXPECT_EQ(index, c.index) << '"' << c.name << '"';
  }
}

TEST_F(QueryModelTest, ANameGivenTwiceKeepsItsFirstIndexAndTheOthersStayFindable) {
  char a[] = "a", b[] = "b", c[] = "c";
  // "a" names columns 0 and 2. The look-up returns 0, and "c" keeps its real column number 3
  // rather than moving up to 2 because of the repeat.
  char *cols[] = {a, b, a, c};
  ASSERT_EQ(
      ZKloadNameData(model, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, cols, nullptr),
      0);
  int index = -1;
  ASSERT_EQ(ZKgetVariableIndex(model, "a", &index), 0);
  EXPECT_EQ(index, 0);
  ASSERT_EQ(ZKgetVariableIndex(model, "c", &index), 0);
  EXPECT_EQ(index, 3);
}

TEST_F(QueryModelTest, ConeLookUpFindsConesAndLeavesTheRowTable) {
  // The model has no cones of its own, so the count is declared by hand before the names are
  // loaded.
  set_declared_counts(model, {.cones = 2});
  char k0[] = "k0", k1[] = "cone1";
  char *cones[] = {k0, k1};
  ASSERT_EQ(
      ZKloadNameData(model, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, cones),
      0);
  int index = -1;
  ASSERT_EQ(ZKgetConeIndex(model, "cone1", &index), 0);
  EXPECT_EQ(index, 1);
  // A missing cone name gives the index error, unlike rows and columns, which have their own
  // not-found codes.
  EXPECT_EQ(ZKgetConeIndex(model, "k9", &index), ZKERR_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(index, -1);
  // Looking up a cone must not build the table of row names.
  EXPECT_EQ(model->con_hash_built, 0);
  char name[16];
  ASSERT_EQ(ZKgetConeNamei(model, 0, name), 0);
  EXPECT_STREQ(name, "k0");
  int cone_len = 0;
  ASSERT_EQ(ZKgetDimensions(model, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr, nullptr, &cone_len),
            0);
  // Name lengths include the terminating zeros: "k0" takes 3 and "cone1" takes 6.
  EXPECT_EQ(cone_len, 9);
  set_declared_counts(model, {.cones = 0});
}

TEST_F(QueryModelTest, Dimensions) {
  char x[] = "x", yy[] = "yy";
  char *two[] = {x, yy};
  LpData lp;
  lp.n = 2;
  lp.costs = {0, 0};
  lp.begins = {0, 0, 0};
  int error = 0;
  SolverModel *m2 = ZKcreateModel(env, &error);
  ASSERT_EQ(lp.load(m2), 0);
  ASSERT_EQ(ZKloadNameData(m2, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, two, nullptr),
            0);
  int n = 0, m = -1, nnz = -1, var_len = 0, con_len = -1;
  ASSERT_EQ(ZKgetDimensions(m2, &n, &m, nullptr, &nnz, nullptr, nullptr, nullptr, nullptr, &var_len,
                            &con_len, nullptr),
            0);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(m, 0);
  EXPECT_EQ(nnz, 0);
  // "x" takes 2 bytes and "yy" takes 3, zeros included. With no rows the row text needs 0.
  EXPECT_EQ(var_len, 5);
  EXPECT_EQ(con_len, 0);
}

TEST_F(QueryModelTest, EnvironmentLinks) {
  int error = 0;
  SolverModel *newer = ZKcreateModel(env, &error);
  SolverEnv *found = nullptr;
  ASSERT_EQ(ZKgetModelEnv(model, &found), 0);
  EXPECT_EQ(found, env);
  EXPECT_EQ(ZKgetModelEnv(nullptr, &found), ZKERR_INFO_NOT_AVAILABLE);
  int count = -1;
  ASSERT_EQ(ZKgetEnvModelCount(env, &count), 0);
  ASSERT_EQ(count, 2);
  SolverModel *models[2] = {};
  ASSERT_EQ(ZKgetEnvModelList(env, models), 0);
  // The environment lists its models newest first, so the one created in this test precedes the
  // fixture's. The caller supplies an array large enough for the count read above.
  EXPECT_EQ(models[0], newer);
  EXPECT_EQ(models[1], model);
  EXPECT_EQ(ZKgetEnvModelList(nullptr, models), ZKERR_INFO_NOT_AVAILABLE);
  EXPECT_EQ(ZKgetEnvModelList(env, nullptr), ZKERR_NULL_POINTER);
  EXPECT_EQ(ZKgetEnvModelCount(env, nullptr), ZKERR_NULL_POINTER);
}

TEST_F(QueryModelTest, CountingVariablesAndRowsByKind) {
  // Types C, B, I, I with the last I bounded 0..1 (x2 is fixed at 2 in small_lp).
  const int x3 = 3;
  const double zero = 0, one = 1;
  ASSERT_EQ(ZKmodifyLowerBounds(model, 1, &x3, &zero), 0);
  ASSERT_EQ(ZKmodifyUpperBounds(model, 1, &x3, &one), 0);
  ASSERT_EQ(ZKloadVarType(model, "CBII"), 0);
  int cont = -1, bin = -1, gen = -1;
  ASSERT_EQ(query_count_var_types(model, &cont, &bin, &gen), 0);
  EXPECT_EQ(cont, 1);
  // Binary are x1 by type and x3 by its bounds; only x2 remains as a general integer.
  EXPECT_EQ(bin, 2);
  EXPECT_EQ(gen, 1);
  // Set members are added to the binary count, giving 2 + 3 = 5.
  set_declared_counts(model, {.set_nz = 3});  // one set of three members
  ASSERT_EQ(query_count_var_types(model, nullptr, &bin, nullptr), 0);
  EXPECT_EQ(bin, 5);
  set_declared_counts(model, {.set_nz = 0});

  // Rows: r0 holds x0 (C) and x1 (B); r1 x0 and x3 (binary by bounds); r2 x1; r3 x3.
  int rows_cont = -1, rows_bin = -1, rows_int = -1;
  // A row is counted once for each kind of variable it holds, so r0 and r1 appear in both tallies.
  // No row counts as integer because x2, the general integer, has no entries.
  ASSERT_EQ(query_count_int_rows(model, &rows_cont, &rows_bin, &rows_int), 0);
  EXPECT_EQ(rows_cont, 2);
  EXPECT_EQ(rows_bin, 4);
  EXPECT_EQ(rows_int, 0);
  // Null types make every variable continuous, so r2 and r3 move into the continuous tally and the
  // binary one falls to 0.
  ASSERT_EQ(ZKloadVarType(model, nullptr), 0);
  ASSERT_EQ(query_count_int_rows(model, &rows_cont, &rows_bin, &rows_int), 0);
  EXPECT_EQ(rows_cont, 4);
  EXPECT_EQ(rows_bin, 0);
}

}  // namespace
