// What the duplicate-column reductions of the MIP presolve share: the record of two parallel
// columns merged into one (kind 8, replayed by mippresolve/mip_postsolve.h), the sort keys of
// parallel columns with their two orders, and the test that tells whether a column's own bounds
// can ever bind, given what its rows imply.
//
// A merge keeps column t carrying y = x_t + f x_g, where g's coefficients are f times t's; the
// record holds both columns' bounds from before the merge, so that the postsolve can split y
// back within them.
#ifndef PRESOLVE_MIP_MERGED_COLUMNS_H
#define PRESOLVE_MIP_MERGED_COLUMNS_H

#include "mipdata/mip_presolve_context.h"
#include "presolve/presolve_stack.h"

// The sort record of a parallel column: its index, its place in the caller's list, its key.
struct ColumnKey {
  int column;
  int position;
  double key;
};

// Keys within this distance compare equal.
constexpr double kColumnKeyTol = 1e-10;

// 1 when a's key exceeds b's by more than kColumnKeyTol, -1 when it is smaller by more, else 0.
int mipdup_compare_key(const ColumnKey &a, const ColumnKey &b);
// The same on the keys; equal keys are ordered by column index (1, -1 or 0).
int mipdup_compare_key_index(const ColumnKey &a, const ColumnKey &b);

// Sorts `count` records ascending by mipdup_compare_key (equal keys in no fixed order).
void mipdup_sort_keys(ColumnKey *keys, int count);

// Pushes the record of column g merged into column t with factor f: the ints g, t, `third` (its
// complement -1 - third when `complement` is set, as integer merges write it) and 8, the doubles
// lower[g], upper[g], lower[t], upper[t] and f; marks both columns recorded in the stack's
// col_marks. Returns 1, or 0 when the stack cannot grow (nothing pushed then).
int mipdup_record_merged_columns(int g, int t, int third, int complement, double f,
                                 const double *lower, const double *upper, PresolveStack *stack);

// What a column's rows imply about it.
struct MipBoundRedundancy {
  int lower_needed = 0;  // 1: the lower bound is finite and no row implies it
  int upper_needed = 0;
  double implied_lower = 0;  // the tightest lower bound its rows imply (its own when none)
  double implied_upper = 0;
};

// The bounds column j's live rows imply through their activity sums (stale rows are recomputed
// first), and whether its own bounds may bind. A row implies a bound only when every other term
// of the side it is read from is finite; a bound whose product with the coefficient reaches
// 1e16 never implies the other side.
MipBoundRedundancy mipdup_bound_redundancy(MipPresolveContext *ctx, int j);

#endif
