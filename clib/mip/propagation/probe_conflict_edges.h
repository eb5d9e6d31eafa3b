// Conflict edges that node probing learns. After a probe of binary column p at value v has
// propagated without a contradiction, every binary b that the propagation fixed at e gives the
// implication "p = v forces b = e", an edge between the literals p = v and b = 1 - e of the
// conflict graph (mipdata/conflict_graph.h: node j is column j at 1, node ncols + j column j at
// 0), unless a set-packing row that p and b share explains it already. Before probing, the
// variable-bound rows of a continuous column bounded by many binaries give edges between binary
// states that force disjoint ranges of it.
//
// The graph is read by the implication walk, the clique cuts and the presolve in every subtree,
// so an edge enters it only when it holds for the whole model: a probe's edges only when the
// probe started from the global bounds (bandb_probe_start_is_global), never under the bounds of
// a node below the root, where a branching fixing may be what forces b.
//
// Row marks (one int per row, the caller's, zero between probes): +1 or -1 for the orientation
// of p in a set-packing row (classes 3 and 15), and in a row of class 6, 23 or 26 where p's
// coefficient exceeds 1.5 in magnitude; +2 or -2 for p's unit entry of a row of class 6 or 26.
// Column marks (one int per column, the caller's, zero between probes): 1 for the columns whose
// literals are already adjacent to p's literal.
#ifndef MIP_PROBE_CONFLICT_EDGES_H
#define MIP_PROBE_CONFLICT_EDGES_H

#include "mipdata/conflict_graph.h"

struct MipBnbContext;

// The graph the routines add to, created on first need for ctx's columns with room for
// ncols + 1000 edges. Null when it cannot be created.
ConflictGraph *bandb_probe_graph(const MipBnbContext *ctx, ConflictGraph **graph);

// Whether a probe that starts from the integer bounds start_lower / start_upper (by integer
// position, the bounds before its trials) works on the whole model: every integer position holds
// its column's global bounds and every continuous column of the working model its global bounds.
bool bandb_probe_start_is_global(const MipBnbContext *ctx, const int *start_lower,
                                 const int *start_upper);

// Marks, before the edges of a probe of p are recorded: column mark 1 for the column of each of
// the `count` entries of `adjacent` (p's literal's neighbours, as literals numbered over ctx's
// columns or as plain columns), and the row marks of p's rows.
void bandb_mark_probe_rows(const MipBnbContext *ctx, int *row_marks, int *col_marks,
                           const int *adjacent, int count, int p);

// After a probe of p (fixed at its integer lower bound v) that found no contradiction and started
// from start_lower / start_upper: adds an edge for every binary column (global bounds 0 and 1,
// column mark 0) that the propagation fixed in the integer arrays and that no marked row
// explains; the graph is made (bandb_probe_graph) at the first edge. Returns the edges added; 0
// without adding any when the probe did not start from the global bounds or the graph cannot be
// had.
int bandb_record_probe_implications(MipBnbContext *ctx, ConflictGraph **graph, int p,
                                    const int *col_marks, const int *row_marks,
                                    const int *start_lower, const int *start_upper);

// Sets back to 0 the marks bandb_mark_probe_rows set.
void bandb_clear_probe_marks(const MipBnbContext *ctx, int *row_marks, int *col_marks,
                             const int *adjacent, int count, int p);

// Bit 4 when column j has positive orientation in a row of class 3 or 15 that `row_marks` marks,
// bit 2 for negative orientation; 0 without marks, or when the set-packing marks exist and j is
// in no set-packing row.
int bandb_pack_row_sides(const MipBnbContext *ctx, int j, const int *row_marks);

// The caller's buffers of bandb_vub_conflict_edges: `listed` room for every integer position,
// range_at_0 and range_at_1 two doubles per integer position, and a record buffer of
// record_capacity entries.
struct VubEdgeRecord {
  int column;
  float value;  // the sort key
};
struct VubEdgeBuffers {
  int *listed = nullptr;
  double *range_at_0 = nullptr;
  double *range_at_1 = nullptr;
  VubEdgeRecord *records = nullptr;
  int record_capacity = 0;
};

// For continuous column x in more than nine rows of classes 7, 12, 19 and 27: reads from its
// two-column rows with a binary y the range of x at y = 0 and at y = 1 (global bounds and
// right-hand sides), and adds an edge between a state of y1 that keeps x at most u and a state of
// y2 that keeps it above u. Uses ctx->work.col_mark (zero on entry and on return). Returns the
// edges added.
int bandb_vub_conflict_edges(MipBnbContext *ctx, ConflictGraph **graph, int x,
                             const VubEdgeBuffers &buf);

#endif
