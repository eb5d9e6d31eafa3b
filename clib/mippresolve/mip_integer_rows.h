// The integer-row pass of the MIP presolve ("sp4"): one sweep over the rows of a few structural
// classes (binary knapsacks, mixed rows, continuous rows, all-integer rows, rows of one integer
// and several continuous columns), each classified by the divisors of its coefficients. A row
// with a fractional coefficient on an integer column, and every equation, offer their column of
// two active rows to the row combination (mippresolve/mip_doubleton_combination.h); an equation
// with one or two continuous columns and other terms tightens the bounds of its two continuous
// columns from the range the other terms leave them, and, when the caller asks, an equation of
// two continuous columns and a whole right-hand side offers them to the merge of opposite
// columns (mippresolve/mip_continuous_merge.h); when they do not merge and the equation has one
// integer column besides them, every other row that holds the pair in the same ratio loses it
// through a combination with the equation. Columns marked implied integer count as
// integer in the classification; the bound step reads every column without an integer index.
// Rows changed in the sweep are not visited again in it.
#ifndef PRESOLVE_MIP_INTEGER_ROWS_H
#define PRESOLVE_MIP_INTEGER_ROWS_H

#include "mippresolve/mip_doubleton_combination.h"

// New bounds of the continuous columns lie within this magnitude.
constexpr double kIntegerRowBoundLimit = 10000;

// Returns 0 nothing changed, 1 a combination changed a row (bound changes alone report nothing),
// or a final result of the combination or the merge (below 0, or 3 out of memory). `allow_slack`
// goes to the single-row column reduction; `merge_pairs` lets the merge run.
int mippre_pass_integer_rows(MipPresolveContext *ctx, PresolveStack *stack,
                             const MipPresolveTolerances *settings, PresolveCounters *counters,
                             MipCombineWork *work, int allow_slack, int merge_pairs);

#endif
