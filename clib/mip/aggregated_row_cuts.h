// The cuts of a combined row that a row aggregation built: the trials after each aggregation
// step (the row cut methods in the row's direction and, when the row holds slack columns, in the
// opposite one, the lifted flow cover, the row cut methods once more after bound substitution)
// and the final cut, which gives the row one more round of trials, takes the best cut the
// candidate then holds, rewrites it over structural columns and stores it in the pool, counted
// by its tag.
#ifndef MIP_AGGREGATED_ROW_CUTS_H
#define MIP_AGGREGATED_ROW_CUTS_H

#include "mip/cut_contract.h"

struct MipBnbContext;
struct SeparationWorkspace;
struct RowCutBuffers;
struct CutStatistics;

// The combined row sum coefs[k] v_cols[k] <= rhs (direction -1: >= rhs). Entry k is a column
// j < n, the slack n + i of model row i or n + m + k' of pool cut k' (a raw slack, rhs less
// activity). A row that holds slack columns in slack mode is an equation over them, which is
// what lets the opposite direction be read from it.
struct AggregatedRow {
  int nnz = 0;
  int *cols = nullptr;
  double *coefs = nullptr;  // changed during a call, its input again on return
  double rhs = 0;
  int direction = 1;
};

// What one call works with, all the caller's.
struct AggregatedRowCall {
  MipBnbContext *ctx = nullptr;
  SeparationWorkspace *ws = nullptr;
  double *x = nullptr;      // the point by column (changed and restored by the row cut methods)
  double *lower = nullptr;  // ws->lower as a writable array (the same)
  // The row cut methods' buffers; their work_room is the scratch size the trials are gated by.
  RowCutBuffers *buffers = nullptr;
  // Scratch of the substituted copy and of the final cut's rewrite: the copy needs
  // nnz + n entries of each and n more ints; the rewrite max(n, cut entries) + n of each.
  double *dbl_scratch = nullptr;
  int dbl_room = 0;
  int *int_scratch = nullptr;
  int int_room = 0;
  int slack_mode = 0;         // the row holds the slack columns of its inequality rows
  double sep_tol = 0;         // a cut is taken only when its score is above it
  int cut_bits = 0;           // the round's cut-level bits
  int room = 0;               // the round's cut limit
  int *round_cuts = nullptr;  // the round's counter of cuts added
  CutStatistics *stats = nullptr;
  CutCandidate *cut = nullptr;  // the best cut so far, kept across the calls of one aggregation
};

// Results of divbandb_aggregated_row_final_cut.
constexpr int kFinalCutStored = 2;
constexpr int kFinalCutHeld = 1;
constexpr int kFinalCutNone = -1;

// The last round on the row: unless skip_first, the row cut methods in the row's direction;
// under cut-level bit 0x4 the lifted flow cover and, when that found nothing, the knapsack flow
// cover; the row cut methods on the row with its tight bounds substituted; in slack mode the row
// cut methods, the lifted flow cover and the substituted row in the opposite direction. Returns
// kFinalCutNone unless the candidate then holds a cut with a score above sep_tol, and
// kFinalCutHeld when add is 0. Else the cut is rewritten over structural columns
// (divbandb_cut_eliminate_slacks) and offered to divbandb_add_cut (limit room, not counted
// toward the solve's cut counters, the workspace's residual right-hand sides): kFinalCutStored
// when it went to the pool, counted by its tag in stats; kFinalCutNone when it was refused, had
// no coefficient left or became a bound change (a one-variable cut at the root), or when the
// scratch cannot hold the rewrite.
int divbandb_aggregated_row_final_cut(const AggregatedRowCall &call, const AggregatedRow &row,
                                      int add, int skip_first);

#endif
