// Fixing sets judged as a whole: on an infeasible set the phase-one certificate drops exactly the
// fixings it does not use, in one pass or with re-solves; on random 0-1 models the conflict left
// is always infeasible on its own, and the node's bounds are back after every evaluation; a set
// needs two qualifying binaries.
#include "mip/branching/fixing_set_eval.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "mip/branching/strong_child_eval.h"
#include "mip/relaxation/relax_solve.h"
#include "model/solver_model.h"
#include "tests/mip/enumerated_optimum.h"
#include "tests/mip/solved_root_fixture.h"

namespace {

struct FixingSetTest : SolvedRootFixture {
  FixingSetScratch scratch;
  void start_model(const DenseLp &model_lp) {
    ASSERT_NO_FATAL_FAILURE(start(model_lp));
    ASSERT_EQ(node_fixing_set_size_scratch(&ctx, &scratch), 0);
  }
  std::vector<double> bounds() const {
    std::vector<double> b;
    for (int j = 0; j < model->num_cols; ++j) b.push_back(model->lower[j]), b.push_back(model->upper[j]);
    for (int v : ctx.ipdata.int_lower) b.push_back(v);
    for (int v : ctx.ipdata.int_upper) b.push_back(v);
    return b;
  }
  struct Evaluated {
    int verdict, undone, err;
    std::vector<int> list;
  };
  Evaluated evaluate(std::vector<int> list, int mode) {
    int undone = 0, frac = 0, solved = 0, err = 0;
    double obj = 0;
    const int v = node_eval_fixing_set(&ctx, static_cast<int>(list.size()), list.data(), &undone,
                                       &obj, &frac, &solved, &err, mode, &scratch);
    return {v, undone, err, list};
  }
};

// min x0 + x1 + x2 + x3 + x4 over x0 + x1 - x2 <= 0, x0 + x1 + x3 >= 1.5 and x0 + x4 <= 1
// (binaries). With x3 = 0 the first two rows cannot both hold (x0 + x1 <= x2 <= 1 < 1.5), though
// each alone can, so the rows' activity test passes and only the solve finds it; x2 = 1 loosens
// the first row and x4 = 0 meets no row that matters: the certificate needs x3 = 0 alone.
DenseLp covering_pair() {
  return DenseLp{{{1, 1, -1, 0, 0}, {1, 1, 0, 1, 0}, {1, 0, 0, 0, 1}},
                 "LGL",
                 {0, 1.5, 1},
                 {1, 1, 1, 1, 1},
                 {0, 0, 0, 0, 0},
                 {1, 1, 1, 1, 1},
                 1,
                 "BBBBB"};
}

TEST_F(FixingSetTest, TheCertificateDropsExactlyTheFixingsItDoesNotUse) {
  ASSERT_NO_FATAL_FAILURE(start_model(covering_pair()));
  const std::vector<double> before = bounds();
  for (int mode : {kFixingSetOnePass, kFixingSetRepeat}) {
    const Evaluated e = evaluate({~2, 3, 4}, mode);
    EXPECT_EQ(e.verdict, kChildPruned) << "mode " << mode;
    EXPECT_EQ(e.err, 0);
    EXPECT_EQ(e.undone, 2) << "mode " << mode;
    EXPECT_EQ(e.list[0], 3) << "mode " << mode;
    EXPECT_EQ(bounds(), before) << "mode " << mode;
  }
  // Without a reduction the whole list is the conflict.
  const Evaluated e = evaluate({~2, 3, 4}, kFixingSetPropagate);
  EXPECT_EQ(e.verdict, kChildPruned);
  EXPECT_EQ(e.undone, 0);
  EXPECT_EQ(bounds(), before);
}

// A set cut off by the incumbent is a conflict as it stands: nothing is dropped.
TEST_F(FixingSetTest, ACutOffSetIsTheWholeConflict) {
  ASSERT_NO_FATAL_FAILURE(start_model(covering_pair()));
  ctx.outcome.mip_status = 3;
  ctx.incumbent.incumbent_obj = 1.5;  // every point with x3 = 1 and x4 = 1 costs 3 or more
  const Evaluated e = evaluate({~3, ~4}, kFixingSetRepeat);
  EXPECT_EQ(e.verdict, kChildPruned);
  EXPECT_EQ(e.undone, 0);
}

TEST_F(FixingSetTest, AFeasibleSetIsSolvedAndLeavesTheNodeAsItWas) {
  ASSERT_NO_FATAL_FAILURE(start_model(covering_pair()));
  const std::vector<double> before = bounds();
  const Evaluated e = evaluate({~3, 4}, kFixingSetRepeat);
  EXPECT_TRUE(e.verdict == kChildIntegral || e.verdict == kChildFractional) << e.verdict;
  EXPECT_EQ(e.undone, 0);
  EXPECT_EQ(bounds(), before);
}

// A random 0-1 model: covering and packing rows over six binaries.
DenseLp random_binary_model(std::mt19937 &gen) {
  std::uniform_int_distribution<int> coef(0, 3), cost(1, 9), rows(2, 4), kind(0, 2);
  DenseLp lp;
  const int n = 6, m = rows(gen);
  for (int j = 0; j < n; ++j) {
    lp.costs.push_back(cost(gen));
    lp.lower.push_back(0);
    lp.upper.push_back(1);
    lp.var_types.push_back('B');
  }
  for (int i = 0; i < m; ++i) {
    std::vector<double> row(n);
    double sum = 0;
    for (int j = 0; j < n; ++j) sum += row[j] = coef(gen) % 2 ? coef(gen) : 0;
    const bool cover = kind(gen) != 0;
    lp.a.push_back(row);
    lp.types.push_back(cover ? 'G' : 'L');
    lp.rhs.push_back(cover ? std::max(1.0, std::floor(sum / 3)) : std::max(1.0, std::floor(sum / 2)));
  }
  return lp;
}

// Every conflict left by the reduction is infeasible on its own: no 0-1 point of the model meets
// its fixings.
TEST_F(FixingSetTest, EveryConflictLeftIsInfeasibleOnItsOwn) {
  std::mt19937 gen(20261228);
  int conflicts = 0, reduced = 0;
  for (int t = 0; t < 150; ++t) {
    const DenseLp model_lp = random_binary_model(gen);
    if (enumerated_optimum(model_lp, model_lp.lower, model_lp.upper) >= 1e30) continue;
    ASSERT_NO_FATAL_FAILURE(restart(model_lp));
    ASSERT_EQ(node_fixing_set_size_scratch(&ctx, &scratch), 0);
    const std::vector<double> before = bounds();
    std::vector<int> cols = {0, 1, 2, 3, 4, 5};
    std::shuffle(cols.begin(), cols.end(), gen);
    std::vector<int> list;
    for (int k = 0; k < 5; ++k) list.push_back(gen() % 2 ? cols[k] : ~cols[k]);
    for (int mode : {kFixingSetOnePass, kFixingSetRepeat}) {
      // No incumbent: a conflict is an infeasibility, never a cut-off.
      ctx.incumbent.incumbent_obj = 1e30;
      ctx.outcome.mip_status = 0;
      const Evaluated e = evaluate(list, mode);
      EXPECT_EQ(bounds(), before) << "case " << t;
      if (e.verdict != kChildPruned || e.err) continue;
      ++conflicts;
      reduced += e.undone > 0;
      std::vector<double> lower = model_lp.lower, upper = model_lp.upper;
      for (int k = 0; k < static_cast<int>(e.list.size()) - e.undone; ++k) {
        const int c = fixing_column(e.list[k]);
        if (e.list[k] >= 0)
          upper[c] = 0;
        else
          lower[c] = 1;
      }
      EXPECT_GE(enumerated_optimum(model_lp, lower, upper), 1e30)
          << "case " << t << " mode " << mode << ": the conflict has a 0-1 point";
    }
  }
  EXPECT_GT(conflicts, 20);
  EXPECT_GT(reduced, 5) << "the reduction never dropped a fixing";
}

TEST_F(FixingSetTest, ASetNeedsTwoQualifyingBinaries) {
  ASSERT_NO_FATAL_FAILURE(start_model(DenseLp{{{1, 1, 1}},
                                              "L",
                                              {1.5},
                                              {-1, -1, -1},
                                              {0, 0, 0},
                                              {1, 1, 3},
                                              1,
                                              "BBI"}));
  std::vector<double> x = {0.95, 0.5, 0.05};
  std::vector<int> cands = {0, 2}, list(4);
  int len = -1, err = 0;
  double obj = 0;
  const int solves = ctx.relax.relax_solves;
  // Column 2 is no binary: one qualifies, nothing is solved.
  EXPECT_EQ(node_try_fixing_set(&ctx, &len, list.data(), -1, 2, cands.data(), x.data(),
                                kFixingSetRepeat, &obj, -1, &err, &scratch),
            0);
  EXPECT_EQ(len, 0);
  EXPECT_EQ(ctx.relax.relax_solves, solves);
  // Two binaries near 1 and 0: fixed to 1 and 0, the sum of distances 0.1.
  x = {0.95, 0.04, 0};
  cands = {0, 1};
  const int v = node_try_fixing_set(&ctx, &len, list.data(), -1, 2, cands.data(), x.data(),
                                    kFixingSetRepeat, &obj, -1, &err, &scratch);
  EXPECT_EQ(v, 1);
  EXPECT_EQ(len, 2);
  EXPECT_EQ(list[0], 1);
  EXPECT_EQ(list[1], ~0);
}

}  // namespace
