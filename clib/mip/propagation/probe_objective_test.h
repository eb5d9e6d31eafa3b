// The objective test of a probing trial. The recorded dual information of a relaxation
// (reduced_cost_state.h: dual value y b and reduced costs d) bounds the objective of every point
// of a box that satisfies the rows from below by the Lagrangian value y b + sum_j d_j bound_j,
// bound_j the bound of the box that d_j points at. A trial only narrows the node's integer
// bounds, so its box has the node's Lagrangian value plus |d_j| for every unit its trial moved
// the bound d_j points at. When that increase passes the node's gap to the cutoff (with the
// safety factor and margin the reduced-cost fixing uses, redcost_gap.h), no point of the trial
// beats the cutoff, and the trial's side may be dropped as an infeasible one is.
//
// Like reduced-cost fixing, this keeps every point that beats the cutoff, not every feasible
// point: a side it drops gives no conflict edges. Continuous bounds a trial tightened are left
// out of the increase, which only makes it smaller.
//
// At the root the node's box is the box the data were recorded for, so a feasible side of a
// binary also teaches the recorded costs (reduced_cost_state.h): every point with the binary on
// that side lies in the trial's box or cannot beat the cutoff, so its objective is at least the
// trial's Lagrangian value, and the up cost (down cost) of the binary may rise to that value
// less the recorded objective.
#ifndef MIP_PROBE_OBJECTIVE_TEST_H
#define MIP_PROBE_OBJECTIVE_TEST_H

struct MipBnbContext;

// The node's side of the test, measured once per probing pass over the node's bounds.
struct ProbeObjectiveTest {
  bool usable = false;
  double factor = 0;  // the safety factor on the increase
  double margin = 0;  // the gap to the cutoff, widened by the margin
  // At the root: the sides' costs are learnt, from the node's Lagrangian value less the recorded
  // objective (minimising sense).
  bool learns_costs = false;
  double base = 0;
};

// Measures the test at the node's bounds (the integer arrays of the context): usable only with
// recorded reduced-cost data, a cutoff, probing's reduced-cost setting above 0, a linear model and
// a finite Lagrangian value below the cutoff; the costs are learnt at_root with the same data and
// setting and a finite Lagrangian value, cutoff or not.
ProbeObjectiveTest bandb_probe_objective_test(const MipBnbContext *ctx, bool at_root);

// The increase of the Lagrangian value from the node's integer bounds (node_lower / node_upper,
// by integer position) to the trial's (the context's integer arrays), minimising sense.
double bandb_probe_side_increase(const MipBnbContext *ctx, const int *node_lower,
                                 const int *node_upper);

// Raises the up cost of binary `column` (value 1) or lowers its down cost (value 0) to what the
// trial's increase proves, when the test learns costs. Returns 1 when a cost moved.
int bandb_probe_learn_side_cost(MipBnbContext *ctx, const ProbeObjectiveTest &test, int column,
                                int value, double increase);

// Whether a trial's increase raises the Lagrangian value past the cutoff.
bool bandb_probe_side_dominated(const ProbeObjectiveTest &test, double increase);

#endif
