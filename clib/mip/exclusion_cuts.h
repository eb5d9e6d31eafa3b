// The cut side of the reduced-cost fix-and-solve heuristic (rc_fix_and_solve.h). When a sub-MIP
// has searched completely the region in which a list of integer columns stays at given bounds,
// no better solution lies there: at least one of them must leave its bound. The exclusion cut
// says so; it is added to the cut pool under "HEU" (a cut of one column becomes a bound change)
// and the root relaxation is solved again with it, so that the bound rises and reduced-cost and
// node fixing take hold.
//
// Every exclusion cut holds only for solutions better than the incumbent: the heuristic deletes
// its cuts again before it returns (reduced_cost_search.h), and keeps the bounds they proved.
//
// The cut itself is the fixing heuristics' exclusion cut over the same fixings
// (bnbheu_build_fixing_exclusion_cut, fixing_budget.h).
#ifndef MIP_EXCLUSION_CUTS_H
#define MIP_EXCLUSION_CUTS_H

struct MipBnbContext;

// Results of bnbheu_add_exclusion_cut.
constexpr int kExclusionNothing = 0;
constexpr int kExclusionBound = 1;
constexpr int kExclusionCut = 2;

// Adds the 'G' cut (nnz entries) through the fixing heuristics' bnbheu_add_exclusion_cut
// (fixing_budget.h): to the pool under "HEU", or at the root, for one integer column, as a bound
// change of that column. Nothing is added when *cut_count has
// reached cut_room, when nnz < 1 or when *error is set; with resolve_only nothing is added and
// only the re-solve runs. With resolve (and no error or done), the relaxation is solved again
// (with node fixing first when node_fixing is set) and the reduced-cost data recorded, up to
// four times while node fixing keeps fixing columns; *fix_count grows by the columns fixed. A
// relaxation infeasible with the cut proves, when `improved`, that no better solution exists:
// *done = 1. *error receives 2001, 2015, 2017 or 2023. *cut_index is the new cut's pool index,
// -1 when no cut was stored. Returns kExclusionCut, kExclusionBound or kExclusionNothing (also
// when the re-solve failed or was infeasible).
int bnbheu_add_exclusion_cut(MipBnbContext *ctx, int cut_room, int *cut_count, int nnz,
                             const int *indices, const double *coefficients, double rhs, int *error,
                             int *done, int resolve, int node_fixing, int *fix_count,
                             int *cut_index, int improved, int resolve_only);

#endif
