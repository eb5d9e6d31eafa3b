// The restart: the remaining problem of the root solved again as one sub-MIP (submip_solve.h) in
// place of the tree search, after the root fixed many integer columns, with a presolve that
// takes the fixed columns out and a heuristic level chosen by the gap. The sub-MIP starts from
// the incumbent's objective (or the user cutoff) and hands back its best point through the
// incumbent update, its bound, and why it stopped; the solve's own incumbent stands when the
// sub-MIP finds nothing better.
#ifndef MIP_SUBMIP_RESOLVE_H
#define MIP_SUBMIP_RESOLVE_H

struct MipBnbContext;

// The presolve level of the restart's sub-MIP.
constexpr int kRestartPresolveLevel = 1022;

// The heuristic level of the restart's sub-MIP from the solve's level h0 and the relative gap
// g between its reference objective and the best bound.
int bnbheu_restart_heuristic_level(int h0, double g, bool heuristic_submip);

// Solves the working model (at the root) as a sub-MIP in place of the tree search. Leaves the
// outcome (mip_status, end_reason, best_bound) and the model's MipSolution as the tree search
// would. Returns 0, 2016, 2017, 2023, 2037, or the sub-MIP's error (2001, 2015).
int bnbheu_submip_resolve(MipBnbContext *ctx);

#endif
