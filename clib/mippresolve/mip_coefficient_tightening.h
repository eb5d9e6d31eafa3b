// Coefficient tightening of the integer columns of the MIP presolve. In a <= or >= row whose
// other terms have a finite activity bound on the row's worst side, the coefficient of an integer
// column (and with it the right-hand side, when the rule works at a nonzero bound of the column)
// is changed so that the row becomes tight at one end of the column's range: the row keeps its
// meaning at that end, and at every other whole value of the column both the old and the new row
// are redundant. So no point of the model is lost or gained and nothing is recorded. Equations,
// free rows, nonlinear rows and the rows whose class rests on unit coefficients (1, 3, 4, 15, 22,
// 28) are left alone.
//
// Written as a <= row a x + rest <= b (a >= row is negated), with M the largest activity of the
// rest and d = b - M, the rules are, for x in [l, u]:
//   at the lower bound (v = d - a l > a): a < 0 gives min(v, 0); a >= 0 with u finite and
//     v > a (u - l) gives max(a, v / (u - l));
//   at the upper bound (w = a u - d < a): a > 0 gives max(w, 0); a <= 0 with l finite and
//     a (u - l) > w gives min(a, w / (u - l)).
// The right-hand side moves by (a' - a) times the bound the rule used.
#ifndef PRESOLVE_MIP_COEFFICIENT_TIGHTENING_H
#define PRESOLVE_MIP_COEFFICIENT_TIGHTENING_H

#include <vector>

#include "mipdata/mip_presolve_context.h"
#include "presolve/lp_presolve_context.h"

// Results of mippre_tighten_integer_coefficients.
constexpr int kCoefficientsUnchanged = 0;
constexpr int kCoefficientsChanged = 1;
constexpr int kCoefficientsZeroed = 2;  // at least one coefficient became 0 (its entry a free slot)

// Whether the coefficient a of a row of class row_class may become *proposal, which the test may
// damp (a large step of a small coefficient is cut to one that keeps the row's scale) or round to
// 0 (below the zero tolerance). A small nonzero proposal, a step too small to matter and a large
// proposal that is not much below a are refused.
bool mippre_accept_coefficient(double a, double *proposal, int row_class,
                               const MipPresolveTolerances &tol);

// A column x in [0, u] tied to a binary z by the two-entry rows x >= r z and x <= v z (0 < r <= v):
// x is 0 or at least r, and x is 0 whenever z is.
struct MipVariableBoundPair {
  int z, x;
  int lower_row, upper_row;  // x >= r z and x <= v z
  double ratio;              // r
};

// The pairs of the working copy's live two-entry rows of right-hand side 0, in row order of
// their lower rows.
std::vector<MipVariableBoundPair> mippre_variable_bound_pairs(const MipPresolveContext *ctx,
                                                              double zero_tol);

// The same idea for the other inequality rows of such an x (without damping and class filter): a
// row that x helps only when it is nonzero needs from x no more than its smallest nonzero value r
// gives, so x's coefficient shrinks to that; a row that holds with x at 0 whatever the others do
// is redundant while z is 0, so z's coefficient takes the room up (the right-hand side moves with
// it). Returns the codes of mippre_tighten_integer_coefficients.
int mippre_tighten_vb_coefficients(MipPresolveContext *ctx, const MipPresolveTolerances *settings,
                                   PresolveCounters *counters);

// The variable-bound columns' rules first, then one sweep over the integer columns in the order
// of the integer list: for each live column of unequal bounds the rules at its lower bound over
// its rows, then those at its upper bound. A changed row is flagged stale and its class becomes
// kRowMixed; a coefficient that becomes 0 leaves a free slot in both copies and lowers the
// column's and the model's counts. `settings` may be null (the defaults).
int mippre_tighten_integer_coefficients(MipPresolveContext *ctx,
                                        const MipPresolveTolerances *settings,
                                        PresolveCounters *counters);

#endif
