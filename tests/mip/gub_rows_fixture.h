// The common fixture of the tests of the GUB and clique passes of the MIP presolve: a small
// binary MIP written as dense rows, loaded into a presolve context whose row classes come from
// the refresh, with the checks every pass must leave true: both sparse copies agree on the live
// entries, the active-row counts and the nonzero counter match them, the activity data of every
// row are exact, and the reduced model keeps the optimum and postsolves to a feasible optimal
// point of the original (brute force).
#ifndef TESTS_MIP_GUB_ROWS_FIXTURE_H
#define TESTS_MIP_GUB_ROWS_FIXTURE_H

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "core/sparse_matrix.h"
#include "mipdata/bblpdata_activity.h"
#include "mippresolve/mip_reduction_support.h"
#include "presolve/lp_presolve.h"
#include "tests/presolve/mip_dense_work.h"
#include "tests/presolve/mip_round_trip.h"

struct GubRowsFixture : DenseMipWork {
  // Row i of the reduced model over live columns, as (column, value).
  std::map<int, double> row(int i) {
    std::map<int, double> out;
    const SparseMatrix *rw = lp().row_matrix;
    for (int p = rw->start[i]; p < rw->start[i + 1]; ++p)
      if (rw->value[p] != 0.0 && ctx().col_status[rw->index[p]] >= 0)
        out[rw->index[p]] += rw->value[p];
    return out;
  }
  // "" when the two copies agree on the live entries, the active-row counts and the nonzero
  // counter match them, and the activity data of every row that is not stale are exact.
  std::string consistency() {
    const BbLpData &d = lp();
    std::map<std::pair<int, int>, double> by_rows, by_cols;
    int live = 0;
    for (int i = 0; i < d.row_count; ++i) {
      if (d.row_flags[i] & kRowIgnored) continue;
      for (auto [j, v] : row(i)) {
        by_rows[{i, j}] = v;
        ++live;
      }
    }
    const SparseMatrix *cw = d.col_matrix;
    for (int j = 0; j < d.col_count; ++j) {
      if (ctx().col_status[j] < 0) continue;
      int active = 0;
      for (int p = cw->start[j]; p < cw->start[j + 1]; ++p) {
        if (cw->value[p] == 0.0 || (d.row_flags[cw->index[p]] & kRowIgnored)) continue;
        by_cols[{cw->index[p], j}] += cw->value[p];
        ++active;
      }
      if (active != ctx().col_status[j]) return "active rows of column " + std::to_string(j);
    }
    if (by_rows != by_cols) return "the copies disagree";
    if (live != counters().nnz) return "nonzero counter " + std::to_string(counters().nnz);
    for (int i = 0; i < d.row_count; ++i) {
      if ((d.row_flags[i] & (kRowIgnored | kRowStale))) continue;
      const double lo = d.min_residual[i], hi = d.max_residual[i];
      const int nl = d.min_finite[i], nh = d.max_finite[i], t = d.term_count[i];
      bblpdata_mark_stale(&lp(), i);
      mippresl_refresh_row(&ctx(), i);
      if (std::fabs(lo - d.min_residual[i]) > 1e-9 || std::fabs(hi - d.max_residual[i]) > 1e-9 ||
          nl != d.min_finite[i] || nh != d.max_finite[i] || t != d.term_count[i])
        return "activity data of row " + std::to_string(i);
    }
    return "";
  }
  std::string round_trip(int result) {
    return mip_round_trip(ctx(), stack(), dense(), result == kPassInfeasible ? -1 : result);
  }
};

// A binary MIP of the rows `a` with the senses `types`.
inline DenseLp binaries(std::vector<std::vector<double>> a, std::string types,
                        std::vector<double> rhs, std::vector<double> costs) {
  DenseLp lp;
  lp.a = std::move(a);
  lp.types = std::move(types);
  lp.rhs = std::move(rhs);
  lp.costs = costs;
  lp.lower.assign(costs.size(), 0.0);
  lp.upper.assign(costs.size(), 1.0);
  lp.var_types.assign(costs.size(), 'B');
  return lp;
}

#endif
