/* The conic counterpart of zk_lpsolve for the cone benchmark: reads an MPS file (with cone
 * sections) and solves it by the barrier (ZKoptimize method 3), timing the solve alone.
 *
 * Usage: zk_conesolve <file.mps>
 * Prints "<status> <error> <objective> <seconds>" and exits 0 when the model solved to
 * optimality (status 1), else 1. */
#include <stdio.h>
#include <time.h>

#include "zunka.h"

static double now_seconds(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + 1e-9 * (double)t.tv_nsec;
}

int main(int argc, char **argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: %s <file.mps>\n", argv[0]);
    return 2;
  }
  int error = 0;
  SolverEnv *env = ZKcreateEnv(&error, NULL);
  SolverModel *model = env ? ZKcreateModel(env, &error) : NULL;
  int status = 0;
  double objective = 0.0, seconds = 0.0;
  int rc = model ? ZKreadMPSFile(model, argv[1], 0) : error;
  if (rc == 0) {
    const double start = now_seconds();
    rc = ZKoptimize(model, 3, &status);
    seconds = now_seconds() - start;
    ZKgetInfo(model, ZK_DINFO_POBJ, &objective);
  }
  printf("%d %d %.12g %.6f\n", status, rc, objective, seconds);
  if (env) ZKdeleteEnv(&env);
  return rc == 0 && status == 1 ? 0 : 1;
}
