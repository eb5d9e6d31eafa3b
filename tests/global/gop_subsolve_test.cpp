// The sub-solves of the global branch and bound lend the global solution record and take it
// back, and leave the parameters of the models alone.
#include "global/gop_subsolve.h"

#include <gtest/gtest.h>

#include "dispatch/solve_request.h"
#include "mip/context/sets_rewrite.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "tests/support/nlp_fixture.h"
#include "zunka.h"

namespace {

const MipModelEdits kEdits = {ZKaddVariables, ZKaddConstraints, ZKdeleteVariables,
                              ZKdeleteConstraints, ZKsolveMIP};

// max x + y s.t. 2x + 2y <= 3, x, y in [0, 1]: 1.5 continuous, 1 with integers.
class GopSubSolveTest : public NlpModelFixture {
 protected:
  void SetUp() override {
    NlpModelFixture::SetUp();
    int error = 0;
    sub = ZKcreateModel(env, &error);
    ASSERT_EQ(error, 0);
    const double cost[] = {1, 1}, rhs[] = {3}, values[] = {2, 2}, lower[] = {0, 0},
                 upper[] = {1, 1};
    const int begin[] = {0, 1, 2}, rows[] = {0, 0};
    ASSERT_EQ(ZKloadLPData(sub, 1, 2, -1, 0, cost, rhs, "L", 2, begin, nullptr, values, rows, lower,
                           upper),
              0);
    ASSERT_EQ(model_alloc_gopsolution(model), 0);
    model->gop_solution->obj = 42;
    model->gop_solution->lp_count = 3;
  }
  void TearDown() override {
    ASSERT_EQ(ZKdeleteModel(&sub), 0);
    NlpModelFixture::TearDown();
  }
  SolverModel *sub = nullptr;
};

TEST_F(GopSubSolveTest, ContinuousSolveLendsTheEntryRecord) {
  ASSERT_EQ(model_alloc_gopsolution(sub), 0);  // the sub-model's own record is dropped
  GopSolution *entry_record = model->gop_solution;
  int status = 0;
  ASSERT_EQ(gopsub_zkoptimize(sub, solve_request_of(sub, 0), &status, model), 0);
  EXPECT_EQ(status, 2);  // a basic optimum
  EXPECT_EQ(sub->gop_solution, nullptr);
  EXPECT_EQ(model->gop_solution, entry_record);
  EXPECT_EQ(entry_record->obj, 42);
  double obj = 0;
  ASSERT_EQ(ZKgetInfo(sub, ZK_DINFO_POBJ, &obj), 0);
  EXPECT_DOUBLE_EQ(obj, 1.5);
  ASSERT_EQ(gopsub_zkoptimize(sub, solve_request_of(sub, 2), nullptr, nullptr), 0);
}

TEST_F(GopSubSolveTest, IntegerSolveOnAWorkingCopy) {
  ASSERT_EQ(ZKloadVarType(sub, "II"), 0);
  // A working copy of the entry model stands between them.
  int error = 0;
  SolverModel *copy = ZKcreateModel(env, &error);
  ASSERT_EQ(error, 0);
  copy->related_model1 = model;
  int status = 0;
  ASSERT_EQ(gopsub_zksolvemip(sub, kEdits, &status, copy), 0);
  EXPECT_EQ(status, 1);
  EXPECT_DOUBLE_EQ(sub->mip_solution->obj, 1);
  EXPECT_EQ(sub->gop_solution, nullptr);
  ASSERT_NE(model->gop_solution, nullptr);
  EXPECT_EQ(model->gop_solution->lp_count, 3);
  EXPECT_EQ(copy->gop_solution, nullptr);
  ASSERT_EQ(ZKdeleteModel(&copy), 0);
}

TEST_F(GopSubSolveTest, NestedGlobalSolveLendsTheRecordAndGivesItBack) {
  int status = 0;
  // A linear sub-model: the nested run answers it by the continuous solver at once.
  EXPECT_EQ(gopsub_zksolvegop(sub, kEdits, &status, model), 0);
  EXPECT_EQ(status, 2);  // a basic optimum
  EXPECT_EQ(sub->gop_solution, nullptr);
  ASSERT_NE(model->gop_solution, nullptr);
  EXPECT_DOUBLE_EQ(model->gop_solution->obj, 1.5);
  ASSERT_EQ(model_alloc_gopsolution(sub), 0);
  EXPECT_EQ(gopsub_zksolvegop(sub, kEdits, nullptr, nullptr), 0);
  EXPECT_EQ(sub->gop_solution, nullptr);  // its own record is dropped, none lent
}

int count_and_stop(SolverModel *, int, void *calls) {
  return ++*static_cast<int *>(calls) >= 2 ? 1 : 0;
}

TEST_F(GopSubSolveTest, SpeedyMipCallbackForwardsToTheParentsRoutine) {
  int calls = 0;
  ASSERT_EQ(ZKsetCallback(model, count_and_stop, &calls), 0);
  sub->progress_cb = gopbbman_speedy_mip_callback;
  sub->progress_cb_data = model;
  ASSERT_EQ(model_alloc_mipsolution(sub), 0);
  sub->mip_solution->best_bound = -7.5;
  EXPECT_EQ(gopbbman_speedy_mip_callback(sub, 5, model), 0);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(sub->progress_cb, gopbbman_speedy_mip_callback);  // its own routine put back
  EXPECT_EQ(sub->progress_cb_data, model);
  double bound = 0;
  ASSERT_EQ(ZKgetInfo(sub, ZK_DINFO_MIP_BESTBOUND, &bound), 0);
  EXPECT_EQ(model->gop_solution->best_bound, bound);
  model->gop_solution->best_bound = 99;
  EXPECT_EQ(gopbbman_speedy_mip_callback(sub, 3, model), 2023);  // the user stops
  EXPECT_EQ(model->gop_solution->best_bound, 99);                // only location 5 reports
}

}  // namespace
