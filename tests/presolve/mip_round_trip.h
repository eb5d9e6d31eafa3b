// The brute-force round trip of a MIP reduction on a small pure integer model: the reduced model
// the context describes is enumerated, its optimum must equal the original one, and the
// postsolved optimum of the reduced model must satisfy the original model with the original
// objective value. A reduction that claims infeasibility must face an original without
// feasible points.
#ifndef TESTS_PRESOLVE_MIP_ROUND_TRIP_H
#define TESTS_PRESOLVE_MIP_ROUND_TRIP_H

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "mippresolve/mip_postsolve.h"
#include "tests/presolve/mip_replay.h"

// The optimum of the reduced model over its live columns (all integer here) and a point that
// attains it (empty when the reduced model has no feasible point).
inline double reduced_minimum(const MipPresolveContext &ctx, const DenseLp &original,
                              std::vector<double> *best) {
  double constant = 0;
  const DenseLp reduced = reduced_dense_model(ctx, original, &constant);
  const int n = static_cast<int>(original.costs.size());
  std::vector<int> cols;
  for (int j = 0; j < n; ++j)
    if (ctx.col_status[j] >= 0) cols.push_back(j);
  double optimum = std::numeric_limits<double>::infinity();
  best->clear();
  enumerate_box(std::vector<double>(n, 0.0), cols, reduced.lower, reduced.upper,
                [&](const std::vector<double> &x) {
                  if (!mip_point_violation(reduced, x).empty()) return;
                  const double v = reduced.sense * (mip_objective(reduced, x) + constant);
                  if (v < optimum - 1e-9) {
                    optimum = v;
                    *best = x;
                  }
                });
  return optimum;
}

// The library's postsolve of the same reduced point, in place over the original columns, must
// give a feasible point of the original with its optimum too.
inline std::string library_postsolve_failure(const PresolveStack &stack, const DenseLp &original,
                                             double optimum, std::vector<double> *x) {
  PresolveStack columns = stack;
  columns.orig_ncols = columns.reduced_ncols = static_cast<int32_t>(x->size());
  columns.appended_count = 0;
  if (mippre_postsolve(columns, nullptr, x->data(), x->data()) != 0)
    return "library postsolve met an invalid record";
  const std::string violation = mip_point_violation(original, *x);
  if (!violation.empty()) return "library postsolved point: " + violation;
  if (std::fabs(original.sense * mip_objective(original, *x) - optimum) > 1e-6)
    return "library postsolved objective differs";
  return "";
}

// "" when the reduction (its result `result`, the records on `stack`) kept the optimum of
// `original` and postsolves its reduced optimum feasibly; otherwise what went wrong.
inline std::string mip_round_trip(const MipPresolveContext &ctx, const PresolveStack &stack,
                                  const DenseLp &original, int result) {
  const double optimum = brute_force_minimum(original);
  if (result == -1)
    return std::isinf(optimum) ? "" : "infeasible claimed for a model with an optimum";
  std::vector<double> best;
  const double reduced = reduced_minimum(ctx, original, &best);
  if (std::fabs(reduced - optimum) > 1e-6 && !(std::isinf(reduced) && std::isinf(optimum)))
    return "reduced optimum " + std::to_string(reduced) + " against " + std::to_string(optimum);
  if (best.empty()) return "";
  std::vector<double> library = best;
  const std::string replay = replay_mip_records(stack, &best);
  if (!replay.empty()) return replay;
  const std::string violation = mip_point_violation(original, best);
  if (!violation.empty()) return "postsolved point: " + violation;
  if (std::fabs(original.sense * mip_objective(original, best) - optimum) > 1e-6)
    return "postsolved objective differs";
  return library_postsolve_failure(stack, original, optimum, &library);
}

// The optimum of a small MIP whose continuous columns are each defined by one equation: the
// `enumerated` columns run over their whole values, column defined_col[c] (when >= 0) is computed
// from row c; the best point is returned (empty when none is feasible).
inline double defined_minimum(const DenseLp &lp, const std::vector<int> &defined_col,
                              const std::vector<int> &enumerated, double constant,
                              std::vector<double> *best) {
  const int n = static_cast<int>(lp.costs.size());
  double optimum = std::numeric_limits<double>::infinity();
  best->clear();
  enumerate_box(std::vector<double>(n, 0.0), enumerated, lp.lower, lp.upper,
                [&](std::vector<double> x) {
                  for (size_t c = 0; c < defined_col.size(); ++c) {
                    const int j = defined_col[c];
                    if (j < 0) continue;
                    double rest = lp.rhs[c];
                    for (int k = 0; k < n; ++k)
                      if (k != j) rest -= lp.a[c][k] * x[k];
                    x[j] = rest / lp.a[c][j];
                  }
                  if (!mip_point_violation(lp, x, 1e-7).empty()) return;
                  const double v = mip_objective(lp, x) + constant;
                  if (v < optimum - 1e-9) {
                    optimum = v;
                    *best = x;
                  }
                });
  return optimum;
}

#endif
