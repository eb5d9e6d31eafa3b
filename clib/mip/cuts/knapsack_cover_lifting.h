// Cover extension and lifting: the knapsack cover separator (knapsack_cover_cuts.h) does not
// write the plain cover inequality of the minimal cover it found. It first improves the cover
// (cheaper items replace its largest members, heavier items join as extension members, pairs of
// cheap items replace one member, members fixed at one that are not needed leave), lifts the
// items it set apart, and then writes the lifted extended cover inequality on the row's columns.
//
// In the items' 0/1 variables y the cut reads
//   sum(plain members) y + sum(marked members) alpha y <= (number of plain members) - 1,
// where the plain members weigh at least the full target b (the separator's target plus the
// weights of the tail members: any set that heavy is infeasible) and every marked member weighs
// at least as much as the heaviest plain member (alpha = 1 unless lifted).
#ifndef MIP_KNAPSACK_COVER_LIFTING_H
#define MIP_KNAPSACK_COVER_LIFTING_H

#include "mip/cuts/knapsack_cover_items.h"

struct MipBnbContext;

// Over the plain members (in the cover, no mark): *maxc the largest weight (the first item on
// equal weight) at *pos (-1 none) and *total their total weight.
void cutgen_cover_max_item(const KnapsackItems &it, double *maxc, double *total, int *pos);

// Improves the cover of `it` (in_cover set, marks all 0, cover cost row.cover_cost) for the
// point x (bounds `lower`) and marks the items it sets apart: swaps, extension, pairs (only while
// the estimate is below the minimum violation), extension again, the trim of tail members in
// order of the smallest absolute reduced cost of the context's snapshot, and the lifting of the
// marked members heavier than every plain member when an extension member exists, the estimate
// reaches the minimum violation and every item is a true 0/1 binary. A lifted member m gets
// alpha = k - 1 - u, k the plain members, u + 1 the fewest lightest plain members that weigh at
// least their total less a_m; alpha is kept only above 1, and then *lifted is set.
// `records` and `keys` hold one record per item. *full_target receives b; *rhs_acc loses 1 for
// every replacement, pair and extension. Returns the estimated violation of the cut at x.
double cutgen_extend_cover(MipBnbContext *ctx, KnapsackItems *it, const KnapsackRowMeasures &row,
                           const KnapsackTolerances &tol, const double *x, const double *lower,
                           CutFloatDoubleKey *records, CutFloatKey *keys, double *full_target,
                           int *lifted, double *rhs_acc);

// Writes the cut of the improved cover on the row's columns into idx and coef (room for every
// item), members in item order: +alpha for code j, -alpha for ~j; marked members are written as
// ~j, a flag for the packing-row improvement. Every lower bound l_j != 0 moves alpha l_j into the
// accumulator. *count receives the entry count and *row_weight the sum of |row coefficient|
// over the plain members (row_coef by the items' row_pos). Returns the right-hand side.
double cutgen_build_cover_cut(const KnapsackItems &it, const double *lower, const double *row_coef,
                              double *rhs_acc, int *idx, double *coef, int *count,
                              double *row_weight);

#endif
