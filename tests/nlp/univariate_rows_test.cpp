// Tangents spread over an interval, end tangents, integer chords, piecewise chords and the lines
// through anchor points: which rows are written for the worked cases, the start values left as
// they were on every path, and the validity oracle over seeded random intervals (0, negative,
// wide and narrow ranges, integer arguments): no row cuts away a point of the graph.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "nlp/linearz_bound_rows.h"
#include "nlp/linearz_chords.h"
#include "nlp/linearz_tangents.h"
#include "tests/support/bounding_rows.h"
#include "tests/support/graph_model.h"
#include "tests/support/test_heap.h"

namespace {

constexpr double kW = 1e-6, kEps = 1e-10;
const NlpRowEdits kEdits{&ZKaddConstraints};

struct UnivariateRowsTest : GraphModelTest {
  // The tangent point (the third number) of row r, written by linearz_push_tangent_row.
  double tangent_point(int32_t r) { return number_of(r, 2); }
  double tangent_value(int32_t r) { return number_of(r, 0); }
  double tangent_slope(int32_t r) { return number_of(r, 1); }
  // The k-th EP_PUSH_NUM operand of row r.
  double number_of(int32_t r, int k) {
    for (int32_t at = rows()->row_begin[r]; at < rows()->row_end[r]; ++at) {
      if (rows()->code[at] == EP_PUSH_NUM && k-- == 0)
        return numbers()->values[rows()->code[at + 1]];
      if (rows()->code[at] == EP_PUSH_NUM || rows()->code[at] == EP_PUSH_VAR) ++at;
    }
    return NAN;
  }
  double start_x() { return model->nlp_code->vars.start[kX]; }

  int multi(double a, double m, double b, char type, int levels, int mode = 0) {
    return linearz_add_multi_tangents(&kEdits, model, model, kY, a, m, b, 0, kX, g_begin(), g_end(),
                                      type, levels, mode);
  }
  int ends(double lo, double hi, int chord, int side, int levels = 1) {
    return linearz_add_end_tangents(model, kY, 0, kW, kX, lo, hi, g_begin(), g_end(), chord, side,
                                    levels);
  }
  int secant(double lo, double hi, int chord, int side, int levels = 1) {
    return linearz_add_secant_cut(model, kY, 0, kW, kX, lo, hi, g_begin(), g_end(), chord, side,
                                  levels);
  }
};

TEST_F(UnivariateRowsTest, MultiTangentsSpreadAndPlaceBySlope) {
  load("x0 EXP", -5, 5, "", 0.25);
  int32_t first = rows()->num_rows;
  ASSERT_EQ(multi(0, 0.9, 1, 'G', 0), 0);     // no level: no point
  ASSERT_EQ(multi(0, 0.9, 1, 'G', 1, 7), 0);  // no such mode
  EXPECT_EQ(rows()->num_rows, first);
  // exp on [0, 1], m = 0.9: the spread point 0.5 and the point where exp' = (1 + e) / 2.
  ASSERT_EQ(multi(0, 0.9, 1, 'G', 1), 0);
  ASSERT_EQ(rows()->num_rows, first + 2);
  EXPECT_EQ(tangent_point(first), 0.5);
  EXPECT_NEAR(tangent_point(first + 1), std::log((1 + std::exp(1.0)) / 2), 1e-6);
  EXPECT_DOUBLE_EQ(tangent_value(first), std::exp(0.5) - kEps);
  EXPECT_EQ(types_from(first), "GG");
  EXPECT_EQ(start_x(), 0.25);
  EXPECT_TRUE(rows_hold_on_graph(first, -5, 5, 1));

  // x^2 on [0, 4], m = 2: the spread point is m and the slope point the middle: no row.
  load("x0 x0 *", -5, 5);
  first = rows()->num_rows;
  ASSERT_EQ(multi(0, 2, 4, 'G', 1), 0);
  EXPECT_EQ(rows()->num_rows, first);
}

TEST_F(UnivariateRowsTest, MultiTangentsOfModeOnePairEveryRowWithAnLpRow) {
  load("x0 EXP", 0, 100);
  const int32_t first = rows()->num_rows, lp_rows = model->num_rows;
  // exp passes 1e29 from about 66.8 on: those points get neither row.
  ASSERT_EQ(multi(0, 1, 80, 'G', 3, 1), 0);
  const int32_t written = rows()->num_rows - first;
  EXPECT_GT(written, 0);
  EXPECT_LE(written, 14);  // at most 2^(levels + 1) - 2
  EXPECT_EQ(model->num_rows - lp_rows, written);
  for (int32_t r = first; r < rows()->num_rows; ++r)
    EXPECT_DOUBLE_EQ(rows()->row_rhs[r], model->rhs[lp_rows + r - first]);
  EXPECT_TRUE(rows_hold_on_graph(first, 0, 80, 2));
}

TEST_F(UnivariateRowsTest, TheSlopeSearchLeavesItsOutputsAloneOnANarrowInterval) {
  load("x0 EXP", -5, 5, "", 0.5);
  double t = -7, v = -7, d = -7;
  ASSERT_EQ(linearz_find_slope_point(model, 0, kX, 1, 1 + kW, g_begin(), g_end(), 3, &t, &v, &d),
            0);
  EXPECT_EQ(t, -7);
  ASSERT_EQ(linearz_find_slope_point(model, 0, kX, 0, 2, g_begin(), g_end(), 3, &t, &v, &d), 0);
  EXPECT_NEAR(t, std::log(3.0), 1e-6);
  EXPECT_NEAR(d, 3, kW);
  EXPECT_EQ(start_x(), 0.5);
}

TEST_F(UnivariateRowsTest, EndTangentsOfTheWorkedCases) {
  const double e = std::exp(1.0), slope_point = std::log((1 + e) / 2);
  const struct {
    std::string g;
    double lo, hi, start;
    std::vector<double> points;  // tangent points in row order; the chord follows
    std::string types;
  } cases[] = {
      {"x0 EXP", 0, 1, 0.3, {0, 1, 0.3, 0.5, slope_point}, "GGGGGL"},
      // start within w of the upper end: the middle tangent at 0.5 takes the spread point's place
      {"x0 EXP", 0, 1, 0.9999995, {0, 1, 0.5, slope_point}, "GGGGL"},
      // x^0.5 has no derivative at 0: the lower tangent moves inward to 4e-6, the chord keeps (0,
      // 0)
      {"x0 0.5 ^", 0, 4, 2.5, {4e-6, 4, 2.5}, ""},
      {"x0 EXP", 0, 5 * kW, 0, {0, 5 * kW, 2.5 * kW}, "GGGL"},  // no spread below 10 w
      {"x0 EXP", 0, kW / 2, 0, {}, ""},                         // narrower than w
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.g + " start " + std::to_string(c.start));
    load(c.g, c.lo, c.hi, "", c.start);
    const int32_t first = rows()->num_rows;
    ASSERT_EQ(ends(c.lo, c.hi, 1, c.g == "x0 0.5 ^" ? 0 : 1), 0);
    EXPECT_EQ(start_x(), c.start);
    if (c.points.empty()) {
      EXPECT_EQ(rows()->num_rows, first);
      continue;
    }
    if (!c.types.empty()) {
      EXPECT_EQ(types_from(first), c.types);
    }
    for (size_t k = 0; k < c.points.size(); ++k)
      EXPECT_NEAR(tangent_point(first + static_cast<int32_t>(k)), c.points[k], 1e-6) << k;
    if (c.g == "x0 0.5 ^") {
      EXPECT_EQ(last_row(), "x1 0.5 x0 * - 0 -");
    }
    EXPECT_TRUE(rows_hold_on_graph(first, c.lo, c.hi, 3));
  }
}

TEST_F(UnivariateRowsTest, IntegerChordsOfTheWorkedCases) {
  const struct {
    double lo, hi, start;
    std::string types;
    int chord;
    std::vector<std::string> rows;
  } cases[] = {
      {0,
       5,
       2.3,
       "ICC",
       1,
       {"x1 1 x0 * - 0 -", "x1 9 x0 * - -20 -", "x1 3 x0 * - -2 -", "x1 5 x0 * - -6 -",
        "x1 5 x0 * - 0 -"}},
      // lo 0.5: the range starts at 1, and C - 1 = 1 is not above it
      {0.5, 5, 2.3, "ICC", 0, {"x1 3 x0 * - -2 -", "x1 9 x0 * - -20 -"}},
      {3, 4, 3.5, "ICC", 0, {"x1 7 x0 * - -12 -"}},
      {2.3, 2.8, 2.5, "CCC", 0, {"x1 5.1 x0 * - -6.44 -"}},  // one exact 'E' chord
      {2.3, 2.3 + kW / 2, 2.3, "CCC", 0, {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.lo);
    SCOPED_TRACE(c.hi);
    load("x0 x0 *", 0, 10, c.types, c.start);
    const int32_t first = rows()->num_rows;
    ASSERT_EQ(secant(c.lo, c.hi, c.chord, 1), 0);
    EXPECT_EQ(start_x(), c.start);
    ASSERT_EQ(rows()->num_rows, first + static_cast<int32_t>(c.rows.size()));
    for (size_t k = 0; k < c.rows.size(); ++k)
      EXPECT_EQ(row(first + static_cast<int32_t>(k)), c.rows[k]);
    if (c.chord) {
      EXPECT_EQ(types_from(first), "GGGGL");
    }
    if (c.types == "CCC" && !c.rows.empty()) {
      EXPECT_EQ(types_from(first), "E");
    }
  }
}

TEST_F(UnivariateRowsTest, WideIntegerRangesGetChordsAtSpreadIntegersThatHoldAtEveryInteger) {
  for (double start : {3.0, 20.0, 37.0}) {
    SCOPED_TRACE(start);
    load("x0 x0 * x0 -", -40, 40, "ICC", start);
    const int32_t first = rows()->num_rows;
    ASSERT_EQ(secant(-40, 40, 1, 1, 3), 0);
    EXPECT_GT(rows()->num_rows - first, 5);  // more than the end, C and opposite chords
    EXPECT_TRUE(rows_hold_on_graph(first, -40, 40, 4, true));
  }
}

TEST_F(UnivariateRowsTest, PiecewiseChordsBreakAtTheSpreadPointsTheEndAndOneOverE) {
  load("x0 EXP", 0, 1);
  const int32_t first = rows()->num_rows, vars = model->nlp_code->vars.count;
  ASSERT_EQ(
      linearz_add_piecewise_chords(model, kY, 0, 0.9, 1, 0, kX, g_begin(), g_end(), 'L', 1, 0), 0);
  const NlpVarTable &v = model->nlp_code->vars;
  ASSERT_EQ(v.count, vars + 9);
  ASSERT_EQ(rows()->num_rows, first + 5);
  EXPECT_EQ(types_from(first), "LLLEE");
  const double breaks[] = {0, std::exp(-1.0), 0.5, 1};
  for (int k = 0; k < 3; ++k) {
    // The segment variable's bounds are its chord's line over [0, 1].
    const double s = (std::exp(breaks[k + 1]) - std::exp(breaks[k])) / (breaks[k + 1] - breaks[k]);
    const double at0 = std::exp(breaks[k]) - s * breaks[k], at1 = at0 + s;
    EXPECT_NEAR(v.lower[vars + k], std::min(at0, at1), 1e-12) << k;
    EXPECT_NEAR(v.upper[vars + k], std::max(at0, at1), 1e-12) << k;
    EXPECT_EQ(v.types[vars + 3 + k], 'B');
    EXPECT_EQ(v.lower[vars + 6 + k], std::min(v.lower[vars + k], 0.0));
  }
  EXPECT_EQ(row(first + 3), "x1 x9 x10 x11 SUM(3) -");
  EXPECT_EQ(row(first + 4), "x6 x7 x8 SUM(3) 1 -");
}

TEST_F(UnivariateRowsTest, APiecewiseFormulationOfOneSegmentLeavesItsPartUnbounded) {
  // x^2 - 10 on [-1, 0.3] without levels: one segment, whose line runs from -9 to -9.91, while
  // g(0) = -10: the part bounded by [-9.91, 0] would cut that point away.
  load("x0 x0 * 10 -", -1, 0.3);
  const int32_t vars = model->nlp_code->vars.count;
  ASSERT_EQ(
      linearz_add_piecewise_chords(model, kY, -1, 0, 0.3, 0, kX, g_begin(), g_end(), 'G', 0, 0), 0);
  const NlpVarTable &v = model->nlp_code->vars;
  ASSERT_EQ(v.count, vars + 3);
  EXPECT_LE(v.lower[vars + 2], -10);
  EXPECT_GE(v.upper[vars + 2], 1e30);
}

TEST_F(UnivariateRowsTest, InflectionLinesOfACubic) {
  // x^3 on [-1, 2], concave left of 0 and convex right of it (class 1).
  load("x0 3 ^", -1, 2, "", 1);
  double o = 0, A = 0, F = 0, s = 0;
  ASSERT_EQ(linearz_find_inflection_tangent(model, 0, kX, 0, -1, 2, g_begin(), g_end(), 0, 1, &o,
                                            &A, &F, &s),
            0);
  EXPECT_EQ(A, -1);
  EXPECT_EQ(F, -1);
  EXPECT_NEAR(o, 0.5, 1e-5);
  EXPECT_NEAR(s, 0.75, 1e-4);
  // c outside [-1, 2]: the chord between the ends.
  ASSERT_EQ(linearz_find_inflection_tangent(model, 0, kX, 3, -1, 2, g_begin(), g_end(), 0, 1, &o,
                                            &A, &F, &s),
            0);
  EXPECT_EQ(o, 2);
  EXPECT_DOUBLE_EQ(s, 3);
  // On [-1, 0.1] the far end's tangent passes the anchor (-1, -1) by far: the chord from the far
  // end, without a bisection.
  ASSERT_EQ(linearz_find_inflection_tangent(model, 0, kX, 0, -1, 0.1, g_begin(), g_end(), 0, 1, &o,
                                            &A, &F, &s),
            0);
  EXPECT_EQ(o, 0.1);
  EXPECT_DOUBLE_EQ(s, (-1 - 0.1 * 0.1 * 0.1) / (-1 - 0.1));
  for (int sides : {1, 0, -1}) {
    SCOPED_TRACE(sides);
    const int32_t first = rows()->num_rows;
    ASSERT_EQ(linearz_relax_univariate(model, kY, 0, kX, -1, 2, 0, g_begin(), g_end(), 1, sides),
              0);
    EXPECT_GT(rows()->num_rows, first);
    EXPECT_EQ(start_x(), 1);
    EXPECT_TRUE(rows_hold_on_graph(first, -1, 2, 6));
  }
  const int32_t before = rows()->num_rows;
  EXPECT_EQ(linearz_relax_univariate(model, kY, 0, kX, -1, 2, 0, g_begin(), g_end(), 4, 0),
            ZKERR_ERROR_IN_INPUT);
  EXPECT_EQ(rows()->num_rows, before);
}

TEST_F(UnivariateRowsTest, AnchorLinesTouchTheGraphOrAreNotWritten) {
  load("x0 x0 *", 0, 1, "", 0.5);
  int side = 7;
  double t = -7, s = -7;
  ASSERT_EQ(
      linearz_find_anchor_tangent(model, 0, kX, 3, 5, 0, 1, g_begin(), g_end(), &side, &t, &s), 0);
  EXPECT_EQ(side, 1);
  EXPECT_NEAR(t, 1, 1e-5);
  EXPECT_NEAR(s, 2, 1e-4);
  int32_t first = rows()->num_rows;
  ASSERT_EQ(linearz_relax_tangent_then_ends(model, kY, 0, kX, 0, 1, 3, 5, g_begin(), g_end()), 0);
  EXPECT_GT(rows()->num_rows, first);
  EXPECT_TRUE(rows_hold_on_graph(first, 0, 1, 7));

  // An anchor inside the interval: no line.
  first = rows()->num_rows;
  ASSERT_EQ(linearz_relax_tangent_then_ends(model, kY, 0, kX, 0, 1, 0.5, 5, g_begin(), g_end()), 0);
  EXPECT_EQ(rows()->num_rows, first);
  EXPECT_EQ(start_x(), 0.5);
}

TEST_F(UnivariateRowsTest, AnAnchorWithoutTouchingPointWritesNoLine) {
  // The anchor (3, -10) lies below every tangent of x^2 on [0, 1] extended to 3, so no point of
  // the bisection is accepted. The line the search would fall back on (touching point 0 with
  // value and slope 0: y >= -10 - 5 (x - 3)) cuts away the graph at x = 0.
  load("x0 x0 *", 0, 1, "", 0.5);
  int side = 7;
  double t = -7, s = -7;
  ASSERT_EQ(
      linearz_find_anchor_tangent(model, 0, kX, 3, -10, 0, 1, g_begin(), g_end(), &side, &t, &s),
      0);
  EXPECT_EQ(side, 0);
  int32_t first = rows()->num_rows;
  ASSERT_EQ(linearz_relax_tangent_then_ends(model, kY, 0, kX, 0, 1, 3, -10, g_begin(), g_end()), 0);
  EXPECT_EQ(rows()->num_rows, first);
  ASSERT_EQ(linearz_push_tangent_row(rows(), numbers(), kY, kX, 3, -10, -10.0 / 2, 'G'), 0);
  EXPECT_FALSE(rows_hold_on_graph(first, 0, 1, 8));
}

TEST_F(UnivariateRowsTest, FailuresLeaveTheStartValuesAsTheyWere) {
  // ln on intervals reaching below 0: evaluations fail there (status 11).
  load("x0 LN", -3, 3, "ICC", 1.5);
  EXPECT_EQ(multi(-1, 0.5, 2, 'L', 2), kEvalDomainFault);  // the refinement ends on the failure
  EXPECT_EQ(start_x(), 1.5);
  const int32_t first = rows()->num_rows;
  EXPECT_EQ(secant(-3, 3, 1, 0), 0);  // the chords through 0 or below are skipped
  EXPECT_EQ(start_x(), 1.5);
  EXPECT_TRUE(rows_hold_on_graph(first, 1, 3, 12, true));
  double X[3] = {0, 0, 0};
  EXPECT_EQ(linearz_add_integer_secant_cut(kEdits, model, model, 0, g_begin(), g_end(), X, kY, kX,
                                           -5, 5, 0),
            0);
  EXPECT_EQ(X[kX], 0);

  // Every allocation refused in turn: each run ends with success or 2001, the start value kept.
  for (int nth = 1;; ++nth) {
    SCOPED_TRACE(nth);
    load("x0 x0 *", 0, 8, "ICC", 2.5);
    int rc = 0, requests = 0;
    {
      RefusingHeap heap(nth);
      rc = ends(0, 8, 1, 1, 2);
      requests = RefusingHeap::requests();
    }
    EXPECT_TRUE(rc == 0 || rc == ZKERR_OUT_OF_MEMORY) << rc;
    EXPECT_EQ(start_x(), 2.5);
    if (requests < nth) break;
  }
}

// End tangents with their chord (and the integer chords of integer arguments), and the
// curvature-class relaxation, over seeded random intervals.
TEST_F(UnivariateRowsTest, RowsOverRandomIntervalsHoldOnTheGraph) {
  const struct {
    std::string g;
    int side;  // 1 convex, 0 concave; -1: one inflection at 0 of class `cls`
    double lo, hi;
    int cls;
  } functions[] = {
      {"x0 EXP", 1, -30, 30, 0},   {"x0 x0 *", 1, -1e6, 1e6, 0}, {"x0 LN", 0, 1e-7, 1e6, 0},
      {"x0 SQRT", 0, 0, 1e6, 0},   {"x0 6 ^", 1, -20, 20, 0},    {"x0 3 ^", -1, -50, 50, 1},
      {"x0 TANH", -1, -20, 20, 0},
  };
  std::mt19937 random(31337);
  for (const auto &f : functions) {
    for (int trial = 0; trial < 10; ++trial) {
      std::uniform_real_distribution<double> in(f.lo, f.hi);
      double lo = in(random), hi = in(random);
      if (lo > hi) std::swap(lo, hi);
      if (f.side < 0 || (trial == 0 && f.lo < 0)) {  // intervals around 0
        lo = std::min(lo, -1e-3);
        hi = std::max(hi, 1e-3);
      }
      if (trial == 1 && f.side >= 0) hi = lo + 1e-7;
      const bool integer = trial % 3 == 2 && f.side >= 0;
      SCOPED_TRACE(f.g + " on [" + std::to_string(lo) + ", " + std::to_string(hi) + "]");
      load(f.g, lo, hi, integer ? "ICC" : "", lo + (hi - lo) * 0.37);
      const int32_t first = rows()->num_rows;
      if (f.side >= 0) {
        ASSERT_EQ(ends(lo, hi, 1, f.side, 2), 0);
      } else {
        ASSERT_EQ(
            linearz_relax_univariate(model, kY, 0, kX, lo, hi, 0, g_begin(), g_end(), f.cls, 0), 0);
      }
      if (rows()->num_rows == first) continue;
      EXPECT_TRUE(rows_hold_on_graph(first, lo, hi, 9u + trial, integer && hi - lo >= 1));
    }
  }
}

}  // namespace
