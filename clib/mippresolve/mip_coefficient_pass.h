// The coefficient pass of the MIP presolve: rows over integer columns rewritten into equivalent
// rows of smaller and simpler coefficients. A knapsack row sum v y <= g (in the normal form of
// mip_coefficient_pass_work.h) gets weights no larger than g, or the levels 1, q - 1 and q of
// the most items that fit; a covering row sum v y >= g becomes a cardinality row or a row of
// two levels; an integer row loses the excess of weights that can never matter; an equation of
// equal weights near twice the right-hand side becomes a unit row, one whose weights are whole
// multiples of a unit fixes the columns no solution can take. A column that cannot be nonzero
// in a row is fixed. Every rewritten row has exactly the integer points of the old one within
// the columns' bounds, so no record is pushed for it; only the fixings are recorded.
//
// Result codes follow mippresolve/mip_removal.h.
#ifndef PRESOLVE_MIP_COEFFICIENT_PASS_H
#define PRESOLVE_MIP_COEFFICIENT_PASS_H

#include "mipdata/mip_presolve_context.h"
#include "presolve/lp_presolve_context.h"
#include "presolve/presolve_stack.h"

// The presolve level bit that runs this pass in the coefficient stage, after the coefficient
// tightening, and the bound propagation pass (mippresolve/mip_bound_propagation.h) in the bound
// stage. Off by default.
constexpr int kMipLevelCoefficientPasses = 0x100000;

// What the pass carries from one call to the next: the passes completed, after which rows of
// many small weights are no longer sorted.
struct MipCoefficientPassState {
  int passes = 0;
};

// One sweep over the rows in index order. Returns the largest result of its row routines (0, 1
// or 2), 3 out of memory, or -1 when an equation cannot hold. `settings` may be null.
int mippre_coefficient_pass(MipPresolveContext *ctx, PresolveStack *stack,
                            const MipPresolveTolerances *settings, PresolveCounters *counters,
                            MipCoefficientPassState *state);

#endif
