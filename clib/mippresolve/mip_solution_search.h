// The MIP presolve's search for a first integer point of the model as loaded, before its rounds,
// without branching: when every column is fixed or locked one way only (every row that holds it
// limits it from the same side, so that one of its bounds is always the safe one), the bound and
// repair heuristic builds a point. Every column starts at its safe bound; a column without a
// finite safe bound and without a cost that keeps it there is placed as far towards 0 as its rows
// allow; then the columns whose cost favours their other bound move towards it, best gain per unit
// first (ties: the column in more rows first when moving up, in fewer when moving down), each as
// far as its rows allow, integer columns in whole steps.
//
// The search only reads the working copy. The point it builds is a candidate: the caller checks it
// against the caller's model before it uses it.
#ifndef PRESOLVE_MIP_SOLUTION_SEARCH_H
#define PRESOLVE_MIP_SOLUTION_SEARCH_H

#include <vector>

#include "mipdata/mip_presolve_context.h"

// Values at or beyond which a bound counts as infinite in the search.
constexpr double kSearchInfinity = 1e28;

// Builds the candidate point of the working copy into *x (one value per column) and its
// objective, the constant of the working copy included, into *objective. Returns 1 when it built
// one; 0 when the model has no integer column, a column is locked both ways, a column would have
// to move to an infinite bound, or no point was found.
int mippre_find_solution(const MipPresolveContext *ctx, const MipPresolveTolerances &tol,
                         std::vector<double> *x, double *objective);

#endif
