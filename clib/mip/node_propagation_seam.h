// Where the bound work meets the search: node fixing on the global bounds, probing at the root,
// node preprocessing, the integer bounds the rows and the cutoff imply, the walk of the
// implications of a fixed binary, and reduced-cost fixing. The search calls these slots and
// nothing else of that work. The component that does it sets its slots here (the member
// initialisers are the registration) and keeps its working data behind `data`, which it creates
// at set-up and which bandb_free_context hands to `release`.
//
// Left as they are, the slots give the search's road of today: node fixing and reduced-cost
// fixing from node_fixing.h, root probing and node preprocessing from node_preprocess.h, the
// implied integer bounds come from the integer bound tightening pass (implied_int_bounds.h),
// the implications of a fixed binary from the walk over the context's conflict graph
// (context_implications.h), node propagation from the row propagation
// (node_bound_propagation.h), and a missing slot is skipped by its caller.
#ifndef MIP_NODE_PROPAGATION_SEAM_H
#define MIP_NODE_PROPAGATION_SEAM_H

#include "mip/context_implications.h"
#include "mip/implied_int_bounds.h"
#include "mip/node_bound_propagation_slot.h"
#include "mip/node_fixing.h"
#include "mip/node_preprocess.h"
#include "mip/root_tightening.h"

struct MipBnbContext;

struct NodePropagationSeam {
  void *data = nullptr;                   // the component's working data, not the search's
  void (*release)(void *data) = nullptr;  // frees `data`; null when there is nothing to free

  // Node fixing on the global bounds (mode 0 root, 1 tree): the fixings made, -1 when it proved
  // the remaining problem infeasible; *error 2001 or 2015 when it could not finish (the search
  // ends with it). Runs in the root passes, at tree nodes and after an accepted incumbent when
  // its finder asks for it.
  int (*node_fixing)(MipBnbContext *ctx, int mode, int *error) = bandb_node_fixing;
  // Probing at the root passes: non-zero when it changed bounds or rows, -1 when it proved
  // infeasibility; *error 2001 or 2015 when it could not finish (the root passes end with it).
  int (*root_probing)(MipBnbContext *ctx, int *error) = bandb_root_probing;
  // One preprocessing pass at the current node (the root passes, the node work at the root
  // node). Returns 0 or an error.
  int (*node_preprocess)(MipBnbContext *ctx, int pass, int first_pass,
                         NodePreprocessOutcome *out) = bandb_node_preprocess;

  // The integer bounds the cutoff and the rows imply for `column`: 1 to 3 with *lower and
  // *upper set (1 lower, 2 upper, 3 both), 0 nothing, -1 the node is infeasible. Asked for each
  // candidate of a bound-change node.
  int (*implied_int_bounds)(MipBnbContext *ctx, int column, int *lower,
                            int *upper) = bandb_implied_int_bounds;
  // Follows the implications of binary `column` now fixed, at `node` (-1: globally, on `lower`
  // and `upper`; kWalkInArrays of int_tightening_records.h: in the integer arrays only); returns
  // the bounds it changed, negative when the node is infeasible.
  int (*propagate_implications)(MipBnbContext *ctx, int column, int *work, int node, double *lower,
                                double *upper) = bandb_walk_context_implications;
  // Bound propagation at tree node `node`, after the search moved the working model there and
  // before its relaxation: the bounds tightened (kept as change records of the node), -1 when
  // the node is infeasible, 0 with *error set when it could not finish. The search calls it only
  // while settings.node_propagation is on.
  int (*propagate_node)(MipBnbContext *ctx, int node, int *error) = bandb_node_propagate;
  // Bound tightening of the global bounds after the root relaxation: -1 when the root is
  // infeasible, 1 when the relaxation must be solved again, 0 otherwise; *error 2001 or 2015.
  // The root passes call it only while settings.root_tightening is on.
  int (*root_tighten_bounds)(MipBnbContext *ctx, int *error) = bandb_root_tighten_bounds;
  // Reduced-cost fixing against the cutoff from objective bound `bound` and reduced costs `dj`:
  // the columns fixed, negative when infeasible; *error 2015 when the working model refused a
  // change (the result is then 0 and the caller ends with the error).
  int (*reduced_cost_fixing)(MipBnbContext *ctx, double bound, const double *dj,
                             int *error) = bandb_reduced_cost_fixing;
};

#endif
