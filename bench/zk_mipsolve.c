/* A standalone integer solver over the public interface, the counterpart of the standalone Cbc
 * program in the MIPLIB benchmark: reads an unpacked MPS file (the benchmark script unpacks the
 * public files first) and solves it with ZKsolveMIP.
 *
 * Usage: zk_mipsolve [--stats] <file.mps> [time limit in seconds] [cut level at the root node]
 *        [cut level at tree nodes]
 * Prints "<status> <error> <objective> <bound> <branches> <relaxations> <rows> <columns>
 * <nonzeros> <presolve seconds> <first objective> <first seconds> <heuristic seconds>
 * <relaxation> <root bound>" (the size the search worked on and the presolve's time, which the
 * solve's log reports, then the objective of the first incumbent and the processor seconds since
 * the start at which the MIP callback saw it, -1 when none was found, the search's time in primal
 * heuristics, the objective of the first relaxation and the best bound of the last progress line
 * before the first with open nodes, the root's bound after its cuts, both from the log: nan without
 * the relaxation's line, the relaxation's objective without a progress line before the tree, then
 * the objectives of the last incumbents found by 1 and by 10 processor seconds, nan before any,
 * then that of the last found by 2 processor seconds, last so that readers of the older line keep
 * their field numbers) and exits 0 when the model solved to optimality (status 1), else 1. With
 * --stats the solve's statistics follow that line: one line per row (family, name, calls,
 * exclusive seconds, found, used), then the sums of the presolve's and the search's rows and the
 * wall seconds of ZKsolveMIP. */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "zunka.h"

/* What the solve's log tells: the presolve time of the line "\nTime Consumed in probing: <seconds>
 * (sec.)", the objective of "\nInitial continuous objective: <value>" and the best bound of the
 * progress lines "<branches> <nodes> <relaxations> <best bound> ..." while no node is open. */
struct LogFacts {
  double presolve_seconds, relaxation, root_bound;
  int in_tree;
};

static int read_log(void *model, const char *text, void *data) {
  static const char presolve[] = "\nTime Consumed in probing: ";
  static const char relaxation[] = "\nInitial continuous objective: ";
  struct LogFacts *facts = data;
  int branches = 0, nodes = 0, relaxations = 0;
  double bound = 0.0;
  (void)model;
  if (strncmp(text, presolve, sizeof presolve - 1) == 0) {
    facts->presolve_seconds = atof(text + sizeof presolve - 1);
  } else if (strncmp(text, relaxation, sizeof relaxation - 1) == 0) {
    facts->relaxation = atof(text + sizeof relaxation - 1);
  } else if (!facts->in_tree &&
             sscanf(text, "%d %d %d %lf", &branches, &nodes, &relaxations, &bound) == 4) {
    /* The branch count grows at the root as well (probing, strong branching and the heuristics
     * branch before the tree): the tree has begun once a line shows open nodes. */
    if (nodes > 0)
      facts->in_tree = 1;
    else
      facts->root_bound = bound;
  }
  return 0;
}

static double wall_seconds(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (double)now.tv_sec + 1e-9 * (double)now.tv_nsec;
}

/* The statistics rows of the solve and their sums against the solve's wall seconds. */
static void print_statistics(SolverModel *model, double solve_seconds) {
  static const char *const families[] = {"search",     "separator", "heuristic",
                                         "propagator", "branching", "presolve"};
  int count = 0;
  double presolve = 0.0, search = 0.0;
  if (ZKgetMIPStatisticsCount(model, &count) != 0) return;
  printf("%-11s %-31s %10s %10s %10s %10s\n", "family", "name", "calls", "seconds", "found",
         "used");
  for (int r = 0; r < count; ++r) {
    char name[ZK_MIP_STAT_NAME_LENGTH];
    int family = 0;
    double calls = 0.0, seconds = 0.0, found = 0.0, used = 0.0;
    if (ZKgetMIPStatisticsRow(model, r, name, &family, &calls, &seconds, &found, &used) != 0)
      return;
    if (family == ZK_MIP_STAT_PRESOLVE)
      presolve += seconds;
    else
      search += seconds;
    printf("%-11s %-31s %10.0f %10.3f %10.0f %10.0f\n",
           family >= 0 && family <= ZK_MIP_STAT_PRESOLVE ? families[family] : "?", name, calls,
           seconds, found, used);
  }
  printf("presolve passes %.3f s, search rows %.3f s, ZKsolveMIP %.3f s\n", presolve, search,
         solve_seconds);
}

/* The objective and processor seconds of the first incumbent, and the objectives of the last ones
 * found by 1, 2 and 10 processor seconds (each callback brings a better point). */
struct FirstIncumbent {
  int seen;
  double objective, seconds, by_one, by_ten, by_two;
};

static int note_first_incumbent(SolverModel *model, void *data, double objective,
                                const double *primal) {
  struct FirstIncumbent *first = data;
  (void)model;
  (void)primal;
  const double seconds = (double)clock() / CLOCKS_PER_SEC;
  if (!first->seen) {
    first->seen = 1;
    first->objective = objective;
    first->seconds = seconds;
  }
  if (seconds <= 1.0) first->by_one = objective;
  if (seconds <= 2.0) first->by_two = objective;
  if (seconds <= 10.0) first->by_ten = objective;
  return 0;
}

int main(int argc, char **argv) {
  const int statistics = argc > 1 && strcmp(argv[1], "--stats") == 0;
  if (statistics) {
    --argc;
    ++argv;
  }
  if (argc < 2) {
    fprintf(stderr,
            "usage: %s [--stats] <file.mps> [time limit] [root cut level] [tree cut level] "
            "[tree presolve level] [branching rule]\n",
            argv[0]);
    return 2;
  }
  int error = 0;
  SolverEnv *env = ZKcreateEnv(&error, NULL);
  SolverModel *model = env ? ZKcreateModel(env, &error) : NULL;
  int status = 0;
  int rc = model ? ZKreadMPSFile(model, argv[1], 1) : error;
  struct LogFacts facts = {0.0, NAN, NAN, 0};
  if (rc == 0 && argc > 2) rc = ZKsetModelDouParameter(model, ZK_DPARAM_MIP_TIMLIM, atof(argv[2]));
  if (rc == 0 && argc > 3)
    rc = ZKsetModelIntParameter(model, ZK_IPARAM_MIP_CUTLEVEL_TOP, atoi(argv[3]));
  if (rc == 0 && argc > 4)
    rc = ZKsetModelIntParameter(model, ZK_IPARAM_MIP_CUTLEVEL_TREE, atoi(argv[4]));
  if (rc == 0 && argc > 5)
    rc = ZKsetModelIntParameter(model, ZK_IPARAM_MIP_PRELEVEL_TREE, atoi(argv[5]));
  if (rc == 0 && argc > 6)
    rc = ZKsetModelIntParameter(model, ZK_IPARAM_MIP_BRANCHRULE, atoi(argv[6]));
  if (rc == 0) rc = ZKsetModelLogfunc(model, read_log, &facts);
  struct FirstIncumbent first = {0, 0.0, -1.0, NAN, NAN, NAN};
  if (rc == 0) rc = ZKsetMIPCallback(model, note_first_incumbent, &first);
  const double solve_start = wall_seconds();
  if (rc == 0) rc = ZKsolveMIP(model, &status);
  const double solve_seconds = wall_seconds() - solve_start;
  double objective = 0.0, bound = 0.0, heuristic_seconds = 0.0;
  int branches = 0, relaxations = 0, rows = 0, columns = 0, nonzeros = 0;
  if (model) {
    ZKgetInfo(model, ZK_IINFO_NUM_RDCONS, &rows);
    ZKgetInfo(model, ZK_IINFO_NUM_RDVARS, &columns);
    ZKgetInfo(model, ZK_IINFO_NUM_RDNONZ, &nonzeros);
    ZKgetInfo(model, ZK_DINFO_MIP_OBJ, &objective);
    ZKgetInfo(model, ZK_DINFO_MIP_BESTBOUND, &bound);
    ZKgetInfo(model, ZK_IINFO_MIP_BRANCHCOUNT, &branches);
    ZKgetInfo(model, ZK_IINFO_MIP_LPCOUNT, &relaxations);
    ZKgetInfo(model, ZK_DINFO_MIP_HEU_TIME, &heuristic_seconds);
  }
  printf("%d %d %.12g %.12g %d %d %d %d %d %.2f %.12g %.2f %.2f %.12g %.12g %.12g %.12g %.12g\n",
         status, rc, objective, bound, branches, relaxations, rows, columns, nonzeros,
         facts.presolve_seconds, first.objective, first.seconds, heuristic_seconds,
         facts.relaxation, isnan(facts.root_bound) ? facts.relaxation : facts.root_bound,
         first.by_one, first.by_ten, first.by_two);
  if (model && statistics) print_statistics(model, solve_seconds);
  if (env) ZKdeleteEnv(&env);
  return rc == 0 && status == 1 ? 0 : 1;
}
