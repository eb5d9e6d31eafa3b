// Sets and semicontinuous variables as appended rows and binaries: which groups qualify, the
// exact rows and columns they become, the clipped link bounds, the values implied for the new
// binaries, the exact removal, and the integer solve and the writer taking the rewriting back.
#include "mip/context/sets_rewrite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/presolve/lp_model.h"
#include "tests/support/model_fixture.h"
#include "tests/support/temp_folder.h"
#include "zunka.h"

namespace {

const MipModelEdits kEdits = {ZKaddVariables, ZKaddConstraints, ZKdeleteVariables,
                              ZKdeleteConstraints, ZKsolveMIP};

std::vector<std::string> g_lines;

int collect_line(void *, const char *text, void *) {
  g_lines.emplace_back(text);
  return 0;
}

// The model as dense rows, with row types, right-hand sides, column types and bounds.
struct Dense {
  int m = 0, n = 0;
  std::vector<std::vector<double>> a;
  std::string row_types, col_types;
  std::vector<double> rhs, lower, upper;
};

Dense read_dense(SolverModel *model) {
  Dense d;
  int nz = 0;
  EXPECT_EQ(ZKgetDimensions(model, &d.n, &d.m, nullptr, &nz, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr, nullptr),
            0);
  std::vector<int> begin(d.n + 1), len(d.n), rows(nz + 1);
  std::vector<double> values(nz + 1), costs(d.n);
  d.rhs.resize(d.m);
  d.lower.resize(d.n);
  d.upper.resize(d.n);
  d.row_types.resize(d.m);
  int sense = 0;
  EXPECT_EQ(ZKgetLPData(model, &sense, nullptr, costs.data(), d.rhs.data(), d.row_types.data(),
                        begin.data(), len.data(), values.data(), rows.data(), d.lower.data(),
                        d.upper.data()),
            0);
  d.a.assign(d.m, std::vector<double>(d.n, 0.0));
  for (int j = 0; j < d.n; ++j)
    for (int e = begin[j]; e < begin[j] + len[j]; ++e) d.a[rows[e]][j] = values[e];
  d.col_types.resize(d.n);
  EXPECT_EQ(ZKgetVarType(model, d.col_types.data()), 0);
  return d;
}

struct SetsRewriteTest : ModelFixture {
  void SetUp() override {
    ModelFixture::SetUp();
    g_lines.clear();
  }
  // Columns 0..3 continuous in [0, 10] under one free row, unless told otherwise.
  void load(int n = 4, std::vector<double> upper = {}) {
    DenseLp lp{{std::vector<double>(n, 1.0)},
               "N",
               {0},
               std::vector<double>(n, 1.0),
               std::vector<double>(n, 0.0),
               upper.empty() ? std::vector<double>(n, 10) : upper};
    load_dense_lp(model, lp);
  }
  void sets(const std::vector<char> &types, const std::vector<int> &card,
            const std::vector<int> &begins, const std::vector<int> &cols) {
    ASSERT_EQ(ZKloadSETSData(model, static_cast<int>(types.size()), types.data(),
                             card.empty() ? nullptr : card.data(), begins.data(), cols.data()),
              0);
  }
  void logging() {
    ASSERT_EQ(ZKsetModelLogfunc(model, collect_line, nullptr), 0);
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_PRINTLEVEL, 1), 0);
  }
};

TEST_F(SetsRewriteTest, GroupsThatRestrictNothingAreLeftAlone) {
  struct Case {
    const char *what;
    std::vector<char> types;
    std::vector<int> card, begins, cols;
    std::vector<int> sc_cols;
    std::vector<double> sc_lower;
  };
  const std::vector<Case> cases = {
      {"SOS1 of one member", {1}, {}, {0, 1}, {2}, {}, {}},
      {"SOS2 of two members", {2}, {}, {0, 2}, {0, 1}, {}, {}},
      {"cardinality set of one member, bound 1", {4}, {1}, {0, 1}, {3}, {}, {}},
      {"semicontinuous column with threshold 0", {}, {}, {}, {}, {1}, {0.0}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    g_lines.clear();
    load();
    logging();
    if (!c.types.empty()) sets(c.types, c.card, c.begins, c.cols);
    if (!c.sc_cols.empty()) {
      const std::vector<double> upper(c.sc_cols.size(), 10.0);
      ASSERT_EQ(ZKloadSemiContData(model, static_cast<int>(c.sc_cols.size()), c.sc_cols.data(),
                                   c.sc_lower.data(), upper.data()),
                0);
    }
    EXPECT_EQ(bnbsolve_insert_sets_sc(model, nullptr, kEdits), 0);
    const Dense d = read_dense(model);
    EXPECT_EQ(d.m, 1);
    EXPECT_EQ(d.n, 4);
    EXPECT_TRUE(g_lines.empty());
  }
}

//   SOS1 {x0, x1, x2} and the cardinality set {x3} with bound 0: link rows x_k - U'_k z_k <= 0,
//   set rows z0 + z1 + z2 <= 1 and z3 <= 0. x1 is held at 7 by the row x1 + x2 <= 4 with x2 >= -3,
//   x0 has no finite bound (U' 1e8) and x2 an upper bound of -1 below its lower bound -3 (U' 0).
TEST_F(SetsRewriteTest, MemberSetsBecomeLinkRowsSetRowsAndBinaries) {
  DenseLp lp{{{0, 1, 1, 0}}, "L", {4}, {1, 1, 1, 1}, {0, 0, -3, 0}, {1e30, 10, -1, 10}};
  load_dense_lp(model, lp);
  logging();
  sets({1, 4}, {0, 0}, {0, 3, 4}, {0, 1, 2, 3});
  ASSERT_EQ(bnbsolve_insert_sets_sc(model, nullptr, kEdits), 0);
  ASSERT_EQ(g_lines.size(), 1u);
  EXPECT_EQ(g_lines[0],
            "\nInserting (Sets (s1,s2,s3,card), SC )= (    1,    0,    0,    1),      0 \n");
  const Dense d = read_dense(model);
  ASSERT_EQ(d.m, 1 + 4 + 2);
  ASSERT_EQ(d.n, 4 + 4);
  EXPECT_EQ(d.row_types, "LLLLLLL");
  const std::vector<std::vector<double>> rows = {
      {1, 0, 0, 0, -1e8, 0, 0, 0}, {0, 1, 0, 0, 0, -7, 0, 0},  {0, 0, 1, 0, 0, 0, 0, 0},
      {0, 0, 0, 0, 1, 1, 1, 0},    {0, 0, 0, 1, 0, 0, 0, -10}, {0, 0, 0, 0, 0, 0, 0, 1}};
  for (size_t r = 0; r < rows.size(); ++r) EXPECT_EQ(d.a[1 + r], rows[r]) << "row " << 1 + r;
  EXPECT_EQ(d.rhs, (std::vector<double>{4, 0, 0, 0, 1, 0, 0}));
  EXPECT_EQ(d.col_types.substr(4), "BBBB");
  for (int j = 4; j < 8; ++j) {
    EXPECT_EQ(d.lower[j], 0);
    EXPECT_EQ(d.upper[j], 1);
  }
  int rows_in = 0, cols_in = 0;
  ASSERT_EQ(bnbsolve_remove_added_rows_columns(model, kEdits), 0);
  EXPECT_EQ(ZKgetDimensions(model, &cols_in, &rows_in, nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr, nullptr, nullptr),
            0);
  EXPECT_EQ(rows_in, 1);
  EXPECT_EQ(cols_in, 4);
  int num_sets = 0;
  ASSERT_EQ(ZKgetSETSData(model, &num_sets, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
            0);
  EXPECT_EQ(num_sets, 2);
}

//   SOS2 {x0..x3} in [0, 10]: link row k has -10 on the segments k-1 and k; the set row sums
//   the three segment binaries.
TEST_F(SetsRewriteTest, SegmentSetGetsOneBinaryPerSegment) {
  load();
  sets({2}, {}, {0, 4}, {0, 1, 2, 3});
  ASSERT_EQ(bnbsolve_insert_sets_sc(model, nullptr, kEdits), 0);
  const Dense d = read_dense(model);
  ASSERT_EQ(d.m, 1 + 5);
  ASSERT_EQ(d.n, 4 + 3);
  EXPECT_EQ(d.a[1], (std::vector<double>{1, 0, 0, 0, -10, 0, 0}));
  EXPECT_EQ(d.a[2], (std::vector<double>{0, 1, 0, 0, -10, -10, 0}));
  EXPECT_EQ(d.a[4], (std::vector<double>{0, 0, 0, 1, 0, 0, -10}));
  EXPECT_EQ(d.a[5], (std::vector<double>{0, 0, 0, 0, 1, 1, 1}));
  EXPECT_EQ(d.rhs[5], 1);
  EXPECT_EQ(bnbsolve_remove_added_rows_columns(model, kEdits), 0);
}

//   x0 semicontinuous with threshold 2 and no finite upper bound, x1 with threshold 1 and
//   upper bound 5: 1e-8 x0 - 1e8 z0 <= 0, x0 - 2 z0 >= 0, x1 - 5 z1 <= 0, x1 - z1 >= 0.
TEST_F(SetsRewriteTest, SemicontinuousColumnsGetTwoRowsAndABinary) {
  load(2, {10, 10});
  const int cols[] = {0, 1};
  const double lower[] = {2, 1}, upper[] = {1e30, 5};
  ASSERT_EQ(ZKloadSemiContData(model, 2, cols, lower, upper), 0);
  ASSERT_EQ(bnbsolve_insert_sets_sc(model, nullptr, kEdits), 0);
  const Dense d = read_dense(model);
  ASSERT_EQ(d.m, 5);
  ASSERT_EQ(d.n, 4);
  EXPECT_EQ(d.row_types, "NLGLG");
  EXPECT_EQ(d.a[1], (std::vector<double>{1e-8, 0, -1e8, 0}));
  EXPECT_EQ(d.a[2], (std::vector<double>{1, 0, -2, 0}));
  EXPECT_EQ(d.a[3], (std::vector<double>{0, 1, 0, -5}));
  EXPECT_EQ(d.a[4], (std::vector<double>{0, 1, 0, -1}));
  ASSERT_EQ(bnbsolve_remove_added_rows_columns(model, kEdits), 0);
  int count = 0;
  double activation[2] = {};
  ASSERT_EQ(ZKgetSemiContData(model, &count, nullptr, activation, nullptr), 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(activation[0], 2);
}

//   SOS3 {x0 integer in [2, 5], x1 continuous in [0, 10]}: one row x0 + x1 = 1, no column; the
//   members become 0/1 columns (x0 stays integer) and stay so after the removal.
TEST_F(SetsRewriteTest, ChoiceSetMembersBecomeZeroOneColumns) {
  DenseLp lp{{{1, 1}}, "N", {0}, {1, 1}, {2, 0}, {5, 10}, 1, "IC"};
  load_dense_lp(model, lp);
  sets({3}, {}, {0, 2}, {0, 1});
  ASSERT_EQ(bnbsolve_insert_sets_sc(model, nullptr, kEdits), 0);
  Dense d = read_dense(model);
  ASSERT_EQ(d.m, 2);
  ASSERT_EQ(d.n, 2);
  EXPECT_EQ(d.row_types[1], 'E');
  EXPECT_EQ(d.rhs[1], 1);
  EXPECT_EQ(d.a[1], (std::vector<double>{1, 1}));
  ASSERT_EQ(bnbsolve_remove_added_rows_columns(model, kEdits), 0);
  d = read_dense(model);
  EXPECT_EQ(d.m, 1);
  EXPECT_EQ(d.col_types, "IB");
  EXPECT_EQ(d.lower, (std::vector<double>{0, 0}));
  EXPECT_EQ(d.upper, (std::vector<double>{1, 1}));
}

//   The caller's point widened to the binaries: SOS2 {x0, x1, x2} at (0, 0, 4) takes the second
//   segment; SOS1 {x3, x4} at (0, 3) the second member; a semicontinuous x5 at 1e-8 stays off.
TEST_F(SetsRewriteTest, SolutionArrayGetsTheImpliedBinaries) {
  load(6);
  sets({2, 1}, {}, {0, 3, 5}, {0, 1, 2, 3, 4});
  const int sc_col = 5;
  const double sc_lower = 1, sc_upper = 10;
  ASSERT_EQ(ZKloadSemiContData(model, 1, &sc_col, &sc_lower, &sc_upper), 0);
  logging();
  double *x = static_cast<double *>(std::calloc(6, sizeof(double)));
  ASSERT_NE(x, nullptr);
  x[2] = 4;
  x[4] = 3;
  x[5] = 1e-8;
  ASSERT_EQ(bnbsolve_insert_sets_sc(model, &x, kEdits), 0);
  EXPECT_TRUE(g_lines.empty());  // no line when a point is widened
  const std::vector<double> binaries(x + 6, x + 6 + 2 + 2 + 1);
  EXPECT_EQ(binaries, (std::vector<double>{0, 1, 0, 1, 0}));
  EXPECT_EQ(x[2], 4);
  std::free(x);
  EXPECT_EQ(bnbsolve_remove_added_rows_columns(model, kEdits), 0);
}

// SOS2 {x0..x3} (segment binaries 7 to 9), SOS1 {x4, x5} (binaries 10, 11) and x6
// semicontinuous from 1 (binary 12). A binary the point's members leave free (an SOS2 member
// alone lies in two segments, an SOS1 set at 0 may open one binary) takes the value asked with
// the rest of its group; one they decide keeps its value, and the point's binaries stay.
TEST_F(SetsRewriteTest, BinariesThePointLeavesFreeTakeTheValueAsked) {
  load(7);
  sets({2, 1}, {}, {0, 4, 6}, {0, 1, 2, 3, 4, 5});
  const int sc_col = 6;
  const double sc_lower = 1, sc_upper = 10;
  ASSERT_EQ(ZKloadSemiContData(model, 1, &sc_col, &sc_lower, &sc_upper), 0);
  ASSERT_EQ(bnbsolve_insert_sets_sc(model, nullptr, kEdits), 0);
  const struct {
    const char *name;
    std::vector<std::pair<int, double>> point;  // the members away from 0
    int column;
    double value;
    bool allowed;
    std::vector<double> binaries;  // 7 to 12 after the call
  } cases[] = {
      {"x1 alone: its other segment", {{1, 4}}, 7, 1, true, {1, 0, 0, 0, 0, 0}},
      {"x1 alone: off its segment", {{1, 4}}, 8, 0, true, {1, 0, 0, 0, 0, 0}},
      {"x1 alone: a segment without it", {{1, 4}}, 9, 1, false, {0, 1, 0, 0, 0, 0}},
      {"x1 and x2: off their segment", {{1, 4}, {2, 3}}, 8, 0, false, {0, 1, 0, 0, 0, 0}},
      {"x1 and x2: another segment", {{1, 4}, {2, 3}}, 7, 1, false, {0, 1, 0, 0, 0, 0}},
      {"the SOS1 set at 0: one binary open", {}, 10, 1, true, {0, 0, 0, 1, 0, 0}},
      {"x4 on: the other binary", {{4, 2}}, 11, 1, false, {0, 0, 0, 1, 0, 0}},
      {"x4 on: its binary off", {{4, 2}}, 10, 0, false, {0, 0, 0, 1, 0, 0}},
      {"x6 at 0: its binary on", {}, 12, 1, false, {0, 0, 0, 0, 0, 0}},
      {"x6 on: its binary off", {{6, 2}}, 12, 0, false, {0, 0, 0, 0, 0, 1}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> x(13, 0.0);
    for (const auto &[j, v] : c.point) x[j] = v;
    ASSERT_TRUE(bnbsolve_fill_added_binaries(model, 7, x.data()));
    EXPECT_EQ(bnbsolve_refill_added_binary(model, 7, c.column, c.value, x.data()), c.allowed);
    EXPECT_EQ(std::vector<double>(x.begin() + 7, x.end()), c.binaries);
  }
  EXPECT_EQ(bnbsolve_remove_added_rows_columns(model, kEdits), 0);
}

// Without a point, a held start point keeps its values and gets those they imply for the new
// binaries (both members of the SOS1 set are away from 0).
TEST_F(SetsRewriteTest, StartPointAndSolutionRecordFollowTheNewColumns) {
  load();
  sets({1}, {}, {0, 2}, {0, 1});
  double start[4] = {1, 2, 3, 4};
  ASSERT_EQ(ZKloadVarStartPoint(model, start), 0);
  ASSERT_EQ(bnbsolve_insert_sets_sc(model, nullptr, kEdits), 0);
  std::vector<double> wide(6, -1);
  ASSERT_EQ(ZKgetVarStartPoint(model, wide.data()), 0);
  EXPECT_EQ(wide, (std::vector<double>{1, 2, 3, 4, 1, 1}));
  ASSERT_EQ(bnbsolve_remove_added_rows_columns(model, kEdits), 0);
  std::vector<double> back(4, -1);
  ASSERT_EQ(ZKgetVarStartPoint(model, back.data()), 0);
  EXPECT_EQ(back, (std::vector<double>{1, 2, 3, 4}));
}

// The solve takes the rewriting back on its way out.
TEST_F(SetsRewriteTest, IntegerSolveLeavesTheModelAsItWas) {
  load();
  sets({1, 2}, {}, {0, 2, 5}, {0, 1, 1, 2, 3});
  logging();
  int status = 0;
  EXPECT_EQ(ZKsolveMIP(model, &status), 0);
  EXPECT_EQ(status, 1);
  ASSERT_FALSE(g_lines.empty());
  EXPECT_EQ(g_lines[0],
            "\nInserting (Sets (s1,s2,s3,card), SC )= (    1,    1,    0,    0),      0 \n");
  EXPECT_EQ(g_lines[1], "\nOri. size (m, n, nz,  nip):      8,      8,       19,       4\n");
  const Dense d = read_dense(model);
  EXPECT_EQ(d.m, 1);
  EXPECT_EQ(d.n, 4);
  EXPECT_EQ(d.col_types, "CCCC");
}

// The writer rewrites a copy: the caller's solution records, taken before the write, read the
// same after it, and its sets are still sets.
TEST_F(SetsRewriteTest, WriterLeavesTheCallersRecordsAlone) {
  load();
  sets({1}, {}, {0, 3}, {0, 1, 2});
  int status = 0;
  ASSERT_EQ(ZKoptimize(model, 0, &status), 0);
  ASSERT_EQ(ZKsolveMIP(model, &status), 0);
  ASSERT_EQ(status, 1);
  auto records = [&](int *mip_status, int *basic_status, double *objective) {
    EXPECT_EQ(ZKgetInfo(model, ZK_IINFO_MIP_STATUS, mip_status), 0);
    EXPECT_EQ(ZKgetInfo(model, ZK_IINFO_BASIC_STATUS, basic_status), 0);
    std::vector<double> x(4, -1);
    EXPECT_EQ(ZKgetMIPSolution(model, objective, x.data()), 0);
    return x;
  };
  int mip_before = 0, basic_before = 0;
  double objective_before = -1;
  const std::vector<double> x_before = records(&mip_before, &basic_before, &objective_before);
  zktest::TempFolder folder;
  ASSERT_EQ(ZKwriteWithSetsAndSC(model, folder.file("sets.mps").c_str(), 0), 0);
  int mip_after = 0, basic_after = 0;
  double objective_after = -1;
  EXPECT_EQ(records(&mip_after, &basic_after, &objective_after), x_before);
  EXPECT_EQ(mip_after, mip_before);
  EXPECT_EQ(basic_after, basic_before);
  EXPECT_EQ(objective_after, objective_before);
  int num_sets = -1;
  ASSERT_EQ(ZKgetSETSData(model, &num_sets, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
            0);
  EXPECT_EQ(num_sets, 1);
}

// Writing with only SOS3 sets appends one row per set and no column, and takes it back.
TEST_F(SetsRewriteTest, WriterTakesTheRewritingBack) {
  load();
  sets({3, 3}, {}, {0, 2, 4}, {0, 1, 2, 3});
  zktest::TempFolder folder;
  const std::string path = folder.file("sets.mps");
  ASSERT_EQ(ZKwriteWithSetsAndSC(model, path.c_str(), 0), 0);
  const Dense d = read_dense(model);
  EXPECT_EQ(d.m, 1);
  EXPECT_EQ(d.n, 4);
  int error = 0;
  SolverModel *back = ZKcreateModel(env, &error);
  ASSERT_EQ(ZKreadMPSFile(back, path.c_str(), 0), 0);
  const Dense written = read_dense(back);
  EXPECT_EQ(std::count(written.row_types.begin(), written.row_types.end(), 'E'), 2);
  int num_sets = -1;
  ASSERT_EQ(ZKgetSETSData(back, &num_sets, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
            0);
  EXPECT_EQ(num_sets, 0);
  EXPECT_EQ(ZKwriteWithSetsAndSC(nullptr, path.c_str(), 0), ZKERR_NULL_POINTER);
}

}  // namespace
