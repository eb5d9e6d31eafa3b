/* The small LP the C callers solve, and the tolerance they compare values with:
 *
 * max 3x + 2y  s.t.  x + y <= 4,  x + 3y <= 7,  0 <= x <= 3,  y >= 0:
 * x = (3, 1), objective 11. */
#ifndef TESTS_C_API_MAX_LP_H
#define TESTS_C_API_MAX_LP_H

#include <math.h>
#include <stddef.h>

#include "zunka.h"

/* Loads the LP into an empty `model`; returns the load's code. */
static inline int load_max_lp(SolverModel *model) {
  const double costs[2] = {3, 2}, rhs[2] = {4, 7}, values[4] = {1, 1, 1, 3};
  const double lower[2] = {0, 0}, upper[2] = {3, 1e30};
  const int begins[3] = {0, 2, 4}, rows[4] = {0, 1, 0, 1};
  return ZKloadLPData(model, 2, 2, -1, 0.0, costs, rhs, "LL", 4, begins, NULL, values, rows, lower,
                      upper);
}

/* A new model of `env` holding the LP, or NULL when it cannot be made. */
static inline SolverModel *create_max_lp(SolverEnv *env) {
  int error = 0;
  SolverModel *model = ZKcreateModel(env, &error);
  if (!model) return NULL;
  return load_max_lp(model) == 0 ? model : NULL;
}

static inline int near(double a, double b) {
  return fabs(a - b) <= 1e-9;
}

#endif
