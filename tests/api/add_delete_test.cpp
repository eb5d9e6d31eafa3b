// Rows and columns added and deleted: defaults, names, checks before any change, the stored
// basis kept where the change leaves it usable (and the next solve starting from it), the
// integer solution, quadratic terms, cones, sets and semicontinuous variables following a
// column deletion.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/alloc.h"
#include "model/solution_records.h"
#include "simplex/simplex_work.h"
#include "tests/support/lp_fixture.h"

namespace {

// Exercises the calls that add and delete rows and columns, checking the model's fields as well as
// the return codes. The loaded problem maximises 3x + 2y with x + y <= 4, x + 3y <= 7 and x <= 3;
// its optimum is x = 3, y = 1, objective 11, where the first row is tight, the second has room and
// y is basic. Several tests solve to get a basis, change the model, look at the statuses left
// behind and solve again. StructureTest widens the model to six columns, so that deletions have
// cones, sets, quadratic terms and semicontinuous columns to renumber.
constexpr double kInf = 1e30;

// A fatal failure in SetUp keeps gtest from running the test body, so the tests can take the
// loaded model of 2 rows, 2 columns and 4 coefficients for granted.
struct AddDeleteTest : ModelFixture {
  void SetUp() override {
    ModelFixture::SetUp();
    ASSERT_EQ(lp_data(max_lp()).load(model), 0);
  }
  // Expects the call itself to succeed and returns the solution status it stored. `iterations`,
  // when given, receives the simplex iteration count, by which tests tell a start from the stored
  // basis from a fresh one.
  int solve(double *iterations = nullptr) {
    int status = -1;
    EXPECT_EQ(ZKoptimize(model, 2, &status), 0);
    if (iterations) *iterations = model->lp_solution->sim_iters;
    return status;
  }
  // The buffer starts as "?" so that a call that wrote nothing is not mistaken for an empty name,
  // which several tests expect.
  std::string row_name(int i) {
    char name[64] = "?";
    EXPECT_EQ(ZKgetConstraintNamei(model, i, name), 0);
    return name;
  }
  std::string col_name(int j) {
    char name[64] = "?";
    EXPECT_EQ(ZKgetVariableNamej(model, j, name), 0);
    return name;
  }
};

// Null types read back as 'E' and null right-hand sides as 0, so each new row says 0 = 0 and the
// optimum stays at 11.
TEST_F(AddDeleteTest, RowsWithoutEntriesAreEqualitiesWithRightHandSideZero) {
  ASSERT_EQ(ZKaddConstraints(model, 2, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(model->num_rows, 4);
  EXPECT_EQ(model->con_types[2], 'E');
  EXPECT_EQ(model->con_types[3], 'E');
  EXPECT_EQ(model->rhs[2], 0.0);
  EXPECT_EQ(model->num_nz, 4);
  EXPECT_EQ(model->status, kModelStatusLoaded);
  EXPECT_EQ(solve(), kSolStatusBasicOptimal);
  EXPECT_NEAR(model->lp_solution->pobj, 11.0, 1e-9);
}

TEST_F(AddDeleteTest, AddedRowsKeepAUsableBasisWithTheirSlacksBasic) {
  double cold = 0;
  EXPECT_EQ(solve(&cold), kSolStatusBasicOptimal);
  // r2: y >= 0.5 (already holds), r3: x + y + w... entries of both rows given row-wise.
  const char types[2] = {'G', 'L'};
  // Entries are given row by row: row 2 takes entry 0 (column 1), row 3 takes entries 1 and 2
  // (columns 0 and 1).
  const int begins[3] = {0, 1, 3};
  const double values[3] = {1, 1, 1};
  const int cols[3] = {1, 0, 1};
  const double rhs[2] = {0.5, 3.5};
  ASSERT_EQ(ZKaddConstraints(model, 2, types, nullptr, begins, values, cols, rhs), 0);
  const LpSolution *sol = model->lp_solution;
  EXPECT_EQ(sol->basis_status, kSolStatusDataChanged);
  // A value of zero or more marks a basic slack, a negative one a nonbasic slack; the two new
  // slacks follow the two positions of the old basis.
  EXPECT_EQ(sol->row_basis[2], 2);
  EXPECT_EQ(sol->row_basis[3], 3);
  EXPECT_EQ(sol->model_status, kSolStatusDataChanged);
  EXPECT_EQ(model->simplex_work, nullptr) << "the work does not fit the new rows";
  // Columns stay sorted: the new rows come after every old one.
  EXPECT_EQ(model->a_rows[model->col_begin[1] + 2], 2);
  double warm = 0;
  EXPECT_EQ(solve(&warm), kSolStatusBasicOptimal);
  // x + y <= 3.5 cuts the old optimum (3, 1): x = 3, y = 0.5, objective 10.
  EXPECT_NEAR(model->lp_solution->pobj, 10.0, 1e-9);
  // At the old optimum only the new x + y <= 3.5 is broken (3 + 1 = 4), so from the kept basis one
  // iteration has to be enough.
  EXPECT_LE(warm, 1.0);
}

// Walks through the three cases: names come to a model that had none, a row without a name joins a
// named model, and more names follow. The rows are then 0 and 1 (empty), 2 "cap", 3 (empty), 4 "a"
// and 5 "bb", and the lookup by name has to agree with that numbering.
TEST_F(AddDeleteTest, RowNamesOfAModelWithoutNames) {
  char *names[1] = {const_cast<char *>("cap")};
  ASSERT_EQ(ZKaddConstraints(model, 1, nullptr, names, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(row_name(0), "");
  EXPECT_EQ(row_name(1), "");
  EXPECT_EQ(row_name(2), "cap");
  // A model with names: rows added without names get the empty name.
  ASSERT_EQ(ZKaddConstraints(model, 1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(row_name(3), "");
  char *more[2] = {const_cast<char *>("a"), const_cast<char *>("bb")};
  ASSERT_EQ(ZKaddConstraints(model, 2, nullptr, more, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(row_name(2), "cap");
  EXPECT_EQ(row_name(5), "bb");
  int index = -1;
  EXPECT_EQ(ZKgetConstraintIndex(model, "bb", &index), 0);
  EXPECT_EQ(index, 5);
}

// Each case breaks one rule: an unknown type, column 2 in a model with columns 0 and 1, column 1
// twice in one row, a negative begin, and begins that fall from 2 to 1.
TEST_F(AddDeleteTest, RowAdditionsAreCheckedBeforeAnyChange) {
  const struct {
    const char *types;
    std::vector<int> begins;
    std::vector<int> cols;
    int code;
  } cases[] = {
      {"X", {0, 1}, {0}, ZKERR_BAD_CONSTRAINT_TYPE},
      {"L", {0, 1}, {2}, ZKERR_INDEX_OUT_OF_RANGE},
      {"L", {0, 2}, {1, 1}, ZKERR_INDEX_DUPLICATE},
      {"L", {-1, 1}, {0, 1}, ZKERR_BAD_COLUMN_BEGINS},
      {"LL", {0, 2, 1}, {0, 1}, ZKERR_BAD_COLUMN_BEGINS},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.code);
    std::vector<double> values(c.cols.size(), 1.0);
    // The type string also sets the number of rows, so "LL" goes with three begins.
    const int count = static_cast<int>(std::strlen(c.types));
    EXPECT_EQ(ZKaddConstraints(model, count, c.types, nullptr, c.begins.data(), values.data(),
                               c.cols.data(), nullptr),
              c.code);
    EXPECT_EQ(model->num_rows, 2);
    EXPECT_EQ(model->num_nz, 4);
    EXPECT_EQ(model->set_work, nullptr);
  }
  // The begins announce one entry, which makes the null values and columns an error; without
  // begins, null arrays are accepted.
  const int begins[2] = {0, 1};
  EXPECT_EQ(ZKaddConstraints(model, 1, nullptr, nullptr, begins, nullptr, nullptr, nullptr),
            ZKERR_NULL_POINTER);
  EXPECT_EQ(ZKaddConstraints(nullptr, 1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
            ZKERR_NULL_POINTER);
}

// A count that would take the model past the largest size it holds is refused before it is
// used as a size (it overflowed, and the rows were written past the arrays).
TEST_F(AddDeleteTest, CountsPastTheLargestModelAreRefusedBeforeAnyChange) {
  int error = 0;
  SolverModel *empty = ZKcreateModel(env, &error);
  ASSERT_NE(empty, nullptr);
  // Both models are needed: INT_MAX added to the 2 loaded rows overflows an int, while in the
  // empty model the sum still fits, so there the count has to be refused for its size.
  for (SolverModel *target : {model, empty}) {
    const int rows = target->num_rows, cols = target->num_cols;
    EXPECT_EQ(
        ZKaddConstraints(target, INT_MAX, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
        ZKERR_OUT_OF_MEMORY);
    EXPECT_EQ(ZKaddVariables(target, INT_MAX, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr, nullptr),
              ZKERR_OUT_OF_MEMORY);
    EXPECT_EQ(target->num_rows, rows);
    EXPECT_EQ(target->num_cols, cols);
  }
}

// The first name is good and the second null, so the whole array has to be looked at before
// anything is stored. The unnamed column added at the start makes the expected counts 2 rows and 3
// columns, and both name blocks must still be null after the refusals.
TEST_F(AddDeleteTest, NamesWithANullEntryAreRefusedBeforeAnyChange) {
  ASSERT_EQ(ZKaddVariables(model, 1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                           nullptr, nullptr),
            0);
  char a[] = "a";
  char *names[] = {a, nullptr};
  EXPECT_EQ(ZKaddConstraints(model, 2, nullptr, names, nullptr, nullptr, nullptr, nullptr),
            ZKERR_NULL_POINTER);
  EXPECT_EQ(ZKaddVariables(model, 2, nullptr, names, nullptr, nullptr, nullptr, nullptr, nullptr,
                           nullptr, nullptr),
            ZKERR_NULL_POINTER);
  EXPECT_EQ(model->num_rows, 2);
  EXPECT_EQ(model->num_cols, 3);
  EXPECT_EQ(model->conname_text, nullptr);
  EXPECT_EQ(model->varname_text, nullptr);
}

// The old columns get their types first; the new ones, given none, must read 'C' beside them. The
// default upper bound is 1e31, which is not the kInf of 1e30 that other tests pass in.
TEST_F(AddDeleteTest, ColumnsWithoutArgumentsTakeTheDefaults) {
  ASSERT_EQ(ZKloadVarType(model, "CC"), 0);
  ASSERT_EQ(ZKaddVariables(model, 2, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                           nullptr, nullptr),
            0);
  EXPECT_EQ(model->num_cols, 4);
  for (int j = 2; j < 4; ++j) {
    EXPECT_EQ(model->obj_coef[j], 0.0);
    EXPECT_EQ(model->lower[j], 0.0);
    EXPECT_EQ(model->upper[j], 1e31) << "the default upper bound is stored as it is";
    EXPECT_EQ(model->var_types[j], 'C');
    EXPECT_EQ(model->col_len[j], 0);
  }
  EXPECT_EQ(model->cols_sorted, 0);
}

// The expected resting places fit the finite bound nearest to zero: 2 rather than -5 for z1, 1
// rather than 4 for z2, and for z3 its one finite bound, 6. With no finite bound, z0 has a code of
// its own.
TEST_F(AddDeleteTest, AddedColumnsJoinAUsableBasisAtABound) {
  EXPECT_EQ(solve(), kSolStatusBasicOptimal);
  // z0: free (status -3), z1: [-5, 2] rests at its upper bound (-2), z2: [1, 4] at lower (-1),
  // z3: [-inf, 6] at upper; z2 enters r0 with cost 1: max ... + z2 with x + y + z2 <= 4.
  const double lower[4] = {-kInf, -5, 1, -kInf}, upper[4] = {kInf, 2, 4, 6};
  const double costs[4] = {0, 0, 1, 0};
  // Only z2 has an entry: its range runs from 0 to 1, while the other three ranges are empty.
  const int begins[5] = {0, 0, 0, 1, 1};
  const int rows[1] = {0};
  const double values[1] = {1};
  char *names[4] = {const_cast<char *>("z0"), const_cast<char *>("z1"), const_cast<char *>("z2"),
                    const_cast<char *>("z3")};
  ASSERT_EQ(
      ZKaddVariables(model, 4, "CCIC", names, begins, nullptr, values, rows, costs, lower, upper),
      0);
  const LpSolution *sol = model->lp_solution;
  EXPECT_EQ(sol->basis_status, kSolStatusDataChanged);
  EXPECT_EQ(sol->col_basis[2], -3);
  EXPECT_EQ(sol->col_basis[3], -2);
  EXPECT_EQ(sol->col_basis[4], -1);
  EXPECT_EQ(sol->col_basis[5], -2);
  // Here the status becomes unknown, whereas the test that adds rows expects kSolStatusDataChanged
  // in the same field.
  EXPECT_EQ(sol->model_status, kSolStatusUnknown);
  EXPECT_EQ(col_name(0), "");
  EXPECT_EQ(col_name(4), "z2");
  EXPECT_EQ(model->var_types[4], 'I');
  EXPECT_EQ(model->var_types[0], 'C');
  // max 3x + 2y + z2 with x + y + z2 <= 4, z2 >= 1: x = 3, z2 = 1, y = 0; objective 10.
  EXPECT_EQ(solve(), kSolStatusBasicOptimal);
  EXPECT_NEAR(model->lp_solution->pobj, 10.0, 1e-9);
}

// With begins {0, 2, 2} the first column takes both entries and the second none. `rows` names row
// 0 twice, `bad_rows` names row 2 of a two-row model, and a length of 3 runs past the 2 entries
// given. The first call passes the duplicate rows too, yet expects the code for the type, so types
// are checked before duplicates.
TEST_F(AddDeleteTest, ColumnAdditionsAreCheckedBeforeAnyChange) {
  const int begins[3] = {0, 2, 2};
  const int lengths[2] = {3, 0};
  const int rows[2] = {0, 0};
  const int bad_rows[2] = {0, 2};
  const double values[2] = {1, 1};
  EXPECT_EQ(ZKaddVariables(model, 2, "CX", nullptr, begins, nullptr, values, rows, nullptr, nullptr,
                           nullptr),
            ZKERR_PARAMETER_OUT_OF_RANGE);
  EXPECT_EQ(ZKaddVariables(model, 2, nullptr, nullptr, begins, nullptr, values, bad_rows, nullptr,
                           nullptr, nullptr),
            ZKERR_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(ZKaddVariables(model, 2, nullptr, nullptr, begins, nullptr, values, rows, nullptr,
                           nullptr, nullptr),
            ZKERR_INDEX_DUPLICATE);
  EXPECT_EQ(ZKaddVariables(model, 2, nullptr, nullptr, begins, lengths, values, rows, nullptr,
                           nullptr, nullptr),
            ZKERR_BAD_COLUMN_LENGTHS);
  EXPECT_EQ(model->num_cols, 2);
  EXPECT_EQ(model->num_nz, 4);
  // Lengths take the entries from each begin; begins[count] still sizes the storage.
  const int one[2] = {1, 0};
  // A length of 1 leaves the first column only its entry in row 0, so the arrays refused above
  // hold no duplicate now, and the coefficient count goes from 4 to 5.
  ASSERT_EQ(ZKaddVariables(model, 2, nullptr, nullptr, begins, one, values, rows, nullptr, nullptr,
                           nullptr),
            0);
  EXPECT_EQ(model->col_len[2], 1);
  EXPECT_EQ(model->col_len[3], 0);
  EXPECT_EQ(model->num_nz, 5);
}

// A NaN has no text a model file could carry: every number an addition or a coefficient change
// brings is checked before any change.
TEST_F(AddDeleteTest, NaNValuesAreRefusedBeforeAnyChange) {
  // The NaN stands second, behind a valid number, so that a check of the first element alone would
  // not find it.
  const double nan = std::nan(""), one[2] = {1, 1}, with_nan[2] = {1, nan};
  // One entry for each new row or column; `cols` also serves as the row indices in the calls that
  // add columns or change coefficients.
  const int begins[3] = {0, 1, 2}, cols[2] = {0, 1}, col = 0;
  // The lambdas capture by reference and run in the loop below, while the arrays they use are
  // still alive; std::function gives the different lambdas one type.
  const struct {
    const char *what;
    std::function<int()> call;
  } cases[] = {
      {"row coefficient",
       [&] { return ZKaddConstraints(model, 2, "LL", nullptr, begins, with_nan, cols, one); }},
      {"right-hand side",
       [&] { return ZKaddConstraints(model, 2, "LL", nullptr, begins, one, cols, with_nan); }},
      {"column coefficient",
       [&] {
         return ZKaddVariables(model, 2, nullptr, nullptr, begins, nullptr, with_nan, cols, nullptr,
                               nullptr, nullptr);
       }},
      {"cost",
       [&] {
         return ZKaddVariables(model, 2, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               with_nan, nullptr, nullptr);
       }},
      {"lower bound",
       [&] {
         return ZKaddVariables(model, 2, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, with_nan, nullptr);
       }},
      {"upper bound",
       [&] {
         return ZKaddVariables(model, 2, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr, with_nan);
       }},
      {"changed coefficient", [&] { return ZKmodifyAj(model, col, 2, cols, with_nan); }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.call(), ZKERR_INPUT_OUT_OF_RANGE);
    EXPECT_EQ(model->num_rows, 2);
    EXPECT_EQ(model->num_cols, 2);
    EXPECT_EQ(model->num_nz, 4);
    EXPECT_EQ(model->a_values[model->col_begin[0]], 1.0);
  }
}

// The row comes first because the column's entry refers to row 0. Its right-hand side starts at 0
// and is then set to 5, so minimising -x with x <= 5 gives -5; the missing lower bound counts as
// 0.
TEST_F(AddDeleteTest, AModelCanBeBuiltFromNothing) {
  int error = 0;
  SolverModel *built = ZKcreateModel(env, &error);
  ASSERT_EQ(ZKaddConstraints(built, 1, "L", nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  const int begins[2] = {0, 1};
  const int rows[1] = {0};
  const double values[1] = {1}, costs[1] = {-1}, upper[1] = {kInf};
  ASSERT_EQ(ZKaddVariables(built, 1, nullptr, nullptr, begins, nullptr, values, rows, costs,
                           nullptr, upper),
            0);
  const int row = 0;
  const double rhs = 5;
  ASSERT_EQ(ZKmodifyRHS(built, 1, &row, &rhs), 0);
  int status = 0;
  ASSERT_EQ(ZKoptimize(built, 2, &status), 0);
  EXPECT_EQ(status, kSolStatusBasicOptimal);
  EXPECT_NEAR(built->lp_solution->pobj, -5.0, 1e-9);
}

// Row deletion refuses a repeated or unknown index as a whole, unlike column deletion, which skips
// such indices. A count of 0 is accepted even with a null array.
TEST_F(AddDeleteTest, DeletingARowTwiceIsRefusedAndChangesNothing) {
  const int rows[2] = {1, 1};
  EXPECT_EQ(ZKdeleteConstraints(model, 2, rows), ZKERR_INDEX_DUPLICATE);
  const int out[1] = {2};
  EXPECT_EQ(ZKdeleteConstraints(model, 1, out), ZKERR_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(model->num_rows, 2);
  EXPECT_EQ(model->num_nz, 4);
  EXPECT_EQ(ZKdeleteConstraints(model, 0, nullptr), 0);
  EXPECT_EQ(ZKdeleteConstraints(nullptr, 1, rows), ZKERR_NULL_POINTER);
}

// At the optimum x + 3y is 6 against a limit of 7, so the slack of row 1 is basic. Deleting the
// row takes one row and one basic variable away together, and what is left is still a basis.
TEST_F(AddDeleteTest, DeletedRowsWithBasicSlacksKeepTheBasis) {
  EXPECT_EQ(solve(), kSolStatusBasicOptimal);
  // No integer solve runs here: the record is marked optimal by hand. After the deletion it must
  // read feasible, because a point that met every row still meets the fewer rows, but a better
  // point may now exist.
  ASSERT_EQ(model_alloc_mipsolution(model), 0);
  model->mip_solution->status = kSolStatusOptimal;
  char *names[2] = {const_cast<char *>("cap"), const_cast<char *>("mix")};
  ASSERT_EQ(
      ZKloadNameData(model, nullptr, nullptr, nullptr, nullptr, nullptr, names, nullptr, nullptr),
      0);
  const int row = 1;  // its slack is basic at the optimum
  ASSERT_EQ(model->lp_solution->row_basis[1] >= 0, true);
  ASSERT_EQ(ZKdeleteConstraints(model, 1, &row), 0);
  EXPECT_EQ(model->num_rows, 1);
  EXPECT_EQ(model->num_nz, 2);
  EXPECT_EQ(model->lp_solution->basis_status, kSolStatusDataChanged);
  EXPECT_EQ(model->lp_solution->primal_status, kSolStatusUnknown);
  EXPECT_EQ(model->mip_solution->status, kSolStatusFeasible);
  EXPECT_EQ(row_name(0), "cap");
  double warm = 0;
  EXPECT_EQ(solve(&warm), kSolStatusBasicOptimal);
  EXPECT_NEAR(model->lp_solution->pobj, 11.0, 1e-9);
  // The point (3, 1) stays optimal without row 1, so the kept basis needs no iteration at all.
  EXPECT_EQ(warm, 0.0);
}

// The slack of the tight row 0 is nonbasic, so deleting that row would leave two basic variables,
// y and the slack of row 1, for a single row. The basis has to go, and the next solve starts
// without it.
TEST_F(AddDeleteTest, DeletingARowWithANonbasicSlackDropsTheBasis) {
  EXPECT_EQ(solve(), kSolStatusBasicOptimal);
  const int row = 0;  // it holds at the optimum
  ASSERT_LT(model->lp_solution->row_basis[0], 0);
  ASSERT_EQ(ZKdeleteConstraints(model, 1, &row), 0);
  EXPECT_EQ(model->lp_solution->basis_status, kSolStatusNone);
  // The old row 1, with its limit of 7, has moved up to place 0.
  EXPECT_EQ(model->rhs[0], 7.0);
  EXPECT_EQ(solve(), kSolStatusBasicOptimal);
  // max 3x + 2y with x + 3y <= 7, x <= 3: x = 3, y = 4/3.
  EXPECT_NEAR(model->lp_solution->pobj, 9.0 + 8.0 / 3.0, 1e-9);
}

TEST_F(AddDeleteTest, DeletedColumnsSkipBadIndicesAndKeepANonbasicBasis) {
  EXPECT_EQ(solve(), kSolStatusBasicOptimal);
  const double lower[1] = {0}, upper[1] = {1};
  ASSERT_EQ(ZKaddVariables(model, 1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                           lower, upper),
            0);
  // Of these only column 2 exists; 7 and -1 are out of range and the second 2 is a repeat, so
  // exactly one column goes. It was added after the solve and is nonbasic, which is why the basis
  // survives.
  const int cols[4] = {2, 7, -1, 2};
  ASSERT_EQ(ZKdeleteVariables(model, 4, cols), 0);
  EXPECT_EQ(model->num_cols, 2);
  EXPECT_EQ(model->lp_solution->basis_status, kSolStatusDataChanged);
  EXPECT_EQ(model->lp_solution->model_status, kSolStatusUnknown);
  // Deleting the basic column y drops the basis.
  const int y = 1;
  ASSERT_EQ(ZKdeleteVariables(model, 1, &y), 0);
  EXPECT_EQ(model->lp_solution->basis_status, kSolStatusNone);
  EXPECT_EQ(model->num_nz, 2);
  EXPECT_EQ(model->col_begin[1], 2) << "the kept columns are packed";
  EXPECT_EQ(solve(), kSolStatusBasicOptimal);
  // With x alone, its bound of 3 decides: 3 * 3 = 9.
  EXPECT_NEAR(model->lp_solution->pobj, 9.0, 1e-9);
}

// Cones and sets as the loaders of quadratic, conic and set data leave them.
struct StructureTest : AddDeleteTest {
  // The added columns 2 to 5 have no entries and no cost; they only supply indices for the
  // structures that the tests load.
  void SetUp() override {
    AddDeleteTest::SetUp();
    // Six columns in all.
    ASSERT_EQ(ZKaddVariables(model, 4, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr, nullptr),
              0);
  }
};

// Column 3 is the second member of the rotated cone, so the whole cone goes although columns 2 and
// 4 remain. The other cone does not hold column 3 and is only renumbered, from (5, 1) to (4, 1).
TEST_F(StructureTest, ARotatedConeGoesWithOneOfItsFirstTwoMembers) {
  // Cone 0 'R' (2, 3, 4), cone 1 'Q' (5, 1).
  const int begins[3] = {0, 3, 5}, members[5] = {2, 3, 4, 5, 1};
  ASSERT_EQ(ZKloadConeData(model, 2, "RQ", begins, members), 0);
  const int col = 3;
  ASSERT_EQ(ZKdeleteVariables(model, 1, &col), 0);
  ASSERT_EQ(model->num_cones, 1);
  EXPECT_EQ(model->cone_types[0], 'Q');
  EXPECT_EQ(model->cone_len[0], 2);
  EXPECT_EQ(model->cone_cols[model->cone_begin[0]], 4) << "column 5 is now column 4";
  EXPECT_EQ(model->cone_cols[model->cone_begin[0] + 1], 1);
  EXPECT_EQ(model->cone_nz, 2);
  // Only the columns of the remaining cone, 1 and 4, stay marked; the surviving members of the
  // dropped cone lose their marks.
  const char marks[5] = {0, 1, 0, 0, 1};
  EXPECT_EQ(std::memcmp(model->col_cone_mark, marks, 5), 0);
}

TEST_F(StructureTest, SetsLeftTooSmallForTheirTypeGo) {
  // Set 0 type 2 (1, 2, 3), set 1 type 1 (4, 5), set 2 type 4 (2).
  const char types[3] = {2, 1, 4};
  const int card[3] = {0, 0, 1}, begins[4] = {0, 3, 5, 6}, members[6] = {1, 2, 3, 4, 5, 2};
  ASSERT_EQ(ZKloadSETSData(model, 3, types, card, begins, members), 0);
  const int col = 2;
  ASSERT_EQ(ZKdeleteVariables(model, 1, &col), 0);
  // The type-2 set keeps two members and goes; the cardinality set keeps none and goes.
  ASSERT_EQ(model->num_sets, 1);
  // The set of columns 4 and 5 moves to place 0, and its members become 3 and 4 because the
  // deleted column 2 lay before them.
  EXPECT_EQ(model->set_types[0], 1);
  EXPECT_EQ(model->set_len[0], 2);
  EXPECT_EQ(model->set_cols[model->set_begin[0]], 3);
  EXPECT_EQ(model->set_cols[model->set_begin[0] + 1], 4);
  EXPECT_EQ(model->set_nz, 2);
}

// Row -1 stands for the objective, so the three terms form two blocks. Deleting column 0 removes
// the term (0,1) and shifts the others down by one; deleting row 1 then removes its block and
// leaves a single term.
TEST_F(StructureTest, QuadraticTermsOfDeletedColumnsAndRowsGo) {
  // Objective block: (0,1) 2.0 and (1,3) 1.0; row 1 block: (3,3) 4.0.
  const int rows[3] = {-1, -1, 1}, c1[3] = {0, 1, 3}, c2[3] = {1, 3, 3};
  const double coef[3] = {2, 1, 4};
  ASSERT_EQ(ZKloadQCData(model, 3, rows, c1, c2, coef), 0);
  ASSERT_EQ(model->qc_num_blocks, 2);
  ASSERT_EQ(model->qc_nz, 3);
  const int col = 0;
  ASSERT_EQ(ZKdeleteVariables(model, 1, &col), 0);
  ASSERT_EQ(model->qc_nz, 2);
  EXPECT_EQ(model->qc_term_col1[model->qc_block_start[0]], 0) << "(1,3) is now (0,2)";
  EXPECT_EQ(model->qc_term_col2[model->qc_block_start[0]], 2);
  const int row = 1;
  ASSERT_EQ(ZKdeleteConstraints(model, 1, &row), 0);
  EXPECT_EQ(model->qc_nz, 1);
  EXPECT_EQ(model->qc_num_blocks, 1);
  // Block numbers count from 1 and 0 means none. Entry 0 belongs to the objective and row r has
  // entry r + 1, so entry 2, used by row 1 before its deletion, must be cleared.
  EXPECT_EQ(model->qc_row_block[0], 1);
  EXPECT_EQ(model->qc_row_block[2], 0);
  // This is the original column 1, a factor of the last term (0,2); once no term is left, the
  // block arrays must be gone as well.
  const int other = 0;
  ASSERT_EQ(ZKdeleteVariables(model, 1, &other), 0);
  EXPECT_EQ(model->qc_nz, 0);
  EXPECT_EQ(model->qc_block_len, nullptr);
}

// Columns 0 and 5 are kept. Cone 0 loses both members, cone 1 loses its first two and goes
// although column 0 stays, and cone 2 keeps its one member under a new number.
TEST_F(StructureTest, DeletingEveryMemberOfConesDropsTheCones) {
  // Cone 0 'Q' (1, 2), cone 1 'R' (3, 4, 0), cone 2 'Q' (5).
  const int begins[4] = {0, 2, 5, 6}, members[6] = {1, 2, 3, 4, 0, 5};
  ASSERT_EQ(ZKloadConeData(model, 3, "QRQ", begins, members), 0);
  // Named columns: the deletion packs the names of the kept ones into a smaller block.
  std::vector<std::string> texts;
  std::vector<char *> names;
  for (int j = 0; j < 6; ++j) texts.push_back("column" + std::to_string(j));
  // The pointers are taken only after the last push_back, since a growing vector moves its strings
  // and would leave earlier pointers dangling.
  for (std::string &text : texts) names.push_back(text.data());
  ASSERT_EQ(ZKloadNameData(model, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                           names.data(), nullptr),
            0);
  const int cols[4] = {1, 2, 3, 4};
  ASSERT_EQ(ZKdeleteVariables(model, 4, cols), 0);
  ASSERT_EQ(model->num_cols, 2);
  EXPECT_EQ(col_name(1), "column5");
  ASSERT_EQ(model->num_cones, 1);
  EXPECT_EQ(model->cone_types[0], 'Q');
  EXPECT_EQ(model->cone_len[0], 1);
  EXPECT_EQ(model->cone_cols[model->cone_begin[0]], 1) << "column 5 is now column 1";
  EXPECT_EQ(model->cone_nz, 1);
  // The count is also read through the public query, which has to agree with the model's own
  // field.
  int cone_nz = -1;
  ASSERT_EQ(ZKgetDimensions(model, nullptr, nullptr, nullptr, nullptr, nullptr, &cone_nz, nullptr,
                            nullptr, nullptr, nullptr, nullptr),
            0);
  EXPECT_EQ(cone_nz, 1);
}

TEST_F(StructureTest, ColumnsAddedAfterTheLastSemicontinuousOneWentTakeBounds) {
  const int sc = 5;
  const double lower = 2.0, upper = 10.0;
  ASSERT_EQ(ZKloadSemiContData(model, 1, &sc, &lower, &upper), 0);
  ASSERT_EQ(ZKdeleteVariables(model, 1, &sc), 0);
  ASSERT_EQ(model->num_semicont, 0);
  // More columns than the room the index was made for.
  ASSERT_LT(model->col_capacity, 200);
  ASSERT_EQ(ZKaddVariables(model, 200, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                           nullptr, nullptr, nullptr),
            0);
  // Five columns are left after the deletion, so the 200 new ones end at index 204.
  const int last = 204;
  const double bound = 4.0;
  ASSERT_EQ(ZKmodifyUpperBounds(model, 1, &last, &bound), 0);
  EXPECT_EQ(model->upper[last], 4.0);
}

// semicont_index holds, for each column, its place in the semicontinuous list plus one, and 0 for
// an ordinary column: column 4 is listed first and has 1, column 1 is second and has 2.
TEST_F(StructureTest, SemicontinuousColumnsAreRenumbered) {
  const int cols[2] = {4, 1};
  const double lower[2] = {2.0, 3.0}, upper[2] = {10.0, 10.0};
  ASSERT_EQ(ZKloadSemiContData(model, 2, cols, lower, upper), 0);
  ASSERT_EQ(model->semicont_index[1], 2);
  ASSERT_EQ(model->semicont_index[4], 1);
  const int col = 1;
  ASSERT_EQ(ZKdeleteVariables(model, 1, &col), 0);
  ASSERT_EQ(model->num_semicont, 1);
  // The old column 4 is now column 3. Its lower bound of 2.0 shows that the entry kept its own
  // data and did not take the 3.0 of the deleted column.
  EXPECT_EQ(model->semicont_cols[0], 3);
  EXPECT_EQ(model->semicont_lower[0], 2.0);
  EXPECT_EQ(model->semicont_index[3], 1);
  EXPECT_EQ(model->semicont_index[0], 0);
}

}  // namespace
