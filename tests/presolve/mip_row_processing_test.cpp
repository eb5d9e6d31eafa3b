// Row processing after a column change: single-entry rows made bounds, forcing rows, the bound
// tightening of short rows, the redundancy test, and random small MIPs processed from a queue of
// changed columns whose reduced optimum equals the original one and whose postsolved optimum is
// feasible.
#include "mippresolve/mip_row_processing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "tests/presolve/mip_dense_work.h"
#include "tests/presolve/mip_round_trip.h"

namespace {

constexpr double kInf = 1e30;

struct RowProcessing : DenseMipWork {
  void load_lp(const DenseLp &model_lp) {
    load(model_lp);
    lp().col_class.assign(model_lp.costs.size() + 1, 1);
    queue.assign(model_lp.costs.size(), -1);
    count = 0;
  }
  // Processes the listed rows with coefficient 1 each (or the given ones).
  int process(const std::vector<int> &rows, std::vector<double> coefs = {}, bool outputs = false,
              int limit = 20) {
    if (coefs.empty()) coefs.assign(rows.size(), 1.0);
    const int n = lp().col_count;
    work.assign(n, 0);
    lower_out.assign(n, -7);
    upper_out.assign(n, -7);
    return mippresl_process_rows(
        &ctx(), &stack(), nullptr, &counters(), -1, static_cast<int>(rows.size()), rows.data(),
        coefs.data(), outputs ? lower_out.data() : nullptr, outputs ? upper_out.data() : nullptr,
        &count, queue.data(), work.data(), n, 1, limit, 0);
  }
  bool deleted(int i) { return (lp().row_flags[i] & kRowIgnored) != 0; }
  std::vector<int> queued() const { return {queue.begin(), queue.begin() + count}; }
  std::vector<int> work, queue;
  std::vector<double> lower_out, upper_out;
  int count = 0;
};

TEST_F(RowProcessing, ASingleEntryRowBecomesABoundOfItsColumn) {
  struct Case {
    double coef;
    char type;
    double rhs;
    char var;
    double lower, upper;
    int result;
    double new_lower, new_upper;
  };
  const std::vector<Case> cases = {
      {2, 'L', 7, 'I', 0, 10, 1, 0, 3},
      {2, 'G', 7.00000001, 'I', 0, 10, 1, 4, 10},
      {3, 'E', 6, 'C', 0, 1, -1, 0, 1},
      // A nearly empty equation leaves its column a margin of mu / 10 on the right-hand side.
      {1e-7, 'E', 1e-8, 'C', -1e3, 1e3, 1, -9.9, 10.1},
      // ... and an integer column the whole values inside it: -0.5 gives -1, not 0.
      {1e-7, 'E', -1.05e-6, 'I', -1e3, 1e3, 1, -20, -1},
      {-1, 'L', -2.5, 'I', 0, 10, 1, 3, 10},
      {1, 'E', 4, 'I', 0, 10, 1, 4, 4},
      {2, 'E', 3, 'I', 0, 10, -1, 0, 10},
  };
  for (const Case &c : cases) {
    fresh();
    // The row and a second row x + y <= 30 that keeps x in the model; x's cost pulls it against
    // that row, so that the singleton-column reduction leaves it alone once the row is gone.
    load_lp(DenseLp{{{c.coef, 0}, {1, 1}},
                    std::string(1, c.type) + "L",
                    {c.rhs, 30},
                    {-1, 1},
                    {c.lower, 0},
                    {c.upper, 5},
                    1,
                    std::string(1, c.var) + "I"});
    const int result = process({0});
    EXPECT_EQ(result, c.result) << c.coef << c.type << c.rhs;
    if (result < 0) continue;
    EXPECT_TRUE(deleted(0)) << c.coef << c.type << c.rhs;
    EXPECT_NEAR(ctx().lower[0], c.new_lower, 1e-9) << c.coef << c.type << c.rhs;
    EXPECT_NEAR(ctx().upper[0], c.new_upper, 1e-9) << c.coef << c.type << c.rhs;
    if (c.new_lower == c.new_upper) {
      EXPECT_EQ(queued(), std::vector<int>{0});
    }
  }
}

TEST_F(RowProcessing, ARowListedWithCoefficientZeroIsLeftAlone) {
  load_lp(DenseLp{{{2, 0}, {1, 1}}, "LL", {7, 30}, {0, 1}, {0, 0}, {10, 5}, 1, "II"});
  EXPECT_EQ(process({0}, {0.0}), 0);
  EXPECT_FALSE(deleted(0));
  EXPECT_EQ(ctx().upper[0], 10);
}

TEST_F(RowProcessing, AForcingRowFixesEveryColumnAndQueuesIt) {
  // x + y + z = 3 on [0, 1] (x continuous, y and z integer) forces all three to 1.
  load_lp(
      DenseLp{{{1, 1, 1}, {1, -1, 0}}, "EL", {3, 4}, {1, 1, 1}, {0, 0, 0}, {1, 1, 1}, 1, "CII"});
  EXPECT_EQ(
      mippresl_forcing_row(&ctx(), &stack(), nullptr, &counters(), 0, &count, queue.data(), 1), 1);
  for (int j = 0; j < 3; ++j) EXPECT_LT(ctx().col_status[j], 0);
  EXPECT_EQ(queued(), (std::vector<int>{0, 1, 2}));
  std::vector<double> x(3, 0.0);
  ASSERT_EQ(replay_mip_records(stack(), &x), "");
  EXPECT_EQ(x, (std::vector<double>{1, 1, 1}));
}

TEST_F(RowProcessing, AnInfiniteTermOnTheMinimumSideKeepsARowFromForcing) {
  // x + y + w <= 0 with x, y in [0, 1] and w in (-inf, 0]: the finite part of the minimum is 0,
  // the right-hand side, but w can go lower. With w in [0, 0] the row forces x and y to 0.
  for (double w_lower : {-kInf, 0.0}) {
    fresh();
    load_lp(DenseLp{{{1, 1, 1}}, "L", {0}, {-1, -1, 0}, {0, 0, w_lower}, {1, 1, 0}});
    const int forced =
        mippresl_forcing_row(&ctx(), &stack(), nullptr, &counters(), 0, &count, queue.data(), 1);
    EXPECT_EQ(forced, w_lower == 0.0 ? 1 : 0) << w_lower;
  }
}

TEST_F(RowProcessing, AShortRowTightensItsColumnsAndAnImpossibleOneIsInfeasible) {
  // 2x + 3y <= 7 with x, y integer in [0, 5]: x <= 3, y <= 2. x + y >= 12 on the same box
  // cannot hold.
  load_lp(DenseLp{{{2, 3}, {1, -1}}, "LL", {7, 9}, {-1, -1}, {0, 0}, {5, 5}, 1, "II"});
  EXPECT_EQ(process({0}), 1);
  EXPECT_EQ(ctx().upper[0], 3);
  EXPECT_EQ(ctx().upper[1], 2);
  EXPECT_FALSE(deleted(0));
  fresh();
  load_lp(DenseLp{{{1, 1}, {1, -1}}, "GL", {12, 9}, {-1, -1}, {0, 0}, {5, 5}, 1, "II"});
  EXPECT_EQ(process({0}), -1);
}

TEST_F(RowProcessing, ARowThatNoPointCanViolateGoes) {
  // x + y <= 12 on [0, 5]^2 is redundant; x + y <= 8 is not.
  for (double rhs : {12.0, 8.0}) {
    fresh();
    load_lp(DenseLp{{{1, 1}, {1, -1}}, "LL", {rhs, 9}, {-1, -1}, {0, 0}, {5, 5}, 1, "II"});
    EXPECT_EQ(process({0}), rhs == 12 ? 1 : 0);
    EXPECT_EQ(deleted(0), rhs == 12);
  }
}

// A random pure integer MIP of a few short rows, some of them of one or two entries.
DenseLp random_short_rows(std::mt19937 &gen) {
  std::uniform_int_distribution<int> coef(-3, 3), terms(1, 3), sign(0, 1), cost(-4, 4);
  std::uniform_int_distribution<int> col(0, 4), bound(1, 3), kind(0, 2);
  const int n = 5, m = 5;
  DenseLp lp;
  lp.a.assign(m, std::vector<double>(n, 0.0));
  std::vector<double> point(n);
  for (int j = 0; j < n; ++j) {
    lp.lower.push_back(sign(gen) ? -1 : 0);
    lp.upper.push_back(bound(gen));
    lp.costs.push_back(cost(gen));
    point[j] = lp.lower[j] + sign(gen);
  }
  for (int i = 0; i < m; ++i) {
    const int k = terms(gen);
    for (int t = 0; t < k; ++t) {
      int a = 0;
      while (a == 0) a = coef(gen);
      lp.a[i][col(gen)] = a;
    }
    double act = 0;
    for (int j = 0; j < n; ++j) act += lp.a[i][j] * point[j];
    const char type = "LGE"[kind(gen)];
    lp.types += type;
    lp.rhs.push_back(type == 'E' ? act : act + (type == 'L' ? 1 : -1) * sign(gen));
  }
  lp.var_types = std::string(n, 'I');
  return lp;
}

TEST_F(RowProcessing, RandomSmallMipsProcessedFromTheQueueKeepTheirOptimum) {
  std::mt19937 gen(20261220);
  int changed = 0;
  for (int trial = 0; trial < 400; ++trial) {
    const DenseLp original = random_short_rows(gen);
    fresh();
    load_lp(original);
    const bool outputs = trial % 2 == 1;
    std::vector<int> all = {0, 1, 2, 3, 4};
    int result = process(all, {}, outputs, 2 + trial % 3);
    // The rows of each removed column once more, as a pass would drain the queue.
    for (int next = 0; next < count && result >= 0 && result <= 2; ++next) {
      const int j = queue[next];
      const SparseMatrix *cw = lp().col_matrix;
      std::vector<int> rows;
      std::vector<double> coefs;
      for (int p = cw->start[j]; p < cw->start[j + 1]; ++p) {
        rows.push_back(cw->index[p]);
        coefs.push_back(cw->value[p]);
      }
      const int again = process(rows, coefs, outputs);
      result = again != 0 ? again : result;
    }
    ASSERT_NE(result, 3) << trial;
    if (result == 1) ++changed;
    EXPECT_EQ(mip_round_trip(ctx(), stack(), original, result), "") << "trial " << trial;
  }
  EXPECT_GT(changed, 200);
}

// A random small MIP of short rows whose continuous columns 3 and 4 are each defined by an
// equation with one or two integer columns (rows 0 and 1); the other rows are short
// inequalities over all columns.
DenseLp random_defined_short_rows(std::mt19937 &gen) {
  std::uniform_int_distribution<int> coef(-3, 3), cost(-3, 3), pick(0, 3), sign(0, 1), col(0, 2);
  std::uniform_int_distribution<int> any(0, 4);
  const std::vector<double> own = {1, -1, 2, 0.5};
  const int n = 5, m = 5;
  DenseLp lp;
  lp.a.assign(m, std::vector<double>(n, 0.0));
  std::vector<double> point(n);
  for (int j = 0; j < 3; ++j) {
    lp.lower.push_back(sign(gen) ? -1 : 0);
    lp.upper.push_back(lp.lower.back() + 2);
    point[j] = lp.lower[j] + sign(gen);
  }
  for (int c = 0; c < 2; ++c) {
    lp.lower.push_back(sign(gen) ? 0 : -0.5);
    lp.upper.push_back(sign(gen) ? 1.5 : 2);
    point[3 + c] = 0.5 * pick(gen);
    for (int t = 0; t < 1 + sign(gen); ++t) lp.a[c][col(gen)] = coef(gen);
    lp.a[c][3 + c] = own[pick(gen)];
  }
  for (int i = 2; i < m; ++i)
    for (int t = 0; t < 1 + sign(gen); ++t) lp.a[i][any(gen)] = coef(gen);
  for (int i = 0; i < m; ++i) {
    double act = 0;
    for (int j = 0; j < n; ++j) act += lp.a[i][j] * point[j];
    lp.types += i < 2 ? 'E' : "LG"[sign(gen)];
    lp.rhs.push_back(i < 2 ? act : act + (lp.types.back() == 'L' ? 0.5 : -0.5) * sign(gen));
  }
  for (int j = 0; j < n; ++j) lp.costs.push_back(cost(gen));
  lp.var_types = "IIICC";
  return lp;
}

TEST_F(RowProcessing, RandomMipsWithDefinedContinuousColumnsKeepTheirOptimum) {
  std::mt19937 gen(20261224);
  int changed = 0;
  for (int trial = 0; trial < 400; ++trial) {
    const DenseLp original = random_defined_short_rows(gen);
    std::vector<double> best;
    const double optimum = defined_minimum(original, {3, 4}, {0, 1, 2}, 0, &best);
    fresh();
    load_lp(original);
    const int result = process({0, 1, 2, 3, 4}, {}, trial % 2 == 1, 2 + trial % 3);
    ASSERT_NE(result, 3) << trial;
    if (result == 1) ++changed;
    if (result == -1) {
      EXPECT_TRUE(std::isinf(optimum)) << "trial " << trial;
      continue;
    }
    double constant = 0;
    const DenseLp reduced = reduced_dense_model(ctx(), original, &constant);
    std::vector<int> defined, enumerated;
    for (int i = 0; i < lp().row_count; ++i) {
      if (lp().row_flags[i] & kRowIgnored) continue;
      defined.push_back(i < 2 && ctx().col_status[3 + i] >= 0 ? 3 + i : -1);
    }
    for (int j = 0; j < 5; ++j) {
      if (ctx().col_status[j] < 0) continue;
      if (j < 3) {
        enumerated.push_back(j);
      } else {
        ASSERT_FALSE(lp().row_flags[j - 3] & kRowIgnored) << "trial " << trial;
      }
    }
    const double reduced_optimum = defined_minimum(reduced, defined, enumerated, constant, &best);
    if (std::isinf(optimum)) {
      EXPECT_TRUE(std::isinf(reduced_optimum)) << "trial " << trial;
      continue;
    }
    ASSERT_NEAR(reduced_optimum, optimum, 1e-7) << "trial " << trial;
    ASSERT_EQ(replay_mip_records(stack(), &best), "");
    EXPECT_EQ(mip_point_violation(original, best, 1e-7), "") << "trial " << trial;
    EXPECT_NEAR(mip_objective(original, best), optimum, 1e-7) << "trial " << trial;
  }
  EXPECT_GT(changed, 100);
}

}  // namespace
