// The duplicate-column pass of the MIP presolve: merges and dominance fixings of parallel
// continuous columns, which columns it groups, and random models through the pass and through
// the whole presolve, each checked by the oracle of parallel_columns_oracle.h.
#include "mippresolve/mip_duplicate_columns.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "mippresolve/mip_postsolve.h"
#include "mippresolve/mip_presolve.h"
#include "presolve/lp_presolve.h"
#include "tests/mip/parallel_columns_oracle.h"

namespace {

struct Duplicates : ParallelColumnsWork {};

// ---- Merges of parallel continuous columns ---------------------------------------------------

// Two rows that limit the parallel columns in neither direction through their free partners z,
// so that only the merge acts: x in row 0 and 1 with coefficients cx, y with cy.
DenseLp free_partner_rows(std::vector<double> cx, std::vector<double> cy, std::vector<double> costs,
                          std::vector<double> lower, std::vector<double> upper) {
  DenseLp lp{{{cx[0], cy[0], 1, 0}, {cx[1], cy[1], 0, 1}}, "EE", {3, 5}, {}, {}, {}, 1, "CCCC"};
  lp.costs = {costs[0], costs[1], 0, 0};
  lp.lower = {lower[0], lower[1], -kInf, -kInf};
  lp.upper = {upper[0], upper[1], kInf, kInf};
  return lp;
}

TEST_F(Duplicates, ParallelColumnsOfEqualCostPerUnitMergeIntoOne) {
  struct Case {
    const char *name;
    DenseLp lp;
    int kept;       // the column left
    double f;       // the record's factor
    double lo, up;  // the kept column's bounds
  };
  const std::vector<Case> cases = {
      {"vectors (1, 2) and (2, 4)", free_partner_rows({1, 2}, {2, 4}, {1, 2}, {0, 0}, {4, 5}), 1,
       0.5, 0, 7},
      {"ratio -1, opposite costs", free_partner_rows({1, 2}, {-1, -2}, {1, -1}, {0, 1}, {3, 4}), 1,
       -1, 1 - 3, 4 - 0},
      {"an infinite side", free_partner_rows({1, 2}, {2, 4}, {1, 2}, {0, 0}, {kInf, 5}), 1, 0.5, 0,
       kInf},
      {"maximising",
       [] {
         DenseLp lp = free_partner_rows({1, 2}, {2, 4}, {-1, -2}, {0, 0}, {4, 5});
         lp.sense = -1;
         return lp;
       }(),
       1, 0.5, 0, 7},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    load(c.lp);
    const int cols = counters().cols, nnz = counters().nnz;
    EXPECT_EQ(pass(), kPassChanged);
    EXPECT_EQ(counters().cols, cols - 1);
    EXPECT_EQ(counters().nnz, nnz - 2);
    EXPECT_LT(ctx().col_status[1 - c.kept], 0);
    EXPECT_GE(ctx().col_status[c.kept], 0);
    EXPECT_EQ(stack().int_top, 4);
    EXPECT_EQ(stack().int_items[3], 8);
    EXPECT_EQ(
        std::vector<double>(stack().double_items, stack().double_items + 5),
        (std::vector<double>{c.lp.lower[0], c.lp.upper[0], c.lp.lower[1], c.lp.upper[1], c.f}));
    EXPECT_EQ(ctx().lower[c.kept], c.lo);
    EXPECT_EQ(ctx().upper[c.kept], c.up);
    if (c.up < 1e28) {
      EXPECT_EQ(round_trip(), "");
    }
  }
}

TEST_F(Duplicates, ThreeColumnsOfOneCostPerUnitMergeAlongTheKeyOrder) {
  //   x0 + x1 + 2 x2 + z = 3 and 2 x0 + 2 x1 + 4 x2 - z >= -8, costs 1, 1, 2, z in [-5, 5].
  load(DenseLp{{{1, 1, 2, 1}, {2, 2, 4, -1}},
               "EG",
               {3, -8},
               {1, 1, 2, 0},
               {0, 0, 0, -5},
               {2, 3, 1, 5},
               1,
               "CCCI"});
  EXPECT_EQ(pass(), kPassChanged);
  EXPECT_EQ(live_columns(), 2);
  EXPECT_EQ(stack().int_top, 8);  // two kind-8 records
  EXPECT_EQ(round_trip(), "");
}

// Large groups of single-entry columns are left to the single-row column reductions.
TEST_F(Duplicates, GroupsOfMoreThanTwentySingleEntryColumnsAreLeftAlone) {
  for (int n : {20, 21}) {
    SCOPED_TRACE(n);
    fresh();
    DenseLp lp;
    lp.a.assign(1, std::vector<double>(n + 1, 1.0));
    lp.types = "L";
    lp.rhs = {10};
    lp.costs.assign(n + 1, -1);
    lp.lower.assign(n + 1, 0);
    lp.upper.assign(n + 1, 1);
    lp.var_types.assign(n, 'C');
    lp.var_types += 'I';  // in another pattern: the integer column
    lp.a[0][n] = 3;
    load(lp);
    EXPECT_EQ(pass(), n == 20 ? kPassChanged : kPassNoChange);
    EXPECT_EQ(live_columns(), n == 20 ? 2 : n + 1);
    if (n == 20) {
      EXPECT_EQ(round_trip(), "");
    }
  }
}

// Columns of tiny coefficients are parallel only when they are so relative to their size, and
// so are columns of large ones: an absolute test took (3e-10, 6e-10) and (3e-10, 1.2e-9) as
// parallel, and refused (1e6, 2e6) against (2e6, 4e6 + 1e-4).
TEST_F(Duplicates, ParallelColumnsAreTestedRelativeToTheirLargestCoefficient) {
  struct Case {
    std::vector<double> h, j;
    bool parallel;
  };
  const std::vector<Case> cases = {
      {{3e-10, 6e-10}, {3e-10, 1.2e-9}, false},
      {{1e6, 2e6}, {2e6, 4e6 + 1e-4}, true},
      {{1, 2}, {2, 4 + 1e-7}, false},
      {{1, 2}, {-3, -6}, true},
  };
  for (const Case &c : cases) {
    fresh();
    load(DenseLp{{{c.h[0], c.j[0]}, {c.h[1], c.j[1]}}, "LL", {1, 1}, {1, 1}, {0, 0}, {1, 1}});
    double ratio = 0;
    EXPECT_EQ(mipdup_parallel_columns(&lp(), 0, 1, 1e-10, &ratio), c.parallel) << c.j[1];
    if (c.parallel) {
      EXPECT_DOUBLE_EQ(ratio, c.h[0] / c.j[0]);
    }
  }
  //   3e-10 (x0 + x1) <= 1 and 6e-10 x0 + 1.2e-9 x1 <= 1 with equal costs: no merge.
  fresh();
  load(DenseLp{{{3e-10, 3e-10, 1}, {6e-10, 1.2e-9, 1}},
               "LL",
               {1, 1},
               {1, 1, 0},
               {0, 0, 0},
               {1, 1, 1},
               1,
               "CCI"});
  pass();
  EXPECT_EQ(live_columns(), 3);
}

// ---- Dominated parallel columns ---------------------------------------------------------------

TEST_F(Duplicates, ADominatedParallelColumnIsFixedWhereItsPartnerCanTakeItsPlace) {
  struct Case {
    const char *name;
    DenseLp lp;
    int fixed;  // the column fixed at 0 and removed; -1: the round trip alone decides
  };
  const std::vector<Case> cases = {
      // x0 + x1 + y <= 4 and 2 x0 + 2 x1 - y <= 9 (y integer in [0, 3]): x0 (cost -1) is worth
      // more per unit than x1 (cost -0.5) and can take all of x1's share: x1 goes to 0.
      {"costlier partner",
       {{{1, 1, 1}, {2, 2, -1}}, "LL", {4, 9}, {-1, -0.5, 0}, {0, 0, 0}, {10, 10, 3}, 1, "CCI"},
       1},
      // The same with x0 in [0, 2] and an equation: x0's bound binds.
      {"partner's bound binds",
       {{{1, 1, 1}, {2, 2, -1}}, "LE", {4, 1}, {-1, -0.5, 0}, {0, 0, 0}, {2, 10, 3}, 1, "CCI"},
       -1},
      // x0 - x1 in both rows, costs 2 and 1: raising both together keeps the rows and costs 3.
      {"opposite coefficients",
       {{{1, -1, 1}, {2, -2, -1}}, "LE", {4, 1}, {2, 1, 0}, {0, 0, 0}, {5, 5, 3}, 1, "CCI"},
       -1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    load(c.lp);
    pass();
    if (c.fixed >= 0) {
      EXPECT_LT(ctx().col_status[c.fixed], 0);
      EXPECT_EQ(ctx().lower[c.fixed], 0);
    }
    EXPECT_EQ(round_trip(), "");
  }
}

// A dominated column whose target is an infinite bound proves only that the model is unbounded
// if it is feasible: the column is left, and the verdict stays the search's.
TEST_F(Duplicates, ADominatedColumnWithAnInfiniteTargetIsLeft) {
  //   min -x0 - 2 x1, x0 + x1 + y = 2 and 2 x0 + 2 x1 - y <= 3, x0 in (-inf, 5], x1 >= 0, y
  //   integer in [0, 1]: x1 is worth more per unit and x0 could fall without end.
  const DenseLp lp{{{1, 1, 1}, {2, 2, -1}}, "EL",         {2, 3}, {-1, -2, 0},
                   {-kInf, 0, 0},           {5, kInf, 1}, 1,      "CCI"};
  load(lp);
  EXPECT_EQ(pass(), kPassNoChange);
  EXPECT_EQ(live_columns(), 3);
  fresh();
  load_dense_lp(model, lp);
  int status = 0;
  ASSERT_EQ(ZKsolveMIP(model, &status), 0);
  EXPECT_NE(status, 3);  // not infeasible
}

// Columns of a nonlinear part never join a group, and integer columns of a continuous column's
// pattern are treated apart from it.
TEST_F(Duplicates, NonlinearAndIntegerColumnsAreNotMergedWithContinuousOnes) {
  //   x0 + x1 + x2 + y <= 4, 2 x0 + 2 x1 + 2 x2 - y <= 9: x0, x1 and x2 alike, x2 integer.
  const DenseLp dense_lp{{{1, 1, 1, 1}, {2, 2, 2, -1}},
                         "LL",
                         {4, 9},
                         {-1, -1, -1, 0},
                         {0, 0, 0, 0},
                         {5, 5, 5, 3},
                         1,
                         "CCII"};
  load(dense_lp);
  lp().col_flags[1] |= kColNonlinear;
  EXPECT_EQ(pass(), kPassNoChange);
  EXPECT_EQ(live_columns(), 4);
  fresh();
  load(dense_lp);
  EXPECT_EQ(pass(), kPassChanged);  // x0 and x1 merge; x2 stays
  EXPECT_GE(ctx().col_status[2], 0);
  EXPECT_EQ(live_columns(), 3);
  EXPECT_EQ(round_trip(), "");
}

// ---- Random models ---------------------------------------------------------------------------

// A random MIP with copies of continuous columns (scaled by -2, -1, 1/2, 1 or 2, their costs
// scaled alike or not), a few integers and rows of every sense.
DenseLp random_parallel_mip(std::mt19937 &gen) {
  std::uniform_int_distribution<int> coef(-3, 3), pick(0, 4), rows(2, 4);
  const double scales[] = {-2, -1, 0.5, 1, 2};
  const int n_int = 2, n_base = 2, n_copy = 3, n = n_int + n_base + n_copy;
  DenseLp lp;
  lp.sense = gen() % 3 == 0 ? -1 : 1;
  const int m = rows(gen);
  lp.a.assign(m, std::vector<double>(n, 0.0));
  for (int j = 0; j < n_int + n_base; ++j) {
    for (int i = 0; i < m; ++i) lp.a[i][j] = gen() % 3 == 0 ? 0 : coef(gen);
    if (j >= n_int) lp.a[gen() % m][j] = 1 + gen() % 2;  // continuous bases are never empty
    lp.costs.push_back(coef(gen));
    lp.lower.push_back(j < n_int ? 0 : -double(gen() % 3));
    lp.upper.push_back(j < n_int ? 1 + gen() % 3 : 1 + gen() % 4);
    lp.var_types += j < n_int ? 'I' : 'C';
  }
  for (int k = 0; k < n_copy; ++k) {
    const int base = n_int + static_cast<int>(gen() % n_base);
    const double s = scales[pick(gen)];
    for (int i = 0; i < m; ++i) lp.a[i][n_int + n_base + k] = s * lp.a[i][base];
    lp.costs.push_back(gen() % 2 ? s * lp.costs[base] : coef(gen));
    lp.lower.push_back(-double(gen() % 2));
    lp.upper.push_back(1 + gen() % 4);
    lp.var_types += 'C';
  }
  for (int i = 0; i < m; ++i) {
    double act = 0;
    for (int j = 0; j < n; ++j) act += lp.a[i][j] * lp.lower[j];
    const int t = pick(gen);
    lp.types += t == 0 ? 'E' : (t % 2 ? 'L' : 'G');
    lp.rhs.push_back(act + (t == 0 ? 0 : (t % 2 ? 1 + gen() % 4 : -double(gen() % 3))));
  }
  return lp;
}

TEST_F(Duplicates, RandomModelsWithParallelColumnsKeepTheirOptimumThroughThePass) {
  std::mt19937 gen(20261220);
  int changed = 0;
  for (int trial = 0; trial < 60; ++trial) {
    fresh();
    const DenseLp lp = random_parallel_mip(gen);
    load(lp);
    const int r = pass();
    ASSERT_GE(r, 0) << trial;
    ASSERT_LE(r, 1) << trial;
    changed += r;
    EXPECT_EQ(round_trip(), "") << "trial " << trial;
  }
  EXPECT_GT(changed, 20);
}

// The same models through the whole MIP presolve: its outcome, its reduced model's optimum and
// the postsolved point hold against the original.
struct DuplicatePresolve : ModelFixture {
  void TearDown() override {
    if (reduced) ZKdeleteModel(&reduced);
    mippresl_free_stack(&stack);
    ModelFixture::TearDown();
  }
  std::string round_trip(const DenseLp &lp, int level) {
    MipPresolveArgs args;
    args.level = level;
    args.discard_small = 0;
    int status = -9;
    if (mippre_presolve(model, &reduced, &stack, args, &status) != 0) return "presolve failed";
    if (status >= -1 && status <= 3) ++statuses[status + 1];
    std::vector<double> best, x(lp.costs.size(), 0.0), reduced_x;
    double optimum = 0, value = 0;
    const int verdict = plain_optimum(lp, &best, &optimum);
    if (status == kMipPresolveInfeasible) return verdict == 1 ? "" : "infeasible claimed";
    if (verdict != 0) return "the presolve found " + std::to_string(status) + " for no optimum";
    if (status == kMipPresolveNoModel) {
      // The caller's bounds, tightened in place, keep the optimum; the postsolve puts them back.
      if (model_optimum(model, &reduced_x, &value) != 0) return "tightened model lost its optimum";
      if (mippre_postsolve(stack, model, x.data(), nullptr) != 0) return "bounds not put back";
      x = reduced_x;
    } else if (status == kMipPresolveReduced) {
      if (model_optimum(reduced, &reduced_x, &value) != 0) return "reduced model lost its optimum";
      if (mippre_postsolve(stack, nullptr, x.data(), reduced_x.data()) != 0)
        return "invalid record";
    } else if (status == kMipPresolveSolved) {
      if (mippre_postsolve(stack, nullptr, x.data(), nullptr) != 0) return "invalid record";
    } else {
      return "status " + std::to_string(status);
    }
    const std::string violation = mip_point_violation(lp, x, 1e-6);
    if (!violation.empty()) return "postsolved point: " + violation;
    const double objective = mip_objective(lp, x);
    if (std::fabs(objective - optimum) > 1e-6 * (1 + std::fabs(optimum)))
      return "postsolved objective " + std::to_string(objective) + " against " +
             std::to_string(optimum);
    return nothing_better(lp, objective);
  }
  SolverModel *reduced = nullptr;
  PresolveStack stack{};
  int statuses[5] = {};  // infeasible, no model, reduced, -, solved
};

TEST_F(DuplicatePresolve, RandomModelsWithParallelColumnsKeepTheirOptimumThroughThePresolve) {
  std::mt19937 gen(20261221);
  for (int level : {0x22, 0x3fe}) {
    SCOPED_TRACE(level);
    for (int trial = 0; trial < 50; ++trial) {
      fresh();
      if (reduced) ZKdeleteModel(&reduced);
      mippresl_free_stack(&stack);
      stack = PresolveStack{};
      const DenseLp lp = random_parallel_mip(gen);
      load_dense_lp(model, lp);
      EXPECT_EQ(round_trip(lp, level), "") << "trial " << trial;
    }
  }
  EXPECT_GT(statuses[2], 20);  // reduced models
  EXPECT_GT(statuses[0] + statuses[1] + statuses[4], 0);
}

}  // namespace
