/* Environments, models, log routines and Java handles through the public interface, compiled
 * as C. Each function returns 0 when the calls behaved as documented, else the number of the
 * first check that failed. */
#include <stddef.h>
#include <string.h>

#include "zunka.h"

int c_api_env_model_lifecycle(void) {
  int error = -1;
  SolverEnv *env = ZKcreateEnv(&error, "any text");
  if (!env || error != 0) return 1;
  SolverModel *first = ZKcreateModel(env, &error);
  SolverModel *second = ZKcreateModel(env, &error);
  if (!first || !second || error != 0) return 2;
  if (ZKcreateModel(NULL, &error) != NULL || error != ZKERR_NULL_POINTER) return 3;
  ZKfreeSolverMemory(first);
  ZKfreeSolutionMemory(first);
  ZKfreeMIPSolutionMemory(first);
  ZKfreeGOPSolutionMemory(first);
  ZKfreeHashMemory(first);
  if (ZKfreeNameData(first) != 0) return 4;
  if (ZKdeleteModel(&first) != 0 || first != NULL) return 5;
  if (ZKdeleteModel(&first) != 0) return 6;
  if (ZKdeleteEnv(&env) != 0 || env != NULL) return 7; /* deletes the second model too */
  if (ZKdeleteEnv(&env) != ZKERR_NULL_POINTER) return 8;
  return 0;
}

static int count_line(void *handle, const char *text, void *user_data) {
  (void)handle;
  (void)text;
  ++*(int *)user_data;
  return 0;
}

int c_api_log_and_handles(void) {
  int error = -1, lines = 0, stored = 0;
  void *handle = &stored, *out = NULL;
  SolverEnv *env = ZKcreateEnvProdCode(&error, NULL, NULL, NULL);
  SolverModel *model = ZKcreateModel(env, &error);
  if (ZKsetModelLogfunc(model, count_line, &lines) != 0) return 1;
  if (ZKsetEnvLogfunc(env, count_line, &lines) != 0) return 2;
  if (ZKsetJavaHandle(env, 1, 5, &handle) != 0) return 3;
  if (ZKgetJavaHandle(env, 1, 100, &out) != ZKERR_INDEX_OUT_OF_RANGE) return 4;
  if (ZKgetJavaHandle(env, 1, 5, &out) != 0 || out != &stored) return 5;
  if (ZKgetModelJavaHandles(model, &out, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
                            NULL) != ZKERR_INFO_NOT_AVAILABLE)
    return 6;
  if (ZKsetModelJavaHandles(model, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
                            &handle) != 0)
    return 7;
  if (ZKgetModelJavaHandles(model, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
                            &out) != 0 ||
      out != &stored)
    return 8;
  if (ZKsetEnvExitFunc(env, NULL, NULL) != 0) return 9;
  ZKdeleteEnv(&env);
  return 0;
}
