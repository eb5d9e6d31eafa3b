// The validity oracle of the convex relaxation: a relaxation row may cut off no point of the
// model's graph. For sampled points of the box of the model's own variables (corners, 0 and 1,
// seeded random points; whole numbers for integer variables) every auxiliary variable with a
// defining row (expression - v = 0) takes its expression's value, in as many passes as the
// rows' order needs, and every relaxation row must then hold; auxiliaries of no defining row
// that are binary (the indicators of disjunctions) are enumerated, and some assignment must
// satisfy every row. A point where a defining expression has no value (a domain fault) is no
// point of the graph and is skipped. The interpreter's value pass is the ground truth.
#ifndef TESTS_SUPPORT_RELAXATION_ORACLE_H
#define TESTS_SUPPORT_RELAXATION_ORACLE_H

#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "nlp/code_compare.h"
#include "tests/support/propagation_oracle.h"
#include "zunka.h"

namespace relaxation_oracle {

constexpr double kTolerance = 1e-7;  // relative to the row's magnitude at the point

// The value of code [begin, end) of the constraint list at x; false at a domain fault.
inline bool value_at(SolverModel *model, int32_t begin, int32_t end, const std::vector<double> &x,
                     double *value) {
  return ZKexecuteInstruct(model, 1, 1, -1, 0, begin, end, x.data(), nullptr, nullptr, value,
                           nullptr, nullptr, nullptr) == 0 &&
         std::isfinite(*value);
}

// Sets the defined auxiliaries of x from their rows; false when one has no value there.
inline bool set_auxiliaries(SolverModel *model, std::vector<double> *x) {
  const InstructionList *rows = model->nlp_code->lists[1];
  for (int32_t pass = 0; pass <= rows->num_rows; ++pass) {
    bool changed = false;
    for (int32_t r = 0; r < rows->num_rows; ++r) {
      int32_t end = 0;
      const int32_t v = convexr_defined_var(rows, r, &end);
      if (v < 0 || v >= static_cast<int32_t>(x->size())) continue;
      double value = 0;
      if (!value_at(model, rows->row_begin[r], end, *x, &value)) return false;
      changed = changed || value != (*x)[v];
      (*x)[v] = value;
    }
    if (!changed) return true;
  }
  return true;
}

// The first row from `first_row` that x violates, -1 when none; *value its value.
inline int32_t violated_row(SolverModel *model, int32_t first_row, const std::vector<double> &x,
                            double *value) {
  const InstructionList *rows = model->nlp_code->lists[1];
  for (int32_t r = first_row; r < rows->num_rows; ++r) {
    if (rows->row_end[r] <= rows->row_begin[r]) continue;
    double v = 0;
    if (!value_at(model, rows->row_begin[r], rows->row_end[r], x, &v)) return r;
    double scale = 1;
    for (int32_t j = 0; j < static_cast<int32_t>(x.size()); ++j)
      scale = std::max(scale, std::fabs(x[j]));
    const double tol = kTolerance * scale;
    const char t = rows->row_type[r];
    if ((t == 'E' && std::fabs(v) > tol) || (t == 'L' && v > tol) || (t == 'G' && v < -tol)) {
      *value = v;
      return r;
    }
  }
  return -1;
}

// Binary variables from n on that no row defines.
inline std::vector<int32_t> free_binaries(const SolverModel *model, int n) {
  const NlpCode *c = model->nlp_code;
  std::vector<char> defined(static_cast<size_t>(c->vars.count), 0);
  for (int32_t r = 0; r < c->lists[1]->num_rows; ++r) {
    const int32_t v = convexr_defined_var(c->lists[1], r, nullptr);
    if (v >= 0 && v < c->vars.count) defined[v] = 1;
  }
  std::vector<int32_t> binaries;
  for (int32_t j = n; j < c->vars.count; ++j)
    if (!defined[j] && c->vars.types[j] == 'B') binaries.push_back(j);
  return binaries;
}

// "" when every row from `first_row` holds at every sampled graph point of the box of variables
// 0 .. n-1 (the variable table's bounds), else the first failure. `points` random points.
inline std::string check_rows(SolverModel *model, int n, int32_t first_row, int points,
                              uint64_t seed) {
  const NlpVarTable &vars = model->nlp_code->vars;
  propagation_oracle::Box box;
  for (int j = 0; j < n; ++j) {
    box.lower.push_back(vars.lower[j]);
    box.upper.push_back(vars.upper[j]);
    box.types.push_back(vars.types[j]);
  }
  std::mt19937_64 rng(seed);
  const std::vector<int32_t> binaries = free_binaries(model, n);
  if (binaries.size() > 12) return "too many binaries to enumerate";
  for (const std::vector<double> &p : propagation_oracle::sample_points(box, points, &rng)) {
    std::vector<double> x(static_cast<size_t>(vars.count), 0.0);
    std::copy(p.begin(), p.end(), x.begin());
    int32_t row = -1;
    double value = 0;
    bool held = false;
    for (size_t mask = 0; mask < (size_t{1} << binaries.size()) && !held; ++mask) {
      for (size_t k = 0; k < binaries.size(); ++k) x[binaries[k]] = (mask >> k) & 1;
      if (!set_auxiliaries(model, &x)) {
        held = true;  // no point of the graph
        break;
      }
      row = violated_row(model, first_row, x, &value);
      held = row < 0;
    }
    if (!held) {
      std::ostringstream out;
      out.precision(17);
      out << "seed " << seed << ": row " << row << " has " << value << " at";
      for (double xi : p) out << ' ' << xi;
      return out.str();
    }
  }
  return "";
}

}  // namespace relaxation_oracle

#endif
