// The handle a user's routine gets from a working model and the model answering through it: a
// chain of working models that solve in their parent's place hands out the top model's handle,
// answered by the model right below it, or by the model named when the handle is named; a
// routine nested in another reads what the outer one reads; every scope gives the handle back as
// it found it.
#include <gtest/gtest.h>

#include "model/routine_handle.h"
#include "model/solver_model.h"
#include "tests/support/model_fixture.h"
#include "zunka.h"

namespace {

// caller <- problem <- sub (each handing out its parent's handle); caller <- other (its own).
struct RoutineHandleTest : ModelFixture {
  SolverModel *problem = nullptr, *sub = nullptr, *other = nullptr;

  SolverModel *working(SolverModel *parent, bool hands_parent_handle) {
    int error = -1;
    SolverModel *m = ZKcreateModel(env, &error);
    m->parent_model = parent;
    m->hands_parent_handle = hands_parent_handle ? 1 : 0;
    return m;
  }
  void SetUp() override {
    ModelFixture::SetUp();
    problem = working(model, true);
    sub = working(problem, true);
    other = working(model, false);
  }
};

TEST_F(RoutineHandleTest, AWorkingModelHandsOutTheTopHandleAnsweredByTheModelBelowIt) {
  const struct {
    SolverModel *caller_of_routine;
    SolverModel *handle, *answering;
  } cases[] = {
      {sub, model, problem},
      {problem, model, problem},
      {other, other, other},
      {model, model, model},
  };
  for (const auto &c : cases) {
    {
      const RoutineHandleScope scope(c.caller_of_routine);
      EXPECT_EQ(scope.handle(), c.handle);
      EXPECT_EQ(routine_answering_model(scope.handle()), c.answering);
    }
    EXPECT_EQ(routine_answering_model(c.handle), c.handle);
  }
}

TEST_F(RoutineHandleTest, ANestedRoutineReadsTheModelTheOuterOneReads) {
  {
    const RoutineHandleScope outer(model, sub);
    EXPECT_EQ(outer.handle(), model);
    EXPECT_EQ(routine_answering_model(model), sub);
    {
      const RoutineHandleScope inner(problem);
      EXPECT_EQ(inner.handle(), model);
      EXPECT_EQ(routine_answering_model(model), sub);
    }
    EXPECT_EQ(routine_answering_model(model), sub);
  }
  EXPECT_EQ(routine_answering_model(model), model);
  {
    const RoutineHandleScope itself(model, model);
    EXPECT_EQ(routine_answering_model(model), model);
    const RoutineHandleScope inner(sub);
    EXPECT_EQ(routine_answering_model(model), problem);
  }
  EXPECT_EQ(routine_answering_model(model), model);
}

}  // namespace
