// Integer bounds tightened by the reduced costs of a solved relaxation against the cutoff: a
// point that beats the cutoff can move a column only a few steps from the bound its reduced cost
// points at, since each step adds the reduced cost to the relaxation's bound. Every point of a
// box inside the relaxation's that beats the cutoff keeps its values, so the tightening holds
// for any narrower box: a tree node's child, a heuristic's assignment.
//
// The bound and the reduced costs must be one relaxation's pair, solved for the model's own
// objective: the reduced costs of one relaxation beside the bound of another (or of a relaxation
// of another objective) cut off points that beat the cutoff.
#ifndef MIP_REDCOST_TIGHTENING_H
#define MIP_REDCOST_TIGHTENING_H

struct MipBnbContext;

// Integer bounds by position tightened by reduced costs `dj` (model sense) of a relaxation with
// objective bound `bound` (internal sense) against the cutoff: each column that a point beating
// the cutoff can move only a few steps from the bound its reduced cost points at loses the rest
// of its range. The integer arrays and the activity sums follow; the working model does not.
// Returns the bounds changed, 0 without a cutoff or a tree reduced-cost factor.
int bandb_reduced_cost_tighten(MipBnbContext *ctx, double bound, const double *dj);

#endif
