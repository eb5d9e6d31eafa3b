// Basis algebra on the simplex basis a model keeps factorized after a solve: solves with the
// basis matrix and its transpose, and pivoting columns out of the basis. The exports built on
// them (ZKdoBTRAN, ZKdoFTRAN, ZKdoPivotOut) are declared in zunka.h.
//
// B is the basis of [A I] in the model's own, unscaled rows: the column of position p is the
// matrix column of a basic column j, or the unit vector e_i when the slack of row i (b - a x) is
// basic there. Positions are those of the work record (simplex_work.h), the engine's pivot rows:
// the variable at position p is work->basic[p]. While a MIP search has the cut pool's rows
// appended to the model, they are rows of the basis too: indices at or beyond the model's own
// rows name cut rows.
#ifndef SIMPLEX_SIMPLEX_BASIS_H
#define SIMPLEX_SIMPLEX_BASIS_H

#include <cstdint>

struct SolverModel;

// The number of basis positions (the work's rows) when the model holds a factorized basis, its
// continuous solution holds that basis, and no solve runs on it; else 0.
int32_t simplex_basis_size(SolverModel *model);

// y with y'B = r': on entry `vector` holds r over the basis positions, on return y over the
// rows (simplex_basis_size entries). Returns 0, 2009 without a factorized basis, 2001 or 2015.
int advanced_dense_btran(SolverModel *model, double *vector);
// The work of ZKdoBTRAN for the library's own callers: y with y'B = r' for r given by in_count
// entries (in_index, in_value) over the basis positions, returned as *out_count entries
// (out_index, out_value) over the rows. Returns 0, 2009 without a factorized basis, 2012 for a
// count or position out of range, 2001 or 2015.
int simplex_sparse_btran(SolverModel *model, const int *in_count, const int *in_index,
                         const double *in_value, int *out_count, int *out_index, double *out_value);
// simplex_sparse_btran for a caller that has read the basis size itself (`size`, a non-zero
// simplex_basis_size) and changes neither the basis nor the solution between its solves: the
// check behind that size walks every row, as much work as a short solve, and a series of tableau
// rows of one basis needs it once. The count and the positions are checked as there; the model,
// the pointers in_count and out_* and the basis are the caller's to have checked.
int simplex_sparse_btran_in_basis(SolverModel *model, int32_t size, const int *in_count,
                                  const int *in_index, const double *in_value, int *out_count,
                                  int *out_index, double *out_value);
// x with B x = r: on entry `vector` holds r over the rows, on return x over the basis positions.
// Returns as advanced_dense_btran.
int simplex_dense_ftran(SolverModel *model, double *vector);

// Pivots each listed column that is basic out of the basis (columns that are not basic are
// passed over): it leaves for the nonbasic slack whose entry in the column's row of B^-1 is
// largest in magnitude (one always exists, since a basic slack's entry there is zero), and rests
// at its lower bound when that is finite, else its upper bound, else free at zero. The basis is
// factorized again after each exchange. The continuous solution then holds the new basis (basis
// status 14, a start for the next solve) with its basic solution, and model, primal and dual
// status 12: the new basis need be neither feasible nor optimal. The caller has checked the
// columns (0 .. n-1) and that the basis is factorized. Returns 0, 2009, 2001 or 2015.
int simplex_pivot_out(SolverModel *model, const int32_t *columns, int32_t count);

#endif
