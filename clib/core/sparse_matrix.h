// SparseMatrix: the compressed sparse matrix record that the solvers pass between them (the
// column-wise copy of a model's matrix that branch and bound works on, the row-wise copies of
// presolve and the nonlinear solvers, the coefficient store of cut pools, the matrices that the
// sampling code factorizes). This module holds the record, its creation and growth, the
// transpose, and an index check and a dense debug print.
//
// The record holds one set of vectors: the columns of a column-wise matrix or the rows of a
// row-wise one. Vector j holds its entries at positions start[j] to start[j+1] - 1; start[0] is 0
// and start[n] is the number of entries in use. The owner of a matrix may mark an entry by storing
// its index r complemented, as -r - 1; the transpose and the index check read such an entry as
// index r, no other routine recognises marks.
//
// Two dense forms exist, made only by lmatrix_create and known only to creation, freeing and the
// dense print: nonzero capacity -1 holds a full n x n matrix column by column in value (element
// (i, j) at j*n + i); -2 holds the upper triangle packed column by column (element (i, j), i <= j,
// at i + j(j+1)/2). Neither has start or index arrays.
//
// A matrix has no lock: concurrent readers are safe, a writer must be alone.
#ifndef CORE_SPARSE_MATRIX_H
#define CORE_SPARSE_MATRIX_H

struct SparseMatrix {
  int num_vectors;      // vectors in use, n
  int vector_capacity;  // vectors the start array has room for (it has capacity + 1 entries)
  int nz_capacity;      // entries index and value have room for; -1 and -2 mark the dense forms
  int *start;
  int *index;     // per entry, the other coordinate (the row of an entry of a column-wise matrix)
  double *value;  // per entry, its value; null in a pattern-only matrix
};

// Marked entries store index r as -r - 1; this gives r back for marked and plain entries alike.
inline int lmatrix_plain_index(int stored) {
  return stored < 0 ? -stored - 1 : stored;
}

// A new matrix of n empty vectors with room for `vector_capacity` vectors and `nz_capacity`
// entries (arrays zeroed, index and value one entry longer than asked). nz_capacity -1 or -2
// makes the dense forms; any other negative value a record without arrays. Null when
// vector_capacity < n, n < 0, or memory runs out.
SparseMatrix *lmatrix_create(int n, int vector_capacity, int nz_capacity);

// The same without a value array (a pattern). Null also for a negative nz_capacity.
SparseMatrix *lmatrix_create_pattern(int n, int vector_capacity, int nz_capacity);

// Frees the matrix *m (nothing when null) and sets *m to null.
void lmatrix_free(SparseMatrix **m);

// Gives the start array room for `vector_capacity` vectors (the new start entries are not set).
// Returns 1, or 0 when the capacity is below the vector count or memory runs out (the matrix is
// then unchanged).
int lmatrix_grow_vectors(SparseMatrix *m, int vector_capacity);

// Sets the vector count to k: vectors added at the end are empty, a smaller k drops the last
// vectors. Returns 1, or 0 (nothing changed) when k < 0 or k exceeds the vector capacity.
int lmatrix_extend_vectors(SparseMatrix *m, int k);

// Gives the index and value arrays room for exactly `nz_capacity` entries (a pattern receives a
// value array, its contents unset; 0 releases both). Returns 1, or 0 when nz_capacity is below the
// entries in use or memory runs out; the matrix then stays usable, with a capacity that both
// arrays still cover.
int lmatrix_resize_nnz(SparseMatrix *m, int nz_capacity);

// Appends max(extra[j], 0) entries (index 0, value 0.0) to every vector j, moving the vectors
// apart and growing the arrays to exactly the entries needed when they are short. Returns 1, or
// 0 when memory runs out (or the total does not fit an int); the matrix is then unchanged.
int lmatrix_reserve_per_vector(SparseMatrix *m, const int *extra);

// Removes the entries whose value is 0.0 (a NaN stays), keeping the order of the rest, and
// shrinks the arrays to exactly the entries kept (when that reallocation fails the arrays keep
// their size). The matrix must have values.
void lmatrix_compress(SparseMatrix *m);

// Writes the transpose of src into dst, whose vector count the caller has set to src's number of
// rows. Every target vector lists its entries in increasing source-vector order, with plain
// indices (marks are not carried over); values are copied when both matrices have them.
// Returns dst's start array, or null: when dst's nonzero capacity is below src's entries (the
// diagnostics are written and dst is untouched), when an index is not below dst's vector count
// (a diagnostic is written; dst's starts are then unspecified), or when dst's start array cannot
// hold its vector count.
int *lmatrix_transpose(const SparseMatrix *src, SparseMatrix *dst);

// Returns 1 when every index (marks read as plain) of every vector is below `limit`; otherwise
// writes the diagnostics naming the first bad index and `label` and returns 0.
int lmatrix_check_indices(const SparseMatrix *m, int limit, const char *label);

// Writes the label and the matrix as an n x n table to the diagnostic sink (a sparse matrix is
// shown symmetrised; entries whose index is not below n are left out). Returns 0, or 2001 when the
// table cannot be allocated.
int lmatrix_print_dense(const SparseMatrix *m, const char *label);

#endif
