// The bound candidates that the acceptance check of the cut code collects (one-column cuts) are
// applied to the working model after a separation round: integer bounds through the change
// records of the node code, continuous bounds with their snaps to a fixed value, the BbLpData
// told of every change, the residual right-hand sides rebuilt when a column became fixed and the
// per-row slack caps recomputed.
#ifndef MIP_BOUND_CANDIDATES_H
#define MIP_BOUND_CANDIDATES_H

#include "mip/context/cut_contract.h"

struct MipBnbContext;

// Applies rec's bound candidates (bound_cols: j a new upper bound, ~j a new lower bound). The
// candidates are applied only at the root (cuts.cut_node_depth 0) and read against the global
// bounds (node.col_lower / col_upper, which the row activity sums were built with; the working
// model's upper bound of a column may lie beyond them where the linked-bound step relaxed it):
// every accepted change, continuous ones included, reaches the working model and the global
// bound copies, so the relaxation and the tree keep them.
// Below the root nothing is applied and the result is 0: a bound there holds only in the node's
// subtree and needs a change record of the node (the node code's part), as the one-variable rule
// of divbandb_add_cut does.
// A binary fixed at the root has its implications followed through the propagator family's
// implications member with `probe_work` (room for n ints).
// `row_residual` (one per model row, or null) is rebuilt when a column became fixed.
// Returns -1 when the node is infeasible (crossing integer bounds, or a contradiction found by
// the implications, which ends the routine at once), -2 when the working model refused a
// change, else bound_count plus the columns fixed by the candidates and by the implications.
int divbandb_apply_bound_candidates(MipBnbContext *ctx, const CutCandidate *rec,
                                    double *row_residual, int *probe_work);

#endif
