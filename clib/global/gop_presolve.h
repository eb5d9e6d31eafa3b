// The GOP presolve of the global branch and bound: what runs between the set-up and the working
// models. A system of equations may be solved at once by a quick local solve; the search may run
// itself again on the same model to find out whether the objective is unbounded, or to reduce
// the variable bounds and find a first lower bound; the operator kinds the relaxation will meet
// are scanned; and a model whose objective is zero over the (reduced) box becomes a system of
// equations. Any of these may settle the search's answer before any box is processed.
#ifndef GLOBAL_GOP_PRESOLVE_H
#define GLOBAL_GOP_PRESOLVE_H

struct GopSearchState;
struct SolverModel;

// The presolve on `state` as the set-up left it (state->Imodel, the snapshot, the derived values,
// the feature switches, the time stamps and the debug log in place). *status (may be NULL)
// receives the status of the equation pre-solve's sub-solve when it finds a point. On return
// state->search_settled is 1 when the answer is known: the equations solved (an incumbent in
// the records, state->om_feas 1), GOPstatus 4 (unbounded) or 3 (infeasible); the search then
// goes to its exit. Returns 0, 2017 or 2023 when the time is used up or the user stops, 2001, or
// the code of a copy, sub-solve bookkeeping or recursive run.
int gop_presolve_run(GopSearchState *state, int *status);

// The search's own run on `model` as a pre-check calls it: the model stays marked as in use by
// the search. `user` is the calling state's MipModelEdits. Returns the run's code; *status
// receives its GOPstatus.
int gop_presolve_recursive_run(SolverModel *model, int *status, void *user);

#endif  // GLOBAL_GOP_PRESOLVE_H
