// Our basis statuses and Clp's, both ways, as the tables of clp_conversions.h give them: each
// status names its counterpart, and a value neither side names reads as at lower.
#include <gtest/gtest.h>

#include "simplex/clp_conversions.h"

namespace {

using clpconv::from_clp_status;
using clpconv::to_clp_status;

struct StatusPair {
  LpiStatus ours;
  ClpSimplex::Status clp;
};

TEST(StatusConversions, EachStatusNamesItsCounterpartBothWays) {
  const StatusPair pairs[] = {
      {LpiStatus::kBasic, ClpSimplex::basic},        {LpiStatus::kAtLower, ClpSimplex::atLowerBound},
      {LpiStatus::kAtUpper, ClpSimplex::atUpperBound}, {LpiStatus::kFree, ClpSimplex::isFree},
      {LpiStatus::kFixed, ClpSimplex::isFixed},      {LpiStatus::kSuperbasic, ClpSimplex::superBasic},
  };
  for (const StatusPair &p : pairs) {
    SCOPED_TRACE(static_cast<int>(p.ours));
    EXPECT_EQ(to_clp_status(p.ours), p.clp);
    EXPECT_EQ(from_clp_status(p.clp), p.ours);
  }
}

TEST(StatusConversions, ValuesNeitherSideNamesReadAsAtLower) {
  for (int value : {6, 7, 8, 100, -1}) {
    SCOPED_TRACE(value);
    EXPECT_EQ(to_clp_status(static_cast<LpiStatus>(value)), ClpSimplex::atLowerBound);
    EXPECT_EQ(from_clp_status(static_cast<ClpSimplex::Status>(value)), LpiStatus::kAtLower);
  }
}

}  // namespace
