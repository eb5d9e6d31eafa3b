// The modifiers' patches of the simplex work a model keeps between solves (simplex_work.h). The
// record reads bounds, costs and rows from the model, so a modifier stores its new data first and
// then calls these: they move the nonbasic statuses to the bounds that still exist, so that the
// next simplex run restarts from the old basis (and, where the change allows it, the old
// factorization) instead of building the work again, and set the work's change marks that the
// next run reads.
#ifndef SIMPLEX_SIMPLEX_PATCH_H
#define SIMPLEX_SIMPLEX_PATCH_H

#include <cstdint>

#include "model/solver_work.h"

struct SolverModel;

// Column j's lower bound changed from `old_value` (the model holds the new one). `code` is the
// column's status in the continuous solution (the basis scale: >= 0 basic, -1 lower, -2 upper,
// -3 free; anything else is fitted to the bounds). A column whose lower bound becomes infinite
// while its upper bound is finite is taken into the work negated.
void simplex_patch_lower(SolverModel *model, int32_t j, double old_value, int32_t code);
// Column j's upper bound changed from `old_value`. Returns false when the work holds the column
// negated and the change leaves it without a finite bound on that side: the work cannot hold it
// any more and the caller releases the solver memory.
bool simplex_patch_upper(SolverModel *model, int32_t j, double old_value, int32_t code);
// Marks a change of costs for the next run: every column goes to the engine again. (A bound
// change marks its own column in the patches above.)
void simplex_patch_data_done(SolverModel *model);
// Marks right-hand-side and row-type changes for the next run.
void simplex_patch_rows_done(SolverModel *model);
// Row i changed type: a nonbasic slack takes the status of its new bounds; both marks are set. A
// row the check's copy (SimplexWork::check_copy) left out as free that got a side makes it stale.
void simplex_patch_row_type(SolverModel *model, int32_t i);

// The values of `count` entries of column j changed in place, from `old_values` to the model's
// new ones. The record reads its columns from the model, so it keeps them when every old and new
// value lies above its zero tolerance (the entry was and stays in its column) and the engine
// takes the new values into its matrix (the check's copy is then stale); false otherwise, and
// the caller releases the record.
bool simplex_patch_entries(SolverModel *model, int32_t j, int32_t count, const int32_t *rows,
                           const double *old_values);

// The hooks the work record registers on the model: these patches and simplex_free_work.
extern const SimplexWorkHooks kSimplexWorkHooks;

#endif
