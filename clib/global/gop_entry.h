// The global optimizer's entry (the work of ZKsolveGOP): it classifies the loaded model and hands
// it to the solver that fits: the continuous dispatch for a linear program, the integer solve for
// a mixed-integer linear one, a linearized copy for a model whose nonlinear operators all have an
// exact mixed-integer linear form, the barrier for a convex quadratic or second-order cone model,
// and otherwise the global branch and bound on a working copy. Whatever the route, the answer
// stands in the model's global solution record (and, by route, its continuous or integer one),
// and the model's parameter blocks are as the caller left them.
#ifndef GLOBAL_GOP_ENTRY_H
#define GLOBAL_GOP_ENTRY_H

struct MipModelEdits;
struct SolverModel;

// Solves `model` globally; the integer solves use `edits`. *status (may be NULL) receives the
// status of the model's global solution record when there is one. Returns 0; 2031 when no data
// is loaded; 2033 when no instruction lists can be made; the code of the route's solver (a
// limit, an interrupt, an infeasible or unbounded verdict, 2038 while the branch and bound
// cannot solve the model), which also stays in the model's last-error word; 2001 or the error
// of a step of the route.
int gop_solve_entry(SolverModel *model, int *status, const MipModelEdits &edits);

#endif  // GLOBAL_GOP_ENTRY_H
