// A search a test drives by hand from its root: set up on a model as a solve sets it up, then its
// root relaxation solved and the tree set up with the root as the node at work, as the search
// stands before its first branch. Settings a test changes go between the two.
#ifndef TESTS_MIP_SEARCH_AT_ROOT_H
#define TESTS_MIP_SEARCH_AT_ROOT_H

#include <gtest/gtest.h>

#include "core/timestamp.h"
#include "mip/context/bnb_context.h"
#include "mip/entry/mip_view_services.h"
#include "mip/relaxation/relax_solve.h"
#include "mip/tree/bnb_setup.h"
#include "mip/tree/node_select.h"
#include "mip/tree/root_bookkeeping.h"
#include "mip/tree/tree_setup.h"
#include "model/solver_model.h"

inline void search_setup(MipBnbContext &ctx, SolverModel *model) {
  BnbSetupArgs args;
  args.services = &mip_search_services();
  args.settings = model->mip_params;
  args.start_time = tstamp_now();
  ASSERT_EQ(bandb_setup(&ctx, model, nullptr, args), 0);
}

// The root relaxation solved and stored as the tree's root.
inline void search_solve_root(MipBnbContext &ctx) {
  int status = 0, below = 0;
  bandb_solve_relaxation(&ctx, &status, -1, -1, kRelaxCallRoot, ctx.work.work_i.data(), 0, &below,
                         0, -1e30, 1);
  ASSERT_TRUE(status == kRelaxOptimal || status == kRelaxBasicOptimal);
  int error = 0;
  ASSERT_EQ(bandb_relaxation_outcome(&ctx, status, 1, &error), kOutcomeUsable);
  ASSERT_EQ(bandb_tree_setup(&ctx, 1), 0);
}

// The same, with the root then taken as the node at work.
inline void search_start_at_root(MipBnbContext &ctx) {
  ASSERT_NO_FATAL_FAILURE(search_solve_root(ctx));
  int load = 0;
  ASSERT_EQ(bandb_select_next_node(&ctx, 0, &load), 0);
}

#endif
