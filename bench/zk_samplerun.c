/* A sampling run over the public interface, for the thread benchmark (bench/threads_cpu.py):
 * draws samples of independent standard normal samplers and induces a correlation between every
 * pair of them (the target's factorization goes through LAPACK).
 *
 * Usage: zk_samplerun [samplers] [points]   (default 40 samplers of 2000 points)
 * Prints "<error> <first induced point>" and exits 0 when every call succeeded, else 1. */
#include <stdio.h>
#include <stdlib.h>

#include "zunka.h"

enum { kNormal = 811, kGenerator = 1 };

int main(int argc, char **argv) {
  const int n = argc > 1 ? atoi(argv[1]) : 40;
  const int points = argc > 2 ? atoi(argv[2]) : 2000;
  if (n < 2 || points < n) {
    fprintf(stderr, "usage: %s [samplers >= 2] [points >= samplers]\n", argv[0]);
    return 2;
  }
  int error = 0;
  SolverEnv *env = ZKcreateEnv(&error, NULL);
  Sampler **samplers = calloc((size_t)n, sizeof *samplers);
  RandomGenerator *rg = env ? ZKcreateRG(env, kGenerator) : NULL;
  if (!rg && error == 0) error = 1;
  if (rg) ZKsetRGSeed(rg, 1031);
  for (int k = 0; error == 0 && k < n; ++k) {
    samplers[k] = ZKsampCreate(env, kNormal, &error);
    if (error == 0) error = ZKsampSetDistrParam(samplers[k], 0, 0.0);
    if (error == 0) error = ZKsampSetDistrParam(samplers[k], 1, 1.0);
    if (error == 0) error = ZKsampSetRG(samplers[k], rg);
    if (error == 0) error = ZKsampGenerate(samplers[k], 0, points);
  }
  /* The lower triangle with its unit diagonal, 0.3 off it: positive definite. */
  const int nnz = n * (n + 1) / 2;
  int *rows = malloc((size_t)nnz * sizeof *rows), *cols = malloc((size_t)nnz * sizeof *cols);
  double *values = malloc((size_t)nnz * sizeof *values);
  int t = 0;
  for (int j = 0; j < n; ++j)
    for (int i = j; i < n; ++i, ++t) rows[t] = i, cols[t] = j, values[t] = i == j ? 1.0 : 0.3;
  if (error == 0)
    error = ZKsampInduceCorrelation(samplers, n, ZK_CORR_PEARSON, nnz, rows, cols, values);
  int count = 0;
  double *ci = malloc((size_t)points * sizeof *ci);
  if (error == 0) error = ZKsampGetCIPoints(samplers[0], &count, ci);
  const double first = error == 0 && count > 0 ? ci[0] : 0.0;
  printf("%d %.12g\n", error, first);
  free(ci);
  for (int k = 0; k < n; ++k)
    if (samplers[k]) {
      ZKsampSetRG(samplers[k], NULL);
      ZKsampDelete(&samplers[k]);
    }
  if (rg) ZKdisposeRG(&rg);
  free(samplers), free(rows), free(cols), free(values);
  if (env) ZKdeleteEnv(&env);
  return error == 0 ? 0 : 1;
}
