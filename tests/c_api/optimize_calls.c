/* ZKoptimize from C through the shared library: the LP of tests/simplex/tiny_lp.h (max_lp),
 * loaded with ZKloadLPData, solved by the primal and the dual simplex, its values read back with
 * the solution queries; a progress routine that stops the solve. Each function returns 0 when
 * the calls behaved as documented, else the number of the check that failed.
 *
 * max 3x + 2y  s.t.  x + y <= 4,  x + 3y <= 7,  0 <= x <= 3,  y >= 0:
 * x = (3, 1), objective 11, duals (2, 0), reduced costs (1, 0), slacks (0, 1). */
#include <stddef.h>

#include "max_lp.h"
#include "zunka.h"

static int check_solution(SolverModel *model) {
  double x[2], y[2], s[2], d[2], objective = 0;
  int cols[2], rows[2];
  if (ZKgetPrimalSolution(model, x) != 0 || !near(x[0], 3) || !near(x[1], 1)) return 1;
  if (ZKgetDualSolution(model, y) != 0 || !near(y[0], 2) || !near(y[1], 0)) return 2;
  if (ZKgetSlacks(model, s) != 0 || !near(s[0], 0) || !near(s[1], 1)) return 3;
  if (ZKgetReducedCosts(model, d) != 0 || !near(d[0], 1) || !near(d[1], 0)) return 4;
  if (ZKgetInfo(model, ZK_DINFO_POBJ, &objective) != 0 || !near(objective, 11)) return 5;
  if (ZKgetBasis(model, cols, rows) != 0 || cols[0] != -2 || cols[1] < 0 || rows[0] != -1 ||
      rows[1] < 0)
    return 6;
  return 0;
}

int c_api_optimize_calls(void) {
  int error = 0, rc = 0, status = 0, method;
  SolverEnv *env = ZKcreateEnv(&error, NULL);
  SolverModel *model = env ? create_max_lp(env) : NULL;
  if (!model) rc = 10;
  for (method = 1; rc == 0 && method <= 2; ++method) {
    if (ZKoptimize(model, method, &status) != 0 || status != 2) rc = 10 + method;
    if (rc == 0 && check_solution(model) != 0) rc = 20 + check_solution(model);
    ZKfreeSolverMemory(model);
  }
  if (rc == 0 && ZKoptimize(NULL, 0, &status) != ZKERR_NULL_POINTER) rc = 30;
  if (env) ZKdeleteEnv(&env);
  return rc;
}

static int stop_at_once(SolverModel *model, int location, void *calls) {
  (void)model;
  ++*(int *)calls;
  return location == 11 ? 0 : 1;
}

int c_api_optimize_stop_call(void) {
  int error = 0, rc = 0, calls = 0;
  SolverEnv *env = ZKcreateEnv(&error, NULL);
  SolverModel *model = env ? create_max_lp(env) : NULL;
  if (!model) rc = 1;
  if (rc == 0 && ZKsetModelDouParameter(model, ZK_DPARAM_CALLBACKFREQ, 0.0) != 0) rc = 2;
  if (rc == 0 && ZKsetCallback(model, stop_at_once, &calls) != 0) rc = 3;
  if (rc == 0 && ZKoptimize(model, 1, NULL) != ZKERR_USER_INTERRUPT) rc = 4;
  if (rc == 0 && calls < 3) rc = 5; /* the stopping call and the two closing reports */
  if (env) ZKdeleteEnv(&env);
  return rc;
}
