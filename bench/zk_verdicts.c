/* Every route of the optimizer, and the integer solve, on one model file: the counterpart of the
 * standalone Clp program and HiGHS in bench/verdict_sweep.py.
 *
 * Usage: zk_verdicts <file.mps>
 * Reads the (free-format) MPS file once per route and prints one line per route,
 * "<route> <status> <error> <objective>"; the integer solve ("mip") only when the file marks
 * integer columns. Exits 0, or 2 when the file cannot be read. */
#include <stdio.h>

#include "zunka.h"

struct Route {
  const char *name;
  int method, prelevel, concurrent;
};

static const struct Route kRoutes[] = {
    {"free", 0, -1, 0},   {"primal", 1, 0, 0},      {"dual", 2, 0, 0},
    {"barrier", 3, 0, 0}, {"presolved", 2, 126, 0}, {"concurrent", 0, -1, 1},
};

static SolverModel *read_model(SolverEnv *env, const char *path) {
  int error = 0;
  SolverModel *model = ZKcreateModel(env, &error);
  if (model && ZKreadMPSFile(model, path, 0) != 0) ZKdeleteModel(&model);
  return model;
}

static int has_integers(SolverModel *model) {
  int count = 0;
  ZKgetInfo(model, ZK_IINFO_NUM_INT, &count);
  return count > 0;
}

int main(int argc, char **argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: %s <file.mps>\n", argv[0]);
    return 2;
  }
  int error = 0;
  SolverEnv *env = ZKcreateEnv(&error, NULL);
  if (!env) return 2;
  int integers = 0;
  for (size_t k = 0; k < sizeof kRoutes / sizeof kRoutes[0]; ++k) {
    const struct Route *route = &kRoutes[k];
    SolverModel *model = read_model(env, argv[1]);
    if (!model) return 2;
    integers = has_integers(model);
    if (route->prelevel >= 0) ZKsetModelIntParameter(model, ZK_IPARAM_LP_PRELEVEL, route->prelevel);
    if (route->concurrent) ZKsetModelIntParameter(model, ZK_IPARAM_SOLVER_CONCURRENT_OPTMODE, 1);
    int status = -1;
    const int rc = ZKoptimize(model, route->method, &status);
    double objective = 0.0;
    ZKgetInfo(model, ZK_DINFO_POBJ, &objective);
    printf("%s %d %d %.12g\n", route->name, status, rc, objective);
    ZKdeleteModel(&model);
  }
  if (integers) {
    SolverModel *model = read_model(env, argv[1]);
    int status = -1;
    const int rc = ZKsolveMIP(model, &status);
    double objective = 0.0;
    ZKgetInfo(model, ZK_DINFO_MIP_OBJ, &objective);
    printf("mip %d %d %.12g\n", status, rc, objective);
    ZKdeleteModel(&model);
  }
  ZKdeleteEnv(&env);
  return 0;
}
