// Blocks of quadratic terms: the convexity verdict from the eigenvalues by the sense of the row,
// and the rewriting into squares checked by evaluation against the block's own quadratic part
// (1/2 v x_i^2 per diagonal term, v x_i x_j per other term) at random points.
#include "global/gopqsub_block.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <tuple>
#include <vector>

#include "tests/support/test_heap.h"

namespace {

using Term = std::tuple<int, int, double>;

// Returns a block over g variables, ready for the verdict and the squares. The decomposition comes
// last because it needs the complete matrix; terms given twice for the same pair add up.
QuadBlock block_of(int g, const std::vector<Term> &terms) {
  QuadBlock block;
  gopqsub_block_reset(&block, g);
  for (const auto &[p, q, v] : terms) gopqsub_block_add(&block, p, q, v);
  gopqsub_block_decompose(&block);
  return block;
}

// The values are Hessian entries, hence the half on the diagonal. For terms (0,0,2), (0,1,1),
// (1,1,2) at x = (1, 2) the sum is 1 + 2 + 4 = 7.
double quadratic_part(const std::vector<Term> &terms, const std::vector<double> &x) {
  double sum = 0.0;
  for (const auto &[p, q, v] : terms) sum += p == q ? 0.5 * v * x[p] * x[p] : v * x[p] * x[q];
  return sum;
}

double squares_part(const QuadSquares &s, int g, const std::vector<double> &x) {
  double sum = 0.0;
  for (int k = 0; k < g; ++k) {
    double y = 0.0;
    // Row k of link, g entries wide, defines the new variable y. Negligible links are left out, so
    // the comparison also shows that dropping them does not change the value noticeably.
    for (int j = 0; j < g; ++j)
      if (std::fabs(s.link[k * g + j]) >= kQuadNegligible) y += s.link[k * g + j] * x[j];
    sum += 0.5 * s.square[k] * y * y;
  }
  return sum;
}

// The rewriting must give the block's value at every point.
void expect_same_value(const std::vector<Term> &terms, int g, const QuadSquares &s,
                       std::mt19937 *rng) {
  std::uniform_real_distribution<double> coordinate(-3.0, 3.0);
  for (int trial = 0; trial < 20; ++trial) {
    std::vector<double> x(g);
    for (double &v : x) v = coordinate(*rng);
    const double want = quadratic_part(terms, x);
    // The tolerance grows with the value, and the added 1 keeps it usable where the value is near
    // zero.
    EXPECT_NEAR(squares_part(s, g, x), want, 1e-9 * (1.0 + std::fabs(want)));
  }
}

TEST(GopqsubBlock, EigenvaluesChooseTheFormAndTheVerdict) {
  struct Case {
    std::vector<Term> terms;
    std::vector<double> eigenvalues;
    QuadBlockForm form;
    std::vector<double> square;
    bool convex_min, convex_max;
  };
  const double r5 = std::sqrt(5.0);
  // The first Hessian {2, 1; 1, 2} has eigenvalues 2 - 1 and 2 + 1, both positive, so Cholesky
  // gives unit squares. The second, {1, 2; 2, 1}, has 1 - 2 and 1 + 2; mixed signs need the
  // eigenvector form, whose squares carry the eigenvalues themselves.
  const Case cases[] = {
      {{{0, 0, 2}, {0, 1, 1}, {1, 1, 2}}, {1, 3}, QuadBlockForm::kCholesky, {1, 1}, true, false},
      {{{0, 0, 1}, {0, 1, 2}, {1, 1, 1}}, {-1, 3}, QuadBlockForm::kEigen, {-1, 3}, false, false},
      {{{0, 0, -2}, {0, 1, -1}, {1, 1, -2}},
       {-3, -1},
       QuadBlockForm::kNegatedCholesky,
       {-1, -1},
       false,
       true},
      // x^2 + xy - y^2: the Hessian convention gives +-sqrt(5), twice the eigenvalues +-sqrt(1.25)
      // of the coefficient matrix with the cross term split in halves.
      {{{0, 0, 2}, {0, 1, 1}, {1, 1, -2}},
       {-r5, r5},
       QuadBlockForm::kEigen,
       {-r5, r5},
       false,
       false},
      // Positive semidefinite: the zero eigenvalue gets no square.
      {{{0, 0, 1}, {0, 1, 1}, {1, 1, 1}}, {0, 2}, QuadBlockForm::kEigen, {0, 2}, true, false},
  };
  std::mt19937 rng(7);
  for (const Case &c : cases) {
    const QuadBlock block = block_of(2, c.terms);
    ASSERT_TRUE(block.decomposed);
    // Eigenvalues are expected in ascending order, negative ones first.
    EXPECT_NEAR(block.eigenvalues[0], c.eigenvalues[0], 1e-12);
    EXPECT_NEAR(block.eigenvalues[1], c.eigenvalues[1], 1e-12);
    EXPECT_EQ(gopqsub_block_convex(block, QuadRowSense::kMinimise, 1e-10), c.convex_min);
    EXPECT_EQ(gopqsub_block_convex(block, QuadRowSense::kMaximise, 1e-10), c.convex_max);
    QuadSquares s;
    // Three terms over two variables exceed the limit for plain copying, so here the eigenvalues
    // decide the form.
    gopqsub_block_squares(block, static_cast<int>(c.terms.size()), &s);
    EXPECT_EQ(s.form, c.form);
    ASSERT_EQ(s.square.size(), 2u);
    EXPECT_NEAR(s.square[0], c.square[0], 1e-12);
    EXPECT_NEAR(s.square[1], c.square[1], 1e-12);
    expect_same_value(c.terms, 2, s, &rng);
  }
}

TEST(GopqsubBlock, ToleranceHoldsForTheObjectiveOnlyAndRowTypesDecide) {
  // With one variable the Hessian entry is the eigenvalue. Both magnitudes, 1e-11, lie within the
  // tolerance of 1e-10, so the objective senses forgive the wrong sign while the constraint senses
  // still reject it.
  const QuadBlock dip = block_of(1, {{0, 0, -1e-11}});
  const QuadBlock bump = block_of(1, {{0, 0, 1e-11}});
  EXPECT_TRUE(gopqsub_block_convex(dip, QuadRowSense::kMinimise, 1e-10));
  EXPECT_FALSE(gopqsub_block_convex(dip, QuadRowSense::kLess, 1e-10));
  EXPECT_TRUE(gopqsub_block_convex(dip, QuadRowSense::kGreater, 1e-10));
  EXPECT_TRUE(gopqsub_block_convex(bump, QuadRowSense::kMaximise, 1e-10));
  EXPECT_FALSE(gopqsub_block_convex(bump, QuadRowSense::kGreater, 1e-10));
  EXPECT_TRUE(gopqsub_block_convex(bump, QuadRowSense::kLess, 1e-10));
  EXPECT_FALSE(gopqsub_block_convex(bump, QuadRowSense::kEqual, 1e-10));
  EXPECT_TRUE(gopqsub_block_convex(dip, QuadRowSense::kFree, 1e-10));
  // A block with no more terms than variables is copied, whatever its eigenvalues.
  QuadSquares s;
  gopqsub_block_squares(block_of(2, {{0, 1, 1}, {1, 1, 3}}), 2, &s);
  EXPECT_EQ(s.form, QuadBlockForm::kCopy);
  EXPECT_TRUE(s.square.empty());
}

TEST(GopqsubBlock, RandomBlocksKeepTheirValueThroughTheSquares) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> value(-4.0, 4.0);
  for (int trial = 0; trial < 40; ++trial) {
    const int g = 2 + trial % 5;
    std::vector<Term> terms;
    for (int p = 0; p < g; ++p)
      for (int q = p; q < g; ++q)
        if (p == q || (trial + p + q) % 3 != 0) terms.emplace_back(p, q, value(rng));
    // Every third block made positive definite, every third negative definite, by a shift.
    const double shift = trial % 3 == 0 ? 30.0 : trial % 3 == 1 ? -30.0 : 0.0;
    // The shift is a second term on each diagonal. At g = 6 a diagonal entry has magnitude at
    // least 30 - 4 = 26 against at most 5 * 4 = 20 from the rest of its row, so the block is
    // definite for every draw. Even a zero shift adds its terms, which makes at least 2g of them
    // and rules out the copied form.
    for (int p = 0; p < g; ++p) terms.emplace_back(p, p, shift);
    const QuadBlock block = block_of(g, terms);
    ASSERT_TRUE(block.decomposed);
    QuadSquares s;
    gopqsub_block_squares(block, static_cast<int>(terms.size()), &s);
    if (shift > 0) {
      EXPECT_EQ(s.form, QuadBlockForm::kCholesky);
    } else if (shift < 0) {
      EXPECT_EQ(s.form, QuadBlockForm::kNegatedCholesky);
    }
    // Unshifted blocks may have eigenvalues of either sign, so for them just the value is checked,
    // not the form.
    expect_same_value(terms, g, s, &rng);
  }
}

TEST(GopqsubBlock, FailedDecompositionIsNotConvexAndKeepsTheTerms) {
  QuadBlock block;
  gopqsub_block_reset(&block, 2);
  gopqsub_block_add(&block, 0, 0, 2);
  // The pair is given with the larger index first. The matrix is the one with eigenvalues 1 and 3,
  // which would be convex to minimise had the decomposition succeeded.
  gopqsub_block_add(&block, 1, 0, 1);
  gopqsub_block_add(&block, 1, 1, 2);
  {
    // The inner scope limits the refused allocations to the decomposition, so the later calls can
    // allocate again.
    RefusingHeap heap(1, true);
    gopqsub_block_decompose(&block);
  }
  EXPECT_FALSE(block.decomposed);
  EXPECT_FALSE(gopqsub_block_convex(block, QuadRowSense::kMinimise, 1e-10));
  EXPECT_FALSE(gopqsub_block_convex(block, QuadRowSense::kLess, 1e-10));
  QuadSquares s;
  // Three terms over two variables would normally be rewritten; the copied form here comes from
  // the failure alone.
  gopqsub_block_squares(block, 3, &s);
  EXPECT_EQ(s.form, QuadBlockForm::kCopy);
}

TEST(GopqsubBlock, SquareBoundsFollowTheSignOfEachCoefficient) {
  const double link[] = {1, -2, 0};
  const double lower[] = {0, -1, -1e30};
  const double upper[] = {5, 3, 1e30};
  double lo = 0;
  double hi = 0;
  // A negative coefficient swaps the bounds it uses: the lowest value is 1 * 0 - 2 * 3 = -6 and
  // the highest 1 * 5 - 2 * (-1) = 7. The zero coefficient must keep the huge bounds of the third
  // variable out of the result.
  gopqsub_square_bounds(3, link, lower, upper, &lo, &hi);
  EXPECT_EQ(lo, -6);
  EXPECT_EQ(hi, 7);
}

}  // namespace
