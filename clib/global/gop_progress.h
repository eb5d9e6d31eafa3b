// The progress update of the global branch and bound: after every phase that may end the
// search it records the search's statistics in the solution records and tests the limits and
// the user's callback.
#ifndef GLOBAL_GOP_PROGRESS_H
#define GLOBAL_GOP_PROGRESS_H

#include "zunka.h"

struct GopBoxList;
struct SolverModel;

// The model the user handed to the global optimizer: the link a working copy holds
// (related_model1), or the model itself.
SolverModel *gopbbman_entry_model(SolverModel *model);

// Where the search stands, in the search's own (minimization) sense, and its limits.
struct GopProgress {
  const GopBoxList *list;  // the open boxes, or NULL
  PackedTimeStamp start;   // of the search, for the elapsed time and its limit
  PackedTimeStamp callback_start;
  double sense;  // objective sense factor: the user's objective is sense times the search's
  double objective;
  int status;
  double gap;
  double best_iteration;
  double iteration;
  double bound;
  double lp_count, nlp_count, mip_count;
  double sim_iters, bar_iters, nlp_iters;
  double mip_branches;
  int lu_ok, lu_stable, lu_total;
  int new_solution;
  int time_limit;                  // seconds; negative for none
  double branch_limit;             // iterations; negative for none
  double last_solution_iteration;  // -1 before the first
  int branches_since_solution;     // limit of iterations without a new solution; negative none
};

// Which limit ended the search.
struct GopExpired {
  int elapsed;  // whole seconds since the start
  int iterations;
  int time;
  int branches;
};

// Records the progress in the model's GopSolution (and the best bound in its MipSolution, the
// iteration totals also in the entry model's GopSolution, the elapsed time in its LP and MIP
// records) and tests, in this order, the time limit (2017), the model's LP iteration limit
// (2016), the branch limit and the limit without a new solution (2039), and the user's callback
// on the entry model (2023). Returns 0 to go on. The model must hold a GopSolution.
int gopbbman_update_progress(SolverModel *model, const GopProgress &p, GopExpired *expired);

#endif
