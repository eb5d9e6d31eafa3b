// The aggregation of bound rows in the variable-bound pass: the columns a bound row sum c x <= d s
// bounds leave a row that a binary switches for s only when the binary at 1 leaves that row
// slack, and random small models of that shape keep their optimum.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "mippresolve/mip_variable_bounds.h"
#include "tests/presolve/mip_copy_consistency.h"
#include "tests/presolve/mip_dense_work.h"
#include "tests/presolve/mip_round_trip.h"

namespace {

struct BoundRows : DenseMipWork {
  BoundRows() { options.aggregate_bound_rows = true; }
  int run(const DenseLp &model) {
    fresh();
    load(model);
    return mippre_variable_bound_pass(&ctx(), &stack(), nullptr, &counters(), options, &work);
  }
  std::vector<double> row(int i) {
    std::vector<double> out(static_cast<size_t>(lp().col_count), 0.0);
    const SparseMatrix *rw = lp().row_matrix;
    for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) out[rw->index[p]] += rw->value[p];
    out.push_back(ctx().rhs[i]);
    return out;
  }
  MipVariableBoundWork work;
  MipVariableBoundOptions options;
};

// s in [0, 4] (column 0), x1 in [0, 2], x2 in [0, 3], y binary (column 3): the bound row
// x1 + x2 - s <= 0 (or as given) and the switched row s + x1 + x2 - U y <= 0.
DenseLp switched_model(double U, std::vector<double> bound = {-1, 1, 1, 0}, char type = 'L',
                       double rhs = 0) {
  return {{bound, {1, 1, 1, -U}},
          std::string(1, type) + "L",
          {rhs, 0},
          {-1, -1, -2, 1},
          {0, 0, 0, 0},
          {4, 2, 3, 1},
          1,
          "IIIB"};
}

TEST_F(BoundRows, TheBoundedColumnsLeaveARowTheBinaryOnlySwitches) {
  struct Case {
    std::string name;
    DenseLp lp;
    int result;
    std::vector<double> switched;  // the second row after the pass, right-hand side last
  };
  const std::vector<Case> cases = {
      {"U = 4 + 2 + 3: s <= 4 y remains", switched_model(9), 1, {1, 0, 0, -4, 0}},
      {"U = 12 leaves more slack: s <= 7 y", switched_model(12), 1, {1, 0, 0, -7, 0}},
      {"the bound row as s - x1 - x2 >= 0",
       switched_model(9, {1, -1, -1, 0}, 'G'),
       1,
       {1, 0, 0, -4, 0}},
      {"the bound row as an equation", switched_model(9, {-1, 1, 1, 0}, 'E'), 1, {1, 0, 0, -4, 0}},
      // With U = 6 the row binds at y = 1; the written rule's s <= (6 - 5) y would cut off
      // s = 4, x = 0, y = 1 (feasible: 4 <= 6), and the optimum with it.
      {"U = 6 binds at y = 1: left whole", switched_model(6), 0, {1, 1, 1, -6, 0}},
      {"a bound row of right-hand side 1: left whole",
       switched_model(9, {-1, 1, 1, 0}, 'L', 1),
       0,
       {1, 1, 1, -9, 0}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(run(c.lp), c.result);
    EXPECT_EQ(row(1), c.switched);
    EXPECT_EQ(copy_consistency(ctx(), counters()), "");
    EXPECT_EQ(mip_round_trip(ctx(), stack(), c.lp, c.result), "");
  }
}

TEST_F(BoundRows, ABinaryBoundColumnIsNoBoundRowsSpecialColumn) {
  // x1 + x2 - s <= 0 with s binary, switched by y in s + x1 + x2 - 6y <= 0: nothing moves.
  DenseLp model = switched_model(6);
  model.upper[0] = 1;
  EXPECT_EQ(run(model), 0);
  EXPECT_EQ(row(1), (std::vector<double>{1, 1, 1, -6, 0}));
}

// s (column 0, integer in [0, 4]), x1, x2 (integers up to 3), y and w binaries: a bound row over
// x1, x2 (and sometimes w) and s in a drawn orientation, one or two switched rows of s with a
// drawn U near the range, and a random row.
DenseLp random_switched_model(std::mt19937 &gen) {
  std::uniform_int_distribution<int> coin(0, 1), coef(-2, 2);
  DenseLp lp;
  lp.sense = coin(gen) ? 1 : -1;
  lp.var_types = "IIIBB";
  lp.lower.assign(5, 0);
  lp.upper = {4, double(1 + gen() % 3), double(1 + gen() % 3), 1, 1};
  for (int j = 0; j < 5; ++j) lp.costs.push_back(coef(gen));
  std::vector<double> bound = {-double(1 + gen() % 2), 1, double(gen() % 3), 0, double(gen() % 2)};
  const int kind = static_cast<int>(gen() % 3);
  if (kind == 1)
    for (double &v : bound) v = -v;
  lp.a.push_back(bound);
  lp.types += "LGE"[kind];
  lp.rhs.push_back(gen() % 6 == 0 ? 1 : 0);
  const int switched = 1 + static_cast<int>(gen() % 2);
  for (int k = 0; k < switched; ++k) {
    std::vector<double> r = {1, double(gen() % 2), 1, 0, 0};
    const int B = gen() % 4 == 0 ? 4 : 3;
    double range = 0;
    for (int j = 0; j < 3; ++j) range += r[j] * lp.upper[j];
    r[B] = -(range + static_cast<double>(gen() % 4) - 2);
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
  lp.rhs.push_back(1 + static_cast<double>(gen() % 3));
  return lp;
}

TEST_F(BoundRows, RandomSwitchedModelsKeepTheirOptimum) {
  std::mt19937 gen(20261231);
  int changed = 0;
  for (int trial = 0; trial < 1500; ++trial) {
    SCOPED_TRACE(trial);
    const DenseLp model = random_switched_model(gen);
    const int result = run(model);
    ASSERT_TRUE(result == 0 || result == 1) << result;
    changed += result;
    EXPECT_EQ(copy_consistency(ctx(), counters()), "");
    EXPECT_EQ(mip_round_trip(ctx(), stack(), model, result), "");
  }
  EXPECT_GT(changed, 200);
}

}  // namespace
