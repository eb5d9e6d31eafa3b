// What follows from one trial of node probing: the probe fixes binary column j in the integer
// bound arrays, and bandb_propagate_column works through j's own rows, one at a time, with the
// rule its class allows: the partners of a set-packing row fixed, the columns of a row that j
// switches off set to 0, the binaries of a binary knapsack row settled, and the single-row bounds
// of a general row for integer columns (rounded) and, when the caller hands over its tentative
// bounds, continuous columns. Before the rows it follows the conflict graph's implications of j
// (bit 0x80 of prelevel_tree), the multiple rule of a column that is not fixed and, for a caller
// that asks for it, the dual rule (bit 0x20, probe_dual_rule.h).
//
// Everything goes into the integer arrays of the context, the activity sums and the caller's
// tentative bounds; the working model is not touched, and the caller restores the state after
// the trial. Every change but the dual rule's follows from the rows and bounds alone, so the
// fixings of a trial that started from the global bounds and that the dual rule did not touch
// may become conflict edges (probe_conflict_edges.h).
#ifndef MIP_PROBE_PROPAGATION_H
#define MIP_PROBE_PROPAGATION_H

#include "mip/analysis/int_multiple_rule.h"
#include "mipdata/conflict_graph.h"

struct MipBnbContext;

// The inputs of one call besides the column and the context.
struct ColumnPropagationInput {
  const ConflictGraph *graph = nullptr;  // the implications followed with bit 0x80 (may be null)
  const MultipleRules *rules = nullptr;  // may be null
  int *work = nullptr;                   // room for every column: the implication walk's queue
  // The caller's tentative continuous bounds (both null: continuous columns are left alone);
  // the activity sums were built with them.
  double *tentative_lower = nullptr;
  double *tentative_upper = nullptr;
  int length_limit = 0;  // continuous columns with at least this many entries are left alone
  // The dual rule runs only when dual_moves is given (and bit 0x20 is set); each of its moves
  // raises *dual_moves, and a trial it moved gives no conflict edges. side: non-zero for the
  // trial at 0, zero for the trial at 1.
  int *dual_moves = nullptr;
  int side = 0;
};

// The propagation of column j (fixed in the integer arrays by the trial). Returns the bound changes
// (a set-packing partner fixed counts two), 0 at once for a column fixed in the working model, or a
// negative value when the trial is infeasible (the changes made before stay for the caller to
// undo).
int bandb_propagate_column(int j, MipBnbContext *ctx, const ColumnPropagationInput &in);

#endif
