#ifndef API_RANGE_ROWS_H
#define API_RANGE_ROWS_H

struct SolverModel;

// Turns every range row of the model (every row whose `given` entry is non-zero, when `given`
// is not NULL) into an equation with a bounded slack column named slk00000, slk00001, ...
// Returns 0 or the first failing call's code.
int ranges_rows_to_slacks(SolverModel *model, const int *given);

#endif
