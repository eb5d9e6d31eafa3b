/* Callback and evaluation-routine setters of the public interface compiled as C, so that the
 * routine types stay valid C and C routines install without casts. Returns 0 when the calls
 * behaved as documented, else the number of the check that failed. */
#include <stddef.h>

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
