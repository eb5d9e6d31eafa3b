// The exact solver of a model (or one block of it) whose integer columns have ranges [0, u] with
// u <= 7 and whose continuous columns are cost-free slacks of equality rows: a dynamic programme
// over the integer columns in which a state is the vector of partial activities of the rows
// that are open (touched by a processed column and by a later one), with its objective and its
// history. A row takes a slot of the vector when its first column comes and gives it back after
// its last, so the vector stays as short as the model's bandwidth in the chosen order.
#ifndef MIP_SMALL_ROWS_SOLVER_H
#define MIP_SMALL_ROWS_SOLVER_H

struct MipBnbContext;

// Statuses of knapsolve_solve_small_rows.
constexpr int kSmallRowsSolved = 0;
constexpr int kSmallRowsTooManyOpen = 1;  // more open rows than slots
constexpr int kSmallRowsPoolFull = 2;     // state pool full
constexpr int kSmallRowsRefused = 3;      // model refused, history nodes exhausted, or memory
constexpr int kSmallRowsInfeasible = 7;   // no state survives

// Solves min sum costs[j] x[j] over the rows of the context's BbLpData with right-hand sides
// `rhs` (already reduced by the fixed columns) and column bounds lower/upper (a column with equal
// bounds is fixed and takes no part in the rows). work_factor f (1, or 10 for the enumeration
// solver type) sizes the slots (16 or more), the state pool (15000 f) and the history (25000 f).
// x receives the point and *objective its value when *status is kSmallRowsSolved. time_limit in
// seconds from the solve's start, negative: none. Returns 0, 2001 (status 3), 2017 or 2023.
int knapsolve_solve_small_rows(MipBnbContext *ctx, const double *lower, const double *upper,
                               const double *rhs, const double *costs, double *x, double *objective,
                               int work_factor, int *status, double time_limit);

#endif
