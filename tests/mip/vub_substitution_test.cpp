// The substitution of simple and variable upper bounds into a row: the readings it refuses, the
// rewrite of linked and unlinked columns (a binary met twice merged into one entry, a fixed
// binary of a complemented link taken at its literal's value), the final scaling, and an oracle
// fuzz: every substituted row holds for all feasible points of random MIPs with
// variable-upper-bound rows.
#include "mip/cuts/vub_substitution.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "mip/context/separation_workspace.h"
#include "tests/mip_aid/tiny_mip.h"
#include "tests/mip_aid/validity_oracle.h"

namespace {

struct Row {
  std::vector<int> cols;
  std::vector<double> coefs;
  double rhs = 0;
};

struct SubstitutionFixture : ::testing::Test {
  TinyMip mip;
  SeparationWorkspace ws;
  std::vector<int> positions;
  std::vector<double> x;

  void TearDown() override { divbandb_sepwork_free(&ws); }
  void build(const DenseLp &lp) {
    ASSERT_EQ(mip.build(lp), 0);
    divbandb_sepwork_free(&ws);
    ws = SeparationWorkspace{};
    ASSERT_EQ(divbandb_sepwork_init(&ws, &mip.ctx, 0), 1);
    positions.assign(mip.cols(), -7);
    x.assign(mip.cols(), 0.0);
  }
  int substitute(Row *row, int direction) {
    int count = static_cast<int>(row->cols.size());
    const int rc = divbandb_substitute_variable_bounds(&mip.ctx, &count, direction,
                                                       row->cols.data(), row->coefs.data(),
                                                       &row->rhs, &ws, x.data(), positions.data());
    row->cols.resize(count);
    row->coefs.resize(count);
    return rc;
  }
};

// y0, y1 binary, x2, x3 continuous in [0, 4], x4 continuous in [0, 1e9]; r0: x2 - 4 y0 <= 0,
// r1: x3 + 4 y1 <= 4 (x3 <= 4 (1 - y1)).
DenseLp linked_mip() {
  return DenseLp{{{-4, 0, 1, 0, 0}, {0, 4, 0, 1, 0}},
                 "LL",
                 {0, 4},
                 {0, 0, 0, 0, 0},
                 {0, 0, 0, 0, 0},
                 {1, 1, 4, 4, 1e9},
                 1,
                 "BBCCC"};
}

TEST_F(SubstitutionFixture, RefusedReadingsLeaveTheRowAsItIs) {
  build(linked_mip());
  const struct {
    const char *name;
    Row row;
    int direction, expected;
  } table[] = {
      {"binaries only, <=", {{0, 1}, {1, 1}, 1}, 1, kVubUnusableLess},
      {"binaries only, >=", {{0, 1}, {1, 1}, 1}, -1, kVubUnusableGreater},
      {"huge upper bound on the side of the reading", {{0, 4}, {1, -1}, 1}, 1, kVubUnusableLess},
      {"huge upper bound, read as >=", {{0, 4}, {1, 1}, 1}, -1, kVubUnusableGreater},
      {"no entry kept", {{2}, {1}, 3}, 1, kVubUnusableLess},
  };
  for (const auto &c : table) {
    Row row = c.row;
    EXPECT_EQ(substitute(&row, c.direction), c.expected) << c.name;
    EXPECT_EQ(row.cols, c.row.cols) << c.name;
    EXPECT_EQ(row.coefs, c.row.coefs) << c.name;
    EXPECT_EQ(row.rhs, c.row.rhs) << c.name;
  }
}

TEST_F(SubstitutionFixture, ColumnsGoToTheirBoundsOrVariableBounds) {
  build(linked_mip());
  ws.vub_link[2] = 0 + 1;      // x2 <= 4 y0
  ws.vub_link[3] = 5 + 1 + 1;  // x3 <= 4 (1 - y1)
  const struct {
    const char *name;
    Row row;
    std::vector<double> point;
    Row expected;
  } table[] = {
      // x2's literal y0 is 0 at the point: a positive term goes to its lower bound x2 >= 0.
      {"positive term at its lower bound, then scaled",
       {{1, 2}, {0.5, 0.25}, 1},
       {0, 0, 1, 0, 0},
       {{1}, {1}, 2}},
      {"negative linked terms of one binary merge",
       {{2, 0, 2}, {-1, 2, -1}, 0},
       {0.5, 0, 2, 0, 0},
       {{0}, {-6}, 0}},
      {"complemented link of a negative term",
       {{3, 0}, {-1, 1}, 0},
       {0, 0, 0, 1, 0},
       {{1, 0}, {4, 1}, 4}},
      {"positive term keeps its link near one: x2 >= 4 y0 - 4",
       {{2, 1}, {1, 1}, 3},
       {0.95, 0, 0, 0, 0},
       {{0, 1}, {4, 1}, 7}},
      {"positive term with its literal far from one: lower bound",
       {{2, 1}, {1, 1}, 3},
       {0.5, 0, 0, 0, 0},
       {{1}, {1}, 3}},
  };
  for (const auto &c : table) {
    Row row = c.row;
    x = c.point;
    ASSERT_EQ(substitute(&row, 1), kVubSubstituted) << c.name;
    EXPECT_EQ(row.cols, c.expected.cols) << c.name;
    EXPECT_EQ(row.coefs, c.expected.coefs) << c.name;
    EXPECT_DOUBLE_EQ(row.rhs, c.expected.rhs) << c.name;
  }
  for (int j = 0; j < mip.cols(); ++j) EXPECT_EQ(ws.col_scratch[j], 0) << j;
}

// A fixed binary behind a complemented link: x3 <= 4 (1 - y1) with y1 fixed at 0 is x3 <= 4,
// so y0 - x3 <= 0 becomes y0 <= 4: the term goes to the right-hand side at the literal's value
// 1 - 0, not at the binary's bound 0 (which would give y0 <= 0 and cut off y0 = 1, x3 = 4).
TEST_F(SubstitutionFixture, FixedBinaryOfAComplementedLinkTakesTheLiteralValue) {
  DenseLp lp = linked_mip();
  lp.upper[1] = 0;
  build(lp);
  ws.vub_link[3] = 5 + 1 + 1;
  Row row{{3, 0}, {-1, 1}, 0};
  ASSERT_EQ(substitute(&row, 1), kVubSubstituted);
  EXPECT_EQ(row.cols, std::vector<int>({0}));
  EXPECT_EQ(row.coefs, std::vector<double>({1}));
  EXPECT_DOUBLE_EQ(row.rhs, 4);
  OracleCut cut{row.cols, row.coefs, 'L', row.rhs};
  EXPECT_TRUE(oracle_check_cut(lp, cut, lp.lower, lp.upper).valid);
}

// Random MIPs: binaries y_k, continuous x_k in [0, u_k] with x_k <= u_k y_k or
// x_k <= u_k (1 - y_k) as rows, and random rows over all columns. Every row, in both readings,
// substituted at a random point, must hold for every feasible point.
TEST(VubSubstitutionFuzz, SubstitutedRowsHoldForEveryFeasiblePoint) {
  int checked = 0;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    std::mt19937 gen(seed);
    std::uniform_int_distribution<int> coef(-4, 4), ub(1, 5), coin(0, 1);
    const int k = 3, n = 2 * k + 1;  // y_0..y_2, x_3..x_5, one general integer z_6 in [0, 3]
    DenseLp lp;
    lp.var_types = std::string(k, 'B') + std::string(k, 'C') + "I";
    lp.costs.assign(n, 0);
    lp.lower.assign(n, 0);
    lp.upper.assign(n, 1);
    lp.upper[n - 1] = 3;
    std::vector<int> links(n, 0);
    for (int i = 0; i < k; ++i) {
      const double u = ub(gen);
      lp.upper[k + i] = u;
      std::vector<double> row(n, 0);
      row[k + i] = 1;
      const bool complement = coin(gen);
      row[i] = complement ? u : -u;
      lp.a.push_back(row);
      lp.types += 'L';
      lp.rhs.push_back(complement ? u : 0);
      links[k + i] = complement ? n + i + 1 : i + 1;
    }
    for (int r = 0; r < 2; ++r) {
      std::vector<double> row(n);
      for (double &v : row) v = coef(gen);
      lp.a.push_back(row);
      lp.types += coin(gen) ? 'L' : 'G';
      lp.rhs.push_back(coef(gen) + 2);
    }
    TinyMip mip;
    ASSERT_EQ(mip.build(lp), 0);
    SeparationWorkspace ws;
    ASSERT_EQ(divbandb_sepwork_init(&ws, &mip.ctx, 0), 1);
    for (int j = 0; j < n; ++j) ws.vub_link[j] = links[j];
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<double> x(n);
    for (int j = 0; j < n; ++j) x[j] = lp.upper[j] * unit(gen);
    std::vector<int> pos(n);
    for (int r = k; r < static_cast<int>(lp.a.size()); ++r) {
      for (int direction : {1, -1}) {
        Row row;
        for (int j = 0; j < n; ++j)
          if (lp.a[r][j] != 0) row.cols.push_back(j), row.coefs.push_back(lp.a[r][j]);
        row.rhs = lp.rhs[r];
        const bool as_written = (lp.types[r] == 'L') == (direction == 1);
        if (!as_written) continue;
        int count = static_cast<int>(row.cols.size());
        if (divbandb_substitute_variable_bounds(&mip.ctx, &count, direction, row.cols.data(),
                                                row.coefs.data(), &row.rhs, &ws, x.data(),
                                                pos.data()) != kVubSubstituted)
          continue;
        OracleCut cut;
        cut.cols.assign(row.cols.begin(), row.cols.begin() + count);
        cut.coefs.assign(row.coefs.begin(), row.coefs.begin() + count);
        cut.sense = direction == 1 ? 'L' : 'G';
        cut.rhs = row.rhs;
        const OracleVerdict v = oracle_check_cut(lp, cut, lp.lower, lp.upper);
        ++checked;
        EXPECT_TRUE(v.error.empty()) << v.error;
        EXPECT_TRUE(v.valid) << "seed " << seed << " row " << r << " excess " << v.excess;
      }
    }
    divbandb_sepwork_free(&ws);
  }
  EXPECT_GT(checked, 20);
}

}  // namespace
