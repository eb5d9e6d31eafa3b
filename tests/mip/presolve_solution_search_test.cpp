// The presolve's solution search inside ZKsolveMIP: the point it finds is logged, handed to the
// caller's MIP callback and becomes the incumbent the search starts from, while the caller's
// cutoff parameters stay as they were; a callback that asks to stop ends the solve, and a point
// no better than the caller's cutoff is not taken. The presolve's own driver offers only points
// its check against the caller's model passes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mippresolve/mip_presolve.h"
#include "presolve/presolve_stack.h"
#include "tests/presolve/lp_model.h"
#include "tests/support/model_fixture.h"
#include "zunka.h"

namespace {

struct Callbacks {
  std::vector<std::string> lines;
  std::vector<double> objectives;
  int answer = 0;
};
Callbacks *g_calls = nullptr;

int collect_line(void *, const char *text, void *) {
  g_calls->lines.emplace_back(text);
  return 0;
}

int note_incumbent(SolverModel *, void *, double objective, const double *) {
  g_calls->objectives.push_back(objective);
  return g_calls->answer;
}

// min 2 x1 + 3 x2 + 4 x3 with x1 + x2 >= 1 and x2 + x3 >= 1 over binaries: every column is locked
// from below, and bound and repair lowers x3, keeps x2 and lowers x1: (0, 1, 0) at 3, the optimum.
DenseLp covering_model() {
  return binary_dense_lp({{1, 1, 0}, {0, 1, 1}}, "GG", {1, 1}, {2, 3, 4});
}

struct PresolveSolutionSearch : ModelFixture {
  void SetUp() override {
    ModelFixture::SetUp();
    g_calls = &calls;
    load_dense_lp(model, covering_model());
    ASSERT_EQ(ZKsetModelLogfunc(model, collect_line, nullptr), 0);
    ASSERT_EQ(ZKsetMIPCallback(model, note_incumbent, nullptr), 0);
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_PREPRINTLEVEL, 1), 0);
  }
  void TearDown() override {
    g_calls = nullptr;
    ModelFixture::TearDown();
  }
  bool logged_found() const {
    for (const std::string &l : calls.lines)
      if (l.find("FOUND MIP solution in presolve") != std::string::npos) return true;
    return false;
  }
  Callbacks calls;
};

TEST_F(PresolveSolutionSearch, TheFoundPointIsTheFirstIncumbentAndTheCallersCutoffStays) {
  int status = -1;
  ASSERT_EQ(ZKsolveMIP(model, &status), 0);
  EXPECT_EQ(status, 1);
  double objective = 0, x[3];
  ASSERT_EQ(ZKgetMIPSolution(model, &objective, x), 0);
  EXPECT_DOUBLE_EQ(objective, 3);
  ASSERT_FALSE(calls.objectives.empty());
  EXPECT_DOUBLE_EQ(calls.objectives[0], 3);
  bool exact_line = false;
  for (const std::string &l : calls.lines)
    exact_line =
        exact_line || l == "\nFOUND MIP solution in presolve   Objvalue  : 3.000000e+00  (*P)\n";
  EXPECT_TRUE(exact_line);
  int use_cutoff = -1;
  ASSERT_EQ(ZKgetModelIntParameter(model, ZK_IPARAM_MIP_USECUTOFFOBJ, &use_cutoff), 0);
  EXPECT_EQ(use_cutoff, 0);
  // A second solve of a changed model is not held to the first one's objective: x2 costs more.
  const int col = 1;
  const double cost = 10;
  ASSERT_EQ(ZKmodifyObjective(model, 1, &col, &cost), 0);
  calls = Callbacks{};
  ASSERT_EQ(ZKsolveMIP(model, &status), 0);
  EXPECT_EQ(status, 1);
  ASSERT_EQ(ZKgetMIPSolution(model, &objective, x), 0);
  EXPECT_DOUBLE_EQ(objective, 6);
}

TEST_F(PresolveSolutionSearch, ACallbackThatAsksToStopEndsTheSolve) {
  calls.answer = 1;
  int status = -1;
  EXPECT_EQ(ZKsolveMIP(model, &status), ZKERR_USER_INTERRUPT);
  EXPECT_EQ(calls.objectives.size(), 1u);
}

TEST_F(PresolveSolutionSearch, APointNoBetterThanTheCutoffIsNotTaken) {
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_USECUTOFFOBJ, 1), 0);
  ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_MIP_CUTOFFOBJ, 3), 0);
  int status = -1;
  ZKsolveMIP(model, &status);
  EXPECT_FALSE(logged_found());
}

TEST_F(PresolveSolutionSearch, OnlyTheMainSolveSearches) {
  for (int build_model : {1, 0}) {
    SCOPED_TRACE(build_model);
    PresolveStack stack{};
    SolverModel *reduced = nullptr;
    MipPresolvePoint found;
    MipPresolveArgs args;
    args.level = 0;
    args.build_model = build_model;
    args.found = &found;
    int status = 0;
    ASSERT_EQ(mippre_presolve(model, &reduced, &stack, args, &status), 0);
    EXPECT_EQ(found.x.empty(), build_model == 0);
    if (build_model) {
      EXPECT_EQ(found.x, (std::vector<double>{0, 1, 0}));
      EXPECT_DOUBLE_EQ(found.objective, 3);
    }
    mippresl_free_stack(&stack);
  }
}

}  // namespace
