// Correlation of samplers that hold samples of one size: the three measures of their sample
// (or correlation-induced) points into a symmetric matrix, the induction of a target
// correlation and the repair of a matrix that cannot be factorized.
//
// A correlation matrix is a SparseMatrix of order n in one of its forms: sparse (the lower
// triangle column by column, each column's diagonal entry first, entries of magnitude up to
// 2^-52 left out), full (nonzero capacity -1) or packed upper triangle (-2). Its diagonal is
// exactly 1.0. A coefficient that is not a number (a constant sample for Kendall's tau, or a
// single point) is stored as 0.
#ifndef SAMPLING_CORRELATION_H
#define SAMPLING_CORRELATION_H

#include <vector>

#include "core/linalg_containers.h"
#include "core/sparse_matrix.h"
#include "zunka.h"

// The work of ZKsampGetCorrelationMatrix without the exported boundary (same arguments and codes).
int samp_get_correlation_matrix(Sampler **samplers, int n, int flag, int type, int *nonzeros,
                                int *rows, int *cols, double *values);

// The builders: the correlation of the samplers' points (flag 0) or induced points (flag 1)
// into m, whose nonzero capacity chooses the form (a sparse m grows as needed and ends with its
// capacity field at the capacity reached). The samplers are only read. Returns 0, 2010 (a null
// array or entry), 2369 (a sampler without the points asked for 0, or an empty sample), 2358
// (sizes differ), 2380 (a discrete-table sampler without values), 2379 (flag 1 without induced
// points) or 2001.
int samp_corr_pearson(Sampler **samplers, int n, int flag, SparseMatrix *m);
int samp_corr_kendall(Sampler **samplers, int n, int flag, SparseMatrix *m);
int samp_corr_spearman(Sampler **samplers, int n, int flag, SparseMatrix *m);

// The checks of the builders, then copies of the values compared (for the discrete-table code
// the table values at the points) into out, one array per sampler.
int samp_copy_values(Sampler **samplers, int n, int flag, std::vector<std::vector<double>> &out);
// The Pearson builder on value arrays of one size (taken by value: they are standardized).
int samp_pearson_of(std::vector<std::vector<double>> x, SparseMatrix *m);

// A new correlation matrix *out of order n from nnz triplets (indices in 0 .. n - 1, either
// triangle; positions not given are 0), each entry taken as (max, min) of its indices and the
// diagonal ones raised by shift; a later dense entry replaces an earlier one. The form is chosen
// by storage (environment parameter 703): 0 sparse with room for the triplets, a positive value
// sparse with that room (at least nnz), -1 full, -2 packed. Returns 0 or 2001.
int samp_corr_of_triplets(int n, int storage, double shift, int nnz, const int *rows,
                          const int *cols, const double *values, SparseMatrix **out);

// The inductions behind ZKsampInduceCorrelation, for a target read as Pearson, Kendall or
// Spearman coefficients.
int samp_induce_pearson(Sampler **samplers, int n, int nnz, const int *rows, const int *cols,
                        const double *values);
int samp_induce_kendall(Sampler **samplers, int n, int nnz, const int *rows, const int *cols,
                        const double *values);
int samp_induce_spearman(Sampler **samplers, int n, int nnz, const int *rows, const int *cols,
                         const double *values);

// The work of ZKsampInduceCorrelation: the induction of `type` (2361 for another type).
int samp_induce_correlation(Sampler **samplers, int n, int type, int nnz, const int *rows,
                            const int *cols, const double *values);

// Nearest correlation matrix by alternating projections with Dykstra's correction, from m (in
// any form; m is not changed), factorized into f. Reads environment parameters 704 (diagonal
// shift eps), 707 (tolerance on the smallest eigenvalue) and 706 (most passes); a null env
// takes their defaults. Returns 0 when f holds a factor of the repaired matrix, 2018 when it
// still cannot be factorized, or another code.
int samp_repair_projection(SolverEnv *env, CholFactor *f, const SparseMatrix *m);

// A nearby correlation matrix of m (any form; m is not changed) by a nonlinear program in a model
// of env: the entries of a matrix X with unit diagonal nearest to m in the sum of squares over
// the upper triangle, subject to X = Y'Y with Y upper triangular; then factorized into f in m's
// form (diagonal + eps of parameter 704 in the dense forms, off-diagonal entries moved toward 0
// by eps in the sparse form). Returns 0, 2018 when the result cannot be factorized, 2019 when the
// solve ends in another status than 1, 2, 5 or 8, or the codes of the model functions.
int samp_repair_nlp(SolverEnv *env, CholFactor *f, const SparseMatrix *m);

// The Pearson coefficient of two rank vectors of length n, as the Pearson builder computes it.
double samp_rank_pearson(int n, const double *a, const double *b);

// Average ranks (0-based; a run of equal values shares the mean of its positions) of n values.
void samp_average_ranks(int n, const double *values, double *ranks);

// The element (i, j) of a correlation matrix in any of its forms; a sparse matrix supplies the
// symmetric counterpart of a position it does not store, and 0 when it holds neither.
double samp_corr_element(const SparseMatrix *m, int i, int j);

#endif
