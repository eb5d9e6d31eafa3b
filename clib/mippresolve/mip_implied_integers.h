// Implied-integer detection of the MIP presolve. A continuous column that takes whole values in
// every solution whose integer columns are whole (or, in one inequality, at every vertex that an
// optimum may take) can be treated as integer by the rest of the presolve and by branch and
// bound; so can the slack of a row whose columns and right-hand side are all whole. Where a shift
// or a scaling of a column (kind 10 records) or a scaling of a row makes the argument go
// through, and the caller allows it, the transformation is made first.
//
// Two stages: row by row, a row whose only non-integer term is one column (or its slack) marks
// that term when every other coefficient over the term's coefficient and the right-hand side are
// whole; then rows and columns are rated together, so that a column spread over several rows is
// marked when its rows leave it no fractional vertex. The bounds of newly marked columns are then
// rounded inward.
//
// Data: `marks` holds one byte per column followed by one per row (the row's slack); a column's
// mark is 1 for integer and implied-integer columns. `term_counts` holds an int per row (the
// row's non-integer terms). `rating_work` holds 2 (rows + columns) ints: the row ratings, the
// column ratings, a second per-row count and the per-column flags of the columns the second stage
// scaled. The columns' terms fixed at a value (lower == upper) are read as part of the
// right-hand side. Result codes follow mippresolve/mip_removal.h.
#ifndef PRESOLVE_MIP_IMPLIED_INTEGERS_H
#define PRESOLVE_MIP_IMPLIED_INTEGERS_H

#include <cstdint>

#include "mipdata/mip_presolve_context.h"
#include "presolve/lp_presolve_context.h"
#include "presolve/presolve_stack.h"

// Both stages and the rounding of the marked columns' bounds; sets the context's
// implied_int_ran. With allow_transform the columns and rows may be shifted and scaled. Returns
// 0 nothing found or changed, 1 implied integers found or bounds tightened (or a column scaled),
// 2 implied integers found and a column scaled, -1 a marked column has no whole value within its
// bounds, 3 out of memory (a column transformation could not be recorded; the transformations
// made before stay, with their records).
int mippresl_implied_integers(MipPresolveContext *ctx, PresolveStack *stack,
                              const MipPresolveTolerances *settings, PresolveCounters *counters,
                              uint8_t *marks, int32_t *term_counts, int32_t *rating_work,
                              int allow_transform);

// The rating stage alone (nothing for a model with quadratic or nonlinear data). *scaled is set
// when it scaled a column; *status is 0, or 3 when a transformation could not be recorded (the
// stage stops there). Returns how many columns it marked.
int mippresl_implied_integers_by_rows(MipPresolveContext *ctx, PresolveStack *stack,
                                      const MipPresolveTolerances *settings,
                                      PresolveCounters *counters, uint8_t *marks,
                                      int32_t *term_counts, int32_t *rating_work,
                                      int allow_transform, int *scaled, int *status);

#endif
