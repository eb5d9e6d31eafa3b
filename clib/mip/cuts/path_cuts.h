// The flow path pass of the row cut separator: it turns rows of the workspace's candidate list
// into starting rows of the path aggregation worker, keeps the rows that took part in a stored
// cut from being used again in the round, and polls the progress callback. Two kinds of
// starting rows: at the root, a tight variable-bound row y - x (class 12) combined with a tight
// row through each of its two columns so that both drop out; and a row itself, in its <= form
// and, once more, as an equation with its own slack in the opposite direction.
#ifndef MIP_PATH_CUTS_H
#define MIP_PATH_CUTS_H

#include "mip/cuts/path_aggregation.h"

// One pass. walk holds the worker's settings and scratch (walk.trials.room is the cut limit,
// walk.trials.round_cuts the counter of cuts added, walk.trials.sep_tol min_score); the pass
// sets the start, the direction and the mode flags of each call itself.
struct PathCutsPass {
  PathAggregationCall walk;
  int first = 0, end = 0;         // positions in ws->special_rows
  int *cut_limit_used = nullptr;  // a second count charged against the cut limit
  int *cols = nullptr;            // the starting row's columns, rewritten by the worker
  double *coefs = nullptr;        // its coefficients
  double *work = nullptr;         // the worker's coefficients
  int *saved_cols = nullptr;      // the copy the column list is restored from
  int capacity = 0;               // entries each of the four has room for
  double base_tol = 0;            // a row's second start needs min_score <= 10 base_tol
  int *err = nullptr;             // kAggregationTimeLimit or kAggregationInterrupted on a stop
};

// Runs the pass over special_rows[first .. end - 1]. Returns 1 when a call of the worker stored
// a cut, else 0 (also when the progress callback stopped the pass; *err says so). Nothing when
// first >= end.
int divbandb_path_cuts(const PathCutsPass &pass);

#endif
