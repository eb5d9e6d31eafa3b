// The columns a binary switches, taken out of its rows that only repeat the switch, in the
// variable-bound pass: the rows a forcing row allows, the rows it must leave whole, and random
// small models of switched columns through the round trip.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "mippresolve/mip_variable_bounds.h"
#include "tests/presolve/mip_copy_consistency.h"
#include "tests/presolve/mip_dense_work.h"
#include "tests/presolve/mip_round_trip.h"

namespace {

struct SwitchedColumns : DenseMipWork {
  SwitchedColumns() { options.switched_columns = true; }
  int run(const DenseLp &model) {
    fresh();
    load(model);
    return mippre_variable_bound_pass(&ctx(), &stack(), nullptr, &counters(), options, &work);
  }
  std::vector<double> row(int i) {
    std::vector<double> out(static_cast<size_t>(lp().col_count), 0.0);
    const SparseMatrix *rw = lp().row_matrix;
    for (int p = rw->start[i]; p < rw->start[i + 1]; ++p)
      if (ctx().col_status[rw->index[p]] >= 0) out[rw->index[p]] += rw->value[p];
    out.push_back(ctx().rhs[i]);
    return out;
  }
  bool deleted(int i) { return (lp().row_flags[i] & kRowIgnored) != 0; }
  MipVariableBoundWork work;
  MipVariableBoundOptions options;
};

// P binary (column 0), c in [0, 4] (column 1), w in [0, 3] (column 2): c - 4P <= 0 and the
// given second row.
DenseLp switch_model(std::vector<double> second, char type = 'L', double rhs = 0) {
  return {{{-4, 1, 0}, second},
          std::string("L") + type,
          {0, rhs},
          {3, -1, -1},
          {0, 0, 0},
          {1, 4, 3},
          1,
          "BII"};
}

TEST_F(SwitchedColumns, AColumnThePairForcesLeavesARowThatOnlyRepeatsTheSwitch) {
  struct Case {
    std::string name;
    DenseLp lp;
    int result;
    std::vector<double> second;  // the second row after the pass, right-hand side last
    bool first_deleted = false;  // the bound row c - 4P <= 0 went
  };
  const std::vector<Case> cases = {
      {"c + w - 7P <= 0 is slack at P = 1: w - 3P <= 0",
       switch_model({-7, 1, 1}),
       1,
       {-3, 0, 1, 0}},
      {"the same as a >= row", switch_model({7, -1, -1}, 'G'), 1, {3, 0, -1, 0}},
      {"c + w - 10P <= 0: w - 6P <= 0", switch_model({-10, 1, 1}), 1, {-6, 0, 1, 0}},
      // At P = 1 the row binds (4 + 3 > 5): c stays in it; the row forces c at P = 0 itself, so
      // the bound row c - 4P <= 0 only repeats it and goes.
      {"c + w - 5P <= 0 binds at P = 1", switch_model({-5, 1, 1}), 1, {-5, 1, 1, 0}, true},
      {"c + w <= 5 without P", switch_model({0, 1, 1}, 'L', 5), 0, {0, 1, 1, 5}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(run(c.lp), c.result);
    EXPECT_EQ(row(1), c.second);
    EXPECT_EQ(deleted(0), c.first_deleted);
    EXPECT_EQ(copy_consistency(ctx(), counters()), "");
    EXPECT_EQ(mip_round_trip(ctx(), stack(), c.lp, c.result), "");
  }
}

TEST_F(SwitchedColumns, ARowThatRepeatsTheBoundGoesAndOneForcingRowKeepsTheColumn) {
  // 2c - 8P <= 0 repeats c - 4P <= 0: P's coefficient becomes 0 and the empty row goes.
  const DenseLp twice = switch_model({-8, 2, 0});
  ASSERT_EQ(run(twice), 1);
  EXPECT_TRUE(deleted(1));
  EXPECT_EQ(row(0), (std::vector<double>{-4, 1, 0, 0}));
  EXPECT_EQ(mip_round_trip(ctx(), stack(), twice, 1), "");
  // c + w - 7P <= 0 forces c at P = 0 as well: one of the two rows keeps c (P = 0 with c = 4
  // would become feasible without both).
  DenseLp pair = switch_model({-7, 1, 1});
  pair.costs = {-10, -3, 0};
  ASSERT_EQ(run(pair), 1);
  EXPECT_TRUE(row(0)[1] != 0 || row(1)[1] != 0);
  EXPECT_EQ(mip_round_trip(ctx(), stack(), pair, 1), "");
}

// P and Q binaries (columns 0, 1), c1, c2 integers up to 3 (columns 2, 3), w binary (column 4):
// forcing rows of P over one or two of the c's with a drawn coefficient of P near their range,
// some as >= rows, and random rows.
DenseLp random_switch_model(std::mt19937 &gen) {
  std::uniform_int_distribution<int> coin(0, 1), coef(-2, 2);
  DenseLp lp;
  lp.sense = coin(gen) ? 1 : -1;
  lp.var_types = "BBIIB";
  lp.lower.assign(5, 0);
  lp.upper = {1, 1, double(1 + gen() % 3), double(1 + gen() % 3), 1};
  for (int j = 0; j < 5; ++j) lp.costs.push_back(coef(gen));
  const int rows = 2 + static_cast<int>(gen() % 3);
  for (int i = 0; i < rows; ++i) {
    std::vector<double> r(5, 0.0);
    const int P = gen() % 4 == 0 ? 1 : 0;
    double range = 0;
    for (int j = 2; j <= 4; ++j) {
      if (gen() % 3 == 0) continue;
      r[j] = 1 + static_cast<double>(gen() % 2);
      range += r[j] * lp.upper[j];
    }
    r[P] = -(range + static_cast<double>(gen() % 4) - 2);
    const bool less = coin(gen);
    if (!less)
      for (double &v : r) v = -v;
    lp.a.push_back(r);
    lp.types += less ? 'L' : 'G';
    lp.rhs.push_back(0);
  }
  std::vector<double> r(5, 0.0);
  r[gen() % 5] = coef(gen);
  r[gen() % 5] = coef(gen);
  lp.a.push_back(r);
  lp.types += 'L';
  lp.rhs.push_back(static_cast<double>(gen() % 3));
  return lp;
}

TEST_F(SwitchedColumns, RandomSwitchModelsKeepTheirOptimum) {
  std::mt19937 gen(20261233);
  int changed = 0;
  for (int trial = 0; trial < 2000; ++trial) {
    SCOPED_TRACE(trial);
    const DenseLp model = random_switch_model(gen);
    const int result = run(model);
    ASSERT_TRUE(result == 0 || result == 1) << result;
    changed += result;
    EXPECT_EQ(copy_consistency(ctx(), counters()), "");
    EXPECT_EQ(mip_round_trip(ctx(), stack(), model, result), "");
  }
  EXPECT_GT(changed, 300);
}

}  // namespace
