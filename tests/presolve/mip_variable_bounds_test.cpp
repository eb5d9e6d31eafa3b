// The variable-bound pass: the binary–integer links of two-column equations, the complement of a
// binary in a single two-column inequality, the upper bounds a variable upper bound gives through
// the binary's other rows, the aggregation of a binary's variable upper bounds, and random small
// MIPs of these shapes through the round trip.
#include "mippresolve/mip_variable_bounds.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "mippresolve/mip_pass_loop.h"
#include "tests/presolve/mip_copy_consistency.h"
#include "tests/presolve/mip_dense_work.h"
#include "tests/presolve/mip_round_trip.h"
#include "tests/presolve/presolve_stop.h"

namespace {

struct VariableBounds : DenseMipWork {
  int run(const DenseLp &model) {
    fresh();
    load(model);
    return mippre_variable_bound_pass(&ctx(), &stack(), nullptr, &counters(), options, &work);
  }
  MipVariableBoundWork work;
  MipVariableBoundOptions options;
};

// Column 0 is the binary P, column 1 its partner z; a third row holds P so that P stays in more
// than one row.
DenseLp link_model(double t, double q, double b, double z_upper, double z_lower = 0) {
  return {{{t, q}, {1, 0}}, "EL", {b, 1}, {1, 1}, {0, z_lower}, {1, z_upper}, 1, "BI"};
}

TEST_F(VariableBounds, ABinaryIntegerLinkKeepsOnlyTheValuesTheIntegerCanTake) {
  struct Case {
    std::string name;
    DenseLp lp;
    int result;
    bool z_removed;
    double z_lower, z_upper;  // z's bounds after the pass (its value when removed)
    bool transformed;         // z replaced by z_lower + (z_upper - z_lower) z'
  };
  const std::vector<Case> cases = {
      {"P + 2z = 3, z in [0, 5]: 1.5 is no value, z = 1", link_model(1, 2, 3, 5), 1, true, 1, 1,
       false},
      {"P + z = 4, z in [0, 10]: z in [3, 4]", link_model(1, 1, 4, 10), 1, false, 3, 4, false},
      {"4P + z = 8, z in [0, 20]: z in [4, 8], then 4 + 4z'", link_model(4, 1, 8, 20), 1, false, 4,
       8, true},
      {"2P + 2z = 3, z in [0, 5]: neither 1.5 nor 0.5", link_model(2, 2, 3, 5), -1, false, 0, 5,
       false},
      {"P + z = 8, z in [0, 5]: both 8 and 7 lie above z's range", link_model(1, 1, 8, 5), -1,
       false, 0, 5, false},
      {"P + z = 6, z in [0, 5]: only 5 is in range", link_model(1, 1, 6, 5), 1, true, 5, 5, false},
      {"P + z = 1, z in [0, 1]: a range below 2 is left", link_model(1, 1, 1, 1), 0, false, 0, 1,
       false},
      {"P + z = 4, z in [3, 4] already: nothing", link_model(1, 1, 4, 4, 3), 0, false, 3, 4, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const DenseLp &lp = c.lp;
    const int result = run(lp);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(mip_round_trip(ctx(), stack(), lp, result), "");
    if (result < 0) continue;
    EXPECT_EQ(ctx().col_status[1] < 0, c.z_removed);
    if (c.transformed) {
      EXPECT_EQ(ctx().lower[1], 0);
      EXPECT_EQ(ctx().upper[1], 1);
    } else {
      EXPECT_EQ(ctx().lower[1], c.z_lower);
      EXPECT_EQ(ctx().upper[1], c.z_upper);
    }
  }
}

// The sweep asks before each column whether the presolve must stop: a time limit that has
// passed ends the pass with 5, a callback that asks to stop with 4, and the link of P + z = 4
// leaves z's bounds as they were.
TEST_F(VariableBounds, TheSweepStopsBeforeAColumnWhenThePresolveMustStop) {
  const struct {
    const char *what;
    double time_limit;
    bool callback_stops;
    int result;
    double z_lower;
  } cases[] = {{"neither", -1, false, 1, 3},
               {"time limit passed", 0, false, kPassTimeLimit, 0},
               {"callback", -1, true, kPassStopped, 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const PresolveStop stop(c.callback_stops);
    ASSERT_TRUE(stop.ready());
    fresh();
    load(link_model(1, 1, 4, 10));
    stop.arm(&counters(), c.time_limit);
    EXPECT_EQ(mippre_variable_bound_pass(&ctx(), &stack(), nullptr, &counters(), options, &work),
              c.result);
    EXPECT_EQ(ctx().lower[1], c.z_lower);
  }
}

TEST_F(VariableBounds, ABinaryInOneTwoColumnInequalityIsComplemented) {
  // x + 5P <= 5 with x in [0, 5] (column 0 x, column 1 P) and P in a second row.
  const DenseLp lp{{{1, 5}, {0, 1}}, "LL", {5, 1}, {-1, -2}, {0, 0}, {5, 1}, 1, "IB"};
  ASSERT_EQ(run(lp), 1);
  const SparseMatrix *rw = this->lp().row_matrix;
  EXPECT_EQ(rw->value[rw->start[0] + 1], -5) << "the row reads x - 5P' <= 0";
  EXPECT_EQ(ctx().rhs[0], 0);
  EXPECT_EQ(mip_round_trip(ctx(), stack(), lp, 1), "");
  // With a second two-column row on P nothing is complemented.
  const DenseLp two{
      {{1, 5, 0}, {0, 1, 1}}, "LL", {5, 2}, {-1, -2, 0}, {0, 0, 0}, {5, 1, 1}, 1, "IBB"};
  EXPECT_EQ(run(two), 0);
  EXPECT_EQ(ctx().rhs[0], 5);
}

// x in [0, 8] (column 0), P (column 1), y in [0, 3] (column 2): x - 8P <= 0 and a second row
// (coefficients of x, P, y in that order).
DenseLp bound_model(std::vector<double> row, char type, double rhs, double x_upper = 8) {
  return {{{1, -x_upper, 0}, row},
          std::string("L") + type,
          {0, rhs},
          {-1, 1, -1},
          {0, 0, 0},
          {x_upper, 1, 3},
          1,
          "IBI"};
}

TEST_F(VariableBounds, AVariableUpperBoundLowersItsColumnsBoundThroughTheBinarysRows) {
  struct Case {
    std::string name;
    DenseLp lp;
    int result;
    double x_upper;
  };
  const std::vector<Case> cases = {
      {"2P + x + y <= 6: x <= (6 - 2) / 1 = 4", bound_model({1, 2, 1}, 'L', 6), 1, 4},
      {"-2P - x - y >= -6 reads the same", bound_model({-1, -2, -1}, 'G', -6), 1, 4},
      {"2P + 2x + y <= 8: x <= 3", bound_model({2, 2, 1}, 'L', 8), 1, 3},
      {"2P + x + y <= 9.5: 7.5 is within 1 of 8", bound_model({1, 2, 1}, 'L', 9.5), 0, 8},
      {"2P + x + y <= 1: P = 1 cannot hold, x is fixed at 0", bound_model({1, 2, 1}, 'L', 1), 1, 0},
      {"-2P - x - y >= -1: the same from a >= row, x at 0 and not below",
       bound_model({-1, -2, -1}, 'G', -1), 1, 0},
      {"P and x pushing the row apart: nothing", bound_model({-1, 2, 1}, 'L', 6), 0, 8},
      {"the row misses x: nothing", bound_model({0, 2, 1}, 'L', 3), 0, 8},
      {"a free side in the rest: nothing", bound_model({1, 2, -1}, 'L', 6), 0, 8},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    DenseLp lp = c.lp;
    if (c.name.find("free side") != std::string::npos) lp.upper[2] = 1e30;
    const int result = run(lp);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(ctx().upper[0], c.x_upper);
    if (lp.upper[2] < 1e30) {
      EXPECT_EQ(mip_round_trip(ctx(), stack(), lp, result), "");
    }
  }
}

TEST_F(VariableBounds, OnlyARowWithARightHandSideOfZeroIsAVariableUpperBound) {
  DenseLp lp = bound_model({1, 2, 1}, 'L', 6);
  lp.rhs[0] = 1e-12;
  // The row then reads x <= 8P + 1e-12: it is not taken, and no value moves.
  EXPECT_EQ(run(lp), 0);
  EXPECT_EQ(ctx().upper[0], 8);
}

TEST_F(VariableBounds, ARowOfTheBinaryBoundsItsOneUnboundedColumnWithItsSwitch) {
  // x in [0, 8], P, h continuous in [0, inf), y in [0, 3]: x - 8P <= 0, h + x + P >= 1 (no bound
  // on x from it), h + y <= 5, so h <= 5 is implied.
  const DenseLp lp{{{1, -8, 0, 0}, {1, 1, 1, 0}, {0, 0, 1, 1}},
                   "LGL",
                   {0, 1, 5},
                   {-1, 1, 1, -1},
                   {0, 0, 0, 0},
                   {8, 1, 1e30, 3},
                   1,
                   "IBCC"};
  EXPECT_EQ(run(lp), 0);
  EXPECT_GE(ctx().upper[2], 1e30);
  options.bound_unbounded_columns = true;
  EXPECT_EQ(run(lp), 1);
  EXPECT_EQ(ctx().upper[2], 5);
  // A second unbounded column in the row: nothing.
  DenseLp two = lp;
  two.upper[3] = 1e30;
  two.a[1][3] = 1;
  EXPECT_EQ(run(two), 0);
  EXPECT_GE(ctx().upper[2], 1e30);
}

// Random small MIPs around binaries: column 0 and 1 binaries, 2 to 4 integers of range up to 5;
// each binary gets a two-column row of a drawn kind with a drawn partner, then one to three
// short random rows are added.
DenseLp random_binary_model(std::mt19937 &gen) {
  std::uniform_int_distribution<int> coef(-3, 3), width(2, 5), extra(1, 3), kind(0, 3);
  DenseLp lp;
  lp.sense = gen() % 2 ? 1 : -1;
  for (int j = 0; j < 5; ++j) {
    lp.costs.push_back(coef(gen));
    lp.lower.push_back(0);
    lp.upper.push_back(j < 2 ? 1 : width(gen));
    lp.var_types += j < 2 ? 'B' : 'I';
  }
  for (int P = 0; P < 2; ++P) {
    const int x = 2 + static_cast<int>(gen() % 3);
    const double u = lp.upper[x];
    std::vector<double> row(5, 0.0);
    switch (kind(gen)) {
      case 0:  // t P + q z = b
        row[P] = 1 + static_cast<double>(gen() % 4);
        row[x] = 1 + static_cast<double>(gen() % 2);
        lp.types += 'E';
        lp.rhs.push_back(row[P] * static_cast<double>(gen() % 2) +
                         row[x] * static_cast<double>(gen() % 3) + (gen() % 4 == 0 ? 0.5 : 0));
        break;
      case 1:  // x <= u P
        row[x] = 1;
        row[P] = -u;
        lp.types += 'L';
        lp.rhs.push_back(0);
        break;
      case 2:  // x + u P <= u
        row[x] = 1;
        row[P] = u;
        lp.types += 'L';
        lp.rhs.push_back(u);
        break;
      default:  // -x + u P >= 0
        row[x] = -1;
        row[P] = u;
        lp.types += 'G';
        lp.rhs.push_back(0);
    }
    lp.a.push_back(row);
  }
  const int rows = extra(gen);
  for (int i = 0; i < rows; ++i) {
    std::vector<double> row(5, 0.0);
    row[gen() % 2] = 1 + static_cast<double>(gen() % 3);
    for (int t = 0; t < 2; ++t) row[gen() % 5] = coef(gen);
    double act = 0;
    for (int j = 0; j < 5; ++j) act += row[j] * static_cast<double>(gen() % 2);
    const bool less = gen() % 2;
    if (!less)
      for (double &v : row) v = -v;
    lp.types += less ? 'L' : 'G';
    lp.rhs.push_back((less ? act : -act) + (less ? 1.0 : -1.0) * static_cast<double>(gen() % 4));
    lp.a.push_back(row);
  }
  return lp;
}

TEST_F(VariableBounds, RandomSmallMipsOfBinaryRowsKeepTheirOptimum) {
  std::mt19937 gen(20261220);
  int changed = 0, infeasible = 0;
  for (int trial = 0; trial < 1500; ++trial) {
    SCOPED_TRACE(trial);
    const DenseLp model = random_binary_model(gen);
    options.aggregate = trial % 2 == 1;
    const int result = run(model);
    ASSERT_TRUE(result >= -1 && result <= 1) << result;
    changed += result == 1;
    infeasible += result == -1;
    EXPECT_EQ(mip_round_trip(ctx(), stack(), model, result), "");
  }
  EXPECT_GT(changed, 300);
  EXPECT_GT(infeasible, 10);
}

// Rows x_k - u_k P <= 0 for the given bounds u_k (columns 1 ..), P column 0, and with `more` a
// further row P + x_1 <= 2 that holds P.
DenseLp switched_columns(const std::vector<double> &uppers, bool more) {
  const size_t n = uppers.size() + 1;
  DenseLp lp;
  lp.costs.assign(n, -1);
  lp.lower.assign(n, 0);
  lp.upper = {1};
  lp.upper.insert(lp.upper.end(), uppers.begin(), uppers.end());
  lp.var_types = "B" + std::string(uppers.size(), 'I');
  for (size_t k = 0; k < uppers.size(); ++k) {
    std::vector<double> row(n, 0.0);
    row[0] = -uppers[k];
    row[k + 1] = 1;
    lp.a.push_back(row);
    lp.types += 'L';
    lp.rhs.push_back(0);
  }
  if (more) {
    std::vector<double> row(n, 0.0);
    row[0] = row[1] = 1;
    lp.a.push_back(row);
    lp.types += 'L';
    lp.rhs.push_back(2);
  }
  return lp;
}

// Row i of the row-wise copy over every column, its right-hand side last.
std::vector<double> dense_row(const MipPresolveContext &ctx, int i, size_t n) {
  std::vector<double> out(n, 0.0);
  const SparseMatrix *rw = ctx.lp->row_matrix;
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) out[rw->index[p]] = rw->value[p];
  out.push_back(ctx.rhs[i]);
  return out;
}

TEST_F(VariableBounds, TheVariableUpperBoundsOfABinaryAggregateIntoOneRow) {
  options.aggregate = true;
  const DenseLp lp = switched_columns({4, 6}, true);
  ASSERT_EQ(run(lp), 1);
  EXPECT_EQ(dense_row(ctx(), 0, 3), (std::vector<double>{-10, 1, 1, 0}));
  EXPECT_TRUE(this->lp().row_flags[1] & kRowIgnored);
  EXPECT_EQ(ctx().col_status[0], 2);
  EXPECT_EQ(ctx().col_status[2], 1);
  EXPECT_EQ(mip_round_trip(ctx(), stack(), lp, 1), "");
  // The column-wise copy lists each column's rows in order and agrees with the row-wise one.
  const SparseMatrix *cw = this->lp().col_matrix;
  EXPECT_EQ(cw->start[3] - cw->start[2], 1);
  EXPECT_EQ(cw->index[cw->start[2]], 0);
}

TEST_F(VariableBounds, ABinaryInNoOtherRowKeepsItsVariableUpperBounds) {
  options.aggregate = true;
  EXPECT_EQ(run(switched_columns({4, 6}, false)), 0);
  EXPECT_FALSE(this->lp().row_flags[1] & kRowIgnored);
  options.aggregate = false;
  EXPECT_EQ(run(switched_columns({4, 6}, true)), 0);
  EXPECT_FALSE(this->lp().row_flags[1] & kRowIgnored);
}

TEST_F(VariableBounds, TheSmallBoundsOfALongSpreadListAreLeftOut) {
  // 10 bounds of 1 and 15 of 100: V = 100 > 50 U, 2 * 10 < 24 and 25 > 19, so the ten small ones
  // keep their rows and the other fifteen aggregate (15 * 1500 < 1e5).
  std::vector<double> uppers(10, 1.0);
  uppers.insert(uppers.end(), 15, 100.0);
  options.aggregate = true;
  ASSERT_EQ(run(switched_columns(uppers, true)), 1);
  const int first_large = 10;
  std::vector<double> row = dense_row(ctx(), first_large, uppers.size() + 1);
  EXPECT_EQ(row[0], -1500);
  for (int k = 0; k < 25; ++k) EXPECT_EQ(row[k + 1], k < 10 ? 0 : 1) << k;
  for (int k = 0; k < 25; ++k)
    EXPECT_EQ((this->lp().row_flags[k] & kRowIgnored) != 0, k > first_large) << k;
}

// Column 0 a binary switching two or three of the integer columns 1 to 3 (some rows written as
// >= rows), column 4 a binary in some of the random rows that follow.
DenseLp random_switched_model(std::mt19937 &gen) {
  std::uniform_int_distribution<int> coef(-3, 3), width(1, 4), extra(1, 3);
  DenseLp lp;
  lp.sense = gen() % 2 ? 1 : -1;
  lp.var_types = "BIIIB";
  lp.lower.assign(5, 0);
  lp.upper = {1, double(width(gen)), double(width(gen)), double(width(gen)), 1};
  for (int j = 0; j < 5; ++j) lp.costs.push_back(coef(gen));
  const int switched = 2 + static_cast<int>(gen() % 2);
  for (int x = 1; x <= switched; ++x) {
    std::vector<double> row(5, 0.0);
    const double sign = gen() % 3 == 0 ? -1 : 1;
    row[x] = sign;
    row[0] = -sign * lp.upper[x];
    lp.a.push_back(row);
    lp.types += sign > 0 ? 'L' : 'G';
    lp.rhs.push_back(0);
  }
  const int rows = extra(gen);
  for (int i = 0; i < rows; ++i) {
    std::vector<double> row(5, 0.0);
    for (int t = 0; t < 3; ++t) row[gen() % 5] = coef(gen);
    double act = 0;
    for (int j = 0; j < 5; ++j) act += row[j] * static_cast<double>(gen() % 2);
    lp.types += 'L';
    lp.rhs.push_back(act + static_cast<double>(gen() % 3));
    lp.a.push_back(row);
  }
  return lp;
}

TEST_F(VariableBounds, RandomSwitchedColumnsAggregateAndKeepTheirOptimum) {
  std::mt19937 gen(20261225);
  options.aggregate = true;
  int aggregated = 0;
  for (int trial = 0; trial < 1500; ++trial) {
    SCOPED_TRACE(trial);
    const DenseLp model = random_switched_model(gen);
    const int result = run(model);
    ASSERT_TRUE(result >= -1 && result <= 1) << result;
    aggregated += counters().rows < static_cast<int>(model.a.size());
    EXPECT_EQ(copy_consistency(ctx(), counters()), "");
    EXPECT_EQ(mip_round_trip(ctx(), stack(), model, result), "");
  }
  EXPECT_GT(aggregated, 200);
}

}  // namespace
