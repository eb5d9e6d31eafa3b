// The working state of one MIP presolve as far as the shared presolve layer reads and writes it:
// the record stack pushers of mippresolve/mip_records.h and the matrix-layer routines of
// presolve/presolve_matrix.h that need more than the BbLpData. The MIP presolve fills it; its
// passes live above this layer, and the conflict graph they build (mipdata/conflict_graph.h)
// lives here, so that this layer needs nothing of the layers above it.
#ifndef PRESOLVE_MIP_PRESOLVE_CONTEXT_H
#define PRESOLVE_MIP_PRESOLVE_CONTEXT_H

#include <cstdint>

#include "mipdata/bb_records.h"
#include "mipdata/conflict_graph.h"

struct PresolveStack;
struct PresolveCounters;
struct MipPresolveContext;
struct MipPresolveTolerances;

// Merges groups of single-row columns of one row (the `count` columns in `list`), as the MIP
// presolve's duplicate-column pass does; the shared layer calls it through the context, as it
// lives above this layer. The result codes are those of the singleton-column reduction.
using MipSingletonGroupMerge = int (*)(MipPresolveContext *ctx, PresolveStack *stack,
                                       const MipPresolveTolerances *settings,
                                       PresolveCounters *counters, int count, int *list);

// Merges the two-entry rows that became alike once column d took an eliminated column's place,
// as the MIP presolve's duplicate-row pass does (above this layer, like the group merge); the
// bound outputs and the work list are those of the doubleton reduction that calls it. The result
// codes are those of mippresolve/mip_removal.h.
using MipDoubletonRowsMerge = int (*)(MipPresolveContext *ctx, PresolveStack *stack,
                                      const MipPresolveTolerances *settings,
                                      PresolveCounters *counters, int d, double *lower_out,
                                      double *upper_out, int *work, int work_length);

// Who hears of every pass that reduced, after its log line: the integer solve's debug solution
// checks the bounds each pass leaves against its point (mip/context/debug_solution.h). `cutoff` is the
// objective bound (the model's sense) the passes may cut against while `use_cutoff` is set.
// A reduction that keeps some optimum but may cut off others (a dual reduction) names through
// `dual_move` each column whose bounds it moves, so that a point it leaves is not taken for a
// fault.
struct MipPassWatch {
  void (*after_pass)(void *data, const MipPresolveContext *ctx, const char *tag) = nullptr;
  void (*dual_move)(void *data, int column) = nullptr;
  // The pass `tag` showed the model infeasible.
  void (*declared_infeasible)(void *data, const char *tag) = nullptr;
  void *data = nullptr;
  int32_t use_cutoff = 0;
  double cutoff = 0;
};

// The three tolerances the shared MIP reductions read.
struct MipPresolveTolerances {
  double rounding_slack = 1e-6;  // moves a value away from zero before it is truncated
  double zero_tol = 1e-10;       // coefficients and costs at or below count as zero
  double feas_tol = 1e-7;        // by how much a row may be violated
};

struct MipPresolveContext {
  int32_t changed;  // set by a shift or a transformation of a column
  double *lower;    // per column
  double *upper;
  double *costs;
  double *rhs;            // per row
  int32_t *col_status;    // active rows of the column; -1 once removed
  uint8_t *binary_marks;  // per column: 1 while the column is binary and counted as such
  BbLpData *lp;           // the working copy
  BbIpData *ip;           // its integer side
  // The conflict graph over the model's columns (node j column j at 1, node j + n its
  // complement), or null. This layer only ever removes every edge of a column's node and of its
  // complement, when it takes the column out of the model or replaces it.
  ConflictGraph *graph;
  PresolveStack *stack;     // the presolve's own records
  int32_t *int_row_pairs;   // per integer column two one-based row numbers, 0 meaning none
  uint8_t *implied_int;     // per column, nonzero for integer and implied-integer columns, or null
  int32_t implied_int_ran;  // set once the implied-integer detection has run over the model
  const MipPresolveTolerances *tolerances;  // null: the defaults
  // Free slots wanted at the end of vectors by a pass that adds entries, granted or discarded
  // all at once (mippresolve/mip_space_requests.h); the arrays may be null when nothing asks.
  int32_t *col_requests;  // per column, in the column-wise copy
  int32_t *row_requests;  // per row, in the row-wise copy
  int32_t space_pending;  // positive while requests wait
  // Null until the MIP presolve's duplicate-column pass provides it: no groups are merged.
  MipSingletonGroupMerge merge_singleton_groups;
  // Null until the duplicate-row pass provides it: a doubleton reduction merges no rows.
  MipDoubletonRowsMerge merge_doubleton_rows;
  MipPassWatch watch;
};

// Says to the watch that a dual reduction moves column j's bounds.
inline void mippresl_declare_dual_move(const MipPresolveContext *ctx, int j) {
  if (ctx->watch.dual_move) ctx->watch.dual_move(ctx->watch.data, j);
}

// Removes the graph's edges of column j and of its complement, when there is a graph.
inline void mippresl_drop_graph_node(const MipPresolveContext *ctx, int j) {
  if (ctx->graph) bnbgraph_remove_node_edges(ctx->graph, j, 1);
}

#endif
