// The infeasible-set finder on the public infeasible LPs: every set found is checked here on
// fresh copies of the model, independently of the finder (the set alone is infeasible, and
// dropping any one member makes it feasible), and the model must come back unchanged.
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

// Stands for "no bound" on both sides: feasible() writes -kInf and kInf into the bounds it drops,
// and the two-column model below uses it as its upper bounds.
constexpr double kInf = 1e30;

// Names come back padded to the MPS field width.
std::string trimmed(const char *name) {
  std::string text = name;
  // For an empty or all-blank name find_last_not_of gives npos, and npos + 1 wraps to 0, so the
  // result is empty. For "D8" followed by blanks the last other character is at index 1, so two
  // characters are kept.
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// One search result as ZKgetIIS reports it. `rows` and `bnds` are the sizes of the set, `suf_rows`
// and `suf_bnds` the counts of its sufficient members. `cols` and `types` run in parallel: entry k
// is one bound of column cols[k], the lower one when types[k] is negative, else the upper one.
struct Iis {
  int suf_rows = 0, rows = 0, suf_bnds = 0, bnds = 0;
  std::vector<int> row_list, cols, types;
};

Iis read_iis(SolverModel *model) {
  Iis s;
  int n = 0, m = 0;
  ZKgetInfo(model, ZK_IINFO_NUM_VARS, &n);
  ZKgetInfo(model, ZK_IINFO_NUM_CONS, &m);
  // ZKgetIIS writes through plain pointers, so the lists need their room before the call: one
  // entry per row of the model, and one per column for the bounds.
  s.row_list.resize(m);
  s.cols.resize(n);
  s.types.resize(n);
  EXPECT_EQ(ZKgetIIS(model, &s.suf_rows, &s.rows, s.row_list.data(), &s.suf_bnds, &s.bnds,
                     s.cols.data(), s.types.data()),
            0);
  // Cut to the reported counts, since expect_irreducible takes each entry of these lists for a
  // member of the set.
  s.row_list.resize(s.rows);
  s.cols.resize(s.bnds);
  s.types.resize(s.bnds);
  return s;
}

// Keeps what is needed to build the model a second time: feasible() reads `file` again and applies
// `raised_col` again, so both must still describe `model` when a set is checked.
struct IisFixture : PublicLpFixture {
  std::string file;
  int raised_col = -1;  // a column whose lower bound is raised to 1e4 in the model and its copies

  void raise(SolverModel *m) {
    if (raised_col < 0) return;
    double raised = 1e4;
    ASSERT_EQ(ZKmodifyLowerBounds(m, 1, &raised_col, &raised), 0);
  }

  // Solves a fresh copy of the file holding only the given rows and, when `bounds_only` is set,
  // only the given bounds (the others free); says whether it has a feasible point.
  bool feasible(const std::vector<int> &rows, bool bounds_only, const std::vector<int> &cols,
                const std::vector<int> &types) {
    // Each check builds its model from the file in a new environment, so neither the search's
    // changes nor the parameters set on `model` can reach it.
    int error = 0;
    SolverEnv *env2 = ZKcreateEnv(&error, nullptr);
    SolverModel *copy = ZKcreateModel(env2, &error);
    std::string path = dir.write("copy.mps", mpstest::fixture_text(file));
    EXPECT_EQ(ZKreadMPSFile(copy, path.c_str(), 1), 0);
    raise(copy);
    int n = 0, m = 0;
    ZKgetInfo(copy, ZK_IINFO_NUM_VARS, &n);
    ZKgetInfo(copy, ZK_IINFO_NUM_CONS, &m);
    const std::set<int> keep(rows.begin(), rows.end());
    for (int i = 0; i < m; ++i) {
      if (keep.count(i)) continue;
      // The row is freed, not deleted, so the row indices of the set stay valid for the rest of
      // the loop.
      char free_row = 'N';
      EXPECT_EQ(ZKmodifyConstraintType(copy, 1, &i, &free_row), 0);
    }
    std::vector<int> all(n);
    for (int j = 0; j < n; ++j) all[j] = j;
    std::vector<double> zeros(n, 0.0);
    // With all costs zero a model that has a feasible point cannot be unbounded, so the status
    // answers the feasibility question alone.
    EXPECT_EQ(ZKmodifyObjective(copy, n, all.data(), zeros.data()), 0);
    // Without `bounds_only` each bound of the file stays in force and `cols` and `types` are not
    // read; this is how sets of rows only are checked.
    if (bounds_only) {
      // Start from free columns and put back just the listed bounds. The values come from the copy
      // after raise(), so a raised lower bound is put back as 1e4. For a column listed with type
      // -1 alone, the upper bound becomes kInf.
      std::vector<double> lower(n), upper(n), lo(n, -kInf), up(n, kInf);
      ZKgetLPData(copy, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                  nullptr, lower.data(), upper.data());
      for (size_t k = 0; k < cols.size(); ++k) {
        if (types[k] < 0)
          lo[cols[k]] = lower[cols[k]];
        else
          up[cols[k]] = upper[cols[k]];
      }
      EXPECT_EQ(ZKmodifyLowerBounds(copy, n, all.data(), lo.data()), 0);
      EXPECT_EQ(ZKmodifyUpperBounds(copy, n, all.data(), up.data()), 0);
    }
    int status = 0;
    EXPECT_EQ(ZKoptimize(copy, 1, &status), 0);
    EXPECT_EQ(ZKdeleteEnv(&env2), 0);
    // The return value would turn an unexpected status, such as a stopped solve, into
    // "infeasible"; this check makes the test fail instead.
    EXPECT_TRUE(status == 1 || status == 2 || status == 3) << status;
    return status == 1 || status == 2;
  }

  // The set is infeasible on its own and, when `minimal`, feasible without any one of its
  // members.
  void expect_irreducible(const Iis &s, bool with_bounds, bool minimal = true) {
    // Each membership question costs one fresh solve: a set of 2 rows and 3 bounds takes 1 + 2 + 3
    // = 6 of them. Pass `with_bounds` only for a search that put bounds in its set; otherwise the
    // rows are judged with the file's bounds in force.
    EXPECT_FALSE(feasible(s.row_list, with_bounds, s.cols, s.types)) << file << " " << s.rows;
    if (!minimal) return;
    for (size_t k = 0; k < s.row_list.size(); ++k) {
      // Taken anew from the full set each time, so exactly one member is missing in each solve.
      std::vector<int> less = s.row_list;
      less.erase(less.begin() + static_cast<long>(k));
      EXPECT_TRUE(feasible(less, with_bounds, s.cols, s.types)) << file << " row " << k;
    }
    for (size_t k = 0; k < s.cols.size(); ++k) {
      std::vector<int> cols = s.cols, types = s.types;
      cols.erase(cols.begin() + static_cast<long>(k));
      types.erase(types.begin() + static_cast<long>(k));
      // Dropping a bound means something only while the bounds outside the set are free, hence the
      // fixed `true`. At level 1 the list is empty and this loop does nothing.
      EXPECT_TRUE(feasible(s.row_list, true, cols, types)) << file << " bound " << k;
    }
  }

  // Has to run before ZKfindIIS, which refuses a model that was never solved. The tests take their
  // snapshot after it, so the comparison shows what the search changed and not what the solve did.
  void solve_infeasible() {
    int status = 0;
    ASSERT_EQ(ZKoptimize(model, 0, &status), 0);
    ASSERT_EQ(status, 3) << file;
  }

  std::vector<std::string> row_names(const Iis &s) {
    std::vector<std::string> names;
    for (int r : s.row_list) {
      char name[256] = "";
      ZKgetConstraintNamei(model, r, name);
      names.push_back(trimmed(name));
    }
    // The order of the rows depends on the search method, so the names are sorted to compare with
    // a fixed list. The order is that of text: "14" and "16" come before "2".
    std::sort(names.begin(), names.end());
    return names;
  }

  // Begins each round of a test's loop with the file's own data. `raised_col` must be set before
  // the call, as the bound is raised here.
  void load(const char *name) {
    file = name;
    read(file);
    raise(model);
    ZKsetModelIntParameter(model, ZK_IPARAM_IIS_PRINT_LEVEL, 0);
  }
};

struct IisOnFile : IisFixture, ::testing::WithParamInterface<const char *> {};

TEST_P(IisOnFile, RowSetsAndRowBoundSetsAreIrreducibleAndTheModelComesBack) {
  // The level is a set of bits: 1 asks for the rows, 2 adds the bounds and 4 the sufficient rows.
  // So 1 gives rows only and 3 rows with bounds.
  for (int level : {1, 3}) {
    load(GetParam());
    solve_infeasible();
    const ModelData before = snapshot(model);
    ASSERT_EQ(ZKfindIIS(model, level), 0) << file << " level " << level;
    EXPECT_EQ(snapshot(model), before) << file;
    // The level is the search's own: the caller's parameter keeps its default.
    int analyzed = 0;
    ZKgetModelIntParameter(model, ZK_IPARAM_IIS_ANALYZE_LEVEL, &analyzed);
    EXPECT_EQ(analyzed, 1);
    const Iis s = read_iis(model);
    EXPECT_GT(s.rows + s.bnds, 0) << file;
    if (level == 1) {
      EXPECT_EQ(s.bnds, 0);
    }
    expect_irreducible(s, level == 3);
  }
}

TEST_P(IisOnFile, EveryFilterFindsAnInfeasibleSetIrreducibleWhereItPromisesOne) {
  struct Method {
    const char *name;
    int method;
    int efilter;
    bool minimal;
  };
  // The elastic filter alone is held only to an infeasible set, so its `minimal` is false. The
  // last entry is the one that turns the pre-filter on, and the deletion that follows must again
  // leave an irreducible set.
  const Method methods[] = {{"generalized binary search", 3, 0, true},
                            {"depth-first binary search", 4, 0, true},
                            {"fast scan", 5, 0, true},
                            {"elastic", 6, 0, false},
                            {"deletion after the elastic pre-filter", 1, 1, true}};
  for (const Method &m : methods) {
    for (int level : {1, 3}) {
      load(GetParam());
      ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_IIS_METHOD, m.method), 0);
      ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_IIS_USE_EFILTER, m.efilter), 0);
      solve_infeasible();
      const ModelData before = snapshot(model);
      ASSERT_EQ(ZKfindIIS(model, level), 0) << file << " " << m.name << " level " << level;
      EXPECT_EQ(snapshot(model), before) << file << " " << m.name;
      const Iis s = read_iis(model);
      EXPECT_GT(s.rows, 0) << file << " " << m.name;
      // The messages of expect_irreducible name the file and the member but not the method or
      // level, which this trace adds.
      SCOPED_TRACE(std::string(m.name) + " level " + std::to_string(level));
      expect_irreducible(s, level == 3, m.minimal);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Infeasible, IisOnFile, ::testing::ValuesIn(kInfeasible),
                         zktest::ParamName());

struct IisCases : IisFixture {};

TEST_F(IisCases, GalenetHasOneRowSetAndItsBounds) {
  load("infeasible/galenet.mps");
  solve_infeasible();
  ASSERT_EQ(ZKfindIIS(model, 15), 0);
  const Iis s = read_iis(model);
  EXPECT_EQ(row_names(s), (std::vector<std::string>{"D8", "NODE5"}));
  EXPECT_EQ(s.suf_rows, 2);  // either row alone lifts the whole model's infeasibility
  std::vector<std::string> bounds;
  for (size_t k = 0; k < s.cols.size(); ++k) {
    char name[256] = "";
    ZKgetVariableNamej(model, s.cols[k], name);
    // The side goes in front of the name, so that a lower and an upper bound on the same column
    // would stay distinct and the sorted list shows which side is in the set.
    bounds.push_back(std::string(s.types[k] < 0 ? "LB " : "UB ") + trimmed(name));
  }
  std::sort(bounds.begin(), bounds.end());
  EXPECT_EQ(bounds, (std::vector<std::string>{"LB T57", "UB T25", "UB T35"}));
  EXPECT_EQ(s.suf_bnds, 0);
}

TEST_F(IisCases, TheIrreducibleFiltersFindGalenetsOnlyRowSet) {
  // With the bounds in the set the fast scan may find another set of rows and bounds (D7 with
  // other bounds); with every bound in force the rows are unique.
  struct Case {
    int method;
    int level;
  };
  // The fast scan runs at level 5 = 4 + 1: the bit for the bounds is clear, so they all stay in
  // force, while the sufficient rows are still counted.
  for (const Case c : {Case{1, 15}, Case{3, 15}, Case{4, 15}, Case{5, 5}}) {
    load("infeasible/galenet.mps");
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_IIS_METHOD, c.method), 0);
    solve_infeasible();
    ASSERT_EQ(ZKfindIIS(model, c.level), 0) << c.method;
    const Iis s = read_iis(model);
    EXPECT_EQ(row_names(s), (std::vector<std::string>{"D8", "NODE5"})) << c.method;
    EXPECT_EQ(s.suf_rows, 2) << c.method;
    // 15 & 2 is 2, so the three bounds of the set are expected; 5 & 2 is 0, so none are.
    EXPECT_EQ(s.bnds, c.level & 2 ? 3 : 0) << c.method;
    EXPECT_EQ(s.suf_bnds, 0) << c.method;
  }
}

TEST_F(IisCases, EveryFilterStoppedAtAnyPointGivesTheModelBack) {
  // Iteration limits from 0 up to what the whole search needs stop it at each of its solves.
  for (int method : {1, 3, 4, 5, 6}) {
    int stopped = 0;
    // The limits go 0, 3, 6 and so on, each on a freshly loaded and solved model, until the first
    // search that runs to its end leaves the loop.
    for (int limit = 0; limit < 400; limit += 3) {
      load("infeasible/itest6.mps");
      ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_IIS_METHOD, method), 0);
      ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_IIS_ITER_LIMIT, limit), 0);
      solve_infeasible();
      const ModelData before = snapshot(model);
      const int rc = ZKfindIIS(model, 15);
      // Compared before the return code is looked at, so the stopped searches and the completed
      // one are both covered.
      EXPECT_EQ(snapshot(model), before) << method << " limit " << limit;
      if (rc == 0) break;
      ASSERT_EQ(rc, ZKERR_ITERATION_LIMIT) << method << " limit " << limit;
      ++stopped;
    }
    // At least the limits 0 and 3 must have stopped the search; otherwise the loop would have
    // shown little about giving the model back midway.
    EXPECT_GT(stopped, 1) << method;
  }
}

TEST_F(IisCases, TheFiltersStayIrreducibleWhenTheDataSpanManyScales) {
  // lotfi with x3 >= 1e4: a certificate of its infeasibility weighs rows by 1e-4 and less.
  raised_col = 2;
  // `raised_col` holds for all three rounds: load() raises the bound in `model` and feasible() in
  // each copy, so the set is checked on the same infeasible model it was found in.
  for (int method : {3, 4, 5}) {
    load("netlib/lotfi.mps.gz");
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_IIS_METHOD, method), 0);
    solve_infeasible();
    ASSERT_EQ(ZKfindIIS(model, 1), 0) << method;
    SCOPED_TRACE("method " + std::to_string(method));
    expect_irreducible(read_iis(model), false);
  }
}

TEST_F(IisCases, ARowThatCannotHoldIsTheWholeSet) {
  // 0 >= 1 with no entries, beside x <= 5 and x + y >= 1.
  const TinyLp lp{1,         0.0,       {0, 0},          {1, 5, 1}, "GLG",
                  {0, 2, 3}, {1, 2, 2}, {1.0, 1.0, 1.0}, {0, 0},    {kInf, kInf}};
  for (int method : {1, 3, 4, 5, 6}) {
    // This model comes from arrays and not from a file, so load() is not used and the print level
    // it would set is set by hand. feasible() could not rebuild it either, so the expected set is
    // compared directly.
    fresh();
    ASSERT_EQ(load_tiny_lp(model, lp), 0);
    ZKsetModelIntParameter(model, ZK_IPARAM_IIS_PRINT_LEVEL, 0);
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_IIS_METHOD, method), 0);
    solve_infeasible();
    ASSERT_EQ(ZKfindIIS(model, 3), 0) << method;
    const Iis s = read_iis(model);
    EXPECT_EQ(s.row_list, std::vector<int>{0}) << method;
    // Row 0 has no entries, so no column bound can play a part in its infeasibility.
    EXPECT_EQ(s.bnds, 0) << method;
  }
}

TEST_F(IisCases, TheSearchesGiveTheirRowsInTheirOwnOrder) {
  struct Case {
    int method;
    bool descending;
  };
  for (const Case c : {Case{4, true}, Case{5, false}}) {
    load("infeasible/forest6.mps");
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_IIS_METHOD, c.method), 0);
    solve_infeasible();
    ASSERT_EQ(ZKfindIIS(model, 3), 0);
    const std::vector<int> rows = read_iis(model).row_list;
    // A list of one row would count as sorted in both directions and prove nothing.
    ASSERT_GT(rows.size(), 1u);
    if (c.descending)
      EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end(), std::greater<int>())) << c.method;
    else
      EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end())) << c.method;
  }
}

TEST_F(IisCases, NormsAFilterCannotUseAreRefused) {
  struct Case {
    int method;
    int norm;
  };
  // The pairs here and those of the next test together give methods 3 and 4 each norm from 1 to 4
  // once: 3 refuses 2 and 3 and accepts 1 and 4, while 4 refuses only 2.
  for (const Case c : {Case{3, 2}, Case{3, 3}, Case{4, 2}, Case{6, 2}, Case{6, 3}, Case{6, 4}}) {
    load("infeasible/itest6.mps");
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_IIS_METHOD, c.method), 0);
    // Setting the norm succeeds even where the method cannot use it; the refusal comes from
    // ZKfindIIS.
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_IIS_INFEAS_NORM, c.norm), 0);
    solve_infeasible();
    const ModelData before = snapshot(model);
    EXPECT_EQ(ZKfindIIS(model, 1), ZKERR_NOT_SUPPORTED) << c.method << " " << c.norm;
    EXPECT_EQ(snapshot(model), before) << c.method << " " << c.norm;
  }
}

TEST_F(IisCases, TheBinarySearchesWorkUnderEachNormTheyAccept) {
  struct Case {
    int method;
    int norm;
  };
  for (const Case c : {Case{3, 1}, Case{3, 4}, Case{4, 1}, Case{4, 3}, Case{4, 4}}) {
    load("infeasible/itest6.mps");
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_IIS_METHOD, c.method), 0);
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_IIS_INFEAS_NORM, c.norm), 0);
    solve_infeasible();
    const ModelData before = snapshot(model);
    ASSERT_EQ(ZKfindIIS(model, 3), 0) << c.method << " " << c.norm;
    EXPECT_EQ(snapshot(model), before) << c.method << " " << c.norm;
    SCOPED_TRACE(std::to_string(c.method) + " norm " + std::to_string(c.norm));
    expect_irreducible(read_iis(model), true);
  }
}

TEST_F(IisCases, SufficientRowsLeadAndEachLiftsTheWholeModel) {
  load("infeasible/bgprtr.mps");
  solve_infeasible();
  ASSERT_EQ(ZKfindIIS(model, 5), 0);
  const Iis s = read_iis(model);
  EXPECT_EQ(row_names(s), (std::vector<std::string>{"14", "16", "2", "4", "6"}));
  // The count equals the size of the set, so each of the five rows is sufficient.
  EXPECT_EQ(s.suf_rows, 5);
}

TEST_F(IisCases, WoodinfeGivesOneRowAndItsLowerBound) {
  load("infeasible/woodinfe.mps");
  solve_infeasible();
  ASSERT_EQ(ZKfindIIS(model, 3), 0);
  const Iis s = read_iis(model);
  ASSERT_EQ(s.rows, 1);
  ASSERT_EQ(s.bnds, 1);
  EXPECT_EQ(s.types[0], -1);
  char name[256] = "";
  ZKgetVariableNamej(model, s.cols[0], name);
  const std::string row = row_names(s)[0];
  // The file has two such pairs, and either is a correct answer; what matters is that the row and
  // the bound belong together.
  EXPECT_TRUE((row == "DMOSE" && trimmed(name) == "DMOSE1") ||
              (row == "DWASE" && trimmed(name) == "DWASE1"))
      << row << " " << name;
}

TEST_F(IisCases, FailedSearchesGiveTheModelBackUnchanged) {
  struct Case {
    const char *what;
    int param;
    int value;
    int level;
    int expected;
  };
  const Case cases[] = {
      {"time limit", ZK_IPARAM_IIS_TIME_LIMIT, 0, 1, ZKERR_TIME_LIMIT},
      {"iteration limit", ZK_IPARAM_IIS_ITER_LIMIT, 0, 1, ZKERR_ITERATION_LIMIT},
      {"additive filter", ZK_IPARAM_IIS_METHOD, 2, 1, ZKERR_NOT_SUPPORTED},
      {"level 0", ZK_IPARAM_IIS_METHOD, 0, 0, ZKERR_PARAMETER_OUT_OF_RANGE},
      {"level 16", ZK_IPARAM_IIS_METHOD, 0, 16, ZKERR_PARAMETER_OUT_OF_RANGE},
  };
  // In the two level cases the parameter is only set to a method the search accepts, so the error
  // can come from the level alone: 0 and 16 lie just outside 1 to 15.
  for (const Case &c : cases) {
    load("infeasible/forest6.mps");
    solve_infeasible();
    ASSERT_EQ(ZKsetModelIntParameter(model, c.param, c.value), 0) << c.what;
    const ModelData before = snapshot(model);
    EXPECT_EQ(ZKfindIIS(model, c.level), c.expected) << c.what;
    EXPECT_EQ(snapshot(model), before) << c.what;
  }
}

TEST_F(IisCases, TheNormsFindIrreducibleSets) {
  for (int norm : {1, 2, 3, 4}) {
    load("infeasible/itest6.mps");
    solve_infeasible();
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_IIS_INFEAS_NORM, norm), 0);
    const ModelData before = snapshot(model);
    ASSERT_EQ(ZKfindIIS(model, 3), 0) << "norm " << norm;
    EXPECT_EQ(snapshot(model), before) << "norm " << norm;
    expect_irreducible(read_iis(model), true);
  }
}

TEST_F(IisCases, AMaximizationComesBackAsOne) {
  load("infeasible/galenet.mps");
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_OBJSENSE, -1), 0);
  solve_infeasible();
  const ModelData before = snapshot(model);
  ASSERT_EQ(ZKfindIIS(model, 1), 0);
  EXPECT_EQ(snapshot(model), before);
  // The same rows as for the minimization, since infeasibility does not depend on the objective.
  EXPECT_EQ(row_names(read_iis(model)), (std::vector<std::string>{"D8", "NODE5"}));
}

TEST_F(IisCases, OnlyModelsWithoutAFeasiblePointAreSearched) {
  load("infeasible/galenet.mps");
  EXPECT_EQ(ZKfindIIS(model, 1), ZKERR_INFO_NOT_AVAILABLE);  // never solved
  solve_infeasible();
  ASSERT_EQ(ZKfindIIS(model, 1), 0);
  // Without its two rows the model is feasible: its solve ends optimal.
  char free_row = 'N';
  // The set is read once, before the first row is freed: the loop binds to a member of the
  // temporary result, which keeps that result alive until the loop ends.
  for (int r : read_iis(model).row_list) ZKmodifyConstraintType(model, 1, &r, &free_row);
  int status = 0;
  ASSERT_EQ(ZKoptimize(model, 0, &status), 0);
  ASSERT_TRUE(status == 1 || status == 2) << status;
  // A model solved to a feasible end gets the same code as one never solved.
  EXPECT_EQ(ZKfindIIS(model, 1), ZKERR_INFO_NOT_AVAILABLE);
  EXPECT_EQ(ZKfindIIS(nullptr, 1), ZKERR_NULL_POINTER);
}

// Log routine that appends each piece of text to the std::string registered as its user data; a
// test can clear that string between steps to look at one step's output alone.
int collect(void *, const char *text, void *user_data) {
  *static_cast<std::string *>(user_data) += text;
  return 0;
}

TEST_F(IisCases, TheLogHasHeaderProgressAndSummary) {
  load("infeasible/itest2.mps");
  std::string log;
  ASSERT_EQ(ZKsetModelLogfunc(model, collect, &log), 0);
  solve_infeasible();
  log.clear();
  ASSERT_EQ(ZKfindIIS(model, 1), 0);
  EXPECT_EQ(log, "");  // print level 0
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_IIS_PRINT_LEVEL, 2), 0);
  // Needs no new solve: the first search left the model and its infeasible status usable for a
  // second one.
  ASSERT_EQ(ZKfindIIS(model, 1), 0);
  EXPECT_NE(log.find("IIS finder version ..........: 2.0.11\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Infeasibility norm ..........: L-one (obj)\n"), std::string::npos);
  EXPECT_NE(log.find("Analysis method .............: Deletion Filter\n"), std::string::npos);
  EXPECT_NE(log.find("\nOri. size (m, n, nz ):      9,      4,       17"), std::string::npos);
  EXPECT_NE(log.find("Searching for necessary constraints."), std::string::npos);
  EXPECT_NE(log.find("  4.467e+00"), std::string::npos);  // the elastic optimum 67/15
  EXPECT_NE(log.find("\n\nIsolated 3 IIS constraints.\n"), std::string::npos);
  EXPECT_NE(log.find("\n***  IIS final results    ***\n"), std::string::npos);
  // Emptied so that the heading looked for below can only come from the refused search, which
  // still writes its results block, marked as partial.
  log.clear();
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_IIS_METHOD, 2), 0);
  EXPECT_EQ(ZKfindIIS(model, 1), ZKERR_NOT_SUPPORTED);
  EXPECT_NE(log.find("\n*** IIS (partial) results ***\n"), std::string::npos) << log;
}

}  // namespace
