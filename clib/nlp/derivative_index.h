// Where a derivative lies in a second-order record over n row positions: entry 0 the kind
// marker, entry 1 the value, then the first derivatives, the second derivatives packed as a
// lower triangle by rows, the third derivatives packed by rows of rows. Sizes are 64-bit: a
// record at order 3 outgrows 32 bits near n = 1,800.
#ifndef NLP_DERIVATIVE_INDEX_H
#define NLP_DERIVATIVE_INDEX_H

#include <cstdint>

inline int64_t deriv_first(int64_t i) {
  return 2 + i;
}
// i >= j
inline int64_t deriv_second(int64_t n, int64_t i, int64_t j) {
  return 2 + n + i * (i + 1) / 2 + j;
}
// i >= j >= k
inline int64_t deriv_third(int64_t n, int64_t i, int64_t j, int64_t k) {
  return 2 + n + n * (n + 1) / 2 + i * (i + 1) * (i + 2) / 6 + j * (j + 1) / 2 + k;
}
// The record length of a pass of `order` (0 to 3) over n positions.
inline int64_t deriv_record_length(int64_t n, int order) {
  int64_t len = 2;
  if (order >= 1) len += n;
  if (order >= 2) len += n * (n + 1) / 2;
  if (order >= 3) len += n * (n + 1) * (n + 2) / 6;
  return len;
}

#endif
