// The row divisor pass of the MIP presolve, over rows whose columns are all integer with whole
// coefficients: the activity of such a row is a multiple of the common divisor g of its
// coefficients at every integer point, so an inequality's right-hand side is rounded inward to a
// multiple of g (a G row up, an L row down), an equation whose right-hand side is no multiple
// cannot hold, and, when the caller asks, a row with g >= 2 is divided by g. Columns marked only
// implied integer are not read as integer here: some marks hold only at the vertices an optimum
// may take, and a rounded right-hand side must hold at every integer point.
#ifndef PRESOLVE_MIP_ROW_DIVISORS_H
#define PRESOLVE_MIP_ROW_DIVISORS_H

#include <cstdint>

#include "mipdata/mip_presolve_context.h"
#include "presolve/lp_presolve_context.h"
#include "presolve/presolve_stack.h"

// The presolve level bit that runs the pass in the MIP presolve's row slot. Off by default: on
// the public MIPLIB files the rounded right-hand sides changed the search of arki001 for the
// worse (more simplex iterations within the same node limit) and helped none.
constexpr int kMipLevelRowDivisors = 0x800;

// Divisors of 10^5 and beyond are not divided out.
constexpr int kRowDivisorLimit = 100000;

// Visits every live linear row. `divisors` (one int per row, or null) receives each live row's
// integer divisor when all its columns are integer with whole coefficients, 0 for every other
// row. With `rescale` non-zero a row of divisor g >= 2 (below kRowDivisorLimit) is divided by g
// in both copies, its sums recomputed, and an all-integer equation of divisor 1 tries the unit
// rule: when every entry but one column u (of coefficient magnitude 1, or continuous) is an
// integer column whose coefficient is a multiple of d >= 2 and so is the right-hand side, u is
// written d u' (a kind 10 record) and the row divided by d; an integer u whose bounds then meet
// is fixed and removed. An equation with one continuous column tries the unit rule whatever
// `rescale` says. With `integral_only` clear and `rescale` positive, a row of at most one
// continuous column (none in an inequality) is divided by the decimal divisor of its
// coefficients when that makes them whole and moderate. Returns 0 nothing changed, 1 a
// right-hand side was rounded, a row divided or a column fixed, -1 - i when the integral
// equation i cannot hold, 3 when a record could not be pushed (changes made before stay).
int mippre_row_divisor_pass(MipPresolveContext *ctx, PresolveStack *stack,
                            PresolveCounters *counters, int32_t *divisors, int integral_only,
                            int rescale);

// The equations' part of the pass alone, which changes nothing and runs whatever the level: -1 - i
// when row i is an equation of integer columns with whole coefficients whose right-hand side is
// no multiple of their common divisor (2x + 4y = 1), so that no integer point meets it; else 0.
int mippre_integral_equation_check(MipPresolveContext *ctx);

#endif
