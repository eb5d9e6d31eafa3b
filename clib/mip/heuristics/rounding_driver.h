// The rounding heuristic: a fractional point of the branch-and-bound relaxation turned into an
// integer-feasible point, offered to the incumbent update when it holds. The driver rounds the
// candidates by the rule of their column class (safe direction, class 12, one-sided, paired),
// resolves the rest with the row searches of fractional_resolution.h, shifts the safe-direction
// columns toward their better objective side, polishes the point with the move passes, and offers
// it after a fresh check of every row; bandb_new_incumbent checks it against the model once more.
//
// It never changes the model, the bounds or the relaxation: the point and its slacks are copied
// into the caller's work arrays (w = dbl_work[0, n), s = dbl_work[n, n + m), the spare area
// behind them; the general list and the pass records at the front of int_work) and nothing is
// allocated per call.
#ifndef MIP_ROUNDING_DRIVER_H
#define MIP_ROUNDING_DRIVER_H

#include "mip/heuristics/heuristic_family.h"

struct MipBnbContext;

// Rounds `point` (num_cols values, objective `point_objective` in the model's sense;
// `point_slacks`, right-hand side minus activity, may be null) over the integer columns
// `candidates` (num_candidates of them, the last num_tail rounded to their nearest integer by the
// tail pass, which runs when num_tail + tail_count2 is not 0). *improved is 1 when the offer
// became the incumbent, else 0. More than max_hard hard general candidates, or work arrays below
// n + m doubles or 2 x the integer columns ints, end the call with nothing offered. Returns 0
// unless the incumbent update reported an error, which callers pass on.
int bnbround_round_relaxation(MipBnbContext *ctx, const double *point, const double *point_slacks,
                              double point_objective, int num_candidates, int num_tail,
                              int tail_count2, const int *candidates, int *improved, int *int_work,
                              double *dbl_work, int int_work_size, int dbl_work_size, int max_hard);

// The same for each unfinished independent block in turn while no block is selected (one call of
// the driver otherwise): *improved is 1 when the cutoff fell. Leaves no block selected.
int bnbround_round_by_block(MipBnbContext *ctx, const double *point, const double *point_slacks,
                            double point_objective, int num_candidates, int num_tail,
                            int tail_count2, const int *candidates, int *improved, int *int_work,
                            double *dbl_work, int int_work_size, int dbl_work_size, int max_hard);

// Gives the search's column data the column classes the rounding passes read (rows classified
// first, then the columns, then the refined classes 17 to 20), on the bounds of the root.
// Returns 0.
int bnbround_classify_columns(MipBnbContext *ctx);

// Whether the search rounds its relaxations: the switch BnbSettings::relaxation_rounding is on,
// the heuristic level is above 0, the heuristics seam holds the rounding and the model has no
// cones.
bool bnbround_wanted(const MipBnbContext *ctx);

// The same whatever the heuristic level: a node point whose only fractional values lie in fixed
// columns is rounded as a repair of its solve (the columns go onto their values), not as a search.
bool bnbround_repair_wanted(const MipBnbContext *ctx);

// Rounds `point` (objective point_objective in the model's sense) over the num_candidates
// integer columns of `candidates` (the last num_tail of them, and tail_count2, as the driver's)
// with the search's work arrays (which must not hold `point` or `candidates`), and adds its time
// to the search's heuristic time. Returns as bnbround_round_by_block; *found is its *improved.
int bnbround_round_point(MipBnbContext *ctx, const double *point, double point_objective,
                         int num_candidates, int num_tail, int tail_count2, const int *candidates,
                         int max_hard, int *found);

// Rounds the relaxation point of the snapshot over the first num_candidates columns of
// ipdata.int_fractional_list (bnbround_round_point).
int bnbround_round_snapshot(MipBnbContext *ctx, int num_candidates, int num_tail, int tail_count2,
                            int max_hard, int *found);

// The rounding of the snapshot's point and of a point beside the node as members of the heuristic
// family (heuristic_family.h).
int bnbround_rounding_run(const MipView &view, HeuristicCall &call);
int bnbround_point_rounding_run(const MipView &view, HeuristicCall &call);

#endif
