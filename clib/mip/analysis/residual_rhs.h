// The right-hand sides of the working model less the terms of its columns fixed at non-zero
// values, under the search's bounds or given ones.
#ifndef MIP_RESIDUAL_RHS_H
#define MIP_RESIDUAL_RHS_H

#include <vector>

struct MipBnbContext;

// Reads the costs and right-hand sides of the working model, sets lower and upper to its bounds
// tightened by the global bounds of the search, and takes each column fixed at a value other
// than 0 off its rows' right-hand sides. 1, or 0 when the model could not be read.
int knapsolve_residual_rhs_merged_bounds(MipBnbContext *ctx, std::vector<double> *rhs,
                                         std::vector<double> *lower, std::vector<double> *upper,
                                         std::vector<double> *costs);

// The same with the given bounds.
int knapsolve_residual_rhs(MipBnbContext *ctx, std::vector<double> *rhs, const double *lower,
                           const double *upper, std::vector<double> *costs);

// The right-hand sides of the working model less the terms of every column fixed at a non-zero
// value, one per model row, into dst. Returns 1, or 0 (dst untouched) when the working model's
// LP data cannot be read.
int divbandb_residual_rhs(MipBnbContext *ctx, double *dst, const double *lower,
                          const double *upper);

#endif
