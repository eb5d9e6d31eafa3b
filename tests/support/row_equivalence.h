// Equivalence by evaluation, the oracle of every routine that rewrites instruction code: a row
// and its rewritten form are evaluated with the interpreter at the same seeded random points of
// the variables' box and must agree wherever the original row has a value. The points include
// each variable's bounds and 0 (when the box holds it), integer variables take whole values,
// and an infinite bound is replaced by +-1e3 for sampling. A point where the original row has
// no value (a domain fault) is skipped: a rewrite may define a row more widely, never less.
//
// Usage: take the points once (row_points), evaluate the original (row_values), rewrite, evaluate
// the result on the same points, and compare (same_row_values). A rewrite that moves rows
// (compaction) is checked the same way with the row's new index.
#ifndef TESTS_SUPPORT_ROW_EQUIVALENCE_H
#define TESTS_SUPPORT_ROW_EQUIVALENCE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <sstream>
#include <vector>

#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "zunka.h"

namespace row_equivalence {

constexpr double kSampleInfinity = 1e3;

// One value of a row at one point; `defined` is false when the interpreter reported a fault.
struct RowValue {
  bool defined;
  double value;
};

// `count` points of the model's variable box, from `seed`: each coordinate is its lower bound,
// its upper bound, 0 (when inside) or a uniform value, chosen at random.
inline std::vector<std::vector<double>> row_points(const SolverModel *model, uint32_t seed,
                                                   int count = 200) {
  const NlpVarTable &v = model->nlp_code->vars;
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> pick(0, 3);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<std::vector<double>> points;
  for (int p = 0; p < count; ++p) {
    std::vector<double> x(static_cast<size_t>(v.count));
    for (int32_t j = 0; j < v.count; ++j) {
      const double lo = std::max(v.lower[j], -kSampleInfinity);
      const double up = std::min(v.upper[j], kSampleInfinity);
      const int choice = pick(random);
      double value = choice == 0                         ? lo
                     : choice == 1                       ? up
                     : choice == 2 && lo <= 0 && up >= 0 ? 0.0
                                                         : lo + (up - lo) * unit(random);
      if (v.types[j] != 'C') value = std::clamp(std::round(value), std::ceil(lo), std::floor(up));
      x[static_cast<size_t>(j)] = value;
    }
    points.push_back(x);
  }
  return points;
}

// The values of the code words [begin, end) of list `program` at each point.
inline std::vector<RowValue> row_values(SolverModel *model, int program, int32_t begin, int32_t end,
                                        const std::vector<std::vector<double>> &points) {
  std::vector<RowValue> values;
  for (const std::vector<double> &x : points) {
    double value = 0;
    const int rc = ZKexecuteInstruct(model, 1, program, -1, 0, begin, end, x.data(), nullptr,
                                     nullptr, &value, nullptr, nullptr, nullptr);
    values.push_back({rc == 0 && std::isfinite(value), value});
  }
  return values;
}

// The values of row `row` of list `program`.
inline std::vector<RowValue> row_values(SolverModel *model, int program, int32_t row,
                                        const std::vector<std::vector<double>> &points) {
  const InstructionList *list = model->nlp_code->lists[program];
  return row_values(model, program, list->row_begin[row], list->row_end[row], points);
}

inline std::string describe(const std::vector<double> &x) {
  std::ostringstream text;
  text.precision(17);
  for (size_t j = 0; j < x.size(); ++j) text << (j ? ", " : "x = (") << x[j];
  text << ")";
  return text.str();
}

// Every point where `before` has a value: `after` has one too, within `rel` of it relatively
// (absolutely below 1).
inline ::testing::AssertionResult same_row_values(const std::vector<RowValue> &before,
                                                  const std::vector<RowValue> &after,
                                                  const std::vector<std::vector<double>> &points,
                                                  double rel = 1e-9) {
  int compared = 0;
  for (size_t p = 0; p < before.size(); ++p) {
    if (!before[p].defined) continue;
    ++compared;
    const double a = before[p].value, b = after[p].value;
    if (!after[p].defined || !(std::fabs(a - b) <= rel * std::max(1.0, std::fabs(a))))
      return ::testing::AssertionFailure()
             << "at " << describe(points[p]) << ": before " << a << ", after "
             << (after[p].defined ? b : NAN) << (after[p].defined ? "" : " (no value)");
  }
  if (compared == 0) return ::testing::AssertionFailure() << "the row has no value at any point";
  return ::testing::AssertionSuccess();
}

}  // namespace row_equivalence

#endif
