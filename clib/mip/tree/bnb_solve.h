// The branch-and-bound search on a context that bandb_setup filled: the root relaxation and its
// passes, then the tree search, leaving the outcome (mip_status), the end reason and the
// counters in the context and the working model's MIP solution, and the working model as
// set-up found it.
//
// Before the root relaxation of a linear model with integer columns (unless
// ZK_IPARAM_MIP_SOLVERTYPE is 1) the few-row solver tries to settle the model outright; under
// solver type 2 the enumeration solver runs next, and a model it cannot enumerate goes on to
// branch and bound. The root cut rounds, the primal heuristics and the sub-MIP restart belong to
// later parts: the search runs without them.
#ifndef MIP_BNB_SOLVE_H
#define MIP_BNB_SOLVE_H

struct MipBnbContext;

// Runs the search; `tree_flag` 1 for a solve from ZKsolveMIP, 0 for a sub-MIP. Returns 0 or an
// error code (2016, 2017, 2023, 2037 when a limit or the user stopped it, the best solution
// found being kept; 2006, 2019 from the root relaxation).
int bandb_solve(MipBnbContext *ctx, int tree_flag);

#endif
