/* Bases, start points, loaded solutions, block structures and model copies from C through the
 * shared library. Each function returns 0 when the calls behaved as documented, else the number
 * of the check that failed.
 *
 * max 3x + 2y  s.t.  x + y <= 4,  x + 3y <= 7,  0 <= x <= 3,  y >= 0:
 * x = (3, 1) with y basic and x at its upper bound, the slack of the second row basic;
 * objective 11. */
#include <math.h>
#include <stddef.h>

#include "max_lp.h"
#include "zunka.h"

/* A copy takes the source's optimal basis and solves in no iterations. */
static int copy_and_warm_start(SolverModel *model) {
  int error = -1, status = 0, iterations = -1, cols[2], rows[2];
  double objective = 0;
  SolverModel *copy = NULL;
  if (ZKoptimize(model, 2, &status) != 0 || status != 2) return 1;
  if (ZKgetBasis(model, cols, rows) != 0 || cols[0] != ZK_BASTYPE_ATUP || rows[0] >= 0) return 2;
  copy = ZKcopyModel(model, &error);
  if (!copy || error != 0) return 3;
  if (ZKloadBasis(copy, cols, rows) != 0) return 4;
  if (ZKoptimize(copy, 1, &status) != 0 || status != 2) return 5;
  if (ZKgetInfo(copy, ZK_IINFO_SIM_ITER, &iterations) != 0 || iterations != 0) return 6;
  if (ZKgetObjective(copy, &objective) != 0 || !near(objective, 11)) return 7;
  return ZKdeleteModel(&copy) == 0 ? 0 : 8;
}

int c_api_basis_copy_calls(void) {
  int error = 0, rc = 0;
  SolverEnv *env = ZKcreateEnv(&error, NULL);
  SolverModel *model = env ? create_max_lp(env) : NULL;
  rc = model ? copy_and_warm_start(model) : 99;
  if (env) ZKdeleteEnv(&env);
  return rc;
}

/* A start point and a primal solution given from outside, and a block structure. */
int c_api_loaded_solution_calls(void) {
  int error = 0, rc = 0, status = 5, blocks = 0, type = -1;
  double start[] = {1, 2}, back[2] = {0, 0}, x[] = {3, 2}, infeasibility = -1;
  double objective = 0, loaded = 0;
  int row_block[] = {0, 1}, col_block[] = {1, 0}, got_rows[2];
  SolverEnv *env = ZKcreateEnv(&error, NULL);
  SolverModel *model = env ? create_max_lp(env) : NULL;
  if (!model) rc = 99;
  if (rc == 0 && (ZKloadVarStartPoint(model, start) != 0 || ZKgetVarStartPoint(model, back) != 0 ||
                  back[1] != 2))
    rc = 1;
  /* Rows at x = (3, 2): 5 > 4 and 9 > 7, violated by 1 and 2. */
  if (rc == 0 &&
      (ZKloadPrimalSolution(model, &status, NULL, x, NULL, NULL) != 0 ||
       ZKgetInfo(model, ZK_DINFO_PINFEAS, &infeasibility) != 0 || fabs(infeasibility - 3) > 1e-12))
    rc = 2;
  /* The objective at x: 3 * 3 + 2 * 2, also the loaded solution's objective. */
  if (rc == 0 && (ZKcalcObjFunc(model, x, &objective) != 0 || objective != 13 ||
                  ZKgetObjective(model, &loaded) != 0 || loaded != 13))
    rc = 4;
  if (rc == 0 && (ZKloadBlockStructure(model, 2, row_block, col_block, 3) != 0 ||
                  ZKgetBlockStructure(model, &blocks, got_rows, NULL, &type) != 0 || blocks != 2 ||
                  type != 3 || got_rows[1] != 1))
    rc = 3;
  if (env) ZKdeleteEnv(&env);
  return rc;
}
