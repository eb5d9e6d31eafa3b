// The test side of the MIP records of the shared presolve layer: a replay of the records
// (fixings, columns written from a row, binary links) that gives the removed columns their
// values and maps shifted or scaled columns back, a feasibility check of a point against the
// original dense MIP, and brute-force optima of the original and of the reduced model by
// enumeration of small integer boxes.
#ifndef TESTS_PRESOLVE_MIP_REPLAY_H
#define TESTS_PRESOLVE_MIP_REPLAY_H

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/sparse_matrix.h"
#include "mipdata/mip_presolve_context.h"
#include "presolve/presolve_stack.h"
#include "tests/presolve/lp_model.h"

// Fills the removed columns of x (the reduced model's values in the others) from the records,
// newest first, and maps transformed columns back. An unknown kind leaves "" replaced by a message.
inline std::string replay_mip_records(const PresolveStack &stack, std::vector<double> *x) {
  int ti = stack.int_top, td = stack.double_top;
  const int32_t *ints = stack.int_items;
  const double *d = stack.double_items;
  while (ti > 0) {
    const int kind = ints[ti - 1];
    if (kind == 3) {
      (*x)[ints[ti - 2]] = d[td - 1];
      ti -= 2;
      td -= 1;
    } else if (kind == 4) {
      (*x)[ints[ti - 2]] = ints[ti - 3];
      ti -= 3;
    } else if (kind == 5) {
      const int j = ints[ti - 2], m = ints[ti - 4];
      const int i0 = ti - 4 - m, d0 = td - 4 - m;
      double rest = 0;
      for (int e = 0; e < m; ++e) rest += d[d0 + e] * (*x)[ints[i0 + e]];
      (*x)[j] = (d[td - 3] - rest) / d[td - 4];
      ti -= m + 4;
      td -= m + 4;
    } else if (kind == 10) {
      // x = a + b x' of the column's value in the reduced model.
      const int j = ints[ti - 2];
      (*x)[j] = d[td - 2] + d[td - 1] * (*x)[j];
      ti -= 2;
      td -= 2;
    } else if (kind == 13) {
      const int k = ints[ti - 3], c = ints[ti - 2];
      if (c >= 0)
        (*x)[c] = (*x)[k];
      else
        (*x)[~c] = 1 - (*x)[k];
      ti -= 3;
    } else {
      return "unknown record kind " + std::to_string(kind);
    }
  }
  return "";
}

// "" when x satisfies the rows, the bounds and the integrality of `lp` within tol.
inline std::string mip_point_violation(const DenseLp &lp, const std::vector<double> &x,
                                       double tol = 1e-6) {
  const int n = static_cast<int>(lp.costs.size());
  for (int j = 0; j < n; ++j) {
    if (x[j] < lp.lower[j] - tol || x[j] > lp.upper[j] + tol)
      return "column " + std::to_string(j) + " outside its bounds";
    const bool integer = !lp.var_types.empty() && lp.var_types[j] != 'C';
    if (integer && std::fabs(x[j] - std::round(x[j])) > tol)
      return "column " + std::to_string(j) + " not integral";
  }
  for (size_t i = 0; i < lp.a.size(); ++i) {
    double act = 0;
    for (int j = 0; j < n; ++j) act += lp.a[i][j] * x[j];
    const char t = lp.types[i];
    if ((t == 'L' && act > lp.rhs[i] + tol) || (t == 'G' && act < lp.rhs[i] - tol) ||
        (t == 'E' && std::fabs(act - lp.rhs[i]) > tol))
      return "row " + std::to_string(i) + " violated";
  }
  return "";
}

inline double mip_objective(const DenseLp &lp, const std::vector<double> &x) {
  double v = 0;
  for (size_t j = 0; j < lp.costs.size(); ++j) v += lp.costs[j] * x[j];
  return v;
}

// Calls visit(x) for every integer point of the box [lower, upper] over the listed columns (the
// others keep their values in x).
template <typename Visit>
void enumerate_box(std::vector<double> x, const std::vector<int> &cols,
                   const std::vector<double> &lower, const std::vector<double> &upper,
                   Visit visit) {
  for (int c : cols) x[c] = lower[c];
  while (true) {
    visit(x);
    size_t k = 0;
    for (; k < cols.size(); ++k) {
      const int c = cols[k];
      if (x[c] + 1 <= upper[c] + 1e-9) {
        ++x[c];
        break;
      }
      x[c] = lower[c];
    }
    if (k == cols.size()) return;
  }
}

// The minimum of a pure integer dense MIP with small bounds (infinity when infeasible).
inline double brute_force_minimum(const DenseLp &lp) {
  const int n = static_cast<int>(lp.costs.size());
  std::vector<int> cols(n);
  for (int j = 0; j < n; ++j) cols[j] = j;
  double best = std::numeric_limits<double>::infinity();
  enumerate_box(std::vector<double>(n, 0.0), cols, lp.lower, lp.upper,
                [&](const std::vector<double> &x) {
                  if (mip_point_violation(lp, x).empty())
                    best = std::min(best, lp.sense * mip_objective(lp, x));
                });
  return best;
}

// The reduced model the context describes, over the original column numbering: live rows
// with their current senses and right-hand sides, live columns with their current bounds and
// costs; removed columns are fixed at 0 with cost 0 and take no part. The objective constant
// is returned beside it.
inline DenseLp reduced_dense_model(const MipPresolveContext &ctx, const DenseLp &original,
                                   double *constant) {
  const BbLpData &lp = *ctx.lp;
  const int n = lp.col_count;
  DenseLp r;
  r.sense = original.sense;
  r.var_types = original.var_types;
  // Appended columns are continuous.
  if (!r.var_types.empty()) r.var_types.resize(static_cast<size_t>(n), 'C');
  for (int j = 0; j < n; ++j) {
    const bool live = ctx.col_status[j] >= 0;
    r.costs.push_back(live ? ctx.costs[j] : 0.0);
    r.lower.push_back(live ? ctx.lower[j] : 0.0);
    r.upper.push_back(live ? ctx.upper[j] : 0.0);
    // A binary merged with another is a general integer of the reduced model.
    if (!r.var_types.empty() && r.var_types[j] == 'B' && (r.lower[j] != 0 || r.upper[j] != 1))
      r.var_types[j] = 'I';
  }
  const SparseMatrix *rw = lp.row_matrix;
  for (int i = 0; i < lp.row_count; ++i) {
    if (lp.row_flags[i] & kRowIgnored) continue;
    std::vector<double> row(n, 0.0);
    for (int p = rw->start[i]; p < rw->start[i + 1]; ++p)
      if (ctx.col_status[rw->index[p]] >= 0) row[rw->index[p]] += rw->value[p];
    r.a.push_back(row);
    r.rhs.push_back(ctx.rhs[i]);
    const int s = lp.row_sense[i];
    r.types += s == kSenseLess ? 'L' : (s == kSenseGreater ? 'G' : (s == kSenseEqual ? 'E' : 'N'));
  }
  *constant = lp.obj_constant;
  return r;
}

#endif
