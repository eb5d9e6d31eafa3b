// A fixture for the operator routines of the convex relaxation: a model of eight variables
// x0 .. x7 (x3 and x4 integer) whose constraint rows are given as code text, a walk of one row
// at a level, the rows the walk appended, and the validity check of the relaxation oracle over
// random boxes, which also refuses rows that push a number that is not finite. The check ties the
// walked row's result variable to the original expression by a defining row of its own, so that
// rows of the bounding levels (which define no variable) are checked on the graph as well, and it
// also compares the walked row's value with the original expression's at every sampled point: a
// rewrite that drops or replaces a term wrongly is caught.
#ifndef TESTS_SUPPORT_RELAX_ROUTINE_FIXTURE_H
#define TESTS_SUPPORT_RELAX_ROUTINE_FIXTURE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "nlp/convexr_dispatch.h"
#include "nlp/interval_kernels.h"
#include "nlp/linearz_write.h"
#include "tests/support/code_text.h"
#include "tests/support/nlp_fixture.h"
#include "tests/support/propagation_oracle.h"
#include "tests/support/relaxation_oracle.h"
#include "tests/support/test_heap.h"

struct RelaxRoutineTest : NlpModelFixture {
  static constexpr int kVars = 8;

  // Constraint rows of the given code over x0 .. x7, each in [lo, hi]; relaxation rows start
  // after them.
  void load(const std::vector<std::string> &rows, double lo = 0, double hi = 1) {
    CodeModel m;
    m.num_vars = kVars;
    m.lower.assign(kVars, lo);
    m.upper.assign(kVars, hi);
    m.start.assign(kVars, 0.5 * (lo + hi));
    m.var_types = "CCCIICCC";
    m.objective(parse_code("x0", &m.numbers));
    for (const std::string &row : rows) m.constraint('L', parse_code(row, &m.numbers));
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_LINEARZ, 1), 0);
    ASSERT_EQ(m.load(model), 0);
    model->relax_base_rows = list(1)->num_rows;
    convexr_stack_free(&stack);
    ASSERT_EQ(convexr_stack_init(&stack), 0);
  }
  void renew_model() {
    ZKdeleteModel(&model);
    int error = 0;
    model = ZKcreateModel(env, &error);
    ASSERT_EQ(error, 0);
  }
  void TearDown() override {
    convexr_stack_free(&stack);
    NlpModelFixture::TearDown();
  }
  InstructionList *list(int k) const { return model->nlp_code->lists[k]; }
  NlpVarTable &vars() const { return model->nlp_code->vars; }
  void bound(int j, double lo, double hi) {
    vars().lower[j] = lo;
    vars().upper[j] = hi;
    vars().start[j] = 0.5 * (lo + hi);
  }
  // The row's text without its blank words.
  std::string dense(int k, int r) const {
    std::istringstream in(row_text(model, k, r));
    std::string out;
    for (std::string word; in >> word;)
      if (word != "NO_OP") out += (out.empty() ? "" : " ") + word;
    return out;
  }
  // The rows from `first` on, one "text type" each, separated by "; ".
  std::string rows_from(int32_t first) const {
    std::string out;
    for (int32_t r = first; r < list(1)->num_rows; ++r)
      out += (out.empty() ? "" : "; ") + dense(1, r) + ' ' + list(1)->row_type[r];
    return out;
  }
  int walk(int r, int level) { return convexr_relax_expr(model, 1, r, 0, 0, &stack, -1, level); }

  // Appends a closed row of code text to the constraint list.
  void append_row(const std::string &text, char type) {
    ASSERT_FALSE(text.empty());
    std::vector<double> numbers;
    const int32_t base = model->nlp_code->numbers.count;
    for (int w : parse_code(text, &numbers, base)) ASSERT_EQ(linearz_push_word(list(1), w), 0);
    for (double x : numbers)
      ASSERT_EQ(linearz_add_number(&model->nlp_code->numbers, x, nullptr), 0);
    ASSERT_EQ(linearz_end_row(list(1), type), 0);
  }

  // Every number that the rows from `first` push is finite.
  bool rows_are_finite(int32_t first) const {
    const InstructionList *rows = list(1);
    for (int32_t at = rows->row_begin[first]; at + 1 < rows->code_len; ++at) {
      if (rows->code[at] != EP_PUSH_NUM) continue;
      bool ok = false;
      if (!std::isfinite(loadnlp_number_value(model->nlp_code, rows->code[++at], &ok)))
        return false;
    }
    return true;
  }

  // Walks row 0 (code `expression`) at `level` and checks the relaxation on the current box:
  // "" or the first failure. A result variable with no defining row gets one from the original
  // expression; then every appended row must hold on the graph, and the walked row must keep the
  // expression's value.
  // `define` (may be empty) appends the test's own defining rows of auxiliaries that the rows
  // determine without defining them, given the first relaxation row.
  std::string check_walk(const std::string &expression, int level, uint64_t seed,
                         const std::function<void(int32_t)> &define = {}) {
    const int32_t first = list(1)->num_rows;
    const int rc = walk(0, level);
    if (rc != 0) return "walk returned " + std::to_string(rc);
    if (define) define(first);
    if (first < list(1)->num_rows && !rows_are_finite(first)) return "a row pushes no number";
    append_row(expression, 'N');  // the original, for the comparison (no sense to hold)
    const int32_t original = list(1)->num_rows - 1;
    define_result(expression);
    const std::vector<double> lower(vars().lower, vars().lower + kVars);
    const std::vector<double> upper(vars().upper, vars().upper + kVars);
    std::string failure = relaxation_oracle::check_rows(model, kVars, first, 30, seed);
    if (!failure.empty()) failure += " [" + rows_from(first) + "]";
    if (failure.empty()) failure = same_value(original, first, seed);
    std::copy(lower.begin(), lower.end(), vars().lower);
    std::copy(upper.begin(), upper.end(), vars().upper);
    return failure;
  }

  // Walks `text` at `level` with the n-th allocation refused, n = 1, 2, ..., until a walk
  // succeeds, each time on a fresh load whose box `set_box` gives and whose arrays have no room
  // to spare (every append has to grow its array). Each refused walk must answer 2001 and leave
  // the counts of variables, auxiliaries, integers and rows as they were. Returns how many walks
  // were refused.
  int refused_walks(const std::string &text, int level, const std::function<void()> &set_box) {
    int refused = 0;
    for (int nth = 1; nth < 400; ++nth) {
      renew_model();
      load({text});
      set_box();
      vars().capacity = vars().count;
      list(1)->code_capacity = list(1)->code_len;
      list(1)->row_capacity = list(1)->num_rows;
      const int32_t count = vars().count, aux = vars().num_aux, ints = vars().n_intvar;
      const int32_t rows = list(1)->num_rows;
      int rc = 0;
      {
        const RefusingHeap heap(nth);
        rc = walk(0, level);
      }
      if (rc == 0) break;
      ++refused;
      EXPECT_EQ(rc, ZKERR_OUT_OF_MEMORY) << text << ' ' << nth;
      EXPECT_EQ(vars().count, count) << text << ' ' << nth;
      EXPECT_EQ(vars().num_aux, aux) << text << ' ' << nth;
      EXPECT_EQ(vars().n_intvar, ints) << text << ' ' << nth;
      EXPECT_EQ(list(1)->num_rows, rows) << text << ' ' << nth;
    }
    return refused;
  }

  // check_walk over `boxes` random boxes of x1 .. x5 (through 0, negative, wide, narrow,
  // integral for x3 and x4), every third at level 1 and the others at level 2; every eighth box
  // puts x1 at [-BNDLIM, BNDLIM], every eighth (from the fourth) x2 at [0, BNDLIM] and every
  // eighth (from the sixth) x1 at a width of 1e-9. "" or the first failure.
  std::string check_random_boxes(const std::string &expression, int boxes, uint64_t seed,
                                 const std::function<void(int32_t)> &define = {}) {
    std::mt19937_64 rng(seed);
    for (int box = 0; box < boxes; ++box) {
      const int level = box % 3 == 2 ? 1 : 2;
      renew_model();
      load({expression});
      for (int j = 1; j <= 5; ++j) {
        double lo = 0, hi = 0;
        propagation_oracle::random_interval(&rng, vars().types[j] != 'C', &lo, &hi);
        bound(j, lo, hi);
      }
      if (box % 8 == 7) bound(1, -1e10, 1e10);
      if (box % 8 == 3) bound(2, 0, 1e10);
      if (box % 8 == 5) bound(1, vars().lower[1], vars().lower[1] + 1e-9);
      const std::string failure = check_walk(expression, level, seed * 1000 + box, define);
      if (!failure.empty())
        return expression + " box " + std::to_string(box) + " level " + std::to_string(level) +
               ": " + failure;
    }
    return "";
  }

 private:
  // The walked row's single variable push when it names an auxiliary without a defining row.
  void define_result(const std::string &expression) {
    const std::string walked = dense(1, 0);
    if (walked.size() < 2 || walked[0] != 'x' || walked.find(' ') != std::string::npos) return;
    const int32_t v = std::atoi(walked.c_str() + 1);
    if (v < kVars) return;
    for (int32_t r = 0; r < list(1)->num_rows; ++r)
      if (convexr_defined_var(list(1), r, nullptr) == v) return;
    append_row(expression + " x" + std::to_string(v) + " -", 'E');
  }
  // At each sampled point the binaries of no defining row take the first assignment under which
  // the relaxation rows from `first` hold (the bits of a binary expansion fix the product).
  // The assignment of least total violation is taken: the oracle's tolerance grows with the
  // point's largest coordinate, and a wrong bit pattern may pass it at a point far out.
  bool auxiliaries_where_rows_hold(int32_t first, std::vector<double> *x) {
    const std::vector<int32_t> binaries = relaxation_oracle::free_binaries(model, kVars);
    if (binaries.size() > 12) return false;
    double best = -1;
    size_t best_mask = 0;
    for (size_t mask = 0; mask < (size_t{1} << binaries.size()); ++mask) {
      for (size_t k = 0; k < binaries.size(); ++k) (*x)[binaries[k]] = (mask >> k) & 1;
      if (!relaxation_oracle::set_auxiliaries(model, x, kVars)) return false;
      const double violation = total_violation(first, *x);
      if (best < 0 || violation < best) {
        best = violation;
        best_mask = mask;
      }
    }
    for (size_t k = 0; k < binaries.size(); ++k) (*x)[binaries[k]] = (best_mask >> k) & 1;
    double value = 0;
    return relaxation_oracle::set_auxiliaries(model, x, kVars) &&
           relaxation_oracle::violated_row(model, first, *x, &value) < 0;
  }
  double total_violation(int32_t first, const std::vector<double> &x) {
    const InstructionList *rows = list(1);
    double total = 0;
    for (int32_t r = first; r < rows->num_rows; ++r) {
      double v = 0;
      if (rows->row_end[r] <= rows->row_begin[r]) continue;
      if (!relaxation_oracle::value_at(model, rows->row_begin[r], rows->row_end[r], x, &v))
        return HUGE_VAL;
      const char t = rows->row_type[r];
      total += t == 'E'   ? std::fabs(v)
               : t == 'L' ? std::max(v, 0.0)
               : t == 'G' ? std::max(-v, 0.0)
                          : 0;
    }
    return total;
  }
  std::string same_value(int32_t original, int32_t first, uint64_t seed) {
    propagation_oracle::Box box;
    for (int j = 0; j < kVars; ++j) {
      box.lower.push_back(vars().lower[j]);
      box.upper.push_back(vars().upper[j]);
      box.types.push_back(vars().types[j]);
    }
    std::mt19937_64 rng(seed);
    const InstructionList *l = list(1);
    for (const std::vector<double> &p : propagation_oracle::sample_points(box, 30, &rng)) {
      std::vector<double> x(static_cast<size_t>(vars().count), 0.0);
      std::copy(p.begin(), p.end(), x.begin());
      if (!auxiliaries_where_rows_hold(first, &x)) continue;
      double want = 0, got = 0;
      if (!relaxation_oracle::value_at(model, l->row_begin[original], l->row_end[original], x,
                                       &want) ||
          !relaxation_oracle::value_at(model, l->row_begin[0], l->row_end[0], x, &got) ||
          std::fabs(want) == relaxation_oracle::kNoValue)
        continue;
      if (std::fabs(want - got) > 1e-6 * std::max(1.0, std::fabs(want))) {
        std::ostringstream out;
        out.precision(17);
        out << "walked row " << got << " against " << want << " at";
        for (double xi : p) out << ' ' << xi;
        return out.str() + " [" + dense(1, 0) + "]";
      }
    }
    return "";
  }

 public:
  RelaxStack stack{};
};

#endif
