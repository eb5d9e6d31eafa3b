// A MIP presolve context over a small binary model whose rows the GUB refresh has classified,
// as the GUB list pass and its steps see it, with the checks every test of them makes: both
// sparse copies in step and the brute-force round trip of the reduced model.
#ifndef TESTS_PRESOLVE_GUB_PASS_FIXTURE_H
#define TESTS_PRESOLVE_GUB_PASS_FIXTURE_H

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "mippresolve/gub_refresh.h"
#include "presolve/lp_presolve.h"
#include "tests/presolve/mip_copy_consistency.h"
#include "tests/presolve/mip_dense_work.h"
#include "tests/presolve/mip_round_trip.h"

struct GubPassFixture : DenseMipWork {
  // Loads the model and classifies its rows; false when the refresh finds a row infeasible.
  bool load_model(const DenseLp &d) {
    fresh();
    load(d);
    const int n = static_cast<int>(d.costs.size()), m = static_cast<int>(d.a.size());
    lp().col_class.assign(n + 1, 1);
    mip.ip.int_map.resize(static_cast<size_t>(n + m + 1), -1);
    bnbgraph_free(&mip.graph);
    ctx().graph = nullptr;
    counters().model = model;
    return refresh();
  }
  // Classifies the rows again; false when a row is infeasible.
  bool refresh() {
    std::vector<int> work(lp().col_count);
    int status = 0;
    EXPECT_EQ(mipgub_refresh_lp_data(&ctx(), nullptr, work.data(), &status), 0);
    return status >= 0;
  }
  bool live(int i) { return !(lp().row_flags[i] & kRowIgnored); }
  int live_rows() {
    int k = 0;
    for (int i = 0; i < lp().row_count; ++i) k += live(i);
    return k;
  }
  std::map<int, double> row(int i) { return live_row(ctx(), i); }
  // "" when the copies agree and the reduced model keeps the optimum of d (or d is infeasible
  // when `result` says so); else what broke.
  std::string checked(const DenseLp &d, int result) {
    if (result != kPassInfeasible) {
      const std::string c = copy_consistency(ctx(), counters());
      if (!c.empty()) return c;
    }
    return mip_round_trip(ctx(), stack(), d, result == kPassInfeasible ? -1 : result);
  }
};

#endif
