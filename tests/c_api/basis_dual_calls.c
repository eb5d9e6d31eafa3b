/* The basis algebra, sensitivity ranges, rays, error row and explicit dual called from C through
 * the shared library, on the LP of tests/simplex/tiny_lp.h (max_lp):
 *
 * max 3x + 2y  s.t.  r0: x + y <= 4,  r1: x + 3y <= 7,  0 <= x <= 3,  y >= 0:
 * x = 3 at its upper bound; y and r1's slack basic, so B = [(1, 3)' (0, 1)'] and B^-1 e_0 puts
 * 1 at y's position and -3 at the slack's. Each function returns 0 when the calls behaved as
 * documented, else the number of the check that failed. */
#include <stddef.h>

#include "max_lp.h"
#include "zunka.h"

/* The value at `index` of a sparse result, 0 when it is not listed. */
static double entry(int count, const int *indices, const double *values, int index) {
  int k;
  for (k = 0; k < count; ++k)
    if (indices[k] == index) return values[k];
  return 0.0;
}

static int check_algebra(SolverModel *model) {
  int cols[2], rows[2], in_count = 1, in_index = 0, out_count = 0, out_index[2];
  double in_value = 1.0, out_value[2];
  if (ZKgetBasis(model, cols, rows) != 0 || cols[1] < 0 || rows[1] < 0) return 1;
  if (ZKdoFTRAN(model, &in_count, &in_index, &in_value, &out_count, out_index, out_value) != 0)
    return 2;
  if (!near(entry(out_count, out_index, out_value, cols[1]), 1.0) ||
      !near(entry(out_count, out_index, out_value, rows[1]), -3.0))
    return 3;
  in_index = cols[1]; /* y'B = e at y's position: y = (1, 0) */
  if (ZKdoBTRAN(model, &in_count, &in_index, &in_value, &out_count, out_index, out_value) != 0 ||
      out_count != 1 || out_index[0] != 0 || !near(out_value[0], 1.0))
    return 4;
  in_count = 3;
  if (ZKdoBTRAN(model, &in_count, &in_index, &in_value, &out_count, out_index, out_value) !=
      ZKERR_INDEX_OUT_OF_RANGE)
    return 5;
  return 0;
}

static int check_ranges(SolverModel *model) {
  double decrease[2], increase[2];
  if (ZKgetObjectiveRanges(model, decrease, increase) != 0 || !near(decrease[0], 1) ||
      increase[0] < 1e30 || !near(decrease[1], 2) || !near(increase[1], 1))
    return 1;
  if (ZKgetConstraintRanges(model, decrease, increase) != 0 || !near(decrease[0], 1) ||
      !near(increase[0], 1.0 / 3) || !near(decrease[1], 1) || increase[1] < 1e30)
    return 2;
  if (ZKgetBoundRanges(model, decrease, increase) != 0 || !near(decrease[0], 0.5) ||
      !near(increase[0], 1))
    return 3;
  return 0;
}

int c_api_basis_calls(void) {
  int error = 0, rc = 0, status = 0, row = -5, column = 1, one = 1, count = 0, positions[2];
  double ray[2];
  SolverEnv *env = ZKcreateEnv(&error, NULL);
  SolverModel *model = env ? create_max_lp(env) : NULL;
  if (!model) rc = 1;
  if (rc == 0 && (ZKoptimize(model, 2, &status) != 0 || status != 2)) rc = 2;
  if (rc == 0 && check_algebra(model) != 0) rc = 10 + check_algebra(model);
  if (rc == 0 && check_ranges(model) != 0) rc = 20 + check_ranges(model);
  if (rc == 0 && ZKgetErrorRowIndex(model, &row) != ZKERR_INFO_NOT_AVAILABLE) rc = 30;
  if (rc == 0 && ZKgetExtremeRay(model, NULL, ray, NULL) != ZKERR_INFO_NOT_AVAILABLE) rc = 31;
  if (rc == 0 && ZKdoPivotOut(model, &column, 1) != 0) rc = 32;
  if (rc == 0 && ZKgetObjectiveRanges(model, ray, ray) != ZKERR_INFO_NOT_AVAILABLE) rc = 33;
  /* An interior point without a basic solution leaves no basis to solve with. */
  if (rc == 0 && (ZKsetModelIntParameter(model, ZK_IPARAM_SOLVER_IPMSOL, 1) != 0 ||
                  ZKoptimize(model, 3, &status) != 0 || status != 1))
    rc = 34;
  if (rc == 0 &&
      ZKdoBTRAN(model, &one, &column, ray, &count, positions, ray) != ZKERR_INFO_NOT_AVAILABLE)
    rc = 35;
  if (env) ZKdeleteEnv(&env);
  return rc;
}

int c_api_dual_calls(void) {
  int error = 0, rc = 0, status = 0;
  double objective = 0;
  SolverEnv *env = ZKcreateEnv(&error, NULL);
  SolverModel *model = env ? create_max_lp(env) : NULL;
  SolverModel *dual = env ? ZKcreateModel(env, &error) : NULL;
  if (!model || !dual) rc = 1;
  if (rc == 0 && ZKgetDualModel(model, dual) != 0) rc = 2;
  if (rc == 0 && (ZKoptimize(dual, 1, &status) != 0 || status != 2)) rc = 3;
  if (rc == 0 && (ZKgetInfo(dual, ZK_DINFO_POBJ, &objective) != 0 || !near(objective, 11))) rc = 4;
  if (rc == 0 && ZKsetModelIntParameter(model, ZK_IPARAM_PROB_TO_SOLVE, 2) != 0) rc = 5;
  if (rc == 0 && (ZKoptimize(model, 2, &status) != 0 || status != 2)) rc = 6;
  if (rc == 0 && (ZKgetInfo(model, ZK_DINFO_POBJ, &objective) != 0 || !near(objective, 11))) rc = 7;
  if (rc == 0 && ZKgetDualModel(model, dual) != ZKERR_MODEL_ALREADY_LOADED) rc = 8;
  if (rc == 0 && ZKgetDualModel(NULL, dual) != ZKERR_NULL_POINTER) rc = 9;
  if (env) ZKdeleteEnv(&env);
  return rc;
}
