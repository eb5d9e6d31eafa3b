// The barrier route's binding: crossover from the interior point (also of a degenerate model
// whose interior point lies far from a vertex, of a clear vertex without a pivot, of random
// sparse LPs, with redundant equations too, and of degenerate flow LPs in a few pivots, and
// from the point of a barrier that stalled), the optimum of programs with large bounds and costs,
// an interior point that breaks a small row,
// the barrier parameters read at the start of a run, progress and queries at the barrier
// locations, the time limit, the print level's log lines and the progress queries outside a
// run; quadratic and conic models through ZKoptimize (hand-worked optima, the public QP,
// infeasible and unbounded cones, a non-convex objective), and the simplex the layer does not
// offer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "barlink/barrier_callback_info.h"
#include "barlink/barrier_optimize.h"
#include "barlink/simplex_task.h"
#include "core/param_blocks.h"
#include "model/solution_records.h"
#include "simplex/infeasibility_proof.h"
#include "tests/support/public_lps.h"
#include "tests/support/tiny_lp.h"

namespace {

const NetlibLp kCrossoverSet[] = {
    {"netlib/afiro.mps.gz", -4.6475314286e+02},   {"netlib/adlittle.mps.gz", 2.2549496316e+05},
    {"netlib/blend.mps.gz", -3.0812149846e+01},   {"netlib/sc105.mps.gz", -5.2202061212e+01},
    {"netlib/kb2.mps.gz", -1.7499001299e+03},     {"netlib/share1b.mps.gz", -7.6589318579e+04},
    {"netlib/israel.mps.gz", -8.9664482186e+05},  {"netlib/stocfor1.mps.gz", -4.1131976219e+04},
    {"netlib/boeing2.mps.gz", -3.1501872802e+02}, {"netlib/scagr7.mps.gz", -2.3313898243e+06},
    {"netlib/lotfi.mps.gz", -2.5264706062e+01},
};

int collect_log(void *, const char *text, void *data) {
  *static_cast<std::string *>(data) += text;
  return 0;
}

struct BarrierBinding : PublicLpFixture {
  void SetUp() override {
    PublicLpFixture::SetUp();
    // The plain route is watched here: the presolve reports at its own location and solves a
    // reduced model.
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_LP_PRELEVEL, 0), 0);
  }
  double relative_error(double optimum) const {
    return std::fabs(model->lp_solution->pobj - optimum) / std::fabs(optimum);
  }
  // Solves `lp` by the dual simplex from the slack basis, then in a new model by the barrier
  // with crossover, which must end at a basic optimum of the same objective. Returns the dual's
  // iterations; the crossover's stay in the model's solution.
  double cold_dual_then_barrier(const TinyLp &lp) {
    fresh();
    EXPECT_EQ(load_tiny_lp(model, lp), 0);
    EXPECT_EQ(ZKoptimize(model, 2, nullptr), 0);
    const double optimum = model->lp_solution->pobj;
    const double cold = model->lp_solution->sim_iters;
    fresh();
    EXPECT_EQ(load_tiny_lp(model, lp), 0);
    int status = -1;
    EXPECT_EQ(ZKoptimize(model, 3, &status), 0);
    EXPECT_EQ(status, kSolStatusBasicOptimal);
    EXPECT_LE(relative_error(optimum), 1e-9);
    return cold;
  }
};

struct BarrierCrossover : BarrierBinding, ::testing::WithParamInterface<NetlibLp> {};

TEST_P(BarrierCrossover, StartsFromTheInteriorPointAndNeedsFewerIterationsThanACold) {
  const NetlibLp &lp = GetParam();
  read(lp.file);
  ASSERT_EQ(ZKoptimize(model, 1, nullptr), 0);
  const double cold = model->lp_solution->sim_iters;
  read(lp.file);
  int status = -1;
  ASSERT_EQ(ZKoptimize(model, 3, &status), 0);
  EXPECT_EQ(status, kSolStatusBasicOptimal);
  EXPECT_LE(relative_error(lp.optimum), 1e-7);
  EXPECT_LT(model->lp_solution->sim_iters, cold);
  // The interior point stays in the barrier half of the record.
  EXPECT_EQ(model->lp_solution->ipm_status, kSolStatusOptimal);
  EXPECT_LE(std::fabs(model->lp_solution->ipm_pobj - lp.optimum), 1e-6 * std::fabs(lp.optimum));
}

INSTANTIATE_TEST_SUITE_P(Netlib, BarrierCrossover, ::testing::ValuesIn(kCrossoverSet),
                         zktest::ParamName());

// Every public netlib LP by the barrier as a user runs it (the presolve at its default), with and
// without crossover, ends at its optimum: an interior point that falls short of the optimality
// check is crossed over from where it stands (the log says so), never solved again from nothing.
struct BarrierOnNetlib : PublicLpFixture, ::testing::WithParamInterface<NetlibLp> {
  void solve_with_and_without_crossover(const NetlibLp &lp) {
    double with_basis_iterations = 0;
    for (const int interior_only : {0, 1}) {
      SCOPED_TRACE(interior_only);
      read(lp.file);
      std::string log;
      ASSERT_EQ(ZKsetModelLogfunc(model, collect_log, &log), 0);
      ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_SOLVER_IPMSOL, interior_only), 0);
      int status = -1;
      ASSERT_EQ(ZKoptimize(model, 3, &status), 0);
      EXPECT_TRUE(status == kSolStatusOptimal || status == kSolStatusBasicOptimal) << status;
      EXPECT_LE(std::fabs(model->lp_solution->pobj - lp.optimum), 1e-6 * std::fabs(lp.optimum));
      EXPECT_EQ(log.find("reoptimization"), std::string::npos) << log;
      const bool crossed_over = log.find("Crossover from the interior point") != std::string::npos;
      // With crossover asked for, the barrier run crosses over itself; without it, a basic answer
      // comes only from the clean-up's crossover.
      const bool cleaned_up = interior_only == 1 && status == kSolStatusBasicOptimal;
      EXPECT_EQ(crossed_over, cleaned_up) << log;
      // Asking for no basis never runs the barrier more than asking for one: a clean-up's basis
      // is restarted by the simplex, not by a second barrier solve of the original.
      const double barrier_iterations = model->lp_solution->bar_iters;
      if (interior_only == 0) with_basis_iterations = barrier_iterations;
      if (interior_only == 1) {
        EXPECT_LE(barrier_iterations, with_basis_iterations);
      }
    }
  }
};

TEST_P(BarrierOnNetlib, ReachesTheOptimumAndCleansUpFromTheInteriorPoint) {
  solve_with_and_without_crossover(GetParam());
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitizedBuild = true;
#else
constexpr bool kSanitizedBuild = false;
#endif

// The larger public files take minutes each under the sanitizers: they are checked in builds
// without them.
struct BarrierOnLargerNetlib : BarrierOnNetlib {
  void SetUp() override {
    BarrierOnNetlib::SetUp();
    if (kSanitizedBuild) GTEST_SKIP() << "minutes under the sanitizers";
  }
};

TEST_P(BarrierOnLargerNetlib, ReachesTheOptimumAndCleansUpFromTheInteriorPoint) {
  solve_with_and_without_crossover(GetParam());
}

// The larger public files, with their published optima; ganges and degen3 are quick enough for
// the sanitizers.
const NetlibLp kMidNetlib[] = {
    {"netlib/ganges.mps.gz", -1.0958573613e+05},
    {"netlib/degen3.mps.gz", -9.8729400000e+02},
};
const NetlibLp kLargerNetlib[] = {
    {"netlib/pilot.mps.gz", -5.5748972928e+02},    {"netlib/pilot87.mps.gz", 3.0171034733e+02},
    {"netlib/d2q06c.mps.gz", 1.2278421081e+05},    {"netlib/80bau3b.mps.gz", 9.8722419241e+05},
    {"netlib/greenbea.mps.gz", -7.2555248130e+07}, {"netlib/greenbeb.mps.gz", -4.3022602612e+06},
    {"netlib/fit2p.mps.gz", 6.8464293294e+04},     {"netlib/dfl001.mps.gz", 1.1266396047e+07},
};

INSTANTIATE_TEST_SUITE_P(Netlib, BarrierOnNetlib, ::testing::ValuesIn(kNetlib),
                         zktest::ParamName());
INSTANTIATE_TEST_SUITE_P(MidNetlib, BarrierOnNetlib, ::testing::ValuesIn(kMidNetlib),
                         zktest::ParamName());
INSTANTIATE_TEST_SUITE_P(LargerNetlib, BarrierOnLargerNetlib, ::testing::ValuesIn(kLargerNetlib),
                         zktest::ParamName());

// A transport problem whose every feasible point is optimal (all costs 1) and whose supplies
// equal its demands (one row is redundant): the interior point lies inside the optimal face,
// far from any vertex, and the crossover must still end at a basis.
TinyLp degenerate_transport(int sources, int sinks) {
  TinyLp lp{1, 0.0, {}, {}, std::string(sources + sinks, 'E'), {0}, {}, {}, {}, {}};
  for (int i = 0; i < sources; ++i) lp.rhs.push_back(sinks);
  for (int k = 0; k < sinks; ++k) lp.rhs.push_back(sources);
  for (int i = 0; i < sources; ++i)
    for (int k = 0; k < sinks; ++k) {
      lp.cost.push_back(1.0);
      lp.rows.insert(lp.rows.end(), {i, sources + k});
      lp.values.insert(lp.values.end(), {1.0, 1.0});
      lp.begin.push_back(static_cast<int>(lp.rows.size()));
      lp.lower.push_back(0.0);
      lp.upper.push_back(kInf);
    }
  return lp;
}

TEST_F(BarrierBinding, ADegenerateModelCrossesOverToAnOptimalBasis) {
  const int sources = 6, sinks = 8;
  ASSERT_EQ(load_tiny_lp(model, degenerate_transport(sources, sinks)), 0);
  int status = -1;
  ASSERT_EQ(ZKoptimize(model, 3, &status), 0);
  ASSERT_EQ(status, kSolStatusBasicOptimal);
  const LpSolution *sol = model->lp_solution;
  EXPECT_NEAR(sol->pobj, sources * sinks, 1e-7);
  EXPECT_GT(sol->bar_iters, 0);
  // The interior point has every column inside; the basic solution at most one per row.
  int inside = 0, positive = 0;
  for (int j = 0; j < model->num_cols; ++j) {
    inside += sol->ipm_x[j] > 1e-3;
    positive += sol->x[j] > 1e-9;
    EXPECT_GE(sol->x[j], -1e-9) << j;
  }
  EXPECT_EQ(inside, model->num_cols);
  EXPECT_LE(positive, model->num_rows);
  for (int i = 0; i < model->num_rows; ++i) EXPECT_NEAR(sol->slacks[i], 0.0, 1e-9) << i;
  // The basis is optimal as it stands: the dual simplex from it takes no iteration.
  ASSERT_EQ(ZKoptimize(model, 2, &status), 0);
  EXPECT_EQ(status, kSolStatusBasicOptimal);
  EXPECT_EQ(sol->sim_iters, 0);
}

// min -x1 - x2 + x3 over x1 + 2 x2 + x3 <= 4, 3 x1 + x2 <= 6, x1 + x2 + x3 >= 1, 0 <= x <= 10:
// the unique vertex x = (1.6, 1.2, 0) with duals (-0.4, -0.2, 0) and reduced cost 1.4 of x3,
// not degenerate either way. The interior point tells the basis exactly: x3 and the first two
// rows' slacks rest on bounds whose other sides are 10 or infinite.
TinyLp nondegenerate_vertex() {
  return {
      1,         0.0,          {-1.0, -1.0, 1.0},        {4, 6, 1},
      "LLG",     {0, 3, 6, 8}, {0, 1, 2, 0, 1, 2, 0, 2}, {1.0, 3.0, 1.0, 2.0, 1.0, 1.0, 1.0, 1.0},
      {0, 0, 0}, {10, 10, 10}};
}

TEST_F(BarrierBinding, AClearInteriorOptimumCrossesOverWithoutAPivot) {
  ASSERT_EQ(load_tiny_lp(model, nondegenerate_vertex()), 0);
  int status = -1;
  ASSERT_EQ(ZKoptimize(model, 3, &status), 0);
  ASSERT_EQ(status, kSolStatusBasicOptimal);
  const LpSolution *sol = model->lp_solution;
  EXPECT_NEAR(sol->pobj, -2.8, 1e-9);
  EXPECT_EQ(sol->sim_iters, 0);
  EXPECT_NEAR(sol->x[0], 1.6, 1e-9);
  EXPECT_NEAR(sol->x[1], 1.2, 1e-9);
  EXPECT_EQ(sol->x[2], 0.0);
  EXPECT_NEAR(sol->y[0], -0.4, 1e-9);
  EXPECT_NEAR(sol->y[1], -0.2, 1e-9);
  EXPECT_NEAR(sol->dj[2], 1.4, 1e-9);
}

// A random sparse LP of `m` rows over 3m/2 columns in [0, 10], five integer entries in
// [-100, 100] per column, rows of types L, G and E around the activity of a random integer point
// (so it is feasible) and integer costs (bounded by the box). Its optimum is a vertex the
// interior point marks clearly, with many columns and row slacks resting on bounds whose other
// sides are 10 or infinite.
TinyLp random_sparse_lp(int m, unsigned seed) {
  std::mt19937 rng(seed);
  auto below = [&rng](int bound) { return static_cast<int>(rng() % static_cast<unsigned>(bound)); };
  auto nonzero = [&below] { return below(2) ? 1 + below(100) : -1 - below(100); };
  const int n = 3 * m / 2, upper = 10;
  TinyLp lp{1, 0.0, {}, std::vector<double>(m), std::string(m, 'E'), {0}, {}, {}, {}, {}};
  std::vector<double> activity(m, 0.0);
  for (int i = 0; i < m; ++i) lp.types[i] = "LGE"[below(3)];
  for (int j = 0; j < n; ++j) {
    const int x0 = below(upper + 1);
    std::vector<int> rows;
    while (rows.size() < 5) {
      const int i = below(m);
      if (std::find(rows.begin(), rows.end(), i) == rows.end()) rows.push_back(i);
    }
    std::sort(rows.begin(), rows.end());
    for (const int i : rows) {
      const int v = nonzero();
      lp.rows.push_back(i);
      lp.values.push_back(v);
      activity[i] += v * x0;
    }
    lp.begin.push_back(static_cast<int>(lp.rows.size()));
    lp.cost.push_back(nonzero());
    lp.lower.push_back(0.0);
    lp.upper.push_back(upper);
  }
  for (int i = 0; i < m; ++i) {
    const int gap = 1 + below(100);
    lp.rhs[i] = activity[i] + (lp.types[i] == 'L' ? gap : lp.types[i] == 'G' ? -gap : 0);
  }
  return lp;
}

TEST_F(BarrierBinding, ARandomSparseLpCrossesOverInAFewPivots) {
  for (const int m : {30, 60, 120}) {
    SCOPED_TRACE(m);
    const double cold = cold_dual_then_barrier(random_sparse_lp(m, 20261219u + m));
    // Resting variables given back bounds they do not rest on sent the simplex to start over:
    // as many pivots as a cold start and more.
    EXPECT_LE(model->lp_solution->sim_iters, m / 10) << "cold: " << cold;
  }
}

// random_sparse_lp with positive costs times `cost_size`, the even columns at least -size and
// the odd ones in [0, size]: the optimum lies on bounds of that size while the right-hand sides
// stay small.
TinyLp with_large_sizes(TinyLp lp, double size, double cost_size) {
  for (int j = 0; j < lp.n(); ++j) {
    lp.lower[j] = j % 2 ? 0.0 : -size;
    lp.upper[j] = j % 2 ? size : kInf;
    lp.cost[j] = (std::fabs(lp.cost[j]) + 1.0) * cost_size;
  }
  return lp;
}

// The interior-point method starts at 1 and reached solutions of 1e7 and more only by shrinking
// tau with kappa near 1, the picture of an infeasible program; with costs of 1e6 and more, of an
// unbounded one. Such programs were reported infeasible or unbounded, though the simplex solves
// them.
TEST_F(BarrierBinding, LargeBoundsAndCostsKeepTheOptimumOfTheSimplex) {
  const struct {
    double size, cost_size;
  } cases[] = {{1e7, 1}, {1e9, 1}, {1e12, 1}, {10, 1e6}, {10, 1e9}, {1e9, 1e6}};
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "bounds " << c.size << ", costs x " << c.cost_size);
    cold_dual_then_barrier(with_large_sizes(random_sparse_lp(40, 20261219u), c.size, c.cost_size));
  }
}

// An empty row 0 <= -21 beside bounds of 1e9: the interior point's own measure, relative to the
// largest right-hand side, passed a point that leaves the row 21 off, and without crossover it
// was reported optimal (or, before the iterations stopped at their stall, after their limit with
// NaN values). The optimizer's check on the rows refuses it, and the primal simplex finds the
// model infeasible; the barrier's iterations still count.
TEST_F(BarrierBinding, AnInteriorPointThatBreaksASmallRowIsNotReportedOptimal) {
  const TinyLp lp{1,
                  0.0,
                  {-1, 0, 0},
                  {-38.5, -6, -21, -32.75, 3},
                  "LGLLG",
                  {0, 1, 2, 3},
                  {0, 4, 3},
                  {0.5, -1, -3},
                  {-kInf, -1e9, -kInf},
                  {0, kInf, kInf}};
  ASSERT_EQ(load_tiny_lp(model, lp), 0);
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_SOLVER_IPMSOL, 1), 0);
  int status = -1;
  EXPECT_EQ(ZKoptimize(model, 3, &status), 0);
  EXPECT_EQ(status, kSolStatusInfeasible);
  EXPECT_GT(model->lp_solution->bar_iters, 0);
}

// random_sparse_lp with `extra` redundant equations, each the sum of two rows that become
// equations: the rows of the matrix are dependent, and a basis must hold the slacks of some of
// the equations beside the columns off their bounds.
TinyLp with_redundant_rows(TinyLp lp, int extra, unsigned seed) {
  std::mt19937 rng(seed);
  const int m = lp.m(), n = lp.n();
  std::vector<std::vector<std::pair<int, double>>> columns(n);
  for (int j = 0; j < n; ++j)
    for (int p = lp.begin[j]; p < lp.begin[j + 1]; ++p)
      columns[j].push_back({lp.rows[p], lp.values[p]});
  for (int r = 0; r < extra; ++r) {
    const int a = static_cast<int>(rng() % m), b = (a + 1 + static_cast<int>(rng() % (m - 1))) % m;
    // The two rows become equations at their right-hand sides (the box and the many columns
    // leave room to meet them), their sum at the sum of those.
    lp.types[a] = lp.types[b] = 'E';
    lp.rhs.push_back(lp.rhs[a] + lp.rhs[b]);
    lp.types.push_back('E');
    for (auto &column : columns) {
      double sum = 0.0;
      for (const auto &[row, value] : column)
        if (row == a || row == b) sum += value;
      if (sum != 0.0) column.push_back({m + r, sum});
    }
  }
  lp.rows.clear();
  lp.values.clear();
  lp.begin = {0};
  for (const auto &column : columns) {
    for (const auto &[row, value] : column) {
      lp.rows.push_back(row);
      lp.values.push_back(value);
    }
    lp.begin.push_back(static_cast<int>(lp.rows.size()));
  }
  return lp;
}

TEST_F(BarrierBinding, RedundantEquationsCrossOverInAFewPivots) {
  for (const int m : {40, 80}) {
    SCOPED_TRACE(m);
    const double cold =
        cold_dual_then_barrier(with_redundant_rows(random_sparse_lp(m, 7u + m), m / 8, 11u + m));
    // A basis filled up as the ranking has it is singular: the factorization throws out
    // columns off their bounds, and the simplex pivots to bring them back.
    EXPECT_LE(model->lp_solution->sim_iters, m / 40) << "cold: " << cold;
  }
}

// Commodities shipped over a side x side grid whose arcs (both ways between neighbours) have
// small integer capacities, shared by all, and small integer costs: flow conservation rows per
// commodity and node (E) and a capacity row per arc (L). Many ties, so the optimum is highly
// degenerate: far fewer than m variables lie off their bounds at the interior point.
TinyLp multicommodity_flow(int side, int commodities, unsigned seed) {
  std::mt19937 rng(seed);
  auto between = [&rng](int lo, int hi) {
    return lo + static_cast<int>(rng() % static_cast<unsigned>(hi - lo + 1));
  };
  const int nodes = side * side;
  std::vector<std::pair<int, int>> arcs;
  for (int v = 0; v < nodes; ++v) {
    const int a = v / side, b = v % side;
    if (a + 1 < side) arcs.push_back({v, v + side});
    if (b + 1 < side) arcs.push_back({v, v + 1});
    if (a > 0) arcs.push_back({v, v - side});
    if (b > 0) arcs.push_back({v, v - 1});
  }
  const int num_arcs = static_cast<int>(arcs.size()), flow_rows = commodities * nodes;
  TinyLp lp{1,
            0.0,
            {},
            std::vector<double>(flow_rows + num_arcs, 0.0),
            std::string(flow_rows, 'E') + std::string(num_arcs, 'L'),
            {0},
            {},
            {},
            {},
            {}};
  for (int k = 0; k < commodities; ++k) {
    const int source = between(0, nodes - 1);
    int sink = between(0, nodes - 2);
    sink += sink >= source;
    const int units = between(1, 4);
    lp.rhs[k * nodes + source] = units;
    lp.rhs[k * nodes + sink] = -units;
  }
  std::vector<int> cost(num_arcs);
  for (int e = 0; e < num_arcs; ++e) {
    lp.rhs[flow_rows + e] = between(3, 8);
    cost[e] = between(1, 3);
  }
  for (int k = 0; k < commodities; ++k)
    for (int e = 0; e < num_arcs; ++e) {
      const auto [u, v] = arcs[e];
      lp.cost.push_back(cost[e]);
      lp.rows.insert(lp.rows.end(), {k * nodes + u, k * nodes + v, flow_rows + e});
      lp.values.insert(lp.values.end(), {1.0, -1.0, 1.0});
      lp.begin.push_back(static_cast<int>(lp.rows.size()));
      lp.lower.push_back(0.0);
      lp.upper.push_back(kInf);
    }
  return lp;
}

TEST_F(BarrierBinding, ADegenerateFlowLpCompletesItsBasisByTheSmallestReducedCosts) {
  for (const int side : {4, 6}) {
    SCOPED_TRACE(side);
    const double cold = cold_dual_then_barrier(multicommodity_flow(side, side, 20261219u + side));
    // Filled up by equality rows' slacks, the basis pinned their duals at zero, and the
    // crossover took about as many pivots as a cold start.
    EXPECT_LE(model->lp_solution->sim_iters, cold / 2);
  }
}

// A stalled barrier's point is finished by the crossover from it, also when no basis was asked
// for: the user gets the optimum, not a failure, and the log says which clean-up ran.
TEST_F(BarrierBinding, ABarrierThatStallsIsFinishedByTheCrossover) {
  // Tolerances no point can meet make the barrier stall (no more progress).
  for (const int interior_only : {0, 1}) {
    SCOPED_TRACE(interior_only);
    read("netlib/sc105.mps.gz");
    std::string log;
    ASSERT_EQ(ZKsetModelLogfunc(model, collect_log, &log), 0);
    ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_IPM_TOL_PFEAS, 1e-30), 0);
    ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_IPM_TOL_DFEAS, 1e-30), 0);
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_SOLVER_IPMSOL, interior_only), 0);
    int status = -1;
    const int rc = ZKoptimize(model, 3, &status);
    EXPECT_NE(model->lp_solution->ipm_status, kSolStatusOptimal);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(status, kSolStatusBasicOptimal);
    EXPECT_LE(relative_error(-5.2202061212e+01), 1e-9);
    EXPECT_GT(model->lp_solution->bar_iters, 0);
    EXPECT_EQ(log.find("Crossover from the interior point") != std::string::npos,
              interior_only == 1)
        << log;
  }
}

// Records what a progress callback sees at the barrier locations.
struct Seen {
  int barrier_calls = 0;
  int crossover_calls = 0;
  std::vector<int> bar_iters;
  std::vector<double> pobj;
  int sim_iter_answer = -1;
  int running_word = -1;  // information item 1274 during the run
  int stop_at_call = -1;  // the barrier call that answers "stop", or -1
  bool stop_in_crossover = false;
};

int watch(SolverModel *model, int location, void *data) {
  auto *seen = static_cast<Seen *>(data);
  if (location == 2 && !model->lp_solution->final_report) {
    int iter = -1;
    double pobj = 0;
    EXPECT_EQ(ZKgetCallbackInfo(model, 2, ZK_IINFO_BAR_ITER, &iter), 0);
    EXPECT_EQ(ZKgetCallbackInfo(model, 2, ZK_DINFO_POBJ, &pobj), 0);
    EXPECT_EQ(ZKgetInfo(model, 1274, &seen->running_word), 0);
    seen->bar_iters.push_back(iter);
    seen->pobj.push_back(pobj);
    if (seen->barrier_calls++ == seen->stop_at_call) return 1;
  }
  if (location == 3 && !model->lp_solution->final_report) {
    ++seen->crossover_calls;
    EXPECT_EQ(ZKgetCallbackInfo(model, 3, ZK_IINFO_SIM_ITER, &seen->sim_iter_answer), 0);
    if (seen->stop_in_crossover) return 1;
  }
  return 0;
}

TEST_F(BarrierBinding, ProgressAtTheBarrierAndCrossoverLocationsWithRunningValues) {
  read("netlib/boeing2.mps.gz");
  ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_CALLBACKFREQ, 0.0), 0);
  Seen seen;
  ASSERT_EQ(ZKsetCallback(model, watch, &seen), 0);
  ASSERT_EQ(ZKoptimize(model, 3, nullptr), 0);
  ASSERT_GT(seen.barrier_calls, 2);
  // One call an iteration, and more inside a step that outlasts the reporting interval (a
  // loaded machine): the counts start at 0 and rise by at most one from call to call.
  EXPECT_EQ(seen.bar_iters.front(), 0);
  for (size_t k = 1; k < seen.bar_iters.size(); ++k) {
    EXPECT_GE(seen.bar_iters[k], seen.bar_iters[k - 1]);
    EXPECT_LE(seen.bar_iters[k], seen.bar_iters[k - 1] + 1);
  }
  EXPECT_NE(seen.pobj.front(), seen.pobj.back());
  EXPECT_NEAR(seen.pobj.back(), -3.1501872802e+02, 1e-3 * 3.15e+02);
  EXPECT_GT(seen.crossover_calls, 0);
  EXPECT_GT(seen.sim_iter_answer, 0);
  EXPECT_EQ(seen.running_word, 0);  // -1 while the barrier works, shown as 0
}

TEST_F(BarrierBinding, ACallbackStopsTheCrossover) {
  read("netlib/boeing2.mps.gz");
  ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_CALLBACKFREQ, 0.0), 0);
  Seen seen;
  seen.stop_in_crossover = true;
  ASSERT_EQ(ZKsetCallback(model, watch, &seen), 0);
  EXPECT_EQ(ZKoptimize(model, 3, nullptr), ZKERR_USER_INTERRUPT);
  EXPECT_EQ(seen.crossover_calls, 1);
  EXPECT_GT(model->lp_solution->bar_iters, 0);
  EXPECT_EQ(model->lp_solution->ipm_status, kSolStatusOptimal);
}

TEST_F(BarrierBinding, ACallbackStopsTheBarrier) {
  read("netlib/boeing2.mps.gz");
  ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_CALLBACKFREQ, 0.0), 0);
  Seen seen;
  seen.stop_at_call = 3;
  ASSERT_EQ(ZKsetCallback(model, watch, &seen), 0);
  int status = -1;
  EXPECT_EQ(ZKoptimize(model, 3, &status), ZKERR_USER_INTERRUPT);
  // No call after the one that asked to stop. The calls come once an iteration, and more often
  // inside a step that takes longer than the reporting interval (a slow or loaded machine), so
  // the stop comes after at most three iterations.
  EXPECT_EQ(seen.barrier_calls, 4);
  EXPECT_LE(model->lp_solution->bar_iters, 3);
  EXPECT_TRUE(status == kSolStatusFeasible || status == kSolStatusUnknown) << status;
}

TEST_F(BarrierBinding, TimeAndIterationLimitsStopTheRun) {
  read("netlib/boeing2.mps.gz");
  ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_SOLVER_TIMLMT, 0.0), 0);
  int status = -1;
  EXPECT_EQ(ZKoptimize(model, 3, &status), ZKERR_TIME_LIMIT);
  EXPECT_EQ(model->lp_solution->bar_iters, 0);
  EXPECT_EQ(status, kSolStatusUnknown);

  read("netlib/boeing2.mps.gz");
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_IPM_MAX_ITERATIONS, 5), 0);
  EXPECT_EQ(ZKoptimize(model, 3, &status), ZKERR_ITERATION_LIMIT);
  EXPECT_EQ(model->lp_solution->bar_iters, 5);
  EXPECT_TRUE(status == kSolStatusFeasible || status == kSolStatusUnknown) << status;
}

// The normal equations of a dense LP of 500 rows fill in completely: the analysis's operation
// count tells how long a factorization takes before the first one runs, and a time limit too
// short for it stops the run before it.
TEST_F(BarrierBinding, ATinyTimeLimitStopsARunWhoseFactorizationIsForeseen) {
  fresh();
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_LP_PRELEVEL, 0), 0);
  ASSERT_EQ(load_tiny_lp(model, random_lp(500, 700, 20261219u)), 0);
  ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_SOLVER_TIMLMT, 1e-3), 0);
  int status = -1;
  EXPECT_EQ(ZKoptimize(model, 3, &status), ZKERR_TIME_LIMIT);
  EXPECT_TRUE(status == kSolStatusFeasible || status == kSolStatusUnknown) << status;
}

// Iterations and relative error of one barrier run of share1b without a basis.
struct RunOutcome {
  double iterations;
  double error;
  double primal_infeas;
};

TEST_F(BarrierBinding, FeasibilityTolerancesSetThePrecisionReached) {
  const double optimum = -7.6589318579e+04;
  auto run = [&](double tolerance) {
    read("netlib/share1b.mps.gz");
    model->lp_params->solver_ipmsol = 1;
    EXPECT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_IPM_TOL_PFEAS, tolerance), 0);
    EXPECT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_IPM_TOL_DFEAS, tolerance), 0);
    EXPECT_EQ(ZKoptimize(model, 3, nullptr), 0);
    const LpSolution *sol = model->lp_solution;
    return RunOutcome{sol->bar_iters, relative_error(optimum), sol->ipm_pinfeas};
  };
  const RunOutcome loose = run(1e-2);
  const RunOutcome tight = run(1e-10);
  EXPECT_LT(loose.iterations, tight.iterations);
  EXPECT_GT(loose.primal_infeas, 10 * tight.primal_infeas);
  EXPECT_GT(loose.error, 10 * tight.error);
  EXPECT_LT(tight.error, 1e-8);
}

TEST_F(BarrierBinding, PrintLevelOneLogsOneLinePerIteration) {
  ASSERT_EQ(load_tiny_lp(model, max_lp()), 0);
  std::string log;
  ASSERT_EQ(ZKsetModelLogfunc(model, collect_log, &log), 0);
  model->lp_params->solver_ipmsol = 1;
  ASSERT_EQ(barlink_optimize(model, 0, 0, nullptr), 0);
  EXPECT_EQ(log, "");
  ASSERT_EQ(barlink_optimize(model, 1, 0, nullptr), 0);
  size_t lines = 0;
  for (char c : log) lines += c == '\n';
  EXPECT_EQ(lines, model->lp_solution->bar_iters);
  EXPECT_EQ(log.rfind("\n0 ", 0), 0u) << log;
}

TEST_F(BarrierBinding, QueriesOutsideARunAreNotAvailable) {
  EXPECT_EQ(barlink_optimize(nullptr, 0, 0, nullptr), ZKERR_NULL_POINTER);
  double value = 0;
  EXPECT_EQ(barlink_get_callback_info(nullptr, 2, ZK_DINFO_POBJ, &value), ZKERR_NULL_POINTER);
  EXPECT_EQ(barlink_get_callback_info(model, 2, ZK_DINFO_POBJ, nullptr), ZKERR_NULL_POINTER);
  ASSERT_EQ(load_tiny_lp(model, max_lp()), 0);
  EXPECT_EQ(barlink_get_callback_info(model, 2, ZK_DINFO_POBJ, &value), ZKERR_INFO_NOT_AVAILABLE);
  model->lp_params->solver_ipmsol = 1;
  ASSERT_EQ(ZKoptimize(model, 3, nullptr), 0);
  EXPECT_EQ(barlink_get_callback_info(model, 2, ZK_DINFO_POBJ, &value), ZKERR_INFO_NOT_AVAILABLE);
  int word = 0;
  ASSERT_EQ(ZKgetInfo(model, 1274, &word), 0);
  EXPECT_EQ(word, 3);
}

}  // namespace

namespace {

// The small LP of tiny_lp.h (max 3x + 2y, x + y <= 4, x + 3y <= 7, 0 <= x <= 3, y >= 0) with a
// quadratic objective term or a cone, solved through ZKoptimize by every method that reaches
// the barrier.
enum class Extra { kQuadratic, kCone };

struct ClassCase {
  const char *name;
  Extra extra;
  int method;
  double objective, x, y;
};

// max 3x + 2y - 0.5 x^2: on x + 3y = 7 the objective is 7x/3 + 14/3 - x^2/2, largest at
// x = 7/3, y = 14/9 (x + y < 4), objective 133/18; row dual 2/3.
// y >= |x| (cone Q(y; x)): on x + 3y = 7 with y = x, x = y = 7/4, objective 35/4.
const ClassCase kClassCases[] = {
    {"quadratic, free", Extra::kQuadratic, 0, 133.0 / 18, 7.0 / 3, 14.0 / 9},
    {"quadratic, primal", Extra::kQuadratic, 1, 133.0 / 18, 7.0 / 3, 14.0 / 9},
    {"quadratic, barrier", Extra::kQuadratic, 3, 133.0 / 18, 7.0 / 3, 14.0 / 9},
    {"cone, free", Extra::kCone, 0, 35.0 / 4, 7.0 / 4, 7.0 / 4},
    {"cone, dual", Extra::kCone, 2, 35.0 / 4, 7.0 / 4, 7.0 / 4},
    {"cone, nonlinear", Extra::kCone, 4, 35.0 / 4, 7.0 / 4, 7.0 / 4},
};

TEST_F(BarrierBinding, QuadraticAndConicModelsAreSolvedByTheBarrier) {
  for (const ClassCase &c : kClassCases) {
    SCOPED_TRACE(c.name);
    fresh();
    ASSERT_EQ(load_tiny_lp(model, max_lp()), 0);
    if (c.extra == Extra::kQuadratic) {
      const int rows[] = {-1}, cols[] = {0};
      const double values[] = {-1.0};
      ASSERT_EQ(ZKloadQCData(model, 1, rows, cols, cols, values), 0);
    } else {
      const int begins[] = {0, 2}, members[] = {1, 0};
      ASSERT_EQ(ZKloadConeData(model, 1, "Q", begins, members), 0);
    }
    int status = -1;
    ASSERT_EQ(ZKoptimize(model, c.method, &status), 0);
    EXPECT_EQ(status, kSolStatusOptimal);
    const LpSolution *sol = model->lp_solution;
    EXPECT_NEAR(sol->pobj, c.objective, 1e-7);
    EXPECT_NEAR(sol->x[0], c.x, 1e-6);
    EXPECT_NEAR(sol->x[1], c.y, 1e-6);
    EXPECT_EQ(sol->col_basis[0], -1);  // an interior point, no basis
    EXPECT_GT(sol->bar_iters, 0);
    EXPECT_EQ(sol->sim_iters, 0);
    if (c.extra == Extra::kQuadratic) {
      EXPECT_EQ(model->qc_cone_state, -1);
    }
  }
}

// The public convex QP (its quadratic objective after the linear part's ENDATA, as the file
// comes) reaches the optimum of Clp's quadratic solvers, proved optimal by a dual bound in the
// solver's own tests.
TEST_F(BarrierBinding, PublicQuadraticProgramReachesItsOptimum) {
  const std::string text = mpstest::fixture_text("samples/share2qp.mps");
  const std::string joined =
      text.substr(0, text.find("ENDATA")) + text.substr(text.find("QUADOBJ"));
  fresh();
  const std::string path = dir.write("model.mps", joined);
  ASSERT_EQ(ZKreadMPSFile(model, path.c_str(), 0), 0);
  int status = -1;
  ASSERT_EQ(ZKoptimize(model, 3, &status), 0);
  EXPECT_EQ(status, kSolStatusOptimal);
  EXPECT_NEAR(model->lp_solution->pobj, -4.00923576e+02, 1e-6 * 4.0e+02);
}

TEST_F(BarrierBinding, InfeasibleAndUnboundedConicModelsAreReportedSo) {
  // y >= |x| with x >= 3 and y <= 2: no point.
  TinyLp infeasible{1, 0.0, {1, 1}, {2}, "L", {0, 0, 1}, {0}, {1}, {3, 0}, {kInf, kInf}};
  // min -x with y >= |x| and y free of any upper limit: unbounded.
  TinyLp unbounded{1, 0.0, {-1, 0}, {0}, "G", {0, 1, 2}, {0, 0}, {1, 1}, {0, 0}, {kInf, kInf}};
  const struct {
    const TinyLp lp;
    int status;
  } cases[] = {{infeasible, kSolStatusInfeasible}, {unbounded, kSolStatusInfeasibleOrUnbounded}};
  for (const auto &c : cases) {
    fresh();
    ASSERT_EQ(load_tiny_lp(model, c.lp), 0);
    const int begins[] = {0, 2}, members[] = {1, 0};
    ASSERT_EQ(ZKloadConeData(model, 1, "Q", begins, members), 0);
    int status = -1;
    EXPECT_EQ(ZKoptimize(model, 3, &status), 0);
    EXPECT_EQ(status, c.status);
  }
}

}  // namespace

namespace {

TEST_F(BarrierBinding, ANonConvexQuadraticObjectiveIsRefusedAsSuch) {
  // min x^2 is convex; max 3x + 2y + 0.5 x^2 is not.
  ASSERT_EQ(load_tiny_lp(model, max_lp()), 0);
  const int rows[] = {-1}, cols[] = {0};
  const double values[] = {1.0};
  ASSERT_EQ(ZKloadQCData(model, 1, rows, cols, cols, values), 0);
  int status = -1;
  EXPECT_EQ(ZKoptimize(model, 3, &status), ZKERR_NOT_CONVEX);
  EXPECT_EQ(status, kSolStatusUnknown);
}

TEST_F(BarrierBinding, TheBarrierLayerOffersNoSimplexToInstall) {
  EXPECT_EQ(barlink_install_simplex_task(env), ZKERR_NOT_SUPPORTED);
  EXPECT_EQ(env->ext_solver, nullptr);
}

}  // namespace

TEST_F(BarrierBinding, AnInteriorPointLeavesNoBasisOfAnEarlierSimplexRun) {
  ASSERT_EQ(load_tiny_lp(model, max_lp()), 0);
  ASSERT_EQ(ZKoptimize(model, 2, nullptr), 0);
  int cols[2], rows[2];
  ASSERT_EQ(ZKgetBasis(model, cols, rows), 0);
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_SOLVER_IPMSOL, 1), 0);
  ASSERT_EQ(ZKoptimize(model, 3, nullptr), 0);
  EXPECT_NEAR(model->lp_solution->pobj, 11.0, 1e-6);
  EXPECT_EQ(ZKgetBasis(model, cols, rows), ZKERR_INFO_NOT_AVAILABLE);
}

namespace {

// The rows of mixed_lp with G2 raised to b + c >= 11, beside a + b + c = 10 and a >= 0: no
// point. y = (1, 0, -1) proves it (A'y = (1, 0, 0), so y'r = a >= 0 while y'r <= 10 - 11).
bool proves_mixed_lp_infeasible(const double *y) {
  const TinyLp lp = mixed_lp();
  std::vector<int32_t> length(3);
  for (int j = 0; j < 3; ++j) length[j] = lp.begin[j + 1] - lp.begin[j];
  const double row_lower[] = {10, 2, 11}, row_upper[] = {10, kInf, kInf};
  const BoxedRows rows{3,
                       3,
                       lp.begin.data(),
                       length.data(),
                       lp.rows.data(),
                       lp.values.data(),
                       lp.lower.data(),
                       lp.upper.data(),
                       row_lower,
                       row_upper,
                       kInf};
  return rows_prove_infeasible(rows, y, 1e-7);
}

// A claim of infeasibility comes without a point, and the record keeps nothing of the solve
// before as this solve's: the optimum's x = (5, 0, 5) and duals (2, 0, 0) stayed, and the duals
// were read as the claim's. A linear program's row values are now the multipliers of its
// certificate; a quadratic one, whose claim hands over none, reads 0. Either way x is 0, the
// column values are the terms -(A'y)_j and no basis is left.
TEST_F(BarrierBinding, AnInfeasibilityClaimLeavesNothingOfTheSolveBefore) {
  const struct {
    const char *name;
    bool quadratic;
  } cases[] = {{"linear", false}, {"quadratic", true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    ASSERT_EQ(load_tiny_lp(model, mixed_lp()), 0);
    if (c.quadratic) {
      const int rows[] = {-1}, cols[] = {1};
      const double values[] = {1.0};
      ASSERT_EQ(ZKloadQCData(model, 1, rows, cols, cols, values), 0);
    }
    ASSERT_EQ(barlink_optimize(model, 0, 0, nullptr), 0);
    const LpSolution *sol = model->lp_solution;
    ASSERT_EQ(sol->model_status, kSolStatusOptimal);
    ASSERT_GT(std::fabs(sol->y[0]), 1);
    const int g2 = 2;
    const double raised = 11;
    ASSERT_EQ(ZKmodifyRHS(model, 1, &g2, &raised), 0);
    ASSERT_EQ(barlink_optimize(model, 0, 0, nullptr), 0);
    ASSERT_EQ(sol->model_status, kSolStatusInfeasible);
    double y[3], x[3], dj[3];
    ASSERT_EQ(ZKgetDualSolution(model, y), 0);
    ASSERT_EQ(ZKgetPrimalSolution(model, x), 0);
    ASSERT_EQ(ZKgetReducedCosts(model, dj), 0);
    if (c.quadratic) {
      EXPECT_EQ(std::vector<double>(y, y + 3), std::vector<double>(3, 0.0));
    } else {
      EXPECT_TRUE(proves_mixed_lp_infeasible(y));
    }
    EXPECT_EQ(std::vector<double>(x, x + 3), std::vector<double>(3, 0.0));
    EXPECT_DOUBLE_EQ(dj[0], -(y[0] + y[1]));
    EXPECT_DOUBLE_EQ(dj[1], -(y[0] - y[1] + y[2]));
    EXPECT_DOUBLE_EQ(dj[2], -(y[0] + y[2]));
    int cols[3], rows[3];
    EXPECT_EQ(ZKgetBasis(model, cols, rows), ZKERR_INFO_NOT_AVAILABLE);
  }
}

}  // namespace
