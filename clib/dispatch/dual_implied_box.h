// The dual simplex of a presolved LP inside the box its rows imply.
#ifndef DISPATCH_DUAL_IMPLIED_BOX_H
#define DISPATCH_DUAL_IMPLIED_BOX_H

#include "dispatch/solve_request.h"

struct SolverModel;

// Solves `model` (a presolved working model, quiet, without a presolve of its own) by the dual
// simplex with every column boxed by the bounds its rows imply, widened so far that no point
// satisfying the rows reaches them (an integer column's are rounded to integers first, which can
// cut a fractional optimum off): a boxed column is dual feasible at either bound, which spares
// the dual most of its first phase. The columns' own bounds are then restored. An optimal basis
// whose nonbasic columns all rest on bounds of their own is optimal for the model as it stands
// and is kept; any other end is settled by the primal simplex from the reached basis, so the
// answer, its status and any certificate are those of the model as it stands. Returns what
// dispatch_solve returns; the counts are those of the solves run, the method word the dual's.
int dual_solve_in_implied_box(SolverModel *model, const SolveRequest &request);

#endif
