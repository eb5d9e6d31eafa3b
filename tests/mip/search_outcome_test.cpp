// The solution status each search outcome gives, with and without a point known before the
// search: the driver of the whole solve and the sub-MIP publish through the same table.
#include <gtest/gtest.h>

#include "mip/context/search_outcome.h"
#include "zunka.h"

namespace {

struct StatusCase {
  int outcome;
  bool known_point;
  int expected;
};

TEST(SearchOutcome, GivesEachOutcomeItsSolutionStatus) {
  constexpr int kBefore = ZK_STATUS_UNLOADED;  // the status the solution had before the search
  const StatusCase cases[] = {
      {kMipOutcomeIncumbent, false, ZK_STATUS_FEASIBLE},
      {kMipOutcomeOptimal, false, ZK_STATUS_OPTIMAL},
      {kMipOutcomeApproxOptimal, false, ZK_STATUS_OPTIMAL},
      {kMipOutcomeInfeasible, false, ZK_STATUS_INFEASIBLE},
      {kMipOutcomeUnbounded, false, ZK_STATUS_UNBOUNDED},
      {kMipOutcomeNone, false, kBefore},
      {kMipOutcomeToleranceMet, false, kBefore},
      // A known point stands where the search found nothing better; an infeasible search
      // under it proves it optimal.
      {kMipOutcomeIncumbent, true, ZK_STATUS_FEASIBLE},
      {kMipOutcomeOptimal, true, ZK_STATUS_OPTIMAL},
      {kMipOutcomeInfeasible, true, ZK_STATUS_OPTIMAL},
      {kMipOutcomeUnbounded, true, ZK_STATUS_FEASIBLE},
      {kMipOutcomeNone, true, ZK_STATUS_FEASIBLE},
      {kMipOutcomeToleranceMet, true, ZK_STATUS_FEASIBLE},
  };
  for (const StatusCase &c : cases)
    EXPECT_EQ(mip_solution_status(c.outcome, kBefore, c.known_point), c.expected)
        << "outcome " << c.outcome << (c.known_point ? " with" : " without") << " a known point";
  EXPECT_TRUE(mip_outcome_has_point(kMipOutcomeIncumbent));
  EXPECT_TRUE(mip_outcome_has_point(kMipOutcomeApproxOptimal));
  EXPECT_FALSE(mip_outcome_has_point(kMipOutcomeInfeasible));
  EXPECT_FALSE(mip_outcome_has_point(kMipOutcomeToleranceMet));
}

}  // namespace
