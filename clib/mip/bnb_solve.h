// The branch-and-bound search on a context that bandb_setup filled: root relaxation, cut
// rounds, heuristics and the tree search, leaving the outcome (mip_status), the end reason and
// the counters in the context for the entry point to read.
//
// Not built yet: the definition in bnb_solve.cpp is a stand-in until the tree search driver
// arrives. It leaves the context untouched but for end_reason 3 (the search started and did not
// finish) and answers ZKERR_NOT_SUPPORTED, so that no caller ever reads a result the search did
// not produce.
#ifndef MIP_BNB_SOLVE_H
#define MIP_BNB_SOLVE_H

struct MipBnbContext;

// Runs the search; `with_root` 1 starts from the root relaxation. Returns 0 or an error code
// (2016, 2017, 2023 when a limit or the user stopped it, the best solution found being kept).
int bandb_solve(MipBnbContext *ctx, int with_root);

#endif
