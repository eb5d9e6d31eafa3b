// The working row of the path aggregation tests: an aggregated row with room behind its entries
// and the position map the path worker keeps for it, plus the oracle's reading of the row.
#ifndef TESTS_MIP_PATH_ROW_FIXTURE_H
#define TESTS_MIP_PATH_ROW_FIXTURE_H

#include <vector>

#include "mip/cuts/aggregated_row_cuts.h"
#include "tests/mip_aid/validity_oracle.h"

struct PathRow {
  std::vector<int> cols;
  std::vector<double> coefs;
  std::vector<int> pos;  // per column: its entry, ~entry when its term went, absent
  AggregatedRow row;

  // The row sum coefs x_cols <= rhs (direction -1: >=) over n columns, with room for `extra`
  // appended entries.
  PathRow(int n, std::vector<int> c, std::vector<double> a, double rhs, int direction,
          int extra = 8)
      : cols(std::move(c)), coefs(std::move(a)), pos(n, kAggregationAbsent) {
    const int nnz = static_cast<int>(cols.size());
    for (int k = 0; k < nnz; ++k)
      if (cols[k] < n) pos[cols[k]] = k;
    cols.resize(nnz + extra, -1);
    coefs.resize(nnz + extra, 0);
    row.nnz = nnz;
    row.capacity = nnz + extra;
    row.cols = cols.data();
    row.coefs = coefs.data();
    row.rhs = rhs;
    row.direction = direction;
  }
  // The row's non-zero entries as a cut over structural columns.
  OracleCut cut() const {
    OracleCut c;
    for (int k = 0; k < row.nnz; ++k) {
      if (coefs[k] == 0) continue;
      c.cols.push_back(cols[k]);
      c.coefs.push_back(coefs[k]);
    }
    c.sense = row.direction < 0 ? 'G' : 'L';
    c.rhs = row.rhs;
    return c;
  }
  // The coefficient of column j (0 when absent).
  double coef_of(int j) const {
    double a = 0;
    for (int k = 0; k < row.nnz; ++k)
      if (cols[k] == j) a += coefs[k];
    return a;
  }
  // Whether the position map names every non-zero column entry and complements the zero ones.
  bool positions_consistent(int n) const {
    for (int k = 0; k < row.nnz; ++k) {
      const int j = cols[k];
      if (j >= n) continue;
      if (coefs[k] != 0 && pos[j] != k) return false;
      if (coefs[k] == 0 && pos[j] != ~k && pos[j] != k) return false;
    }
    return true;
  }
};

#endif
