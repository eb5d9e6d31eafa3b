// Clique cuts of one row whose free entries are all binary. Read over literals (each binary or its
// complement, so that every weight is positive), the row is a knapsack with a capacity; the heavy
// literals, each of which nearly fills the capacity alone, conflict with one another and with
// every light literal heavy enough to overflow the capacity beside the lightest heavy one. The
// routine proposes the fixing of a literal that overflows the capacity on its own, or offers the
// clique of the heavy literals and the best light literal, tag "CLIQUE", when the point violates
// it. The separation dispatcher's row loop calls it.
#ifndef MIP_BINROW_CLIQUE_CUTS_H
#define MIP_BINROW_CLIQUE_CUTS_H

struct CutCandidate;
struct MipBnbContext;
struct SeparationWorkspace;

// Bit of BbLpData::col_flags: the column lies in a cut of divbandb_binrow_clique_cuts during the
// current call of the separation dispatcher, which clears it. The plant-location cuts read it.
constexpr int kColBinRowCliqueUsed = 0x200000;

// The row sum coefs[k] x_cols[k] <= rhs (direction >= 0) or >= rhs (direction < 0) of n entries,
// at the point x (indexed by column) within the workspace's bounds. cut_coefs and int_list are
// scratch of n entries each. A proposed fixing goes to cand's bound list (column j for upper
// bound 0, ~j for lower bound 1; at most kCutBoundCandidates). The cut is offered through
// divbandb_add_cut with max_cuts and *cut_count, not counted, and is local below the root like
// every cut that routine stores. A heavy column already used by a cut of this routine in the
// current dispatcher call sets ws->row_used[row] (row >= 0) and gives nothing.
// Returns 1 when a cut was stored; 0 when none was (an entry that is not binary, no violated
// clique, or only fixings proposed); -1 when the counter reached max_cuts, the row limit was
// reached or storing failed; 2 when the add-cut routine found no coefficient to store.
int divbandb_binrow_clique_cuts(MipBnbContext *ctx, SeparationWorkspace *ws, int n, const int *cols,
                                const double *coefs, double *cut_coefs, double rhs, int direction,
                                const double *x, double tau, int *cut_count, int max_cuts,
                                int *int_list, CutCandidate *cand, int row);

#endif
