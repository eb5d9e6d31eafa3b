// Shortening a packing row by an equation it nearly holds: the rewritten row must keep the
// optimum of the model (brute force), both sparse copies must agree, and the marks must be clear
// on every return.
#include "mippresolve/mip_clique_substitution.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "mippresolve/gub_refresh.h"
#include "tests/mip/gub_rows_fixture.h"

namespace {

constexpr int kMark = 5;   // the caller's mark of R's matched columns
constexpr int kOther = 7;  // a mark of another row's match

struct EqualityCliqueFixture : GubRowsFixture {
  void load_model(const DenseLp &model) {
    fresh();
    load(model);
    const int n = static_cast<int>(model.costs.size()), m = static_cast<int>(model.a.size());
    lp().col_class.assign(n + 1, 1);
    mip.ip.int_map.resize(static_cast<size_t>(n + m + 1), -1);
    ctx().graph = nullptr;
    std::vector<int> work(static_cast<size_t>(n) + 1, 0);
    int status = 0;
    ASSERT_EQ(mipgub_refresh_lp_data(&ctx(), nullptr, work.data(), &status), 0);
    marks.assign(static_cast<size_t>(n), 0);
  }
  // Matches R (row r) against E (row e) as the clique builder would: R's columns that E holds
  // get kMark, E's other columns kOther, and the signs are R's literals.
  MipEqualityCliqueOutcome substitute(int e, int r, int row_only = 0) {
    const SparseMatrix *rw = lp().row_matrix;
    std::map<int, int> sign_in_r;
    const int orient_r = lp().row_class[r] == kRowSetPackingReversed ? -1 : 1;
    for (int p = rw->start[r]; p < rw->start[r + 1]; ++p)
      if (rw->value[p] != 0.0) sign_in_r[rw->index[p]] = orient_r * rw->value[p] > 0 ? 1 : -1;
    cols.clear();
    coefs.clear();
    signs.clear();
    int shared = 0, live = 0;
    const int orient_e = lp().row_class[e] == kRowSetPackingReversed ? -1 : 1;
    for (int p = rw->start[e]; p < rw->start[e + 1]; ++p) {
      const int j = rw->index[p];
      cols.push_back(j);
      coefs.push_back(rw->value[p]);
      live += rw->value[p] != 0.0;
      const auto in_r = sign_in_r.find(j);
      signs.push_back(in_r == sign_in_r.end() ? 0 : in_r->second);
      if (in_r == sign_in_r.end()) {
        marks[j] = other_mark;
      } else {
        marks[j] = kMark;
        shared += in_r->second * (orient_e * rw->value[p] > 0 ? 1 : -1) > 0;
      }
    }
    std::vector<int> candidate_rows{r};
    work.assign(cols.size(), -1);
    MipEqualityClique in;
    in.e_row = e;
    in.r_row = r;
    in.shared = shared;
    in.live = live;
    in.count = static_cast<int>(cols.size());
    in.cols = cols.data();
    in.coefs = coefs.data();
    in.signs = signs.data();
    in.marks = marks.data();
    in.mark = kMark;
    in.candidate_rows = candidate_rows.data();
    in.candidate = 0;
    in.work = work.data();
    in.row_only = row_only;
    MipEqualityCliqueOutcome out;
    mipgub_substitute_equality_clique(&ctx(), &counters(), in, &out);
    retired = candidate_rows[0];
    return out;
  }
  bool marks_clear() const {
    for (int m : marks)
      if (m != 0) return false;
    return true;
  }
  std::vector<int> marks, work, signs;
  std::vector<int> cols;
  std::vector<double> coefs;
  int retired = 0;
  int other_mark = kOther;  // the mark of E's columns outside R
};

// E over columns 0 .. e_size - 1 and `outside` more (z, ...), R over the first r_shared of E's
// columns (with R's literal of column 0 complemented when `opposite`) and y (the last column).
DenseLp equation_and_row(int e_size, int r_shared, char e_type, bool opposite, int outside) {
  const int n = e_size + outside + 1;
  std::vector<double> e(n, 0.0), r(n, 0.0);
  for (int j = 0; j < e_size + outside; ++j) e[j] = 1;
  for (int j = 0; j < r_shared; ++j) r[j] = 1;
  r[n - 1] = 1;
  double r_rhs = 1;
  if (opposite) {
    r[0] = -1;
    r_rhs = 0;
  }
  std::vector<double> costs(n);
  for (int j = 0; j < n; ++j) costs[j] = -1.0 - (j % 3);
  std::string types;
  types += e_type;
  types += 'L';
  return binaries({e, r}, types, {1, r_rhs}, costs);
}

TEST_F(EqualityCliqueFixture, ARowHoldingAllButOneLiteralOfAnEquationLosesThem) {
  // E = x0 + ... + x9 + z = 1, R = x0 + ... + x9 + y <= 1: R becomes y - z <= 0, whether
  // another row matched z (a positive mark) or none did (mark 0).
  for (const int z_mark : {kOther, 0}) {
    load_model(equation_and_row(10, 10, 'E', false, 1));
    const int before = counters().nnz;
    other_mark = z_mark;
    const MipEqualityCliqueOutcome out = substitute(0, 1);
    EXPECT_EQ(out.matched, 1) << z_mark;
    ASSERT_EQ(out.rewritten, 1) << z_mark;
    EXPECT_EQ(out.code, kSubstitutedCliqueCode);
    EXPECT_EQ(row(1), (std::map<int, double>{{10, -1}, {11, 1}})) << z_mark;
    EXPECT_EQ(ctx().rhs[1], 0);
    EXPECT_EQ(lp().row_class[1], kRowInteger);
    EXPECT_EQ(counters().nnz, before - 9);
    EXPECT_EQ(retired, -1 - 1 - lp().row_count);
    EXPECT_TRUE(marks_clear());
    // The entries stay ordered by column.
    const SparseMatrix *rw = lp().row_matrix;
    EXPECT_LT(rw->index[rw->start[1]], rw->index[rw->start[1] + 1]);
    EXPECT_EQ(consistency(), "") << z_mark;
    EXPECT_EQ(round_trip(kPassChanged), "") << z_mark;
  }
}

TEST_F(EqualityCliqueFixture, WithoutTheWholePatternNothingIsRewritten) {
  const struct {
    const char *name;
    char e_type;
    bool opposite;
    int outside;
    int matched;
  } cases[] = {
      {"an inequality E", 'L', false, 1, 0},
      {"an opposite literal stops the scan", 'E', true, 1, 0},
      {"two literals of E outside R", 'E', false, 2, 1},
  };
  for (const auto &c : cases) {
    load_model(equation_and_row(9, 9, c.e_type, c.opposite, c.outside));
    const std::map<int, double> r_before = row(1);
    const MipEqualityCliqueOutcome out = substitute(0, 1);
    EXPECT_EQ(out.matched, c.matched) << c.name;
    EXPECT_EQ(out.rewritten, 0) << c.name;
    EXPECT_EQ(row(1), r_before) << c.name;
    EXPECT_TRUE(marks_clear()) << c.name;
  }
}

TEST_F(EqualityCliqueFixture, RowOnlyModeWritesEveryOutsideLiteral) {
  // Two literals of E outside R: in row-only mode R takes both; the column-wise copy is rebuilt
  // by the caller.
  load_model(equation_and_row(9, 9, 'E', false, 2));
  const MipEqualityCliqueOutcome out = substitute(0, 1, 1);
  ASSERT_EQ(out.rewritten, 1);
  EXPECT_EQ(row(1), (std::map<int, double>{{9, -1}, {10, -1}, {11, 1}}));
  ASSERT_TRUE(presolve_rebuild_colwise(&lp()));
  EXPECT_EQ(consistency(), "");
  EXPECT_EQ(round_trip(kPassChanged), "");
}

}  // namespace
