// The flow path separator of the separation dispatcher (cut-level bit 0x4, when the workspace
// lists flow-path rows): a flow conservation equation rarely gives a cut alone, the sum of the
// equations of the nodes along a path does. From each balance equation whose switched flows
// point one way it aggregates further rows one at a time, each taking out a continuous flow
// that keeps the row from a cut, and after each step asks the flow cover of the row for a cut.
// The best cut of a search is checked under the tag "FLOP" and stored through the direct
// adders.
//
// Every row the search adds holds where the cut must hold: an equation with any multiplier, an
// inequality only with a multiplier that keeps its direction. A row flagged kRowTight is tight
// at some optimum only, so it is read in its own direction like any inequality.
#ifndef MIP_FLOW_PATH_CUTS_H
#define MIP_FLOW_PATH_CUTS_H

#include "mip/cuts/aggregated_row_cuts.h"

struct MipView;
struct SeparatorCall;

// What one pass works with, all the caller's.
struct FlowPathCall {
  // The context, workspace (its flow_path_rows, row marks, residual right-hand sides, links,
  // column scores in col_values, used rows), point, bounds, the scratch of the slack adder,
  // the minimum violation as sep_tol, the cut limit as room, the counter of cuts added, the
  // statistics and the best-cut record (its arrays at least `capacity` entries long).
  AggregatedRowCall trials;
  const double *slacks = nullptr;  // the relaxation's raw row slacks (null: none)
  double *vals = nullptr;          // scratch of the flow cover (see flow_cover_row_cut.h)
  int vals_size = 0;
  // [0, n + 1) the candidate list, [n + 1, 2n + 1) the position map, every column
  // kAggregationAbsent on entry and again on return; needs 2n + 1 entries.
  int *ints = nullptr;
  int ints_size = 0;
  int *rows = nullptr;  // the path list (the start row first), room for row_room rows
  int row_room = 0;
  int n_rows = 0;       // set by each search: rows on its path list
  int *cols = nullptr;  // the aggregated row: room for `capacity` entries each
  double *coefs = nullptr;
  int capacity = 0;
  int agg_setting = -1;  // g: at most 12 counted aggregations when negative, else 2 g
  int reserved = 0;      // cuts the caller keeps in reserve below the limit
  int *err = nullptr;    // kAggregationTimeLimit or kAggregationInterrupted on a stop
};

// The violation the flow cover of a path must reach, handed to the flow cover as its t2.
constexpr double kFlowPathThreshold = 0.00055625;
// Results of divbandb_flow_path_aggregate.
constexpr int kFlowPathCutAdded = 2;
constexpr int kFlowPathNoCut = 0;

// The pass: every listed equation whose linked flows enter (or leave) it, with unlinked flows
// on the other side, becomes a start row (read so that its linked flows are inflows of its >=
// form), tried in ascending order of their linked-flow counts and then literal sums. A start
// is abandoned when one of its linked inflows was used by the disaggregation cuts of the
// round and still exceeds its variable bound at the point. The rows of a search that stored a
// cut are marked used (row_used 1). Returns the number of searches that stored a cut; 0 with
// fewer than two listed rows, more than twice vals_size of them, or without room under the
// limit. Polls the progress callback every 100 start rows.
int divbandb_flow_path_cuts(FlowPathCall &call);

// One search from model row `start` (or -1), whose e entries (columns, and n + r for the raw
// slack of model row r) stand in call.cols / call.coefs with the right-hand side rhs, read as
// <= for sense >= 0 and >= for sense -1. Returns kFlowPathCutAdded when the best "FLOP" cut of
// the search was stored, else kFlowPathNoCut (short scratch, |rhs| >= 1e8, no strong linked
// inflow, nothing but strong ones, no cut). Every row_used mark of the path is 0 on return and
// the path stays in call.rows / call.n_rows.
int divbandb_flow_path_aggregate(FlowPathCall &call, int e, int sense, int start, double rhs);

// The candidate a search eliminates next, among list positions [first, end) whose column is
// still in the row (pos[j] >= 0): far candidates ~j first (by larger value x_j, then more
// column entries), then near ones j (a larger or equal value and more entries); a slack n + r
// (entry slack_pos, coefficient above slack_tol) only while nothing is chosen, or over a near
// choice of fewer than 2 entries whose value is below |slack|. Returns the position or -1.
int divbandb_flow_path_pick_column(const MipBnbContext *ctx, const SeparationWorkspace *ws,
                                   const double *x, const double *slacks, const int *list,
                                   int first, int end, const AggregatedRow &row, const int *pos,
                                   int slack_pos, double slack_tol);

// How adding -mu times a candidate row to the aggregated row (orientation o) would change it.
struct FlowPathRowScore {
  int linked_inflows = 0;  // k1: linked entries that become inflows (o w < 0) with x above S
  int open_inflows = 0;    // k2: unlinked continuous entries of the row that become inflows
  int returning = 0;       // entries whose term an earlier step took out
  int fresh = 0;           // columns new to the row
  double literal_sum = 0;  // P: the literal values of the k1 entries
  double excess = 0;       // E
};

// Scores the row's non-fixed entries other than `eliminated` (pos the aggregated row's
// position map). Returns 0 when some new coefficient would exceed 1e8 in magnitude, else 1.
int divbandb_flow_path_score_row(const MipBnbContext *ctx, const SeparationWorkspace *ws,
                                 const double *x, const AggregatedRow &row, const int *pos,
                                 double mu, int length, const int *row_cols,
                                 const double *row_coefs, int eliminated, double S, double t,
                                 FlowPathRowScore *score);

// The flow path cuts as a member of the separator family (separator_family.h), when the
// workspace lists flow path rows: the trials of the pass with its scratch, the aggregation limit
// and the reserve; their cuts count against the reserve while one is held, and fewer than three
// on one of the first three passes switch the flow paths off for the call. Returns *err.
int divbandb_flow_path_run(const MipView &view, SeparatorCall &call);

#endif
