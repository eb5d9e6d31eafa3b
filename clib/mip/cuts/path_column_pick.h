// The column choice of the path aggregation worker: which entry of its candidate list the next
// step eliminates. Entries ~j (the column must go) come before entries j (a bound may replace
// the column later), by the weight |col_values[j] a_j| of the column in the row; among close
// weights the shorter column; the slack of the starting row only while no column is chosen.
#ifndef MIP_PATH_COLUMN_PICK_H
#define MIP_PATH_COLUMN_PICK_H

struct MipBnbContext;
struct SeparationWorkspace;
struct AggregatedRow;

// The candidates at list positions from .. to - 1: j or ~j for column j < n of the row (its
// entry in pos), or n + q for the slack of model row q, whose entry in the row is at slack_pos
// (-1: the row holds none). slacks are the relaxation's raw row slacks (null: all 0); s is the
// step tolerance and eps the bound tolerance of the worker. Returns the chosen list position, or
// -1 when no entry qualifies: a ~j or j entry whose column is eliminated or absent (its position
// negative), or whose column has fewer than 2 entries; a slack entry whose coefficient is not
// above s.
int divbandb_pick_path_column(const MipBnbContext *ctx, const SeparationWorkspace *ws,
                              const double *slacks, const AggregatedRow &row, const int *pos,
                              const int *list, int from, int to, int slack_pos, double s,
                              double eps);

#endif
