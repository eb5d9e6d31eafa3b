// The range convention of model files, shared by the file readers and the model: the solver
// model has no ranged row type, so a row with a range R and right-hand side b becomes an
// equation with one bounded slack column (cost 0, lower bound 0, one entry in its row):
//
//   row type   range R   slack coefficient   slack upper bound   activity
//   'L'        any       +1                  |R|                 b - |R| .. b
//   'G'        any       -1                  |R|                 b .. b + |R|
//   'E'        R > 0     -1                  R                   b .. b + R
//   'E'        R <= 0    +1                  -R                  b + R .. b
//
// A row is a range row when R is not 0, or when the file gave a range for it and it is not an
// equation (a 'G' or 'L' row with a range of 0 becomes an equation with a slack fixed at 0).
// Free rows ('N') are never range rows: a range would turn them into equations. The slacks are
// named "slk00000", "slk00001", ... in row order (numbers of 100000 and above in full).
#ifndef MODEL_RANGE_SLACKS_H
#define MODEL_RANGE_SLACKS_H

#include <cstddef>
#include <cstdint>

struct RangeSlack {
  double coefficient;
  double upper;
};

bool range_row_is_covered(char type, double range, bool given);
RangeSlack range_slack_for(char type, double range);
// Writes the name of slack number `k` into `buffer` (room for `size` bytes; NULL with size 0
// only measures) and returns its length without the NUL.
int range_slack_name(int64_t k, char *buffer, size_t size);

struct SolverModel;

// Turns the model's range rows into equations with slack columns appended at the end of the
// model (ZKaddVariables, then ZKmodifyConstraintType). `given` (m ints, or NULL) is non-zero for
// the rows a file gave a range for; the range values come from the model's range vector, which
// stays as it is, as do the right-hand sides. The number of range rows goes to the statistics.
// Returns 0 (also without range rows), 2001, or the error of the addition (no row type changed
// then) or of the type change (the slacks then stay).
int ranges_rows_to_slacks(SolverModel *model, const int *given);

#endif
