// The divisibility step of the dual bound pass: an integer column j that the objective prefers
// high (s <= 0) and whose up-locking rows each read a x_j + (a multiple of g) <= b, the other
// columns integer with coefficients in g Z and b - a u (less the fixed columns' share) in g Z,
// can only be held below its upper bound u by whole steps d = g / |a|. Raising j as far as the
// rows allow costs nothing and violates no down-locking row, so some optimum has j at u - k d.
// When every such row gives the same step and u - l = d, j takes only its two bounds and is
// replaced by j = l + d j' with j' a 0-1 column. The mirror case (s >= 0, the down-locking rows
// holding j to whole steps above l) lowers j instead and has some optimum at l or u as well.
//
// With j at one of its two values, its single opposite row r (the one locking it the other way)
// is tightened: read at j's loose value (where r is widest), r must hold whatever the others do;
// at the far value j's term takes D = d |a_rj| more, and the columns whose unit takes less than
// D less the slack, all together too little to matter, leave r at their worst bounds. The
// columns left must be integer with integral bounds: r at the far value then needs one of them
// a unit off its worst bound, which frees what the small columns could take. When r is then
// left with j and one 0-1 column, tight at j's loose value, and j costs nothing, r allows
// exactly one of the two at its far (worst) value: the column's coefficient is cut to D and r
// becomes an equation. The down-lock case never replaces j; in the other a tightened row leaves
// j's replacement to the next visit.
#ifndef PRESOLVE_MIP_DIVISIBILITY_STEP_H
#define PRESOLVE_MIP_DIVISIBILITY_STEP_H

#include "mipdata/mip_presolve_context.h"
#include "presolve/presolve_stack.h"

// For integer column j (s = objective sense times cost) without an equation among its rows;
// `counters` (or null) lose the entries taken out. Returns 0 nothing changed, 1 j was replaced,
// 2 columns were taken out of its opposite row, 3 out of memory.
int mippre_divisibility_step(MipPresolveContext *ctx, PresolveStack *stack,
                             PresolveCounters *counters, const MipPresolveTolerances &tol, int j,
                             double s);

#endif
