/* Solves an unpacked MPS file with ZKsolveMIP under parameters given on the command line and
 * writes the integer solution, one "<column name> <value>" line per column, for a check of the
 * point that reads the file on its own (bench/mip_settings_hunt.py).
 *
 * Usage: zk_mipcheck <file.mps> <solution file> [free] [i<id>=<value> | d<id>=<value>]...
 * The file is read in fixed format, or in free format after "free". Prints "<status> <error>
 * <objective> <bound> <branches>" and exits 0 unless the set-up failed; the lines of a debug
 * solution (ZUNKA_MIP_DEBUG_SOLUTION) go to standard error, and with ZK_MIPCHECK_LOG set every
 * line of the solve's log (give its print level as i320=<level>). */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include "zunka.h"

/* Sets one "i<id>=<value>" or "d<id>=<value>" argument; returns the library's error or 2 for a
 * malformed argument. */
static int set_parameter(SolverModel *model, const char *argument) {
  const char *equals = strchr(argument, '=');
  if (equals == NULL || (argument[0] != 'i' && argument[0] != 'd')) return 2;
  int id = atoi(argument + 1);
  /* Level parameters are bit masks: a value may be given in hexadecimal (0x...), which atoi read
   * as 0. */
  if (argument[0] == 'i') {
    return ZKsetModelIntParameter(model, id, (int)strtol(equals + 1, NULL, 0));
  }
  return ZKsetModelDouParameter(model, id, atof(equals + 1));
}

static int debug_solution_lines(void *handle, const char *text, void *user_data) {
  (void)handle;
  (void)user_data;
  if (strstr(text, "Debug solution") != NULL || getenv("ZK_MIPCHECK_LOG") != NULL)
    fputs(text, stderr);
  return 0;
}

static int write_solution(SolverModel *model, const char *path) {
  int columns = 0;
  ZKgetInfo(model, ZK_IINFO_NUM_VARS, &columns);
  double *x = calloc((size_t)columns + 1, sizeof *x);
  if (x == NULL) return 2001;
  int rc = ZKgetMIPPrimalSolution(model, x);
  FILE *out = rc == 0 ? fopen(path, "w") : NULL;
  if (out != NULL) {
    char name[256];
    for (int j = 0; j < columns; ++j) {
      if (ZKgetVariableNamej(model, j, name) != 0) snprintf(name, sizeof name, "C%d", j);
      fprintf(out, "%s %.17g\n", name, x[j]);
    }
    fclose(out);
  }
  free(x);
  return rc;
}

/* A solution file left from an earlier run must not pass for this one's; only a regular file is
 * removed, so that a device such as /dev/null given as the path stays what it is. */
static void remove_stale_solution(const char *path) {
  struct stat info;
  if (stat(path, &info) == 0 && S_ISREG(info.st_mode)) remove(path);
}

int main(int argc, char **argv) {
  if (argc < 3) {
    fprintf(stderr,
            "usage: %s <file.mps> <solution file> [free] [i<id>=<value> | d<id>=<value>]...\n",
            argv[0]);
    return 2;
  }
  int error = 0;
  SolverEnv *env = ZKcreateEnv(&error, NULL);
  SolverModel *model = env ? ZKcreateModel(env, &error) : NULL;
  const int free_format = argc > 3 && strcmp(argv[3], "free") == 0;
  int rc = model ? ZKreadMPSFile(model, argv[1], free_format ? 0 : 1) : error;
  if (rc == 0) rc = ZKsetModelIntParameter(model, ZK_IPARAM_MIP_PRINTLEVEL, 0);
  if (rc == 0) rc = ZKsetModelLogfunc(model, debug_solution_lines, NULL);
  for (int k = 3 + free_format; rc == 0 && k < argc; ++k) {
    rc = set_parameter(model, argv[k]);
    if (rc != 0) fprintf(stderr, "cannot set %s: %d\n", argv[k], rc);
  }
  if (rc != 0) {
    if (env) ZKdeleteEnv(&env);
    return 2;
  }
  int status = 0;
  int solve_rc = ZKsolveMIP(model, &status);
  double objective = 0.0, bound = 0.0;
  int branches = 0;
  ZKgetInfo(model, ZK_DINFO_MIP_OBJ, &objective);
  ZKgetInfo(model, ZK_DINFO_MIP_BESTBOUND, &bound);
  ZKgetInfo(model, ZK_IINFO_MIP_BRANCHCOUNT, &branches);
  remove_stale_solution(argv[2]);
  if (status == 1 || status == 5 || status == 8) write_solution(model, argv[2]);
  printf("%d %d %.12g %.12g %d\n", status, solve_rc, objective, bound, branches);
  ZKdeleteEnv(&env);
  return 0;
}
