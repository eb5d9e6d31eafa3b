// A seeded sweep of small LPs and MIPs whose verdict is planted by construction, solved by every
// route: feasible models get a planted point, infeasible ones two rows that contradict each
// other, unbounded ones an improving ray along a column without an upper bound that no row stops;
// boxed ones have an optimum. Columns are free, fixed, boxed or bounded on one side, rows 'L',
// 'G' and 'E'. Every route must give the planted verdict, and the optimal ones one objective.
// (bench/verdict_sweep.py runs the same kind of sweep against the standalone simplex program and
// HiGHS, with a certificate check of every disagreement.)
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "model/solution_records.h"
#include "tests/support/tiny_lp.h"

namespace {

enum class Planted { kOptimal, kInfeasible, kUnbounded };

struct SweepModel {
  TinyLp lp;
  std::string col_types;  // 'C' or 'I' per column
  Planted verdict;
};

// Columns: 0 boxed, 1 fixed, 2 lower bound only, 3 upper bound only, 4 free.
SweepModel generate(unsigned seed, Planted verdict, bool integer) {
  std::mt19937 rng(seed);
  auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const int m = pick(1, 5), n = pick(2, 6);
  SweepModel s{
      {1, 0.0, {}, {}, "", {0}, {}, {}, {}, {}}, std::string(n, integer ? 'I' : 'C'), verdict};
  TinyLp &lp = s.lp;
  std::vector<double> x0(n);
  std::vector<int> kind(n);
  for (int j = 0; j < n; ++j) {
    kind[j] = verdict == Planted::kOptimal ? pick(0, 1) : pick(0, 4);
    x0[j] = pick(-3, 3);
    const double below = x0[j] - pick(0, 3), above = x0[j] + pick(0, 3);
    const double lowers[] = {below, x0[j], below, -kInf, -kInf};
    const double uppers[] = {above, x0[j], kInf, above, kInf};
    lp.lower.push_back(lowers[kind[j]]);
    lp.upper.push_back(uppers[kind[j]]);
    lp.cost.push_back(pick(-5, 5));
  }
  // The ray: a column with no upper bound, which no row may stop.
  int ray = -1;
  if (verdict == Planted::kUnbounded) {
    ray = pick(0, n - 1);
    kind[ray] = 2;
    lp.upper[ray] = kInf;
    lp.lower[ray] = std::min(lp.lower[ray], x0[ray]);
    lp.cost[ray] = -pick(1, 5);
  }
  std::vector<std::vector<double>> a(m, std::vector<double>(n, 0.0));
  const char types[] = {'L', 'G', 'E'};
  for (int i = 0; i < m; ++i) {
    lp.types += types[pick(0, 2)];
    for (int j = 0; j < n; ++j)
      if (pick(0, 2) != 0) a[i][j] = pick(-4, 4);
    if (ray >= 0) {
      // Along +e_ray an 'L' row may only fall, a 'G' row only rise, an 'E' row not move.
      double &v = a[i][ray];
      if (lp.types[i] == 'E') v = 0;
      if (lp.types[i] == 'L') v = -std::fabs(v);
      if (lp.types[i] == 'G') v = std::fabs(v);
    }
  }
  if (verdict == Planted::kInfeasible) {
    // Two copies of one row whose sides leave a gap: a x <= t and a x >= t + gap.
    std::vector<double> row(n);
    for (int j = 0; j < n; ++j) row[j] = pick(-4, 4);
    row[pick(0, n - 1)] = 1;
    a.push_back(row);
    a.push_back(row);
    lp.types += "LG";
  }
  for (size_t i = 0; i < a.size(); ++i) {
    double activity = 0;
    for (int j = 0; j < n; ++j) activity += a[i][j] * x0[j];
    const char type = lp.types[i];
    const bool last_two = verdict == Planted::kInfeasible && i + 2 >= a.size();
    if (last_two)
      lp.rhs.push_back(type == 'L' ? activity : activity + pick(1, 3));
    else
      lp.rhs.push_back(type == 'L'   ? activity + pick(0, 3)
                       : type == 'G' ? activity - pick(0, 3)
                                     : activity);
  }
  for (int j = 0; j < n; ++j) {
    for (size_t i = 0; i < a.size(); ++i) {
      if (a[i][j] == 0) continue;
      lp.rows.push_back(static_cast<int>(i));
      lp.values.push_back(a[i][j]);
    }
    lp.begin.push_back(static_cast<int>(lp.rows.size()));
  }
  return s;
}

struct Route {
  const char *name;
  int method;
  std::vector<std::pair<int, int>> params;
};

const Route kRoutes[] = {
    {"free method", 0, {}},
    {"primal", 1, {{ZK_IPARAM_LP_PRELEVEL, 0}}},
    {"dual", 2, {{ZK_IPARAM_LP_PRELEVEL, 0}}},
    {"barrier", 3, {{ZK_IPARAM_LP_PRELEVEL, 0}}},
    {"presolved dual", 2, {{ZK_IPARAM_LP_PRELEVEL, 126}}},
    {"concurrent", 0, {{ZK_IPARAM_SOLVER_CONCURRENT_OPTMODE, 1}}},
};

int expected_status(Planted verdict) {
  switch (verdict) {
    case Planted::kInfeasible:
      return kSolStatusInfeasible;
    case Planted::kUnbounded:
      return kSolStatusUnbounded;
    case Planted::kOptimal:
      break;
  }
  return kSolStatusBasicOptimal;
}

constexpr int kModelsPerVerdict = 40;

TEST_F(ModelFixture, EveryRouteGivesThePlantedVerdict) {
  for (const Planted verdict : {Planted::kOptimal, Planted::kInfeasible, Planted::kUnbounded}) {
    for (unsigned seed = 1; seed <= kModelsPerVerdict; ++seed) {
      const SweepModel s = generate(seed, verdict, false);
      double objective = 0.0;
      bool have_objective = false;
      for (const Route &route : kRoutes) {
        SCOPED_TRACE(testing::Message() << "seed " << seed << ", planted "
                                        << static_cast<int>(verdict) << ", " << route.name);
        fresh();
        ASSERT_EQ(load_tiny_lp(model, s.lp), 0);
        for (const auto &[id, value] : route.params)
          ASSERT_EQ(ZKsetModelIntParameter(model, id, value), 0);
        int status = -1;
        EXPECT_EQ(ZKoptimize(model, route.method, &status), 0);
        const int expected = expected_status(verdict);
        // An interior optimum without crossover is optimal (1) rather than basic optimal.
        if (expected == kSolStatusBasicOptimal && status == kSolStatusOptimal) status = expected;
        EXPECT_EQ(status, expected);
        if (status != kSolStatusBasicOptimal) continue;
        const double value = model->lp_solution->pobj;
        if (have_objective) {
          EXPECT_NEAR(value, objective, 1e-6 * (1.0 + std::fabs(objective)));
        }
        objective = value;
        have_objective = true;
      }
    }
  }
}

TEST_F(ModelFixture, IntegerSolveGivesThePlantedVerdict) {
  // The integer solve's statuses: 1 optimal, 3 infeasible, 4 unbounded.
  const struct {
    Planted verdict;
    int status;
  } cases[] = {{Planted::kOptimal, 1}, {Planted::kInfeasible, 3}, {Planted::kUnbounded, 4}};
  for (const auto &c : cases) {
    for (unsigned seed = 1; seed <= kModelsPerVerdict / 2; ++seed) {
      SCOPED_TRACE(testing::Message()
                   << "seed " << seed << ", planted " << static_cast<int>(c.verdict));
      const SweepModel s = generate(seed, c.verdict, true);
      fresh();
      ASSERT_EQ(load_tiny_lp(model, s.lp), 0);
      ASSERT_EQ(ZKloadVarType(model, s.col_types.c_str()), 0);
      int status = -1;
      EXPECT_EQ(ZKsolveMIP(model, &status), 0);
      EXPECT_EQ(status, c.status);
    }
  }
}

}  // namespace
