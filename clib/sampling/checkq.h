// The quadratic-term check: whether the quadratic terms of a model's rows form a convex,
// concave or indefinite quadratic form, and the classification of a whole sparse symmetric
// matrix that the correlation code also uses (it keeps the factor left behind).
//
// Codes per row: 0 no quadratic terms, 1 indefinite, 2 positive definite (convex), 3 negative
// definite (concave), 4 positive semidefinite and singular (convex), 5 negative semidefinite and
// singular (concave). A stored term (i, j, v) stands for the entries (i, j) and (j, i) of the
// row's symmetric matrix.
#ifndef SAMPLING_CHECKQ_H
#define SAMPLING_CHECKQ_H

#include "core/linalg_containers.h"
#include "core/sparse_matrix.h"

struct SolverModel;

constexpr int kQtermsNone = 0;
constexpr int kQtermsIndefinite = 1;
constexpr int kQtermsConvex = 2;
constexpr int kQtermsConcave = 3;
constexpr int kQtermsConvexSingular = 4;
constexpr int kQtermsConcaveSingular = 5;

// Classifies the symmetric n x n matrix given column-wise in a (one triangle, the other or both:
// every stored entry (r, c) is taken as the entries (r, c) and (c, r); where both are stored the
// one of column r wins) and leaves its LDL' factor in `factor`, which its owner has initialised
// and frees. a's row indices become ascending within each column. *code becomes 2, 4 or 1 (the
// factor is then incomplete). `context` is not used. Returns 0 or 2001.
int checkq_classify(void *context, CholFactor *factor, SparseMatrix *a, int n, int *code);

// 1 when the n values are non-decreasing (ascending set) or non-increasing (ascending 0), else 0.
int checkq_is_sorted(const int *values, int n, int ascending);

// The work of ZKcheckQterms on a valid model handle: codes[k] for rows[k] (-1 the objective).
// Returns 0, 2031 (no data loaded), 2012 (a row outside -1..m-1, nothing written), 2010 (a
// missing array) or 2001; codes written for earlier rows stay when a later row fails.
int checkq_terms(SolverModel *model, int n, const int *rows, int *codes);

#endif
