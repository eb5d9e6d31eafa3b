// The exact solver of a model (or one block of it) that reduces to one knapsack row: every row but
// one (or two, with a linking column) carries a continuous cost column of its own, which is
// eliminated by substitution, and what remains is one row over the integer columns, solved by
// the knapsack core. Any model outside this shape is refused quickly with a status.
#ifndef MIP_ONE_ROW_SOLVER_H
#define MIP_ONE_ROW_SOLVER_H

struct MipBnbContext;

// Statuses of knapsolve_solve_one_row.
constexpr int kOneRowSolved = 0;
constexpr int kOneRowGaveUp = 1;       // the knapsack core gave up
constexpr int kOneRowNotHandled = 3;   // shape not handled, or the point misses a row or bound
constexpr int kOneRowSlackAtZero = 4;  // the slack column's lower bound is 0 or less
constexpr int kOneRowUnbounded = 6;    // an improving column without the needed finite bound
constexpr int kOneRowViolated = 8;     // a level beyond 2147482647, or the equality is missed
constexpr int kOneRowNoMemory = 9;     // with return 2001
constexpr int kOneRowWrongShape = 12;  // a second slack, linking or cost column, and the like

// Solves min sum costs[j] x[j] over the rows of the context's BbLpData that hold an unfixed
// column, with right-hand sides `rhs` already reduced by the fixed columns and bounds
// lower/upper. work_factor (1, or 10 for the enumeration solver type) sizes the knapsack work.
// x receives the point and *objective its value when *status is kOneRowSolved; the point is
// checked against every such row and every bound before it is reported. time_limit in seconds
// from the solve's start, negative: none. Returns 0, 2001, 2017 or 2023; a refusal changes
// nothing in the context.
int knapsolve_solve_one_row(MipBnbContext *ctx, const double *rhs, const double *lower,
                            const double *upper, const double *costs, double *x, double *objective,
                            int work_factor, int *status, double time_limit);

#endif
