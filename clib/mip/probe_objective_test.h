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
#ifndef MIP_PROBE_OBJECTIVE_TEST_H
#define MIP_PROBE_OBJECTIVE_TEST_H

struct MipBnbContext;

// The node's side of the test, measured once per probing pass over the node's bounds.
struct ProbeObjectiveTest {
  bool usable = false;
  double factor = 0;  // the safety factor on the increase
  double margin = 0;  // the gap to the cutoff, widened by the margin
};

// Measures the test at the node's bounds (the integer arrays of the context): usable only with
// recorded reduced-cost data, a cutoff, probing's reduced-cost setting above 0, a linear model and
// a finite Lagrangian value below the cutoff.
ProbeObjectiveTest bandb_probe_objective_test(const MipBnbContext *ctx);

// Whether the trial's integer bounds (the context's integer arrays; the node's bounds by integer
// position in node_lower / node_upper) raise the Lagrangian value past the cutoff.
bool bandb_probe_side_dominated(const MipBnbContext *ctx, const ProbeObjectiveTest &test,
                                const int *node_lower, const int *node_upper);

#endif
