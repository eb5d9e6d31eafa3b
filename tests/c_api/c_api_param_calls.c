/* Parameter calls of the public interface compiled as C: an environment and a model, typed
 * get and set, descriptions, ranges and a parameter file round trip. Each function returns 0
 * when the calls behaved as documented, else the number of the check that failed. */
#define _POSIX_C_SOURCE 200809L

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "zunka.h"

static int check_model_params(SolverEnv *env, SolverModel *model) {
  int i = 0;
  double d = 0.0;
  char text[75];
  if (ZKsetEnvIntParameter(env, ZK_IPARAM_LP_PRELEVEL, 2) != 0) return 1;
  if (ZKsetModelIntParameter(model, ZK_IPARAM_OBJSENSE, 0) != ZKERR_BAD_OBJECTIVE_SENSE) return 2;
  if (ZKsetModelDouParameter(model, ZK_DPARAM_MIP_TIMLIM, -3.0) != 0) return 3;
  if (ZKgetModelIntParameter(model, ZK_IPARAM_MIP_TIMLIM, &i) != 0 || i != -1) return 4;
  if (ZKgetModelDouParameter(model, ZK_IPARAM_MIP_TIMLIM, &d) != ZKERR_PARAMETER_OUT_OF_RANGE)
    return 5;
  if (ZKgetParamDescription(model, ZK_IPARAM_ALLOW_CNTRLBREAK, text) != 0) return 6;
  if (strcmp(text, "CTRL-C enabled") != 0) return 7;
  if (ZKgetIntParameterRange(env, ZK_IPARAM_SPLEX_DPRICING, &i, NULL) != 0 || i != -1) return 8;
  return 0;
}

static int check_param_file(SolverEnv *env, SolverModel *model) {
  char dir[] = "/tmp/zk_c_api_XXXXXX";
  char name[64], companion[64];
  int rc = 0, level = 0;
  SolverModel *copy = NULL;
  if (mkdtemp(dir) == NULL) return 20;
  snprintf(name, sizeof name, "%s/run.par", dir);
  snprintf(companion, sizeof companion, "%s/run._param.csv", dir);
  if (ZKsetModelIntParameter(model, ZK_IPARAM_MIP_PRELEVEL, 7) != 0) rc = 21;
  if (rc == 0 && ZKwriteModelParameter(model, name) != 0) rc = 22;
  if (rc == 0) copy = ZKcreateModel(env, &rc);
  if (rc == 0 && ZKreadModelParameter(copy, name) != 0) rc = 24;
  if (rc == 0 && (ZKgetModelIntParameter(copy, ZK_IPARAM_MIP_PRELEVEL, &level) != 0 || level != 7))
    rc = 25;
  ZKdeleteModel(&copy);
  remove(name);
  if (remove(companion) != 0 && rc == 0) rc = 26;
  rmdir(dir);
  return rc;
}

int c_api_param_calls(void) {
  int rc = 0;
  SolverEnv *env = ZKcreateEnv(&rc, NULL);
  SolverModel *model = NULL;
  if (env == NULL) return 100;
  model = ZKcreateModel(env, &rc);
  if (model == NULL) rc = 101;
  if (rc == 0) rc = check_model_params(env, model);
  if (rc == 0) rc = check_param_file(env, model);
  ZKdeleteModel(&model);
  ZKdeleteEnv(&env);
  return rc;
}
