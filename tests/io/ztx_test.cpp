// The library's own text format: every public test file written by ZKwriteZUNKAFile reads back
// as the same model (and the netlib LPs to the same optimum), the writer's lines for bounds and
// types, names the format cannot carry, the reader's keywords, sections and title line, and the
// dual writers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "tests/support/model_fixture.h"
#include "tests/support/mps_test_files.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_names.h"
#include "tests/support/text_model.h"
#include "zunka.h"

namespace {

using texttest::read_ztx;
using texttest::snapshot;
using texttest::Snapshot;

struct ZtxTest : ModelFixture {
  SolverModel *fresh_model() {
    int error = 0;
    return ZKcreateModel(env, &error);
  }
  // The model written and read back into a new model of the environment.
  SolverModel *round_trip(SolverModel *source) {
    std::string path = dir.path() + "/model.ztx";
    EXPECT_EQ(ZKwriteZUNKAFile(source, path.c_str()), 0);
    SolverModel *copy = fresh_model();
    EXPECT_EQ(ZKreadZUNKAFile(copy, path.c_str()), 0) << mpstest::file_text(path).substr(0, 400);
    return copy;
  }
  zktest::TempFolder dir;
};

// The model data that a .ztx round trip keeps: everything but the title, and an integer column
// with bounds 0 and 1 comes back binary.
void expect_same_data(const Snapshot &a, const Snapshot &b, const std::string &what) {
  EXPECT_EQ(a.n, b.n) << what;
  EXPECT_EQ(a.m, b.m) << what;
  EXPECT_EQ(a.sense, b.sense) << what;
  EXPECT_EQ(a.constant, b.constant) << what;
  EXPECT_EQ(a.costs, b.costs) << what;
  EXPECT_EQ(a.rhs, b.rhs) << what;
  EXPECT_EQ(a.row_types, b.row_types) << what;
  EXPECT_EQ(a.lower, b.lower) << what;
  EXPECT_EQ(a.upper, b.upper) << what;
  // A kind of names the format cannot carry (names that begin with a digit or a point, as
  // many public files have) comes back under default names.
  auto same_or_default = [](const std::vector<std::string> &original,
                            const std::vector<std::string> &read, char prefix) {
    // Fixed-format names keep their padding to 8 characters, which no text format carries.
    std::vector<std::string> trimmed = original;
    for (std::string &name : trimmed) name.erase(name.find_last_not_of(' ') + 1);
    if (trimmed == read) return true;
    for (size_t i = 0; i < read.size(); ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "%c%07d", prefix, static_cast<int>(i));
      if (read[i] != name) return false;
    }
    return true;
  };
  EXPECT_TRUE(same_or_default(a.row_names, b.row_names, 'R')) << what;
  EXPECT_TRUE(same_or_default(a.col_names, b.col_names, 'C')) << what;
  std::string types = a.col_types;
  for (int j = 0; j < a.n; ++j)
    if (types[j] == 'I' && a.lower[j] == 0 && a.upper[j] == 1) types[j] = 'B';
  EXPECT_EQ(types, b.col_types) << what;
  // The matrix, column by column (the writer drops no entry, zeros included; the reader gives
  // each column's entries in row order).
  ASSERT_EQ(a.nz, b.nz) << what;
  auto column = [](const Snapshot &s, int j) {
    std::vector<std::pair<int, double>> entries;
    for (int k = s.begins[j]; k < s.begins[j] + s.lengths[j]; ++k)
      entries.emplace_back(s.rows[k], s.values[k]);
    std::sort(entries.begin(), entries.end());
    return entries;
  };
  for (int j = 0; j < a.n; ++j) EXPECT_EQ(column(a, j), column(b, j)) << what << " column " << j;
}

struct PublicFile {
  const char *file;  // under tests/fixtures/mps
  int format;
  double optimum;  // the published LP optimum, or NaN where the test does not solve
};
const double kNoSolve = std::nan("");
const PublicFile kFiles[] = {
    {"netlib/afiro.mps.gz", 0, -4.6475314286e+02},
    {"netlib/adlittle.mps.gz", 0, 2.2549496316e+05},
    {"netlib/blend.mps.gz", 0, -3.0812149846e+01},
    {"netlib/sc50a.mps.gz", 0, -6.4575077059e+01},
    {"netlib/sc50b.mps.gz", 0, -7.0e+01},
    {"netlib/sc105.mps.gz", 0, -5.2202061212e+01},
    {"netlib/kb2.mps.gz", 0, -1.7499001299e+03},
    {"netlib/share2b.mps.gz", 0, -4.1573224074e+02},
    {"netlib/share1b.mps.gz", 0, -7.6589318579e+04},
    {"netlib/israel.mps.gz", 0, -8.9664482186e+05},
    {"netlib/stocfor1.mps.gz", 0, -4.1131976219e+04},
    {"netlib/recipe.mps.gz", 0, -2.6661600000e+02},
    {"netlib/boeing2.mps.gz", 0, -3.1501872802e+02},
    {"netlib/scagr7.mps.gz", 0, -2.3313898243e+06},
    {"netlib/lotfi.mps.gz", 0, -2.5264706062e+01},
    {"miplib3/p0033.mps.gz", 0, kNoSolve},
    {"miplib3/lseu.mps.gz", 0, kNoSolve},
    {"miplib3/flugpl.mps.gz", 0, kNoSolve},
    {"miplib3/egout.mps.gz", 0, kNoSolve},
    {"miplib3/stein27.mps.gz", 0, kNoSolve},
    {"miplib3/enigma.mps.gz", 0, kNoSolve},
    {"miplib3/bell5.mps.gz", 0, kNoSolve},
    {"miplib3/mod008.mps.gz", 0, kNoSolve},
    {"miplib3/vpm1.mps.gz", 0, kNoSolve},
    {"miplib3/gt2.mps.gz", 0, kNoSolve},
    {"samples/exmip1.mps", 1, kNoSolve},
    {"samples/galenet.mps", 0, kNoSolve},
    {"samples/scOneInt.mps", 0, kNoSolve},
    {"samples/tp3.mps", 0, kNoSolve},
    {"samples/app0110.cor", 0, kNoSolve},
};

double solve(SolverModel *model) {
  int status = -1;
  EXPECT_EQ(ZKoptimize(model, 2, &status), 0);
  double objective = 0;
  EXPECT_EQ(ZKgetInfo(model, ZK_DINFO_POBJ, &objective), 0);
  return objective;
}

struct ZtxPublicFile : ZtxTest, ::testing::WithParamInterface<PublicFile> {};

TEST_P(ZtxPublicFile, ReadsBackAsTheSameModel) {
  const PublicFile &f = GetParam();
  std::string original = dir.write("original.mps", mpstest::fixture_text(f.file));
  ASSERT_EQ(ZKreadMPSFile(model, original.c_str(), f.format), 0);
  SolverModel *copy = round_trip(model);
  expect_same_data(snapshot(model), snapshot(copy), f.file);
  if (!std::isnan(f.optimum)) {
    double value = solve(copy);
    EXPECT_LE(std::fabs(value - f.optimum), 1e-8 * std::max(1.0, std::fabs(f.optimum))) << value;
  }
  ZKdeleteModel(&copy);
}

INSTANTIATE_TEST_SUITE_P(Public, ZtxPublicFile, ::testing::ValuesIn(kFiles), zktest::ParamName());

// min 2x + 3y + 4 - z subject to c1: x + y >= 1e-20 (the coefficient of y 1e-20 too), bounds and
// types of each kind.
const char kSmall[] =
    "MINIMIZE\n +2 x\n +3 y\n -1 z\n +4\nSUBJECT TO\nc 1) x + 1e-20 y\n > 1e-20\n"
    "R0000001) z + y = 2\nEND\nFREE x\nSLB y -1e30\nSUB y 5\nINT z\nGIN w\n";

TEST_F(ZtxTest, WritesBoundAndTypeLinesAndKeepsConstantsAndTinyValues) {
  ASSERT_EQ(read_ztx(model, kSmall), 0);
  auto q = snapshot(model);
  EXPECT_EQ(q.constant, 4);
  EXPECT_EQ(q.row_names[0], "1");  // the last word before ")"
  std::string path = dir.path() + "/small.ztx";
  ASSERT_EQ(ZKwriteZUNKAFile(model, path.c_str()), 0);
  EXPECT_EQ(mpstest::file_text(path),
            "MINIMIZE\n   +2. x\n   +3. y\n   -1. z\n   +4.\n\nSUBJECT TO\n"
            "1)   +1. x\n   +1e-20 y\n   > +1e-20 \n"
            "R0000001)   +1. y\n   +1. z\n   = +2. \n\nEND\n"
            "FREE        x\nSLB          y -1e+30\nSUB   y +5.\nSUB   z +1.\nINT         z\n");
  SolverModel *copy = round_trip(model);
  expect_same_data(q, snapshot(copy), "small");
  ZKdeleteModel(&copy);
}

TEST_F(ZtxTest, NamesTheFormatCannotCarryAreReplacedForTheirKind) {
  // Columns "a b", "2x" and "x-y" and rows "r)" cannot be read back as themselves.
  const struct {
    std::vector<const char *> cols, rows;
    bool own_cols, own_rows;
  } cases[] = {
      {{"a b", "y"}, {"r1"}, false, true},        {{"2x", "y"}, {"r1"}, false, true},
      {{"x-y", "y"}, {"r)"}, false, false},       {{".5", "y"}, {"r!"}, false, false},
      {{"x(1)", "y"}, {"R0000000"}, false, true},
  };
  for (const auto &c : cases) {
    fresh();
    double costs[] = {1, 1}, rhs[] = {1}, values[] = {1, 1};
    int begins[] = {0, 1, 2}, rows[] = {0, 0};
    ASSERT_EQ(ZKloadLPData(model, 1, 2, 1, 0, costs, rhs, "G", 2, begins, nullptr, values, rows,
                           nullptr, nullptr),
              0);
    std::vector<char *> cols, rws;
    for (const char *n : c.cols) cols.push_back(const_cast<char *>(n));
    for (const char *n : c.rows) rws.push_back(const_cast<char *>(n));
    ASSERT_EQ(ZKloadNameData(model, nullptr, nullptr, nullptr, nullptr, nullptr, rws.data(),
                             cols.data(), nullptr),
              0);
    SolverModel *copy = round_trip(model);
    auto q = snapshot(copy);
    EXPECT_EQ(q.col_names[0], c.own_cols ? c.cols[0] : "C0000000") << c.cols[0];
    EXPECT_EQ(q.row_names[0], c.own_rows ? c.rows[0] : "R0000000") << c.rows[0];
    EXPECT_EQ(q.costs, (std::vector<double>{1, 1}));
    ZKdeleteModel(&copy);
  }
}

TEST_F(ZtxTest, ReadsKeywordsSectionsAndTheTitleLine) {
  const struct {
    const char *text;
    int rc;
  } cases[] = {
      {"max\nx\nst\nEND", 0},
      {"Maxim\nx\nst\nEND", 0},
      {"MAXIMIZE\nx\nst\nEND", 0},
      {"MAXIMUM\nx\nst\nEND", ZKERR_ERROR_IN_INPUT},
      {"min\nx\nst\nc) x > 1\nEND\nFREE x y\n", ZKERR_ERROR_IN_INPUT},  // two names
      {"min\nx\nst\nc) x > 1\nEND\nSLB x 5 6\n", ZKERR_ERROR_IN_INPUT},
      {"min\nx\nst\nc) x > 1\nEND\nSLB x inf\n", ZKERR_ERROR_IN_INPUT},
      {"min\nx\nst\nc) x > 1\nEND\n   anything at all\n", 0},
      {"min\nx\nst\nc) x > 1\nEND\nFREE q\n", 0},                // unknown: a notice
      {"min\nx\nst\nc) x > 1\nx\nEND\n", ZKERR_ERROR_IN_INPUT},  // a row left open
  };
  for (const auto &c : cases) {
    fresh();
    EXPECT_EQ(read_ztx(model, c.text), c.rc) << c.text;
  }
  fresh();
  ASSERT_EQ(read_ztx(model, "TITLE My model 2\nMAX\nx\nst\nc) x < 1\nEND\nSUB\nx 4\nGIN x\n"), 0);
  auto q = snapshot(model);
  EXPECT_EQ(q.title, "My model2");
  EXPECT_EQ(q.sense, -1);
  EXPECT_EQ(q.upper[0], 4);  // a keyword line without a name applies to the next line's name
  EXPECT_EQ(q.col_types, "I");
  fresh();
  std::string path = dir.write("titled.ztx", "min\nx\nst\nEND\n");
  ASSERT_EQ(ZKreadZUNKAFile(model, path.c_str()), 0);
  EXPECT_EQ(snapshot(model).title, path);
  fresh();
  EXPECT_EQ(ZKreadZUNKAFile(model, (dir.path() + "/none.ztx").c_str()), ZKERR_CANNOT_OPEN_FILE);
  EXPECT_EQ(ZKreadZUNKAStream(model, "min", 0), ZKERR_MPS_FILE_ERROR);
}

TEST_F(ZtxTest, TheWriterRefusesModelsWithoutDataOrWithOtherRowTypes) {
  std::string path = dir.path() + "/x.ztx";
  EXPECT_EQ(ZKwriteZUNKAFile(nullptr, path.c_str()), ZKERR_NULL_POINTER);
  EXPECT_EQ(ZKwriteZUNKAFile(model, path.c_str()), ZKERR_MODEL_NOT_LOADED);
  double costs[] = {1}, rhs[] = {1}, values[] = {1};
  int begins[] = {0, 1}, rows[] = {0};
  ASSERT_EQ(ZKloadLPData(model, 1, 1, 1, 0, costs, rhs, "N", 1, begins, nullptr, values, rows,
                         nullptr, nullptr),
            0);
  EXPECT_EQ(ZKwriteZUNKAFile(model, path.c_str()), ZKERR_BAD_CONSTRAINT_TYPE);
  EXPECT_TRUE(mpstest::file_text(path).empty());  // no half-written file
  fresh();
  ASSERT_EQ(read_ztx(model, "min\nx\nst\nEND\n"), 0);
  EXPECT_EQ(ZKwriteZUNKAFile(model, (dir.path() + "/no/such/x.ztx").c_str()),
            ZKERR_CANNOT_OPEN_FILE);
}

// The dual of max x + y subject to x + 2y <= 4, 3x + y <= 6 (optimum 2.8) is a minimization
// with the same optimum; written as a maximization it is the negated objective's maximum.
TEST_F(ZtxTest, TheDualWritersWriteTheDualInEitherSense) {
  // MPS files state a maximization in an OBJSENSE section.
  ASSERT_EQ(ZKsetEnvIntParameter(env, ZK_IPARAM_MPS_OBJ_WRITESTYLE, 1), 0);
  ASSERT_EQ(read_ztx(model, "MAX\n x + y\nST\na) x + 2 y < 4\nb) 3 x + y < 6\nEND\n"), 0);
  const struct {
    int sense;
    double optimum;
  } cases[] = {{1, 2.8}, {-1, -2.8}};
  for (const auto &c : cases) {
    for (int kind = 0; kind < 3; ++kind) {
      std::string path = dir.path() + "/dual" + std::to_string(kind);
      int rc = kind == 0 ? ZKwriteDualZUNKAFile(model, path.c_str(), c.sense)
                         : ZKwriteDualMPSFile(model, path.c_str(), kind - 1, c.sense);
      ASSERT_EQ(rc, 0);
      SolverModel *dual = fresh_model();
      ASSERT_EQ(kind == 0 ? ZKreadZUNKAFile(dual, path.c_str())
                          : ZKreadMPSFile(dual, path.c_str(), kind - 1),
                0);
      EXPECT_EQ(snapshot(dual).sense, c.sense);
      EXPECT_NEAR(solve(dual), c.optimum, 1e-9) << kind;
      ZKdeleteModel(&dual);
    }
  }
  std::string path = dir.path() + "/refused";
  EXPECT_EQ(ZKwriteDualZUNKAFile(model, path.c_str(), 0), ZKERR_BAD_OBJECTIVE_SENSE);
  EXPECT_EQ(ZKwriteDualMPSFile(model, path.c_str(), 0, 2), ZKERR_BAD_OBJECTIVE_SENSE);
  EXPECT_TRUE(mpstest::file_text(path).empty());
}

}  // namespace
