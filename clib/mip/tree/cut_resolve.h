// The re-solve after a cut round: the relaxation solved again with the round's cuts (or its
// re-activated pool cuts, or its tightened bounds), the bookkeeping of the round's cuts, a
// retry by the barrier method when the simplex fails at the root, and what the new solution
// settles: a cut-off or infeasible node, an integral point offered as the incumbent, the best
// bound at the root with the reduced-cost and node fixings that follow it. Also the residual
// right-hand sides the separators read.
#ifndef MIP_CUT_RESOLVE_H
#define MIP_CUT_RESOLVE_H

#include <vector>

struct CutStatistics;
struct CutCandidate;
struct MipBnbContext;
struct SeparationWorkspace;

// The round loop's counters the re-solve reads and updates (in/out unless said otherwise).
struct CutRoundCounts {
  int round_cuts = 0;     // cuts of the current round; lowered by weak cuts removed
  int reserved_cuts = 0;  // cuts of the round charged to the reserve (in)
  int active_cuts = 0;
  int reserved_used = 0;
  int room = 0;
  int reserve = 0;
  long long pool_nnz = 0;  // nonzeros of the pool's cuts
};

// One re-solve.
struct ResolveAfterCuts {
  CutRoundCounts *counts = nullptr;
  SeparationWorkspace *ws = nullptr;  // may be null
  CutCandidate *bound_cands = nullptr;
  CutStatistics *stats = nullptr;  // may be null
  int in_tree = 0;
  int log_on = 0;
  int implied_ok = 0;  // the implied-bound and weak-cut phase may run
  // Out.
  int status = 0;             // of the last relaxation solve made here
  int lp_status = 0;          // the caller's status word, where stated
  int stop = 0;               // 1 when the node is settled (infeasible, cut off, integral)
  int frac_count = 0;         // fractional integer columns of the final point
  int first_solve_basic = 0;  // the first solve returned status 2
  int limit_flag = 0;         // always 0: the relaxation solve raises no such flag
};

// Runs the re-solve. Returns 0, 2016, 2017 or 2023, or the error of bandb_new_incumbent. A status
// other than 1, 2, 50, 2016, 2017 and 2023 is left in call->status without bookkeeping.
int divbandb_resolve_after_cuts(MipBnbContext *ctx, ResolveAfterCuts *call);

// The refresh of the pool's disaggregation (first_pass) and implied-bound cuts at the
// snapshot's point (divbandb_refresh_pool_cuts; room limits the new local cuts below the root).
// Returns the number of cuts refreshed; 0 without a workspace.
int divbandb_refresh_implied_bound_cuts(MipBnbContext *ctx, SeparationWorkspace *ws,
                                        CutCandidate *record, int room, int first_pass);

#endif
