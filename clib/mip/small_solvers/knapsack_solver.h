// The exact solver of one knapsack row: minimise sum c_j x_j over 0/1 (or bounded integer) items
// subject to one weight row, by a greedy pass, a reduction on the linear-relaxation bound and a
// dynamic programme over a list of (weight, value) states. It works only in the arrays its
// caller hands in and allocates nothing.
#ifndef MIP_KNAPSACK_SOLVER_H
#define MIP_KNAPSACK_SOLVER_H

#include "zunka.h"

struct SolverModel;

// Statuses of knapsolve_knapsack.
constexpr int kKnapsackSolved = 0;
constexpr int kKnapsackGaveUp = 1;     // item list or state store full, or the trace-back failed
constexpr int kKnapsackShortWork = 2;  // fewer than 100 work entries behind the 2n reserved
constexpr int kKnapsackViolated = 8;   // a fixed level beyond 2147482647, or the row is missed

// The largest fixed level an item may take.
constexpr int kKnapsackLevelLimit = 2147482647;

// Solves min sum costs[j] x[j] subject to sum weights[j] x[j] <= capacity (sense >= 0) or >=
// capacity (sense < 0), 0 <= x[j] <= upper[j] integer (upper null: 0/1 items). Weights and costs
// may have any sign. The caller's weights are negated during a >= call and always restored.
// The work areas hold the item data in their first 2n entries and the core's states behind them;
// a short int area is taken from the front of a long double area. time_limit <= -2 checks no
// time; cost_zero_tol, feas_tol and int_tol are the search's tolerances, `start` the stamp the
// time limit counts from. Returns 0, 2017 (time limit) or 2023 (interrupted); *status as above,
// *objective the solution's sum c x when solved.
int knapsolve_knapsack(SolverModel *model, int sense, int n, double *weights, double capacity,
                       const double *costs, const int *upper, double *x, double *dwork, int *iwork,
                       int dwork_len, int iwork_len, double *objective, int *status,
                       double time_limit, double cost_zero_tol, double feas_tol, double int_tol,
                       PackedTimeStamp start);

// The solver proper: maximises sum values[j] counts[j] over the first `count` items of `list`
// (item numbers; weights and values positive) within `capacity`, counts[j] <= upper[j] (null:
// 1). `state_capacity` C states fit in the work areas of 2 C entries each. *best receives the
// solution's value (0 when every item fits at its bound), -1 when the routine gave up; *bound
// the linear-relaxation bound, or the optimum once the programme ran. `list` comes back as a
// permutation of the items handed in. Returns 0, 2017 or 2023.
int knapsolve_knapsack_core(SolverModel *model, int count, double capacity, const double *weights,
                            const double *values, const int *upper, int *list, int *counts,
                            double *best, double *bound, int state_capacity, double *dwork,
                            int *iwork, PackedTimeStamp start, double time_limit, double feas_tol,
                            double int_tol);

#endif
