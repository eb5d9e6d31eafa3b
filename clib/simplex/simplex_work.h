// The simplex work record a model keeps between solves for warm starts (SolverModel's
// simplex_work), and the services other parts of the library use of it.
//
// The record is the library's own account of the model's LP in the simplex's form: n structural
// columns followed by one slack per row (variable n + i is the slack of row i, the row reading
// a x + sigma * s = b with the slack's coefficient sigma first in its column vector). Other parts
// write into it in place between runs: the parameter sets (limits, tolerances, cut-off), the
// basis loaders (heading, basic list, reference statuses, the supplied-basis mark) and the
// modifiers of bounds, right-hand sides, costs and row types (bounds, costs, rhs, statuses,
// resting bounds, negation, slacks, and the two change marks). The next run reads the marks and
// brings the outside simplex engine (lp_interface.h), kept inside the record, up to date.
//
// Slacks by row type:  'E' [0, 0] +1 (nonbasic -4),  'L' [0, inf] +1 (-1),
//                      'G' [0, inf] -1 (-1),         'N' [-inf, inf] +1 (-3).
//
// The work holds no scale factors of its own: the engine scales internally, so `col_scale` and
// `row_scale` stay NULL, which every writer reads as factors of 1 (a bound v is held as v).
// A column whose lower bound is infinite and upper bound finite is held negated (as -x, with
// bounds [-u, inf], its vector and cost negated), marked in `negated` and listed in
// `negated_list`.
#ifndef SIMPLEX_SIMPLEX_WORK_H
#define SIMPLEX_SIMPLEX_WORK_H

#include <cstdint>

#include "zunka.h"

struct LpiSolver;
struct SolverModel;

// Nonbasic status codes of the work (a status of 0 or more is a basic position).
constexpr int32_t kWorkAtLower = -1;
constexpr int32_t kWorkAtUpper = -2;
constexpr int32_t kWorkFree = -3;
constexpr int32_t kWorkFixed = -4;

// Values of `basis_state`.
constexpr int32_t kWorkNoBasis = 0;
constexpr int32_t kWorkBasisNotFactored = 1;
constexpr int32_t kWorkBasisFactored = 2;

struct SimplexWork {
  // Dimensions; `num_vars` = n + m.
  int32_t num_cols;
  int32_t num_rows;
  int32_t num_vars;
  double infinity;  // infinite bounds are held as plus or minus this value

  // Per variable (num_vars entries).
  double *lower;
  double *upper;
  int32_t *status;     // nonbasic code, or >= 0 when basic (the modifiers write here)
  int32_t *rest;       // resting bound: -1 lower, -2 upper, -3 free
  int32_t *reference;  // reference statuses of the pricing
  int32_t *heading;    // basic position, or nonbasic code (the basis loaders write here)
  int32_t *basic;      // num_rows entries: the variable at each basis position

  // Scaling and objective.
  double *col_scale;  // always NULL (see above)
  double *row_scale;  // always NULL
  double obj_scale;   // 1
  int32_t sense;      // 1 minimise, -1 maximise (costs are held negated then)
  double *cost;       // num_cols: obj_scale * sense * c, negated again for a negated column
  double *rhs;        // num_rows

  // Column vectors of every variable: entries vec_start[v] .. vec_start[v] + vec_count[v] - 1.
  int32_t *vec_start;
  int32_t *vec_count;
  int32_t *vec_row;
  int32_t *vec_row_pos;  // positions in the row copy; NULL while there is no row copy
  double *vec_value;
  // Optional row copy (NULL: none is kept).
  int32_t *row_start;
  int32_t *row_count;
  int32_t *row_col;
  double *row_value;

  // Columns held negated.
  int32_t *negated;  // num_cols marks
  int32_t *negated_list;
  int32_t num_negated;

  // Basis bookkeeping.
  int32_t basis_state;     // kWorkNoBasis, kWorkBasisNotFactored, kWorkBasisFactored
  int32_t basis_invalid;   // a loader refused the last basis; the next run starts from slacks
  int32_t supplied_basis;  // `heading` holds a caller's starting basis not yet installed
  int32_t no_reuse;        // the next run builds the record afresh
  int32_t counter;         // runs made on the record

  // Limits and tolerances (written by the parameter sets, read again at every run start).
  double feastol;
  double opttol;
  double iter_limit;  // -1 or 2147483647: none
  double time_limit;  // seconds, -1 none
  int32_t use_cutoff;
  double cutoff;

  // Change marks read by the next run.
  int32_t data_changed;
  int32_t rhs_changed;

  // Running values of the current (or last) run, for progress queries.
  double phase1_iters;
  double phase2_iters;
  double cur_pobj;
  double cur_dobj;
  double cur_pinf;
  double cur_dinf;

  // Refactorizations of the last run: done normally, for stability, in all.
  int32_t refactor_ok;
  int32_t refactor_stb;
  int32_t refactor_total;

  // Start of the current solve (wall clock) for its time limit.
  PackedTimeStamp start;

  // After a primal run that ended unbounded: the entering variable of the ray and the ray's
  // column as a sparse vector over basis positions (the change of the basic variable at each
  // position per unit move of the entering variable along the ray); -1 / 0 otherwise.
  int32_t ray_entering;
  int32_t ray_count;
  int32_t *ray_pos;   // num_rows room
  double *ray_value;  // num_rows room
  double *ray_col;    // num_cols: the ray over the structural columns in the model's terms

  // The outside engine and its copy of the problem.
  LpiSolver *lpi;
};

// Makes the work record of `model` from its current data (and the basis its continuous solution
// holds, when usable) and stores it in model->simplex_work, replacing any earlier one. Returns
// 0 or 2001 (nothing is stored then).
int simplex_build_work(SolverModel *model);
// Frees the record with everything it holds. Does nothing for NULL.
void simplex_free_work(SimplexWork *work);

// Stores the solution held in the model's work (values, duals, slacks, reduced costs, basis
// statuses) into the model's LpSolution, which must exist with room for the model's sizes.
void putsolution(SolverModel *model);

// Writes a model-level parameter that was just stored into the record as well (the next run
// reads them all again): the iteration limit (30 as given; 45 truncated, 2147483647 when
// negative), the time limit (52, 60), the cut-off value (53, which also raises the cut-off
// flag) and flag (58 with 0 clears it), the feasibility and optimality tolerances (54, 57).
// Other ids change nothing.
void simplex_note_parameter(SimplexWork *work, int id, double value);

// Restarts the model's solve clock and that of its work record.
void simplex_restart_clock(SolverModel *model);

// 1 when the model holds a usable factorized simplex basis, else 0.
int advanced_basis_is_factored(SolverModel *model);

#endif
