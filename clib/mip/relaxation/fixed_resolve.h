// A point with integral integer columns re-optimised over the continuous columns, the rounding of
// a point to a MIP solution, and the evaluation of a start point before the integer search.
//
// Each leaves the model as it found it apart from what it reports: a caller's own model is only
// read (the fixed re-solve works on a copy of it), and a working model of the library's gets its
// bounds, the LP and nonlinear settings, the set rewriting, the continuous and integer solution
// records and the start point back before it returns.
#ifndef MIP_FIXED_RESOLVE_H
#define MIP_FIXED_RESOLVE_H

#include "mip/context/sets_rewrite.h"
#include "model/solver_model.h"

struct MipParamBlock;

// A solve with the MIP's root method under the request the model's settings make, retried
// unscaled or without LP presolve under a looser tolerance, and once more with another method
// while the status says infeasible, unbounded or numerically failed; the model's settings are not
// written. Returns the last solve's code; *status its status.
int bnbsolve_solve_ladder(SolverModel *model, int *status);

// Narrows [*lo, *up], the bounds of an integer column at value v, to the window it is fixed to,
// kept inside those bounds. A linear model's column goes to its integer when closer than
// feas_tol, else to the span between v and its truncated integer; with `smooth` (quadratic or
// nonlinear rows) to the span between v and its integer widened by int_tol on both sides.
void bnbsolve_fixing_window(double v, double int_tol, double feas_tol, bool smooth, double *lo,
                            double *up);

// Fixes every integer column to a window around point[j] (its integer when closer than the
// feasibility tolerance, else the span between the value and its truncated integer), solves
// the rest with ZKoptimize (retrying unscaled, without LP presolve and with another method as
// the statuses ask) and writes the re-solved values into `point` (n values). *status receives
// the LP status, 12 when no solve was needed (no continuous column). Returns 0 (also for the
// cutoff status 10), 2019 for a status without a usable point, 2029 for a model with quadratic
// or nonlinear rows (not re-solved), 2001, 2015, or the code of the rewriting.
int bnbsolve_resolve_fixed(SolverModel *model, double *point, int *status,
                           const MipModelEdits &edits);

// The body of ZKgetRoundMIPsolution: rounds x (or, when x is NULL, the model's MIP solution of
// status 1, 5 or 8; 2009 without one) and, with `resolve`, re-solves around the rounded point.
// objective, violation and status may be NULL. Returns 0, 2009, 2019 (status 11 when the
// evaluation failed), 2001, or the code of the re-solve.
int bnbsolve_round_mip_solution(SolverModel *model, double *x, double *objective, double *violation,
                                int *status, int resolve, const MipModelEdits &edits);

// Evaluates the model's start point (the model holds one and a MipSolution): a nearly feasible
// point is first repaired by rounding and, when the rows still fail, the fixed re-solve. A
// feasible point that beats the cutoff and any solution already held becomes the incumbent
// (status 5, the cutoff of `settings`, the solve's MIP settings, set to its objective, the MIP
// callback called, *accepted 1). With print_level above 0 the outcome is logged. Returns 0,
// 2001, 2019 or a re-solve's error.
int bnbsolve_check_startpoint(SolverModel *model, MipParamBlock *settings, int *accepted,
                              int print_level, const MipModelEdits &edits);

// Examines an integer solution the model already holds (status 1 or 5): every field but its
// objective and values is cleared (status 12), and a point that passes the row, bound,
// integrality and cutoff tests (of `settings`) becomes the incumbent as an accepted start point
// does (*known 1, the line tagged "current solution"). Returns 0.
int bnbsolve_check_current_solution(SolverModel *model, MipParamBlock *settings, int *known,
                                    int print_level);

#endif
