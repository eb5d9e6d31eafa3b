// Sampler objects, evaluation by distribution code, the distribution a generator carries and
// sample generation with its variance-control methods, down to a Kolmogorov-Smirnov check of
// the samples against their distributions.
#include "sampling/sampler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "sampling/random_generator.h"

namespace {

struct SamplerDeleter {
  void operator()(Sampler *s) const { ZKsampDelete(&s); }
};
using SamplerPtr = std::unique_ptr<Sampler, SamplerDeleter>;
struct GeneratorDeleter {
  void operator()(RandomGenerator *rg) const { ZKdisposeRG(&rg); }
};
using GeneratorPtr = std::unique_ptr<RandomGenerator, GeneratorDeleter>;

SamplerPtr make_sampler(int code, std::vector<double> params = {}) {
  int error = -1;
  SamplerPtr s(ZKsampCreate(nullptr, code, &error));
  EXPECT_EQ(error, 0);
  for (size_t i = 0; i < params.size(); ++i)
    EXPECT_EQ(ZKsampSetDistrParam(s.get(), static_cast<int>(i), params[i]), 0);
  return s;
}

GeneratorPtr make_generator(int seed, int kind = kRgMrg32k3a) {
  GeneratorPtr rg(ZKcreateRG(nullptr, kind));
  ZKsetRGSeed(rg.get(), seed);
  return rg;
}

double eval(Sampler *s, int function, double x, int expected_rc = 0) {
  double result = -99;
  EXPECT_EQ(ZKsampEvalDistr(s, function, x, &result), expected_rc)
      << s->distribution << " f" << function << " at " << x;
  return result;
}

std::vector<double> points_of(Sampler *s) {
  int n = -1;
  double *p = nullptr;
  EXPECT_EQ(ZKsampGetPointsPtr(s, &n, &p), 0);
  return {p, p + n};
}

// ---- objects
// -------------------------------------------------------------------------------------

TEST(Sampler, ParametersAndTheirIndexRange) {
  SamplerPtr s = make_sampler(811);
  double v = 0;
  EXPECT_EQ(ZKsampGetDistrParam(s.get(), 4, &v), 0);
  EXPECT_EQ(v, 1e30);
  for (int bad : {5, -1}) {
    EXPECT_EQ(ZKsampGetDistrParam(s.get(), bad, &v), ZKERR_INDEX_OUT_OF_RANGE);
    EXPECT_EQ(ZKsampSetDistrParam(s.get(), bad, 1.0), ZKERR_INDEX_OUT_OF_RANGE);
  }
  int set = -1;
  EXPECT_EQ(ZKsampGetInfo(s.get(), 2290, &set), 0);
  EXPECT_EQ(set, 0);
  EXPECT_EQ(ZKsampSetDistrParam(s.get(), 2, 7.5), 0);
  EXPECT_EQ(ZKsampSetDistrParam(s.get(), 0, 1.0), 0);
  EXPECT_EQ(ZKsampGetInfo(s.get(), 2290, &set), 0);
  EXPECT_EQ(set, 3);
  EXPECT_EQ(ZKsampDoTest(s.get()), 0);
  EXPECT_EQ(ZKsampDoTest(nullptr), ZKERR_NULL_POINTER);
  EXPECT_EQ(ZKsampSetRG(s.get(), nullptr), ZKERR_NULL_POINTER);
  EXPECT_EQ(ZKsampSetUserDistr(s.get(), nullptr, nullptr), ZKERR_NULL_POINTER);
}

TEST(Sampler, PointsOfASamplerWithoutSample) {
  SamplerPtr s = make_sampler(811);
  int n = -1;
  EXPECT_EQ(ZKsampGetPointsPtr(s.get(), &n, nullptr), 0);
  EXPECT_EQ(n, 0);
  double *p = nullptr;
  double copy[1];
  EXPECT_EQ(ZKsampGetPointsPtr(s.get(), &n, &p), ZKERR_INFO_NOT_AVAILABLE);
  EXPECT_EQ(ZKsampGetCIPointsPtr(s.get(), &n, &p), ZKERR_INFO_NOT_AVAILABLE);
  EXPECT_EQ(ZKsampGetPoints(s.get(), &n, copy), ZKERR_INFO_NOT_AVAILABLE);
  EXPECT_EQ(ZKsampGetCIPoints(s.get(), &n, copy), ZKERR_INFO_NOT_AVAILABLE);
}

TEST(Sampler, DiscreteTables) {
  struct Case {
    int code;
    std::vector<double> probabilities;
    int rc;
  };
  const Case cases[] = {
      {702, {0.2, 0.3, 0.4995}, 0},
      {702, {0.2, 0.3, 0.4}, ZKERR_STOC_BAD_CDF},
      {706, {0.5, 0.5}, 0},
      {811, {0.5, 0.5}, ZKERR_DIST_BAD_TYPE},
      {712, {1.0}, ZKERR_DIST_BAD_TYPE},
  };
  for (const Case &c : cases) {
    SamplerPtr s = make_sampler(c.code);
    const int n = static_cast<int>(c.probabilities.size());
    EXPECT_EQ(ZKsampLoadDiscretePdfTable(s.get(), n, c.probabilities.data(), nullptr), c.rc);
    if (c.rc == ZKERR_DIST_BAD_TYPE) continue;
    int size = -1;
    std::vector<double> back(n);
    double values[3];
    EXPECT_EQ(ZKsampGetDiscretePdfTable(s.get(), &size, back.data(), nullptr), 0);
    EXPECT_EQ(size, n);
    EXPECT_EQ(back, c.probabilities);
    EXPECT_EQ(ZKsampGetDiscretePdfTable(s.get(), &size, nullptr, values), ZKERR_INFO_NOT_AVAILABLE);
  }
  // A count of 0 takes the default size only when nothing is to be read from the caller.
  SamplerPtr s = make_sampler(702);
  const double two[2] = {0.5, 0.5};
  EXPECT_EQ(ZKsampLoadDiscretePdfTable(s.get(), 0, two, nullptr), ZKERR_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(ZKsampLoadDiscretePdfTable(s.get(), 0, nullptr, nullptr), 0);
  int size = 0;
  EXPECT_EQ(ZKsampGetDiscretePdfTable(s.get(), &size, nullptr, nullptr), 0);
  EXPECT_EQ(size, 5000);
}

TEST(Sampler, DeleteTwiceFindsNull) {
  int error = -1;
  Sampler *s = ZKsampCreate(nullptr, 811, &error);
  EXPECT_EQ(ZKsampDelete(&s), 0);
  EXPECT_EQ(s, nullptr);
  EXPECT_EQ(ZKsampDelete(&s), 0);
  EXPECT_EQ(ZKsampDelete(nullptr), 0);
}

// ---- evaluation by code
// --------------------------------------------------------------------------

TEST(SamplerEval, ParametricCodes) {
  struct Case {
    int code;
    std::vector<double> params;
    int function;
    double x;
    double expected;
    int rc;
  };
  const Case cases[] = {
      {804, {2}, 1, 0.5, 2 * std::exp(-1.0), 0},
      {706, {3}, 1, 2.7, 4.5 * std::exp(-3.0), 0},
      {706, {3}, 3, 0.5, 3, 0},
      {811, {3, 2}, 3, 0.5, 3, 0},
      {811, {3, 2}, 4, 0.5, 0, ZKERR_NOT_SUPPORTED},
      {811, {3, 2}, 5, 0.5, 0, ZKERR_NOT_SUPPORTED},
      {816, {0, 10}, 2, 2.5, 0.25, 0},
      {815, {0, 2, 1}, 1, 1, 1, 0},
      {815, {0, 2, 1}, 4, 0.5, 1, 0},
      {701, {10, 0.5}, 1, 0, std::pow(0.5, 10), 0},
      {708, {10, 4, 3}, 1, 1, 0.5, 0},
      {813, {1, 1}, 1, 0.5, 0, ZKERR_NOT_SUPPORTED},
      {818, {1, 1}, 3, 0.5, 0, ZKERR_NOT_SUPPORTED},
      {709, {}, 2, 0.5, 0, ZKERR_NOT_SUPPORTED},
      {900, {}, 1, 0.7, 0.7, ZKERR_NOT_SUPPORTED},
      {700, {}, 3, 0.3, 0.3, ZKERR_NOT_SUPPORTED},
      {811, {3, -1}, 1, 0.5, 0, ZKERR_DIST_BAD_STD_DEVIATION},
      {701, {}, 1, 0, 0, ZKERR_DIST_BAD_PARAMETERS},
  };
  for (const Case &c : cases) {
    SamplerPtr s = make_sampler(c.code, c.params);
    EXPECT_NEAR(eval(s.get(), c.function, c.x, c.rc), c.expected, 1e-12) << c.code;
  }
}

TEST(SamplerEval, LoadedTable) {
  SamplerPtr s = make_sampler(702);
  EXPECT_EQ(eval(s.get(), 3, 0.5, ZKERR_STOC_NO_DISCRETE_TABLE), 0);
  const double p[3] = {0.2, 0.3, 0.5};
  ASSERT_EQ(ZKsampLoadDiscretePdfTable(s.get(), 3, p, nullptr), 0);
  const double inverse_at[][2] = {{0, 0}, {0.2, 0}, {0.21, 1}, {0.5, 1}, {0.51, 2}, {1, 2}};
  for (const auto &c : inverse_at) EXPECT_EQ(eval(s.get(), 3, c[0]), c[1]) << c[0];
  EXPECT_EQ(eval(s.get(), 2, 5, ZKERR_DIST_VALUE_TRUNCATED), 1);
  EXPECT_EQ(eval(s.get(), 2, -1, ZKERR_DIST_VALUE_TRUNCATED), 0);
  EXPECT_DOUBLE_EQ(eval(s.get(), 2, 1), 0.5);
  EXPECT_DOUBLE_EQ(eval(s.get(), 1, 1), 0.3);
  EXPECT_DOUBLE_EQ(eval(s.get(), 1, 0), 0.2);
  EXPECT_EQ(eval(s.get(), 4, 1, ZKERR_NOT_SUPPORTED), 0);
  const double trailing[3] = {0.5, 0.5, 0};
  ASSERT_EQ(ZKsampLoadDiscretePdfTable(s.get(), 3, trailing, nullptr), 0);
  EXPECT_EQ(eval(s.get(), 3, 1), 2);
  EXPECT_EQ(eval(s.get(), 3, 0.75), 1);
}

TEST(SamplerEval, UserDistribution) {
  SamplerPtr s = make_sampler(712);
  EXPECT_EQ(eval(s.get(), 1, 0.5, ZKERR_USER_FUNCTION_MISSING), 0);
  int calls = 0;
  auto callback = [](Sampler *, int function, double x, double *result, void *data) {
    ++*static_cast<int *>(data);
    *result = function * 100 + x;
    return function == 9 ? 77 : 0;
  };
  ASSERT_EQ(ZKsampSetUserDistr(s.get(), callback, &calls), 0);
  EXPECT_EQ(eval(s.get(), 3, 0.25), 300.25);
  EXPECT_EQ(eval(s.get(), 9, 0.5, 77), 900.5);
  EXPECT_EQ(calls, 2);
}

TEST(SamplerEval, DistributionOfAGenerator) {
  double x = -1;
  EXPECT_EQ(ZKsetDistrRG(nullptr, 816), ZKERR_NULL_POINTER);
  EXPECT_EQ(ZKsetDistrParamRG(nullptr, 0, 1), ZKERR_NULL_POINTER);
  GeneratorPtr rg = make_generator(1031, kRgMt19937);
  EXPECT_EQ(ZKgetDistrRV(rg.get(), &x), ZKERR_INFO_NOT_AVAILABLE);
  EXPECT_EQ(ZKsetDistrParamRG(rg.get(), 0, 1), ZKERR_NULL_POINTER);
  ASSERT_EQ(ZKsetDistrRG(rg.get(), 811), 0);
  ASSERT_EQ(ZKsetDistrRG(rg.get(), 816), 0);
  EXPECT_EQ(ZKsetDistrParamRG(rg.get(), 0, 0), 0);
  EXPECT_EQ(ZKsetDistrParamRG(rg.get(), 1, 10), 0);
  EXPECT_EQ(ZKsetDistrParamRG(rg.get(), 7, 10), ZKERR_INDEX_OUT_OF_RANGE);
  GeneratorPtr twin = make_generator(1031, kRgMt19937);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(ZKgetDistrRV(rg.get(), &x), 0);
    EXPECT_DOUBLE_EQ(x, 10 * ZKgetDoubleRV(twin.get()));
  }
}

// ---- generation ---------------------------------------------------------------------------------

TEST(SamplerGenerate, Refusals) {
  SamplerPtr s = make_sampler(816, {0, 1});
  EXPECT_EQ(ZKsampGenerate(nullptr, 0, 4), ZKERR_NULL_POINTER);
  EXPECT_EQ(ZKsampGenerate(s.get(), 0, 4), ZKERR_RANDOM_GENERATOR_NOT_SET);
  GeneratorPtr rg(ZKcreateRG(nullptr, kRgMt19937));
  ASSERT_EQ(ZKsampSetRG(s.get(), rg.get()), 0);
  EXPECT_EQ(ZKsampGenerate(s.get(), 0, 4), ZKERR_RANDOM_SEED_NOT_SET);
  ZKsetRGSeed(rg.get(), -5);
  EXPECT_EQ(ZKsampGenerate(s.get(), 0, 4), ZKERR_RANDOM_SEED_NOT_SET);
  ZKsetRGSeed(rg.get(), 5);
  ASSERT_EQ(ZKsampGenerate(s.get(), 0, 4), 0);
  EXPECT_EQ(ZKsampGenerate(s.get(), 0, -1), ZKERR_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(points_of(s.get()).size(), 4u);
  EXPECT_EQ(ZKsampGenerate(s.get(), 0, 0), 0);
  int n = -1;
  EXPECT_EQ(ZKsampGetPointsPtr(s.get(), &n, nullptr), 0);
  EXPECT_EQ(n, 0);

  SamplerPtr stable = make_sampler(813, {1, 1});
  ASSERT_EQ(ZKsampSetRG(stable.get(), rg.get()), 0);
  EXPECT_EQ(ZKsampGenerate(stable.get(), 0, 3), ZKERR_NOT_SUPPORTED);
  SamplerPtr table = make_sampler(702);
  ASSERT_EQ(ZKsampSetRG(table.get(), rg.get()), 0);
  EXPECT_EQ(ZKsampGenerate(table.get(), 1, 3), ZKERR_STOC_NO_DISCRETE_TABLE);
}

struct UniformSample {
  SamplerPtr sampler = make_sampler(816, {0, 1});
  GeneratorPtr rg = make_generator(4242);
  GeneratorPtr twin = make_generator(4242);
  std::vector<double> generate(int method, int n) {
    EXPECT_EQ(ZKsampSetRG(sampler.get(), rg.get()), 0);
    EXPECT_EQ(ZKsampGenerate(sampler.get(), method, n), 0);
    return points_of(sampler.get());
  }
};

TEST(SamplerGenerate, PlainMonteCarloUsesTheUniformsInOrder) {
  UniformSample u;
  for (double x : u.generate(0, 6)) EXPECT_EQ(x, ZKgetDoubleRV(u.twin.get()));
}

TEST(SamplerGenerate, AntitheticPairsAreMirrored) {
  UniformSample u;
  const std::vector<double> x = u.generate(2, 3);
  const double u1 = ZKgetDoubleRV(u.twin.get());
  const double u2 = ZKgetDoubleRV(u.twin.get());
  EXPECT_EQ(x, (std::vector<double>{u1, 1 - u1, u2}));
}

TEST(SamplerGenerate, LatinHypercubePutsOnePointInEachStratum) {
  for (int method : {1, 7, 3}) {
    for (int n : {4, 5, 1000}) {
      UniformSample u;
      const std::vector<double> x = u.generate(method, n);
      std::vector<int> per_stratum(n, 0);
      for (double v : x) ++per_stratum[static_cast<int>(v * n)];
      EXPECT_EQ(std::count(per_stratum.begin(), per_stratum.end(), 1), n) << method << " " << n;
      int reported = -1;
      EXPECT_EQ(ZKsampGetInfo(u.sampler.get(), 2291, &reported), 0);
      EXPECT_EQ(reported, method);
    }
  }
}

// Method 3: the permutation first, then one uniform per pair; the pair's offsets inside their
// strata are u and 1 - u.
TEST(SamplerGenerate, LatinHypercubePairsMirrorTheirOffsets) {
  UniformSample u;
  const int n = 4;
  const std::vector<double> x = u.generate(3, n);
  std::vector<int> perm(n);
  rg_random_permutation(u.twin.get(), n, perm.data());
  for (int i = 0; i < n; i += 2) {
    const double offset = ZKgetDoubleRV(u.twin.get());
    EXPECT_DOUBLE_EQ(x[i], (perm[i] - 1 + offset) / n);
    EXPECT_DOUBLE_EQ(x[i + 1], (perm[i + 1] - 1 + (1 - offset)) / n);
  }
}

TEST(SamplerGenerate, DiscreteTableDrawsIndicesAndTracksTheValues) {
  SamplerPtr s = make_sampler(702);
  const double p[2] = {0.5, 0.5};
  const double values[2] = {10, 20};
  ASSERT_EQ(ZKsampLoadDiscretePdfTable(s.get(), 2, p, values), 0);
  GeneratorPtr rg = make_generator(77);
  ASSERT_EQ(ZKsampSetRG(s.get(), rg.get()), 0);
  ASSERT_EQ(ZKsampGenerate(s.get(), 0, 1), 0);
  const double first = points_of(s.get())[0];
  EXPECT_EQ(s->largest_magnitude, first == 1 ? 20 : 10);
  ASSERT_EQ(ZKsampGenerate(s.get(), 0, 50), 0);
  for (double x : points_of(s.get())) EXPECT_TRUE(x == 0 || x == 1);
  EXPECT_EQ(s->largest_magnitude, 20);
}

// The largest gap between the empirical distribution of the sample and the distribution
// itself, on both sides of every distinct point (for a discrete code the left side is read at
// the value below).
double kolmogorov_smirnov(Sampler *s) {
  std::vector<double> x = points_of(s);
  std::sort(x.begin(), x.end());
  const double n = static_cast<double>(x.size());
  const bool discrete = s->distribution < 800;
  double d = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    size_t last = i;
    while (last + 1 < x.size() && x[last + 1] == x[i]) ++last;
    double f = 0;
    const int rc = ZKsampEvalDistr(s, 2, x[i], &f);
    EXPECT_TRUE(rc == 0 || rc == ZKERR_DIST_VALUE_TRUNCATED) << rc;
    double left = f;
    if (discrete) ZKsampEvalDistr(s, 2, x[i] - 1, &left);
    d = std::max({d, std::fabs((last + 1) / n - f), std::fabs(left - i / n)});
    i = last;
  }
  return d;
}

TEST(SamplerGenerate, SamplesFollowTheirDistribution) {
  struct Case {
    int code;
    std::vector<double> params;
  };
  const Case cases[] = {
      {811, {3, 2}}, {804, {2}}, {806, {2, 3}}, {801, {2, 5}},    {817, {1, 1.5}}, {815, {0, 3, 1}},
      {802, {0, 1}}, {814, {4}}, {706, {4}},    {701, {20, 0.3}}, {705, {0.25}},   {809, {0, 0.5}},
  };
  const int n = 2000;
  const double critical = 1.36 / std::sqrt(n);  // 5 per cent
  for (const Case &c : cases) {
    for (int method : {0, 1, 2, 3}) {
      SamplerPtr s = make_sampler(c.code, c.params);
      GeneratorPtr rg = make_generator(1031);
      ASSERT_EQ(ZKsampSetRG(s.get(), rg.get()), 0);
      ASSERT_EQ(ZKsampGenerate(s.get(), method, n), 0) << c.code;
      EXPECT_LT(kolmogorov_smirnov(s.get()), critical) << c.code << " method " << method;
    }
  }
}

}  // namespace
