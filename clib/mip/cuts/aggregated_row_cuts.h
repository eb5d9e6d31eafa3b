// The cuts of a combined row that a row aggregation built: the trials after each aggregation
// step (the row cut methods in the row's direction and, when the row holds slack columns, in the
// opposite one, the lifted flow cover, the row cut methods once more after bound substitution)
// and the final cut, which gives the row one more round of trials, takes the best cut the
// candidate then holds, rewrites it over structural columns and stores it in the pool, counted
// by its tag.
#ifndef MIP_AGGREGATED_ROW_CUTS_H
#define MIP_AGGREGATED_ROW_CUTS_H

#include "mip/context/cut_contract.h"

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
  int capacity = 0;  // entries cols and coefs have room for (the trials append behind nnz)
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

// Rewrites the candidate's held cut over structural columns in the call's scratch
// (divbandb_cut_eliminate_slacks) and offers it to divbandb_add_cut (limit room, not counted
// toward the solve's cut counters, the workspace's residual right-hand sides); a stored cut is
// counted by its tag in stats. Returns what divbandb_add_cut returns (1 stored, 2 nothing to
// store, -1 refused), or 0 when the scratch cannot hold the rewrite or no coefficient is left.
int divbandb_offer_held_cut(const AggregatedRowCall &call);

// The last round on the row: unless skip_first, the row cut methods in the row's direction;
// under cut-level bit 0x4 the lifted flow cover and, when that found nothing, the knapsack flow
// cover; the row cut methods on the row with its tight bounds substituted; in slack mode the row
// cut methods, the lifted flow cover and the substituted row in the opposite direction. Returns
// kFinalCutNone unless the candidate then holds a cut with a score above sep_tol, and
// kFinalCutHeld when add is 0. Else the cut is offered by divbandb_offer_held_cut:
// kFinalCutStored when it went to the pool; kFinalCutNone when it was refused, had no
// coefficient left or became a bound change (a one-variable cut at the root), or when the
// scratch cannot hold the rewrite.
int divbandb_aggregated_row_final_cut(const AggregatedRowCall &call, const AggregatedRow &row,
                                      int add, int skip_first);

// The aggregation's rows as the trials read them: the row list (the start row first) and, in
// slack mode, the multiplier of each model row with which it entered the combination.
struct AggregationRows {
  const int *rows = nullptr;
  int count = 0;
  const double *lam = nullptr;  // [m], read only in slack mode
};

// Position map value of a column that is not part of the combined row. A column of the row has
// its position k >= 0; a column eliminated by an aggregation step has ~k.
constexpr int kAggregationAbsent = -0x7fffffff - 1;

// The trials after an aggregation step, offering to the call's candidate, on the row with the
// slack columns n + r (coefficient lam[r]) of the inequality rows of the list appended in slack
// mode (behind nnz, not kept): from attempt 1 on the row cut methods in the row's direction and
// under cut-level bit 0x4, with `trial` set, the lifted flow cover, which stores and counts its
// cuts itself; with slack columns appended the same in the opposite direction; with `trial`
// set, the row cut methods on the row with its tight bounds substituted (rounds 0 and 1), unless
// the point violates the substituted row by more than 100 bound_round_tol (|rhs| + 1). The
// row's tiny coefficients become 0. Returns 1 after the substitution trials, 0 when it stopped
// before them (the scratch gates: 2 entries per entry for the trials, 4 for the substitution).
int divbandb_try_aggregated_row_cuts(const AggregatedRowCall &call, AggregatedRow *row,
                                     const AggregationRows &rows, int attempt, int trial);

// Moves the variable bounds that hold at the point into the combined row (read as <= with the
// sign `sign`): a present, unfixed, continuous column with a positive signed coefficient and a
// variable lower bound, or a negative one and a variable upper bound on an unfixed column of
// lower bound 0 (the upper bound's binary, or a general integer with a scaled bound), at that
// bound within bound_round_tol, is replaced by the bound's term on the bounding column (appended
// when new, while the row has room); a bound by a row of the column and one other column, which
// bounds it from the needed side, by that row. With need_integral the bounding column's value
// must lie within cut_small_tol of a whole number. A replaced column's coefficient becomes 0 and
// its position is complemented. Returns the number of columns replaced.
int divbandb_substitute_valid_vbounds(const AggregatedRowCall &call, AggregatedRow *row,
                                      double sign, int *posmap, int need_integral);

#endif
