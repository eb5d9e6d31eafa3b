// Node tightening: cheap local reasoning the tree search runs at a node before its relaxation,
// so that fewer relaxations and branches are needed. The pass checks the integer bounds, follows
// the node's branching through the set rows and the conflict-graph walk, tests the rows'
// activities, fixes integer columns by the root's reduced costs under the node's bounds, and
// repeats the bound propagation of the node (node_bound_propagation.h) for up to eleven rounds.
//
// The reduced-cost fixing reads the root's recorded duals (reduced_cost_state.h): with the dual
// value y b and reduced costs d, every point of the node's box that satisfies the rows has an
// objective of at least the Lagrangian value y b + sum_j d_j bound_j over the node's bounds plus
// |d_j| for each unit step of column j away from the bound d_j points at. A column whose single
// step passes the cutoff (with a safety factor below 1 and a margin that grows with the
// objective's norm) is fixed at that bound. A free binary of a variable-bound row whose value
// keeps the row's continuous partner off the bound the partner's reduced cost points at is priced
// by that partner's cost as well (reduced_cost_data.h, bandb_pair_row_costs), and fixed the same
// way.
//
// A change found below the top node is a change record of the node (int_tightening_records.h), so
// the search undoes it when it leaves the subtree; at the top node (the root, no blocks) it holds
// for the whole solve.
#ifndef MIP_NODE_TIGHTENING_H
#define MIP_NODE_TIGHTENING_H

#include "mip/propagation/propagator_family.h"

struct MipBnbContext;

// Reduced-cost fixing at `node` (-1 or the root: the top node, globally) from reduced costs
// `reduced_costs` (model sense) with dual value `dual_value` (model sense, without bound terms).
// Below the top node only 0-1 columns are fixed (a general integer's change would need an
// auxiliary node of its own). *lower_record_count / *upper_record_count rise by the lower bounds
// raised and the upper bounds lowered. Returns the fixings, -1 when a fixing crossed bounds, 0
// with *error 2015 when the working model refused a change (else *error 0).
int bandb_node_reduced_cost_fixing(MipBnbContext *ctx, double dual_value,
                                   const double *reduced_costs, int node, int *lower_record_count,
                                   int *upper_record_count, int *error);

// The pass at `node` (the current node, -1 or the root at the top), as the tree search runs it
// with pool_node_limit max(10 x columns, 100000) and frequency 50. Returns the fixings, or a
// negative value when the node is infeasible (-1 crossed integer bounds, else the row test's
// code). *error receives 0 or the error (2001, 2015) that ended the pass (the result is then 0);
// *full_pass 1 when the full pass ran.
int bandb_node_tightening(MipBnbContext *ctx, int pool_node_limit, int frequency, int node,
                          int force, int *error, int *full_pass);

// The pass as a member of the propagator family: call.node_limit, call.frequency, call.node and
// call.force; call.error and call.full_pass.
int bandb_node_tightening_run(const MipView &view, PropagatorCall &call);

#endif
