// The LAPACK routines the library calls, declared as their Fortran definitions are compiled
// (gfortran): every argument by address, matrices column-major, and after the listed arguments
// one hidden length per character argument, passed by value as size_t. Every character
// argument here is a single letter, so each length is 1. Declared here, not taken from a C
// interface library, so that the library needs only LAPACK itself (inside OpenBLAS).
#ifndef CORE_LAPACK_ROUTINES_H
#define CORE_LAPACK_ROUTINES_H

#include <cstddef>

extern "C" {
// Eigenvalues and, with jobz 'V', eigenvectors of a symmetric matrix (relatively robust
// representations).
void dsyevr_(const char *jobz, const char *range, const char *uplo, const int *n, double *a,
             const int *lda, const double *vl, const double *vu, const int *il, const int *iu,
             const double *abstol, int *m, double *w, double *z, const int *ldz, int *isuppz,
             double *work, const int *lwork, int *iwork, const int *liwork, int *info,
             size_t jobz_len, size_t range_len, size_t uplo_len);
// Cholesky factorization of a symmetric positive definite matrix, full storage.
void dpotrf_(const char *uplo, const int *n, double *a, const int *lda, int *info, size_t uplo_len);
// The same in packed storage.
void dpptrf_(const char *uplo, const int *n, double *ap, int *info, size_t uplo_len);
}

#endif
