// The pseudo-cost pre-pick of strong branching: before any child relaxation is solved, which
// candidate the pseudo-costs alone would pick among those observed in both directions. On the
// way every candidate that lacks an observation moves to the end of the list, so that strong
// branching can treat the two groups apart. Only the best candidate is returned; the list is
// permuted (entries swapped in all three arrays), never sorted and never changed otherwise.
//
// Candidates as in strong branching: (column, signed fractional part, integer part), distances
// as in pseudo_costs.h (0.5 more each for a column flagged 0x800). The scores resemble those of
// the candidate rankings there but are their own.
#ifndef MIP_STRONG_PREPICK_H
#define MIP_STRONG_PREPICK_H

struct MipBnbContext;

// The position of the best observed candidate, or -1 (count <= 0, or none observed). *moved
// receives the number of unobserved candidates, which then occupy the last *moved positions.
// node_ref: the node's objective reference in the minimising sense. With an incumbent and
// pseudo-cost rule 0 or 3 the candidates are scored here against the gap to the incumbent;
// otherwise the basic score decides (against that gap with an incumbent, else against 1).
int node_best_pscost_candidate(int count, int *cand_col, int *moved, double *cand_frac,
                               int *cand_int, MipBnbContext *ctx, double node_ref);

// The same with the basic score against the gap reference g; a second pass with a looser
// integrality test runs when some observed candidate has almost no larger pseudo-cost score.
int node_best_pscost_candidate_basic(int count, int *cand_col, int *moved, double *cand_frac,
                                     int *cand_int, MipBnbContext *ctx, double g);

#endif
