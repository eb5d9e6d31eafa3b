// The reduced-cost fix-and-solve heuristic at the root. From the root relaxation's reduced-cost
// data (reduced_cost_state.h) it lists the integer columns with the bound the relaxation chose
// and the objective growth that leaving it would cost, fixes those whose moves would cost most
// and solves the rest as time-limited sub-MIPs, cutting off every region searched completely
// (the iterations of rc_fix_and_solve.h). A run can find incumbents, raise the root bound, fix
// columns for the whole solve and prove the MIP solved. Unless the iterations ran one already,
// it ends with the root one-flip fixing (one_flip_fixing.h).
//
// The exclusion cuts exclude points no better than the incumbent, which the tree's cut pool must
// never hold: every cut the run added is deleted before it returns, and the pool's cuts that it
// switched off come back on; the basis of the relaxation is put back. The bounds the re-solves
// proved stay.
#ifndef MIP_REDUCED_COST_SEARCH_H
#define MIP_REDUCED_COST_SEARCH_H

#include "mip/heuristics/heuristic_compare.h"

struct HeuristicCall;
struct MipBnbContext;
struct MipView;

// Collects the candidates of the relaxation point `point`: for each free integer column at its
// lower bound the plain index with its up cost, at its upper bound the complement with minus its
// down cost, and for a column between its bounds the cheaper side when its range is at most 1.5
// (a general column within one unit of a bound is fixed at its upper bound); scores that do not
// exceed the tolerances are left out. Writes the codes, largest score first, to `list` and their
// number to *count (0 while the reduced-cost data are missing). `records` has room for every
// integer column.
void bnbheu_collect_reduced_cost_candidates(const MipBnbContext *ctx, const double *point,
                                            int *list, int *count, HeuValueRecord *records);

// The heuristic, as the root passes call it: cut_room is the number of cuts the pool may still
// take, resolve 1, time_factor 3 on the second pass and 1 otherwise. *cut_count counts the cuts
// added on the way, *error receives an error code (2001, 2015, 2016, 2017, 2023, 2037), *done 1
// when no better solution exists and 2 when the user's optimality tolerance is met. Returns 1
// when the iterations ended with fixings or a kept cut and called again, or the one-flip fixing
// fixed binaries, else 0.
int bnbheu_root_reduced_cost_search(MipBnbContext *ctx, int *cut_count, int cut_room, int resolve,
                                    int time_factor, int *error, int *done);

// The search as a member of the heuristic family (heuristic_family.h), with a re-solve.
int bnbheu_reduced_cost_search_run(const MipView &view, HeuristicCall &call);

#endif
