// One connected block of a row's quadratic terms, as the quadratic sub-problem of the global
// optimizer judges and rewrites it. The block's terms (i, j, v) over its g variables fill the
// upper triangle of a row-major g x g matrix H (repeated terms add up), so that the block's
// quadratic part is 1/2 x'Hx: a diagonal term (i, i, v) counts v/2 x_i^2, an off-diagonal one
// v x_i x_j. The eigenvalues and eigenvectors of H decide whether the row stays convex, and a
// dense block becomes a sum of squares of new variables y_k = sum_j link_kj x_j, each square
// y_k^2 carrying the value square_k under the same 1/2 convention: 1/2 sum_k square_k y_k^2
// equals 1/2 x'Hx.
#ifndef GLOBAL_GOPQSUB_BLOCK_H
#define GLOBAL_GOPQSUB_BLOCK_H

#include <vector>

// Link coefficients and eigenvalues smaller than this in magnitude are left out of the rows and
// squares a rewriting writes.
constexpr double kQuadNegligible = 0x1p-52;
// Bounds of this magnitude are infinite.
constexpr double kQuadInfinity = 1e30;

// How the row that holds a block uses it.
enum class QuadRowSense { kMinimise, kMaximise, kLess, kGreater, kEqual, kFree };

struct QuadBlock {
  int g = 0;
  std::vector<double> upper;         // H, row-major, upper triangle (the lower one stays 0)
  std::vector<double> eigenvalues;   // ascending
  std::vector<double> eigenvectors;  // vector k in row k
  bool decomposed = false;           // false when the eigen-decomposition failed
};

// Sets up an empty block of g variables (H all zeros).
void gopqsub_block_reset(QuadBlock *block, int g);
// Adds the term value v at positions p and q of the block (either order).
void gopqsub_block_add(QuadBlock *block, int p, int q, double v);
// Computes the eigenvalues and eigenvectors of H. A failure of the decomposition (memory, or
// LAPACK not converging) leaves `decomposed` false: the block then counts as not convex and is
// rewritten by copying its terms.
void gopqsub_block_decompose(QuadBlock *block);

// Whether the block keeps a row of this sense convex: a minimised objective needs the smallest
// eigenvalue >= -tolerance, a maximised one the largest <= tolerance, an `L` row the smallest >=
// 0, a `G` row the largest <= 0; an `E` row with terms is never convex, an `N` row always is.
bool gopqsub_block_convex(const QuadBlock &block, QuadRowSense sense, double tolerance);

enum class QuadBlockForm { kCopy, kCholesky, kNegatedCholesky, kEigen };

// The rewriting of a block: with kCopy the terms stay as they are (square and link empty);
// otherwise g new variables, y_k defined by row k of the row-major g x g `link` and its square
// carrying square[k] (0: no square is written for it).
struct QuadSquares {
  QuadBlockForm form = QuadBlockForm::kCopy;
  std::vector<double> square;
  std::vector<double> link;
};

// Chooses the rewriting of a decomposed block with `entries` distinct terms: a block with no more
// terms than variables is copied; a positive definite one becomes the squares of its Cholesky
// factor's rows (value 1), a negative definite one those of the negated matrix (value -1), any
// other the squares of its eigenvector projections (value the eigenvalue). A failed Cholesky
// factorization falls back to the eigenvector form, a failed decomposition to the copy.
void gopqsub_block_squares(const QuadBlock &block, int entries, QuadSquares *out);

// Bounds of y = sum_j link[j] x_j from the bounds of the x_j by interval arithmetic (every
// non-zero coefficient counts, the negligible ones too). A side that an infinite bound (1e30 in
// magnitude) reaches is infinite: summed as a number, 1e30 times a coefficient below 1 would
// become a finite bound that cuts off the column's values beyond it.
void gopqsub_square_bounds(int g, const double *link, const double *lower, const double *upper,
                           double *y_lower, double *y_upper);

#endif  // GLOBAL_GOPQSUB_BLOCK_H
