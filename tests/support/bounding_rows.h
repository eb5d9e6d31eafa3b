// The validity oracle of every routine that writes bounding rows for a relaxation (tangents,
// chords, corner planes, cuts, relaxations of operators): a row may cut away no point of the
// graph it bounds. Points of the graph are taken at seeded random values of the arguments inside
// their box (the ends and 0 included, whole values for an integer argument), the auxiliary
// variable set from its defining function, the other variables at their start values; every row
// written must then hold there by its type, within a rounding tolerance relative to the size of
// the numbers involved.
//
// Usage: load a model whose objective (or any code range) is g, note the constraint row count,
// write rows, take graph points (graph_points for one argument, box_points with a function of
// the point for several), and assert rows_hold over the new rows.
#ifndef TESTS_SUPPORT_BOUNDING_ROWS_H
#define TESTS_SUPPORT_BOUNDING_ROWS_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "tests/support/code_text.h"
#include "tests/support/row_equivalence.h"
#include "zunka.h"

namespace bounding_rows {

// `count` values of [lo, hi] from `seed`: the ends, 0 when inside, and uniform values; whole
// values only when `integer` (every whole value of a short range appears).
inline std::vector<double> sample_values(double lo, double hi, uint32_t seed, int count,
                                         bool integer) {
  std::vector<double> values;
  if (integer) {
    const double first = std::ceil(lo), last = std::floor(hi);
    for (double v = first; v <= last && values.size() < static_cast<size_t>(count); v += 1)
      values.push_back(v);
    if (last - first + 1 <= count) return values;
  }
  values.push_back(lo);
  values.push_back(hi);
  if (lo < 0 && hi > 0) values.push_back(0.0);
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  while (values.size() < static_cast<size_t>(count)) {
    const double v = lo + (hi - lo) * unit(random);
    values.push_back(integer ? std::clamp(std::round(v), std::ceil(lo), std::floor(hi)) : v);
  }
  return values;
}

// Points of the graph y = g(x) with g the code words [start, end) of `program`: x at the
// sampled values, y = g(x), the other variables at the model's start values. Values where g has
// none (a domain fault, or not finite) are left out.
inline std::vector<std::vector<double>> graph_points(SolverModel *model, int program, int32_t start,
                                                     int32_t end, int32_t x, int32_t y, double lo,
                                                     double hi, uint32_t seed, int count = 1000,
                                                     bool integer = false) {
  const NlpVarTable &v = model->nlp_code->vars;
  std::vector<std::vector<double>> points;
  for (double t : sample_values(lo, hi, seed, count, integer)) {
    std::vector<double> point(v.start, v.start + v.count);
    point[static_cast<size_t>(x)] = t;
    double g = 0;
    if (ZKexecuteInstruct(model, 1, program, -1, 0, start, end, point.data(), nullptr, nullptr, &g,
                          nullptr, nullptr, nullptr) != 0 ||
        !std::isfinite(g))
      continue;
    point[static_cast<size_t>(y)] = g;
    points.push_back(point);
  }
  return points;
}

// Points of a box: each listed variable at seeded values of its interval, `y` set by `g`.
inline std::vector<std::vector<double>> box_points(
    const SolverModel *model, const std::vector<int32_t> &vars, const std::vector<double> &lo,
    const std::vector<double> &hi, int32_t y,
    const std::function<double(const std::vector<double> &)> &g, uint32_t seed, int count = 1000) {
  const NlpVarTable &v = model->nlp_code->vars;
  std::vector<std::vector<double>> samples;
  for (size_t k = 0; k < vars.size(); ++k)
    samples.push_back(sample_values(lo[k], hi[k], seed + static_cast<uint32_t>(k), count, false));
  std::mt19937 random(seed);
  std::vector<std::vector<double>> points;
  for (int p = 0; p < count; ++p) {
    std::vector<double> point(v.start, v.start + v.count);
    for (size_t k = 0; k < vars.size(); ++k) {
      // The corners first, then random combinations of the sampled values.
      const size_t pick = p < 4 ? ((p >> k) & 1) : random() % samples[k].size();
      point[static_cast<size_t>(vars[k])] = samples[k][pick];
    }
    point[static_cast<size_t>(y)] = g(point);
    points.push_back(point);
  }
  return points;
}

// Rows [first, last) of the model's constraint list hold at every point: 'G' rows are not below
// 0, 'L' rows not above, 'E' rows at 0, each within `rel` times the largest magnitude of the
// point's coordinates and the row's value (at least 1).
inline ::testing::AssertionResult rows_hold(SolverModel *model, int32_t first, int32_t last,
                                            const std::vector<std::vector<double>> &points,
                                            double rel = 1e-9) {
  if (points.empty()) return ::testing::AssertionFailure() << "no point of the graph";
  const InstructionList *list = model->nlp_code->lists[1];
  for (int32_t r = first; r < last; ++r) {
    for (const std::vector<double> &point : points) {
      double value = 0;
      if (ZKexecuteInstruct(model, 1, 1, r, 0, 0, 0, point.data(), nullptr, nullptr, &value,
                            nullptr, nullptr, nullptr) != 0)
        return ::testing::AssertionFailure() << "row " << r << " does not evaluate";
      double scale = std::max(1.0, std::fabs(value));
      for (double c : point) scale = std::max(scale, std::fabs(c));
      const double tol = rel * scale;
      const char type = list->row_type[r];
      const bool holds = type == 'G'   ? value >= -tol
                         : type == 'L' ? value <= tol
                         : type == 'E' ? std::fabs(value) <= tol
                                       : true;
      if (!holds)
        return ::testing::AssertionFailure()
               << "row " << r << " '" << type << "' " << row_text(model, 1, r) << " is " << value
               << " at " << row_equivalence::describe(point);
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace bounding_rows

#endif
