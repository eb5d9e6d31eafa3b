// The incumbent-neighbourhood search with exclusion cuts. Over the set-packing rows of the model
// (class 3 and its reversed form 15, equality rows first), the binaries on which the incumbent
// and the relaxation point agree within a tolerance are fixed at the side that leaves their row
// free, and the rest is solved as a short restricted sub-MIP (submip_restricted.h). A sub-MIP
// that searched its region completely proves that no better point lies there: the region is cut
// off by an exclusion cut ("HEU"), at most two smaller regions are tried in its place, the root
// relaxation is solved again under the cut (with reduced-cost fixing, node fixing and node
// preprocessing), and the next round fixes fewer columns. A sub-MIP that did not finish but found
// a better incumbent widens the agreement tolerance instead. The fixing heuristic driver calls it
// at the root.
//
// Every sub-MIP runs on the integer bounds saved at the start of its round plus its own fixings,
// and each round takes its fixings back before it ends, also when the user's optimality
// tolerance is met, so that the integer data and the model's bounds are never left fixed. The
// relaxation basis is taken at the start and after each re-solve and loaded back before the
// next re-solve and at the end.
#ifndef MIP_NEIGHBOURHOOD_SEARCH_H
#define MIP_NEIGHBOURHOOD_SEARCH_H

#include "mip/heuristics/fixing_bookkeeping.h"

struct MipBnbContext;

// The length int_work must exceed: the pool's cuts, the columns, the rows and three times the
// integer columns (as bnbheu_rins_work_need).
long long bnbheu_neighbourhood_work_need(const MipBnbContext *ctx);

// The number of list entries a round fixes: all records without a limit (limit -1), else at
// most `limit`; an even count below 10 becomes odd, leaving one record free at least.
int bnbheu_neighbourhood_fix_count(int limit, int records);

// The prefix of the first shrink after an exhausted region of `count` fixings, `exact` of them
// with exact agreement at the front of the list: about a tenth fewer (at least 10 fewer), or the
// exact part; within the exact part the columns whose fix cost (fix_costs[k - 1] for list
// position k, null for none) is at most three times that of the last fixing are also left free,
// down to three quarters of the count.
int bnbheu_first_shrink_prefix(int count, int exact, const double *fix_costs);

// Runs the search.
//  - mask (lp.col_count): a column is a candidate when its entry is 1 or -1; entries are doubled
//    while the column is listed in a round and halved back, so the mask is as it was after.
//  - records (record_count, at least the integer columns): work records (column, score).
//  - int_work (int_work_len, longer than bnbheu_neighbourhood_work_need): the fixing list, the
//    saved integer bounds, then the basis statuses of the columns and of the rows with cut rows.
//  - *cuts_added: the driver's cut counter, advanced by every cut added here; cuts are added
//    while it is below max_cuts and cuts_allowed is non-zero.
//  - *error: 2001 (work-array growth), what the sub-MIPs report (2016, 2023, 2037, an interrupt)
//    and 2017 or 2023 from a re-solve; the search then ends.
//  - *stop: 1 when the relaxation became infeasible under the new cuts (the root can be closed),
//    2 when the user's optimality tolerance is met.
// The three unnamed arguments are not read. Always returns 0: the caller sees the work through
// *cuts_added, *stop, *error and the incumbent.
int bnbheu_neighbourhood_search(MipBnbContext *ctx, int *mask, FixingCandidate *records,
                                int *int_work, int record_count, int int_work_len, int *cuts_added,
                                int max_cuts, int, int cuts_allowed, int *error, int *stop, double,
                                int);

#endif
