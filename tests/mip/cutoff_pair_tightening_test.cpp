// Cutoff bounds on a column that drives several objective columns: on random small MIPs whose
// column x0 forces objective columns up through rows W x0 - y + a z <= b, every bound the pass
// lowers keeps every integer point as good as the cutoff (enumeration), and bounds do fall; the
// pass needs an incumbent and at least two rows with distinct objective columns.
#include "mip/propagation/cutoff_pair_tightening.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/mip/enumerated_optimum.h"
#include "tests/mip_aid/tiny_mip.h"
#include "tests/mip_aid/validity_oracle.h"

namespace {

// x0 in [0, 5] and the objective columns y1..y3 in [0, 4] (costs 1 to 3), z in [0, 2] and two
// 0-1 columns without cost; rows W_k x0 - y_k + a_k z <= b_k and one packing row
// x0 + z + v1 + v2 <= 6 (the pass needs twice as many columns as objective columns).
DenseLp driving_model(uint32_t seed) {
  uint32_t state = seed * 2654435761u + 11u;
  const auto next = [&state](int range) {
    state = state * 1664525u + 1013904223u;
    return static_cast<int>((state >> 16) % static_cast<uint32_t>(range));
  };
  DenseLp lp;
  lp.sense = next(2) == 0 ? 1 : -1;
  lp.costs = {0, 0, 0, 0, 0, 0, 0};
  for (int k = 1; k <= 3; ++k) {
    std::vector<double> row(7, 0);
    row[0] = 1 + next(2), row[k] = -1, row[4] = next(3) - 1;
    lp.a.push_back(row), lp.types += 'L', lp.rhs.push_back(next(3));
    lp.costs[k] = (1 + next(3)) * lp.sense;
  }
  lp.a.push_back({1, 0, 0, 0, 1, 1, 1}), lp.types += 'L', lp.rhs.push_back(6);
  lp.lower.assign(7, 0);
  lp.upper = {5, 4, 4, 4, 2, 1, 1};
  lp.var_types = "IIIIIBB";
  return lp;
}

// The model with the objective held within `cutoff` (internal sense) as a row.
DenseLp within_cutoff(DenseLp lp, double cutoff) {
  std::vector<double> row(lp.costs.size());
  for (size_t j = 0; j < row.size(); ++j) row[j] = lp.costs[j] * lp.sense;
  lp.a.push_back(row), lp.types += 'L', lp.rhs.push_back(cutoff);
  return lp;
}

TEST(CutoffPairTightening, KeepsEveryPointAsGoodAsTheCutoff) {
  int lowered = 0;
  for (uint32_t seed = 1; seed <= 80; ++seed) {
    const DenseLp lp = driving_model(seed);
    const double optimum = enumerated_optimum(lp, lp.lower, lp.upper);
    ASSERT_LT(optimum, 1e30) << "x = 0 is feasible, seed " << seed;
    const double cutoff = optimum + seed % 4;
    TinyMip mip;
    ASSERT_EQ(mip.build(lp), 0);
    mip.ctx.outcome.mip_status = 3;
    mip.ctx.incumbent.incumbent_obj = cutoff;
    std::vector<double> lower = lp.lower, upper = lp.upper;
    int error = -1;
    const int r =
        bandb_cutoff_pair_tightening(&mip.ctx, lower.data(), upper.data(), cutoff, &error);
    ASSERT_EQ(error, 0);
    EXPECT_EQ(r, upper != lp.upper ? 1 : 0) << "seed " << seed;
    for (int j = 0; j < 7; ++j) {
      if (upper[j] == lp.upper[j]) continue;
      ++lowered;
      EXPECT_EQ(mip.ctx.ipdata.int_upper[mip.ctx.ipdata.int_map[j]], upper[j]) << seed;
      const OracleCut bound{{j}, {1}, 'L', upper[j]};
      const OracleVerdict v =
          oracle_check_cut(within_cutoff(lp, cutoff), bound, lp.lower, lp.upper);
      EXPECT_TRUE(v.valid) << "seed " << seed << " column " << j << " bound " << upper[j];
      EXPECT_EQ(v.error, "");
    }
  }
  EXPECT_GT(lowered, 20);
}

// 2 x0 - y1 <= 0 and 2 x0 - y2 <= 0 with y1, y2 of cost 1 and a cutoff of 4: the objective
// 4 x0 <= y1 + y2 <= 4 leaves x0 at most 1. Without an incumbent, or with the second row
// through the same objective column, nothing is bounded.
TEST(CutoffPairTightening, NeedsAnIncumbentAndTwoObjectiveColumns) {
  const struct {
    const char *what;
    bool incumbent, same_column;
    double upper;
  } cases[] = {
      {"two rows, two objective columns", true, false, 1},
      {"no incumbent", false, false, 5},
      {"both rows through y1", true, true, 5},
  };
  for (const auto &c : cases) {
    DenseLp lp{{{2, -1, 0, 0}, {2, c.same_column ? -1.0 : 0.0, c.same_column ? 0.0 : -1.0, 0}},
               "LL",
               {0, 0},
               {0, 1, 1, 0},
               {0, 0, 0, 0},
               {5, 10, 10, 1},
               1,
               "IIII"};
    TinyMip mip;
    ASSERT_EQ(mip.build(lp), 0);
    if (c.incumbent) mip.ctx.outcome.mip_status = 3;
    std::vector<double> lower = lp.lower, upper = lp.upper;
    int error = 0;
    bandb_cutoff_pair_tightening(&mip.ctx, lower.data(), upper.data(), 4, &error);
    EXPECT_EQ(upper[0], c.upper) << c.what;
  }
}

}  // namespace
