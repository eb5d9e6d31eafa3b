// Primal and dual simplex runs on a model's work record, and what they leave in the model's
// continuous solution.
#ifndef SIMPLEX_SIMPLEX_RUN_H
#define SIMPLEX_SIMPLEX_RUN_H

struct SolverModel;

enum class SimplexMethod { kPrimal, kDual };

// Solves the model's LP by `method` from the basis its work record holds (the record is built
// first when the model has none, when it no longer fits the model's sizes, when it is marked
// for no reuse, or, as a cold start, when ZK_IPARAM_SOLVER_RESTART is set). The model's
// LpSolution must exist with room for the model's sizes; the run fills its values, basis,
// model, primal, dual and basis statuses, objectives, iteration and refactorization counts and
// method word (the infeasibilities are the caller's to measure). Progress goes to
// callback_dispatch every iteration at location 0 (primal) or 1 (dual), with the time limit
// counted from the LpSolution's start stamp.
//
// Returns 0 (statuses 2 basic optimal, 3 infeasible, 4 unbounded or 10 cut off), 2016
// (iteration limit), 2017 (time limit), 2023 (stopped by the callback or a console break) with
// statuses 5 (feasible) or 12 (unknown), 2019 (numerical trouble, status 11 or 12), or 2001 and
// 2015 when the engine failed (nothing filled).
int simplex_solve(SolverModel *model, SimplexMethod method);
// The same run with its progress reported at `location` instead: a simplex that finishes the
// work of another solver reports where that solver does.
int simplex_solve_at(SolverModel *model, SimplexMethod method, int location);
// The primal simplex run of simplex_solve_at from the point `col_value` (the model's columns)
// with the row activities `row_activity` rather than the basic solution of the record's basis:
// the basis variables stay basic, the other variables strictly between their bounds keep their
// values, and the variables resting on a bound stay fixed there for a first leg
// (lpi_solve_from_point). The crossover from an interior point finishes this way.
int simplex_solve_from_point(SolverModel *model, const double *col_value,
                             const double *row_activity, int location);
// One step of iterative refinement of the model's LP solution (lpi_refine_primal), when the
// solution is the one the record's last run left: its values are read again into the model's
// LpSolution. True when the rows' residuals shrank.
bool simplex_refine_primal(SolverModel *model);

#endif
