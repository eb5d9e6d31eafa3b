// A branch-and-bound context over a small model as the root of a solve sees it: set up from the
// model, with the row-wise matrix, fresh row activity bounds and row classes, ready for the
// exact small-model solvers. Incumbents offered through bandb_new_incumbent are counted.
#ifndef TESTS_MIP_SMALL_MIP_FIXTURE_H
#define TESTS_MIP_SMALL_MIP_FIXTURE_H

#include <gtest/gtest.h>

#include "core/timestamp.h"
#include "mip/context/bnb_context.h"
#include "mip/entry/mip_view_services.h"
#include "mip/tree/bnb_setup.h"
#include "mip/tree/context_release.h"
#include "mip/tree/root_bookkeeping.h"
#include "model/solver_model.h"
#include "tests/mip_aid/search_context.h"
#include "tests/presolve/lp_model.h"
#include "tests/support/model_fixture.h"

struct SmallMipFixture : ModelFixture {
  SearchContext ctx;
  bool built = false;

  void TearDown() override {
    if (built) bandb_free_context(&ctx);
    built = false;
    ModelFixture::TearDown();
  }
  // Loads `lp` and sets the context up over it.
  void build(const DenseLp &lp) {
    if (built) bandb_free_context(&ctx);
    ctx = SearchContext{};
    load_dense_lp(model, lp);
    BnbSetupArgs args;
    args.services = &mip_search_services();
    args.settings = model->mip_params;
    args.start_time = tstamp_now();
    ASSERT_EQ(bandb_setup(&ctx, model, nullptr, args), 0);
    built = true;
    ASSERT_EQ(bandb_load_row_matrix(&ctx), 0);
    ASSERT_EQ(bandb_refresh_row_data(&ctx), 0);
  }
  // The row activity sums as they stand, for comparing before and after a call.
  std::vector<double> activity() const {
    std::vector<double> sums;
    for (int i = 0; i < ctx.lpdata.row_count; ++i) {
      sums.push_back(ctx.lpdata.min_residual[i]);
      sums.push_back(ctx.lpdata.max_residual[i]);
      sums.push_back(ctx.lpdata.min_finite[i]);
      sums.push_back(ctx.lpdata.max_finite[i]);
    }
    return sums;
  }
};

#endif
