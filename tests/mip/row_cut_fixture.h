// A bare context for the row cut methods and the row relaxation: columns integer ('I'), binary
// ('B', also integer), integral although continuous ('Z', column flag 0x8) or continuous ('C'),
// and model rows of the given senses, each with its slack width and largest coefficient.
#ifndef TESTS_MIP_ROW_CUT_FIXTURE_H
#define TESTS_MIP_ROW_CUT_FIXTURE_H

#include <string>
#include <vector>

#include "mip/context/bnb_context.h"
#include "tests/mip_aid/search_context.h"

struct RowCutContext {
  SearchContext ctx;

  explicit RowCutContext(const std::string &kinds, const std::vector<int> &row_senses = {},
                         const std::vector<double> &slack_widths = {},
                         const std::vector<double> &row_max_coefs = {}) {
    const int n = static_cast<int>(kinds.size());
    const int m = static_cast<int>(row_senses.size());
    ctx.lpdata.col_count = n;
    ctx.lpdata.row_count = m;
    ctx.settings.zero_tol = 1e-10;
    int next = 0;
    for (char kind : kinds) {
      const bool integer = kind == 'I' || kind == 'B';
      ctx.ipdata.int_map.push_back(integer ? next++ : -1);
      ctx.lpdata.col_flags.push_back(kind == 'Z' ? 0x8 : 0);
    }
    ctx.lpdata.col_flags.push_back(0);
    for (int i = 0; i < m; ++i) ctx.ipdata.int_map.push_back(-1);
    ctx.lpdata.row_sense = row_senses;
    ctx.lpdata.row_flags.assign(m + 1, 0);
    ctx.structure.row_slack_cap = slack_widths;
    ctx.structure.row_max_coef = row_max_coefs;
  }
};

#endif
