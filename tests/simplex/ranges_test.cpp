// Sensitivity ranges: the LPs of tiny_lp.h against ranges worked out by hand, netlib LPs
// against the ranging of the engine itself (a separate engine instance started from our
// optimal basis, so that both work on the same basis), and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "model/solution_records.h"
#include "simplex/clp_conversions.h"
#include "simplex/lp_interface.h"
#include "simplex/simplex_ranges.h"
#include "simplex/simplex_sync.h"
#include "simplex/simplex_work.h"
#include "tests/support/public_lps.h"

namespace {

constexpr double kNoLimit = 1e30;

struct Ranges {
  std::vector<double> decrease, increase;
};

struct RangesTest : PublicLpFixture {
  Ranges get(decltype(&ZKgetObjectiveRanges) routine, int count) {
    Ranges r{std::vector<double>(count, -1.0), std::vector<double>(count, -1.0)};
    EXPECT_EQ(routine(model, r.decrease.data(), r.increase.data()), 0);
    return r;
  }
  void expect_ranges(const Ranges &r, const std::vector<double> &decrease,
                     const std::vector<double> &increase, const char *what) {
    for (size_t k = 0; k < decrease.size(); ++k) {
      EXPECT_NEAR(r.decrease[k], decrease[k], 1e-9) << what << " decrease " << k;
      EXPECT_NEAR(r.increase[k], increase[k], 1e-9) << what << " increase " << k;
    }
  }
};

// max 3x + 2y  s.t.  r0: x + y <= 4,  r1: x + 3y <= 7,  0 <= x <= 3,  y >= 0 (max_lp).
// Optimum x = 3 (at its upper bound, reduced cost 1), y = 1 basic, r1's slack 1 basic.
// - Costs: x stays at its upper bound while c_x >= 2 (decrease 1, no increase limit). With
//   c_y = 2 + t the dual of r0 is c_y; x's reduced cost 3 - c_y >= 0 and r0's dual >= 0 give
//   -2 <= t <= 1.
// - Right-hand sides: r0 = 4 + t gives y = 1 + t >= 0 and r1's slack 1 - 3t >= 0: -1 <= t <= 1/3.
//   r1 does not hold with equality: it may fall by its slack 1 and rise without limit.
// - Bounds: u_x = 3 + t gives y = 1 - t >= 0 and r1's slack 1 + 2t >= 0: -1/2 <= t <= 1; y is
//   basic.
TEST_F(RangesTest, MaximisationWorkedOutByHand) {
  ASSERT_EQ(load_tiny_lp(model, max_lp()), 0);
  for (int method : {1, 2}) {
    SCOPED_TRACE(method);
    ASSERT_EQ(ZKoptimize(model, method, nullptr), 0);
    expect_ranges(get(ZKgetObjectiveRanges, 2), {1, 2}, {kNoLimit, 1}, "cost");
    expect_ranges(get(ZKgetConstraintRanges, 2), {1, 1}, {1.0 / 3, kNoLimit}, "rhs");
    expect_ranges(get(ZKgetBoundRanges, 2), {0.5, kNoLimit}, {1, kNoLimit}, "bound");
    ZKfreeSolverMemory(model);
  }
}

// min 2a + 3b + c  s.t.  E: a + b + c = 10,  G1: a - b >= 2,  G2: b + c >= 3,  a, b >= 0,
// 0 <= c <= 5 (mixed_lp). Optimum a = 5 basic, b = 0 at its lower bound (reduced cost 1),
// c = 5 at its upper bound (reduced cost -1), G1 and G2 with surplus 3 and 2.
// - Costs: with c_a = 2 + t the dual of E is c_a; b needs 3 - c_a >= 0 and c needs 1 - c_a <= 0:
//   -1 <= t <= 1. b may fall by 1, c rise by 1; each without limit the other way.
// - Right-hand sides: E = 10 + t gives a = 5 + t and G1's surplus 3 + t: t >= -3. G1 may rise by
//   its surplus 3, G2 by 2; both fall without limit.
// - Bounds: l_b = t gives a = 5 - t >= 0, G1's surplus 3 - 2t >= 0 and G2's 2 + t >= 0:
//   -2 <= t <= 1.5. u_c = 5 + t gives a = 5 - t, G1's surplus 3 - t >= 0, G2's 2 + t >= 0:
//   -2 <= t <= 3.
TEST_F(RangesTest, MinimisationWithEqualityAndGreaterRowsWorkedOutByHand) {
  ASSERT_EQ(load_tiny_lp(model, mixed_lp()), 0);
  for (int method : {1, 2}) {
    SCOPED_TRACE(method);
    ASSERT_EQ(ZKoptimize(model, method, nullptr), 0);
    expect_ranges(get(ZKgetObjectiveRanges, 3), {1, 1, kNoLimit}, {1, kNoLimit, 1}, "cost");
    expect_ranges(get(ZKgetConstraintRanges, 3), {3, kNoLimit, kNoLimit}, {kNoLimit, 3, 2}, "rhs");
    expect_ranges(get(ZKgetBoundRanges, 3), {kNoLimit, 2, 2}, {kNoLimit, 1.5, 3}, "bound");
    ZKfreeSolverMemory(model);
  }
}

// A column fixed by its bounds keeps the basis optimal whatever its cost; the bound range of a
// nonbasic column stops at its other bound.
TEST_F(RangesTest, FixedColumnsAndTheOtherBound) {
  // min -x - y  s.t.  x + y <= 10,  0 <= x <= 1,  y = 2 (fixed).
  TinyLp lp{1, 0.0, {-1, -1}, {10}, "L", {0, 1, 2}, {0, 0}, {1, 1}, {0, 2}, {1, 2}};
  ASSERT_EQ(load_tiny_lp(model, lp), 0);
  ASSERT_EQ(ZKoptimize(model, 1, nullptr), 0);
  Ranges cost = get(ZKgetObjectiveRanges, 2), bound = get(ZKgetBoundRanges, 2);
  EXPECT_EQ(cost.decrease[1], kNoLimit);
  EXPECT_EQ(cost.increase[1], kNoLimit);
  // x rests at 1: its upper bound may fall to its lower bound 0 and rise until the row holds
  // with equality at x = 8.
  EXPECT_NEAR(bound.decrease[0], 1.0, 1e-12);
  EXPECT_NEAR(bound.increase[0], 7.0, 1e-12);
}

TEST_F(RangesTest, NonlinearRangesGiveTheSamePairs) {
  ASSERT_EQ(load_tiny_lp(model, mixed_lp()), 0);
  ASSERT_EQ(ZKoptimize(model, 2, nullptr), 0);
  double od[3], oi[3], rd[3], ri[3], bd[3], bi[3];
  ASSERT_EQ(ZKgetNLPRanges(model, nullptr, od, oi, rd, ri, bd, bi), 0);
  Ranges cost = get(ZKgetObjectiveRanges, 3), rhs = get(ZKgetConstraintRanges, 3),
         bound = get(ZKgetBoundRanges, 3);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(od[k], cost.decrease[k]);
    EXPECT_EQ(oi[k], cost.increase[k]);
    EXPECT_EQ(rd[k], rhs.decrease[k]);
    EXPECT_EQ(ri[k], rhs.increase[k]);
    EXPECT_EQ(bd[k], bound.decrease[k]);
    EXPECT_EQ(bi[k], bound.increase[k]);
  }
  // The engine asks for two pairs and passes NULL for the third.
  ASSERT_EQ(ZKgetNLPRanges(model, nullptr, od, oi, rd, ri, nullptr, nullptr), 0);
  EXPECT_EQ(ZKgetNLPRanges(model, nullptr, od, nullptr, nullptr, nullptr, nullptr, nullptr),
            ZKERR_NULL_POINTER);
  EXPECT_EQ(ZKgetNLPRanges(model, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
            0);
}

// A quadratic model solved as its linear part keeps the linear part's optimal basis and its
// ranges; the same model left to the nonlinear route has none.
TEST_F(RangesTest, NonlinearRangesOfAModelSolvedAsItsLinearPart) {
  const int row = -1, col = 0;
  const double value = 1.0;
  double od[3], oi[3], rd[3], ri[3];
  ASSERT_EQ(load_tiny_lp(model, mixed_lp()), 0);
  ASSERT_EQ(ZKoptimize(model, 2, nullptr), 0);
  Ranges cost = get(ZKgetObjectiveRanges, 3), rhs = get(ZKgetConstraintRanges, 3);
  ASSERT_EQ(ZKloadQCData(model, 1, &row, &col, &col, &value), 0);
  EXPECT_EQ(ZKgetNLPRanges(model, nullptr, od, oi, rd, ri, nullptr, nullptr),
            ZKERR_INFO_NOT_AVAILABLE);
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_SOLVE_AS_LP, 1), 0);
  int status = 0;
  ASSERT_EQ(ZKoptimize(model, 2, &status), 0);
  ASSERT_EQ(status, kSolStatusBasicOptimal);
  ASSERT_EQ(ZKgetNLPRanges(model, nullptr, od, oi, rd, ri, nullptr, nullptr), 0);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(od[k], cost.decrease[k]);
    EXPECT_EQ(oi[k], cost.increase[k]);
    EXPECT_EQ(rd[k], rhs.decrease[k]);
    EXPECT_EQ(ri[k], rhs.increase[k]);
  }
}

TEST_F(RangesTest, RangesNeedAnOptimalFactorizedBasis) {
  double d[3], i[3];
  EXPECT_EQ(ZKgetObjectiveRanges(nullptr, d, i), ZKERR_NULL_POINTER);
  ASSERT_EQ(load_tiny_lp(model, mixed_lp()), 0);
  EXPECT_EQ(ZKgetConstraintRanges(model, nullptr, i), ZKERR_NULL_POINTER);
  EXPECT_EQ(ZKgetObjectiveRanges(model, d, i), ZKERR_INFO_NOT_AVAILABLE);
  ASSERT_EQ(ZKoptimize(model, 2, nullptr), 0);
  EXPECT_EQ(ZKgetBoundRanges(model, d, i), 0);
  const int col = 1;
  const double cost = 4.0;
  ASSERT_EQ(ZKmodifyObjective(model, 1, &col, &cost), 0);
  EXPECT_EQ(ZKgetObjectiveRanges(model, d, i), ZKERR_INFO_NOT_AVAILABLE);
  EXPECT_EQ(ZKgetNLPRanges(model, nullptr, d, i, nullptr, nullptr, nullptr, nullptr),
            ZKERR_INFO_NOT_AVAILABLE);
  ASSERT_EQ(ZKoptimize(model, 2, nullptr), 0);
  ZKfreeSolverMemory(model);
  EXPECT_EQ(ZKgetConstraintRanges(model, d, i), ZKERR_INFO_NOT_AVAILABLE);
  // An infeasible model has no optimal basis.
  fresh();
  ASSERT_EQ(load_tiny_lp(model, infeasible_lp()), 0);
  ASSERT_EQ(ZKoptimize(model, 2, nullptr), 0);
  EXPECT_EQ(ZKgetConstraintRanges(model, d, i), ZKERR_INFO_NOT_AVAILABLE);
}

// ---- Against the engine's own ranging ----------------------------------------------------

// An engine instance holding the model's minimised LP (as the library hands it over), started
// from the library's optimal basis and solved again (no iteration is expected).
void load_engine_copy(const SolverModel *model, ClpSimplex *clp) {
  const SimplexWork *w = model->simplex_work;
  const int n = w->num_cols, m = w->num_rows;
  std::vector<double> cl(n), cu(n), cost(n), rl(m), ru(m), values;
  std::vector<int> starts{0}, rows;
  for (int j = 0; j < n; ++j) {
    simplex_engine_column(w, j, &cl[j], &cu[j], &cost[j]);
    cl[j] = clpconv::to_clp_bound(cl[j]);
    cu[j] = clpconv::to_clp_bound(cu[j]);
    for (int k = model->col_begin[j]; k < model->col_begin[j] + model->col_len[j]; ++k) {
      rows.push_back(model->a_rows[k]);
      values.push_back(model->a_values[k]);
    }
    starts.push_back(static_cast<int>(rows.size()));
  }
  for (int i = 0; i < m; ++i) {
    simplex_engine_row(w, i, &rl[i], &ru[i]);
    rl[i] = clpconv::to_clp_bound(rl[i]);
    ru[i] = clpconv::to_clp_bound(ru[i]);
  }
  clp->setLogLevel(0);
  clp->setPerturbation(100);  // the costs as they are
  // The engine lets its ranges run on by its tolerances; the exact ranges need them tiny.
  clp->setDualTolerance(1e-11);
  clp->setPrimalTolerance(1e-11);
  clp->loadProblem(n, m, starts.data(), rows.data(), values.data(), cl.data(), cu.data(),
                   cost.data(), rl.data(), ru.data());
  std::vector<LpiStatus> status(n + m);
  lpi_get_basis(w->lpi, status.data(), status.data() + n);
  for (int j = 0; j < n; ++j) clp->setColumnStatus(j, clpconv::to_clp_status(status[j]));
  for (int i = 0; i < m; ++i) clp->setRowStatus(i, clpconv::to_clp_status(status[n + i]));
  clp->primal(0, 1);
}

double to_ours(double engine_value) {
  return std::min(engine_value, kNoLimit);
}

// Relative agreement, a range of 1e30 only with one as large.
void expect_same(double ours, double engine, const std::string &what) {
  EXPECT_NEAR(ours, to_ours(engine), 1e-7 * (1.0 + std::fabs(ours))) << what;
}

struct RangesNetlib : RangesTest, ::testing::WithParamInterface<const char *> {};

TEST_P(RangesNetlib, EqualTheEnginesOwnRanging) {
  const char *file = GetParam();
  read(file);
  ASSERT_EQ(ZKoptimize(model, 2, nullptr), 0);
  const int n = model->num_cols, m = model->num_rows;
  ClpSimplex clp;
  load_engine_copy(model, &clp);
  ASSERT_EQ(clp.status(), 0);
  ASSERT_EQ(clp.numberIterations(), 0);
  std::vector<int> which(n + m), seq_up(n + m), seq_down(n + m);
  for (int v = 0; v < n + m; ++v) which[v] = v;
  std::vector<double> cost_up(n), cost_down(n), value_up(n + m), value_down(n + m);
  ASSERT_EQ(clp.primalRanging(n + m, which.data(), value_up.data(), seq_up.data(),
                              value_down.data(), seq_down.data()),
            0);
  ASSERT_EQ(clp.dualRanging(n, which.data(), cost_up.data(), seq_up.data(), cost_down.data(),
                            seq_down.data()),
            0);
  Ranges cost = get(ZKgetObjectiveRanges, n), rhs = get(ZKgetConstraintRanges, m),
         bound = get(ZKgetBoundRanges, n);
  std::vector<LpiStatus> status(n + m);
  lpi_get_basis(model->simplex_work->lpi, status.data(), status.data() + n);
  for (int j = 0; j < n; ++j) {
    expect_same(cost.decrease[j], cost_down[j], "cost decrease " + std::to_string(j));
    expect_same(cost.increase[j], cost_up[j], "cost increase " + std::to_string(j));
    if (status[j] == LpiStatus::kBasic) continue;
    expect_same(bound.decrease[j], value_down[j], "bound decrease " + std::to_string(j));
    expect_same(bound.increase[j], value_up[j], "bound increase " + std::to_string(j));
  }
  // A row's range is that of its activity: the same as the right-hand side's for a row that
  // holds with equality.
  for (int i = 0; i < m; ++i) {
    if (status[n + i] == LpiStatus::kBasic) continue;
    expect_same(rhs.decrease[i], value_down[n + i], "rhs decrease " + std::to_string(i));
    expect_same(rhs.increase[i], value_up[n + i], "rhs increase " + std::to_string(i));
  }
}

INSTANTIATE_TEST_SUITE_P(Netlib, RangesNetlib,
                         ::testing::Values("netlib/afiro.mps.gz", "netlib/sc50a.mps.gz",
                                           "netlib/adlittle.mps.gz", "netlib/share2b.mps.gz",
                                           "netlib/israel.mps.gz"),
                         zktest::ParamName());

}  // namespace
