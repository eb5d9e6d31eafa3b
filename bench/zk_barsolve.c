/* The barrier route over the public interface, for the crossover benchmark
 * (bench/crossover_vs_clp.py): reads an MPS file and solves it with ZKoptimize by the barrier,
 * with crossover to a basis unless told otherwise.
 *
 * Usage: zk_barsolve <file.mps> [crossover 1|0] [presolve level]
 *   the presolve level is set as ZK_IPARAM_LP_PRELEVEL when given (0: off), else left at its
 *   default.
 * Prints "<status> <error> <objective> <simplex iterations> <barrier iterations>" and exits 0
 * when the model solved to optimality (status 1 or 2), else 1. */
#include <stdio.h>
#include <stdlib.h>

#include "zunka.h"

int main(int argc, char **argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: %s <file.mps> [crossover 1|0] [presolve level]\n", argv[0]);
    return 2;
  }
  const int crossover = argc > 2 ? atoi(argv[2]) : 1;
  int error = 0;
  SolverEnv *env = ZKcreateEnv(&error, NULL);
  SolverModel *model = env ? ZKcreateModel(env, &error) : NULL;
  int status = 0;
  int rc = model ? ZKreadMPSFile(model, argv[1], 1) : error;
  if (rc == 0) rc = ZKsetModelIntParameter(model, ZK_IPARAM_SOLVER_IPMSOL, crossover ? 0 : 1);
  if (rc == 0 && argc > 3) rc = ZKsetModelIntParameter(model, ZK_IPARAM_LP_PRELEVEL, atoi(argv[3]));
  if (rc == 0) rc = ZKoptimize(model, 3, &status);
  double objective = 0.0;
  int sim_iters = 0, bar_iters = 0;
  if (model) {
    ZKgetInfo(model, ZK_DINFO_POBJ, &objective);
    ZKgetInfo(model, ZK_IINFO_SIM_ITER, &sim_iters);
    ZKgetInfo(model, ZK_IINFO_BAR_ITER, &bar_iters);
  }
  printf("%d %d %.12g %d %d\n", status, rc, objective, sim_iters, bar_iters);
  if (env) ZKdeleteEnv(&env);
  return rc == 0 && (status == 1 || status == 2) ? 0 : 1;
}
