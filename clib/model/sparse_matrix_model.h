// Copies of a model's constraint matrix into SparseMatrix records: the column-wise copy that
// branch and bound works on, the row-wise copy of presolve, objective ranging and the nonlinear
// solvers, and the row-wise pattern of the nonlinear entries. Each copy reads the model's linear
// data in two passes over its columns and needs the model not to change meanwhile.
//
// Entries are kept or dropped by one rule: an entry stays when |value| > tol, or when tol is 0 and
// drop_zeros is 0, or when the entry is nonlinear (its row is among the column's nonlinear rows;
// both lists are walked in ascending row order, so the model's columns should be sorted).
//
// A model without data, or one whose queries are refused (during a callback that forbids them),
// gives null, as does memory running out.
#ifndef MODEL_SPARSE_MATRIX_MODEL_H
#define MODEL_SPARSE_MATRIX_MODEL_H

#include "core/sparse_matrix.h"

struct SolverModel;

// A column-wise copy with room for `extra_vectors` more columns and `extra_nonzeros` more
// entries. With ones_for_nonlinear set, a kept nonlinear entry whose |value| <= tol is stored as
// 1.0. *dropped receives the number of entries dropped. Null also for a model without columns,
// for negative extra room, and when the columns hold more entries than the model's nonzero count
// (the diagnostics are written; nothing is copied then).
SparseMatrix *lmatrix_load_model_columns(const SolverModel *model, int extra_vectors, double tol,
                                         int extra_nonzeros, int ones_for_nonlinear, int drop_zeros,
                                         int *dropped);

// A row-wise copy (entries of each row in increasing column order) with room for `extra_vectors`
// more rows and `extra_nonzeros` more entries; with values only when with_values is set.
SparseMatrix *lmatrix_load_model_rows(const SolverModel *model, int extra_vectors,
                                      int extra_nonzeros, int with_values, double tol,
                                      int drop_zeros);

// The row-wise pattern of the model's nonlinear entries (entries of each row in increasing column
// order), with their stored coefficients when with_values is set. Null for a model without
// constraints.
SparseMatrix *lmatrix_nlp_pattern(const SolverModel *model, int with_values);

#endif
