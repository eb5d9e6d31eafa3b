// The infeasible-set and unbounded-set finders on small integer models whose continuous
// relaxation is feasible (or bounded), so that only a search by branch and bound finds the set.
// Every set is checked here on fresh copies of the model, solved as MIPs: the set alone has no
// integer point, and dropping any one member gives one. The model must come back unchanged.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "tests/iis/model_snapshot.h"
#include "tests/support/model_fixture.h"
#include "tests/support/tiny_lp.h"
#include "zunka.h"

namespace {

constexpr double kInf = 1e30;

struct IntegerLp {
  TinyLp lp;
  std::string col_types;
};

struct Iis {
  int suf_rows = 0, rows = 0, suf_bnds = 0, bnds = 0;
  std::vector<int> row_list, cols, types;
};

Iis read_iis(SolverModel *model, const TinyLp &lp) {
  Iis s;
  s.row_list.resize(lp.m());
  s.cols.resize(lp.n());
  s.types.resize(lp.n());
  EXPECT_EQ(ZKgetIIS(model, &s.suf_rows, &s.rows, s.row_list.data(), &s.suf_bnds, &s.bnds,
                     s.cols.data(), s.types.data()),
            0);
  s.row_list.resize(s.rows);
  s.cols.resize(s.bnds);
  s.types.resize(s.bnds);
  return s;
}

struct IntegerIisFixture : ModelFixture {
  IntegerLp mip;

  void load(const IntegerLp &m) {
    mip = m;
    ASSERT_EQ(load_tiny_lp(model, m.lp), 0);
    ASSERT_EQ(ZKloadVarType(model, m.col_types.c_str()), 0);
  }

  int solve_mip(SolverModel *m) {
    int status = 0;
    EXPECT_EQ(ZKsolveMIP(m, &status), 0);
    return status;
  }

  // The MIP status of a fresh copy holding only the given rows and bounds (the others dropped).
  int status_with_only(const std::vector<int> &rows, const std::vector<int> &cols,
                       const std::vector<int> &sides) {
    int error = 0;
    SolverEnv *env2 = ZKcreateEnv(&error, nullptr);
    SolverModel *copy = ZKcreateModel(env2, &error);
    TinyLp lp = mip.lp;
    const std::set<int> keep(rows.begin(), rows.end());
    for (int i = 0; i < lp.m(); ++i)
      if (!keep.count(i)) lp.types[i] = 'N';
    std::vector<double> lower(lp.n(), -kInf), upper(lp.n(), kInf);
    for (size_t k = 0; k < cols.size(); ++k)
      (sides[k] < 0 ? lower : upper)[cols[k]] = (sides[k] < 0 ? lp.lower : lp.upper)[cols[k]];
    lp.lower = lower;
    lp.upper = upper;
    EXPECT_EQ(load_tiny_lp(copy, lp), 0);
    EXPECT_EQ(ZKloadVarType(copy, mip.col_types.c_str()), 0);
    const int status = solve_mip(copy);
    EXPECT_EQ(ZKdeleteEnv(&env2), 0);
    return status;
  }

  void expect_irreducible(const Iis &s) {
    EXPECT_EQ(status_with_only(s.row_list, s.cols, s.types), 3);
    for (size_t k = 0; k < s.row_list.size(); ++k) {
      std::vector<int> less = s.row_list;
      less.erase(less.begin() + static_cast<long>(k));
      EXPECT_NE(status_with_only(less, s.cols, s.types), 3) << "row " << s.row_list[k];
    }
    for (size_t k = 0; k < s.cols.size(); ++k) {
      std::vector<int> cols = s.cols, sides = s.types;
      cols.erase(cols.begin() + static_cast<long>(k));
      sides.erase(sides.begin() + static_cast<long>(k));
      EXPECT_NE(status_with_only(s.row_list, cols, sides), 3) << "bound of " << s.cols[k];
    }
  }
};

// Rows 2x >= 1 and 2x <= 1 leave x = 1/2, which the relaxation takes and an integer x cannot;
// the third row, y <= 4, has nothing to do with it.
IntegerLp half_integer_mip() {
  return {{1, 0.0, {1, 1}, {1, 1, 4}, "GLL", {0, 2, 3}, {0, 1, 2}, {2, 2, 1}, {0, 0}, {10, kInf}},
          "IC"};
}

// 3x >= 1 with x <= 0.9: the relaxation has x in [1/3, 0.9], an integer x none; the set is the
// row and x's upper bound.
IntegerLp row_and_bound_mip() {
  return {{1, 0.0, {1, 1}, {1, 4}, "GL", {0, 1, 2}, {0, 1}, {3, 1}, {0, 0}, {0.9, kInf}}, "IC"};
}

// 2x + 4y = 1 has no integer point whatever the bounds (2x + 4y is even); x + y <= 10 has nothing
// to do with it. Without bounds the equation's columns can push each other's bounds a step at a
// time for ever, so the set is found only when the equation is proved infeasible at once.
IntegerLp parity_mip() {
  return {
      {1, 0.0, {1, 1}, {1, 10}, "EL", {0, 2, 4}, {0, 1, 0, 1}, {2, 1, 4, 1}, {0, 0}, {kInf, kInf}},
      "II"};
}

struct IntegerIisCases : IntegerIisFixture {};

TEST_F(IntegerIisCases, AnInfeasibleMipGivesAnIrreducibleSet) {
  struct Case {
    const char *what;
    IntegerLp mip;
    int level;
    std::vector<int> rows;
    std::vector<int> cols;
  };
  const Case cases[] = {
      {"rows", half_integer_mip(), 1, {0, 1}, {}},
      {"rows, bounds analysed", half_integer_mip(), 3, {0, 1}, {}},
      {"row and bound", row_and_bound_mip(), 3, {0}, {0}},
      {"row and bound, sufficiency", row_and_bound_mip(), 15, {0}, {0}},
      {"parity equation", parity_mip(), 1, {0}, {}},
      {"parity equation, bounds analysed", parity_mip(), 3, {0}, {}},
      {"parity equation, every pass", parity_mip(), 15, {0}, {}},
  };
  for (const Case &c : cases) {
    fresh();
    load(c.mip);
    ASSERT_EQ(solve_mip(model), 3) << c.what;
    const ModelData before = snapshot(model);
    ASSERT_EQ(ZKfindIIS(model, c.level), 0) << c.what;
    EXPECT_EQ(snapshot(model), before) << c.what;
    Iis s = read_iis(model, c.mip.lp);
    std::vector<int> rows = s.row_list;
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, c.rows) << c.what;
    EXPECT_EQ(s.cols, c.cols) << c.what;
    expect_irreducible(s);
    int mips = 0;
    ASSERT_EQ(ZKgetInfo(model, ZK_IINFO_IIS_MIPCOUNT, &mips), 0);
    EXPECT_GT(mips, 0) << c.what;
  }
}

// Without the MIP presolve (a model that carries an instruction list is never presolved) nothing
// proves at once that the parity equation over freed bounds has no integer point: branch and
// bound walks the unbounded range until the sub-solve's own time is up. Such a test decides
// nothing, so the bound stays in the set; the search must end with a set that is still
// infeasible, the equation in it, at every analysis level.
TEST_F(IntegerIisCases, AnUndecidedIntegerSubsolveKeepsItsMember) {
  for (int level : {3, 15}) {
    fresh();
    load(parity_mip());
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_PRELEVEL, 0), 0);
    ASSERT_EQ(solve_mip(model), 3);
    const ModelData before = snapshot(model);
    ASSERT_EQ(ZKfindIIS(model, level), 0) << level;
    EXPECT_EQ(snapshot(model), before) << level;
    const Iis s = read_iis(model, mip.lp);
    EXPECT_EQ(s.row_list, std::vector<int>{0}) << level;
    EXPECT_EQ(status_with_only(s.row_list, s.cols, s.types), 3) << level;
  }
}

// min -t  s.t.  x - 2y = 0,  w + x - 2z = 1,  t >= 0,  w >= 0, x, y, z free, all but t integer.
// The model is unbounded (w = 1, t up). With w fixed at 0 x would have to be even and odd at
// once: there is no integer point, yet each row alone has some and the relaxation has a whole
// line of points, so branch and bound walks the free range of x, y and z for ever. Fixing x, y
// or z keeps the point w = 1, fixing t ends the ray: the set is {w, t}, t sufficient. The
// relaxation's own set, {z, t}, does not keep the integer model unbounded (-2z = 1).
IntegerLp parity_ray_mip() {
  return {{1,
           0.0,
           {0, 0, 0, 0, -1},
           {0, 1, 0},
           "EEG",
           {0, 1, 3, 4, 5, 6},
           {1, 0, 1, 0, 1, 2},
           {1, 1, 1, -2, -2, 1},
           {0, -kInf, -kInf, -kInf, 0},
           {kInf, kInf, kInf, kInf, kInf}},
          "IIIIC"};
}

struct Ius {
  int suf = 0, nec = 0;
  std::vector<int> cols;
};

Ius read_ius(SolverModel *model, int n) {
  Ius s;
  s.cols.resize(n);
  EXPECT_EQ(ZKgetIUS(model, &s.suf, &s.nec, s.cols.data()), 0);
  s.cols.resize(s.nec);
  return s;
}

// The MIP status of a fresh copy with the columns outside `free_cols` fixed at 0.
int status_with_free(const IntegerLp &m, const std::vector<int> &free_cols) {
  TinyLp lp = m.lp;
  for (int j = 0; j < lp.n(); ++j)
    if (std::find(free_cols.begin(), free_cols.end(), j) == free_cols.end())
      lp.lower[j] = lp.upper[j] = 0.0;
  int error = 0;
  SolverEnv *env2 = ZKcreateEnv(&error, nullptr);
  SolverModel *copy = ZKcreateModel(env2, &error);
  EXPECT_EQ(load_tiny_lp(copy, lp), 0);
  EXPECT_EQ(ZKloadVarType(copy, m.col_types.c_str()), 0);
  int status = 0;
  EXPECT_EQ(ZKsolveMIP(copy, &status), 0);
  EXPECT_EQ(ZKdeleteEnv(&env2), 0);
  return status;
}

// The unbounded-set search of a MIP whose relaxation's set does not keep it unbounded searches
// the MIP itself by branch and bound. The test of w never ends by itself: it runs out of its own
// time, decides nothing, and w stays in the set, which is not counted sufficient. With the MIP
// presolve or without, the search ends with the set {w, t}, which keeps the model unbounded.
TEST_F(IntegerIisCases, TheUnboundedSetSearchOfAMipEndsWithTheRightSet) {
  struct Case {
    int presolve;
    int level;
    std::vector<int> cols;
    int suf;
  };
  const Case cases[] = {{1, 2, {0, 4}, 0}, {0, 10, {4, 0}, 1}};
  const IntegerLp m = parity_ray_mip();
  for (const Case &c : cases) {
    fresh();
    load(m);
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_IIS_PRINT_LEVEL, 0), 0);
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_PRELEVEL, c.presolve), 0);
    ASSERT_EQ(solve_mip(model), 4);
    const ModelData before = snapshot(model);
    ASSERT_EQ(ZKfindIUS(model, c.level), 0) << c.presolve << " " << c.level;
    EXPECT_EQ(snapshot(model), before) << c.presolve << " " << c.level;
    const Ius s = read_ius(model, m.lp.n());
    EXPECT_EQ(s.cols, c.cols) << c.presolve << " " << c.level;
    EXPECT_EQ(s.suf, c.suf) << c.presolve << " " << c.level;
  }
  EXPECT_EQ(status_with_free(m, {0, 4}), 4);
  EXPECT_EQ(status_with_free(m, {0}), 1);     // t fixed: the objective is 0
  EXPECT_EQ(status_with_free(m, {3, 4}), 3);  // the relaxation's set: -2z = 1, no integer z
}

// Every filter, on a MIP that holds the solution of an earlier continuous solve besides the
// integer one: the filters must read the points of their integer sub-solves and never the prices
// of that continuous solution, which say nothing about the sub-models.
TEST_F(IntegerIisCases, EveryFilterFindsTheSetOfAMip) {
  struct Case {
    int method;
    int norm;
    int elastic_prefilter;
  };
  const Case cases[] = {{1, 0, 0}, {1, 1, 1}, {1, 2, 0}, {3, 1, 0},
                        {3, 4, 0}, {4, 1, 0}, {4, 3, 0}, {6, 1, 0}};
  for (const Case &c : cases) {
    for (const IntegerLp &m : {half_integer_mip(), row_and_bound_mip()}) {
      fresh();
      load(m);
      int status = 0;
      ASSERT_EQ(ZKoptimize(model, 0, &status), 0);
      ASSERT_EQ(solve_mip(model), 3);
      ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_IIS_METHOD, c.method), 0);
      ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_IIS_INFEAS_NORM, c.norm), 0);
      ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_IIS_USE_EFILTER, c.elastic_prefilter), 0);
      const ModelData before = snapshot(model);
      ASSERT_EQ(ZKfindIIS(model, 3), 0) << c.method << " " << c.norm;
      EXPECT_EQ(snapshot(model), before) << c.method << " " << c.norm;
      expect_irreducible(read_iis(model, m.lp));
    }
  }
}

TEST_F(IntegerIisCases, FailedSearchesOfAMipGiveTheModelBack) {
  struct Case {
    const char *what;
    int param;
    int value;
    int level;
    int expected;
  };
  const Case cases[] = {
      {"iteration limit", ZK_IPARAM_IIS_ITER_LIMIT, 0, 3, ZKERR_ITERATION_LIMIT},
      {"time limit", ZK_IPARAM_IIS_TIME_LIMIT, 0, 3, ZKERR_TIME_LIMIT},
      {"additive filter", ZK_IPARAM_IIS_METHOD, 2, 3, ZKERR_NOT_SUPPORTED},
      {"level 16", ZK_IPARAM_IIS_METHOD, 0, 16, ZKERR_PARAMETER_OUT_OF_RANGE},
  };
  for (const Case &c : cases) {
    fresh();
    load(row_and_bound_mip());
    ASSERT_EQ(solve_mip(model), 3);
    ASSERT_EQ(ZKsetModelIntParameter(model, c.param, c.value), 0) << c.what;
    const ModelData before = snapshot(model);
    EXPECT_EQ(ZKfindIIS(model, c.level), c.expected) << c.what;
    EXPECT_EQ(snapshot(model), before) << c.what;
  }
}

TEST_F(IntegerIisCases, AMipIsJudgedByItsIntegerSolve) {
  load(half_integer_mip());
  int status = 0;
  ASSERT_EQ(ZKoptimize(model, 0, &status), 0);  // the relaxation: feasible
  EXPECT_EQ(ZKfindIIS(model, 1), ZKERR_INFO_NOT_AVAILABLE);
  ASSERT_EQ(solve_mip(model), 3);
  EXPECT_EQ(ZKfindIIS(model, 1), 0);
}

TEST_F(IntegerIisCases, TheFastScanIsRefusedForAMip) {
  load(half_integer_mip());
  ASSERT_EQ(solve_mip(model), 3);
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_IIS_METHOD, 5), 0);
  const ModelData before = snapshot(model);
  EXPECT_EQ(ZKfindIIS(model, 1), ZKERR_NOT_SUPPORTED);
  EXPECT_EQ(snapshot(model), before);
}

}  // namespace
