// The two-row reduction of the dual bound pass: an integer column j in exactly two rows, one that
// raising it can violate and one that lowering it can violate. In the test row T, with j moved
// one unit off its bound towards T's limit and every other column at its lower bound, T is
// violated; so wherever j is off that bound, some column that relaxes T is at least one unit
// above its lower bound. When every such column is integer and relaxes the other row B as well,
// it relaxes B by at least m, the smallest of their coefficients' magnitudes in B, and j needs
// to cover at most B's worst excess less m: j's bound moves to where it does, as far as the
// objective lets it (j towards its cheap side). Each row is the test row once, T = the first row
// in column order, then the second.
//
// When m already covers B's worst excess with j at its cheap bound, j could be fixed there; that
// case is left alone (the bound stays), as its derivation leaves the two orders in doubt.
#ifndef PRESOLVE_MIP_TWO_ROW_INTEGERS_H
#define PRESOLVE_MIP_TWO_ROW_INTEGERS_H

#include <vector>

#include "mipdata/mip_presolve_context.h"

// For integer column j with s = objective sense times cost; `marks` holds one zero int per
// column and is zero again on return. Returns whether a bound of j moved.
bool mippre_two_row_integer_bounds(MipPresolveContext *ctx, int j, double s,
                                   std::vector<int> *marks);

#endif
