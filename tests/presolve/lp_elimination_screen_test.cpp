// The screened elimination pass gives what the whole pass gives: on small LPs worked out by hand,
// on random LPs (one call on the working copy, restricted and not), and through the whole presolve
// of random and public LPs (records, status and reduced model), compared with the pass run
// without its screen.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "model/solver_model.h"
#include "presolve/lp_pass_support.h"
#include "presolve/lp_passes.h"
#include "presolve/lp_presolve.h"
#include "tests/presolve/lp_model.h"
#include "tests/presolve/work_copy.h"
#include "tests/support/model_fixture.h"
#include "tests/support/public_lps.h"

namespace {

constexpr double kInf = 1e30;

using Pass = int (*)(LpPresolveContext *, PresolveCounters *, int, int, int *);

// Everything a call of the pass may change in the working copy, and what it returned.
struct Outcome {
  int rc = -9, infeasible = -9;
  std::vector<double> lower, upper, rhs, costs, sums, values;
  std::vector<int> status, flags, terms, starts, index;
  std::vector<int32_t> ints;
  std::vector<double> doubles;
  bool operator==(const Outcome &) const = default;
};

Outcome run_pass(SolverModel *model, Pass pass, int restricted) {
  WorkCopy work;
  work.build(model, 40);
  Outcome o;
  o.rc = pass(&work.ctx, &work.counters, restricted, 1000, &o.infeasible);
  const BbLpData &lp = work.ctx.lp;
  const int n = lp.col_count, m = lp.row_count;
  o.lower = work.lower;
  o.upper = work.upper;
  o.rhs = work.rhs;
  o.costs = work.costs;
  o.status = work.status;
  for (int i = 0; i < m; ++i) {
    o.flags.push_back(lp.row_flags[i]);
    o.terms.push_back(lp.term_count[i]);
    o.terms.push_back(lp.min_finite[i]);
    o.terms.push_back(lp.max_finite[i]);
    o.sums.push_back(lp.min_residual[i]);
    o.sums.push_back(lp.max_residual[i]);
  }
  const SparseMatrix *cw = lp.col_matrix;
  o.starts.assign(cw->start, cw->start + n + 1);
  o.index.assign(cw->index, cw->index + cw->start[n]);
  o.values.assign(cw->value, cw->value + cw->start[n]);
  o.ints.assign(work.stack.int_items, work.stack.int_items + work.stack.int_top);
  o.doubles.assign(work.stack.double_items, work.stack.double_items + work.stack.double_top);
  return o;
}

struct ScreenedElimination : ModelFixture {
  // Runs both passes on `lp`; the screened one must leave the same copy and records.
  Outcome expect_same(const DenseLp &lp, int restricted) {
    fresh();
    load_dense_lp(model, lp);
    const Outcome whole = run_pass(model, geneli_elimination_pass, restricted);
    const Outcome screened = run_pass(model, geneli_screened_elimination_pass, restricted);
    EXPECT_EQ(screened.rc, whole.rc);
    EXPECT_TRUE(screened == whole);
    return whole;
  }
};

TEST_F(ScreenedElimination, SmallLpsGiveTheWholePassesResults) {
  struct Case {
    const char *name;
    DenseLp lp;
    int restricted;
    int rc;  // of both passes
  };
  const Case cases[] = {
      // Every column bounded by its own bounds only, every equation of three columns.
      {"nothing to eliminate",
       {{{1, 1, 1}, {1, -1, 2}}, "EE", {4, 1}, {1, 2, 3}, {0, 0, 0}, {kInf, kInf, kInf}},
       0,
       kPassNoChange},
      {"one-column equation",
       {{{2, 0, 0}, {1, 1, 1}}, "EE", {6, 4}, {1, 2, 3}, {0, 0, 0}, {kInf, kInf, kInf}},
       1,
       kPassChanged},
      // x + y = 3 with x in [0, 2]: y takes x's bounds.
      {"two-term equation",
       {{{1, 1, 0}, {1, 1, 1}}, "EE", {3, 4}, {1, 2, 3}, {0, 0, 0}, {2, kInf, kInf}},
       0,
       kPassChanged},
      {"free column in an equation of three",
       {{{1, 1, 1}, {1, -1, 2}}, "EE", {4, 1}, {1, 2, 3}, {-kInf, 0, 0}, {kInf, kInf, kInf}},
       0,
       kPassChanged},
      // Bounds beyond 1e28 count as infinite where the row sums are read.
      {"free column with bounds of 1e29",
       {{{1, 1, 1}, {1, -1, 2}}, "EE", {4, 1}, {1, 2, 3}, {-1e29, 0, 0}, {1e29, kInf, kInf}},
       0,
       kPassChanged},
      // x + y + z = 4 with y, z in [0, 1]: x lies in [2, 4] within its own [0, 10].
      {"implied free column",
       {{{1, 1, 1}, {1, 2, -1}}, "EE", {4, 3}, {1, 2, 3}, {0, 0, 0}, {10, 1, 1}},
       0,
       kPassChanged},
      // The same with x unbounded above: x's own term is the one infinite term on the rows'
      // maximum side, and its lower bound is implied by a row holding one such term.
      {"implied free column without an upper bound",
       {{{1, 1, 1}, {1, 2, -1}}, "EE", {4, 3}, {1, 2, 3}, {0, 0, 0}, {kInf, 1, 1}},
       0,
       kPassChanged},
      // The same column, but the restricted pass tests only one-entry columns.
      {"implied free column of two entries, restricted",
       {{{1, 1, 1}, {1, 2, -1}}, "EE", {4, 3}, {1, 2, 3}, {0, 0, 0}, {10, 1, 1}},
       1,
       kPassNoChange},
      // x + y + z = 4 as in the last case, and x alone in it: the one-entry column is implied free.
      {"implied free one-entry column, restricted",
       {{{1, 1, 1}, {0, 2, -1}}, "EE", {4, 3}, {1, 2, 3}, {0, 0, 0}, {10, 1, 1}},
       1,
       kPassChanged},
      // x - y >= 1 is no equation: the inequality's slack is one of its terms.
      {"inequalities only",
       {{{1, -1, 0}, {1, 1, 1}}, "GL", {1, 4}, {1, 2, 3}, {0, 0, 0}, {kInf, kInf, kInf}},
       0,
       kPassNoChange},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(expect_same(c.lp, c.restricted).rc, c.rc);
  }
}

// A random LP of small integers whose rows are mostly equations of three or more entries and
// whose columns are mostly bounded on one side (a few free, some of them by bounds beyond 1e28),
// so that many calls find nothing to eliminate and others a free, implied free or doubleton
// column.
DenseLp random_lp(std::mt19937 &rng) {
  std::uniform_int_distribution<int> rows(2, 6), cols(3, 8), coef(-3, 3), pick(0, 9), rhs(-4, 12);
  const int m = rows(rng), n = cols(rng);
  DenseLp lp;
  lp.a.assign(m, std::vector<double>(n, 0.0));
  for (int i = 0; i < m; ++i) {
    for (int j = 0; j < n; ++j)
      if (pick(rng) < 5) lp.a[i][j] = coef(rng);
    const int t = pick(rng);
    lp.types += t < 6 ? 'E' : t < 8 ? 'L' : 'G';
    lp.rhs.push_back(rhs(rng));
  }
  for (int j = 0; j < n; ++j) {
    lp.costs.push_back(coef(rng));
    const int b = pick(rng);
    lp.lower.push_back(b == 0 ? -kInf : b == 1 ? -1e29 : b < 8 ? 0 : -2);
    lp.upper.push_back(b < 5 ? kInf : b < 8 ? 5 : 3);
  }
  return lp;
}

TEST_F(ScreenedElimination, RandomLpsGiveTheWholePassesResults) {
  std::mt19937 rng(20261231);
  int unchanged = 0, changed = 0;
  for (int k = 0; k < 300; ++k) {
    SCOPED_TRACE(k);
    const DenseLp lp = random_lp(rng);
    for (int restricted = 0; restricted < 2; ++restricted) {
      const int rc = expect_same(lp, restricted).rc;
      (rc == kPassNoChange ? unchanged : changed) += 1;
    }
    if (HasFailure()) break;
  }
  // Both outcomes are common, so both ways through the screen are taken.
  EXPECT_GT(unchanged, 100);
  EXPECT_GT(changed, 100);
}

// The presolve's records, status and reduced model, with the elimination pass given by `pass`.
struct PresolveResult {
  int rc = -9, status = -9;
  std::vector<int32_t> ints;
  std::vector<double> doubles;
  int rows = -1, cols = -1;
  std::vector<double> costs, rhs, lower, upper;
  bool operator==(const PresolveResult &) const = default;
};

PresolveResult presolve_with(SolverModel *model, Pass pass) {
  GenprePasses passes = genpre_passes();
  passes.elimination = pass;
  genpre_set_passes(&passes);
  PresolveStack stack{};
  SolverModel *reduced = nullptr;
  PresolveResult r;
  r.rc = genpre_presolve(model, &reduced, &stack, 126, 1000, 0, -1, &r.status, 2, 0, 1);
  genpre_set_passes(nullptr);
  r.ints.assign(stack.int_items, stack.int_items + stack.int_top);
  r.doubles.assign(stack.double_items, stack.double_items + stack.double_top);
  if (reduced) {
    r.rows = reduced->num_rows;
    r.cols = reduced->num_cols;
    r.costs.assign(reduced->obj_coef, reduced->obj_coef + r.cols);
    r.rhs.assign(reduced->rhs, reduced->rhs + r.rows);
    r.lower.assign(reduced->lower, reduced->lower + r.cols);
    r.upper.assign(reduced->upper, reduced->upper + r.cols);
    model_delete(&reduced);
  }
  mippresl_free_stack(&stack);
  return r;
}

void expect_same_presolve(SolverModel *model) {
  const PresolveResult whole = presolve_with(model, geneli_elimination_pass);
  const PresolveResult screened = presolve_with(model, geneli_screened_elimination_pass);
  EXPECT_EQ(whole.rc, 0);
  EXPECT_EQ(screened.status, whole.status);
  EXPECT_TRUE(screened == whole);
}

TEST_F(ScreenedElimination, ThePresolveOfRandomLpsIsTheSame) {
  std::mt19937 rng(31122026);
  for (int k = 0; k < 200; ++k) {
    SCOPED_TRACE(k);
    fresh();
    load_dense_lp(model, random_lp(rng));
    expect_same_presolve(model);
    if (HasFailure()) break;
  }
}

struct ScreenedEliminationNetlib : PublicLpFixture, ::testing::WithParamInterface<NetlibLp> {};

TEST_P(ScreenedEliminationNetlib, ThePresolveIsTheSame) {
  read(GetParam().file);
  expect_same_presolve(model);
}

INSTANTIATE_TEST_SUITE_P(Netlib, ScreenedEliminationNetlib, ::testing::ValuesIn(kNetlib),
                         zktest::ParamName());

}  // namespace
