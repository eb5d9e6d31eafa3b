// One small interface over the sparse Cholesky library: factors beta I + B B' for the columns
// of B in a chosen subset, where B keeps a fixed pattern and gets new values before each
// factorization, and solves with the factor. Only cholesky_factor_cholmod.cpp includes the
// library's headers, and the library is loaded only when a factor is first made.
#ifndef EXT_BARRIER_CHOLESKY_FACTOR_H
#define EXT_BARRIER_CHOLESKY_FACTOR_H

#include <memory>
#include <string>
#include <vector>

#include "ext/barrier/normal_equations.h"

namespace barrier {

class CholeskyFactor {
 public:
  virtual ~CholeskyFactor() = default;
  // Factors beta I + B(:, cols) B(:, cols)' with B's values `value` (pattern of the analysis).
  // Returns false when the matrix is not numerically positive definite or memory ran out.
  virtual bool factor(const std::vector<double> &value, double beta) = 0;
  // Overwrites x with the solution of (factored matrix) x = x.
  virtual bool solve(std::vector<double> &x) const = 0;
  // Floating-point operations of one factorization, as the analysis counts them.
  virtual double factor_flops() const = 0;
};

// Whether the sparse Cholesky library is at hand: it is loaded by the first call (or the first
// factor made), from whichever thread makes it. When it is not, *why (when given) names the
// library and the loader's reason; otherwise *why is emptied.
bool cholesky_library_loaded(std::string *why);

// Analyses the pattern of `b` restricted to the columns `cols`; null on failure (also when the
// library is not at hand). The analysis and each factorization run on at most `threads` OpenMP
// threads when that is 1, whatever the caller's OpenMP settings (see the adapter).
std::unique_ptr<CholeskyFactor> make_cholesky_factor(const SparseColumns &b,
                                                     const std::vector<int> &cols, int threads);

// Floating-point operations per second of a factorization on this machine as it is loaded now,
// measured on a small dense problem of about `flops` operations (capped so that the measure
// takes a few milliseconds); 0 when the library is not at hand.
double measure_factor_rate(double flops);

}  // namespace barrier

#endif
