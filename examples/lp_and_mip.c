/* Builds a small model through the solver library, solves it as a linear program and then as an
 * integer program, and reads both solutions:
 *   maximize 5x + 8y  subject to  [r0] x + y <= 6,  [r1] 5x + 9y <= 45,  x, y >= 0.
 * As a linear program the optimum is x = 2.25, y = 3.75 with objective 41.25; both rows are
 * tight, with dual prices 1.25 and 0.75. With x and y integer the optimum is x = 0, y = 5 with
 * objective 40, leaving 1 of r0 unused. The statuses printed are the model statuses, named in
 * zunka.h: 2 (ZK_STATUS_BASIC_OPTIMAL) for the linear program, 1 (ZK_STATUS_OPTIMAL) for the
 * integer program. */
#include <stdio.h>

#include "zunka.h"

enum { kRows = 2, kColumns = 2 };

/* Loads the model, stored column by column: column j's entries are values[begins[j]] to
 * values[begins[j + 1] - 1], in the rows of the same positions of rows. */
static int loadModel(SolverModel *model) {
  double costs[kColumns] = {5.0, 8.0};
  double rhs[kRows] = {6.0, 45.0};
  char types[kRows] = {'L', 'L'}; /* both rows are <= rows */
  int begins[kColumns + 1] = {0, 2, 4};
  double values[] = {1.0, 5.0, 1.0, 9.0};
  int rows[] = {0, 1, 0, 1};
  double lower[kColumns] = {0.0, 0.0};
  double upper[kColumns] = {1e30, 1e30}; /* 1e30 and above: no bound */
  return ZKloadLPData(model, kRows, kColumns, -1 /* maximize */, 0.0, costs, rhs, types, 4, begins,
                      NULL, values, rows, lower, upper);
}

static int solveLinear(SolverModel *model) {
  int status = 0;
  double objective = 0.0, x[kColumns], duals[kRows], slacks[kRows];
  int error = ZKoptimize(model, 0 /* the library chooses the method */, &status);
  if (error == 0) error = ZKgetInfo(model, ZK_DINFO_POBJ, &objective);
  if (error == 0) error = ZKgetPrimalSolution(model, x);
  if (error == 0) error = ZKgetDualSolution(model, duals);
  if (error == 0) error = ZKgetSlacks(model, slacks);
  if (error != 0) return error;
  printf("LP status %d objective %g x %g y %g\n", status, objective, x[0], x[1]);
  printf("LP duals %g %g slacks %g %g\n", duals[0], duals[1], slacks[0], slacks[1]);
  return 0;
}

static int solveInteger(SolverModel *model) {
  int status = 0;
  double objective = 0.0, x[kColumns], slacks[kRows];
  int error = ZKloadVarType(model, "II"); /* both columns integer */
  if (error == 0) error = ZKsolveMIP(model, &status);
  if (error == 0) error = ZKgetMIPSolution(model, &objective, x);
  if (error == 0) error = ZKgetMIPSlacks(model, slacks);
  if (error != 0) return error;
  printf("MIP status %d objective %g x %g y %g\n", status, objective, x[0], x[1]);
  printf("MIP slacks %g %g\n", slacks[0], slacks[1]);
  return 0;
}

int main(void) {
  int error = 0;
  SolverEnv *env = ZKcreateEnv(&error, NULL);
  if (!env) {
    fprintf(stderr, "no environment: error %d\n", error);
    return 1;
  }
  SolverModel *model = ZKcreateModel(env, &error);
  if (model) error = loadModel(model); /* else error holds why there is none */
  if (error == 0) error = solveLinear(model);
  if (error == 0) error = solveInteger(model);
  if (error != 0) fprintf(stderr, "error %d\n", error);
  ZKdeleteEnv(&env);
  return error == 0 ? 0 : 1;
}
