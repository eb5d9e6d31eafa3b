// The small containers of the library's sparse linear algebra: dense and sparse vectors, a
// column-wise matrix, the sparse Cholesky factor record and a coordinate-list matrix, with their
// sizing, release, transposition and the products the factorization's users need (sampling with a
// correlation factor, the convexity check of quadratic terms, the text readers' term lists, the
// stochastic correlation matrix). The factorization itself lives with the sampling code.
//
// Records are plain structures owned by their user, often embedded in a larger record; the arrays
// they point to belong to the record and are released by its free operation. Apply the init
// operation before first use. Every operation returns 0 or an error code: 2001 when memory runs
// out, 2015 for a request the record cannot represent (a negative size, an unknown dense kind, a
// dense matrix where a sparse one is needed). A sizing operation either succeeds completely or
// leaves the record empty (reset, for a factor) with everything it held released. No record has a
// lock; it belongs to one thread at a time.
#ifndef CORE_LINALG_CONTAINERS_H
#define CORE_LINALG_CONTAINERS_H

struct DenseVec {
  int length;  // values the array holds
  int count;   // a second count for the user; init and free set it to 0
  double *values;
};

struct SparseVec {
  int capacity;  // entries the two arrays hold
  int count;     // entries in use
  int *indices;  // position of each entry
  double *values;
};

// Column-wise sparse matrix, or a dense one (negative num_entries, its kind: rows x columns values
// column by column).
struct ColMatrix {
  int sized_cols;   // the column count the starts array is sized for (it has sized_cols + 1)
  int nz_capacity;  // entries row_indices and values hold (dense: the number of values)
  int num_rows;
  int num_cols;
  int num_entries;  // entries in use; negative marks a dense matrix
  int *starts;      // column j's entries are at starts[j] to starts[j+1] - 1
  int *row_indices;
  double *values;
};

// Sparse factor L with the diagonal D stored in place of L's unit diagonal, under a symmetric
// permutation: factor position i is position perm[i] of the unpermuted matrix. The first entry of
// each column is its diagonal. The fields marked "for the factorization" are the sampling code's.
struct CholFactor {
  int sized_dim;    // the dimension the per-column arrays are sized for
  int nz_capacity;  // entries row_indices and values hold
  int dim;          // n; set by the factorization (and by the dense set-up)
  int num_entries;  // entries in use; -1 full dense, -2 packed upper triangle
  int *aux;         // n ints, for the factorization
  int status;       // -1 in an empty record; for the factorization
  int *col_starts;  // n + 1
  int *row_indices;
  double *values;  // absent in a pattern-only factor
  int *aux2;       // n ints, zeroed whenever the dimension changes
  int *perm;       // n ints
  int *aux3;       // n ints, for the factorization
  double *work;    // n doubles, scratch of the products; allocated by the factorization
  int *aux4;       // for the factorization
};

// Coordinate list of a dimension x dimension matrix.
struct TripletMatrix {
  int capacity;  // entries the three arrays hold
  int dimension;
  int num_entries;
  int *rows;
  int *cols;
  double *values;
};

// ---- DenseVec -------------------------------------------------------------------------------
int linalg_dvec_init(DenseVec *v);
// Resizes the values to n (only when n differs from the length); length = n.
int linalg_dvec_resize(DenseVec *v, int n);
int linalg_dvec_free(DenseVec *v);
// *out = sum of x[i] * y[i] for i below n (0 when n <= 0).
int linalg_ddot(const double *x, const double *y, int n, double *out);

// ---- SparseVec ------------------------------------------------------------------------------
int linalg_svec_init(SparseVec *v);
// Resizes values and indices to n (only when n differs from the capacity); capacity = n. The
// count in use is not changed: a caller that shrinks below it lowers it itself.
int linalg_svec_resize(SparseVec *v, int n);
int linalg_svec_free(SparseVec *v);
// *out = sum over the entries in use of values[i] * x[indices[i]].
int linalg_svec_dot(const SparseVec *v, const double *x, double *out);
// *out = sum over i below count of values[i] * x[i].
int linalg_svec_dense_dot(const SparseVec *v, const double *x, double *out);

// ---- ColMatrix ------------------------------------------------------------------------------
int linalg_cmat_init(ColMatrix *a);
// nonzeros < 0: a dense matrix of that kind, values sized to rows x columns, rows and columns set.
// nonzeros >= 0: starts sized for `columns` columns and the entry arrays for `nonzeros` entries
// (each only when its size changes); rows, columns and entries are left for the caller to set.
int linalg_cmat_resize(ColMatrix *a, int rows, int columns, int nonzeros);
int linalg_cmat_free(ColMatrix *a);
// Transposes a sparse matrix in place; within each new column the entries come in increasing
// old-column order. On failure the matrix is unchanged.
int linalg_cmat_transpose(ColMatrix *a);
// target = transpose of the sparse matrix source (target sized as needed).
int linalg_cmat_transpose_into(const ColMatrix *source, ColMatrix *target);
// y = A x (y has rows entries).
int linalg_spmv(const ColMatrix *a, const double *x, double *y);
// y = A' x (y has columns entries).
int linalg_spmtv(const ColMatrix *a, const double *x, double *y);
// y = A s for a sparse vector s (y has rows entries).
int linalg_svmv(const ColMatrix *a, const SparseVec *s, double *y);

// ---- CholFactor -----------------------------------------------------------------------------
int linalg_chol_init(CholFactor *f);
// nonzeros -1 / -2: the dense set-up, a full n x n or packed triangle value array, dim = n.
// nonzeros >= 0: the per-column arrays sized for dimension n and the entry arrays for `nonzeros`
// entries (values only when with_values is set). Other negative kinds: 2015, factor reset.
int linalg_mat_init(CholFactor *f, int with_values, int n, int nonzeros);
int linalg_chol_free(CholFactor *f);
// Transposes the pattern in place; the values stay where they are.
int linalg_mat_transpose(CholFactor *f);
// Transposes pattern and values in place.
int linalg_mat_transpose_values(CholFactor *f);
// y = P' (L D^1/2) P x, using the factor's work array.
int linalg_chol_mult(const CholFactor *f, const double *x, double *y);
// y = P' (L D^1/2) x.
int linalg_chol_mult_plain(const CholFactor *f, const double *x, double *y);
// Writes the label and the factor as an n x n table (L D^1/2, or the stored upper triangle of a
// dense factor) to the diagnostic sink.
int linalg_chol_print(const CholFactor *f, const char *label);

// ---- TripletMatrix --------------------------------------------------------------------------
int linalg_spmat_init(TripletMatrix *t);
// Sizes the three arrays to n entries (zeroed when the record had none); capacity = n.
int linalg_spmat_resize(TripletMatrix *t, int n);
// Frees the three arrays and sets the counts to 0; a null record is accepted (0, nothing done).
int linalg_spmat_release(TripletMatrix *t);

#endif
