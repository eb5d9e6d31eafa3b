// The divisibility step of the dual bound pass: an integer column j that the objective prefers
// high (s <= 0) and whose up-locking rows each read a x_j + (a multiple of g) <= b, the other
// columns integer with coefficients in g Z and b - a u (less the fixed columns' share) in g Z,
// can only be held below its upper bound u by whole steps d = g / |a|. Raising j as far as the
// rows allow costs nothing and violates no down-locking row, so some optimum has j at u - k d.
// When every such row gives the same step and u - l = d, j takes only its two bounds and is
// replaced by j = l + d j' with j' a 0-1 column.
#ifndef PRESOLVE_MIP_DIVISIBILITY_STEP_H
#define PRESOLVE_MIP_DIVISIBILITY_STEP_H

#include "presolve/mip_presolve_context.h"
#include "presolve/presolve_stack.h"

// For integer column j (s = objective sense times cost) without an equation among its rows.
// Returns 0 nothing changed, 1 j was replaced, 3 out of memory.
int mippre_divisibility_step(MipPresolveContext *ctx, PresolveStack *stack,
                             const MipPresolveTolerances &tol, int j, double s);

#endif
