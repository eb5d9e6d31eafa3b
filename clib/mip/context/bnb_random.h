// The pseudo-random generator of one branch-and-bound solve: 15-bit values (0 to 32767) from a
// linear congruential sequence whose state lives in the solve's context, so that concurrent
// solves never share it and every solve draws the same sequence. The context starts it at seed
// 1 when it is made, as each integer solve starts its randomness afresh; the cut code and the
// heuristics draw from it, never from the C library's generator.
#ifndef MIP_BNB_RANDOM_H
#define MIP_BNB_RANDOM_H

#include <cstdint>

constexpr int kBnbRandomMax = 32767;

struct BnbRandom {
  uint32_t state = 1;
};

inline void bnb_random_seed(BnbRandom *r, uint32_t seed) {
  r->state = seed;
}

// The next value, 0 to 32767.
inline int bnb_random_next(BnbRandom *r) {
  r->state = r->state * 214013u + 2531011u;
  return static_cast<int>((r->state >> 16) & 0x7fffu);
}

#endif
