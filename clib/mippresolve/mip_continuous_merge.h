// The merge of two continuous columns that enter an equation and the objective only through their
// difference. Each column is one-sided with a whole finite bound and is read from that bound
// (oriented: y = x - lower, or y = upper - x); when their oriented coefficients in the equation
// and their oriented costs are opposite, and every other row of each restricts its column only
// from the side away from its bound and holds whatever its other columns do while the column
// sits at its bound (and holds no entry of the partner), the pair is replaced by one column free
// below that stands for y_kept - y_removed: the removed column's other rows move onto the kept
// one with the sign that reads the difference's negative part. The reduced model is then a
// relaxation whose every point the postsolve splits (a merged-column record) into a point of the
// original with the same objective, and every point of the original has its image in it.
//
// The kept column is marked implied integer only when the equation makes the difference whole:
// its other columns are integer with coefficients that are whole multiples of the pair's
// coefficient, and so is the right-hand side.
#ifndef PRESOLVE_MIP_CONTINUOUS_MERGE_H
#define PRESOLVE_MIP_CONTINUOUS_MERGE_H

#include "mipdata/mip_presolve_context.h"
#include "presolve/lp_presolve_context.h"
#include "presolve/presolve_stack.h"

// The presolve level bit that lets the integer-row pass merge. Off by default: on the public
// MIPLIB files the merges changed only pk1, whose search then found a worse incumbent within the
// same node limit.
constexpr int kMipLevelContinuousMerge = 0x1000;

// Tries the merge on equation r0 (the caller has found two continuous columns in it and a whole
// right-hand side). Returns 0 no merge, 1 merged (both copies of the matrix rebuilt), 3 when a
// record could not be pushed (a shift made before stays).
int mippre_merge_continuous_pair(MipPresolveContext *ctx, PresolveStack *stack,
                                 const MipPresolveTolerances *settings, PresolveCounters *counters,
                                 int r0);

#endif
