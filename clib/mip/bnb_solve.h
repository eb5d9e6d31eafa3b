// The branch-and-bound search on a context that bandb_setup filled: the root relaxation and its
// passes, then the tree search, leaving the outcome (mip_status), the end reason and the
// counters in the context and the working model's MIP solution, and the working model as
// set-up found it.
//
// The direct solvers (few-row solver, enumeration solver), the root cut rounds, the primal
// heuristics and the sub-MIP restart belong to later parts: the search runs without them, and
// the enumeration solver type (ZK_IPARAM_MIP_SOLVERTYPE 2) answers ZKERR_NOT_SUPPORTED.
#ifndef MIP_BNB_SOLVE_H
#define MIP_BNB_SOLVE_H

struct MipBnbContext;

// Runs the search; `tree_flag` 1 for a solve from ZKsolveMIP, 0 for a sub-MIP. Returns 0 or an
// error code (2016, 2017, 2023, 2037 when a limit or the user stopped it, the best solution
// found being kept; 2006, 2019 from the root relaxation).
int bandb_solve(MipBnbContext *ctx, int tree_flag);

#endif
