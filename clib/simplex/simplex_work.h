// The simplex work record a model keeps between solves for warm starts (SolverModel's
// simplex_work), and the services other parts of the library use of it.
//
// The record is the library's own account of the model's LP in the simplex's form: n structural
// columns followed by one slack per row (variable n + i is the slack of row i, the row reading
// a x + sigma * s = b). It holds only what the model does not: the statuses and basic list of
// the basis, which columns it takes negated, and the change marks. Bounds, costs, right-hand sides
// and slack coefficients are read from the model's current data whenever they are needed
// (simplex_var_bounds and its neighbours below), so a large LP is not held twice beside the
// engine's own copy. The modifiers of bounds, right-hand sides, costs and row types change the
// model first and then call the patches (simplex_patch.h), which move the statuses to the bounds
// that still exist and set the marks; the next run reads the marks and brings the outside simplex
// engine (lp_interface.h), kept inside the record, up to date. Parameters never reach the record:
// each run reads them when it starts (simplex_settings.h).
//
// Slacks by row type:  'E' [0, 0] +1 (nonbasic -4),  'L' [0, inf] +1 (-1),
//                      'G' [0, inf] -1 (-1),         'N' [-inf, inf] +1 (-3).
//
// The work holds no scale factors: the engine scales internally, so a bound v reads as v. Model
// bounds at or beyond the bound infinity the record was built with (ZK_DPARAM_LP_BNDINF) read
// as plus or minus `infinity`. A column whose lower bound is infinite and upper bound finite is
// held negated (as -x, with bounds [-u, inf], its vector and cost negated), marked in `negated`.
//
// The record keeps no copy of the matrix: a structural column's vector is the model's column
// (the entries above the matrix zero tolerance the record was built with), read through
// simplex_for_column in the model's orientation, and a slack's vector is its coefficient sigma.
// Every change of a coefficient releases the record, so the two always agree.
//
// The record owns its arrays as vectors; simplex_build_work turns a refused allocation
// (std::bad_alloc) into 2001 before it can reach the C interface.
#ifndef SIMPLEX_SIMPLEX_WORK_H
#define SIMPLEX_SIMPLEX_WORK_H

#include <cmath>
#include <cstdint>
#include <vector>

#include "model/lp_solution_check.h"
#include "model/solver_model.h"
#include "zunka.h"

struct LpiSolver;
struct SimplexSettings;
enum class LpiStatus : int8_t;  // simplex/lp_interface.h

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
  // The model the record belongs to; its data are the record's bounds, costs and rows.
  const SolverModel *model;

  // Dimensions; `num_vars` = n + m.
  int32_t num_cols;
  int32_t num_rows;
  int32_t num_vars;
  double infinity;        // infinite bounds read as plus or minus this value
  double bound_infinity;  // model bounds at or beyond it are infinite (the build's setting)

  // Per variable (num_vars entries).
  std::vector<int32_t> status;  // nonbasic code, or >= 0 when basic (the modifiers write here)
  // A caller's starting basis not yet installed (`supplied_basis`): basic position or nonbasic
  // code per variable, written by the basis loaders; empty otherwise.
  std::vector<int32_t> heading;
  std::vector<int32_t> basic;  // num_rows entries: the variable at each basis position

  // Objective: the work minimises obj_scale * sense * c (negated again for a negated column).
  double obj_scale;  // 1
  int32_t sense;     // 1 minimise, -1 maximise

  // The matrix zero tolerance of the build: model entries at or below it in magnitude are no
  // part of the record's columns.
  double zero_tol;

  // Columns held negated.
  std::vector<uint8_t> negated;  // num_cols marks, 1 for a negated column

  // Basis bookkeeping.
  int32_t basis_state;     // kWorkNoBasis, kWorkBasisNotFactored, kWorkBasisFactored
  int32_t basis_invalid;   // a loader refused the last basis; the next run starts from slacks
  int32_t supplied_basis;  // `heading` holds a caller's starting basis not yet installed
  int32_t no_reuse;        // the next run builds the record afresh
  int32_t counter;         // runs made on the record

  // Change marks read by the next run.
  int32_t data_changed;  // every column's bounds or costs (a cost change)
  int32_t rhs_changed;   // a row's right-hand side or type
  // Columns whose bounds moved since the engine last took them (repeats allowed). Room for
  // num_cols entries is reserved with the record, so a patch never allocates: a list that fills
  // up raises data_changed instead.
  std::vector<int32_t> moved_cols;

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

  // Set by each run of the current optimization of the model (cleared as it starts): a run was
  // made on the record, and it returned the optimum the engine held (LpiRunResult::held).
  bool ran = false;
  bool held_run = false;
  // The measure of the optimum the engine holds on the model (the optimizer's check), with the
  // data it read that the engine does not hold; kept while the engine holds that optimum, so
  // that a held re-solve, whose solution is the same, is not measured again.
  struct HeldMeasure {
    bool valid = false;
    double obj_const = 0;
    double feastol = 0;
    double opttol = 0;
    int32_t obj_sense = 0;
    LpCheck check{};
  } held_measure;

  // The model's data with its free rows left out, for the optimizer's check (CheckColumns):
  // made when first asked for and kept until a row it left out gets a side or an entry changes
  // (simplex_patch.h); a row that becomes free since is read with its entries, as all rows are
  // without the copy. `worth` is false when the free rows hold less than a
  // quarter of the rows and of the entries: the check then reads the model's rows and columns
  // and nothing is copied.
  struct CheckCopy {
    bool valid = false;
    bool worth = false;
    int32_t num_nz = 0;
    std::vector<char> free_row;
    std::vector<int32_t> begin, len, rows, kept_rows, free_rows;
    std::vector<double> values;
  } check_copy;

  // After a primal run that ended unbounded: the entering variable of the ray and the ray's
  // column as a sparse vector over basis positions (the change of the basic variable at each
  // position per unit move of the entering variable along the ray); -1 / 0 otherwise.
  int32_t ray_entering;
  int32_t ray_count;
  std::vector<int32_t> ray_pos;   // num_rows room
  std::vector<double> ray_value;  // num_rows room
  std::vector<double>
      ray_col;  // num_cols: the ray over the structural columns in the model's terms

  // After a run that ended infeasible: row multipliers that prove it over the engine's bounds
  // (lpi_get_infeasibility_proof), for the optimizer to check on the model; empty otherwise.
  std::vector<double> farkas;

  // The outside engine and its copy of the problem (released by simplex_free_work).
  LpiSolver *lpi;
  // The statuses handed to the engine and read back from it at each run (simplex_sync), kept
  // with the record so that a search's runs do not allocate and clear them each time.
  std::vector<LpiStatus> engine_col_status, engine_row_status;
};

// The status a nonbasic variable takes where its bounds allow: fixed, else at its finite lower
// bound, else at its finite upper bound, else free.
inline int32_t simplex_resting_status(double lower, double upper, double infinity) {
  if (lower == upper) return kWorkFixed;
  if (lower > -infinity) return kWorkAtLower;
  if (upper < infinity) return kWorkAtUpper;
  return kWorkFree;
}

// A model bound in the work's form: infinite at or beyond the bound infinity of the build.
inline double simplex_work_lower(const SimplexWork *w, double value) {
  return value <= -w->bound_infinity ? -w->infinity : value;
}
inline double simplex_work_upper(const SimplexWork *w, double value) {
  return value >= w->bound_infinity ? w->infinity : value;
}
// The accessors below are read once per variable in every load, status pass and read-back of
// a solve, so they are inline: on LPs of a million columns the calls alone were a tenth of the
// way into the engine and back.

// Column j's model bounds in the work's form, in the model's orientation.
inline void simplex_model_bounds(const SimplexWork *w, int32_t j, double *lower, double *upper) {
  const SolverModel *model = w->model;
  *lower = simplex_work_lower(w, model->lower ? model->lower[j] : 0.0);
  *upper = simplex_work_upper(w, model->upper ? model->upper[j] : w->infinity);
}
// Row i's type ('N' when the model holds no types).
inline char simplex_row_type(const SimplexWork *w, int32_t i) {
  return w->model->con_types ? w->model->con_types[i] : 'N';
}
// Bounds of work variable v (a column in the work's orientation, or a slack) from the model's
// current data.
inline void simplex_var_bounds(const SimplexWork *w, int32_t v, double *lower, double *upper) {
  if (v < w->num_cols) {
    double lo, up;
    simplex_model_bounds(w, v, &lo, &up);
    const bool negated = w->negated[v] != 0;
    *lower = negated ? -up : lo;
    *upper = negated ? -lo : up;
    return;
  }
  const char type = simplex_row_type(w, v - w->num_cols);
  *lower = type == 'N' ? -w->infinity : 0.0;
  *upper = type == 'E' ? 0.0 : w->infinity;
}
// The work's cost of column j (in the work's orientation).
inline double simplex_cost(const SimplexWork *w, int32_t j) {
  const double c = w->model->obj_coef ? w->model->obj_coef[j] : 0.0;
  const double cost = w->obj_scale * w->sense * c;
  return w->negated[j] ? -cost : cost;
}
// Right-hand side b of row i and the coefficient sigma of its slack.
inline double simplex_rhs(const SimplexWork *w, int32_t i) {
  return w->model->rhs ? w->model->rhs[i] : 0.0;
}
inline double simplex_sigma(const SimplexWork *w, int32_t i) {
  return simplex_row_type(w, i) == 'G' ? -1.0 : 1.0;
}

// Calls f(row, value) for each entry of structural column j that the record holds, in the
// model's orientation (a negated column's vector in the work is the negative of these).
template <typename F>
void simplex_for_column(const SimplexWork *w, const SolverModel *model, int32_t j, F f) {
  const int32_t begin = model->col_begin[j];
  for (int32_t k = begin; k < begin + model->col_len[j]; ++k)
    if (std::fabs(model->a_values[k]) > w->zero_tol) f(model->a_rows[k], model->a_values[k]);
}

// Makes the work record of `model` from its current data (and the basis its continuous solution
// holds, when usable), with the bounds, infinity and matrix zero tolerance of `settings`, and
// stores it in model->simplex_work, replacing any earlier one. Returns 0 or 2001 (nothing is
// stored then).
int simplex_build_work(SolverModel *model, const SimplexSettings &settings);
// Frees a record made with new, and its engine. Does nothing for NULL.
void simplex_free_work(SimplexWork *work);

// Stores the solution held in the model's work (values, duals, slacks, reduced costs, basis
// statuses) into the model's LpSolution, which must exist with room for the model's sizes.
void putsolution(SolverModel *model);

// Restarts the model's solve clock and that of its work record.
void simplex_restart_clock(SolverModel *model);

// 1 when the model holds a usable factorized simplex basis, else 0.
int advanced_basis_is_factored(SolverModel *model);

// The model's data with its free rows left out, from the copy its work record keeps
// (SimplexWork::check_copy), made now when it is not current. False when the model holds no
// work record of its sizes, when the free rows are too few to be worth leaving out, or when the
// copy cannot be made: the check then reads the model's rows and columns.
bool simplex_check_columns(const SolverModel *model, CheckColumns *out);

#endif
