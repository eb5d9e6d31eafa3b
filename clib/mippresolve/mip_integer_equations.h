// Bound tightening of the MIP presolve from the divisibility of integral equations. An equation
// whose columns are all integer, with whole coefficients and a whole right-hand side, is written
// over columns shifted to start at 0 (a column whose coefficient has the wrong sign is
// complemented) as c_1 y_1 + ... + c_n y_n = B with whole c_k >= cmin >= 2 and B >= 1. A term
// whose coefficient lies between q (cmin - 1) and q cmin counts as q units of weight between
// cmin - 1 and cmin, so terms of that kind alone can only sum to a B that some whole number of
// units N meets with B / cmin <= N <= B / (cmin - 1). When B lies in a gap of these sums, the one
// term not of that kind must take part, and its least and greatest counts that leave the rest
// outside a gap become its bounds. A two-term equation in such a gap gets the largest count of
// its larger term that the other term can complete exactly.
//
// The arithmetic is 64-bit; a row whose shifted right-hand side or terms leave the int range is
// left alone. Only integer bounds move (with their double bounds and the rows' sums); nothing is
// removed and nothing is recorded, as a tightened bound needs no undo.
#ifndef PRESOLVE_MIP_INTEGER_EQUATIONS_H
#define PRESOLVE_MIP_INTEGER_EQUATIONS_H

#include <cstdint>
#include <vector>

#include "mipdata/mip_presolve_context.h"

// One term of an equation in the shifted form, kept between rows so that a sweep allocates once.
struct MipEquationTerm {
  int64_t c;          // the whole coefficient, positive
  int64_t r;          // the column's integer range U - L
  int col;            // the column
  bool complemented;  // y = U - x rather than x - L
};

// Sweeps every live linear equation of the working copy whose classes admit it and tightens the
// bounds of one column each, as the file's note says. `sign` is +1.0 or -1.0: the equation is
// read as written or negated (so that a row of negative coefficients and right-hand side is
// handled by the second call). `terms` is the caller's scratch. Returns 1 when a bound moved,
// else 0.
int mippre_integer_equation_bounds(MipPresolveContext *ctx, std::vector<MipEquationTerm> *terms,
                                   double sign);

#endif
