// Whether the answer of a relaxation solve can be trusted: the largest primal violation of a
// point, a scaled dual violation, an objective bound recomputed from reduced costs and duals
// that may prove the solver's objective, the decision after a simplex solve (accept, prove,
// report as unreliable or solve again from scratch), and the bound the reduced costs imply for
// reduced-cost fixing.
//
// All of them read the working model's column bounds, right-hand sides and row senses from the
// context's lpdata copies (those of the cut rows from the cut pool) and its matrix from
// lpdata.col_matrix; a solution is read once into a RelaxSolution so that the measures see one
// consistent set of vectors.
#ifndef MIP_RELAX_ACCURACY_H
#define MIP_RELAX_ACCURACY_H

#include <vector>

#include "zunka.h"

struct MipBnbContext;

// The continuous solution of the working model: primal values, reduced costs, row duals (rows
// of the model, then the cut rows when the solve held the pool's cuts as rows), basis status
// per column (-1 at lower, -2 at upper, 0 or more basic) and the objective.
struct RelaxSolution {
  std::vector<double> x, redcost, dual;
  std::vector<int> col_status;
  double objective = 0;
};

// Reads the working model's last solution. Returns 0 or the error of the first failing query.
int relax_solution_read(MipBnbContext *ctx, RelaxSolution *sol);

// The largest amount by which x lies outside a column bound or violates a row. Returns 1 with
// *violation set; 0 with *violation 0 when the rows cannot be evaluated (a model with quadratic
// or nonlinear parts, or no column-wise matrix): the caller then keeps its own verdict.
int bandb_relaxation_violation(MipBnbContext *ctx, const double *x, double *violation);

// The largest dual violation of the solution, each column's scaled by its norm; the rows are
// looked at when no column violates. Returns relax_dual_infeas unchanged for a nonlinear model
// and when the violations at infinite bounds weigh too much against the objective.
double bandb_dual_violation(MipBnbContext *ctx, const RelaxSolution &sol);

// Recomputes an objective bound from the reduced costs and duals. Sets *bound (in the model's
// sense, with the objective constant) and *violation; returns 1 when the bound proves the
// solution's objective (no dual violation and equal within rel_opt_tol) or, with use_cutoff,
// reaches the cutoff; else 0 (always 0 for a nonlinear model).
int bandb_dual_bound_check(MipBnbContext *ctx, const RelaxSolution &sol, double *bound,
                           double *violation, int use_cutoff, double cutoff);

// The decision after a simplex solve (method 1 or 2, model status 1 or 2; otherwise nothing).
// A large dual violation that the scaled measure or the dual bound disproves sets *dual_proven;
// a violation above ten times the tolerances gives *status 50 (returns 1) when a finite best
// bound exists and check_mode is set, else one solve again from scratch with scaling off and
// fresh solver memory under half the deadline (*error its result, a time stop counted as 0; the
// scaling setting restored). Either way *below_reference is set. Returns 0 unless *status was
// set to 50.
int bandb_check_relaxation_accuracy(MipBnbContext *ctx, int *status, int *error,
                                    int *below_reference, int method, int model_status,
                                    int check_mode, int *dual_proven, double deadline);

// The objective bound implied by the reduced costs of the solution at the current bounds, after
// a solve with outcome `status`. *invalid 1 when the bound does not hold for the global rows,
// looked at only while constraint branching added rows, node-local rows exist, or a linear
// model's solve ended cut off (status 10): an active branching cut row (excluded from the pool's
// passes) with a dual beyond zero_tol; after the cut-off, an inactive pool cut whose row is at a
// bound in the basis; with node-local rows, a row whose coefficients a node change altered with
// a dual beyond zero_tol.
double bandb_relaxation_dual_bound(MipBnbContext *ctx, const RelaxSolution &sol, int status,
                                   int *invalid);

// One plain solve of the working model with method 1 to 4: the orientation (when
// set_orientation), a blank line to the log (a model with a log routine and LP print level not
// 0, outside a sub-MIP), the time left before `deadline` seconds from start_time (when
// set_time; 2017 without solving when none is left, -1 no limit), the iteration limits lowered
// to the rest of the MIP budget (when cap_iterations and itr_limit > -1), each written into the
// relaxation's request, then the dispatch's solve of that request, the restart flag cleared,
// last_relax_method set, the pending reduced-cost fixing cleared after a success, and the
// solve's counts added up. Returns the solve's error.
int bandb_resolve_relaxation(MipBnbContext *ctx, int method, double deadline, int set_time,
                             int cap_iterations, int set_orientation);

// Adds the iterations and refactorization counts of the working model's last solve to the
// context's totals (counter_a to counter_c), clears them in the model so that no solve counts
// twice, and publishes the totals in the MIP solution records of the working and the caller's
// model.
void bandb_account_iterations(MipBnbContext *ctx);

// Maps one solve (model status, error of ZKoptimize) to a relaxation outcome code: 1 optimal
// (statuses 1 and 8, and 5 for a model the nonlinear solver answers only locally), 2 basic
// optimal, 3 infeasible (3, 6, 9, 11), 4 unbounded, 10 cut off, 20 failed or any other status,
// 2001, 2016, 2017, 2023. Sets relax_valid 4 on 1 and 2. cutoff_applied with solver_cutoff (in
// the model's sense) turns an optimal objective at or beyond it into 10, and so does a solution
// that cannot beat the active block's incumbent; limit_kind 3 marks a caller's simplex limit,
// whose stop is 2016. Statuses 8, 5 (as above) and 9 mark the MIP solution record as locally
// solved, 8 and 5 with the barrier's primal-dual gap.
void bandb_classify_relaxation(MipBnbContext *ctx, int model_status, int error, int *status,
                               int cutoff_applied, int limit_kind, double solver_cutoff);

// The objective of the active block's columns at x, in the model's sense.
double bandb_block_objective(const MipBnbContext *ctx, const double *x);

// The integer columns whose bounds are equal, when relax_valid is 1 or 2; else 0.
int bandb_count_fixed_integers(MipBnbContext *ctx);

#endif
