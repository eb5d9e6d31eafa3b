// The record of what the model's routine answered the nonlinear library at its latest point:
// the closing evaluations at that point are served from it, and everything else still reaches
// the model's routine, told of a new point when it has not seen the caller's.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "dispatch/local_nlp_record.h"
#include "model/solver_model.h"
#include "tests/support/nlp_fixture.h"
#include "tests/support/tiny_lp.h"
#include "zunka.h"

namespace {

// The model's routine: row r's value is (r + 2) x0 + x1^2, its derivatives (r + 2, 2 x1); each
// call is counted with the new-point flag it was given.
struct Calls {
  int count = 0;
  int last_new_point = -1;
};

int counting_routine(SolverModel *, void *data, int base, int row, int mode, const double *x,
                     int new_point, const int *vars, int count, double *value, double *gradient,
                     int *) {
  auto *calls = static_cast<Calls *>(data);
  ++calls->count;
  calls->last_new_point = new_point;
  const double a = row - base + 2;
  if (mode & 1) *value = a * x[0] + x[1] * x[1];
  if ((mode & 2) && gradient)
    for (int k = 0; k < count; ++k) gradient[vars[k] - base] = vars[k] - base == 0 ? a : 2 * x[1];
  return 0;
}

class EvaluationRecordTest : public NlpModelFixture {
 protected:
  void SetUp() override {
    NlpModelFixture::SetUp();
    ASSERT_EQ(load_tiny_lp(model, max_lp()), 0);
    ASSERT_EQ(ZKsetFDECallback(model, counting_routine, &calls), 0);
  }
  // The library's two calls for its row `row` at x: the value, then the derivatives.
  void answer_library(int row, const double *x, int new_point, int failed = 0) {
    double g = 0.0, jac[2] = {0, 0};
    int errors = 0;
    counting_routine(model, &calls, 0, row - 1, 1, x, new_point, nullptr, 0, &g, nullptr, &errors);
    record.note(model, row, 1, x, new_point, nullptr, 0, g, nullptr, failed);
    counting_routine(model, &calls, 0, row - 1, 2, x, 0, both, 2, &g, jac, &errors);
    record.note(model, row, 2, x, 0, both, 2, g, jac, 0);
    calls = {};
  }
  int serve(int row, int mode, const double *x, int new_point, const int *vars, int count,
            double *value, double *gradient) {
    int failed = 0;
    EvaluationRecord::serve(model, &record, 0, row, mode, x, new_point, vars, count, value,
                            gradient, &failed);
    return failed;
  }

  Calls calls;
  EvaluationRecord record;
  const int both[2] = {0, 1};
};

TEST_F(EvaluationRecordTest, TheLibrarysLatestPointIsServedBitForBitWithoutTheRoutine) {
  const double x[2] = {0.1, 1.0 / 3.0};
  answer_library(0, x, 1);
  answer_library(2, x, 0);
  double value = 0.0, gradient[2] = {0, 0};
  EXPECT_EQ(serve(-1, 3, x, 1, both, 2, &value, gradient), 0);
  EXPECT_EQ(serve(1, 1, x, 0, nullptr, 0, &value, nullptr), 0);
  EXPECT_EQ(calls.count, 0);
  EXPECT_EQ(value, 3 * x[0] + x[1] * x[1]);  // model row 1, the library's row 2
  double direct = 0.0, direct_gradient[2] = {0, 0};
  int errors = 0;
  counting_routine(model, &calls, 0, -1, 3, x, 1, both, 2, &direct, direct_gradient, &errors);
  serve(-1, 3, x, 1, both, 2, &value, gradient);
  EXPECT_EQ(value, direct);
  EXPECT_EQ(gradient[0], direct_gradient[0]);
  EXPECT_EQ(gradient[1], direct_gradient[1]);
}

TEST_F(EvaluationRecordTest, WhatTheRecordLacksGoesToTheRoutineToldOfTheNewPoint) {
  const double x[2] = {0.1, 1.0 / 3.0};
  const double moved[2] = {0.1, std::nextafter(1.0 / 3.0, 1.0)};
  const int first_only[1] = {0};
  const int reversed[2] = {1, 0};
  struct Case {
    const char *what;
    int failed_value;  // failures of the library's value call at x
    int row, mode;
    const double *at;
    const int *vars;
    int count;
  };
  const Case cases[] = {
      {"a point one bit away", 0, -1, 1, moved, nullptr, 0},
      {"a row the library did not ask", 0, 0, 1, x, nullptr, 0},
      {"a value that failed", 1, -1, 1, x, nullptr, 0},
      {"fewer variables", 0, -1, 2, x, first_only, 1},
      {"the variables in another order", 0, -1, 2, x, reversed, 2},
  };
  for (const Case &c : cases) {
    record = EvaluationRecord();
    answer_library(0, x, 1, c.failed_value);
    double value = 0.0, gradient[2] = {0, 0};
    // The first call at the point takes the objective's derivatives, which the record holds at x:
    // the routine has then not been told of the point, whatever the next caller's flag says.
    serve(-1, 2, c.at, 1, both, 2, &value, gradient);
    const bool served_first = c.at == x;
    EXPECT_EQ(calls.count, served_first ? 0 : 1) << c.what;
    serve(c.row, c.mode, c.at, 0, c.vars, c.count, &value, gradient);
    EXPECT_EQ(calls.count, served_first ? 1 : 2) << c.what;
    EXPECT_EQ(calls.last_new_point, served_first ? 1 : 0) << c.what;
    serve(c.row, c.mode, c.at, 0, c.vars, c.count, &value, gradient);
    EXPECT_EQ(calls.last_new_point, 0) << c.what;
    calls = {};
  }
}

TEST_F(EvaluationRecordTest, ANewPointOfTheLibraryDropsTheRowsOfTheOldOne) {
  const double x[2] = {1, 2}, y[2] = {3, 4};
  answer_library(0, x, 1);
  answer_library(2, x, 0);
  answer_library(0, y, 1);
  double value = 0.0;
  serve(1, 1, y, 1, nullptr, 0, &value, nullptr);
  EXPECT_EQ(calls.count, 1);
  EXPECT_EQ(value, 3 * y[0] + y[1] * y[1]);
  serve(-1, 1, x, 1, nullptr, 0, &value, nullptr);
  EXPECT_EQ(calls.count, 2);
}

TEST_F(EvaluationRecordTest, AModelWithoutRoutineIsLeftToTheCallersOwnFallback) {
  EXPECT_NE(EvaluationRecord::routine_for(model), nullptr);
  ASSERT_EQ(ZKsetFDECallback(model, nullptr, nullptr), 0);
  EXPECT_EQ(EvaluationRecord::routine_for(model), nullptr);
}

}  // namespace
