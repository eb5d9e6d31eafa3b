// The uniform generators: the published reference sequences of each kind, the edge cases of
// unseeded and degenerate seeds, the integer range and the random permutation.
#include "sampling/random_generator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

#include "zunka.h"

namespace {

struct GeneratorDeleter {
  void operator()(RandomGenerator *rg) const { ZKdisposeRG(&rg); }
};
using GeneratorPtr = std::unique_ptr<RandomGenerator, GeneratorDeleter>;

GeneratorPtr make_generator(int kind, int seed = 0) {
  GeneratorPtr rg(ZKcreateRG(nullptr, kind));
  if (seed != 0) ZKsetRGSeed(rg.get(), seed);
  return rg;
}

std::vector<double> draw(RandomGenerator *rg, int count) {
  std::vector<double> u(count);
  for (double &x : u) x = ZKgetDoubleRV(rg);
  return u;
}

TEST(RandomGenerator, MersenneTwisterMatchesTheStandardEngine) {
  for (int seed : {1031, 5489, 42, -7}) {
    GeneratorPtr rg = make_generator(kRgMt19937, seed);
    std::mt19937 reference(static_cast<uint32_t>(seed));
    for (int i = 0; i < 2000; ++i)
      ASSERT_EQ(ZKgetDoubleRV(rg.get()), reference() * 2.3283064365386963e-10) << seed << " " << i;
  }
  GeneratorPtr unseeded = make_generator(kRgMt19937);
  const std::vector<double> u = draw(unseeded.get(), 10000);
  EXPECT_DOUBLE_EQ(u[0], 0.8147236919030547);
  EXPECT_EQ(u[9999], 4123659995.0 * 2.3283064365386963e-10);
}

TEST(RandomGenerator, ReferenceSequencesOfSeed1031) {
  struct Case {
    int kind;
    double first[3];
  };
  const Case cases[] = {
      {kRgMt19937, {0.0010179702658206224, 0.7682213541120291, 0.2563286123331636}},
      {kRgLehmer2, {0.6822838930436151, 0.40770302543485926, 0.521874035924076}},
      {kRgLecuyerShuffle, {0.206965099830196, 0.3635082165236577, 0.8778982579807527}},
  };
  for (const Case &c : cases) {
    GeneratorPtr rg = make_generator(c.kind, 1031);
    for (double expected : c.first) EXPECT_NEAR(ZKgetDoubleRV(rg.get()), expected, 1e-15) << c.kind;
  }
}

// Two multiplicative steps computed directly in 64-bit arithmetic.
TEST(RandomGenerator, LehmerStepsAgreeWithPlainModularArithmetic) {
  constexpr int64_t m = 2147483647;
  for (int seed : {1031, 1, 2147483646, -1}) {
    GeneratorPtr rg = make_generator(kRgLehmer2, seed);
    int64_t x = static_cast<uint32_t>(seed);
    if (x > m) x -= m;
    for (int i = 0; i < 1000; ++i) {
      x = x * 21309 % m;
      x = x * 34865 % m;
      ASSERT_EQ(ZKgetDoubleRV(rg.get()), static_cast<double>(x) * 4.656612875e-10) << seed;
    }
  }
}

// The MRG32k3a recurrences in exact integer arithmetic from the state that seed 1031 gives:
// component 1 newest to oldest 2, 1, 1031 * 2^15; component 2 newest to oldest 1, 0, 1.
TEST(RandomGenerator, Mrg32k3aFollowsItsRecurrencesInIntegers) {
  constexpr int64_t m1 = 4294967087;
  constexpr int64_t m2 = 4294944443;
  int64_t x1[3] = {1031LL * 32768, 1, 2};  // oldest first
  int64_t x2[3] = {1, 0, 1};
  GeneratorPtr rg = make_generator(kRgMrg32k3a, 1031);
  for (int i = 0; i < 3000; ++i) {
    const int64_t c1 = (((1403580 * x1[1] - 810728 * x1[0]) % m1) + m1) % m1;
    const int64_t c2 = (((527612 * x2[2] - 1370589 * x2[0]) % m2) + m2) % m2;
    x1[0] = x1[1], x1[1] = x1[2], x1[2] = c1;
    x2[0] = x2[1], x2[1] = x2[2], x2[2] = c2;
    const int64_t d = c1 > c2 ? c1 - c2 : c1 - c2 + m1;
    ASSERT_EQ(ZKgetDoubleRV(rg.get()), static_cast<double>(d) / 4294967087.0) << i;
  }
}

TEST(RandomGenerator, DegenerateStates) {
  GeneratorPtr mrg = make_generator(kRgMrg32k3a);
  for (double u : draw(mrg.get(), 5)) EXPECT_EQ(u, 1.0);
  for (int seed : {0, 2147483647}) {
    GeneratorPtr lehmer(ZKcreateRG(nullptr, kRgLehmer2));
    ZKsetRGSeed(lehmer.get(), seed);
    for (double u : draw(lehmer.get(), 5)) EXPECT_EQ(u, 0.0) << seed;
  }
  GeneratorPtr shuffle = make_generator(kRgLecuyerShuffle, 77);
  for (double u : draw(shuffle.get(), 200000)) ASSERT_LE(u, 0.99999988);
}

TEST(RandomGenerator, EveryKindStaysInTheUnitInterval) {
  for (int kind = kRgStandardLibrary; kind <= kRgMt19937; ++kind) {
    GeneratorPtr rg = make_generator(kind, 12345);
    for (double u : draw(rg.get(), 50000)) ASSERT_TRUE(u >= 0.0 && u <= 1.0) << kind << " " << u;
  }
}

TEST(RandomGenerator, UnlistedKindsAreMrg32k3a) {
  const std::vector<double> reference = draw(make_generator(kRgMrg32k3a, 99).get(), 50);
  for (int kind : {-1, 6, 1000}) EXPECT_EQ(draw(make_generator(kind, 99).get(), 50), reference);
}

TEST(RandomGenerator, SeedsAreRecordedAndReproduceTheStream) {
  for (int kind = kRgMrg32k3a; kind <= kRgMt19937; ++kind) {
    GeneratorPtr rg = make_generator(kind);
    EXPECT_EQ(ZKgetInitSeed(rg.get()), 0);
    ZKsetRGSeed(rg.get(), -31);
    EXPECT_EQ(ZKgetInitSeed(rg.get()), -31);
    const std::vector<double> first = draw(rg.get(), 700);
    ZKsetRGSeed(rg.get(), -31);
    EXPECT_EQ(draw(rg.get(), 700), first) << kind;
    ZKsetRGSeed(rg.get(), 32);
    EXPECT_NE(draw(rg.get(), 700), first) << kind;
  }
}

// Unseeded MRG32k3a draws u = 1 every time: the range must still end at b and the permutation
// must stay within its positions.
TEST(RandomGenerator, IntegerRangeNeverPassesItsEnd) {
  GeneratorPtr ones = make_generator(kRgMrg32k3a);
  EXPECT_EQ(ZKgetInt32RV(ones.get(), 3, 7), 7);
  EXPECT_EQ(ZKgetInt32RV(ones.get(), 4, 4), 4);
  std::vector<int> perm(6, -1);
  rg_random_permutation(ones.get(), 6, perm.data());
  EXPECT_EQ(perm, (std::vector<int>{6, 1, 2, 3, 4, 5}));

  GeneratorPtr rg = make_generator(kRgMt19937, 5);
  std::vector<int> hits(5, 0);
  for (int i = 0; i < 5000; ++i) {
    const int k = ZKgetInt32RV(rg.get(), -2, 2);
    ASSERT_TRUE(k >= -2 && k <= 2);
    ++hits[k + 2];
  }
  for (int h : hits) EXPECT_GT(h, 850);
  EXPECT_EQ(ZKgetInt32RV(rg.get(), 9, 9), 9);
}

TEST(RandomGenerator, RandomPermutationHoldsEveryValueOnce) {
  GeneratorPtr rg = make_generator(kRgMrg32k3a, 2024);
  std::vector<int> perm(100);
  rg_random_permutation(rg.get(), 100, perm.data());
  std::vector<int> sorted = perm;
  std::sort(sorted.begin(), sorted.end());
  std::vector<int> expected(100);
  std::iota(expected.begin(), expected.end(), 1);
  EXPECT_EQ(sorted, expected);
  EXPECT_NE(perm, expected);
}

TEST(RandomGenerator, DisposeIgnoresNullAndClearsThePointer) {
  ZKdisposeRG(nullptr);
  RandomGenerator *none = nullptr;
  ZKdisposeRG(&none);
  RandomGenerator *rg = ZKcreateRG(nullptr, kRgMt19937);
  ASSERT_EQ(ZKsetDistrRG(rg, 811), 0);
  ZKdisposeRG(&rg);
  EXPECT_EQ(rg, nullptr);
}

// The generator functions ignore a NULL generator (they dereferenced it).
TEST(RandomGenerator, ANullGeneratorIsIgnored) {
  ZKsetRGSeed(nullptr, 7);
  EXPECT_EQ(ZKgetInitSeed(nullptr), 0);
  EXPECT_EQ(ZKgetDoubleRV(nullptr), 0.0);
  EXPECT_EQ(ZKgetInt32RV(nullptr, 1, 5), 0);
}

}  // namespace
