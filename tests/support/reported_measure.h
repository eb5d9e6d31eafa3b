// Holds a model's reported objective and violations against a fresh measure of its point.
#ifndef TESTS_SUPPORT_REPORTED_MEASURE_H
#define TESTS_SUPPORT_REPORTED_MEASURE_H

#include <gtest/gtest.h>

#include "model/lp_solution_check.h"
#include "model/solution_records.h"
#include "model/solver_model.h"

// The objective and the primal and dual violations the solve reported for its point, against
// the check's own measure of that point over the whole model.
inline void expect_reported_measure(const SolverModel *model) {
  const LpSolution *sol = model->lp_solution;
  LpCheck check{};
  ASSERT_EQ(lp_check_solution(model, sol, model->lp_params->solver_feastol, &check), 0);
  EXPECT_EQ(sol->pobj, check.objective);
  EXPECT_EQ(sol->pinfeas, check.primal_violation);
  EXPECT_EQ(sol->dinfeas, check.dual_violation);
}

#endif
