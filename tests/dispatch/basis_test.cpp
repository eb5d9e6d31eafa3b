// Starting bases: loading a basis into a model (its continuous solution and its simplex work),
// the refusals of statuses that do not fit, the binary basis file, the MPS basis model and the
// typed basis text, and a loaded optimal basis taken by the next simplex run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "model/solution_records.h"
#include "simplex/simplex_work.h"
#include "tests/support/lp_fixture.h"
#include "tests/support/model_access.h"
#include "tests/support/mps_test_files.h"
#include "tests/support/test_names.h"

namespace {

// An optimal basis of the three-row, three-column model that SetUp loads. A status of 0 or more
// means basic, -1 at the lower bound, -2 at the upper bound, -3 free at zero. For a linear model
// the basic statuses must number as many as the rows: here column 0 and rows 1 and 2 make three
// for three rows.
const std::vector<int> kOptimalCols = {0, -1, -2};
const std::vector<int> kOptimalRows = {-1, 1, 2};

// Binary mode keeps the bytes as they are on disk, so that sizes and line ends can be compared
// exactly. A file that cannot be opened gives an empty string, not an error.
std::string file_text(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct BasisTest : ModelFixture {
  void SetUp() override {
    ModelFixture::SetUp();
    // A fatal failure in SetUp keeps the test body from running, so the tests can rely on the
    // model being loaded.
    ASSERT_EQ(lp_data(mixed_lp()).load(model), 0);
  }
  // Takes its vectors by value, so the shared constants stay unchanged whatever the call does with
  // the arrays. No lengths are passed on: the caller must give one status for each column and each
  // row.
  int load(std::vector<int> cols, std::vector<int> rows) {
    return ZKloadBasis(model, cols.data(), rows.data());
  }
  std::vector<int> basis_cols() {
    std::vector<int> cols(model->num_cols), rows(model->num_rows);
    // The query fills both arrays at once, and each helper keeps one of them. EXPECT is used
    // because ASSERT cannot stand in a function that returns a value.
    EXPECT_EQ(ZKgetBasis(model, cols.data(), rows.data()), 0);
    return cols;
  }
  std::vector<int> basis_rows() {
    std::vector<int> cols(model->num_cols), rows(model->num_rows);
    EXPECT_EQ(ZKgetBasis(model, cols.data(), rows.data()), 0);
    return rows;
  }
  // Leaves the model with both an optimal solution and a simplex work, which several tests need
  // before they load, write or discard a basis. A failed ASSERT here only leaves this helper; the
  // calling test goes on.
  void solve() {
    int status = 0;
    ASSERT_EQ(ZKoptimize(model, 2, &status), 0);
    ASSERT_EQ(status, kSolStatusBasicOptimal);
  }
  zktest::TempFolder dir;
};

TEST_F(BasisTest, LoadedBasisIsHeldInTheSolutionWithStatus14) {
  ASSERT_EQ(load(kOptimalCols, kOptimalRows), 0);
  EXPECT_EQ(model->lp_solution->basis_status, 14);
  // The exact numbers must come back, not just whether a status is basic: the 1 and 2 of the rows
  // may not turn into 0.
  EXPECT_EQ(basis_cols(), kOptimalCols);
  EXPECT_EQ(basis_rows(), kOptimalRows);
}

TEST_F(BasisTest, StatusesThatDoNotFitAreRefused) {
  struct Case {
    const char *what;
    std::vector<int> cols, rows;
    // The refusal code can depend on whether a simplex work exists. A row status of -2 gives 2045
    // with a work and 2015 without one, while a wrong count of basic statuses gives 2044 either
    // way.
    int with_work, without_work;
  };
  const Case cases[] = {
      {"free on a bounded column", {0, -1, -3}, {-1, 1, 2}, 2042, 2042},
      {"at upper on a column without upper bound", {0, -2, -2}, {-1, 1, 2}, 2042, 2042},
      {"a row at its upper bound", {0, -1, -2}, {-2, 1, 2}, 2045, 2015},
      {"a column status below -4", {0, -5, -2}, {-1, 1, 2}, 2043, 2015},
      {"too few basic statuses", {-1, -1, -2}, {-1, 1, 2}, 2044, 2044},
      {"too many basic statuses", {0, 1, -2}, {-1, 1, 2}, 2044, 2044},
  };
  for (const Case &c : cases) {
    for (bool with_work : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (with_work ? " with work" : " without work"));
      // Each pass starts from nothing. Otherwise the work left by the pass with a solve would
      // still be there in the next case's pass without one, and could change the code returned.
      ZKfreeSolverMemory(model);
      ZKfreeSolutionMemory(model);
      if (with_work) solve();
      const int expected = with_work ? c.with_work : c.without_work;
      EXPECT_EQ(load(c.cols, c.rows), expected);
      if (expected == 0) continue;
      // Nothing half-loaded is left to start from.
      if (model->lp_solution && expected != 2043 && expected != 2045) {
        // 13 is the status of a solution that holds no basis, against 14 after a successful load.
        // It is checked for the refusals 2042, 2044 and 2015 only.
        EXPECT_EQ(model->lp_solution->basis_status, 13);
      }
      if (model->simplex_work) {
        EXPECT_EQ(model->simplex_work->basis_invalid, 1);
      }
    }
  }
}

TEST_F(BasisTest, AtLowerNeedsALowerBound) {
  // Column b becomes free: at lower is refused, free at zero accepted.
  const int b = 1;
  // A bound at -1e30 counts as no bound at all; slack_basis below draws the line at the same
  // value.
  const double minus_infinity = -1e30;
  ASSERT_EQ(ZKmodifyLowerBounds(model, 1, &b, &minus_infinity), 0);
  EXPECT_EQ(load({0, -1, -2}, {-1, 1, 2}), 2042);
  // Only the nonbasic status of b differs from the refused call. Both have three basic statuses,
  // so the count cannot be what decides.
  EXPECT_EQ(load({0, -3, -2}, {-1, 1, 2}), 0);
}

TEST_F(BasisTest, RefusedBasisLeavesTheNextRunCorrect) {
  solve();
  // With a work present, the row at its upper bound is refused with 2045. The solve that follows
  // must still reach the optimum from whatever state this leaves.
  EXPECT_EQ(load({0, -1, -2}, {-2, 1, 2}), 2045);
  solve();
  EXPECT_DOUBLE_EQ(model->lp_solution->pobj, 16.0);
}

TEST_F(BasisTest, MissingArraysDiscardTheBasisOfAnOptimalSolution) {
  solve();
  ASSERT_EQ(model->lp_solution->primal_status, 2);
  // Null arrays on a valid model are a request to drop the basis, so the call returns 0. Solution
  // and work change together: the solution falls back from status 2 to 1 and the work is freed. A
  // null model is an error.
  EXPECT_EQ(ZKloadBasis(model, nullptr, nullptr), 0);
  EXPECT_EQ(model->lp_solution->basis_status, 13);
  EXPECT_EQ(model->lp_solution->primal_status, 1);
  EXPECT_EQ(model->lp_solution->model_status, 1);
  EXPECT_EQ(model->simplex_work, nullptr);
  EXPECT_EQ(ZKloadBasis(nullptr, nullptr, nullptr), 2010);
}

TEST_F(BasisTest, QuadraticModelAcceptsAnyNumberOfBasicStatuses) {
  // The count of quadratic terms is what the rule reads; no terms are needed for it.
  set_declared_counts(model, {.qc_nz = 1});
  EXPECT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_SOLVE_AS_LP, 0), 0);
  // Two basic statuses for three rows: accepted while the model counts as quadratic, and refused
  // with 2044 once the parameter has it solved as a linear one.
  EXPECT_EQ(load({-1, -1, -2}, {-1, 1, 2}), 0);
  EXPECT_EQ(model->lp_solution->basis_status, 14);
  EXPECT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_SOLVE_AS_LP, 1), 0);
  EXPECT_EQ(load({-1, -1, -2}, {-1, 1, 2}), 2044);
  // The count goes back to 0 because no quadratic terms stand behind it.
  set_declared_counts(model, {.qc_nz = 0});
}

TEST_F(BasisTest, BinaryFileRoundTrips) {
  solve();
  const std::string path = dir.path() + "/basis.bin";
  ASSERT_EQ(ZKwriteBasis(model, path.c_str(), 1), 0);
  // Four bytes for each status and no header: 4 * (3 + 3) = 24 bytes.
  EXPECT_EQ(std::filesystem::file_size(path), 4u * (3 + 3));
  // With solution and work gone, the statuses compared below can only have come from the file.
  ZKfreeSolverMemory(model);
  ZKfreeSolutionMemory(model);
  ASSERT_EQ(ZKreadBasis(model, path.c_str(), 1), 0);
  EXPECT_EQ(model->lp_solution->basis_status, 14);
  EXPECT_EQ(basis_cols(), kOptimalCols);
  EXPECT_EQ(basis_rows(), kOptimalRows);
}

TEST_F(BasisTest, BinaryFileErrors) {
  solve();
  const std::string path = dir.path() + "/basis.bin";
  ASSERT_EQ(ZKwriteBasis(model, path.c_str(), 1), 0);
  std::string bytes = file_text(path);
  // Cuts off the last status, leaving 20 of the 24 bytes, which the reader refuses with 2015.
  // Extra bytes after the last status are accepted.
  const std::string short_path = dir.write("short.bin", bytes.substr(0, bytes.size() - 4));
  const std::string long_path = dir.write("long.bin", bytes + "trailing");
  EXPECT_EQ(ZKreadBasis(model, short_path.c_str(), 1), 2015);
  EXPECT_EQ(ZKreadBasis(model, long_path.c_str(), -1), 0);
  EXPECT_EQ(ZKreadBasis(model, path.c_str(), 2), 2024);
  EXPECT_EQ(ZKreadBasis(model, (dir.path() + "/none.bin").c_str(), 1), 2002);
  EXPECT_EQ(ZKreadBasis(model, nullptr, 1), 2010);
  EXPECT_EQ(ZKreadBasis(nullptr, path.c_str(), 1), 2010);
  // Writing knows the formats 1 to 3 and their negatives. The smallest int is among the cases
  // because its negation does not fit in an int.
  for (int format : {0, 4, -4, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()})
    EXPECT_EQ(ZKwriteBasis(model, path.c_str(), format), 2024) << format;
  EXPECT_EQ(ZKwriteBasis(model, (dir.path() + "/no/such/folder").c_str(), 1), 2002);
}

TEST_F(BasisTest, NegativeFormatWritesTheWorksBasisOrNothing) {
  const std::string path = dir.path() + "/basis.bin";
  // No solution and no work: the basis query's answer, and no file.
  EXPECT_EQ(ZKwriteBasis(model, path.c_str(), -1), 2009);
  ASSERT_EQ(load(kOptimalCols, kOptimalRows), 0);
  // The solution holds a basis but there is no work, so the call succeeds without writing. The
  // check for the file further down covers this call as well as the refused ones before and after
  // it.
  EXPECT_EQ(ZKwriteBasis(model, path.c_str(), -1), 0);
  EXPECT_EQ(ZKwriteBasis(model, path.c_str(), std::numeric_limits<int>::min()), 2024);
  EXPECT_FALSE(std::filesystem::exists(path));
  solve();
  // Now that the solve has left a work, the same negative format does write a file, and it reads
  // back as format 1.
  ASSERT_EQ(ZKwriteBasis(model, path.c_str(), -1), 0);
  ASSERT_EQ(ZKreadBasis(model, path.c_str(), 1), 0);
  EXPECT_EQ(basis_cols(), kOptimalCols);
}

TEST_F(BasisTest, MpsBasisModelListsTheBasicColumnsAndArtificials) {
  char *row_names[] = {const_cast<char *>("bal"), const_cast<char *>(""),
                       const_cast<char *>("cover")};
  char *col_names[] = {const_cast<char *>("a"), const_cast<char *>("b"), const_cast<char *>("c")};
  ASSERT_EQ(ZKloadNameData(model, "mix", "cost", nullptr, nullptr, nullptr, row_names, col_names,
                           nullptr),
            0);
  // Basic: a, c, and the slack of the unnamed row 1.
  ASSERT_EQ(load({0, -1, 1}, {-1, 2, -1}), 0);
  const std::string path = dir.path() + "/basis.mps";
  ASSERT_EQ(ZKwriteBasis(model, path.c_str(), 2), 0);
  // The file holds the basis matrix as a model: every row is an equality, nonbasic b is left out,
  // and the basic slack becomes the column A0000001 with a 1 in its row. All columns are free and
  // there are no right-hand sides. The number in a made-up name is the index counted from 0.
  EXPECT_EQ(file_text(path),
            "NAME                mix\n"
            "ROWS\n"
            " N      cost\n"
            " E       bal\n"
            " E  R0000001\n"
            " E     cover\n"
            "COLUMNS\n"
            "           a      cost             2\n"
            "           a       bal             1   R0000001             1\n"
            "           c      cost             1\n"
            "           c       bal             1      cover             1\n"
            "    A0000001  R0000001             1\n"
            "RHS\n"
            "BOUNDS\n"
            " FR BND1      a\n"
            " FR BND1      c\n"
            " FR BND1      A0000001\n"
            "ENDATA\n");
}

// The basis matrix keeps the model's coefficients: more than six significant digits when they
// fit in the twelve columns of the fixed layout.
TEST_F(BasisTest, MpsBasisModelKeepsTheDigitsOfItsCoefficients) {
  // The temporary vectors live until the end of the full expression, so their pointers stay valid
  // during the call.
  ASSERT_EQ(ZKmodifyObjective(model, 1, std::vector<int>{0}.data(),
                              std::vector<double>{1.23456789}.data()),
            0);
  ASSERT_EQ(load({0, -1, 1}, {-1, 2, -1}), 0);
  const std::string path = dir.path() + "/basis.mps";
  ASSERT_EQ(ZKwriteBasis(model, path.c_str(), 2), 0);
  // 1.23456789 takes ten characters, so it fits the twelve-column field whole; six significant
  // digits would give 1.23457. With no names loaded, the column and the objective carry their
  // default names.
  EXPECT_NE(file_text(path).find("    C0000000       OBJ    1.23456789\n"), std::string::npos);
}

TEST_F(BasisTest, MpsBasisModelRefusesFreeRowsAndMissingBases) {
  const std::string path = dir.path() + "/basis.mps";
  EXPECT_EQ(ZKwriteBasis(model, path.c_str(), 2), 2009);
  ASSERT_EQ(load(kOptimalCols, kOptimalRows), 0);
  // The type is changed after the load, so a basis is present and the refusal is 2005 for the free
  // row, not the 2009 of a missing basis.
  write_row_type_in_place(model, 2, 'N');
  EXPECT_EQ(ZKwriteBasis(model, path.c_str(), 2), 2005);
}

TEST_F(BasisTest, TypedTextUsesTheLongestNameAndTheStatusTokens) {
  char *row_names[] = {const_cast<char *>("balance_of_mixes"), const_cast<char *>(""),
                       const_cast<char *>("cover")};
  char *col_names[] = {const_cast<char *>("amount_of_apples1"), const_cast<char *>("b"),
                       const_cast<char *>("")};
  ASSERT_EQ(ZKloadNameData(model, nullptr, nullptr, nullptr, nullptr, nullptr, row_names, col_names,
                           nullptr),
            0);
  // The longest name has 17 characters: width 22. Row 2 free at zero.
  ASSERT_EQ(load({0, -1, -2}, {1, 2, -3}), 0);
  const std::string path = dir.path() + "/basis.txt";
  ASSERT_EQ(ZKwriteBasis(model, path.c_str(), 3), 0);
  const std::string pad = "    ";
  // Names are padded to the longest length plus five, 17 + 5 = 22, after two leading blanks. The
  // token for a basic status is one character shorter than the others and gets a trailing blank,
  // so all lines end in the same column.
  EXPECT_EQ(file_text(path), "  amount_of_apples1     " + pad +
                                 "       ZK_BASTYPE_BAS \n"
                                 "  b                     " +
                                 pad +
                                 "       ZK_BASTYPE_ATLO\n"
                                 "    C3                  " +
                                 pad +
                                 "       ZK_BASTYPE_ATUP\n"
                                 "  balance_of_mixes      " +
                                 pad +
                                 "       ZK_BASTYPE_BAS \n"
                                 "  R3                    " +
                                 pad +
                                 "       ZK_BASTYPE_BAS \n"
                                 "  cover                 " +
                                 pad + "       ZK_BASTYPE_FNUL\n");
}

TEST_F(BasisTest, TypedTextRefusesModelsThatAreNotLinear) {
  ASSERT_EQ(load(kOptimalCols, kOptimalRows), 0);
  // One declared quadratic term is enough for the refusal, though the loaded basis itself is
  // valid.
  set_declared_counts(model, {.qc_nz = 1});
  EXPECT_EQ(ZKwriteBasis(model, (dir.path() + "/basis.txt").c_str(), 3), 2015);
  set_declared_counts(model, {.qc_nz = 0});
}

// ---- A loaded basis starts the next simplex run --------------------------------------------

struct NetlibBasisTest : ModelFixture, ::testing::WithParamInterface<const char *> {
  void read(const std::string &file) {
    std::string path = dir.write("model.mps", mpstest::fixture_text(file));
    ASSERT_EQ(ZKreadMPSFile(model, path.c_str(), 1), 0) << file;
  }
  zktest::TempFolder dir;
};

const char *const kNetlibFiles[] = {"netlib/afiro.mps.gz", "netlib/sc50a.mps.gz",
                                    "netlib/adlittle.mps.gz", "netlib/blend.mps.gz"};

// Column statuses at a finite bound (free columns free) and every slack basic.
void slack_basis(const SolverModel *model, std::vector<int> *cols, std::vector<int> *rows) {
  for (int j = 0; j < model->num_cols; ++j) {
    // The lower bound wins when both are finite. All column statuses come out negative, so the
    // zeros of the rows alone supply exactly one basic status per row; the zeros may repeat.
    const bool has_lower = model->lower[j] > -1e30, has_upper = model->upper[j] < 1e30;
    (*cols)[j] = has_lower ? -1 : has_upper ? -2 : -3;
  }
  std::fill(rows->begin(), rows->end(), 0);
}

TEST_P(NetlibBasisTest, OptimalBasisIsReachedInNoIterations) {
  read(GetParam());
  int status = 0;
  ASSERT_EQ(ZKoptimize(model, 1, &status), 0);
  // Copied now, because later runs replace the stored solution.
  const double optimum = model->lp_solution->pobj;
  std::vector<int> cols(model->num_cols), rows(model->num_rows);
  ASSERT_EQ(ZKgetBasis(model, cols.data(), rows.data()), 0);
  // The work takes a loaded basis in place of the optimal one it holds: from the slacks the
  // run needs iterations again.
  std::vector<int> slack_cols(model->num_cols), slack_rows(model->num_rows);
  slack_basis(model, &slack_cols, &slack_rows);
  ASSERT_EQ(ZKloadBasis(model, slack_cols.data(), slack_rows.data()), 0);
  ASSERT_EQ(ZKoptimize(model, 1, &status), 0);
  // Guards the zero checks below: if the loaded slack basis were ignored, the run would start at
  // the optimum and need no iterations.
  EXPECT_GT(model->lp_solution->sim_iters, 0);
  // The optimal basis, into the work and into a model that keeps none.
  for (bool keep_work : {true, false}) {
    SCOPED_TRACE(keep_work ? "into the work" : "into a new work");
    if (!keep_work) {
      // Without a work or a solution, the load has to carry the basis alone into the work that the
      // next run builds.
      ZKfreeSolverMemory(model);
      ZKfreeSolutionMemory(model);
    }
    ASSERT_EQ(ZKloadBasis(model, cols.data(), rows.data()), 0);
    ASSERT_EQ(ZKoptimize(model, 1, &status), 0);
    EXPECT_EQ(status, kSolStatusBasicOptimal);
    EXPECT_EQ(model->lp_solution->sim_iters, 0);
    // The tolerance is relative for large optima and absolute near zero: an optimum of 100 allows
    // a difference of about 1e-7.
    EXPECT_NEAR(model->lp_solution->pobj, optimum, 1e-9 * (1 + std::abs(optimum)));
  }
}

INSTANTIATE_TEST_SUITE_P(Netlib, NetlibBasisTest, ::testing::ValuesIn(kNetlibFiles),
                         zktest::ParamName());

}  // namespace
