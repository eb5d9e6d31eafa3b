// The setters of the progress, new-integer-solution and new-global-solution callbacks.
#include <gtest/gtest.h>

#include "model/solver_model.h"
#include "zunka.h"

namespace {

// Returning the location unchanged lets a test recognise this routine by its result: 7 in, 7 out.
int progress(SolverModel *, int location, void *) {
  return location;
}
int new_solution(SolverModel *, void *, double, const double *) {
  return 1;
}

struct CallbackSetterTest : ::testing::Test {
  void SetUp() override {
    int error = -1;
    env = ZKcreateEnv(&error, nullptr);
    model = ZKcreateModel(env, &error);
    ASSERT_NE(model, nullptr);
  }
  void TearDown() override { ZKdeleteEnv(&env); }

  SolverEnv *env = nullptr;
  SolverModel *model = nullptr;
  int data = 0;
};

TEST_F(CallbackSetterTest, MissingModelIsRefused) {
  EXPECT_EQ(ZKsetCallback(nullptr, progress, nullptr), ZKERR_NULL_POINTER);
  // The routine is valid here, so the null model alone has to produce the error code.
  EXPECT_EQ(ZKsetMIPCallback(nullptr, new_solution, nullptr), ZKERR_NULL_POINTER);
  EXPECT_EQ(ZKsetGOPCallback(nullptr, new_solution, nullptr), ZKERR_NULL_POINTER);
}

TEST_F(CallbackSetterTest, RoutinesAndUserDataAreStoredAsGiven) {
  ASSERT_EQ(ZKsetCallback(model, progress, &data), 0);
  // Each setter gets a different address as user data, so a pointer stored in another callback's
  // field would show up below.
  ASSERT_EQ(ZKsetMIPCallback(model, new_solution, &env), 0);
  ASSERT_EQ(ZKsetGOPCallback(model, new_solution, &model), 0);
  EXPECT_EQ(model->progress_cb(model, 7, model->progress_cb_data), 7);
  EXPECT_EQ(model->progress_cb_data, &data);
  // The stored MIP routine is cast back to its callback type before the comparison; the GOP field
  // compares directly.
  EXPECT_EQ(reinterpret_cast<MipCallback>(model->mip_cb), &new_solution);
  EXPECT_EQ(model->mip_cb_data, &env);
  EXPECT_EQ(model->gop_cb, &new_solution);
  EXPECT_EQ(model->gop_cb_data, &model);
}

// Removing a routine keeps the user data given with the removal.
TEST_F(CallbackSetterTest, NullRoutineRemovesIt) {
  // All three routines are installed first, so the null checks below cannot pass merely because
  // the fields started out empty.
  ZKsetCallback(model, progress, &data);
  ZKsetMIPCallback(model, new_solution, &data);
  ZKsetGOPCallback(model, new_solution, &data);
  // Passing &env where &data was stored shows that a removal still overwrites the user data.
  ASSERT_EQ(ZKsetCallback(model, nullptr, &env), 0);
  ASSERT_EQ(ZKsetMIPCallback(model, nullptr, nullptr), 0);
  ASSERT_EQ(ZKsetGOPCallback(model, nullptr, nullptr), 0);
  EXPECT_EQ(model->progress_cb, nullptr);
  EXPECT_EQ(model->progress_cb_data, &env);
  EXPECT_EQ(model->mip_cb, nullptr);
  EXPECT_EQ(model->gop_cb, nullptr);
}

}  // namespace
