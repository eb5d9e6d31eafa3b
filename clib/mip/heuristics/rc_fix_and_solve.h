// The iterations of the reduced-cost fix-and-solve heuristic (reduced_cost_search.h). Given
// candidate fixings in decreasing order of their reduced-cost score, it fixes the leading ones
// (as many as the scores' shape allows), solves the rest of the model as a time-limited
// restricted sub-MIP (submip_restricted.h), and when that sub-MIP searched its region
// completely cuts the region off with an exclusion cut (exclusion_cuts.h), solves the root
// relaxation again with it, releases part of the fixings and solves the larger region next. A
// sub-MIP that stops early ends the iterations (once, a quick first one widens the fixed set
// instead). Integer bounds, model bounds and parameters come back as they were on every exit;
// incumbents, the cuts and the bounds the re-solves proved stay.
//
// Candidate codes: a plain column index j fixes column j at its integer lower bound, the
// complement ~j at its integer upper bound. A code's score is the estimated objective growth
// when the column leaves that bound.
#ifndef MIP_RC_FIX_AND_SOLVE_H
#define MIP_RC_FIX_AND_SOLVE_H

struct MipBnbContext;

// The score of a candidate code: the column's up cost for a plain code, minus its down cost for a
// complemented one.
float bnbheu_candidate_score(const MipBnbContext *ctx, int code);

// The number of leading candidates to fix (scores s, largest first, k of them) among n integer
// columns, by the weak-score walk: a score far below the first (or the gap, when gap measures
// from the cutoff: cutoff_is_reference) or below a tenth of a thousandth of the bound magnitude
// bb (granularity G <= 0), or of a few objective steps (G > 0), ends the run unless it stays
// close to the last accepted one; many integer columns let weak scores through. *last receives
// the score of the last candidate taken (0 when none).
int bnbheu_choose_fixed_count(const float *s, int k, int n, int cutoff_is_reference, double gap,
                              double bb, double granularity, float *last);

// Fixes the listed codes in the integer data (not the model), the row data told first.
void bnbheu_fix_candidates(MipBnbContext *ctx, int count, const int *list);

// The codes whose fixing bound differs from the point's value of their column by more than the
// feasibility tolerance.
int bnbheu_count_disagreeing_candidates(const MipBnbContext *ctx, int count, const int *list,
                                        const double *point);

// Moves the codes whose fixing bound agrees with the point to the front, keeping their order and
// encoding (by swaps), and sets *count to their number.
void bnbheu_keep_agreeing_candidates(const MipBnbContext *ctx, int *count, int *list,
                                     const double *point);

// The free integer columns (integer bounds differ) of column class 3, 4, 17 or 18.
int bnbheu_count_one_sided_columns(const MipBnbContext *ctx);

// The iterations over candidates list[0 .. k) (saved_lb, saved_ub: room for the integer bounds,
// one int per integer column each; cut_indices and cut_coefficients: room for an exclusion cut
// over every integer column). *cut_count counts the cuts added (cut_room the pool's room for
// more); *error receives an error code, *done 1 when no better solution can exist and 2 when the
// user's tolerance is met. resolve: the relaxation is solved again after each exclusion cut.
// cutoff_is_reference: abs_gap measures from the cutoff (else from the rounded objective). beta
// and eps are the factors of the weak-score test (10 and 1e-4), bb the best bound's magnitude,
// call_number 0 or 1, time_factor 1 or 3, iteration_limit 4 (1 when the driver will solve the
// reduced model again). After each exclusion cut the one-flip fixing (one_flip_fixing.h) may fix
// binaries (*one_flip_ran becomes 1 once its sub-MIP starts); when the iterations end on a
// sub-MIP that did not search its region, the last exclusion cut is strengthened. *cut_index
// (-1 or an exclusion cut of an earlier call) receives the last exclusion cut still kept, -1
// when none: a cut the re-solved relaxation leaves slack is deactivated, and at the end the
// call's inactive exclusion cuts that the relaxation point leaves loose are deleted. Returns (1
// when the re-solves fixed columns) + (1 when the last exclusion cut is still in the pool,
// unstrengthened) + (1, with that, when the iteration limit was reached).
int bnbheu_reduced_cost_fix_and_solve(MipBnbContext *ctx, int *cut_count, int cut_room, int k,
                                      int *list, int *saved_lb, int *saved_ub, int *cut_index,
                                      int *error, int *done, const double *reference_point,
                                      int *cut_indices, double *cut_coefficients, int resolve,
                                      int cutoff_is_reference, double beta, double abs_gap,
                                      double eps, double bb, double granularity, int call_number,
                                      int time_factor, int iteration_limit, int *one_flip_ran);

#endif
