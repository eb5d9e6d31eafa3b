// The validity oracle of the cut tests must itself be right: it accepts cuts that hold for every
// feasible point, catches each cut that cuts one off (with that point as its witness), takes the
// continuous part into account, and the random MIPs of the fuzzer are feasible and repeatable.
#include "tests/mip_aid/validity_oracle.h"

#include <gtest/gtest.h>

#include <vector>

#include "mip/cuts/add_cut.h"
#include "tests/mip_aid/tiny_mip.h"

namespace {

// y1, y2 binary, x integer in [0, 3], z continuous in [0, 4].
// r0: y1 + y2 <= 1;  r1: z - 4 y1 <= 0;  r2: x + z <= 5.
DenseLp knapsack_with_flow() {
  return DenseLp{{{1, 1, 0, 0}, {-4, 0, 0, 1}, {0, 0, 1, 1}},
                 "LLL",
                 {1, 0, 5},
                 {1, 1, 1, 1},
                 {0, 0, 0, 0},
                 {1, 1, 3, 4},
                 1,
                 "BBIC"};
}

TEST(ValidityOracle, AcceptsValidCutsAndCatchesInvalidOnes) {
  const DenseLp lp = knapsack_with_flow();
  const struct {
    const char *name;
    OracleCut cut;
    bool valid;
  } cases[] = {
      {"a row of the MIP", {{0, 1}, {1, 1}, 'L', 1}, true},
      {"z is 0 without y1", {{3, 0}, {1, -4}, 'L', 0}, true},
      {"z <= 4", {{3}, {1}, 'L', 4}, true},
      {"z <= 3.5 cuts off y1 = 1, z = 4", {{3}, {1}, 'L', 3.5}, false},
      {"x + z <= 4 cuts off x = 1, z = 4", {{2, 3}, {1, 1}, 'L', 4}, false},
      {"x <= 3 with z free of it", {{2}, {1}, 'L', 3}, true},
      {"y1 + y2 >= 1 cuts off 0", {{0, 1}, {1, 1}, 'G', 1}, false},
      {"y1 + y2 = 1 cuts off 0", {{0, 1}, {1, 1}, 'E', 1}, false},
      {"y1 + y2 >= 0", {{0, 1}, {1, 1}, 'G', 0}, true},
      {"x + z >= 0", {{2, 3}, {1, 1}, 'G', 0}, true},
  };
  for (const auto &c : cases) {
    const OracleVerdict v = oracle_check_cut(lp, c.cut, lp.lower, lp.upper);
    EXPECT_TRUE(v.error.empty()) << c.name << ": " << v.error;
    EXPECT_EQ(v.valid, c.valid) << c.name;
    if (v.valid) continue;
    ASSERT_EQ(v.witness.size(), 4u) << c.name;
    EXPECT_GT(oracle_violation(c.cut, v.witness), 1e-6) << c.name;
    EXPECT_NEAR(oracle_violation(c.cut, v.witness), v.excess, 1e-9) << c.name;
  }
}

// Within tighter bounds (a node's) a cut can hold that does not hold in the whole MIP.
TEST(ValidityOracle, ChecksWithinTheBoundsGiven) {
  const DenseLp lp = knapsack_with_flow();
  const OracleCut x_at_most_1{{2}, {1}, 'L', 1};
  EXPECT_FALSE(oracle_check_cut(lp, x_at_most_1, lp.lower, lp.upper).valid);
  std::vector<double> upper = lp.upper;
  upper[2] = 1.5;
  EXPECT_TRUE(oracle_check_cut(lp, x_at_most_1, lp.lower, upper).valid);
  // An empty box has no feasible point: every cut holds.
  upper[2] = -1;
  const OracleVerdict empty = oracle_check_cut(lp, OracleCut{{0}, {1}, 'L', -5}, lp.lower, upper);
  EXPECT_TRUE(empty.valid);
  EXPECT_EQ(empty.feasible_points, 0);
}

TEST(ValidityOracle, RefusesBoxesTooLargeToEnumerate) {
  DenseLp lp = knapsack_with_flow();
  lp.upper[2] = 1e6;
  const OracleVerdict v = oracle_check_cut(lp, OracleCut{{2}, {1}, 'L', 1e6}, lp.lower, lp.upper);
  EXPECT_FALSE(v.error.empty());
}

// The pool check reads each stored cut and checks a local one within the node's bounds only.
TEST(ValidityOracle, PoolCheckNamesTheFirstInvalidCut) {
  TinyMip mip;
  ASSERT_EQ(mip.build(knapsack_with_flow()), 0);
  int count = 0;
  const int cols[] = {0, 1, 2};
  const double ones[] = {1, 1, 1};
  ASSERT_EQ(
      divbandb_add_cut(&mip.ctx, 10, 1, 1e-10, 4, 3, cols, ones, &count, 0, nullptr, 0, "GMRY"), 1);
  EXPECT_EQ(oracle_check_pool(mip, mip.lower(), mip.upper()), "");
  ASSERT_EQ(
      divbandb_add_cut(&mip.ctx, 10, 1, 1e-10, 1, 2, &cols[1], ones, &count, 0, nullptr, 0, "GMRY"),
      1);  // y2 + x <= 1 cuts off x = 2
  const std::string verdict = oracle_check_pool(mip, mip.lower(), mip.upper());
  EXPECT_EQ(verdict.rfind("cut 1: violated by", 0), 0u) << verdict;
}

TEST(ValidityOracle, RandomMipsAreFeasibleAndRepeatable) {
  for (uint32_t seed = 1; seed <= 30; ++seed) {
    const DenseLp a = oracle_random_mip(seed, 4, 2, 3), b = oracle_random_mip(seed, 4, 2, 3);
    EXPECT_EQ(a.a, b.a);
    EXPECT_EQ(a.rhs, b.rhs);
    EXPECT_EQ(a.var_types, b.var_types);
    // A cut that no point satisfies (0 <= -1) is violated at some feasible point.
    const OracleVerdict v = oracle_check_cut(a, OracleCut{{0}, {0}, 'L', -1}, a.lower, a.upper);
    EXPECT_TRUE(v.error.empty()) << v.error;
    EXPECT_FALSE(v.valid) << "seed " << seed << " gave an empty MIP";
  }
  EXPECT_NE(oracle_random_mip(1, 4, 2, 3).a, oracle_random_mip(2, 4, 2, 3).a);
}

}  // namespace
