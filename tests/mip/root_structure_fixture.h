// A model set up for the root structure analysis: the branch-and-bound context over a loaded
// model with its row classes, at the root, before any relaxation.
#ifndef TESTS_MIP_ROOT_STRUCTURE_FIXTURE_H
#define TESTS_MIP_ROOT_STRUCTURE_FIXTURE_H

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

struct RootStructureFixture : ModelFixture {
  SearchContext ctx;

  void TearDown() override {
    bandb_free_context(&ctx);
    ModelFixture::TearDown();
  }
  // Sets the context up over the loaded model and classifies its rows.
  void set_up_context() {
    bandb_free_context(&ctx);
    BnbSetupArgs args;
    args.services = &mip_search_services();
    args.settings = model->mip_params;
    args.start_time = tstamp_now();
    ASSERT_EQ(bandb_setup(&ctx, model, nullptr, args), 0);
    ASSERT_EQ(bandb_refresh_row_data(&ctx), 0);
  }
  void load(const DenseLp &lp) {
    bandb_free_context(&ctx);
    fresh();
    load_dense_lp(model, lp);
    ASSERT_NO_FATAL_FAILURE(set_up_context());
  }
};

#endif
