// A solve set up to its root node with the root relaxation solved, as the branching decision
// sees it, for the tests of the branching step's tentative solves and children.
#ifndef TESTS_MIP_SOLVED_ROOT_FIXTURE_H
#define TESTS_MIP_SOLVED_ROOT_FIXTURE_H

#include <gtest/gtest.h>

#include <new>

#include "core/timestamp.h"
#include "mip/context/bnb_context.h"
#include "mip/context/relaxation_snapshot.h"
#include "mip/entry/mip_view_services.h"
#include "mip/relaxation/relax_solve.h"
#include "mip/tree/bnb_setup.h"
#include "mip/tree/context_release.h"
#include "mip/tree/node_select.h"
#include "mip/tree/root_bookkeeping.h"
#include "mip/tree/tree_setup.h"
#include "model/solver_model.h"
#include "tests/mip_aid/search_context.h"
#include "tests/presolve/lp_model.h"
#include "tests/support/model_fixture.h"

struct SolvedRootFixture : ModelFixture {
  SearchContext ctx;
  DenseLp lp;
  void start(const DenseLp &model_lp) {
    lp = model_lp;
    load_dense_lp(model, lp);
    BnbSetupArgs args;
    args.services = &mip_search_services();
    args.settings = model->mip_params;
    args.start_time = tstamp_now();
    ASSERT_EQ(bandb_setup(&ctx, model, nullptr, args), 0);
    ASSERT_EQ(bandb_refresh_row_data(&ctx), 0);
    int status = 0, below = 0;
    bandb_solve_relaxation(&ctx, &status, -1, -1, kRelaxCallRoot, ctx.work.work_i.data(), 0,
                           &below, 0, -1e30, 1);
    ASSERT_TRUE(status == kRelaxOptimal || status == kRelaxBasicOptimal) << status;
    int error = 0;
    ASSERT_EQ(bandb_relaxation_outcome(&ctx, status, 1, &error), kOutcomeUsable);
    ASSERT_EQ(bandb_tree_setup(&ctx, 1), 0);
    int load = 0;
    ASSERT_EQ(bandb_select_next_node(&ctx, 0, &load), 0);
    ASSERT_EQ(bnb_snapshot_fill(&ctx.relax.snapshot, &ctx, 1, nullptr), 0);
  }
  void TearDown() override {
    bandb_free_context(&ctx);
    ModelFixture::TearDown();
  }
  // Starts again on a new model, for tests that loop over cases.
  void restart(const DenseLp &model_lp) {
    bandb_free_context(&ctx);
    ctx.~SearchContext();
    new (&ctx) SearchContext();
    ModelFixture::TearDown();
    ModelFixture::SetUp();
    start(model_lp);
  }
};

#endif
