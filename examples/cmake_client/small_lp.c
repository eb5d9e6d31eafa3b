/* Solves a small linear program through the solver library and prints its optimal point:
 *   maximize 3x + 2y  subject to  x + y <= 4,  x + 3y <= 6,  0 <= x <= 3,  y >= 0.
 * The answer is x = 3, y = 1 with objective 11. */
#include <stdio.h>

#include "zunka.h"

int main(void) {
  int error = 0;
  SolverEnv *env = ZKcreateEnv(&error, NULL);
  if (!env) {
    fprintf(stderr, "no environment: error %d\n", error);
    return 1;
  }
  SolverModel *model = ZKcreateModel(env, &error);
  double costs[] = {3.0, 2.0};
  double rhs[] = {4.0, 6.0};
  char types[] = {'L', 'L'};
  int begins[] = {0, 2, 4};
  double values[] = {1.0, 1.0, 1.0, 3.0};
  int rows[] = {0, 1, 0, 1};
  double lower[] = {0.0, 0.0};
  double upper[] = {3.0, 1e30}; /* 1e30 and above: no bound */
  int status = 0;
  double objective = 0.0;
  double x[2] = {0.0, 0.0};
  if (!model)
    error = ZKERR_OUT_OF_MEMORY;
  else
    error = ZKloadLPData(model, 2, 2, -1 /* maximize */, 0.0, costs, rhs, types, 4, begins, NULL, values,
                         rows, lower, upper);
  if (error == 0) error = ZKoptimize(model, 0 /* the library chooses */, &status);
  if (error == 0) error = ZKgetInfo(model, ZK_DINFO_POBJ, &objective);
  if (error == 0) error = ZKgetPrimalSolution(model, x);
  if (error == 0) printf("status %d objective %g x %g y %g\n", status, objective, x[0], x[1]);
  else fprintf(stderr, "error %d\n", error);
  ZKdeleteEnv(&env);
  return error == 0 ? 0 : 1;
}
