// Bounds from sum-of-squares rows and the root tightening over convex quadratic MIPs: a table of
// rows that bound their columns or must not; random small models of integer columns in squares
// and a continuous column beside them (enumeration over the integer columns, the continuous
// column's range exactly), where the step keeps every point of the model and the whole root
// tightening keeps the optimum, with and without it as the cutoff; a row with quadratic terms that
// the row test must not take for redundant by its linear part; the objective's cutoff side over a
// quadratic objective only where that cannot fall below its linear part; and whole solves of a
// quadratically constrained model through the library's interface, with and without the root
// tightening.
#include "mip/propagation/cone_row_tightening.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "mip/propagation/root_tightening.h"
#include "tests/mip_aid/tiny_mip.h"
#include "tests/support/model_fixture.h"
#include "tests/support/structure_fixture.h"
#include "zunka.h"

namespace {

constexpr int kDefaultTreeLevel = 686;

// x, y, t: x continuous, y integer, t continuous, each in [-10, 10] but t in [0, 4]; one row.
DenseLp one_row(const std::vector<double> &a, char type, double rhs) {
  return DenseLp{{a}, std::string(1, type), {rhs}, {0, 0, 0}, {-10, -10, 0}, {10, 10, 4}, 1, "CIC"};
}

TEST(ConeRowTightening, BoundsTheColumnsOfSumOfSquaresRows) {
  struct Case {
    const char *what;
    DenseLp lp;
    QcTerms terms;
    std::vector<double> lower, upper;  // expected, x y t
  };
  const double r8 = std::sqrt(8.0), r5 = std::sqrt(5.0), r6 = std::sqrt(6.0);
  DenseLp other_square = one_row({0, 0, 0}, 'L', 10);
  other_square.lower[1] = 2, other_square.upper[1] = 5;
  DenseLp far = one_row({0, 0, 0}, 'L', 4e6);
  far.lower[0] = -1e4, far.upper[0] = 1e4;
  DenseLp open_t = one_row({0, 0, -1}, 'L', 0);
  open_t.upper[2] = 1e30;
  const Case cases[] = {
      {"squares under a constant",
       one_row({0, 0, 0}, 'L', 8),
       QcTerms().add(0, 0, 0, 2).add(0, 1, 1, 2),
       {-r8, -2, 0},
       {r8, 2, 4}},
      {"the linear part at its least",
       one_row({0, 0, -1}, 'L', 0),
       QcTerms().add(0, 0, 0, 2),
       {-2, -10, 0},
       {2, 10, 4}},
      {"a >= row read negated",
       one_row({0, 0, 1}, 'G', -1),
       QcTerms().add(0, 0, 0, -2).add(0, 1, 1, -2),
       {-r5, -2, 0},
       {r5, 2, 4}},
      {"the other squares at their least",
       other_square,
       QcTerms().add(0, 0, 0, 2).add(0, 1, 1, 2),
       {-r6, 2, 0},
       {r6, 3, 4}},
      {"an equality as its <= half",
       one_row({0, 0, 1}, 'E', 4),
       QcTerms().add(0, 0, 0, 2),
       {-2, -10, 0},
       {2, 10, 4}},
      {"a halved coefficient",
       one_row({0, 0, 0}, 'L', 8),
       QcTerms().add(0, 0, 0, 1),
       {-4, -10, 0},
       {4, 10, 4}},
      {"no least value of the linear part",
       open_t,
       QcTerms().add(0, 0, 0, 2),
       {-10, -10, 0},
       {10, 10, 1e30}},
      {"a bound of 1000 or more", far, QcTerms().add(0, 0, 0, 2), {-1e4, -10, 0}, {1e4, 10, 4}},
      {"a cross term",
       one_row({0, 0, 0}, 'L', 8),
       QcTerms().add(0, 0, 0, 2).add(0, 0, 1, 1).add(0, 1, 1, 2),
       {-10, -10, 0},
       {10, 10, 4}},
      {"a square against the row",
       one_row({0, 0, 0}, 'L', 8),
       QcTerms().add(0, 0, 0, 2).add(0, 1, 1, -2),
       {-10, -10, 0},
       {10, 10, 4}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    TinyMip mip;
    ASSERT_EQ(mip.build(c.lp, &c.terms), 0);
    std::vector<double> lower = c.lp.lower, upper = c.lp.upper;
    int error = -1;
    const int r = bandb_cone_row_tightening(&mip.ctx, lower.data(), upper.data(), &error);
    EXPECT_EQ(error, 0);
    const bool moved_int = lower[1] != c.lp.lower[1] || upper[1] != c.lp.upper[1];
    const bool moved = lower != c.lp.lower || upper != c.lp.upper;
    EXPECT_EQ(r, moved_int ? kConeRowIntBounds : moved ? 1 : 0);
    for (int j = 0; j < 3; ++j) {
      // The room takes the feasibility tolerance: a bound lies just outside its exact value.
      EXPECT_NEAR(lower[j], c.lower[j], 1e-5) << j;
      EXPECT_NEAR(upper[j], c.upper[j], 1e-5) << j;
      EXPECT_LE(lower[j], c.lower[j]) << j;
      EXPECT_GE(upper[j], c.upper[j]) << j;
    }
  }
}

// A random model over integer columns x0..x2 and a continuous t: a quadratic row
// sum k x^2 + a.x - t <= b (or the same negated as a >= row), a second row of squares on some
// seeds, two linear rows that a point of the box meets, and random costs.
struct QuadraticModel {
  DenseLp lp;
  QcTerms terms;
};

QuadraticModel random_quadratic_model(uint32_t seed) {
  uint32_t state = seed * 2654435761u + 7u;
  const auto next = [&state](int mod) {
    state = state * 1103515245u + 12345u;
    return static_cast<int>((state >> 16) % static_cast<uint32_t>(mod));
  };
  QuadraticModel m;
  DenseLp &lp = m.lp;
  lp.var_types = "IIIC";
  for (int j = 0; j < 3; ++j) lp.lower.push_back(-4 + next(3)), lp.upper.push_back(2 + next(3));
  lp.lower.push_back(0), lp.upper.push_back(6 + next(10));
  for (int j = 0; j < 4; ++j) lp.costs.push_back(next(9) - 4);
  const double flip = next(2) ? -1 : 1;
  std::vector<double> row = {double(next(3) - 1), double(next(3) - 1), 0, -1};
  for (double &a : row) a *= flip;
  lp.a.push_back(row), lp.types += flip > 0 ? 'L' : 'G', lp.rhs.push_back(flip * (2 + next(8)));
  for (int j = 0; j < 3; ++j)
    if (j == 0 || next(3)) m.terms.add(0, j, j, flip * 2 * (1 + next(3)));
  if (next(2)) {
    lp.a.push_back({0, 0, 0, 0}), lp.types += 'L', lp.rhs.push_back(3 + next(10));
    const int j = 1 + next(2);
    m.terms.add(1, j, j, 2);
  }
  std::vector<double> point = {0, 0, 0, double(next(5))};
  for (int i = 0; i < 2; ++i) {
    std::vector<double> a;
    double act = 0;
    for (int j = 0; j < 4; ++j) a.push_back(next(7) - 3), act += a.back() * point[j];
    const bool less = next(2);
    lp.a.push_back(a), lp.types += less ? 'L' : 'G', lp.rhs.push_back(act + (less ? 1 : -1));
  }
  return m;
}

// The value of row i's quadratic terms at x.
double terms_at(const QcTerms &q, int i, const std::vector<double> &x) {
  double v = 0;
  for (int k = 0; k < q.count(); ++k)
    if (q.rows[k] == i)
      v += (q.cols1[k] == q.cols2[k] ? 0.5 : 1) * q.values[k] * x[q.cols1[k]] * x[q.cols2[k]];
  return v;
}

// The range of t (last column) within [t_lower, t_upper] that meets every row with the integer
// columns at x, and with `cutoff` below 1e30 also keeps the objective at most the cutoff; empty
// when lo > up.
struct Range {
  double lo, up;
};
Range t_range(const QuadraticModel &m, const std::vector<double> &x, double t_lower, double t_upper,
              double cutoff) {
  const DenseLp &lp = m.lp;
  const int t = 3;
  Range r{t_lower, t_upper};
  const auto meet = [&r](double coef, double rest, char type) {
    // coef t + rest (type) 0
    if (coef == 0) {
      const bool holds = type == 'L'   ? rest <= 1e-9
                         : type == 'G' ? rest >= -1e-9
                                       : std::fabs(rest) <= 1e-9;
      if (!holds) r.lo = 1, r.up = 0;
      return;
    }
    const double v = -rest / coef;
    const bool below = (type == 'L') == (coef > 0);
    if (type == 'E' || below) r.up = std::min(r.up, v);
    if (type == 'E' || !below) r.lo = std::max(r.lo, v);
  };
  for (size_t i = 0; i < lp.a.size(); ++i) {
    double rest = terms_at(m.terms, static_cast<int>(i), x) - lp.rhs[i];
    for (int j = 0; j < 3; ++j) rest += lp.a[i][j] * x[j];
    meet(lp.a[i][t], rest, lp.types[i]);
  }
  if (cutoff < 1e30) {
    double rest = -cutoff;
    for (int j = 0; j < 3; ++j) rest += lp.costs[j] * x[j];
    meet(lp.costs[t], rest, 'L');
  }
  return r;
}

// Calls f(x, range of t) for every integer point x of the box [lower, upper] over the first
// three columns that some t in the box's range of t completes to a point of the model.
template <typename F>
void for_each_point(const QuadraticModel &m, const std::vector<double> &lower,
                    const std::vector<double> &upper, double cutoff, F f) {
  std::vector<double> x(4, 0);
  for (x[0] = std::ceil(lower[0]); x[0] <= upper[0]; ++x[0])
    for (x[1] = std::ceil(lower[1]); x[1] <= upper[1]; ++x[1])
      for (x[2] = std::ceil(lower[2]); x[2] <= upper[2]; ++x[2]) {
        const Range r = t_range(m, x, lower[3], upper[3], cutoff);
        if (r.lo <= r.up + 1e-9) f(x, r);
      }
}

// The least objective over the box (1e30 when it holds no point).
double enumerated_optimum(const QuadraticModel &m, const std::vector<double> &lower,
                          const std::vector<double> &upper) {
  const std::vector<double> &c = m.lp.costs;
  double best = 1e30;
  for_each_point(m, lower, upper, 1e30, [&](const std::vector<double> &x, const Range &r) {
    const double t = c[3] >= 0 ? r.lo : r.up;
    best = std::min(best, c[0] * x[0] + c[1] * x[1] + c[2] * x[2] + c[3] * t);
  });
  return best;
}

bool in_terms(const QcTerms &q, int j) {
  return std::find(q.cols1.begin(), q.cols1.end(), j) != q.cols1.end();
}

void prepare(TinyMip &mip) {
  mip.ctx.settings.prelevel_tree = kDefaultTreeLevel;
  mip.ctx.structure.row_slack_cap.assign(mip.rows(), 1e30);
}

// The step alone argues from the rows only: every point of the model stays.
TEST(ConeRowTightening, KeepsEveryPointOfRandomQuadraticModels) {
  int tightened = 0;
  for (uint32_t seed = 1; seed <= 150; ++seed) {
    SCOPED_TRACE(seed);
    const QuadraticModel m = random_quadratic_model(seed);
    TinyMip mip;
    ASSERT_EQ(mip.build(m.lp, &m.terms), 0);
    std::vector<double> lower = m.lp.lower, upper = m.lp.upper;
    int error = 0;
    tightened += bandb_cone_row_tightening(&mip.ctx, lower.data(), upper.data(), &error) > 0;
    ASSERT_EQ(error, 0);
    bool kept = true;
    for_each_point(m, m.lp.lower, m.lp.upper, 1e30, [&](const std::vector<double> &x, Range r) {
      for (int j = 0; j < 3; ++j) kept = kept && x[j] >= lower[j] && x[j] <= upper[j];
      kept = kept && lower[3] <= r.lo + 1e-6 && upper[3] >= r.up - 1e-6;
    });
    EXPECT_TRUE(kept);
  }
  EXPECT_GT(tightened, 100);
}

// The whole root tightening keeps an optimum (the integer pass fixes a column that no active
// row holds where its cost pulls it, which keeps some optimum, not every point), with and
// without the optimum as the cutoff.
TEST(ConeRowTightening, TheRootTighteningKeepsTheOptimumOfRandomQuadraticModels) {
  int checked = 0, squares_bounded = 0;
  for (uint32_t seed = 1; seed <= 150; ++seed) {
    SCOPED_TRACE(seed);
    const QuadraticModel m = random_quadratic_model(seed);
    const double optimum = enumerated_optimum(m, m.lp.lower, m.lp.upper);
    if (optimum >= 1e30) continue;
    TinyMip mip;
    ASSERT_EQ(mip.build(m.lp, &m.terms), 0);
    prepare(mip);
    if (seed % 2) {
      mip.ctx.outcome.mip_status = 3;
      mip.ctx.incumbent.incumbent_obj = optimum;
    }
    int error = 0;
    ASSERT_GE(bandb_root_tighten_bounds(&mip.ctx, &error), 0);
    ASSERT_EQ(error, 0);
    ++checked;
    const std::vector<double> &lower = mip.ctx.node.col_lower, &upper = mip.ctx.node.col_upper;
    EXPECT_NEAR(enumerated_optimum(m, lower, upper), optimum, 1e-6);
    for (int j = 0; j < 3; ++j)
      squares_bounded +=
          in_terms(m.terms, j) && (lower[j] > m.lp.lower[j] || upper[j] < m.lp.upper[j]);
  }
  EXPECT_GT(checked, 100);
  // Only the sum-of-squares step bounds the integer columns of quadratic terms.
  EXPECT_GT(squares_bounded, 40);
}

// min -y - 4 x over x in [1, 2], y in [0, 3], integers, with x^2 + y <= 4: the optimum -8 at
// x = 2, y = 0. Read by its linear part the row (y <= 4) is never active, and y, in no other row,
// would go where its cost pulls it: to 3, which leaves only x = 1 and -7.
TEST(ConeRowTightening, TheRowTestLeavesARowWithQuadraticTermsActive) {
  const DenseLp lp{{{0, 1}}, "L", {4}, {-4, -1}, {1, 0}, {2, 3}, 1, "II"};
  const QcTerms terms = QcTerms().add(0, 0, 0, 2);
  for (const bool with_cutoff : {false, true}) {
    SCOPED_TRACE(with_cutoff);
    TinyMip mip;
    ASSERT_EQ(mip.build(lp, &terms), 0);
    prepare(mip);
    if (with_cutoff) {
      mip.ctx.outcome.mip_status = 3;
      mip.ctx.incumbent.incumbent_obj = -8;
    }
    int error = 0;
    ASSERT_GE(bandb_root_tighten_bounds(&mip.ctx, &error), 0);
    ASSERT_EQ(error, 0);
    const std::vector<double> &lower = mip.ctx.node.col_lower, &upper = mip.ctx.node.col_upper;
    EXPECT_LE(lower[0], 2);
    EXPECT_GE(upper[0], 2);
    EXPECT_LE(lower[1], 0);
    EXPECT_GE(upper[1], 0);
  }
}

// min x + q(y) over x in [0, 10], y in {0, .., 3}, with x + y >= 1 and the incumbent's value as
// the cutoff. The objective gives its cutoff side to the linear part only while q cannot be
// negative: with q = y^2 the linear part x stays at most the cutoff 1; with q = -y^2 (the
// incumbent x = 0, y = 3 at -9) it does not, and reading x <= -9 would empty the box.
TEST(ConeRowTightening, TheObjectiveGivesItsCutoffSideOnlyOverASumOfSquares) {
  const struct {
    const char *what;
    double square, incumbent, x_upper;
    std::vector<double> point;  // an optimum
  } cases[] = {
      {"a sum of squares", 2, 1, 1, {0, 1}},
      {"a negative square", -2, -9, 10, {0, 3}},
  };
  const DenseLp lp{{{1, 1}}, "G", {1}, {1, 0}, {0, 0}, {10, 3}, 1, "CI"};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const QcTerms terms = QcTerms().add(-1, 1, 1, c.square);
    TinyMip mip;
    ASSERT_EQ(mip.build(lp, &terms), 0);
    prepare(mip);
    mip.ctx.outcome.mip_status = 3;
    mip.ctx.incumbent.incumbent_obj = c.incumbent;
    int error = 0;
    ASSERT_GE(bandb_root_tighten_bounds(&mip.ctx, &error), 0);
    ASSERT_EQ(error, 0);
    const std::vector<double> &lower = mip.ctx.node.col_lower, &upper = mip.ctx.node.col_upper;
    EXPECT_NEAR(upper[0], c.x_upper, 1e-6);
    for (int j = 0; j < 2; ++j) {
      EXPECT_LE(lower[j], c.point[j]) << j;
      EXPECT_GE(upper[j], c.point[j]) << j;
    }
  }
}

// min -x - y - z with x^2 + y^2 + z^2 <= 13 and x + y + z <= 100, x and y integer, all in
// [-100, 100]: the optimum is x = y = 2, z = sqrt(5). Only the sum-of-squares row bounds the
// columns, so a root tightening that changes bounds has taken them from it.
TEST_F(ModelFixture, AQuadraticallyConstrainedModelKeepsItsOptimumWithTheRootTightening) {
  const struct {
    const char *what;
    int tree_level;
    bool tightens;
  } cases[] = {
      {"without the root tightening", kDefaultTreeLevel | ZK_MIP_TREE_NO_ROOT_TIGHTENING, false},
      {"default, with the root tightening", kDefaultTreeLevel, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    load_dense_lp(model, DenseLp{{{0, 0, 0}, {1, 1, 1}},
                                 "LL",
                                 {13, 100},
                                 {-1, -1, -1},
                                 {-100, -100, -100},
                                 {100, 100, 100},
                                 1,
                                 "IIC"});
    const QcTerms terms = QcTerms().add(0, 0, 0, 2).add(0, 1, 1, 2).add(0, 2, 2, 2);
    ASSERT_EQ(terms.load(model), 0);
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_PRELEVEL_TREE, c.tree_level), 0);
    int status = -1;
    ASSERT_EQ(ZKsolveMIP(model, &status), 0);
    ASSERT_EQ(status, 1);
    double objective = 0;
    ASSERT_EQ(ZKgetInfo(model, ZK_DINFO_MIP_OBJ, &objective), 0);
    EXPECT_NEAR(objective, -4 - std::sqrt(5.0), 1e-5);
    int count = 0;
    ASSERT_EQ(ZKgetMIPStatisticsCount(model, &count), 0);
    double changes = 0;
    for (int r = 0; r < count; ++r) {
      char name[ZK_MIP_STAT_NAME_LENGTH] = {};
      double found = 0;
      ASSERT_EQ(ZKgetMIPStatisticsRow(model, r, name, nullptr, nullptr, nullptr, &found, nullptr),
                0);
      if (std::string(name) == "root tightening") changes += found;
    }
    EXPECT_EQ(changes > 0, c.tightens);
  }
}

}  // namespace
