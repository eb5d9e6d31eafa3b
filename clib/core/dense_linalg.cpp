// The LAPACK and BLAS adapter. LAPACK's Fortran routines are called directly (column-major,
// core/lapack_routines.h) and BLAS through OpenBLAS's CBLAS. Every argument LAPACK or BLAS could
// refuse is checked first, because their error handler writes to the console. OpenBLAS is held to
// one thread while a call runs (core/blas_threads.h): these are many small calls, and threaded BLAS
// slows the library's factorizations many times over.
#include "core/dense_linalg.h"

#include <cblas.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/blas_threads.h"
#include "core/error_path.h"
#include "core/lapack_routines.h"
#include "core/work_array.h"
#include "zunka.h"

namespace {

constexpr int kFullDense = -1;
constexpr int kPackedDense = -2;

// The LAPACK letter for the triangle a row-major flag names, or 0 for a bad flag.
char swapped_triangle(char triangle) {
  if (triangle == 'U' || triangle == 'u') return 'L';
  if (triangle == 'L' || triangle == 'l') return 'U';
  return 0;
}

bool to_uplo(char letter, CBLAS_UPLO *uplo) {
  if (letter == 'U' || letter == 'u') {
    *uplo = CblasUpper;
  } else if (letter == 'L' || letter == 'l') {
    *uplo = CblasLower;
  } else {
    return false;
  }
  return true;
}

bool to_trans(char letter, CBLAS_TRANSPOSE *trans) {
  if (letter == 'N' || letter == 'n') {
    *trans = CblasNoTrans;
  } else if (letter == 'T' || letter == 't' || letter == 'C' || letter == 'c') {
    *trans = CblasTrans;
  } else {
    return false;
  }
  return true;
}

int eigen_sym(int n, char triangle, const double *a, double *w, double *z, double abstol) {
  const char uplo = swapped_triangle(triangle);
  if (uplo == 0) return -1;
  if (n < 0) return -4;  // DSYEVR's argument N
  BlasThreadScope blas;
  const uint64_t size = static_cast<uint64_t>(n);
  // The work sizes are fixed from n alone, above DSYEVR's optimum for block sizes up to 128, so
  // no workspace query is needed.
  const int lwork = std::max(1, 134 * n);
  const int liwork = std::max(1, 100 * n);
  WorkArray<double> copy;
  WorkArray<double> work;
  WorkArray<int> iwork;
  WorkArray<int> isuppz;
  if (copy.allocate(size * size) != 0 || work.allocate(static_cast<uint64_t>(lwork)) != 0 ||
      iwork.allocate(static_cast<uint64_t>(liwork)) != 0 || isuppz.allocate(2 * size) != 0)
    return ZKERR_OUT_OF_MEMORY;
  // Only the row-major upper triangle is decomposed: for 'U' it stays where it is (LAPACK's
  // lower triangle), for 'L' it is mirrored into the other half (LAPACK's upper triangle).
  for (int i = 0; i < n; ++i) {
    for (int j = i; j < n; ++j) {
      const double v = a[static_cast<int64_t>(i) * n + j];
      if (uplo == 'L') {
        copy[static_cast<int64_t>(i) * n + j] = v;
      } else {
        copy[static_cast<int64_t>(j) * n + i] = v;
      }
    }
  }
  const int ld = std::max(1, n);
  const double no_bound = 0.0;
  const int no_index = 0;
  int found = 0;
  int info = 0;
  dsyevr_("V", "A", &uplo, &n, copy.get(), &ld, &no_bound, &no_bound, &no_index, &no_index, &abstol,
          &found, w, z, &ld, isuppz.get(), work.get(), &lwork, iwork.get(), &liwork, &info, 1, 1,
          1);
  return info;
}

// DPOTRF on the column-major n x n array a with the triangle `uplo`; LAPACK's INFO.
int potrf(char uplo, int n, double *a) {
  const int ld = std::max(1, n);
  int info = 0;
  dpotrf_(&uplo, &n, a, &ld, &info, 1);
  return info;
}

int64_t dense_size(int n, int kind) {
  const int64_t nn = static_cast<int64_t>(n) * n;
  return kind == kPackedDense ? (n + nn) / 2 : nn;
}

}  // namespace

int hipo_eigen_sym(int n, char triangle, const double *a, double *w, double *z) {
  return eigen_sym(n, triangle, a, w, z, 0.0);
}

int hipo_eigen_sym_abstol(int n, char triangle, const double *a, double *w, double *z,
                          double abstol) {
  return eigen_sym(n, triangle, a, w, z, abstol);
}

int hipo_cholesky_dense(int n, char triangle, double *a) {
  const char uplo = swapped_triangle(triangle);
  if (uplo == 0) return -1;
  if (n < 0) return -2;  // DPOTRF's argument N
  BlasThreadScope blas;
  return potrf(uplo, n, a);
}

int hipo_factor_dense(const SparseMatrix *m, CholFactor *f, int *status) {
  if (!m || !f) return ZKERR_NULL_POINTER;
  if (m->nz_capacity >= 0) return ZKERR_NOT_SUPPORTED;
  if (status) *status = kDefiniteNot;
  const int n = m->num_vectors;
  const int kind = m->nz_capacity;
  ZK_CALL(linalg_mat_init(f, 1, n, kind));
  const int64_t count = dense_size(n, kind);
  if (count > 0) {
    if (!m->value) return ZKERR_NULL_POINTER;
    std::memcpy(f->values, m->value, sizeof(double) * static_cast<size_t>(count));
  }
  BlasThreadScope blas;
  int info = 0;
  if (kind == kPackedDense) {
    dpptrf_("U", &n, f->values, &info, 1);
  } else {
    info = potrf('U', n, f->values);
  }
  if (info < 0) return ZKERR_ERROR_IN_INPUT;
  if (info == 0 && status) *status = kDefinitePositive;
  return 0;
}

int hipo_factor_solve(const CholFactor *f, char uplo, char trans, double *x, const double *b) {
  if (f->num_entries != kFullDense && f->num_entries != kPackedDense) return ZKERR_INTERNAL_ERROR;
  CBLAS_UPLO u;
  CBLAS_TRANSPOSE t;
  if (!to_uplo(uplo, &u) || !to_trans(trans, &t)) return ZKERR_ERROR_IN_INPUT;
  const int n = f->dim;
  if (n <= 0) return 0;
  std::memmove(x, b, sizeof(double) * static_cast<size_t>(n));
  BlasThreadScope blas;
  if (f->num_entries == kPackedDense) {
    cblas_dtpsv(CblasColMajor, u, t, CblasNonUnit, n, f->values, x, 1);
  } else {
    cblas_dtrsm(CblasColMajor, CblasLeft, u, t, CblasNonUnit, n, 1, 1.0, f->values, n, x, n);
  }
  return 0;
}

int hipo_factor_multiply(const CholFactor *f, char uplo, char trans, const double *x, double *y) {
  if (f->num_entries != kFullDense && f->num_entries != kPackedDense) return ZKERR_INTERNAL_ERROR;
  CBLAS_UPLO u;
  CBLAS_TRANSPOSE t;
  if (!to_uplo(uplo, &u) || !to_trans(trans, &t)) return ZKERR_ERROR_IN_INPUT;
  const int n = f->dim;
  if (n <= 0) return 0;
  std::memmove(y, x, sizeof(double) * static_cast<size_t>(n));
  BlasThreadScope blas;
  if (f->num_entries == kPackedDense) {
    cblas_dtpmv(CblasColMajor, u, t, CblasNonUnit, n, f->values, y, 1);
  } else {
    cblas_dtrmv(CblasColMajor, u, t, CblasNonUnit, n, f->values, n, y, 1);
  }
  return 0;
}

int hipo_dense_multiply(const SparseMatrix *a, const char *transa, const SparseMatrix *b,
                        const char *transb, SparseMatrix *c) {
  if (a->nz_capacity != kFullDense || b->nz_capacity != kFullDense) return ZKERR_NOT_SUPPORTED;
  const int n = a->num_vectors;
  if (c->nz_capacity != kFullDense || b->num_vectors != n || c->num_vectors != n)
    return ZKERR_INTERNAL_ERROR;
  CBLAS_TRANSPOSE ta;
  CBLAS_TRANSPOSE tb;
  if (!transa || !transb || !to_trans(transa[0], &ta) || !to_trans(transb[0], &tb))
    return ZKERR_ERROR_IN_INPUT;
  if (n == 0) return 0;
  BlasThreadScope blas;
  cblas_dgemm(CblasColMajor, ta, tb, n, n, n, 1.0, a->value, n, b->value, n, 0.0, c->value, n);
  return 0;
}
