// A branch-and-bound context over a model for the tests of the relaxation solve: the working
// model with its branch-and-bound data, bounds, right-hand sides and senses, and the public
// MIPLIB files solved cold for comparison.
#ifndef TESTS_MIP_RELAX_FIXTURE_H
#define TESTS_MIP_RELAX_FIXTURE_H

#include <gtest/gtest.h>

#include <string>

#include "mip/context/bnb_context.h"
#include "mip/relaxation/relax_accuracy.h"
#include "mipdata/bbipdata.h"
#include "mipdata/bblpdata.h"
#include "tests/mip_aid/search_context.h"
#include "tests/presolve/lp_model.h"
#include "tests/support/model_fixture.h"
#include "zunka.h"

struct RelaxFixture : ModelFixture {
  SearchContext ctx;

  void TearDown() override {
    bblpdata_free(&ctx.lpdata);
    bbipdata_free(&ctx.ipdata);
    ModelFixture::TearDown();
  }
  // The context over the model now loaded: bounds, right-hand sides and senses copied.
  void attach() {
    ctx.model = model;
    ctx.relax.request = solve_request_of(model, 0);
    ctx.settings.itr_limit = -1;
    ASSERT_EQ(bblpdata_create(model, 1, 1, &ctx.lpdata, 0, 0, 0, 1e-9, 0, 0), 0);
    int not_integral = 0;
    ASSERT_EQ(
        bbipdata_create(model, &ctx.lpdata, 0, 0, 0, 1e-9, 1e-9, &ctx.ipdata, 1, &not_integral), 0);
    ctx.node.row_rhs = ctx.lpdata.rhs;
  }
  void load(const DenseLp &lp) {
    load_dense_lp(model, lp);
    attach();
  }
  // Sets column j's bounds in the working model, as a node does; the context's copies keep the
  // root's bounds.
  void set_bounds(int j, double lower, double upper) {
    ASSERT_EQ(ZKmodifyLowerBounds(model, 1, &j, &lower), 0);
    ASSERT_EQ(ZKmodifyUpperBounds(model, 1, &j, &upper), 0);
  }
  // One solve through the relaxation routine; returns the outcome code.
  int solve(int method) {
    const int rc = bandb_resolve_relaxation(&ctx, method, -1, 0, 0, 0);
    int model_status = 0;
    ZKgetInfo(model, ZK_IINFO_MODEL_STATUS, &model_status);
    int status = 0;
    bandb_classify_relaxation(&ctx, model_status, rc, &status, 0, 0, 0);
    return status;
  }
};

// The optimum of a cold solve of `path` with column j's bounds set to [lower, upper]; the
// outcome code in *status.
inline double cold_solve(const std::string &path, int j, double lower, double upper, int *status) {
  int error = 0;
  SolverEnv *env = ZKcreateEnv(&error, nullptr);
  SolverModel *model = ZKcreateModel(env, &error);
  EXPECT_EQ(ZKreadMPSFile(model, path.c_str(), 1), 0);
  EXPECT_EQ(ZKmodifyLowerBounds(model, 1, &j, &lower), 0);
  EXPECT_EQ(ZKmodifyUpperBounds(model, 1, &j, &upper), 0);
  int model_status = 0;
  EXPECT_EQ(ZKoptimize(model, 1, &model_status), 0);
  double objective = 0;
  ZKgetObjective(model, &objective);
  *status = model_status;
  ZKdeleteEnv(&env);
  return objective;
}

#endif
