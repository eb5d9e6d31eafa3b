// The interior-point solver on quadratic and conic programs worked out by hand: quadratic
// objectives and rows, quadratic and rotated cones, bounds on cone members, infeasible and
// unbounded programs, models that are not convex and bad input; and the cone algebra the
// iterations rest on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "ext/barrier/cone_algebra.h"
#include "ext/barrier/conic_form.h"
#include "ext/barrier/ipm.h"
#include "tests/ext/barrier/test_lp.h"

namespace {

using barrier::IpmStatus;
using barriertest::kInf;

struct Term {
  int row, col1, col2;
  double coef;
};

struct Cone {
  char type;
  std::vector<int> cols;
};

// A program given by dense rows, quadratic terms (those of one row given together) and cones.
struct Program {
  std::vector<std::vector<double>> rows;
  std::vector<double> row_lower, row_upper;
  std::vector<double> cost, col_lower, col_upper;
  std::vector<Term> terms;
  std::vector<Cone> cones;
  double objective_factor = 1.0;

  barrier::IpmResult solve() const {
    barriertest::Lp lp;
    lp.start.push_back(0);
    for (size_t j = 0; j < cost.size(); ++j) {
      for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i][j] != 0.0) {
          lp.index.push_back(static_cast<int>(i));
          lp.value.push_back(rows[i][j]);
        }
      lp.start.push_back(static_cast<int>(lp.index.size()));
    }
    lp.cost = cost;
    lp.col_lower = col_lower;
    lp.col_upper = col_upper;
    lp.row_lower = row_lower;
    lp.row_upper = row_upper;
    std::vector<int> block_row, block_start, block_len, col1, col2, begin, len, members;
    std::vector<double> coef;
    std::vector<char> types;
    for (size_t t = 0; t < terms.size(); ++t) {
      if (t == 0 || terms[t].row != terms[t - 1].row) {
        block_row.push_back(terms[t].row);
        block_start.push_back(static_cast<int>(t));
        block_len.push_back(0);
      }
      ++block_len.back();
      col1.push_back(terms[t].col1);
      col2.push_back(terms[t].col2);
      coef.push_back(terms[t].coef);
    }
    for (const Cone &cone : cones) {
      types.push_back(cone.type);
      begin.push_back(static_cast<int>(members.size()));
      len.push_back(static_cast<int>(cone.cols.size()));
      members.insert(members.end(), cone.cols.begin(), cone.cols.end());
    }
    barrier::QuadraticData q;
    q.num_blocks = static_cast<int>(block_row.size());
    q.block_row = block_row.data();
    q.block_start = block_start.data();
    q.block_len = block_len.data();
    q.col1 = col1.data();
    q.col2 = col2.data();
    q.coef = coef.data();
    q.objective_factor = objective_factor;
    barrier::ConeData c;
    c.num_cones = static_cast<int>(types.size());
    c.type = types.data();
    c.begin = begin.data();
    c.len = len.data();
    c.cols = members.data();
    return barrier::solve(lp.view(), q, c, {});
  }
};

struct HandCase {
  const char *name;
  Program program;
  std::vector<double> x;
  std::vector<double> y;  // empty: not checked
  double objective;
};

const double kRoot2 = std::sqrt(2.0);

// Quadratic objectives and rows (a term (i, i, q) is 0.5 q x_i^2, a term (i, j, q) is q x_i x_j):
// - min x^2 + y^2 - 2x - 4y  s.t.  x + y <= 1: the point of the half-plane nearest (1, 2) is
//   (0, 1); objective -3; the row's multiplier solves (-2, -2) = y (1, 1).
// - min x^2 + xy + y^2 - 3x over x, y >= 0: y's bound holds, 2x = 3; objective -2.25.
// - max 4x - x^2 (costs and objective block given negated, as for a maximised model): x = 2.
// - min -x - y  s.t.  x^2 + y^2 <= 2: (1, 1), objective -2, multiplier -1/2.
// - min x + y  s.t.  -x^2 - y^2 >= -2: (-1, -1), objective -2, multiplier 1/2.
// - min x^2 + y^2 - 4x - 4y  s.t.  x^2 + y^2 <= 2: (2, 2) projected onto the disc is (1, 1);
//   objective -6, multiplier -1.
const HandCase kQuadraticCases[] = {
    {"projection onto a half-plane",
     {{{1, 1}},
      {-kInf},
      {1},
      {-2, -4},
      {-kInf, -kInf},
      {kInf, kInf},
      {{-1, 0, 0, 2}, {-1, 1, 1, 2}},
      {}},
     {0, 1},
     {-2},
     -3},
    {"cross term against a bound",
     {{}, {}, {}, {-3, 0}, {0, 0}, {kInf, kInf}, {{-1, 0, 0, 2}, {-1, 0, 1, 1}, {-1, 1, 1, 2}}, {}},
     {1.5, 0},
     {},
     -2.25},
    {"maximised concave objective",
     {{}, {}, {}, {-4}, {0}, {10}, {{-1, 0, 0, -2}}, {}, -1.0},
     {2},
     {},
     -4},
    {"convex quadratic row",
     {{{0, 0}},
      {-kInf},
      {2},
      {-1, -1},
      {-kInf, -kInf},
      {kInf, kInf},
      {{0, 0, 0, 2}, {0, 1, 1, 2}},
      {}},
     {1, 1},
     {-0.5},
     -2},
    {"concave row with a lower bound",
     {{{0, 0}},
      {-2},
      {kInf},
      {1, 1},
      {-kInf, -kInf},
      {kInf, kInf},
      {{0, 0, 0, -2}, {0, 1, 1, -2}},
      {}},
     {-1, -1},
     {0.5},
     -2},
    {"quadratic objective and row",
     {{{0, 0}},
      {-kInf},
      {2},
      {-4, -4},
      {-kInf, -kInf},
      {kInf, kInf},
      {{-1, 0, 0, 2}, {-1, 1, 1, 2}, {0, 0, 0, 2}, {0, 1, 1, 2}},
      {}},
     {1, 1},
     {-1},
     -6},
};

// Cones (columns t, x, y, ... in the order given):
// - min t  s.t.  (t, x, y) quadratic cone, x + y = 2: x = y = 1, t = sqrt 2; the cone's dual
//   (1, -y, -y) lies on its boundary, so y = 1/sqrt 2.
// - the same with x + y = -2 and x >= 0: x = 0, y = -2, t = 2; complementarity with the dual
//   (1, s_x, -y) gives y = -1.
// - min x + y  s.t.  (x, y, z) rotated cone, z fixed at 1: 2xy >= 1, x = y = 1/sqrt 2.
// - min x + 2y  s.t.  (x, y, z) rotated cone, z = 2 by a row: xy >= 2, x = 2, y = 1, objective 4;
//   the dual (1, 2, -y) on the cone's boundary with b'y = 4 gives y = 2.
// - min x + t  s.t.  x = 1, |y| <= t, y fixed at 3: the cone's columns meet no row, t = 3.
// - min t1 + t2  s.t.  |x1| <= t1, |(x2, x3)| <= t2, x1 + x2 = 3, x3 = 4: |3 - x2| +
//   sqrt(x2^2 + 16) falls until x2 = 3, so x1 = 0, t2 = 5.
const HandCase kConeCases[] = {
    {"norm of a point on a line",
     {{{0, 1, 1}},
      {2},
      {2},
      {1, 0, 0},
      {-kInf, -kInf, -kInf},
      {kInf, kInf, kInf},
      {},
      {{'Q', {0, 1, 2}}}},
     {kRoot2, 1, 1},
     {1 / kRoot2},
     kRoot2},
    {"bounded cone member",
     {{{0, 1, 1}},
      {-2},
      {-2},
      {1, 0, 0},
      {0, 0, -kInf},
      {kInf, kInf, kInf},
      {},
      {{'Q', {0, 1, 2}}}},
     {2, 0, -2},
     {-1},
     2},
    {"rotated cone with a fixed member",
     {{}, {}, {}, {1, 1, 0}, {0, 0, 1}, {kInf, kInf, 1}, {}, {{'R', {0, 1, 2}}}},
     {1 / kRoot2, 1 / kRoot2, 1},
     {},
     kRoot2},
    {"rotated cone and a row",
     {{{0, 0, 1}}, {2}, {2}, {1, 2, 0}, {0, 0, -kInf}, {kInf, kInf, kInf}, {}, {{'R', {0, 1, 2}}}},
     {2, 1, 2},
     {2},
     4},
    {"cone whose columns meet no row",
     {{{1, 0, 0}}, {1}, {1}, {1, 1, 0}, {-kInf, -kInf, 3}, {kInf, kInf, 3}, {}, {{'Q', {1, 2}}}},
     {1, 3, 3},
     {1},
     4},
    {"two cones",
     {{{0, 1, 0, 1, 0}, {0, 0, 0, 0, 1}},
      {3, 4},
      {3, 4},
      {0, 1, 1, 0, 0},
      {-kInf, -kInf, -kInf, -kInf, -kInf},
      {kInf, kInf, kInf, kInf, kInf},
      {},
      {{'Q', {1, 0}}, {'Q', {2, 3, 4}}}},
     {0, 0, 5, 3, 4},
     {},
     5},
};

void expect_hand_case(const HandCase &c) {
  SCOPED_TRACE(c.name);
  const barrier::IpmResult r = c.program.solve();
  ASSERT_EQ(r.status, IpmStatus::kOptimal);
  for (size_t j = 0; j < c.x.size(); ++j) EXPECT_NEAR(r.x[j], c.x[j], 1e-6) << j;
  for (size_t i = 0; i < c.y.size(); ++i) EXPECT_NEAR(r.row_dual[i], c.y[i], 1e-6) << i;
  EXPECT_NEAR(r.primal_obj, c.objective, 1e-7);
  EXPECT_NEAR(r.dual_obj, c.objective, 1e-6);
  EXPECT_LE(r.primal_infeas, 1e-7);
  EXPECT_LE(r.dual_infeas, 1e-6);
}

TEST(IpmQuadratic, HandWorkedProgramsReachTheirOptima) {
  for (const HandCase &c : kQuadraticCases) expect_hand_case(c);
}

TEST(IpmCones, HandWorkedProgramsReachTheirOptima) {
  for (const HandCase &c : kConeCases) expect_hand_case(c);
}

TEST(IpmQuadratic, ReducedCostsAreThoseOfTheLagrangian) {
  // min x^2 + y^2 - 2x - 4y  s.t.  x + y <= 1: at (0, 1) the gradient (-2, -2) equals y (1, 1).
  const barrier::IpmResult r = kQuadraticCases[0].program.solve();
  ASSERT_EQ(r.status, IpmStatus::kOptimal);
  EXPECT_NEAR(r.reduced_cost[0], 0.0, 1e-6);
  EXPECT_NEAR(r.reduced_cost[1], 0.0, 1e-6);
  EXPECT_NEAR(r.row_activity[0], 1.0, 1e-7);
  // The quadratic row's value includes its block: x^2 + y^2 = 2 at (1, 1).
  const barrier::IpmResult q = kQuadraticCases[3].program.solve();
  ASSERT_EQ(q.status, IpmStatus::kOptimal);
  EXPECT_NEAR(q.row_activity[0], 2.0, 1e-7);
}

// min 0.5 x^2 + 0.5 y^2 - b (x + y)  s.t.  x + y <= 10 b: x = y = b, objective -b^2, for
// optima of very different sizes (the rewrite's cones see sizes b^2).
TEST(IpmQuadratic, OptimaOfAnySizeAreReached) {
  for (double b : {1e-2, 1e2, 1e4, 1e6}) {
    SCOPED_TRACE(b);
    const Program p{{{1, 1}},
                    {-kInf},
                    {10 * b},
                    {-b, -b},
                    {-kInf, -kInf},
                    {kInf, kInf},
                    {{-1, 0, 0, 1}, {-1, 1, 1, 1}},
                    {}};
    const barrier::IpmResult r = p.solve();
    ASSERT_EQ(r.status, IpmStatus::kOptimal);
    EXPECT_NEAR(r.x[0], b, 1e-6 * std::max(1.0, b));
    EXPECT_NEAR(r.x[1], b, 1e-6 * std::max(1.0, b));
    EXPECT_NEAR(r.primal_obj, -b * b, 1e-8 * std::max(1.0, b * b));
  }
}

struct StatusCase {
  const char *name;
  Program program;
  IpmStatus status;
};

// - a cone whose head is at most 1 while a member is 2;
// - min x over (t, x, y) in the cone with y = 1: x falls without end;
// - min -x + 0.5 y^2 with y = 1 and x >= 0: unbounded along x;
// - x^2 + y^2 <= 1 with x + y >= 2: the disc reaches only sqrt 2;
// - a rotated cone 2xy >= z^2 with z = 2 and x + y <= 1 (xy is at most 1/4).
const StatusCase kStatusCases[] = {
    {"primal infeasible cone",
     {{{0, 1, 0}},
      {2},
      {2},
      {1, 0, 0},
      {-kInf, -kInf, -kInf},
      {1, kInf, kInf},
      {},
      {{'Q', {0, 1, 2}}}},
     IpmStatus::kPrimalInfeasible},
    {"unbounded cone",
     {{{0, 0, 1}},
      {1},
      {1},
      {0, 1, 0},
      {-kInf, -kInf, -kInf},
      {kInf, kInf, kInf},
      {},
      {{'Q', {0, 1, 2}}}},
     IpmStatus::kDualInfeasible},
    {"unbounded quadratic program",
     {{{0, 1}}, {1}, {1}, {-1, 0}, {0, -kInf}, {kInf, kInf}, {{-1, 1, 1, 1}}, {}},
     IpmStatus::kDualInfeasible},
    {"infeasible quadratic row",
     {{{0, 0}, {1, 1}},
      {-kInf, 2},
      {1, kInf},
      {0, 0},
      {-kInf, -kInf},
      {kInf, kInf},
      {{0, 0, 0, 2}, {0, 1, 1, 2}},
      {}},
     IpmStatus::kPrimalInfeasible},
    {"infeasible rotated cone",
     {{{0, 0, 1}, {1, 1, 0}},
      {2, -kInf},
      {2, 1},
      {0, 0, 0},
      {0, 0, -kInf},
      {kInf, kInf, kInf},
      {},
      {{'R', {0, 1, 2}}}},
     IpmStatus::kPrimalInfeasible},
};

TEST(IpmCones, InfeasibleAndUnboundedProgramsAreRecognised) {
  for (const StatusCase &c : kStatusCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.program.solve().status, c.status);
  }
}

// Two free columns and one row x + y <= 4; each case adds terms or cones.
Program with(std::vector<Term> terms, std::vector<Cone> cones,
             std::vector<double> row = {-kInf, 4}) {
  return {{{1, 1}}, {row[0]}, {row[1]}, {1, 1}, {-kInf, -kInf}, {kInf, kInf}, terms, cones};
}

const StatusCase kRefusedCases[] = {
    {"indefinite objective", with({{-1, 0, 1, 1}}, {}), IpmStatus::kNotConvex},
    {"concave objective", with({{-1, 0, 0, -2}}, {}), IpmStatus::kNotConvex},
    {"convex block in a row with a lower bound", with({{0, 0, 0, 2}}, {}, {1, kInf}),
     IpmStatus::kNotConvex},
    {"block in an equality row", with({{0, 0, 0, 2}}, {}, {4, 4}), IpmStatus::kNotConvex},
    {"block in a ranged row", with({{0, 0, 0, 2}}, {}, {1, 4}), IpmStatus::kNotConvex},
    {"term column out of range", with({{-1, 0, 2, 1}}, {}), IpmStatus::kInvalidInput},
    {"block row out of range", with({{1, 0, 0, 1}}, {}), IpmStatus::kInvalidInput},
    {"non-finite term", with({{-1, 0, 0, NAN}}, {}), IpmStatus::kInvalidInput},
    {"column twice in cones", with({}, {{'Q', {0, 1}}, {'Q', {1}}}), IpmStatus::kInvalidInput},
    {"unknown cone type", with({}, {{'X', {0, 1}}}), IpmStatus::kInvalidInput},
    {"rotated cone of one member", with({}, {{'R', {0}}}), IpmStatus::kInvalidInput},
    {"cone member out of range", with({}, {{'Q', {0, 5}}}), IpmStatus::kInvalidInput},
};

TEST(IpmCones, BadOrNonConvexInputIsRefused) {
  for (const StatusCase &c : kRefusedCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.program.solve().status, c.status);
  }
}

TEST(IpmQuadratic, SemidefiniteBlocksFactorIntoTheirRank) {
  // x^2 + 2xy + y^2 = (x + y)^2 has rank one; two unlinked columns factor apart.
  const int col1[] = {0, 0, 1, 2}, col2[] = {0, 1, 1, 2};
  const double coef[] = {2, 2, 2, 8};
  std::vector<std::vector<std::vector<std::pair<int, double>>>> parts;
  ASSERT_TRUE(barrier::factor_quadratic_block(col1, col2, coef, 4, 1.0, parts));
  ASSERT_EQ(parts.size(), 2u);
  ASSERT_EQ(parts[0].size(), 1u);
  ASSERT_EQ(parts[1].size(), 1u);
  // F'F reproduces the matrix [[2, 2, 0], [2, 2, 0], [0, 0, 8]].
  double product[3][3] = {};
  for (const auto &part : parts)
    for (const auto &row : part)
      for (const auto &[i, a] : row)
        for (const auto &[j, b] : row) product[i][j] += a * b;
  const double expected[3][3] = {{2, 2, 0}, {2, 2, 0}, {0, 0, 8}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(product[i][j], expected[i][j], 1e-12) << i << j;
  EXPECT_FALSE(barrier::factor_quadratic_block(col1, col2, coef, 4, -1.0, parts));
}

// Interior pairs (x, s) of one cone of size 4.
const std::vector<double> kConePoints[][2] = {
    {{1, 0, 0, 0}, {1, 0, 0, 0}},
    {{3, 1, -2, 0.5}, {2, -0.3, 0.4, 1.5}},
    {{1e-3, 0, 9e-4, 0}, {50, 49, 0, 1}},
};

TEST(ConeAlgebra, ScalingMapsEachPointOntoTheOther) {
  for (const auto &pair : kConePoints) {
    const std::vector<double> &x = pair[0], &s = pair[1];
    barrier::NtScaling nt;
    ASSERT_TRUE(nt.compute(x.data(), s.data(), 4));
    std::vector<double> w_inv_s(4), back(4), u{0.3, -1, 2, 0.7}, wu(4);
    nt.apply_w_inv(s.data(), w_inv_s.data());
    nt.apply_w(u.data(), wu.data());
    nt.apply_w_inv(wu.data(), back.data());
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(nt.lambda()[i], w_inv_s[i], 1e-9 * (1 + std::fabs(w_inv_s[i])));
      EXPECT_NEAR(back[i], u[i], 1e-9);
    }
    // lambda o u solved back by the arrow matrix of lambda.
    std::vector<double> product(4), solved(4);
    barrier::jordan_product(nt.lambda().data(), u.data(), 4, product.data());
    barrier::arrow_solve(nt.lambda().data(), product.data(), 4, solved.data());
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(solved[i], u[i], 1e-9);
  }
  const std::vector<double> outside{1, 2, 0, 0}, inside{1, 0, 0, 0};
  barrier::NtScaling nt;
  EXPECT_FALSE(nt.compute(outside.data(), inside.data(), 4));
}

TEST(ConeAlgebra, StepStopsOnTheBoundary) {
  // From (2, 0, 0) along (0, 1, 1) the boundary is at |(a, a)| = 2, a = sqrt 2; along the
  // cone's own axis there is no boundary; along (-1, 0, 0) the tip is reached at 2.
  const double x[] = {2, 0, 0};
  const double side[] = {0, 1, 1}, axis[] = {1, 0, 0}, back[] = {-1, 0, 0};
  EXPECT_NEAR(barrier::cone_step(x, side, 3), kRoot2, 1e-12);
  EXPECT_EQ(barrier::cone_step(x, axis, 3), HUGE_VAL);
  EXPECT_NEAR(barrier::cone_step(x, back, 3), 2.0, 1e-12);
}

}  // namespace
