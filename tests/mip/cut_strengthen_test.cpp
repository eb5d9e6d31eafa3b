// Coefficient strengthening of candidate cuts: the worked cases of each step (packing, covering
// and divisor rounding, coefficient reduction, bound tightening into the bound list, the clean-up
// of small coefficients), the cuts it leaves alone, the "COFR" tag, the raw slack orientation,
// the rounding of recorded bounds, and an oracle fuzz: the strengthened rows of random MIPs and
// every bound they prove hold for all feasible points.
#include "mip/cuts/cut_strengthen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "mip/context/separation_workspace.h"
#include "tests/mip_aid/tiny_mip.h"
#include "tests/mip_aid/validity_oracle.h"

namespace {

constexpr double kCutTol = 1e-6;

// A MIP with the given columns and one row that the cases do not use, its workspace and the
// record the bounds go to.
struct StrengthenFixture {
  TinyMip mip;
  SeparationWorkspace ws;
  CutCandidate rec;

  ~StrengthenFixture() { divbandb_sepwork_free(&ws); }
  void build(const DenseLp &lp) {
    ASSERT_EQ(mip.build(lp), 0);
    ASSERT_EQ(divbandb_sepwork_init(&ws, &mip.ctx, 0), 1);
    ws.bound_record = &rec;
  }
  std::vector<std::pair<int, double>> bounds() const {
    std::vector<std::pair<int, double>> out;
    for (int k = 0; k < rec.bound_count; ++k)
      out.emplace_back(rec.bound_cols[k], rec.bound_values[k]);
    return out;
  }
};

DenseLp columns(std::string types, std::vector<double> lower, std::vector<double> upper) {
  const size_t n = types.size();
  return DenseLp{
      {std::vector<double>(n, 1)}, "L", {1e6}, std::vector<double>(n, 0), lower, upper, 1, types};
}

using Bounds = std::vector<std::pair<int, double>>;

TEST(CutStrengthening, WorkedCases) {
  const struct {
    const char *name;
    std::string types;
    std::vector<double> lower, upper, point;
    std::vector<int> idx;
    std::vector<double> coefs;
    double rhs;
    int sense;
    const char *tag;
    std::vector<double> expected_coefs;
    double expected_rhs;
    int expected_result;
    Bounds expected_bounds;
  } table[] = {
      {"packing rounding of 3x1 + 3x2 + 3x3 <= 7",
       "BBB",
       {0, 0, 0},
       {1, 1, 1},
       {0.9, 0.9, 0.5},
       {0, 1, 2},
       {3, 3, 3},
       7,
       1,
       nullptr,
       {1, 1, 1},
       2,
       0,
       {}},
      {"coefficient reduction of 2x1 + 4x2 >= 3",
       "II",
       {0, 0},
       {10, 10},
       {0.5, 0.5},
       {0, 1},
       {2, 4},
       3,
       -1,
       nullptr,
       {2, 3},
       3,
       1,
       {}},
      {"bound tightening fixes both binaries of 2x1 + 2x2 >= 3",
       "BB",
       {0, 0},
       {1, 1},
       {0.75, 0.75},
       {0, 1},
       {2, 2},
       3,
       -1,
       nullptr,
       {0, 0},
       -1,
       1,
       {{~0, 1}, {~1, 1}}},
      {"divisor rounding of 2x1 + 2x2 >= 3 without upper bounds",
       "II",
       {0, 0},
       {1e30, 1e30},
       {0.75, 0.75},
       {0, 1},
       {2, 2},
       3,
       -1,
       nullptr,
       {1, 1},
       2,
       1,
       {}},
      {"tiny coefficient at lower bound 0",
       "CC",
       {0, 0},
       {10, 3},
       {1, 1},
       {0, 1},
       {1, 1e-7},
       5,
       1,
       nullptr,
       {1, 0},
       5,
       1,
       {}},
      {"tiny coefficient at lower bound 2",
       "CC",
       {0, 2},
       {10, 3},
       {1, 2},
       {0, 1},
       {1, 1e-7},
       5,
       1,
       nullptr,
       {1, 0},
       5 - 2e-7,
       1,
       {}},
      {"equation",
       "BB",
       {0, 0},
       {1, 1},
       {0.5, 0.5},
       {0, 1},
       {3, 3},
       4,
       0,
       nullptr,
       {3, 3},
       4,
       0,
       {}},
      {"covering rounding of 4x1 + 2x2 + 2x3 >= 5",
       "BBB",
       {0, 0, 0},
       {1, 1, 1},
       {0.5, 0.5, 0.5},
       {0, 1, 2},
       {4, 2, 2},
       5,
       -1,
       nullptr,
       {2, 1, 1},
       3,
       0,
       {}},
      {"COFR gets no covering rounding",
       "BBB",
       {0, 0, 0},
       {1, 1, 1},
       {0.5, 0.5, 0.5},
       {0, 1, 2},
       {4, 2, 2},
       5,
       -1,
       "COFR",
       {0, 2, 2},
       1,
       1,
       {{~0, 1}}},
      {"a column with lower bound -1e9 stops the routine",
       "IIC",
       {0, 0, -1e9},
       {10, 10, 10},
       {0.5, 0.5, 0},
       {0, 1, 2},
       {2, 4, 1},
       3,
       -1,
       nullptr,
       {2, 4, 1},
       3,
       0,
       {}},
  };
  for (const auto &c : table) {
    StrengthenFixture f;
    f.build(columns(c.types, c.lower, c.upper));
    std::vector<double> coefs = c.coefs;
    double rhs = c.rhs;
    const int result = cutgen_strengthen_cut(static_cast<int>(coefs.size()), coefs.data(),
                                             c.point.data(), nullptr, nullptr, &rhs, c.idx.data(),
                                             c.sense, kCutTol, c.tag, &f.mip.ctx, &f.ws, 0);
    EXPECT_EQ(result, c.expected_result) << c.name;
    ASSERT_EQ(coefs.size(), c.expected_coefs.size()) << c.name;
    for (size_t k = 0; k < coefs.size(); ++k)
      EXPECT_NEAR(coefs[k], c.expected_coefs[k], 1e-12) << c.name << " entry " << k;
    EXPECT_NEAR(rhs, c.expected_rhs, 1e-12) << c.name;
    EXPECT_EQ(f.bounds(), c.expected_bounds) << c.name;
    if (c.sense == 0) continue;
    DenseLp lp = columns(c.types, c.lower, c.upper);
    OracleCut cut{c.idx, coefs, c.sense > 0 ? 'L' : 'G', rhs};
    OracleCut given{c.idx, c.coefs, c.sense > 0 ? 'L' : 'G', c.rhs};
    lp.a.push_back(std::vector<double>(c.types.size(), 0));
    for (size_t k = 0; k < c.idx.size(); ++k) lp.a.back()[c.idx[k]] = c.coefs[k];
    lp.types += given.sense;
    lp.rhs.push_back(c.rhs);
    if (c.upper[0] < 1e29 && c.lower.back() > -1e8) {
      EXPECT_TRUE(oracle_check_cut(lp, cut, c.lower, c.upper).valid) << c.name;
    }
  }
}

// A coefficient off a multiple of the divisor by the noise of a tableau row, over bounds near
// 3e5: -1.5000000000437 x0 + 3 x1 >= -1001388 divided by 1.5000000000437 has the right-hand side
// -667591.99998, which the divisor rounding took for a fraction and rounded up to -667591, cutting
// off the points on the cut such as (-2, -333797). Every integer point of the box that keeps the
// given cut must keep the strengthened one.
TEST(CutStrengthening, DivisorRoundingKeepsThePointsOfANoisyCutOverLargeBounds) {
  const std::vector<double> lower = {-2, -333797}, upper = {0, -333795};
  for (const double noise : {4.36557e-11, -4.36557e-11}) {
    SCOPED_TRACE(noise);
    StrengthenFixture f;
    f.build(columns("II", lower, upper));
    const std::vector<double> given = {-1.5 - noise, 3};
    const double given_rhs = -1001388;
    std::vector<double> coefs = given, point = {0, -333796};
    const std::vector<int> idx = {0, 1};
    double rhs = given_rhs;
    cutgen_strengthen_cut(2, coefs.data(), point.data(), nullptr, nullptr, &rhs, idx.data(), -1,
                          kCutTol, "MIGC", &f.mip.ctx, &f.ws, 0);
    for (double x0 = lower[0]; x0 <= upper[0]; ++x0)
      for (double x1 = lower[1]; x1 <= upper[1]; ++x1) {
        if (given[0] * x0 + given[1] * x1 < given_rhs - 1e-6) continue;
        EXPECT_GE(coefs[0] * x0 + coefs[1] * x1, rhs - 1e-6) << x0 << ", " << x1;
      }
  }
}

// Coefficients near 1e12, where one unit in the last place is 1e-4 and the solve accepts a row
// within four of them: a binary point that holds the given cut so must hold the strengthened cut
// and every bound it proves. The covering rewrite of 2.5e12 y0 + 1e12 (y1 + y2 + y3) >= 3e12 +
// 1 ulp read three items of 1e12 as short of the shortfall and asked for 3 y0 + y1 + y2 + y3 >= 4,
// cutting off (0, 1, 1, 1); the packing rewrite of (1e12 + 2 ulp) z0 + 5e11 z1 <= 1e12 fixed z0 at
// 0, cutting off (1, 0).
TEST(CutStrengthening, RoundingsOfLargeCoefficientsKeepThePointsTheSolveAccepts) {
  const double ulp3 = std::nextafter(3e12, 4e12) - 3e12, ulp1 = std::nextafter(1e12, 2e12) - 1e12;
  const struct {
    const char *name;
    std::vector<double> coefs;
    double rhs;
    int sense;
  } table[] = {
      {"covering", {2.5e12, 1e12, 1e12, 1e12}, 3e12 + ulp3, -1},
      {"packing", {1e12 + 2 * ulp1, 5e11}, 1e12, 1},
  };
  for (const auto &c : table) {
    SCOPED_TRACE(c.name);
    const int n = static_cast<int>(c.coefs.size());
    StrengthenFixture f;
    f.build(columns(std::string(n, 'B'), std::vector<double>(n, 0), std::vector<double>(n, 1)));
    std::vector<double> coefs = c.coefs, point(n, 0.5);
    std::vector<int> idx(n);
    for (int j = 0; j < n; ++j) idx[j] = j;
    double rhs = c.rhs;
    cutgen_strengthen_cut(n, coefs.data(), point.data(), nullptr, nullptr, &rhs, idx.data(),
                          c.sense, kCutTol, nullptr, &f.mip.ctx, &f.ws, 0);
    const Bounds bounds = f.bounds();
    for (int mask = 0; mask < (1 << n); ++mask) {
      std::vector<double> y(n);
      for (int j = 0; j < n; ++j) y[j] = (mask >> j) & 1;
      const auto excess = [&](const std::vector<double> &a, double b) {
        double activity = 0, largest = std::fabs(b);
        for (int j = 0; j < n; ++j) {
          activity += a[j] * y[j];
          largest = std::max(largest, std::fabs(a[j] * y[j]));
        }
        const double precision = 4 * (std::nextafter(largest, 2 * largest + 1) - largest);
        return c.sense < 0 ? b - activity - precision : activity - b - precision;
      };
      if (excess(c.coefs, c.rhs) > kCutTol) continue;
      EXPECT_LE(excess(coefs, rhs), kCutTol) << "point " << mask;
      for (const auto &[code, value] : bounds) {
        const double v = y[code >= 0 ? code : ~code];
        EXPECT_TRUE(code >= 0 ? v <= value : v >= value) << "point " << mask << " bound " << code;
      }
    }
  }
}

// The slack of a >= row, passed raw, comes back with its coefficient on the raw slack.
TEST(CutStrengthening, RawSlackOfAGreaterRowKeepsItsOrientation) {
  StrengthenFixture f;
  DenseLp lp = columns("CC", {0, 0}, {10, 10});
  lp.types = "G";
  lp.rhs = {1};
  f.build(lp);
  const int slack = 2 + 0;
  for (int sense : {1, -1}) {
    std::vector<int> idx = {0, slack};
    std::vector<double> coefs = {1, 3};
    double rhs = 5;
    const std::vector<double> x = {1, 1};
    const std::vector<double> row_values = {-2};
    cutgen_strengthen_cut(2, coefs.data(), x.data(), row_values.data(), nullptr, &rhs, idx.data(),
                          sense, kCutTol, nullptr, &f.mip.ctx, &f.ws, 1);
    EXPECT_EQ(coefs, std::vector<double>({1, 3})) << sense;
    EXPECT_EQ(rhs, 5) << sense;
  }
}

TEST(CutStrengthening, RecordedBoundsRoundWithTheMargin) {
  StrengthenFixture f;
  f.build(columns("I", {0}, {10}));
  const struct {
    int direction;
    double value;
    Bounds expected;
  } table[] = {
      {1, 2.999995, {{0, 3}}},
      {-1, 2.000005, {{~0, 2}}},
      {-1, 2.3, {{~0, 3}}},
      {1, 10, {}},
      {-1, 0, {}},
      {1, 1e10, {}},
      {-1, -3e9, {}},
  };
  for (const auto &c : table) {
    f.rec.bound_count = 0;
    cutgen_record_bound(&f.ws, c.direction, 0, c.value, &f.mip.ctx);
    EXPECT_EQ(f.bounds(), c.expected) << c.direction << " " << c.value;
  }
  f.rec.bound_count = 0;
  cutgen_record_bound(&f.ws, 1, 1, 2, &f.mip.ctx);
  EXPECT_EQ(f.rec.bound_count, 0);
}

// Random MIPs: each row, and the sum of two rows of one sense, strengthened at a random point;
// the result and every bound it proves must hold for every feasible point.
// The strengthened rows of random MIPs and every bound they prove must hold for all feasible
// points. With `integral_valued` the continuous columns are flagged integral-valued and given a
// bound half a unit out (the upper bound of even columns, the lower bound of odd ones), as a
// propagated bound leaves such a column; the rows must hold at its whole values. Returns the
// number of rows the routine changed.
int fuzz_strengthen(bool integral_valued) {
  int changed = 0;
  for (uint32_t seed = 1; seed <= 80; ++seed) {
    DenseLp lp = oracle_random_mip(seed, 4, integral_valued ? 2 : seed % 3 == 0 ? 1 : 0, 3);
    const int n = static_cast<int>(lp.costs.size());
    const std::vector<int> flagged =
        integral_valued ? oracle_half_unit_bounds(&lp) : std::vector<int>();
    // The oracle enumerates the flagged columns' whole values.
    DenseLp whole = lp;
    for (int j : flagged) whole.var_types[j] = 'I';
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<double> x(n);
    for (int j = 0; j < n; ++j) x[j] = lp.upper[j] * unit(gen);
    std::vector<std::vector<double>> cuts;
    std::vector<char> senses;
    std::vector<double> rhss;
    for (size_t r = 0; r < lp.a.size(); ++r) {
      cuts.push_back(lp.a[r]), senses.push_back(lp.types[r]), rhss.push_back(lp.rhs[r]);
      for (size_t s = r + 1; s < lp.a.size(); ++s) {
        if (lp.types[s] != lp.types[r]) continue;
        std::vector<double> sum(n);
        for (int j = 0; j < n; ++j) sum[j] = lp.a[r][j] + lp.a[s][j];
        cuts.push_back(sum), senses.push_back(lp.types[r]), rhss.push_back(lp.rhs[r] + lp.rhs[s]);
      }
    }
    for (size_t k = 0; k < cuts.size(); ++k) {
      StrengthenFixture f;
      f.build(lp);
      for (int j : flagged) f.mip.ctx.lpdata.col_flags.at(j) |= 0x8;
      std::vector<int> idx;
      std::vector<double> coefs;
      for (int j = 0; j < n; ++j)
        if (cuts[k][j] != 0) idx.push_back(j), coefs.push_back(cuts[k][j]);
      if (idx.empty()) continue;
      double rhs = rhss[k];
      const int sense = senses[k] == 'L' ? 1 : -1;
      const std::vector<double> before = coefs;
      cutgen_strengthen_cut(static_cast<int>(idx.size()), coefs.data(), x.data(), nullptr, nullptr,
                            &rhs, idx.data(), sense, kCutTol, nullptr, &f.mip.ctx, &f.ws, 0);
      if (coefs != before || rhs != rhss[k]) ++changed;
      std::vector<OracleCut> checks = {{idx, coefs, senses[k], rhs}};
      for (const auto &[code, value] : f.bounds())
        checks.push_back({{code >= 0 ? code : ~code}, {1}, code >= 0 ? 'L' : 'G', value});
      const std::vector<OracleVerdict> v =
          oracle_check_cuts(whole, checks, whole.lower, whole.upper);
      for (size_t t = 0; t < v.size(); ++t) {
        EXPECT_TRUE(v[t].error.empty()) << v[t].error;
        EXPECT_TRUE(v[t].valid) << "seed " << seed << " cut " << k << " check " << t << " excess "
                                << v[t].excess;
      }
    }
  }
  return changed;
}

TEST(CutStrengtheningFuzz, StrengthenedRowsAndTheirBoundsHold) {
  EXPECT_GT(fuzz_strengthen(false), 20);
}

TEST(CutStrengtheningFuzz, IntegralValuedColumnsWithBoundsThatAreNotWhole) {
  EXPECT_GT(fuzz_strengthen(true), 20);
}

}  // namespace
