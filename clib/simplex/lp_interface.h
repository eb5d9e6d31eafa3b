// The outside simplex engine behind one small interface. The simplex work record (simplex_work.h)
// is the library's own account of a model's LP; it hands the engine an ordinary LP
//
//   minimise cost . x  subject to  row_lower <= A x <= row_upper,  col_lower <= x <= col_upper
//
// and reads statuses, values, basis positions and rays back through these calls. Nothing here
// names the engine's types: lp_interface_clp.cpp (with its conversions, clp_conversions.h) is
// the only file of the library that includes its headers, and no exception of the engine crosses
// these calls (they return error codes instead).
//
// One LpiSolver keeps its problem, basis and factorization between runs, so a run after small
// edits (bounds, costs, row bounds, statuses) starts warm. Row statuses describe the row
// activity A x: kAtUpper for a <= row that holds with equality.
#ifndef SIMPLEX_LP_INTERFACE_H
#define SIMPLEX_LP_INTERFACE_H

#include <cstdint>

struct LpiSolver;

// Bounds at or beyond plus or minus this value are infinite.
constexpr double kLpiInfinity = 1e30;

// The problem handed to lpi_load; the engine copies what it needs, except the matrix's values and
// row indices when `lend_matrix` allows it to use them in place. Bounds and costs may be NULL:
// columns then load as [0, infinity] with cost 0 and rows as free, for the setters below to fill.
struct LpiProblem {
  int32_t num_rows;
  int32_t num_cols;
  // Column j's entries are the col_count[j] first of the slots col_start[j] .. col_start[j + 1]
  // - 1 (num_cols + 1 starts; slots past a column's entries are unused).
  const int32_t *col_start;
  const int32_t *col_count;
  const int32_t *row_index;
  const double *value;
  const double *col_lower;
  const double *col_upper;
  const double *cost;
  const double *row_lower;
  const double *row_upper;
  // The caller keeps `value` and `row_index` unchanged and alive for as long as the problem stays
  // loaded (until the next lpi_load or lpi_free): the engine may read them in place instead of
  // copying them. It does so only for columns that follow one another from slot 0 without gaps
  // and hold no entry the engine would drop as too small nor a row twice in a column, and it never
  // writes into them. Columns with unused slots between them are read from one copy without the
  // slots.
  bool lend_matrix;
  // The caller solves the problem again and again after small changes (a search's
  // relaxations): the factorization then keeps its arrays from one factorization to the next.
  // Otherwise each factorization takes arrays of the size it needs, as the engine's own driver
  // gives them.
  bool re_solved;
};

enum class LpiStatus : int8_t { kBasic, kAtLower, kAtUpper, kFree, kFixed, kSuperbasic };

enum class LpiMethod { kPrimal, kDual };

enum class LpiOutcome {
  kOptimal,
  kPrimalInfeasible,
  kUnbounded,  // primal feasible with an improving ray
  kIterationLimit,
  kTimeLimit,
  kStopped,  // the iteration hook asked to stop
  kCutoff,   // the dual simplex passed the objective cut-off
  kNumericalTrouble,
  kUnknown,
};

// Settings read once per run.
struct LpiSettings {
  double iteration_limit;  // negative: none
  double time_limit;       // wall-clock seconds; negative: none
  bool use_cutoff;
  // The dual simplex stops once its objective (minimised) passes it. Primal legs run without it
  // (their objective bounds nothing): an optimum above it is the caller's to call cut off.
  double cutoff;
  double primal_tolerance;
  double dual_tolerance;
  int scaling;             // 0 off, 1 automatic, 2 geometric, 3 equilibrium
  int primal_pricing;      // -1 automatic, 0 partial, 1 devex, 2 steepest edge
  int dual_pricing;        // -1 automatic, 0 Dantzig, 1 steepest edge, 2 partial steepest edge
  int refactor_frequency;  // updates between refactorizations; 0: the engine's choice by size
  int log_level;           // 0: the engine reports nothing
  // One of a search's many re-solves of the LP after bound changes: the engine may skip checks a
  // single solve makes (the optimizer checks the solution it hands back in any case).
  bool search_relaxation;
};

// What a run handed the engine, in the engine's own codes, after the settings' open choices
// were made the way the engine's own driver makes them (see lp_interface_clp.cpp).
struct LpiEngineChoices {
  int refactor_frequency;  // updates between refactorizations
  int perturbation;        // the engine's perturbation code
  int scaling;             // the engine's scaling mode
  int primal_pricing;      // the engine's primal pivot rule mode
  int dual_pricing;        // the engine's dual pivot rule mode (-1: Dantzig)
  bool bounds_tightened;   // the column bounds were tightened for the run and put back after it
  bool factor_arrays_kept;  // the factorization keeps its arrays from one factorization to the next
  // The rows the engine held (free rows with basic slacks may be held out of it), and how often
  // its rows were changed since the problem was loaded.
  int32_t engine_rows;
  int32_t engine_row_changes;
  bool factor_row_copy;  // each factorization builds a row copy for the transposed solves
};

// What the engine knows at the end of an iteration.
struct LpiProgress {
  double iterations;  // of this run
  double objective;   // current (minimised) objective
  double primal_infeasibility;
  double dual_infeasibility;
  bool phase_one;  // the basis is still infeasible for the method
};

// Called after every iteration; a non-zero result stops the run with LpiOutcome::kStopped.
typedef int (*LpiIterationHook)(void *data, const LpiProgress *progress);
// Receives the engine's report lines (when log_level is above 0).
typedef void (*LpiLogHook)(void *data, const char *line);

struct LpiRunResult {
  LpiOutcome outcome;
  double iterations;
  double phase_one_iterations;
  double objective;  // minimised form
  double sum_primal_infeasibility;
  double sum_dual_infeasibility;
  int32_t refactorizations;
  int32_t stability_refactorizations;
  // Nothing ran: the optimum the engine held since the run before is the answer (a search's
  // primal re-solve of an LP unchanged since that optimum; see lpi_holds_optimum).
  bool held;
};

// Makes an empty engine instance. Returns 0 or 2001.
int lpi_create(LpiSolver **solver);
// Releases it; nothing for NULL.
void lpi_free(LpiSolver *solver);
// Replaces the problem; the basis becomes all slacks basic. Returns 0, 2001 or 2015.
int lpi_load(LpiSolver *solver, const LpiProblem *problem);
// Whether a problem is loaded (a failed run may drop it; the owner then loads it again).
bool lpi_has_problem(const LpiSolver *solver);
void lpi_set_log_hook(LpiSolver *solver, LpiLogHook hook, void *data);

// A column's bounds and cost, or a row's bounds, as the caller computes them for lpi_fill.
typedef void (*LpiColumnSource)(const void *data, int32_t j, double *lower, double *upper,
                                double *cost);
typedef void (*LpiRowSource)(const void *data, int32_t i, double *lower, double *upper);
// Writes every column's bounds and cost and every row's bounds of the problem just loaded (with
// NULL bounds and costs) straight into the engine's own arrays, as `column` and `row` give them:
// the bounds of a large LP are neither copied beside the engine's nor handed over one edit at a
// time. Only between lpi_load and the first run.
void lpi_fill(LpiSolver *solver, LpiColumnSource column, LpiRowSource row, const void *data);

// Edits of the loaded problem; each value equal to the current one changes nothing.
void lpi_set_col_bounds(LpiSolver *solver, int32_t j, double lower, double upper);
void lpi_set_row_bounds(LpiSolver *solver, int32_t i, double lower, double upper);
void lpi_set_cost(LpiSolver *solver, int32_t j, double cost);
// The caller's matrix changed the values of `count` entries of column j (rows `rows`, new values
// `values`), each of which the loaded matrix holds and each new value above the engine's small
// element value: the engine takes them into its own matrix and keeps its model, scaling choice
// and pricing; the factorization is made again at the next run. False, with nothing changed,
// when the engine cannot take them so: the owner then loads the problem again.
bool lpi_change_entries(LpiSolver *solver, int32_t j, int32_t count, const int32_t *rows,
                        const double *values);

// The current statuses (num_cols and num_rows entries).
void lpi_get_basis(const LpiSolver *solver, LpiStatus *col_status, LpiStatus *row_status);
// Installs statuses; when they make the same variables basic as the current ones the
// factorization is kept, and the next run starts with each nonbasic variable on the bound of
// its new status.
void lpi_set_basis(LpiSolver *solver, const LpiStatus *col_status, const LpiStatus *row_status);
// Whether a factorization of the current basis is held (after a run that ended normally).
bool lpi_is_factored(const LpiSolver *solver);
// Whether the engine holds the optimum of a search's primal run and nothing a run reads has
// changed since: the next such re-solve returns it without a run (LpiRunResult::held).
bool lpi_holds_optimum(const LpiSolver *solver);
// The variable at each basis position (num_rows entries: column j, or num_cols + i for the
// slack of row i). Returns 0, or 2009 without a factorization.
int lpi_get_basic_variables(const LpiSolver *solver, int32_t *basic);

// Runs the primal or dual simplex from the current basis. Returns 0 with `result` filled,
// 2025 without a run when a cost is of 1e25 or more in magnitude (the engine cannot take it), or
// 2001/2015 when the engine failed (the problem is then dropped).
int lpi_solve(LpiSolver *solver, LpiMethod method, const LpiSettings *settings,
              LpiIterationHook hook, void *hook_data, LpiRunResult *result);
// Runs the primal simplex from the point `col_value` (num_cols entries) with the row activities
// `row_activity` (num_rows) instead of the basic solution of the current statuses, as a
// crossover from an interior point does: a nonbasic variable within the primal tolerance of a
// bound rests on it, one strictly between its bounds keeps its value (superbasic). A first leg
// runs with every resting variable fixed on its bound, so that it works only on the variables the
// point left inside; a second leg, over the whole problem from the basis the first ended with
// (any superbasic variable left moved to its nearer bound), makes the basis optimal. Returns as
// lpi_solve, its iterations those of both legs.
int lpi_solve_from_point(LpiSolver *solver, const double *col_value, const double *row_activity,
                         const LpiSettings *settings, LpiIterationHook hook, void *hook_data,
                         LpiRunResult *result);

// A hot start for a series of runs that each start from one marked state, as the children of a
// strong-branching node do: the mark keeps the current statuses, values and factorization.
// While marked, installing exactly the marked statuses again (lpi_set_basis) puts the marked
// values and factorization back instead of dropping the factorization, so the next run starts
// without factorizing. Bound and cost edits do not touch the mark (the factorization is the basis
// matrix's); a change of the engine's matrix or scaling, or a new problem, voids it. Returns 0,
// 2009 without a factorization or with one that holds updates since it was made (only a fresh one
// is marked, so that the children take the pivots they take from a factorization of their own),
// or 2001/2015 when the engine failed (the problem is then dropped).
int lpi_mark_hot_start(LpiSolver *solver);
// Ends the hot start; the engine goes back to the marked statuses, values and factorization when
// a run moved it and the mark still holds. Nothing when none is marked.
void lpi_unmark_hot_start(LpiSolver *solver);
// Whether a hot start is marked and still holds.
bool lpi_hot_start_holds(const LpiSolver *solver);

// The choices the last run handed the engine (all 0 before the first run).
void lpi_get_engine_choices(const LpiSolver *solver, LpiEngineChoices *choices);

// Basis algebra on the factorization the last run kept. B is the basis of [A I]: a basic column
// j contributes its column of A, a basic slack of row i the unit vector e_i (the slack reads
// b - A x, whatever the row's bounds). Values are unscaled. Each returns 0, 2009 without a
// factorization, or 2001/2015 when the engine failed (the problem is then dropped).
//
// lpi_btran: on entry `vector` holds r over the basis positions (num_rows entries); on return y
// over the rows with y'B = r'.
int lpi_btran(LpiSolver *solver, double *vector);
// lpi_ftran: on entry `vector` holds r over the rows; on return x over the basis positions with
// B x = r.
int lpi_ftran(LpiSolver *solver, double *vector);
// A vector given by its entries: `count` positions or rows in `index` (a repeated one adds its
// values up) with their values.
struct LpiSparse {
  int count;
  const int *index;
  const double *value;
};
// Room for a vector's entries (as many as the rows), and where their count goes.
struct LpiSparseOut {
  int *count;
  int *index;
  double *value;
};
// lpi_btran for r given by its entries over the basis positions (each index below num_rows, as
// the caller checked): y's entries above `drop` in magnitude, in ascending row order, with the
// values lpi_btran gives. Its work is over the rows the engine holds and the entries of r, not
// over the free rows with basic slacks that it holds out of its rows.
int lpi_sparse_btran(LpiSolver *solver, const LpiSparse *r, double drop, LpiSparseOut *y);
// One step of iterative refinement of the last run's primal values: the rows' residuals
// r - A x, summed in extended precision, solved through the kept factorization and taken off
// the basic variables. Where the columns' values are far larger than the rows' sizes (terms of
// 1e11 in one row beside x0 + x3 <= 1), the engine's values miss the rows by their rounding
// (1e-5), which a single step brings down to that of the sums. *refined is true when the
// residuals shrank; otherwise the values are left as they were. Without a factorization, or
// with hidden rows, it does nothing.
int lpi_refine_primal(LpiSolver *solver, bool *refined);
// Row `position` of the tableau B^-1 [A I]: its column part (num_cols entries) and its slack part
// (num_rows entries, the row of B^-1), both computed by the engine itself.
int lpi_tableau_row(LpiSolver *solver, int32_t position, double *col_part, double *slack_part);
// Factorizes the current statuses and computes the values of that basic solution without
// iterating (a singular basis is repaired with slacks by the engine). The factorization is kept.
// Refuses costs as lpi_solve does (2025).
int lpi_refactor(LpiSolver *solver);

// Values of the last run; each output may be NULL.
void lpi_get_primal(const LpiSolver *solver, double *col_value, double *row_activity);
// Row duals and reduced costs of the minimised problem: cost - A'y = reduced cost.
void lpi_get_dual(const LpiSolver *solver, double *row_dual, double *reduced_cost);
// lpi_get_primal and lpi_get_dual at once, every output given: one walk of the rows for both.
void lpi_get_solution(const LpiSolver *solver, double *col_value, double *row_activity,
                      double *row_dual, double *reduced_cost);
// A primal ray over the columns after a run that ended kUnbounded (cost . ray < 0 and the ray
// keeps every row and bound). Returns 0, 2009 when there is none, or 2001.
int lpi_get_unbounded_ray(const LpiSolver *solver, double *col_ray);
// Row multipliers y (num_rows entries) that prove the loaded problem infeasible over its bounds
// (infeasibility_proof.h), found from the basis the last run ended with: its phase-one prices,
// else a row of its basis inverse. Returns 0, or 2009 when none proves it or no factorization is
// held, or 2001.
int lpi_get_infeasibility_proof(LpiSolver *solver, double *row_multipliers);
// The engine's scale factors of the last run (row activity scaled by row_scale, column values
// divided by col_scale). Returns 0, or 2009 when the run was not scaled.
int lpi_get_scale_factors(const LpiSolver *solver, const double **row_scale,
                          const double **col_scale);

#endif
