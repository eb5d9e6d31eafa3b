// The presolve's dual reductions keep an optimum but may remove every other solution: the
// solutions after the best one still come out of the K-best run and the next-best step, since
// each further solve presolves the model with the rows that exclude the solutions found.
#include <gtest/gtest.h>

#include <vector>

#include "mippresolve/mip_postsolve.h"
#include "mippresolve/mip_presolve.h"
#include "tests/presolve/lp_model.h"
#include "tests/support/model_fixture.h"
#include "zunka.h"

namespace {

//   min -x - y  s.t.  2x + y <= 4, x binary, y integer in [0, 2].
// Raising either column can only violate the row, and up to x = 1, y = 2 it holds whatever the
// other does: the dual bound pass fixes both, the best point (1, 2) of objective -3. The second
// best, (0, 2) of objective -2, has x at 0 and is gone from the presolved model.
DenseLp raised_by_dual_bounds() {
  return DenseLp{{{2, 1}}, "L", {4}, {-1, -1}, {0, 0}, {1, 2}, 1, "BI"};
}

struct PresolveNextBest : ModelFixture {
  void SetUp() override {
    ModelFixture::SetUp();
    load_dense_lp(model, raised_by_dual_bounds());
  }
  std::vector<double> mip_point(double *objective) {
    std::vector<double> x(2);
    EXPECT_EQ(ZKgetMIPSolution(model, objective, x.data()), 0);
    return x;
  }
};

TEST_F(PresolveNextBest, ThePresolveRemovesTheSecondBestSolution) {
  SolverModel *reduced = nullptr;
  PresolveStack stack{};
  MipPresolveArgs args;
  args.level = 1022;
  args.discard_small = 0;
  int status = -9;
  ASSERT_EQ(mippre_presolve(model, &reduced, &stack, args, &status), 0);
  EXPECT_EQ(status, kMipPresolveSolved);
  std::vector<double> x(2, -1);
  EXPECT_EQ(mippre_postsolve(stack, nullptr, x.data(), nullptr), 0);
  EXPECT_EQ(x, (std::vector<double>{1, 2}));
  if (reduced) ZKdeleteModel(&reduced);
  mippresl_free_stack(&stack);
}

TEST_F(PresolveNextBest, TheKBestRunStillFindsTheSecondBest) {
  int status = 0;
  ASSERT_EQ(ZKsolveMIP(model, &status), 0);
  double objective = 0;
  EXPECT_EQ(mip_point(&objective), (std::vector<double>{1, 2}));
  EXPECT_DOUBLE_EQ(objective, -3);
  struct Found {
    std::vector<double> objectives;
  } found;
  auto record = [](SolverModel *, void *data, double obj, const double *) {
    static_cast<Found *>(data)->objectives.push_back(obj);
    return 0;
  };
  ASSERT_EQ(ZKgetKBestMIPSols(model, nullptr, record, &found, 1), 0);
  EXPECT_EQ(found.objectives, (std::vector<double>{-2}));
}

// x0 + x1 = 1 with x0 = x1 (two G rows, the exclusion rows of both solutions) has no integer
// point: the row that the other reductions leave empty and violated is found.
using PresolveRows = ModelFixture;

TEST_F(PresolveRows, ARowLeftEmptyAndViolatedMakesThePresolveInfeasible) {
  load_dense_lp(
      model,
      DenseLp{{{1, 1}, {-1, 1}, {1, -1}}, "EGG", {1, 0, 0}, {1, 2}, {0, 0}, {1, 1}, 1, "BB"});
  SolverModel *reduced = nullptr;
  PresolveStack stack{};
  MipPresolveArgs args;
  args.level = 1022;
  args.discard_small = 0;
  int status = -9;
  ASSERT_EQ(mippre_presolve(model, &reduced, &stack, args, &status), 0);
  EXPECT_EQ(status, kMipPresolveInfeasible);
  if (reduced) ZKdeleteModel(&reduced);
  mippresl_free_stack(&stack);
}

TEST_F(PresolveNextBest, TheNextBestStepStillFindsTheSecondBest) {
  int status = 0;
  ASSERT_EQ(ZKsolveMIP(model, &status), 0);
  ASSERT_EQ(ZKgetNextBestMIPSol(model, &status), 0);
  EXPECT_EQ(status, 1);
  double objective = 0;
  EXPECT_EQ(mip_point(&objective), (std::vector<double>{0, 2}));
  EXPECT_DOUBLE_EQ(objective, -2);
}

}  // namespace
