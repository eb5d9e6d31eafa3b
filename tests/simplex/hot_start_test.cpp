// The hot start of a series of children from one marked state, as strong branching solves them:
// random LPs are solved, marked, and each child (a fractional column's bound moved, a few
// nonbasic columns fixed elsewhere, as propagation fixes them) is started from the marked basis
// and held against a cold solve of the same child in an engine of its own. The end of the hot
// start must leave the engine where the mark found it.
#include <gtest/gtest.h>

#include <cmath>
#include <tuple>
#include <vector>

#include "simplex/lp_interface.h"
#include "tests/simplex/engine_lp.h"

namespace {

constexpr int kRows = 25;
constexpr int kCols = 40;

// The random LP of the tests, in the engine's minimised form.
struct HotStartLp : EngineLp {
  explicit HotStartLp(unsigned seed) : EngineLp(kRows, kCols, seed) {}
};

LpiRunResult run(LpiSolver *solver, const LpiSettings &s) {
  LpiRunResult result{};
  EXPECT_EQ(lpi_solve(solver, LpiMethod::kDual, &s, nullptr, nullptr, &result), 0);
  return result;
}

// A child: column bounds that differ from the LP's own.
struct Child {
  std::vector<int> cols;
  std::vector<double> lower, upper;
};

void apply(LpiSolver *solver, const Child &c) {
  for (size_t k = 0; k < c.cols.size(); ++k)
    lpi_set_col_bounds(solver, c.cols[k], c.lower[k], c.upper[k]);
}

void take_back(LpiSolver *solver, const HotStartLp &lp, const Child &c) {
  for (int j : c.cols) lpi_set_col_bounds(solver, j, lp.lp.lower[j], lp.lp.upper[j]);
}

// The child's optimum, solved cold.
LpiRunResult cold(const HotStartLp &lp, const Child &c) {
  LpiSolver *solver = nullptr;
  EXPECT_EQ(lpi_create(&solver), 0);
  const LpiProblem problem = lp.problem();
  EXPECT_EQ(lpi_load(solver, &problem), 0);
  apply(solver, c);
  const LpiRunResult r = run(solver, engine_test_settings());
  lpi_free(solver);
  return r;
}

class HotStartTest : public ::testing::TestWithParam<std::tuple<unsigned, int>> {
 protected:
  void SetUp() override {
    ASSERT_EQ(lpi_create(&solver_), 0);
    const LpiProblem problem = lp_.problem();
    ASSERT_EQ(lpi_load(solver_, &problem), 0);
    const LpiRunResult parent = run(solver_, engine_test_settings());
    ASSERT_EQ(parent.outcome, LpiOutcome::kOptimal);
    parent_objective_ = parent.objective;
    cols_.resize(kCols);
    rows_.resize(kRows);
    lpi_get_basis(solver_, cols_.data(), rows_.data());
    x_.resize(kCols);
    lpi_get_primal(solver_, x_.data(), nullptr);
  }
  void TearDown() override { lpi_free(solver_); }

  // The down or up child of fractional column j, with up to two nonbasic columns at their lower
  // bound fixed at their upper one; `statuses` receives the child's start basis as a caller
  // installs it (the fixed columns marked fixed).
  Child child_of(int j, bool down, std::vector<LpiStatus> *statuses) const {
    Child c;
    c.cols.push_back(j);
    c.lower.push_back(down ? lp_.lp.lower[j] : std::ceil(x_[j]));
    c.upper.push_back(down ? std::floor(x_[j]) : lp_.lp.upper[j]);
    *statuses = cols_;
    for (int k = (3 * j + (down ? 1 : 2)) % kCols, seen = 0; seen < kCols && c.cols.size() < 3;
         k = (k + 7) % kCols, ++seen) {
      if (cols_[k] != LpiStatus::kAtLower) continue;
      c.cols.push_back(k);
      c.lower.push_back(lp_.lp.upper[k]);
      c.upper.push_back(lp_.lp.upper[k]);
      (*statuses)[k] = LpiStatus::kFixed;
    }
    return c;
  }

  // Whether `statuses` (with the marked row statuses) make the engine's basic variables basic.
  bool same_basics_as_engine(const std::vector<LpiStatus> &statuses) const {
    std::vector<LpiStatus> cols(kCols), rows(kRows);
    lpi_get_basis(solver_, cols.data(), rows.data());
    const auto basic = [](LpiStatus s) { return s == LpiStatus::kBasic; };
    for (int j = 0; j < kCols; ++j)
      if (basic(cols[j]) != basic(statuses[j])) return false;
    for (int i = 0; i < kRows; ++i)
      if (basic(rows[i]) != basic(rows_[i])) return false;
    return true;
  }

  // Calls `visit(child, statuses)` for both children of every fractional column, and checks that
  // there were more than two.
  template <class Visit>
  void each_child(Visit visit) {
    int children = 0;
    for (int j = 0; j < kCols; ++j) {
      if (std::fabs(x_[j] - std::round(x_[j])) < 1e-6) continue;
      for (bool down : {true, false}) {
        SCOPED_TRACE(testing::Message() << "column " << j << (down ? " down" : " up"));
        std::vector<LpiStatus> statuses;
        const Child c = child_of(j, down, &statuses);
        ++children;
        visit(c, statuses);
      }
    }
    EXPECT_GT(children, 2);
  }

  // Solves every child of every fractional column from the marked basis; `hot` says whether the
  // engine must start each from the marked factorization. Without it, a child starts from the
  // factorization the engine holds exactly when its basis has the same basic variables.
  void solve_children(const LpiSettings &s, bool hot) {
    const bool limited = s.iteration_limit >= 0;
    each_child([&](const Child &c, const std::vector<LpiStatus> &statuses) {
      apply(solver_, c);
      const bool held = lpi_is_factored(solver_) && same_basics_as_engine(statuses);
      lpi_set_basis(solver_, statuses.data(), rows_.data());
      EXPECT_EQ(lpi_is_factored(solver_), hot || held);
      const LpiRunResult r = run(solver_, s);
      const LpiRunResult reference = cold(lp_, c);
      const double tol = 1e-7 * (1 + std::fabs(reference.objective));
      if (r.outcome == LpiOutcome::kOptimal) {
        ASSERT_EQ(reference.outcome, LpiOutcome::kOptimal);
        EXPECT_NEAR(r.objective, reference.objective, tol);
      } else if (r.outcome == LpiOutcome::kPrimalInfeasible) {
        EXPECT_EQ(reference.outcome, LpiOutcome::kPrimalInfeasible);
      } else {
        // The dual simplex stopped on a dual feasible basis: its objective bounds the child.
        ASSERT_TRUE(limited);
        ASSERT_EQ(r.outcome, LpiOutcome::kIterationLimit);
        EXPECT_LE(r.sum_dual_infeasibility, 1e-9);
        if (reference.outcome == LpiOutcome::kOptimal) {
          EXPECT_LE(r.objective, reference.objective + tol);
        }
      }
      if (!limited) {
        EXPECT_EQ(r.outcome, reference.outcome);
      }
      take_back(solver_, lp_, c);
    });
  }

  // The engine holds the marked statuses, values and a factorization; a solve of the LP's own
  // bounds is the parent's, without an iteration.
  void expect_parent_state() {
    std::vector<LpiStatus> cols(kCols), rows(kRows);
    lpi_get_basis(solver_, cols.data(), rows.data());
    EXPECT_EQ(cols, cols_);
    EXPECT_EQ(rows, rows_);
    std::vector<double> x(kCols);
    lpi_get_primal(solver_, x.data(), nullptr);
    for (int j = 0; j < kCols; ++j) EXPECT_DOUBLE_EQ(x[j], x_[j]) << "column " << j;
    EXPECT_TRUE(lpi_is_factored(solver_));
    const LpiRunResult again = run(solver_, engine_test_settings());
    EXPECT_EQ(again.outcome, LpiOutcome::kOptimal);
    EXPECT_EQ(again.iterations, 0);
    EXPECT_NEAR(again.objective, parent_objective_, 1e-9 * (1 + std::fabs(parent_objective_)));
  }

  HotStartLp lp_{std::get<0>(GetParam())};
  int limit_ = std::get<1>(GetParam());
  LpiSolver *solver_ = nullptr;
  double parent_objective_ = 0;
  std::vector<LpiStatus> cols_, rows_;
  std::vector<double> x_;
};

TEST_P(HotStartTest, ChildrenFromTheMarkMatchColdSolvesAndTheEndRestoresTheMark) {
  ASSERT_EQ(lpi_mark_hot_start(solver_), 0);
  solve_children(engine_test_settings(limit_), true);
  EXPECT_TRUE(lpi_hot_start_holds(solver_));
  lpi_unmark_hot_start(solver_);
  EXPECT_FALSE(lpi_hot_start_holds(solver_));
  expect_parent_state();
}

// A run that scales the matrix otherwise voids the mark: its factorization is of the other
// scaling. The children then start as they would without a mark, and still solve right.
TEST_P(HotStartTest, AMarkVoidedByAnotherScalingLeavesTheSolvesAsBefore) {
  ASSERT_EQ(lpi_mark_hot_start(solver_), 0);
  EXPECT_EQ(run(solver_, engine_test_settings(-1, 0)).outcome, LpiOutcome::kOptimal);
  EXPECT_FALSE(lpi_hot_start_holds(solver_));
  solve_children(engine_test_settings(limit_, 0), false);
  lpi_unmark_hot_start(solver_);
}

// The children from the mark take the pivots a twin engine takes that solves the same children
// from the reloaded basis, factorizing it again for each: a search keeps its path whether its
// strong branching starts the children hot or not. The twin starts from the same parent run, so
// that both price the first child with the same weights.
TEST_P(HotStartTest, ChildrenFromTheMarkTakeTheSameIterationsAsChildrenFromAReload) {
  LpiSolver *twin = nullptr;
  ASSERT_EQ(lpi_create(&twin), 0);
  const LpiProblem problem = lp_.problem();
  ASSERT_EQ(lpi_load(twin, &problem), 0);
  ASSERT_EQ(run(twin, engine_test_settings()).outcome, LpiOutcome::kOptimal);
  ASSERT_EQ(lpi_mark_hot_start(solver_), 0);
  const LpiSettings s = engine_test_settings(limit_);
  each_child([&](const Child &c, const std::vector<LpiStatus> &statuses) {
    LpiRunResult r[2];
    LpiSolver *engines[2] = {solver_, twin};
    for (int e = 0; e < 2; ++e) {
      apply(engines[e], c);
      lpi_set_basis(engines[e], statuses.data(), rows_.data());
      r[e] = run(engines[e], s);
      take_back(engines[e], lp_, c);
    }
    EXPECT_EQ(r[0].outcome, r[1].outcome);
    EXPECT_EQ(r[0].iterations, r[1].iterations);
    EXPECT_EQ(r[0].objective, r[1].objective);
  });
  lpi_unmark_hot_start(solver_);
  lpi_free(twin);
}

TEST(HotStart, AMarkNeedsAFactorization) {
  LpiSolver *solver = nullptr;
  ASSERT_EQ(lpi_create(&solver), 0);
  const HotStartLp lp(3);
  const LpiProblem problem = lp.problem();
  ASSERT_EQ(lpi_load(solver, &problem), 0);
  EXPECT_EQ(lpi_mark_hot_start(solver), ZKERR_INFO_NOT_AVAILABLE);
  EXPECT_FALSE(lpi_hot_start_holds(solver));
  lpi_unmark_hot_start(solver);
  lpi_free(solver);
}

INSTANTIATE_TEST_SUITE_P(Seeds, HotStartTest,
                         ::testing::Combine(::testing::Values(1u, 2u, 3u, 4u, 5u, 6u),
                                            ::testing::Values(-1, 3)));

}  // namespace
