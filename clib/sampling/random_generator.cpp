// The six kinds of uniform generators and their exports. Each kind keeps the exact arithmetic
// of its published form, so that a seed reproduces the reference sequence of that generator.
#include "sampling/random_generator.h"

#include <cmath>
#include <cstdlib>
#include <new>

#include "core/error_path.h"
#include "sampling/sampler.h"

namespace {

// ---- kind 0: the standard library's process-wide generator -------------------------------------

void seed_crand(RandomGenerator *, int seed) {
  // srand sets state shared by the whole process, so two kind 0 generators draw from one stream
  // and seeding either restarts it for both.
  std::srand(static_cast<unsigned>(seed));
}

// rand() reduced to 15 bits whatever RAND_MAX is, so that u stays in [0, 1] (1 included).
double next_crand(RandomGenerator *) {
  // With RAND_MAX = 2147483647 the divisor is 65535 + 1 = 65536, with RAND_MAX = 32767 it is 1;
  // the quotient ends at 32767 in both cases.
  const int fifteen_bits = std::rand() / (RAND_MAX / 32768 + 1);
  return fifteen_bits / 32767.0;
}

// ---- kind 1: MRG32k3a ---------------------------------------------------------------------------

constexpr double kMrgM1 = 4294967087.0;
constexpr double kMrgM2 = 4294944443.0;

// (f1 f2 x) mod m in two factor steps, each product exact in double precision.
double mrg_product(double f1, double f2, double x, double m) {
  // The factors multiply to the recurrence coefficient, as in 2235 · 628 = 1403580. The largest
  // first product, 101341 · m, is about 4.4e14, well under 2^53.
  return std::fmod(std::fmod(f1 * x, m) * f2, m);
}

// Spreads the 32 bits of the seed over the three pairs. Both parts of pair[0] are nonzero for all
// seeds, so neither recurrence can start from all zeros. Seed 5 gives component 1 the values 2, 1,
// 163840 and component 2 the values 1, 0, 1; seed 0 gives 2, 15, 1 and 1, 1, 6.
void seed_mrg32k3a(RandomGenerator *rg, int seed) {
  RgMrg32k3aState &s = rg->state.mrg;
  double v = static_cast<double>(static_cast<uint32_t>(seed));
  s.pair[0][0] = 2;
  double c = 1;
  if (v > 67108864.0) {
    v /= 67108864.0;
    c = 26;
  }
  s.pair[0][1] = v > 32768.0 ? c + 15 : c;
  v /= 32768.0;
  if (v < 3.0517578125e-05) {
    v *= 32768.0;
    s.pair[1][0] = 15;
  } else {
    s.pair[1][0] = 1;
  }
  s.pair[1][1] = v > 0 && v < 1073741824.0 ? std::trunc(v) : 1;
  const double k = std::trunc((v - std::floor(v)) * 1073741824.0);
  s.pair[2][0] = k > 0 ? k : 1;
  s.pair[2][1] = k < 64 ? 6 : 1;
  s.ring = 0;
}

double next_mrg32k3a(RandomGenerator *rg) {
  RgMrg32k3aState &s = rg->state.mrg;
  const int q = static_cast<int>(s.ring);
  // The ring runs backwards: q = 0 makes pair[2] the oldest and pair[0] the newest. The new values
  // overwrite pair[2], and q = 1 then finds them as the newest, with pair[1] the oldest.
  const int oldest = 2 - q;
  const int newest = (oldest + 1) % 3;
  const int middle = (oldest + 2) % 3;
  double c1 = mrg_product(2235, 628, s.pair[middle][0], kMrgM1) -
              mrg_product(101341, 8, s.pair[oldest][0], kMrgM1);
  if (c1 < 0) c1 += kMrgM1;
  double c2 = mrg_product(7759, 68, s.pair[newest][1], kMrgM2) -
              mrg_product(1013, 1353, s.pair[oldest][1], kMrgM2);
  if (c2 < 0) c2 += kMrgM2;
  s.pair[oldest][0] = c1;
  s.pair[oldest][1] = c2;
  s.ring = (q + 1) % 3;
  double d = c1 - c2;
  // Equal components give d = 0, which becomes kMrgM1 and so u = 1; u = 0 cannot occur.
  if (d <= 0) d += kMrgM1;
  return d / kMrgM1;
}

// ---- kind 2: two multiplicative congruential steps modulo 2^31 - 1 ------------------------------

constexpr int64_t kLehmerModulus = 2147483647;

// Computes a·x mod m by Schrage's split, which needs q = m / a and r = m mod a: 40014 · 53668 +
// 12211 = 2147483563. For x = 53668 the difference is -12211, and adding m gives 2147471352 =
// 40014 · 53668.
int64_t schrage_step(int64_t x, int64_t a, int64_t q, int64_t r, int64_t m) {
  const int64_t t = a * (x % q) - r * (x / q);
  return t < 0 ? t + m : t;
}

void seed_lehmer2(RandomGenerator *rg, int seed) {
  uint32_t x = static_cast<uint32_t>(seed);
  // A negative seed wraps to the upper half of uint32_t and is folded back by one modulus: -10
  // becomes 4294967286, then 2147483639.
  if (x > kLehmerModulus) x -= kLehmerModulus;
  rg->state.lehmer = x;
}

double next_lehmer2(RandomGenerator *rg) {
  int64_t x = rg->state.lehmer;
  // With a common modulus the two steps together multiply by 21309 · 34865 = 742938285; the value
  // between them is not returned.
  x = schrage_step(x, 21309, 100778, 5245, kLehmerModulus);
  x = schrage_step(x, 34865, 61594, 8837, kLehmerModulus);
  rg->state.lehmer = static_cast<uint32_t>(x);
  return static_cast<double>(x) * 4.656612875e-10;
}

// ---- kind 3: L'Ecuyer's combined generator with a Bays-Durham shuffle ---------------------------

constexpr int64_t kLecuyerM1 = 2147483563;
constexpr int64_t kLecuyerM2 = 2147483399;
constexpr double kLecuyerCap = 1.0 - 1.2e-7;

void seed_lecuyer_shuffle(RandomGenerator *rg, int seed) {
  RgLecuyerState &s = rg->state.lecuyer;
  int64_t x = seed == 0 ? 1 : std::llabs(static_cast<long long>(seed));
  if (x >= kLecuyerM1) x %= kLecuyerM1;
  s.idum2 = static_cast<int32_t>(x);
  // The first eight steps (j = 39 to 32) are discarded as warm-up; the other 32 fill the table
  // from the top down, so idum and iy both start equal to iv[0].
  for (int j = 39; j >= 0; --j) {
    x = schrage_step(x, 40014, 53668, 12211, kLecuyerM1);
    if (j < 32) s.iv[j] = static_cast<int32_t>(x);
  }
  s.idum = static_cast<int32_t>(x);
  s.iy = s.iv[0];
}

double next_lecuyer_shuffle(RandomGenerator *rg) {
  RgLecuyerState &s = rg->state.lecuyer;
  s.idum = static_cast<int32_t>(schrage_step(s.idum, 40014, 53668, 12211, kLecuyerM1));
  s.idum2 = static_cast<int32_t>(schrage_step(s.idum2, 40692, 52774, 3791, kLecuyerM2));
  // The previous output picks the slot. The divisor is (kLecuyerM1 - 1) / 32 rounded up, so the
  // largest iy, 2147483562, gives slot 31 and not 32. The slot must be read before idum refills
  // it.
  const int j = s.iy / 67108862;
  int64_t iy = static_cast<int64_t>(s.iv[j]) - s.idum2;
  s.iv[j] = s.idum;
  if (iy <= 0) iy += kLecuyerM1 - 1;
  s.iy = static_cast<int32_t>(iy);
  const double u = static_cast<double>(iy) * 4.656613057391769e-10;
  return u > kLecuyerCap ? kLecuyerCap : u;
}

// ---- kind 4: Knuth's subtractive generator ------------------------------------------------------

constexpr int64_t kSubtractiveModulus = 1000000000;

void seed_subtractive(RandomGenerator *rg, int seed) {
  RgSubtractiveState &s = rg->state.subtractive;
  int64_t mj =
      std::llabs(161803398LL - std::llabs(static_cast<long long>(seed))) % kSubtractiveModulus;
  s.ma[55] = static_cast<int32_t>(mj);
  int64_t mk = 1;
  for (int i = 1; i <= 54; ++i) {
    // 21 has no common factor with 55, so the slots 21, 42, 8, ... cover 1 to 54 once each; slot
    // 55 already holds the start value.
    const int ii = (21 * i) % 55;
    s.ma[ii] = static_cast<int32_t>(mk);
    mk = mj - mk;
    if (mk < 0) mk += kSubtractiveModulus;
    mj = s.ma[ii];
  }
  for (int round = 0; round < 4; ++round) {
    for (int i = 1; i <= 55; ++i) {
      int64_t v = static_cast<int64_t>(s.ma[i]) - s.ma[1 + (i + 30) % 55];
      if (v < 0) v += kSubtractiveModulus;
      s.ma[i] = static_cast<int32_t>(v);
    }
  }
  s.inext = 0;
  s.inextp = 31;
}

double next_subtractive(RandomGenerator *rg) {
  RgSubtractiveState &s = rg->state.subtractive;
  // Both positions advance before use and wrap from 55 to 1, so slot 0 stays unused; the first
  // draw after seeding takes ma[1] - ma[32].
  if (++s.inext == 56) s.inext = 1;
  if (++s.inextp == 56) s.inextp = 1;
  int64_t mj = static_cast<int64_t>(s.ma[s.inext]) - s.ma[s.inextp];
  if (mj < 0) mj += kSubtractiveModulus;
  s.ma[s.inext] = static_cast<int32_t>(mj);
  return static_cast<double>(mj) * 1e-9;
}

// ---- kind 5: MT19937
// ------------------------------------------------------------------------------

constexpr int kMtMiddle = 397;
constexpr uint32_t kMtMatrix = 0x9908b0dfU;
constexpr uint32_t kMtUpper = 0x80000000U;
constexpr uint32_t kMtLower = 0x7fffffffU;

void seed_mt19937(RandomGenerator *rg, int seed) {
  RgMt19937State &s = rg->state.mt;
  s.mt[0] = static_cast<uint32_t>(seed);
  for (int i = 1; i < kMtWords; ++i)
    s.mt[i] = 1812433253U * (s.mt[i - 1] ^ (s.mt[i - 1] >> 30)) + static_cast<uint32_t>(i);
  s.mti = kMtWords;
}

void mt_twist(RgMt19937State &s) {
  // The update is in place and must run upwards: from k = 227 on, the word 397 places ahead is one
  // already renewed in this pass, and k = 623 takes its low bits from the new mt[0].
  for (int k = 0; k < kMtWords; ++k) {
    const uint32_t y = (s.mt[k] & kMtUpper) | (s.mt[(k + 1) % kMtWords] & kMtLower);
    s.mt[k] = s.mt[(k + kMtMiddle) % kMtWords] ^ (y >> 1) ^ ((y & 1U) ? kMtMatrix : 0U);
  }
  s.mti = 0;
}

double next_mt19937(RandomGenerator *rg) {
  RgMt19937State &s = rg->state.mt;
  if (s.mti >= kMtWords) {
    // Drawing before any seeding uses the seed 5489; last_seed is not updated, so ZKgetInitSeed
    // still reports 0.
    if (s.mti == kMtWords + 1) seed_mt19937(rg, 5489);
    mt_twist(s);
  }
  uint32_t y = s.mt[s.mti++];
  y ^= y >> 11;
  y ^= (y << 7) & 0x9d2c5680U;
  y ^= (y << 15) & 0xefc60000U;
  y ^= y >> 18;
  return static_cast<double>(y) * 2.3283064365386963e-10;
}

int known_kind(int kind) {
  return static_cast<unsigned>(kind) <= kRgMt19937 ? kind : kRgMrg32k3a;
}

}  // namespace

// The state is a union, so this switch and the one in rg_set_seed must pair a kind with the same
// member.
double rg_next_uniform(RandomGenerator *rg) {
  switch (rg->kind) {
    case kRgStandardLibrary:
      return next_crand(rg);
    case kRgLehmer2:
      return next_lehmer2(rg);
    case kRgLecuyerShuffle:
      return next_lecuyer_shuffle(rg);
    case kRgSubtractive:
      return next_subtractive(rg);
    case kRgMt19937:
      return next_mt19937(rg);
    default:
      return next_mrg32k3a(rg);
  }
}

int rg_next_int(RandomGenerator *rg, int a, int b) {
  const double u = rg_next_uniform(rg);
  // The bounds are widened before subtracting because b - a + 1 can exceed int. With a = 1 and b =
  // 6, u = 0.5 gives 1 + trunc(3) = 4, while u = 1 gives 7, cut to 6 below.
  const double r = static_cast<double>(a) +
                   std::trunc((static_cast<double>(b) - static_cast<double>(a) + 1.0) * u);
  if (b >= a && r > b) return b;
  return static_cast<int>(r);
}

void rg_random_permutation(RandomGenerator *rg, int n, int *perm) {
  for (int i = 0; i < n; ++i) perm[i] = i + 1;
  // A forward Fisher-Yates shuffle: position i swaps with one in i .. n. The last round can swap n
  // with itself alone but still draws a uniform; dropping it would shift all later draws of the
  // stream.
  for (int i = 1; i <= n; ++i) {
    const int k = rg_next_int(rg, i, n);
    const int t = perm[i - 1];
    perm[i - 1] = perm[k - 1];
    perm[k - 1] = t;
  }
}

// A generator is usable with or without an environment: its routines are fixed by its kind.
RandomGenerator *rg_create(SolverEnv *env, int kind) {
  auto *rg = new (std::nothrow) RandomGenerator{};
  if (!rg) return nullptr;
  rg->kind = known_kind(kind);
  rg->env = env;
  // Unseeded, the table and idum are zero and stay zero, so idum2 alone moves the sequence; left
  // at zero it would give the same uniform at each draw.
  if (rg->kind == kRgLecuyerShuffle) rg->state.lecuyer.idum2 = 123456789;
  if (rg->kind == kRgMt19937) rg->state.mt.mti = kMtWords + 1;
  return rg;
}

void rg_dispose(RandomGenerator **rg) {
  if (!rg || !*rg) return;
  // The sampler is reached through the record and so goes first; a generator without one passes a
  // null pointer, which delete ignores.
  sampler_delete(&(*rg)->sampler);
  delete *rg;
  *rg = nullptr;
}

void rg_set_seed(RandomGenerator *rg, int seed) {
  switch (rg->kind) {
    case kRgStandardLibrary:
      seed_crand(rg, seed);
      break;
    case kRgLehmer2:
      seed_lehmer2(rg, seed);
      break;
    case kRgLecuyerShuffle:
      seed_lecuyer_shuffle(rg, seed);
      break;
    case kRgSubtractive:
      seed_subtractive(rg, seed);
      break;
    case kRgMt19937:
      seed_mt19937(rg, seed);
      break;
    default:
      seed_mrg32k3a(rg, seed);
      break;
  }
  // Recorded as passed, before the reductions made by the seeding routines.
  rg->last_seed = seed;
}

extern "C" ZK_API RandomGenerator *ZKcreateRG(SolverEnv *env, int kind) {
  return zk_boundary(nullptr, [&]() -> RandomGenerator * { return rg_create(env, kind); });
}

extern "C" ZK_API void ZKdisposeRG(RandomGenerator **rg) {
  zk_boundary([&] { rg_dispose(rg); });
}

extern "C" ZK_API void ZKsetRGSeed(RandomGenerator *rg, int seed) {
  if (rg) rg_set_seed(rg, seed);
}

// 0 can mean a null handle, a generator never seeded or a real seed of 0.
extern "C" ZK_API int ZKgetInitSeed(RandomGenerator *rg) {
  return rg ? rg->last_seed : 0;
}

extern "C" ZK_API double ZKgetDoubleRV(RandomGenerator *rg) {
  return rg ? rg_next_uniform(rg) : 0.0;
}

extern "C" ZK_API int ZKgetInt32RV(RandomGenerator *rg, int a, int b) {
  return rg ? rg_next_int(rg, a, b) : 0;
}
