// The barrier route's entry: a model solved in its current state by our interior-point solver,
// with the model's barrier parameters, progress at the barrier locations and, when a basic
// solution is wanted, crossover to a basis.
#ifndef BARLINK_BARRIER_OPTIMIZE_H
#define BARLINK_BARRIER_OPTIMIZE_H

#include <cstdint>

struct SolverModel;

// The LpSolution's barrier word while a barrier solve runs.
constexpr int32_t kBarrierRunning = -1;

// The simplex run that finishes a crossover from the basis guessed at the interior point (basis
// statuses of the columns and rows as ZKloadBasis takes them) and the start point (the columns'
// values and the rows' activities, those taken as resting moved onto their bound): the basic
// variables stay basic, a nonbasic variable strictly between its bounds starts at its value, and
// those on a bound stay there until the others are settled. It reports at the barrier's
// crossover location. The
// caller hands it over, as the barrier binding knows no simplex; NULL leaves a linear optimum
// without a basis.
using CrossoverCleanup = int (*)(SolverModel *model, const int *col_status, const int *row_status,
                                 const double *col_value, const double *row_activity);

// Solves the model (linear, or with convex quadratic terms or second-order cones) by the
// interior-point method; quadratic blocks are first classified (cone_rows.h). The barrier
// tolerances and iteration limit are read when the run starts (the conic ones for a model with
// cones), the basis tolerances when crossover starts; progress goes to the dispatcher after every
// iteration and between the long steps inside one (the analysis, each factorization, the solves
// of each direction) at location 2 (location 3 while the crossover's simplex runs), counted
// against the model's time limit: no long step starts that is expected to end past it (the run
// stops with 2017 before the step instead). The interior point fills the barrier half of the
// LpSolution (which must exist) and the main half; with ZK_IPARAM_SOLVER_IPMSOL 0 the optimum of a
// linear model is then turned into an optimal basis (barrier_crossover.h) by `cleanup`.
// `print_level` at least 1 sends one line per iteration to the model's log. `presolve_level` is
// accepted for the callers; the solver works on the model as it is. A barrier that makes no more
// progress short of its tolerances hands its point to the crossover all the same when a basis is
// wanted. Returns 0 (statuses 1 optimal, 2 basic optimal, 3 infeasible, 6 infeasible or unbounded),
// 2010 without a model, 2016 iteration limit, 2017 time limit, 2023 stopped, 2021 no more progress
// (without crossover), 2018 a quadratic block that is not convex, 2019 numerical failure, or 2001.
int barlink_optimize(SolverModel *model, int print_level, int presolve_level,
                     CrossoverCleanup cleanup);

// The crossover alone, from the point in the barrier half of the model's LpSolution (which must
// exist), with the model's basis tolerances. Returns as barrier_crossover does.
int barlink_crossover(SolverModel *model, CrossoverCleanup cleanup);

#endif
