// Starting bases: the routine that installs a caller's basis into a model (its continuous
// solution and, when one is kept, its simplex work record), behind ZKloadBasis, ZKreadBasis and
// ZKreadVarStartPoint, for the library's own callers.
//
// Basis status codes, one per column and one per row (a row takes the status of its slack):
// 0 or more basic (the value is not used: basic positions are handed out in order), -1 at the
// lower bound, -2 at the upper bound (not for rows), -3 free at zero, -4 superbasic.
#ifndef DISPATCH_BASIS_INSTALL_H
#define DISPATCH_BASIS_INSTALL_H

#include <cstdint>

struct SolverModel;

// The rows a basis of `model` covers: its rows, plus the cut pool's rows while a MIP search has
// them appended.
int32_t basis_row_count(const SolverModel *model);

// Installs the statuses `col_status` (n) and `row_status` (basis_row_count) as the model's
// starting basis. A missing array (while there are columns, or rows) discards the loaded basis
// instead: the solver work goes, the basis status becomes 13 and a basic optimal primal
// solution becomes merely optimal; the result is 0.
//
// Every load frees the child working model and its presolve record. With a simplex work record
// the statuses become its starting basis (2043 / 2045 for an invalid column / row status, 2044
// with the solver work freed when the number of basic statuses is not the row count). The
// statuses are then copied into the continuous solution (made when missing) and tested against
// the bounds: 2042 for a status the bounds do not allow, 2015 for a status no variable can take,
// 2044 when the basic statuses do not number the rows (accepted for quadratic and nonlinear
// models while ZK_IPARAM_NLP_SOLVE_AS_LP is 0). An accepted basis has basis status 14; a
// refusal while copying leaves basis status 13 (the solution holds no half-copied basis), and
// every refusal marks the work's basis invalid, so that the next run starts from the slacks.
// Last, an external solver's task receives the accepted basis.
int load_install_basis(SolverModel *model, const int32_t *col_status, const int32_t *row_status);

#endif
