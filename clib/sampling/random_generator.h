// The RandomGenerator record: one fixed-size block holding the state of every kind (only the
// current kind's part is meaningful), so that creation is one allocation and drawing never
// allocates.
#ifndef SAMPLING_RANDOM_GENERATOR_H
#define SAMPLING_RANDOM_GENERATOR_H

#include <cstdint>

#include "zunka.h"

// The kinds of ZKcreateRG; every other value (negative ones included) is MRG32k3a.
enum RandomGeneratorKind : int {
  kRgStandardLibrary = 0,
  kRgMrg32k3a = 1,
  kRgLehmer2 = 2,
  kRgLecuyerShuffle = 3,
  kRgSubtractive = 4,
  kRgMt19937 = 5,
};

struct RgMrg32k3aState {
  // pair[k][0] component 1, pair[k][1] component 2; ring position 0, 1 or 2.
  double pair[3][2];
  double ring;
};

struct RgLecuyerState {
  int32_t idum2;
  int32_t iy;
  int32_t iv[32];
  int32_t idum;
};

struct RgSubtractiveState {
  int32_t inext;
  int32_t inextp;
  int32_t ma[56];  // positions 1 to 55
};

constexpr int kMtWords = 624;

struct RgMt19937State {
  uint32_t mt[kMtWords];
  int32_t mti;  // kMtWords + 1 while never seeded
};

struct RandomGenerator {
  int kind;
  union {
    RgMrg32k3aState mrg;
    uint32_t lehmer;
    RgLecuyerState lecuyer;
    RgSubtractiveState subtractive;
    RgMt19937State mt;
  } state;
  int last_seed;
  Sampler *sampler;  // owned; set up by ZKsetDistrRG
  SolverEnv *env;
};

// The work of ZKcreateRG, ZKdisposeRG and ZKsetRGSeed for the library's own callers: a new
// unseeded generator of `kind` (null when memory runs out); the generator and its attached
// sampler freed and *rg cleared (null allowed); the stream restarted from `seed`, recorded as
// the last seed.
RandomGenerator *rg_create(SolverEnv *env, int kind);
void rg_dispose(RandomGenerator **rg);
void rg_set_seed(RandomGenerator *rg, int seed);

// The next uniform of the generator's kind.
double rg_next_uniform(RandomGenerator *rg);

// The integer-range routine of every kind: a + trunc((b - a + 1) u) for the next uniform u,
// kept within [a, b] when u is exactly 1 (kinds 0 and 1 can draw it).
int rg_next_int(RandomGenerator *rg, int a, int b);

// Fills perm[0 .. n-1] with a random permutation of 1 .. n (n uniforms drawn).
void rg_random_permutation(RandomGenerator *rg, int n, int *perm);

#endif
