// The LP presolve driver: builds the working copy of a model, runs the reduction passes in
// rounds until none changes anything, records every reduction on a PresolveStack and hands
// the result to the reduced-model builder.
#ifndef PRESOLVE_LP_PRESOLVE_H
#define PRESOLVE_LP_PRESOLVE_H

#include "presolve/lp_presolve_context.h"
#include "presolve/presolve_stack.h"

struct SolverModel;

// Pass bits of the level.
constexpr int kPassSingletons = 2;
constexpr int kPassBounds = 4;
constexpr int kPassDualBounds = 8;
constexpr int kPassElimination = 16;
constexpr int kPassDuplicateColumns = 32;
constexpr int kPassDuplicateRows = 64;

// Pass results: 0 nothing changed, 1 changed, 2 changed and worth repeating, 3 out of memory,
// -1 infeasible, -2 unbounded; the column pass reports an unbounded column by a value below
// minus the number of columns.
constexpr int kPassNoChange = 0;
constexpr int kPassChanged = 1;
constexpr int kPassRepeat = 2;
constexpr int kPassNoMemory = 3;
constexpr int kPassInfeasible = -1;
constexpr int kPassUnbounded = -2;

// The reductions the driver runs, one entry per pass. The builder returns 0 when nothing
// needs building, 1 with the reduced model set, 2 when every column was removed, -2 when the
// objective could not be evaluated at the removed columns, or 3 when memory ran out.
struct GenprePasses {
  int (*row_pass)(LpPresolveContext *ctx, PresolveCounters *counters, int first_round, int final,
                  int doubleton, int *doubleton_acted);
  int (*column_pass)(LpPresolveContext *ctx, PresolveCounters *counters, int first_round);
  int (*forcing_rows)(LpPresolveContext *ctx, PresolveCounters *counters);
  int (*fix_forced_columns)(LpPresolveContext *ctx, PresolveCounters *counters);
  int (*dual_bounds)(LpPresolveContext *ctx, PresolveCounters *counters);
  int (*duplicate_rows)(LpPresolveContext *ctx, PresolveCounters *counters);
  int (*duplicate_columns)(LpPresolveContext *ctx, PresolveCounters *counters);
  int (*elimination)(LpPresolveContext *ctx, PresolveCounters *counters, int restricted,
                     int fill_limit, int *infeasible);
  int (*quadratic_substitution)(LpPresolveContext *ctx, PresolveCounters *counters);
  int (*build_reduced_model)(LpPresolveContext *ctx, PresolveCounters *counters,
                             SolverModel **reduced);
};

// The passes in use: the row, column, bound, dual, duplicate and elimination passes
// (presolve/lp_passes.h), the quadratic substitution (presolve/lp_quadratic_terms.h) and the
// reduced-model builder (presolve/lp_reduced_model.h).
const GenprePasses &genpre_passes();
// Installs other passes (tests); NULL puts the default table back.
void genpre_set_passes(const GenprePasses *passes);

// Presolve statuses.
constexpr int kPresolveNoModel = 0;
constexpr int kPresolveReduced = 1;
constexpr int kPresolveSolved = 2;
constexpr int kPresolveInfeasible = -1;
constexpr int kPresolveUnbounded = -2;
constexpr int kPresolveNotEvaluable = -3;

// Presolves `model` (LP data loaded) onto the zeroed `stack`, which the caller owns and frees.
// `level` holds the pass bits (0: no pass), `fill_limit` the elimination's fill limit; the log
// goes through the model's log callback when `print_level` > 0; `time_limit` in seconds
// (negative: none). basis_mode 0 carries the model's basis along, 2 carries none but selects
// the basis-keeping bound pass, any other value neither. With `keep_going` a reduced model is
// built even after infeasibility or unboundedness was found; with `linear` the model is read
// as linear (zero coefficients dropped). *status as in kPresolve...; *reduced the reduced
// model or null. Returns 0, or 2001, 2015, 2017 (time limit), 2023 (stopped by the progress
// callback), or a query's error code.
int genpre_presolve(SolverModel *model, SolverModel **reduced, PresolveStack *stack, int level,
                    int fill_limit, int print_level, double time_limit, int *status, int basis_mode,
                    int keep_going, int linear);

#endif
