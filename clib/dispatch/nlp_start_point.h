// The start-point procedure of the local nonlinear solver: before the nonlinear library runs, a
// start point computed from linear programs built out of the model itself, left in the primal
// values of the model's continuous solution. Models without nonlinear parts are left alone, and
// a model whose nonlinear part is determined by its linear rows is solved outright by one linear
// program and back-substitution. Any other model gets elastic columns on its nonlinear rows, the
// elastic linear program is solved and the infeasibility reduction (nlp_infeasibility.h) improves
// the point; the elastic columns go again before the procedure returns.
#ifndef DISPATCH_NLP_START_POINT_H
#define DISPATCH_NLP_START_POINT_H

#include <vector>

#include "zunka.h"

// Status codes of the procedure.
constexpr int kStartPointReady = 100;
constexpr int kStartPointNoVerdict = 1;
constexpr int kStartPointNotEvaluable = 2;
constexpr int kStartPointIterationLimit = 3;
constexpr int kStartPointUnbounded = 4;
constexpr int kStartPointInfeasible = 5;
constexpr int kStartPointFailure = 6;
constexpr int kStartPointOutOfMemory = 7;
constexpr int kStartPointInterrupted = 8;
constexpr int kStartPointTimeLimit = 9;

// Column flags of the nonlinearity marks.
constexpr char kNonlinearInRow = 2;
constexpr char kNonlinearInObjective = 4;

// Which columns are nonlinear where: flags per column (kNonlinearInRow, kNonlinearInObjective),
// the number of marked columns and of rows with nonlinear entries.
struct NlpMarks {
  std::vector<char> flags;
  int marked = 0;
  int nonlinear_rows = 0;
};

// Columns that a single linear row defines: `defining_rows` lists rows (from 1) in the order of
// pairing, `var_of_row` gives per row the paired column (from 1, 0 none), `row_of_var` per
// column -1 (no candidate), 0 (candidate without row) or r + 1 for row r. `determined` is 1 when
// the nonlinear part of the model is determined by the pairs.
struct DefinedVars {
  std::vector<int> defining_rows;
  std::vector<int> var_of_row;
  std::vector<int> row_of_var;
  int determined = 0;
};

// The column additions and deletions of the exported layer, which sits above this one: the
// elastic columns go in and out through them. The exported layer installs them whenever it
// makes an environment; until then no elastic columns are added.
struct NlpColumnEdits {
  decltype(&ZKaddVariables) add_cols;
  decltype(&ZKdeleteVariables) delete_cols;
};
void ctrylle_install_column_edits(const NlpColumnEdits *edits);

// Runs the procedure on `model`. On return *status holds a code above, *done is -1 (the model
// has no nonlinear parts), 1 (the procedure settled the solve: verdict or solution in the
// continuous solution) or 0 (a start point is left in the primal values), and *bad_row the row
// (from 1) whose evaluation failed, 0 none. `start` is the attempt's start point (NULL none),
// `attempt` the solve attempt (0 the first). A caller's own model is only read while the
// procedure runs, on a working copy (nlp_start_point_work.h); it receives the continuous
// solution and the coefficients at its nonlinear positions. Returns 0 or the error of a
// sub-solve or allocation.
int ctrylle_start_point(SolverModel *model, const double *start, int *status, int *done,
                        int *bad_row, int attempt);

// Maps a linear sub-solve's status and error into *status (the table of the codes above).
void ctrylle_map_status(int lp_status, int error, int *status);
// Fills the nonlinearity marks of `model`.
void mark_nlp(const SolverModel *model, NlpMarks *marks);
// Pairs free, costless columns with the single unpaired row in which each occurs (linearly),
// over the columns before the last `skip_last`, and decides whether the model is determined.
void ctrylle_find_defined_vars(const SolverModel *model, int skip_last, const NlpMarks &marks,
                               DefinedVars *defined);
// Sets every matrix coefficient at a nonlinear position to 1 (not for models with quadratic
// terms).
void ctrylle_unit_nonlinear_coefs(SolverModel *model);
// Computes the paired columns of x from their defining rows, the last pair first. row_value (m
// doubles) receives the rows' values less their right-hand sides. *result is 0 on success, 1
// when a column cannot be computed (no coefficient, or a linear row driving it out of its
// bounds), or k + 2 when the row numbered k (from 1) cannot be evaluated. Returns 0 or 2001.
int ctrylle_back_substitute(SolverModel *model, double *row_value, double *x,
                            const DefinedVars &defined, int *result);
// Appends the elastic columns of the nonlinear rows in one addition: two for an E row (+1 and
// -1), one for L (-1) and for G (+1), none for N; each costs |penalty| (negated for a
// maximisation), bounds 0 and infinity. The integer solution and the nonlinear row pattern are
// kept through the addition. *added receives the number of columns.
// Returns 0 or the error of the addition.
int ctrylle_add_elastic_vars(SolverModel *model, double penalty, int *added);
// Deletes the last `count` columns, keeping the start point, the integer solution and the
// nonlinear row pattern. Returns 0 or the error of the deletion.
int ctrylle_delete_elastic_vars(SolverModel *model, int count);
// Sets the dual and the slack of every defining row to 0.
void ctrylle_clear_defining_rows(const DefinedVars &defined, double *duals, double *slacks);

#endif
