// Polishing of an integer-feasible point by cheap local moves, without a relaxation: columns
// fixed by their bounds go onto their bound, rows that own a slack column are read on that
// slack, the one-sided push, the binary flips and the flip improvement move columns toward their
// better objective side as far as the rows allow, nearly integral integer columns are rounded
// where no row breaks, and a point that is strictly better than the one passed and holds every
// row after a fresh check goes to the incumbent update (bandb_new_incumbent), which checks it
// against the model once more. Its points carry the location code kFoundByRounding
// (rounding_offer.h).
#ifndef MIP_POINT_ROUNDING_H
#define MIP_POINT_ROUNDING_H

struct HeuristicCall;
struct MipBnbContext;
struct MipView;

// Tries to improve `point` (num_cols values, read only) of objective `objective` (model sense).
// `work` (work_size doubles, at least num_cols + num_rows) receives the working point and its
// slacks. *found is 1 when the call's offer became the incumbent, else 0. Returns 0 when nothing
// was offered, else the status the incumbent update reported (0, or its error).
//
// With a block selected the point would go to the block's own offer, which the search does not
// have yet: then nothing is offered.
int bnbround_round_point(MipBnbContext *ctx, const double *point, double objective, int *found,
                         double *work, int work_size);

// The rounding of the view's point (the incumbent after a limited tree search) as a member of
// the heuristic family (heuristic_family.h).
int bnbround_incumbent_rounding_run(const MipView &view, HeuristicCall &call);

#endif
