// The services of the fix-and-solve heuristic around its sub-MIP: the base time budget of the
// sub-MIP, two steps that free part of the fixings before a repeated sub-MIP, and the exclusion
// cut that keeps the search out of a neighbourhood the sub-MIP has searched to its end.
//
// Saved bounds (saved_lb, saved_ub; per integer index) are the integer bounds before the
// heuristic's fixings. A column is fixed by the heuristic when its integer bounds are equal now
// while its saved bounds differ; it is saved-binary when its saved bounds are 0 and 1. The
// set-packing rows read here are the class-3 (orientation +1) and class-15 (orientation -1) rows
// of the structure analysis's row list (BnbBranchState::special_rows) behind its full-integer
// rows; a member of such a row sits on its one side when it is fixed at 1 with a positive
// oriented coefficient or at 0 with a negative one. Every integer bound change is told to the row
// data first. Nothing here allocates beyond the per-column mark array's first sizing.
#ifndef MIP_FIXING_BUDGET_H
#define MIP_FIXING_BUDGET_H

#include "mip/heuristics/fixing_bookkeeping.h"

struct MipBnbContext;

// The base budget of the sub-MIP in seconds (at least 0.1), from the root and presolve times,
// the model's size and cuts and the solve's heuristic level.
void bnbheu_time_factor(MipBnbContext *ctx, double *budget);

// Frees the one-side member of set-packing rows, lowest relaxation value first, with what its
// fixing implied in its rows, until about a quarter of the rows' members are free again. x is
// the relaxation point (one value per column); records has room for one record per row and
// row_member for one int per row. Returns the number of columns released.
int bnbheu_release_packing_rows(MipBnbContext *ctx, const double *x, FixingCandidate *records,
                                int *row_member, const int *saved_lb, const int *saved_ub);

// Frees fixings of the columns with the smallest scores (per column), with what a freed binary
// implied in its rows. smax is the largest score magnitude, gap the objective gap the scores are
// weighed against; by_basis and statuses (per column) give the candidate order's front group as
// bnbheu_order_candidates does. order and records have room for every integer column. Null saved
// bounds count every fixed integer column as fixed by the heuristic. Returns the number of
// columns released (0 when exactly one column is fixed).
int bnbheu_release_by_score(MipBnbContext *ctx, const double *scores, const int *saved_lb,
                            const int *saved_ub, double smax, double gap, int by_basis,
                            const int *statuses, int *order, FixingCandidate *records);

// The cut sum(coef[k] x columns[k]) >= *rhs, coefficients +1 (fixed at its saved lower bound) or
// -1 (at its saved upper bound), over the columns whose bounds lb / ub (per integer index)
// differ from the saved ones, which every point of that neighbourhood violates and every point
// outside it meets; for binaries: the columns fixed at 0 plus the complements of those fixed at 1
// sum to at least 1. A column fixed at 0 in a set-packing row whose single one-side member is in
// the cut is left out, as that member implies it. *count is the number of columns (coef and
// columns have room for every integer column), 0 when no column differs or when one is fixed
// strictly inside its saved range, which no such cut can exclude.
void bnbheu_build_fixing_exclusion_cut(MipBnbContext *ctx, double *rhs, const int *lb,
                                       const int *ub, const int *saved_lb, const int *saved_ub,
                                       int *count, double *coef, int *columns);

// Prepares the integer bounds (and the model's) for a second try of the exclusion cut when some
// column is fixed strictly inside its saved range: such columns get their saved bounds back, and
// when the bound tightening then derives every bound again from the columns fixed at a saved
// bound (copy_lb, copy_ub keep the bounds on entry), the neighbourhood of those fixings alone
// lies inside the searched one, so the bounds on entry come back with every column fixed inside
// its range freed: 1. Otherwise 0, with the bounds as the tightening left them (the caller
// restores its bounds anyway).
int bnbheu_relax_for_exclusion_cut(MipBnbContext *ctx, const int *saved_lb, const int *saved_ub,
                                   int *copy_lb, int *copy_ub);

// Whether the gap between the cutoff and the best bound (in a sub-MIP the larger of its own and
// its parent's) is still open, so that cutting off a neighbourhood can matter.
bool bnbheu_exclusion_gap_open(const MipBnbContext *ctx);

// Adds the exclusion cut sum(coef[k] x columns[k]) >= rhs under the tag "HEU": at the root a cut
// of one integer column becomes a bound change (its neighbourhood was searched under the root's
// bounds), below it every cut holds in the current node's subtree only. With `counted` the offer
// counts among the pool's counted cuts and entries (and a stored cut carries the pool's counted
// flag), as the fix-and-solve worker's cut does: a heuristic that takes its cuts back itself
// passes 0. Returns 1 when a cut was stored (*cuts_added grew by one), 2 when a bound moved
// instead, 0 when nothing changed, -1 when the cut was refused.
int bnbheu_add_exclusion_cut(MipBnbContext *ctx, int max_cuts, double rhs, int count,
                             const int *columns, const double *coef, int *cuts_added, int counted);

#endif
