/* Changing a loaded model through the public interface, compiled as C: bounds, right-hand
 * sides, costs, row and column types and coefficients changed between solves, rows and columns
 * added and deleted, range values read back. Each function returns 0 when the calls behaved as
 * documented, else the number of the first check that failed. */
#include <stddef.h>

#include "max_lp.h"
#include "zunka.h"

static int solved_to(SolverModel *model, double objective) {
  int status = 0;
  double value = 0;
  if (ZKoptimize(model, 2, &status) != 0 || status != 2) return 0;
  if (ZKgetInfo(model, ZK_DINFO_POBJ, &value) != 0) return 0;
  return near(value, objective);
}

int c_api_change_model(void) {
  int error = -1;
  SolverEnv *env = ZKcreateEnv(&error, NULL);
  SolverModel *model = ZKcreateModel(env, &error);
  if (load_max_lp(model) != 0) return 1;
  if (!solved_to(model, 11.0)) return 2;
  const int x = 0, y = 1, r0 = 0;
  const double two = 2.0, five = 5.0, one = 1.0;
  if (ZKmodifyUpperBounds(model, 1, &x, &two) != 0) return 3; /* x = 2, y = 5/3 */
  if (!solved_to(model, 6.0 + 10.0 / 3.0)) return 4;
  if (ZKmodifyRHS(model, 1, &r0, &two) != 0) return 5; /* x + y <= 2: x = 2, y = 0 */
  if (!solved_to(model, 6.0)) return 6;
  if (ZKmodifyObjective(model, 1, &y, &five) != 0) return 7; /* 3x + 5y: x = 0, y = 2 */
  if (ZKmodifyObjConstant(model, 1.0) != 0) return 8;
  if (!solved_to(model, 1.0 + 10.0)) return 9;
  if (ZKmodifyConstraintType(model, 1, &r0, "G") != 0) return 10; /* unbounded now */
  if (ZKmodifyConstraintType(model, 1, &r0, "L") != 0) return 11;
  if (ZKmodifyAj(model, y, 1, &r0, &two) != 0) return 12;
  if (ZKdeleteAj(model, y, 1, &r0) != 0) return 13;
  if (ZKmodifyVariableType(model, 1, &y, "I") != 0) return 14;
  if (ZKmodifyLowerBounds(model, 1, &x, &one) != 0) return 15;
  ZKdeleteEnv(&env);
  return 0;
}

int c_api_add_delete(void) {
  int error = -1;
  SolverEnv *env = ZKcreateEnv(&error, NULL);
  SolverModel *model = ZKcreateModel(env, &error);
  if (load_max_lp(model) != 0) return 1;
  const int begins[2] = {0, 2}, cols[2] = {0, 1};
  const double values[2] = {1, 1}, rhs[1] = {3.5};
  if (ZKaddConstraints(model, 1, "L", NULL, begins, values, cols, rhs) != 0) return 2;
  if (!solved_to(model, 10.0)) return 3;
  const double cost[1] = {1}, upper[1] = {1};
  if (ZKaddVariables(model, 1, NULL, NULL, NULL, NULL, NULL, NULL, cost, NULL, upper) != 0)
    return 4;
  if (!solved_to(model, 11.0)) return 5;
  const int last_col = 2, last_row = 2;
  if (ZKdeleteVariables(model, 1, &last_col) != 0) return 6;
  if (ZKdeleteConstraints(model, 1, &last_row) != 0) return 7;
  if (!solved_to(model, 11.0)) return 8;
  double ranges[2] = {-1, -1};
  if (ZKgetRangeData(model, ranges) != ZKERR_INFO_NOT_AVAILABLE) return 9; /* none were read */
  const int extra[2] = {2, 2};
  if (ZKaddEmptySpacesAcolumns(model, extra) != 0) return 10;
  if (ZKsetProbAllocSizes(model, 10, 10, -1, 100, -1, -1) != 0) return 11;
  if (ZKdeleteCones(model, 0, NULL) != 0 || ZKdeleteSETS(model, 0, NULL) != 0) return 12;
  ZKdeleteEnv(&env);
  return 0;
}
