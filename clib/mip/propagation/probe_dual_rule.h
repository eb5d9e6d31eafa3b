// The dual rule of a probe's propagation. Let binary j have a cost that wants it up (down) and
// exactly one row that stops it from going up (down), a row of j and one other column l. When
// the trial has fixed j below (above) the node's bound, any point of the trial whose l leaves
// that row room for one more step of j is beaten strictly by the same point with j one step
// further: every other row of j only gains room by the step. So l may move to where the row has
// no room for the step.
//
// Such a move keeps every point of the node that no step of j improves, in particular every
// optimal point, but not every feasible point, nor every point that beats the cutoff: it is no
// consequence of the rows. A trial it moved therefore gives no conflict edges (the graph states
// what holds at every feasible point); its bounds may be kept as reduced-cost fixings are.
//
// The rule steps back, so as never to reason about a point outside the node or a gain it cannot
// measure, for a column that is not a binary of the node, a nonlinear model, a model with cones
// or with sets or semi-continuous columns the search has not turned into rows, a row of j that
// is an equality, held as one, nonlinear, ignored or a cut, and an up (down) row that holds any
// column besides j and l.
#ifndef MIP_PROBE_DUAL_RULE_H
#define MIP_PROBE_DUAL_RULE_H

struct MipBnbContext;

// Whether the model lets a rule of this kind reason about column j: a linear model without
// cones, whose sets and semi-continuous columns the search has turned into rows, and j linear.
bool bandb_dual_rule_allowed(const MipBnbContext *ctx, int j);

// Results of bandb_dual_single_row_bound.
constexpr int kDualRuleMoved = 1;
constexpr int kDualRuleNothing = 0;
constexpr int kDualRuleCrossed = -1;  // the move would cross l's other bound

// The dual rule for binary column j, fixed by the trial in the integer arrays. side non-zero: the
// trial fixed j at 0 (the rule may then reason about j going up), zero: at 1 (j going down).
// tentative_lower / tentative_upper: the caller's tentative bounds of the continuous columns
// (both null: a continuous l is left alone); they receive a continuous l's move. An integer l
// moves in the integer arrays. The row sums follow every move. Returns kDualRuleMoved,
// kDualRuleNothing, or kDualRuleCrossed when l's bounds leave no point that the step does not
// beat (nothing is changed then).
int bandb_dual_single_row_bound(int j, int side, MipBnbContext *ctx, double *tentative_lower,
                                double *tentative_upper);

#endif
