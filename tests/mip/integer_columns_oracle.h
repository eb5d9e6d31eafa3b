// The test side of the integer duplicate-column and singleton-group reductions: the fixture of
// parallel_columns_oracle.h with the row classes the reductions read (as the MIP presolve sets
// them) and the invariants of the integer list that a merge must keep.
#ifndef TESTS_MIP_INTEGER_COLUMNS_ORACLE_H
#define TESTS_MIP_INTEGER_COLUMNS_ORACLE_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mipdata/row_classes.h"
#include "tests/mip/parallel_columns_oracle.h"

struct IntegerColumnsWork : ParallelColumnsWork {
  // Loads `lp` with its rows classified.
  void load_classified(const DenseLp &lp) {
    load(lp);
    mip.ip.int_map.resize(this->lp().col_count + this->lp().row_count + 1, -1);
    BbRowClassInput rows;
    rows.model = model;
    rows.int_map = mip.ip.int_map.data();
    rows.int_lower = mip.ip.int_lower.data();
    rows.int_upper = mip.ip.int_upper.data();
    rows.lower = ctx().lower;
    rows.upper = ctx().upper;
    rows.rhs = ctx().rhs;
    BbRowClassResult out;
    ASSERT_EQ(bblpdata_classify_rows(&this->lp(), this->lp().row_class.data(), rows, &out), 0);
    order_integer_list();
  }
  // The integer list as the MIP presolve holds it: binaries first, each part by column.
  void order_integer_list() {
    BbIpData &ip = mip.ip;
    std::vector<int> order;
    for (int part : {1, 0})
      for (int j : ip.int_col_list)
        if (mip.binary[j] == part) order.push_back(j);
    std::vector<int> lower, upper;
    for (int j : order) {
      lower.push_back(ip.int_lower[ip.int_map[j]]);
      upper.push_back(ip.int_upper[ip.int_map[j]]);
    }
    ip.int_col_list = order;
    ip.int_lower = lower;
    ip.int_upper = upper;
    ip.bin_count = 0;
    for (size_t q = 0; q < order.size(); ++q) {
      ip.int_map[order[q]] = static_cast<int>(q);
      ip.bin_count += mip.binary[order[q]];
    }
  }
  int row_class(int i) { return static_cast<unsigned char>(lp().row_class[i]); }
  // "" when the integer list holds its live binaries (bounds 0 and 1) first, each part by
  // column, and the map points into it.
  std::string integer_list_fault() {
    const BbIpData &ip = mip.ip;
    for (int q = 0; q < ip.int_col_count; ++q) {
      const int j = ip.int_col_list[q];
      if (ip.int_map[j] != q) return "map of column " + std::to_string(j);
      // A general integer whose range shrank to one stays among the general integers.
      const bool binary = ip.int_lower[q] == 0 && ip.int_upper[q] == 1;
      if (ctx().col_status[j] >= 0 && q < ip.bin_count && !binary)
        return "column " + std::to_string(j) + " among the binaries";
      const bool same_part = q > 0 && (q < ip.bin_count) == (q - 1 < ip.bin_count);
      if (same_part && ip.int_col_list[q - 1] > j) return "order at " + std::to_string(q);
    }
    return "";
  }
  int live_integer_bounds(int j, int *lo, int *up) {
    const int k = mip.ip.int_map[j];
    *lo = mip.ip.int_lower[k];
    *up = mip.ip.int_upper[k];
    return k;
  }
};

#endif
