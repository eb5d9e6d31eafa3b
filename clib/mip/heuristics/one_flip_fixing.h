// The one-flip fixing of the reduced-cost fix-and-solve heuristic (reduced_cost_search.h). The
// relaxation's reduced costs price every move of a binary off the bound it sits at: a point
// moving a set of binaries lies at least the sum of their reduced-cost magnitudes above the
// relaxation's bound. Binaries taken in decreasing order of that magnitude, as long as every two
// consecutive ones together cost more than the gap to the incumbent (divided by the reduced-cost
// fixing factor), can therefore not move two at a time in a better point: at most one of them
// leaves its bound. A sub-MIP that must move exactly one of them (the row sum of their distances
// = 1, lent to it: submip_lent_rows.h) and searches its region completely leaves only the points
// that move none, so every chosen binary is fixed at its bound for the rest of the solve.
//
// Within the iterations, after an exclusion cut, the choice must outnumber half the cut's
// members, and a second sub-MIP over the whole model under the exclusion cut may then finish the
// search. At the end of the root heuristic the choice needs more than ten binaries and a tenth
// of the integer columns. The fixings hold for points better than the incumbent, as reduced-cost
// fixing's do.
#ifndef MIP_ONE_FLIP_FIXING_H
#define MIP_ONE_FLIP_FIXING_H

struct MipBnbContext;

// Outcomes of the one-flip fixings.
constexpr int kOneFlipSettled = -1;  // no better point is left (node infeasible or searched)
constexpr int kOneFlipNothing = 0;
constexpr int kOneFlipFixed = 1;
constexpr int kOneFlipFixedOffPoint = 2;  // fixed, and the relaxation point violates the bounds

// How many of the leading magnitudes (largest first, k of them) the choice takes: the first, then
// each next one while it is not larger than the previous one (beyond tol) and the two together
// reach `needed`.
int bnbheu_one_flip_prefix(const double *magnitudes, int k, double needed, double tol);

// What two chosen binaries must together cost: the gap between the incumbent and the larger of
// the best bound and the bound of the relaxation the reduced costs belong to, divided by the
// reduced-cost fixing factor of that gap. 1e30 without an incumbent.
double bnbheu_one_flip_needed(const MipBnbContext *ctx);

// The choice over the context's list of binaries with large reduced costs: free binaries with a
// reduced cost above the tolerance, the prefix rule over their magnitudes. columns and
// coefficients (room for the list) receive the chosen binaries with +1 for one at 0 (reduced cost
// >= 0 in the minimising sense) and -1 for one at 1. Returns their number.
int bnbheu_choose_one_flip_binaries(const MipBnbContext *ctx, int *columns, double *coefficients);

// The fixing after an exclusion cut of member_count members (exclusion_cut: its pool index, -1
// when it became a bound change). saved_lb / saved_ub (per integer index) receive the fixings as
// well; time_limit is the iteration's sub-MIP time, candidate_count and heu_level (the level
// the iteration's sub-MIPs start from) the budget rule's. *ran becomes 1 once the sub-MIP
// starts. *outcome as above. Returns 0 or an error code. The caller reloads its basis.
int bnbheu_one_flip_fixing(MipBnbContext *ctx, int *outcome, int exclusion_cut, int member_count,
                           int *saved_lb, int *saved_ub, double time_limit, int candidate_count,
                           int heu_level, int *ran);

// The fixing at the end of the root heuristic, with an incumbent on a linear model; the basis
// comes back. *outcome as above. Returns 0 or an error code.
int bnbheu_root_one_flip_fixing(MipBnbContext *ctx, int *outcome);

#endif
