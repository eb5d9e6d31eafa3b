/* Installing an external LP solver from C through the shared library: the routine table as a C
 * program fills it, the exit routine handed on, the release of a replaced table and of the last
 * one with the environment. Each function returns 0 when the calls behaved as documented, else
 * the number of the check that failed. */
#include <stddef.h>

#include "zunka.h"

struct Seen {
  int releases;
  void *released;
  int exits;
  void *exit_user;
  ExitCallback exit_routine;
  void *exit_data;
  int slot_calls;
};

static struct Seen seen;

static void release(void **user_data) {
  ++seen.releases;
  seen.released = *user_data;
}

static int set_exit(SolverEnv *env, void *user_data, ExitCallback routine, void *data) {
  (void)env;
  ++seen.exits;
  seen.exit_user = user_data;
  seen.exit_routine = routine;
  seen.exit_data = data;
  return 0;
}

static int modify_rhs(SolverModel *model, void *task, int count, const int *rows,
                      const double *values) {
  (void)model;
  (void)task;
  (void)count;
  (void)rows;
  (void)values;
  ++seen.slot_calls;
  return 0;
}

static void on_exit_routine(void *data, const char *file, int line, const char *text) {
  (void)data;
  (void)file;
  (void)line;
  (void)text;
}

int c_api_external_solver_lifecycle(void) {
  static const struct Seen none;
  int error = 0, first = 1, second = 2, data = 3;
  const int row = 0;
  const double value = 5;
  const double cost[] = {1}, rhs[] = {1}, values[] = {1};
  const int begins[] = {0, 1}, rows[] = {0};
  ExternalSolverTable slots = {0};
  SolverEnv *env = ZKcreateEnv(&error, NULL);
  SolverModel *model = NULL;
  seen = none;
  if (!env || error != 0) return 1;
  slots.release = release;
  slots.set_exit = set_exit;
  slots.modify_rhs = modify_rhs;
  if (ZKinstalExternalSolver(NULL, &first, &slots) != 2010) return 2;
  if (ZKinstalExternalSolver(env, &first, NULL) != 2010) return 3;
  if (ZKinstalExternalSolver(env, &first, &slots) != 0 || seen.exits != 0) return 4;
  if (ZKsetEnvExitFunc(env, on_exit_routine, &data) != 0) return 5;
  if (seen.exits != 1 || seen.exit_user != &first || seen.exit_routine != on_exit_routine ||
      seen.exit_data != &data)
    return 6;
  /* A replacing table is given the exit routine the environment holds; the old one goes. */
  if (ZKinstalExternalSolver(env, &second, &slots) != 0) return 7;
  if (seen.releases != 1 || seen.released != &first) return 8;
  if (seen.exits != 2 || seen.exit_user != &second) return 9;
  /* A model that holds no task of the solver changes without calling it. */
  model = ZKcreateModel(env, &error);
  if (!model || ZKloadLPData(model, 1, 1, 1, 0.0, cost, rhs, "L", 1, begins, NULL, values, rows,
                             NULL, NULL) != 0)
    return 10;
  if (ZKmodifyRHS(model, 1, &row, &value) != 0 || seen.slot_calls != 0) return 11;
  if (ZKdeleteEnv(&env) != 0 || env != NULL) return 12;
  if (seen.releases != 2 || seen.released != &second) return 13;
  return 0;
}
