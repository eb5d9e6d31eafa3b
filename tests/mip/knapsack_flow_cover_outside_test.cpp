// The knapsack flow cover cut "FLOS" leaves a flow with a positive coefficient outside the cover
// out of its inequality: neither the flow nor its binary gets a term (lifting it as the lifted
// flow cover lifts its flows outside the cover is not done). The inequality holds without them,
// at every feasible point (the enumeration oracle).
#include <gtest/gtest.h>

#include <vector>

#include "mip/cuts/knapsack_flow_cover.h"
#include "tests/mip/flow_cover_fixture.h"

namespace {

TEST(KnapsackFlowCoverOutside, FlowOutsideTheCoverGetsNoTerm) {
  // x0 + x1 + x2 <= 4, x_i <= 3 y_i at x = (2, 2, 0.1), y = (2/3, 2/3, 0.05): the cover is
  // {x0, x1}; x2 (column 2) and its binary y2 (column 5) stay out.
  FlowCutCall call;
  call.load({{{'F', 1, 3}, {'F', 1, 3}, {'F', 1, 3}}, 'L', 4});
  const std::vector<double> x = {2, 2, 0.1, 2.0 / 3, 2.0 / 3, 0.05};
  const std::vector<int> cols = call.row_cols();
  const std::vector<double> coefs = call.row_coefs();
  FlosPoint pt;
  pt.x = x.data();
  pt.min_score = 1e-3;
  pt.eps = 1e-6;
  call.clear_candidate();
  ASSERT_EQ(divbandb_flos_flow_set(&call.mip.ctx, &call.ws, pt, static_cast<int>(cols.size()), 1,
                                   call.model.rhs, cols.data(), coefs.data(), &call.cand),
            1);
  EXPECT_STREQ(call.cand.tag, "FLOS");
  EXPECT_DOUBLE_EQ(call.coef_of(0), 1);
  EXPECT_DOUBLE_EQ(call.coef_of(1), 1);
  EXPECT_DOUBLE_EQ(call.coef_of(2), 0);
  EXPECT_DOUBLE_EQ(call.coef_of(5), 0);
  EXPECT_TRUE(
      oracle_check_cut(call.model.lp(), call.candidate_cut(), call.lower, call.upper).valid);
}

}  // namespace
