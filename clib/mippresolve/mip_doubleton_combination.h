// Elimination of a column of two active rows, at least one an equation, by adding a multiple of
// the equation (the pivot) to the other row (the target) so that the column cancels there; the
// column is then left with one row and goes to the single-row column reduction, which removes it
// through the equation when its bounds allow. The combination changes no solution of the model
// and writes no record; the removal writes its own. It is made only when the target gets shorter,
// gains no continuous column, does not pass from at most one integer column to several, and no
// new coefficient is tiny or huge; the free slots of both copies must hold the new entries, so
// that nothing is reallocated.
#ifndef PRESOLVE_MIP_DOUBLETON_COMBINATION_H
#define PRESOLVE_MIP_DOUBLETON_COMBINATION_H

#include <vector>

#include "mipdata/mip_presolve_context.h"
#include "presolve/lp_presolve_context.h"
#include "presolve/presolve_stack.h"

// The scratch of the combination, per column; kept by the caller so that a pass allocates once.
struct MipCombineWork {
  std::vector<int> marks;      // -1 a column of the pivot only, k + 2 entry k of the target
  std::vector<int> fills;      // columns the target gains
  std::vector<double> coefs;   // the target's new coefficient per column
  std::vector<int> singleton;  // scratch of the single-row column reduction
};

// Limits of the rows a combination works on.
constexpr int kCombineShortestTarget = 3;  // stored entries of the target, at least
constexpr int kCombinePivotLimit = 50;     // stored entries of the pivot, below
constexpr int kCombineTargetLimit = 500;   // stored entries of the target, below

// Combines on row r0: the last live column of r0 with two active rows is the one eliminated.
// New coefficients in magnitude above zero_tol but below `small` (or from 1e8 up) refuse the
// combination. `allow_slack` goes to the single-row column reduction. Returns 0 nothing changed,
// 1 the combination was made, or a final result of the single-row column reduction (below 0, or
// 3 out of memory), returned after the combination was applied.
int mippre_combine_doubleton_column(MipPresolveContext *ctx, PresolveStack *stack,
                                    const MipPresolveTolerances *settings,
                                    PresolveCounters *counters, int r0, MipCombineWork *work,
                                    double small, int allow_slack);

// Sizes the scratch for the model's columns.
void mippre_size_combine_work(const BbLpData *lp, MipCombineWork *work);

// Adds m times the equation `pivot` to row `target` under the same acceptance rules (shorter,
// no new continuous column, no second integer column for a row of at most one, no tiny or huge
// coefficient, room in both copies, size and class limits). 1 when made, 0 when refused (nothing
// changed then).
int mippre_combine_rows(MipPresolveContext *ctx, const MipPresolveTolerances *settings,
                        PresolveCounters *counters, int pivot, int target, double m,
                        MipCombineWork *work, double small);

#endif
