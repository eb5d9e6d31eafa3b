// The path aggregation worker: from one starting row it walks a path of rows through the
// continuous columns of the row. At each step it picks a continuous column that keeps the row
// from giving a cut, finds a tight row (or a binding pool cut) holding it and adds the multiple
// of that row that takes the column out. Before each step it tries to turn the row into a cut:
// the binary-linked flow cut, the flow cover of the row, a rounding cut of the row and the
// row's relaxation; every candidate is checked under the tag "FLOP" and the best is kept. At the
// end the best "FLOP" cut is stored through the direct adders, or, when none was found, the row
// goes to the final cut of the aggregation family.
#ifndef MIP_PATH_AGGREGATION_H
#define MIP_PATH_AGGREGATION_H

#include "mip/cuts/aggregated_row_cuts.h"

// What one call works with, all the caller's.
struct PathAggregationCall {
  // The context, workspace, point, bounds, the row cut methods' buffers, the scratch of the
  // adders and of the final cut, min_score as sep_tol, the cut-level bits, the cut limit as
  // room, the caller's counter of cuts added, the statistics and the best-cut record.
  AggregatedRowCall trials;
  const double *slacks = nullptr;  // the relaxation's raw row slacks (null: none)
  double *vals = nullptr;          // scratch of the flow cuts (group sums)
  int vals_size = 0;
  // [0, n + 1) the candidate list, [n + 1, 2n + 1) the position map, every column
  // kAggregationAbsent on entry and again on return; needs 2n + 1 entries.
  int *ints = nullptr;
  int ints_size = 0;
  int *rows = nullptr;  // the row list, room for kAggregationMaxRows
  int *n_rows = nullptr;
  int agg_limit = -1;      // 0 nothing; < 0 12 productive steps; else twice the value
  int may_substitute = 0;  // columns may be replaced by simple bounds; the flow cover route
  int class27 = 0;         // the starting row is of class 27
  int binary_flows = 0;    // the binary-linked flow route
};

// Results of divbandb_aggregate_path besides those of divbandb_aggregated_row_final_cut.
constexpr int kPathCutStored = 2;
constexpr int kPathNothing = 0;

// Walks from the row sum coefs[k] v_cols[k] <= b (direction D = +1; -1 reads >= b) of e entries
// (columns, and n + r for the slack of model row r), started from model row `start` (< 0:
// none). cols has room for `capacity` entries and is rewritten; the row's coefficients live in
// `work` (capacity entries), coefs is only read. Returns kPathCutStored when a cut was stored,
// kPathNothing when nothing was done or nothing stored, or the result of the final cut
// (kFinalCutStored, kFinalCutNone). The row list is in call.rows / n_rows on return with every
// row_used mark of it cleared; call.trials.cut holds the best "FLOP" candidate (sense 0 when
// none).
int divbandb_aggregate_path(const PathAggregationCall &call, int e, int D, int start, int *cols,
                            const double *coefs, double b, double *work, int capacity);

#endif
