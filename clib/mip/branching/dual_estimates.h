// A cheap look at both children of a branching candidate before any child relaxation is solved:
// for a candidate basic in the node's optimal basis, its row of the simplex tableau (one solve
// with the transposed basis) and one dual ratio test per direction give the smallest objective
// increase the dual simplex method needs to move the candidate to its floor or its ceiling,
// with one bound flip allowed. Both values are lower bounds on the children's relaxation
// objectives (minimising sense, relative to the node's objective). They also seed the
// pseudo-costs of directions not yet observed. Strong branching asks for them first: a
// candidate whose estimates are already decisive is taken without any child solve.
//
// The candidate arrays are those of strong branching: (column, signed fractional part, integer
// part) per position, group 1 (n candidates observed in both directions) followed by group 2 (u
// further candidates). Distances follow the pseudo-costs (pseudo_costs.h): down distance f, up
// distance 1 - f.
#ifndef MIP_DUAL_ESTIMATES_H
#define MIP_DUAL_ESTIMATES_H

struct MipBnbContext;

// The room the work areas need for `candidates` (n + u) candidates on the working model as it
// stands (its columns, rows and the pool's cut rows): ints and doubles.
int node_dual_ratio_int_room(MipBnbContext *ctx, int candidates);
int node_dual_ratio_double_room(MipBnbContext *ctx);

// Estimates the candidates of both groups in rank order and returns the position of the chosen
// one, or -1 (no candidate fits, the work areas are smaller than the rooms above, or the
// working model holds no factorized basis). *est_min and *est_max (the smaller and larger child
// estimate) are written for the returned candidate. reduced_costs: the node relaxation's
// reduced cost per column (model sense), null for the snapshot's. pscost_down / pscost_up:
// the pseudo-cost arrays by integer position, seeded where unobserved; both null for no seeding.
// thr_small: strong branching's threshold of a small estimate; mode: strong branching's mode
// (below 3 the plain ranking).
int node_dual_ratio_estimates(MipBnbContext *ctx, int n, int u, const int *columns,
                              const double *fracs, const int *floors, float *pscost_down,
                              float *pscost_up, const double *reduced_costs, int *int_work,
                              double *double_work, float thr_small, int int_capacity,
                              int double_capacity, int mode, float *est_min, float *est_max);

#endif
