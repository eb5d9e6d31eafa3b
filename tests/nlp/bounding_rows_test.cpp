// Tangent, chord and corner-plane rows and the cuts at a point: the rows written (code and
// numbers), the limits and the refusal of values that are not numbers, the pairing of
// instruction rows with LP rows, and the validity oracle over seeded random intervals and
// boxes (0, negative, wide and narrow ranges, integer arguments): no row cuts away a point of
// the graph it bounds.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "nlp/linearz_bound_rows.h"
#include "nlp/linearz_predicates.h"
#include "tests/support/bounding_rows.h"
#include "tests/support/code_text.h"
#include "tests/support/graph_model.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr int32_t kX = GraphModelTest::kX, kY = GraphModelTest::kY, kZ = GraphModelTest::kZ;
const NlpRowEdits kEdits{&ZKaddConstraints};

using BoundingRowsTest = GraphModelTest;

TEST_F(BoundingRowsTest, TangentRowsKeepTheirLimitsAndRefuseWhatIsNoNumber) {
  load("x0");
  const struct {
    double x0, f, d;
    bool written;
  } cases[] = {
      {1, 1e29, 2, true},    {1, -2e29, 2, false}, {1, 3, 1e22, true},
      {1, 3, 1.5e22, false}, {1, kNaN, 2, false},  {1, 3, kNaN, false},
      {kNaN, 3, 2, false},   {kInf, 3, 2, false},  {1, -kInf, 2, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.f);
    SCOPED_TRACE(c.d);
    const int32_t rows_before = rows()->num_rows, numbers_before = numbers()->count;
    ASSERT_EQ(linearz_push_tangent_row(rows(), numbers(), kY, kX, c.x0, c.f, c.d, 'G'), 0);
    EXPECT_EQ(rows()->num_rows, rows_before + (c.written ? 1 : 0));
    EXPECT_EQ(numbers()->count, numbers_before + (c.written ? 3 : 0));
  }
  ASSERT_EQ(linearz_push_tangent_row(rows(), numbers(), kY, kX, 2, 0, 1, 'L'), 0);
  EXPECT_EQ(last_row(), "x1 0 - 1 x0 2 - * -");
  EXPECT_EQ(rows()->row_type[rows()->num_rows - 1], 'L');
}

TEST_F(BoundingRowsTest, ChordRowsAreTheSameFromEitherEndAndRefuseNarrowOrSteepOnes) {
  load("x0");
  const double tol = 1e-6;
  const struct {
    double x0, f0, x1, f1;
    bool written;
  } cases[] = {
      {1, 2, 1 + tol, 3, false},  // |x1 - x0| = tol
      {0, 0, 1e-20, 1, false},    // slope 1e20
      {1, kNaN, 2, 3, false},    {1, 2, 2, kNaN, false}, {1, 2e29, 2, 3, false}, {1, 2, 3, 8, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.x1);
    const int32_t rows_before = rows()->num_rows, numbers_before = numbers()->count;
    ASSERT_EQ(linearz_push_secant_row(rows(), numbers(), tol, kY, kX, c.x0, c.f0, c.x1, c.f1, 'L'),
              0);
    EXPECT_EQ(rows()->num_rows, rows_before + (c.written ? 1 : 0));
    EXPECT_EQ(numbers()->count, numbers_before + (c.written ? 2 : 0));
  }
  const std::string forward = last_row();
  ASSERT_EQ(linearz_push_secant_row(rows(), numbers(), tol, kY, kX, 3, 8, 1, 2, 'L'), 0);
  EXPECT_EQ(last_row(), forward);
  EXPECT_EQ(forward, "x1 3 x0 * - -1 -");
}

// Far from 0 the chord's intercept is the difference of nearly equal large numbers: a row that
// misses the graph at an end by even a little is magnified when the relaxation divides by the
// box's width (a floor of -x^2 over [665155.85, 665165.64] came out 21810 above its corner). So
// the ends of the graph must satisfy the row exactly, not within a tolerance.
TEST_F(BoundingRowsTest, ChordsFarFromZeroKeepBothEndsOfTheGraph) {
  load("x0 x0 *");
  const struct {
    double lo, hi;
  } ranges[] = {{665155.85, 665165.64}, {-96090.07, -96090.0}, {1e7, 1e7 + 3.3}, {2.5, 7.25},
                {-3e5 - 0.7, -3e5 + 0.2}};
  for (const auto &r : ranges) {
    SCOPED_TRACE(r.lo);
    const auto ends = bounding_rows::graph_points(model, 0, g_begin(), g_end(), kX, kY, r.lo, r.hi,
                                                  1u, 2);
    ASSERT_EQ(ends.size(), 2u);
    for (char type : {'L', 'G'}) {  // the chord above the ends, and below them
      const int32_t first = rows()->num_rows;
      ASSERT_EQ(linearz_push_secant_row(rows(), numbers(), 1e-9, kY, kX, r.lo, r.lo * r.lo, r.hi,
                                        r.hi * r.hi, type),
                0);
      ASSERT_EQ(rows()->num_rows, first + 1);
      EXPECT_TRUE(bounding_rows::rows_hold(model, first, first + 1, ends, 0.0));
    }
  }
}

TEST_F(BoundingRowsTest, CornerPlanesOfAProductAreItsEnvelope) {
  load("x0");
  // z = x y on [1, 3] x [-2, 5]: corner values -2, 5, -6, 15.
  const int32_t first = rows()->num_rows, numbers_before = numbers()->count;
  ASSERT_EQ(
      linearz_push_corner_plane(rows(), numbers(), 1e-6, 1, 3, -2, 5, -2, 5, -6, 15, kZ, kX, kY, 1),
      0);
  ASSERT_EQ(
      linearz_push_corner_plane(rows(), numbers(), 1e-6, 1, 3, -2, 5, -2, 5, -6, 15, kZ, kX, kY, 0),
      0);
  ASSERT_EQ(rows()->num_rows, first + 4);
  EXPECT_EQ(numbers()->count, numbers_before + 12);
  const char *expected[] = {"x2 5 x0 * - 3 x1 * - -15 -", "x2 -2 x0 * - 1 x1 * - 2 -",
                            "x2 5 x0 * - 1 x1 * - -5 -", "x2 -2 x0 * - 3 x1 * - 6 -"};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(row_text(model, 1, first + k), expected[k]);
    EXPECT_EQ(rows()->row_type[first + k], k < 2 ? 'G' : 'L');
  }
}

TEST_F(BoundingRowsTest, CornerPlanesSkipBoxesNoWiderThanTheToleranceAndNonNumbers) {
  load("x0");
  const double tol = 1e-6;
  const struct {
    double x0, x1, y0, y1, z00;
  } cases[] = {
      {0, 0, 1, 2, 0},            // [-2, 0] shrunk to [0, 0]: the planes would divide by 0
      {1, 1 + tol, 1, 2, 1},      // width equal to the tolerance
      {1, 2, 3, 3 + tol / 2, 3},  // narrower than it
      {1, 2, 3, 4, kNaN},         // a corner value that is no number
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.x1 - c.x0);
    const int32_t rows_before = rows()->num_rows;
    for (int under : {0, 1})
      ASSERT_EQ(linearz_push_corner_plane(rows(), numbers(), tol, c.x0, c.x1, c.y0, c.y1, c.z00, 1,
                                          1, 1, kZ, kX, kY, under),
                0);
    EXPECT_EQ(rows()->num_rows, rows_before);
  }
}

TEST_F(BoundingRowsTest, CornerPlanesOfAProductHoldOnRandomBoxes) {
  load("x0");
  std::mt19937 random(20261230);
  const double scales[] = {1, 1e6, 1e-5, 3};
  for (int trial = 0; trial < 40; ++trial) {
    const double scale = scales[trial % 4];
    std::uniform_real_distribution<double> end(-scale, scale);
    double x0 = end(random), x1 = end(random), y0 = end(random), y1 = end(random);
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    if (trial % 5 == 0) x0 = 0;  // a box with 0 at its edge
    SCOPED_TRACE(trial);
    const int32_t first = rows()->num_rows;
    for (int under : {0, 1})
      ASSERT_EQ(linearz_push_corner_plane(rows(), numbers(), 1e-6, x0, x1, y0, y1, x0 * y0, x0 * y1,
                                          x1 * y0, x1 * y1, kZ, kX, kY, under),
                0);
    if (rows()->num_rows == first) {
      EXPECT_TRUE(x1 - x0 <= 1e-6 || y1 - y0 <= 1e-6);
      continue;
    }
    const auto points = bounding_rows::box_points(
        model, {kX, kY}, {x0, y0}, {x1, y1}, kZ,
        [](const std::vector<double> &p) { return p[kX] * p[kY]; }, 77u + trial);
    EXPECT_TRUE(bounding_rows::rows_hold(model, first, rows()->num_rows, points));
  }
}

TEST_F(BoundingRowsTest, AnLpTangentPairsWithTheLastInstructionRow) {
  load("x0");
  const int32_t lp_rows = model->num_rows;
  ASSERT_EQ(linearz_push_tangent_row_paired(kEdits, model, kY, kX, 2, 4, 3, 'G'), 0);
  ASSERT_EQ(model->num_rows, lp_rows + 1);
  EXPECT_DOUBLE_EQ(model->rhs[lp_rows], 4 - 3 * 2);
  EXPECT_DOUBLE_EQ(rows()->row_rhs[rows()->num_rows - 1], 4 - 3 * 2);
  // A refused tangent adds neither row.
  const int32_t instruction_rows = rows()->num_rows;
  ASSERT_EQ(linearz_push_tangent_row_paired(kEdits, model, kY, kX, 2, 1e30, 3, 'G'), 0);
  EXPECT_EQ(rows()->num_rows, instruction_rows);
  EXPECT_EQ(model->num_rows, lp_rows + 1);
  ASSERT_EQ(linearz_add_tangent_row_lp(kEdits, model, kY, kX, 2, 1, kNaN, 'G'), 0);
  EXPECT_EQ(model->num_rows, lp_rows + 1);
}

TEST_F(BoundingRowsTest, GradientCutsAtAPointOnABoundAndNotOutside) {
  load("x0 x0 * x2 x2 * +");
  const int32_t idx[2] = {kX, kZ};
  const double lo[2] = {-1, -1}, hi[2] = {1, 1};
  const struct {
    double x, z;
    bool written;
  } cases[] = {{1, 0.5, true}, {1 + 1e-12, 0.5, false}, {-1, -1, true}, {0.2, -1 - 1e-12, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.x);
    double X[3] = {c.x, 0, c.z};
    const int32_t rows_before = rows()->num_rows, lp_rows = model->num_rows;
    ASSERT_EQ(linearz_add_gradient_cut(model, 0, g_begin(), g_end(), X, kY, 2, idx, lo, hi, 1), 0);
    EXPECT_EQ(rows()->num_rows, rows_before + (c.written ? 1 : 0));
    ASSERT_EQ(linearz_add_gradient_cut_lp(kEdits, model, model, 0, g_begin(), g_end(), X, kY, 2,
                                          idx, lo, hi, 1),
              0);
    EXPECT_EQ(rows()->num_rows, rows_before + (c.written ? 2 : 0));
    EXPECT_EQ(model->num_rows, lp_rows + (c.written ? 1 : 0));
    if (c.written) {
      // rhs f - sum g_j X_j = x^2 + z^2 - 2x^2 - 2z^2.
      const double rhs = -(c.x * c.x + c.z * c.z);
      EXPECT_DOUBLE_EQ(model->rhs[lp_rows], rhs);
      EXPECT_DOUBLE_EQ(rows()->row_rhs[rows()->num_rows - 1], rhs);
      EXPECT_EQ(rows()->row_type[rows()->num_rows - 1], 'G');
    }
  }
}

TEST_F(BoundingRowsTest, TangentCutsWriteNothingWhereTheFunctionHasNoUsableValue) {
  const struct {
    std::string g;
    double at;
  } cases[] = {{"x0 LN", 0}, {"x0 EXP", 80}};  // a domain fault; a value above 1e29
  for (const auto &c : cases) {
    SCOPED_TRACE(c.g);
    load(c.g, 0, 100);
    double X[3] = {c.at, 0, 0};
    const int32_t rows_before = rows()->num_rows, lp_rows = model->num_rows;
    EXPECT_EQ(
        linearz_add_tangent_cut(kEdits, model, model, 0, g_begin(), g_end(), X, kY, kX, 0, 100, 1),
        0);
    EXPECT_EQ(rows()->num_rows, rows_before);
    EXPECT_EQ(model->num_rows, lp_rows);
  }
}

TEST_F(BoundingRowsTest, IntegerSecantCutsAreTheChordsAroundTheCurrentInteger) {
  const struct {
    std::string types;
    double at;
    int chords;
  } cases[] = {
      {"ICC", 4 + 1e-13, 2},  // h = 4
      {"ICC", 4 - 5e-14, 2},  // within eps below 4: h = 4 too
      {"ICC", 1.5, 0},        // h = 1 = m + 1: fewer than two integers below it
      {"CCC", 4, 0},          // a continuous argument
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.at);
    load("x0 x0 *", 0, 10, c.types);
    double X[3] = {c.at, 0, 0};
    const int32_t first = rows()->num_rows, lp_rows = model->num_rows;
    ASSERT_EQ(linearz_add_integer_secant_cut(kEdits, model, model, 0, g_begin(), g_end(), X, kY, kX,
                                             0, 10, 1),
              0);
    EXPECT_EQ(X[kX], c.at);
    ASSERT_EQ(rows()->num_rows, first + c.chords);
    EXPECT_EQ(model->num_rows, lp_rows + c.chords);
    if (c.chords == 0) continue;
    EXPECT_EQ(row_text(model, 1, first), "x1 16 - 7 x0 4 - * -");
    EXPECT_EQ(row_text(model, 1, first + 1), "x1 16 - 9 x0 4 - * -");
    EXPECT_TRUE(bounding_rows::rows_hold(model, first, first + 2, graph(0, 10, 5, true)));
  }
}

TEST(IntegerRounding, NegativeValuesRoundDownUnlessWithinTheToleranceBelow) {
  const struct {
    double v, rounded;
  } cases[] = {{-2.5, -3}, {-3 - 4e-14, -3}, {-4 + 5e-14, -4}, {4 - 5e-14, 4}, {4 + 1e-13, 4}};
  for (const auto &c : cases) EXPECT_EQ(linearz_round_tol(c.v, 1e-10), c.rounded) << c.v;
}

// Tangent cuts of convex functions (side 1) and concave ones (side 0) at random points of random
// intervals, and integer secant cuts of integer arguments, never cut away the graph.
TEST_F(BoundingRowsTest, CutsAtRandomPointsHoldOnTheGraph) {
  const struct {
    std::string g;
    int side;
    double lo, hi;  // the domain sampled
  } functions[] = {
      {"x0 EXP", 1, -30, 30},        {"x0 x0 *", 1, -1e6, 1e6}, {"x0 4 ^", 1, -50, 50},
      {"x0 LN", 0, 1e-7, 1e6},       {"x0 SQRT", 0, 0, 1e6},    {"x0 x0 * -1 *", 0, -1e3, 1e3},
      {"x0 EXP 1 x0 + /", 1, 0, 20},
  };
  std::mt19937 random(4242);
  for (const auto &f : functions) {
    for (int trial = 0; trial < 12; ++trial) {
      std::uniform_real_distribution<double> in(f.lo, f.hi);
      double lo = in(random), hi = in(random);
      if (lo > hi) std::swap(lo, hi);
      if (trial == 0 && f.lo < 0 && f.hi > 0) {  // an interval holding 0
        lo = std::min(lo, 0.0);
        hi = std::max(hi, 0.0);
      }
      if (trial == 1) hi = lo + 1e-7;  // narrow
      const bool integer = trial % 3 == 2;
      SCOPED_TRACE(f.g + " on [" + std::to_string(lo) + ", " + std::to_string(hi) + "]");
      load(f.g, lo, hi, integer ? "ICC" : "");
      std::uniform_real_distribution<double> at(lo, hi);
      const int32_t first = rows()->num_rows;
      for (int k = 0; k < 5; ++k) {
        double X[3] = {integer ? std::round(at(random)) : at(random), 0, 0};
        ASSERT_EQ(linearz_add_tangent_cut(kEdits, model, model, 0, g_begin(), g_end(), X, kY, kX,
                                          lo, hi, f.side),
                  0);
        if (integer) {
          ASSERT_EQ(linearz_add_integer_secant_cut(kEdits, model, model, 0, g_begin(), g_end(), X,
                                                   kY, kX, lo, hi, f.side),
                    0);
        }
      }
      if (rows()->num_rows == first) continue;
      const auto points = graph(lo, hi, 11u + trial, integer && hi - lo >= 1);
      if (points.empty()) continue;
      EXPECT_TRUE(bounding_rows::rows_hold(model, first, rows()->num_rows, points));
    }
  }
}

// Gradient cuts of convex functions of two variables (side 1) and of a concave one (side 0) at
// random points of random boxes hold at every point of the graph over the box.
TEST_F(BoundingRowsTest, GradientCutsAtRandomPointsHoldOnTheGraph) {
  const struct {
    std::string g;
    int side;
    double scale;
  } functions[] = {{"x0 x2 + EXP", 1, 5},
                   {"x0 x0 * x2 x2 * +", 1, 1e3},
                   {"x0 x2 - x0 x2 - * x0 +", 1, 10},
                   {"x0 x0 * x2 x2 * + -1 *", 0, 1e6}};
  std::mt19937 random(777);
  for (const auto &f : functions) {
    for (int trial = 0; trial < 8; ++trial) {
      std::uniform_real_distribution<double> end(-f.scale, f.scale);
      double lo[2], hi[2];
      for (int k = 0; k < 2; ++k) {
        lo[k] = end(random);
        hi[k] = end(random);
        if (lo[k] > hi[k]) std::swap(lo[k], hi[k]);
      }
      if (trial == 0) {  // a box holding 0
        lo[0] = std::min(lo[0], 0.0);
        hi[0] = std::max(hi[0], 0.0);
      }
      SCOPED_TRACE(f.g);
      load(f.g, lo[0], hi[0]);
      const int32_t idx[2] = {kX, kZ}, first = rows()->num_rows;
      for (int k = 0; k < 4; ++k) {
        std::uniform_real_distribution<double> at0(lo[0], hi[0]), at1(lo[1], hi[1]);
        double X[3] = {at0(random), 0, at1(random)};
        ASSERT_EQ(
            linearz_add_gradient_cut(model, 0, g_begin(), g_end(), X, kY, 2, idx, lo, hi, f.side),
            0);
      }
      ASSERT_GT(rows()->num_rows, first);
      const auto value = [&](const std::vector<double> &p) {
        double g = 0;
        EXPECT_EQ(ZKexecuteInstruct(model, 1, 0, 0, 0, 0, 0, p.data(), nullptr, nullptr, &g,
                                    nullptr, nullptr, nullptr),
                  0);
        return g;
      };
      const auto points = bounding_rows::box_points(model, {kX, kZ}, {lo[0], lo[1]}, {hi[0], hi[1]},
                                                    kY, value, 90u + trial);
      EXPECT_TRUE(bounding_rows::rows_hold(model, first, rows()->num_rows, points));
    }
  }
}

}  // namespace
