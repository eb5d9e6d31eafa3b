// The pre-checks of the global branch and bound: before it builds its working models the search
// may run itself again on the same model with settings that make the run a cheaper,
// special-purpose one. The unboundedness check (search mode 2, then -2) decides whether the
// objective can be driven to minus infinity; the reduced-bound run (mode 3) tightens the
// variable bounds and yields a first lower bound. The settings a pre-check writes on the model
// are given back on every exit, errors and the time limit included, so a model that is not a
// throw-away copy keeps its caller's parameters exactly.
#ifndef GLOBAL_GOP_PRECHECK_H
#define GLOBAL_GOP_PRECHECK_H

#include <cstdint>
#include <cstdio>

#include "zunka.h"

struct SolverModel;

// The search's own run on `model` as a non-entry call (the model marked as in internal use):
// returns its code, *status the GOPstatus it ended with.
using GopRecursiveRun = int (*)(SolverModel *model, int *status, void *user);

// What a pre-check needs of the calling search.
struct GopPrecheckCall {
  GopRecursiveRun run;
  void *user;             // handed to `run`
  PackedTimeStamp start;  // of the calling search (wall clock)
  double time_limit;      // the search's GOP time limit in seconds; negative for none
  double iterations;      // the search's iteration totals so far
  int om_mip;             // 1: the model's answers live in a MipSolution, 0: an LpSolution
  FILE *debug;            // the search's debug log, or NULL
};

// The branch limit of the second unboundedness check: 100 per nonlinear variable, kept within
// [4000, 8000].
int gopbbman_unbnd_branch_limit(int num_nlp_vars);

// 1 when the unboundedness check runs: search mode 1, the presolve switch of bit value 64 on,
// and the objective's interval [obj_lo, obj_hi] unbounded in the direction of optimization
// (sense 1 minimizes, -1 maximizes).
int gopbbman_wants_unbnd_check(int opt_model_mode, int prelevel, int sense, double obj_lo,
                               double obj_hi);

// 1 when every nonlinear variable (every column when the model keeps no nonlinear column counts)
// has both saved bounds within +-1e6. The variable table's saved-bound arrays are made from its
// bounds first when it has none; *error receives 0 or 2001.
int gopbbman_nlp_vars_in_range(SolverModel *model, int *error);

// The settings a pre-check changes, saved when made and written back when it ends, whichever
// way it ends.
class GopPrecheckParams {
 public:
  explicit GopPrecheckParams(SolverModel *model);
  ~GopPrecheckParams();
  GopPrecheckParams(const GopPrecheckParams &) = delete;
  GopPrecheckParams &operator=(const GopPrecheckParams &) = delete;

 private:
  SolverModel *model_;
  int32_t opt_mode_, printlevel_, bndlim_mode_, subout_mode_, prelevel_, corelevel_, postlevel_;
  int32_t lp_prelevel_;
  double lp_itrlmt_, branch_limit_, timlim_;
};

// The unboundedness check (the caller has tested gopbbman_wants_unbnd_check). *unbounded := 1
// when the objective was proved unbounded (the search then ends with GOPstatus 4 and code 0),
// else 0 and the search goes on. Returns 0, 2017 when the time limit is used up, 2023 on
// interruption, or the code of a recursive run that is not a soft stop.
int gopbbman_unboundedness_precheck(SolverModel *model, const GopPrecheckCall &call,
                                    int *unbounded);

// What the reduced-bound run found.
struct GopReducedBound {
  int infeasible;  // 1: the model is infeasible (GOPstatus 3, code 0)
  int status;      // the run's status (3 with a nonzero code becomes 12)
  int has_bound;   // 1 when `bound` holds the run's best bound
  double bound;    // in the search's (minimization) sense
};

// The reduced-bound run: the working bounds start from the saved bounds, the search runs in mode
// 3 and leaves its reduced bounds in the saved-bound arrays, which then become the working
// bounds. Returns 0, 2001, 2017, 2023 or the code of a recursive run that is not a soft stop.
int gopbbman_reduced_bound_run(SolverModel *model, const GopPrecheckCall &call, double sense,
                               GopReducedBound *out);

#endif
