// Slack elimination from cuts: the worked cases (a slack dropped where its term only weakens the
// cut, replaced by its model row or pool cut otherwise, the slacks of equations, free rows and
// equation cuts, fixed columns, merging and cancellation, a slack naming nothing), and an oracle
// fuzz: identities over random rows and their raw slacks come back as valid structural cuts.
#include "mip/cuts/cut_slack_elimination.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "mip/context/separation_workspace.h"
#include "model/cut_pool.h"
#include "model/solver_model.h"
#include "tests/mip_aid/tiny_mip.h"
#include "tests/mip_aid/validity_oracle.h"

namespace {

struct SlackFixture {
  TinyMip mip;
  SeparationWorkspace ws;
  std::vector<int> positions;
  std::vector<double> dense;

  ~SlackFixture() { divbandb_sepwork_free(&ws); }
  void build(const DenseLp &lp) {
    ASSERT_EQ(mip.build(lp), 0);
    ASSERT_EQ(divbandb_sepwork_init(&ws, &mip.ctx, 0), 1);
    const std::vector<double> residual = mip.residual_rhs();
    std::copy(residual.begin(), residual.end(), ws.row_rhs);
    positions.assign(mip.cols(), -7);
    dense.assign(mip.cols(), 99);
  }
  void add_pool_cut(char sense, std::vector<int> cols, std::vector<double> coefs, double rhs) {
    const int begin[] = {0, static_cast<int>(cols.size())};
    ASSERT_EQ(
        cutpool_add_cuts(mip.model, 1, nullptr, &sense, begin, coefs.data(), cols.data(), &rhs, 0),
        0);
  }
  // Runs the elimination on the cut; returns its result.
  int eliminate(OracleCut *cut, int sense, const std::vector<double> &x) {
    int nnz = static_cast<int>(cut->cols.size());
    const size_t room = std::max<size_t>(mip.cols(), cut->cols.size());
    cut->cols.resize(room);
    cut->coefs.resize(room);
    const int rc = divbandb_cut_eliminate_slacks(&mip.ctx, &ws, &cut->rhs, &nnz, cut->cols.data(),
                                                 cut->coefs.data(), positions.data(), dense.data(),
                                                 sense, x.data());
    cut->cols.resize(nnz);
    cut->coefs.resize(nnz);
    cut->sense = sense > 0 ? 'L' : sense < 0 ? 'G' : 'E';
    return rc;
  }
  static OracleCut cut_of(std::vector<int> cols, std::vector<double> coefs, double rhs) {
    OracleCut c;
    c.cols = std::move(cols);
    c.coefs = std::move(coefs);
    c.rhs = rhs;
    return c;
  }
  bool marks_clear() const {
    for (int j = 0; j < mip.cols(); ++j)
      if (ws.col_scratch[j] != 0) return false;
    return true;
  }
};

// Continuous columns in [0, 10] (the third fixed at 2 when asked) and three rows:
//   row 0:  x0 + 2 x1      <= 6   (L)
//   row 1:  x0 -   x1 + x2 >= 1   (G)
//   row 2:  x1 +   x2      =  3   (E)
//   row 3:  x0 + x1 + x2  free
DenseLp three_rows(bool fix_x2) {
  return DenseLp{{{1, 2, 0}, {1, -1, 1}, {0, 1, 1}, {1, 1, 1}},
                 "LGEN",
                 {6, 1, 3, 0},
                 {0, 0, 0},
                 {0, 0, fix_x2 ? 2.0 : 0.0},
                 {10, 10, fix_x2 ? 2.0 : 10.0},
                 1,
                 "CCC"};
}

struct Expected {
  std::vector<int> cols;
  std::vector<double> coefs;
  double rhs;
};

// A substituted row moves the right-hand side by the rounding of its sums, and only to the side
// where the cut weakens; an equation cut keeps it.
void expect_right_hand_side(int sense, double rhs, double want, const char *name) {
  if (sense == 0) {
    EXPECT_EQ(rhs, want) << name;
    return;
  }
  const double loosened = sense * (rhs - want);
  EXPECT_GE(loosened, 0) << name;
  EXPECT_LE(loosened, 1e-12 * (1 + std::fabs(want))) << name;
}

TEST(CutSlackElimination, WorkedCases) {
  constexpr int n = 3;
  const struct {
    const char *name;
    bool fix_x2;
    std::vector<int> cols;
    std::vector<double> coefs;
    double rhs;
    int sense;
    Expected want;
  } cases[] = {
      // s0 >= 0 with +1 in a <= cut only lowers the left side when dropped.
      {"L slack dropped", false, {2, n + 0}, {1, 3}, 5, 1, {{2}, {1}, 5}},
      // -2 s0 = -2 (6 - x0 - 2 x1): rhs grows by 12, x0 and x1 gain 2 and 4.
      {"L slack substituted", false, {n + 0, 2}, {-2, 1}, 1, 1, {{0, 1, 2}, {2, 4, 1}, 13}},
      // The raw slack of a >= row is never positive: +1 on it in a <= cut is replaced,
      // s1 = 1 - x0 + x1 - x2.
      {"G slack substituted", false, {0, n + 1}, {3, 1}, 4, 1, {{0, 1, 2}, {2, 1, -1}, 3}},
      {"G slack dropped", false, {0, n + 1}, {3, -1}, 4, 1, {{0}, {3}, 4}},
      // A >= cut mirrors the <= cut.
      {"L slack in >= cut substituted", false, {1, n + 0}, {1, 1}, 0, -1, {{0, 1}, {-1, -1}, -6}},
      {"E slack dropped", false, {0, n + 2}, {1, -5}, 2, 1, {{0}, {1}, 2}},
      // A free row's slack has no sign: it is always replaced (s3 = -x0 - x1 - x2).
      {"free slack substituted", false, {n + 3}, {1}, 0, 1, {{0, 1, 2}, {-1, -1, -1}, 0}},
      // An equation cut keeps no freedom for an inequality's slack.
      {"equation cut substitutes", false, {2, n + 0}, {1, 1}, 6, 0, {{0, 1, 2}, {-1, -2, 1}, 0}},
      // Substituted columns merge with the cut's own and cancel to nothing.
      {"cancellation", false, {0, 1, n + 0}, {-1, -2, -1}, -6, 1, {{}, {}, 0}},
      // Fixed x2 = 2: the residual right-hand side of row 1 is -1, x2 is left out.
      {"fixed column of a row", true, {0, n + 1}, {3, 1}, 4, 1, {{0, 1}, {2, 1}, 5}},
  };
  for (const auto &c : cases) {
    SlackFixture f;
    f.build(three_rows(c.fix_x2));
    OracleCut cut = f.cut_of(c.cols, c.coefs, c.rhs);
    const std::vector<double> x = {1, 1, c.fix_x2 ? 2.0 : 1.0};
    EXPECT_EQ(f.eliminate(&cut, c.sense, x), 1) << c.name;
    EXPECT_EQ(cut.cols, c.want.cols) << c.name;
    EXPECT_EQ(cut.coefs, c.want.coefs) << c.name;
    expect_right_hand_side(c.sense, cut.rhs, c.want.rhs, c.name);
    EXPECT_TRUE(f.marks_clear()) << c.name;
  }
}

// Two rows of right-hand sides beyond the int range taken in by multipliers that are no short
// binary fractions and cancel to a cut of right-hand side near 1: the products' rounding (1e-6
// at 1e10) would put the cut past points that meet the rows. The rewritten right-hand side
// never lies below the exact sum 1 + d (b0 - b1) = 1 + d, whatever the multiplier, and stays
// close to it.
TEST(CutSlackElimination, TheRoundingOfLargeRowsThatCancelWeakensTheCut) {
  const double b0 = 10000000001, b1 = 10000000000;
  const DenseLp lp{{{1, 1}, {1, 2}}, "LG", {b0, b1}, {0, 0}, {0, 0}, {2e10, 2e10}, 1, "CC"};
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> multiplier(0.01, 3);
  for (int trial = 0; trial < 200; ++trial) {
    SlackFixture f;
    f.build(lp);
    const double d = multiplier(rng);
    OracleCut cut = f.cut_of({2, 3}, {-d, d}, 1);
    ASSERT_EQ(f.eliminate(&cut, 1, {0, 0}), 1);
    const long double exact = 1.0L + d;
    EXPECT_GE(static_cast<long double>(cut.rhs), exact) << d;
    EXPECT_LE(cut.rhs - (1 + d), 1e-3 * (1 + d)) << d;
  }
}

TEST(CutSlackElimination, PoolCutSlacks) {
  constexpr int n = 3, m = 4;
  const struct {
    const char *name;
    char pool_sense;
    double coef;
    Expected want;
  } cases[] = {
      // Pool cut x0 + x2 <= 5 with x2 fixed at 2: -1 on its slack gives x0 + 2 - 5, the fixed
      // column moving to the right-hand side.
      {"L cut substituted", 'L', -1, {{0, 1}, {1, 1}, 4}},
      {"L cut dropped", 'L', 1, {{1}, {1}, 1}},
      {"G cut substituted", 'G', 1, {{0, 1}, {-1, 1}, -2}},
  };
  for (const auto &c : cases) {
    SlackFixture f;
    f.build(three_rows(true));
    f.add_pool_cut(c.pool_sense, {0, 2}, {1, 1}, 5);
    OracleCut cut = f.cut_of({1, n + m + 0}, {1, c.coef}, 1);
    EXPECT_EQ(f.eliminate(&cut, 1, {1, 1, 2}), 1) << c.name;
    EXPECT_EQ(cut.cols, c.want.cols) << c.name;
    EXPECT_EQ(cut.coefs, c.want.coefs) << c.name;
    expect_right_hand_side(1, cut.rhs, c.want.rhs, c.name);
  }
}

TEST(CutSlackElimination, SlackOfNoRowGivesNoCut) {
  SlackFixture f;
  f.build(three_rows(false));
  OracleCut cut = f.cut_of({0, 3 + 4 + 0}, {1, -1}, 1);
  EXPECT_EQ(f.eliminate(&cut, 1, {1, 1, 1}), 0);
  EXPECT_TRUE(cut.cols.empty());
  EXPECT_TRUE(f.marks_clear());
}

// Any combination of rows written with their raw slacks, sum l_i (a_i x + s_i) = sum l_i b_i,
// holds at every point; read as <= or >= and stripped of its slacks it must stay valid, and at a
// feasible point its violation is never positive.
TEST(CutSlackEliminationFuzz, RowIdentitiesStayValid) {
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    const DenseLp lp = oracle_random_mip(seed, 3, 2, 3);
    const int n = static_cast<int>(lp.costs.size()), m = static_cast<int>(lp.a.size());
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> lambda(-3, 3);
    std::vector<double> coef(n, 0);
    std::vector<int> cols;
    std::vector<double> coefs;
    double rhs = 0;
    for (int i = 0; i < m; ++i) {
      const int l = lambda(rng);
      if (l == 0) continue;
      for (int j = 0; j < n; ++j) coef[j] += l * lp.a[i][j];
      rhs += l * lp.rhs[i];
      cols.push_back(n + i);
      coefs.push_back(l);
    }
    for (int j = 0; j < n; ++j)
      if (coef[j] != 0) {
        cols.push_back(j);
        coefs.push_back(coef[j]);
      }
    for (int sense : {1, -1}) {
      SlackFixture f;
      f.build(lp);
      OracleCut cut = f.cut_of(cols, coefs, rhs);
      const std::vector<double> x(n, 0.5);
      ASSERT_EQ(f.eliminate(&cut, sense, x), 1) << seed;
      for (int j : cut.cols) EXPECT_LT(j, n) << seed;
      const OracleVerdict v = oracle_check_cut(lp, cut, lp.lower, lp.upper);
      EXPECT_TRUE(v.error.empty()) << seed << " " << v.error;
      EXPECT_TRUE(v.valid) << "seed " << seed << " sense " << sense << " excess " << v.excess;
    }
  }
}

}  // namespace
