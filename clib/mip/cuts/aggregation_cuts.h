// The aggregation cut separator: one pass over a stretch of the separation workspace's candidate
// rows, each read in at-most form (twice for an equation), handed to the row aggregation worker;
// a combined row the worker hands back gets its bounds substituted and one more try of the row
// cut methods, whose best cut is stored and counted by its tag.
#ifndef MIP_AGGREGATION_CUTS_H
#define MIP_AGGREGATION_CUTS_H

#include "mip/cuts/row_aggregation.h"

struct MipView;
struct SeparatorCall;

// Cut-level bits under which the pass runs (either one).
constexpr int kCutBitAggregation = 0x40;
constexpr int kCutBitAggregationRounding = 0x100;

// Stop codes of the pass in *err.
constexpr int kAggregationTimeLimit = 2017;
constexpr int kAggregationInterrupted = 2023;

// One pass, all the caller's. The worker record carries the trials' call (context, workspace,
// point, row cut buffers, scratch, slack mode, sep_tol, cut bits, room = the round's cut limit,
// round_cuts, stats, candidate), its scratch, mode, agg_limit, agg_row_limit and retry; start,
// class_rows_seen and the row are set per row.
struct AggregationCutPass {
  RowAggregationCall worker;
  int first = 0, end = 0;  // positions in ws->special_rows
  int reserve = 0;         // the part of the round's cut limit held back
  // The row buffers: the row handed to the worker, the combined row it hands back and its
  // substituted form (which may gain one bounding column per column).
  int *cols = nullptr;
  double *coefs = nullptr;
  int row_room = 0;
  // Room for a copy of the combined row, so that the second substitution round starts afresh.
  int *save_cols = nullptr;
  double *save_coefs = nullptr;
  int save_int_cap = 0, save_dbl_cap = 0;
  int finite_variant = 0;  // substitute every finite bound instead of the tight ones
  int *class_rows_seen = nullptr;
  int *agg_tried = nullptr;  // set to -1 when 0 and the worker is about to be called
  int *err = nullptr;        // kAggregationTimeLimit or kAggregationInterrupted on a stop
};

// Runs the pass unless neither kCutBitAggregation nor kCutBitAggregationRounding is set, mode is
// negative or the stretch is empty. Skips rows used, of classes 7, 12 and 19, of class 17 with
// kRowMarkExplicitBound, free rows, rows outside the current block, and rows with
// agg_row_limit or more continuous columns or continuous columns in 5 % of the columns or more.
// Direction 0 of a two-direction row (an equation or a kRowTight inequality) is -1 when its
// dual is below -1e-5, else +1; of a one-direction row its sense; direction 1 the opposite. The
// worker takes the row as stored with that direction, and as partners the model rows and the
// pool cuts that qualify when the pass starts (divbandb_index_pool_partners). A stored cut marks
// its start row and every row of the worker's list used. Always returns 0.
int divbandb_aggregation_cuts(const AggregationCutPass &pass);

// True when an unfixed column of row r lies outside the block being searched (independent
// blocks, a current block).
bool divbandb_row_outside_block(const MipBnbContext *ctx, const SeparationWorkspace *ws, int r);

// The progress callback of a row separator: kAggregationTimeLimit or kAggregationInterrupted
// when it asks to stop, else 0.
int divbandb_poll_cut_callbacks(const MipBnbContext *ctx);

// The direction (+1 or -1) of reading k (0 or 1) of row r, as the pass hands it to the worker.
int divbandb_aggregation_direction(const MipBnbContext *ctx, int r, int k);

// Results of divbandb_store_aggregation_cut.
constexpr int kAggregationStoreStored = 1;
constexpr int kAggregationStoreNone = 0;  // no coefficient left, or a bound change: next row
constexpr int kAggregationStoreEnd = -1;  // the cut limit or the pool refused: the pass ends

// Stores the cut held in the worker's candidate, rewritten over structural columns, for start
// row r: sense 'G' for a negative candidate sense, else 'L', not counted toward the solve's
// counters. Marks r used whatever the outcome, and when stored every row of the worker's list,
// adds one to round_cuts and counts the cut by its tag.
int divbandb_store_aggregation_cut(const AggregationCutPass &pass, int r);

// The aggregation loop as a member of the separator family (separator_family.h): unless the
// round holds kAggregationSkipCuts cuts besides the disaggregation separator's, at most four
// calls of the aggregation separator (modes 0 to 3, mode 1 skipped when the first call saw no
// set-aside rows), ended early by the cut time or by enough cuts; afterwards the aggregation row
// limit is halved (not below 10) when the worker ran. Returns the error that ended the loop, else
// 0.
int divbandb_aggregation_run(const MipView &view, SeparatorCall &call);

#endif
