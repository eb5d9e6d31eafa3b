/*
 * Judges one block of quadratic terms and rewrites it as squares. A block is reset, filled term by
 * term and decomposed, in that order; the convexity test and the choice of rewriting then read the
 * stored eigenvalues, so a term added later needs a new decomposition.
 */
#include "global/gopqsub_block.h"

#include <algorithm>
#include <cmath>

#include "core/dense_linalg.h"

namespace {

// Squares of the rows of U with A = U'U, A = sign * H, each carrying `sign`; false when H (times
// sign) is not positive definite after all.
bool cholesky_squares(const QuadBlock &block, double sign, QuadSquares *out) {
  const int g = block.g;
  std::vector<double> a(block.upper);
  for (double &v : a) v *= sign;
  if (hipo_cholesky_dense(g, 'U', a.data()) != 0) return false;
  out->square.assign(g, sign);
  out->link.assign(static_cast<size_t>(g) * g, 0.0);
  // For H = [[2, 1], [1, 2]] the rows give y_1 = 1.414 x_1 + 0.707 x_2 and y_2 = 1.225 x_2. Only
  // the upper triangle is taken over, so whatever the factorization leaves below the diagonal
  // never reaches the links.
  for (int k = 0; k < g; ++k)
    for (int j = k; j < g; ++j) out->link[k * g + j] = a[k * g + j];
  return true;
}

void eigen_squares(const QuadBlock &block, QuadSquares *out) {
  out->form = QuadBlockForm::kEigen;
  out->square.resize(block.g);
  for (int k = 0; k < block.g; ++k) {
    const double lambda = block.eigenvalues[k];
    // A zero here drops the square but keeps the link row, so row k still matches eigenvalue k.
    out->square[k] = std::fabs(lambda) >= kQuadNegligible ? lambda : 0.0;
  }
  out->link = block.eigenvectors;
}

}  // namespace

void gopqsub_block_reset(QuadBlock *block, int g) {
  block->g = g;
  block->upper.assign(static_cast<size_t>(g) * g, 0.0);
  block->eigenvalues.assign(g, 0.0);
  block->eigenvectors.assign(static_cast<size_t>(g) * g, 0.0);
  block->decomposed = false;
}

void gopqsub_block_add(QuadBlock *block, int p, int q, double v) {
  block->upper[std::min(p, q) * block->g + std::max(p, q)] += v;
}

void gopqsub_block_decompose(QuadBlock *block) {
  // cholesky_squares reads `upper` after this call, so the decomposition has to leave it intact.
  block->decomposed = hipo_eigen_sym(block->g, 'U', block->upper.data(), block->eigenvalues.data(),
                                     block->eigenvectors.data()) == 0;
}

bool gopqsub_block_convex(const QuadBlock &block, QuadRowSense sense, double tolerance) {
  // Tested before `decomposed`, so a free row passes even when the decomposition failed.
  if (sense == QuadRowSense::kFree) return true;
  if (!block.decomposed || sense == QuadRowSense::kEqual) return false;
  const double smallest = block.eigenvalues.front();
  const double largest = block.eigenvalues.back();
  switch (sense) {
    case QuadRowSense::kMinimise:
      return smallest >= -tolerance;
    case QuadRowSense::kMaximise:
      return largest <= tolerance;
    case QuadRowSense::kLess:
      return smallest >= 0.0;
    default:
      return largest <= 0.0;
  }
}

void gopqsub_block_squares(const QuadBlock &block, int entries, QuadSquares *out) {
  *out = QuadSquares{};
  // Two terms x_1 x_2 and x_2 x_3 over three variables are copied; three terms over two variables
  // are rewritten.
  if (entries <= block.g || !block.decomposed) return;
  if (block.eigenvalues.front() > 0.0) {
    out->form = QuadBlockForm::kCholesky;
    if (cholesky_squares(block, 1.0, out)) return;
  } else if (block.eigenvalues.back() < 0.0) {
    out->form = QuadBlockForm::kNegatedCholesky;
    if (cholesky_squares(block, -1.0, out)) return;
  }
  eigen_squares(block, out);
}

void gopqsub_square_bounds(int g, const double *link, const double *lower, const double *upper,
                           double *y_lower, double *y_upper) {
  *y_lower = 0.0;
  *y_upper = 0.0;
  bool no_lower = false;
  bool no_upper = false;
  for (int j = 0; j < g; ++j) {
    const double w = link[j];
    if (w == 0.0) continue;
    const double to_lower = w > 0.0 ? lower[j] : upper[j];
    const double to_upper = w > 0.0 ? upper[j] : lower[j];
    no_lower = no_lower || std::fabs(to_lower) >= kQuadInfinity;
    no_upper = no_upper || std::fabs(to_upper) >= kQuadInfinity;
    *y_lower += w * to_lower;
    *y_upper += w * to_upper;
  }
  // With links (0.5, -2), x_1 in [0, 4] and x_2 in [1, 3], the sums give y in [-6, 0]. If x_1 had
  // the upper bound 1e30, the sum would be about 5e29, which reads as finite, so the flag replaces
  // it.
  if (no_lower) *y_lower = -kQuadInfinity;
  if (no_upper) *y_upper = kQuadInfinity;
}
