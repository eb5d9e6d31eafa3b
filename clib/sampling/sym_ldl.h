// The sparse symmetric factorization kit: a minimum-degree ordering with its symbolic
// factorization, an LDL' factorization (unit lower triangular L, diagonal D) that turns tiny
// pivots into recorded singularities, and the solves and products on the factor. The quadratic
// term check and the correlation induction use it.
//
// The factor is the CholFactor record of the core containers, which its owner initialises,
// sizes and frees. Its fields serve the kit as follows:
//   dim            n; num_entries the length of the structure (-1/-2 mark the dense forms of the
//                  dense wrappers, which hipo_factor_half_solve and hipo_factor_apply also take)
//   col_starts     n + 1 starts; row_indices per column the diagonal first, then the rows below
//                  it ascending; values per column D at the diagonal, then L below it
//   perm           the unpermuted index of the column at each new position: (P b)[i] = b[perm[i]]
//   aux3           the inverse permutation: new position of each unpermuted index
//   aux2           dependent marks: 1 for a column whose pivot was replaced
//   aux            supernode links: a column of a supernode links to its first column, the first
//                  column to the last; a column alone links to itself
//   status         the first column of the trailing dense block, stored column by column as a
//                  full lower triangle inside the same arrays
//   work, aux4     scratch of 2n doubles and 3n ints, sized by the ordering and kept
// Every routine returns 0 or an error code: 2001 when memory runs out (the factor is then left
// for its owner to free), 2015 for a factor in a form the routine cannot use.
#ifndef SAMPLING_SYM_LDL_H
#define SAMPLING_SYM_LDL_H

#include "core/linalg_containers.h"
#include "core/sparse_matrix.h"

// Orders the symmetric pattern loaded in f (dim, col_starts and row_indices over n columns,
// column i listing the partners of i; the diagonal may be present or not) by minimum degree and
// replaces it by the structure of L in the new order, with the permutation, the dense tail, the
// supernode links and a value array sized for the structure.
int hipo_mindeg_order(CholFactor *f);

// Overwrites the values loaded along the ordered structure by D and L. With a = the largest
// diagonal magnitude, tau = tolerance * min(a, 1) and nu = max(tau, 1e-8), a pivot below tau is
// replaced by 1 (its column marked dependent, its L entries 0, *replaced counting it), unless it
// lies below -nu: then *indefinite = 1 and the factorization stops there, incomplete. Neither is
// an error.
int hipo_chol_factor(CholFactor *f, int *indefinite, int *replaced, double tolerance);

// y = P' D^-1/2 L^-1 P b; a dependent column gives 0.
int hipo_chol_half_solve(CholFactor *f, double *y, const double *b);
// As hipo_chol_half_solve without the test for dependent columns.
int hipo_chol_half_solve_v2(CholFactor *f, double *y, const double *b);
// x = P' L'^-1 D^-1 L^-1 P b; dependent columns give 0.
int hipo_chol_solve(CholFactor *f, double *x, const double *b);
// y = L^-1 b in the factor's order (no permutation, no scaling).
int hipo_chol_forward(CholFactor *f, double *y, const double *b);
// y = P' L'^-1 D^-1/2 P b; dependent columns give 0.
int hipo_chol_back_scaled(CholFactor *f, double *y, const double *b);
// y = L'^-1 b in the factor's order; dependent columns give 0.
int hipo_chol_backward(CholFactor *f, double *y, const double *b);

// The half solve for either layout: a dense factor U (A = U'U) gives y = U^-T b, a sparse one
// hipo_chol_half_solve.
int hipo_factor_half_solve(CholFactor *f, const double *b, double *y);
// The factor times x for either layout: a dense factor gives y = U'x, a sparse one
// y = P' L D^1/2 P x.
int hipo_factor_apply(CholFactor *f, const double *x, double *y);

// y = A diag(d) A' x for the column-wise sparse matrix A (m x n): x and y have m entries, d n.
int hipo_normal_product(const ColMatrix *a, const double *d, const double *x, double *y);

// Refines x towards the solution of A diag(d) A' x = b with f the factor of A diag(d) A'. The
// components of b at dependent columns are set to 0 and left out of every norm; c = 1 + ||b||
// (Euclidean). Nothing is done when ||b|| / c is not above the tolerance. Otherwise, from the
// residual of the x given (0 makes it b), at most trunc(sqrt(m)) rounds add the solve of the
// residual to x, each writing "   IR: Residual = %e" with rho = ||residual|| / c to the
// diagnostic sink, until rho is not above the tolerance; a round that would raise rho (above 1
// in the first round) is undone and ends the refinement.
int hipo_refine_normal(const ColMatrix *a, const double *d, CholFactor *f, double *b,
                       double tolerance, double *x);

// Sets the pattern c to the symbolic product of the patterns b and a: c's vector i is the union,
// in first-seen order, of b's vectors named by the indices of a's vector i (marks read as plain).
// c's arrays grow as needed; its values, if any, are left unset. An index of a that names no
// vector of b gives 2015 with c unchanged.
int hipo_symbolic_product(const SparseMatrix *b, const SparseMatrix *a, SparseMatrix *c);

// Debug print of m to the diagnostic sink: a header line with the title, the vector count and
// the two capacities; then per vector an empty line and one "L[row][vector] = value" line per
// entry, or for the dense forms "L[vector][j] = value" for j from the vector to the last.
void hipo_print_sparse(const SparseMatrix *m, const char *title);

#endif
