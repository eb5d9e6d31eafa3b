// The unbounded-set finder on small unbounded LPs and on public LPs made unbounded by freeing
// one row. Every set is checked here on fresh copies of the model, independently of the finder:
// with every column outside the set fixed at 0 the model is still unbounded, and fixing any one
// member at 0 as well ends its unboundedness. The model must come back unchanged.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tests/iis/model_snapshot.h"
#include "tests/support/public_lps.h"
#include "zunka.h"

namespace {

struct Ius {
  int suf = 0, nec = 0;
  std::vector<int> cols;
};

Ius read_ius(SolverModel *model) {
  Ius s;
  int n = 0;
  ZKgetInfo(model, ZK_IINFO_NUM_VARS, &n);
  s.cols.resize(n);
  EXPECT_EQ(ZKgetIUS(model, &s.suf, &s.nec, s.cols.data()), 0);
  s.cols.resize(s.nec);
  return s;
}

// min -x - y  s.t.  x + y >= 0,  x, y >= 0: each column alone is unbounded, so the set holds one
// of them and neither is sufficient.
TinyLp two_rays_lp() {
  return {1, 0.0, {-1, -1}, {0}, "G", {0, 1, 2}, {0, 0}, {1, 1}, {0, 0}, {kInf, kInf}};
}

struct IusFixture : PublicLpFixture {
  // Makes the model that is searched (a fresh copy for the outside check).
  std::function<void(SolverModel *)> make;

  void load_lp(const TinyLp &lp) {
    make = [lp](SolverModel *m) { ASSERT_EQ(load_tiny_lp(m, lp), 0); };
    make(model);
  }

  // A public file without one of its rows.
  void load_file_without_row(const std::string &file, int row) {
    make = [this, file, row](SolverModel *m) {
      const std::string path = dir.write("copy.mps", mpstest::fixture_text(file));
      ASSERT_EQ(ZKreadMPSFile(m, path.c_str(), 1), 0);
      char free_row = 'N';
      ASSERT_EQ(ZKmodifyConstraintType(m, 1, &row, &free_row), 0);
    };
    fresh();
    make(model);
  }

  void solve_unbounded() {
    int status = 0;
    ASSERT_EQ(ZKoptimize(model, 0, &status), 0);
    ASSERT_EQ(status, 4);
  }

  // The status of a fresh copy with the columns outside `free_cols` fixed at 0, by the primal
  // simplex.
  int status_with_only(const std::vector<int> &free_cols) {
    int error = 0;
    SolverEnv *env2 = ZKcreateEnv(&error, nullptr);
    SolverModel *copy = ZKcreateModel(env2, &error);
    make(copy);
    int n = 0;
    ZKgetInfo(copy, ZK_IINFO_NUM_VARS, &n);
    const std::set<int> keep(free_cols.begin(), free_cols.end());
    for (int j = 0; j < n; ++j) {
      if (keep.count(j)) continue;
      double zero = 0.0;
      EXPECT_EQ(ZKmodifyLowerBounds(copy, 1, &j, &zero), 0);
      EXPECT_EQ(ZKmodifyUpperBounds(copy, 1, &j, &zero), 0);
    }
    int status = 0;
    EXPECT_EQ(ZKoptimize(copy, 1, &status), 0);
    EXPECT_EQ(ZKdeleteEnv(&env2), 0);
    return status;
  }

  void expect_irreducible(const Ius &s) {
    ASSERT_GT(s.nec, 0);
    EXPECT_EQ(status_with_only(s.cols), 4);
    for (size_t k = 0; k < s.cols.size(); ++k) {
      std::vector<int> less = s.cols;
      less.erase(less.begin() + static_cast<long>(k));
      const int status = status_with_only(less);
      EXPECT_TRUE(status == 1 || status == 2 || status == 3 || status == 8)
          << "member " << s.cols[k] << " " << status;
    }
  }

  // The sufficient members lead, and fixing one of them alone at 0 gives the whole model an
  // optimum; fixing any other leaves it unbounded or infeasible.
  void expect_sufficient_first(const Ius &s) {
    int n = 0;
    ZKgetInfo(model, ZK_IINFO_NUM_VARS, &n);
    for (int k = 0; k < s.nec; ++k) {
      std::vector<int> all;
      for (int j = 0; j < n; ++j)
        if (j != s.cols[k]) all.push_back(j);
      const int status = status_with_only(all);
      EXPECT_EQ(status == 1 || status == 2, k < s.suf) << "member " << s.cols[k] << " " << status;
    }
  }

  void quiet() { ZKsetModelIntParameter(model, ZK_IPARAM_IIS_PRINT_LEVEL, 0); }
};

struct UnboundedFile {
  const char *file;
  int row;  // the row whose freeing makes the model unbounded
};
void PrintTo(const UnboundedFile &f, std::ostream *out) {
  *out << f.file << "_" << f.row;
}

constexpr UnboundedFile kUnboundedFiles[] = {{"netlib/afiro.mps.gz", 0},
                                             {"netlib/blend.mps.gz", 6},
                                             {"netlib/sc50b.mps.gz", 0},
                                             {"netlib/stocfor1.mps.gz", 6}};

struct IusOnFile : IusFixture, ::testing::WithParamInterface<UnboundedFile> {};

TEST_P(IusOnFile, BothMethodsFindIrreducibleSetsAndTheModelComesBack) {
  for (int method : {0, 1}) {
    load_file_without_row(GetParam().file, GetParam().row);
    quiet();
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_IIS_METHOD, method), 0);
    solve_unbounded();
    const ModelData before = snapshot(model);
    ASSERT_EQ(ZKfindIUS(model, 2), 0) << "method " << method;
    EXPECT_EQ(snapshot(model), before) << "method " << method;
    int level = 0, cols = 0;
    ZKgetModelIntParameter(model, ZK_IPARAM_IUS_ANALYZE_LEVEL, &level);
    EXPECT_EQ(level, 2);
    const Ius s = read_ius(model);
    EXPECT_EQ(ZKgetInfo(model, ZK_IINFO_NUM_IUS_COLS, &cols), 0);
    EXPECT_EQ(cols, s.nec);
    EXPECT_EQ(s.suf, 0);
    expect_irreducible(s);
  }
}

INSTANTIATE_TEST_SUITE_P(Unbounded, IusOnFile, ::testing::ValuesIn(kUnboundedFiles),
                         [](const ::testing::TestParamInfo<UnboundedFile> &info) {
                           std::string name = info.param.file;
                           name = name.substr(name.find('/') + 1);
                           return name.substr(0, name.find('.'));
                         });

struct IusCases : IusFixture {};

TEST_F(IusCases, TheRayIsNarrowedToTheColumnThatKeepsTheModelUnbounded) {
  // The simplex's ray of min -x - y with x - y <= 1 moves both columns, yet y alone keeps
  // the model unbounded; fixed alone at 0 it leaves x <= 1, so it is sufficient as well.
  struct Case {
    int method;
    int level;
    int suf;
  };
  for (const Case c : {Case{0, 2, 0}, Case{0, 10, 1}, Case{1, 2, 0}, Case{1, 10, 1}}) {
    fresh();
    load_lp(unbounded_lp());
    quiet();
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_IIS_METHOD, c.method), 0);
    solve_unbounded();
    ASSERT_EQ(ZKfindIUS(model, c.level), 0);
    const Ius s = read_ius(model);
    EXPECT_EQ(s.cols, std::vector<int>{1}) << c.method << " " << c.level;
    EXPECT_EQ(s.suf, c.suf) << c.method << " " << c.level;
    expect_irreducible(s);
    if (c.level & 8) expect_sufficient_first(s);
  }
}

TEST_F(IusCases, AColumnWhoseFixingLeavesAnotherRayIsNotSufficient) {
  for (int method : {0, 1}) {
    fresh();
    load_lp(two_rays_lp());
    quiet();
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_IIS_METHOD, method), 0);
    solve_unbounded();
    ASSERT_EQ(ZKfindIUS(model, 10), 0);
    const Ius s = read_ius(model);
    EXPECT_EQ(s.nec, 1);
    EXPECT_EQ(s.suf, 0);
    expect_irreducible(s);
    expect_sufficient_first(s);
  }
}

TEST_F(IusCases, AColumnWhoseFixingMakesTheModelInfeasibleStaysInTheSet) {
  // min -y  s.t.  x >= 1 (row), y - x >= 0: x at 0 leaves no point, so x stays a member, and
  // the filter goes on from a feasible model to keep y as well.
  const TinyLp lp{1,         0.0,       {0, -1},          {1, 0}, "GG",
                  {0, 2, 3}, {0, 1, 1}, {1.0, -1.0, 1.0}, {0, 0}, {kInf, kInf}};
  load_lp(lp);
  quiet();
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_IIS_METHOD, 1), 0);
  solve_unbounded();
  ASSERT_EQ(ZKfindIUS(model, 2), 0);
  const Ius s = read_ius(model);
  EXPECT_EQ(s.cols, (std::vector<int>{0, 1}));
  expect_irreducible(s);
}

TEST_F(IusCases, OnlyModelsWhoseLastSolveEndedUnboundedAreSearched) {
  EXPECT_EQ(ZKfindIUS(nullptr, 2), ZKERR_NULL_POINTER);
  load_lp(unbounded_lp());
  EXPECT_EQ(ZKfindIUS(model, 2), ZKERR_INFO_NOT_AVAILABLE);  // never solved
  EXPECT_EQ(ZKgetIUS(model, nullptr, nullptr, nullptr), ZKERR_INFO_NOT_AVAILABLE);
  solve_unbounded();
  ASSERT_EQ(ZKfindIUS(model, 2), 0);
  // A refused search keeps the set of the last one: without the solution of the unbounded solve
  // (which the search leaves with the model) the search is refused.
  ZKfreeSolutionMemory(model);
  EXPECT_EQ(ZKfindIUS(model, 2), ZKERR_INFO_NOT_AVAILABLE);
  EXPECT_EQ(read_ius(model).cols, std::vector<int>{1});
  for (const TinyLp &lp : {infeasible_lp(), max_lp()}) {
    fresh();
    load_lp(lp);
    int status = 0;
    ASSERT_EQ(ZKoptimize(model, 0, &status), 0);
    ASSERT_NE(status, 4);
    EXPECT_EQ(ZKfindIUS(model, 2), ZKERR_INFO_NOT_AVAILABLE) << status;
  }
}

TEST_F(IusCases, FailedSearchesGiveTheModelBackUnchanged) {
  struct Case {
    const char *what;
    int param;
    int value;
    int level;
    int expected;
  };
  const Case cases[] = {
      {"iteration limit", ZK_IPARAM_IIS_ITER_LIMIT, 0, 2, ZKERR_ITERATION_LIMIT},
      {"level 0", ZK_IPARAM_IIS_METHOD, 1, 0, ZKERR_PARAMETER_OUT_OF_RANGE},
      {"level 16", ZK_IPARAM_IIS_METHOD, 1, 16, ZKERR_PARAMETER_OUT_OF_RANGE},
  };
  for (const Case &c : cases) {
    load_file_without_row("netlib/afiro.mps.gz", 0);
    quiet();
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_IIS_METHOD, 1), 0);
    ASSERT_EQ(ZKsetModelIntParameter(model, c.param, c.value), 0) << c.what;
    solve_unbounded();
    const ModelData before = snapshot(model);
    EXPECT_EQ(ZKfindIUS(model, c.level), c.expected) << c.what;
    EXPECT_EQ(snapshot(model), before) << c.what;
  }
}

TEST_F(IusCases, ASearchStoppedAtAnyPointGivesTheModelBack) {
  // Iteration limits from 0 up to what the whole search needs stop it at each of its solves,
  // with columns fixed at 0 at the time.
  for (int method : {0, 1}) {
    int stopped = 0;
    for (int limit = 0; limit < 2000; limit += 5) {
      load_file_without_row("netlib/afiro.mps.gz", 0);
      quiet();
      ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_IIS_METHOD, method), 0);
      ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_IIS_ITER_LIMIT, limit), 0);
      solve_unbounded();
      const ModelData before = snapshot(model);
      const int rc = ZKfindIUS(model, 10);
      EXPECT_EQ(snapshot(model), before) << method << " limit " << limit;
      if (rc == 0) break;
      ASSERT_EQ(rc, ZKERR_ITERATION_LIMIT) << method << " limit " << limit;
      ++stopped;
    }
    EXPECT_GT(stopped, 1) << method;
  }
}

TEST_F(IusCases, AMipIsSearchedThroughItsRelaxationAndKeepsItsTypes) {
  load_lp(unbounded_lp());
  quiet();
  ASSERT_EQ(ZKloadVarType(model, "IC"), 0);
  make = [](SolverModel *m) { ASSERT_EQ(load_tiny_lp(m, unbounded_lp()), 0); };
  solve_unbounded();
  const ModelData before = snapshot(model);
  ASSERT_EQ(ZKfindIUS(model, 2), 0);
  EXPECT_EQ(snapshot(model), before);
  const Ius s = read_ius(model);
  EXPECT_EQ(s.cols, std::vector<int>{1});
  expect_irreducible(s);
}

int collect(void *, const char *text, void *user_data) {
  *static_cast<std::string *>(user_data) += text;
  return 0;
}

TEST_F(IusCases, TheSummaryCountsTheColumns) {
  load_lp(unbounded_lp());
  std::string log;
  ASSERT_EQ(ZKsetModelLogfunc(model, collect, &log), 0);
  solve_unbounded();
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_IIS_PRINT_LEVEL, 1), 0);
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_IIS_METHOD, 1), 0);
  log.clear();
  ASSERT_EQ(ZKfindIUS(model, 2), 0);
  EXPECT_NE(log.find("\n\n    ITER   #LPs  IIS_C SUFF_C ACTV_C\n"), std::string::npos) << log;
  EXPECT_NE(log.find("\n\n***  IUS final results    ***\n\nNumber of necessary  columns =        1 "
                     "\nNumber of sufficient columns =        0 \nSimplex iters                = "),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("\nNumber of nodes              =        2\n"), std::string::npos) << log;
  log.clear();
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_IIS_PRINT_LEVEL, 0), 0);
  solve_unbounded();
  log.clear();
  ASSERT_EQ(ZKfindIUS(model, 2), 0);
  EXPECT_EQ(log, "");
}

// min z - x  s.t.  r0: x - y^2 <= 0,  r1: z >= -1, with x and y free: x follows y^2 for ever, so
// the set is {x, y} (y fixed at 0 leaves x <= 0, x fixed at 0 leaves the objective z alone).
const char kUnboundedNonlinear[] =
    "BEGINMODEL unbounded\nVARIABLES\n  x -1e30 0 1e30 C\n  y -1e30 0.5 1e30 C\n"
    "  z -1 0 1e30 C\n"
    "OBJECTIVES\n  obj MINIMIZE\n    EP_PUSH_VAR z\n    EP_PUSH_VAR x\n    EP_MINUS\n"
    "CONSTRAINTS\n"
    "  r0 L\n    EP_PUSH_VAR x\n    EP_PUSH_VAR y\n    EP_SQR\n    EP_MINUS\n"
    "  r1 G\n    EP_PUSH_VAR z\n    EP_PUSH_NUM 1\n    EP_PLUS\n"
    "ENDMODEL\n";

// The matrix values of a model's nonlinear entries are the derivatives at the last point a solve
// evaluated; its code stands for them.
ModelData without_values(SolverModel *model) {
  ModelData d = snapshot(model);
  d.values.clear();
  return d;
}

// A nonlinear model is searched by the column deletion filter on the local solver, which tells
// an unbounded sub-model from a bounded one. Its local optima bound the model near their point
// only, so they prove no column sufficient.
TEST_F(IusCases, ANonlinearModelIsSearchedByTheLocalSolver) {
  const std::string path = dir.write("unbounded.mpi", kUnboundedNonlinear);
  for (int level : {2, 10}) {
    fresh();
    make = [path](SolverModel *m) { ASSERT_EQ(ZKreadMPIFile(m, path.c_str()), 0); };
    make(model);
    quiet();
    solve_unbounded();
    const ModelData before = without_values(model);
    ASSERT_EQ(ZKfindIUS(model, level), 0) << level;
    EXPECT_EQ(without_values(model), before) << level;
    const Ius s = read_ius(model);
    EXPECT_EQ(s.cols, (std::vector<int>{0, 1})) << level;
    EXPECT_EQ(s.suf, 0) << level;
    int solves = 0, linear = -1;
    EXPECT_EQ(ZKgetInfo(model, ZK_IINFO_IUS_NLPCOUNT, &solves), 0);
    EXPECT_EQ(ZKgetInfo(model, ZK_IINFO_IUS_LPCOUNT, &linear), 0);
    EXPECT_EQ(solves, level == 10 ? 5 : 3) << level;
    EXPECT_EQ(linear, 0) << level;
    expect_irreducible(s);
  }
}

// A quadratic model's interior-point solves answer an unbounded sub-model with "infeasible or
// unbounded", which decides no test: the search is refused, also after a local solve that found
// the model unbounded, and the model comes back as it was.
TEST_F(IusCases, AQuadraticModelIsRefused) {
  // min -x + z^2  s.t.  x - y <= 0,  z <= 5, all columns free.
  const TinyLp lp{1,
                  0.0,
                  {-1, 0, 0},
                  {0, 5},
                  "LL",
                  {0, 1, 2, 3},
                  {0, 0, 1},
                  {1, -1, 1},
                  {-kInf, -kInf, -kInf},
                  {kInf, kInf, kInf}};
  load_lp(lp);
  const int rows[] = {-1}, cols[] = {2};
  const double values[] = {2};
  ASSERT_EQ(ZKloadQCData(model, 1, rows, cols, cols, values), 0);
  quiet();
  int status = 0;
  ASSERT_EQ(ZKoptimize(model, 4, &status), 0);
  ASSERT_EQ(status, 4);
  const ModelData before = snapshot(model);
  EXPECT_EQ(ZKfindIUS(model, 2), ZKERR_NOT_SUPPORTED);
  EXPECT_EQ(snapshot(model), before);
}

}  // namespace
