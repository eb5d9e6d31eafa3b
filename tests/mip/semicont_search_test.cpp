// The whole MIP solve of models with semicontinuous columns, with the MIP presolve (which hands
// the search a model of rows and binaries) and without it (the search then reads the columns'
// levels itself). A semicontinuous column x of level l and upper bound u takes 0 or a value in
// [l, u]; an integer one a whole value there. Random small models over three general integers of
// negative and positive bounds, three semicontinuous integers, a semicontinuous and an ordinary
// continuous column are checked against enumeration: every integer value, the continuous
// semicontinuous column off or on, and the continuous rest of each choice as a two-column LP
// solved at the vertices of its polygon. Files of the public faulty models (copied into the
// fixtures' samples) are solved under the settings that went wrong, against their optima.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tests/presolve/lp_model.h"
#include "tests/support/model_fixture.h"
#include "zunka.h"

namespace {

constexpr int kGeneral = 3;          // general integers first, then semicontinuous integers
constexpr int kFirstContinuous = 6;  // a semicontinuous and an ordinary continuous column
constexpr int kColumns = kFirstContinuous + 2;
constexpr double kTol = 1e-7;
// Models per setting; a longer hunt builds the test with a larger count.
#ifndef ZK_SEMICONT_SEARCH_SEEDS
#define ZK_SEMICONT_SEARCH_SEEDS 80
#endif
constexpr int kSeeds = ZK_SEMICONT_SEARCH_SEEDS;

struct SemicontMip {
  DenseLp lp;
  std::vector<int> sc_cols;
  std::vector<double> sc_level, sc_upper;  // lp.lower is 0 and lp.upper the upper bound for them
};

double level_of(const SemicontMip &m, int j) {
  for (size_t k = 0; k < m.sc_cols.size(); ++k)
    if (m.sc_cols[k] == j) return m.sc_level[k];
  return 0;
}

// Each column's values (integers) or ranges (continuous) as a list of [lo, up] pieces.
std::vector<std::pair<double, double>> pieces_of(const SemicontMip &m, int j) {
  const double lo = m.lp.lower[j], up = m.lp.upper[j], level = level_of(m, j);
  const bool integer = j < kFirstContinuous;
  std::vector<std::pair<double, double>> pieces;
  if (!integer) {
    if (level > 0) pieces.push_back({0, 0});
    pieces.push_back({level > 0 ? level : lo, up});
    return pieces;
  }
  for (double v = lo; v <= up + 1e-9; ++v)
    if (level == 0 || v == 0 || v >= level - 1e-9) pieces.push_back({v, v});
  return pieces;
}

bool row_holds(char type, double activity, double rhs) {
  const double t = kTol * (1 + std::fabs(rhs));
  return type == 'L'   ? activity <= rhs + t
         : type == 'G' ? activity >= rhs - t
                       : std::fabs(activity - rhs) <= t;
}

// The least objective (minimising sense) of the LP over the two continuous columns in the box
// [lo, up] with the rows' right-hand sides less the integer part, at the vertices of its
// polygon; infinity when it is empty.
double two_column_lp(const SemicontMip &m, const std::vector<double> &rest, double lo4,
                     double up4) {
  const DenseLp &lp = m.lp;
  const int a = kFirstContinuous, b = kFirstContinuous + 1;
  // The lines p x_a + q x_b = r: the rows, then the four bounds.
  std::vector<std::vector<double>> lines;
  for (size_t i = 0; i < lp.a.size(); ++i) lines.push_back({lp.a[i][a], lp.a[i][b], rest[i]});
  lines.push_back({1, 0, lo4}), lines.push_back({1, 0, up4});
  lines.push_back({0, 1, lp.lower[b]}), lines.push_back({0, 1, lp.upper[b]});
  double best = std::numeric_limits<double>::infinity();
  for (size_t s = 0; s < lines.size(); ++s) {
    for (size_t t = s + 1; t < lines.size(); ++t) {
      const std::vector<double> &e = lines[s], &f = lines[t];
      const double det = e[0] * f[1] - e[1] * f[0];
      if (std::fabs(det) < 1e-12) continue;
      const double x = (e[2] * f[1] - e[1] * f[2]) / det, y = (e[0] * f[2] - e[2] * f[0]) / det;
      if (x < lo4 - kTol || x > up4 + kTol || y < lp.lower[b] - kTol || y > lp.upper[b] + kTol)
        continue;
      bool feasible = true;
      for (size_t i = 0; i < lp.a.size() && feasible; ++i)
        feasible = row_holds(lp.types[i], lp.a[i][a] * x + lp.a[i][b] * y, rest[i]);
      if (feasible) best = std::min(best, lp.sense * (lp.costs[a] * x + lp.costs[b] * y));
    }
  }
  return best;
}

// The optimum in the minimising sense (infinity when the model has no point), by enumeration.
double enumerated_optimum(const SemicontMip &m) {
  const DenseLp &lp = m.lp;
  std::vector<std::vector<std::pair<double, double>>> values;
  for (int j = 0; j < kFirstContinuous; ++j) values.push_back(pieces_of(m, j));
  const std::vector<std::pair<double, double>> sc_pieces = pieces_of(m, kFirstContinuous);
  std::vector<size_t> at(kFirstContinuous, 0);
  double best = std::numeric_limits<double>::infinity();
  for (;;) {
    std::vector<double> rest(lp.rhs);
    double fixed_cost = 0;
    for (int j = 0; j < kFirstContinuous; ++j) {
      const double v = values[j][at[j]].first;
      fixed_cost += lp.sense * lp.costs[j] * v;
      for (size_t i = 0; i < lp.a.size(); ++i) rest[i] -= lp.a[i][j] * v;
    }
    for (const auto &[lo, up] : sc_pieces)
      best = std::min(best, fixed_cost + two_column_lp(m, rest, lo, up));
    int j = 0;
    while (j < kFirstContinuous && ++at[j] == values[j].size()) at[j++] = 0;
    if (j == kFirstContinuous) return best;
  }
}

// A model around a random point of its columns, so that most models have points.
SemicontMip random_semicont_mip(std::mt19937 &gen) {
  std::uniform_int_distribution<int> coef(-5, 5), count(2, 5), width(1, 3), low(-3, 1);
  const double levels[] = {1.5, 2, 2.5, 3};
  SemicontMip m;
  DenseLp &lp = m.lp;
  lp.sense = gen() % 2 ? 1 : -1;
  lp.var_types = std::string(kFirstContinuous, 'I') + "CC";
  std::vector<double> point(kColumns);
  for (int j = 0; j < kGeneral; ++j) {
    lp.lower.push_back(low(gen));
    lp.upper.push_back(lp.lower[j] + width(gen));
    point[j] = lp.lower[j] + gen() % static_cast<unsigned>(lp.upper[j] - lp.lower[j] + 1);
  }
  for (int j = kGeneral; j <= kFirstContinuous; ++j) {
    const double level = levels[gen() % 4];
    const double upper = std::ceil(level) + width(gen);
    m.sc_cols.push_back(j), m.sc_level.push_back(level), m.sc_upper.push_back(upper);
    lp.lower.push_back(0), lp.upper.push_back(upper);
    const double on = j < kFirstContinuous ? std::ceil(level) + gen() % 2 : level + 0.5;
    point[j] = gen() % 3 == 0 ? 0 : std::min(on, upper);
  }
  lp.lower.push_back(-2), lp.upper.push_back(3);
  point[kFirstContinuous + 1] = 0.5 * static_cast<double>(gen() % 11) - 2;
  for (int j = 0; j < kColumns; ++j) lp.costs.push_back(coef(gen));
  const int rows = count(gen);
  for (int i = 0; i < rows; ++i) {
    std::vector<double> row(kColumns, 0.0);
    for (int t = count(gen); t > 0; --t) {
      const int j = static_cast<int>(gen() % kColumns), c = coef(gen);
      row[j] = c == 0 ? 1 : c;
    }
    double activity = 0;
    for (int j = 0; j < kColumns; ++j) activity += row[j] * point[j];
    const int type = static_cast<int>(gen() % 5);
    lp.types += type == 0 ? 'E' : type % 2 ? 'L' : 'G';
    lp.rhs.push_back(activity + (type == 0 ? 0 : type % 2 ? gen() % 3 : -double(gen() % 3)));
    lp.a.push_back(row);
  }
  return m;
}

std::string violation(const SemicontMip &m, const std::vector<double> &x) {
  const DenseLp &lp = m.lp;
  for (int j = 0; j < kColumns; ++j) {
    const double level = level_of(m, j);
    if (x[j] < lp.lower[j] - 1e-6 || x[j] > lp.upper[j] + 1e-6) return "column outside its bounds";
    if (j < kFirstContinuous && std::fabs(x[j] - std::round(x[j])) > 1e-6) return "not integral";
    if (level > 0 && std::fabs(x[j]) > 1e-6 && x[j] < level - 1e-6) return "below its level";
  }
  for (size_t i = 0; i < lp.a.size(); ++i) {
    double activity = 0;
    for (int j = 0; j < kColumns; ++j) activity += lp.a[i][j] * x[j];
    if (!row_holds(lp.types[i], activity, lp.rhs[i])) return "row " + std::to_string(i);
  }
  return "";
}

struct Setting {
  std::string name;
  std::vector<std::pair<int, int>> parameters;
};

struct SemicontSearch : ModelFixture, ::testing::WithParamInterface<Setting> {
  void expect_enumerated_result(const SemicontMip &m) {
    const double best = enumerated_optimum(m);
    fresh();
    load_dense_lp(model, m.lp);
    const int n = static_cast<int>(m.sc_cols.size());
    ASSERT_EQ(ZKloadSemiContData(model, n, m.sc_cols.data(), m.sc_level.data(), m.sc_upper.data()),
              0);
    for (const auto &[id, value] : GetParam().parameters)
      ASSERT_EQ(ZKsetModelIntParameter(model, id, value), 0) << id;
    int status = 0;
    ASSERT_EQ(ZKsolveMIP(model, &status), 0);
    if (std::isinf(best)) {
      EXPECT_EQ(status, 3);
      return;
    }
    ASSERT_EQ(status, 1) << "optimum " << m.lp.sense * best;
    double objective = 0;
    std::vector<double> x(kColumns);
    ASSERT_EQ(ZKgetInfo(model, ZK_DINFO_MIP_OBJ, &objective), 0);
    ASSERT_EQ(ZKgetMIPPrimalSolution(model, x.data()), 0);
    EXPECT_NEAR(m.lp.sense * objective, best, 1e-6 * (1 + std::fabs(best)));
    EXPECT_EQ(violation(m, x), "");
  }
};

TEST_P(SemicontSearch, RandomModelsReachTheEnumeratedOptimum) {
  std::mt19937 gen(5150);
  for (int seed = 0; seed < kSeeds; ++seed) {
    const SemicontMip m = random_semicont_mip(gen);
    SCOPED_TRACE("seed " + std::to_string(seed));
    expect_enumerated_result(m);
    ASSERT_FALSE(HasFailure());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Settings, SemicontSearch,
    ::testing::Values(Setting{"Default", {}}, Setting{"PresolveOff", {{ZK_IPARAM_MIP_PRELEVEL, 0}}},
                      Setting{"PresolveAndHeuristicsOff",
                              {{ZK_IPARAM_MIP_PRELEVEL, 0}, {ZK_IPARAM_MIP_HEULEVEL, 0}}}),
    [](const ::testing::TestParamInfo<Setting> &info) { return info.param.name; });

struct SemicontFiles : ModelFixture {};

// Without the presolve the search's level step took an ordinary integer column's negative lower
// bound for one below its level 0 and raised it: the first file was called infeasible, the others
// optimal at worse values. The fifth file ran the general-integer pump's bound changes past the
// end of the semicontinuous index (a read the sanitizer reports). In the random model the
// presolve's probing rescaled the continuous column C0000007 to a 0/1 column after it had written
// it through C0000004, then substituted the old equation: C0000004 was fixed at 3 and the solve
// ended at 22. In the last file the search fixed the semicontinuous column that no row holds at
// its lower bound; the sub-MIP copy of the tree's restart took that bound before the marks of the
// rewriting and refused it, and the refused restart passed for a finished search: optimal at 5,
// where x3 = 0 holds 6.
TEST_F(SemicontFiles, TheFaultyModelsReachTheirOptima) {
  const struct {
    const char *file;
    std::vector<std::pair<int, int>> parameters;
    double optimum;
  } cases[] = {
      {"samples/mip_nopresolve_sc_false_infeasible.mps", {{ZK_IPARAM_MIP_PRELEVEL, 0}}, -47},
      {"samples/mip_nopresolve_sc_wrong_optimum.mps", {{ZK_IPARAM_MIP_PRELEVEL, 0}}, -9},
      {"samples/mip_noheur_sc_wrong_optimum.mps",
       {{ZK_IPARAM_MIP_PRELEVEL, 0}, {ZK_IPARAM_MIP_HEULEVEL, 0}},
       -279.252898551},
      {"samples/mip_noheur_sc_wrong_optimum.mps",
       {{ZK_IPARAM_MIP_PRELEVEL, 0},
        {ZK_IPARAM_MIP_HEULEVEL, 0},
        {ZK_IPARAM_MIP_PSEUDOCOST_RULE, 1}},
       -279.252898551},
      {"samples/mip_nopresolve_pump_sc_heap_read.mps",
       {{ZK_IPARAM_MIP_PRELEVEL, 0}},
       -214.184126984},
      {"random_mip/semicontinuous_probing_wrong_optimum.mps", {}, 20},
      {"random_mip/semicontinuous_switched_column_restart_wrong_optimum.mps",
       {{ZK_IPARAM_MIP_PRELEVEL, 0}, {ZK_IPARAM_MIP_CUTLEVEL_TOP, 0}},
       6},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.file);
    fresh();
    const std::string path = std::string(ZK_TEST_FIXTURE_DIR) + "/mps/" + c.file;
    ASSERT_EQ(ZKreadMPSFile(model, path.c_str(), 0), 0);
    for (const auto &[id, value] : c.parameters)
      ASSERT_EQ(ZKsetModelIntParameter(model, id, value), 0) << id;
    int status = 0;
    ASSERT_EQ(ZKsolveMIP(model, &status), 0);
    EXPECT_EQ(status, 1);
    double objective = 0;
    ASSERT_EQ(ZKgetInfo(model, ZK_DINFO_MIP_OBJ, &objective), 0);
    EXPECT_NEAR(objective, c.optimum, 1e-8 * (1 + std::fabs(c.optimum)));
  }
}

}  // namespace
