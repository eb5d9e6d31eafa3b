// The modifiers' patches of the simplex work a model keeps between solves (simplex_work.h):
// bound, right-hand-side, cost and row-type changes are written straight into the work, and the
// nonbasic statuses are moved to the bounds that still exist, so that the next simplex run
// restarts from the old basis (and, where the change allows it, the old factorization) instead
// of building the work again. Each patch sets the work's change marks that the next run reads.
//
// Bounds reach the work as the work's build takes them: a bound at or beyond the simplex's
// bound infinity (ZK_DPARAM_LP_BNDINF) is held as plus or minus the work's infinity, so a
// patched work and one built afresh from the changed model agree.
#ifndef SIMPLEX_SIMPLEX_PATCH_H
#define SIMPLEX_SIMPLEX_PATCH_H

#include <cstdint>

#include "model/solver_work.h"

struct SolverModel;

// New lower bound `value` of column j. `code` is the column's status in the continuous solution
// (the basis scale: >= 0 basic, -1 lower, -2 upper, -3 free; anything else is fitted to the
// bounds). A column whose lower bound becomes infinite while its upper bound is finite is taken
// into the work negated.
void simplex_patch_lower(SolverModel *model, int32_t j, double value, int32_t code);
// New upper bound of column j. Returns false when the work holds the column negated and the
// change leaves it without a finite bound on that side: the work cannot hold it any more and
// the caller releases the solver memory.
bool simplex_patch_upper(SolverModel *model, int32_t j, double value, int32_t code);
// Marks bound changes for the next run.
void simplex_patch_bounds_done(SolverModel *model);
// New right-hand side of row i (both marks set).
void simplex_patch_rhs(SolverModel *model, int32_t i, double value);
// New cost of column j (data-changed mark set).
void simplex_patch_cost(SolverModel *model, int32_t j, double value);
// Marks right-hand-side and row-type changes for the next run.
void simplex_patch_rows_done(SolverModel *model);
// Row i changed type from `old_type` to `new_type`: its slack is rebuilt (bounds, coefficient,
// nonbasic status) and both marks are set.
void simplex_patch_row_type(SolverModel *model, int32_t i, char old_type, char new_type);

// The hooks the work record registers on the model: these patches and simplex_free_work.
extern const SimplexWorkHooks kSimplexWorkHooks;

#endif
