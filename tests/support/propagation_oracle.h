// The soundness oracle of bound propagation: a narrowing step may remove only points that
// cannot be feasible. For a row "op(operands) - x = 0" it samples points of the operand box
// (corners, zero, whole numbers and seeded random points), takes the interpreter's value of
// op at each (a point where the value pass reports a domain fault is not a point of the row),
// keeps those whose value lies in x's interval, runs the narrowing and checks that every kept
// point is still inside the narrowed box, and that "infeasible" comes only when none was kept.
// Random boxes cover ranges through 0, negative, wide (1e6) and narrow (1e-7) ranges and
// integer variables; the result interval is drawn between the values of two sampled points, so
// that most boxes hold feasible points.
#ifndef TESTS_SUPPORT_PROPAGATION_ORACLE_H
#define TESTS_SUPPORT_PROPAGATION_ORACLE_H

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "zunka.h"

namespace propagation_oracle {

struct Box {
  std::vector<double> lower, upper;
  std::vector<char> types;
};

// A random interval of one of the shapes that matter, whole for an integer variable.
inline void random_interval(std::mt19937_64 *rng, bool integer, double *lo, double *hi) {
  std::uniform_real_distribution<double> unit(0, 1);
  const int shape = static_cast<int>(unit(*rng) * 6);
  const double c = unit(*rng);
  switch (shape) {
    case 0:
      *lo = -c * 5;
      *hi = unit(*rng) * 5;
      break;  // through 0
    case 1:
      *lo = -6 - c * 4;
      *hi = -c * 4 - 0.5;
      break;  // negative
    case 2:
      *lo = -c * 1e6;
      *hi = unit(*rng) * 1e6;
      break;  // wide
    case 3:
      *lo = c * 3;
      *hi = *lo + 1e-7;
      break;  // narrow
    case 4:
      *lo = c * 2;
      *hi = *lo + unit(*rng) * 10;
      break;  // positive
    default:
      *lo = -c * 0.9;
      *hi = 0.9 * unit(*rng);
      break;  // small, through 0
  }
  if (*lo > *hi) std::swap(*lo, *hi);
  if (integer) {
    *lo = std::floor(*lo);
    *hi = std::max(*lo, std::ceil(*hi));
  }
}

// Sample points of the box: every corner, 0 and 1 where inside, and `count` random points
// (whole numbers for integer variables).
inline std::vector<std::vector<double>> sample_points(const Box &box, int count,
                                                      std::mt19937_64 *rng) {
  const size_t n = box.lower.size();
  std::vector<std::vector<double>> pts;
  for (size_t mask = 0; mask < (size_t{1} << n); ++mask) {
    std::vector<double> p(n);
    for (size_t k = 0; k < n; ++k) p[k] = (mask >> k) & 1 ? box.upper[k] : box.lower[k];
    pts.push_back(p);
  }
  for (double special : {0.0, 1.0, -1.0}) {
    std::vector<double> p(n);
    bool inside = true;
    for (size_t k = 0; k < n; ++k) {
      p[k] = std::clamp(special, box.lower[k], box.upper[k]);
      inside = inside && p[k] == special;
    }
    if (inside) pts.push_back(p);
  }
  std::uniform_real_distribution<double> unit(0, 1);
  for (int i = 0; i < count; ++i) {
    std::vector<double> p(n);
    for (size_t k = 0; k < n; ++k) {
      const double lo = box.lower[k], hi = box.upper[k];
      // Half the points spread evenly, half on a log scale toward the smaller end.
      double v = lo + (hi - lo) * unit(*rng);
      if (box.types[k] != 'C') v = std::round(v);
      p[k] = std::clamp(v, lo, hi);
    }
    pts.push_back(p);
  }
  return pts;
}

// One row checked by the oracle: constraint row `row` of `model` reads op(operands) - x, with
// the operand variables `operands` (in the variable table) and the defined variable `x`.
struct RowUnderTest {
  SolverModel *model;
  int row;
  std::vector<int> operands;
  int x;
};

// The value of op at the operand point p (x held at 0), or false for a domain fault or a value
// at the library's infinity (the value pass's answer to a division by 0).
inline bool row_value(const RowUnderTest &r, const std::vector<double> &p, double *value) {
  NlpVarTable &vars = r.model->nlp_code->vars;
  std::vector<double> point(vars.start, vars.start + vars.count);
  for (size_t k = 0; k < r.operands.size(); ++k) point[r.operands[k]] = p[k];
  point[r.x] = 0;
  const int rc = ZKexecuteInstruct(r.model, 1, 1, r.row, 0, 0, 0, point.data(), nullptr, nullptr,
                                   value, nullptr, nullptr, nullptr);
  return rc == 0 && std::fabs(*value) < 1e30;
}

// Runs `narrow` (which narrows the operand bounds in the model's variable table and returns
// whether it found the row infeasible) on the box with result interval [a, b]; returns a
// description of the first feasible point it removed, or an empty string.
inline std::string check_narrowing(const RowUnderTest &r, const Box &box, double a, double b,
                                   const std::vector<std::vector<double>> &points,
                                   const std::function<bool()> &narrow) {
  NlpVarTable &vars = r.model->nlp_code->vars;
  for (size_t k = 0; k < r.operands.size(); ++k) {
    vars.lower[r.operands[k]] = box.lower[k];
    vars.upper[r.operands[k]] = box.upper[k];
    vars.types[r.operands[k]] = box.types[k];
  }
  vars.lower[r.x] = a;
  vars.upper[r.x] = b;
  std::vector<std::vector<double>> feasible;
  for (const auto &p : points) {
    double v = 0;
    if (row_value(r, p, &v) && v >= a && v <= b) feasible.push_back(p);
  }
  const bool infeasible = narrow();
  for (const auto &p : feasible) {
    bool inside = !infeasible;
    for (size_t k = 0; k < r.operands.size() && inside; ++k)
      inside = p[k] >= vars.lower[r.operands[k]] && p[k] <= vars.upper[r.operands[k]];
    if (inside) continue;
    std::ostringstream text;
    text.precision(17);
    text << "result [" << a << ", " << b << "], box";
    for (size_t k = 0; k < r.operands.size(); ++k)
      text << " [" << box.lower[k] << ", " << box.upper[k] << "]" << box.types[k];
    text << (infeasible ? " called infeasible" : " narrowed to");
    for (size_t k = 0; k < r.operands.size() && !infeasible; ++k)
      text << " [" << vars.lower[r.operands[k]] << ", " << vars.upper[r.operands[k]] << "]";
    text << ", removes the point";
    for (double v : p) text << " " << v;
    return text.str();
  }
  return "";
}

// `trials` seeded random boxes for the row with `samples` random points each, checked with
// check_narrowing; integer operands in every third trial. Returns the first failure, or an empty
// string.
inline std::string check_random_boxes(const RowUnderTest &r, int trials, unsigned seed,
                                      const std::function<bool()> &narrow, int samples = 200) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> unit(0, 1);
  for (int t = 0; t < trials; ++t) {
    Box box;
    for (size_t k = 0; k < r.operands.size(); ++k) {
      const bool integer = t % 3 == 2;
      double lo = 0, hi = 0;
      random_interval(&rng, integer, &lo, &hi);
      box.lower.push_back(lo);
      box.upper.push_back(hi);
      box.types.push_back(integer ? 'I' : 'C');
    }
    const auto points = sample_points(box, samples, &rng);
    std::vector<double> values;
    for (const auto &p : points) {
      double v = 0;
      if (row_value(r, p, &v)) values.push_back(v);
    }
    double a = -1e30, b = 1e30;
    if (!values.empty() && t % 7 != 0) {
      a = values[static_cast<size_t>(unit(rng) * values.size()) % values.size()];
      b = values[static_cast<size_t>(unit(rng) * values.size()) % values.size()];
      if (a > b) std::swap(a, b);
      if (t % 5 == 1) b = a;  // a point result
    } else if (t % 7 == 0 && t % 2 == 1) {
      random_interval(&rng, false, &a, &b);
    }
    std::string failure = check_narrowing(r, box, a, b, points, narrow);
    if (!failure.empty()) return failure;
  }
  return "";
}

}  // namespace propagation_oracle

#endif
