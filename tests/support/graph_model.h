// The model of the bounding-row tests: x0 the argument of a function g, x1 the auxiliary y that
// stands for g's value, x2 a second argument (or the auxiliary z of a function of two); the
// objective row is g, written in the text of code_text.h, and one linear constraint row keeps
// the constraint list open for the rows the tests write.
#ifndef TESTS_SUPPORT_GRAPH_MODEL_H
#define TESTS_SUPPORT_GRAPH_MODEL_H

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "tests/support/bounding_rows.h"
#include "tests/support/code_text.h"
#include "tests/support/nlp_fixture.h"
#include "zunka.h"

struct GraphModelTest : NlpModelFixture {
  static constexpr int32_t kX = 0, kY = 1, kZ = 2;

  // A fresh model whose objective is g, with x0 in [lo, hi] of types `types` ("" all
  // continuous) and start value `start`.
  void load(const std::string &g, double lo = -10, double hi = 10, const std::string &types = "",
            double start = 0) {
    ASSERT_EQ(ZKdeleteModel(&model), 0);
    int error = 0;
    model = ZKcreateModel(env, &error);
    ASSERT_EQ(error, 0);
    CodeModel m;
    m.num_vars = 3;
    m.lower = {lo, -1e20, -10};
    m.upper = {hi, 1e20, 10};
    m.start = {start, 0, 0};
    m.var_types = types;
    m.objective(parse_code(g, &m.numbers));
    m.constraint('G', parse_code("x2 10 +", &m.numbers));
    ASSERT_EQ(m.load(model), 0);
  }
  InstructionList *rows() { return model->nlp_code->lists[1]; }
  NumberTable *numbers() { return &model->nlp_code->numbers; }
  int32_t g_begin() { return model->nlp_code->lists[0]->row_begin[0]; }
  int32_t g_end() { return model->nlp_code->lists[0]->row_end[0]; }
  std::string row(int32_t r) { return row_text(model, 1, r); }
  std::string last_row() { return row(rows()->num_rows - 1); }
  // The types of rows [first, count) as one string.
  std::string types_from(int32_t first) {
    return std::string(rows()->row_type + first, rows()->row_type + rows()->num_rows);
  }
  // The graph of g over [lo, hi] (whole values of x when `integer`).
  std::vector<std::vector<double>> graph(double lo, double hi, uint32_t seed, bool integer) {
    return bounding_rows::graph_points(model, 0, g_begin(), g_end(), kX, kY, lo, hi, seed, 1000,
                                       integer);
  }
  ::testing::AssertionResult rows_hold_on_graph(int32_t first, double lo, double hi, uint32_t seed,
                                                bool integer = false) {
    return bounding_rows::rows_hold(model, first, rows()->num_rows, graph(lo, hi, seed, integer));
  }
};

#endif
