// ZKreadMPSFile into a solver model: the public files load the model that the reader read (with
// ranged rows as slack columns), wrong files give 2003 with the line through ZKgetFileError and
// leave the model empty and readable again, and the read's log, parameters and statistics.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "model/model_stats.h"
#include "model/solver_model.h"
#include "tests/support/model_fixture.h"
#include "tests/support/mps_test_files.h"
#include "tests/support/public_lps.h"
#include "tests/support/test_heap.h"
#include "tests/support/test_names.h"
#include "zunka.h"

namespace {

using mpstest::ReadModel;
using zktest::TempFolder;

// Adds a temporary folder and two queries to the fixture that supplies env and model. The folder
// lives as long as the test, so paths written into it stay valid for repeated reads.
struct ModelRead : ModelFixture {
  // n, m and nonzeros of the model, or -1 each when it holds no data.
  std::vector<int> dimensions() {
    int n = -1, m = -1, nz = -1;
    if (ZKgetDimensions(model, &n, &m, nullptr, &nz, nullptr, nullptr, nullptr, nullptr, nullptr,
                        nullptr, nullptr) != 0)
      return {-1, -1, -1};
    return {n, m, nz};
  }

  std::string file_error(int *line) {
    char text[ZK_FILE_ERROR_TEXT_SIZE];
    EXPECT_EQ(ZKgetFileError(model, line, text), 0);
    return text;
  }

  TempFolder dir;
};

// The model's data against the reader's own read of the same file, slacks added.
void expect_model_matches(SolverModel *model, MpsModel *staged, const char *file) {
  // This changes staged: each ranged row gains a slack column with one entry. The sizes below must
  // therefore be taken after it, or the buffers would be too short for the model's data.
  int ranged = 0;
  ASSERT_EQ(mpsmodel_ranges_to_slacks(staged, &ranged), 0);
  const int n = staged->num_cols;
  const int m = staged->num_rows;
  int sense = 0;
  double constant = 0;
  std::vector<double> costs(n), rhs(m), lower(n), upper(n), values(staged->num_nonzeros);
  std::vector<int> begins(n + 1), lengths(n), rows(staged->num_nonzeros);
  std::string types(m, ' '), col_types(n, ' ');
  ASSERT_EQ(
      ZKgetLPData(model, &sense, &constant, costs.data(), rhs.data(), types.data(), begins.data(),
                  lengths.data(), values.data(), rows.data(), lower.data(), upper.data()),
      0)
      << file;
  ASSERT_EQ(ZKgetVarType(model, col_types.data()), 0);
  EXPECT_EQ(sense, staged->sense) << file;
  EXPECT_EQ(constant, staged->objective_constant) << file;
  EXPECT_EQ(types, std::string(staged->row_types, m)) << file;
  EXPECT_EQ(col_types, std::string(staged->col_types, n)) << file;
  // Ranges are read straight from the model's array, because turning a ranged row into an equality
  // with a slack must not lose its original range.
  for (int i = 0; i < m; ++i) {
    EXPECT_EQ(rhs[i], staged->rhs[i]) << file;
    EXPECT_EQ(model->ranges[i], staged->ranges[i]) << file;
    char name[256];
    ASSERT_EQ(ZKgetConstraintNamei(model, i, name), 0);
    EXPECT_STREQ(name, staged->row_names[i]) << file;
  }
  for (int j = 0; j < n; ++j) {
    EXPECT_EQ(costs[j], staged->costs[j]) << file;
    EXPECT_EQ(lower[j], staged->lower[j]) << file;
    EXPECT_EQ(upper[j], staged->upper[j]) << file;
    char name[256];
    ASSERT_EQ(ZKgetVariableNamej(model, j, name), 0);
    EXPECT_STREQ(name, staged->col_names[j]) << file;
    ASSERT_EQ(lengths[j], staged->col_lengths[j]) << file;
    // Each side is indexed through its own column starts, so only the entries and their order
    // within a column have to agree, not where the columns lie in the arrays.
    for (int k = 0; k < lengths[j]; ++k) {
      EXPECT_EQ(rows[begins[j] + k], staged->row_indices[staged->col_begins[j] + k]) << file;
      EXPECT_EQ(values[begins[j] + k], staged->values[staged->col_begins[j] + k]) << file;
    }
  }
  // The null arguments leave out the outputs not needed here; row and column names were already
  // compared one by one above.
  char title[256], obj[256], rhs_name[256], range[256], bound[256];
  ASSERT_EQ(
      ZKgetNameData(model, title, obj, rhs_name, range, bound, nullptr, nullptr, nullptr, nullptr),
      0);
  EXPECT_STREQ(title, staged->title);
  EXPECT_STREQ(obj, staged->objective_name);
  EXPECT_STREQ(rhs_name, staged->rhs_name);
  EXPECT_STREQ(range, staged->range_name);
  EXPECT_STREQ(bound, staged->bound_name);
}

struct ModelReadPublicFile : ModelRead, ::testing::WithParamInterface<const char *> {};

// Both sides come from the same reader, so this test covers the hand-over into the model. A
// misread file would agree with itself here; the published counts and optima further down are the
// independent check.
TEST_P(ModelReadPublicFile, LoadsTheModelTheReaderRead) {
  const char *file = GetParam();
  std::string path = dir.write("model.mps", mpstest::fixture_text(file));
  ASSERT_EQ(ZKreadMPSFile(model, path.c_str(), 1), 0) << file;
  // The same last argument as in the call above, so both reads interpret the file alike.
  ReadModel staged(path, 1);
  ASSERT_EQ(staged.rc, 0);
  expect_model_matches(model, &staged.model, file);
  ASSERT_EQ(ZKdeleteModel(&model), 0);
}

const char *const kPublicFiles[] = {"netlib/afiro.mps.gz",  "netlib/boeing2.mps.gz",
                                    "netlib/israel.mps.gz", "netlib/recipe.mps.gz",
                                    "miplib3/p0033.mps.gz", "miplib3/flugpl.mps.gz",
                                    "miplib3/egout.mps.gz", "miplib3/bell5.mps.gz",
                                    "samples/exmip1.mps",   "infeasible/woodinfe.mps"};

INSTANTIATE_TEST_SUITE_P(Public, ModelReadPublicFile, ::testing::ValuesIn(kPublicFiles),
                         zktest::ParamName());

TEST_F(ModelRead, PublishedCountsWithRangedRowsAsSlackColumns) {
  struct Case {
    const char *file;
    int n, m, nz, integers;
  };
  // Ranged rows add to the published figures: boeing2 has 143 columns and 1196 nonzeros, and its
  // 19 ranged rows each bring one column and one entry, giving 162 and 1215. The row count does
  // not change.
  const Case cases[] = {
      {"netlib/afiro.mps.gz", 32, 27, 83, 0},
      {"netlib/boeing2.mps.gz", 143 + 19, 166, 1196 + 19, 0},
      {"miplib3/p0033.mps.gz", 33, 16, 98, 33},
      {"miplib3/vpm1.mps.gz", 378, 234, 749, 168},
  };
  for (const Case &c : cases) {
    ASSERT_EQ(ZKreadMPSFile(model, dir.write("m.mps", mpstest::fixture_text(c.file)).c_str(), 1),
              0);
    EXPECT_EQ(dimensions(), (std::vector<int>{c.n, c.m, c.nz})) << c.file;
    std::string types(static_cast<size_t>(c.n), ' ');
    ASSERT_EQ(ZKgetVarType(model, types.data()), 0);
    int integers = 0;
    for (char t : types) integers += t == 'B' || t == 'I';
    EXPECT_EQ(integers, c.integers) << c.file;
    EXPECT_EQ(model->status, kModelStatusLoaded);
    // A loaded model refuses a second read, so the next file needs a fresh one.
    ZKdeleteModel(&model);
    int error = 0;
    model = ZKcreateModel(env, &error);
  }
}

TEST_F(ModelRead, RangedRowsAreNamedSlackColumnsAndTheRangesStay) {
  // c2 is a G row without a right-hand side, so its range of 2 means 0 <= x <= 2. As an equality
  // that is x - s = 0 with s at most 2, hence the -1 and the upper bound checked below. Two
  // entries of x and two slacks make the 4 nonzeros.
  std::string text =
      "NAME\nROWS\n N obj\n L c1\n G c2\nCOLUMNS\n x c1 1 c2 1\nRHS\n r c1 9\n"
      "RANGES\n rg c1 4 c2 2\nENDATA\n";
  ASSERT_EQ(ZKreadMPSFile(model, dir.write("r.mps", text).c_str(), 0), 0);
  EXPECT_EQ(dimensions(), (std::vector<int>{3, 2, 4}));
  char name[32];
  // Column 0 is x and column 1 the slack of c1, so column 2 belongs to c2. The numbers in slack
  // names start at zero.
  ASSERT_EQ(ZKgetVariableNamej(model, 2, name), 0);
  EXPECT_STREQ(name, "slk00001");
  double lower = -1, upper = -1;
  char type = ' ';
  int count = 0, rows[2];
  double values[2];
  ASSERT_EQ(ZKgetLPVariableDataj(model, 2, &type, nullptr, &lower, &upper, &count, rows, values),
            0);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(rows[0], 1);
  EXPECT_EQ(values[0], -1.0);
  EXPECT_EQ(upper, 2.0);
  char row_type = ' ';
  double rhs = 0;
  ASSERT_EQ(ZKgetConstraintDatai(model, 0, &row_type, nullptr, &rhs), 0);
  EXPECT_EQ(row_type, 'E');
  EXPECT_EQ(rhs, 9.0);
  EXPECT_EQ(model->ranges[0], 4.0);
  // Both rows now have type E, yet the statistics still count them as ranged.
  EXPECT_EQ(model->model_stats->rows_range, 2);
}

// Ranges on every row type, a free column, a semicontinuous column and names of several lengths.
constexpr char kRangedSemicontinuousFile[] =
    "NAME ranged_sc\nROWS\n N cost\n L limit_one\n G floor_two\n E equal_three\n"
    " E equal_four\nCOLUMNS\n x_first cost 1 limit_one 1\n x_first floor_two 2\n"
    " y_second_of_them cost -1 equal_three 1\n y_second_of_them equal_four 3\n"
    " z cost 2 floor_two 1\n z limit_one 4\nRHS\n rhs limit_one 9 floor_two 1\n"
    " rhs equal_three 2 equal_four 5\nRANGES\n rng limit_one 4 floor_two 2\n"
    " rng equal_three -3 equal_four 1\nBOUNDS\n UP bnd x_first 7\n MI bnd y_second_of_them\n"
    " SC bnd z 6\nENDATA\n";

// The reader's arrays become the model's: every value the reader read reaches the model, the
// semicontinuous column takes its bound from them, and a read refused at any allocation leaves
// an empty model and nothing held twice or lost (the sanitizers check the frees).
TEST_F(ModelRead, RangesNamesAndSemicontinuousColumnsReachTheModelAsRead) {
  std::string path = dir.write("sc.mps", kRangedSemicontinuousFile);
  ASSERT_EQ(ZKreadMPSFile(model, path.c_str(), 0), 0);
  // Three columns plus four slacks make 7, and the six entries outside the cost row plus one for
  // each slack make 10.
  EXPECT_EQ(dimensions(), (std::vector<int>{7, 4, 10}));  // a slack per ranged row
  {
    ReadModel staged(path, 0);
    ASSERT_EQ(staged.rc, 0);
    expect_model_matches(model, &staged.model, "ranged semicontinuous");
  }
  // Single variables can stand in for the output arrays because the file has exactly one
  // semicontinuous column, z at index 2. Its bound of 6 must appear both in the semicontinuous
  // data and as the column's ordinary upper bound.
  int count = 0, col = -1;
  double lower = -1, upper = -1;
  ASSERT_EQ(ZKgetSemiContData(model, &count, &col, &lower, &upper), 0);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(col, 2);
  EXPECT_EQ(upper, 6.0);
  EXPECT_EQ(model->upper[2], 6.0);
  // The MI bound on y_second_of_them is stored as -1e30, the value that stands for no lower bound.
  EXPECT_EQ(model->lower[1], -1e30);

  // Each round refuses a later allocation, until nth lies beyond the last one the read makes and
  // the read succeeds. The loop has no other normal end.
  for (int nth = 1;; ++nth) {
    int error = 0;
    SolverModel *other = ZKcreateModel(env, &error);
    int rc = 0;
    {
      // The heap refuses only within this block, so creating and deleting the model around it are
      // not affected.
      RefusingHeap heap(nth);
      rc = ZKreadMPSFile(other, path.c_str(), 0);
    }
    if (rc == 0) {
      ZKdeleteModel(&other);
      break;
    }
    ASSERT_EQ(rc, ZKERR_OUT_OF_MEMORY) << nth;
    // Null arrays show that a read that failed midway left none of the reader's arrays in the
    // model.
    EXPECT_EQ(other->num_cols, 0) << nth;
    EXPECT_EQ(other->obj_coef, nullptr) << nth;
    EXPECT_EQ(other->upper, nullptr) << nth;
    EXPECT_EQ(other->ranges, nullptr) << nth;
    ZKdeleteModel(&other);
  }
}

TEST_F(ModelRead, AWrongFileGivesItsLineAndLeavesTheModelEmptyAndReadable) {
  // The decimal comma makes 1,5 an invalid number on the sixth line. The error text is that line
  // as written, with its leading blank and without the newline.
  std::string bad = dir.write("bad.mps", "NAME\nROWS\n N obj\n L c1\nCOLUMNS\n x c1 1,5\n");
  EXPECT_EQ(ZKreadMPSFile(model, bad.c_str(), 0), ZKERR_MPS_FILE_ERROR);
  int line = -1;
  EXPECT_EQ(file_error(&line), " x c1 1,5");
  EXPECT_EQ(line, 6);
  EXPECT_EQ(dimensions(), (std::vector<int>{-1, -1, -1}));
  EXPECT_EQ(model->status, kModelStatusNoData);

  std::string good =
      dir.write("good.mps", "NAME\nROWS\n N obj\n L c1\nCOLUMNS\n x c1 1\nRHS\nENDATA\n");
  ASSERT_EQ(ZKreadMPSFile(model, good.c_str(), 0), 0);
  EXPECT_EQ(file_error(&line), "");  // a successful read clears the file error
  EXPECT_EQ(line, 0);
  EXPECT_EQ(dimensions(), (std::vector<int>{1, 1, 1}));
  // Only the file's name is kept, not the folder it was read from.
  EXPECT_STREQ(model->source_file, "good.mps");
  // A loaded model is not read into.
  EXPECT_EQ(ZKreadMPSFile(model, good.c_str(), 0), ZKERR_MODEL_ALREADY_LOADED);
  EXPECT_EQ(dimensions(), (std::vector<int>{1, 1, 1}));
}

TEST_F(ModelRead, ArgumentsAndFilesThatCannotBeRead) {
  EXPECT_EQ(ZKreadMPSFile(nullptr, "x.mps", 0), ZKERR_NULL_POINTER);
  EXPECT_EQ(ZKreadMPSFile(model, nullptr, 0), ZKERR_NULL_POINTER);
  EXPECT_EQ(ZKreadMPSFile(model, (dir.path() + "/none.mps").c_str(), 0), ZKERR_CANNOT_OPEN_FILE);
  // A file that cannot be opened has no line to blame, so the file error stays empty although the
  // call failed.
  int line = -1;
  EXPECT_EQ(file_error(&line), "");
  EXPECT_EQ(line, 0);
}

TEST_F(ModelRead, ChoosingTheObjectiveAndKeepingNRows) {
  // Cost 2 shows that b, the second N row, became the objective. The other one, a, stays as row 0
  // of type N, so the model has rows a and c and one entry in each.
  std::string path = dir.write("n.mps",
                               "NAME\nROWS\n N a\n N b\n L c\nCOLUMNS\n x a 1 b 2\n x c 3\n"
                               "RHS\nENDATA\n");
  ASSERT_EQ(ZKreadMPSFileFR(model, path.c_str(), 0, 1, 1), 0);
  EXPECT_EQ(dimensions(), (std::vector<int>{1, 2, 2}));
  double cost = 0;
  ASSERT_EQ(
      ZKgetLPVariableDataj(model, 0, nullptr, &cost, nullptr, nullptr, nullptr, nullptr, nullptr),
      0);
  EXPECT_EQ(cost, 2.0);
  char type = ' ';
  ASSERT_EQ(ZKgetConstraintDatai(model, 0, &type, nullptr, nullptr), 0);
  EXPECT_EQ(type, 'N');
}

// The callback finds its target through this pointer and does not test it, so it must point to a
// live vector before any call that may log.
std::vector<std::string> *log_lines = nullptr;
int collect(void *, const char *text, void *) {
  log_lines->push_back(text);
  return 0;
}

TEST_F(ModelRead, TheLogGetsTheReaderLinesAndTheStatisticsOnce) {
  std::vector<std::string> lines;
  log_lines = &lines;
  ASSERT_EQ(ZKsetModelLogfunc(model, collect, nullptr), 0);
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_LP_PRINTLEVEL, 5), 0);
  std::string path = dir.write("a.mps", mpstest::fixture_text("netlib/afiro.mps.gz"));
  ASSERT_EQ(ZKreadMPSFile(model, path.c_str(), 1), 0);
  int found = 0, sizes = 0;
  // The reader's line counts the objective row: 28 rows and 88 nonzeros, against the 27 and 83
  // that the loaded afiro model holds, so five entries are costs. The first test wants the whole
  // line, the second only its beginning.
  for (const std::string &line : lines) {
    found += line == "\nMPS Reader: Found 28 rows, 32 columns, 88 nonzs";
    sizes += line.rfind("\nNumber of constraints:", 0) == 0;
  }
  EXPECT_EQ(found, 1);
  EXPECT_EQ(sizes, 1);
  EXPECT_EQ(model->model_stats->complete, 1);
  int linearity = -1;
  ASSERT_EQ(ZKgetModelIntParameter(model, ZK_IPARAM_NLP_LINEARITY, &linearity), 0);
  EXPECT_EQ(linearity, 1);

  // A failed read logs the error text even at print level 0.
  lines.clear();
  SolverModel *other = ZKcreateModel(env, &found);
  ASSERT_EQ(ZKsetModelLogfunc(other, collect, nullptr), 0);
  EXPECT_EQ(ZKreadMPSFile(other, dir.write("b.mps", "ROWS\n").c_str(), 0), ZKERR_MPS_FILE_ERROR);
  EXPECT_EQ(lines, std::vector<std::string>{"\nMPS Reader: There is an error in the MPS file."});
  log_lines = nullptr;
}

TEST_F(ModelRead, TheSizeStatisticsDescribeTheWholeModelAsRead) {
  // The sizes are reported once, after the types, bounds and ranges are in: a second report on
  // the loaded model finds the same figures.
  for (const char *file :
       {"netlib/boeing2.mps.gz", "miplib3/p0033.mps.gz", "miplib3/vpm1.mps.gz"}) {
    SCOPED_TRACE(file);
    ASSERT_EQ(ZKreadMPSFile(model, dir.write("m.mps", mpstest::fixture_text(file)).c_str(), 1), 0);
    // A copy and not a reference, because the second report writes into the same statistics and
    // would otherwise be compared with itself.
    const ModelStats read = *model->model_stats;
    ASSERT_EQ(model_report_sizes(model), 0);
    const ModelStats &again = *model->model_stats;
    EXPECT_EQ(
        std::vector<int>({read.rows_le, read.rows_eq, read.rows_ge, read.rows_ne, read.rows_range,
                          read.vars_lb, read.vars_ub, read.vars_boxed, read.vars_fixed,
                          read.vars_free, read.nonzeros, read.bad_scale}),
        std::vector<int>({again.rows_le, again.rows_eq, again.rows_ge, again.rows_ne,
                          again.rows_range, again.vars_lb, again.vars_ub, again.vars_boxed,
                          again.vars_fixed, again.vars_free, again.nonzeros, again.bad_scale}));
    EXPECT_EQ(std::vector<double>(read.scaled_ranges, read.scaled_ranges + 10),
              std::vector<double>(again.scaled_ranges, again.scaled_ranges + 10));
    // As above, each file needs an empty model to be read into.
    ZKdeleteModel(&model);
    int error = 0;
    model = ZKcreateModel(env, &error);
  }
}

struct ModelReadNetlibLp : ModelRead, ::testing::WithParamInterface<NetlibLp> {};

// This checks the reader against figures that do not come from it: a lost sign, bound or range
// would usually move the optimum.
TEST_P(ModelReadNetlibLp, SolvesToItsPublishedOptimum) {
  // What the reader read, signs, bounds and ranges included, is the model the file describes.
  const NetlibLp &c = GetParam();
  int error = 0;
  SolverModel *lp = ZKcreateModel(env, &error);
  std::string path = dir.write("lp.mps", mpstest::fixture_text(c.file));
  ASSERT_EQ(ZKreadMPSFile(lp, path.c_str(), 1), 0) << c.file;
  int status = 0;
  ASSERT_EQ(ZKoptimize(lp, 0, &status), 0) << c.file;
  EXPECT_EQ(status, 2) << c.file;
  // The tolerance is relative for large optima and absolute near zero: an optimum of 1e6 may be
  // off by about 0.01, one of 0 by 1e-8.
  EXPECT_NEAR(lp->lp_solution->pobj, c.optimum, 1e-8 * (1 + std::fabs(c.optimum))) << c.file;
  ZKdeleteModel(&lp);
}

INSTANTIATE_TEST_SUITE_P(Netlib, ModelReadNetlibLp, ::testing::ValuesIn(kNetlib),
                         zktest::ParamName());

TEST_F(ModelRead, RefusedMemoryEndsInOutOfMemoryWithAnEmptyModel) {
  std::string path = dir.write("e.mps", mpstest::fixture_text("samples/exmip1.mps"));
  // Unlike the earlier allocation test, every round reads into the same model. Each failure must
  // therefore leave it empty enough for the next read, or that read would return something other
  // than out of memory or success.
  for (int nth = 1;; ++nth) {
    int rc = 0;
    {
      RefusingHeap heap(nth);
      rc = ZKreadMPSFile(model, path.c_str(), 1);
    }
    if (rc == 0) break;
    ASSERT_EQ(rc, ZKERR_OUT_OF_MEMORY) << nth;
    ASSERT_EQ(dimensions(), (std::vector<int>{-1, -1, -1})) << nth;
  }
  // The read that finally succeeds loads all ten columns into the model that took part in every
  // failed one.
  EXPECT_EQ(dimensions()[0], 10);
}

}  // namespace
