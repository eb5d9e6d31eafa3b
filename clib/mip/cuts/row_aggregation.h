// The row aggregation worker: from one row it adds multiples of partner rows, one continuous
// column at a time, so that the continuous columns strictly inside their bounds at the point
// leave the combined row, and asks for cuts on the combined row after each step. It ends in the
// final cut of the combined row (which stores a cut) or hands the combined row back.
//
// Partners are model rows and, with slack mode off, pool cuts (row m + k for cut k, a <= or >=
// row over structural columns, its right-hand side less its fixed columns). A pool cut is a
// partner only when it holds in the whole tree: a local cut names its node by a slot that a
// later node may take over, so it never proves that it holds at the node being separated. In
// slack mode the trials read the combined row as an equation over the slack columns of its model
// rows, which a pool cut's slack would not join, so no pool cut is taken then.
#ifndef MIP_ROW_AGGREGATION_H
#define MIP_ROW_AGGREGATION_H

#include <vector>

#include "mip/cuts/aggregated_row_cuts.h"

struct MipBnbContext;
struct SeparationWorkspace;

// Bit of SeparationWorkspace::row_marks: aggregations from the row were cut short by a long
// column; a retry does not start from it again.
constexpr unsigned char kRowMarkLongAggregation = 0x2;

// The largest row list of one aggregation (the start row and its partners).
constexpr int kAggregationMaxRows = 1000;

// Results of divbandb_aggregate_rows.
constexpr int kAggregationCutStored = 2;
constexpr int kAggregationRowReturned = 1;
constexpr int kAggregationNothing = 0;
constexpr int kAggregationFinalNone = -1;

// The pool cuts that may be partners, by column: those that hold in the whole tree (neither
// kCutFlagLocal nor kCutFlagExcluded), are active (an inactive cut is a free row of the
// relaxation), lie over structural columns and whose rows m + k the workspace's row_used covers,
// and that are short enough for a partner scan to rate them (fewer than 100 entries).
// Column j's cuts are cuts[start[j]] .. cuts[start[j + 1] - 1] in pool order; cuts stored after
// the build are not listed.
struct PoolPartnerIndex {
  std::vector<int> start;
  std::vector<int> cuts;
};

// Indexes the pool as it stands; an empty index (no pool partners) without a qualifying cut or
// when memory runs out.
void divbandb_index_pool_partners(MipBnbContext *ctx, const SeparationWorkspace *ws,
                                  PoolPartnerIndex *index);

// Pool cut k read as a partner row (row m + k): its sense (kSense...), its entries as the pool
// holds them (valid until the pool changes) and its right-hand side less its fixed columns.
// False when the cut may not be a partner (see PoolPartnerIndex).
struct PoolPartnerRow {
  int sense = 0;
  int length = 0;
  const int *cols = nullptr;
  const double *coefs = nullptr;
  double rhs = 0;
};
bool divbandb_read_pool_partner(MipBnbContext *ctx, const SeparationWorkspace *ws, int k,
                                PoolPartnerRow *out);

// The worker's settings and scratch beyond the trials' call record.
struct RowAggregationCall {
  AggregatedRowCall trials;  // slack_mode is the caller's wish; the worker may switch it off
  int start = -1;            // model row the combined row starts from (< 0: none)
  // Candidate list at [0, n) and the position map at [n, 2n): every column kAggregationAbsent
  // on entry, and again on return.
  int *work_ints = nullptr;
  int work_ints_size = 0;
  double *lam = nullptr;  // [m] multipliers of the list's inequality rows (slack mode)
  int lam_cap = 0;
  int *rows = nullptr;  // the row list, room for kAggregationMaxRows
  int *n_rows = nullptr;
  int *class_rows_seen = nullptr;
  int mode = 0;
  int agg_limit = -1;  // the step budget (< 0: 6), 0 none
  int agg_row_limit = 0;
  int retry = 0;
  double feas_tol = 1e-6;
  const PoolPartnerIndex *pool_partners = nullptr;  // null: no pool cut in the partner scan
};

// Aggregates from the row `row` (its entries, read at call.start's model row in direction
// row->direction: the model row as stored, or the caller's combination of rows). Returns
// kAggregationCutStored when the final cut stored a cut, kAggregationFinalNone when it stored
// none, kAggregationRowReturned with the combined row (its non-zero entries) in `row` when no
// cut was taken, kAggregationNothing when nothing was done (the row then as it came). The row
// list is in call.rows / n_rows on return; row_used of every row of the list is 0 again. A
// column no partner of the scan eliminates, with slack mode off, may take the binding pool cut
// that ws->pool_binary_marks links to it (when it qualifies as above, with the right sign for
// its sense and at most 4 more continuous columns).
int divbandb_aggregate_rows(const RowAggregationCall &call, AggregatedRow *row);

// The row's violation at the raw slacks (rhs less activity): |s| for an equation, -min(s, 0)
// for a less-or-equal row, max(s, 0) for a greater-or-equal row, 0 otherwise.
double divbandb_row_violation(const MipBnbContext *ctx, int row, const double *slacks);

// What a partner row would do to the combined row, by divbandb_rate_aggregation_row.
struct AggregationRating {
  int frac = 0;   // fractional integer columns
  int ints = 0;   // integer columns
  int n = 0;      // change of the continuous columns
  int r = 0;      // change of the continuous columns that must be eliminated
  double s = 0;   // distance sum
  int fresh = 0;  // columns the partner would append
  // With AggregationState::flow_flag: new flows above the tolerance and the room their literals
  // leave them at the point.
  int flows = 0;
  double flow_gap = 0;
};

// The working row and its list as the column choice and the rating read them.
struct AggregationState {
  const AggregatedRow *row = nullptr;
  const int *posmap = nullptr;  // [n] position, ~position when eliminated, kAggregationAbsent
  const int *list = nullptr;    // entries j (may stay) or ~j (must be eliminated)
  int from = 0, to = 0;         // the open part of the list
  double sign = 1;
  int mode = 0;
  // The path aggregation worker's reading of continuous columns with a variable bound: with
  // link_flag a column whose link works in the new coefficient's direction counts as an integer
  // column (its literal's fractionality in frac and s), with flow_flag also a flow (upper link,
  // positive signed coefficient); link_eps is the tolerance of that reading and x the point.
  int link_flag = 0;
  int flow_flag = 0;
  double link_eps = 0;
  const double *x = nullptr;
};

// Picks the next column from the open part of the list and swaps it to its front; returns its
// list position, or -1 when none is left.
int divbandb_pick_aggregation_column(const MipBnbContext *ctx, const SeparationWorkspace *ws,
                                     const double *x, int *list, const AggregationState &st);

// Rates the row `partner` (a model row, or m + k for pool cut k; entries count/cols/coefs) as
// partner eliminating column `col` with multiplier mu; 1 when acceptable, 0 when it would bring
// back an eliminated column or make a coefficient of 1e8 or more. An equation model row counts
// its distance sum twice.
int divbandb_rate_aggregation_row(const MipBnbContext *ctx, const SeparationWorkspace *ws,
                                  const AggregationState &st, double mu, int count, const int *cols,
                                  const double *coefs, int partner, int col,
                                  AggregationRating *out);

#endif
