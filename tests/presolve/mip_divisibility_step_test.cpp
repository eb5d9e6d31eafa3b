// The divisibility step's tightening of the opposite row: with the column held to whole steps
// and its range one step, the columns of its single opposite row too small to matter leave that
// row at their worst bounds, only when the row holds at the column's loose value whatever the
// others do and the columns left are integer. Every point of the reduced model must be a point
// of the original (the row only grows tighter), and the optimum must stay, on a table of cases
// and on random models of that shape.
#include "mippresolve/mip_divisibility_step.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "mippresolve/mip_dual_bounds.h"
#include "tests/presolve/mip_dense_work.h"
#include "tests/presolve/mip_round_trip.h"

namespace {

struct DivisibilityStep : DenseMipWork {
  void load_model(const DenseLp &dense_lp) {
    fresh();
    load(dense_lp);
    lp().col_class.assign(dense_lp.costs.size() + 1, 1);
    work.assign(3 * dense_lp.costs.size() + dense_lp.a.size() + 1, 0);
  }
  int step(int j) {
    const double s = dense().sense * dense().costs[j];
    return mippre_divisibility_step(&ctx(), &stack(), &counters(), MipPresolveTolerances{}, j, s);
  }
  int dual() {
    MipDualBoundsRequest request;
    request.work = work.data();
    request.work_length = static_cast<int>(work.size());
    return mippre_dual_bounds(&ctx(), &stack(), nullptr, &counters(), request);
  }
  // Column k's coefficient in row i, in the row-wise and the column-wise copy.
  std::pair<double, double> entry(int i, int k) {
    std::pair<double, double> v{0, 0};
    const SparseMatrix *rw = lp().row_matrix, *cw = lp().col_matrix;
    for (int p = rw->start[i]; p < rw->start[i + 1]; ++p)
      if (rw->index[p] == k) v.first = rw->value[p];
    for (int p = cw->start[k]; p < cw->start[k + 1]; ++p)
      if (cw->index[p] == i) v.second = cw->value[p];
    return v;
  }
  std::vector<int> work;
};

// "" when every integer point of the reduced model, postsolved, is a point of the original.
std::string reduced_points_outside(const MipPresolveContext &ctx, const PresolveStack &stack,
                                   const DenseLp &original) {
  double constant = 0;
  const DenseLp reduced = reduced_dense_model(ctx, original, &constant);
  std::vector<int> cols;
  for (int j = 0; j < static_cast<int>(original.costs.size()); ++j)
    if (ctx.col_status[j] >= 0) cols.push_back(j);
  std::string failure;
  enumerate_box(std::vector<double>(original.costs.size(), 0.0), cols, reduced.lower, reduced.upper,
                [&](std::vector<double> x) {
                  if (!failure.empty() || !mip_point_violation(reduced, x).empty()) return;
                  failure = replay_mip_records(stack, &x);
                  if (failure.empty()) failure = mip_point_violation(original, x);
                });
  return failure;
}

// Integer x in [0, 2] (cost 1), y1, y2 in [0, 1] (costs -3, 0), w (cost -1) and v (cost -3) in
// [0, 1] or wider:
//   x - 2 y1 >= 0,  x - 2 y2 >= 0   (x rises from 0 in whole steps of 2: x takes 0 or 2)
//   2 x + a_w w + a_v v <= b        (the single row that raising x can violate; D = 4)
// With x at 0 the slack is b less the others' worst terms; w is small when a_w plus that slack
// is below 4, v is not.
TEST_F(DivisibilityStep, TheSingleUpLockingRowLosesItsSmallColumnsWhenTheRowAllowsIt) {
  struct Case {
    std::string name;
    double a_w, w_upper, a_v, b;
    std::string types;
    double cost_x;
    bool taken;
  };
  const std::vector<Case> cases = {
      {"slack 0: w leaves, rhs 5 - 1", 1, 1, 4, 5, "IIIII", 1, true},
      {"slack 1: w leaves", 1, 1, 4, 6, "IIIII", 1, true},
      {"slack -1, coefficient 2 over a range of 1: the optimum (v = 1, w = 0) needs w", 2, 1, 5, 6,
       "IIIII", 1, false},
      {"v continuous: a unit off its bound is not there, left", 1, 1, 4, 5, "IIIIC", 1, false},
      {"w over [0, 4]: its range takes the whole step, left", 1, 4, 4, 8, "IIIII", 1, false},
      {"x preferred high: the down-locking rows decide nothing, left", 1, 1, 4, 5, "IIIII", -1,
       false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const DenseLp model{{{1, -2, 0, 0, 0}, {1, 0, -2, 0, 0}, {2, 0, 0, c.a_w, c.a_v}},
                        "GGL",
                        {0, 0, c.b},
                        {c.cost_x, -3, 0, -1, -3},
                        {0, 0, 0, 0, 0},
                        {2, 1, 1, c.w_upper, 1},
                        1,
                        c.types};
    load_model(model);
    const int nnz = counters().nnz;
    EXPECT_EQ(step(0), c.taken ? 2 : 0);
    EXPECT_EQ(entry(2, 3), c.taken ? std::make_pair(0.0, 0.0) : std::make_pair(c.a_w, c.a_w));
    EXPECT_DOUBLE_EQ(ctx().rhs[2], c.taken ? c.b - c.a_w : c.b);
    EXPECT_EQ(counters().nnz, nnz - (c.taken ? 1 : 0));
    EXPECT_EQ(ctx().upper[0], 2);
    EXPECT_EQ(mip_round_trip(ctx(), stack(), model, 0), "");
    EXPECT_EQ(reduced_points_outside(ctx(), stack(), model), "");
    load_model(model);
    const int result = dual();
    EXPECT_EQ(mip_round_trip(ctx(), stack(), model, result), "");
    EXPECT_EQ(reduced_points_outside(ctx(), stack(), model), "");
  }
}

// The same rows with x free of cost: once w is gone, 2 x + a_v v <= b - 1 holds at most one of
// x = 2 and v = 1, and a point with neither can raise x for free; so the row, v's coefficient
// cut to D = 4 when larger, becomes 2 x + 4 v = 4.
TEST_F(DivisibilityStep, ARowLeftWithTheColumnAndOneBinaryBecomesAnEquation) {
  struct Case {
    std::string name;
    double a_v, v_upper, b, cost_x;
    char sense;
    double a_v_after, b_after;
  };
  const std::vector<Case> cases = {
      {"v coefficient 4: equation", 4, 1, 5, 0, 'E', 4, 4},
      {"v coefficient 6: cut to 4, equation", 6, 1, 7, 0, 'E', 4, 4},
      {"x costs 1: left an inequality", 4, 1, 5, 1, 'L', 4, 4},
      {"slack 1: left an inequality", 4, 1, 6, 0, 'L', 4, 5},
      {"v over [0, 2]: left an inequality", 4, 2, 9, 0, 'L', 4, 8},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const DenseLp model{{{1, -2, 0, 0, 0}, {1, 0, -2, 0, 0}, {2, 0, 0, 1, c.a_v}},
                        "GGL",
                        {0, 0, c.b},
                        {c.cost_x, -3, 0, -1, -3},
                        {0, 0, 0, 0, 0},
                        {2, 1, 1, 1, c.v_upper},
                        1,
                        "IIIII"};
    load_model(model);
    EXPECT_EQ(step(0), 2);
    EXPECT_EQ(lp().row_sense[2], c.sense == 'E' ? kSenseEqual : kSenseLess);
    EXPECT_EQ(entry(2, 4), std::make_pair(c.a_v_after, c.a_v_after));
    EXPECT_DOUBLE_EQ(ctx().rhs[2], c.b_after);
    EXPECT_EQ(mip_round_trip(ctx(), stack(), model, 0), "");
    EXPECT_EQ(reduced_points_outside(ctx(), stack(), model), "");
  }
}

// The mirror: x in [0, 3] preferred high, held by its up-locking rows to steps of 3 below 3,
// and its single down-locking row x - w - 3 v >= -1 (read at x = 3: slack 0). w leaves that row
// at its worst bound 1 and x waits for its next visit to become a 0-1 column.
TEST_F(DivisibilityStep, TheUpLockCaseTightensItsDownLockingRowBeforeReplacingTheColumn) {
  const DenseLp model{{{1, 3, 0, 0, 0}, {1, 0, 3, 0, 0}, {1, 0, 0, -1, -3}},
                      "LLG",
                      {6, 6, -1},
                      {-1, 2, 1, -1, -2},
                      {0, 0, 0, 0, 0},
                      {3, 1, 1, 1, 1},
                      1,
                      "IIIII"};
  load_model(model);
  EXPECT_EQ(step(0), 2);
  EXPECT_EQ(entry(2, 3), std::make_pair(0.0, 0.0));
  EXPECT_DOUBLE_EQ(ctx().rhs[2], 0);
  EXPECT_EQ(step(0), 1);
  EXPECT_DOUBLE_EQ(ctx().upper[0], 1);
  EXPECT_EQ(mip_round_trip(ctx(), stack(), model, 0), "");
  EXPECT_EQ(reduced_points_outside(ctx(), stack(), model), "");
}

// x in [l, l + d] held by two rows to steps of d from its loose bound, its single opposite row
// over three or four columns of random coefficients, ranges and slack; either sense.
DenseLp random_stepping_mip(std::mt19937 &gen) {
  std::uniform_int_distribution<int> coef(-4, 4), width(1, 2), pick(0, 3);
  DenseLp lp;
  lp.sense = gen() % 2 ? 1 : -1;
  const bool down = gen() % 2;
  const double d = gen() % 2 ? 2 : 3, l = static_cast<double>(gen() % 2);
  const int n = 5 + static_cast<int>(gen() % 2);
  lp.costs.assign(n, 0.0);
  lp.lower.assign(n, 0.0);
  lp.upper.assign(n, 1.0);
  lp.var_types.assign(n, 'I');
  lp.lower[0] = l;
  lp.upper[0] = l + d;
  lp.costs[0] = lp.sense * (down ? 1.0 : -1.0) * static_cast<double>(gen() % 3);
  for (int j = 1; j < n; ++j) lp.costs[j] = coef(gen);
  // The stepping rows x + d (+-y1 +- y2) >= (<=) loose + d t: whole steps of d from x's loose
  // bound, down-locking (>=) when x is preferred low, up-locking (<=) when high.
  const double loose = down ? l : l + d;
  for (int r = 0; r < 2; ++r) {
    std::vector<double> row(n, 0.0);
    row[0] = 1;
    row[1 + r] = gen() % 2 ? d : -d;
    if (gen() % 2) row[2 - r] = gen() % 2 ? d : -d;
    lp.a.push_back(row);
    lp.types += down ? 'G' : 'L';
    lp.rhs.push_back(loose + d * static_cast<double>(static_cast<int>(gen() % 3) - 1));
  }
  // The opposite row, read at x's loose value with slack -1 to 1.
  std::vector<double> row(n, 0.0);
  const double a_x = gen() % 2 ? 1 : 2;
  row[0] = down ? a_x : -a_x;
  double worst = row[0] * loose;
  for (int k = 3; k < n; ++k) {
    row[k] = coef(gen);
    lp.upper[k] = width(gen);
    if (pick(gen) == 0) lp.var_types[k] = 'C';
    worst += std::max(0.0, row[k] * lp.upper[k]);
  }
  const double slack = static_cast<double>(pick(gen)) - 1;
  const bool less = gen() % 2;
  if (!less)
    for (double &a : row) a = -a;
  lp.a.push_back(row);
  lp.types += less ? 'L' : 'G';
  lp.rhs.push_back(less ? worst + slack : -(worst + slack));
  return lp;
}

TEST_F(DivisibilityStep, RandomSteppingColumnsKeepEveryPointAndTheOptimum) {
  std::mt19937 gen(20261220);
  int taken = 0;
  for (int trial = 0; trial < 1500; ++trial) {
    SCOPED_TRACE(trial);
    DenseLp model = random_stepping_mip(gen);
    // Continuous columns take only their whole values here, so that enumeration decides.
    const std::string types = model.var_types;
    load_model(model);
    const int result = step(0);
    taken += result == 2;
    for (char &t : model.var_types) t = t == 'C' ? 'I' : t;
    EXPECT_EQ(mip_round_trip(ctx(), stack(), model, 0), "") << types;
    EXPECT_EQ(reduced_points_outside(ctx(), stack(), model), "") << types;
  }
  EXPECT_GT(taken, 50);
}

}  // namespace
