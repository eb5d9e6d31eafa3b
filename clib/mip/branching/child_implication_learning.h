// Implication learning at a binary child of strong branching. When the child that fixes binary j
// at v has propagated and its relaxation is solved, node_learn_implications keeps what the child
// shows:
// - conflict edges "j = v forces b" for every binary b the child fixed, unless j's rows or the
//   graph say so already (probe_conflict_edges.h), only when the child started from the global
//   bounds and its fixings follow from the rows alone;
// - the disaggregation of rows that the child leaves slack (node_collect_disagg_rows), under bit
//   0x200 of prelevel_tree, with the same conditions: the items are collected for the caller,
//   who applies them (node_apply_child_disaggregation) when no solve of the node's basis or
//   factorization is under way, for the rows change for the whole tree;
// - reduced-cost fixings in the child (its integer arrays and row sums, which the child
//   evaluation restores): a column whose reduced cost, times a safety factor, exceeds the gap to
//   the cutoff is fixed at the bound it sits at, and the trigger of an implied lower bound whose
//   target's cost would exceed the gap is fixed at 0. They hold for the child's points that are
//   at least as good as the cutoff only, so they come after the edges and the disaggregation and
//   never become either.
#ifndef MIP_CHILD_IMPLICATION_LEARNING_H
#define MIP_CHILD_IMPLICATION_LEARNING_H

#include <vector>

#include "mip/propagation/node_disaggregation.h"
#include "mipdata/conflict_graph.h"

struct MipBnbContext;

// The most rows the disaggregation collects at one child.
constexpr int kChildDisaggRows = 1000;

// The disaggregation items the children of one node collect: at most one per row (the first
// found), each valid on the rows as they stood when it was found, so that all of them apply at
// once. `estimate` sums the items' effect at the node's point (node_collect_disagg_rows).
struct ChildDisaggregation {
  std::vector<DisaggCandidate> items;
  std::vector<DisaggCandidate> child_items;  // one child's items (room for kChildDisaggRows)
  std::vector<char> row_listed;              // per row: an item of the row is in `items`
  double estimate = 0;
};

// Sizes the collection for the context's rows and empties it. Returns 0 or 2001.
int node_size_child_disaggregation(const MipBnbContext *ctx, ChildDisaggregation *found);

// What one learning call reads and writes besides the context.
struct ChildLearningCall {
  int column = -1;  // j, fixed at `value` in the integer arrays
  int value = 0;
  int status = 0;                   // the child's relaxation status: 1 or 2 allow the reduced costs
  double objective = 1e30;          // the child's relaxation objective in the internal sense
  ConflictGraph **graph = nullptr;  // created on first need (may point to null)
  // The integer bounds by position before the child fixed j, and whether every integer bound
  // the child holds beyond them follows from j = v through the rows.
  const int *start_lower = nullptr;
  const int *start_upper = nullptr;
  int fixings_from_rows = 0;
  // Scratch: one int per row, and one per column followed by room for 2 ncols neighbours; the
  // marks are zero on return.
  int *row_marks = nullptr;
  int *col_marks = nullptr;
  ChildDisaggregation *disagg = nullptr;  // the items go there (null: no disaggregation)
};

// What one learning call did.
struct ChildLearningOutcome {
  int fixed = 0;         // columns fixed through reduced costs
  int edges = 0;         // conflict edges added
  int disagg_items = 0;  // items added to the collection
};

// Learns from the child (see above). Returns out->fixed.
int node_learn_implications(MipBnbContext *ctx, const ChildLearningCall &call,
                            ChildLearningOutcome *out);

// Applies the collected items to the rows for the whole tree (bandb_disaggregate_rows with the
// plain row classifier; row_work one int per row, col_work one per column) and empties the
// collection. Returns 1 when rows changed and the estimate exceeded 0.5 (the changes cut the
// node's point: the node is worth solving again), else 0; out tells what changed (error 2015
// when the working model refused a change).
int node_apply_child_disaggregation(MipBnbContext *ctx, ChildDisaggregation *found, int *row_work,
                                    int *col_work, DisaggregationOutcome *out);

// The disaggregation items of the child's rows, in row order while fewer than kChildDisaggRows:
// a 'G' ('L') row whose minimal (maximal) activity over the child's bounds has every structural
// term finite and exceeds (stays below) the right-hand side by more than max(1e-4, 100 feas_tol)
// gets j's coefficient moved so that the row is tight at the child (at_one: the coefficient by
// the excess; else coefficient and right-hand side by it). *estimate grows by the items' effect
// at the snapshot's value of j. Returns the number of items (also in *count).
int node_collect_disagg_rows(MipBnbContext *ctx, int *count, DisaggCandidate *items, int at_one,
                             int j, double *estimate);

#endif
