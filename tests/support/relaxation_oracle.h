// The validity oracle of the convex relaxation: a relaxation row may cut off no point of the
// model's graph. For sampled points of the box of the model's own variables (corners, 0 and 1,
// seeded random points; whole numbers for integer variables) every auxiliary variable with a
// defining row (expression - v = 0) takes its expression's value, in as many passes as the
// rows' order needs, and every relaxation row must then hold; auxiliaries of no defining row
// that are binary (the indicators of disjunctions) are enumerated, and some assignment must
// satisfy every row. A point where a defining expression has no value (a domain fault, or the
// interpreter's 1e30 for a quotient by zero) is no point of the graph and is skipped. The
// interpreter's value pass is the ground truth.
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
#include "nlp/linearz_write.h"
#include "tests/support/propagation_oracle.h"
#include "zunka.h"

namespace relaxation_oracle {

constexpr double kTolerance = 1e-7;  // relative to the row's magnitude at the point
// The value a quotient by (next to) zero takes in the value pass: such a point has no value.
constexpr double kNoValue = 1e30;

// The value of code [begin, end) of the constraint list at x; false at a domain fault.
inline bool value_at(SolverModel *model, int32_t begin, int32_t end, const std::vector<double> &x,
                     double *value) {
  return ZKexecuteInstruct(model, 1, 1, -1, 0, begin, end, x.data(), nullptr, nullptr, value,
                           nullptr, nullptr, nullptr) == 0 &&
         std::isfinite(*value);
}

// Sets the defined auxiliaries of x from their rows; false when one has no value there. The
// variables below `first_aux` are the sampled point's own: a row that ends as a definition of
// one (the binary expansion of an integer factor, x = l + sum 2^j t_j) is checked, not used.
inline bool set_auxiliaries(SolverModel *model, std::vector<double> *x, int32_t first_aux = 0) {
  const InstructionList *rows = model->nlp_code->lists[1];
  for (int32_t pass = 0; pass <= rows->num_rows; ++pass) {
    bool changed = false;
    for (int32_t r = 0; r < rows->num_rows; ++r) {
      int32_t end = 0;
      const int32_t v = convexr_defined_var(rows, r, &end);
      if (v < first_aux || v >= static_cast<int32_t>(x->size())) continue;
      double value = 0;
      if (!value_at(model, rows->row_begin[r], end, *x, &value)) return false;
      if (std::fabs(value) == kNoValue) return false;  // the interpreter's stand-in for x / 0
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
    // A free row binds nothing (the fixtures keep an operator's original expression in one,
    // which has no value where the operator has none).
    if (rows->row_end[r] <= rows->row_begin[r] || rows->row_type[r] == 'N') continue;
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

// Copies of the defining rows among the constraint rows [from, to), appended, so that the
// auxiliaries keep their values once a later pass has replaced the originals by bounding rows
// (and emptied them). 0 or the row writer's code.
inline int keep_defining_rows(SolverModel *model, int32_t from, int32_t to) {
  InstructionList *rows = model->nlp_code->lists[1];
  for (int32_t r = from; r < to; ++r) {
    if (convexr_defined_var(rows, r, nullptr) < 0) continue;
    int rc = linearz_copy_code(rows, rows, rows->row_begin[r], rows->row_end[r]);
    if (rc == 0) rc = linearz_end_row(rows, 'E');
    if (rc != 0) return rc;
  }
  return 0;
}

// The positive part of every exact split of an absolute value (the row x - p+ + p- = 0 where no
// row defines p+) as a defined auxiliary, p+ = (|x| + x) / 2; the split's first row, v - p+ - p-
// = 0, then defines p-, and its binary is left to the enumeration. 0 or the row writer's code.
inline int define_split_parts(SolverModel *model) {
  InstructionList *rows = model->nlp_code->lists[1];
  std::vector<char> defined(static_cast<size_t>(model->nlp_code->vars.count), 0);
  for (int32_t r = 0; r < rows->num_rows; ++r) {
    const int32_t v = convexr_defined_var(rows, r, nullptr);
    if (v >= 0 && v < static_cast<int32_t>(defined.size())) defined[v] = 1;
  }
  const int32_t num_rows = rows->num_rows;
  for (int32_t r = 0; r < num_rows; ++r) {
    const int32_t *w = rows->code + rows->row_begin[r];
    if (rows->row_type[r] != 'E' || rows->row_end[r] - rows->row_begin[r] != 8 ||
        w[0] != EP_PUSH_VAR || w[2] != EP_PUSH_VAR || w[4] != EP_MINUS || w[5] != EP_PUSH_VAR ||
        w[7] != EP_PLUS || defined[w[3]])
      continue;
    const int32_t x = w[1], positive = w[3];
    int rc = 0;
    const auto op = [&](int32_t opcode, int32_t operand) {
      if (rc == 0) rc = linearz_push_op(rows, opcode, operand);
    };
    op(EP_PUSH_VAR, x);
    op(EP_ABS, 0);
    op(EP_PUSH_VAR, x);
    op(EP_PLUS, 0);
    if (rc == 0) rc = linearz_push_number(rows, &model->nlp_code->numbers, 0.5);
    op(EP_MULTIPLY, 0);
    op(EP_PUSH_VAR, positive);
    op(EP_MINUS, 0);
    if (rc == 0) rc = linearz_end_row(rows, 'E');
    if (rc != 0) return rc;
  }
  return 0;
}

// The products w_j = t_j y of a binary expansion of an integer factor (x = l + sum 2^j t_j, then
// z = l y + sum 2^j w_j; each product's own row is emptied by the nested walk that relaxes it)
// as defined auxiliaries: t_j y - w_j = 0 appended for each pair of such rows. 0 or the row
// writer's code.
inline int define_bit_products(SolverModel *model) {
  InstructionList *rows = model->nlp_code->lists[1];
  const NlpVarTable &vars = model->nlp_code->vars;
  // The variables of the groups "number, variable, *, +" of a row from word `from` to its
  // last two words (a push of a variable and a minus); empty when the row has another shape.
  const auto groups = [&](int32_t r, int32_t from) {
    std::vector<int32_t> vs;
    const int32_t *w = rows->code;
    const int32_t end = rows->row_end[r];
    if (rows->row_type[r] != 'E' || end - from < 2 || w[end - 3] != EP_PUSH_VAR ||
        w[end - 1] != EP_MINUS)
      return vs;
    for (int32_t at = from; at < end - 3; at += 6) {
      if (at + 6 > end - 3 || w[at] != EP_PUSH_NUM || w[at + 2] != EP_PUSH_VAR ||
          w[at + 4] != EP_MULTIPLY || w[at + 5] != EP_PLUS)
        return std::vector<int32_t>{};
      vs.push_back(w[at + 3]);
    }
    return vs;
  };
  const int32_t num_rows = rows->num_rows;
  for (int32_t r = 0; r < num_rows; ++r) {
    const int32_t b = rows->row_begin[r];
    const int32_t *w = rows->code;
    if (rows->row_end[r] - b < 5 || w[b] != EP_PUSH_NUM || w[b + 2] != EP_PUSH_VAR ||
        w[b + 4] != EP_MULTIPLY)
      continue;
    const int32_t y = w[b + 3];
    const std::vector<int32_t> terms = groups(r, b + 5);
    if (terms.empty()) continue;
    for (int32_t e = r - 1; e >= 0; --e) {
      if (rows->row_end[e] - rows->row_begin[e] < 2 ||
          rows->code[rows->row_begin[e]] != EP_PUSH_NUM)
        continue;
      const std::vector<int32_t> bits = groups(e, rows->row_begin[e] + 2);
      if (bits.size() != terms.size() || vars.types[bits[0]] != 'B') continue;
      for (size_t j = 0; j < bits.size(); ++j) {
        int rc = linearz_push_op(rows, EP_PUSH_VAR, bits[j]);
        if (rc == 0) rc = linearz_push_op(rows, EP_PUSH_VAR, y);
        if (rc == 0) rc = linearz_push_op(rows, EP_MULTIPLY, 0);
        if (rc == 0) rc = linearz_push_op(rows, EP_PUSH_VAR, terms[j]);
        if (rc == 0) rc = linearz_push_op(rows, EP_MINUS, 0);
        if (rc == 0) rc = linearz_end_row(rows, 'E');
        if (rc != 0) return rc;
      }
      break;
    }
  }
  return 0;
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

// Whether every variable of x lies within its bounds in the variable table.
inline bool within_bounds(const SolverModel *model, const std::vector<double> &x) {
  const NlpVarTable &vars = model->nlp_code->vars;
  for (int32_t j = 0; j < vars.count; ++j)
    if (x[j] < vars.lower[j] || x[j] > vars.upper[j]) return false;
  return true;
}

// "" when every row from `first_row` holds at every sampled graph point of the box of variables
// 0 .. n-1 (the variable table's bounds), else the first failure. `points` random points. With
// `bounded_graph` a point where an auxiliary lies outside its bounds counts as none of the graph
// (for relaxations that move an auxiliary's bound on purpose).
inline std::string check_rows(SolverModel *model, int n, int32_t first_row, int points,
                              uint64_t seed, bool bounded_graph = false) {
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
      if (!set_auxiliaries(model, &x, n) || (bounded_graph && !within_bounds(model, x))) {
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
