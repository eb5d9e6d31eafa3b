// A row of the rounding cut former over a bare context: one entry per column, each column
// integer ('I') or continuous ('C'), lower bounds 0, with its ranges and a point.
#ifndef TESTS_MIP_ROUNDING_ROW_FIXTURE_H
#define TESTS_MIP_ROUNDING_ROW_FIXTURE_H

#include <cstdint>
#include <string>
#include <vector>

#include "mip/context/bnb_context.h"
#include "mip/cuts/rounding_cut_measures.h"
#include "tests/mip_aid/search_context.h"

struct RoundingRowFixture {
  SearchContext ctx;
  std::vector<int32_t> idx;
  std::vector<double> a, u, x, lower;

  RoundingRowFixture(const std::string &kinds, std::vector<double> coefs,
                     std::vector<double> ranges, std::vector<double> point)
      : a(std::move(coefs)), u(std::move(ranges)), x(std::move(point)) {
    const int n = static_cast<int>(kinds.size());
    ctx.lpdata.col_count = n;
    ctx.settings.zero_tol = 1e-10;
    int next = 0;
    for (int j = 0; j < n; ++j) {
      ctx.ipdata.int_map.push_back(kinds[j] == 'I' ? next++ : -1);
      idx.push_back(j);
    }
    lower.assign(n, 0.0);
  }
  RoundingRow row() {
    return rounding_row(&ctx, nullptr, static_cast<int32_t>(idx.size()), idx.data(), a.data(),
                        u.data(), x.data(), nullptr, lower.data());
  }
};

#endif
