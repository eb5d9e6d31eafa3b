/* A standalone LP solver over the public interface, the counterpart of the standalone Clp
 * program in the netlib benchmark: reads an MPS file and solves it with ZKoptimize.
 *
 * Usage: zk_lpsolve <file.mps> [method] [presolve level] [iterations]
 *   method 0 free, 1 primal, 2 dual (default 2); the presolve level is set as
 *   ZK_IPARAM_LP_PRELEVEL when given and not negative (0: off), else left at its default.
 * Prints "<status> <error> <objective>", followed by the simplex iterations when the word
 * "iterations" is given, and exits 0 when the model solved to optimality (status 2), else 1. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "zunka.h"

int main(int argc, char **argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: %s <file.mps> [method] [presolve level]\n", argv[0]);
    return 2;
  }
  int method = argc > 2 ? atoi(argv[2]) : 2;
  int error = 0;
  SolverEnv *env = ZKcreateEnv(&error, NULL);
  SolverModel *model = env ? ZKcreateModel(env, &error) : NULL;
  int status = 0;
  int rc = model ? ZKreadMPSFile(model, argv[1], 1) : error;
  if (rc == 0 && argc > 3 && atoi(argv[3]) >= 0)
    rc = ZKsetModelIntParameter(model, ZK_IPARAM_LP_PRELEVEL, atoi(argv[3]));
  if (rc == 0) rc = ZKoptimize(model, method, &status);
  double objective = 0.0;
  if (rc == 0) ZKgetInfo(model, ZK_DINFO_POBJ, &objective);
  printf("%d %d %.12g", status, rc, objective);
  if (argc > 4 && strcmp(argv[4], "iterations") == 0) {
    int iterations = 0;
    if (rc == 0) ZKgetInfo(model, ZK_IINFO_SIM_ITER, &iterations);
    printf(" %d", iterations);
  }
  printf("\n");
  if (env) ZKdeleteEnv(&env);
  return rc == 0 && status == 2 ? 0 : 1;
}
