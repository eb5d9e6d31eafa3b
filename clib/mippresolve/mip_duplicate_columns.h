// The duplicate-column pass of the MIP presolve ("dcp"): columns of the same sparsity pattern
// are grouped, the continuous members of a group split into proportional subgroups, whose bounds
// are tightened (mippresolve/mip_parallel_groups.h), whose members of equal cost per unit of
// coefficient are merged into one column (a kind-8 record, mippresolve/mip_merged_columns.h), and
// whose members dominated by a parallel partner are fixed. The integer members go to the integer
// routines (mippresolve/mip_parallel_integers.h).
//
// A dominated column that would have to move to an infinite bound only shows that the model is
// unbounded if it is feasible; the pass then leaves the column, so that the verdict is the
// search's.
#ifndef PRESOLVE_MIP_DUPLICATE_COLUMNS_H
#define PRESOLVE_MIP_DUPLICATE_COLUMNS_H

#include "mipdata/mip_presolve_context.h"
#include "mippresolve/mip_parallel_groups.h"
#include "presolve/lp_presolve_context.h"

// Groups of more single-entry columns than this are left to the single-row column reductions.
constexpr int kMaxSingleEntryGroup = 20;

// The pass over every live column; `prior_calls` counts its earlier calls in this presolve.
// Returns 0 nothing changed, 1 something changed, 3 out of memory, or a negative result of the
// integer routines.
int mipdup_pass_duplicate_columns(MipPresolveContext *ctx, PresolveStack *stack,
                                  const MipPresolveTolerances *settings, PresolveCounters *counters,
                                  int prior_calls);

// The n continuous columns of one pattern group (`list`, rearranged; `room` holds n ints):
// proportional subgroups get their bounds tightened, members of equal cost per unit merged, and
// dominated members fixed; survivors of a subgroup keep their bounds. Returns 0, 1, or 3.
int mipdup_merge_continuous_columns(MipPresolveContext *ctx, PresolveStack *stack,
                                    const MipPresolveTolerances *settings,
                                    PresolveCounters *counters, int n, int *list, int *room,
                                    const MipDuplicateWork &work);

// The bounds of y = x_t + f x_g (-1e30 and 1e30 for an infinite side) into *lo and *up.
void mipdup_merged_bounds(const MipPresolveContext *ctx, int g, int t, double f, double *lo,
                          double *up);

// Continuous column g (coefficients and cost f times t's) merged into t, which carries
// y = x_t + f x_g from now on (a kind-8 record). 1, or 0 when the record could not be pushed
// (nothing changed).
int mipdup_merge_continuous_pair(MipPresolveContext *ctx, PresolveStack *stack,
                                 PresolveCounters *counters, int g, int t, double f);

// The dominance fixings among `count` parallel columns sorted by cost per unit (keys, with
// coefs[k] the coefficient record k's key divides its cost by): a member whose rows imply one of
// its bounds takes over a partner's share where that is cheaper, and the partner goes to its
// bound (integer members: through their integer bounds, partners of ratio +-1 only; a target at
// an infinite bound is left). Returns 0, or 3 out of memory; *changed is set by a fixing.
int mipdup_fix_dominated_members(MipPresolveContext *ctx, PresolveStack *stack,
                                 const MipPresolveTolerances *settings, PresolveCounters *counters,
                                 int count, const ColumnKey *keys, const double *coefs,
                                 bool integer, bool *changed);

// Whether column j's coefficients are a multiple of the head h's, both of the same pattern: each
// coefficient within 10 coef_tol of the multiple, relative to the largest coefficient of its
// column (tiny coefficients are not taken as parallel whatever their ratio). *ratio receives
// a_h / a_j.
bool mipdup_parallel_columns(const BbLpData *lp, int h, int j, double coef_tol, double *ratio);

#endif
