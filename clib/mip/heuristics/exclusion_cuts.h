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
//
// The cut's right-hand side can be raised later: the cut says the columns' distances from their
// fixing bounds sum to at least rhs, so when a sub-MIP over the model with the cut held as an
// equation finds nothing better, rhs + 1 holds for every better point. The sub-MIPs that test
// this (and the one-flip fixing's, one_flip_fixing.h) search without the solve's pool: the rows
// they must obey are lent to them (submip_lent_rows.h).
#ifndef MIP_EXCLUSION_CUTS_H
#define MIP_EXCLUSION_CUTS_H

struct MipBnbContext;
struct MipParamBlock;
struct SubMipLentRows;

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

// The effort of the heuristic's sub-MIPs: strong branching at level 3 at most and on no
// candidates, three aggregation rounds at the top.
void bnbheu_lower_submip_effort(MipParamBlock *p);

// Solves the working model within its present bounds as a restricted sub-MIP that obeys `rows`,
// with the heuristic's effort and heuristic level 1 on a copy of the search's parameters. A better
// point it finds goes to the incumbent. Returns 1 when it searched its region completely (ended
// optimal or proved infeasible, and a point it found became the incumbent), else 0; *error
// receives the sub-MIP's error.
int bnbheu_search_under_lent_rows(MipBnbContext *ctx, const SubMipLentRows &rows, double time_limit,
                                  double time_left, int *error);

// Raises the right-hand side of the active 'G' pool cut cut_index (more than nine entries) by
// one, at most twice, while a sub-MIP over the model with the cut as an equation searches its
// region without finding anything better: the first within time_limit and the budget, the second
// within the budget. *steps is the number of raises. Nothing on a nonlinear model or for
// cut_index -1. heu_level is the heuristic level the caller's sub-MIPs start from, which the
// budget rule reads. The caller reloads its basis. Returns 0 or the sub-MIP's error.
int bnbheu_strengthen_exclusion_cut(MipBnbContext *ctx, int cut_index, double time_limit,
                                    int heu_level, int *steps);

// The heuristic time budget of a sub-MIP over num_fixed fixed columns (candidate_count as the
// budget rule takes it) whose heuristic level starts at heu_level, and the time left before the
// MIP time limit (36000 s without one); a heuristic level the rule would raise is not kept.
void bnbheu_step_budget(MipBnbContext *ctx, int heu_level, int num_fixed, int candidate_count,
                        double *budget, double *time_left);

// The time a sub-MIP of the exclusion cut's steps gets from a budget B and the time left L:
// min(4B, L / 4) for a budget up to 20 s, else min(2B, L / 4).
double bnbheu_exclusion_step_time(double budget, double time_left);

#endif
