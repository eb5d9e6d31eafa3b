// Pairs of forcing rows of binaries through the variable-bound pass: the large weight of a row
// lowered by one, the shared unit literals dropped from the row with the same large literal,
// the pairs left alone (one shared column, a literal read differently, equations), and random
// pairs of forcing rows through the round trip.
#include "mippresolve/mip_forcing_row_pairs.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "mippresolve/mip_variable_bounds.h"
#include "tests/presolve/mip_copy_consistency.h"
#include "tests/presolve/mip_dense_work.h"
#include "tests/presolve/mip_round_trip.h"

namespace {

struct ForcingPairs : DenseMipWork {
  int run(const DenseLp &model, bool pairs = true) {
    fresh();
    load(model);
    MipVariableBoundOptions options;
    options.forcing_pairs = pairs;
    return mippre_variable_bound_pass(&ctx(), &stack(), nullptr, &counters(), options, &work);
  }
  // Row i over every column (0 for an entry that left it), and its right-hand side last.
  std::vector<double> row(int i) {
    std::vector<double> out(dense().costs.size(), 0.0);
    const SparseMatrix *rw = lp().row_matrix;
    for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) out[rw->index[p]] = rw->value[p];
    out.push_back(ctx().rhs[i]);
    return out;
  }
  MipVariableBoundWork work;
};

DenseLp binaries(std::vector<std::vector<double>> rows, std::string types,
                 std::vector<double> rhs) {
  const size_t n = rows[0].size();
  return {rows,
          types,
          rhs,
          std::vector<double>(n, -1),
          std::vector<double>(n, 0),
          std::vector<double>(n, 1),
          1,
          std::string(n, 'B')};
}

TEST_F(ForcingPairs, APairSharingTwoLiteralsTightensOneRow) {
  struct Case {
    std::string name;
    DenseLp lp;
    int changed_row;  // -1: nothing changes
    std::vector<double> after;
  };
  // Columns x0 .. x4; x0 is the column both rows hold.
  const std::vector<Case> cases = {
      {"B's large literal is a unit of A: A's weight 3 becomes 2",
       binaries({{1, 1, 1, -3, 0}, {1, 2, 0, 0, 1}}, "LL", {0, 2}),
       0,
       {1, 1, 1, -2, 0, 0}},
      {"the same written as >= rows",
       binaries({{-1, -1, -1, 3, 0}, {-1, -2, 0, 0, -1}}, "GG", {0, -2}),
       0,
       {-1, -1, -1, 2, 0, 0}},
      {"A's large literal is a unit of B: B's weight 3 becomes 2",
       binaries({{2, 1, 0, 0, 1}, {1, 1, 1, -3, 0}}, "LL", {2, 0}),
       1,
       {1, 1, 1, -2, 0, 0}},
      {"a large literal at 1 forcing the units: 3 x3 + x0 + x1 + x2 <= 3 becomes weight 2",
       binaries({{1, 1, 1, 3, 0}, {1, 2, 0, 0, 1}}, "LL", {3, 2}),
       0,
       {1, 1, 1, 2, 0, 2}},
      {"the same large literal: the shared unit x0 leaves B",
       binaries({{1, 1, 0, -2, 0}, {1, 0, 1, -2, 0}}, "LL", {0, 0}),
       1,
       {0, 0, 1, -1, 0, 0}},
      {"complemented units read alike in both rows: x0 leaves B, its share of the rhs too",
       binaries({{-1, 1, 0, -2, 0}, {-1, 0, 1, -2, 0}}, "LL", {-1, -1}),
       1,
       {0, 0, 1, -1, 0, 0}},
      {"one shared column: nothing",
       binaries({{1, 1, 0, -2, 0}, {1, 0, 1, 0, 2}}, "LL", {0, 2}),
       -1,
       {}},
      {"a shared literal read differently: nothing",
       binaries({{1, 1, 1, -3, 0}, {1, -2, 0, 0, 1}}, "LL", {0, 0}),
       -1,
       {}},
      {"equations are left alone",
       binaries({{1, 1, 1, -3, 0}, {1, 2, 0, 0, 1}}, "EL", {0, 2}),
       -1,
       {}},
      {"a weight that is not the unit count is no forcing row",
       binaries({{1, 1, 1, -2, 0}, {1, 2, 0, 0, 1}}, "LL", {0, 2}),
       -1,
       {}},
      {"a right-hand side that does not force is no forcing row",
       binaries({{1, 1, 1, -3, 0}, {1, 2, 0, 0, 1}}, "LL", {1, 2}),
       -1,
       {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const int result = run(c.lp);
    EXPECT_EQ(mip_round_trip(ctx(), stack(), c.lp, result), "");
    if (c.changed_row < 0) {
      EXPECT_EQ(result, 0);
      continue;
    }
    EXPECT_EQ(result, 1);
    EXPECT_EQ(row(c.changed_row), c.after);
    EXPECT_EQ(lp().row_class[c.changed_row], kRowBinaryKnapsack);
  }
}

TEST_F(ForcingPairs, AChangedRowIsUsedUpForTheRestOfThePass) {
  // A = x0 + x1 + x2 - 3 x3 <= 0 is lowered by B = x0 + 2 x1 + x4 <= 2 once; C = x0 + 2 x2 +
  // x4 <= 2 would lower it again, but A is used up.
  const DenseLp lp =
      binaries({{1, 1, 1, -3, 0}, {1, 2, 0, 0, 1}, {1, 0, 2, 0, 1}}, "LLL", {0, 2, 2});
  EXPECT_EQ(run(lp), 1);
  EXPECT_EQ(row(0), (std::vector<double>{1, 1, 1, -2, 0, 0}));
  EXPECT_EQ(mip_round_trip(ctx(), stack(), lp, 1), "");
}

TEST_F(ForcingPairs, TheSwitchOffLeavesThePairsAlone) {
  const DenseLp lp = binaries({{1, 1, 1, -3, 0}, {1, 2, 0, 0, 1}}, "LL", {0, 2});
  EXPECT_EQ(run(lp, false), 0);
  EXPECT_EQ(row(0), (std::vector<double>{1, 1, 1, -3, 0, 0}));
}

TEST_F(ForcingPairs, NoUnitEntryTakesTheSharedCountAsItsWeight) {
  // Three shared literals (k = 3). Had A's unit entry of x0 become k - 1 = 2, A would read
  // 2 x0 + x1 + x2 - 2 x3 <= 0 and cut off the feasible point (1, 1, 0, 1, 0); the lowered row
  // keeps every unit entry at 1.
  const DenseLp lp = binaries({{1, 1, 1, -3, 0}, {1, 1, 2, 0, -1}}, "LL", {0, 2});
  const int result = run(lp);
  EXPECT_EQ(mip_round_trip(ctx(), stack(), lp, result), "");
  const std::vector<double> a = row(0);
  for (int j : {0, 1, 2}) EXPECT_EQ(std::fabs(a[j]), 1) << "column " << j;
}

// A forcing row over a random subset of the five binaries: a random large literal, units of
// random signs, written as <= or >=.
std::vector<double> random_forcing_row(std::mt19937 &gen, char *type, double *rhs) {
  std::vector<double> row(5, 0.0);
  const int large = static_cast<int>(gen() % 5);
  int units = 0;
  double beta_offset = 0;
  for (int j = 0; j < 5; ++j) {
    if (j == large || gen() % 3 == 0) continue;
    row[j] = gen() % 3 == 0 ? -1 : 1;
    beta_offset += row[j] < 0;
    ++units;
  }
  if (units < 2) {
    for (int j = 0; j < 5 && units < 2; ++j)
      if (j != large && row[j] == 0) {
        row[j] = 1;
        ++units;
      }
  }
  const bool complemented = gen() % 2;
  row[large] = complemented ? -units : units;
  beta_offset += complemented ? units : 0;
  // Literal form: units l_z + sum l_k <= units.
  double r = units - beta_offset;
  if (gen() % 2) {
    for (double &v : row) v = -v;
    r = -r;
    *type = 'G';
  } else {
    *type = 'L';
  }
  *rhs = r;
  return row;
}

TEST_F(ForcingPairs, RandomForcingRowsKeepTheirOptimum) {
  std::mt19937 gen(20261223);
  int changed = 0;
  for (int trial = 0; trial < 2000; ++trial) {
    SCOPED_TRACE(trial);
    DenseLp lp;
    lp.sense = gen() % 2 ? 1 : -1;
    for (int j = 0; j < 5; ++j) {
      lp.costs.push_back(static_cast<double>(gen() % 7) - 3);
      lp.lower.push_back(0);
      lp.upper.push_back(1);
    }
    lp.var_types = "BBBBB";
    const int rows = 2 + static_cast<int>(gen() % 3);
    for (int i = 0; i < rows; ++i) {
      char type = 'L';
      double rhs = 0;
      lp.a.push_back(random_forcing_row(gen, &type, &rhs));
      lp.types += type;
      lp.rhs.push_back(rhs);
    }
    const int result = run(lp);
    changed += result == 1;
    EXPECT_EQ(copy_consistency(ctx(), counters()), "");
    EXPECT_EQ(mip_round_trip(ctx(), stack(), lp, result), "");
  }
  EXPECT_GT(changed, 200);
}

}  // namespace
