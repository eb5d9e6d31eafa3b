// The gap test and the bounds a new point is judged against. Every stop decision on the
// optimality tolerances, the approximate-optimality rules, the objective threshold and the time
// since the last incumbent goes through bandb_gap_test, so that the driver, the progress log and
// the heuristics never disagree on whether the search may stop.
//
// The relative gap of a value v (model sense) against a bound b (minimising sense, s the
// objective sign) is 0 when the bound has reached the value, else |v - s b| / max(1, |v|, |b|):
// the 1 keeps a zero incumbent from dividing by zero and makes the gap absolute near zero.
#ifndef MIP_GAP_TEST_H
#define MIP_GAP_TEST_H

struct MipBnbContext;

// Results of bandb_gap_test.
constexpr int kGapContinue = 0;
constexpr int kGapOptimal = 1;      // tolerances met (or the gap allowance ran out of time)
constexpr int kGapApproximate = 2;  // sub-MIP approximate optimality or objective threshold
constexpr int kGapStale = 3;        // no new incumbent for the last-solution time limit

// Writes the relative gap (1e30 when there is nothing to compare) to *rel_gap and the seconds
// left before the approximate-optimality time limit (-1 when it does not apply, 0 when it ran
// out) to *aopt_seconds_left; returns one of the results above. Reads ZK_DPARAM_MIP_RELOPTTOL
// and ZK_DPARAM_MIP_ABSOPTTOL from the working model on every call so that a change during the
// solve takes effect at once. Changes nothing in the context.
int bandb_gap_test(MipBnbContext *ctx, double *rel_gap, double *aopt_seconds_left);

// 1 when the user's optimality tolerances are met between the incumbent (or the sub-MIP target,
// or the cutoff) and the best bound, else 0. No guard on whether an incumbent exists.
int bandb_tolerance_test(MipBnbContext *ctx);

// The best bound (at least the parent's for a sub-MIP) and the objective value, model sense, a
// new point must beat: the incumbent tightened by a user cutoff.
void bandb_get_bounds(MipBnbContext *ctx, double *best_bound, double *reference);

// The value (minimising sense) above which a bound ends its node: at the cutoff the search holds
// (nothing there beats the incumbent), or within the relative optimality tolerance of the point
// the search must beat (the incumbent tightened by a user cutoff, else the cutoff it was handed),
// so that nothing there improves on that point by more than the user allows. The tolerance is
// never taken below the cutoff after the objective step: that would add the step to the gap.
double bandb_prune_threshold(MipBnbContext *ctx);

// 1 when the gap between the incumbent (or the cutoff) and the best bound already meets the
// model's ZK_DPARAM_MIP_RELOPTTOL or ZK_DPARAM_MIP_ABSOPTTOL (read on every call), else 0.
int bandb_user_tolerance_met(MipBnbContext *ctx);

#endif
