// The dominance fixings of parallel integer columns keep an optimum but may remove the next
// solutions: the K-best run and the next-best step still find them, since each further solve
// presolves the model with the rows that exclude the solutions found.
#include <gtest/gtest.h>

#include <vector>

#include "presolve/lp_presolve.h"
#include "tests/mip/integer_columns_oracle.h"
#include "zunka.h"

namespace {

//   min -5 x0 - 3 x1 - x2 - x3,  x0 + x1 + x2 <= 1,  x0 + x1 + x3 <= 1, binaries.
// x0 and x1 are alike in both packing rows and x1 is dearer: the pairwise rule fixes x1 at 0,
// and with it the second best point (0, 1, 0, 0) of objective -3.
DenseLp alike_in_packing_rows() {
  return DenseLp{{{1, 1, 1, 0}, {1, 1, 0, 1}},
                 "LL",
                 {1, 1},
                 {-5, -3, -1, -1},
                 {0, 0, 0, 0},
                 {1, 1, 1, 1},
                 1,
                 "BBBB"};
}

struct DominanceNextBest : IntegerColumnsWork {
  std::vector<double> mip_point(double *objective) {
    std::vector<double> x(4);
    EXPECT_EQ(ZKgetMIPSolution(model, objective, x.data()), 0);
    return x;
  }
};

TEST_F(DominanceNextBest, ThePairwiseRuleRemovesTheSecondBest) {
  load_classified(alike_in_packing_rows());
  EXPECT_EQ(pass(), kPassChanged);
  EXPECT_LT(ctx().col_status[1], 0);
  EXPECT_EQ(ctx().upper[1], 0);
}

TEST_F(DominanceNextBest, TheKBestRunStillFindsTheSecondBest) {
  load_dense_lp(model, alike_in_packing_rows());
  int status = 0;
  ASSERT_EQ(ZKsolveMIP(model, &status), 0);
  double objective = 0;
  EXPECT_EQ(mip_point(&objective), (std::vector<double>{1, 0, 0, 0}));
  struct Found {
    std::vector<double> objectives;
  } found;
  auto record = [](SolverModel *, void *data, double obj, const double *) {
    static_cast<Found *>(data)->objectives.push_back(obj);
    return 0;
  };
  ASSERT_EQ(ZKgetKBestMIPSols(model, nullptr, record, &found, 2), 0);
  EXPECT_EQ(found.objectives, (std::vector<double>{-3, -2}));
}

TEST_F(DominanceNextBest, TheNextBestStepStillFindsTheSecondBest) {
  load_dense_lp(model, alike_in_packing_rows());
  int status = 0;
  ASSERT_EQ(ZKsolveMIP(model, &status), 0);
  ASSERT_EQ(ZKgetNextBestMIPSol(model, &status), 0);
  EXPECT_EQ(status, 1);
  double objective = 0;
  EXPECT_EQ(mip_point(&objective), (std::vector<double>{0, 1, 0, 0}));
  EXPECT_DOUBLE_EQ(objective, -3);
}

}  // namespace
