// The dense symmetric operations of the library on top of LAPACK and BLAS: eigen-decomposition,
// Cholesky factorization, and solves and products with a triangular factor. This module is the
// one place that calls LAPACK and BLAS; it holds no state and every call frees what it
// allocates.
//
// Two kinds of arrays come in. The flat row-major n x n arrays of the quadratic code (element
// (i, j) at a[i*n + j]) name a triangle with a flag 'U'/'u' or 'L'/'l'; LAPACK reads the same
// memory column by column, so the flag is swapped before LAPACK sees it. The dense forms of
// SparseMatrix (nonzero capacity -1 full, -2 packed upper triangle) and of CholFactor are already
// in LAPACK's column-major layout and their letters go through unchanged.
//
// Definiteness status written by hipo_factor_dense (shared with the sparse classification): 1
// not positive definite, 2 positive definite, 4 positive semidefinite (sparse factors only).
#ifndef CORE_DENSE_LINALG_H
#define CORE_DENSE_LINALG_H

#include "core/linalg_containers.h"
#include "core/sparse_matrix.h"

constexpr int kDefiniteNot = 1;
constexpr int kDefinitePositive = 2;
constexpr int kDefiniteSemi = 4;

// All eigenvalues (ascending, into w) and eigenvectors (vector k at z[k*n] .. z[k*n + n - 1])
// of the symmetric matrix formed by the row-major upper triangle of a, whichever triangle the
// flag names (the flag picks how the triangle is handed to LAPACK; the lower triangle of a is
// never read). Returns -1 for a bad flag (nothing touched), 2001 when the work arrays cannot be
// allocated, otherwise LAPACK's INFO (0 success; a negative n gives -4 without calling it).
int hipo_eigen_sym(int n, char triangle, const double *a, double *w, double *z);
// The same with LAPACK's absolute tolerance for the eigenvalues.
int hipo_eigen_sym_abstol(int n, char triangle, const double *a, double *w, double *z,
                          double abstol);

// Cholesky factorization in place of the row-major n x n array a: with 'U' its upper triangle
// becomes U with A = U'U, with 'L' its lower triangle becomes L with A = LL'; the other triangle
// stays. Returns -1 for a bad flag, otherwise LAPACK's INFO (k > 0: the leading minor of order k
// is not positive definite; a negative n gives -2 without calling it).
int hipo_cholesky_dense(int n, char triangle, double *a);

// Factors the dense (full or packed) symmetric matrix m into f as U'U, U upper triangular in
// LAPACK layout. *status (may be null) becomes 2 when m is positive definite, else 1 (f then
// holds LAPACK's partial factor). Returns 0 (also for an indefinite m), 2029 for a sparse m,
// 2015 for another storage code, 2025 when LAPACK refuses an argument, 2001, or 2010 for a
// missing argument.
int hipo_factor_dense(const SparseMatrix *m, CholFactor *f, int *status);

// x = op(F)^-1 b with the triangle `uplo` ('U'/'L') of the dense factor f, op given by `trans`
// ('N' none, 'T' or 'C' transposed): with 'U', 'T' this is U^-T b. Returns 0, 2015 for a sparse
// factor, 2025 for a bad letter.
int hipo_factor_solve(const CholFactor *f, char uplo, char trans, double *x, const double *b);
// y = op(F) x, the letters as for hipo_factor_solve: with 'U', 'T' this is U'x.
int hipo_factor_multiply(const CholFactor *f, char uplo, char trans, const double *x, double *y);

// c = op(a) op(b) for three full (nonzero capacity -1) square matrices of one order, op given by
// the first letter of each string ('N' none, 'T' or 'C' transposed). Returns 0, 2029 when a or b
// is not full, 2015 when c is not full or the orders differ, 2025 for a bad letter.
int hipo_dense_multiply(const SparseMatrix *a, const char *transa, const SparseMatrix *b,
                        const char *transb, SparseMatrix *c);

#endif
