// The rows of semicontinuous variables and sets: on small fixtures a point of the members is in
// the set's meaning exactly when some assignment of the new binaries satisfies the rows
// (members with negative lower bounds and bounds beyond the big M among them); the rows word for
// word; the sets that write nothing; the load's step once per model, on a working copy only.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "model/lent_structures.h"
#include "nlp/convexr_sets.h"
#include "nlp/nlp_params.h"
#include "tests/support/relax_routine_fixture.h"

namespace {

struct SetRowsTest : RelaxRoutineTest {
  // x1 .. x4 with the given bounds; the model's sets and semicontinuous variables are loaded.
  void members(const std::vector<std::pair<double, double>> &bounds) {
    renew_model();
    load({"x0"});
    for (size_t j = 0; j < bounds.size(); ++j)
      bound(static_cast<int>(j) + 1, bounds[j].first, bounds[j].second);
  }
  void one_set(char type, const std::vector<int> &cols, int card = 0) {
    const int begins[2] = {0, static_cast<int>(cols.size())};
    ASSERT_EQ(ZKloadSETSData(model, 1, &type, &card, begins, cols.data()), 0);
  }
  // Whether the rows from `first` hold at the members' point for some assignment of the binaries
  // from kVars on.
  bool rows_hold(int32_t first, const std::vector<double> &point) {
    const int32_t n = vars().count;
    std::vector<double> x(static_cast<size_t>(n), 0.0);
    for (size_t j = 0; j < point.size(); ++j) x[j + 1] = point[j];
    const int32_t binaries = n - kVars;
    for (int64_t mask = 0; mask < (int64_t{1} << binaries); ++mask) {
      for (int32_t k = 0; k < binaries; ++k) x[kVars + k] = (mask >> k) & 1;
      double value = 0;
      if (relaxation_oracle::violated_row(model, first, x, &value) < 0) return true;
    }
    return false;
  }
  // Every grid point of the members' boxes (their ends, 0, halves and quarters): in the meaning
  // exactly when the rows hold. "" or the first point that differs.
  std::string same_meaning(int32_t first, int members,
                           const std::function<bool(const std::vector<double> &)> &meaning) {
    std::vector<std::vector<double>> grid(static_cast<size_t>(members));
    for (int j = 0; j < members; ++j) {
      const double lo = vars().lower[j + 1], hi = vars().upper[j + 1];
      for (double t : {lo, 0.5 * lo, 0.0, 0.25 * hi, 0.5 * hi, hi})
        if (lo <= t && t <= hi) grid[j].push_back(t);
    }
    std::vector<size_t> at(static_cast<size_t>(members), 0);
    for (;;) {
      std::vector<double> p;
      for (int j = 0; j < members; ++j) p.push_back(grid[j][at[j]]);
      if (rows_hold(first, p) != meaning(p)) {
        std::string out = meaning(p) ? "cut off:" : "let in:";
        for (double t : p) out += ' ' + std::to_string(t);
        return out + " [" + rows_from(first) + "]";
      }
      int j = 0;
      while (j < members && ++at[j] == grid[j].size()) at[j++] = 0;
      if (j == members) return "";
    }
  }
};

int nonzeros(const std::vector<double> &p) {
  int n = 0;
  for (double t : p) n += t != 0;
  return n;
}

TEST_F(SetRowsTest, RowsHoldExactlyTheSetsMeaning) {
  struct Case {
    const char *name;
    char type;
    int card;
    std::vector<std::pair<double, double>> bounds;
    std::function<bool(const std::vector<double> &)> meaning;
  };
  const auto at_most = [](int k) {
    return [k](const std::vector<double> &p) { return nonzeros(p) <= k; };
  };
  const auto adjacent = [](const std::vector<double> &p) {
    int first = -1, last = -1;
    for (int j = 0; j < static_cast<int>(p.size()); ++j)
      if (p[j] != 0) {
        if (first < 0) first = j;
        last = j;
      }
    return first < 0 || last - first <= 1;
  };
  const Case cases[] = {
      {"SOS1", 1, 0, {{0, 3}, {0, 2}, {0, 5}}, at_most(1)},
      {"SOS1 negative", 1, 0, {{-2, 3}, {-4, 0}, {0, 5}}, at_most(1)},
      {"SOS1 beyond M", 1, 0, {{0, 2e5}, {0, 3e5}}, at_most(1)},
      {"SOS1 infinite", 1, 0, {{0, 1e30}, {-1e30, 0}}, at_most(1)},
      {"cardinality 2", 4, 2, {{0, 1}, {-1, 1}, {0, 4}, {-3, 0}}, at_most(2)},
      {"cardinality 0", 4, 0, {{0, 1}, {-1, 1}}, at_most(0)},
      {"cardinality 0 of one", 4, 0, {{-1, 1}}, at_most(0)},
      {"SOS2 of three", 2, 0, {{0, 3}, {0, 2}, {0, 5}}, adjacent},
      {"SOS2 of four", 2, 0, {{0, 3}, {-2, 2}, {-1, 5}, {0, 2e5}}, adjacent},
  };
  for (const Case &c : cases) {
    members(c.bounds);
    std::vector<int> cols;
    for (size_t j = 0; j < c.bounds.size(); ++j) cols.push_back(static_cast<int>(j) + 1);
    one_set(c.type, cols, c.card);
    const int32_t first = list(1)->num_rows;
    ASSERT_EQ(convexr_semicont_sos_rows(model), 0) << c.name;
    // A point beyond the big M (the infinite bounds' stand-in) is left out on purpose.
    if (std::string(c.name) == "SOS1 infinite") {
      bound(1, 0, 1e5);
      bound(2, -1e5, 0);
    }
    EXPECT_EQ(same_meaning(first, static_cast<int>(c.bounds.size()), c.meaning), "") << c.name;
  }
}

TEST_F(SetRowsTest, SemicontinuousVariablesAreZeroOrWithinTheirRange) {
  struct Case {
    double l, u;
  } cases[] = {{2, 5}, {0, 5}, {1, 2e5}, {1e5, 3e5}};
  for (const Case &c : cases) {
    members({{0, c.u}});
    const int col = 1;
    ASSERT_EQ(ZKloadSemiContData(model, 1, &col, &c.l, &c.u), 0);
    bound(1, 0, c.u);
    const int32_t first = list(1)->num_rows;
    ASSERT_EQ(convexr_semicont_sos_rows(model), 0);
    EXPECT_EQ(list(1)->num_rows, first + 2);
    EXPECT_EQ(vars().types[kVars], 'B');
    for (double x : {0.0, 0.5 * c.l, c.l, 0.5 * (c.l + c.u), c.u}) {
      const bool inside = x == 0 || (c.l <= x && x <= c.u);
      EXPECT_EQ(rows_hold(first, {x}), inside) << c.l << ' ' << c.u << " at " << x;
    }
  }
}

// The rows' words; an infinite bound takes the big M (100000 by default).
TEST_F(SetRowsTest, RowsWordForWord) {
  members({{0, 1e30}});
  const int col = 1;
  const double l = 0, u = 1e30;
  ASSERT_EQ(ZKloadSemiContData(model, 1, &col, &l, &u), 0);
  bound(1, 0, 1e30);
  int32_t first = list(1)->num_rows;
  ASSERT_EQ(convexr_semicont_sos_rows(model), 0);
  EXPECT_EQ(rows_from(first), "x1 0 x8 * - G; x1 100000 x8 * - L");
  EXPECT_EQ(list(1)->code[list(1)->row_begin[first] + 3], -8);  // the number 0 by its code

  members({{0, 3}, {0, 2}, {0, 5}});
  one_set(2, {1, 2, 3});
  first = list(1)->num_rows;
  ASSERT_EQ(convexr_semicont_sos_rows(model), 0);
  EXPECT_EQ(rows_from(first),
            "x1 3 x8 * - L; x2 3 x8 * - 5 x9 * - L; x3 5 x9 * - L; -1 x8 + x9 + L");

  members({{-2, 3}, {0, 2}});
  one_set(1, {1, 2});
  first = list(1)->num_rows;
  ASSERT_EQ(convexr_semicont_sos_rows(model), 0);
  EXPECT_EQ(rows_from(first), "x1 3 x8 * - L; x1 -2 x8 * - G; x2 2 x9 * - L; -1 x8 + x9 + L");

  members({{0, 1}, {0, 4}});
  one_set(3, {1, 2});
  first = list(1)->num_rows;
  ASSERT_EQ(convexr_semicont_sos_rows(model), 0);
  EXPECT_EQ(rows_from(first), "-1 x1 + x2 + L");
  EXPECT_EQ(vars().types[1], 'B');
  EXPECT_EQ(vars().types[2], 'B');
  EXPECT_EQ(vars().count, kVars);

  members({{0, 1}, {0, 4}});
  one_set(4, {1, 2}, 0);
  first = list(1)->num_rows;
  ASSERT_EQ(convexr_semicont_sos_rows(model), 0);
  EXPECT_EQ(rows_from(first), "x1 1 x8 * - L; x2 4 x9 * - L; 0 x8 + x9 + L");
}

TEST_F(SetRowsTest, SetsThatRestrictNothingWriteNoRows) {
  struct Case {
    char type;
    std::vector<int> cols;
    int card;
  } cases[] = {{1, {1}, 0}, {3, {1}, 0}, {4, {1, 2}, 2}, {4, {1, 2}, 5}, {2, {1, 2}, 0}};
  for (const Case &c : cases) {
    members({{0, 1}, {0, 1}});
    one_set(c.type, c.cols, c.card);
    const int32_t rows = list(1)->num_rows, count = vars().count;
    ASSERT_EQ(convexr_semicont_sos_rows(model), 0);
    EXPECT_EQ(list(1)->num_rows, rows) << int(c.type);
    EXPECT_EQ(vars().count, count) << int(c.type);
    EXPECT_EQ(vars().types[1], 'C') << int(c.type);
  }
}

// The load writes the rows into a working copy of the global optimizer that holds the sets while
// it is loaded, once: a second pass of the step adds nothing. A model of the caller gets none.
TEST_F(SetRowsTest, TheLoadWritesTheRowsOnceIntoAWorkingCopy) {
  members({{0, 3}, {0, 2}});
  one_set(1, {1, 2});
  for (int working : {0, 1}) {
    int error = 0;
    SolverModel *copy = ZKcreateModel(env, &error);
    ASSERT_EQ(error, 0);
    ASSERT_EQ(model_lend_sets_and_semicont(model, copy, kVars), 0);
    copy->nlp_params->internal_use = working;
    ASSERT_EQ(ZKsetModelIntParameter(copy, ZK_IPARAM_NLP_LINEARZ, 1), 0);
    CodeModel m;
    m.num_vars = kVars;
    m.lower.assign(kVars, 0);
    m.upper.assign(kVars, 3);
    m.start.assign(kVars, 1);
    m.var_types = "CCCCCCCC";
    m.objective(parse_code("x1 x2 +", &m.numbers));
    m.constraint('L', parse_code("x1 x2 *", &m.numbers));
    ASSERT_EQ(m.load(copy), 0);
    const int32_t rows = copy->nlp_code->lists[1]->num_rows;
    EXPECT_EQ(rows, working ? 4 : 1);
    EXPECT_EQ(copy->nlp_code->vars.count, working ? kVars + 2 : kVars);
    ASSERT_EQ(convexr_sets_on_load(copy), 0);
    EXPECT_EQ(copy->nlp_code->lists[1]->num_rows, rows);
    ZKdeleteModel(&copy);
  }
}

// Memory refused at any step ends the writer with 2001 (the load then fails as a whole).
TEST_F(SetRowsTest, MemoryRunningOutEndsTheWriter) {
  int refused = 0;
  for (int nth = 1; nth < 200; ++nth) {
    members({{-1, 3}, {0, 2}, {0, 5}});
    one_set(2, {1, 2, 3});
    vars().capacity = vars().count;
    list(1)->code_capacity = list(1)->code_len;
    list(1)->row_capacity = list(1)->num_rows;
    int rc = 0;
    {
      const RefusingHeap heap(nth);
      rc = convexr_semicont_sos_rows(model);
    }
    if (rc == 0) break;
    ++refused;
    EXPECT_EQ(rc, ZKERR_OUT_OF_MEMORY) << nth;
  }
  EXPECT_GT(refused, 0);
}

}  // namespace
