/* Callback and evaluation-routine setters, callback queries and formatted reports of the public
 * interface compiled as C, so that the routine types stay valid C and C routines install without
 * casts. Each function returns 0 when the calls behaved as documented, else the number of the
 * check that failed. */
#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include "zunka.h"

static int progress(SolverModel *model, int location, void *user_data) {
  (void)model;
  (void)location;
  (void)user_data;
  return 0;
}

static int new_solution(SolverModel *model, void *user_data, double objective,
                        const double *primal) {
  (void)model;
  (void)user_data;
  (void)objective;
  (void)primal;
  return 0;
}

static int function(SolverModel *model, void *user_data, int row, const double *x, int changed,
                    double base_value, double *value, void *reserved) {
  (void)model;
  (void)user_data;
  (void)row;
  (void)changed;
  (void)base_value;
  (void)reserved;
  *value = x[0];
  return 0;
}

static int gradient(SolverModel *model, void *user_data, int row, const double *x,
                    const double *lower, const double *upper, int new_point, int count,
                    const int *vars, double *values) {
  (void)model;
  (void)user_data;
  (void)row;
  (void)x;
  (void)lower;
  (void)upper;
  (void)new_point;
  (void)vars;
  for (int k = 0; k < count; ++k) values[k] = 1.0;
  return 0;
}

int c_api_callback_calls(void) {
  int error = 0;
  int rows[1] = {-1};
  SolverEnv *env = ZKcreateEnv(&error, NULL);
  SolverModel *model = ZKcreateModel(env, &error);
  int failed = 0;
  if (!model) return 1;
  if (ZKsetCallback(NULL, progress, NULL) != ZKERR_NULL_POINTER)
    failed = 2;
  else if (ZKsetCallback(model, progress, env) != 0)
    failed = 3;
  else if (ZKsetMIPCallback(model, new_solution, NULL) != 0)
    failed = 4;
  else if (ZKsetGOPCallback(model, new_solution, NULL) != 0)
    failed = 5;
  else if (ZKsetFuncalc(model, function, NULL) != 0)
    failed = 6;
  else if (ZKsetGradcalc(model, gradient, NULL, 1, rows) != 0)
    failed = 7;
  else if (ZKsetGradcalcFullPartial(model, NULL, NULL, 0, NULL) != 0)
    failed = 8;
  else if (ZKsetHessdccalc(model, NULL, NULL) != 0)
    failed = 9;
  else if (ZKsetUsercalc(model, NULL, NULL) != 0)
    failed = 10;
  else if (ZKsetFDECallback(model, NULL, NULL) != 0)
    failed = 11;
  ZKdeleteEnv(&env);
  return failed;
}

static int check_queries(SolverModel *model) {
  double d = 0.0;
  int i = 0;
  if (ZKgetCallbackInfo(model, 8, ZK_DINFO_GEN_PERCENT, &d) != 0) return 21;
  if (ZKgetCallbackInfo(model, 8, ZK_IINFO_NUM_VARS, &i) != ZKERR_INFO_NOT_AVAILABLE) return 22;
  if (ZKgetMIPCallbackInfo(model, ZK_DINFO_POBJ, &d) != ZKERR_INFO_NOT_AVAILABLE) return 23;
  if (ZKgetQuickbackInfo(NULL, 0, ZK_IINFO_CUR_ITER, &i) != ZKERR_NULL_POINTER) return 24;
  if (ZKgetProgressInfo(NULL, 0, ZK_IINFO_CUR_ITER, &i) != ZKERR_NULL_POINTER) return 25;
  return 0;
}

static int check_formatted(SolverModel *model) {
  char *labels = malloc(ZK_FORMATTED_INFO_SIZE);
  char *values = malloc(ZK_FORMATTED_INFO_SIZE);
  int failed = 0;
  if (!labels || !values)
    failed = 31;
  else if (ZKgetFormattedInfo(model, NULL, labels, values, 16) != ZKERR_PARAMETER_OUT_OF_RANGE)
    failed = 32;
  else if (ZKgetFormattedInfo(model, NULL, labels, values, 10) != 0)
    failed = 33;
  else if (strncmp(labels, "ZK_IPARAM_DECOMPOSITION_TYPE, ", 30) != 0)
    failed = 34;
  free(labels);
  free(values);
  return failed;
}

int c_api_callback_query_calls(void) {
  int error = 0;
  SolverEnv *env = ZKcreateEnv(&error, NULL);
  SolverModel *model = ZKcreateModel(env, &error);
  int failed = model ? check_queries(model) : 1;
  if (failed == 0) failed = check_formatted(model);
  ZKdeleteEnv(&env);
  return failed;
}
